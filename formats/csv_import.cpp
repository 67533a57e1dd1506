#include "formats/csv_import.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "devices/progress_bar.h"
#include "formats/import_row.h"
#include "platform/files.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "registration/relay_team_records.h"
#include "results/placings.h"
#include "results/transfer_params.h"

namespace tikora {

namespace {

constexpr const char* kRejected = "Hyl\xe4tty";
constexpr const char* kRejectedCaption = "Rivi on hyl\xe4tty, katso tikora.log, katkaistaanko k\xe4sittely ?";
constexpr const char* kNoRoom = "Ei en\xe4\xe4 tilaa";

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

// Trimmed of leading blanks and controls and of trailing ones, in the Western code page.
std::string CleanLine(std::string line, bool utf8, size_t limit) {
  if (line.size() > limit) line.resize(limit);
  if (utf8) line = Utf8ToAnsi(line);
  size_t first = 0;
  while (first < line.size() && static_cast<unsigned char>(line[first]) <= ' ') ++first;
  size_t last = line.size();
  while (last > first && static_cast<unsigned char>(line[last - 1]) <= ' ') --last;
  return line.substr(first, last - first);
}

void LogRow(const char* label, int lineNo, const std::string& reason, const std::string& row) {
  char head[48];
  snprintf(head, sizeof head, "rivi %d", lineNo);
  std::string text = head;
  if (!reason.empty()) text += ": " + reason;
  text += ": " + row;
  AppendLog(label, text.c_str());
}

struct ImportRun {
  platform::Hwnd owner;
  int lines = 0;
  int added = 0;
  int changed = 0;
  bool fixTeams = false;
  bool stop = false;
  int defaultClass = 0;
};

// The team of a relay record: alternating legs copied and the legs numbered from the
// team's bib.
void FinishRelayMembers(ImportRun& run, int index) {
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
  RenumberTeamLegs(teamLegs, members, CompetitorAt(members[0]).bib);
}

// Finish times from results, and the clubs that begin with three blanks.
void FillFromResult(int index) {
  Competitor& c = CompetitorAt(index);
  if (c.totalTime >= 1 && c.finishTime == 0) {
    if (c.leg >= 2) {
      const int team = FindTeamRecordByNumber(TeamNumber(c));
      std::vector<int16_t> members(static_cast<size_t>(GetMaxLegCount()) + 2, -1);
      if (team >= 0 && CheckRelayTeam(team, members, static_cast<int>(members.size()) - 1) >= 0 &&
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
      const int team = FindTeamRecordByNumber(TeamNumber(c));
      if (team >= 0) c.club = CompetitorAt(team).club;
    }
  }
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
    index = FindCompetitorByKeyField(staged, t.key);
    if (index < 0 && t.addIfNotFound == 0) return;
  }
  bool added = false;
  if (index < 0) {
    if (staged.classIndex < 1) {
      if (problem.reason.empty()) problem.reason = "ei sarjaa";
      LogRow(kRejected, lineNo, problem.reason, row);
      if (platform::MessageBox(run.owner, row, kRejectedCaption, platform::MB_YESNO) != platform::IDNO) {
        LogRow("Katkaistu", lineNo, "", row);
        run.stop = true;
      }
      return;
    }
    index = AddCompetitor(staged.classIndex, staged.bib, std::string_view(staged.name.data(), staged.name.size()),
                          false);
    if (index < 0) {
      platform::MessageBox(run.owner, row, kNoRoom, platform::MB_OK);
      run.stop = true;
      return;
    }
    added = true;
    if (staged.leg != 0) {
      const int team = FindTeamRecordByNumber(TeamNumber(staged));
      if (team < 0) {
        LogRow(kRejected, lineNo, "ei joukkuetietoa", row);
        if (platform::MessageBox(run.owner, row, "Ei joukkuetietoa, katkaistaanko", platform::MB_YESNO) ==
            platform::IDYES)
          run.stop = true;
      } else {
        ClassRecord& teamClass = ClassAt(CompetitorAt(team).classIndex);
        if (teamClass.legs < staged.leg) teamClass.legs = staged.leg;
      }
    }
  }
  // The row goes in, but a value of it could not be stored.
  if (!problem.reason.empty()) LogRow(kRejected, lineNo, problem.reason, row);
  UpdateCompetitorFromImportRow(index, staged, run.owner);
  Competitor& c = CompetitorAt(index);
  if (c.classIndex < 1 && staged.classIndex >= 1) c.classIndex = staged.classIndex;
  MarkCompetitorChanged(index);
  FinishRelayMembers(run, index);
  if (c.bib < 1) c.bib = static_cast<int16_t>(Event().CompetitorCount());
  if (t.addIfNotFound == 2) FillFromResult(index);
  if (added) ++run.added;
  else ++run.changed;
  if (c.classIndex >= 1) MarkClassChanged(c.classIndex);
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
  ImportRun run{owner};
  run.defaultClass = defaultClass;
  // A long file shows its progress along the bottom of the owner.
  const platform::Hwnd bar = owner ? CreateProgressBar(owner, static_cast<int>(lines.size())) : 0;
  size_t next = 0;
  while (next < lines.size() && !run.stop) {
    if (bar) platform::ProgressSetPos(bar, static_cast<int>(next));
    const int lineNo = static_cast<int>(next) + 1;
    std::string record = CleanLine(lines[next++], utf8, kImportRowBytes);
    ++run.lines;
    if (record.size() < 2) continue;
    for (int more = 1; more < t.lines && next < lines.size(); ++more) {
      std::string line = CleanLine(lines[next++], utf8, 256);
      ++run.lines;
      if (line.size() >= 2) record += delimiter + line;
    }
    if (record.size() > kImportRowBytes) record.resize(kImportRowBytes);
    if (t.spaces > 1) {
      record.push_back('\0');
      const int length =
          CollapseSeparatorRuns(record.data(), t.spaces, delimiter, delimiter == '\t' ? " " : " \t");
      record.resize(static_cast<size_t>(length));
    }
    ImportRecord(run, record, lineNo);
  }
  if (bar) platform::DestroyWindow(bar);
  if (run.fixTeams) FixRelayTeamsAfterImport();
  Sarjatarkistus();
  char text[128];
  snprintf(text, sizeof text, "Luettu rivej\xe4 %d, lis\xe4tty %d, muutettu %d kilpailijaa", run.lines, run.added,
           run.changed);
  platform::MessageBox(owner, text, "Tilastot", platform::MB_OK);
  return Event().CompetitorCount();
}

}  // namespace tikora
