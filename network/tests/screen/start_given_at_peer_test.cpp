// Two real programs, A sending to B. H21 starts together at its first start; an entrant
// registered at A's desk gets that start from the class check, not a start of its own,
// and B holds the same start without the start-given flag, as the interim saves (F2) of
// both show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/records.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using StartGivenAtPeerTest = TwoWorkstationsTest;
using namespace registration_ids;

constexpr const char* kDesk = "LISENSSIT";
constexpr int kClassStart = 420000;  // 1.10.00

// The saved row of the competitor named `name`; empty when there is none.
std::string RowOf(const std::vector<std::string>& rows, const std::string& name) {
  const auto at = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(name + " bib=", 0) == 0; });
  return at == rows.end() ? std::string() : *at;
}

TEST_F(StartGivenAtPeerTest, AnEntrantGivenTheClassStartAtTheDeskArrivesWithoutTheStartGivenFlag) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    const int h21 = CreateClass(0, "H21", 0);
    ClassAt(h21).firstStart = kClassStart;
    const int virta = AddCompetitor(h21, 1, "Virta Aatu", false);
    CompetitorAt(virta).startTime = kClassStart;
  });
  ASSERT_EQ(why, "");
  RealProgram& a = ws.a;

  // "Ilmoittautuminen": the entrant typed with a bib of A's choosing, "Ilmoita", "Valmis".
  ASSERT_TRUE(a.MenuCommandByClick(ws.mainA, kCmdRegistration)) << a.TitleList();
  const XWindow desk = a.WaitForWindow("Ilmoittautuminen");
  ASSERT_TRUE(desk) << a.TitleList();
  a.WaitUntilPainted(desk);
  ASSERT_TRUE(a.FillControl(desk, kDesk, kNameEdit, "Uusi Tulija"));
  ASSERT_TRUE(a.ClickControl(desk, kDesk, kKeepBib));
  ASSERT_TRUE(a.FillControl(desk, kDesk, kBibEdit, "20"));
  ASSERT_TRUE(a.ClickControl(desk, kDesk, kRegister));
  a.WaitUntilPainted(desk);
  a.Screenshot(desk, "network_start_given_desk");
  ASSERT_TRUE(a.ClickControl(desk, kDesk, kDone));
  ASSERT_TRUE(a.WaitForWindowGone("Ilmoittautuminen")) << a.TitleList();

  const std::vector<std::string> atA = TwoWorkstations::Saved(a, ws.mainA);
  const std::string entrant = RowOf(atA, "Uusi Tulija");
  ASSERT_NE(entrant, "") << ::testing::PrintToString(atA);
  EXPECT_NE(entrant.find(" start=" + std::to_string(kClassStart) + " "), std::string::npos) << entrant;
  const size_t flags = entrant.find(" flags=");
  ASSERT_NE(flags, std::string::npos);
  EXPECT_EQ(std::stoul(entrant.substr(flags + 7)) & kFlagOwnStartTime, 0u) << entrant;

  const std::vector<std::string> atB = ws.SavedAtB(atA, "network_start_given");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB);
}

}  // namespace
}  // namespace tikora::program
