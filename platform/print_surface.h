// The printer as the list printers see it: one document of pages, text drawn at device
// coordinates in one font. Pages are drawn into a PDF with cairo; a document for a CUPS
// destination is handed to `lp` when it ends, otherwise the PDF file is kept.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
};

// Where a printed document goes.
struct PrinterChoice {
  std::string printer;  // CUPS destination; empty: the PDF stays at pdfPath
  std::string pdfPath;  // empty with a printer: a temporary file, removed after `lp`
  int copies = 1;
};

struct PrintDialogRequest {
  Hwnd owner = 0;
  bool useDefault = false;  // take the default printer without asking
  int copies = 1;
  bool toFile = false;      // out: the operator chose a text print file instead
  PrinterChoice choice;     // out
};

// The print dialog. Without a chooser installed, the default printer is taken, and when
// the operator asked (not useDefault) and there is none, the pages are kept as
// "Tikora-lista.pdf" in the home folder. False: cancelled, or no default printer.
bool PrintDialog(PrintDialogRequest& request);

// The CUPS default destination (`lpstat -d`), empty when there is none.
std::string DefaultPrinterName();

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
