// The printer as the list printers see it: one document of pages, text drawn at device
// coordinates in one font. Pages are drawn into a PDF with cairo; a document for a CUPS
// destination is handed to `lp` when it ends, otherwise the PDF file is kept.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/messages.h"

namespace tikora::platform {

struct PrinterFont {
  std::string face;
  int height = 0;   // cell height in device units
  int weight = 400; // 700 and above is bold
};

class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  virtual int DpiX() const = 0;
  virtual int DpiY() const = 0;
  virtual int PageHeight() const = 0;  // device units
  // False when the font cannot be had.
  virtual bool SelectFont(const PrinterFont& font) = 0;
  virtual int FontHeight() const = 0;  // line height of the selected font
  virtual bool StartDoc(std::string_view name) = 0;
  virtual bool StartPage() = 0;
  // Text in UTF-8; (x, y) is the top left of its cell.
  virtual bool TextOut(int x, int y, std::string_view text) = 0;
  virtual bool EndPage() = 0;
  virtual bool EndDoc() = 0;
  // What went wrong in the last failed call.
  virtual std::string LastError() const = 0;
  // The PDF file the last ended document was kept as in a choice's `pdfFolder`, under a
  // name of its own; empty when it went to a printer or to a path the chooser named.
  virtual std::string KeptFile() const { return {}; }
};

// Where a printed document goes.
struct PrinterChoice {
  std::string printer;    // CUPS destination; empty: the PDF is kept
  std::string pdfPath;    // a kept PDF's exact path; with a printer empty: a temporary
                          // file, removed after `lp`
  std::string pdfFolder;  // without printer and path: each document is kept in this
                          // folder as a file of its own, named by the list and the time
  int copies = 1;
};

// The name of the PDF destination in the printer choice.
inline constexpr const char* kPdfDestination = "PDF-tiedosto";

struct PrintDialogRequest {
  Hwnd owner = 0;
  bool useDefault = false;  // take the default printer without asking
  int copies = 1;
  bool toFile = false;      // out: the operator chose a text print file instead
  PrinterChoice choice;     // out
};

// The print dialog. Without a chooser installed: with useDefault the CUPS default
// destination, or when there is none the PDF destination (a choice with neither printer
// nor path: the caller names the folder); otherwise the operator picks one of the CUPS
// destinations or "PDF-tiedosto" from a list. False: cancelled.
bool PrintDialog(PrintDialogRequest& request);

// The CUPS default destination (`lpstat -d`), empty when there is none.
std::string DefaultPrinterName();
// Every CUPS destination (`lpstat -e`), none when CUPS does not answer.
std::vector<std::string> PrinterDestinations();
// The file name a kept document gets: the list's name, read from its first printed line
// (the spaced heading "T U L O K S E T" as "TULOKSET"), and the time, e.g.
// "TULOKSET_2026-03-02_10-15-00.pdf".
std::string KeptPdfName(std::string_view firstLine, std::string_view documentName,
                        std::time_t when);

// The list of "&Valitse kirjoitin": the destinations and "PDF-tiedosto".
struct DialogTemplate;
const DialogTemplate& PrinterChoiceTemplate();

// A surface for the choice: A4 portrait at 300 dots per inch.
std::unique_ptr<PrintSurface> CreatePrintSurface(const PrinterChoice& choice);

// Test seams: the operator's answer to the print dialog, and the surface made for a
// choice. ResetPrinting removes both.
void SetPrintDialogChooser(std::function<bool(PrintDialogRequest&)> chooser);
void SetPrintSurfaceFactory(
    std::function<std::unique_ptr<PrintSurface>(const PrinterChoice&)> factory);
void ResetPrinting();

// Gives back the font caches of the drawing library; at shut-down, once nothing prints.
void ReleasePrintFonts();

// Runs `lp` for a finished PDF; false with the reason when it fails.
bool SubmitToPrinter(const std::string& pdfPath, const std::string& printer, int copies,
                     std::string_view title, std::string* error);

}  // namespace tikora::platform
