/*
 * Reads a model document into a list of element paths with field numbers, then walks a data
 * document along the same paths and converts each matching value into one staging record. When an
 * element marked with field 500 ends, the staged fields are written to a competitor, a class or
 * the competition record. The staging record lives for the whole walk, so a class code read once
 * serves the competitors that follow it. ParseTemplateModel has to fill the entry list before
 * ParseTemplatedXml can use it, and the data walk stores its values in that same list.
 */
#include "formats/template_xml_import.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/tag_id.h"
#include "formats/import_report.h"
#include "formats/import_row.h"
#include "formats/race_xml.h"
#include "services/file_dialog.h"
#include "platform/files.h"
#include "platform/window/message_box.h"

namespace tikora {

namespace {

// A parsed document, freed with its owner.
struct Document {
  // Stays null when the text does not parse; `error` then holds the line and the message.
  xmlDocPtr doc = nullptr;
  std::string error;
  explicit Document(std::string_view text) {
    // libxml keeps its last error between parses; without the reset a message from an earlier file
    // could be reported for this one.
    xmlResetLastError();
    // NONET keeps the parser from fetching anything over the network. The other two flags stop it
    // from printing, while the last error can still be read below. The file name serves as a
    // label.
    doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "import.xml", nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    if (!doc) {
      const xmlError* e = xmlGetLastError();
      char where[32];
      snprintf(where, sizeof where, "rivi %d: ", e ? e->line : 0);
      // libxml ends its messages with a line break, which the loop below strips so that the text
      // fits a log line and a message box.
      error = where + std::string(e && e->message ? e->message : "ei XML:\xe4\n");
      while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
    }
  }
  ~Document() {
    if (doc) xmlFreeDoc(doc);
  }
};

// The local name: libxml stores a declared namespace prefix apart from it, so the prefix a file
// happens to use does not change the path.
std::string Name(xmlNodePtr node) { return reinterpret_cast<const char*>(node->name); }

// The text directly inside the element (its children's texts are their own), in UTF-8.
bool DirectText(xmlNodePtr element, std::string* text) {
  // Tells "no text node" from "text that is empty". An element written as <a/> has no text node,
  // so the result is false and its field is not marked as seen.
  bool any = false;
  text->clear();
  for (xmlNodePtr child = element->children; child; child = child->next) {
    // CDATA counts as text too; comments, child elements and processing instructions are passed
    // over, and the pieces around them are joined.
    if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) continue;
    if (!child->content) continue;
    *text += reinterpret_cast<const char*>(child->content);
    any = true;
  }
  return any;
}

bool HasElementChildren(xmlNodePtr node) {
  for (xmlNodePtr child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE) return true;
  return false;
}

// An empty text counts as blank as well, since nothing other than a blank is found in it.
bool OnlyBlanks(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// The first entry with the path wins, so when a model marks the same path twice the data walk
// fills the first marker alone.
int FindEntry(const std::vector<XmlFieldMapEntry>& entries, const std::string& path) {
  for (size_t k = 0; k < entries.size(); ++k)
    if (entries[k].path == path) return static_cast<int>(k);
  return -1;
}

// The staged record between the record elements: only the fields seen are applied.
struct Staging {
  // `competitor` and `cls` keep their values from one record to the next; the bits in `seen`
  // decide which of them get copied.
  Competitor competitor{};
  ClassRecord cls{};
  // Indexed by field code. Plain numbers and ASCII letters share the range: 14 is the year of
  // birth, while 97 is 'a', the bib, so a model writes $97 for it.
  std::bitset<128> seen;
  // Kept apart from the staged name because the two parts can come from separate elements, in
  // either order.
  std::string firstName, lastName;
  int added = 0;
  int changed = 0;
  ImportReport report;  // the records refused and the values mangled
};

// The staged competitor as the log names it.
std::string StagedText(const Staging& s) {
  char head[24];
  snprintf(head, sizeof head, "nro %d ", s.competitor.bib);
  return head + std::string(s.competitor.name.data(), static_cast<size_t>(TrimmedLength(s.competitor.name.data(), 32)));
}

// atoi reads leading digits and gives 0 for text without any, so "12 km" yields 12 and an empty
// value yields 0.
int Integer(const std::string& text) { return atoi(text.c_str()); }
double Decimal(std::string text) { return ParseDecimal(text.data()); }

// Works on a copy so that the entry's value stays whole for later use. The count is handed over by
// pointer, and the number it holds after combining is the signal: exactly 1 is taken to mean a
// time in thousandths.
TimeValue SplitCombine(const std::string& text, bool* thousandths) {
  std::string copy = text;
  char* fields[kMaxTimeFields] = {};
  int count = SplitTimeFields(copy.data(), fields, static_cast<int>(copy.size()));
  const TimeValue value = CombineTimeFields(fields, &count);
  if (thousandths) *thousandths = count == 1;
  return value;
}

// Runs again whenever a part arrives. With "Matti" alone the field holds "Matti"; once "Virtanen"
// follows it becomes "Matti Virtanen", and a missing part leaves no stray space.
void PutName(Staging& s) {
  std::string name = s.firstName.empty() ? s.lastName : s.lastName.empty() ? s.firstName : s.firstName + " " + s.lastName;
  FillField(s.competitor.name.data(), 32, name);
}

// Converts the entry's value into the staging records; -1 no value, -3 no class.
int StoreTemplateValue(Staging& s, const XmlFieldMapEntry& e) {
  if (!e.hasValue) return -1;
  const std::string& v = e.value;
  // The first character after ':' in the marker picks a variant of the field: $99:e is a first
  // name and $99:s a last name, 99 being 'c'.
  const char q = e.text.empty() ? 0 : e.text[0];
  Competitor& c = s.competitor;
  const int field = e.field;
  // std::bitset throws for a position past 127, so a marker such as $200 must be kept away from
  // it; the switch then ignores that field.
  if (field >= 0 && field < 128) s.seen.set(static_cast<size_t>(field));
  switch (field) {
    case 1: FillField(c.nation.data(), 6, v); break;
    case 2: c.firControl = static_cast<int16_t>(Integer(v)); break;
    case 3: c.firEstimate1 = static_cast<int16_t>(Integer(v)); break;
    case 4: c.firEstimate2 = static_cast<int16_t>(Integer(v)); break;
    case 5: c.firShooting = static_cast<int16_t>(Integer(v)); break;
    case 6: c.secControl = static_cast<int16_t>(Integer(v)); break;
    case 7: c.secEstimate1 = static_cast<int16_t>(Integer(v)); break;
    case 8: c.secEstimate2 = static_cast<int16_t>(Integer(v)); break;
    case 9: c.secShooting = static_cast<int16_t>(Integer(v)); break;
    case 12:
      FillField(c.fisCode.data(), 10, v);
      BlankControls(c.fisCode.data(), 10);
      break;
    case 13: c.racePoints = static_cast<float>(Decimal(v)); break;
    case 14: c.yearOfBirth = static_cast<int16_t>(Integer(v)); break;
    case 15: c.gender = v.empty() ? 0 : v[0]; break;
    case 16:
      if (v.size() > 1) PackTagId(c.tag2.data(), v, 8);
      break;
    case 'a': c.bib = static_cast<int16_t>(Integer(v)); break;
    // The code is cut or padded to six characters, "H21" getting three blanks. A check result of 0
    // leads to a new class, a positive one is the class to use, and a negative one ends in -3. The
    // class is not copied by an update: it matters when a new competitor is added.
    case 'b': {
      std::string code = v.substr(0, 6);
      code.resize(6, ' ');
      int cls = CheckClassCode(Event().ClassCount() + 1, code);
      if (cls == 0) cls = CreateClass(-1, code, 0);
      if (cls < 1) {
        // A record with a bad class code must not go into the previous record's class.
        c.classIndex = -1;
        // The field was marked as seen at the top, before its value was known to be usable; the
        // mark is taken back here.
        s.seen.reset(static_cast<size_t>(field));
        return -3;
      }
      c.classIndex = static_cast<int16_t>(cls);
      break;
    }
    case 'c':
      // Without either qualifier the value is the whole name, so a last name left from another
      // element is cleared before the parts are joined.
      if (q == 'e') s.firstName = v;
      else if (q == 's') s.lastName = v;
      else s.firstName = v, s.lastName.clear();
      PutName(s);
      break;
    case 'd': c.leg = static_cast<uint8_t>(Integer(v)); break;
    case 'e': FillField(c.licence.data(), 8, v); break;
    case 'f': FillField(c.club.data(), 36, v); break;
    case 'g':
      if (q == 'e') c.startTime = ParseTime(v, kPrecisionSeconds);
      else if (q == 't') c.startTime = ParseTime(v, kPrecisionHundredths);
      else if (!q) {
        bool thousandths = false;
        c.startTime = SplitCombine(v, &thousandths);
        if (thousandths) c.flags |= kFlagThousandths;
      }
      break;
    case 'h': {
      bool thousandths = false;
      c.finishTime = SplitCombine(v, &thousandths);
      if (thousandths) c.flags |= kFlagThousandths;
      break;
    }
    case 'i': c.totalTime = SplitCombine(v, nullptr); break;
    case 'j': c.penalty = ParseTime(v, Clock().defaultPrecision); break;
    // The word holds the team number above the lowest three bits and the draw group in them. Team
    // 5 with stored group 2 gives 5 * 8 + 2 = 42. The mask keeps 13 bits of the number.
    case 'k': c.teamWord = static_cast<uint16_t>(((Integer(v) & 0x1FFF) << 3) | DrawGroup(c)); break;
    case 'l': {
      const int n = Integer(v);
      // Groups are written 1 to 4 in files and stored as 0 to 3; anything outside that range is
      // stored as 0.
      c.teamWord = static_cast<uint16_t>((c.teamWord & ~7u) | (n >= 1 && n <= 4 ? n - 1 : 0));
      break;
    }
    case 'n': c.rank = static_cast<int16_t>(Integer(v)); break;
    case 'o': c.points = static_cast<float>(Decimal(v)); break;
    case 'q':
      if (v.size() > 1) PackTagId(c.tag.data(), v, 8);
      break;
    // Eight bits are kept, so 300 is stored as 44.
    case 'r': c.rounds = static_cast<int16_t>(Integer(v) & 255); break;
    case 't':
      // Any text counts as checked unless it begins with "Op", an empty one included.
      c.flags |= kFlagChecked;
      if (v.compare(0, 2, "Op") == 0) c.flags &= ~kFlagChecked;
      break;
    case 'u': {
      const int n = Integer(v);
      // Tracks 1 to 16 are stored as 0 to 15 from bit 16 up: track 4 becomes 0x30000. A number
      // outside the range is stored as 0.
      c.flags = (c.flags & ~kFlagTrackMask) | (static_cast<uint32_t>(n >= 1 && n <= 16 ? n - 1 : 0) << 16);
      break;
    }
    case 'B': FillField(s.cls.code.data(), 6, v.substr(0, 6)); break;
    case 'C': s.cls.legs = static_cast<uint8_t>(Integer(v)); break;
    case 'E': FillField(s.cls.name.data(), 35, v); break;
    case 'F': s.cls.technique = v.empty() ? ' ' : v[0]; break;
    case 'G':
      // With the qualifier 'y' one text carries both distance and technique: in "10V" the last
      // character, V, becomes the technique. 'F' is marked as seen here because no marker of its
      // own would do it, and without the mark the technique would not be copied.
      if (q == 'y') {
        s.cls.distance = static_cast<float>(Decimal(v));
        if (!v.empty()) s.cls.technique = v.back();
        s.seen.set('F');
      } else if (!q) {
        s.cls.distance = static_cast<float>(Decimal(v));
      }
      break;
    case 'H': s.cls.firstStart = ParseTime(v, kPrecisionHundredths); break;
    case 'I': s.cls.firstNumber = static_cast<int16_t>(Integer(v)); break;
    case 'J': s.cls.interval = static_cast<int16_t>(Integer(v)); break;
    case 'K': s.cls.parallel = static_cast<int16_t>(Integer(v)); break;
    // Stored in hundredths of the unit written in the file, so 12 becomes 1200.
    case 'L': s.cls.fee = static_cast<int16_t>(Integer(v) * 100); break;
    case 'M': s.cls.lateFee = static_cast<int16_t>(Integer(v) * 100); break;
    case 'N': s.cls.startPlace = v.empty() ? ' ' : v[0]; break;
    default: break;
  }
  return 0;
}

// Copies one staged field to a stored competitor. Where several fields share a word, just the bits
// of this field are replaced, so that an update leaves its neighbours as they were.
void SetImportedCompetitorField(int field, int index, const Competitor& from) {
  Competitor& c = CompetitorAt(index);
  switch (field) {
    case 1: c.nation = from.nation; break;
    case 12: c.fisCode = from.fisCode; break;
    case 13: c.racePoints = from.racePoints; break;
    case 14: c.yearOfBirth = from.yearOfBirth; break;
    case 15: c.gender = from.gender; break;
    case 16: c.tag2 = from.tag2; break;
    case 'a': c.bib = from.bib; break;
    case 'c': c.name = from.name; break;
    case 'e': c.licence = from.licence; break;
    case 'f': c.club = from.club; break;
    case 'g':
    case 'h':
      (field == 'g' ? c.startTime : c.finishTime) = field == 'g' ? from.startTime : from.finishTime;
      // The thousandths flag says how the times are to be read, so it has to travel with the start
      // or finish it came with.
      c.flags = (c.flags & ~kFlagThousandths) | (from.flags & kFlagThousandths);
      break;
    case 'i': c.totalTime = from.totalTime; break;
    case 'j': c.penalty = from.penalty; break;
    // A new team number keeps the stored competitor's own draw group, and case 'l' does the
    // reverse: it takes the staged group and keeps the stored team number.
    case 'k': c.teamWord = static_cast<uint16_t>((from.teamWord & ~7u) | DrawGroup(c)); break;
    case 'l': c.teamWord = static_cast<uint16_t>((c.teamWord & ~7u) | DrawGroup(from)); break;
    case 'n': c.rank = from.rank; break;
    case 'o': c.points = from.points; break;
    case 'q': c.tag = from.tag; break;
    case 't': c.flags = (c.flags & ~kFlagChecked) | (from.flags & kFlagChecked); break;
    case 'u': c.flags = (c.flags & ~kFlagTrackMask) | (from.flags & kFlagTrackMask); break;
    default: break;  // staged but not copied
  }
}

// `codeAndName` is true for the competition record. An S record passes false: its code has already
// picked or made the class, and the class keeps its own code and name.
void SetImportedClassField(int field, int index, const ClassRecord& from, bool codeAndName) {
  ClassRecord& c = ClassAt(index);
  switch (field) {
    case 'B':
      if (codeAndName) c.code = from.code;
      break;
    case 'E':
      if (codeAndName) c.name = from.name;
      break;
    case 'C': c.legs = from.legs; break;
    case 'F': c.technique = from.technique; break;
    case 'G': c.distance = from.distance; break;
    case 'H': c.firstStart = from.firstStart; break;
    case 'I': c.firstNumber = from.firstNumber; break;
    case 'J': c.interval = from.interval; break;
    case 'K': c.parallel = from.parallel; break;
    case 'L': c.fee = from.fee; break;
    case 'M': c.lateFee = from.lateFee; break;
    case 'N': c.startPlace = from.startPlace; break;
    default: return;
  }
}

// Codes 66 to 78 without 68. The competitor's fields are small numbers, lower-case letters and the
// like, so one `seen` set can hold both kinds side by side.
bool IsClassField(int field) { return field >= 'B' && field <= 'N' && field != 'D'; }

// Moves the seen competitor fields to the stored record, leaves out the key field `except` (-1 for
// none) and clears each mark it has served. Marks of class fields are left for an S record.
void CopyCompetitorFields(Staging& s, int index, int except) {
  auto given = [&](int field) { return field != except && s.seen.test(static_cast<size_t>(field)); };
  // Only a result this record carries puts the finish right: an update of other fields
  // leaves the times as they stand.
  const bool result = given('i');
  // Has to be worked out before the loop, which clears the very marks that `given` tests.
  const bool timed = result || given('g') || given('h') || given('j');
  for (int field = 1; field < 128; ++field) {
    if (!s.seen.test(static_cast<size_t>(field)) || field == except || IsClassField(field)) continue;
    SetImportedCompetitorField(field, index, s.competitor);
    s.seen.reset(static_cast<size_t>(field));
  }
  // With start 3600000, penalty 1000 and a staged result of 180050, the finish becomes 3779050;
  // finish less start is then 179050, and the penalty brings it back to 180050.
  Competitor& c = CompetitorAt(index);
  BlankControls(c.name.data(), 32);
  // The result holds the penalty: the finish that gives it with the start and penalty.
  if (result && c.totalTime >= 1 && c.totalTime != c.finishTime - c.startTime + c.penalty)
    c.finishTime = c.startTime + c.totalTime - c.penalty;
  // The result as every workstation works it out from the times it now has.
  if (timed) RecomputeCompetitor(index);
}

// Applies what is staged according to the first character of the record marker's text; an unknown
// kind applies nothing. A refusal leaves the switch by `break`, so the clearing of the name parts
// at the end is reached in each case.
void FinishTemplateRecord(Staging& s, const XmlFieldMapEntry& record, std::vector<XmlFieldMapEntry>& entries,
                          int lineNo) {
  const char kind = record.text.empty() ? 0 : record.text[0];
  switch (kind) {
    case '0':
      // Competition fields are converted again straight from the entries: those of class type
      // whose marker text begins with '0', such as $69:0 for the name, go to class record 0.
      for (XmlFieldMapEntry& e : entries) {
        if (!IsClassField(e.field) || e.text.empty() || e.text[0] != '0') continue;
        if (StoreTemplateValue(s, e) == 0) SetImportedClassField(e.field, 0, s.cls, true);
      }
      break;
    case 'H': {
      // In "H!97" the '!' stands at position 1 and the key is 97, the bib. A marker without '!'
      // among its first ten characters updates nothing.
      const size_t bang = record.text.find('!');
      if (bang == std::string::npos || bang >= 10) break;
      const int key = atoi(record.text.c_str() + bang + 1);
      const int index = FindCompetitorByKeyField(s.competitor, key);
      if (index < 0) {
        s.report.Refuse(lineNo, "ei l\xf6ydy", StagedText(s));
        break;
      }
      // CopyCompetitorFields passes over the key and so would leave its mark set for the next
      // record.
      s.seen.reset(static_cast<size_t>(key));
      CopyCompetitorFields(s, index, key);
      ++s.changed;
      break;
    }
    case 'S': {
      // Same meaning as in StoreTemplateValue: negative is no usable code, 0 a class to be made,
      // positive an existing class.
      const int check = CheckClassCode(Event().ClassCount() + 1, std::string_view(s.cls.code.data(), 6));
      if (check < 0) break;
      const int cls = check == 0 ? CreateClass(-1, std::string_view(s.cls.code.data(), 6), 0) : check;
      if (cls < 1) break;
      for (int field = 'B'; field <= 'N'; ++field) {
        if (!s.seen.test(static_cast<size_t>(field))) continue;
        SetImportedClassField(field, cls, s.cls, false);
        // Clearing the mark keeps this class's value from being copied into the next class when
        // that one does not give the field.
        s.seen.reset(static_cast<size_t>(field));
      }
      break;
    }
    case 'U': {
      // Covers both a class that was never given, 0, and one that was turned down, -1.
      if (s.competitor.classIndex < 1) {
        s.report.Refuse(lineNo, "ei sarjaa", StagedText(s));
        break;
      }
      // A bib someone in the class already wears is not given twice: the lists and the
      // other workstations know a competitor by class and bib.
      if (s.competitor.bib > 0 && FindCompetitorByClassBib(s.competitor.classIndex, s.competitor.bib) >= 0) {
        s.report.Refuse(lineNo, "Numero varattu", StagedText(s));
        break;
      }
      const int index = AddCompetitor(s.competitor.classIndex, s.competitor.bib,
                                      std::string_view(s.competitor.name.data(), 32), false);
      if (index < 0) {
        s.report.Refuse(lineNo, "Ei en\xe4\xe4 tilaa", StagedText(s));
        break;
      }
      // There is no key to leave out here, so bib and name are copied along with the other seen
      // fields.
      CopyCompetitorFields(s, index, -1);
      ++s.added;
      break;
    }
    default: break;
  }
  // Without this a following record that gives just a last name would be joined to the first name
  // of this one.
  s.firstName.clear();
  s.lastName.clear();
}

// The marker of a model element: "$97" or "$500:U".
void AddTemplateField(const std::string& text, const std::string& path, std::vector<XmlFieldMapEntry>* entries) {
  // Ordinary text in a model is no marker: unless the first character that is not a blank is '$',
  // the element gets no entry.
  size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string::npos || text[at] != '$') return;
  XmlFieldMapEntry e;
  e.path = path;
  bool qualifier = false;
  // For "$500:H!97" the digits before ':' build 500 step by step, 5, 50, 500, and the rest becomes
  // the text "H!97". Digits after ':' belong to the text, and so does a second ':'.
  for (size_t k = at + 1; k < text.size(); ++k) {
    const char ch = text[k];
    // The cast matters for letters above 127, which would compare as negative where char is signed
    // and be dropped as blanks.
    if (static_cast<unsigned char>(ch) <= ' ' || ch == '$') continue;
    if (ch == ':' && !qualifier) {
      qualifier = true;
      continue;
    }
    if (qualifier) e.text += ch;
    else if (ch >= '0' && ch <= '9') e.field = e.field * 10 + (ch - '0');
  }
  entries->push_back(std::move(e));
}

void WalkModel(xmlNodePtr node, const std::string& parent, std::vector<XmlFieldMapEntry>* entries) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    // Names are joined without a separator, "Kisa" and "Sarja" giving "KisaSarja". WalkData has to
    // build its paths in exactly the same way, or nothing would match.
    const std::string path = parent + Name(node);
    std::string text;
    if (DirectText(node, &text)) AddTemplateField(Utf8ToAnsi(text), path, entries);
    WalkModel(node->children, path, entries);
  }
}

// Visits each element in three steps: read its own text, walk its children, then store the text or
// close the record. An element's own value is therefore staged after those of the elements inside
// it.
void WalkData(xmlNodePtr node, const std::string& parent, std::vector<XmlFieldMapEntry>& entries, Staging& s) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    const std::string path = parent + Name(node);
    const int entry = FindEntry(entries, path);
    std::string text;
    // Blanks between child elements are layout, not a value.
    const bool hasText = entry >= 0 && entries[static_cast<size_t>(entry)].field != kTemplateRecordField &&
                         DirectText(node, &text) && (!OnlyBlanks(text) || !HasElementChildren(node));
    if (hasText) {
      bool lossy = false;
      // The value stays in the entry after it is staged, which is what lets a competition record
      // read it from the list later.
      entries[static_cast<size_t>(entry)].value = Utf8ToAnsi(text, &lossy);
      if (lossy)
        s.report.Mangle(static_cast<int>(xmlGetLineNo(node)), "merkki, jota Windows-merkist\xf6ss\xe4 ei ole, korvattu ?-merkill\xe4",
                        entries[static_cast<size_t>(entry)].value);
      entries[static_cast<size_t>(entry)].hasValue = true;
    }
    // A record element must be closed after the fields under it are staged; closing it first would
    // apply the values of the record before.
    WalkData(node->children, path, entries, s);
    if (entry < 0) continue;
    XmlFieldMapEntry& e = entries[static_cast<size_t>(entry)];
    if (e.field == kTemplateRecordField) FinishTemplateRecord(s, e, entries, static_cast<int>(xmlGetLineNo(node)));
    else if (hasText) StoreTemplateValue(s, e);
  }
}

}  // namespace

// The list is emptied before parsing, so a model that does not parse leaves no old entries behind.
// With 96 markers the model is accepted, with 97 the status is -6.
TemplateImportResult ParseTemplateModel(std::string_view model, std::vector<XmlFieldMapEntry>* entries) {
  entries->clear();
  Document doc(model);
  if (!doc.doc) return {-1, 0, 0, doc.error};
  WalkModel(xmlDocGetRootElement(doc.doc), "", entries);
  if (entries->size() > kTemplateEntries) return {-6, 0, 0, "Liian monta attribuuttia"};
  return {static_cast<int>(entries->size()), 0, 0, {}};
}

TemplateImportResult ParseTemplatedXml(std::string_view data, std::vector<XmlFieldMapEntry>* entries) {
  Document doc(data);
  if (!doc.doc) return {-1, 0, 0, doc.error};
  // One staging record serves the whole file: its counts add up over the records, and the class
  // last read stays in force until another is given.
  Staging s;
  WalkData(xmlDocGetRootElement(doc.doc), "", *entries, s);
  return {0, s.added, s.changed, {}, s.report.refused, s.report.mangled};
}

int ImportXmlWithTemplate(platform::Hwnd owner) {
  // Gives 0 with the file's bytes in `data`, -2 when the operator cancels, and -1 after telling
  // that the file cannot be read.
  auto choose = [&](const char* title, std::string* path, std::string* data) {
    *path = TransferFolder() + "*.xml";
    if (!AskFileName(owner, 0, "xml", title, *path, "XML Files|*.xml|")) return -2;
    if (platform::ReadWholeFile(platform::NativePath(*path), data)) return 0;
    platform::MessageBox(owner, "Tiedostoa " + *path + " ei voi lukea", "Virhe", platform::MB_OK | platform::MB_ICONERROR);
    return -1;
  };
  // A file the parser refuses changes nothing; the operator hears why, the log keeps it.
  auto refused = [&](const char* label, const std::string& path, const std::string& error) {
    AppendLog(label, (path + " " + error).c_str());
    platform::MessageBox(owner, path + "\n" + error, "V\xe4\xe4r\xe4 muoto", platform::MB_OK | platform::MB_ICONERROR);
    return -1;
  };
  std::string modelPath, model, dataPath, data;
  if (int r = choose("Valitse malli XML-tiedosto", &modelPath, &model); r < 0) return r;
  std::vector<XmlFieldMapEntry> entries;
  TemplateImportResult result = ParseTemplateModel(model, &entries);
  // Checked before the data file is asked for, so a bad model ends the command without a second
  // file choice.
  if (result.status < 0) return refused("Malli", modelPath, result.error);
  if (int r = choose("Valitse sis\xe4\xe4notettava kisa-XML-tiedosto", &dataPath, &data); r < 0) return r;
  result = ParseTemplatedXml(data, &entries);
  if (result.status < 0) return refused("XML", dataPath, result.error);
  // Reached after a data file that was parsed and applied; the earlier returns skip it.
  Sarjatarkistus();
  char text[80];
  snprintf(text, sizeof text, "Lis\xe4tty %d, muutettu %d kilpailijaa", result.added, result.changed);
  // A fresh report that takes over the two counts, made so that its Remarks can word them for the
  // message box.
  ImportReport report;
  report.refused = result.refused;
  report.mangled = result.mangled;
  platform::MessageBox(owner, text + report.Remarks(), "Tilastot", platform::MB_OK);
  return static_cast<int>(data.size());
}

}  // namespace tikora
