/*
 * Carries one sub-competition's results into the series competition open in memory. After the
 * header checks, the other file's classes are paired with the open ones by code, since the same
 * class may have another number there. Its competitors are then read one at a time, matched by
 * name, and either passed over with a note or given a series entry. The classes have to come
 * first, because an added competitor gets its class from that pairing.
 */
#include "core/series_read.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/other_competition_internal.h"
#include "core/text_utils.h"

namespace tikora {

namespace {

// The counts overlap and need not add up to `read`: a competitor missing here whose class is
// unknown too raises both `missing` and `otherClass`. `noResult` counts only competitors missing
// here.
struct SeriesCounts {
  int read = 0;
  int missing = 0;
  int noResult = 0;
  int duplicates = 0;
  int otherClass = 0;
};

std::string NameText(const Competitor& c) {
  return AnsiToUtf8(std::string_view(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32))));
}

std::string CodeText(const std::array<char, 6>& code) {
  std::string text(code.data(), code.size());
  // Control characters, zero bytes included, become spaces, so the code keeps its six places. The
  // unsigned cast keeps letters above 127 from comparing as negative and being blanked.
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < ' ') ch = ' ';
  return AnsiToUtf8(text);
}

}  // namespace

int ReadSubCompetitionResults(const NoteLine& note, int subCompetition, std::string_view path,
                              bool completeSeries, const OperatorNotice& notice) {
  EventData& e = Event();
  const std::string text(path);
  auto tell = [&](const std::string& line) {
    if (note) note(line);
  };
  OtherCompetition other;
  if (!OpenOtherCompetition(path, notice, &other)) return -1;
  if (!HasCurrentClassRecord(other.version)) {
    tell(kOlderSeriesVersionNote);
    return -1;
  }
  // A file-level fault is noted too: the file then adds nothing to the series.
  auto wrongFormat = [&](int code) {
    tell(text + " " + kWrongFormatCaption);
    return code;
  };
  if (!ReadOtherHeader(other)) return wrongFormat(-5);
  const int classes = other.header.seq;
  if (classes >= e.MaxClasses()) return wrongFormat(-2);
  if (classes < 1) return wrongFormat(-3);
  if (other.header.athletes > e.MaxCompetitors()) {
    if (notice) notice(OperatorMessage{text, kWrongFormatCaption});
    return -4;
  }

  // Indexed by the other file's class number, 1 to `classes`, hence the extra element; -1 marks a
  // code not found here.
  std::vector<int> target(static_cast<size_t>(classes) + 1, -1);
  for (int i = 1; i <= classes; ++i) {
    ClassRecord record;
    if (const int fault = ReadOtherClass(other, i, &record)) return wrongFormat(fault == 1 ? -5 : -6);
    const int here = FindClassByCode(std::string_view(record.code.data(), record.code.size()));
    target[static_cast<size_t>(i)] = here >= 1 ? here : -1;
    if (!completeSeries) continue;
    if (here >= 1)
      ClassAt(here).distance += record.distance;
    else
      tell("Osakisassa erilainen sarjatunnus " + CodeText(record.code));
  }

  SeriesCounts s;
  CompetitorNameIndex names;
  Competitor record;
  for (int n = 0; n < other.header.athletes; ++n) {
    // A failed read ends the loop without an error code: entries already stored stay, and the
    // counts tell how far it got.
    if (!ReadOtherCompetitor(other, &record)) break;
    ++s.read;
    const bool outOfResults = record.flags & kFlagOutOfResults;
    const auto& code = other.codes[static_cast<size_t>(record.classIndex)];
    int matches = 0;
    int match = names.Find(record.name.data(), record.name.size(), &matches);
    if (matches == 0) {
      ++s.missing;
      if (outOfResults) {
        ++s.noResult;
        continue;
      }
      if (completeSeries) continue;
      tell("Lisätään: " + CodeText(code) + "  " + NameText(record));
      const int cls = target[static_cast<size_t>(record.classIndex)];
      if (cls < 1) {
        ++s.otherClass;
        tell("Sarjaero:" + NameText(record));
        continue;
      }
      match = AppendOtherCompetitor(record, cls, names);
      if (match < 0) {
        tell("Muisti !! : " + NameText(record));
        continue;
      }
      // The time read belongs to the sub-competition, so it reaches only the series entry below,
      // which takes it from `record`.
      CompetitorAt(match).totalTime = 0;
    } else if (matches > 1) {
      ++s.duplicates;
      tell("Useita : " + NameText(record));
      continue;
    } else if (!SameClassCode(ClassAt(CompetitorAt(match).classIndex).code, code)) {
      ++s.otherClass;
      tell("Sarjaero:" + NameText(record));
      continue;
    }
    if (completeSeries && outOfResults) {
      tell("Tulos --:" + NameText(record));
      continue;
    }
    if (subCompetition < 0 || subCompetition >= e.series.subCompetitionCount) {
      tell("Muisti !! : " + NameText(record));
      continue;
    }
    SeriesEntry& entry = e.series.Ensure(match)[static_cast<size_t>(subCompetition)];
    // A competitor out of the results gets 0 for both, replacing an earlier entry; with
    // `completeSeries` the check above has already passed it over, and the old entry stays.
    entry.result = outOfResults ? 0 : record.totalTime;
    entry.placing = outOfResults ? int16_t{0} : record.rank;
    e.changeCounter.Reset();
  }
  other.file.reset();

  char counts[160];
  snprintf(counts, sizeof counts, "Luettu %d, puuttui %d, ei tulosta %d, tuplia %d, eri sarjassa %d", s.read,
           s.missing, s.noResult, s.duplicates, s.otherClass);
  tell(counts);
  return 0;
}

}  // namespace tikora
