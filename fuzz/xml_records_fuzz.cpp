// The program's flat XML records (classes, competitors) and the split-point XML, as they
// come in a race file, an entries file or a network copy.
#include "core/flat_xml.h"
#include "core/split_point_file.h"
#include "core/xml_records.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tikora;
  fuzz::WorkDir();
  fuzz::SeedCompetition();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FlatXmlHandler handler;
  handler.field = [](std::string_view, const std::string&) { return true; };
  handler.record = [](std::string_view) {};
  ScanFlatXml(text, handler);
  XmlPrompts prompts;
  prompts.ask = [](const OperatorMessage&) { return true; };
  ParseXmlRecord(text, prompts);
  ParseSplitPointXml(text);
  // Each line also as a line of the split-point file.
  while (!text.empty()) {
    size_t end = text.find('\n');
    ApplySplitPointLine(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
