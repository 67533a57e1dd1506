#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/competitor_table.h"
#include "core/found_changes.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/class_delete.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sheet_ids;

class CompetitorSheetTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    first = AddCompetitor(1, 4, "Alanko Aku", false);
    index = AddCompetitor(1, 5, "Virtanen Matti", false);
    third = AddCompetitor(2, 6, "Niemi Anna", false);
    Competitor& c = CompetitorAt(index);
    c.startTime = 3600000;  // 10.00.00
    c.finishTime = 3900000;
    c.gender = 'M';
    FillField(c.club.data(), 36, "Hiihtoseura");
    Event().changedBitmap.ClearAll();
    Event().changeCounter.Reset();
    TakeAllAsKnown();  // the other workstations hold this
  }

  // Runs the sheet on the competitor with the operator's steps, then presses `button`;
  // then, as the main window does after the sheet, what changed is found and sent.
  int Edit(int who, const std::function<void(Hwnd)>& steps, int button = PSBTN_OK) {
    ScriptDialog("KILPAILIJA", [&, button](Hwnd sheet) {
      steps(sheet);
      EXPECT_TRUE(PropSheetPressButton(sheet, button));
    });
    const int shown = EditCompetitor(owner, who);
    FindChanges();
    return shown;
  }

  int first = -1, index = -1, third = -1;
};

TEST_F(CompetitorSheetTest, IdentityFieldsAreStoredAsTheOperatorTypedThem) {
  EventOutputMask() = 0x80;
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
              EXPECT_EQ(GetWindowText(sheet), "Virtanen Matti");
              Hwnd page = ShowPage(sheet, 0);
              Type(page, kName, "Virtanen Matti Juhani Ensio");
              Click(page, kTrimName);
              Type(page, kLicence, "00123");
              Type(page, kFisCode, "A123");
              Type(page, kNation, "FIN-SUOMI");
              Click(page, kFemale);
              Type(page, kYear, "1990");
              Type(page, kTags, "0A1B, 2c3d");
              Type(page, kTrack, "17");
              Click(page, kGroupHot);
              UserSelectItem(Item(page, kClass), 1);
            }),
            0);
  const Competitor& c = CompetitorAt(index);
  EXPECT_EQ(Text(c.name.data(), 32), std::string("Virtanen Ensio") + std::string(18, ' '));
  EXPECT_EQ(Text(c.licence.data(), 8), "     123");
  EXPECT_EQ(Text(c.fisCode.data(), 10), "A123      ");
  EXPECT_EQ(Text(c.nation.data(), 6), "FIN-SU");
  EXPECT_EQ(c.gender, 'N');
  EXPECT_EQ(c.yearOfBirth, 1990);
  EXPECT_EQ(FormatTags(c), "0A1B,2C3D");
  EXPECT_EQ(StartTrack(c), 0) << "track 17 is out of range";
  EXPECT_EQ(DrawGroup(c), 3);
  EXPECT_EQ(c.classIndex, 2);
  EXPECT_GE(Event().changeCounter.Value(), 1);
  // Class and name, identity data, year and sex; the bib stayed.
  EXPECT_EQ(Sent('X'), 1);
  EXPECT_EQ(Count('U'), 3);
  EXPECT_EQ(Sent('<'), 1) << "the draw group and the track go with the whole record";
  EXPECT_EQ(CompetitorSheet().editedIndex, -1);
  // The owner is told to refresh its time selection.
  PumpMessages();
  ASSERT_FALSE(ownerLog.empty());
  EXPECT_EQ(LowWord(ownerLog.back().wParam), static_cast<uint32_t>(kCmdMoveTimeSelection));
}

// Only a plain number goes to the right (leading zeros dropped, as the desks look it up);
// any other text is kept as typed, nothing of it lost.
TEST_F(CompetitorSheetTest, ALicenceOrFisCodeIsStoredAsANumberOnlyWhenTypedAsOne) {
  const struct {
    const char* typed;
    const char* licence;  // the 8 bytes of the record
    const char* fisCode;  // the 10 bytes
  } cases[] = {
      {"12ab", "12ab    ", "12ab      "},
      {"0034", "      34", "        34"},
      {" 345 ", "     345", "       345"},
      {"12 34", "12 34   ", "12 34     "},
      {"12-3", "12-3    ", "12-3      "},
      {"+12", "+12     ", "+12       "},
      {"-5", "-5      ", "-5        "},
      {"0", "0       ", "0         "},
      {"A123", "A123    ", "A123      "},
      {"12345678", "12345678", "  12345678"},
      {"", "        ", "          "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Edit(index, [&](Hwnd sheet) {
      Hwnd page = ShowPage(sheet, 0);
      Type(page, kLicence, c.typed);
      Type(page, kFisCode, c.typed);
    });
    EXPECT_EQ(Text(CompetitorAt(index).licence.data(), 8), c.licence);
    EXPECT_EQ(Text(CompetitorAt(index).fisCode.data(), 10), c.fisCode);
  }
}

TEST_F(CompetitorSheetTest, ATagTooLongForTheRecordKeepsTheTagsAndIsTold) {
  EventOutputMask() = 0x80;
  Competitor& c = CompetitorAt(index);
  PackTagId(c.tag.data(), "1A2B", 8);
  PackTagId(c.tag2.data(), "FF", 8);
  TakeAllAsKnown();
  // Fifteen digits or more in either place; the name typed with them is stored all the same.
  const struct {
    const char* typed;
    const char* refused;
  } cases[] = {
      {"123456789012345", "123456789012345"},
      {"77, 123456789ABCDEF0", "123456789ABCDEF0"},
      {"123456789012345;77", "123456789012345"},
  };
  for (const auto& k : cases) {
    ScriptMessageBox(k.refused, kTagTooLong, IDOK);
    events.clear();
    ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
                Hwnd page = ShowPage(sheet, 0);
                Type(page, kTags, k.typed);
                Type(page, kName, "Tunniste Tuomas");
              }),
              0);
    EXPECT_EQ(FormatTags(c), "1A2B,FF") << k.typed;
    EXPECT_EQ(Text(c.name.data(), 15), "Tunniste Tuomas") << k.typed;
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const AnnouncedEvent& e) { return e.kind == 'U' && e.value == 2; }),
              0) << "no identity event: tags, licence and nation stayed";
  }
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) { Type(ShowPage(sheet, 0), kTags, "12345678901234"); }), 0);
  EXPECT_EQ(FormatTags(c), "12345678901234") << "fourteen digits fit, and one tag clears the second";
}

// The identity and control pages both show the tags: a tag typed on one is stored
// whichever page was shown first, and the other page's unchanged box does not undo it.
TEST_F(CompetitorSheetTest, ATagTypedOnOnePageIsNotUndoneByTheOtherPage) {
  constexpr int kIdentity = 0, kControls = 4;
  const struct {
    int shownFirst, typedOn;
    const char* typed;
    const char* stored;
  } cases[] = {
      {kControls, kIdentity, "5A5A", "5A5A"},
      {kIdentity, kControls, "6B6B", "6B6B"},
      {kControls, kControls, "7C7C", "7C7C"},
      {kIdentity, kIdentity, "8D8D", "8D8D"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
                ShowPage(sheet, k.shownFirst);
                ShowPage(sheet, k.shownFirst == kIdentity ? kControls : kIdentity);
                Type(ShowPage(sheet, k.typedOn), k.typedOn == kIdentity ? kTags : kPunchTags, k.typed);
              }),
              0);
    EXPECT_EQ(FormatTags(CompetitorAt(index)), k.stored);
  }
}

// A tick of a status box is a change like a typed time: the sheet offers Apply, the close
// counts it and other workstations hear of it; an untick the same.
TEST_F(CompetitorSheetTest, AStatusTickIsCountedAndAnnounced) {
  EventOutputMask() = 0x80;
  const struct {
    int box;
    uint32_t flag;
  } cases[] = {{kDsq, kFlagDisqualified}, {kDnf, kFlagDidNotFinish}, {kCsp, kFlagStatusCsp}, {kDns, kFlagDidNotStart}};
  for (const auto& k : cases) {
    for (bool tick : {true, false}) {
      Event().changeCounter.Reset();
      events.clear();
      ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
                  Hwnd page = ShowPage(sheet, 1);
                  Click(page, k.box);
                  EXPECT_TRUE(PropSheetApplyEnabled(sheet)) << k.box;
                }),
                0);
      EXPECT_EQ((CompetitorAt(index).flags & k.flag) != 0, tick) << k.box;
      EXPECT_EQ((CompetitorAt(index).flags & kFlagOutOfResults) != 0, tick) << k.box;
      EXPECT_GE(Event().changeCounter.Value(), 1) << k.box << " tick " << tick;
      EXPECT_EQ(Count('P'), 1) << k.box;
    }
  }
  // Opening and closing with nothing done counts nothing.
  Event().changeCounter.Reset();
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) { ShowPage(sheet, 1); }), 0);
  EXPECT_EQ(Event().changeCounter.Value(), 0);
}

TEST_F(CompetitorSheetTest, FillingSetsSexFromTheClassAndClampsTheDrawGroup) {
  Competitor& c = CompetitorAt(third);
  c.gender = ' ';
  c.teamWord = 6;
  c.flags |= 0x20000;  // track 3
  ASSERT_EQ(Edit(third, [&](Hwnd sheet) {
              Hwnd page = ShowPage(sheet, 0);
              EXPECT_EQ(IsDlgButtonChecked(page, kFemale), BST_CHECKED);
              EXPECT_EQ(IsDlgButtonChecked(page, kGroupHot), BST_CHECKED);
              EXPECT_EQ(GetDlgItemText(page, kTrack), "3");
              EXPECT_FALSE(PropSheetApplyEnabled(sheet)) << "filling is no change";
            }),
            0);
  EXPECT_EQ(CompetitorAt(third).gender, 'N');
  EXPECT_EQ(DrawGroup(CompetitorAt(third)), 3);
}

TEST_F(CompetitorSheetTest, CancelAfterApplyRestoresTheOpeningRecordOnItsOwnPages) {
  struct Case {
    int cancelPage;
    bool restores;
  } cases[] = {{0, true}, {1, true}, {5, true}, {2, false}, {3, false}, {4, false}};
  for (const Case& k : cases) {
    CompetitorAt(index).bib = 5;
    TakeAllAsKnown();  // what the other workstations hold
    Event().changedBitmap.ClearAll();
    ASSERT_EQ(Edit(index,
                   [&](Hwnd sheet) {
                     Hwnd page = ShowPage(sheet, 0);
                     Type(page, kBib, "77");
                     EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
                     EXPECT_EQ(CompetitorAt(index).bib, 77);
                     ShowPage(sheet, k.cancelPage);
                   },
                   PSBTN_CANCEL),
              0);
    EXPECT_EQ(CompetitorAt(index).bib, k.restores ? 5 : 77) << "cancel on page " << k.cancelPage;
    FindChanges();  // as the window thread does after the command
    // A record the cancel brought back as it was is no change.
    EXPECT_EQ(Event().changedBitmap.Test(index), !k.restores) << "cancel on page " << k.cancelPage;
  }
}

// A finish captured while the sheet is open, here or on another workstation, is not
// written over by the sheet's Apply nor taken back by its Cancel.
TEST_F(CompetitorSheetTest, AFinishCapturedWhileTheSheetIsOpenSurvivesApplyAndCancel) {
  const TimeValue captured = 4000000;
  Edit(index, [&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 1);
    CompetitorAt(index).finishTime = captured;
    Type(page, kPenalty, "10,00");
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
    EXPECT_EQ(CompetitorAt(index).finishTime, captured) << "Apply";
    EXPECT_NE(CompetitorAt(index).penalty, 0);
  });
  const int32_t penalty = CompetitorAt(index).penalty;
  EXPECT_EQ(CompetitorAt(index).finishTime, captured);

  Edit(
      index,
      [&](Hwnd sheet) {
        Hwnd page = ShowPage(sheet, 1);
        Type(page, kStart, "10.05.00,00");
        EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
        EXPECT_EQ(CompetitorAt(index).startTime, 3630000);
        CompetitorAt(index).finishTime = captured + 100;
      },
      PSBTN_CANCEL);
  EXPECT_EQ(CompetitorAt(index).startTime, 3600000) << "the sheet's own change is taken back";
  EXPECT_EQ(CompetitorAt(index).finishTime, captured + 100) << "the capture stays";
  EXPECT_EQ(CompetitorAt(index).penalty, penalty) << "an earlier sheet's change stays";
}

// A start or finish typed as a time of day without a fraction is that time of day, as
// the class sheet reads a first start: "11.00.00" is 11 o'clock, not 11 minutes.
TEST_F(CompetitorSheetTest, AStartOrFinishTypedWithoutAFractionIsATimeOfDay) {
  const struct Case {
    int field;
    const char* text;
    TimeValue Competitor::*time;
    TimeValue value;
  } cases[] = {
      {kStart, "11.00.00", &Competitor::startTime, 3960000},
      {kStart, "11.05", &Competitor::startTime, 3990000},
      {kFinish, "11.30.15", &Competitor::finishTime, 4141500},
      {kFinish, "11.30.15,5", &Competitor::finishTime, 4141550},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Edit(index, [&](Hwnd sheet) {
      Hwnd page = ShowPage(sheet, 1);
      Type(page, c.field, c.text);
    });
    EXPECT_EQ(CompetitorAt(index).*c.time, c.value);
  }
}

TEST_F(CompetitorSheetTest, ABibOrYearOutsideItsFieldIsRefused) {
  Edit(index, [&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 0);
    Type(page, kBib, "40000");
    ScriptMessageBox("40000", "L\xe4ht\xf6numero ei kelpaa", IDOK);
    EXPECT_FALSE(PropSheetSetCurSel(sheet, 1)) << "the page keeps the sheet";
    Type(page, kBib, "12");
    Type(page, kYear, "-3");
    ScriptMessageBox("-3", "Syntym\xe4vuosi ei kelpaa", IDOK);
    EXPECT_FALSE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
    EXPECT_EQ(CompetitorAt(index).bib, 5) << "nothing applied";
    Type(page, kYear, "1990");
  });
  EXPECT_EQ(CompetitorAt(index).bib, 12);
  EXPECT_EQ(CompetitorAt(index).yearOfBirth, 1990);
}

// One whom a clash put under a negative bib is edited as anyone: his sheet keeps the bib it
// shows, and its other pages can be reached; a negative bib typed is still refused.
TEST_F(CompetitorSheetTest, OneUnderAClashBibIsEditedKeepingIt) {
  CompetitorAt(index).bib = -5;
  Edit(index, [&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 0);
    Type(page, kName, "Uusi Nimi");
    EXPECT_TRUE(PropSheetSetCurSel(sheet, 1)) << "the page lets the sheet go on";
  });
  EXPECT_EQ(CompetitorAt(index).bib, -5);
  EXPECT_EQ(TrimmedField(CompetitorAt(index).name.data(), 32), "Uusi Nimi");
  Edit(index, [&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 0);
    Type(page, kBib, "-7");
    ScriptMessageBox("-7", "L\xe4ht\xf6numero ei kelpaa", IDOK);
    EXPECT_FALSE(PropSheetSetCurSel(sheet, 1));
    Type(page, kBib, "7");
  });
  EXPECT_EQ(CompetitorAt(index).bib, 7);
}

// Another workstation deletes the class before the competitor's: N21 becomes class 1,
// and the sheet's OK and Cancel keep the competitor in N21.
TEST_F(CompetitorSheetTest, TheSheetFollowsClassRenumbering) {
  ASSERT_EQ(CreateClass(0, "D21", 0), 3);
  for (int button : {PSBTN_OK, PSBTN_CANCEL}) {
    // An empty class X1 stands before D21 when the sheet opens.
    const int d21 = Event().ClassCount();
    const int x1 = CreateClass(0, "X1", 0);
    ASSERT_EQ(MoveClass(x1, d21), d21);
    const int competitor = AddCompetitor(d21 + 1, 30 + button, "Dahl Dora", false);
    ASSERT_GE(competitor, 0);
    Edit(
        competitor,
        [&](Hwnd sheet) {
          Hwnd page = ShowPage(sheet, 0);
          Type(page, kName, "Dahl Dorotea");
          EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
          ASSERT_GE(DeleteCompetitorByBib(d21, "*"), 0);
        },
        button);
    const int now = CompetitorAt(competitor).classIndex;
    EXPECT_EQ(std::string(ClassAt(now).code.data(), 3), "D21") << button;
  }
}

TEST_F(CompetitorSheetTest, ABibChangeSendsOneEventAndMovesTheComment) {
  CommentFile().fileName = temp.File("kisa.txt");
  ASSERT_TRUE(ProfileWriteString("H21-5", "1", "Kaatui", CommentFile().fileName));
  CompetitorAt(index).flags |= kFlagHasComment;
  TakeAllAsKnown();
  EventOutputMask() = 0x80;
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) { Type(ShowPage(sheet, 0), kBib, "15"); }), 0);
  // One change record, from the old bib to the new; the moved comment section goes as
  // comment records.
  std::erase_if(outgoing, [](const std::string& r) { return r.empty() || r[0] == 'W'; });
  ASSERT_EQ(outgoing.size(), 1u);
  EXPECT_EQ(outgoing[0].substr(0, 23), "XH21   0005 H21   00015");
  EXPECT_EQ(ProfileGetString("H21-15", "1", "", CommentFile().fileName), "Kaatui");
  EXPECT_TRUE(ProfileKeys("H21-5", CommentFile().fileName).empty());
}

TEST_F(CompetitorSheetTest, TheCommentButtonOpensTheCommentsOnThisCompetitor) {
  CommentFile().fileName = temp.File("kisa.txt");
  ScriptDialog("OUNASVAARA", [&](Hwnd d) {
    const Hwnd list = Item(d, kCommentCompetitorList);
    ASSERT_GE(ListBoxGetCurSel(list), 0);
    EXPECT_EQ(ListBoxGetItemData(list, ListBoxGetCurSel(list)), index) << "the sheet's competitor chosen";
    Type(d, kCommentText, "Sukset vaihdettu");
    Click(d, kCommentAccept);
    Click(d, kCommentDone);
  });
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
              Hwnd page = ShowPage(sheet, 1);
              EXPECT_FALSE(IsDlgButtonChecked(page, kHasComment));
              Click(page, kComment);
              EXPECT_TRUE(IsDlgButtonChecked(page, kHasComment)) << "the box follows the flag";
            }),
            0);
  EXPECT_EQ(ProfileGetString("H21-5", "1", "", CommentFile().fileName), "Sukset vaihdettu");
}

// A late entry's name and club go when they change, like anybody's: the other workstations
// already hold them as they are.
TEST_F(CompetitorSheetTest, ALateEntrySendsWhatChangedAndNothingGoesWithoutOutput) {
  CompetitorAt(index).flags |= kFlagLateEntry;
  TakeAllAsKnown();
  EventOutputMask() = 0x80;
  ASSERT_EQ(Edit(index, [](Hwnd) {}), 0);
  EXPECT_TRUE(outgoing.empty()) << outgoing.front();
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) { Type(ShowPage(sheet, 0), kClub, "Toinen seura"); }), 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, 'U');
  EXPECT_EQ(events[0].value, 1);

  events.clear();
  EventOutputMask() = 0;
  Event().changedBitmap.ClearAll();
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) { Type(ShowPage(sheet, 0), kName, "Toinen"); }), 0);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(Event().changedBitmap.Test(index));
}

TEST_F(CompetitorSheetTest, ResultPageStoresStatusTimesAndRank) {
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
              Hwnd page = ShowPage(sheet, 1);
              EXPECT_EQ(GetDlgItemText(page, kStart), "10.00.00,00");
              EXPECT_EQ(GetDlgItemText(page, kRank), "1") << "the placing is computed on filling";
              Click(page, kDsq);
              Type(page, kRank, "7");
              Type(page, kPoints, "12,5");
              Click(page, kFromResult);
              Type(page, kResult, "1.00.00,0");
            }),
            0);
  const Competitor& c = CompetitorAt(index);
  EXPECT_EQ(c.flags & (kFlagDisqualified | kFlagOutOfResults), kFlagDisqualified | kFlagOutOfResults);
  EXPECT_EQ(c.finishTime, 3600000 + 360000) << "finish from start and the typed result";
  EXPECT_NE(c.rank, 7) << "a rank is stored only when it is given";
  EXPECT_FLOAT_EQ(c.points, 12.5f);

  ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
              Hwnd page = ShowPage(sheet, 1);
              Click(page, kDsq);
              Click(page, kDnf);
              Click(page, kRankGiven);
              Type(page, kRank, "7");
              Click(page, kFromResult);  // off again for the next sheet
            }),
            0);
  EXPECT_EQ(CompetitorAt(index).flags & 0xF, kFlagDidNotFinish | kFlagOutOfResults);
  EXPECT_EQ(CompetitorAt(index).rank, 7);
  EXPECT_TRUE(CompetitorAt(index).flags & kFlagPlacingFixed);
}

TEST_F(CompetitorSheetTest, AReturnedFinishGoesBackToTheTimeList) {
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
              Hwnd page = ShowPage(sheet, 1);
              Click(page, kReturnFinish);
              EXPECT_EQ(CompetitorAt(index).finishTime, 0) << "applied at once";
            }),
            0);
  EXPECT_EQ(CompetitorAt(index).finishTime, 0);
  PumpMessages();
  ASSERT_FALSE(mainLog.empty());
  EXPECT_EQ(mainLog.back().message, kMsgAddTime);
  EXPECT_EQ((mainLog.back().wParam >> 16) & 0xFF, static_cast<WParam>('X'));
  EXPECT_EQ(mainLog.back().lParam, 3900000);
}

TEST_F(CompetitorSheetTest, IndexesWithoutARecordShowNothing) {
  EXPECT_EQ(EditCompetitor(owner, -1), -1);
  EXPECT_EQ(EditCompetitor(owner, Event().MaxCompetitors()), -1);
  EXPECT_EQ(EditCompetitor(owner, Event().CompetitorCount()), -2);
  EXPECT_EQ(CompetitorSheet().editedIndex, -2);
}

TEST_F(CompetitorSheetTest, TheNextSheetOpensOnTheLastPage) {
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) { ShowPage(sheet, 3); }), 0);
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) { EXPECT_EQ(PropSheetGetCurSel(sheet), 3); }), 0);
}

TEST_F(CompetitorSheetTest, RemoteDeletesFollowOrAreRefusedWhileTheSheetIsOpen) {
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
              Type(ShowPage(sheet, 0), kName, "Muutettu");
              EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
              EXPECT_EQ(DeleteCompetitorByBib(1, "5"), -2);
              // Tried again while the sheet stays open (the received deletion waits for
              // it): refused again, told once, and never in a box over the sheet.
              EXPECT_EQ(DeleteCompetitorByBib(1, "5"), -2);
              std::string log;
              ReadWholeFile(WorkFilePath("Tikora.log"), &log);
              const size_t told = log.find("on haluttu poistaa..");
              EXPECT_NE(told, std::string::npos);
              EXPECT_EQ(log.find("on haluttu poistaa..", told + 1), std::string::npos) << log;
              // The class waits too, told the same way.
              EXPECT_EQ(DeleteCompetitorByBib(1, "*"), -2);
              EXPECT_EQ(DeleteCompetitorByBib(1, "*"), -2);
              ReadWholeFile(WorkFilePath("Tikora.log"), &log);
              const size_t classTold = log.find("Sarja 1 (H21   ) pit\xe4isi poistaa");
              EXPECT_NE(classTold, std::string::npos) << log;
              EXPECT_EQ(log.find("Sarja 1 (H21   ) pit\xe4isi poistaa", classTold + 1), std::string::npos) << log;
              // Another competitor before it goes: the table compacts under the sheet.
              EXPECT_EQ(DeleteCompetitorByBib(1, "4"), first);
              Type(ShowPage(sheet, 0), kClub, "Uusi seura");
            }),
            0);
  const int moved = index - 1;
  EXPECT_EQ(Text(CompetitorAt(moved).name.data(), 8), "Muutettu");
  EXPECT_EQ(Text(CompetitorAt(moved).club.data(), 10), "Uusi seura");
  EXPECT_EQ(Text(CompetitorAt(index).name.data(), 10), "Niemi Anna") << "the next record is untouched";
  EXPECT_TRUE(Event().changedBitmap.Test(moved));
}

TEST_F(CompetitorSheetTest, TheReaderHookFollowsTheIdentityPage) {
  const Hwnd before = MainWindow();
  Network().readReceiverWindow = before;
  Links().rawReadText = [](int kind, LParam) { return kind == 250 ? std::string("123456") : std::string(); };
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
              Hwnd page = ShowPage(sheet, 0);
              Click(page, kUseReader);
              EXPECT_EQ(Network().readReceiverWindow.load(), page);
              ShowPage(sheet, 1);
              EXPECT_EQ(Network().readReceiverWindow.load(), before);
              ShowPage(sheet, 0);
              EXPECT_EQ(Network().readReceiverWindow.load(), page);
              SendMessage(page, WM_COMMAND, MakeWParam(kCmdRawRead, 250), 0);
              EXPECT_EQ(GetDlgItemText(page, kTags), "123456");
            }, PSBTN_CANCEL),
            0);
  EXPECT_EQ(Network().readReceiverWindow.load(), before);
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) {
              EXPECT_EQ(Network().readReceiverWindow.load(), PropSheetGetPage(sheet, 0)) << "the box state is kept";
              Click(PropSheetGetPage(sheet, 0), kUseReader);
            }),
            0);
  EXPECT_EQ(Network().readReceiverWindow.load(), before);
  ASSERT_EQ(Edit(index, [&](Hwnd sheet) { Click(ShowPage(sheet, 0), kUseReader); }), 0);
  EXPECT_EQ(Network().readReceiverWindow.load(), before) << "OK closes a page that held the reader";
  CompetitorSheet().useReader = false;
}

}  // namespace
}  // namespace tikora
