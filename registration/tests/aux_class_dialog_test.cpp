/*
 * Drives the membership dialog of the auxiliary classes through scripted clicks and checks what it
 * shows and what it stores. Each test queues its ScriptMessageBox or ScriptDialog answers before
 * calling ManageAuxClasses, which then runs them. The longest test also follows the memberships
 * past the dialog: FindChanges must discover them afterwards and hand them to the sink that sends
 * them on.
 */
#include "registration/aux_class_dialog.h"

#include <gtest/gtest.h>

#include "core/class_table.h"
#include "core/found_changes.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "network/found_change_output.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "registration/aux_classes.h"
#include "registration/registration_ids.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace registration_ids;

class AuxDialogTest : public SheetTest {};

TEST_F(AuxDialogTest, WithoutAuxiliaryClassesTheDialogTellsSoAndCloses) {
  ScriptMessageBox("Kilpailussa ei ole apusarjoja", "Apusarjojen hoito", IDOK);
  EXPECT_EQ(ManageAuxClasses(owner), 0);
}

TEST_F(AuxDialogTest, BoxesShowAndSetTheSelectedCompetitorsMemberships) {
  const int sm = CreateClass(0, "SM", 0);
  const int vet = CreateClass(0, "VET", 0);
  // The kind sits from bit 3 of flags[0] upwards; the plain assignment also clears the lower bits.
  for (int cls : {sm, vet}) ClassAt(cls).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
  const int teams = CreateClass(0, "JOUK", 0);
  ClassAt(teams).flags[0] = static_cast<uint8_t>(kKindTeamResult << 3);
  const int a = AddCompetitor(1, 12, "Aho Antti", false);
  const int b = AddCompetitor(1, 5, "Berg Bo", false);
  FillField(CompetitorAt(b).club.data(), 36, " Seura ");
  // Hundredths of a second: 360050 is 3600.5 s, listed as 1.00.00,5.
  CompetitorAt(b).totalTime = 360050;
  AddAuxClassMember(vet, a);
  TakeAllAsKnown();  // what the other workstations hold
  // Reset after the setup, so that the later count holds only what the dialog caused.
  Event().changeCounter.Reset();
  ScriptDialog("SARJAEXTRA", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "1: H21    Miehet 21 vuotta") << "caption from the class";
    const Hwnd left = Item(d, kAuxClassList);
    ASSERT_EQ(ListBoxGetCount(left), 2);
    EXPECT_EQ(ListBoxGetText(left, 0), "  5. Berg Bo; Seura; 1.00.00,5") << "bib order";
    // A box's control id is kAuxBoxes plus the class index, so the bare base id belongs to no
    // class.
    EXPECT_FALSE(Item(d, kAuxBoxes)) << "the model box is measured and removed";
    EXPECT_FALSE(Item(d, kAuxBoxes + teams)) << "team results take no members";
    EXPECT_FALSE(Item(d, kAuxBoxes + 1));
    // Row 1 is Aho with bib 12, since Berg's bib 5 sorts first.
    EXPECT_TRUE(UserSelectItem(left, 1));
    EXPECT_FALSE(IsDlgButtonChecked(d, kAuxBoxes + sm));
    EXPECT_TRUE(IsDlgButtonChecked(d, kAuxBoxes + vet));
    // Each click toggles its box, so SM is joined and VET left in the same apply.
    Click(d, kAuxBoxes + sm);
    Click(d, kAuxBoxes + vet);
    Click(d, kAuxApply);
    EXPECT_TRUE(UserSelectItem(Item(d, kAuxAuxCombo), 0));
    // The chosen entry must be SM: VET lost its one member in the apply and would give 0.
    EXPECT_EQ(ListBoxGetCount(Item(d, kAuxMemberList)), 1);
    EXPECT_EQ(GetDlgItemInt(d, kAuxMemberCount), 1);
    Click(d, kAuxDone);
  });
  ManageAuxClasses(owner);
  EXPECT_TRUE(IsAuxClassMember(sm, a));
  EXPECT_FALSE(IsAuxClassMember(vet, a));
  std::vector<FoundChange> found;
  // The sink records the changes and still passes them on. It holds a reference to the local
  // vector, so it has to be replaced before the test returns.
  SetFoundChangeSink([&found](const std::vector<FoundChange>& f) {
    found.insert(found.end(), f.begin(), f.end());
    SendFoundChanges(f);
  });
  FindChanges();  // as the window thread does after the command
  SetFoundChangeSink(SendFoundChanges);
  // The competitor's two memberships count once, with its record; showing the classes'
  // members changes no class.
  EXPECT_EQ(Event().changeCounter.Value(), 1);
  // They go to the other workstations as the change finder finds them, a membership
  // added and one removed, not as events the dialog announces.
  EXPECT_TRUE(events.empty()) << "the dialog announces nothing itself";
  int added = 0, removed = 0;
  for (const FoundChange& f : found) {
    added += f.kind == FoundChange::AuxAdded && f.aux == sm && f.index == a;
    removed += f.kind == FoundChange::AuxRemoved && f.aux == vet && f.index == a;
  }
  EXPECT_EQ(added, 1) << "the membership of SM was not found for the peers";
  EXPECT_EQ(removed, 1) << "the membership of VET left was not found for the peers";
}

TEST_F(AuxDialogTest, OpensOnTheCurrentClass) {
  const int sm = CreateClass(0, "SM", 0);
  ClassAt(sm).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
  AddCompetitor(2, 3, "Niemi Anna", false);
  // The dialog takes its starting class from this selection, not from the first class in the
  // table.
  ClassSelection().currentClass = 2;
  ScriptDialog("SARJAEXTRA", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d).substr(0, 10), "2: N21    ");
    EXPECT_EQ(ListBoxGetCount(Item(d, kAuxClassList)), 1);
    Click(d, kAuxDone);
  });
  ManageAuxClasses(owner);
}

}  // namespace
}  // namespace tikora
