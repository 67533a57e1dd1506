/*
 * Reads competitors and their points from a fixed-column text file, turns the points into handicap
 * start times and prints a list showing both parts. The dialog procedure passes its buttons to the
 * import and the conversion, which work on the class chosen in the combo box. The import writes
 * the points to the competitor records and the conversion reads them there, so the points must be
 * in place before converting. The conversion leaves the handicap in the penalty field, and the
 * result list takes it off the total to show the skiing time. Column places and dialog defaults
 * come from Tikora.ini.
 */
#include "disciplines/combined_event.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/comments.h"
#include "results/list_dialog_support.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/result_rows.h"

namespace tikora {

using namespace platform;

CombinedStateData& CombinedState() {
  static CombinedStateData state;
  return state;
}

namespace {

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// A field of the text line, with a 0-based start. The defaults mean that the file has no such
// column. A line that ends before the column gives an empty text, and one that ends inside it
// gives the part that is there.
struct Column {
  int start = -1;
  int width = 0;
  bool Present() const { return start >= 0 && width > 0; }
  std::string Of(const std::string& line) const {
    if (!Present() || static_cast<size_t>(start) >= line.size()) return {};
    return line.substr(static_cast<size_t>(start), static_cast<size_t>(width));
  }
};

// Anything but a valid pair of numbers counts as no column, so a missing key and a spoiled one are
// treated alike.
Column ColumnOf(const char* name) {
  Column c;
  if (ReadColumnSpec(name, &c.start, &c.width) != 2) c = Column{};
  return c;
}

// The text is cut first, so FillField gets at most as many characters as the field has: a
// 40-character name goes in as its first 32.
void PutText(char* field, int width, const std::string& text) {
  FillField(field, width, text.substr(0, std::min(text.size(), static_cast<size_t>(width))));
  BlankControls(field, width);
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A class precision of 0 means that the class has none of its own, and the clock's default is
// used.
TimePrecision PrecisionOf(const ClassRecord& c) { return c.precision ? static_cast<TimePrecision>(c.precision) : Clock().defaultPrecision; }

}  // namespace

// Splits the value at commas, semicolons, blanks and dots, and a run of them counts as one. The
// value 12,20 gives start 11 and width 20, since the setting counts characters from 1 and the code
// from 0. The outputs are written only when 2 is returned, so the caller's values survive the
// other results.
int ReadColumnSpec(std::string_view name, int* start, int* width) {
  const std::string value = ProfileGetString("COLUMNS", name, "", Ini());
  if (value.empty()) return 0;
  std::vector<int> numbers;
  size_t at = 0;
  while (at < value.size()) {
    at = value.find_first_not_of(",; .", at);
    if (at == std::string::npos) break;
    size_t end = value.find_first_of(",; .", at);
    if (end == std::string::npos) end = value.size();
    const std::string piece = value.substr(at, end - at);
    char* stop = nullptr;
    const long n = std::strtol(piece.c_str(), &stop, 10);
    // A piece that is not a number spoils the column entry: it must be two numbers and nothing else.
    if (stop == piece.c_str() || *stop != '\0') return -1;
    numbers.push_back(static_cast<int>(n));
    at = end;
  }
  // Too many numbers are refused like too few: 12,20,5 gives -1.
  if (numbers.size() != 2) return -1;
  *start = numbers[0] - 1;
  *width = numbers[1];
  return 2;
}

// Finds the competitor of each line or makes a new record, then copies the configured columns into
// it. A competitor found by bib or licence is updated in place and moved to this class. The class
// index is used directly on the class table; the dialog calls this only with 1 or more.
int ImportCombinedColumnFile(std::string_view path, int cls, char mode) {
  std::string data;
  if (!ReadWholeFile(std::string(path), &data)) return -1;
  Column name = ColumnOf("nimi");
  // Only the name has a built-in place, characters 12 to 31 of the line, used when its setting is
  // missing or spoiled.
  if (!name.Present()) name = Column{11, 20};
  const Column bibColumn = ColumnOf("numero");
  const Column club = ColumnOf("seura");
  const Column points = ColumnOf("pisteet");
  const Column licence = ColumnOf("lisenssi");
  int lines = 0;
  size_t at = 0;
  while (at < data.size()) {
    size_t end = data.find('\n', at);
    // A last line without a newline is read like the others.
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Shorter lines, such as blank ones, are passed over and not counted. The carriage return is
    // taken off before this, so it does not add to the length.
    if (line.size() < 40) continue;
    if (line.size() > 95) line.resize(95);
    ++lines;
    char licenceField[9] = {};
    const std::string licenceText = Trimmed(licence.Of(line));
    // Both results are needed: the number finds the competitor in mode e, and the eight characters
    // become the licence field of the record.
    const int32_t licenceNumber = FormatLicenceNumber(licenceField, licenceText, 0, false);
    // Without a bib column the text is empty and atoi gives 0, so mode a finds nobody and the line
    // becomes a new competitor.
    const int bib = std::atoi(bibColumn.Of(line).c_str());
    int index = -1;
    if (mode == 'e' && licenceNumber >= 1) index = FindCompetitorByLicence(licenceNumber, 0);
    if (mode == 'a' && bib >= 1) index = FindCompetitorByBib(bib, 0);
    if (index < 0) {
      index = AllocateCompetitorRecords(cls, 1);
      if (index < 0) continue;  // the table is full: this line is left out
      InitCompetitorRecord(CompetitorAt(index));
      // Class 0 makes the test below see a change of class, so a new competitor is added to the
      // athlete count in the same place as one moved from another class.
      CompetitorAt(index).classIndex = 0;
    }
    Competitor& c = CompetitorAt(index);
    // Someone already in the class is not counted again, so reading the same file twice with
    // matching on does not raise the count for those found.
    if (c.classIndex != cls) {
      c.classIndex = static_cast<int16_t>(cls);
      ++ClassAt(cls).athletes;
    }
    // Bibs over 10000 keep their last four digits, so 12345 is stored as 2345. The search above
    // used the number as it stands in the file.
    if (bibColumn.Present()) c.bib = static_cast<int16_t>(bib > 10000 ? bib % 10000 : bib);
    PutText(c.name.data(), 32, name.Of(line));
    // Without a licence column the field is blanked, also for a competitor found by bib, whereas
    // club and points without a column keep what the record had.
    if (licence.Present()) std::copy(licenceField, licenceField + 8, c.licence.begin());
    else c.licence.fill(' ');
    if (club.Present()) PutText(c.club.data(), 36, club.Of(line));
    if (points.Present()) {
      std::string text = points.Of(line);
      // atof expects a decimal point, so a comma in the file is changed first: 112,5 is read as
      // 112.5.
      std::replace(text.begin(), text.end(), ',', '.');
      c.points = static_cast<float>(std::atof(text.c_str()));
    }
  }
  return lines;
}

// The first competitor in points order sets the mark and starts at firstStart; the others start
// later by the points they are behind. At 15 points a minute one point is worth 400 hundredths, so
// 112.5 points against 120 give 3000, a start 30 seconds after the leader. An empty class or a
// rate below 1 returns 0 and changes nothing, which also keeps a zero out of the division.
int ComputeCombinedStartTimes(int cls, int pointsPerMinute, TimeValue firstStart, int gates) {
  std::vector<uint16_t> order = NewClassOrder();
  const int count = CollectClassOrder(cls, order, kPlaceNone, kOrderPoints);
  if (count < 1 || pointsPerMinute < 1) return 0;
  // Hundredths per point, cut to four decimals.
  const double f = std::trunc(6000.0 / pointsPerMinute * 10000.0) / 10000.0;
  const double leader = CompetitorAt(order[0]).points;
  for (int i = 0; i < count; ++i) {
    const int k = order[static_cast<size_t>(i)];
    Competitor& c = CompetitorAt(k);
    const auto t = static_cast<int32_t>(f * (leader - c.points));
    // Rounds to whole seconds, halves up. At 16 points a minute half a point gives 187 hundredths;
    // the remaining 87 add one second to the 1, and the handicap is 200.
    const int32_t handicap = (t / 100 + (t % 100 >= 50 ? 1 : 0)) * 100;
    // The result list gets the skiing time as total minus penalty, so the same handicap has to go
    // both here and into the start time.
    c.penalty = handicap;
    SetStartTime(k, firstStart + handicap, false, false);
    const uint32_t lane = gates > 0 ? static_cast<uint32_t>(i % gates) : 0;
    // Lanes go round in points order, counted from 0: with 3 gates the first four starters get 0,
    // 1, 2 and 0. The old lane bits are cleared first because the new ones are only or-ed in.
    c.flags = (c.flags & ~kFlagTrackMask) | (lane << 16);
    // A result taken before keeps to the new start and handicap, as every workstation
    // works it out from them.
    RecomputeCompetitor(k);
  }
  return count;
}

// Puts the total time and the gap to the best on the first line, and on the second the points and
// the skiing time, each with its own placing in brackets. An index outside the competitor table
// prints nothing.
int PrintCombinedResultRow(int competitor, TimeValue skiTime, int place) {
  if (competitor < 0 || competitor >= Event().CompetitorCount()) return 1;
  PrintStateData& ps = PrintState();
  // The two lines must stay together, so a new page is begun when they would reach the end of this
  // one. With no page open there is nothing to break.
  if (ps.printLineNo != kNoPageOpen && ps.printLineNo + 2 >= ps.pageLines) PrintResultListHeader(-1, 21);
  const Competitor& c = CompetitorAt(competitor);
  const int cls = c.classIndex;
  const TimePrecision precision = PrecisionOf(ClassAt(cls));
  ListLine first;
  first.Put(0, Format("%3d.", place));
  first.PutField(5, c.name.data(), 32);
  first.PutField(30, c.club.data(), 36);
  first.PutRight(67, TimeText(c.totalTime, precision));
  const TimeValue best = ListSummary().listBestTime;
  // The gap is left out for the best competitor and when the list has no best time.
  if (best != NoTime && best > 0 && c.totalTime > best) first.PutRight(77, TimeText(c.totalTime - best, precision));
  OutputListLine(-1, first);
  ListLine second;
  second.Blank();
  second.PutRight(52, Format("%8.1f", static_cast<double>(c.points)));
  second.PutRight(57, Format("(%2d.)", GetPointsPlacing(c.points, cls, competitor)));
  second.PutRight(67, TimeText(skiTime, precision));
  second.PutRight(72, Format("(%2d.)", GetPlacingWithoutPenalty(skiTime, cls)));
  OutputListLine(-1, second);
  return 0;
}

// Prints one class after another: after each list the next class is offered, and class 1 after the
// last. The loop ends when no class is chosen or the heading call returns non-zero, and both ways
// lead to EndListPrintJob.
LResult CmdCombinedResults(Hwnd window) {
  // A class is always offered: the last one used, else the first.
  int cls = std::max(ClassSelection().lastClass, 1);
  while ((cls = SelectClass(window, kNoHeader, cls)) >= 1) {
    std::vector<uint16_t> order = NewClassOrder();
    const int count = CollectClassOrder(cls, order, 7, kOrderPlacing);
    if (PrintClassHeading(-1, 21, cls, "Yhdistetty", 10)) break;
    StatusCounters counters{};
    for (int p = 0; p < count; ++p) {
      const int i = order[static_cast<size_t>(p)];
      const Competitor& c = CompetitorAt(i);
      // Competitors out of the results get no row, only a count in each group whose flag they
      // carry, so one with two such flags appears in both groups.
      if (c.flags & kFlagOutOfResults) {
        if (c.flags & kFlagDidNotFinish) ++counters[kGroupDnf];
        if (c.flags & kFlagLapped) ++counters[kGroupLapped];
        if (c.flags & kFlagDisqualified) ++counters[kGroupDsq];
        if (c.flags & (kFlagDidNotStart | kFlagDoctorsNote)) ++counters[kGroupDns];
        continue;
      }
      // These two groups are counted without being passed over, so their competitors still get a
      // row if they have a total time.
      if (c.flags & kFlagStatusCsp) ++counters[kGroupCsp];
      if (c.flags & kFlagStatusRal) ++counters[kGroupRal];
      if (c.totalTime < 1) continue;
      PrintCombinedResultRow(i, c.totalTime - c.penalty, c.rank);
      if (c.flags & kFlagHasComment) OutputCompetitorComments(-1, i);
    }
    const int missing = ListSummary().listMissingCount;
    if (missing > 0)
      OutputListText(-1, Format(" %s %3d %s", "Sarja on kesken, puuttuu", missing, "kpl"));
    int total = 0;
    for (int n : counters) total += n;
    if (total > 0) PrintNonFinisherGroups(-1, cls, total, counters, order, count, 0, nullptr, 0);
    cls = cls >= Event().ClassCount() ? 1 : cls + 1;
  }
  EndListPrintJob();
  return 0;
}

namespace {

// Seconds are the fallback when neither finer button is checked. The choice serves both to show
// the first start and to read it back in Convert.
TimePrecision DialogPrecision(Hwnd dialog) {
  if (IsDlgButtonChecked(dialog, kCombinedTenths) == BST_CHECKED) return kPrecisionTenths;
  if (IsDlgButtonChecked(dialog, kCombinedHundredths) == BST_CHECKED) return kPrecisionHundredths;
  return kPrecisionSeconds;
}

// Callers take a result below 1 as no class chosen.
int ChosenClass(Hwnd dialog) { return GetComboSelection(GetDlgItem(dialog, kCombinedClass)); }

void ShowFirstStart(Hwnd dialog, TimeValue t) {
  char text[kTimeTextSize];
  FormatTime(text, t, DialogPrecision(dialog));
  SetDlgItemText(dialog, kCombinedFirstStart, text);
}

// Folder and points per minute come from the settings, with the work folder and 15 as defaults.
// The number of gates is the one last used in this run of the program, 0 at first.
void Init(Hwnd dialog) {
  std::string folder = ProfileGetString("Yhdistetty", "Kansio", WorkFolder(), Ini());
  // The folder may be set with or without its last separator; it is added only where it is
  // missing, before the file pattern is joined on.
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  SetDlgItemText(dialog, kCombinedPath, folder + "*.dat");
  FillClassCombo(GetDlgItem(dialog, kCombinedClass), 1, kNoHeader);
  CheckRadioButton(dialog, kCombinedNew, kCombinedByLicence, kCombinedByLicence);
  CheckRadioButton(dialog, kCombinedWhole, kCombinedHundredths, kCombinedWhole);
  ShowFirstStart(dialog, Event().Header().firstStart);
  SetDlgItemInt(dialog, kCombinedPerMinute, ProfileGetInt("Yhdistetty", "kerroin", 15, Ini()));
  SetDlgItemInt(dialog, kCombinedGates, CombinedState().startGateCount);
}

void Browse(Hwnd dialog) {
  std::string name = GetDlgItemText(dialog, kCombinedPath);
  if (AskFileName(dialog, 0, "dat", "Mist\xe4 siirret\xe4\xe4n", name, "Text Files|*.dat|"))
    SetDlgItemText(dialog, kCombinedPath, name);
}

// The mode stays 0 when new competitors are chosen. That matches neither test in the import, so
// each line gets a new record.
void Import(Hwnd dialog) {
  const int cls = ChosenClass(dialog);
  if (cls < 1) return;
  char mode = 0;
  if (IsDlgButtonChecked(dialog, kCombinedByBib) == BST_CHECKED) mode = 'a';
  if (IsDlgButtonChecked(dialog, kCombinedByLicence) == BST_CHECKED) mode = 'e';
  ImportCombinedColumnFile(GetDlgItemText(dialog, kCombinedPath), cls, mode);
  ShowFirstStart(dialog, ClassAt(cls).firstStart);
}

void Convert(Hwnd dialog) {
  const int cls = ChosenClass(dialog);
  if (cls < 1) return;
  const TimeValue first = ParseTime(GetDlgItemText(dialog, kCombinedFirstStart), DialogPrecision(dialog));
  // Clamped before the cast to one byte, where 300 would turn into 44. The state keeps the number
  // for the next opening of the dialog.
  CombinedState().startGateCount = static_cast<uint8_t>(std::clamp(GetDlgItemInt(dialog, kCombinedGates), 0, 16));
  const int perMinute = GetDlgItemInt(dialog, kCombinedPerMinute);
  // The rate is a divisor, so a value below 1 stops here with a message and no start time is
  // changed.
  if (perMinute < 1) {
    MessageBox(dialog, "Pistearvo puuttuu", "Virhe", MB_OK);
    return;
  }
  ComputeCombinedStartTimes(cls, perMinute, first, CombinedState().startGateCount);
}

}  // namespace

// Returns 1 for the messages handled here and 0 for those left to the default handling.
LResult CombinedDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog);
    return 1;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (static_cast<int>(LowWord(wParam))) {
    case kCombinedBrowse: Browse(dialog); return 1;
    case kCombinedImport: Import(dialog); return 1;
    case kCombinedConvert: Convert(dialog); return 1;
    case kCombinedClass:
      // The combo box sends other notifications under the same id. Only a new selection puts the
      // class's first start in the field, so a time the user has typed is not overwritten by the
      // rest.
      if (HighWord(wParam) == CBN_SELCHANGE && ChosenClass(dialog) >= 1)
        ShowFirstStart(dialog, ClassAt(ChosenClass(dialog)).firstStart);
      return 1;
    case kCombinedDone:
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

LResult OpenCombinedDialog(Hwnd window) {
  DialogBox(window, CombinedTemplate(), CombinedDlgProc);
  return 0;
}

namespace {

// WS_GROUP on the first button of each set keeps the two sets of radio buttons apart. Init checks
// them by id range, so the ids within a set must follow each other.
DialogTemplate MakeCombined() {
  DialogTemplate t{"YHDISTETTY", "Yhdistetty", 0, 0, 300, 176, {}};
  auto& c = t.controls;
  c.push_back(Label(-1, "Tiedosto", 7, 9, 40, 9));
  c.push_back(EditBox(kCombinedPath, 50, 7, 170, 12));
  c.push_back(Button(kCombinedBrowse, "&Etsi tiedostoa", 224, 6, 69, 14));
  c.push_back(Label(-1, "Sarja", 7, 27, 40, 9));
  c.push_back(ComboBox(kCombinedClass, 50, 25, 70, 12));
  c.push_back(GroupBox(-1, "Yhdistet\xe4\xe4n", 7, 44, 140, 50));
  c.push_back(RadioButton(kCombinedNew, "&Uusia kilpailijoita", 12, 55, 130, 10, WS_GROUP));
  c.push_back(RadioButton(kCombinedByBib, "&Kilpailunumerolla", 12, 67, 130, 10));
  c.push_back(RadioButton(kCombinedByLicence, "Lisenssi&numerolla", 12, 79, 130, 10));
  c.push_back(Button(kCombinedImport, "&Lis\xe4\xe4 tiedoston kilpailijat", 152, 50, 141, 14));
  c.push_back(GroupBox(-1, "Tarkkuus", 7, 98, 140, 26));
  c.push_back(RadioButton(kCombinedWhole, "1/1", 12, 109, 36, 10, WS_GROUP));
  c.push_back(RadioButton(kCombinedTenths, "1/10", 52, 109, 36, 10));
  c.push_back(RadioButton(kCombinedHundredths, "1/100", 92, 109, 40, 10));
  c.push_back(Label(-1, "Ensimm\xe4inen l\xe4ht\xf6", 152, 74, 80, 9));
  c.push_back(EditBox(kCombinedFirstStart, 234, 72, 59, 12));
  c.push_back(Label(-1, "Pisteit\xe4 minuutissa", 152, 90, 80, 9));
  c.push_back(EditBox(kCombinedPerMinute, 234, 88, 30, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(-1, "L\xe4ht\xf6ratoja", 152, 106, 80, 9));
  c.push_back(EditBox(kCombinedGates, 234, 104, 30, 12, ES_AUTOHSCROLL | ES_NUMBER));
  // The literal is split because a hex escape takes in every hex digit after it: without the break
  // the letter a would become part of the character code.
  c.push_back(Button(kCombinedConvert, "&Muunna pisteet l\xe4ht\xf6" "ajoiksi", 152, 128, 141, 14));
  c.push_back(Button(kCombinedDone, "&Valmis", 224, 154, 69, 14));
  return t;
}

}  // namespace

// Built at the first call and kept, so the reference stays valid while the program runs.
const DialogTemplate& CombinedTemplate() {
  static const DialogTemplate t = MakeCombined();
  return t;
}

}  // namespace tikora
