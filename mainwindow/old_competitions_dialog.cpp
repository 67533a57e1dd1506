// The dialog of the competitions opened before: every file opened or saved under a new
// name, read back from the log, each once, newest first, with the date of the program
// start that preceded its last use.
#include <algorithm>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "mainwindow/file_commands.h"
#include "core/work_folder.h"
#include "services/app_state.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"

namespace tikora {

using namespace platform;

namespace {

// Marks a program start in the log. The kDateWidth characters right after it are taken as the date
// for the entries that follow.
constexpr std::string_view kStartLabel = "Tikora aloitettu: ";
// Longer log lines are cut here before they are read, so a path running past the limit is
// shortened too.
constexpr size_t kLogLineLimit = 639;
constexpr size_t kDateWidth = 10;

// An entry is the path and "; (" with the date; file names here are case-sensitive and
// one path may begin another ("kisa.dat" and "kisa.dat.bak"), so the whole path must match.
bool EntryHasPath(std::string_view entry, std::string_view path) {
  constexpr std::string_view kDateMark = "; (";
  // The size test comes first and keeps the second substr within the entry. For the path
  // "kisa.dat" an entry beginning "kisa.dat; (" matches, while "kisa.dat.bak; (" fails because
  // ".ba" stands where the mark should be.
  return entry.size() >= path.size() + kDateMark.size() && entry.substr(0, path.size()) == path &&
         entry.substr(path.size(), kDateMark.size()) == kDateMark;
}

void FillList(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kOldCompetitionsList);
  std::string log;
  const std::string path = WorkFilePath("Tikora.log");
  // Without a readable log the dialog still opens, with an empty list and no count.
  if (!FileExists(path) || !ReadWholeFile(path, &log)) return;
  ListBoxResetContent(list);
  const std::vector<std::string> entries = OldCompetitionEntries(log);
  for (const std::string& entry : entries) ListBoxAddString(list, entry);
  SetDlgItemInt(dialog, kOldCompetitionsCount, static_cast<int>(entries.size()));
}

void OpenSelected(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kOldCompetitionsList);
  const int selected = ListBoxGetCurSel(list);
  // With nothing selected the dialog stays open.
  if (selected < 0) return;
  std::string path = ListBoxGetText(list, selected);
  if (const size_t cut = path.find("; ("); cut != std::string::npos) path.resize(cut);
  // The window is looked up while the dialog still exists, as GetParent needs it. The path, too,
  // is copied out of the list box before EndDialog, and the competition is opened last.
  const Hwnd main = MainWindow() ? MainWindow() : GetParent(dialog);
  EndDialog(dialog, 1);
  OpenCompetitionInWindow(main, path);
}

}  // namespace

// Reads the log once from oldest to newest and puts each use at the front. If start A is followed
// by openings of a.dat and b.dat, and start B by a saving of a.dat, the result is a.dat with date
// B and then b.dat with date A.
std::vector<std::string> OldCompetitionEntries(std::string_view logText) {
  std::vector<std::string> entries;  // newest first
  std::string date = " ";
  size_t pos = 0;
  while (pos < logText.size()) {
    size_t end = logText.find('\n', pos);
    if (end == std::string_view::npos) end = logText.size();
    std::string_view line = logText.substr(pos, std::min(end - pos, kLogLineLimit));
    // Moved on before any of the skips below, so that each round advances and the loop ends.
    pos = end + 1;
    if (line.size() < 10) continue;
    if (line.substr(0, kStartLabel.size()) == kStartLabel) {
      date = std::string(line.substr(kStartLabel.size(), kDateWidth)) + ")";
      continue;
    }
    // Other log lines are passed over. Trailing control characters, such as a carriage return, are
    // then stripped, since they would make one path look like two.
    if (line.substr(0, 6) != "Avaus:" && line.substr(0, 9) != "Talletus:") continue;
    while (!line.empty() && static_cast<unsigned char>(line.back()) < ' ') line.remove_suffix(1);
    // The space belongs to the mark: a drive letter's colon is followed by a slash and so is not
    // taken for the end of the label.
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    const std::string_view path = line.substr(colon + 2);
    const auto old = std::find_if(entries.begin(), entries.end(),
                                  [path](const std::string& entry) { return EntryHasPath(entry, path); });
    // Removing the older entry first is what keeps a path to a single row and moves it to the top
    // with its new date. path points into the log text, not into the vector, so it stays valid.
    if (old != entries.end()) entries.erase(old);
    entries.insert(entries.begin(), std::string(path) + "; (" + date);
  }
  return entries;
}

const DialogTemplate& OldCompetitionsTemplate() {
  static const DialogTemplate t{
      "VANHAT_KISAT",
      "Avaamasi kilpailut",
      40, 30, 300, 200,
      {
          ListBox(kOldCompetitionsList, 7, 7, 286, 150, LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER),
          Label(-1, "Kappalem\xe4\xe4r\xe4", 7, 165, 60, 10),
          Label(kOldCompetitionsCount, "", 70, 165, 40, 10),
          DefaultButton(kOldCompetitionsOpen, "&Avaa t\xe4m\xe4", 150, 178, 65, 14),
          Button(kOldCompetitionsBack, "&Paluu", 225, 178, 65, 14),
      },
  };
  return t;
}

// The dialog ends with 1 when a competition is opened and with 0 when it is left by the back
// button or closed.
LResult OldCompetitionsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillList(dialog);
      return 1;
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case kOldCompetitionsOpen: OpenSelected(dialog); return 1;
        case kOldCompetitionsBack: EndDialog(dialog, 0); return 1;
        default: return 0;
      }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace tikora
