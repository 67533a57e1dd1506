/*
 * Adds a second record of a competitor to another class, together with a split-point list that
 * belongs to the new record alone. The copying call checks the indexes, optionally looks for a
 * namesake with the same licence, clones the node list, and only then appends the record. Each
 * failure returns a negative code, and nodes already taken go back to the pool. A reset clears the
 * new record's results and, where neither number field holds a number, draws a licence from the
 * generator, whose last number is one static state shared by all calls.
 */
#include "registration/competitor_copy.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"

namespace tikora {

GeneratedLicenceState& GeneratedLicences() {
  static GeneratedLicenceState state;
  return state;
}

namespace {

// The name up to its first control character without trailing blanks, at most 31.
std::string CutName(std::string_view name) {
  std::string cut;
  for (char ch : name) {
    // A zero byte is below the blank too, so a zero-padded field ends here as well.
    if (static_cast<unsigned char>(ch) < ' ' || cut.size() >= 31) break;
    cut.push_back(ch);
  }
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The fields carry no terminator, so the characters go into a buffer one longer before strtol.
// Blanks or leading letters give 0, while "12ab" gives 12.
template <size_t N>
int32_t FieldNumber(const std::array<char, N>& field) {
  char text[N + 1];
  memcpy(text, field.data(), N);
  text[N] = 0;
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

void ReleaseNodeList(NodeHandle head) {
  PointNodePool& pool = Event().pointNodes;
  while (head != kNoNode) {
    // Read before the release, because afterwards the node belongs to the pool again.
    const NodeHandle next = pool[head].next;
    pool.Release(head);
    head = next;
  }
}

// A list of nodes of its own with the same contents, in the same order. False (and
// nothing kept) when the nodes run out: a shortened list would lose split times.
bool CopyNodeList(NodeHandle head, NodeHandle* out) {
  PointNodePool& pool = Event().pointNodes;
  NodeHandle first = kNoNode;
  NodeHandle last = kNoNode;
  for (NodeHandle at = head; at != kNoNode;) {
    const NodeHandle fresh = pool.Allocate();
    if (fresh == kNoNode) {
      ReleaseNodeList(first);
      return false;
    }
    PointNode copy = pool[at];
    // The copied link still points into the source's list. Cutting it keeps the new list closed at
    // every step, so a release after a failed allocation cannot run on into the source's nodes.
    copy.next = kNoNode;
    pool[fresh] = copy;
    if (last == kNoNode)
      first = fresh;
    else
      pool[last].next = fresh;
    last = fresh;
    at = pool[at].next;
  }
  *out = first;
  return true;
}

void GenerateLicence(Competitor& copy, Competitor& source) {
  GeneratedLicenceState& g = GeneratedLicences();
  // The first call gives 491000 and the next 491001; the loop then steps past numbers that a
  // competitor already has.
  g.last = g.last < kFirstGeneratedLicence ? kFirstGeneratedLicence : g.last + 1;
  while (FindCompetitorByLicence(g.last, 0) >= 0) ++g.last;
  char digits[16];
  // Six digits and two blanks fill the eight characters exactly: "491000  ". Seven digits would
  // lose one of the blanks, not a digit.
  snprintf(digits, sizeof digits, "%d  ", g.last);
  const size_t length = std::min<size_t>(strlen(digits), 8);
  char field[8];
  memset(field, ' ', sizeof field);
  memcpy(field + 8 - length, digits, length);
  memcpy(copy.licence.data(), field, 8);
  memcpy(source.licence.data(), field, 8);
}

}  // namespace

int FindClassMemberByName(std::string_view name, int cls) {
  const std::string wanted = CutName(name);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls) continue;
    const std::string own = CutName(std::string_view(c.name.data(), c.name.size()));
    if (SameTextIgnoringCase(own, wanted)) return i;
  }
  return -1;
}

int CopyCompetitorToClass(int source, int target, int lane, bool reset, bool checkDuplicate,
                          const OperatorNotice& notice) {
  if (source < 0 || source >= Event().CompetitorCount() || target < 0 || target >= Event().MaxClasses())
    return kCopyBadIndex;
  if (checkDuplicate) {
    const Competitor& s = CompetitorAt(source);
    const int same = FindClassMemberByName(std::string_view(s.name.data(), s.name.size()), target);
    if (same >= 0) {
      const Competitor& other = CompetitorAt(same);
      // Two blank licences compare as equal, so namesakes without a licence count as duplicates.
      bool sameLicence = true;
      for (size_t i = 0; i < s.licence.size(); ++i)
        sameLicence = sameLicence && std::toupper(static_cast<unsigned char>(s.licence[i])) ==
                                         std::toupper(static_cast<unsigned char>(other.licence[i]));
      if (sameLicence) return kCopyDuplicate;
    }
  }
  // Sharing the source's nodes would let a change or a release of one record's splits
  // reach the other's; the nodes come first, so a refusal leaves no record behind.
  NodeHandle nodes = kNoNode;
  if (!CopyNodeList(CompetitorAt(source).pointList, &nodes)) {
    if (notice) notice({"V\xe4liaikapisteet loppuivat", "Lis\xe4ysvirhe"});
    return kCopyNoNodes;
  }
  const int index = AllocateCompetitorRecords(target, 1);
  if (index < 0) {
    ReleaseNodeList(nodes);
    if (notice) notice({"Lis\xe4ysvirhe", "Virhe"});
    return kCopyTableFull;
  }
  // Both references are taken after the append, so neither can be stale if the table moved.
  Competitor& copy = CompetitorAt(index);
  Competitor& from = CompetitorAt(source);
  // This also copies the source's list handle and class, so the two assignments below must follow
  // it.
  copy = from;
  copy.pointList = nodes;
  copy.classIndex = static_cast<int16_t>(target);
  ++ClassAt(target).athletes;
  if (reset) {
    copy.rank = 0;
    copy.finishTime = 0;
    copy.startTime = 0;
    copy.totalTime = 0;
    copy.penalty = 0;
    copy.flags = 0;
    copy.teamWord = 0;
    copy.reserved154 = 0;
    copy.timePoints = 0;
    copy.firControl = copy.secControl = 0;
    copy.firEstimate1 = copy.secEstimate1 = copy.firEstimate2 = copy.secEstimate2 = 0;
    copy.firEstPoints = copy.secEstPoints = 0;
    copy.firShooting = copy.secShooting = 0;
    if (FieldNumber(copy.fisCode) == 0 && FieldNumber(copy.licence) == 0) {
      GenerateLicence(copy, from);
    }
    // Runs after the flags and the team word are zeroed, so the clearing cannot wipe what it
    // stores.
    SetStartLane(copy, lane);
  }
  return index;
}

}  // namespace tikora
