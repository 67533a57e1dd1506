// Two real workstations registering at once: B's desk stays open while A's entrant and
// A's deletion of a competitor listed before B's entry arrive. "Poista" at B right after
// its "Ilmoita" takes B's own entry, not the one that arrived.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using DeskWorkstationsTest = TwoWorkstationsTest;
using namespace registration_ids;

constexpr const char* kDesk = "LISENSSIT";

bool HasRowOf(const std::vector<std::string>& rows, const std::string& name) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(name + " bib=", 0) == 0; });
}

XWindow OpenDesk(RealProgram& program, const XWindow& main) {
  if (!program.MenuCommandByClick(main, kCmdRegistration)) return {};
  XWindow desk = program.WaitForWindow("Ilmoittautuminen");
  if (desk) program.WaitUntilPainted(desk);
  return desk;
}

// The pixels of the desk's class list.
std::vector<uint32_t> ClassListPixels(RealProgram& program, const XWindow& desk) {
  const platform::DialogTemplate* t = platform::FindDialogTemplate(kDesk);
  std::vector<uint32_t> pixels;
  if (!t) return pixels;
  double sx = 1, sy = 1;
  RealProgram::DialogScale(&sx, &sy);
  const Image shot = program.ShotOf(desk);
  for (const auto& c : t->controls) {
    if (c.id != kClassList) continue;
    const platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
    for (int y = static_cast<int>(r.top * sy) + 2; y < static_cast<int>(r.bottom * sy) - 2; ++y)
      for (int x = static_cast<int>(r.left * sx) + 2; x < static_cast<int>(r.right * sx) - 2; ++x)
        pixels.push_back(shot.Pixel(x, y));
  }
  return pixels;
}

// "Poista" and the question's Yes (the first of its two buttons); false when no question
// came.
bool DeleteWithYes(RealProgram& program, const XWindow& desk, const std::string& shot) {
  if (!program.ClickControl(desk, kDesk, kDelete)) return false;
  XWindow ask = program.WaitForWindow("Kilpailija poistetaan");
  if (!ask) return false;
  program.WaitUntilPainted(ask);
  program.Screenshot(ask, shot);
  program.ClickBoxButton(ask, 0, 2);
  return program.WaitForWindowGone("Kilpailija poistetaan");
}

// At A's desk: "Vieras Tulija" registered on bib 20 (a bib of A's own choosing), then
// Virta, the first row of the class list, deleted with Yes; the desk closed, which sends
// both. A's interim save holds the two changes.
void RegisterAndDeleteAtA(TwoWorkstations& ws) {
  RealProgram& a = ws.a;
  const XWindow deskA = OpenDesk(a, ws.mainA);
  ASSERT_TRUE(deskA) << a.TitleList();
  ASSERT_TRUE(a.FillControl(deskA, kDesk, kNameEdit, "Vieras Tulija"));
  ASSERT_TRUE(a.ClickControl(deskA, kDesk, kKeepBib));
  ASSERT_TRUE(a.FillControl(deskA, kDesk, kBibEdit, "20"));
  ASSERT_TRUE(a.ClickControl(deskA, kDesk, kRegister));
  a.WaitUntilPainted(deskA);
  const platform::DialogTemplate* t = platform::FindDialogTemplate(kDesk);
  ASSERT_NE(t, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(*t, kClassList, &x, &y, true));
  a.Click(deskA, x, y);
  a.WaitUntilPainted(deskA);
  ASSERT_TRUE(a.ClickControl(deskA, kDesk, kDelete));
  XWindow ask = a.WaitForWindow("Kilpailija poistetaan");
  ASSERT_TRUE(ask) << a.TitleList();
  a.WaitUntilPainted(ask);
  a.Screenshot(ask, "desk_workstations_question_at_a");
  a.ClickBoxButton(ask, 0, 2);
  ASSERT_TRUE(a.WaitForWindowGone("Kilpailija poistetaan")) << a.TitleList();
  ASSERT_TRUE(a.ClickControl(deskA, kDesk, kDone));
  ASSERT_TRUE(a.WaitForWindowGone("Ilmoittautuminen")) << a.TitleList();
  const std::vector<std::string> atA = TwoWorkstations::Saved(a, ws.mainA);
  ASSERT_TRUE(HasRowOf(atA, "Vieras Tulija") && !HasRowOf(atA, "Virta Aatu")) << ::testing::PrintToString(atA);
}

// B's save after its own entry was deleted: A's entrant stays, Virta is gone.
void ExpectOnlyBsEntryDeletedAtB(TwoWorkstations& ws) {
  const std::vector<std::string> atB = TwoWorkstations::Saved(ws.b, ws.mainB);
  ASSERT_FALSE(atB.empty()) << "B wrote no interim save";
  EXPECT_FALSE(HasRowOf(atB, "Oma Hiihtaja")) << "B's own entry was to go\n" << ::testing::PrintToString(atB);
  EXPECT_TRUE(HasRowOf(atB, "Vieras Tulija")) << "the entrant that arrived from A went\n"
                                              << ::testing::PrintToString(atB);
  EXPECT_FALSE(HasRowOf(atB, "Virta Aatu")) << ::testing::PrintToString(atB);
  EXPECT_TRUE(HasRowOf(atB, "Koski Kalle")) << ::testing::PrintToString(atB);
}

// Both of A's changes have reached B while its desk is open: the deletion has taken
// Virta's row from B's class list, whose pixels were `listed`.
void ExpectAsChangesAtBsDesk(TwoWorkstations& ws, const XWindow& deskB, const std::vector<uint32_t>& listed) {
  ASSERT_TRUE(ws.b.WaitUntil([&] { return ClassListPixels(ws.b, deskB) != listed; }))
      << "A's deletion did not reach B's desk\n" << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");
  ws.b.WaitUntilPainted(deskB);
}

// The competition of both, B's desk open on it with "Oma Hiihtaja" just registered.
void StartWithAnEntryAtB(TwoWorkstations& ws, const std::filesystem::path& root, XWindow* deskB) {
  const std::string why = ws.Start(root, [] {
    CreateClass(0, "H21", 0);
    AddCompetitor(1, 1, "Virta Aatu", false);
    AddCompetitor(1, 2, "Koski Kalle", false);
  });
  ASSERT_EQ(why, "");
  RealProgram& b = ws.b;
  *deskB = OpenDesk(b, ws.mainB);
  ASSERT_TRUE(*deskB) << b.TitleList();
  ASSERT_TRUE(b.FillControl(*deskB, kDesk, kNameEdit, "Oma Hiihtaja"));
  ASSERT_TRUE(b.ClickControl(*deskB, kDesk, kRegister));
  b.WaitUntilPainted(*deskB);
}

TEST_F(DeskWorkstationsTest, PoistaAfterIlmoitaAtBTakesBsEntryNotTheOneArrivedFromA) {
  TwoWorkstations ws;
  XWindow deskB;
  StartWithAnEntryAtB(ws, root_.path(), &deskB);
  if (HasFatalFailure()) return;
  RealProgram& b = ws.b;
  const std::vector<uint32_t> listedAtB = ClassListPixels(b, deskB);

  RegisterAndDeleteAtA(ws);
  if (HasFatalFailure()) return;

  ExpectAsChangesAtBsDesk(ws, deskB, listedAtB);
  if (HasFatalFailure()) return;
  b.Screenshot(deskB, "desk_workstations_b_after_arrivals");

  ASSERT_TRUE(DeleteWithYes(b, deskB, "desk_workstations_question_at_b"))
      << b.TitleList() << "\n" << RealProgram::ReadFile(ws.HomeB() / "Tikora.log") << b.Output();
  ASSERT_TRUE(b.ClickControl(deskB, kDesk, kDone));
  ASSERT_TRUE(b.WaitForWindowGone("Ilmoittautuminen")) << b.TitleList();
  ExpectOnlyBsEntryDeletedAtB(ws);
}

// B's "Poista" asks about its entry; while the question is open A's entrant and A's
// deletion of Virta arrive, which moves B's entry down a place and A's entrant into the
// place the question was asked about. B's Yes deletes B's entry, the one asked about.
TEST_F(DeskWorkstationsTest, AYesGivenWhileADeletionArrivesTakesTheCompetitorAskedAbout) {
  TwoWorkstations ws;
  XWindow deskB;
  StartWithAnEntryAtB(ws, root_.path(), &deskB);
  if (HasFatalFailure()) return;
  RealProgram& b = ws.b;
  ASSERT_TRUE(b.ClickControl(deskB, kDesk, kDelete));
  XWindow ask = b.WaitForWindow("Kilpailija poistetaan");
  ASSERT_TRUE(ask) << b.TitleList();
  b.WaitUntilPainted(ask);
  const std::vector<uint32_t> listedAtB = ClassListPixels(b, deskB);

  RegisterAndDeleteAtA(ws);
  if (HasFatalFailure()) return;
  ExpectAsChangesAtBsDesk(ws, deskB, listedAtB);
  if (HasFatalFailure()) return;
  b.ScreenshotAll("desk_workstations_b_asked_while_arrived");
  b.ClickBoxButton(ask, 0, 2);
  ASSERT_TRUE(b.WaitForWindowGone("Kilpailija poistetaan")) << b.TitleList();
  ASSERT_TRUE(b.ClickControl(deskB, kDesk, kDone));
  ASSERT_TRUE(b.WaitForWindowGone("Ilmoittautuminen")) << b.TitleList();
  ExpectOnlyBsEntryDeletedAtB(ws);
}

}  // namespace
}  // namespace tikora::program
