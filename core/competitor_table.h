// Operations on the competitor table: allocation, adding and deleting (the table
// stays dense; every store of competitor indexes follows a deletion), bibs and the
// lookups by licence, bib, class and bib, and tag.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/operator_message.h"
#include "core/records.h"

namespace tikora {

// Appends n zeroed records (n below 1: the class's legs + 1). Returns the index of the
// last one, or -1 when the count plus n reaches the table's capacity.
int AllocateCompetitorRecords(int cls, int n);
// Blanks a record; class, bib and the two estimate-control fields stay.
void InitCompetitorRecord(Competitor& record);

// A new competitor of the class with the bib and name; -1 when refused ("Ei lisätty"
// for automatic numbering in a relay class, "Lisäysvirhe" for a full table; both are
// told to `notice`). A late entry to a drawn class gets the start time of its bib.
int AddCompetitor(int cls, int bib, std::string_view name, bool autoNumber,
                  const OperatorNotice& notice = {});

// The class's new count; -1 bad index, -3 refused (the competitor has captured
// times), -4 the operator answered No. Unless `silent`, `ask` is asked first (no
// question means No). The sweep of found changes tells the peers.
int DeleteCompetitor(int index, bool silent, const OperatorQuestion& ask = {},
                     const OperatorNotice& notice = {});

// Lowest and highest bib of the class (0: all), skipping `except` (when 0 or more);
// the class's first number when it has none.
int LowestBibInClass(int cls, int except);
int HighestBibInClass(int cls);
// The bib when a competitor of the class (0: all) has it, else 0.
int IsBibUsedInClass(int cls, int bib);
// Lowest bib of the class's others minus one; the highest plus one below 1.
void AssignNextBib(int index);

// The licence field read as a decimal number; 0 when it holds none.
int32_t LicenceValue(const Competitor& c);

// Lookups scan from `from` upwards; the first match wins; -1 when none.
int FindCompetitorByLicence(int32_t number, int from);
int FindCompetitorByClassBib(int cls, int bib);
// Who holds a class's bib (and leg), for one who looks up many in a row: the changes
// received from the other workstations, each of which would otherwise walk the whole
// table. Records are changed in place in many places, so the index answers only while
// its holder vouches that nothing else wrote a class, bib or leg since the index last
// looked at the table (VerifyCompetitorKeys), and tells every change it makes itself
// (KeepCompetitorKey); else the lookups walk the table. A count changed or a deletion
// has it look again; every hit is checked against its record.
// Looks at the whole table now and takes what it holds.
void VerifyCompetitorKeys();
// While true, the holder answers for every write of a class, bib or leg.
void VouchCompetitorKeys(bool vouched);
// The competitor at `index` may have another class, bib or leg now.
void KeepCompetitorKey(int index);
// As FindCompetitorByClassBibLeg (core/xml_records.h).
int KeyedCompetitor(int cls, int bib, int leg);
// Every competitor of the class with the bib and the leg, in table order.
std::vector<int> KeyedHolders(int cls, int bib, int leg);

// Skips classes marked skipped by bib searches.
int FindCompetitorByBib(int bib, int from);
// index | 0x10000 on a first tag, index | 0x20000 on a second tag, 0 when none.
int FindCompetitorByTag(const TagId& tag, int from);
// The record a typed bib means among several with the same bib; -1 when none, with
// `alternative` the one that already has a time row.
int ChooseCompetitorByBib(int bib, int* alternative);
// The same choice among `holders`, indexes in table order that include every record with
// the bib, with the time rows each holds told by `heldTimes`: for a reader that looks up
// many bibs and keeps both itself.
int ChooseCompetitorAmong(int bib, std::span<const int> holders, const std::function<int(int)>& heldTimes,
                          int* alternative);

// The licence as an 8-character right-justified number, or the text itself when it
// starts with a letter; out holds 9 characters. Returns the number.
int32_t FormatLicenceNumber(char* out, std::string_view text, int32_t value, bool useValue);
// A stored tag as text (out holds 2 x maxBytes + 1); returns the length.
int UnpackTagDigits(int maxBytes, char* out, const uint8_t* field);
// "first,second", without the comma when there is no second tag.
std::string FormatTags(const Competitor& record);
// The reverse of FormatTags for a typed text: up to two tokens at blanks, '.', ';', ','
// or tabs; no token clears both tags, one sets the first tag and clears the second. A
// token with more digits than a tag holds refuses the whole text: both tags stay as
// they were and the token is returned. Empty when the tags were stored.
std::string StoreTags(Competitor& record, std::string_view text);
// The caption under which the dialogs show a refused tag.
inline constexpr const char* kTagTooLong = "Tunniste on liian pitk\xe4";
// One tag from a received or imported text. A text with more digits than a tag holds
// leaves the tag as it was and is logged, there being nobody to tell: false.
bool StoreTag(TagId& field, std::string_view text);


}  // namespace tikora
