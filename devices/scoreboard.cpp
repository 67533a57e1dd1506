/*
 * Shows class standings or the latest arrivals in a board window and sends them to an external
 * scoreboard over a serial port or a network socket. Text takes one path: Fetch formats rows into
 * the preview field, Transfer reads the field back, ScoreboardRows cuts it into positioned rows,
 * and SendScoreboardFrame wraps each row and writes it. The window, connection, frame counter and
 * character table live in the single ScoreboardState returned by Scoreboard(). InitBoard loads the
 * character table and the start command before the first transfer, and closing the window also
 * closes the connection.
 */
#include "devices/scoreboard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "devices/external_devices.h"
#include "devices/net_devices.h"
#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "devices/scoreboard_ring.h"
#include "services/class_selection.h"
#include "network/peer_tables.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/placings.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;

namespace {

constexpr char kEsc = 27;
// The standings header fills this width exactly: 26 columns for class code and name, then 7 for a
// distance such as "12.5 km".
constexpr int kRowWidth = 33;
// Ten text rows, the most that either formatter makes, plus the blank row that comes from the line
// end added by Transfer.
constexpr int kBoardRows = 11;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

std::string Blanks() { return std::string(kRowWidth, ' '); }

// Writes `text` into `row` from `column`, growing the row when it runs past.
void Put(std::string& row, size_t column, std::string_view text) {
  if (row.size() < column + text.size()) row.resize(column + text.size(), ' ');
  row.replace(column, text.size(), text);
}

std::string TimeText(TimeValue t, TimePrecision precision) {
  char text[kTimeTextSize];
  FormatTime(text, t, precision);
  return text;
}

std::string ClassCode(int cls) {
  const auto& code = ClassAt(cls).code;
  // A code may fill its field to the end with no terminator, so the length is bounded by the field
  // size.
  return std::string(code.data(), strnlen(code.data(), code.size()));
}

// One character of a "TTAULU_KOODIT" key or value.
int CodeOf(const std::string& text) {
  // A leading quote makes the next character literal: '65 gives 54, the code of 6, while 65
  // without the quote gives 65. A single digit is also a character, so 0 gives 48 but 00 gives the
  // number 0.
  if (text.empty()) return -1;
  if ((text[0] == '\'' || text[0] == '"') && text.size() > 1) return static_cast<unsigned char>(text[1]);
  if (text.size() == 1) return static_cast<unsigned char>(text[0]);
  if (text[0] >= '0' && text[0] <= '9') return std::atoi(text.c_str());
  return static_cast<unsigned char>(text[0]);
}

// One open end is enough. Either index can be set while its handle or socket is closed, so both
// the index and what it points to are tested.
bool Connected() {
  const ScoreboardState& b = Scoreboard();
  if (b.serialSlot >= 0 && Devices().slots[static_cast<size_t>(b.serialSlot)].handle != kNoSerial) return true;
  return b.netEntry >= 0 && Network().netDevices[static_cast<size_t>(b.netEntry)].socket != kNoSocket;
}

}  // namespace

void ScoreboardState::Reset() {
  // The notice holds a window handle, so it is dropped before the handle is forgotten; otherwise a
  // later arrival would still post to that window.
  if (window) SetScoreboardWindowNotice({});
  window = 0;
  serialSlot = -1;
  netEntry = -1;
  connectionKind = 0;
  sequence = 1;
  initCommand.clear();
  for (int i = 0; i < 256; ++i) codes[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  currentClass = -1;
}

ScoreboardState& Scoreboard() {
  // Reset runs on a local object, which is then copied into the static, so the first caller
  // already sees the -1 indexes and the one-to-one character table.
  static ScoreboardState state = [] {
    ScoreboardState s;
    s.Reset();
    return s;
  }();
  return state;
}

// Builds one frame and uses up one sequence number, whether or not the frame is then delivered.
// For payload "A" with sequence 1 the bytes are 02 0A 20 00 0C 01 41 17 00 6E 03, where 0x6E is
// 0x20 + 0x0C + 0x01 + 0x41. A payload that is too long gives an empty string and leaves the
// sequence as it was.
std::string ScoreboardFrame(std::string_view payload) {
  if (payload.size() > static_cast<size_t>(kScoreboardPayloadMax)) return {};
  ScoreboardState& b = Scoreboard();
  const uint8_t sequence = static_cast<uint8_t>(b.sequence);
  // The number runs from 1 to 255 and then returns to 1, so 0 is not used.
  b.sequence = b.sequence >= 255 ? 1 : b.sequence + 1;
  std::string f;
  auto put = [&f](uint8_t byte) {
    f.push_back(static_cast<char>(byte));
    // 0x02 starts a frame, so the same value inside the sequence, payload or checksum is written
    // twice. The checksum adds such a byte once, because it is summed from the values and not from
    // the written bytes.
    if (byte == 0x02) f.push_back(0x02);
  };
  f.push_back(0x02);
  f.push_back(0);  // the length, known at the end
  f.push_back(0x20);
  f.push_back(0x00);
  f.push_back(0x0C);
  unsigned sum = 0x20 + 0x00 + 0x0C + sequence;
  put(sequence);
  for (char c : payload) {
    put(static_cast<uint8_t>(c));
    sum += static_cast<unsigned char>(c);
  }
  f.push_back(0x17);
  sum &= 0xFFFF;
  put(static_cast<uint8_t>(sum >> 8));
  put(static_cast<uint8_t>(sum & 0xFF));
  f.push_back(0x03);
  // Counts everything except the first byte, doubled bytes included, so it can be set only after
  // the last byte is in place: 11 bytes give 10.
  f[1] = static_cast<char>((f.size() - 1) & 0xFF);
  return f;
}

// Returns the bytes written, framing included, 0 when there is no connection or the write fails,
// and -1 for a payload that is too long. An open serial port goes first; if its write fails, the
// network connection is not tried.
int SendScoreboardFrame(std::string_view payload) {
  if (payload.size() > static_cast<size_t>(kScoreboardPayloadMax)) return -1;
  ScoreboardState& b = Scoreboard();
  if (b.serialSlot >= 0) {
    const SerialHandle h = Devices().slots[static_cast<size_t>(b.serialSlot)].handle;
    if (h != kNoSerial) {
      const std::string frame = ScoreboardFrame(payload);
      const long n = WriteComm(h, frame.data(), static_cast<long>(frame.size()));
      return n > 0 ? static_cast<int>(n) : 0;
    }
  }
  if (b.netEntry >= 0) {
    NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(b.netEntry)];
    if (entry.socket != kNoSocket) {
      const std::string frame = ScoreboardFrame(payload);
      if (SendAll(entry.socket, frame.data(), frame.size(), nullptr, 5000) != 0) return 0;
      ++entry.polling;
      return static_cast<int>(frame.size());
    }
  }
  return 0;
}

int LoadScoreboardCodes() {
  auto& codes = Scoreboard().codes;
  // Every load starts again from the one-to-one table, so a mapping removed from the ini file does
  // not linger.
  for (int i = 0; i < 256; ++i) codes[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  codes['\t'] = ' ';
  codes['\r'] = ' ';
  // Code 0 means that ScoreboardRows leaves the character out. It handles line ends itself before
  // it looks in the table.
  codes['\n'] = 0;
  const std::pair<uint8_t, uint8_t> finnish[] = {{0xE4, 0x84}, {0xE5, 0x86}, {0xF6, 0x94},
                                                 {0xC4, 0x8E}, {0xC5, 0x8F}, {0xD6, 0x99}};
  for (auto [from, to] : finnish) codes[from] = to;
  int applied = 0;
  const std::string ini = Ini();
  for (const std::string& key : ProfileKeys("TTAULU_KOODIT", ini)) {
    const int from = CodeOf(key);
    const std::string value = ProfileGetString("TTAULU_KOODIT", key, "", ini);
    // Key codes outside 1..255 and empty values are passed over and not counted, so character 0
    // cannot be remapped.
    if (from < 1 || from > 255 || value.empty()) continue;
    codes[static_cast<size_t>(from)] = static_cast<uint8_t>(CodeOf(value));
    ++applied;
  }
  return applied;
}

// Distances below 0.1 mean a finish and use the stored total and rank. Other distances are worked
// out from the passing time, and the row then ends with the distance. Column 6 leaves room for the
// class code in front.
int FormatArrivalRow(uint16_t competitor, std::string* row, float distance) {
  const Competitor& c = CompetitorAt(competitor);
  std::string r = Blanks();
  Put(r, 0, ClassCode(c.classIndex));
  char text[80];
  if (distance < 0.1f) {
    std::snprintf(text, sizeof text, "%3d  %s  %d.", c.bib, TimeText(c.totalTime, Clock().defaultPrecision).c_str(), c.rank);
  } else {
    TimeValue passing = 0;
    const int misses = GetTimeAtPoint(competitor, distance, &passing);
    // Each missed point adds the class's penalty unit: passing 5000, start 3000, unit 60 and two
    // misses give 2120. Negative units and counts are taken as 0, so they can't shorten the time.
    const TimeValue t = passing - GetStartTime(competitor) + std::max(0, GetClassPenaltyUnit(c.classIndex)) * std::max(0, misses);
    TimeValue best = 0;
    const int rank = RankAtPoint(c.classIndex, t, distance, &best);
    std::snprintf(text, sizeof text, "%3d  %s  %d. %4.1f", c.bib, TimeText(t, Clock().defaultPrecision).c_str(), rank, distance);
  }
  Put(r, 6, text);
  *row = r + "\r\n";
  return static_cast<int>(row->size());
}

int FormatLatestArrivals(std::string* text) {
  text->clear();
  int rows = 0;
  for (int16_t n = 9; n >= 0; --n) {
    float distance = 0;
    const int16_t competitor = GetScoreboardEvent(n, &distance);
    // Ring places without a valid competitor are skipped, so the result may have fewer than ten
    // rows, or none.
    if (competitor < 0 || competitor >= Event().CompetitorCount()) continue;
    std::string row;
    FormatArrivalRow(static_cast<uint16_t>(competitor), &row, distance);
    *text += row;
    ++rows;
  }
  return rows;
}

int FormatStandingRow(const Competitor& c, std::string* row) {
  std::string r = Blanks();
  char text[40];
  std::snprintf(text, sizeof text, "%3d. ", c.rank);
  Put(r, 0, text);
  const ClassRecord& cls = ClassAt(c.classIndex);
  size_t resultColumn;
  if (cls.flags[0] & kClassByPoints) {
    std::snprintf(text, sizeof text, "%3d ", static_cast<int>(c.points));
    resultColumn = 29;
    Put(r, resultColumn, text);
  } else {
    // A class precision of 0 means that the class follows the competition's default.
    const TimePrecision precision = cls.precision ? static_cast<TimePrecision>(cls.precision) : Clock().defaultPrecision;
    resultColumn = precision == kPrecisionHundredths ? 22 : 23;
    Put(r, resultColumn, TimeText(c.totalTime, precision));
  }
  // The name fills the gap before the first character of the result.
  size_t stop = 4;
  while (stop < r.size() && static_cast<unsigned char>(r[stop]) <= ' ') ++stop;
  // The name takes at most 24 characters and stops before the result. A time that starts in column
  // 23 leaves columns 4..22, so 19 characters; in a points class the limit of 24 applies first. A
  // control character ends the name early.
  for (size_t i = 0; i < 24 && 4 + i < stop && i < c.name.size(); ++i) {
    if (static_cast<unsigned char>(c.name[i]) < ' ') break;
    r[4 + i] = c.name[i];
  }
  *row = r + "\r\n";
  return static_cast<int>(row->size());
}

// Writes a header and up to nine rows, starting with the first competitor whose rank is at least
// `first`. Returns the rank to continue from, or 0 with empty text when nobody is placed that far
// down. With ranks 1..12, first 1 returns 10, and first 10 returns 13.
int FormatClassStandings(std::string* text, int cls, int first) {
  text->clear();
  std::vector<uint16_t> list(static_cast<size_t>(Event().CompetitorCount()) + 1, 0xFFFF);
  const bool byPoints = ClassAt(cls).flags[0] & kClassByPoints;
  const int n = CollectClassOrder(cls, list, 17, byPoints ? 8 : 7);
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (list[static_cast<size_t>(i)] == 0xFFFF) break;
    if (CompetitorAt(list[static_cast<size_t>(i)]).rank >= first) {
      at = i;
      break;
    }
  }
  if (at < 0) return 0;
  std::string header = Blanks();
  std::string code = ClassCode(cls);
  if (code.size() < 3) code.resize(3, ' ');
  const auto& name = ClassAt(cls).name;
  std::string head = code + "; " + std::string(name.data(), static_cast<size_t>(TrimmedLength(name.data(), 35)));
  // The km text is written from column 26, so a longer class name is cut there.
  if (head.size() > 26) head.resize(26);
  Put(header, 0, head);
  char km[24];
  std::snprintf(km, sizeof km, "%.1f km", ClassAt(cls).distance);
  Put(header, 26, km);
  *text = header + "\r\n";
  int written = 0;
  int i = at;
  for (; i < n && written < 9; ++i) {
    const uint16_t competitor = list[static_cast<size_t>(i)];
    if (competitor == 0xFFFF) break;
    std::string row;
    FormatStandingRow(CompetitorAt(competitor), &row);
    *text += row;
    ++written;
  }
  if (i < n && list[static_cast<size_t>(i)] != 0xFFFF) return CompetitorAt(list[static_cast<size_t>(i)]).rank;
  return first + written;
}

// Turns text into payloads of one board row each. A row is finished by CR or by its 34th
// character; text after the last CR is not returned, so the caller must end the text with a line
// end.
std::vector<std::string> ScoreboardRows(std::string_view text) {
  const auto& codes = Scoreboard().codes;
  std::vector<std::string> rows;
  auto prefix = [](int r) {
    std::string p;
    p += kEsc;
    p += "xy";
    // The row number is sent as a character counted from the space: row 0 is 0x20 and row 3 is
    // 0x23. These prefix bytes bypass the character table and are not counted in the row's width.
    p += static_cast<char>(0x20 + r);
    p += ' ';
    p += kEsc;
    p += "tx";
    return p;
  };
  std::string row = prefix(0);
  int count = 0;
  bool empty = true;
  for (size_t i = 0; i < text.size() && static_cast<int>(rows.size()) < kBoardRows; ++i) {
    const char c = text[i];
    if (c == '\r') {
      rows.push_back(row);
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row = prefix(static_cast<int>(rows.size()));
      count = 0;
      empty = true;
      continue;
    }
    if (c == '\n') {
      // A lone LF: skipped at the start of a row, and a line it ends is not sent.
      row = prefix(static_cast<int>(rows.size()));
      count = 0;
      empty = true;
      continue;
    }
    const uint8_t byte = codes[static_cast<unsigned char>(c)];
    if (byte == 0) continue;
    row.push_back(static_cast<char>(byte));
    empty = false;
    // The formatters' 33-character rows reach their CR before this limit, so the cut concerns
    // longer lines, such as those typed into the preview.
    if (++count == 34) {
      rows.push_back(row);
      row = prefix(static_cast<int>(rows.size()));
      count = 0;
      empty = true;
    }
  }
  (void)empty;
  return rows;
}

// ---- TAULU ----

namespace {

// Letters outside ASCII are written as hex escapes. An escape takes in every hex digit that
// follows, so a text with a to f straight after one must be split into two literals.
DialogTemplate MakeBoardTemplate() {
  DialogTemplate t;
  t.name = "TAULU";
  t.caption = "Duzivudevev tulostaulu";
  t.cx = 300;
  t.cy = 196;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      EditBox(kBoardPreview, 6, 6, 190, 132, ES_MULTILINE | WS_VSCROLL),
      RadioButton(kBoardStandings, "Parhaat", 204, 6, 50, 10, WS_GROUP),
      RadioButton(kBoardArrivals, "Tuloj\xe4rj.", 254, 6, 44, 10),
      ComboBox(kBoardClassCombo, 204, 20, 90, 12),
      Label(-1, "Seuraava sija", 204, 38, 56, 9),
      EditBox(kBoardNextPlacing, 262, 36, 32, 12),
      Button(kBoardFetch, "&Hae tiedot", 204, 54, 90, 14),
      Button(kBoardTransfer, "&Siirr\xe4", 204, 72, 90, 14),
      Button(kBoardClear, "&Tyhj\xe4\xe4", 204, 90, 90, 14),
      Button(kBoardAuto, "&Auto", 204, 108, 42, 14),
      EditBox(kBoardInterval, 250, 109, 20, 12),
      EditBox(kBoardCountdown, 274, 109, 20, 12, ES_AUTOHSCROLL | ES_READONLY),
      Button(kBoardConnect, "&COM/IP", 204, 126, 90, 14),
      Label(-1, "* == <ESC>", 6, 144, 60, 9),
      EditBox(kBoardCommands, 6, 154, 190, 12),
      Button(kBoardSendCommands, "&L\xe4het\xe4", 204, 153, 90, 14),
      Label(kBoardStatus, "", 6, 178, 190, 9),
      DefaultButton(kBoardClose, "&Poistu", 204, 174, 90, 14),
  };
  return t;
}

void Status(Hwnd window, const char* text) { SetDlgItemText(window, kBoardStatus, text); }

// Sends what the preview holds now, so text edited by the operator goes out as edited. A row that
// fails brings up an error, and the remaining rows are still tried.
void Transfer(Hwnd window) {
  if (!Connected()) return Status(window, "Taululle ei ole yhteytt\xe4");
  std::string text = GetDlgItemText(window, kBoardPreview);
  if (text.size() > 1024) text.resize(1024);
  if (text.empty()) text = " ";
  text += "\r\n";
  ScoreboardState& b = Scoreboard();
  // The start command travels in a frame of its own ahead of the rows, at every transfer.
  if (!b.initCommand.empty()) SendScoreboardFrame(b.initCommand);
  for (const std::string& row : ScoreboardRows(text)) {
    if (SendScoreboardFrame(row) <= 0) ShowLastError(window, "Ilmo-kirjoitus");
  }
}

// Fills the preview and then posts the transfer, which runs as a later message and reads the
// finished text. When there is nothing to show, it returns early and neither changes the preview
// nor sends.
void Fetch(Hwnd window, LParam lParam) {
  const bool arrivals = IsDlgButtonChecked(window, kBoardArrivals) != 0;
  std::string text;
  if (arrivals) {
    if (FormatLatestArrivals(&text) < 1) return;
  } else {
    // A new arrival must not turn the standings page; only the operator or the timer does that.
    if (lParam == kBoardPushed) return;
    int first = std::max(1, GetDlgItemInt(window, kBoardNextPlacing, nullptr, true));
    const Hwnd combo = GetDlgItem(window, kBoardClassCombo);
    const int row = ComboGetCurSel(combo);
    if (row < 0) return;
    const int cls = static_cast<int>(ComboGetItemData(combo, row));
    if (cls < 1 || cls > Event().ClassCount()) return;
    ScoreboardState& b = Scoreboard();
    // The next placing belongs to the class shown before, so another class starts from rank 1.
    if (cls != b.currentClass) {
      b.currentClass = cls;
      first = 1;
    }
    int next = FormatClassStandings(&text, cls, first);
    // Nobody is placed from `first` on, or the page did not get past that rank: show the list from
    // the top instead.
    if (next <= first) {
      next = FormatClassStandings(&text, cls, 1);
    } else if (next <= first + 7) {
      // A short page is taken as the last one. First 10 with three rows gives 13, which is not
      // above 17, so the next fetch starts from 1; a full page from 1 gives 10, which is above 8,
      // and paging goes on.
      next = 1;
    }
    SetDlgItemInt(window, kBoardNextPlacing, next);
  }
  SetDlgItemText(window, kBoardPreview, text);
  PostMessage(window, WM_COMMAND, kBoardTransfer, 0);
}

void SendCommands(Hwnd window) {
  if (!Connected()) return Status(window, "Taululle ei ole yhteytt\xe4");
  const std::string text = GetDlgItemText(window, kBoardCommands);
  if (text.empty()) return Status(window, "Ei komentoja, ei l\xe4hetyst\xe4");
  std::string payload;
  // An asterisk stands for ESC, so it can't be sent as itself from this field. Unlike in
  // ScoreboardRows, a character mapped to 0 is sent as a zero byte.
  for (char c : text) payload.push_back(c == '*' ? kEsc : static_cast<char>(Scoreboard().codes[static_cast<unsigned char>(c)]));
  if (SendScoreboardFrame(payload) <= 0) ShowLastError(window, "Ilmo-kirjoitus");
}

// Kind 0 closes the network entry, other kinds the serial slot. The slot's device code and
// scoreboard flag are cleared too, so it no longer counts as the board's.
void CloseBoardConnection() {
  ScoreboardState& b = Scoreboard();
  if (b.connectionKind == 0) {
    if (b.netEntry >= 0) {
      NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(b.netEntry)];
      entry.socket = CloseSocketGracefully(0, entry.socket);
      entry.state = 0;
    }
    b.netEntry = -1;
  } else {
    if (b.serialSlot >= 0) {
      PortSlot& slot = Devices().slots[static_cast<size_t>(b.serialSlot)];
      slot.handle = CloseComm(slot.handle);
      slot.scoreboardFlag = -1;
      slot.deviceCode = kDeviceNone;
    }
    b.serialSlot = -1;
    ProfileWriteString("TTAULU", "PORT", std::nullopt, Ini());
  }
}

void InitBoard(Hwnd window) {
  const Rect preview = GetClientRect(GetDlgItem(window, kBoardPreview));
  Font font;
  font.face = "Courier New";
  font.pitch = FontPitch::Fixed;
  // Sized so that ten rows of 33 characters fit the preview: a field 330 wide and 260 high gives
  // width 10 and height 24. The lower limits keep the font usable in a small window.
  font.height = std::max(8, preview.Height() / 10 - 2);
  font.width = std::max(4, preview.Width() / kRowWidth);
  SetWindowFont(GetDlgItem(window, kBoardPreview), font);
  LoadScoreboardCodes();
  const std::string ini = Ini();
  SetDlgItemInt(window, kBoardInterval, ProfileGetInt("TTAULU", "WAIT", 20, ini));
  std::string init = ProfileGetString("TTAULU", "INIT", "*ea", ini);
  if (init.size() > 30) init.resize(30);
  std::replace(init.begin(), init.end(), '*', kEsc);
  Scoreboard().initCommand = init;
  const std::string mode = ProfileGetString("TTAULU", "MITA", "Sija", ini);
  // A value starting with s or S selects standings; any other, even an empty one, selects
  // arrivals. The words written back at closing, Sija and Tulo, follow this rule.
  CheckRadioButton(window, kBoardStandings, kBoardArrivals,
                   !mode.empty() && (mode[0] == 's' || mode[0] == 'S') ? kBoardStandings : kBoardArrivals);
  SetDlgItemInt(window, kBoardCountdown, 0);
  SetDlgItemInt(window, kBoardNextPlacing, 1);
  ScoreboardState& b = Scoreboard();
  // The class outlives the window, so reopening the board returns to the class shown last.
  if (b.currentClass < 1) b.currentClass = ClassSelection().currentClass;
  const Hwnd combo = GetDlgItem(window, kBoardClassCombo);
  for (int c = 1; c <= Event().ClassCount(); ++c) {
    const int at = ComboAddString(combo, ClassCode(c));
    ComboSetItemData(combo, at, c);
    if (c == b.currentClass) ComboSetCurSel(combo, at);
  }
  // Each push to the arrival ring refreshes the board in arrival mode.
  SetScoreboardWindowNotice([window] { PostMessage(window, WM_COMMAND, kBoardFetch, kBoardPushed); });
}

LResult BoardProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: InitBoard(window); return 1;
    // The static and read-only fields look like the board itself: green on black.
    case WM_CTLCOLORSTATIC: return MakeControlColours(0x00FF00, 0x000000);
    case WM_TIMER:
      if (wParam == kBoardTimer) {
        // The countdown starts at 0, so the first tick after Auto fetches at once. With an
        // interval of 20 it then goes from 20 down to 1, and the next fetch comes 20 ticks later.
        int left = GetDlgItemInt(window, kBoardCountdown, nullptr, true) - 1;
        if (left < 1) {
          left = std::max(1, GetDlgItemInt(window, kBoardInterval, nullptr, true));
          PostMessage(window, WM_COMMAND, kBoardFetch, 0);
        }
        SetDlgItemInt(window, kBoardCountdown, left);
      }
      return 0;
    case WM_DESTROY: {
      // The notice goes first, so that no arrival posts to a window being destroyed. The settings
      // can still be read here because child controls outlive their parent's WM_DESTROY.
      SetScoreboardWindowNotice({});
      KillTimer(window, kBoardTimer);
      CloseBoardConnection();
      ProfileWriteString("TTAULU", "WAIT", GetDlgItemText(window, kBoardInterval), Ini());
      ProfileWriteString("TTAULU", "MITA", IsDlgButtonChecked(window, kBoardStandings) ? "Sija" : "Tulo", Ini());
      if (Scoreboard().window == window) Scoreboard().window = 0;
      return 0;
    }
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case kBoardFetch: Fetch(window, lParam); return 0;
        case kBoardTransfer: Transfer(window); return 0;
        case kBoardClear:
          SetDlgItemText(window, kBoardPreview, "");
          Status(window, "");
          return 0;
        case kBoardAuto:
          // The button starts and stops the same timer. Stopping leaves the countdown as it is, so
          // a restart goes on from there.
          if (TimerActive(window, kBoardTimer))
            KillTimer(window, kBoardTimer);
          else
            SetTimer(window, kBoardTimer, 1000);
          return 0;
        case kBoardSendCommands: SendCommands(window); return 0;
        case kBoardConnect:
          DialogBox(Devices().mainWindow ? Devices().mainWindow : window, ScoreboardConnectionTemplate(),
                    ScoreboardConnectionProc, kDeviceScoreboard);
          return 0;
        case kBoardClassCombo:
          if (HighWord(wParam) == CBN_SELCHANGE) {
            CheckRadioButton(window, kBoardStandings, kBoardArrivals, kBoardStandings);
            SetDlgItemInt(window, kBoardNextPlacing, 1);
          }
          return 0;
        case kBoardClose:
        case IDCANCEL: DestroyWindow(window); return 0;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

const DialogTemplate& ScoreboardTemplate() {
  static const DialogTemplate t = MakeBoardTemplate();
  return t;
}

// Works as a switch: an open board is closed, otherwise a new one is created. IsWindow guards
// against a stored handle whose window is already gone.
LResult ShowScoreboard(Hwnd mainWindow, LParam lParam) {
  ScoreboardState& b = Scoreboard();
  if (b.window && IsWindow(b.window)) {
    DestroyWindow(b.window);
    b.window = 0;
    return 0;
  }
  if (lParam != 0) return 0;  // the closing of the program only closes it
  b.window = CreateDialog(mainWindow, ScoreboardTemplate(), BoardProc, 0);
  if (b.window) ShowWindow(b.window, true);
  return 0;
}

}  // namespace tikora
