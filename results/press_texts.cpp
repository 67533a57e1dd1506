// The news agency's result texts: entries run together and wrapped word by word.

#include "results/press_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "results/club_names.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/press_texts_internal.h"
#include "results/print_layer.h"
#include "results/relay_rows.h"

namespace tikora {

namespace press {

namespace {

// Taken from the settings in memory, not from the file as the content flags are.
bool WholeSeconds() { return ListSettings().wholeSeconds; }
TimePrecision ShownPrecision(int cls) { return WholeSeconds() ? kPrecisionSeconds : ListPrecision(cls); }
bool ByPoints(int cls) { return ClassAt(cls).flags[0] & kClassByPoints; }

// Writes "(name time, name time)" straight after the team's result. A team that CheckRelayTeam
// turns down gets no brackets at all, and a leg without a runner is passed over, so the names
// alone do not tell which leg is empty.
void WriteComposition(PressLine& line, int competitor, int contentFlags) {
  const int legs = ClassAt(CompetitorAt(competitor).classIndex).legs;
  // Indexed by leg number from 1, hence the extra element; -1 marks a leg with nobody on it.
  std::vector<int16_t> members(static_cast<size_t>(legs) + 1, -1);
  if (CheckRelayTeam(competitor, members, legs) < 1) return;
  line.Append("(");
  for (int leg = 1; leg <= legs; ++leg) {
    const int member = members[static_cast<size_t>(leg)];
    if (member < 0) continue;
    const Competitor& m = CompetitorAt(member);
    line.WrapPressText(FieldText(m.name.data(), 32));
    // Reference 0 and options 0 keep a leg time from ever being shown as a difference. The blank
    // that FormatPressTime puts in the sign's place separates the time from the name. Precision
    // follows the runner's own class, not the team's.
    if (contentFlags & kLegTimes)
      line.WrapPressText(FormatPressTime(ShownResult(m.totalTime, m.classIndex), 0, 0, ShownPrecision(m.classIndex)));
    // Appended without a wrap test, so the separator stays on the line of the text before it.
    // CloseComposition relies on this when it looks for ", " at the end of the current line.
    line.Append(", ");
  }
  line.CloseComposition();
}

}  // namespace

int ContentFlags() {
  struct Key {
    const char* name;
    int flag;
  };
  static constexpr Key kKeys[] = {{"STTJOUKKUENIMI", kTeamName},
                                  {"STTJOUKKUESEURA", kTeamClub},
                                  {"STTKOKOONPANO", kComposition},
                                  {"STTOSUUSAIKA", kLegTimes},
                                  {"STTULKOPUOLISET", kOutsideGroup}};
  const std::string ini = WorkFilePath("Tikora.ini");
  int flags = 0;
  for (const Key& k : kKeys)
    if (platform::ProfileGetInt("Seurat", k.name, 1, ini) != 0) flags |= k.flag;
  return flags;
}

PressLine::PressLine(int width) : width_(width) {}

void WritePressLine(int flags, std::string_view text) {
  PrintStateData& ps = PrintState();
  if (ps.printLineNo > ps.pageLines - 2 && ps.printLineNo != kNoPageOpen) {
    ps.printLineNo = PrintLine(kPrintPageChange, "");
    ps.printLineNo = PrintLine(kPrintSheet, "");
  }
  if (flags & kPrintSheet) {
    ps.printLineNo = PrintLine(kPrintSheet, "");
    flags = kPrintRow;
  }
  ps.printLineNo = PrintLine(flags, text);
}

void PressLine::Flush() {
  WritePressLine(kPrintRow, text_);
  text_.clear();
}

void PressLine::FlushIfAny() {
  if (text_.size() > 2) WritePressLine(kPrintRow, text_);
  text_.clear();
}

// Unlike WrapPressText this never divides the text, and a text that ends exactly at the limit
// still fits.
void PressLine::Place(std::string_view text, int limit) {
  if (Position() + static_cast<int>(text.size()) > limit) Flush();
  text_ += text;
}

// A chunk takes its break character along: "Nord-West Club" goes in as "Nord-", "West " and
// "Club". With width 74, a chunk of 6 fits after 67 characters (73) but starts a new line after 68
// (74). A chunk is never cut, however long it is.
void PressLine::WrapPressText(std::string_view text) {
  while (!text.empty()) {
    size_t end = text.find_first_of(" -.");
    end = end == std::string_view::npos ? text.size() : end + 1;
    if (Position() + static_cast<int>(end) >= width_) Flush();
    text_ += text.substr(0, end);
    text.remove_prefix(end);
  }
}

void PressLine::CloseComposition() {
  if (text_.size() >= 2 && text_.compare(text_.size() - 2, 2, ", ") == 0) text_.resize(text_.size() - 2);
  text_ += ')';
}

void WriteTitles() {
  // Copies all 35 bytes of the field, so that blanking the control characters leaves the event's
  // own header untouched.
  std::string name(Event().Header().name.data(), 35);
  BlankControls(name.data(), 35);
  WritePressLine(kPrintSheet, FieldText(name.data(), 35));
  WritePressLine(kPrintRow, "Tuloksia");
}

// Whole seconds are rounded, other precisions cut: 153070 hundredths is 25.31 in whole seconds but
// stays 25.30,7 in tenths. The winner's reference goes through here too, so differences start from
// the result as shown.
TimeValue ShownResult(TimeValue result, int cls) {
  return WholeSeconds() ? RoundTime(result, kPrecisionSeconds) : TruncateTime(result, ListPrecision(cls));
}

bool IsOutside(int competitor) { return CompetitorAt(competitor).flags & kFlagOutsideCompetition; }

// Builds the entry on the current line and leaves it there: the next entry goes on after the final
// ", ", and a row is written only when the width is reached or the caller flushes. The content
// flags govern relay teams alone, while the club bits of `timeOptions` govern individuals alone.
void WritePressTeamRow(PressLine& line, int competitor, TimeValue reference, int timeOptions, int contentFlags) {
  const Competitor& c = CompetitorAt(competitor);
  const int cls = c.classIndex;
  char placing[16];
  if (IsOutside(competitor)) std::snprintf(placing, sizeof placing, " ");
  else std::snprintf(placing, sizeof placing, "%d) ", c.rank);
  line.Place(placing, line.Width());

  const bool relay = ClassAt(cls).legs > 0;
  if (relay) {
    const std::string team = FieldText(c.name.data(), 32);
    const std::string club = FieldText(c.club.data(), kClubWidth);
    if (!team.empty() && (contentFlags & kTeamName)) {
      line.WrapPressText(team);
      line.Append(" ");
    }
    if (!club.empty() && (contentFlags & kTeamClub)) {
      line.WrapPressText(club);
      line.Append(" ");
    }
  } else {
    line.WrapPressText(FieldText(c.name.data(), 32));
    line.Append(" ");
    const int clubOption = timeOptions & kPressClubMask;
    if (clubOption != kPressNoClub) {
      line.WrapPressText(clubOption == kPressClubAbbreviated ? AbbreviateClubName(std::string_view(c.club.data(), kClubWidth))
                                                    : FieldText(c.club.data(), kClubWidth));
      line.Append(" ");
    }
  }

  const std::string result = ByPoints(cls) ? FormatPressPoints(c.points)
                                           : FormatPressTime(ShownResult(c.totalTime, cls), reference, timeOptions,
                                                             ShownPrecision(cls));
  // Placed whole, because the word wrap would split a time after its '.'. The three characters
  // kept free take what is appended untested: with width 74 a result may end at 71, and ", " then
  // brings the line to 73.
  line.Place(result, line.Width() - 3);
  if (relay && (contentFlags & kComposition)) WriteComposition(line, competitor, contentFlags);
  line.Append(", ");
}

std::vector<uint16_t> ClassOrder(int cls) {
  // Filled with the end mark and one longer than the number of competitors, so a mark remains
  // behind even a full list; the resize at the end drops the marks.
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int mode = ByPoints(cls) ? kPlaceByPoints : kPlaceByTime;
  int count = 0;
  if (ClassKindOf(ClassAt(cls)) == kKindFitness) {
    count = CollectClassOrder(cls, order, kPlaceNone, kOrderNameParts);
  } else if (ClassAt(cls).legs > 0) {
    // The teams are placed among themselves, not among their legs.
    CollectClassOrder(cls, order, kPlaceNone, kOrderPlacing);
    // The order of steps matters: leg records are removed first, the remaining teams are then
    // placed among themselves, and only after that can they be sorted by placing.
    count = KeepTeamRecords(order);
    AssignPlacings(count, order, mode);
    SortOrder(order, count, ComparePlacing);
  } else {
    count = CollectClassOrder(cls, order, mode, kOrderPlacing);
  }
  order.resize(static_cast<size_t>(count));
  return order;
}

size_t FirstWithResult(const std::vector<uint16_t>& order) {
  size_t first = 0;
  while (first < order.size() && !HasResult(order[first])) ++first;
  return first;
}

// Those outside the competition are passed over even when they lead the list, so nobody is
// compared with them. The value returned is already rounded or cut for showing.
TimeValue WinnerResult(const std::vector<uint16_t>& order, size_t first) {
  for (size_t p = first; p < order.size(); ++p)
    if (HasResult(order[p]) && !IsOutside(order[p])) return ShownResult(CompetitorAt(order[p]).totalTime,
                                                                        CompetitorAt(order[p]).classIndex);
  return 0;
}

// Replaces whatever the line holds, so the paragraph before must have been flushed; EndClassText
// sees to that.
void StartClass(PressLine& line, int cls) {
  ListLine heading;
  const int length = FormatClassHeading(&heading, 0, cls, "");
  std::string text(heading.Data(), static_cast<size_t>(length));
  // The heading is a fixed-column line that may have zero bytes between its fields; as blanks they
  // keep the text in one piece.
  for (char& ch : text)
    if (ch == '\0') ch = ' ';
  line.Start(text + ": ");
}

// Owns the frame around the classes: flags are read once per list, so every class in it follows
// the same settings. When memory runs out the page's end is not reached, and rows written before
// that have already gone to the output.
int WritePressText(int width, const std::function<int(PressLine& line, int contentFlags)>& writeClasses) {
  try {
    const int contentFlags = ContentFlags();
    WriteTitles();
    PressLine line(std::max(width, 1));
    const int total = writeClasses(line, contentFlags);
    EndPrintPage(0);
    return total;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

// Must be called once for each class that StartClass began, since it is what gets the paragraph's
// last row out. `running` is the number of entries already written for the class, and the caller
// adds the returned count to it.
int EndClassText(PressLine& line, const std::vector<uint16_t>& order, size_t first, int outside, int running,
                 int limit, TimeValue reference, int timeOptions, int contentFlags,
                 const std::function<bool(int)>& wanted) {
  line.FlushIfAny();
  int written = 0;
  if ((contentFlags & kOutsideGroup) && outside > 0) {
    // The running count goes on over them and the group stops after the one that takes
    // it past the limit: at least one is written, also when tied places filled the room.
    std::vector<int> shown;
    // With limit 3 and 1 entry already written, three are taken: the tests see 1, 2 and 3, then 4
    // stops the loop. With 3 already written, the empty list lets one through and 4 then stops it.
    for (size_t p = first; p < order.size() && (shown.empty() || running + static_cast<int>(shown.size()) <= limit);
         ++p) {
      const int i = order[p];
      if (IsOutside(i) && HasResult(i) && wanted(i)) shown.push_back(i);
    }
    // None with a result to write: no heading either.
    if (!shown.empty()) {
      char head[kHeaderTextSize + 32];
      // The number in the heading is the caller's count of them, which can be larger than the
      // number of entries that follow.
      std::snprintf(head, sizeof head, "%s %d kpl: ", GetHeaderText("ULKOP", "Kilpailun ulkopuolella"), outside);
      line.Start(head);
      for (int i : shown) WritePressTeamRow(line, i, reference, timeOptions, contentFlags);
      written = static_cast<int>(shown.size());
      line.Flush();
    }
  }
  WritePressLine(kPrintRow, "");
  return written;
}

}  // namespace press

using namespace press;

PressListSettings LoadPressListSettings() {
  const std::string ini = WorkFilePath("Tikora.ini");
  PressListSettings s;
  s.width = platform::ProfileGetInt("Seurat", "Leveys", 74, ini);
  s.bestCount = platform::ProfileGetInt("Seurat", "Parhaat", 3, ini);
  // The file's value is used as the option word itself and the club option is added on top: 1 with
  // abbreviated clubs gives 17, that is 0x11. The sum acts as a bit combination only while the
  // value stays below 16.
  s.timeOptions = platform::ProfileGetInt("Seurat", "Erotus", 1, ini);
  switch (platform::ProfileGetInt("Seurat", "Seuranimi", 1, ini)) {
    case 1: s.timeOptions += kPressClubAbbreviated; break;
    case 2: s.timeOptions += kPressNoClub; break;
    default: break;
  }
  return s;
}

std::string FormatPressPoints(double points) {
  char text[64];
  // The bound keeps the conversion to int within its range. Other values get three decimals and
  // lose their trailing zeros: 12.250 becomes "12.25".
  if (points == std::floor(points) && std::fabs(points) < 2e9) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(points));
    return text;
  }
  std::snprintf(text, sizeof text, "%.3f", points);
  std::string out = text;
  while (out.size() > 2 && out.back() == '0') out.pop_back();
  return out;
}

// Times count hundredths of a second: 372345 gives 1 hour, 2 minutes, 3 seconds and 45 hundredths,
// " 1.02.03,45". The hours are left out when zero, and minutes then have no leading zero.
std::string FormatPressTime(TimeValue time, TimeValue reference, int timeOptions, TimePrecision precision) {
  int64_t value = time;
  // Only a time strictly behind the reference turns into a difference, so the winner, anyone level
  // with the winner and a faster runner outside the competition keep their full time.
  if ((timeOptions & kPressDifference) && time > reference) {
    // In whole seconds both ends are rounded before the subtraction, so the difference agrees with
    // the times as printed: 25.30,2 and 25.42,7 become 25.30 and 25.43, giving "-0.13". Otherwise
    // the difference itself is cut: 154250 against 153020 is 1230, "-0.12,3".
    value = WholeSeconds() ? int64_t{RoundTime(reference, kPrecisionSeconds)} - RoundTime(time, kPrecisionSeconds)
                           : -int64_t{TruncateTime(time - reference, precision)};
  }
  // The sign is taken off before the split, as the remainders of a negative value would be
  // negative in every field.
  const char sign = value < 0 ? '-' : ' ';
  if (value < 0) value = -value;
  const long hours = static_cast<long>(value / 360000);
  const int minutes = static_cast<int>(value / 6000 % 60);
  const int seconds = static_cast<int>(value / 100 % 60);
  const int hundredths = static_cast<int>(value % 100);
  char text[64];
  if (precision == kPrecisionSeconds) {
    if (hours) std::snprintf(text, sizeof text, "%c%ld.%02d.%02d", sign, hours, minutes, seconds);
    else std::snprintf(text, sizeof text, "%c%d.%02d", sign, minutes, seconds);
  } else if (precision == kPrecisionHundredths) {
    if (hours) std::snprintf(text, sizeof text, "%c%ld.%02d.%02d,%02d", sign, hours, minutes, seconds, hundredths);
    else std::snprintf(text, sizeof text, "%c%d.%02d,%02d", sign, minutes, seconds, hundredths);
  } else {
    if (hours) std::snprintf(text, sizeof text, "%c%ld.%02d.%02d,%d", sign, hours, minutes, seconds, hundredths / 10);
    else std::snprintf(text, sizeof text, "%c%d.%02d,%d", sign, minutes, seconds, hundredths / 10);
  }
  return text;
}

int PrintPressTeamList(const int16_t* classes, int width, int bestCount, int timeOptions) {
  return WritePressText(width, [&](PressLine& line, int contentFlags) {
    int total = 0;
    for (const int16_t* n = classes; *n >= 1; ++n) {
      const int cls = *n;
      if (cls > Event().ClassCount()) continue;
      const std::vector<uint16_t> order = ClassOrder(cls);
      const size_t first = FirstWithResult(order);
      // A class without a single result gets neither heading nor empty line.
      if (first == order.size()) continue;
      // Those outside the competition are placed first but are no reference.
      const TimeValue reference = WinnerResult(order, first);
      StartClass(line, cls);
      int running = 0;
      int outside = 0;
      int lastPlacing = 0;
      for (size_t p = first; p < order.size(); ++p) {
        const int i = order[p];
        const Competitor& c = CompetitorAt(i);
        // Nobody without a result goes into the text, placed 0 with a time of 0.
        if (!HasResult(i)) continue;
        if (IsOutside(i)) {
          ++outside;
          continue;
        }
        // Ties at the limit are all written: with a best count of 3 and placings 1, 2, 3, 3, 4 the
        // second 3 still goes in and the 4 ends the class. A best count of 0 stops at the first
        // placing other than 0.
        if (running >= bestCount && c.rank != lastPlacing) break;
        WritePressTeamRow(line, i, reference, timeOptions, contentFlags);
        lastPlacing = c.rank;
        ++running;
      }
      total += running + EndClassText(line, order, first, outside, running, bestCount, reference, timeOptions,
                                      contentFlags, [](int) { return true; });
    }
    return total;
  });
}

}  // namespace tikora
