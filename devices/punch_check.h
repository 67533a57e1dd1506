// The punch check EMITPURKU (40033): one card's punches, found by the card or by the
// competitor's bib, checked against the courses and accepted as the competitor's
// control splits; a card's punches also make a new course.
#pragma once

#include <string>

#include "devices/emit_file.h"

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kPunchCourseList = 3078;
inline constexpr int kPunchCourseName = 3079;
inline constexpr int kPunchCompetitorCourse = 3077;
inline constexpr int kPunchList = 1178;
inline constexpr int kPunchControls = 1181;
inline constexpr int kPunchCardCombo = 1210;
inline constexpr int kPunchBib = 1209;
inline constexpr int kPunchName = 1197;
inline constexpr int kPunchFindCard = 1185;
inline constexpr int kPunchFindBib = 1184;
inline constexpr int kPunchCheck = 1183;
inline constexpr int kPunchAccept = 1211;
inline constexpr int kPunchCopyCourse = 1119;
inline constexpr int kPunchDone = 1120;
inline constexpr int kPunchEdit = 3076;
inline constexpr int kPunchOrdinal = 1177;
inline constexpr int kPunchChange = 1142;
inline constexpr int kPunchDelete = 1144;
inline constexpr int kPunchConfirm = 1312;
inline constexpr int kPunchRelayLegs = 1212;
inline constexpr int kPunchRelayTeam = 1413;

const platform::DialogTemplate& PunchCheckTemplate();
platform::LResult OpenPunchCheck(platform::Hwnd owner);

// The stored cards as rows "%d" of a combo box (item data the card number), the first
// selected; shared by the e-card dialogs. The number of rows.
int FillCardCombo(platform::Hwnd combo);
// Whether a new course `id` may be made from `card`: a card chosen, an id of two
// characters not yet in `courses`; each refusal is told in a box over `dialog`.
bool MayMakeCourseFromCard(platform::Hwnd dialog, const EmitCard* card, const std::string& id, platform::Hwnd courses);

}  // namespace tikora
