// The tag registration dialog: a read tag found in the tag file and the licence
// database, the athlete entered with both tags, a start time and the next bib.
#include "devices/tag_registration.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "devices/emit250.h"
#include "devices/menu_commands.h"
#include "core/tag_id.h"
#include "devices/tag_reading_window.h"
#include "devices/tests/device_test_support.h"
#include "network/event_apply.h"
#include "network/found_change_output.h"
#include "network/peer_tables.h"
#include "platform/files.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "services/class_selection.h"
#include "registration/class_delete.h"
#include "registration/licence_update.h"
#include "registration/tests/licence_files.h"

namespace tikora::testing {
namespace {

using namespace platform;

class TagRegistrationTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Event().Reset();
    licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), {{100, "N21", 1990, "Aalto Anna", "\"Kiri\"", ""}});
    WriteFileAtomic(WorkFilePath("tunnisteet.csv"), "E00000100;1111;2222\r\nE00000300;3333\r\n");
    cls_ = CreateClass(0, "H21", 0);
    ClassRecord& k = ClassAt(cls_);
    k.firstNumber = 1;
    k.firstStart = T(10, 0, 0, 0);
    k.interval = 30;
    k.parallel = 1;
    AddCompetitor(cls_, 1, "Berg", false);
  }
  void TearDown() override {
    CloseTagFile();
    Event().Reset();
    DeviceTest::TearDown();
  }
  int cls_ = 0;
};

TEST_F(TagRegistrationTest, AReadTagEntersTheAthleteWithBothTags) {
  ScriptDialog("TAGI_ILMO", [](Hwnd d) {
    EXPECT_EQ(Network().readReceiverWindow.load(), d);
    EXPECT_EQ(GetDlgItemText(d, kTagRegBib), "2") << "one above the class's highest";
    // An ECB reader's text brings the tag; the second tag of the field finds the licence.
    UserSetText(GetDlgItem(d, kTagRegIdentifier), "9999 2222");
    UserClick(GetDlgItem(d, kTagRegFind));
    EXPECT_EQ(GetDlgItemText(d, kTagRegLicence), "100");
    EXPECT_EQ(GetDlgItemText(d, kTagRegName), "Aalto Anna");
    EXPECT_EQ(GetDlgItemText(d, kTagRegClub), "Kiri");
    UserClick(GetDlgItem(d, kTagRegAdd));
    EXPECT_EQ(GetDlgItemText(d, kTagRegBib), "3");
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(d, kTagRegCompetitors)), 2);
    // A licence somebody holds (Berg's, as the registration desk stored it): Enter, the
    // question's default, adds nobody.
    std::memcpy(CompetitorAt(0).licence.data(), "     100", 8);
    UserSetText(GetDlgItem(d, kTagRegLicence), "100");
    ScriptMessageBox("Sama lisenssi l\xf6ytyy jo", "Lis\xe4t\xe4\xe4nk\xf6 silti", kAnswerEnter);
    UserClick(GetDlgItem(d, kTagRegAdd));
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(d, kTagRegCompetitors)), 2);

    // A tag nobody holds.
    PostOwned(d, WM_COMMAND, MakeWParam(CmdRawRead, kRawEcbText), MakePayload(std::string("C12;N5555;E10:30:00.000")));
    PumpMessages();
    EXPECT_EQ(GetDlgItemText(d, kTagRegIdentifier), "5555");
    EXPECT_EQ(GetDlgItemText(d, kTagRegName), "Ei tietoa");
    UserClick(GetDlgItem(d, kTagRegDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40151, 40151, 0), 0);
  EXPECT_EQ(Network().readReceiverWindow.load(), 0u);
  ASSERT_EQ(Event().CompetitorCount(), 2);
  const Competitor& c = CompetitorAt(1);
  EXPECT_EQ(c.bib, 2);
  EXPECT_EQ(std::string(c.club.data(), 4), "Kiri");
  EXPECT_EQ(c.startTime, T(10, 0, 30, 0));
  TagId tag{}, tag2{};
  PackTagId(tag.data(), "9999", 8);
  PackTagId(tag2.data(), "2222", 8);
  EXPECT_TRUE(TagIdsEqual(c.tag, tag));
  EXPECT_TRUE(TagIdsEqual(c.tag2, tag2));
}

// An athlete deleted in the dialog leaves the other workstations through the sweep that
// follows, as the deletion of the class and bib they know.
TEST_F(TagRegistrationTest, ADeletedAthleteLeavesThePeersThroughTheSweep) {
  AddCompetitor(cls_, 2, "Carlsson", false);
  TakeAllAsKnown();
  std::vector<FoundChange> found;
  struct NetworkSinkBack {
    ~NetworkSinkBack() { SetFoundChangeSink(SendFoundChanges); }
  } sinkBack;
  SetFoundChangeSink([&](const std::vector<FoundChange>& changes) {
    found.insert(found.end(), changes.begin(), changes.end());
    SendFoundChanges(changes);
  });
  EventOutputMask() = kNetworkOutputBit;
  ScriptDialog("TAGI_ILMO", [](Hwnd d) {
    const Hwnd list = GetDlgItem(d, kTagRegCompetitors);
    int berg = -1;
    for (int row = 0; row < ListBoxGetCount(list); ++row)
      if (ListBoxGetItemData(list, row) == 0) berg = row;
    ASSERT_GE(berg, 0);
    UserSelectItem(list, berg);
    ScriptMessageBox("", "Kilpailija poistetaan", IDYES);
    UserClick(GetDlgItem(d, kTagRegDelete));
    UserClick(GetDlgItem(d, kTagRegDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40151, 40151, 0), 0);
  ASSERT_EQ(Event().CompetitorCount(), 1);
  FindChanges();
  std::vector<std::pair<std::string, int>> deleted;
  for (const FoundChange& f : found)
    if (f.kind == FoundChange::CompetitorDeleted) deleted.push_back({f.oldCode.substr(0, 3), f.oldBib});
  EXPECT_EQ(deleted, (std::vector<std::pair<std::string, int>>{{"H21", 1}})) << "Berg, once; Carlsson stays";
}

// "Poista" asks about Carlsson; while the question is open another workstation's deletion
// arrives, of Berg before him (he moves down a place and Dahl into his) or of him. The
// Yes takes the one asked about, or nobody when he is already gone.
TEST_F(TagRegistrationTest, AYesGivenWhileADeletionArrivesTakesTheCompetitorAskedAbout) {
  EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
  const struct {
    const char* name;
    const char* received;
    std::vector<std::string> left;
  } cases[] = {{"an earlier one deleted", "DH21   0001", {"Dahl"}},
               {"the one asked about deleted", "DH21   0002", {"Berg", "Dahl"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    while (Event().CompetitorCount() > 0) ASSERT_GE(DeleteCompetitor(0, true), 0);
    AddCompetitor(cls_, 1, "Berg", false);
    AddCompetitor(cls_, 2, "Carlsson", false);
    AddCompetitor(cls_, 3, "Dahl", false);
    ScriptDialog("TAGI_ILMO", [&](Hwnd d) {
      const Hwnd list = GetDlgItem(d, kTagRegCompetitors);
      int carlsson = -1;
      for (int row = 0; row < ListBoxGetCount(list); ++row)
        if (ListBoxGetItemData(list, row) == 1) carlsson = row;
      ASSERT_GE(carlsson, 0);
      UserSelectItem(list, carlsson);
      std::string deletion = c.received;
      ScriptMessageBox("Nro 2 (karsina=1)  Carlsson", "Kilpailija poistetaan", IDYES,
                       [&] { ApplyReceivedBlock(deletion); });
      UserClick(GetDlgItem(d, kTagRegDelete));
      UserClick(GetDlgItem(d, kTagRegDone));
    });
    EXPECT_EQ(DevicesCommand(main_, 40151, 40151, 0), 0);
    std::vector<std::string> left;
    for (int i = 0; i < Event().CompetitorCount(); ++i) left.push_back(TrimmedField(CompetitorAt(i).name.data(), 32));
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
}  // namespace tikora::testing
