// What each club owes in participation fees, printed for the race office: a summary of
// one line per club, and the envelope lists (one block per club with its competitors and,
// optionally, the fees by class) that go into each club's envelope. Fees are the class's
// base fee and late-entry fee in 1/100 euro; a competitor flagged 'J' is a late entry.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tikora {

// The summary of every club, sorted by name. With `leaveOutFree` competitors of classes
// without fees are not counted. Returns the grand total in euro (0 without clubs).
double PrintClubFees(bool leaveOutFree);

// The envelope lists: every club's competitors in start order, the fees by class with
// `breakdown`; each club its own print job with `clubPerJob`, else blocks padded to
// `minimumLines` and divided by a rule. Returns the clubs printed.
int PrintFeesByClass(int minimumLines, bool clubPerJob, bool breakdown, bool leaveOutFree);

// The rows of one club's competitors, counted per class and per class as late entries
// (both arrays indexed by class, zeroed first). Returns the competitors walked.
int PrintClubMemberRows(std::string_view club, std::span<const uint16_t> members, std::span<int> perClass,
                        std::span<int> latePerClass, bool leaveOutFree);

}  // namespace tikora
