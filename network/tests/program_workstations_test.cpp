// Two workstations that are the program itself: each a process started by the program's
// own start-up from its Tikora.ini and competition file, with no test reset of anything.
// What start-up leaves out, these workstations lack too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "network/message_block.h"
#include "network/peer_outbox.h"
#include "network/tests/fault_proxy.h"
#include "network/tests/workstation_process.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

using testing::WorkstationProcess;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ProgramWorkstationsTest : public ::testing::Test {
 protected:
  // The same competition in both folders: H21 with bibs 5 and 6, N20 with bib 7.
  std::string Competition(const std::string& folder) {
    Event().Reset();
    CreateClass(0, "H21", 0);
    CreateClass(0, "N20", 0);
    AddCompetitor(1, 5, "Virtanen", false);
    AddCompetitor(1, 6, "Laine", false);
    AddCompetitor(2, 7, "Niemi", false);
    const std::string path = folder + "/kisa.dat";
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  static void Ini(const std::string& folder, const std::string& more) {
    std::ofstream(folder + "/Tikora.ini", std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << folder << "/tuloste.txt\r\n" << more;
  }

  // B listens (on a free port); A sends its changes to B from its start-up.
  void StartPair(const std::string& moreB = "", const std::string& moreA = "") {
    Ini(b_, "[Network]\r\nListening=1\r\nPortti=0\r\n" + moreB);
    B = std::make_unique<WorkstationProcess>(b_, Competition(b_));
    const std::string port = B->Command("port");
    ASSERT_TRUE(port.rfind("port ", 0) == 0 && port != "port 0") << port;
    Ini(a_, "[Network]\r\nActive=1\r\nSend_IP_1=127.0.0.1:" + port.substr(5) + " Open\r\n" + moreA);
    A = std::make_unique<WorkstationProcess>(a_, Competition(a_));
    ASSERT_TRUE(A->running());
  }

  static std::string Folder(const testing::TempDir& root, const char* name) {
    std::filesystem::create_directories(root.path() / name);
    return (root.path() / name).string();
  }

  testing::TempDir root_;
  std::string a_ = Folder(root_, "a");
  std::string b_ = Folder(root_, "b");
  std::unique_ptr<WorkstationProcess> A;
  std::unique_ptr<WorkstationProcess> B;
};

TEST_F(ProgramWorkstationsTest, AFinishAndANewCompetitorReachTheListeningProgram) {
  StartPair();
  ASSERT_EQ(A->Command("finish 1 5 4512300"), "ok");
  ASSERT_EQ(A->Command("add 2 8 Uusi Hiihtaja").rfind("index ", 0), 0u);
  const std::string state = B->CommandUntil("state", [](const std::string& s) {
    return Has(s, "1/5/Virtanen/4512300") && Has(s, "2/8/Uusi Hiihtaja/");
  });
  EXPECT_TRUE(Has(state, "1/5/Virtanen/4512300")) << state;
  EXPECT_TRUE(Has(state, "2/8/Uusi Hiihtaja/")) << state;
  EXPECT_TRUE(Has(state, "state 4|")) << state;
  // Neither side had anything to complain of.
  for (auto* w : {A.get(), B.get()}) {
    const std::string boxes = w->Command("boxes");
    EXPECT_FALSE(Has(boxes, "SendMsgBlock")) << boxes;
    EXPECT_FALSE(Has(boxes, "MakeConnection")) << boxes;
  }
}

// A workstation that has gone (killed, or never started) gets no command: the write
// fails and is told, the reply is empty, and the test run goes on to its checks rather
// than ending with SIGPIPE.
TEST_F(ProgramWorkstationsTest, ACommandToAWorkstationThatHasGoneFailsAndTheRunGoesOn) {
  WorkstationProcess gone(a_, 1);
  gone.Kill();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(gone.Command("state"), "");
}

// The requester (A) asks B, whom it sends to, for the whole competition. B's records
// carry the fields of its settings, which name neither the class number nor the bib.
TEST_F(ProgramWorkstationsTest, TheWholeCompetitionIsCopiedAndOfferedUnderALocalName) {
  StartPair("[XML]\r\nSarja=66,69,79,\r\nKilpailija=98,99,102,104,109,\r\n");
  ASSERT_EQ(B->Command("populate 60"), "ok");
  const std::string served = B->Command("describe");
  ASSERT_TRUE(Has(served, "competition 5 63|")) << served.substr(0, 80);
  const std::string chosen = a_ + "/kopio.dat";
  ASSERT_EQ(A->Command("savechoice " + chosen), "ok");
  ASSERT_EQ(A->Command("copy"), "ok");
  const std::string offered = A->CommandUntil("offered", [](const std::string& s) { return s != "offered 0"; });
  EXPECT_EQ(offered, "offered 1|" + a_ + "/kisa.dat");
  EXPECT_EQ(A->Command("describe"), served);
  EXPECT_EQ(A->Command("title"), "title " + chosen);
  const std::string boxes = A->Command("boxes");
  EXPECT_FALSE(Has(boxes, "Imurointi verkosta")) << boxes;
  EXPECT_FALSE(Has(B->Command("boxes"), "SendMsgBlock"));
}

// B stops while A sends: B's socket takes a block, but B neither applies nor answers it,
// and is killed so. A keeps what B never answered, on its disk, and B started again gets
// every change, once.
TEST_F(ProgramWorkstationsTest, ChangesBNeverAnsweredReachItWhenItIsBackAfterAKill) {
  StartPair("", "Kuittaus=1\r\nJatko=1\r\n");
  const std::string port = B->Command("port");
  ASSERT_EQ(A->Command("finish 1 5 4512300"), "ok");
  ASSERT_TRUE(Has(B->CommandUntil("state", [](const std::string& s) { return Has(s, "1/5/Virtanen/4512300"); }),
                  "1/5/Virtanen/4512300"));
  B->Pause();
  ASSERT_EQ(A->Command("finish 1 6 4600000"), "ok");
  ASSERT_EQ(A->Command("add 2 8 Uusi Hiihtaja").rfind("index ", 0), 0u);
  // A's window went on at once; what B has not answered waits.
  EXPECT_NE(A->Command("pending"), "pending 0");
  B->Kill();

  Ini(b_, "[Network]\r\nListening=1\r\nPortti=" + port.substr(5) + "\r\n");
  B = std::make_unique<WorkstationProcess>(b_, b_ + "/kisa.dat");
  ASSERT_EQ(B->Command("port"), port);
  const std::string state = B->CommandUntil(
      "state",
      [](const std::string& s) { return Has(s, "1/6/Laine/4600000") && Has(s, "2/8/Uusi Hiihtaja/"); }, 30000);
  EXPECT_TRUE(Has(state, "1/5/Virtanen/4512300")) << state;
  EXPECT_TRUE(Has(state, "1/6/Laine/4600000")) << state;
  EXPECT_TRUE(Has(state, "state 4|")) << state;
  EXPECT_EQ(A->CommandUntil("pending", [](const std::string& r) { return r == "pending 0"; }), "pending 0");
}

// B applies and keeps a block, but its answer never reaches A (lost on the way), and
// both are killed. Started again, B has the block from its journal and A sends it again
// from its outbox: B answers it without applying it a second time. (B is seen through a
// proxy that keeps back what B tells it holds, as an older receiver tells nothing: one
// that tells it holds the block is not sent it again.)
TEST_F(ProgramWorkstationsTest, ABlockWhoseAnswerWasLostIsAppliedOnceWhenSentAgain) {
  Ini(b_, "[Network]\r\nListening=1\r\nPortti=0\r\n");
  B = std::make_unique<WorkstationProcess>(b_, Competition(b_));
  const std::string port = B->Command("port");
  ASSERT_TRUE(port.rfind("port ", 0) == 0 && port != "port 0") << port;
  const auto sendingTo = [&](uint16_t to) {
    Ini(a_, "[Network]\r\nActive=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(to) +
                " Open\r\nKuittaus=1\r\nJatko=1\r\n");
  };
  {
    testing::FaultProxy proxy(static_cast<uint16_t>(std::atoi(port.substr(5).c_str())), 1,
                              testing::ProxyPlan{.dropAnswers = true});
    sendingTo(proxy.port());
    A = std::make_unique<WorkstationProcess>(a_, Competition(a_));
    ASSERT_EQ(A->Command("finish 1 5 4512300"), "ok");
    ASSERT_TRUE(Has(B->CommandUntil("state", [](const std::string& s) { return Has(s, "1/5/Virtanen/4512300"); }),
                    "1/5/Virtanen/4512300"));
    EXPECT_EQ(A->Command("pending"), "pending 1") << "the answer was lost";
    A->Kill();
    B->Kill();
  }
  Ini(b_, "[Network]\r\nListening=1\r\nPortti=" + port.substr(5) + "\r\n");
  B = std::make_unique<WorkstationProcess>(b_, b_ + "/kisa.dat");
  ASSERT_EQ(B->Command("port"), port);
  EXPECT_TRUE(Has(B->Command("state"), "1/5/Virtanen/4512300")) << "from B's journal";
  testing::FaultProxy older(static_cast<uint16_t>(std::atoi(port.substr(5).c_str())), 1,
                            testing::ProxyPlan{.hideHoldings = true});
  sendingTo(older.port());
  A = std::make_unique<WorkstationProcess>(a_, a_ + "/kisa.dat");
  EXPECT_EQ(A->CommandUntil("pending", [](const std::string& r) { return r == "pending 0"; }, 30000), "pending 0");
  std::string log;
  for (int k = 0; k < 100 && !Has(log, "Sama tapahtuma uudelleen"); ++k) {
    B->Command("state");
    std::ifstream in(b_ + "/Tikora.log", std::ios::binary);
    log.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ifstream aLog(a_ + "/Tikora.log", std::ios::binary);
  EXPECT_TRUE(Has(log, "Sama tapahtuma uudelleen, ohitettu"))
      << log << "A:\n" << std::string(std::istreambuf_iterator<char>(aLog), {});
  EXPECT_TRUE(Has(B->Command("state"), "1/5/Virtanen/4512300"));
}

// B is away (A's row to it closed) while A gives changes; they wait in A's journal and in
// its outbox. Back, B gets them by the catch-up, and the outbox sends none of them again:
// each change is once on the wire, and B logs no repeat. What the catch-up did not give
// still goes from the outbox: an older program's block there, which names no origin, and
// a change of a run whose journal A no longer has.
TEST_F(ProgramWorkstationsTest, ChangesTheCatchUpGaveAreNotSentAgainFromTheOutbox) {
  Ini(b_, "[Network]\r\nListening=1\r\nPortti=0\r\nKuittaus=1\r\nJatko=1\r\n");
  B = std::make_unique<WorkstationProcess>(b_, Competition(b_));
  const std::string port = B->Command("port");
  ASSERT_TRUE(port.rfind("port ", 0) == 0 && port != "port 0") << port;
  testing::FaultProxy proxy(static_cast<uint16_t>(std::atoi(port.substr(5).c_str())), 1, testing::ProxyPlan{});
  Ini(a_, "[Network]\r\nActive=1\r\nKuittaus=1\r\nJatko=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(proxy.port()) +
              "\r\n");
  const std::string competition = Competition(a_);
  {
    const std::string older = "LN20   0007  1.15.00,00";
    const std::string gone = "LH21   0006  1.16.00,00" + OriginMark({0x0A0A0A0A, 1}) + SenderMark({0x0A0A0A0A, 0});
    std::ofstream(OutboxPath(0, competition), std::ios::binary)
        << FormatBlockHeader(static_cast<int>(older.size()), 10, true) << older
        << FormatBlockHeader(static_cast<int>(gone.size()) + static_cast<int>(kRunMarkSize), 20, true)
        << WithRunMark(gone, 0x0B0B0B0B);
  }
  A = std::make_unique<WorkstationProcess>(a_, competition);
  ASSERT_EQ(A->Command("finish 1 5 4512300"), "ok");
  ASSERT_EQ(A->Command("add 2 8 Uusi Hiihtaja").rfind("index ", 0), 0u);
  const std::string waiting = A->Command("pending");
  ASSERT_EQ(A->Command("openpeer 0"), "ok");
  const std::string state = B->CommandUntil("state", [](const std::string& s) {
    return Has(s, "1/5/Virtanen/4512300") && Has(s, "2/8/Uusi Hiihtaja/") && Has(s, "2/7/Niemi/450000") &&
           Has(s, "1/6/Laine/456000");
  });
  EXPECT_TRUE(Has(state, "1/5/Virtanen/4512300") && Has(state, "2/8/Uusi Hiihtaja/")) << state;
  EXPECT_TRUE(Has(state, "2/7/Niemi/450000")) << "the block naming no origin: " << state;
  EXPECT_TRUE(Has(state, "1/6/Laine/456000")) << "the change A's journal lacks: " << state;
  EXPECT_EQ(A->CommandUntil("pending", [](const std::string& r) { return r == "pending 0"; }), "pending 0");

  // Each change once on the wire: those with an origin by it, the older block by its text.
  std::map<std::string, int> times;
  int changes = 0;
  for (std::string body : proxy.SentBlocks()) {
    if (IsCatchUpRequest(body)) continue;
    TakeRunMark(&body);
    BlockOrigin origin;
    BlockSender sender;
    TakeBlockMarks(&body, &origin, &sender);
    char key[24];
    snprintf(key, sizeof key, "%08X/%u", origin.run, origin.number);
    ++times[origin.run ? std::string(key) : body];
    ++changes;
  }
  for (const auto& [change, count] : times) EXPECT_EQ(count, 1) << change;
  EXPECT_GE(changes, 4) << waiting;
  std::ifstream in(b_ + "/Tikora.log", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(Has(log, "Sama tapahtuma uudelleen")) << log;
}

// Two workstations sending to each other. A writer killed (-9) right after its change,
// before any save, with the peer's answer in: started again on its file it has the
// change, from its own journal. Started on a file that lacks the change and without
// that journal (as a rescue opens an interim save made before it), it gets the change
// back from the peer, which tells it what it lacks when they connect.
TEST_F(ProgramWorkstationsTest, AWriterKilledRightAfterItsChangeHasItAgain) {
  Ini(b_, "[Network]\r\nListening=1\r\nPortti=0\r\n");
  B = std::make_unique<WorkstationProcess>(b_, Competition(b_));
  const std::string portB = B->Command("port").substr(5);
  const std::string both = "Kuittaus=1\r\nJatko=1\r\nActive=1\r\n";
  Ini(a_, "[Network]\r\nListening=1\r\nPortti=0\r\n" + both + "Send_IP_1=127.0.0.1:" + portB + " Open\r\n");
  A = std::make_unique<WorkstationProcess>(a_, Competition(a_));
  const std::string portA = A->Command("port").substr(5);
  ASSERT_NE(portA, "0");
  Ini(a_, "[Network]\r\nListening=1\r\nPortti=" + portA + "\r\n" + both + "Send_IP_1=127.0.0.1:" + portB + " Open\r\n");
  B->Kill();
  Ini(b_, "[Network]\r\nListening=1\r\nPortti=" + portB + "\r\n" + both + "Send_IP_1=127.0.0.1:" + portA + " Open\r\n");
  B = std::make_unique<WorkstationProcess>(b_, b_ + "/kisa.dat");
  ASSERT_EQ(B->Command("port"), "port " + portB);
  const auto took = [&](const std::string& row) {
    EXPECT_TRUE(Has(B->CommandUntil("state", [&](const std::string& s) { return Has(s, row); }), row)) << row;
    EXPECT_EQ(A->CommandUntil("pending", [](const std::string& r) { return r == "pending 0"; }), "pending 0");
  };

  ASSERT_EQ(A->Command("finish 1 5 4512300"), "ok");
  took("1/5/Virtanen/4512300");
  A->Kill();
  A = std::make_unique<WorkstationProcess>(a_, a_ + "/kisa.dat");
  EXPECT_TRUE(Has(A->Command("state"), "1/5/Virtanen/4512300")) << "from A's own journal";

  ASSERT_EQ(A->Command("add 2 8 Uusi Hiihtaja").rfind("index ", 0), 0u);
  took("2/8/Uusi Hiihtaja/");
  A->Kill();
  std::filesystem::remove(a_ + "/kisa.VJO");
  A = std::make_unique<WorkstationProcess>(a_, a_ + "/kisa.dat");
  const std::string state = A->CommandUntil("state", [](const std::string& s) { return Has(s, "2/8/Uusi Hiihtaja/"); }, 30000);
  EXPECT_TRUE(Has(state, "2/8/Uusi Hiihtaja/")) << "from B: " << state;
  EXPECT_TRUE(Has(state, "1/5/Virtanen/4512300")) << state;
}

}  // namespace
}  // namespace tikora
