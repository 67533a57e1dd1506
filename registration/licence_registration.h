// The registration desk ("Ilmoittautuminen"): athletes found in the licence database by
// number or club, or competitors of the event by name, fill the form; the class and bib
// are proposed and one button registers the athlete with the auxiliary-class boxes.
#pragma once

#include <string>

#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdRegistration = 1035;

// What the dialog keeps between openings.
struct LicenceRegistrationState {
  bool lastWordFirst = false;  // "Sukunimen mukaan"
  bool nameFirst = false;      // "Aakkosjärjestys"
  int current = -1;            // the competitor last registered, found or chosen
  int currentClass = 1;
  platform::Hwnd dialog = 0;
  platform::Hwnd previousReceiver = 0;
  bool variant = false;        // opened as the e-mail or clipboard desk
  bool namesListed = false;    // the search list holds the event's competitors, not athletes
  std::string namePrefix;      // what they were listed by
  // The birth year and FIS code the form shows of a competitor of this event shown below
  // (chosen, clicked, opened with Korjaa): his, not the next entry's.
  bool shownInForm = false;
  std::string shownYear, shownFis;

  void Reset() { *this = LicenceRegistrationState{}; }
};
LicenceRegistrationState& LicenceRegistration();

// Opens the modal dialog `LISENSSIT`; returns when the operator is done.
platform::LParam RegisterFromLicenceDb(platform::Hwnd owner);

// The e-mail and clipboard desks hand this to WM_INITDIALOG: they open without the box
// about missing classes, the clipboard desk can make the classes its rows name.
inline constexpr platform::LParam kDeskVariant = 1;

platform::LResult RegistrationDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);

}  // namespace tikora
