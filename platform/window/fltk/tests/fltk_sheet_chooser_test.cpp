// Property sheet tabs, the file chooser and the default button of message boxes on a
// real X server, driven through it as an operator would.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/print_surface.h"
#include "platform/window/controls.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/property_sheet.h"
#include "platform/window/fltk/tests/screen_test_support.h"

#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>

namespace tikora::platform {
namespace {

using screen::ScreenTest;

// Steps run one by one from a timer on whatever modal loop is running, each when its
// condition holds; a step that never becomes ready fails the test and ends the loop
// through `giveUp`.
class Steps {
 public:
  // `ready` is asked at each tick until it holds, so it may be called many times and can store
  // what it finds; `act` runs once.
  struct Step {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  // Must be made before the blocking call it is to drive: the timer's window then gets its ticks
  // from that call's loop. The window is not visible, and its procedure holds `this`, so the
  // object has to stay where it is.
  Steps(std::vector<Step> steps, std::function<void()> giveUp)
      : steps_(std::move(steps)), giveUp_(std::move(giveUp)) {
    WindowDescription description;
    description.text = "steps";
    description.rect = Rect{0, 0, 10, 10};
    description.proc = [this](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m != WM_TIMER) return DefWindowProc(h, m, w, l);
      Tick();
      return 0;
    };
    window_ = CreateWindowFrom(description);
    SetTimer(window_, 1, 50);
  }
  // Takes the timer's window away, so that no tick reaches a Steps that is gone. The window may
  // have been destroyed earlier, hence the question first.
  ~Steps() {
    if (IsWindow(window_)) DestroyWindow(window_);
  }
  // True as soon as the last step's condition has held, since `next_` moves on before the step
  // acts. It tells that the steps were reached, not that the checks inside them passed.
  bool Done() const { return next_ >= steps_.size(); }

 private:
  // Handles at most one step a tick, so the loop gets to run between one step's action and the
  // next step's condition.
  void Tick() {
    if (Done() || failed_ || busy_) return;
    // A condition or an action may itself run messages and bring the next tick in here; without
    // this mark the same step, or the one after it, would start inside the current one.
    busy_ = true;
    Step& step = steps_[next_];
    if (step.ready()) {
      // The waiting count is for one step, not for the whole list, so a slow step takes nothing
      // from those after it.
      ticks_ = 0;
      // Moved on before the action, which may end the modal loop: the list then already counts as
      // done.
      ++next_;
      step.act();
    } else if (++ticks_ > 300) {
      // Reached on the 301st tick without success, about 15 seconds at 50 ms each.
      ADD_FAILURE() << "step \"" << step.name << "\" never became ready";
      failed_ = true;
      // Has to end the modal loop, or the test would stay inside its blocking call. `failed_` is
      // set first, so later ticks do nothing.
      giveUp_();
    }
    busy_ = false;
  }
  std::vector<Step> steps_;
  std::function<void()> giveUp_;
  size_t next_ = 0;
  int ticks_ = 0;
  bool failed_ = false;
  bool busy_ = false;
  Hwnd window_ = 0;
};

// A box or chooser of the backend's own, once it is on the screen.
Fl_Window* ShownBox() {
  // FLTK puts the topmost modal window first when there is one, so the owner window, which is not
  // modal, gives null here.
  Fl_Window* w = Fl::first_window();
  return w && w->shown() && w->modal() ? w : nullptr;
}

// Whether a widget of the group, or of a group in it, has `text` in its label.
bool Shows(Fl_Group* group, const char* text) {
  // Goes depth first and stops at the first match. Widgets without a label are passed over, and
  // the label of `group` itself is not looked at.
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* c = group->child(i);
    if (c->label() && std::strstr(c->label(), text)) return true;
    if (c->as_group() && Shows(c->as_group(), text)) return true;
  }
  return false;
}

// The caption is converted from UTF-8 here, so a title held in CP1252 has to be turned into UTF-8
// by the caller first.
DialogTemplate Page(const char* name, const char* caption, int editId) {
  DialogTemplate t;
  t.name = name;
  t.caption = Utf8ToCp1252(caption);
  t.cx = 220;
  t.cy = 90;
  t.controls = {Label(-1, Utf8ToCp1252("&Tieto:"), 8, 8, 60, 9), EditBox(editId, 8, 19, 150, 13)};
  return t;
}

// Gives the sheets, choosers and boxes a visible owner. The tests wait for it to be viewable
// before they open anything modal over it.
class OwnerWindow {
 public:
  OwnerWindow() {
    WindowDescription description;
    description.text = "Tikora";
    description.rect = Rect{10, 10, 610, 410};
    description.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    hwnd = CreateWindowFrom(description);
  }
  Hwnd hwnd = 0;
};

TEST_F(ScreenTest, SheetPagesAreReachedByTabClickCtrlTabAndCtrlPageKeys) {
  OwnerWindow owner;
  ASSERT_TRUE(RunUntil([&] { return Viewable(owner.hwnd); }));
  const DialogTemplate pages[] = {Page("S1", "Perustiedot", 201), Page("S2", "Sarjat ja lähdöt", 202),
                                  Page("S3", "Väliajat", 203)};
  PropertySheetHeader header;
  header.owner = owner.hwnd;
  header.caption = Utf8ToCp1252("Kilpailun asetukset");
  for (auto& p : pages) {
    PropertySheetPage page;
    // The page keeps the template's address, so `pages` must live until PropertySheet has
    // returned.
    page.dialogTemplate = &p;
    page.proc = [](Hwnd, uint32_t m, WParam, LParam) -> LResult { return m == WM_INITDIALOG ? 1 : 0; };
    header.pages.push_back(page);
  }
  Hwnd sheet = 0;
  // Gives -1 before the sheet is known, which matches no page, so a step that waits for a page
  // cannot pass early.
  auto current = [&] { return sheet ? PropSheetGetCurSel(sheet) : -1; };
  auto keyToSheet = [&] {
    // Keys go to the window under the pointer on a server without a window manager.
    MovePointerTo(sheet);
  };
  // Control goes down before the key and up after it, so the server reports the key with Control
  // held. With `shift` the same wrapping gives Ctrl+Shift+Tab.
  auto ctrl = [&](KeySym key, bool shift = false) {
    KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
    XTestFakeKeyEvent(display_, control, True, 0);
    PressKeysym(key, shift);
    XTestFakeKeyEvent(display_, control, False, 0);
    XFlush(display_);
  };
  auto clickTab = [&](int page) {
    Rect r = ScreenRectOfSheetTab(sheet, page);
    // A failure here returns from this lambda alone. No click is made, the next step never becomes
    // ready and the steps give up, which closes the sheet.
    ASSERT_GT(r.Width(), 0) << "tab " << page << " is not on the screen";
    XTestFakeMotionEvent(display_, -1, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
  };
  Steps steps(
      {
          {"the sheet shows",
           [&] {
             // Asked anew at each tick: until the sheet is up the active window is some other one,
             // and the kind check turns it down.
             sheet = GetActiveWindow();
             return GetWindowKind(sheet) == WindowKind::PropertySheet && Viewable(sheet);
           },
           [&] {
             Screenshot(sheet, "sheet_tabs_first");
             clickTab(1);
           }},
          {"a click on the second tab turns to it", [&] { return current() == 1; },
           [&] {
             Screenshot(sheet, "sheet_tabs_second");
             clickTab(2);
           }},
          {"a click on the third tab turns to it", [&] { return current() == 2; },
           [&] {
             // The earlier steps used clicks, which place the pointer themselves. From here on the
             // steps use keys, which need it over the sheet.
             keyToSheet();
             ctrl(XK_Tab);
           }},
          {"Ctrl+Tab goes round to the first", [&] { return current() == 0; }, [&] { ctrl(XK_Next); }},
          {"Ctrl+PgDn turns to the second", [&] { return current() == 1; }, [&] { ctrl(XK_Prior); }},
          {"Ctrl+PgUp turns back to the first", [&] { return current() == 0; },
           [&] { ctrl(XK_Tab, true); }},
          {"Ctrl+Shift+Tab goes round to the last", [&] { return current() == 2; },
           [&] { PropSheetPressButton(sheet, PSBTN_CANCEL); }},
      },
      [&] {
        if (sheet) PropSheetPressButton(sheet, PSBTN_CANCEL);
      });
  // Returns once a step has pressed Cancel. On the way the current page went 0, 1, 2 by clicks,
  // then 0, 1, 0, 2 by keys, so both ends of the strip were passed round.
  PropertySheet(header);
  EXPECT_TRUE(steps.Done());
}

// A sheet of many pages is as wide as its tab strip: every tab can be clicked.
TEST_F(ScreenTest, EveryTabOfASheetOfManyPagesIsOnTheSheet) {
  OwnerWindow owner;
  ASSERT_TRUE(RunUntil([&] { return Viewable(owner.hwnd); }));
  // The literal is split after \xf6 because a hex escape takes every hex digit that follows, and
  // the "a" of "aika" is one.
  const char* titles[] = {"Tunnus", "L\xe4ht\xf6" "aika", "Kilpailumaksut", "Viesti", "V\xe4liajat ja kierrokset",
                          "Sakot", "Hirvenhiihto", "Rata"};
  std::vector<DialogTemplate> templates;
  for (const char* t : titles) templates.push_back(Page("P", t, 201));
  PropertySheetHeader header;
  header.owner = owner.hwnd;
  header.caption = "H21";
  for (size_t i = 0; i < templates.size(); ++i) {
    PropertySheetPage page;
    // Addresses are taken after the vector is complete. Another push_back could move the templates
    // and leave the pages pointing at freed memory.
    page.dialogTemplate = &templates[i];
    page.title = titles[i];
    page.proc = [](Hwnd, uint32_t m, WParam, LParam) -> LResult { return m == WM_INITDIALOG ? 1 : 0; };
    header.pages.push_back(page);
  }
  Hwnd sheet = 0;
  Steps steps({{"the sheet shows",
                [&] {
                  sheet = GetActiveWindow();
                  return GetWindowKind(sheet) == WindowKind::PropertySheet && Viewable(sheet);
                },
                [&] {
                  Screenshot(sheet, "sheet_tabs_many");
                  const Rect window = ScreenRectOfWindow(sheet);
                  for (size_t i = 0; i < templates.size(); ++i) {
                    const Rect tab = ScreenRectOfSheetTab(sheet, static_cast<int>(i));
                    // An expectation, not an assertion, so the loop goes on and each title that
                    // passes the edge is named in one run.
                    EXPECT_LE(tab.right, window.right) << titles[i];
                  }
                  PropSheetPressButton(sheet, PSBTN_CANCEL);
                }}},
              [&] {
                if (sheet) PropSheetPressButton(sheet, PSBTN_CANCEL);
              });
  PropertySheet(header);
  EXPECT_TRUE(steps.Done());
}

// A strip wider than the screen scrolls: the sheet stays on the screen, the tabs beyond
// its edge are reached by the strip's arrow and by Ctrl+PgUp round to the last page,
// which brings its tab into sight, and a click on it turns to it.
TEST_F(ScreenTest, AStripWiderThanTheScreenScrollsToEveryTab) {
  OwnerWindow owner;
  ASSERT_TRUE(RunUntil([&] { return Viewable(owner.hwnd); }));
  std::vector<std::string> titles;
  for (int i = 1; i <= 18; ++i) titles.push_back("V\xe4liajat ja kierrokset " + std::to_string(i));
  std::vector<DialogTemplate> templates;
  // The titles are CP1252 and Page converts from UTF-8, so they are turned into UTF-8 first to
  // come out the same.
  for (const std::string& t : titles) templates.push_back(Page("P", Cp1252ToUtf8(t).c_str(), 201));
  PropertySheetHeader header;
  header.owner = owner.hwnd;
  header.caption = "H21";
  for (size_t i = 0; i < templates.size(); ++i) {
    PropertySheetPage page;
    page.dialogTemplate = &templates[i];
    page.title = titles[i];
    page.proc = [](Hwnd, uint32_t m, WParam, LParam) -> LResult { return m == WM_INITDIALOG ? 1 : 0; };
    header.pages.push_back(page);
  }
  // Eighteen titles, so the last page is 17, counted from 0.
  const int last = static_cast<int>(titles.size()) - 1;
  Hwnd sheet = 0;
  // Filled by the first step and used by the later ones to place their clicks, so the sheet must
  // stay where it was first shown.
  Rect window;
  // A tab scrolled out of sight is taken to have a rectangle of no width.
  auto shown = [&](int page) { return ScreenRectOfSheetTab(sheet, page).Width() > 0; };
  auto click = [&](const Rect& r) {
    XTestFakeMotionEvent(display_, -1, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
  };
  int firstHidden = -1;
  Steps steps(
      {{"the sheet shows",
        [&] {
          sheet = GetActiveWindow();
          return GetWindowKind(sheet) == WindowKind::PropertySheet && Viewable(sheet);
        },
        [&] {
          window = ScreenRectOfWindow(sheet);
          Screenshot(sheet, "sheet_tabs_scrolling");
          EXPECT_GE(window.left, 0);
          EXPECT_LE(window.right, GetScreenSize().cx);
          EXPECT_TRUE(shown(0));
          // Stops at the first tab out of sight: with tabs 0 to 4 shown, `firstHidden` becomes 5.
          for (int i = 0; i <= last && firstHidden < 0; ++i)
            if (!shown(i)) firstHidden = i;
          // If it stays at -1 the step ends here without a click on the arrow. The next step then
          // waits in vain and the steps give up.
          ASSERT_GT(firstHidden, 0) << "every tab fits: the strip does not scroll";
          for (int i = 0; i <= last; ++i) {
            if (shown(i)) { EXPECT_LE(ScreenRectOfSheetTab(sheet, i).right, window.right) << i; }
          }
          const Rect on = SheetScrollArrow(window.Width(), true);
          // The arrow's rectangle is counted from the sheet's corner and the pointer's place from
          // the screen's: an arrow at 500 in a sheet whose left edge is at 40 is clicked from 540
          // on.
          click(Rect{window.left + on.left, window.top + on.top, window.left + on.right, window.top + on.bottom});
        }},
       {"the arrow brings the next tab into sight", [&] { return shown(firstHidden) && !shown(0); },
        [&] {
          Screenshot(sheet, "sheet_tabs_scrolled");
          MovePointerTo(sheet);
          KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
          XTestFakeKeyEvent(display_, control, True, 0);
          // The arrow moved the strip but turned no page, so page 0 is still current and a single
          // step back is expected to go round to page 17.
          PressKeysym(XK_Prior);
          XTestFakeKeyEvent(display_, control, False, 0);
          XFlush(display_);
        }},
       {"Ctrl+PgUp turns round to the last page, its tab in sight",
        [&] { return PropSheetGetCurSel(sheet) == last && shown(last); },
        [&] {
          Screenshot(sheet, "sheet_tabs_last");
          EXPECT_LE(ScreenRectOfSheetTab(sheet, last).right, window.right);
          // Back to the first by the other arrow, and a click on it.
          const Rect back = SheetScrollArrow(window.Width(), false);
          // One click for each tab before the last, 17 in all: enough if each brings back at least
          // one tab. Clicks left over when the strip is at its start must change nothing.
          for (int i = 0; i < last; ++i)
            click(Rect{window.left + back.left, window.top + back.top, window.left + back.right,
                       window.top + back.bottom});
        }},
       {"the back arrow brings the first tab into sight", [&] { return shown(0); },
        [&] { click(ScreenRectOfSheetTab(sheet, 0)); }},
       {"a click on the first tab turns to it", [&] { return PropSheetGetCurSel(sheet) == 0; },
        [&] { PropSheetPressButton(sheet, PSBTN_CANCEL); }}},
      [&] {
        if (sheet) PropSheetPressButton(sheet, PSBTN_CANCEL);
      });
  PropertySheet(header);
  EXPECT_TRUE(steps.Done());
}

// "Valitse kirjoitin" on the screen: the CUPS destinations and the PDF file.
TEST_F(ScreenTest, ThePrinterChoiceListsTheDestinationsAndThePdfFile) {
  OwnerWindow owner;
  ASSERT_TRUE(RunUntil([&] { return Viewable(owner.hwnd); }));
  Hwnd dialog = 0;
  std::vector<std::string> offered;
  Steps steps({{"the choice shows",
                [&] {
                  dialog = GetActiveWindow();
                  return IsModalDialog(dialog) && Viewable(dialog);
                },
                [&] {
                  Screenshot(dialog, "printer_choice");
                  Hwnd list = GetDlgItem(dialog, 101);
                  for (int i = 0; i < ListBoxGetCount(list); ++i) offered.push_back(ListBoxGetText(list, i));
                  // Cancel is sent as the button's own command, so PrintDialog ends as if the
                  // operator had pressed it and returns false.
                  SendMessage(dialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
                }}},
              [&] {
                if (dialog) EndDialog(dialog, IDCANCEL);
              });
  PrintDialogRequest request;
  request.owner = owner.hwnd;
  EXPECT_FALSE(PrintDialog(request));
  EXPECT_TRUE(steps.Done());
  ASSERT_FALSE(offered.empty());
  // The printers before it depend on the machine, so the test looks at the last entry alone.
  EXPECT_EQ(offered.back(), "PDF-tiedosto");
}

// The chooser of the backend's own, as the tests ask for it: its title is the program's
// and a path typed into it comes back exactly as typed.
TEST_F(ScreenTest, FileChooserShowsItsTitleAndKeepsATypedPath) {
  setenv("TIKORA_FILE_CHOOSER", "fltk", 1);
  tikora::testing::TempDir dir;
  // The folders are made but not the file, so the first part also shows that the open chooser
  // gives back a path where no file exists yet.
  std::filesystem::create_directories(dir.path() / "x" / "y");
  const std::string typed = dir.File("x/y/entries.csv");
  OwnerWindow owner;
  ASSERT_TRUE(RunUntil([&] { return Viewable(owner.hwnd); }));
  std::string title;
  std::string shown;
  Steps steps(
      {
          {"the chooser shows",
           [&] {
             return ShownBox() != nullptr;
           },
           [&] {
             title = ShownBox()->label() ? ShownBox()->label() : "";
             XTestFakeMotionEvent(display_, -1, ShownBox()->x_root() + 20, ShownBox()->y_root() + 20, 0);
             // Whatever name was offered goes: the operator types a whole path.
             KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
             XTestFakeKeyEvent(display_, control, True, 0);
             // Ctrl+A and then Backspace empty the field; without them the typed path would be
             // mixed with the "*.csv" offered at the start.
             PressKeysym(XK_a);
             XTestFakeKeyEvent(display_, control, False, 0);
             PressKeysym(XK_BackSpace);
             TypeText(typed);
           }},
          {"the path is typed",
           [&] {
             // The cast gives null when the focus is elsewhere or nowhere. `shown` then says so in
             // the failure message instead of a half-typed path.
             auto* input = dynamic_cast<Fl_Input*>(Fl::focus());
             shown = input ? input->value() : "(focus is no input)";
             return shown == typed;
           },
           [&] {
             screen::Image shot;
             std::string error;
             // FLTK draws through fl_display and the picture is taken through display_. The server
             // keeps no order between two connections, so FLTK's requests are finished first.
             XSync(fl_display, False);
             screen::CaptureWindowOf(display_, fl_xid(ShownBox()), "file_chooser", &shot);
             PressKeysym(XK_Return);
           }},
      },
      [&] {
        if (ShownBox()) ShownBox()->do_callback();
      });
  FileDialogRequest request;
  request.owner = owner.hwnd;
  // Goes in as CP1252 and is compared below with the UTF-8 label FLTK holds, so the dash and the
  // accented letters check the conversion as well.
  request.title = Utf8ToCp1252("Valitse ilmoittautumistiedosto – Äänekoski");
  request.filters = {{"CSV-tiedostot", "*.csv"}, {"Kaikki", "*.*"}};
  request.fileName = "*.csv";
  request.initialFolder = dir.path().string();
  const bool chosen = GetOpenFileName(request);
  // Taken back before the assertions, since ASSERT_TRUE below may leave the test early and the
  // setting would stay for the tests after it.
  unsetenv("TIKORA_FILE_CHOOSER");
  EXPECT_TRUE(steps.Done()) << "the name field shows \"" << shown << "\"";
  EXPECT_EQ(title, "Valitse ilmoittautumistiedosto – Äänekoski");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(request.fileName, typed);

  // Saving onto that file, now there, asks first; Enter, the question's default, takes
  // back the choice so nothing is written over it.
  std::ofstream(typed) << "ilmot";
  Steps save(
      {
          {"the save chooser shows",
           [&] {
             return ShownBox() != nullptr;
           },
           [&] {
             KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
             XTestFakeKeyEvent(display_, control, True, 0);
             PressKeysym(XK_a);
             XTestFakeKeyEvent(display_, control, False, 0);
             PressKeysym(XK_BackSpace);
             TypeText(typed);
           }},
          {"the path is typed",
           [&] {
             auto* input = dynamic_cast<Fl_Input*>(Fl::focus());
             return input && typed == input->value();
           },
           [&] { PressKeysym(XK_Return); }},
          {"the overwrite question shows",
           [&] {
             // The chooser is a modal box too, so a box on the screen is not enough: the word in
             // its labels tells the question from the chooser below it.
             return ShownBox() != nullptr && Shows(ShownBox(), "korvata");
           },
           [&] {
             // The question is a new window, and Enter goes to the window under the pointer, so
             // the pointer is moved onto it first.
             XTestFakeMotionEvent(display_, -1, ShownBox()->x_root() + 20, ShownBox()->y_root() + 20, 0);
             XSync(fl_display, False);
             screen::Image shot;
             screen::CaptureWindowOf(display_, fl_xid(ShownBox()), "overwrite_question", &shot);
             PressKeysym(XK_Return);
           }},
      },
      [&] {
        if (ShownBox()) ShownBox()->do_callback();
      });
  FileDialogRequest saving;
  saving.owner = owner.hwnd;
  saving.save = true;
  // Asks for the question about an existing file, which the third step waits for.
  saving.flags = OFN_OVERWRITEPROMPT;
  saving.filters = {{"CSV-tiedostot", "*.csv"}};
  saving.fileName = "*.csv";
  saving.initialFolder = dir.path().string();
  setenv("TIKORA_FILE_CHOOSER", "fltk", 1);
  const bool overwrite = GetSaveFileName(saving);
  unsetenv("TIKORA_FILE_CHOOSER");
  EXPECT_TRUE(save.Done());
  EXPECT_FALSE(overwrite) << "Enter overwrote " << saving.fileName;
}

// A question that throws work away has "Ei" as its default: Enter answers no, and so
// does Space, which starts on the default button.
TEST_F(ScreenTest, EnterAndSpaceAnswerAQuestionWithItsSecondDefaultButton) {
  OwnerWindow owner;
  ASSERT_TRUE(RunUntil([&] { return Viewable(owner.hwnd); }));
  for (KeySym key : {XK_Return, XK_space}) {
    SCOPED_TRACE(key);
    // Made anew for each key, since a list that has run to its end does not start again.
    Steps steps({{"the box shows",
                  [&] {
                    return ShownBox() != nullptr;
                  },
                  [&] {
                    XTestFakeMotionEvent(display_, -1, ShownBox()->x_root() + 20, ShownBox()->y_root() + 20, 0);
                    XSync(fl_display, False);
                    screen::Image shot;
                    screen::CaptureWindowOf(display_, fl_xid(ShownBox()), "question_box", &shot);
                    // One line of text: the question mark stays on the line it ends.
                    for (int i = 0; i < ShownBox()->children(); ++i) {
                      Fl_Widget* c = ShownBox()->child(i);
                      if (!c->label() || !std::strstr(c->label(), "tallentamatta")) continue;
                      // fl_measure uses the font set last, so the label's own has to be chosen
                      // before the text is measured.
                      fl_font(c->labelfont(), c->labelsize());
                      // The width goes in as the wrapping limit, here 6 pixels less than the
                      // widget, and the height comes back: a line of 18 pixels gives 18, and a
                      // wrapped text gives 36 and fails.
                      int w = c->w() - 6, h = 0;
                      fl_measure(c->label(), w, h, 0);
                      EXPECT_LE(h, fl_height()) << "the text wraps in its box";
                    }
                    PressKeysym(key);
                  }}},
                [&] {
                  if (ShownBox()) ShownBox()->do_callback();
                });
    int answer = MessageBox(owner.hwnd, Utf8ToCp1252("Muutokset jätetään tallentamatta ?"), "Tikora",
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(answer, IDNO);
  }
}

// Alt and the underlined letter open that menu; the arrows and Enter walk it. A letter
// typed without Alt stays the window's own.
TEST_F(ScreenTest, AltLetterOpensItsMenuAndTheArrowsAndEnterWalkIt) {
  std::vector<int> commands;
  std::string typed;
  WindowDescription description;
  description.text = "Tikora";
  description.rect = Rect{10, 10, 610, 410};
  description.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  // Both messages are noted and still passed on, so the window behaves as it would without the
  // test watching.
  description.proc = [&](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
    if (m == WM_COMMAND) commands.push_back(static_cast<int>(LowWord(w)));
    if (m == WM_CHAR) typed += static_cast<char>(w);
    return DefWindowProc(h, m, w, l);
  };
  Hwnd main = CreateWindowFrom(description);
  SetMenu(main, LoadMenu(MenuTemplate{
                    "TESTI", {MenuPopup("&Kisa", {MenuCommand("&Avaa", 1018), MenuCommand("&Tallenna", 1019)}),
                              MenuPopup("&Tulokset", {MenuCommand("&L\xe4ht\xf6lista", 2001),
                                                      MenuCommand("T&ulosluettelo", 2002)})}}));
  ASSERT_TRUE(RunUntil([&] { return Viewable(main); }));
  MovePointerTo(main);
  // The pointer off the menu bar: the keys, not the mouse, walk the menu.
  Rect r = ScreenRectOfWindow(main);
  // The window is 600 by 400, so this point is inside it and well below the menu bar.
  XTestFakeMotionEvent(display_, -1, r.left + 300, r.top + 300, 0);
  KeyCode alt = XKeysymToKeycode(display_, XK_Alt_L);
  auto altKey = [&](KeySym key) {
    XTestFakeKeyEvent(display_, alt, True, 0);
    PressKeysym(key);
    XTestFakeKeyEvent(display_, alt, False, 0);
    XFlush(display_);
  };
  // From the opened menu two Downs light the second item, 2002. In the other menu two Downs and an
  // Up come back to the first, 1018, so Up is tried as well.
  const struct {
    KeySym letter;
    std::vector<KeySym> walk;
    int command;
  } cases[] = {
      // The menu opens with its title lit; Down lights its items one by one.
      {XK_t, {XK_Down, XK_Down, XK_Return}, 2002},
      {XK_k, {XK_Down, XK_Down, XK_Up, XK_Return}, 1018},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Emptied for each case, so the comparison below also catches a command that came twice.
    commands.clear();
    altKey(c.letter);
    for (KeySym k : c.walk) PressKeysym(k);
    ASSERT_TRUE(RunUntil([&] { return !commands.empty(); })) << "no command came";
    EXPECT_EQ(commands, std::vector<int>{c.command});
  }
  // Without Alt the letter is the window's.
  PressKeysym(XK_t);
  EXPECT_TRUE(RunUntil([&] { return typed == "t"; })) << typed;
  // The one command is still that of the last case: the bare letter has added none.
  EXPECT_TRUE(commands.size() == 1);
  // The procedure refers to `commands` and `typed`, so the window goes before they do.
  DestroyWindow(main);
}

}  // namespace
}  // namespace tikora::platform
