// The fee summary and the envelope lists of the clubs.

#include "registration/club_fees.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/event_data.h"
#include "core/time_value.h"
#include "results/club_names.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/start_lists.h"

namespace tikora {

namespace {

constexpr int kSummaryKind = 5;
constexpr int kEnvelopeKind = 9;

// A class with no base fee but a late fee is not free, so its competitors stay in the lists even
// when free classes are left out.
bool FreeClass(int cls) { return ClassAt(cls).fee == 0 && ClassAt(cls).lateFee == 0; }
bool LateEntry(const Competitor& c) { return c.flags & kFlagLateEntry; }

// One competitor per distinct club, sorted by the club field's bytes.
std::vector<uint16_t> ClubsByName() {
  std::vector<uint16_t> clubs(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  // Cut to the number of clubs found, so no end marks remain to be sorted or used as competitor
  // indexes.
  clubs.resize(static_cast<size_t>(ListDistinctClubs(clubs)));
  std::sort(clubs.begin(), clubs.end(), [](uint16_t a, uint16_t b) {
    const int d = std::memcmp(CompetitorAt(a).club.data(), CompetitorAt(b).club.data(), kClubWidth);
    // Equal club fields fall back to the competitor index, which keeps the order the same from run
    // to run.
    return d ? d < 0 : a < b;
  });
  return clubs;
}

std::string ClubOf(uint16_t representative) {
  return std::string(ClubKey(CompetitorAt(representative).club.data()));
}

int LineNo() { return PrintState().printLineNo; }
int PageLines() { return PrintState().pageLines; }

void EndOutput() {
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintEnd);
}

// The fees by class under the club's rows; returns the lines printed.
int PrintBreakdown(std::string_view club, std::span<const int> perClass, std::span<const int> latePerClass,
                   bool leaveOutFree) {
  if (LineNo() > PageLines() - 7) PrintRegisteredList(-1, club, 0);
  OutputListText(-1, "  Sarjoittain  kpl    perusmaksu  j\xe4lki-ilmoittautuneet   lis\xe4maksu");
  int lines = 1;
  int competitors = 0;
  double total = 0;
  double lateTotal = 0;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    const int count = perClass[static_cast<size_t>(cls)];
    // Late entries are included in count as well, so they pay the base fee and the late fee on
    // top.
    const int late = latePerClass[static_cast<size_t>(cls)];
    if (count < 1 || (leaveOutFree && FreeClass(cls))) continue;
    const ClassRecord& k = ClassAt(cls);
    ListLine line;
    line.Blank();
    line.PutField(6, k.code.data(), static_cast<int>(k.code.size()));
    std::string fees = Format("%6d%9.2f %s", count, count * k.fee / 100.0, "euroa");
    if (late > 0) fees += Format("    %14d%10.2f %s", late, late * k.lateFee / 100.0, "euroa");
    line.Put(12, fees);
    OutputListLine(-1, line);
    ++lines;
    competitors += count;
    // Fees are in cents: three entries at 1500 with one late at 500 add 45.00 + 5.00 = 50.00 to
    // total and 5.00 to lateTotal, which is thus a part of total and not an addition to it.
    total += count * k.fee / 100.0 + late * k.lateFee / 100.0;
    lateTotal += late * k.lateFee / 100.0;
  }
  ListLine sum;
  sum.Blank();
  // The literal is split because 'e' is a hex digit: written together, the escape \xe4 would
  // swallow the following letter.
  sum.Put(6, Format("Yht.  %6d%9.2f euroa     sis\xe4lt\xe4" "en lis\xe4t %7.2f euroa", competitors, total, lateTotal));
  OutputListLine(-1, sum);
  // Heading, class rows and this sum row; the caller needs the exact number for its padding.
  return lines + 1;
}

}  // namespace

double PrintClubFees(bool leaveOutFree) {
  const std::vector<uint16_t> clubs = ClubsByName();
  if (clubs.empty()) return 0;
  PrintStartListHeader(-1, kSummaryKind);
  std::vector<uint16_t> members(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  float grandTotal = 0;
  for (uint16_t representative : clubs) {
    const std::string club = ClubOf(representative);
    // The buffer is shared by all clubs and refilled for each, so only the first count elements
    // belong to this one.
    const int count = ListClubCompetitors(members, club, kClubSortStart);
    float base = 0;
    float late = 0;
    int counted = 0;
    for (int p = 0; p < count; ++p) {
      const Competitor& c = CompetitorAt(members[static_cast<size_t>(p)]);
      const ClassRecord& k = ClassAt(c.classIndex);
      if (leaveOutFree && FreeClass(c.classIndex)) continue;
      if (k.fee != 0) base += k.fee / 100.0f;
      if (LateEntry(c) && k.lateFee != 0) late += k.lateFee / 100.0f;
      ++counted;
    }
    // Each club takes two lines, its row and an empty one, so room is checked before the pair and
    // not between them.
    if (LineNo() > PageLines() - 3) PrintStartListHeader(-1, kSummaryKind);
    OutputListText(-1, Format(" %-36.36s %3d %9.2f + %7.2f = %9.2f %s ", club.empty() ? " " : club.c_str(), counted,
                              base, late, base + late, "euroa"));
    OutputListText(-1, "");
    grandTotal += base + late;
  }
  OutputListText(-1, Format(" OSANOTTOMAKSUT yhteens\xe4 %7.2f euroa", grandTotal));
  EndOutput();
  return grandTotal;
}

int PrintClubMemberRows(std::string_view club, std::span<const uint16_t> members, std::span<int> perClass,
                        std::span<int> latePerClass, bool leaveOutFree) {
  std::fill(perClass.begin(), perClass.end(), 0);
  std::fill(latePerClass.begin(), latePerClass.end(), 0);
  int walked = 0;
  for (uint16_t i : members) {
    // Stops at the end mark or at the end of the span, so a buffer with or without a mark will do.
    if (i == kEndOfOrder) break;
    // Counted before free classes are skipped: the return value may exceed the rows printed,
    // whereas perClass counts printed rows only.
    ++walked;
    const Competitor& c = CompetitorAt(i);
    if (LineNo() > PageLines() - 3) PrintRegisteredList(-1, club, 0);
    if (leaveOutFree && FreeClass(c.classIndex)) continue;
    ++perClass[static_cast<size_t>(c.classIndex)];
    if (LateEntry(c)) ++latePerClass[static_cast<size_t>(c.classIndex)];
    PrintStartListRow(-1, kEnvelopeKind, i, GetStartTime(i), c.bib);
  }
  OutputListText(-1, "");
  return walked;
}

int PrintFeesByClass(int minimumLines, bool clubPerJob, bool breakdown, bool leaveOutFree) {
  const std::vector<uint16_t> clubs = ClubsByName();
  if (clubs.empty()) return 0;
  PrintStartListHeader(-1, kEnvelopeKind);
  // Classes are indexed from 1 to ClassCount, hence the extra element. PrintClubMemberRows zeroes
  // both arrays, so they can be reused from club to club.
  std::vector<int> perClass(static_cast<size_t>(Event().ClassCount()) + 1);
  std::vector<int> latePerClass(perClass.size());
  std::vector<uint16_t> members(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  int printed = 0;
  for (uint16_t representative : clubs) {
    const std::string club = ClubOf(representative);
    const int count = ListClubCompetitors(members, club, kClubSortStart);
    // A nonzero result stops the whole run, and the clubs finished so far are returned.
    if (PrintRegisteredList(-1, club, count)) break;
    PrintClubMemberRows(club, std::span<const uint16_t>(members.data(), static_cast<size_t>(count)), perClass,
                        latePerClass, leaveOutFree);
    int lines = 1;  // the rows and the empty line after them
    for (int n : perClass) lines += n;
    if (breakdown) lines += PrintBreakdown(club, perClass, latePerClass, leaveOutFree);
    ++printed;
    if (clubPerJob) {
      EndOutput();
      continue;
    }
    // With three rows lines is 4, so a minimum of 6 adds two empty lines. A breakdown of two
    // classes would add four lines, making 8, and no padding.
    for (; lines < minimumLines; ++lines) OutputListText(-1, "");
    PrintRuleLine(-1, '_');
  }
  return printed;
}

}  // namespace tikora
