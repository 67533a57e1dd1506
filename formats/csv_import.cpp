#include "formats/csv_import.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "services/progress_bar.h"
#include "core/tag_id.h"
#include "formats/import_report.h"
#include "formats/import_row.h"
#include "network/event_output.h"
#include "platform/files.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "registration/competitor_sheet.h"
#include "registration/relay_team_records.h"
#include "results/own_teams.h"
#include "results/placings.h"
#include "results/transfer_params.h"

namespace tikora {

namespace {

constexpr const char* kRejected = "Hyl\xe4tty";
constexpr const char* kRejectedCaption = "Rivi on hyl\xe4tty, katso tikora.log, katkaistaanko k\xe4sittely ?";
constexpr const char* kNoRoom = "Ei en\xe4\xe4 tilaa";
// "Kyll\xe4" stops the import halfway: Enter, pressed for one bad row of many, must not.
constexpr uint32_t kGoOnByDefault = platform::MB_YESNO | platform::MB_DEFBUTTON2;

// Runners of an alternating relay class (legs k + r, k + 2r, ... run by leg k), 0 when
// each leg has its own.
int AlternatingRunners(int cls) {
  const int v = ClassAt(cls).flags[1] & kClassPairSprintMask;
  return v ? v + 1 : 0;
}

// The physical lines of the file, without their line ends.
std::vector<std::string> SplitLines(const std::string& data, size_t from) {
  std::vector<std::string> lines;
  size_t at = from;
  while (at < data.size()) {
    size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    lines.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

void LogRow(const char* label, int lineNo, const std::string& reason, const std::string& row) {
  char head[48];
  snprintf(head, sizeof head, "rivi %d", lineNo);
  std::string text = head;
  if (!reason.empty()) text += ": " + reason;
  text += ": " + row;
  AppendLog(label, text.c_str());
}

// Decoded to the Western code page (a mangled line noted in the report), then trimmed of
// leading blanks and controls and of trailing ones.
std::string CleanLine(const std::string& raw, bool utf8, size_t limit, int lineNo, ImportReport& report) {
  std::string what;
  std::string line = DecodeImportLine(std::string_view(raw).substr(0, limit), utf8, &what);
  if (!what.empty()) report.Mangle(lineNo, what, line);
  size_t first = 0;
  while (first < line.size() && static_cast<unsigned char>(line[first]) <= ' ') ++first;
  size_t last = line.size();
  while (last > first && static_cast<unsigned char>(line[last - 1]) <= ' ') --last;
  return line.substr(first, last - first);
}

// The competitor a row stands for, found by the key column as FindCompetitorByKeyField
// finds it, without walking the table for each row. Every record whose key may have
// changed is noted again; a candidate is checked against the record as it is now, so a
// key left behind by a change is passed over.
class KeyIndex {
 public:
  explicit KeyIndex(int keyCode) : keyCode_(keyCode) {
    for (int i = 0; i < Event().CompetitorCount(); ++i) Note(i);
  }

  int Find(const Competitor& staged) {
    const std::string key = StagedKey(staged);
    if (key.empty()) return -1;
    for (int pass = 0; pass < Passes(); ++pass) {
      auto it = byKey_[pass].find(key);
      if (it == byKey_[pass].end()) continue;
      std::vector<int>& candidates = it->second;
      for (size_t k = 0; k < candidates.size();) {
        const Competitor& c = CompetitorAt(candidates[k]);
        if (RecordKey(c, pass) != key) {
          candidates.erase(candidates.begin() + static_cast<long>(k));
          continue;
        }
        if (!Skipped(c)) return candidates[k];
        ++k;
      }
    }
    return -1;
  }

  void Note(int index) {
    if (index < 0 || index >= Event().CompetitorCount()) return;
    for (int pass = 0; pass < Passes(); ++pass) {
      const std::string key = RecordKey(CompetitorAt(index), pass);
      if (key.empty()) continue;
      std::vector<int>& list = byKey_[pass][key];
      auto at = std::lower_bound(list.begin(), list.end(), index);
      if (at == list.end() || *at != index) list.insert(at, index);
    }
  }

 private:
  int Passes() const { return keyCode_ == 'q' ? 2 : 1; }

  static long FisValue(const char* field) {
    char copy[11] = {};
    std::copy(field, field + 10, copy);
    return strtol(copy, nullptr, 10);
  }
  static std::string Tag(const TagId& tag) { return std::string(reinterpret_cast<const char*>(tag.data()), tag.size()); }

  // The searches by bib and by tag pass over classes marked skipped by them.
  bool Skipped(const Competitor& c) const {
    if (keyCode_ != 'a' && keyCode_ != 'q') return false;
    return c.classIndex >= 0 && c.classIndex < Event().MaxClasses() &&
           (ClassAt(c.classIndex).flags[2] & kClassSkippedBySearch);
  }

  std::string RecordKey(const Competitor& c, int pass) const {
    switch (keyCode_) {
      case 12: return std::to_string(FisValue(c.fisCode.data()));
      case 'a': return std::to_string(c.bib);
      case 'b': return std::to_string(c.classIndex) + "/" + std::to_string(c.bib);
      case 'e': return std::to_string(LicenceValue(c));
      case 'q': return Tag(pass == 0 ? c.tag : c.tag2);
      default: return {};
    }
  }

  std::string StagedKey(const Competitor& s) const {
    switch (keyCode_) {
      case 12: return FisValue(s.fisCode.data()) >= 1 ? RecordKey(s, 0) : std::string();
      case 'a':
      case 'b': return s.bib > 0 ? RecordKey(s, 0) : std::string();
      case 'e': return LicenceValue(s) > 0 ? RecordKey(s, 0) : std::string();
      case 'q': return s.tag[0] >= 1 && s.tag[0] <= 15 ? RecordKey(s, 0) : std::string();
      default: return {};
    }
  }

  int keyCode_;
  std::unordered_map<std::string, std::vector<int>> byKey_[2];
};

struct ImportRun {
  platform::Hwnd owner = 0;
  ImportReport report;
  KeyIndex* keys = nullptr;
  bool fixTeams = false;
  bool stop = false;
  int defaultClass = 0;
};

// The team of a relay record: alternating legs copied and the legs numbered from the
// team's bib.
// The members renumbered are noted in the key index.
void FinishRelayMembers(ImportRun& run, int index, int lineNo) {
  const Competitor& c = CompetitorAt(index);
  if (ClassAt(c.classIndex).legs == 0 && c.leg == 0) return;
  const int legs = GetTeamLegCount(c.classIndex, index);
  std::vector<int16_t> members(static_cast<size_t>(std::max(legs, GetMaxLegCount())) + 2, -1);
  if (CheckRelayTeam(index, members, static_cast<int>(members.size()) - 1) < 1 || members[0] < 0) return;
  const int teamClass = CompetitorAt(members[0]).classIndex;
  const int teamLegs = ClassAt(teamClass).legs;
  if (teamLegs < 1) return;
  if (const int runners = AlternatingRunners(teamClass)) {
    CopyAlternatingLegs(teamLegs, members, runners);
    run.fixTeams = true;
  }
  // A team under a clash bib (-5) gets its legs under minus the bibs of its own (-105,
  // -205), which keeps them its legs beside the other team of its number.
  const int teamBib = CompetitorAt(members[0]).bib;
  // The row was refused before a team bib whose legs do not fit could come this far; a
  // team that had one already keeps its legs' bibs, and the log tells it.
  if (RenumberTeamLegs(teamLegs, members, teamBib) == kLegBibsDoNotFit)
    LogRow(kRejected, lineNo, "osuuksien numerot eiv\xe4t mahdu", std::to_string(teamBib));
  if (run.keys)
    for (int16_t m : members) run.keys->Note(m);
}

// Finish times from results, and the clubs that begin with three blanks.
void FillFromResult(int index) {
  Competitor& c = CompetitorAt(index);
  if (c.totalTime >= 1 && c.finishTime == 0) {
    if (c.leg >= 2) {
      // The leg before in the runner's own team: its number may be another team's too.
      const int team = OwnTeamRecord(index);
      std::vector<int16_t> members(static_cast<size_t>(GetMaxLegCount()) + 2, -1);
      if (team >= 0 && CheckRelayTeam(index, members, static_cast<int>(members.size()) - 1) >= 0 &&
          c.leg - 1 < static_cast<int>(members.size()) && members[static_cast<size_t>(c.leg - 1)] >= 0)
        c.startTime = CompetitorAt(members[static_cast<size_t>(c.leg - 1)]).finishTime;
    }
    c.finishTime = c.startTime + c.totalTime + c.penalty;
  }
  if (c.club[0] == ' ' && c.club[1] == ' ' && c.club[2] == ' ') {
    // A team record's name is its club; a runner takes the team's club, whichever class
    // the runner's record is kept in.
    if (ClassAt(c.classIndex).legs > 0 && c.leg == 0) {
      FillField(c.club.data(), 36, std::string_view(c.name.data(), c.name.size()));
    } else if (c.leg != 0) {
      const int team = OwnTeamRecord(index);
      if (team >= 0) c.club = CompetitorAt(team).club;
    }
  }
}

// Whether the row, as it would leave its competitor (`index`, -1 for a new one), lets its
// team's legs be numbered from the team's bib: a team record's own bib, or the bib of
// each relay team of a leg's team number with the legs its class would have after the
// row. A team record without a bib is asked with the bib the import gives it (the record
// count); a team under a clash bib with its bib's magnitude. `teamClass` and `teamBib`
// receive the team that does not fit.
bool RowLegBibsFit(const Competitor& staged, int index, int* teamClass, int* teamBib) {
  Competitor row{};
  if (index >= 0) {
    row = CompetitorAt(index);
  } else {
    row.classIndex = staged.classIndex;
    row.bib = staged.bib;
  }
  ApplyImportRow(row, staged, 0, false);
  if (row.classIndex < 1 && staged.classIndex >= 1) row.classIndex = staged.classIndex;
  auto legsOf = [](int cls) { return cls >= 1 && cls <= Event().ClassCount() ? static_cast<int>(ClassAt(cls).legs) : 0; };
  if (row.leg == 0) {
    *teamClass = row.classIndex;
    *teamBib = row.bib != 0 ? row.bib : Event().CompetitorCount() + (index < 0 ? 1 : 0);
    return legsOf(row.classIndex) == 0 || LegBibsFit(row.classIndex, *teamBib);
  }
  const int number = TeamNumber(row);
  if (number == 0) return true;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& t = CompetitorAt(i);
    if (i == index || t.leg != 0 || TeamNumber(t) != number || legsOf(t.classIndex) == 0) continue;
    // A new leg beyond the class's legs raises them (ImportRecord), which may change the rule.
    const int legs = std::max(legsOf(t.classIndex), index < 0 ? static_cast<int>(row.leg) : 0);
    if (LegBibsFit(t.classIndex, t.bib, legs)) continue;
    *teamClass = t.classIndex;
    *teamBib = t.bib;
    return false;
  }
  return true;
}

void ImportRecord(ImportRun& run, const std::string& row, int lineNo) {
  const TransferColumnsData& t = TransferColumns();
  Competitor staged{};
  std::string classCode;
  ImportRowProblem problem;
  ParseImportFields(staged, row, &classCode, run.owner, &problem);
  // Without a class column the rows go to the class the operator chose.
  if (staged.classIndex == 0 && run.defaultClass >= 1) staged.classIndex = static_cast<int16_t>(run.defaultClass);
  int index = -1;
  if (t.addIfNotFound == 0 || t.addIfNotFound == 1) {
    index = run.keys ? run.keys->Find(staged) : FindCompetitorByKeyField(staged, t.key);
    if (index < 0 && t.addIfNotFound == 0) {
      run.report.Refuse(lineNo, "ei l\xf6ydy", row);
      return;
    }
  }
  if (index < 0 && staged.classIndex < 1) {
    run.report.Refuse(lineNo, problem.reason.empty() ? "ei sarjaa" : problem.reason, row);
    if (platform::MessageBox(run.owner, row, kRejectedCaption, kGoOnByDefault) != platform::IDNO) {
      LogRow("Katkaistu", lineNo, "", row);
      run.stop = true;
    }
    return;
  }
  // A value the record cannot hold refuses the row before anything is stored; so does a
  // row that would leave a record without a bib when the bib it would be given, the
  // record count, is past the bib field.
  std::string refused = problem.refused;
  if (refused.empty() && staged.bib <= 0 && (index < 0 ? staged.bib == 0 : CompetitorAt(index).bib == 0)) {
    const int given = Event().CompetitorCount() + (index < 0 ? 1 : 0);
    if (given > INT16_MAX)
      refused = "ei numeroa, eik\xe4 annettava " + std::to_string(given) + " mahdu (suurin " +
                std::to_string(INT16_MAX) + ")";
  }
  if (!refused.empty()) {
    run.report.Refuse(lineNo, refused, row);
    if (platform::MessageBox(run.owner, row, kRejectedCaption, kGoOnByDefault) != platform::IDNO) {
      LogRow("Katkaistu", lineNo, "", row);
      run.stop = true;
    }
    return;
  }
  // A team bib whose legs' bibs would not fit refuses the row before anything is stored:
  // the legs would be left under bibs of no team.
  if (int teamClass = 0, teamBib = 0; !RowLegBibsFit(staged, index, &teamClass, &teamBib)) {
    char reason[96];
    snprintf(reason, sizeof reason, "joukkueen nro %d: osuuksien numerot eiv\xe4t mahdu (suurin %d)", teamBib,
             LargestFittingTeamBib(teamClass));
    run.report.Refuse(lineNo, reason, row);
    if (platform::MessageBox(run.owner, row, kRejectedCaption, kGoOnByDefault) != platform::IDNO) {
      LogRow("Katkaistu", lineNo, "", row);
      run.stop = true;
    }
    return;
  }
  bool added = false;
  if (index < 0) {
    index = AddCompetitor(staged.classIndex, staged.bib, std::string_view(staged.name.data(), staged.name.size()),
                          false);
    if (index < 0) {
      run.report.Refuse(lineNo, kNoRoom, row);
      platform::MessageBox(run.owner, row, kNoRoom, platform::MB_OK);
      run.stop = true;
      return;
    }
    added = true;
  }
  // The row goes in, but a value of it could not be stored.
  if (!problem.reason.empty()) LogRow(kRejected, lineNo, problem.reason, row);
  UpdateCompetitorFromImportRow(index, staged, run.owner);
  Competitor& c = CompetitorAt(index);
  if (c.classIndex < 1 && staged.classIndex >= 1) c.classIndex = staged.classIndex;
  if (added && staged.leg != 0) {
    // The new leg's own team, found from the record as the row made it (bib and leg): two
    // teams may carry its team number.
    const int team = OwnTeamRecord(index);
    if (team < 0) {
      LogRow(kRejected, lineNo, "ei joukkuetietoa", row);
      if (platform::MessageBox(run.owner, row, "Ei joukkuetietoa, katkaistaanko", kGoOnByDefault) == platform::IDYES)
        run.stop = true;
    } else {
      ClassRecord& teamClass = ClassAt(CompetitorAt(team).classIndex);
      if (teamClass.legs < staged.leg) teamClass.legs = staged.leg;
    }
  }
  // A record without a bib gets one; a clash bib (negative) is where the workstations
  // put him (a team's legs follow theirs) and stays until the operator moves him.
  // The row was refused above when that bib would not fit the field; should one get here
  // all the same, the record is left without a bib and the log tells it.
  auto giveBib = [&] {
    if (c.bib != 0) return;
    if (Event().CompetitorCount() <= INT16_MAX) c.bib = static_cast<int16_t>(Event().CompetitorCount());
    else LogRow(kRejected, lineNo, "ei numeroa", row);
  };
  // A team record takes its bib before its legs are numbered from it; a leg keeps none
  // until then, so that it is numbered from its own team's bib.
  const bool teamRecord = c.leg == 0;
  if (teamRecord) giveBib();
  FinishRelayMembers(run, index, lineNo);
  if (!teamRecord) giveBib();
  if (t.addIfNotFound == 2) FillFromResult(index);
  if (run.keys) run.keys->Note(index);
  if (added) ++run.report.added;
  else ++run.report.changed;
}

// The first record, when it names the columns rather than holds a competitor.
bool IsHeaderRecord(const std::string& record) {
  const TransferColumnsData& t = TransferColumns();
  int classColumn = -1;
  const std::vector<int> numbers = ImportNumberColumns(&classColumn);
  return IsHeaderRow(SplitImportRow(record, static_cast<char>(t.delimiter), static_cast<char>(t.quote)), numbers,
                     classColumn);
}

}  // namespace

void FixRelayTeamsAfterImport() {
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
  std::vector<int16_t> members(static_cast<size_t>(GetMaxLegCount()) + 2);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    const int legs = ClassAt(cls).legs;
    const int runners = AlternatingRunners(cls);
    if (legs < 1 || runners < 1) continue;
    const int n = CollectClassOrder(cls, order, 0, 11);
    for (int p = 0; p < n; ++p) {
      std::fill(members.begin(), members.end(), -1);
      if (CheckRelayTeam(order[static_cast<size_t>(p)], members, static_cast<int>(members.size()) - 1) >= 1)
        FillAlternatingLegs(legs, members, runners);
    }
  }
}

int ImportCsvFile(platform::Hwnd owner, std::string_view path, int classColumn, int defaultClass) {
  (void)classColumn;
  std::string data;
  if (!platform::ReadWholeFile(platform::NativePath(path), &data)) {
    platform::MessageBox(owner, "Tiedosto puuttuu", path, platform::MB_OK);
    return -1;
  }
  const bool utf8 = data.compare(0, 3, "\xef\xbb\xbf") == 0;
  const std::vector<std::string> lines = SplitLines(data, utf8 ? 3 : 0);
  const TransferColumnsData& t = TransferColumns();
  const char delimiter = static_cast<char>(t.delimiter);
  ImportRun run;
  run.owner = owner;
  run.defaultClass = defaultClass;
  // Rows are matched to competitors only when the table says so.
  std::optional<KeyIndex> keys;
  if (t.addIfNotFound == 0 || t.addIfNotFound == 1) run.keys = &keys.emplace(t.key);
  ImportReport& report = run.report;
  // A long file shows its progress along the bottom of the owner.
  const platform::Hwnd bar = owner ? CreateProgressBar(owner, static_cast<int>(lines.size())) : 0;
  size_t next = 0;
  bool first = true;
  while (next < lines.size() && !run.stop) {
    if (bar) platform::ProgressSetPos(bar, static_cast<int>(next));
    const int lineNo = static_cast<int>(next) + 1;
    std::string record = CleanLine(lines[next++], utf8, kImportRowBytes, lineNo, report);
    ++report.lines;
    if (record.size() < 2) continue;
    for (int more = 1; more < t.lines && next < lines.size(); ++more) {
      const int moreNo = static_cast<int>(next) + 1;
      std::string line = CleanLine(lines[next++], utf8, 256, moreNo, report);
      ++report.lines;
      if (line.size() >= 2) record += delimiter + line;
    }
    if (record.size() > kImportRowBytes) record.resize(kImportRowBytes);
    if (t.spaces > 1) {
      record.push_back('\0');
      const int length =
          CollapseSeparatorRuns(record.data(), t.spaces, delimiter, delimiter == '\t' ? " " : " \t");
      record.resize(static_cast<size_t>(length));
    }
    if (first && IsHeaderRecord(record)) {
      first = false;
      report.SkipHeader(lineNo, record);
      continue;
    }
    first = false;
    ImportRecord(run, record, lineNo);
  }
  if (bar) platform::DestroyWindow(bar);
  if (run.fixTeams) FixRelayTeamsAfterImport();
  Sarjatarkistus();
  report.Show(owner);
  return Event().CompetitorCount();
}

}  // namespace tikora
