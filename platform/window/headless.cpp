/*
 * Stands in for the screen by answering message boxes, choosers, popup menus and modal dialogs
 * from queues filled beforehand. The Script functions append to queues held by the current
 * backend, and its overrides take answers out again as the program asks for them. A request
 * without a fitting script goes to ReportFailure and still gets an answer, so the caller carries
 * on. Because the queues live in the backend object, scripts must be added after it is installed,
 * and they go away with it.
 */
#include "platform/window/headless.h"

#include <algorithm>
#include <deque>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window/window_internal.h"

namespace tikora::platform {

namespace {

struct BoxScript {
  std::string text;
  std::string caption;
  int answer = IDOK;
  std::function<void()> meanwhile;
};

struct FileScript {
  std::string path;
  std::function<void(const FileDialogRequest&)> check;
};

// With `ok` false the chooser counts as cancelled and `colour` is not looked at.
struct ColourScript {
  bool ok = false;
  Colour colour = kBlack;
};

struct FontScript {
  bool ok = false;
  Font font;
};

struct DialogStep {
  std::string name;
  std::function<void(Hwnd)> step;
};

std::string Describe(const MessageBoxRequest& r) {
  return "\"" + r.text + "\" / \"" + r.caption + "\"";
}

class HeadlessBackend : public Backend {
 public:
  std::deque<BoxScript> boxes;
  std::vector<MessageBoxRequest> shown;
  std::deque<FileScript> files;
  std::deque<ColourScript> colours;
  std::deque<FontScript> fonts;
  std::deque<int> popups;
  std::deque<DialogStep> steps;

  // For a modal window this does not sleep: it runs one scripted step, or returns false when none
  // fits. For the program's own loop (`modal` 0) it returns true even after a timeout, so true
  // does not promise that something is queued.
  bool WaitForEvents(Hwnd modal, int64_t timeoutMs) override {
    if (modal != 0) {
      std::string name = NameOf(modal);
      // The first fitting step wins, not simply the front one, so steps for different dialogs may
      // be scripted interleaved. With steps "A", "B" and "" queued, a wait of dialog "B" takes the
      // second, and its next wait takes the nameless one.
      auto it = std::find_if(steps.begin(), steps.end(), [&](const DialogStep& s) {
        return s.name.empty() || Cp1252Equal(s.name, name);
      });
      if (it == steps.end()) {
        ReportFailure("modal dialog \"" + name + "\" is waiting for the operator and no step is scripted");
        return false;
      }
      // The step leaves the list before it runs, since it may open another modal dialog that comes
      // back into this method, or script more steps. Either would invalidate `it`.
      auto step = std::move(it->step);
      steps.erase(it);
      // The operator's input in the dialog, dispatched as the screen's input is.
      RunGuarded("input", [&] { step(modal); });
      return true;
    }
    // The program's own loop waits for a post from another thread, or for a timer of
    // the real clock. A frozen test clock never brings a timer by waiting.
    auto& s = detail::State();
    // The queue is tested under the mutex and the wait lets go of it while sleeping, so the
    // posting thread can get in.
    std::unique_lock<std::mutex> lock(s.queueMutex);
    if (!s.queue.empty()) return true;
    // Under the test clock a timeout of 50 becomes -1, and then only a post ends the wait. A
    // timeout that is already negative means the same with either clock.
    if (TestClockActive() && timeoutMs >= 0) timeoutMs = -1;
    if (timeoutMs < 0) {
      s.queueSignal.wait(lock, [&] { return !s.queue.empty(); });
    } else {
      // The predicate keeps a spurious wake-up from ending the wait early.
      s.queueSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return !s.queue.empty(); });
    }
    return true;
  }

  int ShowMessageBox(const MessageBoxRequest& request) override {
    shown.push_back(request);
    std::vector<int> allowed = MessageBoxButtons(request.type);
    if (boxes.empty()) {
      ReportFailure("unexpected message box " + Describe(request));
      return Fallback(allowed);
    }
    // The script is copied and removed before `meanwhile` runs, so a box opened from inside it is
    // matched with the following script, not with this one again.
    BoxScript script = boxes.front();
    boxes.pop_front();
    // A script that does not fit is used up all the same, and the next box is compared with the
    // next script.
    if ((!script.text.empty() && script.text != request.text) ||
        (!script.caption.empty() && script.caption != request.caption)) {
      ReportFailure("message box " + Describe(request) + " where \"" + script.text + "\" / \"" +
                    script.caption + "\" was expected");
      return Fallback(allowed);
    }
    if (script.meanwhile) script.meanwhile();
    if (script.answer == kAnswerEnter) return MessageBoxDefaultButton(request.type);
    // The answer must be a button the box really has: IDYES scripted for a box without a Yes
    // button is reported and replaced by the fallback.
    if (std::find(allowed.begin(), allowed.end(), script.answer) == allowed.end()) {
      ReportFailure("message box " + Describe(request) + " has no button " +
                    std::to_string(script.answer));
      return Fallback(allowed);
    }
    return script.answer;
  }

  // `check` runs first and sees the request as the program filled it in. The file name is written
  // only for a non-empty path, so a cancel leaves the caller's value as it was.
  bool ShowFileDialog(FileDialogRequest& request) override {
    if (files.empty()) {
      ReportFailure("unexpected file dialog \"" + request.title + "\"");
      return false;
    }
    FileScript script = std::move(files.front());
    files.pop_front();
    if (script.check) script.check(request);
    if (script.path.empty()) return false;
    request.fileName = script.path;
    return true;
  }

  bool ShowColourChooser(ColourRequest& request) override {
    if (colours.empty()) {
      ReportFailure("unexpected colour chooser");
      return false;
    }
    ColourScript script = colours.front();
    colours.pop_front();
    if (script.ok) request.colour = script.colour;
    return script.ok;
  }

  bool ShowFontChooser(FontRequest& request) override {
    if (fonts.empty()) {
      ReportFailure("unexpected font chooser");
      return false;
    }
    FontScript script = fonts.front();
    fonts.pop_front();
    if (script.ok) request.font = script.font;
    return script.ok;
  }

  // Nothing sounds here: a file that is there counts as played.
  bool PlaySound(const std::string& path) override { return FileExists(path); }

  int TrackPopupMenu(Hmenu, Hwnd, Point) override {
    if (popups.empty()) {
      ReportFailure("unexpected popup menu");
      return 0;
    }
    // A scripted 0 and the unscripted case return the same value; only the failure report tells
    // them apart.
    int id = popups.front();
    popups.pop_front();
    return id;
  }

 private:
  // `allowed` must not be empty. Yes/No/Cancel gives Cancel, Yes/No gives No, and a box with OK
  // alone gives OK.
  static int Fallback(const std::vector<int>& allowed) {
    // The answer that changes least: Cancel or No when the box has one.
    for (int id : {IDCANCEL, IDNO}) {
      if (std::find(allowed.begin(), allowed.end(), id) != allowed.end()) return id;
    }
    return allowed.front();
  }

  static bool Cp1252Equal(const std::string& a, const std::string& b) {
    return detail::CompareNoCase(a, b) == 0;
  }

  // The sheet's name goes before the dialog's template name, and the window text serves when there
  // is neither. An unknown handle gives an empty name, which a nameless step still matches.
  static std::string NameOf(Hwnd modal) {
    detail::Window* w = detail::Find(modal);
    if (!w) return {};
    if (w->sheet) return w->sheet->header.name;
    if (w->dialog) return w->dialog->templateName;
    return w->text;
  }
};

// Returns null after reporting when another kind of backend is installed, so callers must test the
// result before touching a queue.
HeadlessBackend* Headless() {
  auto* h = dynamic_cast<HeadlessBackend*>(&GetBackend());
  if (!h) ReportFailure("the headless backend is not in use");
  return h;
}

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

void ScriptMessageBox(std::string text, std::string caption, int answer, std::function<void()> meanwhile) {
  if (auto* h = Headless())
    h->boxes.push_back(BoxScript{std::move(text), std::move(caption), answer, std::move(meanwhile)});
}

// The reference is to the backend's live list: it grows with later boxes and must not outlive the
// backend. The static empty list gives the function something to refer to when there is no
// headless backend.
const std::vector<MessageBoxRequest>& ShownMessageBoxes() {
  static const std::vector<MessageBoxRequest> none;
  auto* h = Headless();
  return h ? h->shown : none;
}

void ScriptFileDialog(std::string path, std::function<void(const FileDialogRequest&)> check) {
  if (auto* h = Headless()) h->files.push_back(FileScript{std::move(path), std::move(check)});
}

void ScriptColourChooser(bool ok, Colour colour) {
  if (auto* h = Headless()) h->colours.push_back(ColourScript{ok, colour});
}

void ScriptFontChooser(bool ok, const Font& font) {
  if (auto* h = Headless()) h->fonts.push_back(FontScript{ok, font});
}

void ScriptPopupMenu(int id) {
  if (auto* h = Headless()) h->popups.push_back(id);
}

void ScriptDialog(std::string name, std::function<void(Hwnd)> step) {
  if (auto* h = Headless()) h->steps.push_back(DialogStep{std::move(name), std::move(step)});
}

// Counts dialog steps only; waiting boxes, choosers and popup answers are not included.
size_t PendingScriptSteps() {
  auto* h = Headless();
  return h ? h->steps.size() : 0;
}

// Boxes, file answers and dialog steps get an entry each, while colours, fonts and popups get one
// entry per kind: three popup answers left over make one line. The queues are left as they are.
std::vector<std::string> UnusedScripts() {
  std::vector<std::string> out;
  auto* h = Headless();
  if (!h) return out;
  for (auto& b : h->boxes) out.push_back("message box \"" + b.text + "\" / \"" + b.caption + "\"");
  for (auto& f : h->files) out.push_back("file dialog answer \"" + f.path + "\"");
  if (!h->colours.empty()) out.push_back("colour chooser answers");
  if (!h->fonts.empty()) out.push_back("font chooser answers");
  if (!h->popups.empty()) out.push_back("popup menu answers");
  for (auto& s : h->steps) out.push_back("dialog step for \"" + s.name + "\"");
  return out;
}

}  // namespace tikora::platform
