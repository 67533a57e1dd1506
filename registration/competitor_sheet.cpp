#include "registration/competitor_sheet.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_index_stores.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/property_sheet.h"
#include "registration/class_delete.h"
#include "registration/class_sheet.h"
#include "registration/competitor_sheet_internal.h"
#include "registration/relay_team_records.h"
#include "registration/sheet_controls.h"
#include "results/comments.h"

namespace tikora {

using namespace platform;

RegistrationLinks& InstalledLinks() {
  static RegistrationLinks links;
  return links;
}

void RegistrationLinks::Reset() {
  if (this != &InstalledLinks()) *this = InstalledLinks();
}

RegistrationLinks& Links() {
  static RegistrationLinks links = InstalledLinks();
  return links;
}

CompetitorSheetState& CompetitorSheet() {
  static CompetitorSheetState state;
  return state;
}

namespace {

// An open sheet follows the compaction of the table, so that it commits to the record it
// opened on, whatever a remote delete moved meanwhile.
class EditedIndexStore : public CompetitorIndexStore {
 public:
  void OnCompetitorDeleted(int index) override {
    CompetitorSheetState& s = CompetitorSheet();
    if (s.editedIndex < 0 || s.recordGone) return;
    if (index < s.editedIndex)
      --s.editedIndex;
    else if (index == s.editedIndex)
      s.recordGone = true;
  }
  void OnEventReset() override {
    if (CompetitorSheet().editedIndex >= 0) CompetitorSheet().recordGone = true;
  }
};

EditedIndexStore& IndexStore() {
  static EditedIndexStore store;
  return store;
}

std::string NameText(const Competitor& c) { return TrimmedField(c.name.data(), static_cast<int>(c.name.size())); }

// Calls visit(k, member) for each field of the record the sheet can write, k its ordinal.
template <typename Visit>
void ForEachField(Visit&& visit) {
  int k = 0;
  auto each = [&](auto member) { visit(k++, member); };
  each(&Competitor::penalty);
  each(&Competitor::startTime);
  each(&Competitor::finishTime);
  each(&Competitor::totalTime);
  each(&Competitor::points);
  each(&Competitor::racePoints);
  each(&Competitor::classIndex);
  each(&Competitor::bib);
  each(&Competitor::rank);
  each(&Competitor::rounds);
  each(&Competitor::yearOfBirth);
  each(&Competitor::teamWord);
  each(&Competitor::gender);
  each(&Competitor::name);
  each(&Competitor::licence);
  each(&Competitor::club);
  each(&Competitor::tag);
  each(&Competitor::tag2);
  each(&Competitor::fisCode);
  each(&Competitor::leg);
  each(&Competitor::nation);
  each(&Competitor::flags);
  each(&Competitor::timePoints);
  each(&Competitor::firControl);
  each(&Competitor::secControl);
  each(&Competitor::firEstimate1);
  each(&Competitor::secEstimate1);
  each(&Competitor::firEstimate2);
  each(&Competitor::secEstimate2);
  each(&Competitor::firEstPoints);
  each(&Competitor::secEstPoints);
  each(&Competitor::firShooting);
  each(&Competitor::secShooting);
}

}  // namespace

namespace {

// A personal field (each travels as a record of its own), or the class and bib (a move),
// that the page wrote back as it showed it, while another workstation's change (a class
// drawn anew there), a reader or a clash wrote it meanwhile, keeps that: two edits of
// different fields of one competitor both stand, and a bib the operator left as it was
// moves nobody off the bib a draw gave another.
void KeepPersonalFieldsWrittenMeanwhile(const Competitor& before, const Competitor& shown, Competitor* live) {
  auto keep = [&](auto member) {
    if (live->*member == shown.*member && before.*member != shown.*member) live->*member = before.*member;
  };
  keep(&Competitor::name);
  keep(&Competitor::club);
  keep(&Competitor::licence);
  keep(&Competitor::tag);
  keep(&Competitor::tag2);
  keep(&Competitor::fisCode);
  keep(&Competitor::nation);
  keep(&Competitor::points);
  keep(&Competitor::racePoints);
  keep(&Competitor::yearOfBirth);
  keep(&Competitor::gender);
  if (live->classIndex == shown.classIndex && live->bib == shown.bib &&
      (before.classIndex != shown.classIndex || before.bib != shown.bib)) {
    live->classIndex = before.classIndex;
    live->bib = before.bib;
  }
}

// Whether the sheet itself wrote `field` of the record (since it opened).
template <typename Field>
bool SheetWrote(Field field) {
  bool wrote = false;
  ForEachField([&](int k, auto member) {
    if constexpr (std::is_same_v<decltype(member), Field>)
      if (member == field && CompetitorSheet().wroteFields.test(static_cast<size_t>(k))) wrote = true;
  });
  return wrote;
}

// The team list of the record under edit while it is a relay team record (its own legs,
// taken before the sheet changes its bib or class); empty for any other record.
std::vector<int16_t> EditedTeamList() {
  if (!EditedRecord()) return {};
  return OwnTeamList(CompetitorSheet().editedIndex, GetMaxLegCount() + 1);
}

// A relay team record whose bib or class the sheet changed takes its own legs along:
// into the leg classes of its new class, and under the bibs its bib gives them there.
// The page refused a bib whose leg bibs would not fit before it applied; a team put into
// a class without legs leaves its legs as they are.
void LegsFollowEditedTeam(std::vector<int16_t> members, const Competitor& before) {
  const Competitor* t = EditedRecord();
  if (!t || members.empty() || (t->bib == before.bib && t->classIndex == before.classIndex)) return;
  const int cls = t->classIndex;
  if (cls < 1 || cls >= Event().MaxClasses() || ClassAt(cls).legs == 0) return;
  const int legs = ClassAt(cls).legs;
  if (static_cast<int>(members.size()) <= legs) members.resize(static_cast<size_t>(legs) + 1, -1);
  if (cls != before.classIndex && before.classIndex >= 0 && before.classIndex < Event().MaxClasses())
    MoveTeamLegsToClass(cls, members, ClassAt(before.classIndex).legs, CompetitorSheet().editedIndex);
  RenumberTeamLegs(legs, members, t->bib);
}

// The records of the relay team record under edit, as its bib tells them before the
// sheet changes it (OwnTeamRecords); empty for any other record.
std::vector<int16_t> EditedTeamRecords() {
  if (EditedTeamList().empty()) return {};
  return OwnTeamRecords(CompetitorSheet().editedIndex);
}

// A relay team given a new bib here whose team number another relay team carries takes a
// number of its own, its legs with it: the new bib does not set the two apart in the
// files that carry the number. Cancel keeps the number (the team stays one team under
// either bib, and apart from the other) and takes back only the draw group the page wrote.
void OwnNumberForRenumberedTeam(const std::vector<int16_t>& own, const Competitor& before) {
  CompetitorSheetState& s = CompetitorSheet();
  const Competitor* t = EditedRecord();
  if (!t || own.empty() || t->bib == before.bib) return;
  if (GiveTeamItsOwnNumber(s.editedIndex, own) == 0) return;
  for (Competitor* copy : {&s.savedCopy, &s.sheetWrote})
    copy->teamWord = static_cast<uint16_t>((t->teamWord & ~7u) | (copy->teamWord & 7u));
}

}  // namespace

void NoteSheetWrites(const Competitor& before) {
  CompetitorSheetState& s = CompetitorSheet();
  const Competitor* live = EditedRecord();
  if (!live) return;
  ForEachField([&](int k, auto member) {
    if (live->*member == before.*member) return;
    s.wroteFields.set(static_cast<size_t>(k));
    s.sheetWrote.*member = live->*member;
  });
}

Competitor* EditedRecord() {
  const CompetitorSheetState& s = CompetitorSheet();
  if (s.editedIndex < 0 || s.recordGone || s.editedIndex >= Event().CompetitorCount()) return nullptr;
  return &CompetitorAt(s.editedIndex);
}

void NoteUserChange(Hwnd page) {
  CompetitorSheetState& s = CompetitorSheet();
  if (!s.fillingDone) return;
  PropSheetChanged(GetParent(page), page);
  ++s.changeCount;
}

void RestoreSavedCopy() {
  CompetitorSheetState& s = CompetitorSheet();
  Competitor* live = EditedRecord();
  if (!live) return;
  const Competitor before = *live;
  const std::vector<int16_t> team = EditedTeamList();
  ForEachField([&](int k, auto member) {
    if (s.wroteFields.test(static_cast<size_t>(k)) && live->*member == s.sheetWrote.*member)
      live->*member = s.savedCopy.*member;
  });
  LegsFollowEditedTeam(team, before);
  s.wroteFields.reset();
  s.changeCount = 0;
}

bool CancelRefused(Hwnd page, LParam lParam, int pageIndex, uint32_t changes) {
  if (NotifyHeader(lParam)->code != PSN_RESET || changes == 0 || !IsCurrentPage(page, pageIndex)) return false;
  MessageBox(page, "Ei voida peruuttaa", "Muutos", MB_OK);
  return true;
}

bool IsCurrentPage(Hwnd page, int index) {
  const Hwnd sheet = GetParent(page);
  return PropSheetGetCurSel(sheet) == index && PropSheetGetPage(sheet, index) == page;
}

void SetSheetTitleToName(Hwnd page) {
  if (const Competitor* c = EditedRecord()) PropSheetSetTitle(GetParent(page), NameText(*c));
}

std::string SheetTimeText(int32_t time, char precision) {
  char text[kTimeTextSize];
  FormatTime(text, time, precision);
  std::string s = text;
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

void StoreField(char* field, int width, std::string_view screenText) {
  FillField(field, width, screenText);
  BlankControls(field, width);
}

bool HandleCompetitorPageNotify(Hwnd page, LParam lParam, int index, void (*fill)(Hwnd), void (*apply)(Hwnd),
                                bool restoresOnCancel) {
  CompetitorSheetState& s = CompetitorSheet();
  const size_t at = static_cast<size_t>(index);
  switch (NotifyHeader(lParam)->code) {
    case PSN_SETACTIVE:
      s.sheet = GetParent(page);
      s.lastPage = index;
      if (!s.pageFilled[at]) {
        if (const Competitor* live = EditedRecord()) s.pageShown[at] = *live;
        fill(page);
      }
      return true;
    case PSN_KILLACTIVE:
      return true;
    case PSN_APPLY: {
      // Refilled from the stored values when next shown.
      s.pageFilled[at] = 0;
      Competitor* live = EditedRecord();
      const Competitor before = live ? *live : Competitor{};
      const std::vector<int16_t> team = EditedTeamList();
      const std::vector<int16_t> teamRecords = EditedTeamRecords();
      apply(page);
      if (live) KeepPersonalFieldsWrittenMeanwhile(before, s.pageShown[at], live);
      NoteSheetWrites(before);
      LegsFollowEditedTeam(team, before);
      OwnNumberForRenumberedTeam(teamRecords, before);
      SetDlgMsgResult(page, PSNRET_NOERROR);
      return true;
    }
    case PSN_RESET:
      if (restoresOnCancel && IsCurrentPage(page, index)) RestoreSavedCopy();
      return true;
  }
  return false;
}

void FollowClassMoveInCompetitorSheet(int from, int to) {
  CompetitorSheetState& s = CompetitorSheet();
  if (s.editedIndex < 0) return;
  for (Competitor* copy : {&s.savedCopy, &s.sheetWrote})
    copy->classIndex = static_cast<int16_t>(MovedClassIndex(copy->classIndex, from, to));
  if (!IsWindow(s.sheet)) return;
  const Hwnd identity = PropSheetGetPage(s.sheet, kPageIdentity);
  if (!identity) return;
  const Hwnd combo = GetDlgItem(identity, sheet_ids::kClass);
  for (int item = 0; item < ComboGetCount(combo); ++item) {
    const auto cls = static_cast<int>(ComboGetItemData(combo, item));
    ComboSetItemData(combo, item, MovedClassIndex(cls, from, to));
  }
}

bool IsCompetitorUnderEdit(int index) {
  const CompetitorSheetState& s = CompetitorSheet();
  return index >= 0 && s.editedIndex == index && !s.recordGone;
}

bool IsClassMemberUnderEdit(int cls) {
  const Competitor* c = EditedRecord();
  return c && c->classIndex == cls;
}

int EditCompetitor(Hwnd owner, int index) {
  CompetitorSheetState& s = CompetitorSheet();
  EventData& e = Event();
  if (index < 0 || index >= e.MaxCompetitors()) return -1;
  s.editedIndex = static_cast<int16_t>(index);
  if (index >= e.CompetitorCount()) {
    s.editedIndex = -2;
    return -2;
  }
  s.recordGone = false;
  s.pageFilled.fill(0);
  s.savedCopy = CompetitorAt(index);
  s.savedTeamPlaces.clear();
  for (int16_t i : EditedTeamList())
    s.savedTeamPlaces.push_back(i >= 0 ? std::array<int16_t, 2>{CompetitorAt(i).classIndex, CompetitorAt(i).bib}
                                       : std::array<int16_t, 2>{-1, 0});
  s.wroteFields.reset();
  s.changeCount = 0;
  s.fillingDone = 1;
  RegisterIndexStore(&IndexStore());

  PropertySheetHeader header;
  header.owner = owner;
  header.caption = NameText(s.savedCopy);
  header.name = "KILPAILIJA";
  header.startPage = s.lastPage;
  static const char* const kTitles[kCompetitorPages] = {"Nimi", "Tulos", "V\xe4liajat", "Kierrokset", "Rastit",
                                                        "Extrat"};
  for (int page = 0; page < kCompetitorPages; ++page) {
    DialogProc proc = page == kPageIdentity ? DialogProc(IdentityPageProc)
                      : page == kPageResult ? DialogProc(ResultPageProc)
                      : page == kPageSplits ? DialogProc(CompetitorSplitPageProc)
                      : page == kPageLaps   ? DialogProc(CompetitorLapPageProc)
                      : page == kPageControls ? DialogProc(CompetitorControlPageProc)
                                              : DialogProc(CompetitorExtrasPageProc);
    header.pages.push_back({&CompetitorPageTemplate(page), kTitles[page], proc, page});
  }
  PropertySheet(header);
  s.sheet = 0;
  UnregisterIndexStore(&IndexStore());
  RetryDeletionWaitingForEdit();

  if (s.recordGone) {
    // Nothing to commit to: the record went away under the sheet.
    s.editedIndex = -1;
    s.recordGone = false;
    s.changeCount = 0;
    Sarjatarkistus();
    return 0;
  }
  const int edited = s.editedIndex;
  const Competitor saved = s.savedCopy;
  // The comments go with a bib or class the operator changed here (a move received
  // meanwhile leaves them under the bib, as everywhere); a relay team's go with its legs,
  // which followed its bib. Cancel took both back: nothing then moves.
  if (SheetWrote(&Competitor::classIndex) || SheetWrote(&Competitor::bib)) {
    std::vector<RecordPlace> before{{edited, saved.classIndex, saved.bib}};
    if (s.savedTeamPlaces.size() > 1) {
      const std::vector<int16_t> team = OwnTeamList(edited, static_cast<int>(s.savedTeamPlaces.size()));
      for (size_t k = 1; k < team.size() && k < s.savedTeamPlaces.size(); ++k)
        if (team[k] >= 0 && s.savedTeamPlaces[k][0] >= 0)
          before.push_back({team[k], s.savedTeamPlaces[k][0], s.savedTeamPlaces[k][1]});
    }
    CommentsFollowRecords(before);
  }
  s.savedTeamPlaces.clear();
  // What the sheet really changed is counted and marked by the sweep after the command.
  s.changeCount = 0;
  const int cls = CompetitorAt(edited).classIndex;
  if (cls >= 0 && cls < e.MaxClasses() && ClassAt(cls).followWindow)
    PostMessage(ClassAt(cls).followWindow, WM_COMMAND,
                (static_cast<WParam>(edited) << 16) | static_cast<WParam>(kCmdClassChanged), cls);
  s.editedIndex = -1;
  Sarjatarkistus();
  if (owner) PostMessage(owner, WM_COMMAND, MakeWParam(kCmdMoveTimeSelection, 0), 0);
  return 0;
}

bool CompetitorSheetCommand(Hwnd window, int commandId, LParam lParam) {
  if (commandId != kCmdEditCompetitor) return false;
  if (lParam >= 0) EditCompetitor(window, static_cast<int>(lParam));
  return true;
}

}  // namespace tikora
