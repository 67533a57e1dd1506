// What an import tells the other workstations: the blocks it sends go out on a send
// peer's socket, and a workstation that started from the same competition and applies
// them ends up with what the importing one has.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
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

  // The columns class, bib, name and club; rows found by `key`, added when not found.
  static void Columns(int key) {
    TransferColumnsData& t = TransferColumns();
    const int codes[] = {'b', 'a', 'c', 'f'};
    for (size_t k = 0; k < 4; ++k) {
      t.codes[k] = codes[k];
      t.kinds[k] = ' ';
    }
    t.delimiter = ';';
    t.addMissingClass = 1;
    t.key = key;
    t.addIfNotFound = 1;
  }

  // The file of `rows` imported at A, whose closing box says `statistics`: the blocks A
  // sent, in order.
  std::vector<std::string> ImportAtA(const std::string& rows, const std::string& statistics, int expected) {
    const std::string path = dir_.File("ilmot.csv");
    std::ofstream(path, std::ios::binary) << rows;
    // Both workstations have the starting competition.
    TakeAllAsKnown();
    // A's only send peer is a socket of this test: what A sends goes out on it, the
    // changes found after the import at once, a block posted to its main window when the
    // window hands it on.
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
    platform::ScriptMessageBox(statistics, "Tilastot", platform::IDOK);
    EXPECT_EQ(ImportCsvFile(0, path, -1), expected);
    // As the main window does after every command.
    FindChanges();
    platform::PumpMessages();
    std::vector<std::string> blocks;
    for (std::string body; ReceiveMsgBlock(pair.server, &body, {}, nullptr, 300) == 0;) blocks.push_back(body);
    Network().sendPeers[0].socket = platform::kNoSocket;
    return blocks;
  }

  // B: the same start, the blocks applied as they arrive from A.
  static std::vector<std::string> AppliedAtB(std::vector<std::string>& blocks) {
    Network().Reset();
    EventOutput().Reset();
    Start();
    for (std::string& body : blocks) ApplyReceivedBlock(body);
    return Describe();
  }
};

TEST_F(ImportAnnounceTest, ACsvImportSendsItsClassesAndCompetitorsAndAPeerAppliesThemAlike) {
  Start();
  Columns('b');
  std::vector<std::string> blocks =
      ImportAtA("H21;1;Uusi Nimi;Kiri\r\nD21;2;Niemi Anna;Sisu\r\nD21;3;Koski Aino;Sisu\r\n",
                "Luettu rivej\xe4 3, lis\xe4tty 2, muutettu 1 kilpailijaa", 3);
  const std::vector<std::string> atA = Describe();
  EXPECT_EQ(atA, (std::vector<std::string>{"H21", "D21", "H21/1/Uusi Nimi/Kiri", "D21/2/Niemi Anna/Sisu",
                                           "D21/3/Koski Aino/Sisu"}));

  // The new class goes whole before any event record of its competitors other than
  // their name records (which bring the class at the peer from its code, should they
  // come first).
  auto first = [&](const std::string& what) {
    for (size_t k = 0; k < blocks.size(); ++k)
      if (blocks[k].find(what) != std::string::npos) return static_cast<int>(k);
    return -1;
  };
  auto firstNotName = [&](const std::string& code) {
    for (size_t k = 0; k < blocks.size(); ++k)
      if (blocks[k].size() >= 13 && blocks[k].compare(1, code.size(), code) == 0 &&
          !(blocks[k][0] == 'U' && blocks[k][12] == 'N'))
        return static_cast<int>(k);
    return -1;
  };
  ASSERT_GE(first("<class>D21</class>"), 0);
  ASSERT_GE(firstNotName("D21"), 0);
  EXPECT_LT(first("<class>D21</class>"), firstNotName("D21"));
  for (const char* name : {"Uusi Nimi", "Niemi Anna", "Koski Aino"}) EXPECT_GE(first(name), 0) << name;
  EXPECT_EQ(AppliedAtB(blocks), atA);
}

// Rows found by bib: one moves its competitor into a class the file brings. The other
// workstation, which finds competitors by class and bib, moves the same one.
TEST_F(ImportAnnounceTest, ACompetitorTheFileMovesToAnotherClassIsMovedAtThePeer) {
  Start();
  Columns('a');
  std::vector<std::string> blocks = ImportAtA("D21;1;Vanha Nimi;Kiri\r\nD21;2;Niemi Anna;Sisu\r\n",
                                              "Luettu rivej\xe4 2, lis\xe4tty 1, muutettu 1 kilpailijaa", 2);
  const std::vector<std::string> atA = Describe();
  EXPECT_EQ(atA, (std::vector<std::string>{"H21", "D21", "D21/1/Vanha Nimi/Kiri", "D21/2/Niemi Anna/Sisu"}));
  // The move goes out as an event record, before the records of the file's end.
  const auto at = [&](const std::string& what) {
    return std::find_if(blocks.begin(), blocks.end(), [&](const std::string& b) { return b.rfind(what, 0) == 0; });
  };
  EXPECT_NE(at("XH21   0001 D21   00001"), blocks.end());
  EXPECT_EQ(AppliedAtB(blocks), atA);
}

}  // namespace
}  // namespace tikora
