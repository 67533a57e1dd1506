// The main window: its procedure looks each message up in a table of {message, handler}
// pairs, and WM_COMMAND looks the command id up in a table of {command id, handler}
// pairs (menu commands and the commands other windows and threads send). The
// one-second timer and the menu help texts live here too.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "services/device_messages.h"
#include "platform/window/messages.h"
#include "services/app_state.h"

namespace tikora {

using MessageHandler =
    platform::LResult (*)(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);
using CommandHandler =
    platform::LResult (*)(platform::Hwnd, int, platform::WParam, platform::LParam);

struct MessageEntry {
  uint32_t message;
  MessageHandler handler;
};

#pragma pack(push, 1)
struct CommandEntry {
  uint16_t id;
  CommandHandler handler;
};
#pragma pack(pop)

// Default procedures: 1 window, 2 dialog, 3 MDI child, 4 MDI frame; others give 0.
enum DefaultProcKind : int { kDefaultWindow = 1, kDefaultDialog = 2, kDefaultMdiChild = 3, kDefaultMdiFrame = 4 };

struct CommandDescriptor {
  std::span<const CommandEntry> entries;
  int defaultKind = kDefaultWindow;
};

std::span<const MessageEntry> MainMessageTable();
std::span<const CommandEntry> MainCommandTable();

// The box of a command that its room does not serve yet (answered kCommandNotServed).
inline constexpr const char* kNotServedText = "Toiminto ei ole viel\xe4 k\xe4ytett\xe4viss\xe4.";
inline constexpr const char* kNotServedCaption = "Lis\xe4tietoa";

platform::LResult MainWindowProc(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);
// The first entry whose id is the low word of wParam gets (window, low word, wParam,
// lParam); with none the default procedure gets the WM_COMMAND.
platform::LResult DispatchCommand(const CommandDescriptor& descriptor, platform::Hwnd window,
                                  platform::WParam wParam, platform::LParam lParam);
platform::LResult CallDefaultProc(int kind, platform::Hwnd window, uint32_t message,
                                  platform::WParam wParam, platform::LParam lParam);

platform::LResult OnTimer(platform::Hwnd window);
platform::LResult OnMenuSelect(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);
// The bars follow the window's size; the time list's own part follows.
platform::LResult OnSize(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                         platform::LParam lParam);

// Where the command table sends the commands of others: each subsystem's entry point,
// and the network's two hand-over commands. Tests put recorders in their place.
struct CommandRoutesData {
  using Route = std::function<platform::LResult(platform::Hwnd, int, platform::WParam, platform::LParam)>;
  Route mainWindow;    // the menu handlers of the time capture and its windows
  Route fileCommands;  // opening, saving, clearing and merging competitions
  Route results, registration, starts, devices, network, disciplines, formats;
  Route tagMonitorLine;  // 896
  Route netMessage;      // 899
  // Messages of the time list (painting, keys, mouse, scrolling, captured times) and
  // the on-line page tick.
  std::function<platform::LResult(platform::Hwnd, uint32_t, platform::WParam, platform::LParam)>
      timeListMessage, onlineUpdate;

  void Reset();
};

CommandRoutesData& CommandRoutes();

}  // namespace tikora
