#include "registration/licence_registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "mainwindow/main_window.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "network/event_apply.h"
#include "registration/aux_classes.h"
#include "registration/class_delete.h"
#include "registration/licence_db.h"
#include "registration/registration_ids.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/sheet_fixture.h"
#include "core/result_computation.h"
#include "starts/start_times.h"

namespace tikora {
namespace {

using namespace platform;
using namespace registration_ids;

class RegistrationTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Event().Reset(60, 12);
    LicenceDb().Reset();
    LicenceRegistration().Reset();
    // Classes 1 H, 2 N, 3 H16, 4 D16, 5 APU (auxiliary); the season year is 2024.
    for (const char* code : {"H", "N", "H16", "D16", "APU"}) CreateClass(0, code, 0);
    ClassAt(5).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
    licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                           {{100, "\"M21\"", 1990, "\"Virtanen Matti\"", "\"Vuokatti Ski\"", ""},
                            {200, "D", 2008, "\"Korhonen Liisa\"", "\"Kalevan Kisa\"", ""},
                            {300, "H", 1985, "\"Aho Pekka\"", "\"Vuokatti Ski\"", ""}});
  }
  void TearDown() override {
    LicenceDb().Reset();
    SheetTest::TearDown();
  }

  // Runs the dialog through the steps, each after the posted commands of the one before.
  void Run(const std::vector<std::function<void(Hwnd)>>& steps) {
    for (const auto& step : steps) ScriptDialog("LISENSSIT", step);
    ScriptDialog("LISENSSIT", [this](Hwnd d) { Click(d, kDone); });
    RegisterFromLicenceDb(owner);
  }
  int SelectedClass(Hwnd d) {
    const Hwnd combo = Item(d, kClassCombo);
    return static_cast<int>(ComboGetItemData(combo, ComboGetCurSel(combo)));
  }
  std::string Field(const char* field, size_t width) {
    std::string t(field, width);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  // A click on each row of the name search makes current the competitor it names.
  void ExpectEachNameRowReachesWhomItNames(Hwnd list) {
    for (int row = 0; row < ListBoxGetCount(list); ++row) {
      ASSERT_TRUE(UserSelectItem(list, row));
      const std::string shown = ListBoxGetText(list, row);
      EXPECT_EQ(Field(CompetitorAt(LicenceRegistration().current).name.data(), 32), shown.substr(6)) << shown;
    }
  }
  // In class H with the bib kept as typed, a bib someone holds (one pre-registered): the
  // question "Annetaanko numero silti?" answered No adds nobody, then Yes adds the entry.
  void RegisterAHeldBibAnsweringNoThenYes(Hwnd d, const char* name, const char* bib, const char* text,
                                          const char* caption) {
    UserSelectItem(Item(d, kClassCombo), 0);
    Click(d, kKeepBib);
    Type(d, kNameEdit, name);
    Type(d, kBibEdit, bib);
    ScriptMessageBox(text, caption, IDNO);
    Click(d, kRegister);
    EXPECT_EQ(Event().CompetitorCount(), 1) << "No: nobody added";
    ScriptMessageBox(text, caption, IDYES);
    Click(d, kRegister);
  }
  int PreRegister(int cls, int bib, const char* name, int licence) {
    const int i = AddCompetitor(cls, bib, name, false);
    char text[9];
    FormatLicenceNumber(text, "", licence, true);
    std::memcpy(CompetitorAt(i).licence.data(), text, 8);
    return i;
  }
};

TEST_F(RegistrationTest, LookUpProposesClassAndBibAndRegistersWithAuxiliaryClass) {
  TakeAllAsKnown();
  EventOutputMask() = 0x80;
  const int proposedBib = HighestBibInClass(0) + 1;
  Run({[&](Hwnd d) {
         Type(d, kLicenceEdit, "100");
         Click(d, kLookUp);
         EXPECT_EQ(GetDlgItemText(d, kNameEdit), "Virtanen Matti");
         EXPECT_EQ(GetDlgItemText(d, kClubEdit), "Vuokatti Ski");
         EXPECT_EQ(GetDlgItemText(d, kSearchEdit), "Vuokatti Ski");
         EXPECT_EQ(GetDlgItemInt(d, kYearEdit), 1990);
         EXPECT_EQ(SelectedClass(d), 1) << "34 years: class H";
         EXPECT_TRUE(IsDlgButtonChecked(d, kMaleRadio));
         EXPECT_EQ(GetDlgItemInt(d, kBibEdit), proposedBib);
         ASSERT_TRUE(Item(d, kAuxBoxBase + 5)) << "one box per auxiliary class";
         EXPECT_FALSE(Item(d, kAuxBoxBase + 1));
         Click(d, kAuxBoxBase + 5);
         Type(d, kTagEdit, "12AB,34CD");
         Type(d, kNationEdit, "FIN");
         CheckRadioButton(d, 640, 643, 642);
         Click(d, kRegister);
         EXPECT_EQ(GetDlgItemText(d, kCurrentName), "Virtanen Matti");
         EXPECT_EQ(GetDlgItemInt(d, kTotalEdit), 1);
         EXPECT_EQ(ListBoxGetCount(Item(d, kClassList)), 1);
       }});
  ASSERT_EQ(Event().CompetitorCount(), 1);
  const Competitor& c = CompetitorAt(0);
  EXPECT_EQ(c.classIndex, 1);
  EXPECT_EQ(Field(c.name.data(), 32), "Virtanen Matti");
  EXPECT_EQ(Field(c.club.data(), 36), "Vuokatti Ski");
  EXPECT_EQ(std::string(c.licence.data(), 8), "     100");
  EXPECT_EQ(c.gender, 'M');
  EXPECT_EQ(c.yearOfBirth, 1990);
  EXPECT_EQ(DrawGroup(c), 2);
  EXPECT_EQ(Field(c.nation.data(), 6), "FIN");
  EXPECT_EQ(FormatTags(c), "12AB,34CD");
  EXPECT_TRUE(IsAuxClassMember(5, 0));
  FindChanges();  // as the main window does
  // The new record goes whole to the other workstations: year of birth and sex with the rest.
  int whole = 0;
  for (const std::string& r : outgoing)
    whole += r.find("<Yearofbirth>1990</Yearofbirth>") != std::string::npos && r.find("<Gender>M</Gender>") != std::string::npos &&
             r.find("<Clubname>Vuokatti Ski</Clubname>") != std::string::npos;
  EXPECT_EQ(whole, 1);
  EXPECT_EQ(LicenceDb().db, nullptr) << "the database is closed with the dialog";
  EXPECT_EQ(LicenceRegistration().current, 0) << "the current competitor outlives the dialog";
}

// A pasted tab or a reader's control byte is no letter of the record, as in the club.
TEST_F(RegistrationTest, ControlCharactersInFisCodeAndNationAreBlanked) {
  Run({[&](Hwnd d) {
    Type(d, kLicenceEdit, "100");
    Click(d, kLookUp);
    Type(d, kFisEdit, "34\x01" "56");
    Type(d, kNationEdit, "FI\tN");
    Click(d, kRegister);
  }});
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(std::string(CompetitorAt(0).fisCode.data(), 10), "34 56     ");
  EXPECT_EQ(std::string(CompetitorAt(0).nation.data(), 6), "FI N  ");
}

// The form keeps club and class for the next athlete of the same club, but what came
// with the athlete just added (birth year, FIS code, tags) is not stored again with a
// name typed next.
TEST_F(RegistrationTest, AnEntryTypedAfterALookUpDoesNotTakeTheLookedUpAthletesData) {
  Run({[&](Hwnd d) {
         Type(d, kLicenceEdit, "100");
         Click(d, kLookUp);
         Type(d, kFisEdit, "3456");
         Type(d, kTagEdit, "12AB");
         CheckRadioButton(d, 640, 643, 642);
         Click(d, kRegister);
         EXPECT_EQ(GetDlgItemText(d, kCurrentName), "Virtanen Matti") << "the athlete added stays shown";
         for (int id : {kYearEdit, kFisEdit, kTagEdit}) EXPECT_EQ(GetDlgItemText(d, id), "") << id;
         EXPECT_TRUE(IsDlgButtonChecked(d, 640)) << "the draw group starts from the lowest";
         EXPECT_EQ(GetDlgItemText(d, kClubEdit), "Vuokatti Ski");
       },
       [&](Hwnd d) {
         Type(d, kLicenceEdit, "");
         Type(d, kNameEdit, "Uusi Hiihtaja");
         Click(d, kRegister);
       },
       [&](Hwnd d) {
         // A year typed for the next one is his.
         Type(d, kLicenceEdit, "");
         Type(d, kNameEdit, "Toinen Hiihtaja");
         Type(d, kYearEdit, "1977");
         Click(d, kRegister);
       }});
  ASSERT_EQ(Event().CompetitorCount(), 3);
  EXPECT_EQ(CompetitorAt(0).yearOfBirth, 1990);
  EXPECT_EQ(FormatTags(CompetitorAt(0)), "12AB");
  EXPECT_EQ(DrawGroup(CompetitorAt(0)), 2);
  const Competitor& typed = CompetitorAt(1);
  EXPECT_EQ(DrawGroup(typed), 0) << "not the draw group of the one before";
  EXPECT_EQ(Field(typed.name.data(), 32), "Uusi Hiihtaja");
  EXPECT_EQ(typed.yearOfBirth, 0) << "not the looked-up athlete's 1990";
  EXPECT_EQ(Field(typed.fisCode.data(), 10), "");
  EXPECT_EQ(FormatTags(typed), "") << "a tag is one athlete's";
  EXPECT_EQ(Field(typed.club.data(), 36), "Vuokatti Ski");
  EXPECT_EQ(CompetitorAt(2).yearOfBirth, 1977);
}

TEST_F(RegistrationTest, AnEventWithoutClassesIsToldAtOpening) {
  Event().Reset(60, 12);
  ScriptMessageBox("Kilpailusarjat puuttuvat viel\xe4", "Virhe", IDOK);
  Run({});
}

TEST_F(RegistrationTest, OpensOnTheCurrentClass) {
  ClassSelection().currentClass = 3;
  Run({[&](Hwnd d) { EXPECT_EQ(SelectedClass(d), 3); }});
}

TEST_F(RegistrationTest, ADuplicateLicenceIsAskedAbout) {
  const int known = PreRegister(1, 7, "Virtanen Matti", 100);
  ScriptMessageBox("Sama lisenssi l\xf6ytyy jo", "Lis\xe4t\xe4\xe4nk\xf6 silti", IDNO);
  ScriptMessageBox("Sama lisenssi l\xf6ytyy jo", "Lis\xe4t\xe4\xe4nk\xf6 silti", IDYES);
  Run({[&](Hwnd d) {
         Type(d, kLicenceEdit, "100");
         Click(d, kLookUp);
         EXPECT_EQ(LicenceRegistration().current, known) << "the registered one becomes current";
         EXPECT_EQ(GetDlgItemText(d, kCurrentBib), "7");
         Click(d, kRegister);
         EXPECT_EQ(Event().CompetitorCount(), 1) << "No adds nothing";
         Click(d, kRegister);
         EXPECT_EQ(Event().CompetitorCount(), 2);
       }});
  const auto shows = std::count_if(mainLog.begin(), mainLog.end(), [](const Received& r) {
    return r.message == WM_COMMAND && (r.wParam & 0xFFFF) == static_cast<WParam>(CmdShowClassStatus);
  });
  EXPECT_GE(shows, 2);
}

TEST_F(RegistrationTest, ClubSearchFallsBackToTheClubFieldAndADoubleClickRegisters) {
  ScriptMessageBox("Liian lyhyt nimi", "Hakutiedossa virhe", IDOK);
  Run({[&](Hwnd d) {
         Type(d, kSearchEdit, "Vu");
         Type(d, kClubEdit, "");
         Click(d, kSearchButton);
         EXPECT_EQ(ListBoxGetCount(Item(d, kResultList)), 0);
         Type(d, kSearchEdit, "Vuo");
         Type(d, kClubEdit, "vuokatti");
         Click(d, kSearchButton);
         EXPECT_EQ(GetDlgItemText(d, kSearchEdit), "vuokatti");
         const Hwnd list = Item(d, kResultList);
         ASSERT_EQ(ListBoxGetCount(list), 2);
         EXPECT_EQ(ListBoxGetText(list, 0), "     100 Virtanen Matti");
         EXPECT_EQ(ListBoxGetItemData(list, 1), 300);
         EXPECT_TRUE(UserDoubleClickItem(list, 1));
       },
       [&](Hwnd d) {
         EXPECT_EQ(Event().CompetitorCount(), 1);
         EXPECT_EQ(GetDlgItemText(d, kCurrentName), "Aho Pekka");
       }});
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(CompetitorAt(0).classIndex, 1);
  EXPECT_EQ(std::string(CompetitorAt(0).licence.data(), 8), "     300");
}

TEST_F(RegistrationTest, DrawnClassesTakeBibsBelowAndWomenStayWomen) {
  // Drawn from bib 50 at 10.00.00, one every 30 seconds.
  constexpr TimeValue kFirstStart = 36000 * 100;
  ClassAt(4).parallel = 1;
  ClassAt(4).interval = 30;
  for (int bib : {50, 51, 52})
    SetStartTime(PreRegister(4, bib, "Entinen", 0), CalcStartTime(bib, 50, kFirstStart, 1, 30), false, false);
  ClassAt(4).flags[0] |= kClassDrawn;
  RecountClass(4);
  Run({[&](Hwnd d) {
         Type(d, kLicenceEdit, "200");
         Click(d, kLookUp);
         EXPECT_EQ(SelectedClass(d), 4) << "16 years and 'D': D16";
         EXPECT_TRUE(IsDlgButtonChecked(d, kFemaleRadio));
         EXPECT_EQ(GetDlgItemInt(d, kBibEdit), 49) << "late entries go below the drawn bibs";
         Type(d, kBibEdit, "70");
         Click(d, kRegister);
         EXPECT_EQ(GetDlgItemInt(d, kBibEdit), 48);
         Type(d, kLicenceEdit, "300");
         Click(d, kLookUp);
         EXPECT_EQ(GetDlgItemInt(d, kBibEdit), 53) << "an undrawn class: above the event's highest";
       }});
  ASSERT_EQ(Event().CompetitorCount(), 4);
  EXPECT_EQ(CompetitorAt(3).bib, 49) << "the typed bib is replaced unless kept";
  EXPECT_EQ(CompetitorAt(3).gender, 'N');
  EXPECT_EQ(CompetitorAt(3).flags & kFlagLateEntry, kFlagLateEntry);
  // The late entry starts in the slot its bib has in the class's start order.
  EXPECT_EQ(GetStartTime(3), kFirstStart - 3000) << "bib 49 a slot before the first";
  EXPECT_EQ(ClassAt(4).firstStart, kFirstStart - 3000);
}

TEST_F(RegistrationTest, AMissingDatabaseIsToldOnceAndTheNameFieldSaysSo) {
  std::remove(WorkFilePath("LISENSSI.DAT").c_str());
  ScriptMessageBox(WorkFilePath("LISENSSI.DAT"), "", IDOK);
  Run({[&](Hwnd d) {
    for (const char* number : {"100", "200", "300"}) {
      Type(d, kLicenceEdit, number);
      Click(d, kLookUp);
      EXPECT_EQ(GetDlgItemText(d, kNameEdit), "Ei tietoa");
    }
  }});
  EXPECT_EQ(ShownMessageBoxes().size(), 1u);
}

// A competitor shown at the desk (opened with Korjaa, a row of his class clicked, or
// chosen from the name search) shows his birth year and FIS code in the form; the next
// entry typed takes neither.
TEST_F(RegistrationTest, AnEntryAfterACompetitorWasShownDoesNotTakeHisYearOrFisCode) {
  const struct Road {
    const char* what;
    std::function<void(Hwnd)> show;
  } roads[] = {
      {"Korjaa",
       [&](Hwnd d) {
         ListBoxSetCurSel(Item(d, kClassList), 0);
         ASSERT_TRUE(UserSelectItem(Item(d, kClassList), 0));
         ScriptDialog("KILPAILIJA", [](Hwnd sheet) { EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK)); });
         Click(d, kEdit);
       }},
      {"a class row clicked", [&](Hwnd d) { ASSERT_TRUE(UserSelectItem(Item(d, kClassList), 0)); }},
      {"a name row chosen",
       [&](Hwnd d) {
         Type(d, kCurrentName, "Virtanen");
         Click(d, kNameSearch);
         ASSERT_TRUE(UserSelectItem(Item(d, kResultList), 0));
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    Event().Reset(60, 12);
    for (const char* code : {"H", "N"}) CreateClass(0, code, 0);
    const int known = PreRegister(1, 7, "Virtanen Matti", 100);
    CompetitorAt(known).yearOfBirth = 1990;
    FillField(CompetitorAt(known).fisCode.data(), 10, "3456789");
    Run({[&](Hwnd d) {
           UserSelectItem(Item(d, kClassCombo), 0);
           road.show(d);
         },
         [&](Hwnd d) {
           EXPECT_EQ(LicenceRegistration().current, known);
           Type(d, kLicenceEdit, "");
           Type(d, kNameEdit, "Uusi Hiihtaja");
           Click(d, kRegister);
         }});
    ASSERT_EQ(Event().CompetitorCount(), 2);
    const Competitor& entry = CompetitorAt(1);
    EXPECT_EQ(Field(entry.name.data(), 32), "Uusi Hiihtaja");
    EXPECT_EQ(entry.yearOfBirth, 0) << "not the shown competitor's 1990";
    EXPECT_EQ(Field(entry.fisCode.data(), 10), "") << "not the shown competitor's FIS code";
    EXPECT_EQ(CompetitorAt(known).yearOfBirth, 1990);
  }
}

TEST_F(RegistrationTest, NameSearchRowsReachCompetitorZero) {
  PreRegister(3, 11, "Virtanen Ville", 0);
  PreRegister(3, 12, "Aho Ville", 0);
  PreRegister(1, 13, "Korhonen Ville", 300);
  PreRegister(1, 14, "Ville Vallaton", 0);
  Run({[&](Hwnd d) {
    Type(d, kCurrentName, "*vil");
    Click(d, kNameSearch);
    EXPECT_EQ(GetDlgItemText(d, kSearchEdit), "Kisaan ilmoitetut");
    const Hwnd list = Item(d, kResultList);
    ASSERT_EQ(ListBoxGetCount(list), 3) << "the second word only";
    EXPECT_GE(ListBoxFindStringExact(list, -1, "T0001 Aho Ville"), 0);
    EXPECT_GE(ListBoxFindStringExact(list, -1, "     300 Korhonen Ville"), 0);
    const int row = ListBoxFindStringExact(list, -1, "T0000 Virtanen Ville");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(UserSelectItem(list, row));
    EXPECT_EQ(LicenceRegistration().current, 0);
    EXPECT_EQ(GetDlgItemText(d, kCurrentClass), "H16");
    EXPECT_EQ(GetDlgItemText(d, kCurrentBib), "11");
    EXPECT_EQ(ListBoxGetCurSel(Item(d, kClassList)), 0);
  }});
}

TEST_F(RegistrationTest, TheCurrentCompetitorFollowsADeletion) {
  PreRegister(1, 7, "Virtanen Matti", 100);
  const int aho = PreRegister(1, 8, "Aho Pekka", 300);
  Run({[&](Hwnd d) {
    Type(d, kLicenceEdit, "300");
    Click(d, kLookUp);
    ASSERT_EQ(LicenceRegistration().current, aho);
    // Another workstation deletes a competitor before it while the dialog runs.
    ASSERT_GE(DeleteCompetitor(0, true), 0);
    EXPECT_EQ(LicenceRegistration().current, aho - 1);
    EXPECT_EQ(Field(CompetitorAt(LicenceRegistration().current).name.data(), 32), "Aho Pekka");
  }});
  ASSERT_GE(DeleteCompetitor(aho - 1, true), 0);
  EXPECT_EQ(LicenceRegistration().current, -1) << "a deleted competitor is current no more";
}

// The name search lists table indexes: after "&Poista" the list holds only who is left,
// and each row still reaches the competitor it names; the deleted one's tag is gone from
// the form below.
TEST_F(RegistrationTest, ADeletedCompetitorLeavesTheNameSearchList) {
  PreRegister(1, 7, "Virta Aatu", 0);
  const int middle = PreRegister(1, 8, "Virta Bertta", 0);
  StoreTags(CompetitorAt(middle), "4711");
  PreRegister(1, 9, "Virta Cecilia", 0);
  Run({[&](Hwnd d) {
    Type(d, kCurrentName, "Virta");
    Click(d, kNameSearch);
    const Hwnd list = Item(d, kResultList);
    ASSERT_EQ(ListBoxGetCount(list), 3);
    ASSERT_TRUE(UserSelectItem(list, ListBoxFindStringExact(list, -1, "T0001 Virta Bertta")));
    ASSERT_EQ(LicenceRegistration().current, middle);
    EXPECT_EQ(GetDlgItemText(d, kCurrentTags), "4711");
    ScriptMessageBox("Nro 8 (karsina=1)  Virta Bertta", "Kilpailija poistetaan", IDYES);
    Click(d, kDelete);
    ASSERT_EQ(Event().CompetitorCount(), 2);
    ASSERT_EQ(ListBoxGetCount(list), 2) << "the deleted entry is gone from the list";
    EXPECT_EQ(GetDlgItemText(d, kCurrentTags), "") << "the deleted competitor's tag is shown no more";
    ExpectEachNameRowReachesWhomItNames(list);
  }});
}

// A bib worn in another class makes a typed finish ambiguous: the entry is asked about
// before the bib is given, naming the bib and its holder; Yes gives it, No adds nobody.
// A free bib says nothing (an unexpected box fails the test).
TEST_F(RegistrationTest, ABibWornInAnotherClassIsAskedAbout) {
  PreRegister(2, 101, "Niemi Anna", 0);
  const char* const kHeld = "Numero 101 on jo sarjassa N: Niemi Anna\nAnnetaanko numero silti?";
  Run({[&](Hwnd d) {
    RegisterAHeldBibAnsweringNoThenYes(d, "Aho Pekka", "101", kHeld, "Sama numero toisessa sarjassa");
    Type(d, kNameEdit, "Koski Pekka");
    Type(d, kBibEdit, "102");
    Click(d, kRegister);
  }});
  ASSERT_EQ(Event().CompetitorCount(), 3);
  EXPECT_EQ(CompetitorAt(1).bib, 101) << "Yes: the operator gives the bib all the same";
  EXPECT_EQ(CompetitorAt(1).classIndex, 1);
  EXPECT_EQ(CompetitorAt(2).bib, 102);
}

// A bib kept as typed that a competitor of the class holds by the time it is registered
// (another workstation's entry came meanwhile) is asked about as well: two competitors
// under one bib of a class are one to the other workstations. No adds nobody.
TEST_F(RegistrationTest, AKeptBibTheClassHoldsIsAskedAbout) {
  PreRegister(1, 30, "Berg Bertta", 0);
  const char* const kHeld = "Numero 30 on jo sarjassa H: Berg Bertta\nAnnetaanko numero silti?";
  Run({[&](Hwnd d) { RegisterAHeldBibAnsweringNoThenYes(d, "Aho Antti", "30", kHeld, "Sama numero sarjassa"); }});
  ASSERT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(CompetitorAt(1).bib, 30) << "Yes: the operator gives the bib all the same";
}

// An undrawn class with a first bib of its own takes entries from that bib upward, past
// bibs any class holds; the bib proposed is the bib given. Without a first bib the entry
// goes above the event's highest, and a drawn class below its lowest.
TEST_F(RegistrationTest, AnUndrawnClassTakesEntriesFromItsFirstBibUpward) {
  ClassAt(3).firstNumber = 301;
  PreRegister(1, 302, "Muu Sarja", 0);  // held in another class: skipped
  Run({[&](Hwnd d) {
    const Hwnd combo = Item(d, kClassCombo);
    for (int row = 0; row < ComboGetCount(combo); ++row)
      if (ComboGetItemData(combo, row) == 3) UserSelectItem(combo, row);
    ASSERT_EQ(SelectedClass(d), 3);
    EXPECT_EQ(GetDlgItemInt(d, kBibEdit), 301);
    for (const char* name : {"Eka", "Toka", "Kolmas"}) {
      Type(d, kNameEdit, name);
      Click(d, kRegister);
    }
    EXPECT_EQ(GetDlgItemInt(d, kBibEdit), 305);
  }});
  ASSERT_EQ(Event().CompetitorCount(), 4);
  EXPECT_EQ(CompetitorAt(1).bib, 301);
  EXPECT_EQ(CompetitorAt(2).bib, 303);
  EXPECT_EQ(CompetitorAt(3).bib, 304);
  EXPECT_EQ(ClassAt(3).firstNumber, 301) << "the class keeps its first bib";
}

// "Poista" deletes the highlighted row of the class list, which a click also shows
// below, and the form keeps nothing of the deleted competitor for the next entry.
TEST_F(RegistrationTest, DeleteTakesTheHighlightedRowAndLeavesNothingInTheForm) {
  const int first = PreRegister(1, 7, "Virtanen Matti", 100);
  PreRegister(1, 8, "Aho Pekka", 300);
  CompetitorAt(first).yearOfBirth = 1990;
  FillField(CompetitorAt(first).fisCode.data(), 10, "3456");
  Run({[&](Hwnd d) {
         // The look-up shows Aho below; the operator then clicks Virtanen's row.
         Type(d, kLicenceEdit, "300");
         Click(d, kLookUp);
         ASSERT_EQ(GetDlgItemText(d, kCurrentName), "Aho Pekka");
         const Hwnd rows = Item(d, kClassList);
         ASSERT_EQ(ListBoxGetCount(rows), 2);
         ASSERT_TRUE(UserSelectItem(rows, 0));
         EXPECT_EQ(GetDlgItemText(d, kCurrentName), "Virtanen Matti") << "the row clicked is shown below";
         EXPECT_EQ(GetDlgItemText(d, kFisEdit), "3456");
         ScriptMessageBox("Nro 7 (karsina=0)  Virtanen Matti", "Kilpailija poistetaan", IDYES);
         Click(d, kDelete);
         for (int id : {kYearEdit, kFisEdit, kTagEdit}) EXPECT_EQ(GetDlgItemText(d, id), "") << id;
       },
       [&](Hwnd d) {
         Type(d, kLicenceEdit, "");
         Type(d, kNameEdit, "Uusi Hiihtaja");
         Click(d, kRegister);
       }});
  ASSERT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(Field(CompetitorAt(0).name.data(), 32), "Aho Pekka") << "the highlighted one went";
  EXPECT_EQ(Field(CompetitorAt(1).name.data(), 32), "Uusi Hiihtaja");
  EXPECT_EQ(CompetitorAt(1).yearOfBirth, 0);
  EXPECT_EQ(Field(CompetitorAt(1).fisCode.data(), 10), "");
}

TEST_F(RegistrationTest, ATagTooLongRegistersNobodyAndIsTold) {
  ScriptMessageBox("123456789012345", kTagTooLong, IDOK);
  Run({[&](Hwnd d) {
    Type(d, kNameEdit, "Aho Pekka");
    Type(d, kTagEdit, "12AB 123456789012345");
    Click(d, kRegister);
    EXPECT_EQ(Event().CompetitorCount(), 0);
    EXPECT_EQ(GetDlgItemText(d, kTagEdit), "12AB 123456789012345") << "the text stays to be mended";
    Type(d, kTagEdit, "12AB 12345678901234");
    Click(d, kRegister);
  }});
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(FormatTags(CompetitorAt(0)), "12AB,12345678901234");
}

TEST_F(RegistrationTest, AnAuxiliaryClassCannotBeRegisteredInto) {
  ScriptMessageBox("Valittuun sarja ei voi ilmoittautua", "Lis\xe4tietoa", IDOK);
  Run({[&](Hwnd d) {
    const Hwnd combo = Item(d, kClassCombo);
    for (int item = 0; item < ComboGetCount(combo); ++item)
      EXPECT_NE(ComboGetItemData(combo, item), 5) << "the combo leaves auxiliary classes out";
    ComboAddString(combo, "APU");
    ComboSetItemData(combo, ComboGetCount(combo) - 1, 5);
    ComboSetCurSel(combo, ComboGetCount(combo) - 1);
    Type(d, kNameEdit, "Kokeilu");
    Click(d, kRegister);
  }});
  EXPECT_EQ(Event().CompetitorCount(), 0);
}

// Another workstation's records applied while the desk is open, right after "&Ilmoita":
// an entrant of the same class arrives and a competitor listed before the desk's entry
// is deleted, which moves the table's records down. The desk keeps its entry highlighted
// and current, and "Poista" offers that entry, never the one that arrived; when the
// received deletion took the desk's own entry, "Poista" has nothing to offer and says so.
TEST_F(RegistrationTest, PoistaAfterIlmoitaTakesTheDesksEntryNotOneReceivedMeanwhile) {
  EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
  const struct {
    const char* name;
    bool ownDeleted;  // the received deletion takes the desk's own entry
  } cases[] = {{"an earlier competitor deleted", false}, {"the desk's entry deleted", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Event().Reset(60, 12);
    for (const char* code : {"H", "N", "H16", "D16", "APU"}) CreateClass(0, code, 0);
    LicenceRegistration().Reset();
    PreRegister(1, 7, "Virtanen Matti", 0);
    PreRegister(1, 8, "Aho Pekka", 0);
    Run({[&](Hwnd d) {
      Type(d, kNameEdit, "Oma Hiihtaja");
      Click(d, kRegister);
      const int own = LicenceRegistration().current;
      ASSERT_EQ(own, 2);
      const int ownBib = CompetitorAt(own).bib;
      const Hwnd rows = Item(d, kClassList);
      ASSERT_EQ(ListBoxGetItemData(rows, ListBoxGetCurSel(rows)), own);
      // The other workstation's entrant, then its deletion, as received blocks.
      std::string arrival = "UH     0020 NVieras Tulija";
      ApplyReceivedBlock(arrival);
      ASSERT_EQ(Event().CompetitorCount(), 4);
      char bib[8];
      snprintf(bib, sizeof bib, "%04d", c.ownDeleted ? ownBib : 7);
      std::string deletion = std::string("DH     ") + bib;
      ApplyReceivedBlock(deletion);
      ASSERT_EQ(Event().CompetitorCount(), 3);
      if (c.ownDeleted) {
        EXPECT_EQ(LicenceRegistration().current, -1);
        EXPECT_EQ(ListBoxGetCurSel(rows), -1) << "the deleted entry's row went with it";
        // The operator is told there is nobody to delete; nobody else is asked about.
        ScriptMessageBox("Poistettavaa kilpailijaa ei ole valittu", "Lis\xe4tietoa", IDOK);
        Click(d, kDelete);
        EXPECT_EQ(Event().CompetitorCount(), 3) << "nobody else is deleted";
        return;
      }
      EXPECT_EQ(LicenceRegistration().current, own - 1) << "the entry stays current";
      EXPECT_NE(ListBoxGetText(rows, ListBoxGetCurSel(rows)).find("Oma Hiihtaja"), std::string::npos);
      EXPECT_EQ(ListBoxGetItemData(rows, ListBoxGetCurSel(rows)), own - 1);
      ScriptMessageBox("Nro " + std::to_string(ownBib) + " (karsina=1)  Oma Hiihtaja", "Kilpailija poistetaan", IDYES);
      Click(d, kDelete);
      ASSERT_EQ(Event().CompetitorCount(), 2);
    }});
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      EXPECT_NE(Field(CompetitorAt(i).name.data(), 32), "Oma Hiihtaja");
    EXPECT_EQ(Field(CompetitorAt(Event().CompetitorCount() - 1).name.data(), 32), "Vieras Tulija")
        << "the arrival stays";
  }
}

// The name search's rows follow a deletion received while they are listed: each row still
// reaches the competitor it names.
TEST_F(RegistrationTest, NameSearchRowsFollowADeletionReceivedMeanwhile) {
  EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
  PreRegister(1, 7, "Virta Aatu", 0);
  PreRegister(1, 8, "Virta Bertta", 0);
  PreRegister(1, 9, "Virta Cecilia", 0);
  Run({[&](Hwnd d) {
    Type(d, kCurrentName, "Virta");
    Click(d, kNameSearch);
    const Hwnd list = Item(d, kResultList);
    ASSERT_EQ(ListBoxGetCount(list), 3);
    std::string deletion = "DH     0007";
    ApplyReceivedBlock(deletion);
    ASSERT_EQ(ListBoxGetCount(list), 2) << "the deleted one's row went with him";
    ExpectEachNameRowReachesWhomItNames(list);
  }});
}

}  // namespace
}  // namespace tikora
