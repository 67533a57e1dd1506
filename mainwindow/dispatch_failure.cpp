#include "mainwindow/dispatch_failure.h"

#include <cstdio>
#include <memory>

#include "core/log.h"
#include "core/work_folder.h"
#include "mainwindow/startup.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "services/app_state.h"
#include "services/settings.h"

namespace tikora {

using namespace platform;

namespace {

// A menu item's text as the operator reads it: without the '&' marks and the key name.
std::string MenuText(Hwnd window, uint32_t id) {
  const Hmenu menu = GetMenu(window);
  if (!menu) return {};
  const std::string text = GetMenuString(menu, id, MF_BYCOMMAND);
  std::string shown;
  for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
    shown += text[i];
  }
  return shown;
}

}  // namespace

std::string DescribeDispatch(const DispatchFailure& failure) {
  char number[64];
  std::string what;
  switch (failure.message) {
    case 0:
      return std::string("k\xe4ytt\xe4j\xe4n sy\xf6te (") + failure.source + ")";
    case WM_COMMAND: {
      const uint32_t id = LowWord(failure.wParam);
      std::snprintf(number, sizeof number, "komento %u", id);
      what = number;
      // A menu command of the main window, or a button of a dialog.
      std::string text = MenuText(failure.hwnd, id);
      if (text.empty() && MainWindow() && failure.hwnd == MainWindow()) text = MenuText(MainWindow(), id);
      if (!text.empty()) what += " \"" + text + "\"";
      break;
    }
    case WM_TIMER:
      std::snprintf(number, sizeof number, "ajastin %llu", static_cast<unsigned long long>(failure.wParam));
      what = number;
      break;
    default:
      std::snprintf(number, sizeof number, "viesti 0x%04X (%llu, %lld)", failure.message,
                    static_cast<unsigned long long>(failure.wParam), static_cast<long long>(failure.lParam));
      what = number;
      break;
  }
  // The window it happened in, when it is not the main window (a dialog's caption).
  if (failure.hwnd && failure.hwnd != MainWindow() && IsWindow(failure.hwnd)) {
    const std::string caption = GetWindowText(failure.hwnd);
    if (!caption.empty()) what += " ikkunassa \"" + caption + "\"";
  }
  return what;
}

namespace {

void OnDispatchFailure(const DispatchFailure& failure, bool* telling) {
  const std::string what = DescribeDispatch(failure);
  const std::string error = Utf8ToCp1252(failure.error);
  const Hwnd main = MainWindow();
  // The work first: whatever the failure left half done, what was there is in a file.
  int saved = kNothingToRescue;
  std::string saveNote;
  if (main) {
    const std::string own = GetWindowText(main);
    saved = EmergencySave(main, [&saveNote](const OperatorMessage& m) {
      saveNote = Utf8ToCp1252(m.caption + " " + m.text);
    });
    // The session goes on with its own file: that stays the last competition, and the
    // rescue is offered at the next start only if the work is still unsaved then.
    if (saved >= 0 && saved != kNothingToRescue && own.size() >= 2 && own.back() != '\\' && own.back() != '/')
      ProfileWriteString("Oletus", "File", own, IniPath());
  }
  AppendLog("Virhe:", (what + ": " + error).c_str());
  std::string told = "Toiminto keskeytyi virheeseen: " + what + "\n" + error + "\n\n";
  if (saved == kNothingToRescue) {
    told += "Tallentamattomia muutoksia ei ollut.";
  } else if (saved >= 0) {
    told += "Kilpailu on talletettu varmuuden vuoksi tiedostoon " + WorkFilePath("recovery.tmp") + ".";
  } else {
    told += "Varmuustalletus ep\xe4onnistui" + (saveNote.empty() ? std::string() : ": " + saveNote) +
            ". Talleta kilpailu.";
  }
  told += "\nOhjelma jatkaa; tarkista keskeytyneen toiminnon tulos.";
  // Several failures while the first one's box is up (a timer that fails each second)
  // are logged; one box at a time is told.
  if (*telling) return;
  *telling = true;
  MessageBox(main, told, "Virhe", MB_OK | MB_ICONERROR);
  *telling = false;
}

}  // namespace

DispatchFailureHandler MakeDispatchFailureHandler() {
  return [telling = std::make_shared<bool>(false)](const DispatchFailure& failure) {
    OnDispatchFailure(failure, telling.get());
  };
}

}  // namespace tikora
