// The class sheet's fee, relay, split, shooting, moose-skiing and course pages, reached as
// the operator reaches them: from the class maintenance window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/found_changes.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/point_nodes.h"
#include "core/work_folder.h"
#include "formats/import_row.h"
#include "results/transfer_params.h"
#include "services/settings.h"
#include "platform/ini.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "network/tests/peer_outbox_catch.h"
#include "platform/window/headless.h"
#include "platform/window/list_view.h"
#include "registration/class_list_view.h"
#include "registration/class_maintenance.h"
#include "registration/class_sheet.h"
#include "registration/menu_commands.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sheet_ids;

class ClassPagesTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    ClassListView().Reset();
    ClassMaintenance().Reset();
    Event().changeCounter.Reset();
  }
  void TearDown() override {
    DestroyClassListView();
    SheetTest::TearDown();
  }

  std::string Code(int cls) {
    std::string code(ClassAt(cls).code.data(), 6);
    return code.substr(0, code.find_last_not_of(' ') + 1);
  }
  // The sheet on a class with the operator's steps, closed with `button`.
  int Edit(int cls, const std::function<void(Hwnd)>& steps, int button = PSBTN_OK) {
    ScriptDialog("SARJA", [&, button](Hwnd sheet) {
      steps(sheet);
      if (button) { EXPECT_TRUE(PropSheetPressButton(sheet, button)); }
    });
    return ShowClassSheet(owner, cls);
  }
  int Count(char kind) {
    int n = 0;
    for (const AnnouncedEvent& e : events) n += e.kind == kind;
    return n;
  }
  std::vector<std::string> ListRows(Hwnd page) {
    std::vector<std::string> rows;
    Hwnd list = GetDlgItem(page, kPointList);
    for (int k = 0; k < ListBoxGetCount(list); ++k) rows.push_back(ListBoxGetText(list, k));
    return rows;
  }
};

// The whole road of two classes: made in the maintenance window, every page filled,
// saved, and found again in the reopened competition.
TEST_F(ClassPagesTest, ClassesMadeInTheWindowKeepEveryPageOverASave) {
  ProfileWriteString("RADAT", "A-rata", "31;32;33", IniPath());
  ProfileWriteString("RADAT", "B-rata", "41;42", IniPath());
  EventOutputMask() = 0x80;
  ScriptDialog("SARJAHOITO", [&](Hwnd dialog) {
    ScriptDialog("SARJA", [&](Hwnd sheet) {
      EXPECT_EQ(GetWindowText(sheet).substr(0, 10), "3: HYL    ") << "H21 is taken, so the open class";
      Hwnd name = ShowPage(sheet, 0);
      Type(name, kCode, "H40");
      Type(name, kClassName, "Miehet 40");
      Hwnd fee = ShowPage(sheet, 2);
      Type(fee, kFee, "12,5");
      Type(fee, kLateFee, "3");
      Hwnd split = ShowPage(sheet, 4);
      Type(split, kSplitDistance, "2,5");
      Type(split, kFastest, "300");
      Type(split, kSlowest, "900");
      Type(split, kChannel, "E");
      Click(split, kNewSplit);
      Type(split, kSplitDistance, "5");
      Type(split, kSlowest, "305");
      ScriptMessageBox("Liian pieni", "V\xe4liajan aikahaarukka alle 10 sek", IDOK);
      Click(split, kNewSplit);
      EXPECT_EQ(ListRows(split).size(), 1u) << "a window under 10 s is not stored";
      Type(split, kLapCount, "3");
      Type(split, kLapLower, "60");
      Type(split, kLapUpper, "3.20");
      Hwnd shooting = ShowPage(sheet, 5);
      Type(shooting, kShootDistance, "5");
      Type(shooting, kPenaltyPerMiss, "30");
      Click(shooting, kAddShooting);
      Type(shooting, kShootDistance, "7,5");
      Type(shooting, kPenaltyPerMiss, "60");
      Click(shooting, kAddShooting);
      EXPECT_EQ(ListRows(shooting), (std::vector<std::string>{"  5.00, Sakko=1.00", "  7.50, Sakko=1.00"}))
          << "a new penalty reaches every shooting point";
      Hwnd moose = ShowPage(sheet, 6);
      Click(moose, kMooseDoubleRadio);
      EXPECT_EQ(GetDlgItemText(moose, kBasePoints), "600");
      Type(moose, kEstimate11, "120");
      Type(moose, kEstimate21, "-5");
      Type(moose, kEstimate12, "80");
      Type(moose, kEstimate22, "7");
      Hwnd course = ShowPage(sheet, 7);
      Hwnd combo = GetDlgItem(course, kCourseCombo);
      ASSERT_EQ(ComboGetCount(combo), 2);
      UserSelectItem(combo, 1);
      Click(course, kChangeCourse);
      EXPECT_EQ(ListRows(course), (std::vector<std::string>{" 1: 41", " 2: 42"}));
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    UserClick(GetDlgItem(dialog, kClassNew));
    EXPECT_EQ(ClassMaintenance().currentClass, 3);
  });
  ScriptDialog("SARJAHOITO", [&](Hwnd dialog) {
    ScriptDialog("SARJA", [&](Hwnd sheet) {
      EXPECT_EQ(PropSheetGetCurSel(sheet), 3) << "a new relay class opens on its relay page";
      Hwnd relay = PropSheetGetPage(sheet, 3);
      EXPECT_TRUE(IsDlgButtonChecked(relay, kRelay));
      Type(relay, kLegCount, "3");
      Click(relay, kSameBib);
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    UserClick(GetDlgItem(dialog, kClassNewRelay));
  });
  ScriptDialog("SARJAHOITO", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kClassDone)); });
  EXPECT_EQ(RegistrationCommand(owner, kCmdClassMaintenance, 0, 1), 4);
  FindChanges();  // as the main window does after the command: the points go out then

  ASSERT_EQ(Event().ClassCount(), 7);
  EXPECT_EQ(Code(3), "H40");
  EXPECT_EQ(Code(4), "H40-V");
  EXPECT_EQ(Code(5), "H40-1");
  EXPECT_EQ(Code(7), "H40-3");
  EXPECT_EQ(Count('a'), 1);
  EXPECT_EQ(Count('v'), 1);
  EXPECT_EQ(Count('b'), 2);
  EXPECT_GT(Event().changeCounter.Value(), 0);

  const std::string path = temp.File("kisa.kil");
  ASSERT_GE(SaveCompetitionFile(path), 0);
  Event().Reset(60, 12);
  ASSERT_GE(OpenCompetitionFile(path), 0);
  ASSERT_EQ(Event().ClassCount(), 7);
  const ClassRecord& c = ClassAt(3);
  EXPECT_EQ(std::string(c.name.data(), 9), "Miehet 40");
  EXPECT_EQ(c.fee, 1250);
  EXPECT_EQ(c.lateFee, 300);
  EXPECT_EQ(FindClassPointValue(3, 2.5f, 'A'), 30000);
  EXPECT_EQ(FindClassPointValue(3, 2.5f, 'V'), 90000);
  EXPECT_EQ(GetClassPointChannel(3, 2.5f, 'V'), 'E');
  EXPECT_EQ(GetClassPointReaderNumber(3, 2.5f, 'V'), 248);
  int32_t lower = 0, upper = 0;
  EXPECT_EQ(GetLapTimeLimits(3, &lower, &upper), 3);
  EXPECT_EQ(lower, 6000);
  EXPECT_EQ(upper, 20000);
  EXPECT_EQ(FindClassPointValue(3, 5.0f, 'B'), 6000);
  EXPECT_EQ(FindClassPointValue(3, 7.5f, 'B'), 6000);
  EXPECT_EQ((c.flags[2] & kClassPointsMethodMask) >> 5, 2);
  EXPECT_TRUE(c.flags[0] & kClassByPoints);
  EXPECT_EQ(c.basePoints, 600);
  EXPECT_EQ(c.correctEstimates, (std::array<int16_t, 4>{120, -5, 80, 7}));
  EXPECT_STREQ(c.track.data(), "B-rata");
  const ClassRecord& relay = ClassAt(4);
  EXPECT_EQ(relay.legs, 3);
  EXPECT_TRUE(relay.flags[0] & kClassSameBibAllLegs);
  EXPECT_EQ(ClassAt(5).legs, 0);
  EXPECT_NE(std::string(ClassAt(6).name.data(), 35).find("Osuus 2"), std::string::npos);
}

// What goes to the other workstations after the window: the new class as an XML record,
// then its split point as it is stored.
TEST_F(ClassPagesTest, TheOtherWorkstationsGetTheNewClass) {
  // What the other workstations get waits for one of them that is away.
  testing::PeerOutboxCatch peer;
  // The records also go out of output port 1, where every one of them is seen: with no
  // record queued before it, the class goes to the network at once, not as a message.
  EventOutputMask() = kNetworkOutputBit | OutputSlotBit(0);
  Event().classChangedBitmap.ClearAll();
  TakeAllAsKnown();
  ScriptDialog("SARJAHOITO", [&](Hwnd dialog) {
    ScriptDialog("SARJA", [&](Hwnd sheet) {
      Hwnd name = ShowPage(sheet, 0);
      Type(name, kCode, "D40");
      Hwnd split = ShowPage(sheet, 4);
      Type(split, kSplitDistance, "3");
      Type(split, kFastest, "300");
      Type(split, kSlowest, "900");
      Click(split, kNewSplit);
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    UserClick(GetDlgItem(dialog, kClassNew));
  });
  ScriptDialog("SARJAHOITO", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kClassDone)); });
  RegistrationCommand(owner, kCmdClassMaintenance, 0, 1);
  FindChanges();  // as the main window does after the window
  PumpMessages();
  auto count = [&](const std::string& what) {
    int n = 0;
    for (const std::string& body : outgoing) n += body.find(what) != std::string::npos;
    return n;
  };
  auto first = [&](const std::string& what) {
    for (size_t k = 0; k < outgoing.size(); ++k)
      if (outgoing[k].find(what) != std::string::npos) return static_cast<int>(k);
    return -1;
  };
  EXPECT_EQ(count("aD40   0003     5.00,00  3.0 km"), 1) << "the fastest time of the split point";
  EXPECT_EQ(count("vD40   0003    15.00,00  3.0 km"), 1) << "the slowest";
  EXPECT_EQ(count("<class>D40</class>"), 1) << "the new class under the code given on the name page";
  EXPECT_LT(first("<class>D40</class>"), first("aD40   0003")) << "the class before its points";
  const std::vector<std::string> sent = peer.All();
  EXPECT_EQ(count("aD40"), static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const std::string& b) {
              return b.rfind("aD40", 0) == 0;
            }))) << "the points went to the network too";
  EXPECT_FALSE(Event().classChangedBitmap.Test(3)) << "the class went as an XML record, its bit cleared";
}

// The sheet remembers the page last used, but a new class opens on its name page: code,
// name and distance typed at once belong there, not in the start fields.
TEST_F(ClassPagesTest, ANewClassOpensOnItsFirstPage) {
  Edit(1, [&](Hwnd sheet) { ShowPage(sheet, 1); });
  ScriptDialog("SARJAHOITO", [&](Hwnd dialog) {
    ScriptDialog("SARJA", [&](Hwnd sheet) {
      EXPECT_EQ(PropSheetGetCurSel(sheet), 0);
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    UserClick(GetDlgItem(dialog, kClassNew));
  });
  ScriptDialog("SARJAHOITO", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kClassDone)); });
  RegistrationCommand(owner, kCmdClassMaintenance, 0, 1);
  EXPECT_EQ(Event().ClassCount(), 3);
  // An existing class still opens where the operator left the sheet.
  ClassSheet().lastPage = 1;
  Edit(1, [&](Hwnd sheet) { EXPECT_EQ(PropSheetGetCurSel(sheet), 1); });
}

// A class an entry names and the competition lacks is an individual class with the
// competition's defaults, whatever the last class is (here a 3-leg relay of 5 km).
TEST_F(ClassPagesTest, AClassMadeForAnEntryIsAnIndividualClassWithTheCompetitionsDefaults) {
  const int relay = CreateRelayClass(0, "H-V");
  ClassAt(relay).legs = 3;
  ClassAt(relay).distance = 5;
  ClassAt(relay).firstNumber = 301;
  ClassAt(0).firstNumber = 401;
  ClassAt(0).interval = 30;
  // The entry file's row that names a missing class makes it.
  TransferColumnsData& t = TransferColumns();
  t = TransferColumnsData{};
  t.codes[0] = 'b';
  t.codes[1] = 'c';
  t.kinds[0] = t.kinds[1] = ' ';
  t.delimiter = ';';
  t.addMissingClass = 1;
  Competitor staged{};
  ParseImportFields(staged, "H35;Koski Kalle", nullptr);
  TransferColumns() = TransferColumnsData{};
  const int cls = staged.classIndex;
  ASSERT_EQ(cls, relay + 1);
  EXPECT_EQ(Code(cls), "H35");
  EXPECT_EQ(ClassAt(cls).legs, 0) << "not the relay's legs";
  EXPECT_EQ(ClassAt(cls).distance, 0.0f);
  EXPECT_EQ(ClassAt(cls).firstNumber, 401);
  EXPECT_EQ(ClassAt(cls).interval, 30);
  FindChanges();  // as the window thread does after the command
  EXPECT_TRUE(Event().classChangedBitmap.Test(cls));
  // A second one follows it alike.
  const int next = CreateIndividualClass("H40");
  ASSERT_EQ(next, cls + 1);
  EXPECT_EQ(ClassAt(next).legs, 0);
  EXPECT_EQ(ClassAt(next).firstNumber, 401);
}

TEST_F(ClassPagesTest, ACancelledNewClassIsDeletedAgain) {
  ScriptDialog("SARJAHOITO", [&](Hwnd dialog) {
    ScriptDialog("SARJA", [](Hwnd sheet) { EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_CANCEL)); });
    UserClick(GetDlgItem(dialog, kClassNew));
  });
  ScriptDialog("SARJAHOITO", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kClassDone)); });
  RegistrationCommand(owner, kCmdClassMaintenance, 0, 1);
  EXPECT_EQ(Event().ClassCount(), 2);
  EXPECT_TRUE(ShownMessageBoxes().empty());
}

// The leg classes do not fit: the operator reads the message in the screen's letters.
TEST_F(ClassPagesTest, LegClassesThatDoNotFitAreToldWithTheirLetters) {
  const int cap = Event().MaxClasses();
  while (Event().ClassCount() < cap - 3) ASSERT_GE(CreateClass(0, "X" + std::to_string(Event().ClassCount()), 0), 1);
  ScriptDialog("SARJAHOITO", [&](Hwnd dialog) {
    ScriptDialog("SARJA", [](Hwnd sheet) { EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK)); });
    ScriptMessageBox("Sarjoja ei sovi enemp\xe4\xe4", "Virhe", IDOK);
    UserClick(GetDlgItem(dialog, kClassNewRelay));
  });
  ScriptDialog("SARJAHOITO", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kClassDone)); });
  RegistrationCommand(owner, kCmdClassMaintenance, 0, 1);
}

TEST_F(ClassPagesTest, FeesAndTheirTotals) {
  const int a = AddCompetitor(1, 1, "Aho Antti", false);
  AddCompetitor(1, 2, "Berg Bo", false);
  AddCompetitor(2, 3, "Niemi Anna", false);
  CompetitorAt(a).flags |= kFlagLateEntry;
  ClassAt(1).fee = 1000;
  ClassAt(1).lateFee = 500;
  ClassAt(2).fee = 2000;
  float fees = 0, late = 0;
  EXPECT_EQ(SumClassFees(1, &fees, &late), 1);
  EXPECT_FLOAT_EQ(fees, 20.0f);
  EXPECT_FLOAT_EQ(late, 5.0f);
  EXPECT_EQ(SumClassFees(0, &fees, &late), 1);
  EXPECT_FLOAT_EQ(fees, 40.0f) << "the header's totals cover the competition";
  Edit(1, [&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 2);
    EXPECT_EQ(GetDlgItemText(page, kFee), "10.00");
    EXPECT_EQ(GetDlgItemText(page, kFeeSum), "  20.00");
    EXPECT_EQ(GetDlgItemText(page, kLateFeeSum), "   5.00");
    EXPECT_EQ(GetDlgItemText(page, kFeeTotal), "  25.00");
    Type(page, kFee, "12,5");
    Click(page, kMakeFeeDefaults);
  });
  EXPECT_EQ(ClassAt(1).fee, 1250);
  EXPECT_EQ(ProfileGetString("Oletus", "L", "", WorkFilePath("Tikora.ini")), "12,5");
}

TEST_F(ClassPagesTest, RelayPageSwitchesKindAndPairSize) {
  ClassAt(1).legs = 3;
  ClassAt(1).flags[0] |= kClassLegPrintedLast;
  ClassAt(1).flags[1] |= 2;  // pair sprint of three
  Edit(1, [&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 3);
    EXPECT_TRUE(IsDlgButtonChecked(page, kLegLast));
    EXPECT_EQ(GetDlgItemText(page, kPairSize), "3");
    Type(page, kPairSize, "5");
  });
  EXPECT_EQ(ClassAt(1).flags[1] & kClassPairSprintMask, 0) << "a size of 5 clears the pair sprint";
  EXPECT_TRUE(ClassAt(1).flags[0] & kClassLegPrintedLast);
  Edit(1, [&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 3);
    Click(page, kIndividual);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, kLegCount)));
  });
  EXPECT_EQ(ClassAt(1).legs, 0);
  EXPECT_FALSE(ClassAt(1).flags[0] & (kClassLegPrintedLast | kClassSameBibAllLegs));
  Edit(1, [&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 3);
    Click(page, kRelay);
    Type(page, kLegCount, "0");
    ScriptMessageBox("Osuuksien m\xe4\xe4r\xe4 puuttuu", "Virhe", IDOK);
    EXPECT_FALSE(PropSheetSetCurSel(sheet, 0)) << "the page keeps the sheet";
    Type(page, kLegCount, "2");
  });
  EXPECT_EQ(ClassAt(1).legs, 2);
}

TEST_F(ClassPagesTest, SplitPointsCopyDeleteAndPredictFromTheFinish) {
  SetClassPointNode(2, 3.0f, 10000, 'A', 'V', 70);
  SetClassPointNode(2, 3.0f, 40000, 'V', 'V', 70);
  ClassAt(1).distance = 10.0f;
  Edit(1, [&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 4);
    EXPECT_EQ(GetDlgItemText(page, kLapLower), "0.45") << "the [Kierrokset] defaults";
    EXPECT_EQ(GetDlgItemText(page, kLapUpper), "2.00");
    Type(page, kSplitDistance, "6");
    Type(page, kFastest, "100");
    Type(page, kSlowest, "200");
    Click(page, kNewSplit);
    ScriptDialog("SARJA_VALINTA", [](Hwnd select) {
      Hwnd combo = GetDlgItem(select, 201);
      for (int k = 0; k < ComboGetCount(combo); ++k)
        if (ComboGetItemText(combo, k).find("N21") != std::string::npos) UserSelectItem(combo, k);
      UserClick(GetDlgItem(select, IDOK));
    });
    Click(page, kCopySplits);
    EXPECT_EQ(ListRows(page).size(), 2u) << "copying merges";
    // Predicted finish times of 30 and 60 minutes over 10 km.
    Type(page, kFastest, "30.00");
    Type(page, kSlowest, "1.00.00");
    ScriptMessageBox("Ovatko nopein ja hitain loppuajan ennusteita ?", "Tarkistus", IDYES);
    Click(page, kComputeFromFinish);
    UserSelectItem(GetDlgItem(page, kPointList), 1);
    Click(page, kDeleteSplit);
    EXPECT_EQ(ListRows(page).size(), 1u);
  });
  EXPECT_EQ(FindClassPointValue(1, 3.0f, 'A'), 9 * 60 * 100);
  EXPECT_EQ(FindClassPointValue(1, 3.0f, 'V'), 18 * 60 * 100);
  EXPECT_LT(FindClassPointValue(1, 6.0f, 'V'), 0) << "deleted";
  EXPECT_EQ(FindClassPointValue(2, 3.0f, 'V'), 40000) << "the source keeps its own";
  EXPECT_EQ(ClassSheet().splitCopySource, 1);
}

TEST_F(ClassPagesTest, MooseBestTimeEnteredByHandStaysWhenFaster) {
  const int a = AddCompetitor(1, 1, "Aho Antti", false);
  CompetitorAt(a).totalTime = 3600 * 100;  // one hour
  ClassAt(1).flags[2] = static_cast<uint8_t>(1 << 5);
  ClassAt(1).orderValue = 300;  // 50 minutes by hand
  Edit(1, [&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 6);
    EXPECT_TRUE(IsDlgButtonChecked(page, kMooseNormalRadio));
    EXPECT_EQ(GetDlgItemText(page, kBasePoints), "300");
    EXPECT_FALSE(IsDlgButtonChecked(page, kIsBest));
    Click(page, kMooseWalkRadio);
    EXPECT_EQ(GetDlgItemText(page, kBestTime), "--");
    EXPECT_EQ(GetDlgItemText(page, kBasePoints), "0");
    EXPECT_EQ(ClassAt(1).basePoints, 0) << "the base points of the normal method were never stored";
  });
  EXPECT_EQ((ClassAt(1).flags[2] & kClassPointsMethodMask) >> 5, 7);
  EXPECT_EQ(ClassAt(1).basePoints, 0);
}

// Showing the moose page changes nothing in the class: the class best, the default base
// points and the base points of the radios are only shown until the page is stored. A
// Cancel leaves the record as it was and nothing goes to the other workstations; an OK
// stores what the page showed.
TEST_F(ClassPagesTest, TheMoosePageStoresOnlyWhatItShowsAndOnlyOnStore) {
  const int a = AddCompetitor(1, 1, "Aho Antti", false);
  CompetitorAt(a).totalTime = 3600 * 100;  // one hour, the class best
  struct Case {
    uint8_t method;
    int16_t basePoints, orderValue;
    std::function<void(Hwnd)> steps;
    const char* wantShownPoints;
    int16_t wantStoredPoints, wantStoredBest;  // -1: no best on the page
  };
  const auto none = [](Hwnd) {};
  const Case cases[] = {
      // No base points yet: the method's default shows; no best stored: the class best shows.
      {1, 0, 0, none, "300", 300, 360},
      {2, 0, 0, none, "600", 600, 360},
      // A slower best stored before gives way to the class best on the page.
      {1, 450, 400, none, "450", 450, 360},
      // The radios: walking and none clear the base points on the page only.
      {1, 450, 0, [this](Hwnd page) { Click(page, kMooseWalkRadio); }, "0", 0, -1},
      {2, 450, 0, [this](Hwnd page) { Click(page, kMooseNoneRadio); }, "0", 0, -1},
      {7, 0, 0, [this](Hwnd page) { Click(page, kMooseDoubleRadio); }, "600", 600, 360},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "method " << int(k.method) << ", base " << k.basePoints);
    ClassRecord& c = ClassAt(1);
    c.flags[2] = static_cast<uint8_t>((c.flags[2] & ~kClassPointsMethodMask) | (k.method << 5));
    c.basePoints = k.basePoints;
    c.orderValue = k.orderValue;
    FindChanges();
    TakeAllAsKnown();
    Event().changeCounter.Reset();
    const ClassRecord before = ClassAt(1);

    std::string shownPoints;
    Edit(1, [&](Hwnd sheet) {
      Hwnd page = ShowPage(sheet, 6);
      k.steps(page);
      shownPoints = GetDlgItemText(page, kBasePoints);
    }, PSBTN_CANCEL);
    EXPECT_EQ(shownPoints, k.wantShownPoints);
    EXPECT_EQ(std::memcmp(&ClassAt(1), &before, sizeof before), 0) << "a Cancel leaves the class as it was";
    EXPECT_EQ(FindChanges(), 0);
    EXPECT_EQ(Event().changeCounter.Value(), 0);

    std::string shownBest;
    Edit(1, [&](Hwnd sheet) {
      Hwnd page = ShowPage(sheet, 6);
      k.steps(page);
      shownPoints = GetDlgItemText(page, kBasePoints);
      shownBest = GetDlgItemText(page, kRounded);
    });
    EXPECT_EQ(shownPoints, k.wantShownPoints);
    EXPECT_EQ(ClassAt(1).basePoints, k.wantStoredPoints) << "OK stores the base points shown";
    if (k.wantStoredBest >= 0) {
      EXPECT_EQ(ClassAt(1).orderValue, k.wantStoredBest);
      EXPECT_EQ(shownBest, std::to_string(k.wantStoredBest)) << "and the best shown";
    }
  }
}

}  // namespace
}  // namespace tikora
