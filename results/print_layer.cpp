/*
 * Sends list rows either to a print file or to a printer page, with one shared PrintStateData
 * holding the mode, the page length and the current line. A list writer calls PrintLine and stores
 * the returned line number itself, then ends with EndPrintPage, which fills the page and adds the
 * advertisement. In printer mode PrintLine hands each step to Tulosta_Rivi, which opens document
 * and page when first needed. SelectPrinter and StartPrintOutput choose the output;
 * SwitchPrintOutput and RestorePrintOutput change it for a while and bring it back. Rows that
 * cannot be delivered are counted in lostLines.
 */
#include "results/print_layer.h"

#include <map>

#include "core/log.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/file_dialog.h"
#include "services/status_bar.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"

namespace tikora {

namespace {

constexpr int kAdvertLineWidth = 259;

std::string SettingsFile() { return WorkFilePath("Tikora.ini"); }

// Control bytes are kept in the settings as hex digits, so a line end reads "0d0a" there.
std::string TulostusBytes(const char* key, const char* def) {
  return HexToBytes(platform::ProfileGetString("Tulostus", key, def, SettingsFile()));
}

void ShowPrinterError(const char* caption) {
  PrintStateData& ps = PrintState();
  std::string why = ps.printer ? ps.printer->LastError() : std::string("no printer");
  platform::MessageBox(ps.owner, why, caption, platform::MB_OK | platform::MB_ICONINFORMATION);
}

// Without a printer a list is kept as a PDF file: the operator is told where, once per
// list, and the log keeps the name.
void TellWhereKept() {
  PrintStateData& ps = PrintState();
  std::string kept = ps.printer ? ps.printer->KeptFile() : std::string();
  if (kept.empty()) return;
  AppendLog("Tulostus", kept.c_str());
  std::string shown = platform::Utf8ToCp1252(kept);
  platform::MessageBox(ps.owner, "Lista tallennettiin PDF-tiedostoksi\n" + shown, "Tulostus",
                       platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CheckMenu(uint32_t command, bool checked) {
  platform::Hmenu menu = PrintState().owner ? platform::GetMenu(PrintState().owner) : 0;
  if (menu)
    platform::CheckMenuItem(menu, command,
                            platform::MF_BYCOMMAND | (checked ? platform::MF_CHECKED : platform::MF_UNCHECKED));
}

// Clearing the pointer matters as much as closing: the rest of the layer takes a non-null stream
// as open.
void ClosePrintStream() {
  PrintStateData& ps = PrintState();
  if (ps.printStream) fclose(ps.printStream);
  ps.printStream = nullptr;
}

// Ends in a separator unless empty, so a file name or pattern can be added directly.
std::string PrintFolder() {
  std::string folder = platform::ProfileGetString("Tulostus", "Kansio", WorkFolder(), SettingsFile());
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// The file dialog of print files; an empty text when the operator cancelled.
std::string AskPrintFile(int dialogMode, std::string_view title) {
  std::string name = PrintFolder() + "*.txt";
  // `name` goes in as the folder with a pattern and comes back as the chosen file; only the result
  // 1 counts as a choice.
  if (AskFileName(PrintState().owner, dialogMode, "txt", title, name, "txt-tiedosto|*.txt|") != 1)
    return {};
  return name;
}

// The advertisement file's lines, cleaned for printing.
std::vector<std::string> ReadAdvertisement() {
  std::string name = platform::ProfileGetString("Tulostus", "Mainos", "kkmainos.txt", SettingsFile());
  std::string data;
  std::vector<std::string> lines;
  // Without the file there are no lines, and pages end without an advertisement.
  if (!platform::ReadWholeFile(platform::NativePath(WorkFilePath(name)), &data)) return lines;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    // What goes beyond the width is dropped, not carried to the next line, since `start` moves
    // past the line feed. Empty lines in the file are kept as empty rows.
    std::string line = data.substr(start, std::min<size_t>(end - start, kAdvertLineWidth));
    start = end + 1;
    int length = line.empty() ? 0 : BlankControls(line.data(), static_cast<int>(line.size()));
    // A line of one blank is made empty, which printer mode then passes over without drawing.
    if (length == 1 && line[0] == ' ') length = 0;
    line.resize(static_cast<size_t>(length));
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

void PrintStateData::Reset() {
  // The stream has to be closed before the assignment below overwrites the only pointer to it.
  if (printStream) fclose(printStream);
  *this = PrintStateData{};
}

PrintStateData& PrintState() {
  static PrintStateData state;
  return state;
}

// Reads pairs until the first that is not hex: "0d0a" gives two bytes, "0d 0a" only the first,
// because the blank spoils the second pair. A last odd digit is ignored, and the result stops at
// 255 bytes.
std::string HexToBytes(std::string_view hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size() && bytes.size() < 255; i += 2) {
    int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) break;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// Bit 1 of printOptions makes PrintLine write the Windows text to a file unchanged; without it the
// text is converted to code page 850.
void LoadPrintSettings() {
  PrintStateData& ps = PrintState();
  ps.pageLines = static_cast<int16_t>(platform::ProfileGetInt("Tulostus", "Sivu", 64, SettingsFile()));
  ps.lineEndBytes = TulostusBytes("Rivi", "0d0a");
  if (platform::ProfileGetInt("Tulostus", "Windows", 1, SettingsFile()) > 0)
    ps.printOptions |= 1;
  else
    ps.printOptions &= ~1u;
}

// Returns the line number that follows but does not store it: the caller must assign it to
// printLineNo, or the next row is drawn over this one. A sheet gives 1, the end of printing
// kNoPageOpen, anything else one more than before. Flags may be combined and are carried out in
// the order row, page change, sheet, end, though a sheet returns before the end is reached.
int PrintLine(int flags, std::string_view text) {
  PrintStateData& ps = PrintState();
  if (ps.printMode == kPrintModeNone) {
    if (flags & kPrintRow) ++ps.lostLines;
    return kNoPageOpen;
  }
  if (flags & kPrintRow) {
    if (ps.printMode == kPrintModeFile && ps.printStream) {
      // OEM bytes are for print files only: the printer draws the Windows text itself.
      std::string line = (ps.printOptions & 1) ? std::string(text) : platform::Cp1252ToCp850(text);
      // A row counts as lost, once, if either its text or its line end was not written in full.
      const bool written = fwrite(line.data(), 1, line.size(), ps.printStream) == line.size() &&
                           fwrite(ps.lineEndBytes.data(), 1, ps.lineEndBytes.size(), ps.printStream) ==
                               ps.lineEndBytes.size();
      if (!written) ++ps.lostLines;
    } else if (ps.printMode == kPrintModePrinter) {
      // An empty row needs no drawing: the line number still advances, and that leaves the gap on
      // paper. A failed TextOut is counted inside Tulosta_Rivi, which then returns 0, so it is not
      // counted twice.
      if (!text.empty() && Tulosta_Rivi(kPrintRow, ps.printLineNo, text) < 0) ++ps.lostLines;
    } else {
      ++ps.lostLines;  // a print file that could not be opened
    }
  }
  if (flags & kPrintPageChange) {
    if (ps.printMode == kPrintModeFile && ps.printStream) {
      std::string bytes = TulostusBytes("Vaihto", "0C");
      fwrite(bytes.data(), 1, bytes.size(), ps.printStream);
      // Lines that never reach the disk are lost all the same.
      if (fflush(ps.printStream) != 0) ++ps.lostLines;
    } else if (ps.printMode == kPrintModePrinter) {
      // A page that cannot be ended takes its rows with it.
      if (Tulosta_Rivi(kPrintPageChange, ps.printLineNo, {}) < 0) ++ps.lostLines;
    }
  }
  if (flags & kPrintSheet) {
    if (ps.printMode == kPrintModePrinter) {
      Tulosta_Rivi(kPrintSheet, 0, {});
    } else if (ps.printMode == kPrintModeFile && ps.printStream) {
      std::string bytes = TulostusBytes("Arkki", "");
      fwrite(bytes.data(), 1, bytes.size(), ps.printStream);
    }
    return 1;
  }
  if (flags & kPrintEnd) {
    if (ps.printMode == kPrintModeFile && ps.printStream) {
      if (fflush(ps.printStream) != 0) ++ps.lostLines;
    } else if (ps.printMode == kPrintModePrinter) {
      if (Tulosta_Rivi(kPrintEnd, ps.printLineNo, {}) < 0) ++ps.lostLines;
    }
    return kNoPageOpen;
  }
  return ps.printLineNo + 1;
}

// Mode 1 prints nothing and only tells how many lines the advertisement takes, so it works with no
// page open too. Mode 3 changes the page with neither filling nor advertisement, and mode 2 goes
// on to open a new sheet. The return value is the advertisement's line count, or 0 when the
// function leaves early.
int EndPrintPage(int mode) {
  PrintStateData& ps = PrintState();
  if (ps.printLineNo == kNoPageOpen && mode != 1) return 0;
  if (mode == 3) {
    PrintLine(kPrintPageChange);
    ps.printLineNo = kNoPageOpen;
    return 0;
  }
  std::vector<std::string> advert = ReadAdvertisement();
  int count = static_cast<int>(advert.size());
  if (mode == 1) return count;
  // Page lengths of 100 and more are print files meant as one long page.
  if (ps.pageLines < 100)
    while (ps.printLineNo < ps.pageLines - count) ps.printLineNo = PrintLine(kPrintRow);
  if (count >= 1 && ps.printLineNo <= ps.pageLines)
    for (const std::string& line : advert) ps.printLineNo = PrintLine(kPrintRow, line);
  PrintLine(kPrintPageChange);
  ps.printLineNo = kNoPageOpen;
  if (mode == 2) ps.printLineNo = PrintLine(kPrintSheet);
  return count;
}

// Copies from the end, skipping blanks and control characters there but keeping those inside the
// text. A source that is too long loses its beginning. Leading zeros then turn into blanks: "0070
// " into six places gives "    70" and returns 4, the zeros being counted as copied. A field of
// zeros only ends up blank. No terminator is written.
int RightJustifyField(const char* source, int sourceLength, char* target, int targetLength) {
  int to = targetLength - 1;
  int copied = 0;
  bool significant = false;
  for (int from = sourceLength - 1; from >= 0 && to >= 0; --from) {
    unsigned char c = static_cast<unsigned char>(source[from]);
    if (!significant && c < 33) continue;
    significant = true;
    target[to--] = static_cast<char>(c);
    ++copied;
  }
  while (to >= 0) target[to--] = ' ';
  for (int i = 0; i < targetLength; ++i) {
    if (target[i] == '0')
      target[i] = ' ';
    else if (static_cast<unsigned char>(target[i]) > 32)
      break;
  }
  return copied;
}

// printerPageState drives everything here: -1 means no document, 0 a document without an open
// page, and 1 or more an open page, raised by one for each row. Document and page are started only
// when a row or sheet asks for them. Returns 0 on success and a negative value when a step fails.
int Tulosta_Rivi(int flags, int row, std::string_view text) {
  PrintStateData& ps = PrintState();
  bool endedOldPage = false;
  if ((flags & kPrintPageChange) && ps.printer) {
    if (ps.printerPageState >= 1) {
      // Lowered before the call, so that a page whose ending fails is not ended a second time.
      ps.printerPageState = 0;
      if (!ps.printer->EndPage()) {
        ShowPrinterError("End page ");
        AppendLog("Tulosta_Rivi", "vanhan arkin lopetus pieleen");
        return -6;
      }
      // Remembered so that the closing part further down does not log a page that was never
      // opened.
      endedOldPage = true;
    } else {
      AppendLog("Tulosta_Rivi", "vanha arkki oli tyhj\xe4");
    }
  }
  if (!ps.printer) {
    if (!SelectPrinter(true)) return -4;
    if (!ps.printer) return -5;
  }
  if (flags & (kPrintRow | kPrintSheet)) {
    if (ps.printerPageState < 0) {
      if (!ps.printer->StartDoc("Tikora-lista")) {
        ShowPrinterError("Start Doc");
        AppendLog("Tulosta_Rivi", "Jutun aloitus pieleen");
        return -6;
      }
      ps.printerPageState = 0;
    }
    if (ps.printerPageState == 0) {
      if (!ps.printer->StartPage()) {
        ShowPrinterError("Start Page");
        AppendLog("Tulosta_Rivi", "Arkin aloitus pieleen");
        return -7;
      }
      ps.printerPageState = 1;
    }
  }
  if (flags & kPrintRow) {
    // The row number becomes a height on the page: with no top lines and a line height of 40, row
    // 3 is drawn at 120.
    if (!ps.printer->TextOut(ps.leftMargin, (ps.topLines + row) * ps.lineHeight,
                             platform::Cp1252ToUtf8(text))) {
      ++ps.lostLines;
      ShowPrinterError("TextOut");
      AppendLog("Tulosta_Rivi", "Text Out pieleen");
    }
    // Raised even when the drawing failed, as the page is open all the same and has to be ended.
    ++ps.printerPageState;
  }
  if (!(flags & (kPrintPageChange | kPrintEnd))) return 0;
  if (ps.printerPageState >= 1) {
    ps.printerPageState = 0;
    if (!ps.printer->EndPage()) {
      ShowPrinterError("End Page");
      AppendLog("Tulosta_Rivi", "Arkin lopetus pieleen");
      return -6;
    }
  } else if ((flags & kPrintPageChange) && !endedOldPage) {
    AppendLog("Tulosta_Rivi", "Suljetaan arkkia jota ei oltu avattu");
  }
  if (flags & kPrintEnd) {
    // No document open: nothing was printed, and an older list's file is not this one.
    if (ps.printerPageState < 0) return 0;
    if (!ps.printer->EndDoc()) {
      // Back to -1 on failure as well, so the next list starts a document of its own.
      ps.printerPageState = -1;
      ShowPrinterError("End Doc");
      AppendLog("Tulosta_Rivi", "Jutun lopetus pieleen");
      return -6;
    }
    ps.printerPageState = -1;
    TellWhereKept();
  }
  return 0;
}

// Needs the printer in place, since font height, margin and page length all come from its
// resolution. May lower ps.pageLines.
int SetupPrinterFont() {
  PrintStateData& ps = PrintState();
  if (!ps.printer) return -5;
  std::string ini = SettingsFile();
  int margin = platform::ProfileGetInt("Rivi", "Marginaali", 20, ini);
  ps.topLines = platform::ProfileGetInt("Rivi", "Yl\xe4rivit", 0, ini);
  platform::PrinterFont font;
  font.face = platform::ProfileGetString("Rivi", "Kirjasinlaji", "Courier New", ini).substr(0, 31);
  font.weight = platform::ProfileGetInt("Rivi", "Korostus", 700, ini);
  int points = platform::ProfileGetInt("Rivi", "Korkeus", 10, ini);
  // Points are 72 to the inch: 10 points at 600 dots per inch give 83 dots.
  font.height = ps.printer->DpiY() * points / 72;
  if (!ps.printer->SelectFont(font)) {
    ShowPrinterError("CreateFontIndirect");
    return -5;
  }
  ps.lineHeight = ps.printer->FontHeight();
  // A page height of 6600 with a line height of 110 holds 60 lines, so a wish of 64 is reported
  // and lowered to 59, one less than fits. The test for a zero line height guards the division.
  int fits = ps.lineHeight > 0 ? ps.printer->PageHeight() / ps.lineHeight - ps.topLines : 0;
  if (ps.pageLines >= fits) {
    platform::MessageBox(ps.owner, "Arkin toivottu rivim\xe4\xe4r\xe4 liian suuri",
                         "Lis\xe4tietoa", platform::MB_OK | platform::MB_ICONINFORMATION);
    ps.pageLines = static_cast<int16_t>(fits - 1);
  }
  // A margin of 20 at 600 dots per inch comes to 468 dots.
  ps.leftMargin = margin * 10 * ps.printer->DpiX() / 256;
  return 0;
}

// Also sets the mode to none, so a caller that wants to return to the present mode must save it
// first, as SwitchPrintOutput does.
void ReleasePrinter() {
  PrintStateData& ps = PrintState();
  // A document left open is given to the printer as it stands rather than lost.
  if (ps.printer && ps.printerPageState >= 0) {
    if (ps.printerPageState >= 1) ps.printer->EndPage();
    if (ps.printer->EndDoc()) TellWhereKept();
  }
  ps.printer.reset();
  ps.printerPageState = -1;
  ps.printMode = kPrintModeNone;
}

int SelectPrinter(bool useDefault) {
  PrintStateData& ps = PrintState();
  ClosePrintStream();
  ps.printMode = kPrintModeNone;
  ps.printLineNo = kNoPageOpen;
  platform::PrintDialogRequest request;
  request.owner = ps.owner;
  request.useDefault = useDefault;
  request.copies = platform::ProfileGetInt("Tulostus", "kopiot", 1, SettingsFile());
  if (!platform::PrintDialog(request)) return 0;
  // No printer: each list is kept as a PDF file of its own in the working folder.
  if (!request.toFile && request.choice.printer.empty() && request.choice.pdfPath.empty() &&
      request.choice.pdfFolder.empty()) {
    request.choice.pdfFolder = WorkFolder();
  }
  if (!request.toFile) {
    ps.printer = platform::CreatePrintSurface(request.choice);
    ps.copies = request.choice.copies;
    // A printer whose font cannot be set is dropped, so no row is sent to it half set up.
    if (SetupPrinterFont() != 0) {
      ps.printer.reset();
      return 0;
    }
    ps.printMode = kPrintModePrinter;
    CheckMenu(kCmdSelectPrinter, true);
    CheckMenu(kCmdPrintToFile, false);
    ps.printerPageState = -1;
    return 1;
  }
  std::string name = AskPrintFile(1, "Valitse tulostustiedosto");
  if (!name.empty()) {
    ps.pageLines = static_cast<int16_t>(SwitchPrintOutput(kPrintModeFile));
    // Starts the file afresh, while StartPrintOutput and RestorePrintOutput open theirs for
    // appending.
    ps.printStream = fopen(platform::NativePath(name).c_str(), "wb");
    if (!ps.printStream) ps.pageLines = static_cast<int16_t>(RestorePrintOutput());
    CheckMenu(kCmdPrintToFile, true);
    CheckMenu(kCmdSelectPrinter, false);
  }
  return 0;
}

void OnSelectPrinter() {
  // Released first, so that an open document is finished on the old printer before another one
  // takes its place.
  ReleasePrinter();
  SelectPrinter(false);
}

void StartPrintOutput() {
  PrintStateData& ps = PrintState();
  ps.printMode = kPrintModeNone;
  std::string name = platform::ProfileGetString("Tulostus", "Tiedosto", "", SettingsFile());
  // A name shorter than four characters counts as no print file, and the default printer is tried
  // instead.
  if (name.size() >= 4) {
    ps.pageLines = static_cast<int16_t>(SwitchPrintOutput(kPrintModeFile));
    ps.printStream = fopen(platform::NativePath(name).c_str(), "ab+");
    if (ps.printStream) {
      std::string text = "&Tulostus tiedostoon " + name;
      platform::Hmenu menu = ps.owner ? platform::GetMenu(ps.owner) : 0;
      if (menu && text.size() < 260)
        platform::ModifyMenu(menu, kCmdPrintToFile, platform::MF_BYCOMMAND | platform::MF_STRING,
                             kCmdPrintToFile, text);
      return;
    }
    platform::MessageBox(ps.owner, name, "Virhe", platform::MB_OK | platform::MB_ICONERROR);
    // The mode saved by the switch above was none, so this brings back the page length and leaves
    // output going nowhere.
    ps.pageLines = static_cast<int16_t>(RestorePrintOutput());
    return;
  }
  if (!SelectPrinter(true))
    platform::MessageBox(ps.owner, "Ei oletuskirjoitinta", "Virhe",
                         platform::MB_OK | platform::MB_ICONERROR);
}

void FlushPrintFile() {
  PrintStateData& ps = PrintState();
  if (ps.printMode == kPrintModeFile && ps.printStream && fflush(ps.printStream) != 0) ++ps.lostLines;
}

int SwitchPrintOutput(uint8_t mode) {
  PrintStateData& ps = PrintState();
  // Saved before ReleasePrinter, which clears the mode. There is room for one saved state only: a
  // second switch before the restore overwrites the first.
  ps.savedMode = ps.printMode;
  ps.savedPageLines = ps.pageLines;
  ps.savedLineNo = ps.printLineNo;
  ReleasePrinter();
  ClosePrintStream();
  ps.printMode = mode;
  ps.printLineNo = kNoPageOpen;
  return ps.pageLines;
}

int RestorePrintOutput() {
  PrintStateData& ps = PrintState();
  ps.printLineNo = kNoPageOpen;
  ps.pageLines = ps.savedPageLines;
  ClosePrintStream();
  if (ps.savedMode == kPrintModePrinter) {
    if (!SelectPrinter(true)) ps.printMode = kPrintModeNone;
  } else if (ps.savedMode == kPrintModeFile) {
    std::string name = AskPrintFile(3, "Valitse tulostustiedosto, johon per\xe4\xe4n jatketaan ");
    ps.printStream = name.empty() ? nullptr : fopen(platform::NativePath(name).c_str(), "ab+");
    if (ps.printStream) {
      // A file goes on from the line where it was left, since its page is still unfinished. A
      // printer starts with no page open, because its document was ended at the switch.
      ps.printLineNo = ps.savedLineNo;
      ps.printMode = kPrintModeFile;
    } else {
      ps.printMode = kPrintModeNone;
    }
  } else {
    // Nothing to go back to: print nowhere rather than into a closed stream.
    ps.printMode = kPrintModeNone;
  }
  // SelectPrinter may have lowered the page length for the font; the saved one is the
  // caller's.
  return ps.savedPageLines;
}

}  // namespace tikora
