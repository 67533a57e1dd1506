// Control ids of the competitor and class sheet pages, shared by their templates and
// their page procedures; not for other directories.
#pragma once

namespace tikora::sheet_ids {

// Competitor identity page.
enum : int {
  kClub = 501, kClass, kLicence, kLateEntry, kBib, kFisCode, kName, kTrimName, kNation, kMale,
  kFemale, kYear, kTags, kGroupBox = 518, kTrack, kLeg, kTeam, kUseReader,
  // The draw-group radios, the same in the registration dialogs.
  kGroupLowest = 640, kGroup2, kGroup3, kGroupHot,
};

// Competitor result page.
enum : int {
  kStart = 701, kPenalty, kFinish, kResult, kFromResult, kNetTime, kRank, kFisPoints, kPoints,
  kLaps, kHasComment,
  kDsq = 720, kDns, kDoctor, kDnf, kCsp, kLapped, kRal, kOutside, kOwnStart, kMassStart,
  kRankGiven,
  kReturnStart = 740, kReturnFinish, kCompute, kComment,
};

// Competitor split and lap pages; their lists are the point list (3078) of the fillers.
enum : int {
  kSplitPassing = 801, kSplitMisses, kSplitMissesSpin, kSplitChange, kSplitDelete, kSplitSort, kSplitReturn,
  kLapPassing = 811, kLapNumber, kLapSpin, kLapMax, kLapFastest, kLapSlowest, kLapChange, kLapAdd, kLapDelete,
  kLapSort,
};

// Competitor control and extras pages.
enum : int {
  kPunchControl = 831, kPunchTime, kPunchTags, kPunchAccepted, kPunchChange, kPunchAdd, kPunchDelete, kPunchPrint,
  kExtraPlace1 = 851, kExtraPlace2, kExtraEstimate11, kExtraEstimate12, kExtraEstimate21, kExtraEstimate22,
  kExtraShooting1, kExtraShooting2, kExtraTimePoints, kExtraCorrect11, kExtraCorrect12, kExtraCorrect21,
  kExtraCorrect22, kExtraEstPoints1, kExtraEstPoints2, kExtraEstSum, kExtraShootPoints, kExtraSkiTime,
  kExtraTotal, kExtraAuxGroup,
  kExtraAuxBoxes = 3200,
};

// Class name page (the numbered ids are the class sheet's own).
enum : int {
  kOrderNumber = 1220, kCodeLabel, kCode, kClassName, kDistance, kTechnique, kStartPlace,
  kMakeName, kMoveClass, kQualification, kHeat, kSemiFinal, kFinal, kSeconds, kTenths,
  kHundredths,
  kFitness = 1214, kTimePlaces = 1215, kOneOnly = 1413, kDrawn = 1213,
  kAuxiliary = 1500, kTeamResult = 1501, kSprint = 1502, kInPoints = 1503, kOwnPrecision = 1504,
};

// Class start-time page.
enum : int {
  kFirstStart = 3045, kFirstBib = 1141, kPreviousStart = 1139, kPreviousBib = 1140,
  kLastStart = 3047, kLastBib = 3063, kAthletes = 3048, kReserve = 3064, kInterval = 3043,
  kParallel = 3044, kWholeSeconds = 1284, kChain = 162, kMakeDefaults = 1453,
};

// Class fee page.
enum : int {
  kFeeHasComment = 2601, kFee, kLateFee, kFeeSum, kLateFeeSum, kFeeTotal, kEditComment, kMakeFeeDefaults,
};

// Class relay page.
enum : int {
  kLegCount = 2611, kIndividual = 3082, kRelay = 3081, kLegFirst = 1210, kLegLast = 1211, kSameBib = 1212,
  kPairSize = 1197, kLegClasses = 1436,
};

// Class split page; the list is the point list that the fillers of results fill.
enum : int {
  kPointList = 3078, kSplitDistance = 2621, kChannel, kFetchActual, kNewSplit, kChangeLimits, kDeleteSplit,
  kCopySplits, kComputeFromFinish, kFastest = 1161, kSlowest = 1165, kLapCount = 3079, kLapLower = 1164,
  kLapUpper = 1167,
};

// Class shooting page.
enum : int {
  kShootDistance = 3075, kPenaltyPerMiss = 1111, kAddShooting = 2631, kDeleteShooting, kCopyShooting,
};

// Class moose-skiing page.
enum : int {
  kMooseNormalRadio = 2641, kMooseDoubleRadio, kMooseWalkRadio, kMooseNoneRadio, kBasePoints = 1373, kBestTime = 1197,
  kRounded = 1388, kIsBest = 1413, kEstimate11 = 1386, kEstimate12 = 1387, kEstimate21 = 1389,
  kEstimate22 = 1390,
};

// Class course page.
enum : int { kCourseCombo = 1311, kChangeCourse = 2651 };

}  // namespace tikora::sheet_ids
