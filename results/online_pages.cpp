/*
 * Keeps a few result pages up to date while the competition runs. The timer tick counts each
 * active page down and posts a message; its handler collects the classes, writes the page to an
 * output that replaces the target on closing, and then starts the page's command. The command runs
 * in a child process, watched by a thread that reports a failure and marks the run done.
 * Countdown, last reported failure and running command are shared through OnlinePages(), while the
 * other settings are read from the ini file each time a page is written.
 */
#include "results/online_pages.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/work_folder.h"
#include "services/app_state.h"
#include "services/status_bar.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/html_pages.h"
#include "results/list_headings.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/row_layouts.h"

// POSIX leaves this declaration to the program; the child process is given this environment.
extern char** environ;

namespace tikora {

// A command runs in a process group of its own, so that one that hangs (an upload that
// never ends) can be stopped whole, with whatever it started.
struct OnlineCommandRun {
  // Also the number of the process group, as RunOnlineCommand starts the child as leader of a new
  // one. Set before the thread starts.
  pid_t pid = 0;
  std::thread thread;
  // Set by the watching thread as its last act and polled by Finish and RunOnlineCommand from
  // outside, hence atomic.
  std::atomic<bool> done{false};
  // Waits at most `boundMs` for the command; one still running then is stopped.
  void Finish(int boundMs) {
    for (int waited = 0; !done && waited < boundMs; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A negative number signals the whole group. The check for pid above 0 matters, since kill
    // with 0 would hit this program's own group. Once the child is dead, the thread's waitpid
    // returns and the join below can finish.
    if (!done && pid > 0) kill(-pid, SIGKILL);
    if (thread.joinable()) thread.join();
  }
  // Destroying a std::thread that is still joinable ends the program, so the run is always
  // finished here first, which can take up to the exit bound.
  ~OnlineCommandRun() { Finish(kOnlineCommandExitBoundMs); }
};

namespace {

constexpr int kMaxOnlineClasses = 40;
constexpr const char* kLayoutSection = "Online_HTML";

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// Pages count from 0 in the code and from 1 in the ini file: page 0 reads "ONLINE_1".
std::string Section(int page) { return "ONLINE_" + std::to_string(page + 1); }

std::string Key(int page, const char* key) { return platform::ProfileGetString(Section(page), key, "", Ini()); }

// A snapshot of the texts a page is built from, used only for comparison. INTERVAL and ACTIVE are
// not part of it, so changing those alone does not bring a known failure's box back.
std::string SettingsText(int page) {
  std::string all;
  for (const char* key : {"FILE", "CLASSES", "HEAD", "BODY", "ALWAYS", "COMMAND"}) all += Key(page, key) + "\n";
  for (const std::string& key : platform::ProfileKeys(kLayoutSection, Ini()))
    all += key + "=" + platform::ProfileGetString(kLayoutSection, key, "", Ini()) + "\n";
  return all;
}

// A failure is shown once for the settings in force; while they stay, it is only logged.
int Fail(int page, const std::string& text, const char* caption = "ONLINE") {
  OnlinePage& p = OnlinePages().pages[static_cast<size_t>(page)];
  std::string settings = SettingsText(page);
  std::string line = "Seuranta " + std::to_string(page + 1) + ": " + text;
  AppendLog("ONLINE", line.c_str());
  if (p.reportedSettings != settings) {
    // Stored before the box opens, so an update handled while it is still on screen finds the
    // failure already reported and opens no second one.
    p.reportedSettings = settings;
    platform::MessageBox(PrintState().owner, text, caption, platform::MB_ICONINFORMATION);
  }
  return 0;
}

// "H21; D21 ;;H35" gives H21, D21 and H35: blanks around a code and empty pieces go, and reading
// stops at kMaxOnlineClasses codes.
std::vector<std::string> SplitCodes(std::string_view text) {
  std::vector<std::string> codes;
  size_t at = 0;
  while (at <= text.size() && static_cast<int>(codes.size()) < kMaxOnlineClasses) {
    size_t end = text.find(';', at);
    if (end == std::string_view::npos) end = text.size();
    std::string code(text.substr(at, end - at));
    while (!code.empty() && code.back() == ' ') code.pop_back();
    while (!code.empty() && code.front() == ' ') code.erase(0, 1);
    if (!code.empty()) codes.push_back(code);
    at = end + 1;
  }
  return codes;
}

// What went wrong with an upload command, empty when it succeeded. The shell's own codes
// for a program it could not find or run are said in words.
std::string CommandFailure(int status) {
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return {};
    if (code == 127) return "komentoa ei l\xf6ydy";
    if (code == 126) return "komentoa ei voi suorittaa";
    return Format("komento p\xe4\xe4ttyi koodiin %d", code);
  }
  if (WIFSIGNALED(status)) return Format("komento keskeytyi (signaali %d)", WTERMSIG(status));
  return Format("komento p\xe4\xe4ttyi tilaan %d", status);
}

// A page whose upload fails is no longer updated on the web: the operator is told in the
// status bar and the log, never by a box, since the command ends on its own thread while
// the timing goes on. Safe from any thread.
void TellCommandFailure(int page, const std::string& command, const std::string& failure) {
  const std::string said = "Seuranta " + std::to_string(page + 1) + ": " + failure;
  AppendLog("ONLINE", (said + ": " + command).c_str());
  PostStatusText(said, 4);
}

std::string ClockNow() {
  platform::LocalTime t = platform::NowLocal();
  return Format("%02d:%02d:%02d", t.hour, t.minute, t.second);
}

void Line(int output, std::string_view text) { WriteOutputLineCrLf(output, text); }

// Frame mode splits a page into three files; an on-line page stays one file.
class NoFramesScope {
 public:
  NoFramesScope() : saved_(ListSettings().htmlOptions) {}
  ~NoFramesScope() {
    // Puts back the frame bits alone, so other options changed while the page was written keep
    // their new value.
    ListSettings().htmlOptions = static_cast<uint16_t>((ListSettings().htmlOptions & ~kHtmlFrames) | (saved_ & kHtmlFrames));
  }
  void Clear() { ListSettings().htmlOptions &= static_cast<uint16_t>(~kHtmlFrames); }

 private:
  uint16_t saved_;
};

}  // namespace

// Overwriting the pages lets go of their commands; a run with no other holder is then finished by
// its destructor.
void OnlinePagesData::Reset() { *this = OnlinePagesData{}; }

OnlinePagesData& OnlinePages() {
  static OnlinePagesData data;
  return data;
}

void LoadOnlineSettings() {
  for (int n = 0; n < kOnlinePages; ++n) {
    OnlinePage& p = OnlinePages().pages[static_cast<size_t>(n)];
    p.interval = platform::ProfileGetInt(Section(n), "INTERVAL", 0, Ini());
    std::string active = platform::ProfileGetString(Section(n), "ACTIVE", "NO", Ini());
    // Only the first letter counts, so "YES" and "y" switch the page on; a missing or empty entry
    // leaves it off.
    p.active = !active.empty() && (active[0] == 'Y' || active[0] == 'y');
    p.countdown = p.active ? p.interval : 0;
  }
}

void OnlineTimerTick(platform::Hwnd mainWindow) {
  for (int n = 0; n < kOnlinePages; ++n) {
    OnlinePage& p = OnlinePages().pages[static_cast<size_t>(n)];
    if (!p.active) continue;
    // An interval of 30 makes the page due on the 30th tick. An interval of 0 or 1 makes it due on
    // every tick.
    if (--p.countdown >= 1) continue;
    // Restarted when the page falls due and not when it is finished, so the time spent writing
    // does not add to the interval.
    p.countdown = p.interval;
    if (mainWindow) platform::PostMessage(mainWindow, MsgOnlineUpdate, static_cast<platform::WParam>(n), 0);
  }
}

platform::LResult OnOnlineUpdate(platform::Hwnd, uint32_t, platform::WParam wParam, platform::LParam) {
  int page = static_cast<int>(wParam);
  if (page < 0 || page >= kOnlinePages || Event().CompetitorCount() < 1) return 0;
  WriteOnlinePages(page);
  return 0;
}

// Everything that can be checked is checked before the output is opened, so a page with unusable
// settings leaves its target alone. Results still missing are counted on the way, as they decide
// the heading text and the status line of the page.
int WriteOnlinePages(int page) {
  std::string file = Key(page, "FILE");
  if (file.size() < 2) return Fail(page, "Ei annettua tiedostonime\xe4");
  std::vector<std::string> codes = SplitCodes(Key(page, "CLASSES"));
  if (codes.empty()) return Fail(page, "Ei annettuja sarjatunnuksia");
  std::vector<int16_t> classes;
  int missing = 0;
  for (const std::string& code : codes) {
    int cls = FindClassByCode(code);
    // A class named twice is one class: its rows, anchor and missing results once.
    if (cls < 1 || std::find(classes.begin(), classes.end(), static_cast<int16_t>(cls)) != classes.end()) continue;
    classes.push_back(static_cast<int16_t>(cls));
    int out = 0, without = 0;
    CountClassCompetitors(cls, &out, &without);
    missing += without;
  }
  if (classes.empty()) return Fail(page, "Ei oikeita sarjatunnuksia");
  // The end mark for the loop over classes below and for WriteHtmlClassIndex, which gets a bare
  // pointer and no count.
  classes.push_back(-1);

  std::vector<uint8_t> fields(kHtmlRowCapacity);
  std::vector<uint32_t> widths(kHtmlRowCapacity);
  int count = LoadRowParams(kLayoutSection, Ini(), fields.data(), widths.data(), kHtmlRowCapacity);
  if (count < 1) return Fail(page, "Ei m\xe4\xe4ritetty tietosarakkeita");

  // The page is built beside the target and renamed over it when complete.
  int output = OpenOutputFile(file);
  // After a successful open nothing returns before CloseOutputFile, so the output is not left
  // open.
  if (output < 0) return Fail(page, "Tiedostoa " + file + " ei voi kirjoittaa", "CreateFile");
  NoFramesScope noFrames;
  noFrames.Clear();
  std::string head = Key(page, "HEAD");
  // The HEAD text is meant for an unfinished page: once no result is missing it is left out,
  // unless ALWAYS is 1 or more.
  if (missing == 0 && platform::ProfileGetInt(Section(page), "ALWAYS", 0, Ini()) < 1) head.clear();
  WriteHtmlPageStart(34, output, head, kLayoutSection);
  // Taken once, so the page and the status bar show the same time.
  std::string now = ClockNow();
  if (missing > 0) Line(output, Format("V\xe4litulostus %s, puuttuu %d tulosta.<br>", now.c_str(), missing));
  else Line(output, Format("Tuloste on valmis %s<br>", now.c_str()));
  WriteHtmlClassIndex(output, 34, classes.data());

  // Decides the page's shape: either one table for all classes with a single header row, or a
  // heading and a table of its own for each class.
  bool perClass = LayoutNeedsClassTables(fields.data(), count);
  int border = ListSettings().htmlOptions & kHtmlBorderMask;
  if (!perClass) {
    Line(output, Format("<TABLE border=\"%d\">", border));
    WriteHtmlHeaderRow(output, fields.data(), count, widths.data());
  }
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
  int rows = 0;
  for (size_t k = 0; classes[k] >= 0; ++k) {
    int cls = classes[k];
    if (ClassAt(cls).athletes < 1) continue;
    int n = CollectClassOrder(cls, order, 7, kOrderPlacing);
    int cells = HtmlRowCells(cls, fields.data(), count);
    if (!perClass) {
      WriteHtmlClassRow(output, cls, fields.data(), cells);
    } else {
      WriteHtmlClassHeading(output, cls);
      Line(output, Format("<table border=\"%d\">", border));
      WriteHtmlClassHeaderRow(output, cls, fields.data(), count, widths.data());
    }
    int first = 0;
    while (first < n && !HasResult(order[static_cast<size_t>(first)])) ++first;
    for (int p = first; p < n; ++p) {
      int i = order[static_cast<size_t>(p)];
      const Competitor& c = CompetitorAt(i);
      // Competitors outside the competition are left out of both passes, so they add nothing to
      // the returned row count.
      if (!HasResult(i) || (c.flags & kFlagOutsideCompetition)) continue;
      WriteHtmlTableRow(output, i, c.rank, fields.data(), count, -1);
      ++rows;
    }
    // Only separate class tables list those still without a result, after the placed ones and with
    // rank 0. The single shared table shows results alone.
    if (perClass) {
      for (int p = 0; p < n; ++p) {
        int i = order[static_cast<size_t>(p)];
        if (HasResult(i) || (CompetitorAt(i).flags & kFlagOutsideCompetition)) continue;
        WriteHtmlTableRow(output, i, 0, fields.data(), count, -1);
        ++rows;
      }
      Line(output, "</table>");
      Line(output, HtmlIndexLink() + "<p>");
    } else {
      Line(output, Format("<tr><td colspan=%d>", std::max(1, cells)) + HtmlIndexLink() + "</td></tr>");
    }
  }
  if (!perClass) Line(output, "</table>");
  std::string body = Key(page, "BODY");
  if (body.size() > 5) CopyTextFileToOutput(output, body);
  WriteHtmlFooter(output, kLayoutSection);
  std::string error;
  if (!CloseOutputFile(output, nullptr, &error)) return Fail(page, error, "CopyFile");

  OnlinePage& state = OnlinePages().pages[static_cast<size_t>(page)];
  // Forgetting the reported failure after a success means that the same one is shown in a box
  // again if it returns.
  state.reportedSettings.clear();
  SetStatusText(Format("Seuranta %d tehty %s", page + 1, now.c_str()), 4);
  // No companion program takes pages here: a command is run whatever its length (an
  // empty one asks for nothing).
  const std::string command = Key(page, "COMMAND");
  // Started only after the output was closed without error, so the command finds the complete new
  // page in place.
  if (!command.empty()) RunOnlineCommand(page, command);
  return rows;
}

int RunOnlineCommand(int page, std::string_view commandLine) {
  if (page < 0 || page >= kOnlinePages) return -1;
  std::shared_ptr<OnlineCommandRun>& slot = OnlinePages().pages[static_cast<size_t>(page)].command;
  // One run per page at a time: a command slower than the interval makes later ones be skipped and
  // not pile up.
  if (slot && !slot->done) {
    AppendLog("ONLINE", ("Seuranta " + std::to_string(page + 1) + ": komento on yh\xe4 k\xe4ynniss\xe4").c_str());
    return -1;
  }
  // The old run is done, so its destructor only has to join a thread that is ending.
  slot.reset();
  std::string command(commandLine);
  // The whole line is a single argument to the shell, so pipes, quotes and redirections in the
  // setting work.
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child itself, which is what lets Finish stop the
  // command together with its children.
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned = posix_spawn(&pid, "/bin/sh", nullptr, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    TellCommandFailure(page, command, "komentoa ei voi k\xe4ynnist\xe4\xe4");
    return -1;
  }
  auto run = std::make_shared<OnlineCommandRun>();
  run->pid = pid;
  // The thread holds a plain pointer to the flag, which stays valid because the run's destructor
  // joins the thread before its members go. Holding the shared pointer instead could make the
  // thread the last owner, and it would then have to join itself.
  run->thread = std::thread([page, pid, command, done = &run->done] {
    int status = 0;
    pid_t waited;
    // A signal can interrupt the wait without the child having ended, so it is tried again.
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited == pid) {
      const std::string failure = CommandFailure(status);
      if (!failure.empty()) TellCommandFailure(page, command, failure);
    }
    done->store(true);
  });
  slot = std::move(run);
  return 0;
}

// The pages are waited for one after another, so with three hung commands the total can reach
// three times the bound.
void WaitOnlineCommands(int boundMs) {
  for (OnlinePage& p : OnlinePages().pages)
    if (p.command) p.command->Finish(boundMs);
}

int FillOnlineClassList(std::string_view classes, platform::Hwnd list) {
  platform::ListBoxResetContent(list);
  std::vector<std::string> codes = SplitCodes(classes);
  for (const std::string& code : codes) {
    int cls = FindClassByCode(code);
    if (cls < 1) continue;
    const ClassRecord& c = ClassAt(cls);
    std::string shown;
    for (char ch : c.code) {
      // The code ends at the first blank or control character. Without the cast, letters above 127
      // could be negative where char is signed and would cut the code short.
      if (static_cast<unsigned char>(ch) < 33) break;
      shown += ch;
    }
    shown += " " + std::string(c.name.data(), c.name.size());
    int at = platform::ListBoxAddString(list, shown);
    platform::ListBoxSetItemData(list, at, cls);
  }
  // Counts the codes in the text and not the rows added; a code that names no class makes the
  // result larger than the list.
  return static_cast<int>(codes.size());
}

}  // namespace tikora
