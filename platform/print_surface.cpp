#include "platform/print_surface.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"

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
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return -1;
  }
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0 && output) output->append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // The shell's convention: a program that could not be executed exits with 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CairoPdfSurface : public PrintSurface {
 public:
  explicit CairoPdfSurface(PrinterChoice choice) : choice_(std::move(choice)) {}
  ~CairoPdfSurface() override {
    Close();
    if (temporary_ && !path_.empty()) unlink(path_.c_str());
  }

  int DpiX() const override { return kDpi; }
  int DpiY() const override { return kDpi; }
  int PageHeight() const override { return kPageHeight - 2 * kPrintableOffset; }

  bool SelectFont(const PrinterFont& font) override {
    if (font.height <= 0) return Fail("font height " + std::to_string(font.height));
    font_ = font;
    return true;
  }
  int FontHeight() const override { return font_.height; }

  bool StartDoc(std::string_view name) override {
    if (surface_) return Fail("a document is already open");
    title_ = std::string(name);
    path_ = choice_.pdfPath;
    temporary_ = false;
    if (path_.empty()) {
      char pattern[] = "/tmp/tikora-print-XXXXXX";
      int fd = mkstemp(pattern);
      if (fd < 0) return Fail(std::string("mkstemp: ") + strerror(errno));
      close(fd);
      path_ = pattern;
      temporary_ = true;
    }
    surface_ = cairo_pdf_surface_create(path_.c_str(), kPageWidth * kPointsPerUnit,
                                        kPageHeight * kPointsPerUnit);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      std::string why = cairo_status_to_string(cairo_surface_status(surface_));
      Close();
      return Fail(path_ + ": " + why);
    }
    cr_ = cairo_create(surface_);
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
    ApplyFont();
    cairo_font_extents_t extents;
    cairo_font_extents(cr_, &extents);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_move_to(cr_, x, y + extents.ascent);
    std::string terminated(text);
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
    cairo_surface_finish(surface_);
    bool ok = Check("EndDoc");
    Close();
    if (!ok) return false;
    if (!choice_.printer.empty()) {
      std::string error;
      bool sent = SubmitToPrinter(path_, choice_.printer, choice_.copies, title_, &error);
      if (temporary_) unlink(path_.c_str());
      path_.clear();
      if (!sent) return Fail(error);
    }
    return true;
  }

  std::string LastError() const override { return error_; }

 private:
  void ApplyFont() {
    cairo_select_font_face(cr_, font_.face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           font_.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD
                                               : CAIRO_FONT_WEIGHT_NORMAL);
    // The cell height is the font's ascent plus descent, as the printer's font mapper
    // takes a positive height.
    cairo_set_font_size(cr_, font_.height);
    cairo_font_extents_t extents;
    cairo_font_extents(cr_, &extents);
    double cell = extents.ascent + extents.descent;
    if (cell > 0) cairo_set_font_size(cr_, font_.height * font_.height / cell);
  }

  bool Check(const char* what) {
    cairo_status_t status = cr_ ? cairo_status(cr_) : cairo_surface_status(surface_);
    if (status == CAIRO_STATUS_SUCCESS) return true;
    return Fail(std::string(what) + ": " + cairo_status_to_string(status));
  }

  void Close() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
    pageOpen_ = false;
  }

  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  PrinterChoice choice_;
  PrinterFont font_{"Courier New", 41, 700};
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool pageOpen_ = false;
  bool temporary_ = false;
  int pages_ = 0;
  std::string path_;
  std::string title_;
  std::string error_;
};

}  // namespace

std::string DefaultPrinterName() {
  std::string output;
  if (RunProgram({"lpstat", "-d"}, &output) != 0) return {};
  // "system default destination: NAME"
  size_t colon = output.find(": ");
  if (output.rfind("system default destination", 0) != 0 || colon == std::string::npos) return {};
  std::string name = output.substr(colon + 2);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' '))
    name.pop_back();
  return name;
}

bool PrintDialog(PrintDialogRequest& request) {
  if (State().chooser) return State().chooser(request);
  request.toFile = false;
  request.choice = PrinterChoice{};
  request.choice.copies = request.copies;
  request.choice.printer = DefaultPrinterName();
  if (!request.choice.printer.empty()) return true;
  if (request.useDefault) return false;
  request.choice.pdfPath = JoinPath(HomeFolder(), "Tikora-lista.pdf");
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
  cairo_debug_reset_static_data();
  FcFini();
}

void ResetPrinting() { State() = PrintingState{}; }

bool SubmitToPrinter(const std::string& pdfPath, const std::string& printer, int copies,
                     std::string_view title, std::string* error) {
  int rc = RunProgram({"lp", "-d", printer, "-n", std::to_string(copies < 1 ? 1 : copies), "-t",
                       std::string(title), pdfPath},
                      nullptr);
  if (rc == 0) return true;
  if (error) *error = rc < 0 ? "lp could not be started" : "lp ended with status " + std::to_string(rc);
  return false;
}

}  // namespace tikora::platform
