// Writes the seed corpus of the fuzz targets into fuzz/corpus/ from a small competition
// built in memory: the files the program itself writes, records it sends and lines the
// devices send. Run again when a format changes: `build-fuzz/fuzz_make_seeds fuzz/corpus`.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/point_nodes.h"
#include "core/split_point_file.h"
#include "core/text_utils.h"
#include "core/xml_records.h"
#include "fuzz/fuzz_support.h"
#include "network/event_output.h"
#include "network/message_block.h"
#include "registration/aux_classes.h"

namespace fs = std::filesystem;
using namespace tikora;

namespace {

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path out = argc > 1 ? argv[1] : "fuzz/corpus";
  fuzz::WorkDir();
  fuzz::SeedCompetition();

  // The competition as the program saves it, its companions after it.
  const fs::path saved = fuzz::WorkDir() / "seed.dat";
  if (SaveCompetitionFile(saved.string(), [](const OperatorMessage& m) {
        std::fprintf(stderr, "%s\n", m.text.c_str());
      }) < 0) {
    std::fprintf(stderr, "make_seeds: the competition could not be saved\n");
  }
  std::string whole = Read(saved);
  for (const char* ext : {".VAJ", ".klo", ".ESR", ".EMT"})
    whole += "\n@@\n" + Read(CompanionFilePath(saved.string(), ext));
  Write(out / "competition_file" / "current", whole);

  // Older versions: their tag, a header and one class record, one competitor record,
  // zero-filled for the fuzzer to fill in.
  struct Old { const char* tag; int version; };
  for (Old old : {Old{"Tikora 7.0.0", 7}, Old{"Tikora 6.0.0", 6}, Old{"Tikora 5.4.0", 540},
                  Old{"Tikora 5.0.0", 500}, Old{"KL10.10.2000", 2}, Old{"KL02.01.1998", 1}}) {
    std::string file(old.tag);
    std::string header(static_cast<size_t>(ClassRecordSize(old.version)), '\0');
    file += header + header + std::string(static_cast<size_t>(CompetitorRecordSize(old.version)), '\0');
    std::string name = old.tag;
    for (char& c : name)
      if (c == ' ' || c == '.') c = '_';
    Write(out / "competition_file" / name, file);
  }

  // Records another workstation sends: every kind of change of competitor 0 and of
  // class 1, and the flat XML records of a competitor and a class.
  std::string records;
  for (char kind : std::string("UNLSMXVBCRbDav@=AHKPTEFGIJOQWYZcdefghijklmnopqrstuwxyz")) {
    std::string r = BuildEventRecord(kind, kind == 'D' || kind == 'a' || kind == 'b' || kind == 'v' ? 1 : 0,
                                     3654321, 5.0f);
    if (!r.empty()) records += r + "\n";
  }
  Write(out / "event_records" / "every_kind", records);
  // The same records as blocks on a connection, arriving in pieces of 7 bytes.
  std::string blocks(1, '\x06');
  for (size_t at = 0, end; at < records.size(); at = end + 1) {
    end = records.find('\n', at);
    const std::string record = records.substr(at, end - at);
    blocks += FormatBlockHeader(static_cast<int>(record.size()), static_cast<int>(at), at % 2 == 0) + record;
  }
  Write(out / "message_blocks" / "every_kind", blocks);
  Write(out / "event_records" / "comment_then_class_delete", "WM21\\;1\\;x\nDM21   *\n");
  std::string xml;
  BuildClassXml(1, &xml, XmlFields().fields, 4096);
  std::string competitorXml;
  BuildCompetitorXml(0, &competitorXml, XmlFields().fields);
  Write(out / "event_records" / "xml", xml + "\n" + competitorXml + "\n");
  Write(out / "xml_records" / "class", xml);
  Write(out / "xml_records" / "competitor", competitorXml);
  Write(out / "xml_records" / "split_points", FormatSplitPointXml(1, 0, 5.0f) + "\n" +
                                                  FormatClassPointLine(1, 5.0f, 1000, 'V', 'A', 1) + "\n" +
                                                  FormatCompetitorPointLine(0, 5.0f, 3670000, 'V') + "\n");

  // The settings file as shipped, and a licence database with its club file.
  const char* source = std::getenv("TIKORA_SOURCE");
  Write(out / "ini" / "shipped", Read(fs::path(source ? source : ".") / "share" / "Tikora.ini"));
  Write(out / "licence_db" / "small",
        "T00000010;\"H35\";1980;\"Virtanen Matti\";\"Oma Seura\"\r\n"
        "T00000020;D;2001;*Virtanen Liisa;000012;FIN;12345\r\n"
        "T00012345;M;1995;Korhonen Pekka;\"Kuopion Hiihtoseura\"\r\n"
        "\n@@\n"
        "S000001;KHS;\"Kuopion Hiihtoseura\";Finland\r\nS000012;OS;\"Oma Seura\";Finland\r\n");
  // Device lines: the first byte picks the device, lines of the common printing-timer
  // shapes follow.
  const char* lines[] = {"0001 C0  12:34:56.7890 00\r", " 0012 c1 12:34:56.78   \r\n",
                         "\x02" "A 12:34:56.789\x03", "N0042 1 10:20:30.40\r\n",
                         "12345 1 10:20:30,400\r"};
  for (int device = 0; device < 12; ++device) {
    std::string seed(1, static_cast<char>(device));
    for (const char* line : lines) seed += line;
    Write(out / "device_lines" / ("device_" + std::to_string(device)), seed);
  }
  return 0;
}
