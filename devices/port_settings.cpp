/*
 * Holds the settings of the one port being started or edited, moves them between memory and
 * Tikora.ini, and works out which device path each COM number stands for. For a start the order is
 * SetDeviceDefaults, LoadPortSettings, CopyDeviceSettings: loading falls back on values already in
 * PortSettings(), and the copy gives a device thread the units it works in. The lower half lists
 * the machine's serial nodes and writes a "Laite" path for new adapters. Paths are compared in
 * canonical form, so a by-id name and its ttyUSB node count as one device.
 */
#include "devices/port_settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "core/work_folder.h"
#include "services/device_messages.h"
#include "platform/ini.h"

namespace tikora {
namespace {

// GetDeviceName returns the index in this array and its scan stops at code 0, so the closing row
// must stay last. A new device needs a row here and kDeviceRows raised by one; code 158 has line
// settings below but no row, so it is named "Outo laite".
constexpr DeviceRow kRows[kDeviceRows + 1] = {
    {kDeviceNone, " -ei mitään-"},
    {kDeviceEmit250, "Emit 250"},
    {kDeviceEcb, "ECB, ESM emit"},
    {kDeviceEltrip, "ELTRIP-C2"},
    {kDeviceStationLink, "Tikora-ajanotto"},
    {kDeviceAnnouncer, "Tikora-kuulutus"},
    {kDeviceHego, "HEGO:n ajanotto"},
    {kDeviceDataClockMx, "DataClock-MX"},
    {kDeviceRegnly, "Regnly RTR"},
    {kDeviceAlgeComet, "Alge, Comet"},
    {kDeviceAlgeS3, "Alge, S3"},
    {kDeviceAlgeS4, "Alge, S4"},
    {kDeviceTimy, "Alge, Timy"},
    {kDeviceAtuX, "ATU-X, ICcontrol"},
    {kDevicePowertime, "Omega Powertime"},
    {kDevicePolarpro, "Polarpro"},
    {kDeviceChampionChip, "ChampionChip"},
    {kDeviceMicroTime, "MicroTime"},
    {kDeviceRei, "Rei"},
    {kDeviceRaceTime, "RaceTime 2"},
    {kDeviceBiathlon, "KES, Biathlon"},
    {kDeviceGraphics, "YLE:n grafiikka"},
    {0, nullptr},
};

// The braces in kLines follow the order baud rate, data bits, parity, stop bits: {2400, 7, 2, 2}
// is 2400 baud, 7 data bits, even parity and two stop bits.
struct LineRow {
  int code;
  platform::SerialLine line;
};

// Parity 2 even; stop bits 2 two.
constexpr LineRow kLines[] = {
    {kDeviceEmit250, {9600, 8, 0, 2}},     {kDeviceEcb, {9600, 8, 0, 2}},
    {kDeviceEltrip, {1200, 8, 0, 0}},      {kDeviceStationLink, {9600, 8, 0, 0}},
    {kDeviceAnnouncer, {9600, 8, 0, 0}},   {kDeviceHego, {1200, 8, 0, 0}},
    {kDeviceDataClockMx, {2400, 7, 2, 2}}, {kDeviceRegnly, {1200, 8, 0, 0}},
    {kDeviceAlgeComet, {2400, 8, 0, 2}},   {kDeviceAlgeS3, {2400, 7, 0, 0}},
    {kDeviceAlgeS4, {4800, 8, 0, 0}},      {kDeviceTimy, {9600, 8, 0, 0}},
    {kDeviceAtuX, {57600, 8, 0, 0}},       {kDevicePowertime, {9600, 8, 0, 0}},
    {kDevicePolarpro, {4800, 8, 0, 2}},    {kDeviceChampionChip, {9600, 8, 0, 0}},
    {kDeviceMicroTime, {1200, 7, 2, 2}},   {kDeviceRei, {9600, 8, 0, 0}},
    {kDeviceRaceTime, {9600, 8, 0, 0}},    {kDeviceBiathlon, {19200, 8, 0, 0}},
    {kDeviceGraphics, {9600, 8, 0, 0}},    {kDeviceScoreboardNet, {4800, 8, 0, 0}},
};

struct ColumnRow {
  int code;
  int column;
};

constexpr ColumnRow kColumns[] = {
    {kDeviceDataClockMx, 1}, {kDeviceBiathlon, 1}, {kDeviceRegnly, 2}, {kDeviceAlgeComet, 5},
    {kDeviceAlgeS4, 6},      {kDevicePowertime, 18}, {kDeviceTimy, 8}, {kDeviceRei, 26},
};

std::string IniFile() { return WorkFilePath("Tikora.ini"); }

std::string SectionOf(int comNumber) {
  if (comNumber == 0) return "Kello";
  char name[16];
  std::snprintf(name, sizeof name, "COM%d", comNumber);
  return name;
}

// The number after `tag` in the connection text, if there is one.
bool NumberAfter(const std::string& text, const char* tag, long* value) {
  size_t at = text.find(tag);
  if (at == std::string::npos) return false;
  const char* p = text.c_str() + at + std::strlen(tag);
  char* end = nullptr;
  long v = std::strtol(p, &end, 10);
  // strtol leaves end at p when no digits follow the tag. The caller's value is then untouched, so
  // a damaged entry keeps the default.
  if (end == p) return false;
  *value = v;
  return true;
}

void WriteInt(const std::string& section, const char* key, long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld", value);
  platform::ProfileWriteString(section, key, text, IniFile());
}

}  // namespace

const DeviceRow* DeviceTable() { return kRows; }

int GetDeviceName(int code, std::string* text) {
  for (int row = 0; kRows[row].code != 0; ++row) {
    if (kRows[row].code == code) {
      *text = kRows[row].name;
      return row;
    }
  }
  *text = "Outo laite";
  return -1;
}

int SetDefaultLineSettings(int code, platform::SerialLine* line) {
  *line = platform::SerialLine{};
  for (const LineRow& row : kLines) {
    if (row.code == code) {
      *line = row.line;
      break;
    }
  }
  return 0;
}

PortSettingsState& PortSettings() {
  static PortSettingsState state;
  return state;
}

// Works on top of what is already there: a code without a row in kColumns keeps the previous
// channel column, and a missing "nronkuittaus" keeps the previous bib mode. BindConfiguredPorts
// therefore sets the column to 1 first. Offset, limit, filter and the line are not touched.
void SetDeviceDefaults(int code) {
  PortSettingsState& s = PortSettings();
  s.deviceCode = code;
  s.netTimes = false;
  s.rtr = true;
  for (const ColumnRow& row : kColumns)
    if (row.code == code) s.channelColumn = row.column;
  s.bibMode = platform::ProfileGetInt("Kello", "nronkuittaus", s.bibMode, IniFile());
  if (DeviceHooks().assignBibTimes()) s.bibMode = 2;
}

// The line goes back to the SerialLine defaults before it is read. Offset, limit, filter, column
// and bib mode instead keep their present value when the key is missing, so they must be set
// before the call, or a port inherits those of the one loaded before it.
void LoadPortSettings(int comNumber) {
  PortSettingsState& s = PortSettings();
  s.line = platform::SerialLine{};
  const std::string section = SectionOf(comNumber);
  const std::string file = IniFile();
  std::string text = platform::ProfileGetString(section, "YHTEYS", "", file);
  if (text.size() > 80) text.resize(80);
  long v;
  // Each tag is the last letter of a word SavePortSettings writes, plus the equals sign:
  // "baud=9600 parity=2 data=7 stop=2" gives 9600, 2, 7 and 2 in this order. The first match
  // counts, so renaming a word there breaks the reading here.
  if (NumberAfter(text, "d=", &v)) s.line.baud = static_cast<uint32_t>(v);
  if (NumberAfter(text, "y=", &v)) s.line.parity = static_cast<uint8_t>(v);
  if (NumberAfter(text, "a=", &v)) s.line.dataBits = static_cast<uint8_t>(v);
  if (NumberAfter(text, "p=", &v)) s.line.stopBits = static_cast<uint8_t>(v);
  s.offset = platform::ProfileGetInt(section, "Offset", s.offset, file);
  s.limit = platform::ProfileGetInt(section, "Limit", s.limit, file);
  s.filter = platform::ProfileGetInt(section, "Filter", s.filter, file);
  s.channelColumn = platform::ProfileGetInt(section, "Kanavasarake", s.channelColumn, file);
  s.runningTime = platform::ProfileGetInt(section, "naytajuoksevaaika", 0, file) != 0;
  s.netTimes = platform::ProfileGetInt(section, "Nettoaika", 0, file) != 0;
  s.rtr = platform::ProfileGetInt(section, "RTR", 0, file) != 0;
  s.bibMode = platform::ProfileGetInt(section, "nronkuittaus", s.bibMode, file);
  DeviceHooks().setAssignBibTimes(s.bibMode == 2);
}

void SavePortSettings(int comNumber) {
  const PortSettingsState& s = PortSettings();
  const std::string section = SectionOf(comNumber);
  const std::string file = IniFile();
  char text[96];
  std::snprintf(text, sizeof text, "\"baud=%u parity=%d data=%d stop=%d\"", s.line.baud,
                s.line.parity, s.line.dataBits, s.line.stopBits);
  platform::ProfileWriteString(section, "YHTEYS", text, file);
  WriteInt(section, "Offset", s.offset);
  WriteInt(section, "Limit", s.limit);
  WriteInt(section, "Kanavasarake", s.channelColumn);
  WriteInt(section, "Filter", s.filter);
  platform::ProfileWriteString(section, "naytajuoksevaaika", s.runningTime ? "1" : "0", file);
  platform::ProfileWriteString(section, "Nettoaika", s.netTimes ? "1" : "0", file);
  platform::ProfileWriteString(section, "RTR", s.rtr ? "1" : "0", file);
  WriteInt(section, "nronkuittaus", s.bibMode);
}

std::string ComPortPath(int comNumber) {
  char fallback[32];
  std::snprintf(fallback, sizeof fallback, "/dev/ttyS%d", comNumber - 1);
  std::string path = platform::ProfileGetString(SectionOf(comNumber), "Laite", "", IniFile());
  return path.empty() ? fallback : path;
}

// Converts the operator's units to hundredths of a second: an offset of 90 minutes becomes 540000
// and a limit of 5 seconds 500, while the filter is in hundredths already. The result is a copy,
// so later edits in PortSettings() do not reach a running device.
DeviceSettings CopyDeviceSettings() {
  const PortSettingsState& s = PortSettings();
  DeviceSettings d;
  // Typed or read values of any size: a wrapped product would move every time.
  d.offset = static_cast<TimeValue>(std::clamp<int64_t>(int64_t{s.offset} * 6000, -1000000000, 1000000000));
  d.clockLimit = static_cast<int32_t>(std::clamp<int64_t>(int64_t{s.limit} * 100, -1000000000, 1000000000));
  d.filter = s.filter;
  d.channelIndex = s.channelColumn - 1;
  d.bibMode = s.bibMode;
  d.netTimes = s.netTimes;
  d.runningTime = s.runningTime;
  d.rtr = s.rtr;
  d.startGateSource = DeviceHooks().startGateSource();
  d.precision = Clock().defaultPrecision;
  d.pollMs = std::clamp(platform::ProfileGetInt("YHTEYS", "Pollaus", 2000, IniFile()), 5, 3600000);
  return d;
}

namespace {

namespace fs = std::filesystem;

std::string DeviceRoot() {
  const char* root = std::getenv("TIKORA_DEVICE_ROOT");
  return root && *root ? root : "/dev";
}

// Resolves symbolic links, so a by-id name and the ttyUSB0 it points at give the same text.
// weakly_canonical also accepts a path that does not exist, as with an unplugged adapter; on an
// error the path itself is used for comparing.
std::string Canonical(const std::string& path) {
  std::error_code error;
  const fs::path p = fs::weakly_canonical(path, error);
  return error ? path : p.string();
}

struct MachinePort {
  std::string path;   // the by-id name where there is one: it survives replugging
  std::string label;
};

// Sorted by name, so the same adapters get the same numbers on every machine start.
std::vector<MachinePort> MachinePorts() {
  std::vector<MachinePort> ports;
  // The by-id links are taken first and the device behind each is noted here. The node loop
  // further down then adds just the adapters no link points at; without this an adapter would be
  // listed twice.
  std::map<std::string, bool> named;  // canonical device -> has a by-id name
  std::error_code error;
  const fs::path byId = fs::path(DeviceRoot()) / "serial" / "by-id";
  std::vector<fs::path> links;
  for (const auto& entry : fs::directory_iterator(byId, error)) links.push_back(entry.path());
  std::sort(links.begin(), links.end());
  for (const fs::path& link : links) {
    named[Canonical(link.string())] = true;
    // The node the name points at ("ttyUSB0"), not what that node may point on to.
    const fs::path node = fs::read_symlink(link, error);
    ports.push_back({link.string(), (error ? link : node).filename().string() + " " + link.filename().string()});
  }
  std::vector<fs::path> nodes;
  for (const auto& entry : fs::directory_iterator(DeviceRoot(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) nodes.push_back(entry.path());
  }
  std::sort(nodes.begin(), nodes.end());
  for (const fs::path& node : nodes)
    if (!named.count(Canonical(node.string()))) ports.push_back({node.string(), node.filename().string()});
  return ports;
}

constexpr int kHighestCom = 30;

}  // namespace

namespace {

// Whether a port answers at the path: it opens, or another program holds it.
bool PortAnswers(const std::string& path) {
  int error = 0;
  const platform::SerialHandle h = platform::OpenSerialPort(path, platform::SerialLine{}, &error);
  if (h != platform::kNoSerial) {
    platform::CloseSerialPort(h);
    return true;
  }
  // These errors show that something is there although it cannot be opened now. Counting such a
  // port as absent would let FreeComNumber give its COM number to another device.
  return error == EBUSY || error == EACCES || error == EPERM;
}

// The first number from `next` on with no device of its own: no "Laite", no binding, no
// /dev/ttyS chip. kHighestCom + 1 when none is left.
int FreeComNumber(int next, const std::string& file) {
  for (; next <= kHighestCom; ++next) {
    if (!platform::ProfileGetString(SectionOf(next), "Laite", "", file).empty()) continue;
    if (platform::ProfileGetInt("Oletus", "COM" + std::to_string(next), -1, file) >= 0) continue;
    if (PortAnswers(ComPortPath(next))) continue;
    break;
  }
  return next;
}

}  // namespace

// Collects the mapped paths first, then gives numbers to the adapters not among them. Existing
// "Laite" entries stay, also for an unplugged adapter, so its number is waiting when it returns.
// If COM1 and COM2 are taken and the rest are free, two new adapters get COM3 and COM4.
int MapMachineSerialDevices() {
  const std::vector<MachinePort> ports = MachinePorts();
  if (ports.empty()) return 0;
  const std::string file = IniFile();
  std::map<std::string, int> mapped;  // canonical path -> COM number
  for (int n = 1; n <= kHighestCom; ++n) {
    const std::string path = platform::ProfileGetString(SectionOf(n), "Laite", "", file);
    if (!path.empty()) mapped[Canonical(path)] = n;
  }
  int added = 0;
  int next = 1;
  for (const MachinePort& port : ports) {
    if (mapped.count(Canonical(port.path))) continue;
    next = FreeComNumber(next, file);
    if (next > kHighestCom) break;
    platform::ProfileWriteString(SectionOf(next), "Laite", port.path, file);
    // The path joins the map at once, so a second by-id link to the same node gets no number of
    // its own. next moves past the number just given, and those skipped before it are not tested
    // again.
    mapped[Canonical(port.path)] = next++;
    ++added;
  }
  return added;
}

std::string ComPortDeviceLabel(int comNumber) {
  const std::string path = platform::ProfileGetString(SectionOf(comNumber), "Laite", "", IniFile());
  if (path.empty()) return {};
  const std::string canonical = Canonical(path);
  for (const MachinePort& port : MachinePorts())
    if (port.path == path || Canonical(port.path) == canonical) return port.label;
  return {};
}

std::vector<std::string> MachineSerialPaths() {
  std::vector<std::string> paths;
  std::error_code error;
  std::vector<fs::path> nodes;
  for (const auto& entry : fs::directory_iterator(DeviceRoot(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ttyS", 0) == 0) nodes.push_back(entry.path());
  }
  // Numeric order: ttyS2 before ttyS10.
  std::sort(nodes.begin(), nodes.end(), [](const fs::path& a, const fs::path& b) {
    const std::string x = a.filename().string(), y = b.filename().string();
    // A shorter name has fewer digits, and names of equal length sort alike as text and as
    // numbers: ttyS9, ttyS10, ttyS11.
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  });
  // A ttyS node without a chip behind it is no port.
  for (const fs::path& node : nodes)
    if (PortAnswers(node.string())) paths.push_back(node.string());
  for (const MachinePort& port : MachinePorts()) paths.push_back(port.path);
  return paths;
}

// Numbers without a "Laite" take part through their /dev/ttyS fallback, so /dev/ttyS2 finds COM3
// unless COM3 is mapped elsewhere. When two numbers lead to the same device, the lower one is
// returned.
int ComNumberOfPath(const std::string& path) {
  const std::string wanted = Canonical(path);
  for (int n = 1; n <= kHighestCom; ++n)
    if (ComPortPath(n) == path || Canonical(ComPortPath(n)) == wanted) return n;
  return 0;
}

// Does not look whether the path already has a number, and a second call would give it another.
// ComNumberOfPath answers that beforehand.
int AddComPortPath(const std::string& path) {
  const std::string file = IniFile();
  const int n = FreeComNumber(1, file);
  if (n > kHighestCom) return 0;
  platform::ProfileWriteString(SectionOf(n), "Laite", path, file);
  return n;
}

}  // namespace tikora
