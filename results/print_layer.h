// The print layer: every printed list goes through PrintLine to the printer (pages of
// fixed rows in one fixed-pitch font), to a text print file (raw bytes with the
// configured line-end, page-change and sheet sequences) or nowhere. Beside it, the
// output files of the web and CSV writers: UTF-8 with a byte-order mark.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/print_surface.h"
#include "platform/window/messages.h"

namespace tikora {

// PrintLine flags.
enum : int { kPrintRow = 1, kPrintSheet = 2, kPrintPageChange = 4, kPrintEnd = 8 };

// Print destinations.
enum : uint8_t { kPrintModeFile = 0, kPrintModePrinter = 15, kPrintModeNone = 31 };

// PrintLineNo when no page is open.
inline constexpr int kNoPageOpen = 32767;

// Menu commands whose check marks show the destination.
inline constexpr uint32_t kCmdSelectPrinter = 40010;  // "&Valitse kirjoitin"
inline constexpr uint32_t kCmdPrintToFile = 1085;     // "&Tulostus tiedostoon"

// The print state of the GUI thread; one instance, PrintState().
struct PrintStateData {
  uint8_t printMode = kPrintModeNone;
  FILE* printStream = nullptr;
  int printLineNo = kNoPageOpen;
  // Rows that reached no output: no destination, or the printer or the print file
  // refused them. A dialog compares it before and after a run, so a run that lost rows
  // is never reported as printed.
  uint32_t lostLines = 0;
  int16_t pageLines = 64;
  std::string lineEndBytes = "\r\n";
  uint32_t printOptions = 1;  // bit 0: print in the Windows code page
  platform::Hwnd owner = 0;   // main window: dialogs, message boxes and the menu

  // Printer (mode 15).
  std::unique_ptr<platform::PrintSurface> printer;
  int copies = 1;
  int leftMargin = 0;
  int topLines = 0;
  int lineHeight = 0;
  int32_t printerPageState = -1;  // -1 no document, 0 no page, 1+ a page is open

  // One saved destination.
  uint8_t savedMode = kPrintModeNone;
  int16_t savedPageLines = 64;
  int savedLineNo = kNoPageOpen;

  std::string outputFileName;
  std::map<int, std::unique_ptr<platform::AtomicFileWriter>> outputFiles;
  std::set<int> pageTextOutputs;  // outputs whose list lines go into an HTML page
  int nextOutputHandle = 3;

  void Reset();
};

PrintStateData& PrintState();

// The start-up settings of the layer: "Sivu", "Rivi" and "Windows" of [Tulostus].
void LoadPrintSettings();
// "0d0a" -> CR LF; pairs of hexadecimal digits, reading stops at the first bad pair.
std::string HexToBytes(std::string_view hex);

// One line, a page change, a sheet start or the end of the output. Returns the next
// line number, which the caller stores in PrintLineNo.
int PrintLine(int flags, std::string_view text = {});
// Mode 0 ends the page with the advertisement, 1 only counts its lines, 2 as 0 and then a
// new sheet, 3 a page change without it. Returns the advertisement's line count.
int EndPrintPage(int mode);
// Right-aligns the significant part of the source in the target and blanks the leading
// zeros. Returns the characters copied.
int RightJustifyField(const char* source, int sourceLength, char* target, int targetLength);

// The printer page layer; 0, or -4 no printer, -5 no device, -6 a document or page could
// not be ended or the document started, -7 a page could not be started.
int Tulosta_Rivi(int flags, int row, std::string_view text);
int SetupPrinterFont();
void ReleasePrinter();
// With useDefault no dialog is shown. 1 when a printer was chosen.
int SelectPrinter(bool useDefault);
void OnSelectPrinter();
// The start-up destination: the print file of [Tulostus] "Tiedosto", else the default
// printer.
void StartPrintOutput();

// Pushes the print file's buffered lines to the disk now, so that a full disk shows in
// lostLines at once rather than at the end of the job.
void FlushPrintFile();

int SwitchPrintOutput(uint8_t mode);
int RestorePrintOutput();

// Output files. The handle is -1 when the file cannot be made.
int OpenOutputFile(std::string_view name);
// Closing commits the file; the name given out is forgotten. False when any write failed
// (the old file is then kept, the partial one removed, and `error` says why).
bool CloseOutputFile(int handle, std::string* name, std::string* error = nullptr);
// Drops the file being written; the old one stays.
void AbortOutputFile(int handle);
// The same, and a failure is shown in a box captioned with the file's path.
bool CloseOutputFileReported(int handle);
// From here on the list lines written to the output through WriteTargetLine are page text:
// their '&', '<', '>' and '"' are escaped. Markup goes through WriteOutputLine as it is.
void SetOutputPageText(int handle, bool on);
// '&', '<', '>' and '"' as HTML entities.
std::string HtmlEscape(std::string_view text);
// Converts to UTF-8 and writes; the text carries its own line end.
bool WriteOutputLine(int handle, std::string_view text);
// The same with CR LF added.
bool WriteOutputLineCrLf(int handle, std::string_view text);
// An output target: -1 the print layer, else an output file (each line CR LF).
// Returns PrintLineNo after the line.
int WriteTargetLine(int target, std::string_view text);

}  // namespace tikora
