/*
 * Creates the toolbar and the five-part status bar of the main window, paints the lamp row on the
 * toolbar and writes the class status line. Threads change lamps as atomic states, and
 * SetStatusText, which repaints them after its text, puts the changes on screen. The bar and
 * toolbar handles live in AppState(), and the text functions do nothing while the bar is null, so
 * creation comes first. ShowClassStatus also fills CurrentSelection(), updates the class's
 * complete flag and may post a hot key to the main window.
 */
#include "services/status_bar.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "core/competitor_index_stores.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/service_hooks.h"
#include "services/app_state.h"
#include "services/settings.h"
#include "services/string_table.h"
#include "services/toolbar_images.h"
#include "platform/window/bars.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

constexpr size_t kTooltipSize = 64;
constexpr int kTreeSelectionChanging = -401;
constexpr int kTreeDisplayInfo = -403;

// {image, command}; image -1 is a separator.
constexpr std::pair<int, int> kToolbar[] = {
    {0, 1086},  {1, 1018},   {2, 40125}, {6, 40001}, {-1, 0},    {3, 1010},  {4, 1009},  {5, 1011},
    {-1, 0},    {7, 1001},   {-1, 0},    {8, 1093},  {9, 1003},  {10, 1035}, {11, 40040}, {12, 1294},
    {-1, 0},    {13, 1340},  {-1, 0},    {14, 1282}, {15, 1283}, {16, 1281}, {-1, 0},    {17, 1287},
};

Hwnd Bar() { return AppState().statusBar; }

int TextWidth(const Surface& s, std::string_view text) { return s.TextExtent(text).cx; }

void BlankClassStatus() { SetStatusText(" ", 0); }

}  // namespace

StatusLampsData& StatusLamps() {
  static StatusLampsData lamps;
  return lamps;
}

CurrentSelectionData& CurrentSelection() {
  static CurrentSelectionData selection;
  return selection;
}

namespace {

// The follow and split windows read the selection after any delete.
SelectedCompetitorStore& SelectionStore() {
  static SelectedCompetitorStore store(CurrentSelection().competitor);
  return store;
}

}  // namespace

int CreateStatusBar(Hwnd mainWindow) {
  const Hwnd bar = platform::CreateStatusBar(mainWindow, kStatusBarId, "Tikora / KLa");
  if (!bar) return 0;
  // Stored first, because SetStatusParts takes the bar from AppState() and returns at once when it
  // is null.
  AppState().statusBar = bar;
  SetStatusParts(mainWindow);
  return 1;
}

int CreateMainToolbar(Hwnd mainWindow) {
  std::vector<ToolbarButton> buttons;
  for (const auto& [image, command] : kToolbar) buttons.push_back(ToolbarButton{image, command, true});
  const Hwnd bar = CreateToolbar(mainWindow, kToolbarId, buttons);
  if (!bar) return 0;
  ToolbarSetImages(bar, MainToolbarImages());
  AppState().toolbar = bar;
  return 1;
}

void SetStatusParts(Hwnd mainWindow) {
  if (!Bar()) return;
  Surface measure;
  measure.SelectFont(GetWindowFont(mainWindow));
  // Right edges, worked out from the right so that part 0 gets what is left. In a client area 1000
  // wide, with text widths of 300, 60, 70 and 75, they are 491, 566, 636, 698 and 1000.
  std::vector<int> edges(5);
  edges[4] = GetClientRect(mainWindow).right;
  edges[3] = edges[4] - TextWidth(measure, std::string(30, 'M')) - 2;
  edges[2] = edges[3] - TextWidth(measure, "88:88:88") - 2;
  edges[1] = edges[2] - TextWidth(measure, "Talletettu");
  edges[0] = edges[1] - TextWidth(measure, "Muutoksia:");
  StatusBarSetParts(Bar(), edges);
}

void SetStatusText(std::string_view text, int part, uint32_t style) {
  if (!Bar()) return;
  StatusBarSetText(Bar(), part, text, style);
  // AllocLamp, FreeLamp and SetLampState store a state without painting, so each text written here
  // also brings the lamps up to date.
  PaintLamps();
}

void SetStatusTextColoured(std::string_view text, int part, uint32_t style, Colour colour) {
  if (!Bar()) return;
  StatusBarSetBkColour(Bar(), colour);
  StatusBarSetText(Bar(), part, text, style);
}

void PostStatusText(std::string text, int part) {
  if (const Hwnd bar = Bar()) PostStatusBarText(bar, part, std::move(text));
}

void PaintLamps() {
  const Hwnd toolbar = AppState().toolbar;
  if (!toolbar || !IsWindow(toolbar)) return;
  Surface& surface = GetWindowSurface(toolbar);
  // A state that is not in kOrder is not drawn, so such a slot stays empty after this.
  surface.Clear();
  struct Paint {
    int state;
    Colour colour;
  };
  // One brush per colour, drawn colour by colour.
  constexpr Paint kOrder[] = {{kLampError, Rgb(255, 0, 0)},
                              {kLampData, Rgb(0, 255, 0)},
                              {kLampQuiet, Rgb(255, 255, 0)},
                              {kLampIdle, kInactiveBorderColour}};
  for (const Paint& p : kOrder) {
    for (int i = 0; i < kLampCount; ++i) {
      if (StatusLamps().state[static_cast<size_t>(i)].load() != p.state) continue;
      const int x = kLampLeft + kLampPitch * i;
      surface.RoundRect(Rect{x, kLampTop, x + kLampSize, kLampTop + kLampSize}, p.colour);
    }
  }
  EndPaint(toolbar);
}

int AllocLamp(int first, int state) {
  for (int i = std::max(first, 0); i < kLampCount; ++i) {
    // Set anew for each slot, since a failed exchange overwrites it with the state it found. The
    // exchange claims a free slot in one step, so two threads cannot get the same lamp.
    int32_t expected = kLampFree;
    if (StatusLamps().state[static_cast<size_t>(i)].compare_exchange_strong(expected, state)) return i;
  }
  return -1;
}

int FreeLamp(int slot) {
  // The range check lets a caller pass on the -1 of a failed AllocLamp, here and in SetLampState.
  if (slot >= 0 && slot < kLampCount) StatusLamps().state[static_cast<size_t>(slot)].store(kLampFree);
  return 0;
}

int SetLampState(int slot, int state) {
  if (slot >= 0 && slot < kLampCount) StatusLamps().state[static_cast<size_t>(slot)].store(state);
  return 1;
}

LResult OnMainNotify(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  const NmHdr* header = NotifyHeader(lParam);
  if (!header) return DefWindowProc(window, message, wParam, lParam);
  if (header->code == TTN_NEEDTEXT) {
    auto* tip = reinterpret_cast<NmTooltipText*>(lParam);
    tip->text = LoadString(header->idFrom).substr(0, kTooltipSize);
    return 0;
  }
  if (header->code == -1 || (header->code >= 1 && header->code <= 10)) {
    MessageBox(window, "Notification", "Tuttu", MB_OK);
    return 1;
  }
  // No tree view of the main window sends these; a selection change is refused.
  if (header->code == kTreeSelectionChanging) return 1;
  if (header->code == kTreeDisplayInfo) MessageBox(window, "Kuvaa tarvitaan", "getdispinfo", MB_OK);
  return DefWindowProc(window, message, wParam, lParam);
}

LResult ShowClassStatus(Hwnd, uint32_t, WParam wParam, LParam competitor) {
  EventData& e = Event();
  // A stale index from a dialog or a posted command may point past the table now.
  if (competitor < 0 || competitor >= e.CompetitorCount()) {
    BlankClassStatus();
    return 0;
  }
  const int index = static_cast<int>(competitor);
  const Competitor& record = CompetitorAt(index);
  int cls = record.classIndex;
  // The high word may name another class to show, and 0 keeps the competitor's own. With 3 there
  // and a competitor of class 1, class 3 is shown, while bib and leg still come from the
  // competitor.
  const int asked = static_cast<int>(HighWord(wParam));
  if (asked != 0 && asked != cls) cls = asked;
  // Classes count from 1. A class out of range blanks the line and leaves the earlier selection as
  // it was.
  if (cls < 1 || cls > e.ClassCount() || cls >= e.MaxClasses()) {
    BlankClassStatus();
    return 0;
  }
  CurrentSelectionData& sel = CurrentSelection();
  SelectionStore().Select(index);
  sel.bib = record.bib;
  sel.leg = record.leg;
  sel.cls = cls;
  ClassRecord& klass = ClassAt(cls);
  sel.splitCount = GetClassPointDistances(cls, std::span<float, 64>(sel.splitDistances), 'V');
  sel.chosenSplit = sel.splitCount > 0 ? sel.splitDistances[0] : 0;
  sel.classCode.assign(klass.code.data(), klass.code.size());

  int out = 0, missing = 0;
  const int total = Services().countClassCompetitors(cls, &out, &missing);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s %d %s,", sel.classCode.c_str(), total, "kpl");
  std::string text = buffer;
  if (missing > 0) {
    klass.flags[0] &= static_cast<uint8_t>(~kClassComplete);
    std::snprintf(buffer, sizeof buffer, "Puuttuu:%d H:%d ", missing, out);
    text += buffer;
  } else {
    // The flag holds the last result, so the beep comes when the class turns complete and not on
    // each later call. A missing count above 0 clears the flag, and the next completion beeps
    // again.
    if (!(klass.flags[0] & kClassComplete)) MessageBeep(StartupSettings().otherBeep);
    klass.flags[0] |= kClassComplete;
    text += " Valmis ";
  }
  if (klass.legs > 0) {
    std::snprintf(buffer, sizeof buffer, " %s; %d %s", "Joukkue", klass.legs, "kpl");
    text += buffer;
  }
  if (sel.splitCount > 0) {
    std::snprintf(buffer, sizeof buffer, " %d %s", sel.splitCount, "v\xe4liaikaa");
    text += buffer;
    // The count above is the full splitCount, but at most six distances are listed.
    for (int i = 0; i < sel.splitCount && i < 6; ++i) {
      std::snprintf(buffer, sizeof buffer, "%4.1f,", static_cast<double>(sel.splitDistances[static_cast<size_t>(i)]));
      text += buffer;
    }
  }
  SetStatusText(text, 0);
  // Posted, so it is handled after this call returns. With the default limit of 1000, a counter of
  // 1001 is the first to trigger it, and each later call posts again while the counter stays above
  // the limit.
  if (e.changeCounter.Value() > StartupSettings().saveLimit) {
    if (const Hwnd main = MainWindow()) PostMessage(main, WM_HOTKEY, kHotKeyF02, 0);
  }
  return 0;
}

void ShowClassErrors(int errors) {
  // SetStatusTextColoured does not repaint the lamps; the SetStatusText call after it does.
  SetStatusTextColoured("Sarjavirheit\xe4:", 1, 0, StartupSettings().changeColour);
  SetStatusText(std::to_string(errors), 2);
}

}  // namespace tikora
