// The ".klo" file: one line per row, "<source> <time>;<bib>;<use>;<assigned>", or 14
// blanks and ";<bib>; ; " for a row without a time. A linked row adds ";<class>;<leg>"
// of its competitor: a bib two classes share (or a relay team and its legs) then still
// names the record the row was given. A reader that knows only the first fields reads
// such a line as before, and a line without them is linked by its bib alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "services/time_list.h"
#include "platform/files.h"

namespace tikora {

namespace {

constexpr int kKloLineLimit = 39;
constexpr int kKloShortestLine = 11;

// A row taken out of use (its time cleared by "Poista tämä aika") may still hold the
// index it had; it names nobody, or a reopening would bring it back holding the bib.
const Competitor* LinkedRecord(const TimeEntry* row) {
  const EventData& e = Event();
  if (!row->InUse() || row->competitor < 0 || row->competitor >= e.MaxCompetitors()) return nullptr;
  return &e.competitorTable[static_cast<size_t>(row->competitor)];
}

int BibOf(const TimeEntry* row) {
  const Competitor* c = LinkedRecord(row);
  return c ? c->bib : 0;
}

// The line's text after the bib, use and assigned fields: the linked record's class and
// leg, when the line stays within what a reader takes as one line. A record under a clash
// bib (negative) is found again by them alone: the bib does not name him.
void AppendIdentity(char* line, size_t size, const TimeEntry* row) {
  const Competitor* c = LinkedRecord(row);
  if (!c || c->bib == 0) return;
  const size_t length = strlen(line);
  char identity[32];
  snprintf(identity, sizeof identity, ";%d;%d", c->classIndex, c->leg);
  // The reader's pieces end at 39 characters, the line feed included.
  if (length + strlen(identity) + 1 > static_cast<size_t>(kKloLineLimit) || length + strlen(identity) >= size) return;
  memcpy(line + length, identity, strlen(identity) + 1);
}

// Pieces as a reader with a 40-byte buffer gets them: a CR before a LF dropped, then up
// to the line feed or 39 characters, cut at a zero byte. Each piece lives in the reader
// until the next one.
class KloPieces {
 public:
  explicit KloPieces(std::string_view data) : data_(data) {}
  bool Next(std::string_view* piece) {
    if (pos_ >= data_.size()) return false;
    size_t n = 0;
    while (pos_ < data_.size() && n < static_cast<size_t>(kKloLineLimit)) {
      const char c = data_[pos_++];
      if (c == '\r' && pos_ < data_.size() && data_[pos_] == '\n') continue;
      buffer_[n++] = c;
      if (c == '\n') break;
    }
    *piece = std::string_view(buffer_, strnlen(buffer_, n));
    return true;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
  char buffer_[kKloLineLimit + 1] = {};
};

// A line as the writer makes it: a source character, a blank, a time of at most four
// fields (or blanks), and the fields after ';' of digits, blanks, '-' and ';'. Control
// bytes, letters in the time or fields, or too many time fields mean damage.
bool SoundKloLine(std::string_view line) {
  if (line.size() < 3) return false;
  if (static_cast<unsigned char>(line[0]) < 32) return false;
  const size_t semicolon = line.find(';');
  const std::string_view timeText = line.substr(2, semicolon == std::string::npos ? std::string::npos : semicolon - 2);
  int fields = 0;
  bool inField = false;
  for (char c : timeText) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != ' ' && c != '.' && c != ',' && c != ':' && c != '-') return false;
    if (digit && !inField) ++fields;
    inField = digit;
  }
  if (fields > kMaxTimeFields) return false;
  if (semicolon == std::string::npos) return true;
  for (char c : line.substr(semicolon + 1))
    if (!(c >= '0' && c <= '9') && c != ' ' && c != ';' && c != '-') return false;
  return true;
}

// The rows a reopening finds in the list already: the rows a compaction kept (times not
// given to anyone) are in the file too, and each file line takes its own row back once
// instead of listing the time a second time.
class KeptRows {
 public:
  KeptRows() {
    for (TimeEntry* row = Times().head; row; row = row->next)
      if (row->HasTime()) rows_[KeyOf(row->time, row->flags & kEntryThousandths, row->source)].push_back(row);
  }
  TimeEntry* Take(TimeValue time, bool thousandths, char source) {
    const auto it = rows_.find(KeyOf(time, thousandths, source));
    if (it == rows_.end() || it->second.empty()) return nullptr;
    TimeEntry* row = it->second.back();
    it->second.pop_back();
    return row;
  }

 private:
  using Key = std::tuple<TimeValue, bool, char>;
  static Key KeyOf(TimeValue time, bool thousandths, char source) {
    // A typed row is written with a blank for its missing source.
    return {time, thousandths, source ? source : ' '};
  }
  std::map<Key, std::vector<TimeEntry*>> rows_;
};

// The record a line's bib means, without a walk of the table for every line: the
// holders of each bib listed once, and the rows each competitor holds counted once and
// kept up as the read links rows (nothing else changes the table or the list meanwhile).
class BibChoice {
 public:
  int Choose(int bib, int* alternative) {
    if (bib >= 1 && !built_) Build();
    // A clash bib alone names nobody: his row is found by class and leg (Exact).
    const auto it = bib >= 1 ? holders_.find(bib) : holders_.end();
    return ChooseCompetitorAmong(bib, it == holders_.end() ? std::span<const int>() : std::span<const int>(it->second),
                                 [this](int i) { return held_[static_cast<size_t>(i)]; }, alternative);
  }
  // The record of the class with the bib (a clash bib too) on the leg, -1 when there is
  // none.
  int Exact(int bib, int cls, int leg) {
    if (bib == 0) return -1;
    if (!built_) Build();
    const auto it = holders_.find(bib);
    if (it == holders_.end()) return -1;
    for (const int i : it->second) {
      const Competitor& c = CompetitorAt(i);
      if (c.classIndex == cls && c.leg == leg) return i;
    }
    return -1;
  }
  // Before `row` is linked to `competitor`.
  void Linked(const TimeEntry* row, int competitor) {
    if (!built_) return;
    if (Counted(row)) --held_[static_cast<size_t>(row->competitor)];
    if (competitor >= 0 && competitor < static_cast<int>(held_.size())) ++held_[static_cast<size_t>(competitor)];
  }

 private:
  bool Counted(const TimeEntry* row) const {
    return row->InUse() && row->competitor >= 0 && row->competitor < static_cast<int>(held_.size());
  }
  void Build() {
    built_ = true;
    const int count = Event().CompetitorCount();
    for (int i = 0; i < count; ++i)
      if (const int bib = CompetitorAt(i).bib; bib != 0) holders_[bib].push_back(i);
    held_.assign(static_cast<size_t>(count), 0);
    for (const TimeEntry* row = Times().head; row; row = row->next)
      if (Counted(row)) ++held_[static_cast<size_t>(row->competitor)];
  }

  bool built_ = false;
  std::unordered_map<int, std::vector<int>> holders_;
  std::vector<int> held_;
};

}  // namespace

int WriteTimeListFile(std::string_view competitionPath) {
  const std::string path = CompanionFilePath(competitionPath, ".klo");
  if (!Times().head) {
    std::remove(path.c_str());
    return -1;
  }
  std::string out;
  int lines = 0;
  char line[96];
  for (const TimeEntry* row = Times().head; row; row = row->next, ++lines) {
    if (row->HasTime()) {
      char time[kTimeTextSize];
      const bool thousandths = row->flags & kEntryThousandths;
      FormatTime(time, row->time, thousandths ? kPrecisionThousandths : kPrecisionHundredths);
      // A typed row has no source character; a zero byte would end the line for the
      // reader and lose the time, so it is written as a blank.
      snprintf(line, sizeof line, "%c %s;%d;%d;%d", row->source ? row->source : ' ', time, BibOf(row),
               row->Use() & 7, row->Assigned() ? 1 : 0);
    } else {
      snprintf(line, sizeof line, "              ;%d; ; ", BibOf(row));
    }
    AppendIdentity(line, sizeof line, row);
    out += line;
    out += "\r\n";
  }
  std::string error;
  if (!platform::WriteFileAtomic(path, out, &error)) {
    AppendLog("Virhe:", (path + " " + error).c_str());
    return -2;
  }
  return lines;
}

int ReadTimeListFile(std::string_view competitionPath, int* badLine, int* refused) {
  if (badLine) *badLine = 0;
  if (refused) *refused = 0;
  const std::string path = CompanionFilePath(competitionPath, ".klo");
  std::string data;
  std::string error;
  if (!platform::ReadWholeFile(path, &data, &error)) {
    std::error_code ignored;
    if (!std::filesystem::exists(platform::NativePath(path), ignored)) return 0;
    // There but not readable: none of its times are in the list, and that is told.
    AppendLog("Virhe:", (path + " " + error).c_str());
    if (badLine) *badLine = 1;
    return -2;
  }
  int rowsRead = 0;
  int lineNumber = 0;
  KeptRows kept;
  TimeListLoad load;
  BibChoice bibs;
  KloPieces pieces(data);
  for (std::string_view line; pieces.Next(&line);) {
    ++lineNumber;
    if (line.size() < static_cast<size_t>(kKloShortestLine)) continue;
    while (!line.empty() && static_cast<unsigned char>(line.back()) < 32) line.remove_suffix(1);
    if (!SoundKloLine(line)) {
      // Each line stands for one row by itself: a damaged one is refused and logged, and
      // the sound rows around it are read.
      AppendLog("Virhe:", (path + " rivi " + std::to_string(lineNumber)).c_str());
      if (badLine && *badLine == 0) *badLine = lineNumber;
      if (refused) ++*refused;
      continue;
    }
    const size_t semicolon = line.find(';');
    const bool hasFields = semicolon != std::string_view::npos;
    // Both parts as the text they are, ended by a zero byte for the number readers.
    char timeText[kKloLineLimit + 1];
    const std::string_view timePart = line.substr(2, hasFields ? semicolon - 2 : std::string_view::npos);
    timePart.copy(timeText, timePart.size());
    timeText[timePart.size()] = 0;
    char fieldPart[kKloLineLimit + 1] = {};
    if (hasFields) line.substr(semicolon + 1).copy(fieldPart, line.size() - semicolon - 1);

    char* fields[kMaxTimeFields] = {};
    int count = SplitTimeFields(timeText, fields, static_cast<int>(timePart.size()));
    // The fields after the time: bib, use, assigned and, from a newer writer, the
    // linked record's class and leg.
    const char* field[5] = {};
    int fieldCount = 0;
    for (const char* f = fieldPart; hasFields && fieldCount < 5;) {
      field[fieldCount++] = f;
      const char* next = std::strchr(f, ';');
      if (!next) break;
      f = next + 1;
    }
    int competitor = -1;
    int alternative = -1;
    if (hasFields) {
      const int bib = atoi(fieldPart);
      if (fieldCount == 5 && *field[3] >= '0' && *field[3] <= '9')
        competitor = bibs.Exact(bib, atoi(field[3]), atoi(field[4]));
      if (competitor < 0) competitor = bibs.Choose(bib, &alternative);
    }
    TimeEntry* row = nullptr;
    if (count >= 1) {
      const TimeValue time = CombineTimeFields(fields, &count);
      row = kept.Take(time, count == 1, line[0]);
      if (!row) row = load.TimedRow(time, count == 1);
    } else {
      if (!hasFields || competitor < 0) continue;
      row = load.FreeRow(rowsRead);
    }
    if (!row) return -1;
    ++rowsRead;
    if (!hasFields) continue;
    if (competitor >= 0) {
      bibs.Linked(row, competitor);
      row->competitor = static_cast<int16_t>(competitor);
      row->flags |= kEntryInUse;
    }
    row->source = line[0];
    row->flags |= kEntryCaptured;
    if (fieldCount >= 2) row->SetUse(atoi(field[1]) & 7);
    if (fieldCount >= 3 && (atoi(field[2]) & 1)) row->flags |= kEntryAssigned;
  }
  return 0;
}

}  // namespace tikora
