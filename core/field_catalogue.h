// The field catalogue: every field of a competitor or class that an export or import
// column, an XML record, an HTML cell, a row template or the time row can show has a
// one-byte code. The catalogue gives its kind, Finnish label and English key, and
// FormatFieldValue turns the value of any code into text.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/records.h"
#include "core/time_value.h"

namespace tikora {

enum FieldKind : uint8_t {
  kFieldKindNone = 0,       // also the name parts that only imports and exports use
  kFieldKindCompetitor = 1,
  kFieldKindClass = 2,
  kFieldKindSpecial = 3,    // a record tag or a special column
};

struct FieldRow {
  uint8_t kind = kFieldKindNone;
  const char* label = "";  // Windows-1252
  uint16_t keyLength = 0;  // 65535 marks the end row
  const char* key = "";
};

inline constexpr int kFieldCodes = 128;
inline constexpr int kFieldEndCode = 118;  // 'v': ends linear scans
inline constexpr uint16_t kFieldEndMark = 65535;

// Codes with a name in the program.
enum : int {
  kFieldNation = 1,
  kFieldFirstname = 10,
  kFieldLastname = 11,
  kFieldGender = 15,
  kFieldClassinfoTag = 64,   // '@'
  kFieldSeq = 65,         // 'A'
  kFieldClassCode = 66,   // 'B'
  kFieldNotInUse = 88,    // 'X'
  kFieldCompetitorTag = 96,  // '`'
  kFieldBib = 97,         // 'a'
  kFieldClassId = 98,     // 'b'
  kFieldName = 99,        // 'c'
  kFieldStartTime = 103,  // 'g'
  kFieldFinishTime = 104, // 'h'
  kFieldTotalTime = 105,  // 'i'
  kFieldRank = 110,       // 'n'
  kFieldDetails = 115,    // 's'
  kFieldTrack = 117,      // 'u'
  kFieldDifference = 200, // output-only web columns 200-203
  kFieldLastWebColumn = 203,
};

// Row `code` (0..127); an empty row for any other code.
const FieldRow& FieldCatalogue(int code);

// The code of a tag (matched without regard to case), with the row's kind; -1 and kind 0
// when unknown.
int LookupFieldKey(std::string_view tag, int* kind);

// Buffer size that holds any text of FormatFieldValue.
inline constexpr int kFieldTextSize = 256;

// What the formatter takes from the settings and the list being produced.
struct FieldFormatSettings {
  int listKind = 0;                // list kind being produced; 0 none
  bool secondsResults = false;     // "Maali" / "SMtulostus"
  bool pointsDecimals = true;      // capture option for points with decimals
  bool estimateDifferences = false;// moose-skiing display mode 28
  // Codes 200-203, computed by the results layer; default: nothing.
  std::function<int(int code, char* out, const Competitor& c, int cls, TimePrecision precision,
                    int placing, bool html)>
      webColumn;

  void Reset();
};

FieldFormatSettings& FieldFormat();

// Writes the text of the field into out (kFieldTextSize characters, terminated) and
// returns its length; 0 for a code without a rule. `c` is the record for competitor
// codes, `cls` the class for class codes; `placing` above 0 overrides the stored one.
int FormatFieldValue(int code, char* out, const Competitor& c, int cls, TimePrecision precision,
                     int placing, bool html);
// The same for a list kind other than the current one (0: no list).
int FormatFieldValueForList(int code, char* out, const Competitor& c, int cls,
                            TimePrecision precision, int placing, bool html, int listKind);

}  // namespace tikora
