/*
 * Counts laps from the clock for the selected competitor and shows the laps of the checked classes
 * in a sortable list. One shared state holds the list handle, the members, the selection, the sort
 * and the first lap shown; Fetch fills the members, and Refresh rebuilds the list from them. Name
 * and lap cells hold no text of their own: the list view asks for it through Notify, which works
 * it out from the stored passings in the same mode as the sort. The selection is kept as a
 * competitor index and turned into a row when needed, since sorting moves the rows.
 */
#include "disciplines/lap_window.h"

#include <algorithm>
#include <cstring>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "disciplines/competitor_list_view.h"
#include "services/class_selection.h"
#include "services/time_assign.h"
#include "platform/window/controls.h"
#include "platform/window/list_view.h"
#include "platform/window/window.h"
#include "registration/competitor_sheet.h"
#include "results/list_dialog_support.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/result_list_rows.h"
#include "results/result_rows.h"
#include "results/split_lists.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;

LapWindowStateData& LapWindowState() {
  static LapWindowStateData state;
  return state;
}

namespace {

LapWindowStateData& S() { return LapWindowState(); }

// A class index below 1 gives 0 laps and both limits 0. Callers that need only the count leave out
// the pointers.
int LapCountOf(int cls, int32_t* lower = nullptr, int32_t* upper = nullptr) {
  int32_t low = 0, high = 0;
  const int laps = cls >= 1 ? GetLapTimeLimits(cls, &low, &high) : 0;
  if (lower) *lower = low;
  if (upper) *upper = high;
  return laps;
}

// Lap passings are read from nodes with negative numbers, lap 3 from node -3. The callers take a
// time of 0 as no passing.
TimeValue Passing(int competitor, int lap) { return lap >= 1 ? GetLapNodeTime(competitor, -lap) : 0; }

// The lap time of lap L: from the previous passing, lap 1 from the start.
TimeValue LapTime(int competitor, int lap) {
  // A lap not yet passed gives 0. With a start at 10:00 and passings at 20:00 and 30:30, lap 1 is
  // 10:00 and lap 2 is 10:30.
  const TimeValue p = Passing(competitor, lap);
  if (p == 0) return 0;
  const TimeValue before = lap == 1 ? GetStartTime(competitor) : Passing(competitor, lap - 1);
  return p - before;
}

// Uses only the start and the passing of the last counted lap: 30:00 after the start on lap 3
// gives 10:00. Without laps or that passing the average is 0.
TimeValue AverageLap(int competitor) {
  const int laps = CompetitorAt(competitor).rounds;
  if (laps < 1) return 0;
  const TimeValue last = Passing(competitor, laps);
  if (last == 0) return 0;
  return (last - GetStartTime(competitor)) / laps;
}

// The number a lap cell shows; `shown` false when the cell is empty.
TimeValue LapValue(int competitor, int column, int mode, bool* shown) {
  // Columns 0 and 1 are bib and name, so column 2 shows the first chosen lap: with firstLap 4,
  // column 3 is lap 5.
  const int lap = S().firstLap + column - 2;
  *shown = Passing(competitor, lap) != 0;
  if (!*shown) return 0;
  switch (mode) {
    case kLapModePassing: return Passing(competitor, lap);
    // Lap 1 has no lap before it and shows its own time. On later laps a positive number means
    // slower than the previous lap.
    case kLapModeToPrevious: return lap == 1 ? LapTime(competitor, 1) : LapTime(competitor, lap) - LapTime(competitor, lap - 1);
    // Here the lap is subtracted, so a positive number means faster than the average: an average
    // of 10:00 and a lap of 9:50 give 0:10.
    case kLapModeToAverage: return AverageLap(competitor) - LapTime(competitor, lap);
    default: return LapTime(competitor, lap);
  }
}

}  // namespace

std::string FormatLapCell(int competitor, int column, int mode) {
  if (column == 0) return Format("%4d", CompetitorAt(competitor).bib);
  if (column == 1) return CompetitorName(competitor);
  bool shown = false;
  const TimeValue value = LapValue(competitor, column, mode, &shown);
  if (!shown) return "";
  char text[kTimeTextSize];
  if (value < 0) {
    // The sign goes just before the digits, so the column keeps its width.
    FormatTime(text, -value, kPrecisionHundredths);
    std::string t(text);
    const size_t first = t.find_first_not_of(' ');
    // There is no blank to write over, so the minus goes in front and the text grows by one
    // character.
    if (first == 0 || first == std::string::npos) return "-" + t;
    t[first - 1] = '-';
    return t;
  }
  FormatTime(text, value, kPrecisionHundredths);
  return text;
}

// An empty cell counts as 0, so in ascending order it comes before real lap times, and in the
// difference modes between the negative and the positive values.
TimeValue GetLapSortValue(int competitor, int column, int mode) {
  bool shown = false;
  const TimeValue value = LapValue(competitor, column, mode, &shown);
  return shown ? value : 0;
}

// The column is in the low 16 bits of the key and the mode above them, as Sort packs them. Rows
// equal in the column are ordered by start time. The direction is applied last, so a descending
// sort turns the start times round as well.
int CompareLapRows(int a, int b, int columnAndMode) {
  if (a == b) return 0;
  const int column = columnAndMode & 0xFFFF;
  const int mode = columnAndMode >> 16;
  const Competitor& ca = CompetitorAt(a);
  const Competitor& cb = CompetitorAt(b);
  long result = 0;
  if (column == 0)
    result = ca.bib - cb.bib;
  else if (column == 1)
    result = std::memcmp(ca.name.data(), cb.name.data(), 32);
  else
    result = static_cast<long>(GetLapSortValue(a, column, mode)) - GetLapSortValue(b, column, mode);
  if (result == 0) result = static_cast<long>(GetStartTime(a)) - GetStartTime(b);
  return (result < 0 ? -1 : (result > 0 ? 1 : 0)) * S().sortDirection;
}

Hwnd CreateLapListView(Hwnd dialog) { return CreateCompetitorListView(dialog, "Kierrokset", 20, S().widths[1]); }

namespace {

// The comparison gets a single key, so column and mode are packed into one number. Row numbers
// taken before this call may point to someone else after it.
void Sort(Hwnd list) {
  ListViewSortItems(
      list, [](LParam a, LParam b, LParam key) {
        return CompareLapRows(static_cast<int>(a), static_cast<int>(b), static_cast<int>(key));
      },
      S().sortColumn | (S().mode << 16));
}

}  // namespace

// The mode is stored first because the sort and the cell texts read it from the state. The result
// is the number of lap columns made, which is smaller than asked if one could not be inserted.
int FillLapListView(Hwnd list, const std::vector<int>& members, int lapColumns, int mode) {
  S().mode = mode;
  ListViewDeleteAllItems(list);
  ListViewSetTextBkColour(list, Rgb(255, 255, 255));
  // Column 2 is deleted each time, since the columns after it move down. The count in the state
  // must match the lap columns really in the list, so it changes with each deletion and insertion.
  for (; S().lapColumns > 0; --S().lapColumns) ListViewDeleteColumn(list, 2);
  for (int k = 0; k < lapColumns; ++k) {
    if (ListViewInsertColumn(list, k + 2, Format("%d", S().firstLap + k), 10) < 0) break;
    ListViewSetColumnWidth(list, k + 2, LVSCW_AUTOSIZE_USEHEADER);
    ++S().lapColumns;
  }
  int row = 0;
  for (int competitor : members) {
    // The competitor index goes in as item data, on which the sort, the cell texts and
    // RowCompetitor depend.
    const int item = ListViewInsertItem(list, row++, ListViewText{BibCellText(competitor)}, competitor);
    // A list with rows missing is not kept: the window is destroyed and the handle cleared, so a
    // caller has to look at the handle again before using it.
    if (item < 0) {
      DestroyWindow(list);
      S().list = 0;
      return 0;
    }
    // Only the bib cell, with its mark, is stored as text; the other cells are asked for when the
    // list view needs them.
    for (int column = 1; column < 2 + S().lapColumns; ++column) ListViewSetItemText(list, item, column, CallbackText());
  }
  Sort(list);
  for (int k = 0; k < S().lapColumns; ++k) ListViewSetColumnWidth(list, k + 2, LVSCW_AUTOSIZE_USEHEADER);
  return S().lapColumns;
}

namespace {

// Goes through the ids in number order, so the mode ids must be consecutive. Lap time is the
// fallback.
int CheckedMode(Hwnd dialog) {
  for (int id = kLapModeLapTime; id <= kLapModeToAverage; ++id)
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
  return kLapModeLapTime;
}

void SaveWidths() { KeepColumnWidths(S().list, &S().widths); }

void Status(Hwnd dialog, std::string_view text) { SetDlgItemText(dialog, kLapStatus, text); }

// Uses the members already fetched, so a change in the class boxes shows only after Fetch. Widths
// are saved before the fill removes the lap columns, and the handle is tested again because a
// failed fill destroys the list. With competitor -1 nobody is selected and the lap count shown
// stays as it was.
void Refresh(Hwnd dialog, int competitor) {
  if (!S().list) return;
  SaveWidths();
  FillLapListView(S().list, S().members, kLapColumns, CheckedMode(dialog));
  if (!S().list) return;
  S().selectedCompetitor = competitor;
  if (competitor >= 0) SetDlgItemInt(dialog, kLapCount, LapCountOf(CompetitorAt(competitor).classIndex));
  HighlightCompetitorRow(S().list, competitor);
}

// Selects the first member in table order, whichever row the sort gives that competitor.
void Fetch(Hwnd dialog) {
  S().members = CheckedClassMembers(dialog);
  Refresh(dialog, S().members.empty() ? -1 : S().members.front());
}

void ShowFirstLap(Hwnd dialog, int lap) {
  const int laps = GetDlgItemInt(dialog, kLapCount);
  // Keeps the first shown lap between 1 and the third from last: with 10 laps a wish for 9 gives
  // 8, and with 2 laps the result is 1. The lap count comes from the label in the dialog, which
  // Refresh sets for the selected competitor's class.
  S().firstLap = std::max(1, std::min(lap, laps - 2));
  SetDlgItemInt(dialog, kLapFirstShown, S().firstLap);
}

int SelectedRow() { return ListViewFindParam(S().list, S().selectedCompetitor); }

void MoveRow(int step) {
  const int rows = ListViewGetItemCount(S().list);
  if (rows < 1) return;
  // With nobody selected the row is -1, and a step either way lands on row 0. At the ends of the
  // list the selection stays where it is.
  const int row = std::clamp(SelectedRow() + step, 0, rows - 1);
  S().selectedCompetitor = RowCompetitor(S().list, row);
  HighlightCompetitorRow(S().list, S().selectedCompetitor);
}

void CountLap(Hwnd dialog) {
  // The clock is read before anything else, so the checks below do not delay the lap's time.
  const TimeValue now = GetClockTime(kPrecisionHundredths);
  const int competitor = S().selectedCompetitor;
  if (competitor < 0) return;
  // A skier out of the results (did not finish, disqualified, did not start) is on the
  // course no more: no lap, no finish.
  constexpr uint32_t kOut = kFlagOutOfResults | kFlagDisqualified | kFlagDidNotStart | kFlagDidNotFinish |
                            kFlagDoctorsNote;
  if (CompetitorAt(competitor).flags & kOut) {
    Status(dialog, "Ei tuloksissa: kierrosta ei kirjattu");
    return;
  }
  int32_t lower = 0, upper = 0;
  const int laps = LapCountOf(CompetitorAt(competitor).classIndex, &lower, &upper);
  // A class without laps has a count of 0, so it is refused here as well.
  if (CompetitorAt(competitor).rounds >= laps) {
    Status(dialog, "Kierrosm\xe4\xe4r\xe4 ylittyi");
    return;
  }
  // The result is used as the lap's number. A negative one ends the count here, with the list and
  // the selection as they were.
  const int counted = CheckLapTimeLimits(competitor, now, lower, upper, dialog);
  if (counted < 0) return;
  // Brings a lap outside the shown columns into view together with the one before it: lap 7 makes
  // 6 the first column.
  if (counted < S().firstLap || counted >= S().firstLap + kLapColumns) {
    S().firstLap = std::max(1, counted - 1);
    SetDlgItemInt(dialog, kLapFirstShown, S().firstLap);
  }
  Status(dialog, "");
  // The last lap is also the finish and gets the same clock time. The status is cleared before
  // this, so the finish text stays visible.
  if (counted == laps) {
    SetFinishTimeConfirmed(competitor, now, false, false);
    Status(dialog, "Samalla my\xf6s loppuaika");
  }
  const int rows = ListViewGetItemCount(S().list);
  // The next competitor is picked from the rows as they stand, before Refresh sorts them anew.
  // After the last row comes the first: with 5 rows, row 4 leads to row 0.
  const int row = SelectedRow();
  const int next = RowCompetitor(S().list, rows > 0 ? (row + 1) % rows : -1);
  Refresh(dialog, next);
}

// Goes by the class boxes as they are now and not by the fetched members, and prints in start
// order whatever the sort of the list.
void PrintLaps(Hwnd dialog) {
  std::vector<int> members = CheckedClassMembers(dialog);
  std::sort(members.begin(), members.end(), [](int a, int b) {
    return CompareStartOrder(static_cast<uint16_t>(a), static_cast<uint16_t>(b)) < 0;
  });
  int printed = 0;
  for (int competitor : members) {
    const Competitor& c = CompetitorAt(competitor);
    PrintResultListRow(-1, 25, competitor, c.totalTime, c.rank);
    PrintLapRows(-1, competitor);
    ++printed;
  }
  EndListPrintJob();
  Status(dialog, Format("%d. kilpailijan rivit tulostettu", printed));
}

void Notify(Hwnd dialog, LParam lParam) {
  const NmHdr* header = NotifyHeader(lParam);
  if (!header) return;
  if (header->idFrom == kLapFirstShownSpin && header->code == UDN_DELTAPOS) {
    const auto* n = reinterpret_cast<const NmUpDown*>(lParam);
    // The result 1 set below makes the up-down control leave its own position alone. The posted
    // command subtracts the step, so a delta of 1 at lap 4 shows the laps from 3.
    PostMessage(dialog, WM_COMMAND, kLapScroll, n->delta);
    SetDlgMsgResult(dialog, 1);  // the command moves the number
    return;
  }
  if (header->idFrom != kCompetitorListTemplate) return;
  switch (header->code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmListViewDispInfo*>(lParam);
      info->text = FormatLapCell(static_cast<int>(info->param), info->subItem, S().mode);
      break;
    }
    case LVN_COLUMNCLICK: {
      const auto* n = reinterpret_cast<const NmListView*>(lParam);
      // Clicking the same heading again turns the direction; another heading starts in ascending
      // order.
      if (n->subItem == S().sortColumn) {
        S().sortDirection = -S().sortDirection;
      } else {
        S().sortDirection = 1;
        S().sortColumn = n->subItem;
      }
      Sort(S().list);
      HighlightCompetitorRow(S().list, S().selectedCompetitor);
      break;
    }
    case NM_CLICK: {
      const auto* n = reinterpret_cast<const NmItemActivate*>(lParam);
      if (n->item < 0) break;
      S().selectedCompetitor = RowCompetitor(S().list, n->item);
      HighlightCompetitorRow(S().list, S().selectedCompetitor);
      // A click on a lap cell makes that lap the first one shown, as far as ShowFirstLap allows.
      if (n->subItem >= 2) {
        ShowFirstLap(dialog, S().firstLap + n->subItem - 2);
        Refresh(dialog, S().selectedCompetitor);
      }
      break;
    }
    // Posted, so the competitor sheet opens after this notification has returned to the list view.
    case NM_DBLCLK: PostMessage(dialog, WM_COMMAND, kLapEdit, 0); break;
    default: break;
  }
}

// Serves every way out of the dialog, a failed opening included. Widths have to be read before the
// list is destroyed; without saving, those kept by the last Refresh remain.
void Close(Hwnd dialog, bool saveWidths) {
  if (saveWidths) SaveWidths();
  for (int id : {kHotKeyF6, kHotKeyUp, kHotKeyDown}) UnregisterHotKey(dialog, id);
  if (S().list) DestroyWindow(S().list);
  S().list = 0;
  EndDialog(dialog, 0);
}

// Clears the sort, the members and the selection, but keeps the first lap and the column widths
// from the last opening. A false result, for no classes or no list view, makes the dialog close at
// once.
bool Init(Hwnd dialog) {
  if (Event().ClassCount() < 1) return false;
  RegisterHotKey(dialog, kHotKeyF6, 0, VK_F6);
  RegisterHotKey(dialog, kHotKeyUp, 0, VK_UP);
  RegisterHotKey(dialog, kHotKeyDown, 0, VK_DOWN);
  CreateIndividualClassGrid(dialog, false);
  S().shownClass = ListSummary().lastListedClass;
  SetDlgItemInt(dialog, kLapCount, LapCountOf(S().shownClass));
  CheckRadioButton(dialog, kLapModeLapTime, kLapModeToAverage, kLapModeLapTime);
  S().sortColumn = 0;
  S().sortDirection = 1;
  // The new list has no lap columns yet. A count left from the last opening would make the fill
  // delete columns that are not there.
  S().lapColumns = 0;
  S().members.clear();
  S().selectedCompetitor = -1;
  S().list = CreateLapListView(dialog);
  if (!S().list) return false;
  SetDlgItemInt(dialog, kLapFirstShown, S().firstLap);
  UpDownSetRange(GetDlgItem(dialog, kLapFirstShownSpin), 1, 999);
  ListViewSetColumnWidth(S().list, 0, S().widths[0]);
  ListViewSetColumnWidth(S().list, 1, S().widths[1]);
  return true;
}

}  // namespace

LResult LapsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!Init(dialog)) Close(dialog, false);
      return 1;
    case WM_NOTIFY: Notify(dialog, lParam); return 1;
    case WM_HOTKEY:
      if (static_cast<int>(wParam) == kHotKeyF6) CountLap(dialog);
      if (static_cast<int>(wParam) == kHotKeyUp) MoveRow(-1);
      if (static_cast<int>(wParam) == kHotKeyDown) MoveRow(1);
      return 1;
    case WM_CLOSE: Close(dialog, false); return 1;
    case WM_COMMAND: break;
    default: return 0;
  }
  switch (static_cast<int>(LowWord(wParam))) {
    case kLapFetch: Fetch(dialog); return 1;
    case kLapModeLapTime:
    case kLapModePassing:
    case kLapModeToPrevious:
    case kLapModeToAverage: Refresh(dialog, S().selectedCompetitor); return 1;
    // The sender passes the competitor to be selected in lParam.
    case kLapRefresh: Refresh(dialog, static_cast<int>(lParam)); return 1;
    case kLapScroll:
      // Starts from the number in the field, so one typed by the user takes effect with the next
      // step.
      ShowFirstLap(dialog, GetDlgItemInt(dialog, kLapFirstShown) - static_cast<int>(lParam));
      Refresh(dialog, S().selectedCompetitor);
      return 1;
    case kLapCountLap: CountLap(dialog); return 1;
    case kLapPrint: PrintLaps(dialog); return 1;
    case kLapEdit:
      if (S().selectedCompetitor >= 0) {
        // A copy of the index is held while the sheet is open, so the same competitor is selected
        // again even if the state changes meanwhile.
        const int competitor = S().selectedCompetitor;
        EditCompetitor(dialog, competitor);
        Refresh(dialog, competitor);
      }
      return 1;
    case kLapDone: Close(dialog, true); return 1;
    case IDCANCEL: Close(dialog, false); return 1;
    default: return 0;
  }
}

LResult OpenLapCountDialog(Hwnd window) {
  DialogBox(window, LapsTemplate(), LapsDlgProc);
  return 0;
}

namespace {

// The shared list and class box go in first, then the lap controls below them. The first radio
// button opens the group that the mode buttons share.
DialogTemplate MakeLaps() {
  DialogTemplate t{"KIERROKSET", "Kierroslaskenta", 0, 0, 470, 252, {}};
  AddCompetitorListControls(&t, 180);
  auto& c = t.controls;
  c.push_back(RadioButton(kLapModeLapTime, "Kierrosaika", 10, 192, 70, 10, WS_GROUP));
  c.push_back(RadioButton(kLapModePassing, "Ohitushetki", 84, 192, 70, 10));
  c.push_back(RadioButton(kLapModeToPrevious, "Ero edelliseen", 158, 192, 72, 10));
  c.push_back(RadioButton(kLapModeToAverage, "Ero keskiarvoon", 234, 192, 76, 10));
  c.push_back(Label(-1, "Ensimm\xe4inen kierros", 10, 210, 76, 9));
  c.push_back(EditBox(kLapFirstShown, 88, 208, 30, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(UpDown(kLapFirstShownSpin, 118, 208, 10, 12));
  c.push_back(Label(-1, "Kierroksia", 140, 210, 44, 9));
  // More than a display: ShowFirstLap reads the lap count back from this label.
  c.push_back(Label(kLapCount, "", 186, 210, 24, 9));
  c.push_back(DefaultButton(kLapCountLap, "F6 = kierros", 230, 207, 80, 14));
  c.push_back(Label(kLapStatus, "", 10, 232, 300, 9));
  c.push_back(Button(kLapFetch, "Hae", 318, 207, 44, 14));
  c.push_back(Button(kLapPrint, "Listauksia", 366, 207, 50, 14));
  c.push_back(Button(kLapDone, "&Valmis", 420, 207, 44, 14));
  return t;
}

}  // namespace

// Made once at the first call, so pointers to the template stay valid between openings.
const DialogTemplate& LapsTemplate() {
  static const DialogTemplate t = MakeLaps();
  return t;
}

}  // namespace tikora
