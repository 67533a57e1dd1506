// The program's own flat XML records of classes and competitors ("Classinfo" and
// "Competitor" elements whose children are named by the field catalogue's keys), the
// parser that stores them, and the setter of one competitor field from its text, which
// the delimited-text import shares.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

#include "core/field_catalogue.h"
#include "core/operator_message.h"
#include "core/time_value.h"

namespace tikora {

// A set of field codes, one bit per code 0..127.
using XmlFieldSet = std::bitset<kFieldCodes>;

// The fields the records carry: the class fields (kind 2) and the competitor fields
// (kind 1) of one set. One instance, XmlFields(); Reset() gives the defaults.
struct XmlFieldSelection {
  XmlFieldSet fields;
  void Reset();
};
XmlFieldSelection& XmlFields();

inline constexpr const char* kXmlClassFieldsDefault = "B,E";        // "XML" / "Sarja"
inline constexpr const char* kXmlCompetitorFieldsDefault = "b c e f";  // "XML" / "Kilpailija"

// Adds the codes of a settings value: tokens at ',', '.' and blanks; a token beginning
// with a digit is a decimal code, any other token gives a code per character. Codes
// 1..127 are taken. Returns the number of codes added.
int AddXmlFieldCodes(std::string_view text, XmlFieldSet* fields);
// The selection from "XML" / "Sarja" and "Kilpailija" of the settings file.
void LoadXmlFieldSelection();

// Appends '<', the key of `code` (or `literal` when code is -1) and '>'; the closing
// form appends "</", the key and '>'.
void WriteXmlOpenTag(std::string* out, int code, std::string_view literal = {});
void WriteXmlCloseTag(std::string* out, int code, std::string_view literal = {});

// The class record with the selected class fields; a field that would leave less than
// 9 characters of `capacity` ends the fields. Returns the text's length.
// Times in `precision` (by default the program's; the network sends hundredths).
int BuildClassXml(int cls, std::string* out, const XmlFieldSet& selection, int capacity,
                  TimePrecision precision = Clock().defaultPrecision);
// The class's whole record as the workstations give it to each other: every field of
// the catalogue, in hundredths, and then the class's own that no field code names (the
// moose best, the class's correct estimates, its own precision) as elements that a
// peer of an older build passes over. Record 0, the competition header, carries what
// is its own: its code, name and first start. Returns the text's length.
int BuildWholeClassXml(int cls, std::string* out, int capacity);
// The competitor record with the selected competitor fields. Returns the length.
int BuildCompetitorXml(int index, std::string* out, const XmlFieldSet& selection,
                       TimePrecision precision = Clock().defaultPrecision);

// The competitor of the class with the bib on the leg (0 the team record or an
// individual): relay legs share their team's bib. With a leg below 0 (the sender did not
// say), the record of leg 0 when there is one, else the first with the bib. -1 none.
int FindCompetitorByClassBibLeg(int cls, int bib, int leg);

// Every field a class and a competitor record can carry: the whole-competition copy
// sends them all, whatever the transfer's field boxes say.
XmlFieldSet AllXmlRecordFields();

// Questions and notices a parse or a field setter may raise.
struct XmlPrompts {
  OperatorNotice notice;   // "Ei enää tilaa"
  OperatorQuestion ask;    // "Rivi on hylätty, ..." (no question: go on)
};

// Stores the records of the text: 0 or the kind of the last record stored (1
// competitor, 2 class), 7 split-point records, 8 auxiliary-class records, negative on
// a format error (the records before it stay).
int ParseXmlRecord(std::string_view text, const XmlPrompts& prompts = {});

// Results of SetFieldFromText.
inline constexpr int kFieldSetStop = -3;  // the operator asked to stop

// Sets one field of the competitor from its text; with `add` numbers, decimals and
// times are added to the present value. 0, or kFieldSetStop.
int SetFieldFromText(int index, int code, std::string_view text, TimePrecision precision, bool add,
                     const XmlPrompts& prompts = {});

}  // namespace tikora
