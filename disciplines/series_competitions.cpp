#include "disciplines/series_competitions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "services/shell_hooks.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/series_read.h"
#include "core/work_folder.h"
#include "disciplines/moose_entry.h"
#include "disciplines/team_formation.h"
#include "services/file_dialog.h"
#include "services/time_list.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/list_dialog_support.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/result_rows.h"
#include "results/series_points.h"
#include "results/settings/row_layout_dialog.h"
#include "results/team_results.h"
#include "results/web/table_pages.h"

namespace tikora {

using namespace platform;

int ComputeSeriesTotal(int competitor, int best, int minimum, int type, bool allRequired) {
  Competitor& c = CompetitorAt(competitor);
  c.totalTime = c.finishTime = c.startTime = c.penalty = 0;
  c.flags &= ~kFlagThousandths;
  if (type != kSeriesTypeTimeSum) c.points = 0;
  std::span<SeriesEntry> entries = Event().series.Of(competitor);
  for (SeriesEntry& e : entries) e.counts = 0;
  // An exchange sort, by result for a time sum, else by placing. The entries stay in the
  // order of the races, which the lists' race columns follow: their order is sorted.
  const auto key = [type, entries](size_t k) {
    return type == kSeriesTypeTimeSum ? entries[k].result : entries[k].placing;
  };
  std::vector<size_t> order(entries.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 0; i < order.size(); ++i)
      for (size_t j = i + 1; j < order.size(); ++j)
        if (key(order[j]) < key(order[i])) {
          std::swap(order[i], order[j]);
          swapped = true;
          break;
        }
  }
  const int count = Event().series.subCompetitionCount;
  const int n = best > 0 ? best : count;
  int64_t sum = 0;
  int counted = 0;
  for (size_t k : order) {
    SeriesEntry& e = entries[k];
    if (counted >= n) break;
    if (e.result < 1) continue;
    if (type == kSeriesTypeTimeSum) {
      sum += e.result;
    } else if (type == kSeriesTypePlacePoints) {
      sum += SeriesPlacePoints(e.placing, PlacePoints().placePoints, PlacePoints().participationPoints);
    } else {
      sum += McPlacementPoints(e.placing);
    }
    e.counts = 7;
    ++counted;
  }
  if ((allRequired && counted < count) || (best > 0 && counted < minimum)) c.flags |= kFlagOutOfResults;
  if (!(c.flags & kFlagOutOfResults)) {
    if (type == kSeriesTypeTimeSum) {
      c.totalTime = static_cast<int32_t>(sum);
      c.finishTime = static_cast<int32_t>(sum);
    } else {
      c.points = static_cast<float>(sum);
    }
  }
  return counted;
}

namespace {

bool ValidClass(int cls) { return cls >= 0 && cls < Event().MaxClasses(); }

// A record worked out with its relay team, which reaches the team's other records and
// their classes.
bool WithRelayTeam(const Competitor& c) {
  return TeamNumber(c) != 0 && (c.leg != 0 || (ValidClass(c.classIndex) && ClassAt(c.classIndex).legs > 0));
}

}  // namespace

void WorkOutFromTotals() {
  EventData& e = Event();
  const int count = e.CompetitorCount();
  bool relay = false;
  for (int i = 0; i < count && !relay; ++i) relay = WithRelayTeam(CompetitorAt(i));
  // A relay team's record works out its whole team, in other classes too: with relay
  // teams each record is worked out and placed in turn.
  if (relay) {
    for (int i = 0; i < count; ++i) RecomputeCompetitor(i);
    return;
  }
  // One by one, each record with a result places its class while the records after it
  // are still to be worked out. What the first placing of a class marks (statuses out of
  // the results) stays: it is made where one by one makes it. Of the later ones only the
  // last counts, and it saw the records after it as they were before their own
  // working-out: they are placed as they were then, and worked out again after it.
  // Records that tie with a fixed placing are put before or after it by the placings
  // they had, which each placing of the class gives anew: a class placed by time that
  // holds a fixed placing is placed after each of its records, as one by one.
  struct ClassState {
    bool eachTime = false;
    int placings = 0;
    int lastPlaced = -1;
    std::vector<std::pair<int, Competitor>> after;  // worked out after it, as they were before
  };
  std::vector<ClassState> classes(static_cast<size_t>(e.MaxClasses()));
  for (int i = 0; i < count; ++i) {
    const Competitor& c = CompetitorAt(i);
    if (ValidClass(c.classIndex) && (c.flags & kFlagPlacingFixed) && !(ClassAt(c.classIndex).flags[0] & kClassByPoints))
      classes[static_cast<size_t>(c.classIndex)].eachTime = true;
  }
  std::vector<int> placed;
  for (int i = 0; i < count; ++i) {
    Competitor& c = CompetitorAt(i);
    ClassState* cls = ValidClass(c.classIndex) ? &classes[static_cast<size_t>(c.classIndex)] : nullptr;
    const Competitor before = c;
    if (ComputeCompetitorWithoutPlacing(i)) {
      placed.push_back(i);
      if (!cls) continue;
      if (cls->placings++ == 0 || cls->eachTime) Services().computeClassPlacings(i);
      cls->lastPlaced = i;
      cls->after.clear();
    } else if (cls && cls->lastPlaced >= 0 && !cls->eachTime) {
      cls->after.emplace_back(i, before);
    }
  }
  for (ClassState& cls : classes) {
    if (cls.placings < 2 || cls.eachTime) continue;
    for (const auto& [i, before] : cls.after) CompetitorAt(i) = before;
    Services().computeClassPlacings(cls.lastPlaced);
    // Records without a result: working them out places nothing.
    for (const auto& [i, before] : cls.after) ComputeCompetitorWithoutPlacing(i);
  }
  for (int i : placed) Services().resultComputed(i);
}

namespace {

constexpr const char* kWarning = "Varoitus";

std::string Ini() { return WorkFilePath("Tikora.ini"); }

struct SeriesDialogState {
  int typedMinimum = 1;
  bool computed = false;
  ListClassChoice choice;
};
SeriesDialogState& D() {
  static SeriesDialogState state;
  return state;
}

std::string Identifier(Hwnd dialog) { return GetDlgItemText(dialog, kSeriesIdentifier); }

bool NeedIdentifier(Hwnd dialog) {
  const std::string id = Identifier(dialog);
  if (id.size() >= 4) return true;
  MessageBox(dialog, "Sarjakisoilla pit\xe4\xe4 olla tunniste", kWarning, MB_OK);
  if (!id.empty()) MessageBox(dialog, "Tunnisteen v\xe4himm\xe4ispituus on 4 merkki\xe4", kWarning, MB_OK);
  return false;
}

// The path of a list line, cut at "; (".
std::string PathOfLine(const std::string& line) {
  const size_t at = line.find("; (");
  return at == std::string::npos ? line : line.substr(0, at);
}

std::vector<std::string> FileLines(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kSeriesFiles);
  std::vector<std::string> lines;
  for (int k = 0; k < ListBoxGetCount(list); ++k) lines.push_back(ListBoxGetText(list, k));
  return lines;
}

void AddFileLine(Hwnd dialog, const std::string& path) {
  int version = 0;
  const int competitors = ProbeCompetitionFile(path, &version);
  ListBoxInsertString(GetDlgItem(dialog, kSeriesFiles), -1, path + Format("; (%d/%d)", competitors, version));
}

void LoadList(Hwnd dialog) {
  ListBoxResetContent(GetDlgItem(dialog, kSeriesFiles));
  const std::string id = Identifier(dialog);
  for (int k = 1;; ++k) {
    const std::string path = ProfileGetString(id, std::to_string(k), "", Ini());
    if (path.size() < 3) break;
    AddFileLine(dialog, path);
  }
}

void RewriteSection(Hwnd dialog) {
  const std::string id = Identifier(dialog);
  ProfileWriteString(id, std::nullopt, std::nullopt, Ini());
  int k = 0;
  for (const std::string& line : FileLines(dialog)) ProfileWriteString(id, std::to_string(++k), PathOfLine(line), Ini());
}

void AppendPath(Hwnd dialog, const std::string& path) {
  const std::string id = Identifier(dialog);
  const int next = static_cast<int>(FileLines(dialog).size()) + 1;
  ProfileWriteString(id, std::to_string(next), path, Ini());
  ProfileWriteString("Sarjakisa", "Tunniste", id, Ini());
}

int CheckedType(Hwnd dialog) {
  if (IsDlgButtonChecked(dialog, kSeriesPlacePoints) == BST_CHECKED) return kSeriesTypePlacePoints;
  if (IsDlgButtonChecked(dialog, kSeriesCupPoints) == BST_CHECKED) return kSeriesTypeCupPoints;
  return kSeriesTypeTimeSum;
}

int CheckedKind(Hwnd dialog) {
  if (IsDlgButtonChecked(dialog, kSeriesBestN) == BST_CHECKED) return 1;
  if (IsDlgButtonChecked(dialog, kSeriesAll) == BST_CHECKED) return 2;
  return 0;
}

void FillPoints(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kSeriesPoints);
  ListBoxResetContent(list);
  if (CheckedType(dialog) == kSeriesTypeCupPoints) {
    for (int p = 1; p <= 30; ++p) ListBoxInsertString(list, -1, Format("%d. = %d,", p, McPlacementPoints(p)));
    return;
  }
  for (int p = 1; p <= kPlacePointsSize; ++p) {
    const int points = PlacePoints().placePoints[static_cast<size_t>(p - 1)];
    if (points < 1) break;
    ListBoxInsertString(list, -1, Format("%d. = %d,", p, points));
  }
}

void ChooseKind(Hwnd dialog, int kind) {
  // The edit box between the buttons ends their group: the choice is lit here.
  CheckRadioButton(dialog, kSeriesBestOnly, kSeriesAll, kSeriesBestOnly + kind);
  const int files = static_cast<int>(FileLines(dialog).size());
  if (kind == 0) {
    SetDlgItemInt(dialog, kSeriesMinimum, 1);
  } else if (kind == 1) {
    SetDlgItemInt(dialog, kSeriesMinimum, D().typedMinimum);
    SetDlgItemInt(dialog, kSeriesBestCount, files);
  } else {
    SetDlgItemInt(dialog, kSeriesMinimum, files);
  }
  ShowDlgItem(dialog, kSeriesBestCount, kind == 1);
}

void Note(Hwnd dialog, const std::string& text) {
  const Hwnd notes = GetDlgItem(dialog, kSeriesNotes);
  ListBoxSetTopIndex(notes, ListBoxInsertString(notes, -1, text));
}

// Who a record is to the other workstations, with its name to tell two apart.
using RecordIdentity = std::tuple<int, int, int, std::string>;

RecordIdentity IdentityOf(const Competitor& c) {
  return {c.classIndex, c.bib, c.leg, std::string(c.name.data(), c.name.size())};
}

// HighestBibInClass for every class from one walk of the table, kept as bibs are given.
class HighestBibs {
 public:
  HighestBibs() : ofClass_(static_cast<size_t>(Event().MaxClasses()), kNone) {
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      all_ = std::max<int>(all_, c.bib);
      if (Valid(c.classIndex)) Raise(ofClass_[static_cast<size_t>(c.classIndex)], c.bib);
    }
  }
  int Of(int cls) const {
    if (!Valid(cls)) return HighestBibInClass(cls);
    const int highest = cls == 0 ? all_ : ofClass_[static_cast<size_t>(cls)];  // 0: every class
    return highest == kNone ? ClassAt(cls).firstNumber : highest;
  }
  // A record of the class now wears `bib`.
  void Given(int cls, int bib) {
    Raise(all_, bib);
    if (Valid(cls)) Raise(ofClass_[static_cast<size_t>(cls)], bib);
  }

 private:
  static constexpr int kNone = INT32_MIN;
  static bool Valid(int cls) { return cls >= 0 && cls < Event().MaxClasses(); }
  static void Raise(int& highest, int bib) { highest = std::max(highest, bib); }
  std::vector<int> ofClass_;
  int all_ = kNone;
};

// A competitor taken in from a sub-competition keeps the bib and team it had there,
// which here may be another's: the workstations know a competitor by class, bib and
// leg, and would take the two for one. Such a one gets the next bib of its class, and
// a team number held here is dropped with its leg.
void GiveTakenInTheirOwnIdentity(Hwnd dialog, std::multiset<RecordIdentity> before) {
  EventData& e = Event();
  std::set<int> teamsHere;
  std::vector<bool> takenIn(static_cast<size_t>(e.CompetitorCount()), true);
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const auto at = before.find(IdentityOf(CompetitorAt(i)));
    if (at == before.end()) continue;
    before.erase(at);
    takenIn[static_cast<size_t>(i)] = false;
    if (TeamNumber(CompetitorAt(i)) != 0) teamsHere.insert(TeamNumber(CompetitorAt(i)));
  }
  std::set<std::tuple<int, int, int>> held;
  for (int i = 0; i < e.CompetitorCount(); ++i)
    if (!takenIn[static_cast<size_t>(i)]) held.insert({CompetitorAt(i).classIndex, CompetitorAt(i).bib, CompetitorAt(i).leg});
  // The highest bib of each class, kept as newcomers are numbered above it: looked up
  // for each one, a mass event's take-in would walk the table once per newcomer.
  HighestBibs highest;
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    if (!takenIn[static_cast<size_t>(i)]) continue;
    Competitor& c = CompetitorAt(i);
    if (TeamNumber(c) != 0 && teamsHere.count(TeamNumber(c))) {
      c.teamWord &= 7;
      c.leg = 0;
    }
    if (held.count({c.classIndex, c.bib, c.leg})) {
      const int was = c.bib;
      c.bib = static_cast<int16_t>(highest.Of(c.classIndex) + 1);
      highest.Given(c.classIndex, c.bib);
      // The operator is told: the newcomer runs under another bib here.
      char text[96];
      snprintf(text, sizeof text, "Nro %d varattu: %.20s saa nron %d", was, std::string(c.name.data(), c.name.size()).c_str(),
               c.bib);
      Note(dialog, text);
    }
    held.insert({c.classIndex, c.bib, c.leg});
  }
}

void EnableOutputs(Hwnd dialog, bool on) {
  for (int id : {kSeriesPrint, kSeriesHtml}) EnableDlgItem(dialog, id, on);
}

void Compute(Hwnd dialog) {
  ListBoxResetContent(GetDlgItem(dialog, kSeriesNotes));
  const std::vector<std::string> lines = FileLines(dialog);
  if (lines.empty()) {
    Note(dialog, "Ootko tosissas, ei yht\xe4\xe4n kisaa ?");
    return;
  }
  if (lines.size() > 32) {
    Note(dialog, "Ootko tosissas, aika monta kisaa, ei sovi en\xe4\xe4 ?");
    return;
  }
  if (Event().ClassCount() < 1) {
    Note(dialog, "Pohjalla on oltava v\xe4hint\xe4\xe4n sarjatiedot");
    return;
  }
  EventData& e = Event();
  DetachAllTimes(0);
  CompactTimeList(0);
  // The races' results are kept apart from the split points, laps and shootings: these
  // stay as they are. Freed, their removal would go out to every workstation, which
  // would lose its split data for a list computed here.
  const int count = static_cast<int>(lines.size());
  e.series.Clear();
  e.series.subCompetitionCount = static_cast<int16_t>(count);
  const int minimum = GetDlgItemInt(dialog, kSeriesMinimum);
  const bool allRequired = minimum == count;
  if (allRequired)
    for (int cls = 1; cls <= e.ClassCount(); ++cls) ClassAt(cls).distance = 0;
  e.changeCounter.Reset();
  std::multiset<RecordIdentity> before;
  for (int i = 0; i < e.CompetitorCount(); ++i) before.insert(IdentityOf(CompetitorAt(i)));
  const NoteLine note = [dialog](const std::string& text) { Note(dialog, Utf8ToCp1252(text)); };
  for (int k = 0; k < count; ++k) {
    const std::string path = PathOfLine(lines[static_cast<size_t>(k)]);
    Note(dialog, path);
    ReadSubCompetitionResults(note, k, path, allRequired,
                              [dialog](const OperatorMessage& m) { Note(dialog, Utf8ToCp1252(m.text)); });
  }
  GiveTakenInTheirOwnIdentity(dialog, std::move(before));
  const int kind = CheckedKind(dialog);
  const int best = kind == 0 ? 1 : (kind == 1 ? GetDlgItemInt(dialog, kSeriesBestCount) : 0);
  const int type = CheckedType(dialog);
  if (type != kSeriesTypeTimeSum)
    for (int cls = 1; cls <= e.ClassCount(); ++cls) ClassAt(cls).flags[0] |= kClassByPoints;
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    if (!e.series.Of(i).empty()) {
      ComputeSeriesTotal(i, best, minimum, type, allRequired);
    } else {
      Competitor& c = CompetitorAt(i);
      c.totalTime = c.finishTime = c.startTime = c.penalty = 0;
      c.flags &= ~kFlagThousandths;
      if (type != kSeriesTypeTimeSum) c.points = 0;
    }
  }
  WorkOutFromTotals();
  // The base's own shooting misses stay with it (every workstation holds them): where its
  // class has a shooting place they are worked into a time sum, here and at every
  // workstation alike. The operator is told; taking them away is his to choose.
  if (type == kSeriesTypeTimeSum) {
    int withMisses = 0;
    for (int i = 0; i < e.CompetitorCount(); ++i)
      if (!e.series.Of(i).empty() && CompetitorAt(i).totalTime > 0 && Services().penaltyTimeTotal(CompetitorAt(i)) > 0)
        ++withMisses;
    if (withMisses > 0)
      Note(dialog, Format("%d kilpailijan summaan sis\xe4ltyy pohjakisan ammuntasakko", withMisses));
  }
  // The lists show each race's points as the totals counted them.
  UseSeriesScoring(kSeriesTimeSum + type);
  e.changeCounter.Reset();
  D().computed = true;
  EnableOutputs(dialog, true);
}

std::vector<int16_t> ChosenClasses() {
  std::vector<int16_t> classes;
  for (int cls : D().choice.Classes()) classes.push_back(static_cast<int16_t>(cls));
  classes.push_back(0);
  return classes;
}

// Times go out without fractions while the series is listed.
struct NoDecimals {
  bool saved = ListSettings().pointsDecimals;
  NoDecimals() { ListSettings().pointsDecimals = false; }
  ~NoDecimals() { ListSettings().pointsDecimals = saved; }
};

// The totals are the series' result. The column of the final time shows the result a
// class is placed by (a class placed by points has no time: its points), and a list
// whose columns show no result gets one, or it would print the totals nowhere.
struct TotalsColumns {
  std::array<uint8_t, 6> saved = ListSettings().resultColumns;
  TotalsColumns() {
    constexpr uint8_t kResult = 47, kResultOrGap = 48, kFinalTime = 49, kPoints = 58, kPointsFine = 59, kEmpty = 60;
    auto& columns = ListSettings().resultColumns;
    bool shown = false;
    for (uint8_t& code : columns) {
      if (code == kFinalTime) code = kResult;
      shown = shown || code == kResult || code == kResultOrGap || code == kPoints || code == kPointsFine;
    }
    if (shown) return;
    // The first empty one of the columns every row model prints, else the middle one.
    for (size_t k = 0; k < 3; ++k)
      if (columns[k] == kEmpty) {
        columns[k] = kResult;
        return;
      }
    columns[1] = kResult;
  }
  ~TotalsColumns() { ListSettings().resultColumns = saved; }
};

void PrintTotals(Hwnd dialog) {
  NoDecimals noDecimals;
  TotalsColumns totals;
  const PrintRunCheck check;
  const std::vector<std::string> lines = FileLines(dialog);
  int classes = 0;
  for (int16_t cls : ChosenClasses()) {
    if (cls < 1) break;
    ++classes;
    std::vector<uint16_t> order = NewClassOrder();
    const bool points = ClassAt(cls).flags[0] & kClassByPoints;
    const int count = CollectClassOrder(cls, order, points ? kPlaceByPoints : 7, kOrderPlacing);
    PrintClassResults(cls, order, count, ListSettings().resultRowModel);
  }
  PrintState().printLineNo = PrintLine(kPrintRow, "");
  PrintState().printLineNo = PrintLine(kPrintRow, "Osakilpailut:");
  int k = 0;
  for (const std::string& line : lines) {
    std::string entry = line;
    char name[40] = {};
    const std::string shown = ReadCompetitionName(entry.data(), name) > 0 ? std::string(name) : PathOfLine(line);
    PrintState().printLineNo = PrintLine(kPrintRow, Format("%d. %s", ++k, shown.c_str()));
  }
  EndListPrintJob();
  const std::string failure = check.Failure();
  Note(dialog, failure.empty() ? Format("Tulostettu %d sarjaa", classes) : "Ei tulostettu: " + failure);
}

void WriteTotalsHtml(Hwnd dialog) {
  NoDecimals noDecimals;
  std::vector<std::string> files;
  for (const std::string& line : FileLines(dialog)) files.push_back(PathOfLine(line));
  const std::vector<int16_t> classes = ChosenClasses();
  std::string written;
  const int rows = WriteHtmlTableResults(classes.data(), "Sarjakisa", files, &written);
  if (!written.empty()) Note(dialog, Format("HTML-tulokset, %d kilpailijaa: ", rows) + written);
}

void Init(Hwnd dialog) {
  EnableOutputs(dialog, false);
  D().computed = false;
  D().choice = ListClassChoice();
  const std::string ini = Ini();
  const std::string id = ProfileGetString("Sarjakisa", "Tunniste", "", ini);
  const int type = std::clamp(ProfileGetInt("Sarjakisa", "Tyyppi", 0, ini), 0, 2);
  const int kind = std::clamp(ProfileGetInt("Sarjakisa", "Luonne", 0, ini), 0, 2);
  SetDlgItemInt(dialog, kSeriesBestCount, ProfileGetInt("Sarjakisa", "Parhaita", 3, ini));
  D().typedMinimum = ProfileGetInt("Sarjakisa", "Minimi", 1, ini);
  SetDlgItemInt(dialog, kSeriesMinimum, D().typedMinimum);
  SetDlgItemText(dialog, kSeriesIdentifier, id);
  CheckRadioButton(dialog, kSeriesTimeSum, kSeriesCupPoints, kSeriesTimeSum + type);
  CheckRadioButton(dialog, kSeriesBestOnly, kSeriesAll, kSeriesBestOnly + kind);
  ShowDlgItem(dialog, kSeriesBestCount, kind == 1);
  if (id.size() >= 4) LoadList(dialog);
  FillPoints(dialog);
}

void Close(Hwnd dialog, bool save) {
  if (save) {
    const std::string ini = Ini();
    ProfileWriteString("Sarjakisa", "Tyyppi", Format("%d", CheckedType(dialog)), ini);
    ProfileWriteString("Sarjakisa", "Luonne", Format("%d", CheckedKind(dialog)), ini);
    ProfileWriteString("Sarjakisa", "Parhaita", Format("%d", GetDlgItemInt(dialog, kSeriesBestCount)), ini);
    ProfileWriteString("Sarjakisa", "Minimi", Format("%d", GetDlgItemInt(dialog, kSeriesMinimum)), ini);
    if (Identifier(dialog).size() >= 4) ProfileWriteString("Sarjakisa", "Tunniste", Identifier(dialog), ini);
  }
  D().choice = ListClassChoice();
  // The races are the window's: lists printed after it show no race rows or cells.
  Event().series.Clear();
  EndDialog(dialog, save ? 1 : 0);
}

void NewIdentifier(Hwnd dialog) {
  if (!NeedIdentifier(dialog)) return;
  const std::string id = Identifier(dialog);
  if (ProfileKeys(id, Ini()).empty()) {
    MessageBox(dialog, id, "Tunnus on vapaa otettavaksi sarjakisojen k\xe4ytt\xf6\xf6n", MB_OK);
    ListBoxResetContent(GetDlgItem(dialog, kSeriesFiles));
  } else {
    LoadList(dialog);
  }
}

void AddFile(Hwnd dialog) {
  if (!NeedIdentifier(dialog)) return;
  std::string name = ProfileGetString("Oletus", "Kansio", WorkFolder(), Ini());
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
  name += "*.dat";
  if (!AskFileName(dialog, 0, "dat", "Valitse kilpailutiedosto", name, "Kilpailutiedosto|*.dat|")) return;
  AppendPath(dialog, name);
  AddFileLine(dialog, name);
}

void AddCurrent(Hwnd dialog) {
  if (Identifier(dialog).size() < 4) {
    MessageBox(dialog, "Sarjakisoilla pit\xe4\xe4 olla tunniste", kWarning, MB_OK);
    return;
  }
  if (Event().ClassCount() < 1) return;
  const std::string path = CompetitionFilePath();
  AppendPath(dialog, path);
  ListBoxInsertString(GetDlgItem(dialog, kSeriesFiles), -1,
                      path + Format("; (%d/%d)", Event().CompetitorCount(), Event().ClassCount()));
}

void RemoveFile(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kSeriesFiles);
  const int at = ListBoxGetCurSel(list);
  if (at < 0) {
    MessageBox(dialog, "Valitse jokin kisa poistettavaksi", kWarning, MB_OK);
    return;
  }
  ListBoxDeleteString(list, at);
  RewriteSection(dialog);
}

void RemoveIdentifier(Hwnd dialog) {
  ProfileWriteString("Sarjakisa", "Tunniste", "", Ini());
  const std::string id = Identifier(dialog);
  if (!id.empty()) ProfileWriteString(id, std::nullopt, std::nullopt, Ini());
  SetDlgItemText(dialog, kSeriesIdentifier, "");
  ListBoxResetContent(GetDlgItem(dialog, kSeriesFiles));
}

void OpenChosen(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kSeriesFiles);
  const int at = ListBoxGetCurSel(list);
  if (at < 0) {
    MessageBox(dialog, "Valitse listasta jokin kisa avattavaksi", kWarning, MB_OK);
    return;
  }
  const std::string path = PathOfLine(ListBoxGetText(list, at));
  // The main window clears and opens, as its own commands do: "Ei" to the clearing keeps
  // the open competition, and the opened one is named after its file.
  const Hwnd main = GetOwner(dialog) ? GetOwner(dialog) : dialog;
  if (ShellHooks().newCompetition(main, false) < 1) return;
  ShellHooks().openCompetition(main, path);
}

}  // namespace

LResult SeriesCompetitionsProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog);
    return 1;
  }
  if (message == WM_CLOSE) {
    Close(dialog, false);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  switch (id) {
    case kSeriesNewIdentifier: NewIdentifier(dialog); return 1;
    case kSeriesAddFile: AddFile(dialog); return 1;
    case kSeriesAddCurrent: AddCurrent(dialog); return 1;
    case kSeriesRemoveFile: RemoveFile(dialog); return 1;
    case kSeriesRemoveIdentifier: RemoveIdentifier(dialog); return 1;
    case kSeriesOpenFile: OpenChosen(dialog); return 1;
    case kSeriesBestOnly:
    case kSeriesAll:
      // Leaving "Tuloksiin otetaan ": the minimum typed there comes back with it.
      if (IsWindowVisible(GetDlgItem(dialog, kSeriesBestCount))) D().typedMinimum = GetDlgItemInt(dialog, kSeriesMinimum);
      ChooseKind(dialog, id == kSeriesBestOnly ? 0 : 2);
      return 1;
    case kSeriesBestN: ChooseKind(dialog, 1); return 1;
    case kSeriesTimeSum:
    case kSeriesPlacePoints:
    case kSeriesCupPoints:
      // Lit here too, so that the window shows the one chosen whatever the click left.
      CheckRadioButton(dialog, kSeriesTimeSum, kSeriesCupPoints, id);
      FillPoints(dialog);
      return 1;
    case kSeriesCompute: Compute(dialog); return 1;
    case kSeriesChooseBoxes: D().choice.Choose(dialog, false); return 1;
    case kSeriesChooseOrdered: D().choice.Choose(dialog, true); return 1;
    case kSeriesPrint: PrintTotals(dialog); return 1;
    case kSeriesHtml: WriteTotalsHtml(dialog); return 1;
    case kSeriesWebLayout: EditHtmlRowParameters(dialog, kSeriesWebLayout); return 1;
    case kSeriesEditPoints:
      DialogBox(dialog, PlacePointsTemplate(), PlacePointsDlgProc);
      FillPoints(dialog);
      return 1;
    case IDOK: Close(dialog, true); return 1;
    case IDCANCEL: Close(dialog, false); return 1;
    default: return 0;
  }
}

LResult ShowSeriesCompetitions(Hwnd window) {
  DialogBox(window, SeriesCompetitionsTemplate(), SeriesCompetitionsProc);
  return 0;
}

namespace {

constexpr uint32_t kPlainList = LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER;

DialogTemplate MakeSeries() {
  DialogTemplate t{"SARJAKILPAILUT", "Sarjakilpailujen hoitaminen", 0, 0, 430, 300, {}};
  auto& c = t.controls;
  c.push_back(Label(-1, "Tunniste", 7, 9, 36, 9));
  c.push_back(EditBox(kSeriesIdentifier, 46, 7, 90, 12));
  c.push_back(Button(kSeriesNewIdentifier, "&Uusi tunniste", 140, 6, 70, 14));
  c.push_back(Button(kSeriesRemoveIdentifier, "&T\xe4m\xe4 tunnus poistetaan", 214, 6, 100, 14));
  c.push_back(Label(-1, "Osakilpailut", 7, 26, 100, 9));
  c.push_back(ListBox(kSeriesFiles, 7, 36, 307, 80, kPlainList));
  c.push_back(Button(kSeriesAddFile, "&Ota mukaan vanha kisa", 7, 120, 100, 14));
  c.push_back(Button(kSeriesAddCurrent, "&Menossa oleva kisa mukaan", 110, 120, 102, 14));
  c.push_back(Button(kSeriesRemoveFile, "&Poista valittu kisa", 215, 120, 99, 14));
  c.push_back(Button(kSeriesOpenFile, "&Aloita valitun kisan kellotus", 7, 138, 120, 14));
  c.push_back(GroupBox(-1, "Tulokset", 7, 156, 150, 66));
  c.push_back(RadioButton(kSeriesBestOnly, "Vain paras tulos huomioidaan", 12, 167, 140, 10, WS_GROUP));
  c.push_back(RadioButton(kSeriesBestN, "Tuloksiin otetaan ", 12, 180, 80, 10));
  c.push_back(EditBox(kSeriesBestCount, 94, 179, 24, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(RadioButton(kSeriesAll, "Kaikki mukaan", 12, 193, 140, 10));
  c.push_back(Label(-1, "V\xe4hint\xe4\xe4n vaaditaan ", 12, 207, 70, 9));
  c.push_back(EditBox(kSeriesMinimum, 84, 205, 24, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(-1, "kisaa", 112, 207, 30, 9));
  c.push_back(GroupBox(-1, "Laskenta", 162, 156, 152, 66));
  c.push_back(RadioButton(kSeriesTimeSum, "Aikojen summa", 168, 167, 140, 10, WS_GROUP));
  c.push_back(RadioButton(kSeriesPlacePoints, "Sijapisteet", 168, 180, 140, 10));
  c.push_back(RadioButton(kSeriesCupPoints, "MC-pisteet", 168, 193, 140, 10));
  c.push_back(Label(-1, "Pisteet sijoituksesta", 320, 26, 100, 9));
  c.push_back(ListBox(kSeriesPoints, 320, 36, 103, 98, kPlainList));
  c.push_back(Button(kSeriesEditPoints, "&Korjaa pistem\xe4\xe4ri\xe4", 320, 138, 103, 14));
  c.push_back(Button(kSeriesCompute, "&Yhteistuloksen laskenta", 320, 160, 103, 14));
  c.push_back(Button(kSeriesChooseBoxes, "&Box-valinta", 320, 178, 50, 14));
  c.push_back(Button(kSeriesChooseOrdered, "&J\xe4rjestys", 373, 178, 50, 14));
  c.push_back(Button(kSeriesPrint, "Tulostus &kirjoittimelle", 320, 196, 103, 14));
  c.push_back(Button(kSeriesHtml, "&HTML-tulokset", 320, 214, 103, 14));
  c.push_back(Button(kSeriesWebLayout, "&WEB-asun m\xe4\xe4ritys", 320, 232, 103, 14));
  c.push_back(Label(-1, "Huomautukset ja kommentit", 7, 226, 150, 9));
  c.push_back(ListBox(kSeriesNotes, 7, 236, 307, 58, kPlainList));
  c.push_back(DefaultButton(IDOK, "OK", 320, 262, 103, 14));
  c.push_back(Button(IDCANCEL, "Peruuta", 320, 280, 103, 14));
  return t;
}

}  // namespace

const DialogTemplate& SeriesCompetitionsTemplate() {
  static const DialogTemplate t = MakeSeries();
  return t;
}

}  // namespace tikora
