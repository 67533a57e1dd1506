/*
 * Hands a menu command of the main window to the dialog or file operation that serves it. The
 * competitor sheet is asked first, and only what it declines reaches the switch. Dialog openers
 * mostly pass their own result back, while the licence and tag file commands answer 0 whatever
 * came of them.
 */
#include "registration/menu_commands.h"

#include "registration/aux_class_dialog.h"
#include "registration/checks_dialog.h"
#include "registration/class_maintenance.h"
#include "registration/clipboard_registration.h"
#include "registration/club_envelope_dialog.h"
#include "registration/competitor_sheet.h"
#include "registration/email_registration.h"
#include "registration/licence_registration.h"
#include "registration/licence_update.h"
#include "registration/mass_registration.h"
#include "registration/registration_status.h"
#include "registration/relay_team_data_dialog.h"
#include "registration/relay_teams_dialog.h"

namespace tikora {

platform::LResult RegistrationCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                      platform::LParam lParam) {
  (void)wParam;
  // A true answer means the command is done, so it must not run a second time through the switch.
  if (CompetitorSheetCommand(window, commandId, lParam)) return 0;
  switch (commandId) {
    case kCmdRegistration: RegisterFromLicenceDb(window); return 0;
    case kCmdAuxClasses: ManageAuxClasses(window); return 0;
    // The class last worked on becomes the main window's current class.
    case kCmdClassMaintenance: return OpenClassMaintenance(window, static_cast<int>(lParam));
    case kCmdRelayTeams: return OpenRelayTeams(window);
    case kCmdRelayTeamData: return OpenRelayTeamData(window);
    case kCmdRegistrationStatus: return OpenRegistrationStatus(window);
    case kCmdChecks: return OpenChecks(window);
    case kCmdMassRegistration: return OpenMassRegistration(window);
    case kCmdEmailRegistration: return OpenEmailRegistration(window);
    case kCmdClipboardRegistration: return OpenClipboardRegistration(window);
    case kCmdClubEnvelopes: return OpenClubEnvelopeLists(window);
    case kCmdCollectLicenceHolders: CollectLicenceHolders(); return 0;
    // Merges the change file that kCmdCollectLicenceHolders writes, so that command has to come
    // first. The line count or -1 is dropped here.
    case kCmdUpdateLicenceDb: UpdateLicenceDb(); return 0;
    case kCmdCollectIdentifiers: CollectIdentifiers(window); return 0;
    default: return platform::kCommandNotServed;
  }
}

}  // namespace tikora
