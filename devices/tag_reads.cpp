/*
 * Turns tag reads into start, finish, lap and split times. Packets with binary ids enter through
 * DecodeTagPacket and tags as text through HandleTag; both look up who carries the tag and can
 * pass the read to ProcessTagRead, which picks the kind of time by the channel letter and adds a
 * time-list row for what was stored. A read that is not stored there is posted to the window for
 * the operator. When athletes carry two tags, HandleTag also keeps a shared table of the tags
 * still awaited, so the second tag of a passing is recognised. That table has no room until
 * CreateTagReads has sized it, and nothing here locks it, so calls must stay on one thread.
 */
#include "devices/tag_reads.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "devices/device_thread.h"
#include "devices/emit_options.h"
#include "devices/scoreboard_ring.h"
#include "core/tag_id.h"
#include "devices/tag_index.h"
#include "devices/tag_reading_window.h"
#include "services/history_window.h"
#include "devices/port_slots.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "services/shell_hooks.h"
#include "network/connection_threads.h"
#include "network/peer_tables.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kMaxCandidates = 30;

// Gives a reference, so Toggle changes the live option byte and the next read already follows the
// new setting.
uint8_t& Options() { return EmitOptions().options; }
bool TwoTags() { return (Options() & kTagTwoPerAthlete) != 0; }

// ---- the recent reads of two-tag athletes ----

struct TagRead {
  // When the athlete's other tag was read, not the tag stored in this entry.
  TimeValue time = 0;
  int16_t competitor = -1;
  int16_t bib = 0;
  // The tag still awaited, which FindTagRead searches by.
  TagId tag{};
  std::array<char, 6> classCode{};
  // Releasing an entry clears this alone; the other fields keep old values, so every search has to
  // test it first.
  bool used = false;
};

// An empty vector means the table has not been created, which is what ToggleSingleTag tests.
struct TagReadTable {
  std::vector<TagRead> entries;
};

TagReadTable& Reads() {
  static TagReadTable table;
  return table;
}

bool InSources(const std::string& sources, char channel) {
  return channel != 0 && sources.find(channel) != std::string::npos;
}

// Both times in the same unit: thousandths when either is.
int64_t InUnit(TimeValue t, bool thousandths, bool wantThousandths) {
  // Scales up only: 360000 hundredths become 3600000 when thousandths are wanted. Callers ask for
  // thousandths when either time has them, so no digit is lost in the comparison.
  if (wantThousandths && !thousandths) return static_cast<int64_t>(t) * 10;
  return t;
}

// Writes to the history list while its window exists, otherwise to the status bar. IsWindow covers
// a kept handle whose window is already gone.
void HistoryText(const std::string& text) {
  const Hwnd window = HistoryWindow().window.load();
  if (window && IsWindow(window)) {
    ListBoxAddString(GetDlgItem(window, kHistoryList), text);
  } else {
    SetStatusText(text, 4);
  }
}

// Answers 2 for whatever is not the first tag without checking the second, so the competitor must
// be a known carrier of the tag.
int TagIndexOf(const Competitor& c, const TagId& tag) { return TagIdsEqual(c.tag, tag) ? 1 : 2; }

// Who carries the tag, in table order; at most `limit`.
std::vector<int> Carriers(const TagId& tag, size_t limit) { return FindTagCarriers(tag, limit); }

// Packs the competitor into the low word and the channel above it: competitor 300 on channel 'A'
// gives 0x0041012C. The cast to uint8_t keeps a letter above 0x7F from spreading its sign into the
// higher bits. No unit flag is set, unlike in HandleTag, so the time must be in hundredths.
void PostCompetitorTime(Hwnd window, int competitor, char channel, TimeValue time) {
  PostMessage(window, MsgAddCompetitorTime,
              static_cast<WParam>(competitor & 0xFFFF) | (static_cast<WParam>(static_cast<uint8_t>(channel)) << 16), time);
}

// Does not repaint; the caller refreshes the time view once after its last row.
void ReserveRow(int competitor) {
  if (!ReserveTimeRowForCompetitor(competitor)) SetStatusText("Memory allocation error", 4);
}

}  // namespace

// ---- recent reads ----

void CreateTagReads(int n) {
  // Drops all earlier entries and makes at least 50 places: a request for 20 gives 50, one for 200
  // gives 200.
  TagReadTable& t = Reads();
  t.entries.assign(static_cast<size_t>(std::max(n, 50)), TagRead{});
}

void FreeTagReads() { Reads().entries.clear(); }

// Leaves *time untouched when nothing matches, so the caller sets it beforehand.
int FindTagRead(const TagId& tag, TimeValue* time) {
  for (const TagRead& r : Reads().entries) {
    if (r.used && TagIdsEqual(r.tag, tag)) {
      *time = r.time;
      return r.competitor;
    }
  }
  return -1;
}

void ReleaseTagRead(const TagId& tag) {
  for (TagRead& r : Reads().entries)
    if (r.used && TagIdsEqual(r.tag, tag)) r.used = false;
}

// Given the tag just read, stores the opposite one as awaited. An entry already holding that tag
// is reused first, then the first free place.
int AddTagRead(int which, TimeValue time, int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  const TagId& other = which == 1 ? c.tag2 : c.tag;
  // One entry a tag: a tag awaited since an earlier passing, where it was not read, now
  // awaits this one (two entries would pair a read with the older passing).
  TagRead* entry = nullptr;
  for (TagRead& r : Reads().entries)
    if (r.used && TagIdsEqual(r.tag, other)) entry = &r;
  // The test of `entry` keeps a match from the first loop and otherwise stops at the first free
  // place.
  for (TagRead& r : Reads().entries)
    if (!entry && !r.used) entry = &r;
  if (!entry) return -1;
  entry->time = time;
  entry->competitor = static_cast<int16_t>(competitor);
  entry->bib = c.bib;
  entry->tag = other;
  // The smaller of the two sizes keeps the copy inside both arrays.
  std::memcpy(entry->classCode.data(), ClassAt(c.classIndex).code.data(),
              std::min(entry->classCode.size(), ClassAt(c.classIndex).code.size()));
  entry->used = true;
  return 0;
}

int ListTagReads(Hwnd dialog, int listId) {
  const Hwnd list = GetDlgItem(dialog, listId);
  int rows = 0;
  for (const TagRead& r : Reads().entries) {
    if (!r.used) continue;
    // Eight tag bytes give 16 digits, and one more place holds the ending zero.
    char text[2 * 8 + 1] = {};
    UnpackTagDigits(8, text, r.tag.data());
    const int row = ListBoxAddString(list, text);
    // Uses the index the list returned, since a sorted list may place the row elsewhere than last.
    // Competitor 12 gives 12 * 65536 + 999 = 787431.
    ListBoxSetItemData(list, row, MakeLParam(kTagReadRow, static_cast<uint32_t>(r.competitor)));
    ++rows;
  }
  return rows;
}

// ---- storing a read ----

int AddTagTimeRecord(int competitor, char channel, TimeValue time, bool thousandths, int use) {
  // Times kept off the list count as success, so -1 is left to mean a lack of memory.
  if (Options() & kTagNoTimeList) return 0;
  TimeEntry* row = InsertNewTimeEntry(time, thousandths);
  if (!row) {
    SetStatusText("Memory allocation error", 4);
    return -1;
  }
  row->competitor = static_cast<int16_t>(competitor);
  row->source = channel;
  // Adds to the flags so that those set when the row was inserted remain.
  row->flags = static_cast<uint8_t>(row->flags | kEntryInUse | kEntryAssigned | kEntryCaptured | (thousandths ? kEntryThousandths : 0));
  row->SetUse(use);
  if (const Hwnd main = Devices().mainWindow) RefreshTimeView(main);
  return 0;
}

// Stores a first start at once. An existing start without kFlagOwnStartTime is replaced by a read
// close to it on either side; one with the flag is replaced only when two tags are in use and the
// read is slightly earlier. 0 means the read is no start.
int AssignTagStartTime(int competitor, TimeValue time, bool thousandths) {
  Competitor& c = CompetitorAt(competitor);
  const bool stored = (c.flags & kFlagThousandths) != 0;
  if (c.startTime < 1) {
    SetStartTime(competitor, time, thousandths, true);
    return kTagStartStored;
  }
  const bool unit = stored || thousandths;
  const int64_t read = InUnit(time, thousandths, unit);
  const int64_t start = InUnit(c.startTime, stored, unit);
  // The settings are in hundredths, so a tolerance of 50 is compared as 500 when the times are in
  // thousandths.
  const int64_t scale = unit ? 10 : 1;
  if (!(c.flags & kFlagOwnStartTime)) {
    if (std::llabs(read - start) < int64_t{StartupSettings().startMatchTolerance} * scale) {
      SetStartTime(competitor, time, thousandths, true);
      return kTagStartStored;
    }
    return 0;
  }
  // A difference of exactly the filter gap still belongs to the same passing, whereas the
  // tolerance above excludes its limit.
  if (!TwoTags() || std::llabs(read - start) > int64_t{StartupSettings().startFilterGap} * scale) return 0;
  if (read >= start) return kTagDoubleRead;
  SetStartTime(competitor, time, thousandths, true);
  return kTagStartStored;
}

// A competitor without a finish gets this one. After that only a read within the filter gap
// matters, and only with two tags: the earlier of the pair stands. 0 means not taken, also when
// storing failed.
int AssignTagFinishTime(int competitor, TimeValue time, bool thousandths) {
  Competitor& c = CompetitorAt(competitor);
  if (c.finishTime < 1) return SetFinishTimeConfirmed(competitor, time, false, thousandths) >= 0 ? kTagFinishStored : 0;
  if (!TwoTags()) return 0;
  const bool stored = (c.flags & kFlagThousandths) != 0;
  const bool unit = stored || thousandths;
  const int64_t difference = InUnit(time, thousandths, unit) - InUnit(c.finishTime, stored, unit);
  // Division drops the last digit, so with a gap of 100 a difference of 1009 thousandths still
  // fits. The order is judged below from the undivided difference, so a read 5 thousandths earlier
  // still counts as earlier though it divides to 0.
  const int64_t hundredths = unit ? difference / 10 : difference;
  if (std::llabs(hundredths) > StartupSettings().startFilterGap) return 0;
  if (difference >= 0) return kTagDoubleRead;
  return SetFinishTimeConfirmed(competitor, time, false, thousandths) >= 0 ? kTagFinishStored : 0;
}

namespace {

// The limits are elapsed hundredths since the start; the defaults accept any elapsed time from 0
// up.
struct SplitPoint {
  float key = 0;
  uint8_t channel = 0;
  int64_t lower = 0;
  int64_t upper = INT64_MAX;
};

// Every split point of the class in one walk of its list (the reader placement places
// more points than a distance table holds): the reader channel and upper limit of the
// 'V' node, the lower limit of the 'A' node at the same distance.
std::vector<SplitPoint> ClassSplitPoints(int cls) {
  std::vector<SplitPoint> points;
  std::vector<std::pair<float, int32_t>> lowers;
  VisitClassPoints(cls, [&](const PointNode& n) {
    // Read as signed, so a zero or negative value sets no limit.
    const int32_t value = static_cast<int32_t>(n.value);
    if (n.kind == 'V') {
      SplitPoint p;
      p.key = n.key;
      p.channel = n.channel;
      if (value > 0) p.upper = value;
      points.push_back(p);
    } else if (n.kind == 'A' && value > 0) {
      lowers.emplace_back(n.key, value);
    }
    return true;
  });
  // Both in ascending order of distance.
  size_t at = 0;
  // Walks both lists together, and `at` never moves back, which is why the order matters. With
  // points at 5 and 10 and one lower limit at 10, the point at 5 keeps 0 and the point at 10 gets
  // the limit.
  for (SplitPoint& p : points) {
    while (at < lowers.size() && lowers[at].first < p.key) ++at;
    if (at < lowers.size() && lowers[at].first == p.key) p.lower = lowers[at].second;
  }
  return points;
}

// The value kept is the time `t` itself, not the elapsed time.
void StoreSplit(int competitor, float key, TimeValue t) {
  SetPointNode(true, competitor, key, static_cast<uint32_t>(t), 'V');
  PushScoreboardEvent(competitor, key);
  if (HistoryWindow().window.load()) AddHistorySplitLine(competitor, 'V', t, key);
}

}  // namespace

// Walks the class's points in order of distance and stores the read at the first one that lacks a
// time and whose limits fit. With limits 60000-120000 and 150000-240000 and both points empty, an
// elapsed 180000 passes over the first and is stored at the second, while 30000 returns -1.
int AssignTagSplitTime(int competitor, TimeValue t, char channel) {
  const Competitor& c = CompetitorAt(competitor);
  // `t` is in hundredths, so a start in thousandths is brought to the same unit first.
  const int64_t start = (c.flags & kFlagThousandths) ? c.startTime / 10 : c.startTime;
  const int64_t elapsed = int64_t{t} - start;
  if (elapsed < 0) return 0;
  for (const SplitPoint& p : ClassSplitPoints(c.classIndex)) {
    // Channel '*' is tried at every point, whatever reader the point names.
    if (channel != '*' && p.channel != static_cast<uint8_t>(channel)) continue;
    uint32_t node = 0;
    const bool has = GetCompetitorPointValue(c, p.key, 'V', &node) == 0;
    if (!has) {
      if (elapsed < p.lower) return -1;  // too early for any point
      if (elapsed > p.upper) continue;
      StoreSplit(competitor, p.key, t);
      return kTagSplitStored;
    }
    // A point that already has a time is only compared for a double read. The earlier read of the
    // two tags replaces the stored one; with single tags the walk simply moves on.
    if (TwoTags() && std::llabs(int64_t{t} - node) <= StartupSettings().startFilterGap) {
      if (t >= static_cast<TimeValue>(node)) return kTagDoubleRead;
      StoreSplit(competitor, p.key, t);
      return kTagSplitStored;
    }
  }
  return 0;
}

// The order of the tests decides: '*' as a start, the start gate, laps, finish, splits, and last
// '*' as a finish. A channel listed among both laps and finishes is therefore a lap.
int ProcessTagRead(int competitor, char channel, TimeValue time, bool thousandths) {
  const StartupSettingsData& s = StartupSettings();
  Competitor& c = CompetitorAt(competitor);
  if (channel == '*') {
    const int r = AssignTagStartTime(competitor, time, thousandths);
    if (r == kTagStartStored) return AddTagTimeRecord(competitor, channel, time, thousandths, 2) < 0 ? -1 : 0;
    if (r == kTagDoubleRead) return 0;
  }
  // The gate's read replaces any start already there, with no tolerance tested.
  if (channel == s.startGateSource) {
    SetStartTime(competitor, time, thousandths, true);
    AddTagTimeRecord(competitor, channel, time, thousandths, 2);
    return 0;
  }
  if (c.leg > 0 && c.startTime < 1) return -1;  // a relay leg not started yet
  // Laps and splits are kept in hundredths: 3600457 thousandths become 360045. The time-list row
  // still gets the read in its own unit.
  const TimeValue t = thousandths ? time / 10 : time;
  if (InSources(s.lapSources, channel)) {
    // A lap not taken (read before the start) goes to the operator as a row.
    const int use = SetLapTimeConfirmed(competitor, t, Devices().mainWindow, true);
    if (use <= 0) return -1;
    AddTagTimeRecord(competitor, channel, time, thousandths, use);
    return 0;
  }
  // What is neither stored nor the double of a stored read goes back to the caller as
  // not this competitor's (-1), who hands it to the operator: no read is lost unseen.
  const bool hasSplits = !ClassSplitPoints(c.classIndex).empty();
  // A double read returns 0 without a row, so the caller does not hand it to the operator a second
  // time.
  auto finish = [&]() {
    const int r = AssignTagFinishTime(competitor, time, thousandths);
    if (r == kTagFinishStored) AddTagTimeRecord(competitor, channel, time, thousandths, 1);
    return r == kTagFinishStored || r == kTagDoubleRead ? 0 : -1;
  };
  if (InSources(s.finishSources, channel)) {
    // A reader may serve both a split and the finish. With single tags the read is a finish once
    // no split is missing; with two tags the splits are tried even then, because the read may be
    // the earlier one of a pair.
    if (!hasSplits || (CountMissingPoints(competitor, 'V') == 0 && !TwoTags())) return finish();
    if (InSources(s.splitSources, channel) && AssignTagSplitTime(competitor, t, channel) == kTagSplitStored) {
      AddTagTimeRecord(competitor, channel, time, thousandths, 3);
      return 0;
    }
    return finish();
  }
  if (InSources(s.splitSources, channel) && hasSplits) {
    const int r = AssignTagSplitTime(competitor, t, channel);
    if (r == kTagSplitStored) AddTagTimeRecord(competitor, channel, time, thousandths, 3);
    return r == kTagSplitStored || r == kTagDoubleRead ? 0 : -1;
  }
  // Reached by a '*' read that was no start and that no source list took.
  if (channel == '*') {
    if (SetFinishTimeConfirmed(competitor, time, true, thousandths) < 0) return -1;
    AddTagTimeRecord(competitor, channel, time, thousandths, 1);
    return 0;
  }
  return -1;
}

// ---- the readers' entries ----

int HandleTag(Hwnd window, std::string_view tagText, TimeValue time, char channel, bool thousandths, bool timing) {
  if (tagText.empty()) return -1;
  // A reader's garbled clock never becomes a time: shown and dropped.
  if (!IsDeviceTimeOfDay(thousandths ? time / 10 : time) || (thousandths && time < 0)) {
    SetStatusText("Virheellinen aika lukijalta: " + std::string(tagText), 4);
    return -1;
  }
  TagId tag{};
  if (PackTagId(tag.data(), tagText, static_cast<int>(tag.size())) <= 0) return -1;
  // The posted time is a bare number, so its unit has to travel in wParam.
  const WParam unit = thousandths ? static_cast<WParam>(kTimeInThousandths) : 0;
  std::vector<int> candidates;
  if (TwoTags()) {
    TimeValue earlier = 0;
    const int known = FindTagRead(tag, &earlier);
    if (known >= 0) {
      // Released whatever the gap says, since an entry serves one read. If the gap is too long,
      // the search below finds the carriers again and awaits their other tags from this time.
      ReleaseTagRead(tag);
      // The athlete's other tag read a moment ago: the same passing, dropped when later,
      // the one to keep when earlier. A tag awaited since an earlier passing, where it was
      // not read, is read at a passing of its own.
      const int64_t gap = int64_t{StartupSettings().startFilterGap} * (thousandths ? 10 : 1);
      // With a gap of 100 and the first tag at 360000, the second at 360030 is dropped; at 359980
      // it goes on with the known competitor as the only candidate. Equal times also go on.
      if (std::llabs(int64_t{time} - earlier) <= gap) {
        if (earlier < time) return -1;
        candidates.push_back(known);
      }
    }
  }
  if (candidates.empty()) {
    candidates = Carriers(tag, kMaxCandidates);
    if (TwoTags()) {
      // Done only when the tag was not itself the awaited one; otherwise the pair is complete and
      // nothing more is awaited.
      for (int i : candidates)
        if (AddTagRead(TagIndexOf(CompetitorAt(i), tag), time, i) < 0)
          HistoryText("Muistin varausvirhe tuplatageiss\xe4");
    }
    if (!timing && !candidates.empty()) {
      // A reader that only identifies: the competitor waits on a row for the time.
      if (!ReserveTimeRowForCompetitor(candidates[0])) HistoryText("Muistin varausvirhe");
      if (Devices().mainWindow) RefreshTimeView(Devices().mainWindow);
      return 0;
    }
  }
  // The time is still posted without a competitor, so the passing is kept although the tag is
  // unknown.
  if (candidates.empty()) {
    HistoryText("Saatu tunnistamaton tagi " + std::string(tagText));
    PostMessage(window, MsgAddTime, (static_cast<WParam>(static_cast<uint8_t>(channel)) << 16) | unit, time);
    return 1;
  }
  if (Options() & kTagAutoAssign) {
    for (int i : candidates) {
      // With single tags a competitor who already has a total time is passed over. With two tags
      // the read may be an earlier one that corrects the finish, so it is still tried.
      if (!TwoTags() && CompetitorAt(i).totalTime > 0) continue;
      if (ProcessTagRead(i, channel, time, thousandths) == 0) return 0;
    }
  }
  // Every candidate is posted for the operator to choose from, but only the first with the time;
  // the others carry 0, so one read does not bring in its time several times.
  bool first = true;
  for (int i : candidates) {
    PostMessage(window, MsgAddCompetitorTime,
                static_cast<WParam>(i & 0xFFFF) | (static_cast<WParam>(static_cast<uint8_t>(channel)) << 16) | unit,
                first ? time : 0);
    first = false;
  }
  return 0;
}

int HandleReceivedTag(Hwnd window, std::string_view tagText, TimeValue time, char channel) {
  return HandleTag(window, tagText, time, channel, false, true);
}

// Handles each id in the packet separately, all with the packet's one channel and time.
// kTagAutoAssign is not consulted: a timed read of an unfinished carrier goes to ProcessTagRead
// directly.
int DecodeTagPacket(Hwnd window, const unsigned char* packet, int length) {
  if (!packet || length < 4) return 0;
  // Stays 0 unless the packet gives a time; such reads only reserve rows for unfinished carriers.
  int32_t time = 0;
  const char channel = FindTagReaderCode(packet, &time);
  std::string ids;
  if (ParseTagReport(&ids, std::string_view(reinterpret_cast<const char*>(packet), static_cast<size_t>(length))) <= 0)
    return 0;
  bool repaint = false;
  for (size_t at = 0; at < ids.size() && ids[at] != 0;) {
    const size_t n = static_cast<unsigned char>(ids[at]);
    TagId tag{};
    if (n <= 7) {
      // A stored tag starts with its count of hexadecimal digits: the four bytes 04 A1 B2 C3
      // become 08 04 A1 B2 C3, the rest zero. The limit of 7 keeps the tag within eight bytes.
      tag[0] = static_cast<uint8_t>(2 * n);
      std::memcpy(tag.data() + 1, ids.data() + at + 1, n);
    }
    // Moves on before the length test, so an id that is too long is skipped and the loop still
    // advances.
    at += 1 + n;
    if (n > 7) continue;  // longer than a stored tag: nobody carries it
    // Carriers who already have a finish; they matter only if no unfinished carrier takes the
    // read.
    std::vector<int> aside;
    bool taken = false;
    for (int i : FindTagCarriers(tag)) {
      Competitor& c = CompetitorAt(i);
      // Added to the flags, so both marks remain once each tag has been seen.
      if (TwoTags()) c.flags |= TagIdsEqual(c.tag, tag) ? kFlagTag1Seen : kFlagTag2Seen;
      if (c.finishTime > 0) {
        aside.push_back(i);
      } else if (!taken) {
        taken = true;
        if (time > 0) {
          // A read the competitor's situation does not take is the operator's to place.
          if (ProcessTagRead(i, channel, time, false) < 0) PostCompetitorTime(window, i, channel, time);
        } else {
          ReserveRow(i);
          repaint = true;
        }
      } else {
        // The time goes to the first unfinished carrier alone; further ones get a row without it.
        ReserveRow(i);
        repaint = true;
      }
    }
    // All carriers have finished: the first is posted with the time and the others get rows.
    if (!taken && !aside.empty()) {
      PostCompetitorTime(window, aside[0], channel, time);
      for (size_t k = 1; k < aside.size(); ++k) ReserveRow(aside[k]);
      repaint = repaint || aside.size() > 1;
    } else if (!taken) {
      PostMessage(window, MsgAddTime, static_cast<WParam>(static_cast<uint8_t>(channel)) << 16, time);
    }
  }
  // One repaint for the whole packet, however many rows were reserved.
  if (repaint && Devices().mainWindow) RefreshTimeView(Devices().mainWindow);
  return 0;
}

LResult OnTagPacket(Hwnd window, LParam lParam) {
  if (const TagPacket* packet = PayloadValue<TagPacket>(lParam))
    DecodeTagPacket(window, packet->bytes.data(), static_cast<int>(packet->bytes.size()));
  return 0;
}

// ---- texts ----

std::string ShowTagHex(std::string_view ids, int limit) {
  std::string text;
  // A length byte is at most 255, which makes 510 digits and the ending zero.
  char hex[2 * 255 + 1];
  for (size_t at = 0; at < ids.size() && ids[at] != 0 && limit > 0; --limit) {
    const int n = static_cast<unsigned char>(ids[at]);
    // A record that claims more bytes than remain ends the text instead of being read past the
    // end.
    if (at + 1 + static_cast<size_t>(n) > ids.size()) break;
    FormatTagHex(2 * n, hex, reinterpret_cast<const uint8_t*>(ids.data() + at + 1));
    if (!text.empty()) text += ',';
    text += hex;
    at += 1 + static_cast<size_t>(n);
  }
  return text;
}

// `mode` is read both as bits and as a size: 5 gives the address and hexadecimal ids, 13 the same
// with the "IP:" and "UID = " labels, while 8 itself adds no label.
std::string FormatTagReport(const unsigned char* packet, int length, int mode) {
  std::string text;
  char part[64];
  if ((mode & 4) && length >= 4) {
    std::snprintf(part, sizeof part, mode > 8 ? "IP:%d.%d.%d.%d " : "%d.%d.%d.%d ", packet[0], packet[1], packet[2], packet[3]);
    text += part;
  }
  std::string ids;
  // Without ids the text is just the address, or empty if that was not asked for.
  if (ParseTagReport(&ids, std::string_view(reinterpret_cast<const char*>(packet), static_cast<size_t>(length))) <= 0)
    return text;
  for (size_t at = 0; at < ids.size() && ids[at] != 0;) {
    const size_t n = static_cast<unsigned char>(ids[at]);
    const auto* bytes = reinterpret_cast<const uint8_t*>(ids.data() + at + 1);
    if (mode > 8 && (mode & 3)) text += "UID = ";
    if (mode & 2) {
      uint64_t value = 0;
      // The first byte is the most significant: 01 02 gives 258. Only the first eight bytes fit
      // the number; the hexadecimal form below shows them all.
      for (size_t i = 0; i < n && i < 8; ++i) value = value << 8 | bytes[i];
      std::snprintf(part, sizeof part, "%" PRIu64 " ", value);
      text += part;
    }
    if (mode & 1) {
      for (size_t i = 0; i < n; ++i) {
        std::snprintf(part, sizeof part, "%02X", bytes[i]);
        text += part;
      }
      text += ' ';
    }
    at += 1 + n;
  }
  return text;
}

// ---- menu toggles ----

namespace {

// `what` names the option in the status bar, where the operator's toggle is told.
LResult Toggle(Hwnd window, LParam lParam, int command, uint8_t bit, const char* on, const char* off,
               const char* what) {
  uint8_t& options = Options();
  if (lParam == 0) options = static_cast<uint8_t>(options ^ bit);
  const char* now = (options & bit) ? on : off;
  // The option has already changed here, so a window without a menu still toggles. The entry keeps
  // its command number and only its text is replaced.
  if (const Hmenu menu = GetMenu(window))
    ModifyMenu(menu, static_cast<uint32_t>(command), MF_BYCOMMAND | MF_STRING, static_cast<uint32_t>(command), now);
  if (lParam == 0) {
    // '&' marks the menu's shortcut letter and would show as a plain character in the status bar.
    std::string shown;
    for (const char* c = now; *c; ++c)
      if (*c != '&') shown.push_back(*c);
    SetStatusText(std::string(what) + ": " + shown, 0);
  }
  return 0;
}

}  // namespace

LResult ToggleSingleTag(Hwnd window, LParam lParam) {
  const LResult r = Toggle(window, lParam, 40292, kTagTwoPerAthlete, "&K\xe4yt\xf6ss\xe4", "&Ei, vain yksi tunniste",
                           "Kaksi tunnistetta");
  // Also runs when only the menu text is brought in line, so an option that was already on gets
  // its table. A table that exists is kept with its entries, even after switching off and on.
  if (TwoTags() && Reads().entries.empty()) CreateTagReads(Event().CompetitorCount() / 5);
  return r;
}

// With the bit set HandleTag tries to store a read before posting it; otherwise it posts every
// candidate for the operator.
LResult ToggleF1Acknowledge(Hwnd window, LParam lParam) {
  return Toggle(window, lParam, 40295, kTagAutoAssign, "&K\xe4yt\xf6ss\xe4", "&Ei, F1-kuittaus k\xe4sin",
                "F1-kuittaus");
}

// The set bit stands for "&Taustalla": AddTagTimeRecord then adds no rows, while the competitors'
// times are still stored.
LResult ToggleTagWindowMode(Hwnd window, LParam lParam) {
  return Toggle(window, lParam, 40298, kTagNoTimeList, "&Taustalla", "&Ruudulle", "Tunnisteikkuna");
}

}  // namespace tikora
