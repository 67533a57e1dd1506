/*
 * Fills the lists of heats and qualifiers, reads the numbers typed for a move, copies competitors
 * into heat classes and hands out start lanes. Every row filled here carries the competitor's
 * table index as item data, and later steps go by that index, not by the row's text. Code that
 * copies, edits or deletes competitors then calls Sarjatarkistus, so that the classes are
 * recounted. Nothing is kept between calls: the state lies in the competitor and class tables and
 * the dialog's controls.
 */
#include "starts/heat_dialogs.h"

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/capture.h"
#include "services/class_selection.h"
#include "services/operator_boxes.h"
#include "services/app_state.h"
#include "services/window_placement.h"
#include "network/event_output.h"
#include "network/xml_transfer.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "services/delete_asked.h"
#include "registration/competitor_copy.h"
#include "registration/competitor_sheet.h"
#include "results/placings.h"
#include "starts/class_caption.h"
#include "starts/heat_classes.h"
#include "starts/sprint_overall.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace tikora {

using namespace platform;

// The list is emptied before the class is tested, so a class out of range leaves no rows of an
// earlier heat. In a sorted list a new row need not come last, so the item data goes to the
// position ListBoxAddString returns.
void FillHeatList(Hwnd dialog, int listId, int cls) {
  const Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  if (cls < 1 || cls > Event().ClassCount()) return;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) ListBoxSetItemData(list, ListBoxAddString(list, FormatHeatListRow(i, false, false)), i);
}

int HeatClassInField(Hwnd dialog, int id) {
  const int cls = CheckClassCode(0, GetDlgItemText(dialog, id));
  return cls > 0 ? cls : 0;
}

// With incrementing off the built id ends in heat '1', and that character is then replaced. With
// the default letters, "H21" in the heats stage for heat '3' becomes "H21_Q1", then "H21_Q3". A
// shortened id ends in the heat character too.
std::string StageHeatId(std::string_view classCode, int stage, std::string_view letters, char heat) {
  std::string id(classCode);
  MakeHeatClassId(&id, stage, letters, true);
  if (!id.empty()) id.back() = heat;
  return id;
}

void ShowNextBibField(Hwnd dialog, int keepBibsId, int nextBibId, int labelId) {
  const bool keep = IsDlgButtonChecked(dialog, keepBibsId) == BST_CHECKED;
  ShowDlgItem(dialog, nextBibId, !keep);
  ShowDlgItem(dialog, labelId, !keep);
}

LResult HeatListKey(Hwnd dialog, WParam wParam, LParam lParam, const std::function<void(HeatListChange)>& refresh) {
  constexpr LResult kOwnHandling = -1, kHandled = -2;
  const Hwnd list = static_cast<Hwnd>(lParam);
  const int count = ListBoxGetCount(list);
  // The caret comes as 16 bits; the signed cast keeps 0xFFFF as -1. Up and Down then both land on
  // row 0, while Del and F5 do nothing.
  const int caret = static_cast<int16_t>(HighWord(wParam));
  const uint32_t key = LowWord(wParam);
  if (key == VK_UP || key == VK_DOWN) {
    if (count > 0) {
      const int row = key == VK_UP ? std::max(caret - 1, 0) : std::min(caret + 1, count - 1);
      ListBoxSetSel(list, true, row);
    }
    return kHandled;
  }
  if (key != VK_DELETE && key != VK_F5) return kOwnHandling;
  if (caret < 0 || caret >= count) return kHandled;
  const int competitor = static_cast<int>(ListBoxGetItemData(list, caret));
  if (competitor < 0 || competitor >= Event().CompetitorCount()) return kHandled;
  if (key == VK_DELETE) {
    if (!ListBoxGetSel(list, caret)) {
      ListBoxSetSel(list, true, caret);
      return kHandled;
    }
    // Nothing to refresh when the operator said No or the delete was refused. The one
    // asked about is followed through blocks received while the question is open.
    if (DeleteCompetitorAsked(dialog, competitor) < 0) return kHandled;
  } else {
    EditCompetitor(dialog, competitor);
  }
  // Recounted first, so that `refresh` already sees the classes as changed.
  Sarjatarkistus();
  if (refresh) refresh(key == VK_DELETE ? HeatListChange::kDeleted : HeatListChange::kEdited);
  return kHandled;
}

void CloseHeatDialog(Hwnd dialog) {
  Sarjatarkistus();
  EndDialog(dialog, 0);
}

// Each row's place and time are read before any lane is set. Lanes run from 0 in ascending order:
// places 2, 1 and none (-1) put the one without a place on lane 0, place 1 on lane 1 and place 2
// on lane 2.
void RecomputeStageLanes(Hwnd dialog, int listId, int stageClass, std::span<const int> earlierClasses,
                         int qualification) {
  struct Entry {
    int32_t time;
    int place;
    int competitor;
  };
  std::vector<Entry> entries;
  // The list as the class now is: a move into the class need not have refilled it.
  FillHeatList(dialog, listId, stageClass);
  const Hwnd list = GetDlgItem(dialog, listId);
  for (int row = 0; row < ListBoxGetCount(list); ++row) {
    const int i = static_cast<int>(ListBoxGetItemData(list, row));
    if (i < 0 || i >= Event().CompetitorCount()) continue;
    const std::string_view name(CompetitorAt(i).name.data(), 32);
    int place = -1;
    // The first class holding the name decides, so the order of `earlierClasses` matters; values
    // below 1 are passed over.
    for (int cls : earlierClasses) {
      if (cls < 1) continue;
      const int same = FindClassMemberByName(name, cls);
      if (same >= 0) {
        place = CompetitorAt(same).rank;
        break;
      }
    }
    entries.push_back({FindNamesakeResult(i, qualification), place, i});
  }
  // Equal places, as the winners of two heats have, are parted by the lower time; a full tie keeps
  // the list's order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.place != b.place) return a.place < b.place;
    return a.time < b.time;
  });
  for (size_t k = 0; k < entries.size(); ++k) {
    SetStartLane(CompetitorAt(entries[k].competitor), static_cast<int>(k));
  }
  // Rows without a result begin with lane + 1, so their texts are out of date until refilled.
  FillHeatList(dialog, listId, stageClass);
}

// A placing that is not found gives a negative row and is left out, so fewer entries than lists
// times places may come back. Equal results keep the order of `listIds`, then of `places`. The
// rows are positions in the lists as they stand: removing one shifts those below it.
std::vector<LuckyLoser> CollectLuckyLosers(Hwnd dialog, std::span<const int> listIds, std::span<const int> places) {
  std::vector<LuckyLoser> entries;
  for (int listId : listIds) {
    for (int place : places) {
      int32_t result = 0;
      int competitor = -1;
      const int row = FindListItemByPlace(dialog, listId, place, &result, &competitor);
      if (row >= 0) entries.push_back({result, listId, row});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const LuckyLoser& a, const LuckyLoser& b) { return a.result < b.result; });
  return entries;
}

// The typed text is cut to 40 characters to leave room for the range. Copies typed as 120 give:
// Kopiot: "120" ei kelpaa, anna luku 1 - 99.
std::optional<int> ReadNumberField(Hwnd dialog, int id, int low, int high, const char* what) {
  bool ok = false;
  const int value = GetDlgItemInt(dialog, id, &ok, true);
  if (ok && value >= low && value <= high) return value;
  char text[160];
  std::snprintf(text, sizeof text, "%s: \"%s\" ei kelpaa, anna luku %d - %d", what,
                GetDlgItemText(dialog, id).substr(0, 40).c_str(), low, high);
  MessageBox(dialog, text, "Virhe", MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, id));
  return std::nullopt;
}

// Copies printed at most; more is a typing error, not a wish.
constexpr int kMaxCopies = 99;

std::optional<int> ReadCopiesField(Hwnd dialog, int id) { return ReadNumberField(dialog, id, 1, kMaxCopies, "Kopiot"); }

std::optional<int> ReadGoingOn(Hwnd dialog, int id) {
  return ReadNumberField(dialog, id, 1, kMaxSprintRows, "Jatkajien m\xe4\xe4r\xe4");
}

std::optional<RankMoveFields> ReadRankMoveFields(Hwnd dialog, int goingOnId, int keepBibsId, int nextBibId) {
  const std::optional<int> goingOn = ReadGoingOn(dialog, goingOnId);
  if (!goingOn) return std::nullopt;
  const std::optional<int> offset = HeatBibOffset(dialog, keepBibsId, nextBibId);
  if (!offset) return std::nullopt;
  return RankMoveFields{*goingOn, *offset};
}

// A typed bib is at least 1, which leaves 0 free to mean kept bibs. MoveListItemToHeatClass adds
// the placing less one: next bib 101 gives placing 3 bib 103.
std::optional<int> HeatBibOffset(Hwnd dialog, int keepBibsId, int nextBibId) {
  if (IsDlgButtonChecked(dialog, keepBibsId) == BST_CHECKED) return 0;
  return ReadNumberField(dialog, nextBibId, 1, kHighestBib, "Seuraava l\xe4ht\xf6numero");
}

// The status starts as no shared placings and is overwritten at each repeat, so the last one
// stands. Ranks 1, 2, 2, 4 with three going on list 1, 2, 2 and report placing 2. `count` must
// cover competitor indices only, since the loop looks for no end mark.
void FillQualifierList(Hwnd dialog, int listId, int statusId, std::span<const uint16_t> order, int count, int goingOn) {
  const Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  SetDlgItemText(dialog, statusId, "Ei samoja sijoituksia");
  std::set<int> seen;
  int listed = 0;
  for (int p = 0; p < count && p < static_cast<int>(order.size()) && listed < goingOn; ++p) {
    const int i = order[static_cast<size_t>(p)];
    if (!HasResult(i)) continue;
    if (!seen.insert(CompetitorAt(i).rank).second) {
      char text[64];
      std::snprintf(text, sizeof text, "Sijoitus %d useaan kertaan", CompetitorAt(i).rank);
      SetDlgItemText(dialog, statusId, text);
    }
    ListBoxSetItemData(list, ListBoxAddString(list, FormatHeatListRow(i, false, false)), i);
    ++listed;
  }
}

void MoveSelectedToHeat(Hwnd dialog, int fromListId, int heat, int heatListId, int bibOffset, bool removeRows,
                        bool clearTags) {
  constexpr size_t kMaxSelected = 30;
  constexpr int kHandLanes = 8;
  std::vector<int> rows = ListBoxGetSelItems(GetDlgItem(dialog, fromListId));
  if (rows.size() > kMaxSelected) rows.resize(kMaxSelected);
  // From the bottom up, so the rows still to move keep their places.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int copy = MoveListItemToHeatClass(dialog, fromListId, heat, *it, bibOffset, removeRows, clearTags, NoticeBox(dialog));
    // The count already includes the copy: the third member gets lane 3, the eighth 8 % 8 = 0. A
    // refused copy is negative and gets no lane; the remaining rows still go on.
    if (copy >= 0) SetStartLane(CompetitorAt(copy), CountClassMembers(heat) % kHandLanes);
  }
  Sarjatarkistus();
  FillHeatList(dialog, heatListId, heat);
}

bool EditOnlySelected(Hwnd dialog, int listId) {
  const Hwnd list = GetDlgItem(dialog, listId);
  const std::vector<int> rows = ListBoxGetSelItems(list);
  if (rows.size() != 1) return false;
  EditCompetitor(dialog, static_cast<int>(ListBoxGetItemData(list, rows[0])));
  Sarjatarkistus();
  return true;
}

void OpenFisStage(Hwnd dialog, const FisStageControls& ids, bool keepBibs, int comboFilter,
                  const std::function<void(int)>& choose) {
  if (Hwnd main = AppState().mainWindow) CenterWindowOver(dialog, main);
  // Set before ShowNextBibField, which reads this box.
  CheckDlgButton(dialog, ids.keepBibs, keepBibs ? BST_CHECKED : BST_UNCHECKED);
  ShowNextBibField(dialog, ids.keepBibs, ids.nextBib, ids.nextBibLabel);
  SetDlgItemInt(dialog, ids.copies, ProfileGetInt("Tulostus", "kopiot", 1, WorkFilePath("Tikora.ini")));
  const Hwnd combo = GetDlgItem(dialog, ids.classCombo);
  if (FillClassCombo(combo, std::max<int>(ListSummary().lastListedClass, 1), comboFilter) > 0)
    choose(GetComboSelection(combo));
}

void ChooseFisStageClass(Hwnd dialog, const FisStageControls& ids, int cls) {
  // One entry more than there are competitors, so an end mark remains even when all are in the
  // class. The order itself is dropped; the call is made for the placings.
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  CollectClassOrder(cls, order, kPlaceByTime, kOrderPlacing);
  SetClassCaption(dialog, cls, "Sprintti");
  SelectClassInCombo(GetDlgItem(dialog, ids.classCombo), cls);
  SetDlgItemInt(dialog, ids.nextBib, 1);
}

bool StartMoveFromHeat(Hwnd dialog, int statusId, int heatClass) {
  // Class 0 is tested first, so the class table is not asked for it.
  if (!heatClass || !(ClassAt(heatClass).flags[0] & kClassComplete)) {
    MessageBox(dialog, "Nyt taitaa olla vahinkoklikkaus", "T\xe4m\xe4 er\xe4 ei ole valmis", MB_OK | MB_ICONEXCLAMATION);
    SetDlgItemText(dialog, statusId, "Saata er\xe4 ensin valmiiksi.");
    return false;
  }
  SetDlgItemText(dialog, statusId, "Siirto alkaa");
  return true;
}

void EndMoveFromHeat(Hwnd dialog, int statusId, int errors) {
  if (errors == 0) {
    SetDlgItemText(dialog, statusId, "Siirrot OK");
  } else {
    char message[64];
    std::snprintf(message, sizeof message, "Siirroissa havaittiin %d virhett\xe4", errors);
    SetDlgItemText(dialog, statusId, message);
  }
  Sarjatarkistus();
}

// Counted from the competitor table itself, so MoveSelectedToHeat gets the right number straight
// after a copy, before the recount.
int CountClassMembers(int cls) {
  int n = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) n += CompetitorAt(i).classIndex == cls;
  return n;
}

}  // namespace tikora
