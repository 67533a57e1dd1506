/*
 * Lists the times competitors already have and acts on the rows chosen. A search by bib or by
 * clock time fills the list box, and each row carries its competitor and row kind in its item
 * data, while the time and the point it belongs to exist only in the row's text. Sending back,
 * taking back and the CSV output therefore read that text again, so the row layout and the readers
 * must change together. The ticked kinds are kept in one shared record that is written when a
 * search runs and read again when a file is written.
 */
#include "mainwindow/captured_times.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "services/history_window.h"
#include "mainwindow/main_window.h"
#include "services/settings.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "services/time_assign.h"
#include "services/window_placement.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "registration/competitor_sheet.h"
#include "results/split_values.h"
#include "starts/competitor_time_row.h"

namespace tikora {

using namespace platform;

namespace {

DialogTemplate MakeTimeWindowTemplate() {
  DialogTemplate t;
  t.name = "AIKA_IKKUNA";
  t.caption = "Urheilijoiden aikojen ker\xe4ily CSV-tiedostoon";
  t.cx = 380;
  t.cy = 250;
  // One label is split after \xf6 because a hex escape swallows every hex digit that follows, and
  // the a of "ajat" is one. The list is sorted by text, and as rows begin with their time, row
  // numbers do not follow the order of adding.
  t.controls = {
      Label(-1, "Nro- tai aikav\xe4li, aika t\xe4ysin\xe4 sekunteina", 7, 5, 200, 9),
      EditBox(kTimesFirstBib, 7, 16, 40, 12),
      EditBox(kTimesLastBib, 52, 16, 40, 12),
      Button(kTimesByBib, "&Nrov\xe4lin mukaan", 97, 15, 70, 14),
      EditBox(kTimesFirstTime, 7, 32, 40, 12),
      EditBox(kTimesLastTime, 52, 32, 40, 12),
      Button(kTimesByTime, "&Poimi ajan mukaan", 97, 31, 70, 14),
      CheckBox(kTimesStarts, "Toteutuneet l\xe4ht\xf6" "ajat", 175, 16, 95, 10, BS_AUTOCHECKBOX),
      CheckBox(kTimesSplits, "V\xe4liajat", 175, 28, 95, 10, BS_AUTOCHECKBOX),
      CheckBox(kTimesFinishes, "Maaliintuloajat", 275, 16, 95, 10, BS_AUTOCHECKBOX),
      CheckBox(kTimesLaps, "Kierrosajat", 275, 28, 95, 10, BS_AUTOCHECKBOX),
      ListBox(kTimesList, 7, 50, 366, 140, LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Label(kTimesStatus, "", 7, 194, 366, 9),
      Button(kTimesWriteCsv, "Kirjoita lista &CSV-tiedostoon", 7, 208, 120, 14),
      Button(kTimesResend, "Valituilta &uudet ajat n\xe4ytt\xf6\xf6n", 132, 208, 120, 14),
      Button(kTimesRemoveRows, "&Poista valitut listalta", 257, 208, 116, 14),
      Button(kTimesTakeBack, "Peruuta valitut &aikatapahtumat", 7, 226, 120, 14),
      Button(kTimesEdit, "&Korjaa valittua (yht\xe4) kilpailijaa", 132, 226, 120, 14),
      DefaultButton(kTimesDone, "&Valmis", 257, 226, 116, 14),
  };
  return t;
}

std::string TimeText(TimeValue t, TimePrecision p) {
  char text[kTimeTextSize];
  FormatTime(text, t, p);
  return text;
}

// Ends a split or lap row with class code, name and club, cut from their fixed-width fields.
std::string Tail(const Competitor& c) {
  return TrimmedField(ClassAt(c.classIndex).code.data(), 6) + "; " + TrimmedField(c.name.data(), 32) + "; " +
         TrimmedField(c.club.data(), 36);
}

// Packs the kind above the low 16 bits and the competitor index into them: competitor 5 with kind
// 3 gives 0x30005. Readers mask with 0xFFFF and shift by 16, so an index has to fit in 16 bits to
// come back unchanged.
LParam RowData(int competitor, int kind) { return (static_cast<LParam>(kind) << 16) | (competitor & 0xFFFF); }

void AddRow(Hwnd list, const std::string& text, int competitor, int kind) {
  ListBoxSetItemData(list, ListBoxAddString(list, text), RowData(competitor, kind));
}

// The format must hold exactly one %d, and the finished text is cut at 95 characters.
void Status(Hwnd dialog, const char* format, int value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  SetDlgItemText(dialog, kTimesStatus, text);
}

bool Ticked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Runs at the start of each search, so the shared record tells which kinds the present list was
// collected with, not what has been ticked since.
void SaveBoxes(Hwnd dialog) {
  CapturedTimesData& s = CapturedTimes();
  s.starts = Ticked(dialog, kTimesStarts);
  s.splits = Ticked(dialog, kTimesSplits);
  s.finishes = Ticked(dialog, kTimesFinishes);
  s.laps = Ticked(dialog, kTimesLaps);
}

void TickBoxes(Hwnd dialog) {
  const CapturedTimesData& s = CapturedTimes();
  CheckDlgButton(dialog, kTimesStarts, s.starts ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kTimesSplits, s.splits ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kTimesFinishes, s.finishes ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kTimesLaps, s.laps ? BST_CHECKED : BST_UNCHECKED);
}

// Lists by bib (`byTime` false: from..to are bibs) or by clock time.
void Collect(Hwnd dialog, bool byTime, int from, int to) {
  SaveBoxes(dialog);
  const CapturedTimesData& s = CapturedTimes();
  const Hwnd list = GetDlgItem(dialog, kTimesList);
  ListBoxResetContent(list);
  // A search by bib still needs time bounds for the split and lap rows; starting at 1 leaves out
  // values of zero and below.
  const TimeValue low = byTime ? from : 1, high = byTime ? to : NoTime;
  auto inRange = [&](TimeValue t) { return t >= low && t <= high; };
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // Both ends of the bib range are included.
    if (!byTime && (c.bib < from || c.bib > to)) continue;
    const TimeValue finish = GetFinishTime(i);
    if (s.finishes && finish > 0 && (!byTime || inRange(finish))) AddRow(list, FormatCompetitorTimeRow(i, true), i, kRowFinish);
    // A start is listed only for a competitor flagged as having a start time of their own. In a
    // search by bib its value is not tested at all.
    if (s.starts && (c.flags & kFlagOwnStartTime) && (!byTime || inRange(GetStartTime(i))))
      AddRow(list, FormatCompetitorTimeRow(i, false), i, kRowStart);
    if (s.splits) ListCompetitorPointTimes(dialog, kTimesList, i, 'V', low, high);
    if (s.laps) ListCompetitorPointTimes(dialog, kTimesList, i, 'C', low, high);
  }
  Status(dialog, "L\xf6ydetty %d aikaa", ListBoxGetCount(list));
}

void ListByBib(Hwnd dialog) {
  const int first = GetDlgItemInt(dialog, kTimesFirstBib), last = GetDlgItemInt(dialog, kTimesLastBib);
  // Equal numbers are accepted and list a single bib, unlike the time search, which refuses equal
  // ends.
  if (first > last) {
    SetDlgItemText(dialog, kTimesStatus, "Yrit\xe4 uudestaan");
    MessageBox(dialog, "Pienempi numero yl\xf6s", "Numerot v\xe4\xe4rin p\xe4in", MB_OK);
    return;
  }
  Collect(dialog, false, first, last);
}

void ListByTime(Hwnd dialog) {
  // The fields hold whole seconds and are scaled by 100 to match the stored times: 3600 becomes
  // 360000.
  const TimeValue first = ParseSignedSeconds(GetDlgItemText(dialog, kTimesFirstTime)) * 100;
  const TimeValue last = ParseSignedSeconds(GetDlgItemText(dialog, kTimesLastTime)) * 100;
  if (first >= last) {
    SetDlgItemText(dialog, kTimesStatus, "Yrit\xe4 uudestaan, ajat t\xe4ysin\xe4 sekunteina");
    MessageBox(dialog, "Pienempi aika yl\xf6s", "Ajat v\xe4\xe4rin p\xe4in", MB_OK);
    return;
  }
  Collect(dialog, true, first, last);
}

void WriteCsv(Hwnd dialog) {
  // Puts the ticks back to those of the last search, so that the boxes on screen agree with the
  // kinds passed to the writer below. Ticks changed after the search are undone here.
  TickBoxes(dialog);
  std::string name = ProfileGetString("Excel", "Kansio", WorkFolder(), IniPath());
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '/';
  name += "*.csv";
  // The name goes in as a folder with a *.csv pattern and is used afterwards as the path to write,
  // so it must not be read as a file name before this call succeeds.
  if (!AskFileName(dialog, 1, "csv", "Minne siirret\xe4\xe4n", name, "Excel Files|*.csv|")) {
    SetDlgItemText(dialog, kTimesStatus, "Ei valittua tiedostoa");
    return;
  }
  const CapturedTimesData& s = CapturedTimes();
  std::string error;
  const int written =
      WriteListedTimesToFile(dialog, name, kTimesList, s.starts, s.splits, s.finishes, s.laps, &error);
  if (written < 0) {
    // A file that could not be written is an error, not a count of records.
    SetDlgItemText(dialog, kTimesStatus, "Tiedostoa ei voitu kirjoittaa");
    MessageBox(dialog, error.empty() ? name : error, "Virhe", MB_OK | MB_ICONERROR);
    return;
  }
  Status(dialog, "Kirjoitettu %d tietuetta", written);
}

// The time at the start of a row: its value and whether it has three decimals.
// The precision a row's time was listed at: split and lap rows at the class's own
// precision (or the default one), finish and start rows at hundredths or thousandths.
TimePrecision RowPrecision(int competitor, int kind) {
  // The index is checked before the competitor is looked up, since it comes from item data that
  // may be older than the present competitor table.
  if ((kind != kRowSplit && kind != kRowLap) || competitor < 0 || competitor >= Event().CompetitorCount())
    return kPrecisionHundredths;
  const uint8_t own = ClassAt(CompetitorAt(competitor).classIndex).precision;
  return own ? static_cast<TimePrecision>(own) : Clock().defaultPrecision;
}

// The row's time, read in the form it was listed in ("1.02.03" at whole seconds is an hour,
// two minutes and three seconds).
bool RowTime(const std::string& text, TimePrecision shown, TimeValue* time, bool* thousandths) {
  // Only the text before the first semicolon is the time; a row without digits there has no time
  // to read, and the outputs are then left unset.
  const std::string head = text.substr(0, text.find(';'));
  if (head.find_first_of("0123456789") == std::string::npos) return false;
  *time = ReadShownTime(head, shown, thousandths);
  return *time > 0;
}

bool RowTime(Hwnd list, int row, TimeValue* time, bool* thousandths) {
  const LParam data = ListBoxGetItemData(list, row);
  // The test has to come before the data is split, or the error value would be taken for a
  // competitor and a kind.
  if (data == LB_ERR) return false;
  const TimePrecision shown = RowPrecision(static_cast<int>(data & 0xFFFF), static_cast<int>(data >> 16));
  return RowTime(ListBoxGetText(list, row), shown, time, thousandths);
}

// Selected rows, or a status text when there are none.
std::vector<int> Selection(Hwnd dialog, const char* none) {
  std::vector<int> rows = ListBoxGetSelItems(GetDlgItem(dialog, kTimesList));
  if (rows.empty()) SetDlgItemText(dialog, kTimesStatus, none);
  return rows;
}

void Resend(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kTimesList);
  for (int row : Selection(dialog, "Valitse uudelleen k\xe4ytett\xe4v\xe4t ajat")) {
    TimeValue time;
    bool thousandths;
    // Stops at the first row that cannot be read; the rows before it have already been posted.
    // Nothing is taken from the competitors, and the rows stay in the list.
    if (!RowTime(list, row, &time, &thousandths)) {
      SetDlgItemText(dialog, kTimesStatus, "Ongelma valinnassa");
      return;
    }
    // The high word carries the letter X and the low word has room for the thousandths flag; the
    // time itself travels as the other parameter.
    WParam w = static_cast<WParam>('X') << 16;
    if (thousandths) w |= kTimeInThousandths;
    PostMessage(MainWindow(), MsgAddTime, w, time);
  }
}

void RemoveRows(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kTimesList);
  std::vector<int> rows = Selection(dialog, "Valitse poistettavat ajat");
  if (rows.empty()) return;
  // Deletes from the last selected row backwards, because each deletion moves the later rows up.
  // With rows 2 and 5 selected, removing 2 first would turn row 5 into row 4.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) ListBoxDeleteString(list, *it);
  Status(dialog, "Aikoja j\xe4ljell\xe4 %d kappaletta", ListBoxGetCount(list));
}

void TakeBack(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kTimesList);
  for (int row : Selection(dialog, "Valitse peruutettavat ajat")) {
    const LParam data = ListBoxGetItemData(list, row);
    const int competitor = static_cast<int>(data & 0xFFFF);
    // The competitor must still exist before the row is requeued. A failure ends the loop, with
    // the rows before it already taken back; the list itself is not rebuilt.
    if (data == LB_ERR || competitor >= Event().CompetitorCount() ||
        !RequeueCompetitorTime(competitor, static_cast<int>(data >> 16), ListBoxGetText(list, row))) {
      SetDlgItemText(dialog, kTimesStatus, "Ongelma valinnassa");
      return;
    }
  }
}

void EditOne(Hwnd dialog, int row) {
  const Hwnd list = GetDlgItem(dialog, kTimesList);
  const LParam data = ListBoxGetItemData(list, row);
  if (data == LB_ERR) return;
  const int competitor = static_cast<int>(data & 0xFFFF);
  if (competitor < Event().CompetitorCount()) EditCompetitor(dialog, competitor);
}

void Initialise(Hwnd dialog) {
  if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
  const int selected = CurrentSelection().competitor;
  if (selected >= 0 && selected < Event().CompetitorCount()) {
    char text[kTimeTextSize];
    // Offers the selected competitor's finish time in whole seconds as the lower end of a time
    // search. Leading blanks are removed for the edit field; a text of blanks alone is left as it
    // is.
    FormatTime(text, GetFinishTime(selected), kPrecisionSeconds);
    std::string shown(text);
    shown.erase(0, shown.find_first_not_of(' ') == std::string::npos ? 0 : shown.find_first_not_of(' '));
    SetDlgItemText(dialog, kTimesFirstTime, shown);
  }
  TickBoxes(dialog);
}

}  // namespace

// One record for the whole program, created at the first call, which is why the ticks survive
// closing the window.
CapturedTimesData& CapturedTimes() {
  static CapturedTimesData data;
  return data;
}

const DialogTemplate* TimeWindowTemplate() {
  static const DialogTemplate t = MakeTimeWindowTemplate();
  return &t;
}

int ListCompetitorPointTimes(Hwnd dialog, int listId, int competitor, char kind, TimeValue from, TimeValue to) {
  const Hwnd list = GetDlgItem(dialog, listId);
  const Competitor& c = CompetitorAt(competitor);
  const uint8_t own = ClassAt(c.classIndex).precision;
  const TimePrecision p = own ? static_cast<TimePrecision>(own) : Clock().defaultPrecision;
  int nodes = 0;
  WalkPointList(c.pointList, [&](const PointNode& n) {
    if (n.kind != static_cast<uint8_t>(kind)) return true;
    // Counted before the range test, so the result can be larger than the number of rows added.
    // Returning true keeps the walk going.
    ++nodes;
    const auto value = static_cast<TimeValue>(n.value);
    if (value < from || value > to) return true;
    char middle[48];
    // Writes the point's key in the form RequeueCompetitorTime parses: a split with key 5 and bib
    // 17 gives "; V5.0;  17; ". Laps are stored under negative keys and shown positive, so key -2
    // becomes C2.
    if (kind == 'V')
      std::snprintf(middle, sizeof middle, "; %c%#.1f; %3d; ", 'V', static_cast<double>(n.key), c.bib);
    else
      std::snprintf(middle, sizeof middle, "; C%d; %3d; ", static_cast<int>(-n.key), c.bib);
    AddRow(list, TimeText(value, p) + middle + Tail(c), competitor, kind == 'V' ? kRowSplit : kRowLap);
    return true;
  });
  return nodes;
}

int WriteListedTimesToFile(Hwnd dialog, std::string_view path, int listId, bool starts, bool splits, bool finishes,
                           bool laps, std::string* error) {
  const Hwnd list = GetDlgItem(dialog, listId);
  // Indexed by row kind, 1 to 4, so its order is finish, start, split, lap and differs from the
  // order of the parameters. Slot 0 stands for no kind.
  const bool chosen[5] = {false, finishes, starts, splits, laps};
  std::string data;
  int written = 0;
  for (int row = 0; row < ListBoxGetCount(list); ++row) {
    const int kind = static_cast<int>(ListBoxGetItemData(list, row) >> 16);
    if (kind < 1 || kind > 4 || !chosen[kind]) continue;
    std::string text = ListBoxGetText(list, row);
    // Only the points at positions 2 and 5 become colons, which leaves a decimal point later in
    // the time alone. A leading blank then becomes a zero: " 9.05.07" turns into "09:05:07".
    for (size_t i = 0; i < text.size() && i < 6; ++i)
      if (text[i] == '.' && (i == 2 || i == 5)) text[i] = ':';
    if (!text.empty() && text[0] == ' ') text[0] = '0';
    data += text + "\r\n";
    ++written;
  }
  // The whole text is gathered first and written in one call, so a failure leaves no partly
  // written list.
  if (!WriteFileAtomic(path, data, error)) return -1;
  return written;
}

bool RequeueCompetitorTime(int competitor, int kind, const std::string& rowText) {
  TimeValue time;
  bool thousandths;
  // The time is read before anything is changed, so an unreadable row leaves the competitor
  // untouched.
  if (!RowTime(rowText, RowPrecision(competitor, kind), &time, &thousandths)) return false;
  const size_t first = rowText.find(';');
  // Looks at the start of the second field only: the semicolon in the set stops the search at the
  // end of that field, before letters in the class or name can match. In "; V5.0;  17" it stops at
  // V, and strtof reads 5.0 up to the next semicolon.
  const size_t mark = rowText.find_first_of(";VCLM", first + 1);
  float distance = 0;
  if (mark != std::string::npos && (rowText[mark] == 'V' || rowText[mark] == 'C'))
    distance = std::strtof(rowText.c_str() + mark + 1, nullptr);
  WParam w = (static_cast<WParam>(competitor) & 0xFFFF) | (static_cast<WParam>('X') << 16);
  if (thousandths) w |= kTimeInThousandths;
  // Posted, not sent, so in the thread that owns the window the new time is handled after the old
  // one has been cleared below.
  PostMessage(MainWindow(), MsgAddCompetitorTime, w, time);
  switch (kind) {
    case kRowFinish: SetFinishTimeConfirmed(competitor, 0, false, false); break;
    case kRowStart:
      SetStartTimeConfirmed(competitor, 0, false, false);
      // Clearing the time is not enough: the flag is what makes a search list a start time, so it
      // has to go as well.
      CompetitorAt(competitor).flags &= ~kFlagOwnStartTime;
      break;
    case kRowSplit:
    case kRowLap: {
      const char letter = kind == kRowSplit ? 'V' : 'C';
      // Restores the sign that the listing dropped, since C2 in the row stands for key -2 in the
      // point list.
      const float key = kind == kRowSplit ? distance : -distance;
      RemovePointNodes(true, competitor, key, static_cast<uint8_t>(letter));
      AddHistorySplitLine(competitor, letter, 0, key);
      break;
    }
    default: return false;
  }
  return true;
}

LResult TimeWindowProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    Initialise(dialog);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case kTimesByBib: ListByBib(dialog); return 1;
    case kTimesByTime: ListByTime(dialog); return 1;
    case kTimesWriteCsv: WriteCsv(dialog); return 1;
    case kTimesResend: Resend(dialog); return 1;
    case kTimesRemoveRows: RemoveRows(dialog); return 1;
    case kTimesTakeBack: TakeBack(dialog); return 1;
    case kTimesEdit: {
      const std::vector<int> rows = ListBoxGetSelItems(GetDlgItem(dialog, kTimesList));
      // Correction works on one competitor at a time, so no selection and a multiple selection are
      // both refused.
      if (rows.size() != 1)
        SetDlgItemText(dialog, kTimesStatus, "Valitse vain ja tasan yksi tapahtuma");
      else
        EditOne(dialog, rows[0]);
      return 1;
    }
    case kTimesList:
      // Other notifications from the list also arrive here and count as handled without doing
      // anything. A double click opens the last of the selected rows.
      if (HighWord(wParam) == LBN_DBLCLK) {
        const std::vector<int> rows = ListBoxGetSelItems(GetDlgItem(dialog, kTimesList));
        if (!rows.empty()) EditOne(dialog, rows.back());
      }
      return 1;
    case kTimesDone:
    case IDCANCEL: EndDialog(dialog, 1); return 1;
    default: return 0;
  }
}

LParam ShowTimeWindow(Hwnd owner) { return DialogBox(owner, *TimeWindowTemplate(), TimeWindowProc); }

}  // namespace tikora
