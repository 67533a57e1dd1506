// The result scoreboard: framed messages to the board over a COM port or TCP, the
// board's character table ("TTAULU_KOODIT"), the rows of the latest arrivals and of a
// class's standings, the control window TAULU (40216) and its connection dialog YHTEYS.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kScoreboardPayloadMax = 120;
inline constexpr int kDeviceScoreboard = 158;

struct ScoreboardState {
  platform::Hwnd window = 0;  // the open TAULU
  int serialSlot = -1;
  int netEntry = -1;
  int connectionKind = 0;     // 1 after a COM connection, 0 after a network one
  int sequence = 1;
  std::string initCommand;    // from "INIT", '*' as ESC
  std::array<uint8_t, 256> codes{};
  int currentClass = -1;

  void Reset();
};
ScoreboardState& Scoreboard();

// The whole frame of a payload; the sequence counter moves on. Empty for a payload
// over 120 bytes (the counter stays).
std::string ScoreboardFrame(std::string_view payload);
// Builds and writes the frame: the bytes written, 0 when no connection or the write
// failed, -1 for a payload over 120 bytes.
int SendScoreboardFrame(std::string_view payload);

// Identity, TAB and CR to blanks, LF dropped, the Finnish letters to code page 437, then
// the entries of "TTAULU_KOODIT". The number of entries applied.
int LoadScoreboardCodes();

int FormatArrivalRow(uint16_t competitor, std::string* row, float distance);
int FormatLatestArrivals(std::string* text);
int FormatStandingRow(const Competitor& c, std::string* row);
// A page of at most nine rows from placing `first`: the placing to start the next page
// from, 0 when nobody has a placing of at least `first`.
int FormatClassStandings(std::string* text, int cls, int first);

// The board rows of a text as frame payloads (ESC x y row column ESC t x prefix).
std::vector<std::string> ScoreboardRows(std::string_view text);

// Command 40216: TAULU toggled (with lParam nonzero only closed). 0.
platform::LResult ShowScoreboard(platform::Hwnd mainWindow, platform::LParam lParam);
const platform::DialogTemplate& ScoreboardTemplate();
const platform::DialogTemplate& ScoreboardConnectionTemplate();
platform::LResult ScoreboardConnectionProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                           platform::LParam lParam);

// Controls of TAULU.
inline constexpr int kBoardConnect = 168;
inline constexpr int kBoardTransfer = 1520;
inline constexpr int kBoardClear = 1376;
inline constexpr int kBoardAuto = 1377;
inline constexpr int kBoardFetch = 1378;
inline constexpr int kBoardSendCommands = 1375;
inline constexpr int kBoardClose = 223;
inline constexpr int kBoardStandings = 1510;
inline constexpr int kBoardArrivals = 1511;
inline constexpr int kBoardClassCombo = 201;
inline constexpr int kBoardPreview = 1080;
inline constexpr int kBoardCommands = 1079;
inline constexpr int kBoardInterval = 1199;
inline constexpr int kBoardCountdown = 1198;
inline constexpr int kBoardNextPlacing = 1197;
inline constexpr int kBoardStatus = 163;
inline constexpr uint32_t kBoardTimer = 704;
inline constexpr platform::LParam kBoardPushed = 777;
// Controls of YHTEYS.
inline constexpr int kLinkPorts = 1013;
inline constexpr int kLinkEntries = 1014;
inline constexpr int kLinkAddress = 1199;
inline constexpr int kLinkStatus = 1373;
inline constexpr int kLinkOpenCom = 1278;
inline constexpr int kLinkComSettings = 1279;
inline constexpr int kLinkReleaseCom = 1280;
inline constexpr int kLinkAddIp = 1454;
inline constexpr int kLinkConnectIp = 1179;
inline constexpr int kLinkDisconnectIp = 1180;
inline constexpr int kLinkDeleteIp = 1181;
inline constexpr int kLinkClose = 1453;

}  // namespace tikora
