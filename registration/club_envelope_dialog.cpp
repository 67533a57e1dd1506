/*
 * Runs the dialog that shows the clubs, their members and the districts, and starts the club
 * printouts. Opening it restores the options and fills the boxes; after that Command routes list
 * selections and buttons, passes the printing to functions elsewhere and shows the returned count
 * or sum in the status line. The options live in one static object that outlasts the dialog, while
 * two of them and the line count are also kept in Tikora.ini. A single-club list leaves the print
 * output open for the next one, so a later full printout or the closing of the dialog has to end
 * it.
 */
#include "registration/club_envelope_dialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "registration/club_fees.h"
#include "registration/club_lists.h"
#include "results/club_names.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/print_layer.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kStatic = -1;
constexpr int kDefaultLines = 6;
// Stored in place of the line count when each club gets its own page. It must stay above 99,
// because Init tells the two meanings of the one ini key apart by that limit.
constexpr int kOwnPageLines = 120;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

void Status(Hwnd dialog, const std::string& text) { SetDlgItemText(dialog, kClubsStatus, text); }

// Clears the flag together with ending the page, so that Close doesn't end the same output a
// second time.
void EndOutput() {
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintEnd);
  ClubEnvelopes().outputOpen = false;
}

void ClearChoice(Hwnd dialog) {
  ListBoxResetContent(GetDlgItem(dialog, kClubsMembers));
  ListBoxSetCurSel(GetDlgItem(dialog, kClubsList), -1);
}

// An empty string stands both for no selection and for a club whose name is empty.
std::string SelectedClub(Hwnd dialog) {
  Hwnd list = GetDlgItem(dialog, kClubsList);
  const int row = ListBoxGetCurSel(list);
  return row < 0 ? std::string() : ListBoxGetText(list, row);
}

void ListMembers(Hwnd dialog, const std::string& club) {
  // One element more than there are competitors, so an end mark has room even if all of them
  // belong to the same club.
  std::vector<uint16_t> members(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int count = ListClubCompetitors(members, club, kClubSortNameParts);
  if (count < 1) return;
  Hwnd list = GetDlgItem(dialog, kClubsMembers);
  ListBoxResetContent(list);
  for (int k = 0; k < count; ++k) {
    const Competitor& c = CompetitorAt(members[static_cast<size_t>(k)]);
    const std::string code(ClassAt(c.classIndex).code.data(), 6);
    const int row = ListBoxAddString(list, code + ":" + TrimmedField(c.name.data(), 32));
    // The box sorts its rows, so the row number says nothing of the order in members. The
    // competitor's index is therefore tied to the row that the insertion returned.
    ListBoxSetItemData(list, row, members[static_cast<size_t>(k)]);
  }
  Status(dialog, Format("Seurasta mukana %d urheilijaa", count));
}

void Fill(Hwnd dialog) {
  Hwnd clubs = GetDlgItem(dialog, kClubsList);
  Hwnd districts = GetDlgItem(dialog, kClubsDistricts);
  ListBoxResetContent(clubs);
  ListBoxResetContent(GetDlgItem(dialog, kClubsMembers));
  ComboResetContent(districts);
  std::vector<uint16_t> list(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int count = ListDistinctClubs(list);
  int found = 0;
  for (int k = 0; k < count; ++k) {
    // Each club is represented by one of its competitors, and the club's district is read from
    // that competitor alone.
    const Competitor& c = CompetitorAt(list[static_cast<size_t>(k)]);
    ListBoxAddString(clubs, std::string(ClubKey(c.club.data())));
    const std::string district = FieldText(c.nation.data(), 6);
    if (district.empty() || ComboFindString(districts, -1, district) >= 0) continue;
    ComboAddString(districts, district);
    ++found;
  }
  Status(dialog, Format("Kisassa mukana %d seuraa %d piirist\xe4", count, found));
  if (found > 0) {
    // PrintDistrictStartList takes a leading '-' as a request for competitors without a district.
    // The entry is offered only when at least one real district was found.
    ComboAddString(districts, "--");
    ComboSetCurSel(districts, 0);
  }
}

void Init(Hwnd dialog) {
  ClubEnvelopeOptions& o = ClubEnvelopes();
  EditSetLimit(GetDlgItem(dialog, kClubsChosen), 36);
  // The ini value can only switch the breakdown on; a tick kept in memory from an earlier opening
  // stays even if the ini says 0.
  o.breakdown = o.breakdown || ProfileGetInt("Tulostus", "maksuerittely", 0, Ini()) != 0;
  int lines = ProfileGetInt("Tulostus", "Pussituslistankoko", kDefaultLines, Ini());
  // A stored count over 99 is really the own-page choice: 120 ticks the box and puts 6 in the
  // field, while 8 is shown as it is.
  if (lines > 99) {
    o.ownPage = true;
    lines = kDefaultLines;
  }
  CheckDlgButton(dialog, kClubsOwnPage, o.ownPage ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kClubsBreakdown, o.breakdown ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kClubsLeaveOutFree, o.leaveOutFree ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(dialog, kClubsMinimumLines, lines);
  // The minimum count only pads clubs that share pages, so the field is closed while each club has
  // its own.
  EnableDlgItem(dialog, kClubsMinimumLines, !o.ownPage);
  if (GetOwner(dialog)) CenterWindowOver(dialog, GetOwner(dialog));
  Fill(dialog);
}

// The minimum line count is not read here; only the envelope command takes it from its field.
void ReadBoxes(Hwnd dialog) {
  ClubEnvelopeOptions& o = ClubEnvelopes();
  o.ownPage = IsDlgButtonChecked(dialog, kClubsOwnPage) != 0;
  o.breakdown = IsDlgButtonChecked(dialog, kClubsBreakdown) != 0;
  o.leaveOutFree = IsDlgButtonChecked(dialog, kClubsLeaveOutFree) != 0;
}

void PrintThisClub(Hwnd dialog) {
  Hwnd clubs = GetDlgItem(dialog, kClubsList);
  const int row = ListBoxGetCurSel(clubs);
  if (row < 0) return;
  const std::string club = ListBoxGetText(clubs, row);
  SetDlgItemText(dialog, kClubsChosen, club);
  std::vector<uint16_t> buffer(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int count = PrintClubMemberList(club, buffer);
  // The output stays open: the next club goes on the same page.
  ClubEnvelopes().outputOpen = true;
  Status(dialog, Format("%s %d kilpailijaa", club.c_str(), count));
  // Moves the selection on, so that pressing the button repeatedly prints the clubs one after
  // another; the last club stays selected. Setting the selection from code sends no LBN_SELCHANGE,
  // so the other boxes keep showing the club just printed.
  if (row + 1 < ListBoxGetCount(clubs)) ListBoxSetCurSel(clubs, row + 1);
  ListMembers(dialog, club);
}

// The boxes are read on cancel too, so the ticks last until the next opening in either case; save
// only decides whether the ini is written.
void Close(Hwnd dialog, bool save) {
  ClubEnvelopeOptions& o = ClubEnvelopes();
  ReadBoxes(dialog);
  if (save) {
    ProfileWriteString("Tulostus", "maksuerittely", o.breakdown ? "1" : "0", Ini());
    // lastLines is -1 until an envelope list has been printed, and until then the count comes from
    // the ini. A number typed without printing is not saved.
    const int lines = o.lastLines >= 0 ? o.lastLines
                                       : ProfileGetInt("Tulostus", "Pussituslistankoko", kDefaultLines, Ini());
    ProfileWriteString("Tulostus", "Pussituslistankoko", std::to_string(o.ownPage ? kOwnPageLines : lines), Ini());
  }
  if (o.outputOpen) EndOutput();
  EndDialog(dialog, 0);
}

void Command(Hwnd dialog, int id, uint32_t code) {
  ClubEnvelopeOptions& o = ClubEnvelopes();
  if (id == kClubsList && code == LBN_SELCHANGE) {
    const std::string club = SelectedClub(dialog);
    SetDlgItemText(dialog, kClubsChosen, club);
    ListMembers(dialog, club);
    return;
  }
  // Lets only button clicks through, except that IDCANCEL is accepted with any notification code.
  // A change in the district box needs no handling, as its choice is read when the district list
  // is printed.
  if (code != BN_CLICKED && id != IDCANCEL) return;
  switch (id) {
    case kClubsOwnPage:
      EnableDlgItem(dialog, kClubsMinimumLines, !IsDlgButtonChecked(dialog, kClubsOwnPage));
      return;
    case kClubsAllLists:
      Status(dialog, Format("Seuroja mukana %d kpl", PrintClubMemberLists()));
      EndOutput();
      ClearChoice(dialog);
      return;
    case kClubsThisList: PrintThisClub(dialog); return;
    case kClubsFeeSummary: {
      ReadBoxes(dialog);
      const double total = PrintClubFees(o.leaveOutFree);
      Status(dialog, Format("Maksuja yhteens\xe4 %.2f", total));
      EndOutput();
      ClearChoice(dialog);
      return;
    }
    case kClubsEnvelopes: {
      ReadBoxes(dialog);
      const int lines = GetDlgItemInt(dialog, kClubsMinimumLines);
      // Remembered for Close, which writes this count to the ini.
      o.lastLines = lines;
      const int clubs = PrintFeesByClass(lines, o.ownPage, o.breakdown, o.leaveOutFree);
      Status(dialog, Format("Tulostettu %d seuran erittelyt", clubs));
      // With own pages PrintFeesByClass has already ended the output after each club; only the
      // shared output is still open here.
      if (!o.ownPage) EndOutput();
      ClearChoice(dialog);
      return;
    }
    case kClubsDistrictList: {
      Hwnd districts = GetDlgItem(dialog, kClubsDistricts);
      const int item = ComboGetCurSel(districts);
      if (item < 0) return;
      const std::string district = ComboGetItemText(districts, item);
      // The end bound is exclusive, so a start time equal to NoTime is left out of the list.
      const int rows = PrintDistrictStartList(-1, 0, NoTime, district);
      Status(dialog, Format("Piirist\xe4 %s mukana %d urheilijaa", district.c_str(), rows));
      EndOutput();
      return;
    }
    case kClubsDone: Close(dialog, true); return;
    case IDCANCEL: Close(dialog, false); return;
    default: return;
  }
}

}  // namespace

ClubEnvelopeOptions& ClubEnvelopes() {
  static ClubEnvelopeOptions options;
  return options;
}

const DialogTemplate& ClubEnvelopeTemplate() {
  // The lambda runs at the first call only; later calls return the same template.
  static const DialogTemplate t = [] {
    DialogTemplate d{"SEURA_HOMMAT", "Seurat", 0, 0, 330, 250, {}};
    d.controls = {
        ListBox(kClubsList, 7, 7, 150, 150, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER),
        EditBox(kClubsChosen, 165, 7, 158, 12),
        ListBox(kClubsMembers, 165, 24, 158, 110, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER),
        Label(kStatic, "Piiri", 165, 142, 25, 10),
        ComboBox(kClubsDistricts, 192, 140, 70, 12, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL),
        Label(kClubsStatus, "", 7, 162, 316, 10),
        Label(kStatic, "Yhdest\xe4 seurasta listarivej\xe4 v\xe4hint\xe4\xe4n", 7, 178, 150, 10),
        EditBox(kClubsMinimumLines, 160, 176, 30, 12, ES_AUTOHSCROLL | ES_NUMBER),
        CheckBox(kClubsOwnPage, "Seura omalle sivulleen", 200, 176, 120, 12),
        CheckBox(kClubsBreakdown, "Maksujen sarjaerittely", 7, 192, 120, 12),
        CheckBox(kClubsLeaveOutFree, "Nollamaksurivit pois", 130, 192, 120, 12),
        Button(kClubsAllLists, "&Seurojen tiivis yhteislistaus", 7, 210, 105, 14),
        Button(kClubsThisList, "&T\xe4m\xe4n seuran tiivis lista", 116, 210, 100, 14),
        Button(kClubsFeeSummary, "Maksujen &Yhteenveto", 220, 210, 103, 14),
        Button(kClubsEnvelopes, "&Tee pussituslista", 7, 228, 105, 14),
        Button(kClubsDistrictList, "&Piirin l\xe4ht\xf6lista", 116, 228, 100, 14),
        DefaultButton(kClubsDone, "Valmis", 220, 228, 103, 14),
    };
    return d;
  }();
  return t;
}

int OpenClubEnvelopeLists(Hwnd owner) {
  DialogBox(owner, ClubEnvelopeTemplate(), ClubEnvelopeListsDlgProc, 0);
  return 0;
}

// The window's close button works like cancel: the ticks stay in memory but the ini is not
// touched.
LResult ClubEnvelopeListsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: Init(dialog); return 1;
    case WM_COMMAND: Command(dialog, static_cast<int>(LowWord(wParam)), HighWord(wParam)); return 1;
    case WM_CLOSE: Close(dialog, false); return 1;
  }
  return 0;
}

}  // namespace tikora
