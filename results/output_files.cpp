// Output files of the web, CSV and XML writers, and the writers' output targets.
#include <string>

#include "core/text_utils.h"
#include "platform/files.h"
#include "results/print_layer.h"

namespace tikora {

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
  ps.outputFileName = std::string(name.substr(0, 259));
  return handle;
}

bool CloseOutputFile(int handle, std::string* name) {
  PrintStateData& ps = PrintState();
  auto it = ps.outputFiles.find(handle);
  if (it == ps.outputFiles.end()) return false;
  bool ok = it->second->Commit();
  ps.outputFiles.erase(it);
  if (name) {
    *name = ps.outputFileName;
    ps.outputFileName.clear();
  }
  return ok;
}

int GetOutputFileName(std::string* name) {
  *name = PrintState().outputFileName;
  return static_cast<int>(name->size());
}

bool WriteOutputLine(int handle, std::string_view text) {
  PrintStateData& ps = PrintState();
  auto it = ps.outputFiles.find(handle);
  if (it == ps.outputFiles.end()) return false;
  return it->second->Write(AnsiToUtf8(text));
}

int WriteTargetLine(int target, std::string_view text) {
  PrintStateData& ps = PrintState();
  if (target == -1) {
    ps.printLineNo = PrintLine(kPrintRow, text);
  } else {
    std::string line(text);
    line += "\r\n";
    WriteOutputLine(target, line);
  }
  return ps.printLineNo;
}

}  // namespace tikora
