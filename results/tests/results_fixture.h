// A fresh event, print state and window system in a temporary working folder, and a
// printer that records what is drawn on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/print_surface.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"
#include "results/list_settings.h"
#include "results/print_layer.h"
#include "platform/tests/source_tree.h"

namespace tikora::testing {

// Gives print tests a known starting state and two ways to see the output: the bytes written to a
// text file, or the calls made on a recording printer. AddClass and AddCompetitor put records
// straight into the event, a class before its competitors. PrintToTextFile opens, prints, closes
// and reads back one list; UseRecordingPrinter instead hooks the print dialog and the surface
// factory, and what is drawn gathers in the fixture's log.
struct DrawnText {
  int page;
  int x;
  int y;
  std::string text;
};

// Pages of fixed height; each call is recorded.
class RecordingPrinter : public platform::PrintSurface {
 public:
  struct Log {
    std::vector<std::string> calls;
    std::vector<DrawnText> texts;
    std::string font;
    int pages = 0;
  };
  // The log is borrowed, not owned: it has to outlive the surface, and surfaces made one after
  // another add to the same one.
  RecordingPrinter(Log* log, int pageHeight) : log_(log), pageHeight_(pageHeight) {}
  int DpiX() const override { return 300; }
  int DpiY() const override { return 300; }
  int PageHeight() const override { return pageHeight_; }
  bool SelectFont(const platform::PrinterFont& font) override {
    height_ = font.height;
    log_->font = font.face + "/" + std::to_string(font.height) + "/" + std::to_string(font.weight);
    return true;
  }
  int FontHeight() const override { return height_; }
  bool StartDoc(std::string_view name) override { return Call("StartDoc " + std::string(name)); }
  bool StartPage() override { return Call("StartPage"); }
  bool TextOut(int x, int y, std::string_view text) override {
    // pages counts the ended pages, so a text drawn before the first EndPage gets page 0.
    log_->texts.push_back({log_->pages, x, y, std::string(text)});
    return true;
  }
  bool EndPage() override {
    ++log_->pages;
    return Call("EndPage");
  }
  bool EndDoc() override { return Call("EndDoc"); }
  std::string LastError() const override { return "recorded failure"; }

 private:
  bool Call(std::string what) {
    log_->calls.push_back(std::move(what));
    return true;
  }
  Log* log_;
  int pageHeight_;
  int height_ = 0;
};

class ResultsTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(dir_.path().string());
    Event().Reset(64, 11);
    Clock().Reset();
    PrintState().Reset();
    ListSettings().Reset();
    platform::ResetPrinting();
  }
  void TearDown() override {
    PrintState().Reset();
    // The hooks of UseRecordingPrinter capture this fixture, so printing is reset before it goes.
    platform::ResetPrinting();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  std::string Ini() const { return dir_.File("Tikora.ini"); }
  void Setting(const char* section, const char* key, const std::string& value) {
    platform::ProfileWriteString(section, key, value, Ini());
  }
  std::string ReadFile(const std::string& path) {
    std::string data;
    platform::ReadWholeFile(path, &data);
    return data;
  }

  // Prints to a text file from here on.
  std::string UseTextFile(const char* name = "list.txt") {
    std::string path = dir_.File(name);
    PrintStateData& ps = PrintState();
    ps.printMode = kPrintModeFile;
    // "wb" empties a file left by an earlier list and writes the line ends unchanged.
    ps.printStream = fopen(path.c_str(), "wb");
    return path;
  }
  std::string CloseTextFile(const std::string& path) {
    PrintStateData& ps = PrintState();
    // Closed before reading, because buffered output may not be in the file yet; printMode stays
    // kPrintModeFile.
    fclose(ps.printStream);
    ps.printStream = nullptr;
    return ReadFile(path);
  }
  // What `print` writes into a fresh text file; a page an earlier list left open is not its.
  std::string PrintToTextFile(const std::function<void()>& print) {
    std::string path = UseTextFile();
    PrintState().printLineNo = kNoPageOpen;
    print();
    return CloseTextFile(path);
  }
#ifdef TIKORA_TEST_DATA
  // Against a golden file of the test's data folder; TIKORA_UPDATE_GOLDEN=1 rewrites it.
  void ExpectGolden(const std::string& name, const std::string& printed) {
    std::string golden = ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/" + name;
    // The temporary stream is closed at the end of this statement, so the read below sees the new
    // file. Any value of the variable counts, 0 included.
    if (getenv("TIKORA_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << printed;
    EXPECT_EQ(printed, ReadFile(golden)) << name;
  }
#endif

  // Makes the print dialog pick the recording printer.
  void UseRecordingPrinter(int pageHeight = 3508) {
    platform::SetPrintDialogChooser([this](platform::PrintDialogRequest& request) {
      dialogCalls.push_back(request.useDefault);
      request.choice.printer = "recorder";
      return true;
    });
    // Ignores the choice and makes a new surface on each call; pageHeight is copied because the
    // parameter is gone when the hook runs.
    platform::SetPrintSurfaceFactory([this, pageHeight](const platform::PrinterChoice&) {
      return std::make_unique<RecordingPrinter>(&printed, pageHeight);
    });
  }

  int AddClass(const char* code, uint8_t precision = 0) {
    // With no classes yet the first one gets index 1, not 0.
    int index = Event().ClassCount() + 1;
    ClassRecord& c = ClassAt(index);
    memset(c.code.data(), ' ', c.code.size());
    // A longer code is cut to the field and a shorter one keeps the blanks behind it; no
    // terminating zero is written.
    memcpy(c.code.data(), code, std::min(strlen(code), c.code.size()));
    memset(c.name.data(), ' ', c.name.size());
    c.precision = precision;
    Event().Header().seq = static_cast<uint8_t>(index);
    return index;
  }
  int AddCompetitor(int cls, int bib, TimeValue result = 0, uint32_t flags = 0) {
    // Read before the count is raised below, so the new record goes at the old count.
    int index = Event().CompetitorCount();
    Competitor& c = CompetitorAt(index);
    c = Competitor{};
    c.classIndex = static_cast<int16_t>(cls);
    c.bib = static_cast<int16_t>(bib);
    c.totalTime = result;
    c.flags = flags;
    memset(c.name.data(), ' ', c.name.size());
    memset(c.club.data(), ' ', c.club.size());
    memset(c.licence.data(), ' ', c.licence.size());
    ++Event().Header().athletes;
    // The class keeps its own count besides the event's, so cls must be a class already added.
    ++ClassAt(cls).athletes;
    return index;
  }

  TempDir dir_;
  RecordingPrinter::Log printed;
  std::vector<bool> dialogCalls;
};

}  // namespace tikora::testing
