// Heat classes of sprint races: every heat of every stage is an ordinary class of its
// own. The rows of the heat lists and the grid of heat-class check boxes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/operator_message.h"
#include "core/records.h"
#include "platform/window/messages.h"

namespace tikora {

// Stages as the schemes pass them (their radio ids); another value is the fourth stage.
inline constexpr int kStageHeats = 1642;
inline constexpr int kStageSemis = 1643;
inline constexpr int kStageFinals = 1644;
inline constexpr const char* kDefaultStageLetters = "QSFX";

// The stage's letter: letters 1-3 for heats, semi-finals and finals, letter 4 (or 'X'
// when there is none) for any other stage.
char StageLetter(int stage, std::string_view letters);

// Base id (up to '_' or '-'), '_', the stage letter and the heat character: the next
// heat after the id's own ('1'..'9', then 'A', 'B' ...), or '1' when there is none or
// incrementing is off. An id longer than six becomes 'J', the id's second and third
// characters and the last three of the built id. Returns the built length.
int MakeHeatClassId(std::string* id, int stage, std::string_view letters, bool noIncrement);
// A relay heat id written over the id from its second character: stage letter, heat
// digit (not for finals), the separator (1563 '_', 1564 '-', else none) and 'V' + number
// (number below 1) or '0' + number. Returns the new length.
int MakeHeatStageSuffix(std::string* id, int stage, std::string_view letters, int number, int separatorKind);

inline constexpr int kUnderscoreSeparator = 1563;
inline constexpr int kDashSeparator = 1564;
inline constexpr int kNoSeparator = 1565;

// The heat class with the id; when there is none and `create`, a new class on the
// template, a sprint class of the stage's phase, named "<base> 3. alkuerä", "<base> 2.
// välierä", "<base> B-finaali" by the heat number (below 1: its own name and the stage
// letter; the fourth stage: the caller's `name`). `name` receives the class's name.
// The index; 0 none and not created; negative when the class could not be made.
int CreateHeatClass(std::string_view id, std::string* name, int templateClass, int stage, std::string_view letters,
                    bool create, int heatNumber, bool addLegClasses);

// The highest bib of the competition (0 with no competitors): new heat bibs follow it.
int HighestBibInEvent();

// The result of the competitor's namesake in the class (0 without one), -1 when none.
int32_t FindNamesakeResult(int competitor, int cls);
// The first row of the list whose competitor has the placing; -1 none, -2 a row without
// a competitor. `result` is 8640001 on failure.
int FindListItemByPlace(platform::Hwnd dialog, int listId, int placing, int32_t* result, int* competitor);
// Whether relay heat `heat` can take a copied team under `bib`: the bib AddRelayTeam gives
// it (RelayTeamBib) and, with `written`, `bib` itself written over that afterwards give
// leg bibs that fit (LegBibsFit). Where not, told to `notice`.
bool HeatTeamBibFits(int heat, int bib, bool written, const OperatorNotice& notice);
// Whether heat class `heat` can take record `source` under `bibs` (those below 1 are no
// bibs): no competitor of the heat wears one, nor, in a relay heat, a leg of one of its
// teams (two of one heat under one bib could not be told apart). The first worn is told
// to `notice`: "Numero N on jo sarjassa X: <wearer>.\nJoukkuetta <moved> ei siirretty."
// ("Kilpailijaa" in an individual heat).
bool HeatBibsFree(int heat, std::span<const int> bibs, int source, const OperatorNotice& notice);
// HeatBibsFree for individual `source` under `bib`; true where the copy would be refused
// as the competitor already in the heat (CopyCompetitorToClass's duplicate check), which
// stays that copy's own refusal.
bool HeatCompetitorBibFree(int heat, int bib, int source, const OperatorNotice& notice);
// The bibs relay team `source` wears in relay heat `heat` copied with its own bibs
// (CopyRelayTeamToClass copying bibs): its team record's and its legs' up to the heat's.
std::vector<int> KeptTeamBibs(int source, int heat);
// Copies the row's competitor (a relay team into a relay heat) into the heat class.
// With `bibOffset` above 0 the copy's bib is the placing + offset - 1. The new index;
// -1 bad row, -2 already there, -3 the copy failed. A relay team copied under a new bib
// has its legs renumbered to follow it. A team whose leg bibs would not fit is refused
// (or, past the copy, keeps the bib it was copied under), told to `notice`; so is a team
// whose placing's bib another record of the heat already wears (two teams of one bib),
// a team keeping its bib where a team of the heat wears it or one of its legs' bibs,
// and a competitor whose bib another of an individual heat wears (HeatBibsFree).
int MoveListItemToHeatClass(platform::Hwnd dialog, int listId, int heatClass, int row, int bibOffset, bool removeRow,
                            bool clearTags, const OperatorNotice& notice = {});
// Copies the listed competitor of the placing, keeping its bib, or with `newBib` above 0
// under that bib (a relay team's legs following it). The new index; -1 the placing is
// not listed, -2 the copy failed (a team whose leg bibs would not fit, or whose bib, or a
// leg's, another of the heat wears, a competitor whose bib another of the heat wears,
// each told to `notice`), -3 a row without a competitor.
int MovePlaceToHeatClass(platform::Hwnd dialog, int listId, int heatClass, int placing, bool removeRow,
                         const OperatorNotice& notice = {}, int newBib = 0);

// "<code> %3d. %3d " (placing, points) or "<code> %3d ---- ", the name and with `club`
// the club; `recompute` places the class first.
std::string FormatHeatPointsRow(int competitor, bool recompute, bool club);

// The start lists of the classes (ended by a value below 1), `copies` times, each copy
// ending its page. The change counter.
int PrintHeatStartLists(std::span<const int> classes, int copies);

// Boxes of the sprint classes placed by points; the first `skip` of them are counted but
// get none (a further page). The number counted; -1 when a box cannot be made.
int CreatePointsClassCheckboxes(platform::Hwnd dialog, int templateId, int perRow, int maximum, bool ticked, int skip);

// With a result: "<result> %3d. %3d " (placing, bib); otherwise in rank form
// "%03d. %3d " (placing, bib), else "%2d: %3d " (start lane + 1, bib). Then the name
// and, with `club`, "; " and the club.
std::string FormatHeatListRow(int competitor, bool rankForm, bool club);

// One auto check box per sprint class of the heat, semi-final or final phase, id
// `templateId` + class, laid out from the template control's place, size and font
// (the template is destroyed) `perRow` to a row, 2 pixels apart. A complete class or
// one without competitors is disabled. The number of classes; -1 when a box cannot be
// made or the template is missing.
int CreateHeatClassCheckboxes(platform::Hwnd dialog, int templateId, int perRow, int maximum, bool ticked);

}  // namespace tikora
