#include "network/event_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/status_flags.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "network/change_distribution.h"
#include "network/output_ports.h"
#include "results/comments.h"

namespace tikora {

namespace {

constexpr size_t kBibColumn = 7;
constexpr size_t kDataColumn = 12;
constexpr size_t kDistanceColumn = 24;

class RecordText {
 public:
  explicit RecordText(char kind) : text_(32, ' ') { text_[0] = kind; }

  void Put(size_t column, std::string_view s) {
    if (text_.size() < column + s.size()) text_.resize(column + s.size(), ' ');
    text_.replace(column, s.size(), s);
  }
  template <typename... Args>
  void Print(size_t column, const char* format, Args... args) {
    char buffer[kMaxEventRecord + 1];
    const int n = snprintf(buffer, sizeof buffer, format, args...);
    Put(column, std::string_view(buffer, static_cast<size_t>(std::clamp(n, 0, kMaxEventRecord))));
  }
  void Time(size_t column, int32_t t, TimePrecision precision = kPrecisionHundredths) {
    char buffer[kTimeTextSize];
    FormatTime(buffer, t, precision);
    Put(column, buffer);
  }
  // The column after the last character above blank.
  size_t End() const {
    size_t end = text_.size();
    while (end > 0 && static_cast<unsigned char>(text_[end - 1]) <= ' ') --end;
    return end;
  }
  // Control characters blanked, trailing blanks cut, never shorter than 1.
  std::string Done() {
    const int length = BlankControls(text_.data(), static_cast<int>(text_.size()));
    text_.resize(static_cast<size_t>(std::min(length, kMaxEventRecord)));
    return text_;
  }

 private:
  std::string text_;
};

bool ValidClass(int cls) { return cls >= 0 && cls < Event().MaxClasses(); }

std::string_view Code(int cls) {
  const auto& code = ClassAt(cls).code;
  return std::string_view(code.data(), code.size());
}

// "%04d " only holds four digits; a longer bib would shift every later field.
bool BibFits(int bib, char kind) {
  if (bib >= -999 && bib <= kMaxRecordBib) return true;
  char text[48];
  snprintf(text, sizeof text, "%c nro %d", kind, bib);
  AppendLog("Tapahtumaa ei l\xE4hetetty, liian suuri numero:", text);
  return false;
}

// The distance as "%4.1f km ", with more decimals only when one would change the key
// that the other side looks the point up by.
void Distance(RecordText* r, float x) {
  for (int decimals = 1; decimals <= 3; ++decimals) {
    char text[48];
    snprintf(text, sizeof text, "%4.*f km ", decimals, static_cast<double>(x));
    if (decimals == 3 || static_cast<float>(strtod(text, nullptr)) == x) {
      r->Put(kDistanceColumn, text);
      return;
    }
  }
}

// A split point's reader channel and number after the distance, " %c %d", as the point
// holds them; an older peer reads up to the distance and passes over them. A point taken
// away, or one whose channel is no visible character (which a record cannot hold), goes
// without them and the receiver keeps what it has.
void Reader(RecordText* r, int cls, float x, uint8_t kind, int32_t value) {
  uint8_t channel = 0, reader = 0;
  if (value < 0 || !GetClassPointReader(cls, x, kind, &channel, &reader)) return;
  if (!VisibleChannel(channel)) return;
  r->Print(r->End(), " %c %d", static_cast<char>(channel), reader);
}

std::string TrimmedField(const char* field, int width) {
  char text[64];
  const int n = CopyField(text, field, width);
  return std::string(text, static_cast<size_t>(n));
}

std::string PersonalData(RecordText* r, const Competitor& c, int32_t subKind) {
  switch (subKind) {
    case 0:
      r->Put(kDataColumn, "N");
      r->Put(kDataColumn + 1, std::string_view(c.name.data(), c.name.size()));
      break;
    case 1:
      r->Put(kDataColumn, "S");
      r->Put(kDataColumn + 1, std::string_view(c.club.data(), c.club.size()));
      break;
    case 2: {
      char tag1[24], tag2[24];
      UnpackTagDigits(8, tag1, c.tag.data());
      UnpackTagDigits(8, tag2, c.tag2.data());
      // The licence and the FIS code go as they stand: a numeric one kept to the right
      // stays so at the receiver, which stores what it gets from the left.
      std::string data(c.licence.data(), c.licence.size());
      data += ";" + std::string(tag1) + ";" + tag2 + ";" + TrimmedField(c.nation.data(), 6) + ";" +
              std::string(c.fisCode.data(), c.fisCode.size()) + ";";
      r->Put(kDataColumn, "L");
      r->Put(kDataColumn + 1, data);
      break;
    }
    case 3:
      r->Put(kDataColumn, "P");
      // Both points as the fixed fields show them, then again in full, so that the receiver
      // holds what this workstation holds; a reader of the fixed fields passes over the rest.
      r->Print(kDataColumn + 1, "%8.3f; %8.3f; %.9g; %.9g; ", static_cast<double>(c.points),
               static_cast<double>(c.racePoints), static_cast<double>(c.points), static_cast<double>(c.racePoints));
      break;
    case 4:
      r->Put(kDataColumn, "B");
      r->Print(kDataColumn + 1, "%4d; %c; ", c.yearOfBirth, c.gender);
      break;
    default:
      return {};
  }
  return r->Done();
}

std::string CompetitorRecord(char kind, int index, int32_t value, float x) {
  if (index < 0 || index >= Event().CompetitorCount()) return {};
  const Competitor& c = CompetitorAt(index);
  if (!ValidClass(c.classIndex) || !BibFits(c.bib, kind)) return {};
  RecordText r(kind);
  r.Put(1, Code(c.classIndex));
  r.Print(kBibColumn, "%04d", c.bib);
  r.Put(kLegMarkColumn, std::string(1, LegMark(c.leg)));
  switch (kind) {
    case 'B':
    case 'C':
    case 'R':
    case 'V':
      r.Time(kDataColumn, value);
      Distance(&r, x);
      break;
    case 'H':
      // No workstation takes a penalty beyond a day: it is told here, where it stays.
      if (!DurationWithinDay(value)) {
        char text[64];
        snprintf(text, sizeof text, "H %.6s %d", Code(c.classIndex).data(), c.bib);
        AppendLog("Tapahtumaa ei l\xE4hetetty, sakko yli vuorokauden:", text);
        return {};
      }
      r.Time(kDataColumn, value);
      break;
    case 'L':
    case 'S':
      r.Time(kDataColumn, value, (c.flags & kFlagThousandths) ? kPrecisionThousandths : kPrecisionHundredths);
      if (kind == 'S') r.Put(kStartGivenColumn, std::string(1, (c.flags & kFlagOwnStartTime) ? kStartOwnMark : kStartOfClassMark));
      break;
    case 'P': {
      char flags[16];
      FormatFlagsHex(c, flags);
      r.Put(kDataColumn, flags);
      break;
    }
    case 'J': {
      const bool second = value == 1;
      // The control's estimate points after the fixed fields, so that the receiver holds
      // what this workstation holds; a reader of the fixed fields alone passes over them.
      r.Print(kDataColumn, "%1dx,%3d,%5d,%5d,%5d,%5d,", second ? 1 : 0, second ? c.secControl : c.firControl,
              second ? c.secEstimate1 : c.firEstimate1, second ? c.secEstimate2 : c.firEstimate2,
              second ? c.secShooting : c.firShooting, second ? c.secEstPoints : c.firEstPoints);
      r.Put(kDataColumn + 1, x < 1.5f ? "E" : (x <= 2.5f ? "S" : "M"));
      break;
    }
    case 'U': return PersonalData(&r, c, value);
    case 'X': {
      const int oldClass = static_cast<int>(x);
      if (!ValidClass(oldClass) || !BibFits(value, kind)) return {};
      r.Put(1, Code(oldClass));
      r.Print(kBibColumn, "%04d", value);
      r.Put(kLegMarkColumn, std::string(1, LegMark(c.leg)));
      r.Put(kDataColumn, Code(c.classIndex));
      r.Print(18, "%05d ", c.bib);
      break;
    }
    default: return {};
  }
  return r.Done();
}

}  // namespace

void EventOutputState::Reset() {
  mask = 0;
  graphicsPortSlot = 0;
  observer = nullptr;
}

EventOutputState& EventOutput() {
  static EventOutputState state;
  return state;
}

std::string BuildEventRecord(char kind, int index, int32_t value, float x) {
  switch (kind) {
    case '@': {
      RecordText r(kind);
      r.Put(1, "ika===");
      r.Time(kDataColumn, value);
      return r.Done();
    }
    case 'D': {
      if (!ValidClass(index) || (value >= 0 && !BibFits(value, kind))) return {};
      RecordText r(kind);
      r.Put(1, Code(index));
      if (value < 0)
        r.Put(kBibColumn, "**** ");
      else
        r.Print(kBibColumn, "%04d ", value);
      return r.Done();
    }
    case 'a':
    case 'b':
    case 'c':
    case 'i':
    case 'v': {
      if (!ValidClass(index)) return {};
      RecordText r(kind);
      r.Put(1, Code(index));
      r.Print(kBibColumn, "%04d ", index);
      r.Time(kDataColumn, value);
      Distance(&r, x);
      if (kind == 'a' || kind == 'v') Reader(&r, index, x, kind == 'a' ? 'A' : 'V', value);
      return r.Done();
    }
    default:
      return CompetitorRecord(kind, index, value, x);
  }
}

void SendEventRecord(std::string_view record) {
  if (record.empty()) return;
  const int length = static_cast<int>(record.size());
  SendToOutputPorts(length, record.data());
  if (EventOutputMask() & kNetworkOutputBit) QueueNetMessage(length, record.data());
}

std::string BuildDeletionRecord(std::string_view code, int bib, int leg) {
  if (!BibFits(bib, 'D')) return {};
  RecordText r('D');
  r.Put(1, code.substr(0, 6));
  r.Print(kBibColumn, "%04d ", bib);
  // A leg shares its bib with its team in many relay classes: the mark names the leg, as
  // in the other records, where a reader of the bib alone still reads the same bib.
  if (leg > 0) r.Put(kLegMarkColumn, std::string(1, LegMark(leg)));
  return r.Done();
}

std::string BuildClassDeletionRecord(std::string_view code) {
  RecordText r('D');
  r.Put(1, code.substr(0, 6));
  r.Put(kBibColumn, "**** ");
  return r.Done();
}

std::string BuildMoveRecord(std::string_view oldCode, int oldBib, int leg, std::string_view newCode, int newBib) {
  if (!BibFits(oldBib, 'X') || !BibFits(newBib, 'X')) return {};
  RecordText r('X');
  r.Put(1, oldCode.substr(0, 6));
  r.Print(kBibColumn, "%04d", oldBib);
  r.Put(kLegMarkColumn, std::string(1, LegMark(leg)));
  r.Put(kDataColumn, newCode.substr(0, 6));
  r.Print(18, "%05d ", newBib);
  return r.Done();
}

int AnnounceEvent(char kind, int index, int32_t value, float x) {
  const EventOutputState& out = EventOutput();
  if (out.graphicsPortSlot) {
    // The graphics output gets its own record; the peers still get the change.
    const int written = WriteGraphicsRecord(out.graphicsPortSlot - 10, kind, index, value, x);
    if (EventOutputMask() & kNetworkOutputBit) {
      const std::string record = BuildEventRecord(kind, index, value, x);
      if (!record.empty()) QueueNetMessage(static_cast<int>(record.size()), record.data());
    }
    return written;
  }
  std::string record = BuildEventRecord(kind, index, value, x);
  if (out.observer) out.observer(AnnouncedEvent{kind, index, value, x, record});
  if (record.empty()) return -1;
  SendEventRecord(record);
  return 0;
}

int AnnounceClassRename(std::string_view oldCode, std::string_view newCode) {
  std::string record = "=";
  record += std::string(oldCode.substr(0, 6)) + std::string(6 - std::min<size_t>(6, oldCode.size()), ' ');
  record += '/';
  record += std::string(newCode.substr(0, 6)) + std::string(6 - std::min<size_t>(6, newCode.size()), ' ');
  if (EventOutput().observer) EventOutput().observer(AnnouncedEvent{'=', 0, 0, 0, record});
  SendEventRecord(record);
  return 0;
}

int AnnounceComment(std::string_view heading, const char* subheading, const char* text) {
  std::string record = "W";
  record += heading;
  record += "\\;";
  if (subheading) record += subheading;
  record += "\\;";
  if (text) {
    // The comments room keeps of a line what fits here (CommentLineAsPeersHoldIt).
    const size_t room = record.size() < kCommentRecordRoom ? kCommentRecordRoom - record.size() : 0;
    record += std::string_view(text).substr(0, room);
  }
  record.resize(std::min<size_t>(record.size(), 259));
  record.resize(static_cast<size_t>(BlankControls(record.data(), static_cast<int>(record.size()))));
  if (EventOutput().observer) EventOutput().observer(AnnouncedEvent{'W', 0, 0, 0, record});
  SendEventRecord(record);
  return 0;
}

}  // namespace tikora
