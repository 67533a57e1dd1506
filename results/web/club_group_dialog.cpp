// The club-group dialog SEURA_TULOKSET: the clubs of the competition and the group built
// from them, and the group's outputs.
#include <algorithm>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/club_names.h"
#include "results/html_pages.h"
#include "results/list_hooks.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/press_texts.h"
#include "results/print_layer.h"
#include "results/web/club_group_files.h"
#include "results/web/club_groups.h"
#include "results/web/table_pages.h"

namespace tikora {

namespace {

using namespace platform;

constexpr const char* kHelp = "Ohje";

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// The classes chosen while the dialog is open; none chosen means every class.
struct ClubGroupData {
  // Kept in the chosen order and without an end mark; ChosenClasses adds the mark when an output
  // needs it.
  std::vector<uint16_t> classes;
};

// The pointer is put in place by Open and refers to a local of OpenClubGroups, so it may be used
// only after WM_INITDIALOG and while the dialog is open.
ClubGroupData& Data(Hwnd dialog) { return *reinterpret_cast<ClubGroupData*>(GetUserData(dialog)); }

Hwnd List(Hwnd dialog, int id) { return GetDlgItem(dialog, id); }

std::string SelectedText(Hwnd list) {
  // With no selection the index is negative and the result is an empty string, which callers test
  // instead of an index.
  int at = ListBoxGetCurSel(list);
  return at < 0 ? std::string() : ListBoxGetText(list, at);
}

void Status(Hwnd dialog, std::string_view text, int count) {
  // The message goes into the same field that shows the selected club, so it replaces the name
  // there until the next selection.
  SetDlgItemText(dialog, kClubSelected, text);
  SetDlgItemInt(dialog, kClubMemberCount, count);
}

void ShowListCount(Hwnd dialog, int id) {
  // Both lists share one caption and one count field; they describe the list named by id, usually
  // the one touched last.
  SetDlgItemText(dialog, kClubListCaption, id == kClubAllList ? "Seuroja yhteens\xe4" : "Valittuja seuroja");
  SetDlgItemInt(dialog, kClubListCount, ListBoxGetCount(List(dialog, id)));
}

void FillCompetitionClubs(Hwnd dialog) {
  Hwnd list = List(dialog, kClubAllList);
  ListBoxResetContent(list);
  // Holds competitor indexes, one for each distinct club, with room for every competitor having a
  // club of their own.
  std::vector<uint16_t> clubs(static_cast<size_t>(Event().CompetitorCount()) + 1);
  int n = ListDistinctClubs(clubs);
  for (int k = 0; k < n; ++k) {
    // The list shows the key form of the club name, and this text is what the other handlers pass
    // on to CountClubMembers and RenameClub.
    std::string club(ClubKey(CompetitorAt(clubs[static_cast<size_t>(k)]).club.data()));
    // Competitors without a club would otherwise add a blank row.
    if (club.empty()) continue;
    ListBoxAddString(list, club);
  }
  ShowListCount(dialog, kClubAllList);
}

// Moves the club from one list to the other, not twice.
void MoveClub(Hwnd dialog, int from, int to, int at) {
  Hwnd source = List(dialog, from), target = List(dialog, to);
  // The text is copied before the row is deleted; at must be a valid row of the source list, which
  // the callers check.
  std::string club = ListBoxGetText(source, at);
  // A start of -1 searches the whole list. A club already in the target is just removed from the
  // source, so repeated moves leave one row there.
  if (ListBoxFindStringExact(target, -1, club) < 0) ListBoxAddString(target, club);
  ListBoxDeleteString(source, at);
  ShowListCount(dialog, to);
}

// One representative competitor per group club.
std::vector<int16_t> GroupIndexes(Hwnd dialog) {
  Hwnd list = List(dialog, kClubGroupList);
  std::vector<int16_t> clubs;
  for (int k = 0; k < ListBoxGetCount(list); ++k) {
    // CountClubMembers reports a member's index through last. It stays -1 for a club with no
    // competitors, such as one from a loaded list file, and that club is left out, so the result
    // can be shorter than the list.
    int last = -1;
    CountClubMembers(ListBoxGetText(list, k), &last);
    if (last >= 0) clubs.push_back(static_cast<int16_t>(last));
  }
  return clubs;
}

std::vector<uint16_t> ChosenClasses(Hwnd dialog) {
  std::vector<uint16_t> classes = Data(dialog).classes;
  // Outputs get explicit class numbers: with three classes and none chosen the list becomes 1, 2,
  // 3 and the end mark.
  if (classes.empty())
    for (int cls = 1; cls <= Event().ClassCount(); ++cls) classes.push_back(static_cast<uint16_t>(cls));
  // The list is passed on without a length, so the end mark is what tells the output functions
  // where it stops.
  classes.push_back(kEndOfClasses);
  return classes;
}

bool ReportTitle(Hwnd dialog, std::string* title) {
  *title = GetDlgItemText(dialog, kClubGroupName);
  // The group name comes first and the selected club field is the fallback, which gives a single
  // club a title without naming a group. With both empty the user is asked for a title and the
  // output is not made.
  if (title->empty()) *title = GetDlgItemText(dialog, kClubSelected);
  if (!title->empty()) return true;
  MessageBox(dialog, "Anna raportille otsake", kHelp, MB_OK);
  return false;
}

// Changes only the given bit and leaves the rest of the word alone: 5 with bit 2 becomes 7 when
// on, and 7 with bit 2 becomes 5 when off.
void SetOption(uint16_t* word, uint16_t bit, bool on) { *word = static_cast<uint16_t>(on ? (*word | bit) : (*word & ~bit)); }

void TakeRenumbering(Hwnd dialog) {
  // The check box is read when an output starts, not when it is clicked, and the setting is
  // shared, so it stays in force after the dialog closes.
  SetOption(&ListSettings().listOptions, kListRenumberChosen, IsDlgButtonChecked(dialog, kClubRenumber) == BST_CHECKED);
}

void TakeHtmlOptions(Hwnd dialog) {
  TakeRenumbering(dialog);
  uint16_t& html = ListSettings().htmlOptions;
  SetOption(&html, kHtmlBoldChosenClubs, IsDlgButtonChecked(dialog, kClubHighlight) == BST_CHECKED);
  // The old border width and the frames bit are cleared together before the new width is put in.
  // Masking the typed number keeps a value that is too large from spilling into the other option
  // bits.
  html = static_cast<uint16_t>((html & ~(kHtmlBorderMask | kHtmlFrames)) |
                               (GetDlgItemInt(dialog, kClubBorder) & kHtmlBorderMask));
}

// A negative entry is treated as 0.
int BestCount(Hwnd dialog) { return std::max(0, GetDlgItemInt(dialog, kClubBestCount)); }

// The outputs of the group: each needs the group's clubs and a title.
void Produce(Hwnd dialog, int id) {
  std::string title;
  // The title is checked before anything else, so a missing one leaves the settings and output
  // files untouched.
  if (!ReportTitle(dialog, &title)) return;
  std::vector<int16_t> clubs = GroupIndexes(dialog);
  std::vector<uint16_t> classes = ChosenClasses(dialog);
  int n = static_cast<int>(clubs.size());
  // A reference to the shared settings, not a copy.
  const ListSettingsData& s = ListSettings();
  switch (id) {
    case kClubExtract:
      TakeRenumbering(dialog);
      // The output itself runs as the argument of Status: the group is printed first and the
      // returned row count is then shown.
      Status(dialog, "Tulostettu rivej\xe4 alueesta",
             PrintClubGroupResults(clubs.data(), n, classes.data(), title, BestCount(dialog)));
      break;
    case kClubHtml:
      TakeHtmlOptions(dialog);
      Status(dialog, "Tulostettuja rivej\xe4",
             WriteClubGroupHtml(classes.data(), s.rowKind, s.resultDetailKind, title, n, clubs.data(), BestCount(dialog)));
      break;
    case kClubOwnHtml: {
      TakeHtmlOptions(dialog);
      // This writer takes signed class numbers, so the list is copied with its end mark included.
      std::vector<int16_t> list(classes.begin(), classes.end());
      WriteWebResultsSummary(s.rowKind, list.data(), title, n, clubs.data(), BestCount(dialog));
      break;
    }
    case kClubPressList: {
      TakeRenumbering(dialog);
      // The press text is a list of its own kind while it is written.
      uint16_t& options = ListSettings().listOptions;
      // Saved after TakeRenumbering, so the restored word keeps the user's renumbering choice and
      // loses only the press bit.
      const uint16_t before = options;
      options |= kListPressText;
      const PressListSettings press = LoadPressListSettings();
      const int rows = WritePressTeamList(clubs.data(), n, classes.data(), press.width, BestCount(dialog),
                                          press.timeOptions);
      // Without this, later lists would also be written as press texts, because the options are
      // shared.
      options = before;
      Status(dialog, "Tulostettu rivej\xe4 alueesta", rows);
      break;
    }
    case kClubStartList: {
      std::string path;
      // Cancelling the file choice, or failing to open the file below, ends the output with no
      // status shown.
      if (!ChooseHtmlFile("Minne HTML tuloste", &path)) return;
      int output = OpenHtmlOutput(path);
      if (output < 0) return;
      std::vector<int16_t> list(classes.begin(), classes.end());
      int rows = WriteHtmlStartListSummary(&output, 1, list.data(), title, n, clubs.data());
      // The output is closed only if it is still registered as open. When the close fails the row
      // count becomes 0, so the status does not claim rows that were not saved.
      if (PrintState().outputFiles.count(output) && !CloseOutputFileReported(output)) rows = 0;
      Status(dialog, "Tulostettuja rivej\xe4", rows);
      break;
    }
    case kClubRankingHtml: {
      std::string path;
      if (!ChooseHtmlFile("Minne HTML tuloste", &path)) return;
      int output = OpenHtmlOutput(path);
      if (output < 0) return;
      // A list that could not be made leaves the old file as it was.
      const bool made = ListHooks().writeClubGroupRankingHtml(output, dialog, kClubGroupList, BestCount(dialog)) >= 0;
      if (PrintState().outputFiles.count(output)) {
        if (made) CloseOutputFileReported(output);
        else AbortOutputFile(output);
      }
      break;
    }
    default: break;
  }
}

void Open(Hwnd dialog, LParam lParam) {
  // Must come before any use of Data, which reads the pointer stored here.
  SetUserData(dialog, lParam);
  if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
  ListBoxResetContent(List(dialog, kClubGroupList));
  // The user's own default for how many of the best are taken from each class, 3 when the INI has
  // none.
  SetDlgItemInt(dialog, kClubBestCount, ProfileGetInt("Seurat", "Parhaat", 3, Ini()));
  CheckDlgButton(dialog, kClubHighlight, (ListSettings().htmlOptions & kHtmlBoldChosenClubs) ? BST_CHECKED : BST_UNCHECKED);
  int border = ProfileGetInt("Tulostus", "HTMLReunus", 0, Ini()) & kHtmlBorderMask;
  uint16_t& html = ListSettings().htmlOptions;
  // The width from the INI goes into the shared options as well as the field, so the two agree
  // from the start.
  html = static_cast<uint16_t>((html & ~kHtmlBorderMask) | border);
  SetDlgItemInt(dialog, kClubBorder, border);
  // 36 characters at most for the club name and 6 for the nation code; kClubSetNation cuts its
  // text to the same 6.
  EditSetLimit(GetDlgItem(dialog, kClubSelected), 36);
  EditSetLimit(GetDlgItem(dialog, kClubNation), 6);
  FillCompetitionClubs(dialog);
}

void Command(Hwnd dialog, int id, int code) {
  Hwnd all = List(dialog, kClubAllList), group = List(dialog, kClubGroupList);
  switch (id) {
    case kClubAllList:
    case kClubGroupList:
      // List boxes send several notifications, so the code is checked here. The buttons below act
      // on any notification.
      if (code == static_cast<int>(LBN_SELCHANGE)) {
        std::string club = SelectedText(List(dialog, id));
        int last = -1;
        SetDlgItemText(dialog, kClubSelected, club);
        // Only the member count is wanted here; last just fills the parameter.
        SetDlgItemInt(dialog, kClubMemberCount, CountClubMembers(club, &last));
        ShowListCount(dialog, id);
      } else if (id == kClubAllList && code == static_cast<int>(LBN_DBLCLK) && ListBoxGetCurSel(all) >= 0) {
        // Double-clicking adds a club from the left list; the group list has no matching shortcut
        // for removal.
        MoveClub(dialog, kClubAllList, kClubGroupList, ListBoxGetCurSel(all));
      }
      break;
    case kClubAdd:
      // MoveClub needs a valid row, so a missing selection is answered with advice.
      if (ListBoxGetCurSel(all) < 0) MessageBox(dialog, "Valitse vasemmasta listasta lis\xe4tt\xe4v\xe4 seura", kHelp, MB_OK);
      else MoveClub(dialog, kClubAllList, kClubGroupList, ListBoxGetCurSel(all));
      break;
    case kClubRemove:
      if (ListBoxGetCurSel(group) < 0) MessageBox(dialog, "Valitse yll\xe4 olevasta listasta poistettava seura", kHelp, MB_OK);
      else MoveClub(dialog, kClubGroupList, kClubAllList, ListBoxGetCurSel(group));
      break;
    case kClubAll:
      while (ListBoxGetCount(all) > 0) MoveClub(dialog, kClubAllList, kClubGroupList, 0);
      break;
    case kClubClear:
      // The clubs go back to the competition's list.
      ListBoxResetContent(group);
      FillCompetitionClubs(dialog);
      break;
    case kClubCheck:
      // Takes out of the left list the clubs that are already in the group, as can happen after a
      // list file is loaded or the left list is refilled. Going from the end keeps the rows still
      // to be checked in place when one is deleted.
      for (int k = ListBoxGetCount(all) - 1; k >= 0; --k)
        if (ListBoxFindStringExact(group, -1, ListBoxGetText(all, k)) >= 0) ListBoxDeleteString(all, k);
      ShowListCount(dialog, kClubAllList);
      break;
    case kClubKeepPresent: {
      int total = 0;
      // Also runs backwards because rows are deleted on the way. Clubs with no competitors are
      // dropped, and total gathers the members of those that remain.
      for (int k = ListBoxGetCount(group) - 1; k >= 0; --k) {
        int last = -1;
        int members = CountClubMembers(ListBoxGetText(group, k), &last);
        if (members < 1) ListBoxDeleteString(group, k);
        total += members;
      }
      Status(dialog, "Kilpailijoita seuroissa yhteens\xe4", total);
      ShowListCount(dialog, kClubGroupList);
      break;
    }
    case kClubLoad:
      LoadClubListFile(dialog, kClubGroupList, kClubGroupName);
      ShowListCount(dialog, kClubGroupList);
      break;
    case kClubSave:
      SaveClubListFile(dialog, kClubGroupList, kClubGroupName);
      break;
    case kClubRename: {
      // The old name is the row selected in the left list and the new one is the text of the edit
      // field. Selecting a row copies its name to the field, so the user edits it there and then
      // presses the button.
      std::string from = SelectedText(all), to = GetDlgItemText(dialog, kClubSelected);
      if (from.empty() || to.empty()) break;
      // The rename reaches beyond this dialog, so No is the default button and Enter alone does
      // not confirm it.
      if (MessageBox(dialog, from + " -->> " + to, "Vaihdetaanko", MB_YESNO | MB_DEFBUTTON2) != IDYES) break;
      RenameClub(from, to);
      // The rows hold names as text, so the list must be read again to show the new one.
      FillCompetitionClubs(dialog);
      break;
    }
    case kClubSetNation: {
      std::string nation = GetDlgItemText(dialog, kClubNation).substr(0, 6);
      if (MessageBox(dialog, nation + " Maa/piiritunnukseksi valitun listan seurojen urheilijoille", "Vaihdetaanko",
                     MB_YESNO | MB_DEFBUTTON2) != IDYES)
        break;
      // The clubs are handed over as member indexes, so group clubs without competitors take no
      // part.
      std::vector<int16_t> clubs = GroupIndexes(dialog);
      Status(dialog, "Urheilijoita l\xf6ytyi", SetClubGroupNation(clubs.data(), static_cast<int>(clubs.size()), nation));
      break;
    }
    case kClubClasses: {
      // Room for every class plus end marks, with all places preset to the end mark.
      std::vector<uint16_t> list(static_cast<size_t>(Event().ClassCount()) + 2, kEndOfClasses);
      int n = ChooseOutputClassOrder(dialog, list);
      // A result of 0 or less keeps the earlier choice, and the status then shows the size of that
      // choice. With nothing chosen the status shows 0, although the outputs then cover every
      // class.
      if (n > 0) Data(dialog).classes.assign(list.begin(), list.begin() + n);
      Status(dialog, "Valittuina sarjoja", static_cast<int>(Data(dialog).classes.size()));
      break;
    }
    case kClubExtract:
    case kClubHtml:
    case kClubOwnHtml:
    case kClubPressList:
    case kClubStartList:
    case kClubRankingHtml:
      Produce(dialog, id);
      break;
    case kClubDone:
    case IDCANCEL:
      // Produce does not end the print itself, so several extracts can follow each other. The page
      // and the print are ended here, before the dialog closes, whether it is left by the button
      // or by cancelling.
      EndPrintPage(0);
      PrintState().printLineNo = PrintLine(kPrintEnd);
      EndDialog(dialog, 0);
      break;
    default: break;
  }
}

}  // namespace

// Returns 1 for the messages it handles and 0 for the rest, which leaves those to the dialog's
// default handling.
LResult ClubGroupDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: Open(dialog, lParam); return 1;
    // The low word of wParam is the control's id and the high word its notification code.
    case WM_COMMAND: Command(dialog, static_cast<int>(LowWord(wParam)), static_cast<int>(HighWord(wParam))); return 1;
    default: return 0;
  }
}

void OpenClubGroups(Hwnd owner) {
  // Lives on the stack for the length of the modal dialog, so the class choice is forgotten on
  // closing and each opening starts with every class.
  ClubGroupData data;
  DialogBox(owner, *ClubGroupTemplate(), ClubGroupDlgProc, reinterpret_cast<LParam>(&data));
}

const DialogTemplate* ClubGroupTemplate() {
  // Built once, on the first call, and kept for the rest of the program, so the returned pointer
  // stays valid.
  static const DialogTemplate t = [] {
    DialogTemplate d{"SEURA_TULOKSET", "Muutoksia, listauksia ja tuloksia seuraryhmitt\xe4in", 0, 0, 420, 290, {}};
    // Fixed labels share the id -1 because nothing addresses them. The list caption has an id of
    // its own, since ShowListCount changes its text. The two count fields are read-only and are
    // filled by the code.
    d.controls = {
        Label(-1, "Kilpailussa mukana olevat seurat", 7, 4, 150, 9),
        ListBox(kClubAllList, 7, 15, 150, 150),
        Label(-1, "Tuloksiin valitut seurat", 165, 4, 150, 9),
        ListBox(kClubGroupList, 165, 15, 150, 110),
        Button(kClubAdd, "&Lis\xe4\xe4", 323, 15, 90, 13),
        Button(kClubRemove, "&Poista", 323, 30, 90, 13),
        Button(kClubAll, "Kaikk&i", 323, 45, 90, 13),
        Button(kClubClear, "Tyhj\xe4\xe4", 323, 60, 90, 13),
        Button(kClubCheck, "&Check", 323, 75, 90, 13),
        Button(kClubKeepPresent, "&J\xe4t\xe4 mukanaolevat seurat", 323, 90, 90, 13),
        Button(kClubLoad, "&K\xe4yt\xe4 tehty\xe4", 323, 105, 90, 13),
        Button(kClubSave, "&Tee n\xe4ist\xe4", 323, 120, 90, 13),
        Label(-1, "Ryhm\xe4n nimi / tiedosto", 165, 130, 150, 9),
        EditBox(kClubGroupName, 165, 140, 150, 12),
        Label(-1, "Valittu seura", 165, 155, 100, 9),
        EditBox(kClubSelected, 165, 165, 150, 12),
        EditBox(kClubMemberCount, 323, 165, 40, 12, ES_AUTOHSCROLL | ES_READONLY),
        Label(kClubListCaption, "Seuroja yhteens\xe4", 7, 170, 100, 9),
        EditBox(kClubListCount, 110, 169, 47, 12, ES_AUTOHSCROLL | ES_READONLY),
        Button(kClubRename, "&Vaihda seuran nimi", 323, 135, 90, 13),
        Label(-1, "Maa/piiritunnus", 7, 188, 60, 9),
        EditBox(kClubNation, 70, 187, 40, 12),
        Button(kClubSetNation, "&Aseta", 115, 186, 42, 13),
        Label(-1, "Sarjan alusta otetaan parhaita listalle", 165, 188, 150, 9),
        EditBox(kClubBestCount, 323, 187, 40, 12),
        CheckBox(kClubRenumber, "Sijoitus uusiksi valinnassa", 7, 206, 150, 10, BS_AUTOCHECKBOX),
        CheckBox(kClubHighlight, "Korosta valitut seurat", 165, 206, 150, 10, BS_AUTOCHECKBOX),
        Label(-1, "WEB-listan kehyksen leveys, 0=ei kehyst\xe4", 165, 222, 150, 9),
        EditBox(kClubBorder, 323, 221, 40, 12),
        Button(kClubClasses, "&Sarjojen valinta", 7, 222, 150, 13),
        Button(kClubExtract, "Tee &Tulosliuskaote", 7, 242, 100, 13),
        Button(kClubHtml, "&Tikora HTML", 112, 242, 95, 13),
        Button(kClubOwnHtml, "&Oma HTML", 212, 242, 95, 13),
        Button(kClubStartList, "&WEB-l\xe4ht\xf6lista valituista", 312, 242, 101, 13),
        Button(kClubPressList, "&STT:n listamallin mukainen", 7, 260, 100, 13),
        Button(kClubRankingHtml, "Piirin Ranking-HTML", 112, 260, 95, 13),
        DefaultButton(kClubDone, "Valmis", 212, 260, 95, 13),
        Button(IDCANCEL, "Cancel", 312, 260, 101, 13),
    };
    return d;
  }();
  return &t;
}

}  // namespace tikora
