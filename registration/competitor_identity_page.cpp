// The identity page of the competitor sheet, and the draw-group radios that the
// registration dialogs share with it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "network/peer_tables.h"
#include "platform/codepage.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/property_sheet.h"
#include "registration/competitor_sheet.h"
#include "registration/competitor_sheet_internal.h"
#include "registration/relay_team_records.h"
#include "registration/sheet_controls.h"

namespace tikora {

using namespace platform;
using namespace sheet_ids;

namespace {

const int kGroupRadios[4] = {kGroupLowest, kGroup2, kGroup3, kGroupHot};

bool IsFemale(char sex) { return sex == 'N' || sex == 'W' || sex == 'L'; }

// A plain positive number (digits alone, blanks around them allowed) right-justified in
// the field without its leading zeros, as the desks and the peers look it up; any other
// text as typed, so that a code such as "12ab" keeps all it was typed with.
void StoreNumberOrText(char* field, int width, const std::string& screenText) {
  const std::string text = screenText.substr(0, static_cast<size_t>(width));
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  const bool plain = first != std::string::npos && text.find_first_not_of("0123456789", first) > last;
  const long number = plain ? std::strtol(text.c_str() + first, nullptr, 10) : 0;
  if (number >= 1) {
    char digits[24];
    snprintf(digits, sizeof digits, "%*ld", width, number);
    memcpy(field, digits + std::max<int>(0, static_cast<int>(strlen(digits)) - width), static_cast<size_t>(width));
    return;
  }
  FillField(field, width, text);
  BlankControls(field, width);
}

void TakeReader(Hwnd page) {
  CompetitorSheetState& s = CompetitorSheet();
  if (s.readerHeld) return;
  s.previousReceiver = Network().readReceiverWindow;
  Network().readReceiverWindow = page;
  s.readerHeld = true;
}

void GiveReaderBack() {
  CompetitorSheetState& s = CompetitorSheet();
  if (!s.readerHeld) return;
  Network().readReceiverWindow = s.previousReceiver;
  s.readerHeld = false;
}

void Fill(Hwnd page) {
  CompetitorSheetState& s = CompetitorSheet();
  Competitor* c = EditedRecord();
  s.pageFilled[kPageIdentity] = 7;
  if (!c) return;
  s.fillingDone = 0;
  FillClassCombo(GetDlgItem(page, kClass), c->classIndex, kNoHeader | kNoAuxiliary);
  SetDlgItemText(page, kLicence, TrimmedField(c->licence.data(), 8));
  SetDlgItemText(page, kFisCode, TrimmedField(c->fisCode.data(), 10));
  SetDlgItemText(page, kNation, TrimmedField(c->nation.data(), 6));
  SetDlgItemText(page, kName, TrimmedField(c->name.data(), 32));
  SetSheetTitleToName(page);
  SetDlgItemText(page, kClub, TrimmedField(c->club.data(), 36));
  SetDlgItemText(page, kTags, FormatTags(*c));
  CompetitorSheet().identityTagsShown = GetDlgItemText(page, kTags);
  // A competitor without a sex is shown with its class's: the record takes it on OK only.
  char gender = c->gender;
  if (static_cast<unsigned char>(gender) < 33 && c->classIndex >= 0 && c->classIndex < Event().MaxClasses())
    gender = ClassAt(c->classIndex).code[0];
  CheckRadioButton(page, kMale, kFemale, IsFemale(gender) ? kFemale : kMale);
  SetDlgItemInt(page, kYear, c->yearOfBirth);
  SetDlgItemInt(page, kBib, c->bib);
  SetDlgItemInt(page, kLeg, c->leg);
  SetDlgItemInt(page, kTeam, TeamNumber(*c));
  SetDlgItemInt(page, kTrack, StartTrack(*c) + 1);
  CheckDlgButton(page, kLateEntry, (c->flags & kFlagLateEntry) ? BST_CHECKED : BST_UNCHECKED);
  SetDrawGroup(c, page);
  CheckDlgButton(page, kUseReader, s.useReader ? BST_CHECKED : BST_UNCHECKED);
  PropSheetUnchanged(GetParent(page), page);
  s.fillingDone = 1;
}

void Apply(Hwnd page) {
  Competitor* c = EditedRecord();
  if (!c) return;
  StoreField(c->club.data(), 36, GetDlgItemText(page, kClub));
  const int cls = GetComboSelection(GetDlgItem(page, kClass));
  if (cls > 0) c->classIndex = static_cast<int16_t>(cls);
  StoreNumberOrText(c->licence.data(), 8, GetDlgItemText(page, kLicence));
  if (IsDlgButtonChecked(page, kLateEntry))
    c->flags |= kFlagLateEntry;
  else
    c->flags &= ~kFlagLateEntry;
  c->bib = static_cast<int16_t>(std::strtol(GetDlgItemText(page, kBib).c_str(), nullptr, 10));
  StoreNumberOrText(c->fisCode.data(), 10, GetDlgItemText(page, kFisCode));
  StoreField(c->name.data(), 32, GetDlgItemText(page, kName));
  StoreField(c->nation.data(), 6, GetDlgItemText(page, kNation));
  c->gender = IsDlgButtonChecked(page, kMale) ? 'M' : 'N';
  c->yearOfBirth = static_cast<int16_t>(std::strtoul(GetDlgItemText(page, kYear).c_str(), nullptr, 10));
  // A tag too long for the record keeps the tags it had, and the operator is told.
  const std::string tags = GetDlgItemText(page, kTags);
  if (tags != CompetitorSheet().identityTagsShown) {
    const std::string refused = StoreTags(*c, tags);
    if (!refused.empty()) MessageBox(page, refused, kTagTooLong, MB_OK | MB_ICONSTOP);
    else CompetitorSheet().identityTagsShown = tags;
  }
  c->teamWord = static_cast<uint16_t>((c->teamWord & ~7u) | static_cast<uint16_t>(GetDrawGroup(page)));
  const long track = std::strtol(GetDlgItemText(page, kTrack).c_str(), nullptr, 10);
  const uint32_t stored = track >= 1 && track <= 16 ? static_cast<uint32_t>(track - 1) : 0;
  c->flags = (c->flags & ~kFlagTrackMask) | (stored << 16);
}

// A number the record's 16-bit field cannot hold is refused, not wrapped (40000 would be
// stored as -25536). The page keeps the sheet and the operator sees the text refused.
bool FieldFits(Hwnd page, int id, const char* caption) {
  const std::string text = GetDlgItemText(page, id);
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value >= 0 && value <= INT16_MAX) return true;
  MessageBox(page, text, caption, MB_OK | MB_ICONSTOP);
  return false;
}

bool NumbersFit(Hwnd page) {
  // One whom a clash put under a negative bib keeps it while his other fields are edited:
  // only a bib the operator typed must be a number the field takes.
  const long bib = std::strtol(GetDlgItemText(page, kBib).c_str(), nullptr, 10);
  const bool bibAsShown = bib == CompetitorSheet().pageShown[kPageIdentity].bib;
  return (bibAsShown || FieldFits(page, kBib, "L\xe4ht\xf6numero ei kelpaa")) &&
         FieldFits(page, kYear, "Syntym\xe4vuosi ei kelpaa");
}

// A relay team's bib or class changed here takes the team's own legs along (the sheet
// renumbers them when it applies): a bib whose leg bibs would not fit is refused, and so
// is one that another team of the same team number wears (the legs would follow both).
// A leg's bib that would hand the leg to the other team of its number, or leave it
// between the two, is refused as the relay team window refuses it. The page keeps the
// sheet, nothing changed.
bool RelayBibsHold(Hwnd page) {
  const CompetitorSheetState& s = CompetitorSheet();
  const Competitor* c = EditedRecord();
  if (!c || TeamNumber(*c) == 0) return true;
  const Competitor& shown = s.pageShown[kPageIdentity];
  const int bib = static_cast<int>(std::strtol(GetDlgItemText(page, kBib).c_str(), nullptr, 10));
  const int chosen = GetComboSelection(GetDlgItem(page, kClass));
  const int cls = chosen > 0 ? chosen : c->classIndex;
  if (bib == shown.bib && cls == shown.classIndex) return true;
  auto legs = [](int k) { return k >= 0 && k < Event().MaxClasses() ? static_cast<int>(ClassAt(k).legs) : 0; };
  std::string refused;
  if (c->leg == 0 && legs(c->classIndex) > 0) {
    if (bib == c->bib && cls == c->classIndex) return true;
    if (legs(cls) > 0 && !LegBibsFit(cls, bib)) {
      refused = Utf8ToCp1252(LegBibsDoNotFitText(cls, bib));
    } else if (const int other = TeamOfSameNumberWearing(s.editedIndex, cls, bib); other >= 0) {
      refused = BibOfSameNumberText(bib, other);
    }
  } else if (c->leg != 0 && bib != c->bib && !LegStaysInTeamUnder(s.editedIndex, bib)) {
    const std::vector<int16_t> own = OwnTeamRecords(s.editedIndex);
    int teamBib = 0;
    for (int16_t i : own)
      if (CompetitorAt(i).leg == 0 && legs(CompetitorAt(i).classIndex) > 0) teamBib = CompetitorAt(i).bib;
    refused = LegLeavesTeamText(bib, teamBib, TeamNumber(*c));
  }
  if (refused.empty()) return true;
  MessageBox(page, refused, "Numerovirhe !", MB_OK | MB_ICONSTOP);
  return false;
}

void TrimName(Hwnd page) {
  char name[33];
  FillField(name, 32, GetDlgItemText(page, kName));
  const int length = TrimMiddleNames(name, 32);
  CapitalizeName(name, length);
  SetDlgItemText(page, kName, std::string(name, static_cast<size_t>(std::clamp(length, 0, 32))));
  NoteUserChange(page);
}

void OnRawRead(Hwnd page, int kind, LParam block) {
  if (!Links().rawReadText) return;
  const std::string text = Links().rawReadText(kind, block);
  if (text.empty()) return;
  SetDlgItemText(page, kTags, text);
  NoteUserChange(page);
}

}  // namespace

int GetDrawGroup(Hwnd dialog) {
  int group = 0;
  for (int g = 1; g < 4; ++g)
    if (IsDlgButtonChecked(dialog, kGroupRadios[g])) group = g;
  CompetitorSheet().lastDrawGroup = group;
  return group;
}

void SetDrawGroup(Competitor* competitor, Hwnd dialog) {
  int group = CompetitorSheet().lastDrawGroup;
  if (competitor) {
    if (DrawGroup(*competitor) > 3) competitor->teamWord = static_cast<uint16_t>((competitor->teamWord & ~7u) | 3u);
    group = DrawGroup(*competitor);
  }
  CheckRadioButton(dialog, kGroupLowest, kGroupHot, kGroupRadios[std::clamp(group, 0, 3)]);
}

LResult IdentityPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  CompetitorSheetState& s = CompetitorSheet();
  switch (message) {
    case WM_INITDIALOG:
      EditSetLimit(GetDlgItem(page, kClub), 37);
      EditSetLimit(GetDlgItem(page, kLicence), 9);
      EditSetLimit(GetDlgItem(page, kFisCode), 11);
      EditSetLimit(GetDlgItem(page, kName), 33);
      EditSetLimit(GetDlgItem(page, kTags), 36);
      return 1;
    case WM_NOTIFY: {
      const int code = NotifyHeader(lParam)->code;
      if ((code == PSN_KILLACTIVE || code == PSN_APPLY) && s.pageFilled[kPageIdentity] &&
          (!NumbersFit(page) || !RelayBibsHold(page))) {
        SetDlgMsgResult(page, code == PSN_APPLY ? PSNRET_INVALID : 1);
        return 1;
      }
      if (code == PSN_KILLACTIVE || code == PSN_RESET) GiveReaderBack();
      const bool handled = HandleCompetitorPageNotify(page, lParam, kPageIdentity, Fill, Apply, true);
      if (code == PSN_SETACTIVE && s.useReader) {
        TakeReader(page);
        CheckDlgButton(page, kUseReader, BST_CHECKED);
      }
      return handled ? 1 : 0;
    }
    case WM_DESTROY:
      GiveReaderBack();
      return 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      if (id == (kCmdRawRead & 0xFFFF) && code != EN_CHANGE && !GetDlgItem(page, id)) {
        OnRawRead(page, static_cast<int>(code), lParam);
        return 1;
      }
      if (id == kTrimName && code == BN_CLICKED) {
        TrimName(page);
        return 1;
      }
      if (id == kUseReader && code == BN_CLICKED) {
        s.useReader = IsDlgButtonChecked(page, kUseReader) != 0;
        if (s.useReader)
          TakeReader(page);
        else
          GiveReaderBack();
        return 1;
      }
      const bool edit = code == EN_CHANGE && id != kLeg && id != kTeam;
      const bool click = code == BN_CLICKED && (id == kMale || id == kFemale || id == kLateEntry ||
                                                (id >= kGroupLowest && id <= kGroupHot));
      if (edit || click || id == kClass) NoteUserChange(page);
      return 0;
    }
  }
  return 0;
}

}  // namespace tikora
