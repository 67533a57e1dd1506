#include "network/event_apply.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/class_table.h"
#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/status_flags.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/xml_records.h"
#include "results/moose_scoring.h"
#include "services/history_window.h"
#include "services/shell_hooks.h"
#include "services/status_bar.h"
#include "services/time_assign.h"
#include "network/change_order.h"
#include "network/event_output.h"
#include "network/net_copy.h"
#include "network/output_ports.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "platform/codepage.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/comments.h"

namespace tikora {

namespace {

constexpr int32_t kNothingChanged = MakeEventResult(-2, -11);

// The text from `column`; empty past the end.
std::string_view From(std::string_view r, size_t column) {
  return column < r.size() ? r.substr(column) : std::string_view();
}

int IntegerAt(std::string_view r, size_t column) {
  const std::string text(From(r, column).substr(0, 12));
  return atoi(text.c_str());
}

double DecimalAt(std::string_view r, size_t column) {
  std::string text(From(r, column));
  return ParseDecimal(text.data());
}

TimeValue TimeAt(std::string_view r) { return ParseTime(From(r, 12).substr(0, 12), kPrecisionHundredths); }

// Shortest record that holds every field its kind reads.
size_t MinimumLength(char kind) {
  switch (kind) {
    case 'B': case 'C': case 'R': case 'V': case 'a': case 'b': case 'c': case 'i': case 'v': return 25;
    case 'J': return 36;
    case 'P': return 20;
    case 'X': return 19;
    case 'H': case 'L': case 'S': case 'U': return 13;
    default: return 8;
  }
}

// The record with the workstation it came from, for the log.
std::string WithSource(std::string_view record) {
  std::string text(record);
  const std::string& source = EventApply().source;
  if (!source.empty()) text += " <- " + source;
  return text;
}

// A split point's reader channel and number, " %c %d" after the distance's "km". A
// record of an older peer ends at the distance: false, and the point keeps what it has
// here. Fields that are there but unreadable are logged and passed over the same way.
bool ReaderAfterDistance(std::string_view r, uint8_t* channel, uint8_t* reader) {
  const size_t km = r.find("km", 24);
  if (km == std::string_view::npos) return false;
  const std::string_view fields = r.substr(km + 2);
  if (fields.find_first_not_of(' ') == std::string_view::npos) return false;
  const bool readable = fields.size() >= 4 && fields[0] == ' ' && VisibleChannel(static_cast<uint8_t>(fields[1])) &&
                        fields[2] == ' ' && fields.size() <= 6 &&
                        fields.find_first_not_of("0123456789", 3) == std::string_view::npos;
  const int number = readable ? atoi(std::string(fields.substr(3)).c_str()) : -1;
  if (number < 0 || number > 255) {
    AppendLog("Lukijan tieto ohitettu:", WithSource(r).c_str());
    return false;
  }
  *channel = static_cast<uint8_t>(fields[1]);
  *reader = static_cast<uint8_t>(number);
  return true;
}

int32_t Refuse(std::string_view record) {
  AppendLog("Lyhyt tapahtumatietue:", WithSource(record).c_str());
  return kNothingChanged;
}

constexpr TimeValue kDay = 24 * 360000;

// A time no device or keyboard can give (a clock beyond a day, a result longer than a
// day) would be stored and ranked as it came: it is refused and logged with its sender.
int32_t RefuseTime(std::string_view record) {
  AppendLog("Virheellinen aika tapahtumassa:", WithSource(record).c_str());
  return kNothingChanged;
}

bool ClockTime(TimeValue t, bool thousandths) { return t >= 0 && t <= (thousandths ? kDay * 10 : kDay); }
bool Duration(TimeValue t) { return DurationWithinDay(t); }

// A record naming a class or competitor this workstation lacks: the log holds each, the
// operator sees how many there have been and the latest.
void TellUnapplied(std::string_view record, const char* why) {
  EventApplyHooks& hooks = EventApply();
  ++hooks.unapplied;
  if (hooks.quiet) return;
  const std::string text = WithSource(record);
  AppendLog(why, text.c_str());
  if (!hooks.tellUnapplied) return;
  char count[64];
  snprintf(count, sizeof count, "%d tapahtumaa ei k\xC3\xA4ytetty (ks. loki): ", hooks.unapplied);
  hooks.tellUnapplied({count + AnsiToUtf8(why) + " " + AnsiToUtf8(text), "Tapahtumaa ei voitu k\xC3\xA4ytt\xC3\xA4\xC3\xA4"});
}

// A new competitor of a class made at another workstation (an import there) brings
// its class, as an XML record of an unknown class does.
int ClassForNewCompetitor(std::string_view r) {
  const std::string_view code = r.substr(1, 6);
  if (CheckClassCode(-1, code) != 0) return -1;
  const int cls = CreateClass(1, code, 0);
  if (cls > 0) AppendLog("Sarja luotu tapahtumasta:", WithSource(r).c_str());
  return cls;
}

// A leg created from a received record belongs to the team of its class and bib.
void JoinTeam(int index, int cls, int bib, int leg) {
  Competitor& c = CompetitorAt(index);
  c.leg = static_cast<uint8_t>(leg);
  const int team = FindCompetitorByClassBibLeg(cls, bib, 0);
  if (team < 0 || team == index) return;
  Competitor& t = CompetitorAt(team);
  if (TeamNumber(t) == 0) {
    int highest = 0;
    for (int i = 0; i < Event().CompetitorCount(); ++i) highest = std::max(highest, TeamNumber(CompetitorAt(i)));
    t.teamWord = static_cast<uint16_t>(((highest + 1) << 3) | DrawGroup(t));
  }
  c.teamWord = static_cast<uint16_t>((TeamNumber(t) << 3) | DrawGroup(c));
}

template <size_t N>
void SetText(std::array<char, N>& field, std::string_view text) {
  FillField(field.data(), static_cast<int>(N), text.substr(0, std::min(text.size(), N)));
  BlankControls(field.data(), static_cast<int>(N));
}

// Times of 'L' and 'S': a text with three decimals is in thousandths.
TimeValue ClockFields(std::string_view r, bool* given, bool* thousandths) {
  std::string text(From(r, 12));
  char* fields[kMaxTimeFields] = {};
  int count = SplitTimeFields(text.data(), fields, static_cast<int>(text.size()));
  *given = count >= 1;
  const TimeValue t = *given ? CombineTimeFields(fields, &count) : 0;
  *thousandths = *given && count == 1;
  return t;
}

// What a start record says after its time of whose start it is; 0 when it says nothing
// (an older peer's record).
char StartGivenMark(std::string_view r) {
  const char mark = r.size() > kStartGivenColumn ? r[kStartGivenColumn] : 0;
  return mark == kStartOwnMark || mark == kStartOfClassMark ? mark : 0;
}

// Whether a start record gives the competitor's own start: as its sender says, else when
// it has a time.
bool OwnStartOf(std::string_view r, bool given, TimeValue t) {
  const char mark = StartGivenMark(r);
  return mark ? mark == kStartOwnMark : given && t != 0;
}

int ApplyPersonal(Competitor& c, std::string_view r) {
  const char sub = r.size() > 12 ? r[12] : ' ';
  const std::string_view data = From(r, 13);
  switch (sub) {
    case 'N': SetText(c.name, data); return kChangeName;
    case 'S': SetText(c.club, data); return kChangeClub;
    case 'B': {
      c.yearOfBirth = static_cast<int16_t>(IntegerAt(r, 13));
      const size_t first = data.find(';');
      if (first != std::string_view::npos) {
        const std::string_view field = data.substr(first + 1, data.find(';', first + 1) - first - 1);
        const size_t letter = field.find_first_of("MN");
        if (letter != std::string_view::npos) c.gender = field[letter];
        // A blank sex is the sender's none (a whole record or a sheet took it away there):
        // kept here, the two would hold different sexes for good.
        else if (field.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos &&
                 static_cast<unsigned char>(c.gender) > ' ')
          c.gender = 0;
      }
      return kChangeBirth;
    }
    case 'L': {
      std::string_view rest = data;
      int step = 0;
      while (step < 5) {
        const size_t end = rest.find(';');
        const std::string_view field = rest.substr(0, end);
        switch (step) {
          case 0: SetText(c.licence, field); break;
          case 1: StoreTag(c.tag, field.substr(0, 15)); break;
          case 2: StoreTag(c.tag2, field.substr(0, 15)); break;
          case 3: SetText(c.nation, field); break;
          default: SetText(c.fisCode, field); break;
        }
        if (end == std::string_view::npos) break;
        rest = rest.substr(end + 1);
        ++step;
      }
      return kChangeLicence;
    }
    case 'P': {
      // "points; race points; " as shown, then both in full from a sender that gives them.
      std::vector<std::string> fields;
      for (std::string_view rest = data;;) {
        const size_t semi = rest.find(';');
        fields.emplace_back(rest.substr(0, semi));
        if (semi == std::string_view::npos) break;
        rest = rest.substr(semi + 1);
      }
      const auto full = [&](size_t k, float* value) {
        if (k >= fields.size()) return false;
        const char* p = fields[k].c_str();
        while (*p == ' ') ++p;
        const char* end = fields[k].c_str() + fields[k].size();
        while (end > p && end[-1] == ' ') --end;
        float v = 0;
        const auto [stop, ec] = std::from_chars(p, end, v);
        if (p == end || ec != std::errc() || stop != end) return false;
        *value = v;
        return true;
      };
      float points = 0, race = 0;
      if (full(2, &points) && full(3, &race)) {
        c.points = points;
        c.racePoints = race;
        return kChangePoints;
      }
      c.points = static_cast<float>(ParseDecimal(fields[0].data()));
      if (fields.size() > 1) c.racePoints = static_cast<float>(ParseDecimal(fields[1].data()));
      return kChangePoints;
    }
    default: return kChangePersonal;
  }
}

int ApplyMoose(int index, std::string_view r) {
  Competitor& c = CompetitorAt(index);
  const int control = r[12] - '0';
  if (control != 0 && control != 1) return -1;
  const char letter = r[13];
  const bool second = control == 1;
  if (letter == 'M' || letter == 'E') {
    (second ? c.secControl : c.firControl) = static_cast<int16_t>(IntegerAt(r, 15));
    (second ? c.secEstimate1 : c.firEstimate1) = static_cast<int16_t>(IntegerAt(r, 19));
    (second ? c.secEstimate2 : c.firEstimate2) = static_cast<int16_t>(IntegerAt(r, 25));
  }
  if (letter == 'M' || letter == 'S') (second ? c.secShooting : c.firShooting) = static_cast<int16_t>(IntegerAt(r, 31));
  // The sender's estimate points when the record carries them; an older sender's record
  // has them worked out here.
  const bool pointsGiven = r.size() >= 43 && r[42] == ',';
  (second ? c.secEstPoints : c.firEstPoints) =
      static_cast<int16_t>(pointsGiven ? IntegerAt(r, 37) : MooseEstimatePoints(index, control));
  return kChangeMoose;
}

// Whether a received record of the competitor works his result out here: a finish, a
// penalty, a shooting; a start where a finish is held (as the start given at the sender
// worked it out there) or the competitor is worked out with a relay team (the start may
// be the last of the team's records to come).
bool WorksOutResult(char kind, int index) {
  if (kind == 'L' || kind == 'H' || kind == 'B') return true;
  return kind == 'S' && (CompetitorAt(index).finishTime != 0 || WorkedOutWithRelayTeam(index));
}

// The record of `kind` applied to the competitor `result` names, with `before`
// competitors held before it, changed nothing outside the competitor's class `cls`: it
// sets a time, a passing, a penalty or the status of an individual, which re-places his
// class and nothing else. A record that made a competitor, moved one, or belongs to a
// relay team (its legs may be in other classes), or a class placed by points (scored
// against others' best), or any class worked out from other classes' competitors (a
// team result, an auxiliary or a fitness class), may reach further.
bool ChangedWithinClass(char kind, int cls, int before, int32_t result) {
  if (std::strchr("LSHBCRVP", kind) == nullptr) return false;
  const int index = EventResultIndex(result);
  const EventData& e = Event();
  if (index < 0 || index >= e.CompetitorCount() || e.CompetitorCount() != before) return false;
  const Competitor& c = CompetitorAt(index);
  if (c.classIndex != cls || c.leg != 0 || TeamNumber(c) != 0 || HasRelayClasses()) return false;
  for (int k = 1; k <= e.ClassCount() && k < e.MaxClasses(); ++k) {
    const ClassRecord& other = ClassAt(k);
    if (ClassKindOf(other) != kKindNormal || other.legs != 0) return false;
  }
  return !(ClassAt(cls).flags[0] & kClassByPoints) && !ByPointsWithMethod(ClassAt(cls));
}

int32_t ApplyCompetitorRecord(int cls, int bib, std::string_view r) {
  const char kind = r[0];
  const int leg = LegOfMark(r);
  int index = FindCompetitorByClassBibLeg(cls, bib, leg);
  if (index < 0) {
    if (kind != 'U') {
      TellUnapplied(r, "Kilpailijaa ei l\xF6ydy:");
      return MakeEventResult(kChangeNotFound, -1);
    }
    // The name only when the record carries one.
    const std::string_view name = r[12] == 'N' ? From(r, 13).substr(0, 32) : std::string_view();
    if (leg > 0) {
      // Nothing of a leg goes out before it knows its leg, or peers would take it for
      // its team; what came from a peer is not sent back.
      const uint8_t mask = EventOutputMask();
      EventOutputMask() = 0;
      index = AddCompetitor(cls, bib, name, false);
      EventOutputMask() = mask;
      if (index >= 0) JoinTeam(index, cls, bib, leg);
    } else {
      index = AddCompetitor(cls, bib, name, false);
    }
    if (index < 0) {
      TellUnapplied(r, "Kilpailijaa ei voitu lis\xE4t\xE4:");
      return MakeEventResult(kChangeNotFound, -2);
    }
  }
  Competitor& c = CompetitorAt(index);
  EventApplyHooks& hooks = EventApply();
  int code = 0;
  // The sender's records of one competitor come with its finish last, and the result is
  // worked out there from what the sender holds: only that working-out may lower the
  // class's best, never one from a state in between (a new start with the old finish).
  const HoldMooseClassBest hold(kind != 'L');
  switch (kind) {
    case 'B': {
      const float distance = static_cast<float>(DecimalAt(r, 24));
      const TimeValue t = TimeAt(r);
      if (t < 0)
        RemovePointNodes(true, index, distance, 'B');
      else
        SetPointNode(true, index, distance, static_cast<uint32_t>(t / 100), 'B');
      break;
    }
    case 'C':
    case 'R':
    case 'V': {
      const TimeValue t = TimeAt(r);
      if (!ClockTime(t, false)) return RefuseTime(r);
      float key;
      if (kind == 'V')
        key = static_cast<float>(DecimalAt(r, 24));
      else if (kind == 'C')
        key = -static_cast<float>(std::abs(IntegerAt(r, 24)));  // laps are keyed by minus the lap
      else
        key = static_cast<float>(IntegerAt(r, 24));
      if (t != 0)
        SetPointNode(true, index, key, static_cast<uint32_t>(t), static_cast<uint8_t>(kind));
      else if (key != 0.0f)  // the sender took the passing away
        RemovePointNodes(true, index, key, static_cast<uint8_t>(kind));
      if (hooks.historySplitLine) hooks.historySplitLine(index, kind, t, key);
      break;
    }
    case 'H':
      if (!Duration(TimeAt(r))) return RefuseTime(r);
      c.penalty = TimeAt(r);
      code = kChangePenalty;
      break;
    case 'J':
      code = ApplyMoose(index, r);
      if (code < 0) return kNothingChanged;
      break;
    case 'L':
    case 'S': {
      bool given = false, thousandths = false;
      const TimeValue t = ClockFields(r, &given, &thousandths);
      if (given && !ClockTime(t, thousandths)) return RefuseTime(r);
      if (kind == 'L') {
        SetFinishTime(index, t, thousandths);
        code = kChangeFinish;
      } else {
        SetStartTime(index, t, thousandths, true);
        if (OwnStartOf(r, given, t))
          c.flags |= kFlagOwnStartTime;
        else
          c.flags &= ~kFlagOwnStartTime;
      }
      break;
    }
    case 'P': {
      const std::string text(From(r, 12));
      ParseFlagsHex(c, text.c_str());
      code = kChangeStatus;
      break;
    }
    case 'U': code = ApplyPersonal(c, r); break;
    case 'X': {
      // Checked before anything changes: a half-made move would leave the competitor
      // under a bib of the wrong class.
      const int newClass = FindClassByCode(r.substr(12, 6));
      if (newClass < 1) {
        TellUnapplied(r, "Siirron sarjaa ei l\xF6ydy:");
        return MakeEventResult(kChangeMoved, -1);
      }
      // A clash bib (-1 to -999) is a place the merge gives a leg moved with its team.
      const int newBib = IntegerAt(r, 18);
      if (newBib == 0 || newBib < -999) {
        TellUnapplied(r, "Siirron numero virheellinen:");
        return MakeEventResult(kChangeMoved, -2);
      }
      const int oldClass = c.classIndex;
      if (oldClass != newClass) {
        if (oldClass >= 1 && oldClass <= Event().ClassCount() && ClassAt(oldClass).athletes > 0) --ClassAt(oldClass).athletes;
        ++ClassAt(newClass).athletes;
      }
      c.classIndex = static_cast<int16_t>(newClass);
      c.bib = static_cast<int16_t>(std::min(newBib, 32767));
      code = kChangeMoved;
      break;
    }
    default: break;
  }
  // The result and the places are worked out from what is held here as soon as a record
  // they hang on is applied, whatever is known of the competitor and whatever comes
  // after: the sender's finish after its start may be passed over here (a later one
  // stands) or not come at all (the sender's own result did not change).
  if (WorksOutResult(kind, index)) RecomputeCompetitor(index);
  return MakeEventResult(code, index);
}

}  // namespace

std::string FlagsAfterStartRecord(std::string_view input) {
  const std::string_view r = input.substr(0, strnlen(input.data(), input.size()));
  if (r.empty() || r[0] != 'S' || r.size() < MinimumLength('S')) return {};
  const int cls = FindClassByCode(r.substr(1, 6));
  if (cls < 1) return {};
  const int index = FindCompetitorByClassBibLeg(cls, IntegerAt(r, 7), LegOfMark(r));
  if (index < 0) return {};
  bool given = false, thousandths = false;
  const TimeValue t = ClockFields(r, &given, &thousandths);
  // What an older peer, which reads the time only, makes of it, against what the record
  // says of the start here when it was made (a command since then that changed the flags
  // is found and sent by its own sweep).
  const bool markedThere = given && t != 0;
  const bool markedHere =
      StartGivenMark(r) ? OwnStartOf(r, given, t) : (CompetitorAt(index).flags & kFlagOwnStartTime) != 0;
  if (markedThere == markedHere) return {};
  return BuildEventRecord('P', index, 0, 0);
}

std::function<int(int cls, std::string_view bibText)>& InstalledDeleteCompetitorByBib() {
  static std::function<int(int, std::string_view)> remove = [](int, std::string_view bibText) {
    AppendLog("Poistoa ei voi tehd\xe4 (rekister\xf6inti puuttuu):", std::string(bibText).c_str());
    return -3;
  };
  return remove;
}

void EventApplyHooks::Reset() {
  deleteCompetitorByBib = InstalledDeleteCompetitorByBib();
  source.clear();
  unapplied = 0;
  quiet = false;
  ownChangesKept = false;
  appliedWithinClass = 0;
  keysTouched = kKeysUnknown;
  // The status bar takes the program's code page; the message comes as UTF-8.
  tellUnapplied = [](const OperatorMessage& m) { PostStatusText(platform::Utf8ToCp1252(m.text), 4); };
  // The copy replaces this workstation's competition: No is the default.
  offerNetCopy = [](const OperatorMessage& m) {
    return platform::MessageBox(Network().mainWindow, platform::Utf8ToCp1252(m.text), m.caption,
                                platform::MB_YESNO | platform::MB_DEFBUTTON2 | platform::MB_ICONQUESTION) == platform::IDYES;
  };
  showTestMessage = [](const OperatorMessage& m) {
    platform::MessageBox(Network().mainWindow, platform::Utf8ToCp1252(m.text), m.caption, platform::MB_OK);
  };
  // The journal takes the line only while its window is open.
  historySplitLine = [](int competitor, char kind, int32_t time, float key) {
    AddHistorySplitLine(competitor, kind, time, key);
  };
}

EventApplyHooks& EventApply() {
  static EventApplyHooks hooks = [] {
    EventApplyHooks h;
    h.Reset();
    return h;
  }();
  return hooks;
}

namespace {

// What a competitor's record did to the classes, bibs and legs (EventApplyHooks::
// keysTouched): a time, a passing, a penalty or the status none; a move the one it moved.
int KeysTouchedBy(char kind, int before, int32_t result) {
  if (Event().CompetitorCount() != before) return kKeysUnknown;
  if (kind != 0 && std::strchr("BCRVHLSP", kind) != nullptr) return kKeysUntouched;
  if (kind == 'X' && EventResultCode(result) == kChangeMoved && EventResultIndex(result) >= 0)
    return EventResultIndex(result);
  return kKeysUnknown;
}

// Two records' keysTouched as one.
int CombinedKeys(int first, int then) {
  if (first == kKeysNotApplied || first == kKeysUntouched) return then;
  return then == kKeysUntouched ? first : kKeysUnknown;
}

int32_t ApplyRecord(std::string_view input, int* keys) {
  const std::string_view r = input.substr(0, strnlen(input.data(), input.size()));
  if (r.empty()) return kNothingChanged;
  // What a dialog still open has changed here is this workstation's own, whatever the
  // record changes: found now, it is not taken for the record's (a record decided in its
  // order had it found before it was decided).
  if (!EventApply().ownChangesKept) KeepOwnChangesUnlessQuiet();
  EventApply().appliedWithinClass = 0;
  const char kind = r[0];
  switch (kind) {
    case '@':
      if (r.size() < 13) return Refuse(r);
      if (Network().settings.clock == 0) SetProgramClock(From(r, 12));
      return MakeEventResult(-1, -11);
    case '<':
      ParseXmlRecord(r);
      return MakeEventResult(-2, -21);
    case '!':
      if (From(r, 1).substr(0, kMissedBlocksText.size()) == kMissedBlocksText) {
        AppendLog("Verkko:", WithSource(r).c_str());
        if (EventApply().offerNetCopy &&
            EventApply().offerNetCopy({AnsiToUtf8(From(r, 1)) + "\n\nHaetaanko koko kilpailu nyt?", "Imurointi verkosta"}))
          platform::PostMessage(Network().mainWindow, platform::WM_COMMAND, kNetCopyMenuCommand, 0);
        return MakeEventResult(-1, -11);
      }
      if (EventApply().showTestMessage)
        EventApply().showTestMessage({AnsiToUtf8(From(r, 1)), "Testisanoma"});
      return MakeEventResult(-1, -11);
    case 'W':
      ApplyCommentEvent(r);
      return MakeEventResult(-2, -21);
    case '=':
      if (r.size() < 14) return Refuse(r);
      ApplyClassCodeChange(r);
      return MakeEventResult(-3, -21);
    default:
      break;
  }
  if (r.size() < MinimumLength(kind)) return Refuse(r);
  int cls = FindClassByCode(r.substr(1, 6));
  if (cls < 1 && kind == 'U') cls = ClassForNewCompetitor(r);
  if (cls < 1) {
    // A deletion of a class that is not here is done already, as one of a competitor
    // that is not here: logged, nothing kept to try again.
    if (kind == 'D') {
      AppendLog("Poistettavaa sarjaa ei l\xF6ydy:", WithSource(r).c_str());
      return kNothingChanged;
    }
    TellUnapplied(r, "Sarjaa ei l\xF6ydy:");
    return kNothingChanged;
  }
  switch (kind) {
    case 'a':
    case 'b':
    case 'c':
    case 'i':
    case 'v': {
      // The lap-time limits ('c' fastest, 'i' slowest) are keyed by the count of laps.
      const float distance = static_cast<float>(DecimalAt(r, 24));
      const uint8_t nodeKind = kind == 'a' ? 'A' : (kind == 'b' ? 'B' : (kind == 'v' ? 'V' : static_cast<uint8_t>(kind)));
      // A value below 0 takes the point away (0 is a limit or a penalty of its own); a
      // distance of 0 would take every point of the kind.
      if (TimeAt(r) < 0) {
        if (distance != 0.0f) RemovePointNodes(false, cls, distance, nodeKind);
        return MakeEventResult(kind == 'b' ? kChangeClassShooting : kChangeClassPoint, cls);
      }
      if (kind != 'b' && !ClockTime(TimeAt(r), false)) return RefuseTime(r);
      uint8_t channel = 0, reader = 0;
      if ((kind == 'a' || kind == 'v') && ReaderAfterDistance(r, &channel, &reader))
        SetClassPointNode(cls, distance, static_cast<uint32_t>(TimeAt(r)), nodeKind, channel, reader);
      else
        SetPointNode(false, cls, distance, static_cast<uint32_t>(TimeAt(r)), nodeKind);
      return MakeEventResult(kind == 'b' ? kChangeClassShooting : kChangeClassPoint, cls);
    }
    case 'D': {
      // A competitor with a time row here is deleted as at every other workstation (kept,
      // he would keep changes the others dropped): the row keeps its time without a
      // competitor, and the operator is told quietly (a box would hold this block's
      // answer, and every later block of its sender, until it is closed).
      const std::string_view bibText = From(r, 7);
      int rows = 0;
      bool classRows = false;  // a member of a class deleted whole had a time row
      std::string who;
      if (bibText.find('*') != std::string_view::npos) {
        for (int i = 0; i < Event().CompetitorCount() && !classRows; ++i)
          classRows = CompetitorAt(i).classIndex == cls && CountHeldTimes(i) > 0;
      } else {
        const int leg = LegOfMark(r);
        const int bib = IntegerAt(r.substr(0, 11), 7);
        const int index = leg > 0 ? FindCompetitorByClassBibLeg(cls, bib, leg) : FindCompetitorByClassBib(cls, bib);
        if (index >= 0) rows = CountHeldTimes(index);
        if (rows > 0) {
          char name[33];
          name[CopyField(name, CompetitorAt(index).name.data(), 32)] = 0;
          char text[96];
          snprintf(text, sizeof text, "Nro %d %s", CompetitorAt(index).bib, name);
          who = text;
        }
      }
      int deleted = 0;
      {
        std::optional<DeletionKeepsTimeRows> keepRows;
        if (rows > 0) keepRows.emplace();
        deleted = EventApply().deleteCompetitorByBib(cls, bibText);
      }
      if (deleted >= 0 && rows > 0) {
        AppendLog("Verkko: toisessa ty\xf6" "asemassa poistettu, aikarivi j\xe4i ilman kilpailijaa:",
                  (who + " (" + WithSource(r) + ")").c_str());
        // The bar's part is narrow: what the operator must see to the row comes first.
        PostStatusText("Aikarivi ilman kilpailijaa: " + who + " poistettu toisessa ty\xf6" "asemassa (ks. loki)", 4);
      }
      // The time list shows each row's competitor: a row he left is shown without him
      // now, not when something else happens to paint the list.
      if (deleted >= 0 && (rows > 0 || classRows))
        if (const platform::Hwnd main = Network().mainWindow) RefreshTimeView(main);
      // A competitor open on its sheet here is deleted once the sheet is closed: the
      // deletion is kept aside until then, as a record that does not fit yet.
      if (deleted == -2) TellUnapplied(r, "Poistettava kilpailija on muokattavana:");
      return MakeEventResult(kChangeDeleted, deleted);
    }
    default: {
      const int before = Event().CompetitorCount();
      const int32_t result = ApplyCompetitorRecord(cls, IntegerAt(r, 7), r);
      if (ChangedWithinClass(kind, cls, before, result)) EventApply().appliedWithinClass = cls;
      *keys = KeysTouchedBy(kind, before, result);
      return result;
    }
  }
}

}  // namespace

int32_t ApplyEventRecord(std::string_view input) {
  int keys = kKeysUnknown;
  const int32_t result = ApplyRecord(input, &keys);
  int& touched = EventApply().keysTouched;
  touched = CombinedKeys(touched, keys);
  return result;
}

void ShowAppliedChange(int32_t result) {
  const int code = EventResultCode(result);
  const int index = EventResultIndex(result);
  if (!(code == 0 || (code >= kChangeMoose && code <= kChangeStatus))) return;
  if (index < 0 || index >= Event().CompetitorCount()) return;
  const int cls = CompetitorAt(index).classIndex;
  if (cls >= 0 && cls < Event().MaxClasses()) {
    const platform::Hwnd follow = ClassAt(cls).followWindow;
    if (follow && platform::IsWindow(follow)) {
      platform::PostMessage(follow, platform::WM_COMMAND,
                            (static_cast<platform::WParam>(index) << 16) | static_cast<platform::WParam>(CmdClassChanged),
                            cls);
    }
  }
  if (code > 0) AddHistoryLine(index, code);
}

void ApplyReceivedBlock(std::string& body) {
  SendToOutputPorts(static_cast<int>(body.size()), body.data());
  ShowAppliedChange(ApplyEventRecord(body));
  // Counted and known: not sent back. What it made this workstation work out for a
  // class goes on as its own. Only what the record can have changed is compared.
  LimitNextReceivedSweep(EventApply().appliedWithinClass);
  TakeAppliedRecord(body);
}

}  // namespace tikora
