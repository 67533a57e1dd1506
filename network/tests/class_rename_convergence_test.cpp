// A class renamed, deleted, or deleted with another made in its place or under its code,
// in one visit of the class window ("Sarjatiedot"): workstation B, started from the same
// competition, applies what A sent after the window closed and holds what A holds: the
// classes in their order, field for field, their points, the competitors in their
// classes and the memberships.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/aux_class_members.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/record_codec.h"
#include "core/text_utils.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "network/tests/workstation_setup.h"
#include "platform/window/headless.h"
#include "platform/window/list_view.h"
#include "platform/window/message_box.h"
#include "registration/class_list_view.h"
#include "registration/class_maintenance.h"
#include "registration/menu_commands.h"
#include "registration/registration_ids.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

class ClassRenameConvergenceTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    ClassListView().Reset();
    ClassMaintenance().Reset();
    // H21 1 and N21 2 are the fixture's; an auxiliary class, and D21 last with two
    // competitors and a split point.
    aux = CreateClass(0, "APU", 0);
    ClassAt(aux).flags[0] = static_cast<uint8_t>((ClassAt(aux).flags[0] & ~kClassKindMask) | (kKindAuxiliary << 3));
    d21 = CreateClass(0, "D21", 0);
    ClassAt(d21).distance = 5.0f;
    const struct {
      int cls, bib;
      const char* name;
    } people[] = {{1, 1, "Aho Antti"}, {1, 2, "Berg Bo"}, {2, 11, "Niemi Anna"}, {d21, 21, "Dahl Dora"}, {d21, 22, "Ek Eva"}};
    for (const auto& p : people) AddCompetitor(p.cls, p.bib, p.name, false);
    AddAuxClassMember(aux, 0);
    AddAuxClassMember(aux, 3);
    SetPointNode(false, d21, 2.5f, 300, 'A');
    Event().changedBitmap.ClearAll();
    Event().classChangedBitmap.ClearAll();
    start = temp.File("alku.tik");
    ASSERT_GE(SaveCompetitionFile(start), 0);
    TakeAllAsKnown();
    OutputPorts().write = [this](int, std::string_view bytes, int*) {
      std::string record(bytes.substr(1, bytes.size() - 2));
      record.resize(strnlen(record.data(), record.size()));
      blocks.push_back(record);
      return static_cast<int>(bytes.size());
    };
    EventOutputMask() = OutputSlotBit(0);
  }
  // Nothing of this workstation stays for the tests after it.
  void TearDown() override {
    DestroyClassListView();
    ClassListView().Reset();
    ClassMaintenance().Reset();
    ClassSheet().Reset();
    ClassSelection().Reset();
    AppState().Reset();
    EventOutputMask() = 0;
    OutputPorts().Reset();
    SheetTest::TearDown();
    SetWorkFolder("");
  }

  // The records as the network tests describe them, and the classes in their order, each
  // one's record byte for byte but what a workstation keeps or counts for itself.
  static std::string Describe() {
    std::string out = testing::DescribeCompetition();
    for (int k = 1; k <= Event().ClassCount(); ++k) out += "\n" + std::to_string(k) + ":" + testing::TravellingClassBytes(ClassAt(k));
    return out;
  }

  int Row(int cls) { return FindListViewClassRow(cls, ClassListView().window); }
  void Select(int cls) { ASSERT_TRUE(UserClickRow(ClassListView().window, Row(cls), 0)); }
  // The class window with the operator's steps in it, closed with "&Valmis".
  void Maintain(const std::function<void(Hwnd)>& steps) {
    ScriptDialog("SARJAHOITO", steps);
    ScriptDialog("SARJAHOITO", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kClassDone)); });
    RegistrationCommand(owner, kCmdClassMaintenance, 0, 1);
  }
  // The class sheet's name page given a code, closed with OK, by the button that opens it.
  void Code(Hwnd dialog, int button, const std::string& code) {
    ScriptDialog("SARJA", [&, code](Hwnd sheet) {
      Type(ShowPage(sheet, 0), sheet_ids::kCode, code);
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    UserClick(GetDlgItem(dialog, button));
    PumpMessages();
  }
  void Delete(Hwnd dialog, int cls, int competitors) {
    Select(cls);
    char code[8];
    snprintf(code, sizeof code, "%6.6s", ClassAt(cls).code.data());
    ScriptMessageBox(std::string("Sarja ") + code + " poistetaan", "Sarja poistetaan", IDYES);
    if (competitors > 0)
      ScriptMessageBox(std::to_string(competitors) + " kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", IDYES);
    UserClick(GetDlgItem(dialog, kClassDelete));
    PumpMessages();
  }

  std::string start;
  std::vector<std::string> blocks;
  int aux = 0, d21 = 0;
};

TEST_F(ClassRenameConvergenceTest, BEndsEqualToAWhateverWasDoneToTheClassesInOneVisit) {
  const struct {
    const char* what;
    std::function<void(Hwnd)> steps;
    const char* codes;  // at A after the visit, in their order
  } cases[] = {
      {"a rename alone",
       [&](Hwnd d) {
         Select(d21);
         Code(d, kClassInfo, "D22");
       },
       "H21 N21 APU D22"},
      {"the last class deleted with its competitors and a new class made in its place",
       [&](Hwnd d) {
         Delete(d, d21, 2);
         Code(d, kClassNew, "M35");
       },
       "H21 N21 APU M35"},
      {"a class deleted and a new one made under the same code",
       [&](Hwnd d) {
         Delete(d, d21, 2);
         Code(d, kClassNew, "D21");
       },
       "H21 N21 APU D21"},
      {"a class before others deleted and its code made again",
       [&](Hwnd d) {
         Delete(d, 1, 2);
         Code(d, kClassNew, "H21");
       },
       "N21 APU D21 H21"},
      {"a rename while another class's competitors are merged into it",
       [&](Hwnd d) {
         Select(2);
         Code(d, kClassInfo, "N22");
         Select(1);
         ScriptDialog("SARJA_VALINTA", [](Hwnd select) {
           const Hwnd combo = GetDlgItem(select, 201);
           for (int k = 0; k < ComboGetCount(combo); ++k)
             if (ComboGetItemText(combo, k).find("N22") != std::string::npos) UserSelectItem(combo, k);
           UserClick(GetDlgItem(select, IDOK));
         });
         ScriptMessageBox("Sarja H21    poistetaan", "Sarja poistetaan", IDYES);
         UserClick(GetDlgItem(d, kClassMerge));
       },
       "N22 APU D21"},
      {"two classes' codes swapped through a third",
       [&](Hwnd d) {
         Select(1);
         Code(d, kClassInfo, "X1");
         Select(2);
         Code(d, kClassInfo, "H21");
         Select(1);
         Code(d, kClassInfo, "N21");
       },
       "N21 H21 APU D21"},
      {"a class deleted and another renamed to its code",
       [&](Hwnd d) {
         Delete(d, d21, 2);
         Select(2);
         Code(d, kClassInfo, "D21");
       },
       "H21 D21 APU"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    ASSERT_GE(OpenCompetitionFile(start), 0);
    blocks.clear();
    ClassListView().Reset();
    ClassMaintenance().Reset();
    EventOutputMask() = OutputSlotBit(0);
    const std::string before = Describe();
    Maintain(t.steps);
    EXPECT_TRUE(UnusedScripts().empty());
    FindChanges();  // as the main window does after the command
    PumpMessages();
    FindChanges();
    const std::string atA = Describe();
    EXPECT_NE(atA, before) << "the steps changed nothing";
    std::string codes;
    for (int k = 1; k <= Event().ClassCount(); ++k) {
      char code[8];
      const int length = CopyField(code, ClassAt(k).code.data(), 6);
      codes += (k > 1 ? " " : "") + std::string(code, static_cast<size_t>(length));
    }
    EXPECT_EQ(codes, t.codes);
    ASSERT_GE(OpenCompetitionFile(start), 0);
    EventOutputMask() = 0;
    for (std::string block : blocks) ApplyReceivedBlock(block);
    PumpMessages();
    std::string sent;
    for (const std::string& block : blocks) sent += "\n  " + block;
    EXPECT_EQ(Describe(), atA) << "blocks:" << sent;
  }
}

}  // namespace
}  // namespace tikora
