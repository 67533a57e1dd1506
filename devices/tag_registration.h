// The registration dialog TAGI_ILMO ("Ilmoittautuminen tunnisteilla"): a read tag is
// looked up in the tag file and the licence database, and the athlete is entered into
// the competition carrying the tag.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kTagRegIdentifier = 1197;
inline constexpr int kTagRegFind = 1128;
inline constexpr int kTagRegAdd = 1127;
inline constexpr int kTagRegAutoAdd = 1494;
inline constexpr int kTagRegLicence = 605;
inline constexpr int kTagRegBib = 606;
inline constexpr int kTagRegName = 607;
inline constexpr int kTagRegClub = 507;
inline constexpr int kTagRegCompetitors = 119;
inline constexpr int kTagRegClassCombo = 1130;
inline constexpr int kTagRegEdit = 170;
inline constexpr int kTagRegDelete = 179;
inline constexpr int kTagRegTagFile = 174;
inline constexpr int kTagRegNewClass = 3076;
inline constexpr int kTagRegDone = 223;
inline constexpr int kTagRegAuxBoxes = 3200;  // + the auxiliary class's index

const platform::DialogTemplate& TagRegistrationTemplate();
platform::LResult TagRegistrationDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                         platform::LParam lParam);

// Command 40151: the dialog, modal.
platform::LResult OpenTagRegistration(platform::Hwnd mainWindow);

}  // namespace tikora
