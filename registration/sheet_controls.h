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

}  // namespace tikora::sheet_ids
