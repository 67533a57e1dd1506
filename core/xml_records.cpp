#include "core/xml_records.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/flat_xml.h"
#include "core/log.h"
#include "core/result_computation.h"
#include "core/split_point_file.h"
#include "core/status_flags.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "core/aux_class_xml.h"
#include "platform/ini.h"

namespace tikora {

namespace {

using TimeReader = TimeValue (*)(std::string_view text, TimePrecision precision);

TimeValue ReadAtPrecision(std::string_view text, TimePrecision precision) { return ParseTime(text, precision); }
TimeValue ReadCompact(std::string_view text, TimePrecision) { return ParseCompactTime(text); }

// The values of one record, by field code.
using ValueSlots = std::array<std::optional<std::string>, kFieldCodes>;

bool StoredCode(int code) {
  return (code >= 1 && code <= 9) || (code >= 12 && code <= 19) || (code >= 65 && code <= 81) ||
         (code >= 97 && code <= 117);
}

int64_t Number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (v < 1000000000) v = v * 10 + (text[i] - '0');
  return negative ? -v : v;
}

double Decimal(std::string_view text) {
  std::string copy(text);
  return ParseDecimal(copy.data());
}

int16_t ToInt16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Control characters become blanks; cut to the width and padded.
template <size_t N>
void SetText(std::array<char, N>& field, std::string_view text) {
  FillField(field.data(), static_cast<int>(N), text);
  BlankControls(field.data(), static_cast<int>(N));
}

// The track is held NUL-padded, as the class sheet and the course planning write it.
void SetTrack(std::array<char, 12>& track, std::string_view text) {
  track.fill(0);
  std::memcpy(track.data(), text.data(), std::min(text.size(), track.size()));
  for (char& ch : track)
    if (ch != 0 && static_cast<unsigned char>(ch) < 32) ch = ' ';
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

int32_t AddOrSet(bool add, int32_t old, int64_t value) {
  const int64_t v = add ? old + value : value;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

// Start or finish from its text. A replaced time keeps its own unit (a record takes
// thousandths from its first thousandths time); an added one is taken in the record's.
void SetClockField(int index, int code, std::string_view text, bool add) {
  Competitor& c = CompetitorAt(index);
  std::string copy(text);
  char* fields[kMaxTimeFields] = {};
  int count = SplitTimeFields(copy.data(), fields, static_cast<int>(copy.size()));
  TimeValue t = CombineTimeFields(fields, &count);
  bool thousandths = count == 1;
  if (add) {
    const bool recordThousandths = (c.flags & kFlagThousandths) != 0;
    if (thousandths && !recordThousandths) t /= 10;
    if (!thousandths && recordThousandths) t = AddOrSet(false, 0, t * 10LL);
    t = AddOrSet(true, code == kFieldStartTime ? c.startTime : c.finishTime, t);
    thousandths = recordThousandths;
  }
  if (code == kFieldStartTime)
    SetStartTime(index, t, thousandths, false);
  else
    SetFinishTime(index, t, thousandths);
}

int SetField(int index, int code, std::string_view text, TimePrecision precision, bool add,
             const XmlPrompts& prompts, TimeReader readTime) {
  if (code < 1 || code > 117) return 0;
  Competitor& c = CompetitorAt(index);
  const int64_t number = Number(text);
  switch (code) {
    case 1: SetText(c.nation, text); break;
    case 12: SetText(c.fisCode, text); break;
    case 99: SetText(c.name, text); break;
    // The record carries the licence without its blanks; a number goes to the right,
    // where the registration desks keep it.
    case 101: FillCodeField(c.licence.data(), static_cast<int>(c.licence.size()), text); break;
    case 102: SetText(c.club, text); break;
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 14: case 17: case 18:
    case 19: {
      int16_t* target = nullptr;
      switch (code) {
        case 2: target = &c.firControl; break;
        case 3: target = &c.firEstimate1; break;
        case 4: target = &c.firEstimate2; break;
        case 5: target = &c.firShooting; break;
        case 6: target = &c.secControl; break;
        case 7: target = &c.secEstimate1; break;
        case 8: target = &c.secEstimate2; break;
        case 9: target = &c.secShooting; break;
        case 14: target = &c.yearOfBirth; break;
        case 17: target = &c.timePoints; break;
        case 18: target = &c.firEstPoints; break;
        default: target = &c.secEstPoints; break;
      }
      *target = ToInt16(add ? *target + number : number);
      break;
    }
    case 13: c.racePoints = static_cast<float>((add ? c.racePoints : 0) + Decimal(text)); break;
    case 111: c.points = static_cast<float>((add ? c.points : 0) + Decimal(text)); break;
    case 15:
      if (!text.empty()) c.gender = text[0];
      break;
    case 16:
    case 113:
      if (text.size() >= 2) StoreTag(code == 16 ? c.tag2 : c.tag, text);
      break;
    case 97: c.bib = ToInt16(add ? c.bib + number : number); break;
    case 98: {
      const std::string code6(text.substr(0, 6));
      int cls = CheckClassCode(-1, code6);
      if (cls == -2) {
        const OperatorMessage question{AnsiToUtf8(text), "Rivi on hyl\xC3\xA4tty, katso tikora.log, katkaistaanko k\xC3\xA4sittely ?"};
        if (prompts.ask && prompts.ask(question)) return kFieldSetStop;
        break;
      }
      if (cls == 0) cls = CreateClass(1, code6, 0);
      if (cls > 0) c.classIndex = static_cast<int16_t>(cls);
      break;
    }
    case 100: c.leg = static_cast<uint8_t>(add ? c.leg + number : number); break;
    case 103:
    case 104: SetClockField(index, code, text, add); break;
    case 105: c.totalTime = AddOrSet(add, c.totalTime, readTime(text, precision)); break;
    case 106: c.penalty = AddOrSet(add, c.penalty, readTime(text, precision)); break;
    case 107:
      c.teamWord = static_cast<uint16_t>(((static_cast<uint16_t>(number) & 0x1FFF) << 3) | (c.teamWord & 7));
      break;
    case 108: {
      int64_t slot = number;
      if (add) slot = ((DrawGroup(c) + 1 + number - 1) % 4 + 4) % 4 + 1;
      c.teamWord = static_cast<uint16_t>(c.teamWord & ~7u);
      if (slot >= 1 && slot <= 4) c.teamWord = static_cast<uint16_t>(c.teamWord | (slot - 1));
      break;
    }
    case 109: {
      std::string copy(text);
      ParseFlagsHex(c, copy.c_str());
      break;
    }
    case 110: c.rank = ToInt16(add ? c.rank + number : number); break;
    case 114: c.rounds = static_cast<int16_t>(static_cast<uint8_t>(add ? c.rounds + number : number)); break;
    case 116:
      if (text.substr(0, 2) == "OK")
        c.flags |= kFlagChecked;
      else
        c.flags &= ~kFlagChecked;
      break;
    case 117: {
      int64_t track = number;
      if (add) track = ((StartTrack(c) + 1 + number - 1) % 16 + 16) % 16 + 1;
      c.flags &= ~kFlagTrackMask;
      if (track >= 1 && track <= 16) c.flags |= static_cast<uint32_t>(track - 1) << 16;
      break;
    }
    default: break;
  }
  return 0;
}

void LogXml(const char* label, const std::string& text) { AppendLog(label, text.c_str()); }

// The fields a competitor's record sends empty when they are blank, made blank.
void BlankSentField(Competitor& c, int code) {
  switch (code) {
    case 1: SetText(c.nation, ""); break;
    case 12: SetText(c.fisCode, ""); break;
    case 99: SetText(c.name, ""); break;
    case 101: SetText(c.licence, ""); break;
    case 102: SetText(c.club, ""); break;
    case 15: c.gender = 0; break;
    case 16: c.tag2 = {}; break;
    case 113: c.tag = {}; break;
    default: break;
  }
}

int StoreXmlCompetitor(const ValueSlots& slots, TimePrecision precision, const XmlPrompts& prompts) {
  const auto& bibText = slots[kFieldBib];
  if (!bibText) {
    LogXml("XML-purku", "Kilpailijan numero puuttuu");
    return -1;
  }
  const int bib = static_cast<int>(Number(*bibText));
  int cls = 0;
  if (const auto& code = slots[kFieldClassId]) {
    const std::string code6 = code->substr(0, 6);
    if (TrimmedLength(code6.c_str(), static_cast<int>(code6.size())) < 2) {
      LogXml("XML-purku, sarjatunnus liian lyhyt:", *code);
      return -2;
    }
    cls = CheckClassCode(-1, code6);
    if (cls < 1) {
      LogXml("XML-purku, sarjaa ei voitu k\xE4ytt\xE4\xE4:", *code);
      return -2;
    }
  }
  int leg = -1;
  if (const auto& legText = slots[100]) leg = static_cast<int>(Number(*legText));
  int index = -1;
  if (cls > 0) {
    index = FindCompetitorByClassBibLeg(cls, bib, leg);
  } else {
    for (int i = 0; i < Event().CompetitorCount() && index < 0; ++i)
      if (CompetitorAt(i).bib == bib) index = i;
  }
  if (index < 0) {
    index = AllocateCompetitorRecords(cls, 1);
    if (index < 0) {
      if (prompts.notice) prompts.notice({std::to_string(bib), "Ei en\xC3\xA4\xC3\xA4 tilaa"});
      return -1;
    }
    InitCompetitorRecord(CompetitorAt(index));
  }
  Competitor& c = CompetitorAt(index);
  c.bib = static_cast<int16_t>(bib);
  c.classIndex = static_cast<int16_t>(cls);
  for (int code = 0; code < kFieldCodes; ++code) {
    const auto& value = slots[static_cast<size_t>(code)];
    if (!value) continue;
    if (value->empty()) {
      // A field the sender holds blank goes out empty (its list text would come back as
      // text): the record as the sender holds it has that field blank here too, or a
      // later whole record would leave a sex, a tag or a club that it took away.
      BlankSentField(c, code);
      continue;
    }
    if (SetField(index, code, *value, precision, false, prompts, ReadCompact) != 0) break;
  }
  return 0;
}

// A place with a class of its own in it: not one made empty for a record, nor one kept
// for a record that did not come.
bool HoldsClass(int cls) {
  const ClassRecord& k = ClassAt(cls);
  const std::string code(k.code.data(), strnlen(k.code.data(), k.code.size()));
  return code.find_first_not_of(' ') != std::string::npos && code[0] != '?';
}

// The class's own fields that the field catalogue has no code for: they travel between
// workstations only, as elements of their own after the catalogue's.
constexpr std::string_view kBestUnitsTag = "Bestunits";     // moose best, 10-second units
constexpr std::string_view kEstimatesTag = "Estimates";     // the class's four correct estimates
constexpr std::string_view kPrecisionTag = "Precision";     // own precision code, 0 the default

struct ClassOwnValues {
  std::optional<std::string> bestUnits;
  std::optional<std::string> estimates;
  std::optional<std::string> precision;
};

bool SameTag(std::string_view tag, std::string_view name) {
  return tag.size() == name.size() &&
         std::equal(tag.begin(), tag.end(), name.begin(), [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// The value's slot when the tag is one of the class's own; null otherwise.
std::optional<std::string>* ClassOwnSlot(std::string_view tag, ClassOwnValues& own) {
  if (SameTag(tag, kBestUnitsTag)) return &own.bestUnits;
  if (SameTag(tag, kEstimatesTag)) return &own.estimates;
  if (SameTag(tag, kPrecisionTag)) return &own.precision;
  return nullptr;
}

void StoreClassOwn(ClassRecord& k, const ClassOwnValues& own) {
  if (own.bestUnits) k.orderValue = ToInt16(Number(*own.bestUnits));
  if (own.estimates) {
    // Four integers at commas, in the record's order.
    std::string_view rest = *own.estimates;
    for (size_t n = 0; n < k.correctEstimates.size(); ++n) {
      const size_t comma = rest.find(',');
      k.correctEstimates[n] = ToInt16(Number(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  if (own.precision) {
    // Only a code the program knows, or none (the default).
    const int64_t code = Number(*own.precision);
    if (code == 0 || code == kPrecisionSeconds || code == kPrecisionTenths || code == kPrecisionHundredths ||
        code == kPrecisionThousandths)
      k.precision = static_cast<uint8_t>(code);
  }
}

int StoreXmlClass(const ValueSlots& slots, const ClassOwnValues& own = {}) {
  const auto& seqText = slots[kFieldSeq];
  if (!seqText) return -1;
  const int64_t index = Number(*seqText);
  EventData& e = Event();
  // The index comes from another workstation or a file: one past the table is refused.
  if (index < 0 || index >= e.MaxClasses()) {
    LogXml("XML-purku", "Sarjan numero " + *seqText + " ei mahdu sarjataulukkoon");
    return -1;
  }
  if (index == 0) {
    // The header record: only the competition's code and name travel; its seq is the
    // class count and its other fields mean other things.
    CompetitionHeader& h = e.Header();
    if (slots[66]) SetText(h.code, *slots[66]);
    if (slots[69]) SetText(h.name, *slots[69]);
    // The competition's first start, which the start-time settings keep here.
    if (slots[72]) h.firstStart = ParseCompactTime(*slots[72]);
    return 0;
  }
  const int cls = static_cast<int>(index);
  // A class past the last starts empty, as a new class does. A place before it that the
  // sender's records did not fill keeps a code of its own, so the competition stays
  // whole (a class out of its place would make the file unreadable), and is told.
  while (e.ClassCount() < cls) {
    const int k = AppendEmptyClass();
    if (k < 0) {
      LogXml("XML-purku", "Sarjan numero " + *seqText + " ei mahdu sarjataulukkoon");
      return -1;
    }
    if (k < cls) {
      SetText(ClassAt(k).code, "?" + std::to_string(k));
      LogXml("XML-purku", "Sarjan " + std::to_string(k) + " tiedot puuttuvat, paikka varattu");
    }
  }
  // A workstation that moved its classes names each at its new place: the class of that
  // code moves there too, with its competitors, rather than another class being written
  // over with it (its competitors would then be in the wrong class).
  // A code this workstation lacks, at a place another class holds, is a class new at the
  // sender before that one (a renamed class comes by its own record first): it goes in
  // there and the class holding the place moves on, keeping its competitors.
  if (slots[66]) {
    const std::string code = Trimmed(*slots[66]);
    const int at = FindClassByCode(code);
    if (at >= 1 && at != cls) {
      MoveClass(at, cls);
      LogXml("XML-purku", "Sarja " + code + " siirretty paikalle " + std::to_string(cls));
    } else if (at < 1 && !code.empty() && HoldsClass(cls)) {
      const int added = AppendEmptyClass();
      if (added < 0) {
        LogXml("XML-purku", "Sarja " + code + " ei mahdu sarjataulukkoon");
        return -1;
      }
      MoveClass(added, cls);
      LogXml("XML-purku", "Uusi sarja " + code + " paikalle " + std::to_string(cls));
    }
  }
  ClassRecord& k = ClassAt(cls);
  k.seq = static_cast<uint8_t>(cls);
  for (int code = 66; code <= 81; ++code) {
    const auto& slot = slots[static_cast<size_t>(code)];
    if (!slot) continue;
    const std::string& v = *slot;
    switch (code) {
      case 66: SetText(k.code, v); break;
      case 67: k.legs = static_cast<uint8_t>(Number(v)); break;
      case 69: SetText(k.name, v); break;
      // A blank technique or start place goes out empty and is a blank here too, as
      // the class table holds it.
      case 70: k.technique = v.empty() ? ' ' : v[0]; break;
      case 78: k.startPlace = v.empty() ? ' ' : v[0]; break;
      case 71: k.distance = static_cast<float>(Decimal(v)); break;
      case 72: k.firstStart = ParseCompactTime(v); break;
      case 73: k.firstNumber = ToInt16(Number(v)); break;
      case 74: k.interval = ToInt16(Number(v)); break;
      case 75: k.parallel = ToInt16(Number(v)); break;
      case 81: k.basePoints = ToInt16(Number(v)); break;
      // Fees keep their cents.
      case 76: k.fee = ToInt16(std::llround(Decimal(v) * 100)); break;
      case 77: k.lateFee = ToInt16(std::llround(Decimal(v) * 100)); break;
      case 79: ClassFlagsFromText(k, v.c_str()); break;
      case 80: SetTrack(k.track, v); break;
      default: break;  // athletes is counted, not stored
    }
  }
  StoreClassOwn(k, own);
  return 0;
}

void AppendValue(std::string* out, int code, const char* value, int length) {
  WriteXmlOpenTag(out, code);
  std::string text(value, static_cast<size_t>(length));
  AppendXmlEscaped(out, Trimmed(text));
  WriteXmlCloseTag(out, code);
}

}  // namespace

void XmlFieldSelection::Reset() {
  fields.reset();
  AddXmlFieldCodes(kXmlClassFieldsDefault, &fields);
  AddXmlFieldCodes(kXmlCompetitorFieldsDefault, &fields);
}

XmlFieldSelection& XmlFields() {
  static XmlFieldSelection selection = [] {
    XmlFieldSelection s;
    s.Reset();
    return s;
  }();
  return selection;
}

int AddXmlFieldCodes(std::string_view text, XmlFieldSet* fields) {
  int added = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find_first_of(",. ", pos), text.size());
    const std::string_view token = text.substr(pos, end - pos);
    pos = end + 1;
    if (token.empty()) continue;
    auto take = [&](int64_t code) {
      if (code >= 1 && code < kFieldCodes) {
        fields->set(static_cast<size_t>(code));
        ++added;
      }
    };
    if (token[0] >= '0' && token[0] <= '9')
      take(Number(token));
    else
      for (char ch : token) take(static_cast<unsigned char>(ch));
  }
  return added;
}

void LoadXmlFieldSelection() {
  const std::string ini = WorkFilePath("Tikora.ini");
  XmlFieldSet fields;
  AddXmlFieldCodes(platform::ProfileGetString("XML", "Sarja", kXmlClassFieldsDefault, ini), &fields);
  AddXmlFieldCodes(platform::ProfileGetString("XML", "Kilpailija", kXmlCompetitorFieldsDefault, ini), &fields);
  XmlFields().fields = fields;
}

void WriteXmlOpenTag(std::string* out, int code, std::string_view literal) {
  *out += '<';
  *out += code >= 0 ? std::string_view(FieldCatalogue(code).key) : literal;
  *out += '>';
}

void WriteXmlCloseTag(std::string* out, int code, std::string_view literal) {
  *out += "</";
  *out += code >= 0 ? std::string_view(FieldCatalogue(code).key) : literal;
  *out += '>';
}

int BuildClassXml(int cls, std::string* out, const XmlFieldSet& selection, int capacity, TimePrecision precision) {
  out->clear();
  WriteXmlOpenTag(out, kFieldClassinfoTag);
  int room = capacity - 11;
  const Competitor none{};
  char value[kFieldTextSize];
  for (int code = 0; code < kFieldCodes; ++code) {
    const FieldRow& row = FieldCatalogue(code);
    if (row.kind != kFieldKindClass || !selection.test(static_cast<size_t>(code))) continue;
    if (room - (row.keyLength + 2) < 9) break;
    const int length = FormatFieldValueForList(code, value, none, cls, precision, 0, true, 0);
    const size_t before = out->size();
    AppendValue(out, code, value, length);
    room -= static_cast<int>(out->size() - before);
  }
  WriteXmlCloseTag(out, kFieldClassinfoTag);
  return static_cast<int>(out->size());
}

int BuildWholeClassXml(int cls, std::string* out, int capacity) {
  if (cls == 0) {
    // The header's own: its other fields are counts or mean other things, and formatting
    // them would blank its technique and start place here.
    XmlFieldSet header;
    for (int code : {int{kFieldSeq}, 66, 69, 72}) header.set(static_cast<size_t>(code));
    return BuildClassXml(0, out, header, capacity, kPrecisionHundredths);
  }
  BuildClassXml(cls, out, AllXmlRecordFields(), capacity, kPrecisionHundredths);
  if (cls < 1 || cls >= Event().MaxClasses()) return static_cast<int>(out->size());
  const ClassRecord& k = ClassAt(cls);
  std::string own;
  auto element = [&own](std::string_view tag, const std::string& value) {
    own += "<" + std::string(tag) + ">" + value + "</" + std::string(tag) + ">";
  };
  element(kBestUnitsTag, std::to_string(k.orderValue));
  element(kEstimatesTag, std::to_string(k.correctEstimates[0]) + "," + std::to_string(k.correctEstimates[1]) + "," +
                             std::to_string(k.correctEstimates[2]) + "," + std::to_string(k.correctEstimates[3]));
  element(kPrecisionTag, std::to_string(k.precision));
  // Inside the record, before its closing tag, as long as the receiver's buffer holds it.
  std::string close;
  WriteXmlCloseTag(&close, kFieldClassinfoTag);
  if (static_cast<int>(out->size() + own.size()) > capacity - 9) return static_cast<int>(out->size());
  out->insert(out->size() - close.size(), own);
  return static_cast<int>(out->size());
}

namespace {

// A blank text field goes out empty: its "-" of the lists would come back as text.
bool BlankTextField(int code, const Competitor& c) {
  switch (code) {
    case 1: return TrimmedLength(c.nation.data(), 6) == 0;
    case 12: return TrimmedLength(c.fisCode.data(), 10) == 0;
    case 99: return TrimmedLength(c.name.data(), 32) == 0;
    case 101: return TrimmedLength(c.licence.data(), 8) == 0;
    case 102: return TrimmedLength(c.club.data(), 36) == 0;
    // An unset sex would go out as the lists show it, the class code's letter.
    case 15: return static_cast<unsigned char>(c.gender) <= ' ';
    case 16: return c.tag2[0] == 0;
    case 113: return c.tag[0] == 0;
    default: return false;
  }
}

}  // namespace

int BuildCompetitorXml(int index, std::string* out, const XmlFieldSet& selection, TimePrecision precision) {
  out->clear();
  WriteXmlOpenTag(out, kFieldCompetitorTag);
  const Competitor& c = CompetitorAt(index);
  char value[kFieldTextSize];
  for (int code = 0; code < kFieldCodes; ++code) {
    if (FieldCatalogue(code).kind != kFieldKindCompetitor || !selection.test(static_cast<size_t>(code))) continue;
    int length = 0;
    if (code == 105 || code == 106) {
      // A result as it is, in the precision asked, whatever the lists show.
      length = FormatCompactTime(value, code == 105 ? c.totalTime : c.penalty, precision);
    } else if (!BlankTextField(code, c)) {
      length = FormatFieldValueForList(code, value, c, c.classIndex, precision, 0, true, 0);
    }
    AppendValue(out, code, value, length);
  }
  WriteXmlCloseTag(out, kFieldCompetitorTag);
  return static_cast<int>(out->size());
}

int FindCompetitorByClassBibLeg(int cls, int bib, int leg) {
  int first = -1;
  const int count = Event().CompetitorCount();
  for (int i = 0; i < count; ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || c.bib != bib) continue;
    if (c.leg == leg || (leg < 0 && c.leg == 0)) return i;
    if (leg < 0 && first < 0) first = i;
  }
  return first;
}

XmlFieldSet AllXmlRecordFields() {
  XmlFieldSet fields;
  for (int code = 0; code < kFieldCodes; ++code) {
    const int kind = FieldCatalogue(code).kind;
    // The count of a class's competitors is counted, not stored.
    if ((kind == kFieldKindClass || kind == kFieldKindCompetitor) && StoredCode(code) && code != 68)
      fields.set(static_cast<size_t>(code));
  }
  return fields;
}

int ParseXmlRecord(std::string_view text, const XmlPrompts& prompts) {
  text = text.substr(0, std::min(text.size(), strnlen(text.data(), text.size())));
  if (text.find("<intermediate>") != std::string_view::npos) {
    ParseSplitPointXml(text);
    return 7;
  }
  if (text.find(kAuxClassRemovalTag) != std::string_view::npos) {
    ParseAuxClassRemovalXml(text);
    return 8;
  }
  if (text.find("<extraclasses>") != std::string_view::npos) {
    ParseAuxClassMemberXml(text);
    return 8;
  }
  ValueSlots slots;
  ClassOwnValues own;
  int recordKind = 0;  // of the last field stored
  int stored = 0;
  FlatXmlHandler handler;
  handler.field = [&](std::string_view tag, const std::string& value) {
    // A class's own field from another workstation; it does not decide the record's kind.
    if (std::optional<std::string>* slot = ClassOwnSlot(tag, own)) {
      *slot = value;
      return true;
    }
    int kind = 0;
    const int code = LookupFieldKey(tag, &kind);
    if (code < 0 || !StoredCode(code)) {
      // An unknown field is skipped; it does not decide how the record is stored.
      LogXml("Tuntematon t\xE4gi", std::string(tag));
      LogXml("Tiedon arvona", value);
      return true;
    }
    recordKind = kind;
    slots[static_cast<size_t>(code)] = value;
    return true;
  };
  handler.record = [&](std::string_view) {
    if (recordKind == kFieldKindCompetitor) {
      if (StoreXmlCompetitor(slots, Clock().defaultPrecision, prompts) == 0) stored = 1;
    } else if (recordKind == kFieldKindClass) {
      if (StoreXmlClass(slots, own) == 0) stored = 2;
    }
    // The next record starts with no values of this one.
    slots = ValueSlots{};
    own = ClassOwnValues{};
    recordKind = 0;
  };
  const int result = ScanFlatXml(text, handler);
  return result < 0 ? result : stored;
}

int SetFieldFromText(int index, int code, std::string_view text, TimePrecision precision, bool add,
                     const XmlPrompts& prompts) {
  return SetField(index, code, text, precision, add, prompts, ReadAtPrecision);
}

}  // namespace tikora
