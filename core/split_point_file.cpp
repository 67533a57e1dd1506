/*
 * Turns the point nodes hanging from classes and competitors into fixed-column text lines and XML
 * records, and turns both back into nodes. Writing follows each pointList through its node handles
 * and collects the whole text before the disk is touched. Reading cuts the file into lines, whose
 * first letter sends them to the service hook (competitors) or to ApplyClassLine (classes). XML is
 * gathered tag by tag into an array of optional values, which ApplySplitPointRecord applies when a
 * record ends. Both forms name the class by its code, so the class and competitor tables have to
 * be in place before anything is read.
 */
#include "core/split_point_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/flat_xml.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/xml_records.h"
#include "platform/files.h"

namespace tikora {

namespace {

// Columns count from 0: the time takes 12 to 22, and the key with its unit starts at 23. Writers
// and readers share these two constants, so a change here makes files already written unreadable.
constexpr size_t kTimeColumn = 12;
constexpr size_t kKeyColumn = 23;
// Lap-time limits have a line of their own: a lap line with this word after the lap
// number, so that the lap lines of kinds 'C' and 'I' keep their meaning.
constexpr std::string_view kLimitWord = "raja";

// An index outside the table gives six blanks, so the columns after the code stay in place.
std::string ClassCodeText(int cls) {
  if (cls < 0 || cls >= Event().MaxClasses()) return std::string(6, ' ');
  const auto& code = ClassAt(cls).code;
  std::string text(code.data(), code.size());
  // The cast matters: where char is signed, a letter such as \xE4 is negative and would be blanked
  // as a control character.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return text;
}

std::string Trim(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Overwrites in place and lengthens the line when the text runs past its end. Text too wide for
// its column is not cut, so a later Place may write over its tail.
void Place(std::string* line, size_t column, std::string_view text) {
  if (line->size() < column + text.size()) line->resize(column + text.size(), ' ');
  line->replace(column, text.size(), text);
}

// The readers parse the time column at the same precision, so a time comes back as it was written.
std::string ClockText(TimeValue t) {
  char text[kTimeTextSize];
  FormatTime(text, t, kPrecisionHundredths);
  return text;
}

std::string CutTrailingBlanks(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Default-precision time text without its leading blanks.
std::string XmlTime(TimeValue t) {
  char text[kTimeTextSize];
  FormatTime(text, t, Clock().defaultPrecision);
  return Trim(text);
}

// The handle indexes the pool directly, so callers test for kNoNode first.
PointNode& Node(NodeHandle h) { return Event().pointNodes[h]; }

// "leg" names the relay leg of a competitor's record, whose bib is its team's.
constexpr std::array<std::string_view, 11> kSplitTags = {
    "intermediate", "class", "point", "Competitor", "time", "type", "value", "postcode", "slow", "fast", "leg"};
// The order must match kSplitTags: each enumerator indexes both the tag name and the record's
// value.
enum SplitTag { kIntermediate, kClass, kPoint, kCompetitorTag, kTime, kType, kValue, kPostcode, kSlow, kFast, kLeg };

void AddElement(std::string* out, SplitTag tag, std::string_view value) {
  *out += '<';
  *out += kSplitTags[tag];
  *out += '>';
  AppendXmlEscaped(out, value);
  *out += "</";
  *out += kSplitTags[tag];
  *out += '>';
}

// The elements present choose the form: a competitor element means a competitor's node, no value
// element means a pair of class limits, and anything else is a single class value.
void ApplySplitPointRecord(const std::array<std::optional<std::string>, kSplitTags.size()>& v) {
  const std::string code = v[kClass].value_or("");
  const int cls = FindClassByCode(code);
  // Index 0 is the header, which answers to the competition code, and -1 means not found. Neither
  // may receive points.
  if (cls < 1) {
    AppendLog("V\xE4liaikapiste, tuntematon sarja", code.c_str());
    return;
  }
  std::string point = v[kPoint].value_or("0");
  const float key = static_cast<float>(ParseDecimal(point.data()));
  // A missing type becomes a blank and an empty one NUL, since a std::string may be indexed at its
  // size.
  const uint8_t kind = static_cast<uint8_t>(v[kType].value_or(" ")[0]);
  if (v[kCompetitorTag]) {
    const int bib = atoi(v[kCompetitorTag]->c_str());
    // The legs of a team share its bib, so the leg number is needed to find one runner's record.
    const int competitor =
        v[kLeg] ? FindCompetitorByClassBibLeg(cls, bib, atoi(v[kLeg]->c_str())) : FindCompetitorByClassBib(cls, bib);
    // A time element wins over a value. FormatSplitPointXml writes kinds 'V' and 'C' as clock text
    // and the other competitor kinds as a plain number.
    const uint32_t value = v[kTime] ? static_cast<uint32_t>(ParseClockText(*v[kTime]))
                                    : static_cast<uint32_t>(atol(v[kValue].value_or("0").c_str()));
    if (competitor >= 0) SetPointNode(true, competitor, key, value, kind);
    return;
  }
  if (!v[kValue]) {
    const std::string post = v[kPostcode].value_or("");
    // The postcode is a channel letter, one separator and a number: "V:3" gives channel 'V' and
    // reader 3. Without one the channel is 'V' and the reader 0.
    const uint8_t channel = post.empty() ? 'V' : static_cast<uint8_t>(post[0]);
    const uint8_t reader = post.size() > 2 ? static_cast<uint8_t>(atoi(post.c_str() + 2)) : 0;
    // The two limits become two nodes at one key, the fast one of kind 'A' and the slow one of
    // kind 'V'.
    SetClassPointNode(cls, key, static_cast<uint32_t>(ParseClockText(v[kFast].value_or("0"))), 'A', channel, reader);
    SetClassPointNode(cls, key, static_cast<uint32_t>(ParseClockText(v[kSlow].value_or("0"))), 'V', channel, reader);
    return;
  }
  SetPointNode(false, cls, key, static_cast<uint32_t>(atol(v[kValue]->c_str())), kind);
}

bool ApplyClassLine(std::string_view line) {
  // At least 24 characters are required, which keeps the fixed-column substr calls below within
  // the line.
  if (line.size() <= kKeyColumn) return false;
  // Class lines are written with a small first letter, so it is raised to get the stored kind. The
  // exception is a lap line with the limit word: "krrs" after the lap gives 'C', "raja" keeps 'c'.
  uint8_t kind = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(line[0])));
  std::string tail(line.size() > kKeyColumn ? line.substr(kKeyColumn) : std::string_view());
  if ((line[0] == 'c' || line[0] == 'i') && tail.find(kLimitWord) != std::string::npos)
    kind = static_cast<uint8_t>(line[0]);
  uint8_t channel = 'V';
  uint8_t reader = 0;
  // "(V,3)" gives channel 'V' and reader 3. A line without the bracket keeps the defaults above.
  if (const size_t open = line.find('('); open != std::string_view::npos && open + 1 < line.size()) {
    channel = static_cast<uint8_t>(line[open + 1]);
    if (open + 2 < line.size() && line[open + 2] == ',')
      reader = static_cast<uint8_t>(atoi(std::string(line.substr(open + 3)).c_str()));
  }
  // The parser gets a bare pointer, so the key comes from the copied tail, which ends in NUL as a
  // view of the line need not.
  const float key = static_cast<float>(ParseDecimal(tail.data()));
  const TimeValue value = ParseTime(line.substr(kTimeColumn, kKeyColumn - kTimeColumn), kPrecisionHundredths);
  const int cls = FindClassByCode(line.substr(1, 6));
  if (cls < 1) {
    AppendLog("V\xE4liaikapiste, tuntematon sarja", std::string(line.substr(1, 6)).c_str());
    return false;
  }
  SetClassPointNode(cls, key, static_cast<uint32_t>(value), kind, channel, reader);
  return true;
}

}  // namespace

std::string FormatClassPointLine(int cls, float key, uint32_t value, uint8_t kind, uint8_t channel,
                                 uint8_t reader) {
  const bool limit = kind == 'c' || kind == 'i';
  std::string line(40, ' ');
  // Adding 32 makes an ASCII capital small, 'V' to 'v'. The small letter is what tells a class
  // line from a competitor line when the file is read.
  line[0] = static_cast<char>(limit ? kind : kind + 32);
  Place(&line, 1, ClassCodeText(cls));
  Place(&line, kTimeColumn, ClockText(static_cast<TimeValue>(value)));
  char tail[64];
  const char shown = channel < 32 ? ' ' : static_cast<char>(channel);
  // Lap keys are rounded to whole numbers, distances keep two decimals. Key 5.25 on channel 'V',
  // reader 3, ends the line with "5.25 km(V,3)".
  if (limit)
    snprintf(tail, sizeof tail, " %4ld %s(%c,%d)", std::lround(key), kLimitWord.data(), shown, reader);
  else if (kind == 'C' || kind == 'I')
    snprintf(tail, sizeof tail, " %4ld %s", std::lround(key), "krrs");
  else
    snprintf(tail, sizeof tail, " %6.2f %s(%c,%d)", static_cast<double>(key), "km", shown, reader);
  Place(&line, kKeyColumn, tail);
  return CutTrailingBlanks(line);
}

std::string FormatCompetitorPointLine(int competitor, float key, uint32_t value, uint8_t kind) {
  const Competitor& c = CompetitorAt(competitor);
  std::string line(40, ' ');
  kind = static_cast<uint8_t>(std::toupper(kind));
  line[0] = static_cast<char>(kind);
  Place(&line, 1, ClassCodeText(c.classIndex));
  char bib[16];
  snprintf(bib, sizeof bib, "%3d", c.bib);
  Place(&line, 7, bib);
  // The leg mark goes in only where a blank is left, so a digit of a long bib is not overwritten.
  if (line[kLegMarkColumn] == ' ') line[kLegMarkColumn] = LegMark(c.leg);
  char tail[64] = "";
  switch (kind) {
    case 'V':
    case 'B': snprintf(tail, sizeof tail, " %6.2f %s", static_cast<double>(key), "km"); break;
    // A competitor's lap key is minus the lap: key -3 is written as 3, and
    // ApplyCompetitorPointLine turns it negative again.
    case 'C': snprintf(tail, sizeof tail, " %4ld %s", std::lround(-key), "krrs"); break;
    case 'R': snprintf(tail, sizeof tail, " %3ld. %s", std::lround(key), "rasti"); break;
    // Other kinds give a line without time or key, just the kind, class, bib and leg mark.
    default: return CutTrailingBlanks(line);
  }
  // Times are in hundredths, so three misses become 300 and read as three seconds. The product is
  // taken in 64 bits because a large count would overflow 32, and the clamp below brings it back
  // into range.
  const int64_t shown = kind == 'B' ? static_cast<int64_t>(static_cast<int32_t>(value)) * 100
                                    : static_cast<int32_t>(value);
  Place(&line, kTimeColumn, ClockText(static_cast<TimeValue>(std::clamp<int64_t>(shown, -INT32_MAX, INT32_MAX))));
  Place(&line, kKeyColumn, tail);
  return CutTrailingBlanks(line);
}

int WriteSplitPointFile(std::string_view competitionPath) {
  EventData& e = Event();
  std::string text;
  int lines = 0;
  // Class 0 is the header and is left out. The second bound keeps the index inside the table
  // whatever the count says.
  for (int cls = 1; cls <= e.ClassCount() && cls < e.MaxClasses(); ++cls)
    for (NodeHandle h = ClassAt(cls).pointList; h != kNoNode; h = Node(h).next) {
      const PointNode& n = Node(h);
      text += FormatClassPointLine(cls, n.key, n.value, n.kind, n.channel, n.reader) + "\r\n";
      ++lines;
    }
  for (int i = 0; i < e.CompetitorCount(); ++i)
    for (NodeHandle h = CompetitorAt(i).pointList; h != kNoNode; h = Node(h).next) {
      const PointNode& n = Node(h);
      text += FormatCompetitorPointLine(i, n.key, n.value, n.kind) + "\r\n";
      ++lines;
    }
  const std::string path = CompanionFilePath(competitionPath, ".VAJ");
  // Without nodes the old file has to go, or the next read would bring deleted points back. That
  // there was no such file is not an error.
  if (lines == 0) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return -1;
  }
  std::string error;
  // A failed write is logged and gives -2, which tells it from the -1 of having nothing to write.
  if (!platform::WriteFileAtomic(path, text, &error)) {
    AppendLog("Virhe:", (path + " " + error).c_str());
    return -2;
  }
  return lines;
}

// The case of the first letter decides: capitals are competitor lines and go to the hook, small
// letters are class lines.
bool ApplySplitPointLine(std::string_view line) {
  if (line.size() <= 10) return false;
  switch (line[0]) {
    case 'B': case 'C': case 'R': case 'V': {
      return Services().applySplitPointRecord(line);
    }
    case 'a': case 'b': case 'c': case 'i': case 'v':
      return ApplyClassLine(line);
    default:
      return false;
  }
}

bool ApplyCompetitorPointLine(int index, std::string_view line) {
  if (line.size() <= kKeyColumn || index < 0 || index >= Event().CompetitorCount()) return false;
  const uint8_t kind = static_cast<uint8_t>(line[0]);
  // strchr also finds the terminating NUL of its string, so a kind of 0 would pass without the
  // second test.
  if (!std::strchr("BCRV", kind) || kind == 0) return false;
  const TimeValue t = ParseTime(line.substr(kTimeColumn, kKeyColumn - kTimeColumn), kPrecisionHundredths);
  std::string tail(line.substr(kKeyColumn));
  float key = 0;
  switch (kind) {
    // The sign in the text does not matter: both 3 and -3 give key -3.
    case 'C': key = -static_cast<float>(std::abs(atoi(tail.c_str()))); break;  // minus the lap
    case 'R': key = static_cast<float>(atoi(tail.c_str())); break;
    default: key = static_cast<float>(ParseDecimal(tail.data())); break;
  }
  // The misses at a shooting are written as a time of that many seconds; none is a count.
  const TimeValue value = kind == 'B' ? t / 100 : t;
  // No misses is a real shooting result, so 'B' may be 0, while a time of 0 means that no time was
  // taken.
  if (value < (kind == 'B' ? 0 : 1)) return false;
  SetPointNode(true, index, key, static_cast<uint32_t>(value), kind);
  return true;
}

int ReadSplitPointFile(std::string_view competitionPath, int* refused, int* firstRefused,
                       const std::function<bool(std::string_view line)>& skip) {
  // Cleared before the early return, so the caller can read both even when there is no file.
  if (refused) *refused = 0;
  if (firstRefused) *firstRefused = 0;
  std::string data;
  const std::string path = CompanionFilePath(competitionPath, ".VAJ");
  if (!platform::FileExists(path) || !platform::ReadWholeFile(path, &data)) return 0;
  int applied = 0;
  int lineNumber = 0;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    // The last line may lack its line end.
    if (end == std::string::npos) end = data.size();
    std::string_view line(data.data() + pos, end - pos);
    // Skipped and empty lines are counted too, so the number reported is the line's place in the
    // file, from 1.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (skip && skip(line)) {
      // passed over
    } else if (ApplySplitPointLine(line)) {
      ++applied;
    } else if (!line.empty()) {
      AppendLog("Virhe:", (path + " rivi " + std::to_string(lineNumber)).c_str());
      if (refused) ++*refused;
      if (firstRefused && *firstRefused == 0) *firstRefused = lineNumber;
    }
    pos = end + 1;
  }
  return applied;
}

std::string FormatSplitPointXml(int cls, int competitor, float key) {
  uint8_t kind = 0;
  uint16_t reader = 0;
  uint8_t channel = 0;
  const bool ofCompetitor = competitor >= 0;
  const int32_t value = GetPointNodeAt(ofCompetitor, ofCompetitor ? competitor : cls, key, &kind, &reader, &channel);
  // The kind tells whether a node was found, as the value alone could be a genuine 0.
  if (kind == 0) return {};
  std::string out = "<intermediate>";
  AddElement(&out, kClass, Trim(ClassCodeText(cls)));
  if (ofCompetitor) {
    AddElement(&out, kCompetitorTag, std::to_string(CompetitorAt(competitor).bib));
    if (CompetitorAt(competitor).leg > 0) AddElement(&out, kLeg, std::to_string(CompetitorAt(competitor).leg));
  }
  char point[32];
  snprintf(point, sizeof point, "%.3f", static_cast<double>(key));
  AddElement(&out, kPoint, point);
  // Whichever limit the lookup met, the record carries both: the other one is fetched at the same
  // key, and the pair goes out under the single type 'V'.
  const bool classSplit = !ofCompetitor && (kind == 'V' || kind == 'A');
  if (classSplit) {
    const int32_t fast = kind == 'A' ? value : GetClassPointValue(cls, key, 'A');
    const int32_t slow = kind == 'V' ? value : GetClassPointValue(cls, key, 'V');
    AddElement(&out, kFast, XmlTime(fast));
    AddElement(&out, kSlow, XmlTime(slow));
    char post[16];
    snprintf(post, sizeof post, "%c:%d", channel < 32 ? ' ' : static_cast<char>(channel), reader);
    AddElement(&out, kPostcode, post);
    kind = 'V';
  } else if (ofCompetitor && (kind == 'V' || kind == 'C')) {
    AddElement(&out, kTime, XmlTime(value));
  } else {
    AddElement(&out, kValue, std::to_string(value));
  }
  AddElement(&out, kType, std::string(1, static_cast<char>(kind)));
  out += "</intermediate>";
  return out;
}

int FindSplitPointTag(std::string_view tag) {
  for (size_t i = 0; i < kSplitTags.size(); ++i)
    if (kSplitTags[i] == tag) return static_cast<int>(i);
  return -1;
}

int ParseSplitPointXml(std::string_view text) {
  // Cuts the text at its first NUL, so that padding after it is not scanned. The size bounds the
  // search when there is none.
  text = text.substr(0, strnlen(text.data(), text.size()));
  // Both handlers hold this array by reference, which is sound because the scan ends before the
  // function returns.
  std::array<std::optional<std::string>, kSplitTags.size()> values;
  FlatXmlHandler handler;
  handler.field = [&](std::string_view tag, const std::string& value) {
    const int index = FindSplitPointTag(tag);
    if (index < 0) {
      AppendLog("Tuntematon t\xE4gi", std::string(tag).c_str());
      return false;
    }
    // When a tag is repeated within a record, the last value stays.
    values[static_cast<size_t>(index)] = value;
    return true;
  };
  handler.record = [&](std::string_view) {
    ApplySplitPointRecord(values);
    values = {};  // a record never takes the elements of the one before
  };
  return ScanFlatXml(text, handler);
}

}  // namespace tikora
