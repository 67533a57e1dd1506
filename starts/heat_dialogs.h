// What the heat-scheme dialogs of the FIS and three-round sprints share: the heat lists
// and their keys, the qualifier list, moves by hand, lanes and lucky losers, the bib
// option, the opening of the later FIS stages and the closing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

// A heat list: several rows selectable, sorted by text, keys reported to the dialog.
inline constexpr uint32_t kHeatListStyle = platform::LBS_NOTIFY | platform::LBS_SORT | platform::LBS_EXTENDEDSEL |
                                           platform::LBS_WANTKEYBOARDINPUT | platform::WS_VSCROLL |
                                           platform::WS_BORDER;

// What a key in a heat list did, for the dialog's own refresh.
enum class HeatListChange { kDeleted, kEdited };
// A key pressed in a heat list (WM_VKEYTOITEM). Up and Down select the row above or
// below the caret and move the caret there; Del deletes the caret row's competitor when
// that row is selected (asking first) and only selects it otherwise; F5 opens it in the
// competitor sheet. After a deletion or F5 the classes are recounted and `refresh` runs.
// The answer for the list: -2 handled, -1 its own handling.
platform::LResult HeatListKey(platform::Hwnd dialog, platform::WParam wParam, platform::LParam lParam,
                              const std::function<void(HeatListChange)>& refresh);

// The class's competitors in table order as heat rows (result, place and bib, or lane
// and bib, then the name), the competitor as item data.
void FillHeatList(platform::Hwnd dialog, int listId, int cls);

// The class whose code is typed in field `id` (0 none).
int HeatClassInField(platform::Hwnd dialog, int id);

// The id of heat `heat` (a character) of a stage for the class code: "<code>_<letter><heat>".
std::string StageHeatId(std::string_view classCode, int stage, std::string_view letters, char heat);

// "Entiset numerot säilyvät": the next-bib field and its label hidden while it is checked.
void ShowNextBibField(platform::Hwnd dialog, int keepBibsId, int nextBibId, int labelId);

// The classes recounted and the dialog ended.
void CloseHeatDialog(platform::Hwnd dialog);

// The whole number typed in field `id` when it lies in low..high. A slip (no number,
// anything beside it, out of range) is told with the field's name `what` and its range,
// the field takes the focus and nothing comes back, so the caller changes nothing.
std::optional<int> ReadNumberField(platform::Hwnd dialog, int id, int low, int high, const char* what);
// The print copies typed in field `id`, as ReadNumberField reads them.
std::optional<int> ReadCopiesField(platform::Hwnd dialog, int id);
// "Jatkoon": how many qualifiers go on, 1..kMaxSprintRows.
std::optional<int> ReadGoingOn(platform::Hwnd dialog, int id);
// The bib offset of a move: 0 (bibs kept) while `keepBibsId` is checked, else the next
// bib typed, a bib that can name a competitor; nothing after a slip (told).
std::optional<int> HeatBibOffset(platform::Hwnd dialog, int keepBibsId, int nextBibId);
// Both fields a move by rank lists reads, going-on count first; nothing after a slip.
struct RankMoveFields {
  int goingOn;
  int bibOffset;
};
std::optional<RankMoveFields> ReadRankMoveFields(platform::Hwnd dialog, int goingOnId, int keepBibsId, int nextBibId);

// The qualifier list: the collected order (`order`, `count` entries) walked from the
// top, those without a result skipped, until `goingOn` rows; each row the heat row of
// the competitor. The status line tells a placing met twice.
void FillQualifierList(platform::Hwnd dialog, int listId, int statusId, std::span<const uint16_t> order, int count,
                       int goingOn);

// A move by hand: up to 30 selected rows of `fromListId`, last selected first, copied
// into the heat class (with `removeRows`, out of the list), each on the lane of the
// heat's count after it modulo 8; then the classes recounted and the heat list refilled.
void MoveSelectedToHeat(platform::Hwnd dialog, int fromListId, int heat, int heatListId, int bibOffset,
                        bool removeRows, bool clearTags);

// A double-click in a qualifier list: the only selected competitor opened in the
// competitor sheet, then the classes recounted. False when not exactly one row is
// selected (nothing opened).
bool EditOnlySelected(platform::Hwnd dialog, int listId);

// The controls the FIS semi-final and final dialogs open alike.
struct FisStageControls {
  int classCombo, keepBibs, nextBib, nextBibLabel, copies;
};
// Their opening: centred over the main window; "Entiset numerot säilyvät" from the
// flag remembered for the dialog; the copies from the settings; the qualification
// classes in the combo with the main window's current one chosen through `choose`.
void OpenFisStage(platform::Hwnd dialog, const FisStageControls& ids, bool keepBibs, int comboFilter,
                  const std::function<void(int)>& choose);
// A qualification class chosen in either: its placings by time computed, the class in
// the caption ("Sprintti") and the combo, the next bib back to 1.
void ChooseFisStageClass(platform::Hwnd dialog, const FisStageControls& ids, int cls);

// A move out of a heat starts only from a completed heat (`heatClass`, 0 none): else the
// operator is told, the status (`statusId`) asks for the heat first and false comes
// back; else the status says the move begins.
bool StartMoveFromHeat(platform::Hwnd dialog, int statusId, int heatClass);
// The end of such a move: the status tells the errors counted ("Siirrot OK" without any)
// and the classes are recounted.
void EndMoveFromHeat(platform::Hwnd dialog, int statusId, int errors);

// The number of competitors in the class.
int CountClassMembers(int cls);

// Lanes of a later stage: its competitors sorted by their place in the stage before (the
// namesake's placing in the first of `earlierClasses` that has one; -1 none), then by
// qualification time (the namesake's result in `qualification`; -1 none); lane k for
// the k-th. The list is refilled.
void RecomputeStageLanes(platform::Hwnd dialog, int listId, int stageClass, std::span<const int> earlierClasses,
                         int qualification);

// A place's row of a heat list as a lucky-loser candidate.
struct LuckyLoser {
  int32_t result;
  int listId;
  int row;
};
// Places `places` of each list, those that are there, sorted by result (fastest first).
std::vector<LuckyLoser> CollectLuckyLosers(platform::Hwnd dialog, std::span<const int> listIds,
                                           std::span<const int> places);

}  // namespace tikora
