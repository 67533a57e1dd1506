// The start-up settings: what LoadSettings reads from Tikora.ini before the main window
// is shown, the event tables it allocates from the capacities, and the per-character
// colours of the time list. One instance, StartupSettings(); each dialog that changes
// a value writes it back to the file itself.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "core/time_value.h"
#include "platform/window/paint.h"

namespace tikora {

// CaptureOptions bits.
enum : uint32_t {
  kCaptureTimeFromNumber = 1,     // a typed bib takes the clock time (command 40039)
  kCaptureAutoAcknowledge = 2,    // "Lähtö" / "Autokuittaus"
  kCaptureHiddenAcknowledge = 4,  // "Lähtö" / "Piilokuittaus"
  kCaptureAssignBibTimes = 8,     // a time with a bib is given at once (port "nronkuittaus")
  kCapturePointDecimals = 16,     // "Oletus" / "Desimaalit"
};

// ListOptions bits set from "Tulostus".
enum : uint32_t {
  kSettingsListResultsOnly = 8,
  kSettingsListRelayTeamLine = 16,
  kSettingsListRelayRunnerLines = 32,
};

// The channel sets: source characters of the time list. Each holds at most as many
// characters as the settings dialog lets the operator type, so a set written by the
// dialog comes back whole at the next start-up.
enum class ChannelSet { Finish, Split, Lap, Beep };
inline constexpr size_t kFinishChannelsMax = 4;
inline constexpr size_t kSplitChannelsMax = 12;
inline constexpr size_t kLapChannelsMax = 4;
inline constexpr size_t kBeepChannelsMax = 8;

inline constexpr int kChannelColours = 96;  // characters 32..127
inline constexpr int kPlacingPointsMax = 32;

struct StartupSettingsData {
  // "Oletus"
  uint16_t captureBeep = 64;         // "Piip"
  uint16_t otherBeep = 48;           // "Beep"
  int nextSeasonMonth = 13;          // "Seuraavakausikk"
  int previousSeasonMonth = 0;       // "Edellinenkausikk"
  // "Lähtö"
  char startGateSource = 'D';
  uint32_t captureOptions = kCaptureAutoAcknowledge | kCaptureHiddenAcknowledge;
  int qualifyingHeats = 5;
  int32_t startMatchTolerance = 300;  // hundredths
  // "Maali", "Väliaikakohta", "Kierros"
  int championshipPrint = 0;         // "SMtulostus"
  TimePrecision followPrecision = kPrecisionTenths;
  int16_t autoAddClass = -1;
  std::string finishSources = "0";
  std::string beepSources = "3";
  std::string splitSources = "V";
  std::string lapSources = "K";
  uint16_t saveLimit = 1000;         // "Talletusraja"
  // "Tulostus" (list settings; the print layer keeps its own)
  uint32_t listOptions = kSettingsListRelayTeamLine | kSettingsListRelayRunnerLines;
  uint8_t startListModel = 0;
  uint8_t startListColumn1 = 2;
  uint8_t startListColumn2 = 3;
  bool drawGroupsShown = false;
  bool pageBreakBetweenClasses = false;
  bool nonStartersShown = false;
  std::string rowModel = "Tulosrivi";
  std::string mooseModel = "Monirivinen";
  uint8_t historyByte = 60;
  std::array<std::string, 6> listColumnNames;  // empty: the column keeps its start value
  // "Pisteet"
  int scoringPerClub = 2;
  int participationPoints = 0;
  std::array<int, kPlacingPointsMax> placingPoints{};
  // "ONLINE_1".."ONLINE_3"
  // "Ruutu"
  platform::Colour changeColour = 0x00FFFF;  // "Palkki"
  platform::Colour listBackground = 0xFFFFFF;
  platform::Colour listText = 0x000000;
  // Per source character, indexed by character - 32.
  std::array<platform::Colour, kChannelColours> channelText{};
  std::array<platform::Colour, kChannelColours> channelBack{};
  // "EMIT"
  int32_t startFilterGap = 500;      // hundredths
  char emitOpenClose = '1';

  void Reset();
};

StartupSettingsData& StartupSettings();

// The Tikora.ini of the working folder.
std::string IniPath();

// The defaults of a new class that [Oletus] gives (technique, distance, first start and
// bib, interval, parallel, fees, start place), written into `to`.
void LoadClassDefaults(ClassRecord& to);

// Reads the start-up settings, allocates the event tables and logs the start. 1.
int LoadSettings();

// What the rooms above read of Tikora.ini with the start-up settings: each room adds its
// loaders when it is installed, each at the stage of the load it belongs to.
enum class SettingsStage : int {
  kTables,  // the event tables were made anew
  kPrint,   // before the list options of [Tulostus]
  kLists,   // after them
  kPoints,  // before the points of [Pisteet]
  kOnline,  // after them
  kEmit,    // with the tag options of [EMIT]
  kLast,    // the end of the load
};
void AddSettingsLoader(SettingsStage stage, std::function<void()> load);

// "Maximi" and "MaximiSarjat" to table capacities the indexes can address.
int CompetitorCapacityFromSetting(int value);

// Stores a larger "Maximi" for the next start when the competitor table was grown past
// it (a competition larger than the setting was opened with the operator's consent).
void StoreGrownCompetitorCapacity();

// Stores a channel set, cut to its size.
void SetChannelSet(ChannelSet set, std::string_view text);

// Colours "0x00BBGGRR" (or decimal); what cannot be read is 0.
platform::Colour ParseColour(std::string_view text);

// The per-character colours of a section's keys; the number of keys loaded.
int LoadChannelColorSection(std::string_view section);
int LoadChannelColors(std::string_view section, const std::vector<std::string>& keys);

}  // namespace tikora
