// The club group text files of the club-group dialog: a first line "*" and the group
// name, then one club per line.

#include "results/web/club_group_files.h"

#include <algorithm>
#include <string>

#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/file_dialog.h"
#include "services/settings.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/club_names.h"

namespace tikora {

using namespace platform;

namespace {

constexpr size_t kGroupNameWidth = 35;
// Lines of a group file are taken in pieces of this size, as they were always read.
constexpr size_t kPieceWidth = 45;

// The text is cut before the trailing blanks go, so a cut that lands behind a space leaves no
// space at the end. Bytes up to 32 count as blank, which also removes the CR and LF of a line read
// from a file; the unsigned cast keeps letters above 127 from passing as blanks.
std::string CutTrailing(std::string text, size_t width) {
  text.resize(std::min(text.size(), width));
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

// The proposed name: "*.txt" in the club folder.
std::string ClubFilePattern() {
  std::string name = ProfileGetString("Seurat", "Kansio", WorkFolder(), IniPath());
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
  return name + "*.txt";
}

constexpr const char* kFilter = "Text Files|*.txt|";
constexpr const char* kTitle = "Seuraluettelo";

}  // namespace

int SaveClubListFile(Hwnd dialog, int listBoxId, int nameEditId) {
  std::string path = ClubFilePattern();
  if (!AskFileName(dialog, 1, "txt", kTitle, path, kFilter)) return 0;
  const Hwnd list = GetDlgItem(dialog, listBoxId);
  // The star goes on after the cut, so a full name makes 36 characters and still fits one piece of
  // 45 when the file is read back.
  std::string text = "*" + CutTrailing(GetDlgItemText(dialog, nameEditId), kGroupNameWidth) + "\r\n";
  const int count = ListBoxGetCount(list);
  for (int i = 0; i < count; ++i) text += CutTrailing(ListBoxGetText(list, i), kClubWidth) + "\r\n";
  std::string error;
  if (!WriteFileAtomic(NativePath(path), text, &error)) {
    MessageBox(dialog, path, "Tiedostoa ei voi kirjoittaa", MB_OK | MB_ICONERROR);
    return 0;
  }
  return count;
}

int LoadClubListFile(Hwnd dialog, int listBoxId, int nameEditId) {
  std::string path = ClubFilePattern();
  if (!AskFileName(dialog, 0, "txt", kTitle, path, kFilter)) return 0;
  std::string data;
  if (!ReadWholeFile(NativePath(path), &data)) {
    MessageBox(dialog, path, "Tiedostoa ei voi avata", MB_OK | MB_ICONERROR);
    return 0;
  }
  SetDlgItemText(dialog, nameEditId, path);
  const Hwnd list = GetDlgItem(dialog, listBoxId);
  int clubs = 0;
  size_t at = 0;
  while (at < data.size()) {
    size_t lineEnd = data.find('\n', at);
    lineEnd = lineEnd == std::string::npos ? data.size() : lineEnd + 1;
    // A line of 60 bytes gives pieces of 45 and 15, each treated as an entry of its own.
    for (; at < lineEnd; at += kPieceWidth) {
      const std::string piece = CutTrailing(data.substr(at, std::min(kPieceWidth, lineEnd - at)), kPieceWidth);
      // Drops blank lines and a star without a name.
      if (piece.size() < 2) continue;
      // The star is looked for in every piece, so the last group name found stays in the field.
      if (piece[0] == '*') {
        SetDlgItemText(dialog, nameEditId, piece.substr(1));
      } else {
        ListBoxAddString(list, piece);
        ++clubs;
      }
    }
    // The inner loop moves by whole pieces and can pass the line's end: after a 12-byte line it
    // stands 33 bytes too far.
    at = lineEnd;
  }
  return clubs;
}

}  // namespace tikora
