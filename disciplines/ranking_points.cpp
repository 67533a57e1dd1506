/*
 * Turns race times into ranking points, and reads, finds and writes the lines that hold them.
 * WriteRankingPointRows takes referenceTime and comparisonValue from the shared RankingState, so
 * both must be set before it runs; ComputeReferenceTime and ComputeComparisonPoints return their
 * figures without storing them there. FindRankingRecord keeps the ranking file open in the same
 * state and searches it by licence, and ReadRankingRecord turns the line found into a record. Code
 * that replaces the file has to call CloseComparisonFile first.
 */
#include "disciplines/ranking_points.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/result_list_rows.h"
#include "services/bit_sets.h"

namespace tikora {

using namespace platform;

// The file is closed before the state is overwritten, or the open handle would be lost.
void RankingStateData::Reset() {
  if (file) fclose(file);
  *this = RankingStateData{};
}

RankingStateData& RankingState() {
  static RankingStateData state;
  return state;
}

const char* RankingSection() { return RankingState().mode == kMassRanking ? "Massaranki" : "Ranki"; }

namespace {

std::string Ini() { return WorkFilePath("Tikora.ini"); }

bool HasMembers(int cls) {
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) return true;
  return false;
}

std::string Trim(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  return std::string(text.substr(a, b - a));
}

int32_t LicenceNumber(const Competitor& c) { return LicenceValue(c); }

// Inserts into slots 1..23 before the first slot with strictly smaller points.
void InsertResult(RankingRecord* record, const RankingSlot& slot) {
  // With 80, 70 and 60 held, a new 70 goes behind the equal one and 60 moves on by a slot. In a
  // full record the last result falls out, and a new one that beats none of those held is dropped.
  auto& s = record->slots;
  for (size_t k = 1; k < s.size(); ++k) {
    if (s[k].points < slot.points) {
      for (size_t m = s.size() - 1; m > k; --m) s[m] = s[m - 1];
      s[k] = slot;
      return;
    }
  }
}

// "<ABC/72.50>" gives event ABC and 72.5 points. Without a slash the points are 0 and the event is
// the first seven characters at most.
RankingSlot ParsePair(const std::string& field) {
  RankingSlot slot;
  std::string text = field;
  if (!text.empty() && text.front() == '<') text.erase(0, 1);
  if (!text.empty() && text.back() == '>') text.pop_back();
  const size_t slash = text.find('/');
  slot.event = text.substr(0, std::min<size_t>(slash, 7));
  slot.points = slash == std::string::npos ? 0 : std::atof(text.c_str() + slash + 1);
  return slot;
}

// The licence of a ranking line ("R" or "r" and eight characters); -1 when unreadable.
long LineLicence(const std::string& line) { return std::strtol(line.c_str() + 1, nullptr, 10); }

// Reads an overlong line to its end but stores only kRankingBlock characters, so the walk in
// FindRankingRecord stays on line starts.
bool ReadLineAt(FILE* f, std::string* line) {
  line->clear();
  int c = 0;
  while ((c = fgetc(f)) != EOF && c != '\n') {
    if (line->size() < kRankingBlock) line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return c != EOF || !line->empty();
}

}  // namespace

std::string RankingFilePath(const char* section) {
  const std::string name = ProfileGetString(section, "Tiedosto", section, Ini());
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return name;
  return WorkFilePath(name);
}

// A base of 10 or more counts as loaded, so the first section asked for decides base and id until
// the state is reset or SortAndFeed sets them anew.
void LoadRankingBase(const char* section, const char* defaultId) {
  RankingStateData& s = RankingState();
  if (s.base >= 10.0) return;
  s.base = std::atof(ProfileGetString(section, "Pohja", "65.00", Ini()).c_str());
  s.id = ProfileGetString(section, "Tunnus", defaultId, Ini()).substr(0, 23);
}

// Two digits, or 'Y' for 2 and 'L' for 1, give the age: "NYL" is 21 and passes, "M16" is 16 and
// falls below the limit of 17.
bool IsRankingAgeClass(int cls) {
  const auto& code = ClassAt(cls).code;
  const char sex = code[0];
  if (sex != 'M' && sex != 'N') return false;
  int tens = 0, units = 0;
  if (std::isdigit(static_cast<unsigned char>(code[1]))) tens = code[1] - '0';
  else if (code[1] == 'Y') tens = 2;
  else return false;
  if (std::isdigit(static_cast<unsigned char>(code[2]))) units = code[2] - '0';
  else if (code[2] == 'L') units = 1;
  else return false;
  return tens * 10 + units >= 17;
}

// The class itself is marked and counted without any test, so the result is at least 1. Another
// class joins only if it has members, the same distance and technique, a ranking age and, unless
// `together` is set, the same first letter.
int BuildClassGroup(int cls, std::vector<uint8_t>* bitmap, bool together) {
  const ClassRecord& own = ClassAt(cls);
  // Made anew each time: the bitmap holds the group and nothing of an earlier one.
  bitmap->assign(static_cast<size_t>(std::max(Event().ClassCount(), cls) / 8 + 1), 0);
  int count = 1;
  for (int k = 1; k <= Event().ClassCount(); ++k) {
    if (k == cls) continue;
    const ClassRecord& other = ClassAt(k);
    bool joins = HasMembers(k) && (together || other.code[0] == own.code[0]) && other.distance == own.distance &&
                 std::toupper(static_cast<unsigned char>(other.technique)) ==
                     std::toupper(static_cast<unsigned char>(own.technique)) &&
                 IsRankingAgeClass(k);
    if (joins) SetBit(bitmap->data(), k);
    count += joins;
  }
  SetBit(bitmap->data(), cls);
  return count;
}

// Averages the first n accepted times, so the members are expected in result order. The loss is
// measured from the best time met so far: with a best of 3600 and a limit of 10, a time of 4000 is
// 11.1 % behind and left out. Returns 0 when no time is accepted.
TimeValue ComputeReferenceTime(Hwnd list, std::span<const uint16_t> members, int n, double lossLimitPercent,
                               bool requireLicence, bool includeOutside) {
  int64_t best = 999999999, sum = 0;
  int count = 0;
  if (list) ListBoxResetContent(list);
  const RankingStateData& s = RankingState();
  for (uint16_t m : members) {
    if (m == kEndOfOrder) break;
    const Competitor& c = CompetitorAt(m);
    // A result without a time (a placing fixed by hand, a class placed by points) is no
    // time to compare with.
    if (!HasResult(m) || c.totalTime < 1) continue;
    if (requireLicence && LicenceNumber(c) < 1) continue;
    if ((c.flags & kFlagOutsideCompetition) && !includeOutside) continue;
    best = std::min<int64_t>(best, c.totalTime);
    const double percent = static_cast<double>(c.totalTime - best) / static_cast<double>(best) * 100.0;
    if (percent > lossLimitPercent) continue;
    sum += c.totalTime;
    if (list) {
      char time[kTimeTextSize];
      FormatTime(time, c.totalTime, Clock().defaultPrecision);
      // These points use the reference time already in the state, not the mean being computed
      // here.
      const double points = c.totalTime > 0 ? static_cast<double>(s.referenceTime) / c.totalTime * s.comparisonValue : 0;
      ListBoxInsertString(list, -1,
                          std::string(time) + "\t" + FieldText(c.name) + "\t" + Format("%7.3f %% ", percent) + "\t" +
                              Format("%7.3f ", points));
    }
    if (++count >= n) break;
  }
  return count > 0 ? static_cast<TimeValue>(sum / count) : 0;
}

// withResult counts those with a time, licence or not; the return value counts those whose base
// value in slot 0 is above the base. Only a file that cannot be opened gives -1, and other failed
// lookups count as not ranked.
int CountRankedParticipants(int* withResult, std::span<const uint16_t> members, const char* section) {
  LoadRankingBase(section, "2008");
  int found = 0;
  *withResult = 0;
  RankingRecord record;
  for (uint16_t m : members) {
    if (m == kEndOfOrder) break;
    const Competitor& c = CompetitorAt(m);
    if ((c.flags & kFlagOutOfResults) || c.totalTime < 1) continue;
    ++*withResult;
    const int32_t licence = LicenceNumber(c);
    if (licence < 1) continue;
    const int r = FindRankingRecord(static_cast<uint32_t>(licence), &record, section);
    if (r == -1) return -1;
    if (r == 0 && record.slots[0].points > RankingState().base) ++found;
  }
  return found;
}

// Averages the slot 0 values of the n best-ranked members with a result. If fewer are found, the
// sum is divided by the number used: with n = 3 and only 90 and 80, the result is 85. The mean is
// raised to the base if it is lower, and a negative return means an error.
double ComputeComparisonPoints(Hwnd list, std::span<const uint16_t> members, int* withResult, int* used,
                               bool includeOutside) {
  LoadRankingBase("Ranki", "2004");
  const int n = ProfileGetInt("Ranki", "Pisteet", 3, Ini());
  if (n < 1 || n > 9) {
    MessageBox(PrintState().owner, "V\xe4\xe4r\xe4 pisteet-m\xe4\xe4r\xe4, sallittu v\xe4li 1--9", "Virhe", MB_OK);
    return -2.0;
  }
  struct Entry {
    int competitor = -1;
    double points = 0;
  };
  std::array<Entry, 10> table{};
  int found = 0;
  *withResult = 0;
  *used = 0;
  RankingRecord record;
  for (uint16_t m : members) {
    if (m == kEndOfOrder) break;
    Competitor& c = CompetitorAt(m);
    // Clears the mark of an earlier run before any test; the members whose values enter the mean
    // get it back below.
    c.flags &= ~kFlagComparisonUsed;
    if (!HasResult(m)) continue;
    ++*withResult;
    const int32_t licence = LicenceNumber(c);
    if (licence <= 0) continue;
    const int r = FindRankingRecord(static_cast<uint32_t>(licence), &record, "Ranki");
    if (r == -1) {
      MessageBox(PrintState().owner, RankingFilePath("Ranki"), "Tiedostoa ei ole", MB_OK);
      return -1.0;
    }
    if ((c.flags & kFlagOutsideCompetition) && !includeOutside) continue;
    if (r != 0) continue;
    ++found;
    const double points = record.slots[0].points;
    // Keeps the table in falling order, each insertion pushing the last of the n entries out.
    // Equal points leave the earlier member ahead. Entries start at 0, so a record without
    // positive points in slot 0 does not get in.
    for (int k = 0; k < n; ++k) {
      if (table[static_cast<size_t>(k)].points < points) {
        for (int j = n - 1; j > k; --j) table[static_cast<size_t>(j)] = table[static_cast<size_t>(j - 1)];
        table[static_cast<size_t>(k)] = Entry{m, points};
        break;
      }
    }
  }
  double sum = 0;
  if (list) ListBoxResetContent(list);
  for (int k = 0; k < n; ++k) {
    const Entry& e = table[static_cast<size_t>(k)];
    if (e.competitor < 0) continue;
    Competitor& c = CompetitorAt(e.competitor);
    if (list) ListBoxInsertString(list, -1, Format(" %7.2f ", e.points) + Format(" %d. ", c.rank) + FieldText(c.name));
    c.flags |= kFlagComparisonUsed;
    ++*used;
    sum += e.points;
  }
  const double base = RankingState().base;
  double value = base;
  if (*used == n) value = sum / n;
  else if (found > 0 && *used > 0) value = sum / *used;
  return std::max(value, base);
}

void CloseComparisonFile() {
  RankingStateData& s = RankingState();
  if (s.file) fclose(s.file);
  s.file = nullptr;
  s.filePath.clear();
}

namespace {

// One probe: the first whole line of block b. False at the end of the file.
bool ProbeBlock(FILE* f, long b, std::string* line) {
  if (fseek(f, b * kRankingBlock, SEEK_SET) != 0) return false;
  if (b > 0) {
    // The rest of a line cut by the block start is skipped, if a line starts near.
    char head[256];
    // The text up to the first newline is skipped even when a line starts exactly at the block.
    // That line is not lost: the walk in FindRankingRecord runs on past block ends and reaches it
    // from the block before.
    const size_t got = fread(head, 1, sizeof head, f);
    const void* newline = std::memchr(head, '\n', got);
    const long skip = newline ? static_cast<long>(static_cast<const char*>(newline) - head) + 1 : 0;
    if (fseek(f, b * kRankingBlock + skip, SEEK_SET) != 0) return false;
  }
  return ReadLineAt(f, line);
}

}  // namespace

// Bisects by blocks and then walks line by line, so the file must be in rising licence order, as
// UpdateRankingFile writes it. Returns 0 when found, 1 to 3 when the search ends without the
// licence, -1 when the file cannot be opened, -4 on a read error and -5 when a probe meets a
// malformed line.
int FindRankingRecord(uint32_t licence, RankingRecord* record, const char* section) {
  RankingStateData& s = RankingState();
  const std::string path = RankingFilePath(section);
  if (s.file && s.filePath != path) CloseComparisonFile();
  if (!s.file) {
    s.file = fopen(path.c_str(), "rb");
    if (!s.file) return -1;
    s.filePath = path;
    fseek(s.file, 0, SEEK_END);
    s.blocks = ftell(s.file) / kRankingBlock + 1;
  }
  FILE* f = s.file;
  std::string line;
  // With 11 blocks the search starts at 5 in the range 0 to 10. If block 5 starts too low, 7 is
  // next; if that is too high, 6; if that is too low, the midpoint is 6 again, and a repeated
  // midpoint starts the walk.
  long b = s.blocks / 2;
  long lo = 0, hi = 2 * b;
  long previous = -1;
  bool found = false;
  // Each probe halves the range: a bound on probes keeps a damaged file from looping.
  for (int probes = 0; probes < 64 && !found; ++probes) {
    if (b != previous) {
      previous = b;
      if (!ProbeBlock(f, b, &line)) {
        hi = b;  // beyond the last line: look lower
        b = (lo + hi) / 2;
        continue;
      }
      if (line.size() < 15 || line[0] != 'R') {
        CloseComparisonFile();
        return -5;
      }
      if (line.size() >= 30) {
        const long have = LineLicence(line);
        if (have == static_cast<long>(licence)) {
          found = true;
          break;
        }
        if (have < static_cast<long>(licence)) lo = b;
        else hi = b;
      } else {
        lo = b;  // a short line is not compared; the walk below reads on from lower down
      }
      b = (lo + hi) / 2;
      continue;
    }
    // The range is one block: read on line by line from its start.
    if (!ProbeBlock(f, lo, &line)) return 1;
    for (;;) {
      if (line.size() < 15 || (line[0] != 'R')) return 2;
      const long have = LineLicence(line);
      if (have == static_cast<long>(licence)) {
        found = true;
        break;
      }
      // In rising order a higher licence proves that the one sought is not in the file.
      if (have > static_cast<long>(licence)) return 3;
      if (!ReadLineAt(f, &line)) return 1;
    }
  }
  if (!found) return 3;
  if (ferror(f)) {
    CloseComparisonFile();
    return -4;
  }
  ReadRankingRecord(line, record, section);
  return 0;
}

// Reads two layouts: an 'R' line has the year of birth after the group and the base value as its
// first pair, while an 'r' row has neither. The record is cleared first, so a line with fewer than
// five fields leaves nothing of an earlier athlete in it. Otherwise returns the number of pairs
// read.
int ReadRankingRecord(std::string_view text, RankingRecord* record, const char* section) {
  *record = RankingRecord{};
  std::string line(text.substr(0, std::min<size_t>(text.size(), kRankingBlock)));
  std::vector<std::string> fields;
  size_t at = 0;
  // Thirty fields hold a full ranking line: five leading fields, 24 pairs and the empty field
  // after the last ';'.
  while (fields.size() < 30 && at <= line.size()) {
    size_t end = line.find(';', at);
    if (end == std::string::npos) end = line.size();
    fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (fields.size() < 5) return -static_cast<int>(fields.size());
  const bool own = !fields[0].empty() && fields[0][0] == 'R';
  record->licence = static_cast<uint32_t>(std::strtoul(fields[0].c_str() + 1, nullptr, 10));
  record->group = Trim(fields[1]).substr(0, 6);
  size_t f = 2;
  if (own) record->yearOfBirth = static_cast<uint32_t>(std::strtoul(fields[f++].c_str(), nullptr, 10));
  std::string name = Trim(fields[f++]);
  if (!name.empty() && name[0] == '*') name.erase(0, 1);
  record->name = name.substr(0, 32);
  // A field that starts with '<' is already the first pair, so a row without a club leaves it for
  // the next step. An empty club field is stepped over.
  if (f < fields.size() && !Trim(fields[f]).empty() && Trim(fields[f])[0] != '<') record->club = Trim(fields[f++]).substr(0, 36);
  else if (f < fields.size() && Trim(fields[f]).empty()) ++f;
  int pairs = 0;
  if (f < fields.size() && fields[f].find('/') != std::string::npos) {
    const RankingSlot first = ParsePair(Trim(fields[f++]));
    if (own) {
      record->slots[0] = first;
    } else {
      // An 'r' row carries no base value, so slot 0 gets the section's base and id, and the row's
      // result goes to slot 1.
      LoadRankingBase(section, "2006");
      record->slots[0] = RankingSlot{RankingState().base, RankingState().id.substr(0, 7)};
      record->slots[1] = first;
    }
    ++pairs;
  }
  for (int k = 0; k < kRankingSlots - 1 && f < fields.size(); ++k, ++f) {
    const std::string field = Trim(fields[f]);
    if (field.find('/') == std::string::npos) break;
    InsertResult(record, ParsePair(field));
    ++pairs;
  }
  return pairs;
}

// Returns the length of the row, -1 for points below 10, -2 for an empty licence and 0 for a
// licence text that gives no positive number; noLicenceCheck waives the last two.
int FormatRnkRow(int competitor, double points, std::string* row, bool noLicenceCheck) {
  row->clear();
  if (!(points >= 10.0)) return -1;  // below the limit, or no figure at all
  const Competitor& c = CompetitorAt(competitor);
  const std::string licenceText = Trim(std::string_view(c.licence.data(), c.licence.size()));
  if (licenceText.empty() && !noLicenceCheck) return -2;
  const long licence = std::strtol(licenceText.c_str(), nullptr, 10);
  if (licence < 1 && !noLicenceCheck) return 0;
  // Mass ranking writes athletes without a licence too, with the field blank.
  const std::string licenceField = licence >= 1 ? Format("%8ld", licence) : std::string(8, ' ');
  const auto& code = ClassAt(c.classIndex).code;
  // Letters D and H are written as N and M, so class "D21" goes out as "N21"; a letter outside
  // these four becomes '?'.
  const char sex = (code[0] == 'D' || code[0] == 'N') ? 'N' : ((code[0] == 'H' || code[0] == 'M') ? 'M' : '?');
  std::string club(c.club.data(), c.club.size());
  const char* unknown = "* Seura Tuntematon";
  if (club.compare(0, 18, unknown) == 0) club = club.substr(18);
  const std::string header(Event().Header().code.data(), Event().Header().code.size());
  *row = "r" + licenceField + Format(";%c%c%c;", sex, code[1], code[2]) + Trim(std::string_view(c.name.data(), 32)) + ";" +
         Trim(club) + ";<" + Trim(header) + Format("/%.2f>;\n", points);
  return static_cast<int>(row->size());
}

// A null file counts as success, so points can be listed without being written. After a failed
// write the caller's handle is closed and set to null, so it must not be closed again.
bool AppendRnkRow(Hwnd dialog, FILE** file, const std::string& row) {
  if (!*file || fwrite(row.data(), 1, row.size(), *file) == row.size()) return true;
  fclose(*file);
  *file = nullptr;
  MessageBox(dialog, row, "Kirjoitusvirhe", MB_OK | MB_ICONSTOP);
  return false;
}

int WriteRankingPointRows(Hwnd dialog, FILE** file, std::span<const uint16_t> members, bool requireLicence,
                          bool includeOutside) {
  const RankingStateData& s = RankingState();
  int number = 0;
  for (uint16_t m : members) {
    if (m == kEndOfOrder) break;
    // Points are the reference time over the competitor's own: without a time, none.
    if (!HasResult(m) || CompetitorAt(m).totalTime < 1) continue;
    Competitor& c = CompetitorAt(m);
    // Counted before the licence test, so a competitor passed over for lacking a licence leaves a
    // gap in the numbers.
    ++number;
    double points = 0;
    if ((c.flags & kFlagOutsideCompetition) && !includeOutside) {
      points = 0;
    } else if (requireLicence && LicenceNumber(c) < 1) {
      continue;
    } else if (s.referenceTime < 1) {
      points = 0;  // no time to compare with: no ranking points, the points held stay
    } else {
      // With a reference time of 3600 and a comparison value of 80, a time of 4000 gives 72 points
      // and a time of 3000 gives 96.
      points = static_cast<double>(s.referenceTime) / c.totalTime * s.comparisonValue;
    }
    std::string row;
    const int length = FormatRnkRow(m, points, &row, false);
    // The competitor's points change only when a row was made; below the limit or without a
    // licence the earlier points stay. A failed write ends the listing at once.
    if (length > 0) {
      c.points = static_cast<float>(points);
      if (!AppendRnkRow(dialog, file, row)) return -1;
    }
    if (length >= 0) {
      PrintResultListRow(-1, 30, m, c.totalTime, number);
    } else {
      const std::string check = FieldText(c.licence) + " " + FieldText(ClassAt(c.classIndex).code) + " " +
                                FieldText(c.name) + " " + FieldText(c.club) +
                                (length == -1 ? " < Raja" : " Ei lnroa");
      OutputListText(-1, check);
    }
  }
  PrintResultListRow(-1, 30, -1, s.referenceTime, 0);
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintRow, "");
  return 0;
}

}  // namespace tikora
