/*
 * Draws lists into a PDF with cairo, then sends the PDF to a printer through lp or keeps it as a
 * file. PrintDialog settles the destination, CreatePrintSurface turns that choice into a surface,
 * and the surface is driven by StartDoc, then StartPage, TextOut and EndPage for each page, then
 * EndDoc, which does the sending or the renaming. The dialog and the surface can each be replaced
 * by a function kept in one shared state that is consulted on every call. Printer names are read
 * from the output of lpstat.
 */
#include "platform/print_surface.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/files.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"

extern char** environ;

namespace tikora::platform {

namespace {

constexpr int kDpi = 300;
// A4 in device units at kDpi.
constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;
constexpr double kPointsPerUnit = 72.0 / kDpi;
// A printer draws from the corner of its printable area, not from the paper's edge: the
// page keeps the unprintable border of a usual laser printer (about 4 mm), so the first
// row and the left margin sit where they would on paper.
constexpr int kPrintableOffset = 50;

struct PrintingState {
  std::function<bool(PrintDialogRequest&)> chooser;
  std::function<std::unique_ptr<PrintSurface>(const PrinterChoice&)> factory;
};

PrintingState& State() {
  static PrintingState state;
  return state;
}

// Runs a program with arguments, its standard output collected; returns the exit
// status, -1 when it could not be started.
int RunProgram(const std::vector<std::string>& args, std::string* output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe and its error output is dropped, so error
  // messages don't mix with the names being parsed.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  // The pointers borrow the strings of args, which outlive the spawn; the list has to end with a
  // null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed before reading, or read would never report
  // the end of the output.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return -1;
  }
  char buffer[512];
  ssize_t n;
  // The pipe is emptied before waitpid, even when the caller wants no output: a child blocked on a
  // full pipe would never exit.
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0 && output) output->append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  // A program ended by a signal gives -1, the same as one that could not be started.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // The shell's convention: a program that could not be executed exits with 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Holds one document at a time: surface_ and cr_ are set from StartDoc until Close, and drawing
// needs pageOpen_ as well. While temporary_ is true, path_ names a file made by mkstemp that this
// object has to remove or rename; a file at a given pdfPath is left in place.
class CairoPdfSurface : public PrintSurface {
 public:
  explicit CairoPdfSurface(PrinterChoice choice) : choice_(std::move(choice)) {}
  // A document dropped before EndDoc leaves no temporary file behind. Close comes first so that
  // cairo is done with the file before it is unlinked.
  ~CairoPdfSurface() override {
    Close();
    if (temporary_ && !path_.empty()) unlink(path_.c_str());
  }

  int DpiX() const override { return kDpi; }
  int DpiY() const override { return kDpi; }
  // The border is taken off at the top and the bottom: 3508 - 2 * 50 = 3408 units.
  int PageHeight() const override { return kPageHeight - 2 * kPrintableOffset; }

  bool SelectFont(const PrinterFont& font) override {
    // ApplyFont scales by the height, so it must be positive. An accepted font takes effect at the
    // next TextOut.
    if (font.height <= 0) return Fail("font height " + std::to_string(font.height));
    font_ = font;
    return true;
  }
  int FontHeight() const override { return font_.height; }

  bool StartDoc(std::string_view name) override {
    if (surface_) return Fail("a document is already open");
    title_ = std::string(name);
    firstLine_.clear();
    kept_.clear();
    // A given pdfPath wins over the folder. Without one, a temporary file is made, in pdfFolder
    // when no printer is named and otherwise in /tmp.
    path_ = choice_.pdfPath;
    temporary_ = false;
    if (path_.empty()) {
      // A kept document is written beside its final name and renamed when it ends,
      // once its first line has named it.
      bool keep = choice_.printer.empty() && !choice_.pdfFolder.empty();
      // The file has to lie in the final folder already, because link() in KeepUnderItsName cannot
      // cross file systems.
      std::string pattern = keep ? JoinPath(NativePath(choice_.pdfFolder), ".tikora-print-XXXXXX")
                                 : std::string("/tmp/tikora-print-XXXXXX");
      // mkstemp writes the chosen name into its argument, so it gets a writable, terminated copy
      // of the pattern.
      std::vector<char> buffer(pattern.begin(), pattern.end());
      buffer.push_back('\0');
      int fd = mkstemp(buffer.data());
      if (fd < 0) return Fail(pattern + ": " + strerror(errno));
      // Only the reserved name is needed; cairo opens the file again by its path.
      close(fd);
      path_ = buffer.data();
      temporary_ = true;
    }
    surface_ = cairo_pdf_surface_create(path_.c_str(), kPageWidth * kPointsPerUnit,
                                        kPageHeight * kPointsPerUnit);
    // Cairo reports a failure through the status of the surface it returns, not with a null
    // pointer. The text is fetched before Close lets go of the surface.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      std::string why = cairo_status_to_string(cairo_surface_status(surface_));
      Close();
      return Fail(path_ + ": " + why);
    }
    cr_ = cairo_create(surface_);
    // Scaling comes before the shift, so the shift is 50 device units, or 12 points, and not 50
    // points. From here on coordinates are in 1/300 inch from the printable corner.
    cairo_scale(cr_, kPointsPerUnit, kPointsPerUnit);
    cairo_translate(cr_, kPrintableOffset, kPrintableOffset);
    pages_ = 0;
    return true;
  }

  bool StartPage() override {
    if (!cr_) return Fail("no document");
    pageOpen_ = true;
    return true;
  }

  bool TextOut(int x, int y, std::string_view text) override {
    if (!cr_ || !pageOpen_) return Fail("no page");
    // The font has to be set before the extents are read, since the baseline below depends on
    // them.
    ApplyFont();
    cairo_font_extents_t extents;
    cairo_font_extents(cr_, &extents);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    // The caller gives the top of the text cell while cairo draws from the baseline: with y 100
    // and an ascent of 30 the text stands on 130.
    cairo_move_to(cr_, x, y + extents.ascent);
    std::string terminated(text);
    // The first text that isn't all blanks is remembered as it came; KeptPdfName later makes the
    // file name from it.
    if (firstLine_.empty() && terminated.find_first_not_of(' ') != std::string::npos) firstLine_ = terminated;
    cairo_show_text(cr_, terminated.c_str());
    return Check("TextOut");
  }

  bool EndPage() override {
    if (!cr_ || !pageOpen_) return Fail("no page");
    cairo_show_page(cr_);
    pageOpen_ = false;
    ++pages_;
    return Check("EndPage");
  }

  bool EndDoc() override {
    if (!surface_) return Fail("no document");
    // Finishing writes out the rest of the PDF, so it must come before lp or the rename gets the
    // file.
    cairo_surface_finish(surface_);
    bool ok = Check("EndDoc");
    Close();
    if (!ok) return false;
    if (!choice_.printer.empty()) {
      std::string error;
      // RunProgram waits for lp to end, so the temporary PDF is there for as long as lp runs. It
      // is removed afterwards whether lp succeeded or not.
      bool sent = SubmitToPrinter(path_, choice_.printer, choice_.copies, title_, &error);
      if (temporary_) unlink(path_.c_str());
      path_.clear();
      if (!sent) return Fail(error);
    } else if (temporary_) {
      std::string kept = KeepUnderItsName();
      // On failure path_ and temporary_ stay set, so the destructor still removes the temporary
      // file.
      if (kept.empty()) return false;
      kept_ = kept;
      path_.clear();
      temporary_ = false;
    }
    return true;
  }

  std::string LastError() const override { return error_; }
  // Filled only when EndDoc has renamed a temporary PDF; empty after printing or after writing to
  // a given pdfPath.
  std::string KeptFile() const override { return kept_; }

 private:
  void ApplyFont() {
    // Cairo's simple font selection knows just normal and bold, so weights from 600 up become
    // bold.
    cairo_select_font_face(cr_, font_.face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           font_.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD
                                               : CAIRO_FONT_WEIGHT_NORMAL);
    // The cell height is the font's ascent plus descent, as the printer's font mapper
    // takes a positive height.
    cairo_set_font_size(cr_, font_.height);
    // The cell is measured at a size equal to the wanted height and the size is then corrected in
    // proportion. With height 41 and a measured cell of 50, the size becomes 41 * 41 / 50 = 33.62,
    // whose cell is 41. A cell of 0 leaves the first size in force.
    cairo_font_extents_t extents;
    cairo_font_extents(cr_, &extents);
    double cell = extents.ascent + extents.descent;
    if (cell > 0) cairo_set_font_size(cr_, font_.height * font_.height / cell);
  }

  // An error sticks to a cairo context and turns later drawing calls into no-ops, so one check
  // after a group of calls is enough.
  bool Check(const char* what) {
    cairo_status_t status = cr_ ? cairo_status(cr_) : cairo_surface_status(surface_);
    if (status == CAIRO_STATUS_SUCCESS) return true;
    return Fail(std::string(what) + ": " + cairo_status_to_string(status));
  }

  // Can be called repeatedly, since the pointers are cleared. It leaves path_ and temporary_ alone
  // because EndDoc and the destructor still need them.
  void Close() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
    pageOpen_ = false;
  }

  // Keeps the latest reason. Success doesn't clear it, so LastError means something only right
  // after a call returned false.
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // Renames the finished temporary file to the list's name and the time; a second
  // document in the same second gets "-2" and so on. Empty when it cannot be renamed.
  std::string KeepUnderItsName() {
    std::string name = KeptPdfName(firstLine_, title_, std::time(nullptr));
    std::string folder = NativePath(choice_.pdfFolder);
    // Cuts the four characters of ".pdf", which KeptPdfName puts at the end, so that the number
    // can go before them.
    std::string stem = name.substr(0, name.size() - 4);
    for (int n = 1; n < 1000; ++n) {
      std::string candidate = JoinPath(folder, n == 1 ? name : stem + "-" + std::to_string(n) + ".pdf");
      // link() does not replace an existing file: an earlier list is never overwritten.
      if (link(path_.c_str(), candidate.c_str()) == 0) {
        unlink(path_.c_str());
        return candidate;
      }
      // Only a taken name is worth another try; an error such as a missing folder would come back
      // for every number.
      if (errno != EEXIST) {
        Fail(candidate + ": " + strerror(errno));
        return {};
      }
    }
    Fail(JoinPath(folder, name) + ": too many files of the same name");
    return {};
  }

  PrinterChoice choice_;
  // The font in force until SelectFont is called.
  PrinterFont font_{"Courier New", 41, 700};
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool pageOpen_ = false;
  bool temporary_ = false;
  int pages_ = 0;
  std::string path_;
  std::string title_;
  std::string firstLine_;
  std::string kept_;
  std::string error_;
};

constexpr int kDestinationList = 101;

}  // namespace

std::string DefaultPrinterName() {
  std::string output;
  if (RunProgram({"lpstat", "-d"}, &output) != 0) return {};
  // "system default destination: NAME"
  size_t colon = output.find(": ");
  // lpstat can succeed without naming a printer, so the output must begin with the expected words.
  // "system default destination: Laser" gives "Laser"; anything else gives an empty name.
  if (output.rfind("system default destination", 0) != 0 || colon == std::string::npos) return {};
  std::string name = output.substr(colon + 2);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' '))
    name.pop_back();
  return name;
}

std::vector<std::string> PrinterDestinations() {
  std::vector<std::string> names;
  std::string output;
  if (RunProgram({"lpstat", "-e"}, &output) != 0) return names;
  size_t start = 0;
  while (start < output.size()) {
    // A last line without a line end still counts, and blank lines are left out below.
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string name = output.substr(start, end - start);
    start = end + 1;
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

namespace {

// One character of UTF-8 text: its bytes.
size_t CharLength(std::string_view text, size_t at) {
  // The first byte tells the length: 0x41 is one byte, 0xC3 two, 0xE2 three, 0xF0 four. `at` must
  // lie inside the text; the cap then gives at least 1, so loops move on even when the last
  // character is cut short.
  auto lead = static_cast<unsigned char>(text[at]);
  size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return std::min(n, text.size() - at);
}

// A file name's letters: Finnish and Swedish letters as their plain ones, other signs
// as a dash.
std::string PlainName(std::string_view utf8) {
  static const std::pair<const char*, char> kLetters[] = {
      {"\xc3\xa4", 'a'}, {"\xc3\xb6", 'o'}, {"\xc3\xa5", 'a'}, {"\xc3\x84", 'A'},
      {"\xc3\x96", 'O'}, {"\xc3\x85", 'A'}, {"\xc3\xa9", 'e'}, {"\xc3\xbc", 'u'}};
  std::string safe;
  // Runs of other signs shrink to one dash, and none is left at either end: "Työ 1/2!" becomes
  // "Tyo-1-2".
  for (size_t i = 0; i < utf8.size();) {
    size_t n = CharLength(utf8, i);
    std::string_view c = utf8.substr(i, n);
    i += n;
    char plain = 0;
    if (n == 1 && (std::isalnum(static_cast<unsigned char>(c[0])) || c[0] == '-' || c[0] == '_')) {
      plain = c[0];
    } else {
      for (auto& [letter, ascii] : kLetters)
        if (c == letter) plain = ascii;
    }
    if (plain) safe += plain;
    else if (!safe.empty() && safe.back() != '-') safe += '-';
  }
  while (!safe.empty() && safe.back() == '-') safe.pop_back();
  return safe;
}

}  // namespace

std::string KeptPdfName(std::string_view firstLine, std::string_view documentName, std::time_t when) {
  // The heading of a list is spaced out: single letters with one blank between them
  // ("T U L O K S E T"); the longest such run names the list.
  std::string best, run;
  size_t i = 0;
  // In "T U L O K S E T  Sivu 1" the letters gather into "TULOKSET" until the two blanks end the
  // run. "Sivu" is skipped as a word, and the later run "1" is shorter, so "TULOKSET" wins.
  while (i < firstLine.size()) {
    size_t n = CharLength(firstLine, i);
    bool single = firstLine[i] != ' ' && (i + n == firstLine.size() || firstLine[i + n] == ' ');
    bool startsWord = i == 0 || firstLine[i - 1] == ' ';
    if (single && startsWord) {
      run.append(firstLine.substr(i, n));
      // One blank to the next letter continues the run; two end it.
      bool continues = i + n + 1 < firstLine.size() && firstLine[i + n + 1] != ' ';
      // This can step one past the end after the last letter; the loops compare i with the size
      // before indexing.
      i += n + 1;
      if (continues) continue;
    } else {
      i += n;
      while (i < firstLine.size() && firstLine[i] != ' ') i += CharLength(firstLine, i);
    }
    if (run.size() > best.size()) best = run;
    run.clear();
    while (i < firstLine.size() && firstLine[i] == ' ') ++i;
  }
  if (run.size() > best.size()) best = run;
  // Runs under three bytes are passed over for the document's name. The size is in bytes, so "Ä Ö"
  // makes four and is accepted.
  std::string safe = PlainName(best.size() >= 3 ? best : std::string(documentName));
  if (safe.empty()) safe = "Tikora-lista";
  // PlainName returns single-byte characters only, so the cut cannot split one.
  if (safe.size() > 40) safe.resize(40);
  char stamp[32];
  std::tm local{};
  localtime_r(&when, &local);
  std::strftime(stamp, sizeof stamp, "_%Y-%m-%d_%H-%M-%S.pdf", &local);
  return safe + stamp;
}

const DialogTemplate& PrinterChoiceTemplate() {
  static const DialogTemplate t{
      "VALITSE_KIRJOITIN", "Valitse kirjoitin", 0, 0, 200, 120,
      {Label(-1, "&Kirjoitin:", 7, 7, 120, 9),
       ListBox(kDestinationList, 7, 18, 186, 74, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
       DefaultButton(IDOK, "OK", 89, 99, 50, 14), Button(IDCANCEL, "Peruuta", 143, 99, 50, 14)}};
  return t;
}

namespace {

// The operator's pick from the CUPS destinations and the PDF file; empty when cancelled.
std::string AskDestination(Hwnd owner) {
  // The PDF entry is added last, and WM_INITDIALOG relies on that: its index is the selection when
  // no default printer is found in the list.
  std::vector<std::string> names = PrinterDestinations();
  names.push_back(kPdfDestination);
  std::string preferred = DefaultPrinterName();
  std::string chosen;
  DialogProc proc = [&](Hwnd dialog, uint32_t message, WParam wParam, LParam) -> LResult {
    Hwnd list = GetDlgItem(dialog, kDestinationList);
    switch (message) {
      case WM_INITDIALOG: {
        int selected = static_cast<int>(names.size()) - 1;
        for (size_t i = 0; i < names.size(); ++i) {
          ListBoxAddString(list, names[i]);
          if (names[i] == preferred) selected = static_cast<int>(i);
        }
        ListBoxSetCurSel(list, selected);
        SetFocus(list);
        // By the Windows convention, 0 here says that the focus has been set already and should
        // stay on the list.
        return 0;
      }
      case WM_COMMAND: {
        int id = LowWord(wParam);
        // A double click on a row counts as OK; the high word carries the list's notification
        // code.
        bool picked = id == IDOK || (id == kDestinationList && HighWord(wParam) == LBN_DBLCLK);
        if (picked) {
          int index = ListBoxGetCurSel(list);
          // With nothing selected the dialog stays open.
          if (index < 0) return 1;
          chosen = names[static_cast<size_t>(index)];
          EndDialog(dialog, IDOK);
          return 1;
        }
        if (id == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
          return 1;
        }
        return 0;
      }
      default:
        return 0;
    }
  };
  if (DialogBox(owner, PrinterChoiceTemplate(), proc) != IDOK) return {};
  return chosen;
}

}  // namespace

bool PrintDialog(PrintDialogRequest& request) {
  // A replacement chooser gets the request untouched and its answer is final.
  if (State().chooser) return State().chooser(request);
  request.toFile = false;
  // The choice starts afresh, so values the caller put into it beforehand are lost, even when the
  // dialog is then cancelled.
  request.choice = PrinterChoice{};
  request.choice.copies = request.copies;
  if (request.useDefault) {
    // No default printer: the lists are kept as PDF files.
    request.choice.printer = DefaultPrinterName();
    return true;
  }
  std::string chosen = AskDestination(request.owner);
  if (chosen.empty()) return false;
  // The PDF entry leaves the printer unset, and EndDoc takes an empty printer name as a document
  // to keep.
  if (chosen != kPdfDestination) request.choice.printer = chosen;
  return true;
}

std::unique_ptr<PrintSurface> CreatePrintSurface(const PrinterChoice& choice) {
  if (State().factory) return State().factory(choice);
  return std::make_unique<CairoPdfSurface>(choice);
}

void SetPrintDialogChooser(std::function<bool(PrintDialogRequest&)> chooser) {
  State().chooser = std::move(chooser);
}

void SetPrintSurfaceFactory(
    std::function<std::unique_ptr<PrintSurface>(const PrinterChoice&)> factory) {
  State().factory = std::move(factory);
}

void ReleasePrintFonts() {
  // Cairo's cached fonts hold fontconfig objects, so they must go before FcFini. No surface may be
  // alive at this point.
  cairo_debug_reset_static_data();
  FcFini();
}

void ResetPrinting() { State() = PrintingState{}; }

bool SubmitToPrinter(const std::string& pdfPath, const std::string& printer, int copies,
                     std::string_view title, std::string* error) {
  // The arguments reach lp without a shell, so blanks and quotes in the title need no escaping. A
  // copy count below 1 is sent as 1.
  int rc = RunProgram({"lp", "-d", printer, "-n", std::to_string(copies < 1 ? 1 : copies), "-t",
                       std::string(title), pdfPath},
                      nullptr);
  if (rc == 0) return true;
  if (error) *error = rc < 0 ? "lp could not be started" : "lp ended with status " + std::to_string(rc);
  return false;
}

}  // namespace tikora::platform
