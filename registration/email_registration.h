// Registration from e-mail files: a club's entry mail saved as text is read by the labels
// of [Email] (club, then blocks of licence, name and class) into the registration desk's
// list, and each entry is checked against the licence database before it is registered.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/window/dialog.h"
#include "registration/licence_db.h"

namespace tikora {

inline constexpr int kCmdEmailRegistration = 1078;
inline constexpr int kCmdEmailLookUp = 237;  // internal: look the entry up, lParam the licence

// The labels that mark the values of a mail: club, licence, name, class.
struct EmailLabels {
  std::array<std::string, 4> labels;
  char delimiter = ':';
  char quote = '"';
};
enum EmailLabel : int { kEmailClub, kEmailLicence, kEmailName, kEmailClass };

// Reads the labels; 0 when every label is set, else minus the number missing (each told).
int LoadEmailSettings(EmailLabels* table);

// The open mail and the dialog's own states.
struct EmailRegistrationState {
  std::FILE* file = nullptr;
  EmailLabels labels;
  LicenceRecord record;
  bool lastWordFirst = false;
  bool nameFirst = false;
  void Reset();
};
EmailRegistrationState& EmailRegistration();

// The position after the first line that begins with the label and holds the delimiter,
// the value after it into `value` (blank-padded to 36); -1 the file does not open, -2 a
// short line or the end came first.
long FindEmailLabel(platform::Hwnd window, const std::string& path, std::string* value, std::string_view label,
                    char delimiter);
// One entry block from the position: licence, name, category and suggested class; the
// position after it, -1 at the end of the file.
long ReadEmailRegistration(LicenceRecord* record, std::string_view licenceLabel, std::string_view nameLabel,
                           std::string_view classLabel, char delimiter, long position);
void CloseEmailFile();
// The chosen row back into the record; -1 when no row is chosen.
int ReadRegistrationRow(platform::Hwnd window, int listId, LicenceRecord* record);

int OpenEmailRegistration(platform::Hwnd owner);
platform::LResult EmailRegistrationDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                           platform::LParam lParam);

}  // namespace tikora
