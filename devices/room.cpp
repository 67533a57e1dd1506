/*
 * Plugs the device modules into the program's shared hook tables and settings loader.
 * InstallDevicesRoom stores functions rather than calling them; they run later, when a result is
 * computed, a split is passed, a competition is cleared or a settings stage is loaded. Results and
 * splits both end up in the scoreboard ring, told apart by their distance. LoadTagSettings is the
 * loader written here and fills EmitOptions() from the ini file.
 */
#include "devices/room.h"

#include "core/service_hooks.h"
#include "devices/dialog_templates.h"
#include "devices/emit_file.h"
#include "devices/emit_options.h"
#include "devices/external_devices.h"
#include "devices/net_devices.h"
#include "devices/output_slots.h"
#include "devices/port_settings.h"
#include "devices/raw_reads.h"
#include "devices/reader_points.h"
#include "devices/scoreboard_ring.h"
#include "network/network_sheet.h"
#include "network/output_ports.h"
#include "platform/ini.h"
#include "platform/window/dialog.h"
#include "registration/competitor_sheet.h"
#include "services/settings.h"
#include "services/time_assign.h"

namespace tikora {
namespace {

// The tag options of [EMIT] and the readers' split points.
void LoadTagSettings() {
  auto value = [](const char* key, int fallback) { return platform::ProfileGetInt("EMIT", key, fallback, IniPath()); };
  uint8_t options = 0;
  if (value("ECBFILTERON", 0)) options |= 0x01;
  // The lowest bit alone counts here: 1 gives 0x80 but 2 gives 0, while for the neighbouring keys
  // any nonzero value sets the bit.
  options |= static_cast<uint8_t>((value("ECBTRY", 0) & 1) << 7);
  if (value("ECBSHOW", 0)) options |= kEmitShowOnly;
  if (value("ECBNOTIME", 0)) options |= 0x02;
  if (value("ECBALIVE", 0)) options |= 0x10;
  if (value("ECBTEAMUSE", 0)) options |= kEmitTeamTags;
  EmitOptions().options = options;
  EmitOptions().nextLeg = static_cast<uint8_t>(value("ECBNEXTLEG", 3));
  LoadReaderPoints("ecbcode");
}

}  // namespace

void InstallDevicesRoom() {
  platform::RegisterDialogTemplates(DevicesDialogTemplates);

  AddCompanionFile(".EMT", 2, ReadEmitFile, WriteEmitFile);
  // No scoreboard line or card read for the last competition goes on with the next.
  AddCompetitionClearing([] {
    ResetScoreboardRing();
    EmitCards().Reset();
  });

  ServiceHooks& s = InstalledServices();
  // Distance 0 marks a finish: FormatArrivalRow takes values below 0.1 as one, so a split must
  // carry its real distance.
  s.resultComputed = [](int competitor) { PushScoreboardEvent(static_cast<uint16_t>(competitor), 0.0f); };
  // 0 means that team tags are off. The options are read at each call, so reloaded settings apply
  // at once.
  s.teamTagsNextLeg = [] { return (EmitOptions().options & kEmitTeamTags) ? static_cast<int>(EmitOptions().nextLeg) : 0; };
  InstalledAssignServices().splitPassed = [](int competitor, float distance) {
    PushScoreboardEvent(static_cast<uint16_t>(competitor), distance);
  };

  AddSettingsLoader(SettingsStage::kTables, ResetScoreboardRing);
  AddSettingsLoader(SettingsStage::kEmit, LoadTagSettings);

  InstalledOutputPorts().write = WriteSlotPort;
  NetDeviceControlData& net = InstalledNetDeviceControl();
  net.startThread = StartNetDeviceThread;
  net.stopThread = StopNetDeviceThread;
  net.setDefaults = SetDeviceDefaults;
  net.currentDeviceCode = [] { return static_cast<int>(PortSettings().deviceCode); };
  net.editParams = EditDeviceParams;
  InstalledLinks().rawReadText = RawReadText;
}

}  // namespace tikora
