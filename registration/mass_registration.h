// MASSAILMO ("Massailmoittautumiset"): many competitors of one class entered quickly, a
// name and a club each, the bib proposing itself and a tag read at a reader landing in
// the tag field. Also the team and club member rows of the team competitions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/dialog.h"

namespace tikora {

inline constexpr int kCmdMassRegistration = 40022;

// Ids of MASSAILMO.
enum : int {
  kMassClass = 201,
  kMassBib = 606,
  kMassName = 607,
  kMassClub = 507,
  kMassTags = 1197,
  kMassTidyName = 1407,
  kMassAuxBoxes = 3200,
  kMassList = 119,
  kMassAdd = 1127,
  kMassNewClass = 3076,
  kMassEdit = 170,
  kMassDelete = 179,
  kMassDone = 223,
  kMassListClass = 237,  // internal: list the class in the high word
};

int OpenMassRegistration(platform::Hwnd owner);
platform::LResult MassRegistrationDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam);
const platform::DialogTemplate& MassRegistrationTemplate();

}  // namespace tikora
