// Control ids of the registration and auxiliary-class dialogs, shared by their templates
// and procedures; not for other directories.
#pragma once

namespace tikora::registration_ids {

// LISENSSIT.
enum : int {
  kLookUp = 1, kLicenceEdit = 502, kBibEdit = 503, kRegister = 504, kFisEdit = 505, kYearEdit = 506,
  kClubEdit = 507, kNameEdit = 508, kNationEdit = 509, kTrim = 510, kFemaleRadio = 511, kMaleRadio = 512,
  kResultList = 513, kSearchEdit = 514, kSearchButton = 515, kNameSearch = 531, kCurrentClass = 532,
  kCurrentName = 534, kCurrentBib = 535, kEdit = 170, kDelete = 179, kClassCombo = 201, kDone = 223,
  kLastWordFirst = 1098, kNameFirst = 1099, kShortestEdit = 1108, kTotalEdit = 1170, kTagEdit = 1197,
  kCurrentTags = 1198, kClassList = 1268, kKeepBib = 1413, kAuxBoxBase = 3200,
};

// SARJAEXTRA.
enum : int {
  kAuxClassCombo = 201, kAuxAuxCombo = 202, kAuxClassList = 1268, kAuxMemberList = 1269,
  kAuxClassCount = 3048, kAuxMemberCount = 3049, kAuxApply = 1301, kAuxEdit = 170, kAuxDone = 223,
  kAuxBoxes = 3200,
};

}  // namespace tikora::registration_ids
