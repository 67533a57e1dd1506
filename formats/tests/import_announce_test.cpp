// What an import tells the other workstations: the blocks it sends go out on a send
// peer's socket, and a workstation that started from the same competition and applies
// them ends up with what the importing one has.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/xml_records.h"
#include "formats/csv_import.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/message_block.h"
#include "network/peer_tables.h"
#include "network/tests/loopback.h"
#include "platform/window/headless.h"
#include "results/tests/results_fixture.h"
#include "results/transfer_params.h"

namespace tikora {
namespace {

class ImportAnnounceTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    XmlFields().Reset();
    AddXmlFieldCodes("B,E", &XmlFields().fields);
    AddXmlFieldCodes("a b c f", &XmlFields().fields);
    TransferColumns() = TransferColumnsData{};
  }
  void TearDown() override {
    Network().sendPeers[0].socket = platform::kNoSocket;
    Network().Reset();
    EventOutput().Reset();
    XmlFields().Reset();
    TransferColumns() = TransferColumnsData{};
    ResultsTest::TearDown();
  }

  // Both workstations start here: class H21 with one competitor.
  static void Start() {
    Event().Reset(64, 11);
    CreateClass(0, "H21", 0);
    const int i = tikora::AddCompetitor(1, 1, "Vanha Nimi", false);
    FillField(CompetitorAt(i).club.data(), 36, "Seura");
  }

  // Classes by code, then competitors by class, bib, name and club.
  static std::vector<std::string> Describe() {
    std::vector<std::string> out;
    auto text = [](const char* field, int width) { return std::string(field, static_cast<size_t>(TrimmedLength(field, width))); };
    for (int cls = 1; cls <= Event().ClassCount(); ++cls) out.push_back(text(ClassAt(cls).code.data(), 6));
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      out.push_back(text(ClassAt(c.classIndex).code.data(), 6) + "/" + std::to_string(c.bib) + "/" +
                    text(c.name.data(), 32) + "/" + text(c.club.data(), 36));
    }
    return out;
  }
};

TEST_F(ImportAnnounceTest, ACsvImportSendsItsClassesAndCompetitorsAndAPeerAppliesThemAlike) {
  Start();
  TransferColumnsData& t = TransferColumns();
  const int codes[] = {'b', 'a', 'c', 'f'};
  for (size_t k = 0; k < 4; ++k) {
    t.codes[k] = codes[k];
    t.kinds[k] = ' ';
  }
  t.delimiter = ';';
  t.addMissingClass = 1;
  t.key = 'b';
  t.addIfNotFound = 1;
  const std::string path = dir_.File("ilmot.csv");
  std::ofstream(path, std::ios::binary) << "H21;1;Uusi Nimi;Kiri\r\nD21;2;Niemi Anna;Sisu\r\nD21;3;Koski Aino;Sisu\r\n";

  // A's only send peer is a socket of this test; the blocks A posts go out as its main
  // window sends them.
  testing::SocketPair pair;
  Network().sendPeers[0].socket = pair.client;
  Network().sendBound = 1;
  platform::WindowDescription description;
  description.text = "A";
  description.proc = [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
    if (m == platform::WM_COMMAND && (w & 0xFFFF) == CmdNetMessage) {
      DistributeNetMessage(w, l);
      return 0;
    }
    return platform::DefWindowProc(h, m, w, l);
  };
  Network().mainWindow = platform::CreateWindowFrom(description);
  EventOutputMask() |= kNetworkOutputBit;
  platform::ScriptMessageBox("Luettu rivej\xe4 3, lis\xe4tty 2, muutettu 1 kilpailijaa", "Tilastot", platform::IDOK);
  ASSERT_EQ(ImportCsvFile(0, path, -1), 3);
  platform::PumpMessages();
  std::vector<std::string> blocks;
  for (std::string body; ReceiveMsgBlock(pair.server, &body, {}, nullptr, 300) == 0;) blocks.push_back(body);
  const std::vector<std::string> atA = Describe();
  EXPECT_EQ(atA, (std::vector<std::string>{"H21", "D21", "H21/1/Uusi Nimi/Kiri", "D21/2/Niemi Anna/Sisu",
                                           "D21/3/Koski Aino/Sisu"}));

  // The new class goes before any competitor in it; every competitor the file touched
  // goes whole.
  auto first = [&](const std::string& what) {
    for (size_t k = 0; k < blocks.size(); ++k)
      if (blocks[k].find(what) != std::string::npos) return static_cast<int>(k);
    return -1;
  };
  ASSERT_GE(first("D21"), 0);
  EXPECT_LT(first("D21"), first("Niemi Anna"));
  for (const char* name : {"Uusi Nimi", "Niemi Anna", "Koski Aino"}) EXPECT_GE(first(name), 0) << name;

  // B: the same start, the blocks applied as they arrive from A.
  Network().sendPeers[0].socket = platform::kNoSocket;
  Network().Reset();
  EventOutput().Reset();
  Start();
  for (std::string& body : blocks) ApplyReceivedBlock(body);
  EXPECT_EQ(Describe(), atA);
}

}  // namespace
}  // namespace tikora
