#include "core/competition_merge.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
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
// A new name under a class, bib and leg worn here (most likely someone renamed here
// since, but it may be a new competitor) is added under a bib above every bib of its
// class in both files, the same for every leg of its team in the other file.
// Unnumbered records (bib 0) stay free; the other file's own records are taken as they
// stand there.
class WornBibs {
 public:
  WornBibs() {
    for (int i = 0; i < Event().CompetitorCount(); ++i) Take(CompetitorAt(i).classIndex, CompetitorAt(i));
  }
  bool Worn(int cls, const Competitor& c) const { return c.bib != 0 && worn_.count({cls, c.bib, c.leg}) != 0; }
  // The bib the other file's record gets here: its own unless it is worn, else one
  // above every bib of the class here and in the other file, or 0 when none is left.
  // `otherBibs` takes the other file's bibs in: called once, at the first bib worn.
  int BibFor(int cls, const Competitor& c, const std::function<void(WornBibs&)>& otherBibs) {
    if (c.bib == 0) return 0;
    if (auto given = given_.find({cls, c.bib}); given != given_.end()) return given->second;
    if (!Worn(cls, c)) return c.bib;
    if (!otherTaken_) {
      otherTaken_ = true;
      otherBibs(*this);
    }
    int& top = highest_[cls];
    const int bib = top < INT16_MAX ? top + 1 : 0;
    given_[{cls, c.bib}] = bib;
    return bib;
  }
  void Take(int cls, const Competitor& c) {
    if (c.bib == 0) return;
    worn_.insert({cls, c.bib, c.leg});
    int& top = highest_[cls];
    top = std::max(top, static_cast<int>(c.bib));
  }
  // A bib of the other file: no new bib is given under it.
  void Reserve(int cls, int bib) {
    int& top = highest_[cls];
    top = std::max(top, bib);
  }

 private:
  std::set<std::tuple<int, int, int>> worn_;
  std::map<std::pair<int, int>, int> given_;  // (class, bib in the other file) -> bib here
  std::map<int, int> highest_;
  bool otherTaken_ = false;
};

std::string ClassCodeText(int cls) {
  const auto& code = ClassAt(cls).code;
  return std::string(code.data(), static_cast<size_t>(TrimmedLength(code.data(), 6)));
}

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
  std::vector<std::string> renumbered;
  const long competitorsAt = ftell(other.file.get());
  Competitor record;
  for (int n = 0; n < other.header.athletes; ++n) {
    if (!ReadOtherCompetitor(other, &record)) break;
    ++s.read;
    int matches = 0;
    const int existing = names.Find(record.name.data(), record.name.size(), &matches);
    const auto& code = other.codes[static_cast<size_t>(record.classIndex)];
    if (matches == 0) {
      const int cls = target[static_cast<size_t>(record.classIndex)];
      if (!teams.Renumber(record)) AppendLog("Yhdistely", ("Joukkuenumerot loppuivat: " + LoggedName(record)).c_str());
      const int wornBib = record.bib;
      const int bib = worn.BibFor(cls, record, [&other, &target, competitorsAt](WornBibs& w) {
        // The other file's competitors once more, from where they start, and back.
        FILE* f = other.file.get();
        const long at = ftell(f);
        fseek(f, competitorsAt, SEEK_SET);
        Competitor r;
        for (int k = 0; k < other.header.athletes && ReadOtherCompetitor(other, &r); ++k)
          w.Reserve(target[static_cast<size_t>(r.classIndex)], r.bib);
        fseek(f, at, SEEK_SET);
      });
      record.bib = static_cast<int16_t>(bib);
      if (AppendOtherCompetitor(record, cls, names) < 0) {
        AppendLog("Yhdistely", ("Ei tilaa: " + LoggedName(record)).c_str());
        continue;
      }
      ++s.added;
      recount[static_cast<size_t>(cls)] = true;
      if (bib != wornBib) {
        // Every new name is added; the one whose bib someone here wears is told which
        // bib it got, or that it needs one.
        char line[120];
        if (bib != 0)
          snprintf(line, sizeof line, "%s %s: numero %d varattu, sai numeron %d", ClassCodeText(cls).c_str(),
                   LoggedName(record).c_str(), wornBib, bib);
        else
          snprintf(line, sizeof line, "%s %s: numero %d varattu, tarvitsee numeron", ClassCodeText(cls).c_str(),
                   LoggedName(record).c_str(), wornBib);
        AppendLog("Yhdistely", line);
        renumbered.push_back(line);
        ++s.renumbered;
      }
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
  std::string told = counts;
  // The first of them in the box; every one is in the log.
  constexpr size_t kShown = 20;
  for (size_t n = 0; n < renumbered.size() && n < kShown; ++n) told += "\n" + renumbered[n];
  if (renumbered.size() > kShown)
    told += "\n... " + std::to_string(renumbered.size() - kShown) + " muuta, katso Tikora.log";
  Tell(notice, told, kMergeStatisticsCaption);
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
