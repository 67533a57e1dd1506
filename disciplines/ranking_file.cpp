/*
 * Merges the point rows of competitions into a ranking file with one line per licence, and makes
 * sorted lists and averages from that file. Each job has two halves around the external sort:
 * lines go in as fixed-length records until a null record ends the input, and the sorted records
 * are then read back. The sort keys name fixed columns, so they and the formatting functions have
 * to change together. Line parsing, the base value and the open ranking file come from
 * ranking_points and its shared state.
 */
#include "disciplines/ranking_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/external_sort.h"
#include "core/work_folder.h"
#include "services/file_dialog.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "registration/licence_db.h"
#include "results/list_dialog_support.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/print_layer.h"

namespace tikora {

using namespace platform;

namespace {

std::string Ini() { return WorkFilePath("Tikora.ini"); }

std::string InWorkFolder(const std::string& name) {
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return name;
  return WorkFilePath(name);
}

void Box(Hwnd owner, const std::string& text, const char* caption) { MessageBox(owner, text, caption, MB_OK); }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

// Cuts spaces and control characters, NUL padding included, from both ends. Without the unsigned
// cast, bytes from 0x80 up could be negative and count as blanks.
std::string Trim(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  return std::string(text.substr(a, b - a));
}

// Takes at most `most` fields and drops the rest of the line. "a;;b;" gives "a", "" and "b": empty
// fields inside the row keep their place, because the callers go by position.
std::vector<std::string> Split(const std::string& line, size_t most) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() < most) {
    const size_t end = line.find(';', at);
    fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // The ';' that ends a row leaves no field behind it.
  if (fields.size() > 1 && fields.back().empty()) fields.pop_back();
  return fields;
}

void CheckRow(uint32_t licence, const std::string& group, const std::string& name, const std::string& club,
              const std::string& text) {
  OutputListText(-1, Format("%8u ", licence) + group + " " + name + " " + club + " " + text);
}

// Blanks fill a short code, "M2" becoming "M2 ", because the sort keys and the readers of the
// record expect the value at a fixed column after it.
std::string Group3(const std::string& group) {
  std::string g = group.substr(0, std::min<size_t>(group.size(), 3));
  g.resize(3, ' ');
  return g;
}

// The group code to its list group's lead code, from the keys "1".."20".
struct GroupMap {
  // ParseRankingClassCodes compares this with the section asked for and reloads on a difference,
  // so an emptied map is filled by the next lookup.
  std::string section;
  std::vector<std::pair<std::string, std::string>> pairs;
};
GroupMap& Groups() {
  static GroupMap map;
  return map;
}

// A key holding "M21;M20;M35" gives the pairs (M21, M21), (M20, M21) and (M35, M21): the first
// code of three characters leads its key. Codes of another length are skipped and cannot lead.
void LoadGroups(const char* section) {
  GroupMap& g = Groups();
  g.section = section;
  g.pairs.clear();
  bool told = false;
  for (int k = 1; k <= 20; ++k) {
    const std::string value = ProfileGetString(section, std::to_string(k), "", Ini());
    std::string lead;
    for (const std::string& piece : Split(value, 40)) {
      const std::string code = Trim(piece);
      if (code.size() != 3) continue;
      if (lead.empty()) lead = code;
      if (g.pairs.size() >= 30) {
        if (!told) Box(PrintState().owner, "Liian paljon sarjatunnuksia", "Pienenn\xe4");
        told = true;
        continue;
      }
      g.pairs.emplace_back(code, lead);
    }
  }
}

std::string SortFolder() { return WorkFolder(); }

}  // namespace

// A text longer than `length` is cut without a sign to the caller. One that fills the record has
// no terminator, which is why SortRecordText measures with a bounded strnlen.
bool PutSortText(std::string_view text, size_t length) {
  std::vector<char> record(length, '\0');
  std::memcpy(record.data(), text.data(), std::min(text.size(), length));
  return SortPutRecord(record.data()) == 0;
}

std::string SortRecordText(const uint8_t* record, size_t length) {
  const char* p = reinterpret_cast<const char*>(record);
  return std::string(p, strnlen(p, length));
}

// Characters past the limit are read but not stored, so the next call starts at the next line and
// not in the middle of this one. A blank line returns true with empty text, so callers test the
// length themselves.
bool ReadRankingTextLine(FILE* f, std::string* line) {
  line->clear();
  int c = 0;
  while ((c = fgetc(f)) != EOF && c != '\n')
    if (line->size() < 512) line->push_back(static_cast<char>(c));
  while (!line->empty() && static_cast<unsigned char>(line->back()) < ' ') line->pop_back();
  return c != EOF || !line->empty();
}

// Without penalties all factors are 1.0, so the callers multiply in both cases. With the defaults,
// a competitor two results short gets 0.960.
RankingFactors LoadRankingFactors(const char* section, bool penalise) {
  static const char* defaults[] = {"0.980", "0.960", "0.940", "0.920", "0.900"};
  RankingFactors f{1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  if (!penalise) return f;
  for (int k = 1; k <= 5; ++k)
    f[static_cast<size_t>(k)] =
        std::atof(ProfileGetString(section, "Puuttuu_" + std::to_string(k), defaults[k - 1], Ini()).c_str());
  return f;
}

// Expects licence, group, name, club and "<event/points>" in that order; with four fields there is
// no club and the record's own is used. A group, name or club that differs is listed, but the
// record keeps its old one.
int MergeRnkRowIntoRecord(std::string_view text, RankingRecord* record, bool isNew) {
  std::string row(text.substr(0, std::min<size_t>(text.size(), 512)));
  while (!row.empty() && static_cast<unsigned char>(row.back()) < ' ') row.pop_back();
  const std::vector<std::string> fields = Split(row, 35);
  if (fields.size() < 4) return -static_cast<int>(fields.size());
  const std::string last = Trim(fields.back());
  // For "<ABC/72.50>" the slash is at index 4, so the event is the three characters after '<', and
  // atof stops at '>' with 72.5. The test for '<' also puts the slash at 1 or later, which keeps
  // slash - 1 from wrapping.
  if (last.empty() || last[0] != '<' || last.find('/') == std::string::npos) return -100;
  const size_t slash = last.find('/');
  const std::string event = last.substr(1, std::min<size_t>(slash - 1, 7));
  const double points = std::atof(last.c_str() + slash + 1);
  const std::string group = Trim(fields[1]), name = Trim(fields[2]);
  const std::string club = fields.size() > 4 ? Trim(fields[3]) : record->club;
  const bool differs = !SameText(group, record->group) || !SameText(name, record->name) ||
                       (fields.size() > 4 && !SameText(club, record->club));
  if (differs || isNew) {
    if (!isNew) CheckRow(record->licence, record->group, record->name, record->club, "DOR-kanta");
    CheckRow(record->licence, group, name, club, event);
    OutputListText(-1, "");
  }
  auto& s = record->slots;
  // Merging the same event again replaces its points, even with lower ones, and takes no second
  // slot.
  for (auto& slot : s) {
    if (SameText(Trim(slot.event), event)) {
      slot.points = points;
      return 1;
    }
  }
  int chosen = -1;
  // Finds the lowest result below the new one, starting after the base value in slot 0. With 80,
  // 70, 60 and then free slots, a new 65 first picks 60, then the free slot, whose 0 is lower
  // still, and the loop stops there. So a held result is lost only when no slot is free, and equal
  // points replace nothing.
  for (int k = 1; k < kRankingSlots; ++k) {
    const RankingSlot& slot = s[static_cast<size_t>(k)];
    if (slot.points < points && (chosen < 0 || slot.points < s[static_cast<size_t>(chosen)].points)) chosen = k;
    if (slot.points < 0.001) break;
  }
  if (chosen < 0) return kRankingSlots;
  s[static_cast<size_t>(chosen)] = RankingSlot{points, event};
  int filled = 0;
  while (filled < kRankingSlots && s[static_cast<size_t>(filled)].points >= 0.001) ++filled;
  return filled;
}

// Also changes the record: the slots from 1 on are left in falling order of points, while slot 0
// keeps its place. The licence is padded to eight characters and fills columns 2 to 9, where the
// sort key of UpdateRankingFile looks for it. Results of 1.0 or less are left out.
int FormatRankingRecord(std::string* line, RankingRecord* record) {
  line->clear();
  if (record->licence == 0) return -1;
  auto& s = record->slots;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 1; i < s.size() && !swapped; ++i)
      for (size_t j = i + 1; j < s.size(); ++j)
        if (s[j].points > s[i].points) {
          std::swap(s[i], s[j]);
          swapped = true;
          break;
        }
  }
  *line = Format("R%8u;", record->licence) + record->group + ";" + Format("%4u;", record->yearOfBirth) + record->name +
          ";" + record->club + ";" + Format("<%s/%.3f>;", s[0].event.c_str(), s[0].points);
  int written = 1;
  for (size_t k = 1; k < s.size() && s[k].points > 1.0; ++k, ++written)
    *line += Format("<%s/%.3f>;", s[k].event.c_str(), s[k].points);
  *line += "\n";
  return written;
}

// Takes the first five results in slot order, which are the five best because ReadRankingRecord
// inserts those of a ranking line by points. With baseList the base value in slot 0 is the list
// value and the results play no part.
int ComputeRankingValue(std::string* out, RankingRecord* record, const RankingFactors& factors, double base,
                        bool baseList) {
  double value = 0;
  if (baseList) {
    if (!(record->slots[0].points > base)) return -1;
    value = record->slots[0].points;
  } else {
    double sum5 = 0, sum4 = 0;
    int count = 0;
    for (size_t k = 1; k < record->slots.size() && count < 5; ++k) {
      const double p = record->slots[k].points;
      if (p <= 0.001) continue;
      sum5 += p;
      if (count < 4) sum4 += p;
      ++count;
    }
    if (count == 0) return -2;
    // Results 80, 70 and 60 average 70, and two are lacking, so 0.96 gives 67.20. The next line
    // lets the four best win over a weak fifth: 90, 90, 90, 90 and 50 average 82, but 0.98 * 360 /
    // 4 is 88.20.
    value = sum5 / count * factors[static_cast<size_t>(5 - count)];
    value = std::max(value, factors[1] * sum4 / 4);
  }
  // The record reads "M21;  67.20;R...": group at offset 0, value at 4, ranking line from 12. For
  // licence 0 the line is empty, and the list readers skip a record of only 12 characters.
  std::string line;
  FormatRankingRecord(&line, record);
  *out = Group3(record->group) + ";" + Format("%7.2f;", value) + line;
  return static_cast<int>(out->size());
}

// Averages the results found in slots 1 to n and lowers the mean by the number lacking. With n = 3
// and results 80 and 70 one is lacking: 0.98 * 150 / 2 = 73.50.
int ComputeAverageValue(std::string* out, RankingRecord* record, int n, const RankingFactors& factors) {
  if (record->licence == 0) return -1;
  double sum = 0;
  int count = 0;
  for (int k = 1; k <= n && k < kRankingSlots; ++k) {
    const double p = record->slots[static_cast<size_t>(k)].points;
    if (p <= 0.001) continue;
    sum += p;
    ++count;
  }
  if (count == 0) return -2;
  // More missing results than the table has factors: the last factor.
  const int missing = std::min(n - count, 5);
  const double value = factors[static_cast<size_t>(std::max(missing, 0))] * sum / count;
  std::string line;
  FormatRankingRecord(&line, record);
  *out = Group3(record->group) + ";" + Format("%7.2f;", value) + line;
  return static_cast<int>(out->size());
}

// Only the first three characters of groupCode count, so SortAndFeed can pass a whole sort record.
// Without a match `lead` is left untouched.
int ParseRankingClassCodes(std::string* lead, std::string_view groupCode, const char* section) {
  if (Groups().section != section) LoadGroups(section);
  const std::string code(groupCode.substr(0, std::min<size_t>(groupCode.size(), 3)));
  for (const auto& [member, head] : Groups().pairs)
    if (SameText(member, code)) {
      *lead = head;
      return 3;
    }
  return 0;
}

std::string FormatRankingAverageRow(const RankingRecord& r) {
  std::string row = Format("%8u;", r.licence) + r.group + ";" + Format("%4u;", r.yearOfBirth) + r.name + ";" + r.club + ";";
  for (const RankingSlot& s : r.slots)
    if (s.points > 0.001) row += Format("%s;%.3f;", s.event.c_str(), s.points);
  return row + "\n";
}

namespace {

// Feeds the sort for both kinds of list and leaves it ready for reading. A line that cannot be
// used is skipped without ending the run, so the count returned can be 0.
int SortAndFeed(Hwnd dialog, const char* section, int keyLength, bool averages, bool showStatus) {
  CloseComparisonFile();
  // Emptying the map makes the first group lookup read the keys again, so changes in the ini file
  // show in the next list.
  Groups() = GroupMap{};
  const std::string ini = Ini();
  const bool penalise = !averages || ProfileGetInt(section, "sakotus", 0, ini) != 0;
  const RankingFactors factors = LoadRankingFactors(section, penalise);
  const bool baseList = !averages && ProfileGetInt(section, "peruslista", 0, ini) != 0;
  RankingStateData& s = RankingState();
  // The id and base must be set before a line is parsed: LoadRankingBase keeps a base of 10 or
  // more, so values from another section would otherwise stay in use.
  s.id = ProfileGetString(section, "Tunnus", "2006", ini).substr(0, 23);
  s.base = std::atof(ProfileGetString(section, "Pohja", "65.00", ini).c_str());
  const bool showSkipped = ProfileGetInt(section, "ListaaOhi", 0, ini) != 0;
  const int n = ProfileGetInt(section, "keskiarvo", 3, ini);
  if (averages)
    Box(dialog, Format("keskiarvoon %d kisaa, sakot 1=%5.2f, 2=%5.2f", n, factors[1], factors[2]), section);
  const std::string path = InWorkFolder(ProfileGetString(section, "Tiedosto", "NOFILE", ini));
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    Box(dialog, path, "Tiedostoa ei ole");
    return -1;
  }
  // The request holds only a pointer to this text, and the records are read after the function has
  // returned, so the string is static.
  static std::string folder;
  folder = SortFolder();
  SortRequest request;
  request.folder = folder.c_str();
  request.recordLength = kRankingSortRecord;
  // Positions count from 1: in "M21;  67.20;" a key length of 3 puts the group at 1 to 3 and the
  // value at 5 to 11, highest first. "%7.2f" aligns the value to the right, so text order is also
  // number order.
  request.keys[0] = SortKey{1, static_cast<uint32_t>(averages ? 1 : keyLength), 'A'};
  request.keys[1] = SortKey{averages ? 5u : static_cast<uint32_t>(keyLength + 2), 7, 'D'};
  if (SortInit(&request) != 0) {
    fclose(f);
    Box(dialog, "SortInit", "Lajittelu t\xf6kkii");
    return -1;
  }
  int lines = 0, sorted = 0, most = 0;
  std::string line;
  while (ReadRankingTextLine(f, &line)) {
    if (line.size() < 3) continue;
    ++lines;
    RankingRecord record;
    ReadRankingRecord(line, &record, section);
    int filled = 0;
    while (filled < kRankingSlots && record.slots[static_cast<size_t>(filled)].points > 0.001) ++filled;
    most = std::max(most, filled);
    std::string out;
    int length = averages ? ComputeAverageValue(&out, &record, n, factors)
                          : ComputeRankingValue(&out, &record, factors, s.base, baseList);
    if (length > kRankingSortRecord) length = -3;
    if (length < 0) {
      if (showSkipped) Box(dialog, line, "Ohitettu tietue");
      continue;
    }
    if (!averages) {
      std::string lead;
      if (ParseRankingClassCodes(&lead, out, section) != 3) {
        Box(dialog, record.group, "Sarjatunnus puuttuu");
        continue;
      }
      // Only the sort column takes the lead code, which brings the member groups into one list;
      // the ranking line behind it keeps the competitor's own group.
      out.replace(0, 3, lead);
    }
    if (!PutSortText(out, kRankingSortRecord)) {
      Box(dialog, out, "Lajittelu t\xf6kkii");
      continue;
    }
    ++sorted;
  }
  fclose(f);
  SortPutRecord(nullptr);
  if (showStatus)
    Box(dialog,
        Format("Ranking-tietoja oli %d kpl, lajitteluun %d kpl. Suurin kisam\xe4\xe4r\xe4 oli %d kisaa.", lines, sorted,
               most),
        "Tilanne");
  return sorted;
}

// A code that is not in the class table gets a made-up name: "M21" becomes "Miehet 21" and "N20"
// becomes "Naiset 20".
std::string ClassNameOfGroup(const std::string& code) {
  const int cls = FindClassByCode(code);
  if (cls >= 1) return FieldText(ClassAt(cls).name);
  std::string name = code.empty() ? std::string() : (code[0] == 'N' ? "Naiset " : (code[0] == 'M' ? "Miehet " : ""));
  return name + (code.size() > 1 ? code.substr(1) : std::string());
}

}  // namespace

int BuildRankingList(Hwnd dialog, const char* section, int keyLength, bool showStatus) {
  return SortAndFeed(dialog, section, keyLength, false, showStatus);
}

int BuildAverageList(Hwnd dialog, const char* section, bool showStatus) {
  return SortAndFeed(dialog, section, 1, true, showStatus);
}

std::string NextRankingListRecord() {
  const uint8_t* record = SortGetRecord();
  return record ? SortRecordText(record, kRankingSortRecord) : std::string();
}

int PrintRankingLists(Hwnd window) {
  const char* section = RankingSection();
  if (BuildRankingList(window, section, 3, true) < 1) return 0;
  std::string previousGroup, previousValue;
  int running = 0, rank = 0, printed = 0;
  PrintStateData& ps = PrintState();
  for (std::string record = NextRankingListRecord(); !record.empty(); record = NextRankingListRecord()) {
    if (record.size() < 13) continue;
    RankingRecord r;
    ReadRankingRecord(record.substr(12), &r, section);
    const std::string group = record.substr(0, 3);
    const std::string value = record.substr(4, 7);
    if (printed == 0 || !SameText(group, previousGroup)) {
      if (printed > 0) EndPrintPage(0);
      PrintResultListHeader(-1, 30);
      const std::string name = ClassNameOfGroup(Trim(group));
      ListLine heading;
      heading.Put(5, Trim(group) + " " + name);
      OutputListLine(-1, heading);
      ListLine rule;
      rule.Put(5, std::string(Trim(group).size(), '=') + " " + std::string(name.size(), '='));
      OutputListLine(-1, rule);
      OutputListText(-1, "");
      running = 0;
      // Clearing the value gives the first of a new group rank 1, even when its value equals the
      // last one of the group before.
      previousValue.clear();
      previousGroup = group;
    }
    ++running;
    // Values 80.00, 75.00, 75.00 and 70.00 get ranks 1, 2, 2 and 4. The texts are compared, so
    // values equal to two decimals share a rank.
    if (value != previousValue) rank = running;
    previousValue = value;
    // A competitor takes two lines, and the page is changed early enough to keep them together.
    if (ps.printLineNo != kNoPageOpen && ps.printLineNo + 2 >= ps.pageLines) PrintResultListHeader(-1, 30);
    ListLine first;
    first.Put(0, Format("%3d.", rank));
    first.Put(5, r.name);
    first.Put(30, r.club);
    first.Put(59, value);
    first.Put(69, Format("%8u", r.licence));
    OutputListLine(-1, first);
    std::string second = Format("  (%u) ", r.yearOfBirth);
    for (size_t k = 1; k <= 6 && k < r.slots.size() && r.slots[k].points > 0.001; ++k) {
      std::string item = Format(" %s/%.2f; ", Trim(r.slots[k].event).c_str(), r.slots[k].points);
      second += Trim(item).insert(0, " ");
    }
    OutputListText(-1, second);
    ++printed;
  }
  // The loop also ends on an empty record, so one more read tells whether records were left
  // behind.
  if (SortGetRecord()) Box(window, "Liikaa tietueita", "Lajittelussa virhe");
  EndListPrintJob();
  return printed;
}

int WriteRankingAverages(Hwnd window) {
  const char* section = RankingSection();
  if (BuildAverageList(window, section, false) < 1) return 0;
  const std::string path = InWorkFolder(ProfileGetString(section, "kafile", "keskiarvo.csv", Ini()));
  AtomicFileWriter out;
  if (!out.Open(path)) {
    Box(window, path, "Tiedoston teko ei onnaa");
    while (SortGetRecord()) {
    }
    return -1;
  }
  int written = 0;
  for (std::string record = NextRankingListRecord(); !record.empty(); record = NextRankingListRecord()) {
    if (record.size() < 13) continue;
    RankingRecord r;
    ReadRankingRecord(record.substr(12), &r, section);
    // The group and value columns are kept, and the ranking line behind them is replaced by its
    // plain column form.
    out.Write(record.substr(0, 12) + FormatRankingAverageRow(r));
    ++written;
  }
  if (!out.Commit()) {
    Box(window, path, "Tiedoston teko ei onnaa");
    return -1;
  }
  Box(window, Format("%d keskiarvotietoa", written), path.c_str());
  return written;
}

// Sorts the rows of the chosen competitions together with the old ranking file, so that one pass
// over the sorted records can build each athlete's new line.
int UpdateRankingFile(Hwnd window) {
  const char* section = RankingSection();
  const std::string ini = Ini();
  PrintResultListHeader(-1, 31);
  static std::string folder;
  folder = SortFolder();
  SortRequest request;
  request.folder = folder.c_str();
  request.recordLength = kRankingSortRecord;
  // Licence first, then the leading letter: 'R' comes before 'r' in byte order, so an athlete's
  // ranking line arrives before the rows to be merged into it.
  request.keys[0] = SortKey{2, 8, 'A'};
  request.keys[1] = SortKey{1, 1, 'A'};
  if (SortInit(&request) != 0) {
    Box(window, "SortInit", "Lajittelu t\xf6kkii");
    return -1;
  }
  int total = 0;
  std::string rnkFolder = ProfileGetString(section, "PisteKansio", WorkFolder(), ini);
  if (!rnkFolder.empty() && rnkFolder.back() != '\\' && rnkFolder.back() != '/') rnkFolder += '\\';
  std::string archive = ProfileGetString(section, "ArkistoKansio", WorkFolder(), ini);
  for (;;) {
    std::string name = rnkFolder + "*.rnk";
    if (!AskFileName(window, 0, "rnk", "Valitse seuraava kilpailu (CANCEL=ei en\xe4\xe4 muita)", name,
                     "Ranking-tiedostot|*.rnk|"))
      break;
    FILE* f = fopen(NativePath(name).c_str(), "rb");
    if (!f) {
      Box(window, name, "Tiedostoa ei ole");
      continue;
    }
    int rows = 0, removed = 0;
    std::string line;
    while (ReadRankingTextLine(f, &line)) {
      if (line.size() <= 10) continue;
      // A blank licence reads as 0, so rows that FormatRnkRow wrote without a licence are counted
      // as removed.
      if (std::strtol(line.c_str() + 1, nullptr, 10) < 11) {
        ++removed;
        continue;
      }
      if (!PutSortText(line, kRankingSortRecord)) Box(window, line, "Lajittelu t\xf6kkii");
      ++rows;
    }
    fclose(f);
    total += rows;
    Box(window, Format("Rankitapahtumia t\xe4ss\xe4 %d kappaletta, poistettuja %d, yhteens\xe4 nyt %d", rows, removed, total),
        "Tilanne ennen seuraavan kilpailun valintaa");
    // The merged file goes to the archive under its own name.
    const std::filesystem::path from(NativePath(name));
    const std::filesystem::path to = std::filesystem::path(NativePath(archive)) / from.filename();
    std::error_code error;
    // When both folders are the same there is nothing to move. A failed move is only reported,
    // since the rows are already in the sort.
    if (to != from) std::filesystem::rename(from, to, error);
    if (error) Box(window, error.message(), "MoveFile");
  }
  const std::string path = RankingFilePath(section);
  // FindRankingRecord leaves the ranking file open between calls; the handle is let go because the
  // file is about to be replaced.
  CloseComparisonFile();
  FILE* old = fopen(path.c_str(), "rb");
  int oldLines = 0;
  if (!old) {
    Box(window, path, "Tiedostoa ei ole");
    if (RankingState().mode != kMassRanking) {
      SortPutRecord(nullptr);
      while (SortGetRecord()) {
      }
      return -1;
    }
  } else {
    const std::string backupPath = InWorkFolder(ProfileGetString(section, "Vanhat", "RANKI.BAK", ini));
    // The backup is filled from the same lines that go into the sort and is committed before the
    // new file is begun, so a failure here leaves the ranking file as it was.
    AtomicFileWriter backup;
    if (!backup.Open(backupPath)) {
      fclose(old);
      Box(window, backupPath, "Tiedostoa ei voida tehd\xe4");
      SortPutRecord(nullptr);
      while (SortGetRecord()) {
      }
      return -1;
    }
    std::string line;
    while (ReadRankingTextLine(old, &line)) {
      if (line.empty()) continue;
      backup.Write(line + "\n");
      if (!PutSortText(line, kRankingSortRecord)) Box(window, line, "Lajittelu t\xf6kkii");
      ++oldLines;
    }
    fclose(old);
    if (!backup.Commit()) {
      Box(window, backupPath, "Tiedostoa ei voida tehd\xe4");
      SortPutRecord(nullptr);
      while (SortGetRecord()) {
      }
      return -1;
    }
  }
  if (SortPutRecord(nullptr) != 0) Box(window, "Lopetus", "Lajittelu t\xf6kkii");
  Box(window, Format("Vanhoja ranking-tietoja oli %d kappaletta, tietueita yhteens\xe4 %d", oldLines, oldLines + total),
      "Tilanne");
  // The season's file is replaced only when the new one has been written whole.
  AtomicFileWriter out;
  if (!out.Open(path)) {
    Box(window, path, "Uuden tekeminen ei onnistu");
    while (SortGetRecord()) {
    }
    return -1;
  }
  RankingRecord pending;
  long previous = -1;
  int written = 0, most = 0;
  auto flush = [&] {
    if (previous < 0 || pending.licence == 0) return;
    std::string line;
    most = std::max(most, FormatRankingRecord(&line, &pending));
    out.Write(line);
    ++written;
  };
  for (const uint8_t* raw = SortGetRecord(); raw; raw = SortGetRecord()) {
    const std::string record = SortRecordText(raw, kRankingSortRecord);
    const long licence = std::strtol(record.c_str() + 1, nullptr, 10);
    const bool row = !record.empty() && record[0] == 'r';
    // With sorted records R 100, r 100, r 100 and r 205, the first starts a pending record, the
    // next two are merged into it, and 205 writes it out and starts another.
    if (licence > previous) {
      flush();
      previous = licence;
      if (ReadRankingRecord(record, &pending, section) < 0) Box(window, record, "Ongelmatietue");
      if (row) {
        LicenceRecord found;
        // A row with no ranking line before it means a new athlete. Group and year of birth then
        // come from the licence database, and the club too if the row's has fewer than two
        // characters.
        if (FindLicenceRecord(static_cast<uint32_t>(licence), &found) == 0) {
          pending.group = std::string(found.category.data(), strnlen(found.category.data(), 3));
          pending.yearOfBirth = static_cast<uint32_t>(std::max<int16_t>(0, found.birthYear));
          if (pending.club.size() < 2) pending.club = std::string(found.club.data());
        } else {
          Box(window, Format("Perustiedot puuttuu %ld %s", licence, pending.name.c_str()), "Ilmoitus");
        }
        CheckRow(pending.licence, pending.group, pending.name, pending.club, "Uusi");
        // ReadRankingRecord has already put the row's result in slot 1, so the merge finds the
        // event there; what it adds is the check listing that isNew forces.
        MergeRnkRowIntoRecord(record, &pending, true);
      }
    } else if (licence == previous) {
      if (!row) {
        Box(window, record, "Ei p\xe4ivitetty");
        continue;
      }
      const int merged = MergeRnkRowIntoRecord(record, &pending, false);
      if (merged < 0) Box(window, record, "Kentti\xe4 puuttuu");
      if (merged == kRankingSlots) {
        CheckRow(pending.licence, pending.group, pending.name, pending.club, "Ei ++");
        OutputListText(-1, "");
      }
    } else {
      Box(window, Format("Lajittelussa on tapahtunut virhe %ld < %ld !! ", licence, previous), "Virhe");
    }
  }
  // No higher licence follows the last athlete, so that record is still waiting when the loop
  // ends.
  flush();
  // The loop ends alike on the last record and on a failed read; without this test a partly read
  // sort would replace the season's file.
  if (SortReadFailed()) {
    out.Abort();
    Box(window, "Lajittelussa m\xe4\xe4r\xe4virhe", "Tilanne");
    EndListPrintJob();
    return -1;
  }
  if (!out.Commit()) {
    Box(window, path, "Uuden tekeminen ei onnistu");
    EndListPrintJob();
    return -1;
  }
  Box(window, Format("Ranking-rivej\xe4 on nyt %d kappaletta, suurin kisam\xe4\xe4r\xe4 %d", written, most), "Tilanne");
  EndListPrintJob();
  return 0;
}

}  // namespace tikora
