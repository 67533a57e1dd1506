#include "core/competition_merge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/other_competition_internal.h"
#include "core/relay_teams.h"
#include "core/split_point_file.h"
#include "core/text_utils.h"
#include "platform/files.h"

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
// Bits by class and bib: a row of bits for each class, as long as its highest bib, made
// when first needed. Every record of both files is looked up: no node or hash per bib.
class ClassBibBits {
 public:
  explicit ClassBibBits(size_t classes) : rows_(classes) {}
  bool Test(int cls, int bib) const {
    const size_t at = static_cast<uint16_t>(bib);
    if (cls < 0 || static_cast<size_t>(cls) >= rows_.size()) return false;
    const std::vector<uint64_t>& row = rows_[static_cast<size_t>(cls)];
    return at / 64 < row.size() && (row[at / 64] >> (at % 64)) & 1;
  }
  void Set(int cls, int bib) {
    const size_t at = static_cast<uint16_t>(bib);
    if (cls < 0 || static_cast<size_t>(cls) >= rows_.size()) return;
    std::vector<uint64_t>& row = rows_[static_cast<size_t>(cls)];
    if (at / 64 >= row.size()) row.resize(at / 64 + 1, 0);
    row[at / 64] |= uint64_t{1} << (at % 64);
  }

 private:
  std::vector<std::vector<uint64_t>> rows_;
};

// The class, bib and leg each record of the open competition wore before the merge:
// the peers know a record by them, so a merged record must not take those of one here.
// A new name under a class, bib and leg worn here (most likely someone renamed here
// since, but it may be a new competitor) is added under a bib above every bib of its
// class in both files, the same for every leg of its team in the other file.
// Unnumbered records (bib 0) stay free; the other file's own records are taken as they
// stand there.
class WornBibs {
 public:
  // Bib entry takes four digits, as the records carry them.
  static constexpr int kHighestBib = 9999;

  WornBibs()
      : highest_(static_cast<size_t>(Event().MaxClasses()), 0),
        wornAlone_(static_cast<size_t>(Event().MaxClasses())),
        leaving_(static_cast<size_t>(Event().MaxClasses())),
        used_(static_cast<size_t>(Event().MaxClasses())) {
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (c.bib == 0) continue;
      if (c.leg == 0)
        wornAlone_.Set(c.classIndex, c.bib);
      else
        wornLegs_.push_back(Key(c.classIndex, c.bib, c.leg));
      Reserve(c.classIndex, c.bib);
    }
    std::sort(wornLegs_.begin(), wornLegs_.end());
  }
  // True when the other file's record must not keep its bib here: someone here wears
  // its class, bib and leg, or another leg of its team had to leave that bib.
  bool NeedsOtherBib(int cls, const Competitor& c) {
    if (c.bib == 0) return false;
    if (leaving_.Test(cls, c.bib)) return true;
    const bool worn = c.leg == 0 ? wornAlone_.Test(cls, c.bib)
                                 : std::binary_search(wornLegs_.begin(), wornLegs_.end(), Key(cls, c.bib, c.leg));
    if (!worn) return false;
    leaving_.Set(cls, c.bib);
    return true;
  }
  // A bib of either file: no new bib is given under it.
  void Reserve(int cls, int bib) {
    if (cls < 0 || static_cast<size_t>(cls) >= highest_.size()) return;
    highest_[static_cast<size_t>(cls)] = std::max(highest_[static_cast<size_t>(cls)], bib);
    if (bib > 0) used_.Set(cls, bib);
  }
  // Once every record of the other file was read: the bib for those of (class, bib)
  // that needed another, above every bib of the class in both files, else the highest
  // bib entry takes that neither file holds; the same for every leg of a team; 0 when
  // none is left.
  int NewBib(int cls, int bib) {
    auto [given, fresh] = given_.try_emplace(Pair(cls, bib), 0);
    if (fresh && cls >= 0 && static_cast<size_t>(cls) < highest_.size()) {
      int& top = highest_[static_cast<size_t>(cls)];
      int free = top < kHighestBib ? ++top : 0;
      for (int b = kHighestBib; free == 0 && b >= 1; --b)
        if (!used_.Test(cls, b)) free = b;
      if (free > 0) used_.Set(cls, free);
      given->second = free;
    }
    return given->second;
  }
  void ExpectNewBibs(size_t count) { given_.reserve(count); }

 private:
  static uint64_t Key(int cls, int bib, int leg) {
    return (static_cast<uint64_t>(static_cast<uint16_t>(cls)) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(bib)) << 16) | static_cast<uint16_t>(leg);
  }
  static uint32_t Pair(int cls, int bib) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(cls)) << 16) | static_cast<uint16_t>(bib);
  }
  std::vector<int> highest_;                  // by class
  ClassBibBits wornAlone_;                    // (class, bib) an individual or a team record wears here
  std::vector<uint64_t> wornLegs_;            // (class, bib, leg) a relay leg wears here, sorted
  ClassBibBits leaving_;                      // (class, bib in the other file) that must leave it
  ClassBibBits used_;                         // (class, bib) of either file or given
  std::unordered_map<uint32_t, int> given_;   // (class, bib in the other file) -> bib here
};

bool SameName(const Competitor& a, const Competitor& b) {
  return NameMatchKey(a.name.data(), a.name.size()) == NameMatchKey(b.name.data(), b.name.size());
}

// The individuals (and team records) of the open competition by class code and bib.
std::unordered_map<uint64_t, int> IndividualsByClassBib() {
  std::unordered_map<uint64_t, int> wearers;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.bib != 0 && c.leg == 0 && c.classIndex >= 1 && c.classIndex < Event().MaxClasses())
      wearers.emplace(ClassBibKey(ClassAt(c.classIndex).code, c.bib), i);
  }
  return wearers;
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
  // The records added that must leave the bib they wore there.
  std::vector<int> renumber;
  // What the log gets of the records, written at once.
  std::vector<std::string> logged;
  // The other file's split lines name a competitor by class code and bib, which here may
  // be nobody's, or someone else's: those of a name found here go to him by his index
  // (he may wear another bib here, or none), those of a name that several share here go
  // to the namesake who wears that bib here, else to nobody.
  std::unordered_map<uint64_t, int> matched;  // (code, bib there) -> the one here
  std::unordered_set<uint64_t> unplaced;      // (code, bib there) of a name several share
  std::unordered_map<uint64_t, int> wearers;  // (code, bib) -> the individual here, built when needed
  // Without a split file there is nothing to place.
  const bool splitLines = platform::FileExists(CompanionFilePath(path, ".VAJ"));
  Competitor record;
  for (int n = 0; n < other.header.athletes; ++n) {
    if (!ReadOtherCompetitor(other, &record)) break;
    ++s.read;
    int matches = 0;
    NameLookup lookup;
    const int existing = names.Find(record.name.data(), record.name.size(), &matches, &lookup);
    const auto& code = other.codes[static_cast<size_t>(record.classIndex)];
    worn.Reserve(target[static_cast<size_t>(record.classIndex)], record.bib);
    if (matches == 0) {
      const int cls = target[static_cast<size_t>(record.classIndex)];
      if (!teams.Renumber(record)) logged.push_back("Joukkuenumerot loppuivat: " + LoggedName(record));
      const bool otherBib = worn.NeedsOtherBib(cls, record);
      const int index = AppendOtherCompetitor(record, cls, names, &lookup);
      if (index < 0) {
        logged.push_back("Ei tilaa: " + LoggedName(record));
        continue;
      }
      ++s.added;
      recount[static_cast<size_t>(cls)] = true;
      if (otherBib) renumber.push_back(index);
    } else if (matches > 1) {
      ++s.duplicates;
      logged.push_back("Useita : " + LoggedName(record));
      if (splitLines && record.leg == 0 && record.bib != 0) {
        if (wearers.empty()) wearers = IndividualsByClassBib();
        const auto wearer = wearers.find(ClassBibKey(code, record.bib));
        if (wearer != wearers.end() && SameName(CompetitorAt(wearer->second), record))
          matched.emplace(ClassBibKey(code, record.bib), wearer->second);
        else
          unplaced.insert(ClassBibKey(code, record.bib));
      }
    } else {
      if (splitLines && record.leg == 0 && record.bib != 0) matched.emplace(ClassBibKey(code, record.bib), existing);
      if (!SameClassCode(ClassAt(CompetitorAt(existing).classIndex).code, code)) {
        ++s.otherClass;
        logged.push_back("Sarjaero:" + LoggedName(record));
      }
    }
  }
  other.file.reset();
  // Every new name is added; one whose class, bib and leg someone here wears gets a bib
  // above every bib of its class, and is told which, or that it needs one. The box shows
  // the first of them; every one is in the log.
  constexpr size_t kShown = 20;
  std::vector<std::string> renumbered;
  // (code, bib in the other file) of each record that left its bib: the other file's
  // split lines under that class and bib are not this competition's wearer's.
  std::unordered_set<uint64_t> left;
  if (splitLines) {
    left.reserve(renumber.size());
    for (int index : renumber)
      left.insert(ClassBibKey(ClassAt(CompetitorAt(index).classIndex).code, CompetitorAt(index).bib));
  }
  logged.reserve(logged.size() + renumber.size());
  worn.ExpectNewBibs(renumber.size());
  for (int index : renumber) {
    Competitor& c = CompetitorAt(index);
    const int wore = c.bib;
    c.bib = static_cast<int16_t>(worn.NewBib(c.classIndex, wore));
    // Thousands of these are made by a big merge: put together, not formatted.
    const auto& code = ClassAt(c.classIndex).code;
    std::string& line = logged.emplace_back();
    line.reserve(80);
    line.append(code.data(), strnlen(code.data(), static_cast<size_t>(TrimmedLength(code.data(), 6))));
    line += ' ';
    line.append(c.name.data(), strnlen(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32))));
    line += ": numero ";
    line += std::to_string(wore);
    if (c.bib != 0) {
      line += " varattu, sai numeron ";
      line += std::to_string(c.bib);
    } else {
      line += " varattu, tarvitsee numeron";
    }
    if (renumbered.size() < kShown) renumbered.emplace_back(line);
  }
  s.renumbered = static_cast<int>(renumber.size());
  AppendLogLines("Yhdistely", logged);

  // The added records and the created classes are counted now, not at the next save.
  RecountClasses(recount);
  int skipped = 0;
  int unplacedLines = 0;
  ReadSplitPointFile(path, nullptr, nullptr, [&](std::string_view line) {
    if ((left.empty() && matched.empty() && unplaced.empty()) || line.size() < 8 || !std::strchr("BCRV", line[0]))
      return false;
    std::array<char, 6> code{};
    for (size_t k = 0; k < code.size(); ++k) code[k] = line[1 + k];
    int bib = 0;
    size_t at = 7;
    while (at < line.size() && line[at] == ' ') ++at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') bib = bib * 10 + (line[at++] - '0');
    const uint64_t key = ClassBibKey(code, bib);
    // A line of the record itself, not of a leg of a team under that bib.
    if (LegOfMark(line) <= 0) {
      if (const auto found = matched.find(key); found != matched.end()) {
        ApplyCompetitorPointLine(found->second, line);
        return true;
      }
      if (unplaced.count(key)) {
        ++unplacedLines;
        return true;
      }
    }
    if (left.count(key)) {
      ++skipped;
      return true;
    }
    return false;
  });
  // Every line for the box: the renumbered records, after the splits left out.
  size_t toldLines = renumber.size();
  if (skipped > 0) {
    // Their splits in the other file name the bib they left: they would land on the
    // competitor here who wears it.
    const std::string line = std::to_string(skipped) + " väliaikaa jätettiin pois: numero vaihtui";
    AppendLog("Yhdistely", line.c_str());
    renumbered.insert(renumbered.begin(), line);
    ++toldLines;
  }
  if (unplacedLines > 0) {
    // Several here have the name, and the one wearing the bib here is not among them.
    const std::string line = std::to_string(unplacedLines) + " väliaikaa jätettiin pois: nimi usealla kilpailijalla";
    AppendLog("Yhdistely", line.c_str());
    renumbered.insert(renumbered.begin(), line);
    ++toldLines;
  }
  char counts[160];
  snprintf(counts, sizeof counts, "Luettu %d, lisätty %d, tuplia %d, eri sarjassa %d", s.read, s.added,
           s.duplicates, s.otherClass);
  std::string told = counts;
  for (size_t n = 0; n < renumbered.size() && n < kShown; ++n) told += "\n" + renumbered[n];
  if (toldLines > kShown) told += "\n... " + std::to_string(toldLines - kShown) + " muuta, katso Tikora.log";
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
