#include "starts/heat_classes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "registration/competitor_copy.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/start_lists.h"

namespace tikora {

using namespace platform;

namespace {

int SprintPhase(const ClassRecord& k) { return k.flags[2] & kClassSprintPhaseMask; }

bool IsHeatClass(const ClassRecord& k) { return (k.flags[1] & kClassSprint) && SprintPhase(k) > 1; }

constexpr int kIdWidth = 6;

// The id as given: at most six characters, leading blanks skipped, trailing dropped.
std::string CutId(std::string_view id) {
  size_t first = 0;
  while (first < id.size() && id[first] == ' ') ++first;
  std::string cut(id.substr(first, std::min<size_t>(kIdWidth, id.size() - first)));
  while (!cut.empty() && (cut.back() == ' ' || static_cast<unsigned char>(cut.back()) < ' ')) cut.pop_back();
  return cut;
}

char NextHeatCharacter(char source, bool increment) {
  if (!increment) return '1';
  if (source >= '0' && source <= '8') return static_cast<char>(source + 1);
  if (source == '9') return 'A';
  if (static_cast<unsigned char>(source) >= 'A') return static_cast<char>(source + 1);
  return '1';
}

// The base of an id: up to the first '_', '-', blank or control character, at most six.
std::string BaseOf(std::string_view id) {
  std::string base;
  for (char c : id) {
    if (c == '_' || c == '-' || static_cast<unsigned char>(c) <= ' ' || base.size() >= kIdWidth) break;
    base.push_back(c);
  }
  return base;
}

bool BadRowData(LParam data) { return data < 0 || data >= Event().CompetitorCount(); }

int StartListLayout() {
  return ProfileGetInt("Tulostus", "L\xe4ht\xf6listamalli", 0, WorkFilePath("Tikora.ini")) != 0 ? 20 : 1;
}

bool PointsClass(const ClassRecord& k) { return (k.flags[1] & kClassSprint) && (k.flags[0] & kClassByPoints); }

// Box `made` of a grid of class boxes `perRow` to a row, each the size of the template
// box `r` and 2 apart: id templateId + class, the class code as its text.
Hwnd AddClassCodeBox(Hwnd dialog, int templateId, int cls, const Rect& r, const Font& font, int made, int perRow,
                     bool ticked) {
  const int x = r.left + (r.Width() + 2) * (made % perRow);
  const int y = r.top + (r.Height() + 2) * (made / perRow);
  char text[8];
  std::snprintf(text, sizeof text, "%6.6s", ClassCodeField(cls).c_str());
  const Hwnd box = CreateControl(dialog, WindowKind::AutoCheckBox, templateId + cls, text,
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                 Rect{x, y, x + r.Width(), y + r.Height()});
  if (!box) return 0;
  SetWindowFont(box, font);
  if (ticked) ButtonSetCheck(box, BST_CHECKED);
  return box;
}

// The copied team takes `bib`, its own legs (taken while their bibs still follow the
// team's) renumbered to follow it. Nothing changes where the leg bibs would not fit.
bool SetHeatTeamBib(int team, int bib, const OperatorNotice& notice) {
  const int cls = CompetitorAt(team).classIndex;
  const int legs = ClassAt(cls).legs;
  std::vector<int16_t> members(static_cast<size_t>(legs) + 2, -1);
  if (CheckRelayTeam(team, members, legs) >= 1 && RenumberTeamLegs(legs, members, bib) == kLegBibsDoNotFit) {
    if (notice) notice({LegBibsDoNotFitText(cls, bib), "Virhe"});
    return false;
  }
  CompetitorAt(team).bib = static_cast<int16_t>(bib);
  return true;
}

// Tells `notice` that `bib` is worn in heat class `heat` by record `wearer`, and that
// record `source` was not moved there (a team, or a competitor of an individual heat).
void TellBibWorn(int heat, int bib, int wearer, int source, const OperatorNotice& notice) {
  if (!notice) return;
  const Competitor& h = CompetitorAt(wearer);
  const Competitor& s = CompetitorAt(source);
  const std::string code = AnsiToUtf8(TrimmedField(ClassAt(heat).code.data(), 6));
  const std::string held = AnsiToUtf8(TrimmedField(h.name.data(), static_cast<int>(h.name.size())));
  const std::string moved = AnsiToUtf8(TrimmedField(s.name.data(), static_cast<int>(s.name.size())));
  const char* who = ClassAt(heat).legs > 0 ? "Joukkuetta" : "Kilpailijaa";
  char text[200];
  std::snprintf(text, sizeof text, "Numero %d on jo sarjassa %s: %s.\n%s %s ei siirretty.", bib, code.c_str(),
                held.c_str(), who, moved.c_str());
  notice({text, "Virhe"});
}

// Whether relay heat `heat` has `bib` free for the team of record `source`: no record
// holds it where a new team of the heat needs it free (RelayTeamBibHolder). Where one
// does, told to `notice` with the holder.
bool HeatTeamBibFree(int heat, int bib, int source, const OperatorNotice& notice) {
  const int holder = RelayTeamBibHolder(heat, bib);
  if (holder < 0) return true;
  TellBibWorn(heat, bib, holder, source, notice);
  return false;
}

// Who wears `bib` (above 0) in heat class `heat`: a record of the class, or in a relay
// heat a leg of one of its teams (whose legs may run in leg classes of their own). A leg
// is named by its team record. -1 none.
int HeatBibWearer(int heat, int bib) {
  if (bib < 1) return -1;
  const bool relay = ClassAt(heat).legs > 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.bib != bib) continue;
    if (c.classIndex != heat && !(relay && c.leg > 0)) continue;
    const int team = relay && c.leg > 0 ? OwnTeamRecord(i) : i;
    if (c.classIndex == heat) return team >= 0 ? team : i;
    if (team >= 0 && CompetitorAt(team).classIndex == heat) return team;
  }
  return -1;
}

// The bibs a team copied into relay heat `heat` asked to wear `bib` gets there, its own
// bibs not copied (CopyRelayTeamToClass): the team's (RelayTeamBib) with its legs', and
// `bib` itself, which a team keeping its bib must find free too (a drawn heat gives bibs
// of its own).
std::vector<int> GivenTeamBibs(int heat, int bib) {
  const int given = RelayTeamBib(heat, bib);
  std::vector<int> bibs = {given};
  if (!(ClassAt(heat).flags[0] & kClassDrawn) && given != bib) bibs.push_back(bib);
  const int legs = ClassAt(heat).legs;
  const int runners = (ClassAt(heat).flags[1] & kClassPairSprintMask) + 1;
  // Alternating legs repeat the bibs of the first runners.
  const int own = runners > 1 ? std::min(runners, legs) : legs;
  for (int k = 1; k <= own; ++k) bibs.push_back(LegBib(heat, given, k, legs));
  return bibs;
}

// Whether the copy of individual `source` would be refused as the competitor already in
// `heat` (CopyCompetitorToClass with its duplicate check: a namesake of the same licence).
bool AlreadyInHeat(int source, int heat) {
  const Competitor& s = CompetitorAt(source);
  const int same = FindClassMemberByName(std::string_view(s.name.data(), s.name.size()), heat);
  if (same < 0) return false;
  const Competitor& other = CompetitorAt(same);
  for (size_t i = 0; i < s.licence.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s.licence[i])) != std::toupper(static_cast<unsigned char>(other.licence[i])))
      return false;
  return true;
}

}  // namespace

bool HeatTeamBibFits(int heat, int bib, bool written, const OperatorNotice& notice) {
  const int given = RelayTeamBib(heat, bib);
  const bool givenFits = LegBibsFit(heat, given);
  if (givenFits && (!written || LegBibsFit(heat, bib))) return true;
  if (notice) notice({LegBibsDoNotFitText(heat, givenFits ? bib : given), "Virhe"});
  return false;
}

bool HeatBibsFree(int heat, std::span<const int> bibs, int source, const OperatorNotice& notice) {
  for (int bib : bibs) {
    const int wearer = HeatBibWearer(heat, bib);
    if (wearer < 0) continue;
    TellBibWorn(heat, bib, wearer, source, notice);
    return false;
  }
  return true;
}

bool HeatCompetitorBibFree(int heat, int bib, int source, const OperatorNotice& notice) {
  if (AlreadyInHeat(source, heat)) return true;
  const int bibs[] = {bib};
  return HeatBibsFree(heat, bibs, source, notice);
}

std::vector<int> KeptTeamBibs(int source, int heat) {
  const int sourceLegs = ClassAt(CompetitorAt(source).classIndex).legs;
  std::vector<int16_t> members(static_cast<size_t>(std::max(sourceLegs, 0)) + 2, -1);
  std::vector<int> bibs = {CompetitorAt(source).bib};
  if (CheckRelayTeam(source, members, sourceLegs) < 1) return bibs;
  for (int j = 1; j <= std::min<int>(sourceLegs, ClassAt(heat).legs); ++j)
    if (members[static_cast<size_t>(j)] >= 0) bibs.push_back(CompetitorAt(members[static_cast<size_t>(j)]).bib);
  return bibs;
}

char StageLetter(int stage, std::string_view letters) {
  const size_t slot = stage == kStageHeats ? 0 : stage == kStageSemis ? 1 : stage == kStageFinals ? 2 : 3;
  return slot < letters.size() ? letters[slot] : 'X';
}

int MakeHeatClassId(std::string* id, int stage, std::string_view letters, bool noIncrement) {
  const std::string given = CutId(*id);
  const size_t separator = given.find_first_of("_-");
  const std::string base = given.substr(0, separator);
  char source = 0;
  if (separator != std::string::npos && separator + 2 < given.size()) source = given[separator + 2];
  std::string built = base + "_" + StageLetter(stage, letters) + NextHeatCharacter(source, !noIncrement && source != 0);
  const int length = static_cast<int>(built.size());
  if (built.size() > kIdWidth) {
    const std::string padded = given + "   ";
    built = std::string("J") + padded[1] + padded[2] + built.substr(built.size() - 3);
  }
  *id = built;
  return length;
}

int MakeHeatStageSuffix(std::string* id, int stage, std::string_view letters, int number, int separatorKind) {
  std::string text = *id;
  if (text.empty()) text = " ";
  const char letter = StageLetter(stage, letters);
  const bool known = stage == kStageHeats || stage == kStageSemis || stage == kStageFinals;
  const bool already = known && text.size() > 1 && text[1] == letter;
  const char oldDigit = text.size() > 2 ? text[2] : 0;
  text.resize(1);
  text.push_back(letter);
  if (stage != kStageFinals) {
    char digit = '1';
    if (already) digit = oldDigit >= '0' && oldDigit <= '8' ? static_cast<char>(oldDigit + 1) : oldDigit == '9' ? 'A' : '1';
    text.push_back(digit);
  }
  if (separatorKind == kUnderscoreSeparator) text.push_back('_');
  if (separatorKind == kDashSeparator) text.push_back('-');
  text.push_back(static_cast<char>(number < 1 ? 'V' + number : '0' + number));
  *id = text;
  return static_cast<int>(text.size());
}

int CreateHeatClass(std::string_view id, std::string* name, int templateClass, int stage, std::string_view letters,
                    bool create, int heatNumber, bool addLegClasses) {
  int cls = CheckClassCode(0, id);
  if (cls < 0) cls = 0;
  if (cls == 0 && create) {
    cls = CreateClass(templateClass, id, 5);
    if (cls < 1) return cls < 0 ? cls : -1;
    ClassRecord& k = ClassAt(cls);
    k.flags[2] = static_cast<uint8_t>((k.flags[2] & ~kClassSprintPhaseMask) | (stage & kClassSprintPhaseMask));
    k.flags[1] |= kClassSprint;
    k.flags[0] &= static_cast<uint8_t>(~kClassKindMask);
    std::string own;
    if (heatNumber < 1) {
      own = TrimmedField(k.name.data(), 35) + " " + StageLetter(stage, letters);
    } else {
      const std::string base = BaseOf(id);
      char text[64];
      if (stage == kStageHeats)
        std::snprintf(text, sizeof text, "%s %d. %s", base.c_str(), heatNumber, "alkuer\xe4");
      else if (stage == kStageSemis)
        std::snprintf(text, sizeof text, "%s %d. %s", base.c_str(), heatNumber, "v\xe4lier\xe4");
      else if (stage == kStageFinals)
        std::snprintf(text, sizeof text, "%s %c-finaali", base.c_str(), 'A' + heatNumber - 1);
      else
        std::snprintf(text, sizeof text, "%s", name ? name->c_str() : "");
      own = text;
    }
    FillField(k.name.data(), 35, own);
    if (addLegClasses && AddRelayLegClasses(cls) < 0) return -1;
  }
  if (cls > 0 && name) *name = TrimmedField(ClassAt(cls).name.data(), 35);
  return cls;
}

int32_t FindNamesakeResult(int competitor, int cls) {
  const Competitor& c = CompetitorAt(competitor);
  const int same = FindClassMemberByName(std::string_view(c.name.data(), c.name.size()), cls);
  return same < 0 ? -1 : std::max(CompetitorAt(same).totalTime, 0);
}

int FindListItemByPlace(Hwnd dialog, int listId, int placing, int32_t* result, int* competitor) {
  const Hwnd list = GetDlgItem(dialog, listId);
  *result = NoTime;
  for (int row = 0; row < ListBoxGetCount(list); ++row) {
    const LParam data = ListBoxGetItemData(list, row);
    if (BadRowData(data)) return -2;
    const Competitor& c = CompetitorAt(static_cast<int>(data));
    if (c.rank != placing) continue;
    *result = c.totalTime;
    *competitor = static_cast<int>(data);
    return row;
  }
  return -1;
}

int MoveListItemToHeatClass(Hwnd dialog, int listId, int heatClass, int row, int bibOffset, bool removeRow,
                            bool clearTags, const OperatorNotice& notice) {
  const Hwnd list = GetDlgItem(dialog, listId);
  if (row < 0 || row >= ListBoxGetCount(list)) return -1;
  const LParam data = ListBoxGetItemData(list, row);
  if (BadRowData(data)) return -1;
  const int source = static_cast<int>(data);
  if (FindNamesakeResult(source, heatClass) >= 0) return -2;
  const Competitor& s = CompetitorAt(source);
  const int bib = bibOffset > 0 ? s.rank + bibOffset - 1 : s.bib;
  const bool relay = ClassAt(heatClass).legs > 0;
  int copy = -1;
  if (relay) {
    // Only the leg bibs' refusal, and a bib another of the heat wears, are told here:
    // the copy's other refusals stay as they were. Two teams of one bib in one heat
    // could not be told apart by bib (nor their legs). A team keeping its bib keeps it
    // with its legs' where no team of the heat wears one of them.
    if (bibOffset > 0 && !HeatTeamBibFree(heatClass, bib, source, notice)) return -3;
    if (bibOffset <= 0 && !HeatBibsFree(heatClass, GivenTeamBibs(heatClass, bib), source, notice)) return -3;
    if (!HeatTeamBibFits(heatClass, bib, bibOffset > 0, notice)) return -3;
    copy = CopyRelayTeamToClass(source, heatClass, 0, bib, false);
  } else {
    // Nor do two competitors of the heat wear one bib.
    if (!HeatCompetitorBibFree(heatClass, bib, source, notice)) return -3;
    copy = CopyCompetitorToClass(source, heatClass, 0, true, true);
    if (copy >= 0 && clearTags) {
      CompetitorAt(source).tag = TagId{};
      CompetitorAt(source).tag2 = TagId{};
    }
  }
  if (copy < 0) return -3;
  if (bibOffset > 0 && relay) {
    SetHeatTeamBib(copy, bib, notice);
  } else if (bibOffset > 0) {
    CompetitorAt(copy).bib = static_cast<int16_t>(bib);
  }
  if (removeRow) ListBoxDeleteString(list, row);
  return copy;
}

int MovePlaceToHeatClass(Hwnd dialog, int listId, int heatClass, int placing, bool removeRow,
                         const OperatorNotice& notice, int newBib) {
  int32_t result = 0;
  int source = -1;
  const int row = FindListItemByPlace(dialog, listId, placing, &result, &source);
  if (row == -2) return -3;
  if (row < 0) return -1;
  int copy = -1;
  const int bib = newBib > 0 ? newBib : CompetitorAt(source).bib;
  if (ClassAt(heatClass).legs > 0) {
    // A team given a bib takes it with its legs, where no other of the heat wears it; a
    // team keeping its bib, where no other wears it nor one of its legs' bibs.
    if (newBib > 0 && !HeatTeamBibFree(heatClass, bib, source, notice)) return -2;
    if (newBib <= 0 && !HeatBibsFree(heatClass, GivenTeamBibs(heatClass, bib), source, notice)) return -2;
    if (!HeatTeamBibFits(heatClass, bib, newBib > 0, notice)) return -2;
    copy = CopyRelayTeamToClass(source, heatClass, 0, bib, false);
    if (copy >= 0 && newBib > 0) SetHeatTeamBib(copy, bib, notice);
  } else {
    if (!HeatCompetitorBibFree(heatClass, bib, source, notice)) return -2;
    copy = CopyCompetitorToClass(source, heatClass, 0, true, true);
    if (copy >= 0) CompetitorAt(copy).bib = static_cast<int16_t>(bib);
  }
  if (copy < 0) return -2;
  ClassAt(heatClass).flags[1] |= kClassSprint;
  if (removeRow) ListBoxDeleteString(GetDlgItem(dialog, listId), row);
  return copy;
}

std::string FormatHeatPointsRow(int competitor, bool recompute, bool club) {
  if (recompute) ComputeClassPlacings(competitor);
  const Competitor& c = CompetitorAt(competitor);
  const std::string code = TrimmedField(ClassAt(c.classIndex).code.data(), 6);
  char head[64];
  if (c.points > 0)
    std::snprintf(head, sizeof head, "%s %3d. %3d ", code.c_str(), c.rank, static_cast<int>(c.points));
  else
    std::snprintf(head, sizeof head, "%s %3d ---- ", code.c_str(), c.rank);
  std::string row = head + TrimmedField(c.name.data(), static_cast<int>(c.name.size()));
  if (club) row += "; " + TrimmedField(c.club.data(), static_cast<int>(c.club.size()));
  return row;
}

int PrintHeatStartLists(std::span<const int> classes, int copies) {
  const int layout = StartListLayout();
  for (int copy = 0; copy < copies; ++copy) {
    for (int cls : classes) {
      if (cls < 1) break;
      if (cls > Event().ClassCount()) continue;
      std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
      const int count = CollectClassOrder(cls, order, kPlaceNone, kOrderStart);
      PrintClassStartList(-1, layout, cls, order, kAnyStartPlace, count);
    }
    EndPrintPage(0);
  }
  return Event().changeCounter.Value();
}

int CreatePointsClassCheckboxes(Hwnd dialog, int templateId, int perRow, int maximum, bool ticked, int skip) {
  int firstQualifying = 0;
  for (int cls = 1; cls <= Event().ClassCount() && !firstQualifying; ++cls)
    if (PointsClass(ClassAt(cls))) firstQualifying = cls;
  Hwnd model = GetDlgItem(dialog, templateId);
  if (skip > 0 && firstQualifying && GetDlgItem(dialog, templateId + firstQualifying))
    model = GetDlgItem(dialog, templateId + firstQualifying);
  if (!model) return -1;
  const Rect r = GetWindowRect(model);
  const Font font = GetWindowFont(model);
  if (skip == 0) DestroyWindow(model);
  // The boxes of a page shown before give way to the next page's.
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (Hwnd old = GetDlgItem(dialog, templateId + cls); old && old != GetDlgItem(dialog, templateId)) DestroyWindow(old);
  perRow = std::max(perRow, 1);
  int counted = 0;
  int made = 0;
  for (int cls = 1; cls <= Event().ClassCount() && counted < maximum; ++cls) {
    if (!PointsClass(ClassAt(cls))) continue;
    ++counted;
    if (counted <= skip) continue;
    const Hwnd box = AddClassCodeBox(dialog, templateId, cls, r, font, made, perRow, ticked);
    if (!box) return -1;
    ++made;
  }
  return counted;
}

std::string FormatHeatListRow(int competitor, bool rankForm, bool club) {
  const Competitor& c = CompetitorAt(competitor);
  char head[64];
  if (c.totalTime > 0) {
    char time[kTimeTextSize];
    FormatTime(time, c.totalTime, kPrecisionHundredths);
    std::snprintf(head, sizeof head, "%s %3d. %3d ", time, c.rank, c.bib);
  } else if (rankForm) {
    std::snprintf(head, sizeof head, "%03d. %3d ", c.rank, c.bib);
  } else {
    std::snprintf(head, sizeof head, "%2d: %3d ", StartTrack(c) + 1, c.bib);
  }
  std::string row = head + TrimmedField(c.name.data(), static_cast<int>(c.name.size()));
  if (club) row += "; " + TrimmedField(c.club.data(), static_cast<int>(c.club.size()));
  return row;
}

int HighestBibInEvent() {
  int high = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) high = std::max<int>(high, CompetitorAt(i).bib);
  return high;
}

int CreateHeatClassCheckboxes(Hwnd dialog, int templateId, int perRow, int maximum, bool ticked) {
  const Hwnd model = GetDlgItem(dialog, templateId);
  if (!model) return -1;
  const Rect r = GetWindowRect(model);
  const Font font = GetWindowFont(model);
  DestroyWindow(model);
  perRow = std::max(perRow, 1);
  int made = 0;
  for (int cls = 1; cls <= Event().ClassCount() && made < maximum; ++cls) {
    const ClassRecord& k = ClassAt(cls);
    if (!IsHeatClass(k)) continue;
    const Hwnd box = AddClassCodeBox(dialog, templateId, cls, r, font, made, perRow, ticked);
    if (!box) return -1;
    if ((k.flags[0] & kClassComplete) || k.athletes == 0) EnableWindow(box, false);
    ++made;
  }
  return made;
}

}  // namespace tikora
