// Output files of the web, CSV and XML writers, and the writers' output targets.
#include <string>

#include "core/text_utils.h"
#include "platform/files.h"
#include "platform/window/message_box.h"
#include "results/html_pages.h"
#include "results/print_layer.h"

namespace tikora {

// Creates the file through an AtomicFileWriter and starts it with the three bytes of the UTF-8
// byte order mark. A failed open or first write returns -1 and uses up no handle number, since the
// number is taken only after both have succeeded.
int OpenOutputFile(std::string_view name) {
  PrintStateData& ps = PrintState();
  auto writer = std::make_unique<platform::AtomicFileWriter>();
  // The file replaces the old one only when closed after every write succeeded.
  if (!writer->Open(platform::NativePath(name)) || !writer->Write("\xEF\xBB\xBF")) {
    writer->Abort();
    return -1;
  }
  int handle = ps.nextOutputHandle++;
  ps.outputFiles[handle] = std::move(writer);
  // One name is held for all handles, that of the latest successful open, cut to 259 bytes.
  ps.outputFileName = std::string(name.substr(0, 259));
  return handle;
}

// The handle is gone after the call even when Commit fails, so a close cannot be tried again. An
// unknown handle returns false and leaves both output strings untouched.
bool CloseOutputFile(int handle, std::string* name, std::string* error) {
  PrintStateData& ps = PrintState();
  auto it = ps.outputFiles.find(handle);
  if (it == ps.outputFiles.end()) return false;
  bool ok = it->second->Commit();
  if (!ok && error) *error = it->second->Error();
  // The error text has to be read before this, as erasing the entry destroys the writer.
  ps.outputFiles.erase(it);
  ps.pageTextOutputs.erase(handle);
  if (name) {
    *name = ps.outputFileName;
    ps.outputFileName.clear();
  }
  return ok;
}

void AbortOutputFile(int handle) {
  PrintStateData& ps = PrintState();
  auto it = ps.outputFiles.find(handle);
  if (it == ps.outputFiles.end()) return;
  it->second->Abort();
  ps.outputFiles.erase(it);
  ps.pageTextOutputs.erase(handle);
  ps.outputFileName.clear();
}

bool CloseOutputFileReported(int handle) {
  // An unknown handle gives no error text; the message box then shows the general Finnish one.
  std::string path = PrintState().outputFileName;
  std::string error;
  if (CloseOutputFile(handle, nullptr, &error)) return true;
  platform::MessageBox(PrintState().owner, error.empty() ? "Tiedostoa ei voitu kirjoittaa" : error, path,
                       platform::MB_ICONEXCLAMATION);
  return false;
}

void SetOutputPageText(int handle, bool on) {
  if (on) PrintState().pageTextOutputs.insert(handle);
  else PrintState().pageTextOutputs.erase(handle);
}

// Works byte by byte in one pass, so bytes above 127 go through unchanged, and an entity already
// in the text has its ampersand escaped again.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

bool WriteOutputLine(int handle, std::string_view text) {
  PrintStateData& ps = PrintState();
  auto it = ps.outputFiles.find(handle);
  if (it == ps.outputFiles.end()) return false;
  return it->second->Write(AnsiToUtf8(text));
}

// For text that is UTF-8 already; WriteOutputLine would convert it a second time.
bool WriteOutputUtf8(int handle, std::string_view utf8) {
  PrintStateData& ps = PrintState();
  auto it = ps.outputFiles.find(handle);
  if (it == ps.outputFiles.end()) return false;
  return it->second->Write(utf8);
}

bool WriteOutputLineCrLf(int handle, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return WriteOutputLine(handle, line);
}

// A file target leaves the print line number as it was, so the caller gets the same number back.
int WriteTargetLine(int target, std::string_view text) {
  PrintStateData& ps = PrintState();
  if (target == -1) {
    ps.printLineNo = PrintLine(kPrintRow, text);
  } else {
    std::string line = ps.pageTextOutputs.count(target) ? HtmlEscape(text) : std::string(text);
    line += "\r\n";
    WriteOutputLine(target, line);
  }
  return ps.printLineNo;
}

}  // namespace tikora
