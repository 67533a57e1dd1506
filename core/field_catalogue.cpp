/*
 * Turns a numeric field code into display text for a competitor or a class, and a field key into
 * its code. The catalogue is built from kRows on first use and does not change afterwards.
 * FormatFieldValue adds the shared list kind and calls FormatFieldValueForList, which picks
 * CompetitorField or ClassField by the kind of the row, or the web column callback by the code.
 * The formatters write into the caller's buffer, which must hold kFieldTextSize bytes, and return
 * the length of the text. Results also depend on the shared FieldFormat() settings, the Services()
 * hooks and the class table.
 */
#include "core/field_catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/service_hooks.h"
#include "core/status_flags.h"
#include "core/text_utils.h"

namespace tikora {

namespace {

// One catalogue row as written in the source. The code becomes the index into Catalogue::rows, so
// the order of kRows is free, but a code given twice would keep only its later row.
struct RowSource {
  int code;
  uint8_t kind;
  const char* key;
  const char* label;
};

// Labels are Windows-1252.
constexpr RowSource kRows[] = {
    {1, 1, "Nation", "Maa/Piiri/luokka"},
    {2, 1, "FirControl", "Hh:n arviorasti"},
    {3, 1, "FirEstimate1", "Hh:n 1. arvio"},
    {4, 1, "FirEstimate2", "Hh:n 2. arvio"},
    {5, 1, "FirShooting", "Hh:n ammuntatulos"},
    {6, 1, "SecControl", "THH:n 2. arviorasti"},
    {7, 1, "SecEstimate1", "THH:n 2/1. arvio"},
    {8, 1, "SecEstimate2", "THH:n 2/2. arvio"},
    {9, 1, "SecShooting", "THH:n 2. ammuntatulos"},
    {10, 0, "Firstname", "Etunimi"},
    {11, 0, "Lastname", "Sukunimi"},
    {12, 1, "Fiscode", "Fis-koodi"},
    {13, 1, "Racepoints", "Fis-Pisteet"},
    {14, 1, "Yearofbirth", "Synt.vuosi"},
    {15, 1, "Gender", "Sukupuoli"},
    {16, 1, "tag2", "Tunniste 2"},
    {17, 1, "Timepoints", "Hh:n aikapisteet"},
    {18, 1, "FirEstPoints", "Hh:n arviopisteet"},
    {19, 1, "SecEstPoints", "THH:n arviopisteet"},
    {64, 3, "Classinfo", "SARJAN_NOLLA_SARAKE"},
    {65, 2, "seq", "Sarjan kilpailuj\xE4rjestys"},
    {66, 2, "class", "Kilpailun/Sarjan tunnus"},
    {67, 2, "legs", "Sarjan osuus"},
    {68, 2, "athletes", "Sarjan kilpailijam\xE4\xE4r\xE4"},
    {69, 2, "classname", "Sarjan nimi"},
    {70, 2, "technique", "Sarjan kilpailutapa"},
    {71, 2, "distance", "Sarjan matka"},
    {72, 2, "firststart", "Sarjan l\xE4ht\xF6"
                          "aika"},
    {73, 2, "firstnumber", "Sarjan ens. kilpailijanumero"},
    {74, 2, "interval", "Sarjan l\xE4ht\xF6v\xE4li"},
    {75, 2, "parallel", "Sarjan yht\xE4"
                        "aikaa l\xE4htij\xE4t"},
    {76, 2, "fee", "Sarjan kilpailumaksu"},
    {77, 2, "latefee", "Sarjan j\xE4lki-ilm. lis\xE4"},
    {78, 2, "startplace", "Sarjan l\xE4ht\xF6paikka"},
    {79, 2, "status", "Sarjan tilaliput"},
    {80, 2, "ClassTrack", "Sarjan rata"},
    {81, 2, "Basepoints", "Sarjan peruspisteet"},
    {88, 3, "notinuse", "X, ohita t\xE4m\xE4 sarake"},
    {96, 3, "Competitor", "KILPAILIJA"},
    {97, 1, "Bib", "Kilpailijan numero"},
    {98, 1, "classID", "Kilpailijan sarja"},
    {99, 1, "name", "Kilpailijan nimi"},
    {100, 1, "leg", "Kilpailijan osuusnumero"},
    {101, 1, "lisence", "Lisenssinumero"},
    {102, 1, "Clubname", "Seuran nimi"},
    {103, 1, "starttime", "Kilpailijan l\xE4ht\xF6"
                          "aika"},
    {104, 1, "finishtime", "Kilpailijan maalintulohetki"},
    {105, 1, "Totaltime", "Kilpailijan tulos"},
    {106, 1, "penalty", "Kilpailijan sakko/hyvitys"},
    {107, 1, "teamID", "Kilpailijan joukkuetunnus"},
    {108, 1, "drawslot", "Arvontaryhma"},
    {109, 1, "flags", "Kilpailijan tilaliput"},
    {110, 1, "Rank", "Sijoitus"},
    {111, 1, "points", "Pistem\xE4\xE4r\xE4"},
    {112, 1, "net", "Nettoaika"},
    {113, 1, "tag", "Tunniste (EMIT/..)"},
    {114, 1, "round", "Kierrosm\xE4\xE4r\xE4"},
    {115, 1, "details", "Sakkoerittely"},
    {116, 1, "check", "Tarkistettu/ei-tieto"},
    {117, 1, "track", "Kilp. l\xE4ht\xF6rata"},
};

// The rows by code for formatting, and the codes by key for lookup. Codes without a source row
// keep a default row and stay out of the key index.
struct Catalogue {
  std::array<FieldRow, kFieldCodes> rows{};
  // Codes of the rows with a key, sorted by key without regard to case.
  std::vector<uint8_t> keyIndex;

  Catalogue() {
    for (const RowSource& r : kRows)
      rows[static_cast<size_t>(r.code)] =
          FieldRow{r.kind, r.label, static_cast<uint16_t>(strlen(r.key)), r.key};
    // Set after the source rows, so the end row carries the mark whatever they contain. The mark
    // stands where a key length would, and the loop below must pass it over because that row has
    // no key to sort by.
    rows[kFieldEndCode].keyLength = kFieldEndMark;
    for (int code = 0; code < kFieldCodes; ++code) {
      const uint16_t length = rows[static_cast<size_t>(code)].keyLength;
      // The index holds codes in one byte each, so kFieldCodes must not exceed 256.
      if (length > 0 && length != kFieldEndMark) keyIndex.push_back(static_cast<uint8_t>(code));
    }
    // LookupFieldKey searches this order with CompareNoCase, so both comparisons must rank the
    // keys alike; otherwise the binary search would miss keys that exist.
    std::sort(keyIndex.begin(), keyIndex.end(), [this](uint8_t a, uint8_t b) {
      return strcasecmp(rows[a].key, rows[b].key) < 0;
    });
  }
};

const Catalogue& TheCatalogue() {
  static const Catalogue catalogue;
  return catalogue;
}

// Compares by length and not by a terminator, since a string_view need not end in a zero. When one
// text begins the other, the shorter comes first: "tag" against "tag2" gives -1.
int CompareNoCase(std::string_view tag, const char* key) {
  const size_t keyLength = strlen(key);
  for (size_t i = 0; i < tag.size() && i < keyLength; ++i) {
    const int a = std::tolower(static_cast<unsigned char>(tag[i]));
    const int b = std::tolower(static_cast<unsigned char>(key[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (tag.size() == keyLength) return 0;
  return tag.size() < keyLength ? -1 : 1;
}

// Cuts the text to kFieldTextSize - 1 characters and terminates it, so a longer text loses its end
// instead of overrunning the buffer.
int Put(char* out, const char* text) {
  const size_t n = std::min(strlen(text), static_cast<size_t>(kFieldTextSize - 1));
  memcpy(out, text, n);
  out[n] = 0;
  return static_cast<int>(n);
}

template <typename... Args>
int Print(char* out, const char* format, Args... args) {
  const int n = snprintf(out, kFieldTextSize, format, args...);
  // snprintf returns the length the whole text would have had, or a negative value on an error.
  // The clamp turns that into what the buffer can hold.
  return std::clamp(n, 0, kFieldTextSize - 1);
}

// A text field copied without leading blanks, measured to its last character; `empty`
// in its place when there is nothing.
int PutField(char* out, const char* field, int width, const char* empty) {
  const int n = CopyField(out, field, width);
  out[n] = 0;
  return n > 0 ? n : Put(out, empty);
}

// Index 0, the competition header, passes as valid, so the class fields can be asked of the header
// too.
bool ValidClassIndex(int cls) { return cls >= 0 && cls < Event().MaxClasses(); }

// `which` tells the service whether the first (0) or second (1) estimate at this control is meant.
// With differences on, an estimate of 103 against a correct 100 prints "3 m", and one of 95 prints
// "-5 m". A control outside 1 to 49 gives " N/A " before the service is asked.
int Estimate(char* out, int control, int estimate, int which) {
  if (control < 1 || control > 49) return Put(out, " N/A ");
  if (FieldFormat().estimateDifferences) {
    const int correct = Services().correctEstimate(control, which);
    return Print(out, "%d m", estimate - correct);
  }
  return Print(out, "%d", estimate);
}

int Control(char* out, int control) {
  if (control >= 1 && control <= 49) return Print(out, "%d", control);
  return Put(out, " - ");
}

// A competitor's times are in thousandths or hundredths according to its own flag, not to the
// precision the caller asks for.
TimePrecision OwnPrecision(const Competitor& c) {
  return (c.flags & kFlagThousandths) ? kPrecisionThousandths : kPrecisionHundredths;
}

int Compact(char* out, TimeValue t, TimePrecision precision) {
  char text[kTimeTextSize];
  FormatCompactTime(text, t, precision);
  return Put(out, text);
}

int ClockText(char* out, TimeValue t, TimePrecision precision) {
  char text[kTimeTextSize];
  FormatTime(text, t, precision);
  return Put(out, text);
}

// The text of one competitor field. `placing` is the place in the list being made and goes before
// the stored rank when positive; `listKind` affects only the start time. A code without a case
// gives an empty text.
int CompetitorField(int code, char* out, const Competitor& c, TimePrecision precision, int placing,
                    int listKind) {
  const FieldFormatSettings& settings = FieldFormat();
  switch (code) {
    case 1: return PutField(out, c.nation.data(), 6, "-");
    case 2: return Control(out, c.firControl);
    case 6: return Control(out, c.secControl);
    case 3: return Estimate(out, c.firControl, c.firEstimate1, 0);
    case 4: return Estimate(out, c.firControl, c.firEstimate2, 1);
    case 7: return Estimate(out, c.secControl, c.secEstimate1, 0);
    case 8: return Estimate(out, c.secControl, c.secEstimate2, 1);
    case 5: return Print(out, "%d", c.firShooting);
    case 9: return Print(out, "%d", c.secShooting);
    case 17: return Print(out, "%d", c.timePoints);
    case 18: return Print(out, "%d", c.firEstPoints);
    case 19: return Print(out, "%d", c.secEstPoints);
    case 12: return PutField(out, c.fisCode.data(), 10, " - ");
    // A negative value means no points and prints a dash, while 0 prints "0.00".
    case 13: return c.racePoints >= 0 ? Print(out, "%.2f", static_cast<double>(c.racePoints)) : Put(out, " - ");
    case 14: return Print(out, "%4d", c.yearOfBirth);
    case 15: {
      unsigned char g = static_cast<unsigned char>(c.gender);
      // A gender that is not a plain ASCII character is replaced by the first character of the
      // class code, so class "H21" gives H. Without a valid class the stored byte goes out as it
      // is.
      if ((g < 32 || g >= 128) && ValidClassIndex(c.classIndex))
        g = static_cast<unsigned char>(ClassAt(c.classIndex).code[0]);
      out[0] = static_cast<char>(g);
      out[1] = 0;
      return 1;
    }
    case 16:
    case 113: {
      const int n = UnpackTagDigits(8, out, (code == 16 ? c.tag2 : c.tag).data());
      return n > 0 ? n : Put(out, " ");
    }
    case 98:
      if (!ValidClassIndex(c.classIndex)) return Put(out, "");
      return PutField(out, ClassAt(c.classIndex).code.data(), 6, "");
    case 97: return Print(out, "%3d", c.bib);
    case 99: return PutField(out, c.name.data(), 32, "-");
    case 101: return PutField(out, c.licence.data(), 8, "-");
    case 102: return PutField(out, c.club.data(), 36, "-");
    case 100: return Print(out, "%d", c.leg);
    case 103: {
      // In this kind of list only leg 0 shows a start time; later legs get a blank.
      if (listKind == 2 && c.leg > 0) return Put(out, " ");
      if (listKind == 1 || listKind == 2 || listKind == 20) {
        // Dividing by 10 brings a time in thousandths to hundredths, the unit of the other
        // competitors, before it is shown to the second.
        const TimeValue start = (c.flags & kFlagThousandths) ? c.startTime / 10 : c.startTime;
        return ClockText(out, start, kPrecisionSeconds);
      }
      return ClockText(out, c.startTime, OwnPrecision(c));
    }
    case 104: return ClockText(out, c.finishTime, OwnPrecision(c));
    case 105:
      // A zero result is a dash only for a competitor flagged out of the results; otherwise zero
      // is formatted as a time.
      if (c.totalTime == 0 && (c.flags & kFlagOutOfResults)) return Put(out, " - ");
      if (settings.secondsResults) return Compact(out, TruncateTime(c.totalTime, kPrecisionSeconds), kPrecisionSeconds);
      return Compact(out, c.totalTime, precision);
    case 106: return Compact(out, c.penalty, precision);
    case 107: return Print(out, "%u", static_cast<unsigned>(TeamNumber(c)));
    // Groups are numbered from 0 in the record and from 1 on paper, as are the start tracks below.
    case 108: return Print(out, "%u", static_cast<unsigned>(DrawGroup(c) + 1));
    case 109: return FormatFlagsHex(c, out);
    // A status flag wins over any place. Without one, a placing of 3 with a stored rank of 5
    // prints "3.", a placing of 0 prints "5.", and the status text appears when neither is
    // positive.
    case 110: {
      if ((placing < 1 && c.rank < 1) || (c.flags & (kFlagStatusRal | kFlagLapped)))
        return Services().statusCodeText(out, c);
      return Print(out, "%d.", placing > 0 ? placing : c.rank);
    }
    case 111: {
      // Decimals are left out for a class with a points method, even when the setting asks for
      // them: 12.75 then prints as 12, cut and not rounded.
      const bool byMethod = ValidClassIndex(c.classIndex) &&
                            (ClassAt(c.classIndex).flags[2] & kClassPointsMethodMask) != 0;
      if (settings.pointsDecimals && !byMethod) return Print(out, "%.2f", static_cast<double>(c.points));
      return Print(out, "%4d", static_cast<int>(c.points));
    }
    case 112: {
      TimeValue start = (c.flags & kFlagThousandths) ? c.startTime / 10 : c.startTime;
      TimeValue finish = (c.flags & kFlagThousandths) ? c.finishTime / 10 : c.finishTime;
      // A finish earlier than the start, as when no finish time is stored yet, gives "0" instead
      // of a negative time.
      if (finish < start) return Put(out, "0");
      if (settings.secondsResults) {
        // Both ends are cut to the second before subtracting, so the net time agrees with the
        // clock times shown in seconds. From 10.90 to 20.10 gives 20 - 10 = 10 s, where cutting
        // the difference 9.20 would give 9.
        start = TruncateTime(start, kPrecisionSeconds);
        finish = TruncateTime(finish, kPrecisionSeconds);
        return Compact(out, finish - start, kPrecisionSeconds);
      }
      return Compact(out, finish - start, precision);
    }
    case 114: return Print(out, "%d", c.rounds);
    case 115: {
      // A relay class shows the team's breakdown.
      std::string text;
      if (ValidClassIndex(c.classIndex) && ClassAt(c.classIndex).legs > 0)
        Services().teamPenaltyDetails(c, &text);
      else
        Services().penaltyDetails(c, &text);
      // The service may return a text of any length; Put shortens it to the buffer.
      return Put(out, text.c_str());
    }
    case 116: return Put(out, (c.flags & kFlagChecked) ? "OK" : "NO");
    case 117: return Print(out, "%u", static_cast<unsigned>(StartTrack(c) + 1));
    default: return Put(out, "");
  }
}

// The text of one class field, empty for an index outside the class table.
int ClassField(int code, char* out, int cls, TimePrecision precision) {
  if (!ValidClassIndex(cls)) return Put(out, "");
  ClassRecord& k = ClassAt(cls);
  switch (code) {
    // The order number is the class's place in the table, not a stored field.
    case 65: return Print(out, "%d", cls);
    case 66: return PutField(out, k.code.data(), 6, "");
    case 67: return k.legs > 0 ? Print(out, "%d", k.legs) : Put(out, " - ");
    case 68: return Print(out, "%d", k.athletes);
    case 73: return Print(out, "%d", k.firstNumber);
    case 74: return Print(out, "%d", k.interval);
    case 75: return Print(out, "%d", k.parallel);
    case 81: return Print(out, "%d", k.basePoints);
    case 69: return PutField(out, k.name.data(), 35, "");
    case 70:
    case 78: {
      // A reference to the record: a control character is replaced by a blank in the class table
      // as well as in the text. The unsigned cast keeps letters above 127 from counting as below
      // 32.
      char& ch = code == 70 ? k.technique : k.startPlace;
      if (static_cast<unsigned char>(ch) < 32) ch = ' ';
      out[0] = ch;
      out[1] = 0;
      return 1;
    }
    case 71: return Print(out, "%.2f", static_cast<double>(k.distance));
    case 72: return Compact(out, k.firstStart, precision);
    // Fees are kept in hundredths: 1550 prints "15.50".
    case 76: return Print(out, "%.2f", k.fee / 100.0);
    case 77: return Print(out, "%.2f", k.lateFee / 100.0);
    case 79: return ClassFlagsToText(k, out);
    case 80: return PutField(out, k.track.data(), 12, " ");
    default: return Put(out, "");
  }
}

}  // namespace

// An out-of-range code gets a shared empty row, so the reference returned is valid for any
// argument and stays so for the whole run.
const FieldRow& FieldCatalogue(int code) {
  static const FieldRow empty{};
  if (code < 0 || code >= kFieldCodes) return empty;
  return TheCatalogue().rows[static_cast<size_t>(code)];
}

// Finds the first key not less than the tag, then checks that it is equal, since lower_bound also
// stops at the next key when the tag is unknown. `kind` may be null.
int LookupFieldKey(std::string_view tag, int* kind) {
  const Catalogue& cat = TheCatalogue();
  const auto it = std::lower_bound(cat.keyIndex.begin(), cat.keyIndex.end(), tag,
                                   [&](uint8_t code, std::string_view t) {
                                     // The tag is the first argument here, so a positive result
                                     // means the key sorts before it.
                                     return CompareNoCase(t, cat.rows[code].key) > 0;
                                   });
  if (it != cat.keyIndex.end() && CompareNoCase(tag, cat.rows[*it].key) == 0) {
    if (kind) *kind = cat.rows[*it].kind;
    return *it;
  }
  // Kind 0 also belongs to the Firstname and Lastname rows, so only the return value -1 tells that
  // the key is unknown.
  if (kind) *kind = 0;
  return -1;
}

void FieldFormatSettings::Reset() { *this = FieldFormatSettings{}; }

FieldFormatSettings& FieldFormat() {
  static FieldFormatSettings settings;
  return settings;
}

// Takes the list kind from the shared settings; a caller with its own list kind uses
// FormatFieldValueForList and leaves the settings alone.
int FormatFieldValue(int code, char* out, const Competitor& c, int cls, TimePrecision precision,
                     int placing, bool html) {
  return FormatFieldValueForList(code, out, c, cls, precision, placing, html, FieldFormat().listKind);
}

int FormatFieldValueForList(int code, char* out, const Competitor& c, int cls,
                            TimePrecision precision, int placing, bool html, int listKind) {
  // Makes the buffer an empty string first, so the paths that return 0 without writing still leave
  // valid text.
  out[0] = 0;
  if (code >= kFieldDifference && code <= kFieldLastWebColumn) {
    const auto& web = FieldFormat().webColumn;
    // The penalty is formatted here and needs no callback, unlike the other web columns.
    if (code == 202) return Compact(out, c.penalty, precision);
    // Without a callback the column is empty. The clamp bounds only the returned length; the
    // callback itself must keep its text within kFieldTextSize.
    return web ? std::clamp(web(code, out, c, cls, precision, placing, html), 0, kFieldTextSize - 1) : 0;
  }
  if (code < 1 || code >= kFieldEndCode) return 0;
  switch (FieldCatalogue(code).kind) {
    case kFieldKindCompetitor: return CompetitorField(code, out, c, precision, placing, listKind);
    case kFieldKindClass: return ClassField(code, out, cls, precision);
    default: return 0;
  }
}

}  // namespace tikora
