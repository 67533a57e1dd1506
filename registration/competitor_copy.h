// Second records of a competitor in another class (heats, pursuits, relay legs run by
// one runner): the copy and its source stay tied by the licence number.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/operator_message.h"

namespace tikora {

// The generator of licence numbers for competitors who have none; one per program run.
struct GeneratedLicenceState {
  int32_t last = 0;  // 0: none generated yet; the first is 491000

  void Reset() { *this = GeneratedLicenceState{}; }
};
GeneratedLicenceState& GeneratedLicences();

inline constexpr int32_t kFirstGeneratedLicence = 491000;

// The first competitor of the class whose name equals `name` (cut at its first control
// character and its trailing blanks, at most 31 characters) without regard to case;
// -1 when none.
int FindClassMemberByName(std::string_view name, int cls);

// Appends a copy of the competitor in class `target`. With `reset` its results, status,
// team and moose-skiing tail are cleared, it starts on `lane` and, when it has neither a
// licence number nor a FIS code, both records get a generated licence number. The copy
// has a point list of its own with the source's nodes. Returns the new index, or one of
// the refusals below (nothing is added then).
inline constexpr int kCopyDuplicate = -1;  // with `checkDuplicate`: a namesake with the same licence
inline constexpr int kCopyTableFull = -2;  // "Lisäysvirhe"
inline constexpr int kCopyBadIndex = -3;   // no such competitor or class
inline constexpr int kCopyNoNodes = -4;    // the split-point nodes ran out ("Väliaikapisteet loppuivat")
int CopyCompetitorToClass(int source, int target, int lane, bool reset, bool checkDuplicate,
                          const OperatorNotice& notice = {});

}  // namespace tikora
