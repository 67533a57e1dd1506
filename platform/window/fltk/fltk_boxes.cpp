// Message boxes, the file, colour and font choosers and menus on the screen. Each box
// runs on the layer's nested loop, so times keep arriving while the operator reads it.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Spinner.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>

#include "platform/files.h"
#include "platform/window/fltk/fltk_internal.h"
#include "platform/window/menu.h"

namespace tikora::platform::fltkui {

void RunModalWindow(Fl_Window* window, const std::function<bool()>& done, Hwnd owner, Fl_Widget* focus) {
  ShowModal(window, owner ? MirrorTopWindow(owner) : nullptr, focus);
  RunNestedLoop(0, [&] { return done() || !window->shown(); });
  ModalHiding(window);
  window->hide();
  ModalHidden(window);
}

namespace {

const char* ButtonText(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Peruuta";
    case IDABORT: return "Keskeytä";
    case IDRETRY: return "Yritä uudelleen";
    case IDIGNORE: return "Ohita";
    case IDYES: return "Kyllä";
    case IDNO: return "Ei";
    default: return "?";
  }
}

const char* IconText(uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: return "X";
    case MB_ICONQUESTION: return "?";
    case MB_ICONEXCLAMATION: return "!";
    case MB_ICONINFORMATION: return "i";
    default: return nullptr;
  }
}

}  // namespace

int ShowMessageBoxWindow(const MessageBoxRequest& request) {
  std::vector<int> buttons = MessageBoxButtons(request.type);
  const int defaultId = MessageBoxDefaultButton(request.type);
  size_t defaultIndex = std::find(buttons.begin(), buttons.end(), defaultId) - buttons.begin();
  std::string text = Utf8(request.text);
  fl_font(FL_HELVETICA, kDialogFontSize + 1);
  int tw = 0, th = 0;
  fl_measure(text.c_str(), tw, th, 0);
  const char* icon = IconText(request.type);
  int iconWidth = icon ? 48 : 0;
  int buttonWidth = 0;
  for (int id : buttons) buttonWidth = std::max(buttonWidth, static_cast<int>(fl_width(ButtonText(id))) + 24);
  buttonWidth = std::max(buttonWidth, 80);
  int rowWidth = static_cast<int>(buttons.size()) * (buttonWidth + 8);
  // The label loses 3 pixels on each side to its box: without them the last word of a
  // measured line ("tallentamatta ?") would wrap onto a line of its own.
  constexpr int kLabelInset = 6;
  int width = std::min(900, std::max({tw + kLabelInset + iconWidth + 40, rowWidth + 20, 220}));
  if (tw + kLabelInset + iconWidth + 40 > width) {
    // A long text wraps in the widest box: measure it as it will be drawn.
    tw = width - iconWidth - 36 - kLabelInset;
    th = 0;
    fl_measure(text.c_str(), tw, th, 0);
  }
  int height = std::max(th, 32) + 80;
  auto window = std::make_unique<Fl_Double_Window>(width, height);
  std::string caption = Utf8(request.caption);
  window->copy_label(caption.c_str());
  int answer = 0;
  // Each button and the window's close box answer through one of these.
  struct Answer {
    int* answer;
    int id;
  };
  std::deque<Answer> answers;
  auto set = [](Fl_Widget*, void* a) {
    auto* answer = static_cast<Answer*>(a);
    if (answer->id) *answer->answer = answer->id;
  };
  if (icon) {
    auto* box = new Fl_Box(16, 16, 32, 32);
    box->copy_label(icon);
    box->box(FL_OVAL_BOX);
    box->color((request.type & MB_ICONMASK) == MB_ICONSTOP ? FL_RED : FL_BLUE);
    box->labelcolor(FL_WHITE);
    box->labelfont(FL_HELVETICA_BOLD);
    box->labelsize(20);
  }
  auto* message = new Fl_Box(20 + iconWidth, 16, width - iconWidth - 36, std::max(th, 32));
  message->copy_label(LabelUtf8(request.text).c_str());
  message->labelsize(kDialogFontSize + 1);
  message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  int at = (width - rowWidth) / 2 + 4;
  Fl_Button* defaultButton = nullptr;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Fl_Button* b = i == defaultIndex ? new Fl_Return_Button(at, height - 44, buttonWidth, 28)
                                     : new Fl_Button(at, height - 44, buttonWidth, 28);
    b->copy_label(ButtonText(buttons[i]));
    b->labelsize(kDialogFontSize);
    answers.push_back(Answer{&answer, buttons[i]});
    b->callback(set, &answers.back());
    if (i == defaultIndex) defaultButton = b;
    at += buttonWidth + 8;
  }
  window->end();
  // Closing the box answers as Esc does: Cancel when there is one, OK alone.
  bool hasCancel = std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end();
  int closeAnswer = hasCancel ? IDCANCEL : buttons.size() == 1 ? buttons[0] : 0;
  answers.push_back(Answer{&answer, closeAnswer});
  window->callback(set, &answers.back());
  window->hotspot(window.get());
  // The keyboard starts on the default button, as Enter does: Space must not answer
  // with another one.
  RunModalWindow(window.get(), [&] { return answer != 0; }, request.owner, defaultButton);
  if (answer == 0) {
    // The loop ended without an answer (the program is quitting).
    answer = closeAnswer ? closeAnswer : buttons.back();
  }
  return answer;
}

namespace {

// Adds OK and Cancel at (x, y), ends the window and runs it over `owner`: IDOK, or
// IDCANCEL for Cancel and the close box.
int RunOkCancel(Fl_Window* window, int x, int y, Hwnd owner) {
  int answer = 0;
  auto* ok = new Fl_Return_Button(x, y, 80, 28, "OK");
  auto* cancel = new Fl_Button(x + 90, y, 80, 28, "Peruuta");
  ok->callback([](Fl_Widget*, void* a) { *static_cast<int*>(a) = IDOK; }, &answer);
  cancel->callback([](Fl_Widget*, void* a) { *static_cast<int*>(a) = IDCANCEL; }, &answer);
  window->end();
  RunModalWindow(window, [&] { return answer != 0; }, owner);
  return answer == IDOK ? IDOK : IDCANCEL;
}

}  // namespace

bool ShowColourWindow(ColourRequest& request) {
  auto window = std::make_unique<Fl_Double_Window>(260, 250, "Väri");
  auto* chooser = new Fl_Color_Chooser(10, 10, 240, 190);
  chooser->rgb((request.colour & 0xFF) / 255.0, ((request.colour >> 8) & 0xFF) / 255.0,
               ((request.colour >> 16) & 0xFF) / 255.0);
  if (RunOkCancel(window.get(), 80, 212, request.owner) != IDOK) return false;
  auto byte = [](double v) { return static_cast<unsigned>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
  request.colour = Rgb(byte(chooser->r()), byte(chooser->g()), byte(chooser->b()));
  return true;
}

bool ShowFontWindow(FontRequest& request) {
  static const char* const kFaces[] = {"Arial", "Courier New", "MS Sans Serif", "Tahoma",
                                       "Times New Roman", "Verdana"};
  auto window = std::make_unique<Fl_Double_Window>(360, 260, "Fontti");
  auto* faces = new Fl_Hold_Browser(10, 10, 200, 200);
  for (const char* face : kFaces) faces->add(face);
  int chosen = 0;
  for (int i = 0; i < static_cast<int>(std::size(kFaces)); ++i) {
    if (request.font.face == kFaces[i]) chosen = i + 1;
  }
  if (!chosen) {
    faces->add(Utf8(request.font.face).c_str());
    chosen = faces->size();
  }
  faces->value(chosen);
  auto* size = new Fl_Spinner(280, 10, 70, 26, "Koko");
  size->range(6, 72);
  size->value(FontSize(request.font));
  auto* bold = new Fl_Check_Button(220, 50, 130, 26, "Lihavoitu");
  bold->value(request.font.weight >= 600);
  auto* italic = new Fl_Check_Button(220, 80, 130, 26, "Kursiivi");
  italic->value(request.font.italic);
  if (RunOkCancel(window.get(), 180, 222, request.owner) != IDOK || faces->value() < 1) return false;
  request.font.face = Cp1252(faces->text(faces->value()));
  request.font.height = static_cast<int>(size->value());
  request.font.width = 0;
  request.font.weight = bold->value() ? 700 : 400;
  request.font.italic = italic->value() != 0;
  return true;
}

void BuildMenuItems(Hmenu menu, std::vector<Fl_Menu_Item>* items, std::deque<std::string>* labels) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    int state = GetMenuState(menu, static_cast<uint32_t>(i), MF_BYPOSITION);
    if (state < 0) continue;
    if (state & MF_SEPARATOR) {
      if (!items->empty()) items->back().flags |= FL_MENU_DIVIDER;
      continue;
    }
    std::string text = GetMenuString(menu, static_cast<uint32_t>(i), MF_BYPOSITION);
    // A tab starts the key name on the right; FLTK shows it after a gap.
    for (char& c : text) {
      if (c == '\t') c = ' ';
    }
    labels->push_back(LabelUtf8(text));
    Fl_Menu_Item item{};
    item.text = labels->back().c_str();
    Hmenu sub = GetSubMenu(menu, i);
    if (state & (MF_GRAYED | MF_DISABLED)) item.flags |= FL_MENU_INACTIVE;
    if (sub) {
      item.flags |= FL_SUBMENU;
      items->push_back(item);
      BuildMenuItems(sub, items, labels);  // ends the submenu itself
      continue;
    }
    if (state & MF_CHECKED) item.flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
    item.user_data_ = reinterpret_cast<void*>(static_cast<intptr_t>(GetMenuItemID(menu, i)));
    items->push_back(item);
  }
  items->push_back(Fl_Menu_Item{});
}

int ShowPopupMenu(Hmenu menu, Point at) {
  std::vector<Fl_Menu_Item> items;
  std::deque<std::string> labels;
  BuildMenuItems(menu, &items, &labels);
  if (items.size() < 2) return 0;
  // popup() places the menu relative to the window of the last event.
  int x = at.x - (Fl::event_x_root() - Fl::event_x());
  int y = at.y - (Fl::event_y_root() - Fl::event_y());
  const Fl_Menu_Item* chosen = nullptr;
  {
    MenuLoopScope menuDown;
    chosen = items.front().popup(x, y);
  }
  if (!chosen || (chosen->flags & FL_SUBMENU)) return 0;
  return static_cast<int>(reinterpret_cast<intptr_t>(chosen->user_data_));
}

}  // namespace tikora::platform::fltkui
