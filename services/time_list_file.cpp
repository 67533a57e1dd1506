// The ".klo" file: one line per row, "<source> <time>;<bib>;<use>;<assigned>", or 14
// blanks and ";<bib>; ; " for a row without a time.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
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

int BibOf(const TimeEntry* row) {
  const EventData& e = Event();
  if (row->competitor < 0 || row->competitor >= e.MaxCompetitors()) return 0;
  return e.competitorTable[static_cast<size_t>(row->competitor)].bib;
}

// Pieces as a reader with a 40-byte buffer gets them: up to the line feed or 39
// characters, cut at a zero byte.
std::vector<std::string> KloLines(std::string data) {
  std::string text;
  text.reserve(data.size());
  for (size_t i = 0; i < data.size(); ++i)
    if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) text += data[i];
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && end - pos < static_cast<size_t>(kKloLineLimit)) {
      if (text[end++] == '\n') break;
    }
    std::string piece = text.substr(pos, end - pos);
    const size_t zero = piece.find('\0');
    if (zero != std::string::npos) piece.resize(zero);
    lines.push_back(std::move(piece));
    pos = end;
  }
  return lines;
}

// A line as the writer makes it: a source character, a blank, a time of at most four
// fields (or blanks), and the fields after ';' of digits, blanks, '-' and ';'. Control
// bytes, letters in the time or fields, or too many time fields mean damage.
bool SoundKloLine(const std::string& line) {
  if (line.size() < 3) return false;
  if (static_cast<unsigned char>(line[0]) < 32) return false;
  const size_t semicolon = line.find(';');
  const std::string_view timeText = std::string_view(line).substr(2, semicolon == std::string::npos ? std::string::npos : semicolon - 2);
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
  for (char c : std::string_view(line).substr(semicolon + 1))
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
      snprintf(line, sizeof line, "%c %s;%d;%d;%d\r\n", row->source ? row->source : ' ', time,
               BibOf(row), row->Use() & 7, row->Assigned() ? 1 : 0);
    } else {
      snprintf(line, sizeof line, "              ;%d; ; \r\n", BibOf(row));
    }
    out += line;
  }
  std::string error;
  if (!platform::WriteFileAtomic(path, out, &error)) {
    AppendLog("Virhe:", (path + " " + error).c_str());
    return -2;
  }
  return lines;
}

int ReadTimeListFile(std::string_view competitionPath, int* badLine) {
  if (badLine) *badLine = 0;
  const std::string path = CompanionFilePath(competitionPath, ".klo");
  std::string data;
  if (!platform::ReadWholeFile(path, &data)) return 0;
  int rowsRead = 0;
  int lineNumber = 0;
  KeptRows kept;
  for (std::string& line : KloLines(std::move(data))) {
    ++lineNumber;
    if (line.size() < static_cast<size_t>(kKloShortestLine)) continue;
    while (!line.empty() && static_cast<unsigned char>(line.back()) < 32) line.pop_back();
    if (!SoundKloLine(line)) {
      // What follows a damaged line cannot be trusted either: the rows read so far stay,
      // the rest is refused and told, and the competition opens.
      AppendLog("Virhe:", (path + " rivi " + std::to_string(lineNumber)).c_str());
      if (badLine) *badLine = lineNumber;
      return -2;
    }
    const size_t semicolon = line.find(';');
    const bool hasFields = semicolon != std::string::npos;
    std::string timeText = line.substr(2, hasFields ? semicolon - 2 : std::string::npos);
    const std::string fieldPart = hasFields ? line.substr(semicolon + 1) : std::string();

    char* fields[kMaxTimeFields] = {};
    int count = SplitTimeFields(timeText.data(), fields, static_cast<int>(timeText.size()));
    int competitor = -1;
    int alternative = -1;
    if (hasFields) competitor = ChooseCompetitorByBib(atoi(fieldPart.c_str()), &alternative);
    TimeEntry* row = nullptr;
    if (count >= 1) {
      const TimeValue time = CombineTimeFields(fields, &count);
      row = kept.Take(time, count == 1, line[0]);
      if (!row) row = InsertNewTimeEntry(time, count == 1);
    } else {
      if (!hasFields || competitor < 0) continue;
      row = GetFreeTimeEntry(rowsRead);
    }
    if (!row) return -1;
    ++rowsRead;
    if (!hasFields) continue;
    if (competitor >= 0) {
      row->competitor = static_cast<int16_t>(competitor);
      row->flags |= kEntryInUse;
    }
    row->source = line[0];
    row->flags |= kEntryCaptured;
    size_t next = fieldPart.find(';');
    if (next != std::string::npos) {
      row->SetUse(atoi(fieldPart.c_str() + next + 1) & 7);
      next = fieldPart.find(';', next + 1);
      if (next != std::string::npos && (atoi(fieldPart.c_str() + next + 1) & 1))
        row->flags |= kEntryAssigned;
    }
  }
  return 0;
}

}  // namespace tikora
