#include "core/competition_merge.h"

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/other_competition_internal.h"
#include "core/split_point_file.h"
#include "core/text_utils.h"

namespace tikora {

namespace {

constexpr int kHighestTeamNumber = 0x1FFF;  // bits 3-15 of the team word

void Tell(const OperatorNotice& notice, std::string text, std::string caption) {
  if (notice) notice(OperatorMessage{std::move(text), std::move(caption)});
}

std::string LoggedName(const Competitor& c) {
  return std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32)));
}

int HighestTeamNumber() {
  int highest = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) highest = std::max(highest, TeamNumber(CompetitorAt(i)));
  return highest;
}

// The other file's team numbers mean nothing here: each of its teams gets a number
// above every team of the open competition, so two unrelated teams never become one.
class TeamRenumbering {
 public:
  TeamRenumbering() : next_(HighestTeamNumber() + 1) {}

  // False when no number is left; the record then joins no team.
  bool Renumber(Competitor& c) {
    const int team = TeamNumber(c);
    if (team == 0) return true;
    auto [it, fresh] = numbers_.try_emplace(team, next_);
    if (fresh) {
      if (next_ > kHighestTeamNumber) {
        numbers_.erase(it);
        c.teamWord &= 7;
        return false;
      }
      ++next_;
    }
    c.teamWord = static_cast<uint16_t>((it->second << 3) | (c.teamWord & 7));
    return true;
  }

 private:
  int next_;
  std::unordered_map<int, int> numbers_;
};

// A class of the other file here: the one with its code, else a new class with all of
// its settings. -1 when the table has no room.
int ClassHereFor(const ClassRecord& record) {
  const std::string_view code(record.code.data(), record.code.size());
  const int found = FindClassByCode(code);
  if (found >= 1) return found;
  const int created = CreateClass(-1, code, 0);
  if (created < 0) return -1;
  ClassRecord& c = ClassAt(created);
  c = record;
  c.seq = static_cast<uint8_t>(created);
  c.pointList = kNoNode;
  c.auxMembers = 0;
  c.followWindow = c.followBrush = c.followFont = 0;
  return created;
}

// The class, bib and leg each record of the open competition wore before the merge:
// the peers know a record by them, so a merged record must not take those of one here.
// Unnumbered records (bib 0) stay free; the other file's own records are taken as they
// stand there.
class WornBibs {
 public:
  WornBibs() {
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (c.bib != 0) worn_.insert({c.classIndex, c.bib, c.leg});
    }
  }
  bool Worn(int cls, const Competitor& c) const { return c.bib != 0 && worn_.count({cls, c.bib, c.leg}) != 0; }

 private:
  std::set<std::tuple<int, int, int>> worn_;
};

}  // namespace

int MergeCompetitionFile(std::string_view path, const OperatorNotice& notice, const NoteLine& note,
                         MergeStatistics* statistics) {
  EventData& e = Event();
  const std::string text(path);
  OtherCompetition other;
  if (!OpenOtherCompetition(path, notice, &other)) return -1;
  if (!HasCurrentClassRecord(other.version)) {
    if (note) note(kOlderVersionNote);
    return -1;
  }
  // A header, too, is a class record: a short one is a bad class record.
  if (!ReadOtherHeader(other)) {
    Tell(notice, text, kWrongFormatCaption);
    return -4;
  }
  const int classes = other.header.seq;
  if (classes >= e.MaxClasses() || classes < 1) {
    Tell(notice, text, kWrongFormatCaption);
    return classes < 1 ? -3 : -2;
  }
  if (other.header.athletes > e.MaxCompetitors()) {
    Tell(notice, text, kWrongFormatCaption);
    return -4;
  }

  std::vector<int> target(static_cast<size_t>(classes) + 1, -1);
  std::vector<bool> recount(static_cast<size_t>(e.MaxClasses()), false);
  for (int i = 1; i <= classes; ++i) {
    ClassRecord record;
    if (ReadOtherClass(other, i, &record) != 0) {
      Tell(notice, text, kWrongFormatCaption);
      return -4;
    }
    const int before = e.ClassCount();
    const int here = ClassHereFor(record);
    if (here < 0) {
      Tell(notice, std::string(record.code.data(), static_cast<size_t>(TrimmedLength(record.code.data(), 6))),
           "Sarjaa ei saatu lisätyksi");
      return -6;
    }
    if (e.ClassCount() != before) recount[static_cast<size_t>(here)] = true;
    target[static_cast<size_t>(i)] = here;
  }

  MergeStatistics s;
  CompetitorNameIndex names;
  TeamRenumbering teams;
  WornBibs worn;
  Competitor record;
  for (int n = 0; n < other.header.athletes; ++n) {
    if (!ReadOtherCompetitor(other, &record)) break;
    ++s.read;
    int matches = 0;
    const int existing = names.Find(record.name.data(), record.name.size(), &matches);
    const auto& code = other.codes[static_cast<size_t>(record.classIndex)];
    if (matches == 0 && worn.Worn(target[static_cast<size_t>(record.classIndex)], record)) {
      // A name unknown here under a class and bib someone here wears: most likely the
      // same competitor renamed here since. Counted with the duplicates, never appended.
      ++s.duplicates;
      AppendLog("Yhdistely", ("Numero varattu: " + LoggedName(record)).c_str());
    } else if (matches == 0) {
      const int cls = target[static_cast<size_t>(record.classIndex)];
      if (!teams.Renumber(record)) AppendLog("Yhdistely", ("Joukkuenumerot loppuivat: " + LoggedName(record)).c_str());
      if (AppendOtherCompetitor(record, cls, names) < 0) {
        AppendLog("Yhdistely", ("Ei tilaa: " + LoggedName(record)).c_str());
        continue;
      }
      ++s.added;
      recount[static_cast<size_t>(cls)] = true;
    } else if (matches > 1) {
      ++s.duplicates;
      AppendLog("Yhdistely", ("Useita : " + LoggedName(record)).c_str());
    } else if (!SameClassCode(ClassAt(CompetitorAt(existing).classIndex).code, code)) {
      ++s.otherClass;
      AppendLog("Yhdistely", ("Sarjaero:" + LoggedName(record)).c_str());
    }
  }
  other.file.reset();

  // The added records and the created classes are counted now, not at the next save.
  for (int cls = 1; cls <= e.ClassCount(); ++cls)
    if (recount[static_cast<size_t>(cls)]) RecountClass(cls);
  ReadSplitPointFile(path);
  char counts[160];
  snprintf(counts, sizeof counts, "Luettu %d, lisätty %d, tuplia %d, eri sarjassa %d", s.read, s.added,
           s.duplicates, s.otherClass);
  Tell(notice, counts, kMergeStatisticsCaption);
  if (statistics) *statistics = s;
  return 0;
}

int FindCompetitorByName(std::string_view name, int* count, int start, bool firstOnly) {
  const std::string key = NameMatchKey(name.data(), name.size());
  int first = -1;
  int n = 0;
  for (int i = std::max(start, 0); i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex < 1 || NameMatchKey(c.name.data(), c.name.size()) != key) continue;
    if (first < 0) first = i;
    ++n;
    if (firstOnly) break;
  }
  if (count) *count = n;
  return first;
}

int GetFisFValue(std::string_view classCode) {
  const int cls = FindClassByCode(classCode);
  if (cls < 1) return 800;
  const ClassRecord& c = ClassAt(cls);
  if (c.interval == 0) return 1400;
  if ((c.flags[2] & kClassSprintPhaseMask) == 0) return 800;
  return 1200;
}

}  // namespace tikora
