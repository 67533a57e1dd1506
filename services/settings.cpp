/*
 * Reads the ini file into the shared startup settings, the competition header, the clock settings
 * and the field formats. LoadSettings runs the sections in a fixed order, and loaders registered
 * by other parts run at named stages between them. The event data is reset first, because later
 * sections write into its header. Each value has a fallback, so a missing key still gives a
 * setting. Channel colours come after the screen colours, which they override one character at a
 * time.
 */
#include "services/settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/xml_records.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/app_state.h"
#include "services/windows_version.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/window/window.h"

namespace tikora {

namespace {

// Built on the first call, so a loader can be registered however early in the start.
std::vector<std::pair<SettingsStage, std::function<void()>>>& SettingsLoaders() {
  static std::vector<std::pair<SettingsStage, std::function<void()>>> loaders;
  return loaders;
}

// Loaders of one stage run in the order they were registered. A loader must not register another,
// since growing the vector would invalidate this loop.
void RunSettingsLoaders(SettingsStage stage) {
  for (const auto& [at, load] : SettingsLoaders())
    if (at == stage) load();
}

constexpr const char* kPlacingPointsDefault =
    "30,29,28,27,26,25,24,23,22,21,20,19,18,17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1";
constexpr size_t kKeyListLimit = 300;

int Int(const char* section, const char* key, int def) {
  return platform::ProfileGetInt(section, key, def, IniPath());
}

std::string Text(const char* section, const char* key, const char* def) {
  return platform::ProfileGetString(section, key, def, IniPath());
}

// A character field's value: the first character, a control character as a blank.
char FirstChar(const std::string& text) {
  // The unsigned cast keeps letters above 127, such as \xe4, from looking like control characters
  // where char is signed. An empty text gives a blank.
  const unsigned char c = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
  return c < 32 ? ' ' : static_cast<char>(c);
}

// "8.00" or "8,00" in hundredths.
int16_t Fee(const std::string& text) {
  std::string t = text;
  std::replace(t.begin(), t.end(), ',', '.');
  // Rounded and not cut, since a product such as 4.35 * 100 can fall just below 435. "8,00" gives
  // 800, and text that is no number gives 0.
  return static_cast<int16_t>(std::lround(std::strtod(t.c_str(), nullptr) * 100.0));
}

bool IsSeparator(char c, std::string_view separators) {
  return separators.find(c) != std::string_view::npos;
}

// Runs of separators give no empty tokens: "30,,28" split at commas is just 30 and 28.
std::vector<std::string> Tokens(std::string_view text, std::string_view separators) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (IsSeparator(c, separators)) {
      if (!current.empty()) tokens.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next token.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

}  // namespace

// Fills only the fields named here and leaves the rest of the record alone. The fees are kept in
// hundredths, so the fallback "8.00" becomes 800.
void LoadClassDefaults(ClassRecord& h) {
  const char* o = "Oletus";
  h.technique = FirstChar(Text(o, "F", "P"));
  h.distance = static_cast<float>(Int(o, "G", 5));
  h.firstStart = ParseTime(Text(o, "H", " 11.01.30,0"), kPrecisionHundredths);
  h.firstNumber = static_cast<int16_t>(Int(o, "I", 3));
  h.interval = static_cast<int16_t>(Int(o, "J", 30));
  h.parallel = static_cast<int16_t>(Int(o, "K", 1));
  h.fee = Fee(Text(o, "L", "8.00"));
  h.lateFee = Fee(Text(o, "M", "5.50"));
  h.startPlace = FirstChar(Text(o, "N", "A"));
}

namespace {

void LoadDefaultSection(StartupSettingsData& s) {
  const char* o = "Oletus";
  s.captureBeep = static_cast<uint16_t>(Int(o, "Piip", 64));
  s.otherBeep = static_cast<uint16_t>(Int(o, "Beep", 48));
  // The bit is cleared as well as set, so loading again can turn the option off.
  if (Int(o, "Desimaalit", 1) > 0)
    s.captureOptions |= kCapturePointDecimals;
  else
    s.captureOptions &= ~kCapturePointDecimals;
  // The header keeps the defaults of a new class in the fields a class uses for them.
  LoadClassDefaults(Event().Header());
  s.nextSeasonMonth = Int(o, "Seuraavakausikk", 13);
  s.previousSeasonMonth = Int(o, "Edellinenkausikk", 0);
  Clock().clockOffset = Int(o, "AIKAERO", 0);
}

void LoadCaptureSections(StartupSettingsData& s) {
  const char* start = "L\xe4ht\xf6";
  s.startGateSource = Text(start, "Portti", "D").c_str()[0];
  auto option = [&s](int value, uint32_t bit) {
    // Looks at the low byte as a signed number and needs it positive: 1 to 127 switch the option
    // on, while 0, 128 and -1 switch it off.
    if ((value & 0xFF) > 0 && (value & 0x80) == 0)
      s.captureOptions |= bit;
    else
      s.captureOptions &= ~bit;
  };
  option(Int(start, "Autokuittaus", 1), kCaptureAutoAcknowledge);
  option(Int(start, "Piilokuittaus", 1), kCaptureHiddenAcknowledge);
  // Limited upwards only: 20 becomes 16, and a value below that is kept as it is.
  s.qualifyingHeats = std::min(Int(start, "Karsinat", 5), 16);
  // The setting is scaled by ten, so the fallback 30 is stored as 300.
  s.startMatchTolerance = Int(start, "Fisraja", 30) * 10;

  const char* finish = "Maali";
  s.championshipPrint = Int(finish, "SMtulostus", 0);
  // This is the precision used for a class that sets none of its own, as the journal's PrecisionOf
  // does.
  Clock().defaultPrecision = PrecisionFromSetting(Int(finish, "Tarkkuus", 10));
  s.followPrecision = PrecisionFromSetting(Int(finish, "Seurantatarkkuus", 10));
  Event().Header().word0 = static_cast<uint32_t>(Int(finish, "Seuranta", 0));
  s.autoAddClass = static_cast<int16_t>(Int(finish, "Autolis\xe4ys", -1));
  SetChannelSet(ChannelSet::Finish, Text(finish, "Portti", "0"));
  SetChannelSet(ChannelSet::Beep, Text(finish, "HALYT", "3"));
  s.saveLimit = static_cast<uint16_t>(Int(finish, "Talletusraja", 1000));
  SetChannelSet(ChannelSet::Split, Text("V\xe4liaikakohta", "Portti", "V"));
  SetChannelSet(ChannelSet::Lap, Text("Kierros", "Portti", "K"));
}

void LoadPrintSections(StartupSettingsData& s) {
  RunSettingsLoaders(SettingsStage::kPrint);

  const char* t = "Tulostus";
  auto bit = [&s](int value, uint32_t mask) {
    if (value > 0)
      s.listOptions |= mask;
    else
      s.listOptions &= ~mask;
  };
  bit(Int(t, "Vaintulos", 0), kSettingsListResultsOnly);
  bit(Int(t, "SPVIESTIJOUKKUE", 1), kSettingsListRelayTeamLine);
  bit(Int(t, "SPVIESTIVIEJ\xc4", 1), kSettingsListRelayRunnerLines);
  // Only the low four bits are kept, so 17 becomes 1 and the result stays within 0 to 15.
  s.startListModel = static_cast<uint8_t>(Int(t, "L\xe4ht\xf6listamalli", 0) & 15);
  s.startListColumn1 = static_cast<uint8_t>(Int(t, "L\xe4ht\xf6listasarake1", 2) & 15);
  s.startListColumn2 = static_cast<uint8_t>(Int(t, "L\xe4ht\xf6listasarake2", 3) & 15);
  s.drawGroupsShown = Int(t, "Arvontaryhm\xe4t", 0) != 0;
  s.pageBreakBetweenClasses = Int(t, "Sivunvaihto", 0) != 0;
  s.nonStartersShown = Int(t, "Poisj\xe4\xe4neet", 0) != 0;
  s.rowModel = Text(t, "Rivimalli", "Tulosrivi");
  s.mooseModel = Text(t, "Hirvimalli", "Monirivinen");
  s.historyByte = static_cast<uint8_t>(Int(t, "HISTORIA", 60));
  // The keys run from Sarake_1 to Sarake_6 and the array from 0 to 5.
  for (int n = 1; n <= 6; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "%s_%d", "Sarake", n);
    s.listColumnNames[static_cast<size_t>(n - 1)] = Text(t, key, "");
  }
}

void LoadPointsSection(StartupSettingsData& s) {
  RunSettingsLoaders(SettingsStage::kPoints);  // the club points by placing score from this table
  s.scoringPerClub = Int("Pisteet", "kpl", 2);
  s.participationPoints = Int("Pisteet", "Osanotto", 0);
  s.placingPoints.fill(0);
  // A full stop separates values too, so "1.5" reads as 1 and 5.
  const auto values = Tokens(Text("Pisteet", "Jako", kPlacingPointsDefault), ",. \t");
  for (size_t i = 0; i < values.size() && i < s.placingPoints.size(); ++i) {
    const int v = std::atoi(values[i].c_str());
    // A value outside 1 to 99 becomes 0 but keeps its place: in "30,0,28" the 28 still goes to the
    // third entry. Entries past the end of the list stay 0 from the fill.
    s.placingPoints[i] = (v >= 1 && v <= 99) ? v : 0;
  }
}

void LoadScreenSection(StartupSettingsData& s) {
  const char* r = "Ruutu";
  s.changeColour = ParseColour(Text(r, "Palkki", "0x00FFFF"));
  s.listBackground = ParseColour(Text(r, "Tausta", "0xffffff"));
  s.listText = ParseColour(Text(r, "Teksti", "0x000000"));
  CompetitionHeader& h = Event().Header();
  h.followColours[0] = ParseColour(Text(r, "Seurantatausta", "0x000000"));
  h.followColours[1] = ParseColour(Text(r, "Seurantateksti", "0xFFFFFF"));
  h.followColours[2] = ParseColour(Text(r, "Seurantaennuste", "0x00FFFF"));
  h.followColours[3] = ParseColour(Text(r, "Seurantauusin", "0x00FF00"));
  // Every character starts with the list's colours, so this has to run before LoadChannelColors,
  // which changes only the characters the ini file names.
  s.channelText.fill(s.listText);
  s.channelBack.fill(s.listBackground);
}

void LoadEmitSection(StartupSettingsData& s) {
  const char* e = "EMIT";
  s.startFilterGap = Int(e, "ECBFILTERLIMIT", 5) * 100;
  // Stored as a digit character: 1 becomes '1'. That holds for settings 0 to 9.
  s.emitOpenClose = static_cast<char>('0' + Int(e, "ECBOPENCLOSE", 1));
  RunSettingsLoaders(SettingsStage::kEmit);
  // The tag menu items follow the loaded options.
  if (platform::Hwnd main = MainWindow()) {
    // Posted, so the commands are handled by the message loop later and not in the middle of
    // loading. Without a main window there is no menu to bring up to date.
    for (uint32_t command : {40292u, 40295u, 40298u})
      platform::PostMessage(main, platform::WM_COMMAND, command, 1);
  }
}

void LogStart() {
  const platform::LocalTime t = platform::NowLocal();
  char text[96];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d  kello %02d:%02d:%02d  OPS %d", t.day, t.month,
                t.year, t.hour, t.minute, t.second, GetWindowsVersionCode());
  AppendLog("Tikora aloitettu:", text);
}

}  // namespace

void StartupSettingsData::Reset() { *this = StartupSettingsData(); }

StartupSettingsData& StartupSettings() {
  static StartupSettingsData settings;
  return settings;
}

std::string IniPath() { return WorkFilePath("Tikora.ini"); }

// Zero and negative settings become 1, and values past the maximum are cut to it.
int CompetitorCapacityFromSetting(int value) { return std::clamp(value, 1, kMaxCompetitorCapacity); }

void StoreGrownCompetitorCapacity() {
  const int capacity = Event().MaxCompetitors();
  // The stored setting passes through the same clamp as in LoadSettings, so the comparison is with
  // the capacity a restart would use. The setting is raised when the tables have outgrown it and
  // never lowered.
  if (capacity <= CompetitorCapacityFromSetting(Int("Oletus", "Maximi", kDefaultMaxCompetitors))) return;
  platform::ProfileWriteString("Oletus", "Maximi", std::to_string(capacity), IniPath());
}

// Each set has its own greatest length and the excess is dropped. A shorter or empty text is
// stored whole, replacing what was there.
void SetChannelSet(ChannelSet set, std::string_view text) {
  StartupSettingsData& s = StartupSettings();
  switch (set) {
    case ChannelSet::Finish: s.finishSources = text.substr(0, kFinishChannelsMax); break;
    case ChannelSet::Split: s.splitSources = text.substr(0, kSplitChannelsMax); break;
    case ChannelSet::Lap: s.lapSources = text.substr(0, kLapChannelsMax); break;
    case ChannelSet::Beep: s.beepSources = text.substr(0, kBeepChannelsMax); break;
  }
}

platform::Colour ParseColour(std::string_view text) {
  std::string t(text);
  size_t at = t.find_first_not_of(" \t");
  if (at == std::string::npos) return 0;
  const char* p = t.c_str() + at;
  // The base is picked by hand, so that a leading zero alone does not mean octal: "010" is 10 and
  // "0x10" is 16. Blank text gives 0.
  const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  // The mask keeps the low 24 bits, whatever else the text held.
  return static_cast<platform::Colour>(std::strtoul(p, nullptr, hex ? 16 : 10)) & 0xFFFFFFu;
}

int LoadChannelColorSection(std::string_view section) {
  std::vector<std::string> keys;
  size_t used = 0;
  for (std::string& key : platform::ProfileKeys(section, IniPath())) {
    // The key list held 300 characters with a terminator after each name.
    if (used + key.size() + 1 >= kKeyListLimit) break;
    // Counted before the move, after which the length of key can no longer be relied on.
    used += key.size() + 1;
    keys.push_back(std::move(key));
  }
  return keys.empty() ? 0 : LoadChannelColors(section, keys);
}

int LoadChannelColors(std::string_view section, const std::vector<std::string>& keys) {
  StartupSettingsData& s = StartupSettings();
  int loaded = 0;
  for (const std::string& key : keys) {
    if (key.empty()) continue;
    const std::string value =
        platform::ProfileGetString(section, key, "0x000000, 0x00FF00", IniPath()).substr(0, 300);
    const auto parts = Tokens(value, " ;,.\t");
    // A leading quote is skipped when something follows it, so "'A" means A; a quote alone means
    // the quote itself.
    size_t first = (key[0] == '\'' || key[0] == '"') && key.size() > 1 ? 1 : 0;
    const int code = static_cast<unsigned char>(key[first]);
    // A has code 65 and goes to entry 33. Characters outside 32 to 127 share entry 0 with the
    // blank.
    const size_t entry = (code >= 32 && code <= 127) ? static_cast<size_t>(code - 32) : 0;
    if (!parts.empty()) s.channelText[entry] = ParseColour(parts[0]);
    // With one colour only the character keeps the list's background.
    if (parts.size() > 1) s.channelBack[entry] = ParseColour(parts[1]);
    ++loaded;
  }
  return loaded;
}

void AddSettingsLoader(SettingsStage stage, std::function<void()> load) {
  // Only registered here; a loader added after its stage has run waits for the next LoadSettings.
  SettingsLoaders().emplace_back(stage, std::move(load));
}

int LoadSettings() {
  StartupSettingsData& s = StartupSettings();
  {
    EventData& e = Event();
    // The lock covers the reset and the kTables loaders, so a thread that takes it cannot see
    // tables half made. It is recursive, so a loader may take it again on this thread.
    std::lock_guard<std::recursive_mutex> lock(e.dataLock);
    const int competitors = CompetitorCapacityFromSetting(Int("Oletus", "Maximi", kDefaultMaxCompetitors));
    const int classes = MaxClassesFromSetting(Int("Oletus", "MaximiSarjat", kDefaultClassSetting));
    e.Reset(competitors, classes);
    RunSettingsLoaders(SettingsStage::kTables);
  }
  LoadDefaultSection(s);
  LoadCaptureSections(s);
  LoadPrintSections(s);
  RunSettingsLoaders(SettingsStage::kLists);
  LoadPointsSection(s);
  RunSettingsLoaders(SettingsStage::kOnline);
  LoadScreenSection(s);
  TakeProgramDate();
  LogStart();
  LoadEmitSection(s);
  LoadXmlFieldSelection();
  FieldFormatSettings& format = FieldFormat();
  // Copied from the settings just read, so these lines must come after LoadDefaultSection and
  // LoadCaptureSections.
  format.secondsResults = s.championshipPrint != 0;
  format.pointsDecimals = (s.captureOptions & kCapturePointDecimals) != 0;
  LoadChannelColorSection("Kanavat");
  RunSettingsLoaders(SettingsStage::kLast);
  return 1;
}

}  // namespace tikora
