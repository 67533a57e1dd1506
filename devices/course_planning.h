// Course planning EMITIT (40075): the courses of section "RADAT" with their controls and
// accepted codes, the finish codes ([Maali] "EMIT") and how card times are taken
// ([EMIT] "Aikamuoto"), and which class runs which course.
#pragma once

#include <string>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kPlanCourseList = 3078;
inline constexpr int kPlanControlList = 3079;
inline constexpr int kPlanCourseId = 3076;
inline constexpr int kPlanCodes = 3075;
inline constexpr int kPlanNewCodes = 3077;
inline constexpr int kPlanFinishCodes = 3080;
inline constexpr int kPlanOrdinal = 1177;
inline constexpr int kPlanNewOrdinal = 1178;
inline constexpr int kPlanClassList = 1309;
inline constexpr int kPlanClassCombo = 201;
inline constexpr int kPlanSave = 1119;
inline constexpr int kPlanArchive = 1121;
inline constexpr int kPlanChange = 1142;
inline constexpr int kPlanAdd = 1146;
inline constexpr int kPlanDelete = 1147;
inline constexpr int kPlanRenumber = 1145;
inline constexpr int kPlanNewCourse = 1143;
inline constexpr int kPlanDropCourse = 1144;
inline constexpr int kPlanLink = 1310;
inline constexpr int kPlanRealStart = 1413;
inline constexpr int kPlanDone = 1120;
inline constexpr int kPlanCardCombo = 1303;  // "Mallileimaukset": the stored cards
inline constexpr int kPlanCourseFromCard = 1304;
inline constexpr int kPlanFetchCards = 1305;

const platform::DialogTemplate& CoursePlanningTemplate();
platform::LResult OpenCoursePlanning(platform::Hwnd owner);

// Up to 24 codes of 0..255 from a text (separators "( ),;:.-/"), rewritten as "%d;%d...".
// The number of codes, 0 when none is valid.
int NormaliseControlCodes(std::string* text);

}  // namespace tikora
