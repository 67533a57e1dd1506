// The list dialogs print what the list printers print for the same choice: each run
// through a dialog goes to one print file, the printer called directly to another.
#include "results/list_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "services/class_selection.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "platform/files.h"
#include "platform/window/bars.h"
#include "registration/aux_classes.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "results/html_pages.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_settings.h"
#include "results/menu_commands.h"
#include "results/placings.h"
#include "results/press_texts.h"
#include "results/print_layer.h"
#include "results/relay_lists.h"
#include "results/relay_rows.h"
#include "results/result_rows.h"
#include "results/situation/competitor_list_view.h"
#include "results/start_lists.h"
#include "results/team_results.h"
#include "results/web/html_commands.h"
#include "results/web/club_groups.h"
#include "results/web/table_pages.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using platform::Hwnd;
using testing::kTen;

// Drives the list dialogs without a screen and checks what they print, save and report. A test
// first queues scripts for the dialogs and message boxes it expects, then opens the dialog, whose
// script clicks, types and closes it. The printed text is compared with that of the printers
// called directly on the same competition. Settings, print state, class choice and event data are
// global, so the order of the steps matters and each test starts from a fresh set-up. The last
// part of the tests does the same for the HTML pages and menu commands.
void Click(Hwnd dialog, int id) { ASSERT_TRUE(platform::UserClick(platform::GetDlgItem(dialog, id))) << id; }
// As in Click, a failed ASSERT leaves only this helper: the failure is recorded with the control's
// id, but the calling script goes on with its next step.
void Type(Hwnd dialog, int id, const std::string& text) {
  ASSERT_TRUE(platform::UserSetText(platform::GetDlgItem(dialog, id), text)) << id;
}
bool Ticked(Hwnd dialog, int id) { return platform::IsDlgButtonChecked(dialog, id) == platform::BST_CHECKED; }

// Ties the competition to two ways of printing it, ViaDialog and Direct, which capture their
// output in separate text files so that the results can be compared as strings.
class ListDialogsTest : public testing::ResultsTest {
 public:
  // The class choice, place points and list settings are global, so they are reset or loaded again
  // for each test. The base set-up has to come first, and the competition is built before the
  // points and settings are loaded.
  void SetUp() override {
    ResultsTest::SetUp();
    ClassSelection().Reset();
    competition.Build();
    PlacePoints().Reset();
    LoadPlacePoints();
    LoadListSettings();
  }

  // Returns the class's competitor indexes in the asked order. The vector has one slot more than
  // there are competitors and starts full of end marks, so a printer that is given no count still
  // meets an end mark: 38 competitors give 39 slots.
  std::vector<uint16_t> Order(int cls, int placing, int code, int* count = nullptr) {
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    int n = CollectClassOrder(cls, order, placing, code);
    if (count) *count = n;
    return order;
  }

  // What the printers print when called directly, ended as a dialog ends its job.
  std::string Direct(const std::function<void()>& print) {
    // The output file has to be in use before anything prints. The page end and the end line after
    // the printer call stand for what a dialog writes when its job ends; without them the two
    // texts would differ.
    std::string path = UseTextFile("direct.txt");
    print();
    EndPrintPage(0);
    PrintLine(kPrintEnd);
    return CloseTextFile(path);
  }

  // One session of a dialog: `steps` runs inside it and closes it. The status line as it
  // was when the dialog closed is kept in `status`.
  std::string ViaDialog(const char* name, platform::DialogProc proc, const std::function<void(Hwnd)>& steps,
                        platform::LParam param = 0) {
    // The script is queued before DialogBox, because DialogBox returns only when the dialog has
    // closed. The steps must therefore close it themselves. What the dialog returns is dropped, so
    // tests that need the value call DialogBox directly.
    std::string path = UseTextFile("dialog.txt");
    platform::ScriptDialog(name, [&](Hwnd d) { steps(d); });
    platform::DialogBox(0, name, proc, param);
    return CloseTextFile(path);
  }

  // VALINTA_BOXIT with these classes ticked.
  void ScriptBoxes(std::vector<int> classes) {
    // The list is captured by value, since the script runs later, when the selection dialog opens
    // and this function has long returned. A box's id is the base plus the class index.
    platform::ScriptDialog("VALINTA_BOXIT", [classes](Hwnd d) {
      for (int cls : classes) platform::CheckDlgButton(d, kClassBoxBase + cls, platform::BST_CHECKED);
      Click(d, platform::IDOK);
    });
  }
  // VALINTA_LISTAAN with these classes in this order.
  void ScriptOrder(std::vector<int> classes) {
    // Here too the list is copied into the script. Button 1487 is clicked once after each
    // selection in the combo, so the order of the vector becomes the order of the chosen list;
    // 1492 ends the choice.
    platform::ScriptDialog("VALINTA_LISTAAN", [classes](Hwnd d) {
      Hwnd combo = platform::GetDlgItem(d, 201);
      for (int cls : classes) {
        SelectClassInCombo(combo, cls);
        Click(d, 1487);
      }
      Click(d, 1492);
    });
  }

  // A print run through a dialog against the printers called directly.
  struct PrintCase {
    const char* name;
    // Runs inside the open dialog, before the button is clicked. Scripts for a selection dialog or
    // a message box must be queued here, ahead of the click that raises them.
    std::function<void(ListDialogsTest*, Hwnd)> setup;
    int button;
    // Runs after the dialog has closed. It sets the list settings that the case depends on itself,
    // so the expected text states them openly.
    std::function<void(ListDialogsTest*)> direct;
    const char* status;  // the status line after the run; null: not checked
  };
  // Runs each case in a dialog session of its own and then calls the printers directly. The button
  // is clicked after the setup, and cancel closes the dialog and ends the print job.
  void ExpectPrintersOutput(const char* dialog, platform::DialogProc proc, const std::vector<PrintCase>& cases) {
    for (const PrintCase& c : cases) {
      SCOPED_TRACE(c.name);
      // The cases change the global list settings in memory, for example lanes and own club rows.
      // They are put back before each case so that its result does not depend on the cases before
      // it.
      ListSettings().ownClubRows = false;
      LoadListSettings();
      std::string shown;
      std::string printed = ViaDialog(dialog, proc, [&](Hwnd d) {
        c.setup(this, d);
        Click(d, c.button);
        // The status is read before the cancel, while the control still exists.
        shown = platform::GetDlgItemText(d, kListStatus);
        Click(d, platform::IDCANCEL);
      });
      // Two empty outputs would compare equal, so the dialog's output must first be shown to hold
      // something.
      EXPECT_NE(printed, "");
      EXPECT_EQ(printed, Direct([&] { c.direct(this); }));
      if (c.status) {
        EXPECT_EQ(shown, c.status);
      }
    }
    // A script left over means that an expected dialog or message box never opened.
    EXPECT_TRUE(platform::UnusedScripts().empty());
  }

  // Public, like the helpers above, because the lambdas in the tests reach it through a
  // ListDialogsTest pointer. From the derived test classes, protected access through such a
  // pointer would not compile.
  testing::ListCompetition competition;
};

// Start-up loads the list settings from whatever the settings file holds, after the other
// settings: nothing out of range comes of it, and the print options it does not own stay.
TEST_F(ListDialogsTest, ListSettingsLoadSafelyFromAnySettingsFile) {
  // The values are an unknown model name, control characters, a negative length and numbers far
  // beyond their range.
  Setting("Tulostus", "Rivimalli", "Outo malli");
  Setting("Tulostus", "Sarake_1", "\x01\x02");
  Setting("Oletus", "Rivipituus", "-40");
  Setting("L\xe4ht\xf6", "Karsinat", "900");
  Setting("Tulostus", "L\xe4ht\xf6listamalli", "4711");
  PrintState().printOptions = 0x80000001u;  // bits the list settings do not own
  LoadListSettings();
  LoadListSettings();  // twice, as start-up and a dialog may
  const ListSettingsData& s = ListSettings();
  EXPECT_EQ(s.resultRowModel, 21);
  EXPECT_EQ(s.resultColumns[0], 60);
  // A value outside the range goes to the nearest limit: the row length -40 becomes 1 and the 900
  // lanes become 16.
  EXPECT_EQ(s.rowLength, 1);
  EXPECT_EQ(s.startLanes, 16);
  EXPECT_EQ(PrintState().printOptions & 0x80000001u, 0x80000001u);
  // The start-list model is kept in bits 4 to 7 of the print options. Of 4711, which is 0x1267,
  // the lowest four bits remain, so the value is 7 and the neighbouring bits are not touched.
  EXPECT_EQ((PrintState().printOptions >> 4) & 0xF, 4711u & 0xF);
}

// ---- LAHTO_LISTAT ----

TEST_F(ListDialogsTest, StartListDialogPrintsWhatTheStartListPrintersPrint) {
  // Each case ends in one of the dialog's print buttons and names the printer that the button
  // should lead to, with the arguments worked out from the typed fields.
  ExpectPrintersOutput("LAHTO_LISTAT", StartListsDlgProc, {
      {"by class, chosen in an order",
       [](ListDialogsTest* t, Hwnd d) {
         // D21 is chosen before H21, against their class indexes, so the comparison shows that the
         // chosen order is followed. The count of 14 is 3 plus 11.
         t->ScriptOrder({t->competition.d21, t->competition.h21});
         Click(d, kStartChooseOrder);
       },
       kStartPrintPersonal,
       [](ListDialogsTest* t) {
         for (int cls : {t->competition.d21, t->competition.h21}) {
           int n = 0;
           std::vector<uint16_t> order = t->Order(cls, kPlaceNone, kOrderStart, &n);
           PrintClassStartList(-1, 1, cls, order, 'A', n);
         }
       },
       "14 kilpailijan rivit tulostettu"},
      {"teams: a relay and a team class, the individual class skipped",
       [](ListDialogsTest* t, Hwnd d) {
         // H21 is ticked as well, but the direct run prints just the relay and the team class. A
         // match shows that the individual class added no line.
         t->ScriptBoxes({t->competition.h21, t->competition.relay, t->competition.team});
         Click(d, kStartChooseBoxes);
         Click(d, kStartOwnClubBox);
       },
       kStartPrintTeams,
       [](ListDialogsTest* t) {
         ListSettings().ownClubRows = true;
         std::vector<uint16_t> relay = t->Order(t->competition.relay, kPlaceNone, kOrderStart);
         PrintRelayList(-1, t->competition.relay, relay);
         std::vector<uint16_t> team = t->Order(t->competition.team, kPlaceNone, kOrderStart);
         PrintTeamList(-1, t->competition.team, team);
       },
       nullptr},
      {"lanes, one group per lane",
       [](ListDialogsTest* t, Hwnd d) {
         t->ScriptBoxes({t->competition.h21});
         Click(d, kStartChooseBoxes);
         Type(d, kStartLaneCount, "3");
       },
       kStartPrintLanes,
       [](ListDialogsTest* t) {
         // The lane count typed in the dialog reaches the printer through the list settings and
         // not as an argument, so the direct run sets it there.
         ListSettings().startLanes = 3;
         std::vector<uint16_t> order = t->Order(t->competition.h21, kPlaceNone, kOrderStart);
         PrintStartQualificationGroups(-1, t->competition.h21, order);
       },
       nullptr},
      {"lanes side by side, at most 16",
       [](ListDialogsTest* t, Hwnd d) {
         t->ScriptBoxes({t->competition.h21});
         Click(d, kStartChooseBoxes);
         Type(d, kStartLaneCount, "40");
         Click(d, kStartSideBySide);
       },
       kStartPrintLanes,
       [](ListDialogsTest* t) {
         // The typed 40 is held to 16. The side-by-side box also changes the printer: queues here,
         // qualification groups in the case before.
         ListSettings().startLanes = 16;
         std::vector<uint16_t> order = t->Order(t->competition.h21, kPlaceNone, kOrderStart);
         PrintStartQueues(-1, t->competition.h21, order);
       },
       nullptr},
      {"start times without empty slots",
       [](ListDialogsTest*, Hwnd d) {
         Type(d, kStartFirstTime, "10.00.00");
         Type(d, kStartLastTime, "10.02.00");
         // The box is ticked when the dialog opens, so this click clears it and leads to the list
         // by time. The next case leaves it ticked and gets the list by slots. Two minutes are
         // 12000.
         Click(d, kStartWithEmptySlots);
       },
       kStartPrintTimeRange, [](ListDialogsTest*) { PrintStartListByTime(kTen, kTen + 12000, 'A'); }, nullptr},
      {"start slots, interval below 1 taken as 30",
       [](ListDialogsTest*, Hwnd d) {
         Type(d, kStartFirstTime, "10.00.00");
         Type(d, kStartLastTime, "10.03.00");
         // An interval of 0 would never move on to the next slot; the direct run shows that 30 is
         // used instead.
         Type(d, kStartSlotInterval, "0");
       },
       kStartPrintTimeRange, [](ListDialogsTest*) { PrintStartListBySlots(kTen, kTen + 18000, 30, 'A'); }, nullptr},
      {"bib range",
       [](ListDialogsTest*, Hwnd d) {
         // The competition has bibs 21, 22 and 23 in this range, yet the status says 6, which is
         // how many numbers there are from 20 to 25.
         Type(d, kStartFirstBib, "20");
         Type(d, kStartLastBib, "25");
       },
       kStartPrintBibRange, [](ListDialogsTest*) { PrintStartListByBib(20, 25, 'A'); }, "6 kilpailijan rivit tulostettu"},
  });
}

TEST_F(ListDialogsTest, StartListDialogOwnModelPrintsAtOnceAndClosingAsksToSave) {
  std::string printed = ViaDialog("LAHTO_LISTAT", StartListsDlgProc, [&](Hwnd d) {
    // Saving is enabled once something has changed; the same button is checked again after the own
    // model is chosen.
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kStartSaveSettings)));
    ScriptBoxes({competition.d21});
    Click(d, kStartChooseBoxes);
    EXPECT_EQ(platform::GetDlgItemText(d, kListStatus), "valittuna 1 sarjaa, ei viel\xe4 tulostettuna.");
    Click(d, kStartOwnModel);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(d, kStartSaveSettings)));
    Click(d, kStartColumn2First + 4);  // "Maa/Piiri"
    // The question comes from the cancel on the next line, so its answer has to be queued first.
    platform::ScriptMessageBox("Talletanko rivimuutokset", "Varmistus", platform::IDYES);
    Click(d, platform::IDCANCEL);
  });
  EXPECT_EQ(printed, Direct([&] {
              int n = 0;
              std::vector<uint16_t> order = Order(competition.d21, kPlaceNone, kOrderStart, &n);
              // Row model 20 is the own model; the ordinary start list in the test above is
              // printed with model 1.
              PrintClassStartList(-1, 20, competition.d21, order, 'A', n);
            }));
  EXPECT_EQ(platform::ProfileGetString("Tulostus", "L\xe4ht\xf6listamalli", "", Ini()), "1");
  EXPECT_EQ(platform::ProfileGetString("Tulostus", "L\xe4ht\xf6listasarake2", "", Ini()), "4");
  // The fifth choice of column 2, offset 4, is kept in bits 12 to 15 of the print options and is
  // written to the settings file as "4".
  EXPECT_EQ((PrintState().printOptions >> 12) & 0xF, 4u);
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

TEST_F(ListDialogsTest, StartListDialogShowsTheClassAndItsSlotField) {
  // The dialog takes its time fields from these class values: kTen shows as 10.00.00, and 3000
  // later as 10.00.30. The bib fields get the lowest and highest bib of the class, 21 and 23.
  ClassAt(competition.d21).firstStart = kTen;
  ClassAt(competition.d21).latestStart = kTen + 3000;
  ClassAt(competition.d21).interval = 30;
  platform::ScriptDialog("LAHTO_LISTAT", [&](Hwnd d) {
    EXPECT_EQ(platform::GetDlgItemText(d, kStartPlaceEdit), "A");
    EXPECT_EQ(platform::GetDlgItemText(d, kStartFirstTime), "10.00.00");
    EXPECT_EQ(platform::GetDlgItemText(d, kStartLastTime), "10.00.30");
    EXPECT_EQ(platform::GetDlgItemInt(d, kStartFirstBib), 21);
    EXPECT_EQ(platform::GetDlgItemInt(d, kStartLastBib), 23);
    EXPECT_TRUE(Ticked(d, kStartWithEmptySlots));
    EXPECT_TRUE(platform::IsWindowVisible(platform::GetDlgItem(d, kStartSlotInterval)));
    // The slot interval has a meaning just while empty slots are listed, so its field is hidden
    // when the box is cleared.
    Click(d, kStartWithEmptySlots);
    EXPECT_FALSE(platform::IsWindowVisible(platform::GetDlgItem(d, kStartSlotInterval)));
    Click(d, platform::IDCANCEL);
  });
  // The last argument is the class the dialog opens on.
  platform::DialogBox(0, "LAHTO_LISTAT", StartListsDlgProc, competition.d21);
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

// ---- LAAJAT_TULOSTEET ----

TEST_F(ListDialogsTest, ExtendedPrintoutsPrintWhatTheResultPrintersPrint) {
  // The cases cover the print buttons of the extended printouts. The finish order case types just
  // its first time, 10.30.00; the direct run ends at kTen + 240000, ten minutes later, so it also
  // checks the duration used when none is typed.
  ExpectPrintersOutput("LAAJAT_TULOSTEET", LargeListsDlgProc, {
      {"results in two lines with split times",
       [](ListDialogsTest* t, Hwnd d) {
         t->ScriptBoxes({t->competition.h21});
         Click(d, kLargeChooseBoxes);
         Hwnd model = platform::GetDlgItem(d, kLargeRowModel);
         platform::UserSelectItem(model, platform::ComboFindStringExact(model, -1, "Kaksirivinen"));
         // The two-line model opens up further columns. Checking this before the print shows that
         // the selection took effect in the dialog.
         EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(d, kLargeColumnFirst + 5)));
         Hwnd extra = platform::GetDlgItem(d, kLargeExtraRow);
         platform::UserSelectItem(extra, platform::ComboFindStringExact(extra, -1, "V\xe4liajat"));
       },
       kLargePrint,
       [](ListDialogsTest* t) {
         ListSettings().resultDetailKind = kDetailSplitIntervals;
         int n = 0;
         std::vector<uint16_t> order = t->Order(t->competition.h21, 7, kOrderPlacing, &n);
         // Row model 22 prints two lines for each competitor; 21 is the one-line model used for
         // the result slips.
         PrintClassResults(t->competition.h21, order, n, 22);
       },
       "Yhteens\xe4 tulostettuna 11 kilpailijaa/joukkuetta"},
      {"team results with their members",
       [](ListDialogsTest* t, Hwnd d) {
         t->ScriptBoxes({t->competition.team});
         Click(d, kLargeChooseBoxes);
       },
       kLargePrintTeams,
       [](ListDialogsTest* t) {
         ListSettings().resultDetailKind = kDetailTeamMembers;
         std::vector<uint16_t> order = t->Order(t->competition.team, 7, kOrderPlacing);
         PrintTeamResults(t->competition.team, order);
         // The detail kind is global, so the member rows asked for by this case are switched off
         // again after its direct run.
         ListSettings().resultDetailKind = kDetailNone;
       },
       nullptr},
      {"leg results",
       [](ListDialogsTest* t, Hwnd d) {
         t->ScriptBoxes({t->competition.relay});
         Click(d, kLargeChooseBoxes);
         Type(d, kLargeLeg, "2");
       },
       kLargePrintLeg,
       [](ListDialogsTest* t) {
         std::vector<uint16_t> order = t->Order(t->competition.relay, 7, kOrderPlacing);
         PrintLegResults(t->competition.relay, order, 2);
       },
       nullptr},
      {"relay results, the composition rows taken on asking",
       [](ListDialogsTest* t, Hwnd d) {
         // H21 is ticked too but left out by the relay button. The status says 3, so teams are
         // counted and not the 12 relay records; team 11 counts although it has no total.
         t->ScriptBoxes({t->competition.relay, t->competition.h21});
         Click(d, kLargeChooseBoxes);
         // The question is asked because the relay composition is not the chosen extra row.
         // Answering yes has the same effect as setting kDetailRelay in the direct run.
         platform::ScriptMessageBox("Haluatko viestikokoonpanon, ei nyt valittuna", "Varmista", platform::IDYES);
       },
       kLargePrintRelay,
       [](ListDialogsTest* t) {
         ListSettings().resultDetailKind = kDetailRelay;
         std::vector<uint16_t> order = t->Order(t->competition.relay, 7, kOrderPlacing);
         PrintRelayClassResults(t->competition.relay, order, false);
       },
       "Yhteens\xe4 tulostettuna 3 kilpailijaa/joukkuetta"},
      {"pair sprint with the team line only",
       [](ListDialogsTest* t, Hwnd d) {
         t->ScriptBoxes({t->competition.pair});
         Click(d, kLargeChooseBoxes);
         // Clears the member lines, which are on when the dialog opens. The direct run therefore
         // sets the team line bit and removes the member bit.
         Click(d, kLargeRelayMembers);
         platform::ScriptMessageBox("Haluatko viestikokoonpanon, ei nyt valittuna", "Varmista", platform::IDYES);
       },
       kLargePrintSprintRelay,
       [](ListDialogsTest* t) {
         ListSettings().resultDetailKind = kDetailRelay;
         ListSettings().listOptions = (ListSettings().listOptions | kListRelayTeamLine) & ~kListRelayMemberLines;
         std::vector<uint16_t> order = t->Order(t->competition.pair, 7, kOrderPlacing);
         PrintRelayClassResults(t->competition.pair, order, false);
       },
       nullptr},
      {"finish order for ten minutes", [](ListDialogsTest*, Hwnd d) { Type(d, kLargeFromTime, "10.30.00"); },
       kLargePrintFinishOrder, [](ListDialogsTest*) { PrintFinishOrderRange(-1, kTen + 180000, kTen + 240000); },
       nullptr},
  });
}

TEST_F(ListDialogsTest, ExtendedPrintoutsSkipOtherClassesAndKeepTheirSettings) {
  // Kept outside the script, because the field is gone once the dialog has closed.
  int leg = 0;
  std::string printed = ViaDialog("LAAJAT_TULOSTEET", LargeListsDlgProc, [&](Hwnd d) {
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kLargeColumnFirst + 3)));
    ScriptBoxes({competition.h21});
    Click(d, kLargeChooseBoxes);
    Click(d, kLargePrintTeams);
    // An individual class gives the team button nothing to print, and the status has to say 0 and
    // not keep an older count.
    EXPECT_EQ(platform::GetDlgItemText(d, kListStatus), "Yhteens\xe4 tulostettuna 0 kilpailijaa/joukkuetta");
    Type(d, kLargeLeg, "1");
    Click(d, kLargePrintLeg);
    leg = platform::GetDlgItemInt(d, kLargeLeg);
    Click(d, kLargeOnlyResults);
    Click(d, kLargeSaveDefaults);
    EXPECT_EQ(platform::GetDlgItemText(d, kListStatus), Ini() + " p\xe4ivitetty");
    // Clicked after the defaults were saved. The checks below expect the team line as "0" and the
    // member lines as "1" in the settings file.
    Click(d, kLargeRelayTeamLine);
    Click(d, platform::IDCANCEL);
  });
  EXPECT_EQ(leg, 2) << "the leg field moves on to the next leg";
  EXPECT_EQ(platform::ProfileGetString("Tulostus", "vaintulos", "", Ini()), "1");
  EXPECT_EQ(platform::ProfileGetString("Tulostus", "Rivimalli", "", Ini()), "Tulosrivi");
  EXPECT_EQ(platform::ProfileGetString("Tulostus", "Sarake_2", "", Ini()), "Loppuaika");
  EXPECT_EQ(platform::ProfileGetString("Tulostus", "HISTORIA", "", Ini()), "60");
  EXPECT_EQ(platform::ProfileGetString("Tulostus", "SPVIESTIJOUKKUE", "", Ini()), "0");
  EXPECT_EQ(platform::ProfileGetString("Tulostus", "SPVIESTIVIEJ\xc4", "", Ini()), "1");
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

// A run whose lines reach no output reports none as printed: the print destination
// was dropped (the printer choice cancelled) or the print file's disk is full.
TEST_F(ListDialogsTest, PrintRunsThatReachNoOutputReportNothingPrinted) {
  // A way of setting up an output that takes no line. It is applied again before each run, because
  // the clean-up after a run closes the stream.
  struct Destination {
    const char* name;
    std::function<void()> use;
  };
  const Destination destinations[] = {
      {"no destination", [] { PrintState().printMode = kPrintModeNone; }},
      {"a full disk",
       [] {
         PrintState().printMode = kPrintModeFile;
         // On Linux this device opens normally, but writes to it fail for lack of space. As stdio
         // buffers its output, the error may show only when the buffer is flushed, so a dialog
         // cannot go by the first write alone.
         PrintState().printStream = fopen("/dev/full", "wb");
       }},
  };
  struct Run {
    const char* dialog;
    platform::DialogProc proc;
    std::function<void(ListDialogsTest*, Hwnd)> print;
    const char* status;
  };
  const Run runs[] = {
      {"LAAJAT_TULOSTEET", LargeListsDlgProc,
       [](ListDialogsTest* t, Hwnd d) {
         t->ScriptBoxes({t->competition.h21, t->competition.d21});
         Click(d, kLargeChooseBoxes);
         Click(d, kLargePrint);
       },
       "Yhteens\xe4 tulostettuna 0 kilpailijaa/joukkuetta"},
      {"LAAJAT_TULOSTEET", LargeListsDlgProc,
       [](ListDialogsTest*, Hwnd d) {
         // The first finish in H21 is at 10.30.00, half an hour after the typed time. The duration
         // has to reach past it, or a count of 0 would prove nothing.
         Type(d, kLargeFromTime, "10.00.00");
         Type(d, kLargeDuration, "60.00");
         Click(d, kLargePrintFinishOrder);
       },
       "Tulostettu 0 rivi\xe4"},
      {"TULOKSET", ResultSlipsPrintDlgProc,
       [](ListDialogsTest* t, Hwnd d) {
         Click(d, kClassBoxBase + t->competition.h21);
         Click(d, kSlipsPrint);
       },
       "Tulostettu 0 kilpailijan rivit"},
      {"LAHTO_LISTAT", StartListsDlgProc,
       [](ListDialogsTest*, Hwnd d) { Click(d, kStartPrintPersonal); },
       "0 kilpailijan rivit tulostettu"},
  };
  // The two destinations are each tried with the four runs, so eight dialog sessions must all
  // report 0.
  for (const Destination& where : destinations) {
    for (const Run& run : runs) {
      SCOPED_TRACE(std::string(where.name) + " " + run.dialog);
      where.use();
      std::string shown;
      platform::ScriptDialog(run.dialog, [&](Hwnd d) {
        run.print(this, d);
        shown = platform::GetDlgItemText(d, kListStatus);
        Click(d, platform::IDCANCEL);
      });
      platform::DialogBox(0, run.dialog, run.proc, 0);
      EXPECT_EQ(shown, run.status);
      if (PrintState().printStream) fclose(PrintState().printStream);
      // The case without a destination does not set the stream. It must be null by then, or the
      // check above would close the same stream twice.
      PrintState().printStream = nullptr;
    }
  }
  EXPECT_FALSE(ClassAt(competition.h21).flags[1] & kClassResultPrinted) << "a lost list still counts as unprinted";
  // The last run chose no class and so offered the whole competition; for this reason no class may
  // carry the printed mark.
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    EXPECT_FALSE(StartListPrinted(cls)) << "a lost start list still counts as unprinted: " << cls;
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

// "Aikataulu tulostettu" only when the schedule reached its output; else why it did not:
// no destination chosen, or the lines the print file's full disk refused.
TEST_F(ListDialogsTest, TheScheduleIsSaidPrintedOnlyWhenEveryLineReachedTheOutput) {
  struct Case {
    const char* name;
    std::function<void()> use;
    const char* status;  // the status line begins so
  };
  // The path of the print file. In this test the name hides the fixture's record of printer calls,
  // which the next test uses.
  const std::string printed = dir_.File("aikataulu.txt");
  const Case cases[] = {
      {"a print file",
       [&] {
         PrintState().printMode = kPrintModeFile;
         PrintState().printStream = fopen(printed.c_str(), "wb");
       },
       "Aikataulu tulostettu"},
      {"no destination", [] { PrintState().printMode = kPrintModeNone; },
       "Aikataulua ei tulostettu: tulostinta tai tulostustiedostoa ei ole valittu"},
      {"a full disk",
       [] {
         PrintState().printMode = kPrintModeFile;
         PrintState().printStream = fopen("/dev/full", "wb");
       },
       "Aikataulua ei tulostettu: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.use();
    std::string shown;
    platform::ScriptDialog("LAHTO_LISTAT", [&](Hwnd d) {
      Click(d, kStartSchedule);
      shown = platform::GetDlgItemText(d, kListStatus);
      Click(d, platform::IDCANCEL);
    });
    platform::DialogBox(0, "LAHTO_LISTAT", StartListsDlgProc, 0);
    // Only the beginning is compared, because the text for the full disk goes on with details that
    // the next check looks for.
    EXPECT_EQ(shown.substr(0, std::min(shown.size(), std::string(c.status).size())), c.status) << shown;
    if (std::string(c.name) == "a full disk") {
      EXPECT_NE(shown.find(" rivi\xe4 j\xe4i tulostamatta"), std::string::npos) << shown;
    }
    if (PrintState().printStream) fclose(PrintState().printStream);
    PrintState().printStream = nullptr;
  }
  std::string schedule;
  platform::ReadWholeFile(printed, &schedule);
  // The class code field has no terminating null, so the search is limited to its first three
  // characters, "H21". The file is complete by now, as the loop has closed its stream.
  EXPECT_NE(schedule.find(ClassAt(competition.h21).code.data(), 0, 3), std::string::npos) << schedule;
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

// What a print run reports as printed is at the printer when it says so: the start-list
// and slip dialogs end the document with each run. The extended printouts go on one sheet
// until the dialog closes, and their count says that the list is printed then.
TEST_F(ListDialogsTest, ARunReportedAsPrintedHasReachedThePrinter) {
  UseRecordingPrinter();
  ASSERT_EQ(SelectPrinter(true), 1);
  // Counts the documents ended so far on the recording printer. The record grows through the whole
  // test, so the runs below compare differences.
  const auto documents = [this] {
    return std::count(printed.calls.begin(), printed.calls.end(), std::string("EndDoc"));
  };
  struct Run {
    const char* dialog;
    platform::DialogProc proc;
    std::function<void(ListDialogsTest*, Hwnd)> print;
    const char* status;
    // This is 1 where the run ends its own document. It is 0 for the extended printouts, whose
    // document stays open until the dialog closes; their status text says so too.
    long endedOnTheRun;  // documents ended by the time the status is shown
    int close = platform::IDCANCEL;
  };
  // The first run chooses no class and prints the 38 competitors of the competition. The slip
  // dialog is closed with its own button, the others with cancel.
  const Run runs[] = {
      {"LAHTO_LISTAT", StartListsDlgProc, [](ListDialogsTest*, Hwnd d) { Click(d, kStartPrintPersonal); },
       "38 kilpailijan rivit tulostettu", 1},
      {"LAHTO_LISTAT", StartListsDlgProc,
       [](ListDialogsTest*, Hwnd d) {
         Type(d, kStartFirstBib, "20");
         Type(d, kStartLastBib, "25");
         Click(d, kStartPrintBibRange);
       },
       "6 kilpailijan rivit tulostettu", 1},
      {"TULOKSET", TickedStartListsDlgProc,
       [](ListDialogsTest* t, Hwnd d) {
         Click(d, kClassBoxBase + t->competition.h21);
         Click(d, kSlipsPrint);
       },
       "11 kilpailijan rivit tulostettu", 1, kSlipsClose},
      {"LAAJAT_TULOSTEET", LargeListsDlgProc,
       [](ListDialogsTest* t, Hwnd d) {
         t->ScriptBoxes({t->competition.h21});
         Click(d, kLargeChooseBoxes);
         Click(d, kLargePrint);
       },
       "Yhteens\xe4 tulostettuna 11 kilpailijaa/joukkuetta, tulostuu kun ikkuna suljetaan", 0},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(std::string(run.dialog) + " " + run.status);
    const long before = documents();
    std::string shown;
    long ended = -1;
    platform::ScriptDialog(run.dialog, [&](Hwnd d) {
      run.print(this, d);
      shown = platform::GetDlgItemText(d, kListStatus);
      // Read before the dialog closes, because closing also ends an open document and would hide
      // the difference between the dialogs.
      ended = documents() - before;
      Click(d, run.close);
    });
    platform::DialogBox(0, run.dialog, run.proc, 0);
    EXPECT_EQ(shown, run.status);
    EXPECT_EQ(ended, run.endedOnTheRun);
    // A dialog that ended its document with the run must not end a second one on closing, so the
    // total is 1 in both kinds.
    EXPECT_EQ(documents() - before, 1) << "one document, ended by the close at the latest";
  }
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

// A start list that printed no row (everyone left out as a non-starter) is not marked
// printed: the unprinted choice still offers it, here and at the other workstations.
TEST_F(ListDialogsTest, AStartListThatPrintedNoRowStaysUnprinted) {
  const int h70 = competition.Class("H70", "Miehet 70", 5.0f, ' ');
  // The class's one competitor did not start. With the option set on the next line nothing is left
  // to print.
  competition.Add(h70, 701, "Poissa Pekka", "Seura", testing::kTen, 0, kFlagOutOfResults | kFlagDidNotStart);
  PrintState().printOptions |= kPrintLeaveOutNonStarters;
  // Cleared first, so that a bit found after the print can only come from the print itself.
  Event().classChangedBitmap.Clear(h70);
  std::string shown;
  ViaDialog("TULOKSET", TickedStartListsDlgProc, [&](Hwnd d) {
    Click(d, kClassBoxBase + h70);
    Click(d, kSlipsPrint);
    shown = platform::GetDlgItemText(d, kListStatus);
    Click(d, kSlipsClose);
  });
  EXPECT_EQ(shown, "0 kilpailijan rivit tulostettu");
  EXPECT_FALSE(StartListPrinted(h70));
  EXPECT_FALSE(Event().classChangedBitmap.Test(h70)) << "no mark to send";
  // Printed with its non-starter the class counts as printed.
  PrintState().printOptions &= ~kPrintLeaveOutNonStarters;
  ViaDialog("TULOKSET", TickedStartListsDlgProc, [&](Hwnd d) {
    Click(d, kClassBoxBase + h70);
    Click(d, kSlipsPrint);
    shown = platform::GetDlgItemText(d, kListStatus);
    Click(d, kSlipsClose);
  });
  // The same class gives 1 row once non-starters are printed, and then it does get the mark: the
  // mark depends on the rows and not on the button having been used.
  EXPECT_EQ(shown, "1 kilpailijan rivit tulostettu");
  EXPECT_TRUE(StartListPrinted(h70));
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

// ---- TULOKSET ----

TEST_F(ListDialogsTest, ResultSlipsPrintTheTickedClassesPerCopy) {
  std::string shown;
  std::string printed = ViaDialog("TULOKSET", ResultSlipsPrintDlgProc, [&](Hwnd d) {
    Click(d, kClassBoxBase + competition.d21);
    Click(d, kClassBoxBase + competition.relay);
    // Two copies mean the whole set of ticked classes twice, D21, relay, D21, relay, and not each
    // class twice in a row.
    Type(d, kSlipsCopies, "2");
    Click(d, kSlipsPrint);
    shown = platform::GetDlgItemText(d, kListStatus);
    Click(d, kSlipsClose);
  });
  EXPECT_EQ(printed, Direct([&] {
              for (int copy = 0; copy < 2; ++copy)
                for (int cls : {competition.d21, competition.relay}) {
                  int n = 0;
                  std::vector<uint16_t> order = Order(cls, 7, kOrderPlacing, &n);
                  PrintClassResults(cls, order, n, 21);
                }
            }));
  // Twice the 3 competitors of D21 and the 3 relay teams make 12; the relay legs are not counted.
  EXPECT_EQ(shown, "Tulostettu 12 kilpailijan rivit");
}

TEST_F(ListDialogsTest, ResultSlipsPassTheTickedClassesToTheNewsAgencyList) {
  Setting("Seurat", "Leveys", "60");
  Setting("Seurat", "Parhaat", "2");
  Setting("Seurat", "Seuranimi", "2");
  std::string shown;
  std::string printed = ViaDialog("TULOKSET", ResultSlipsPrintDlgProc, [&](Hwnd d) {
    Click(d, kClassBoxBase + competition.h21);
    Click(d, kClassBoxBase + competition.relay);
    Click(d, kSlipsPress);
    shown = platform::GetDlgItemText(d, kListStatus);
    Click(d, kSlipsClose);
  });
  int rows = 0;
  EXPECT_EQ(printed, Direct([&] {
              // The printer takes the ticked classes as an array ended by -1. The 60 and the 2
              // below are the width and the best count from the settings above.
              const int16_t classes[] = {static_cast<int16_t>(competition.h21), static_cast<int16_t>(competition.relay), -1};
              rows = PrintPressTeamList(classes, 60, 2, 1 + 32);
            }));
  // Without this, an empty list on both sides would pass with a count of 0.
  EXPECT_GT(rows, 0);
  EXPECT_EQ(shown, "Tulostettu " + std::to_string(rows) + " kilpailijan rivit");
}

// H21's first two tie for the first place; Saarinen is outside the competition. Whatever
// room the best count leaves, also none when the tie went past it, the group outside the
// competition is written with at least one of them.
TEST_F(ListDialogsTest, TheNewsAgencyListWritesOneOutsideTheCompetitionThoughTiesFilledTheBest) {
  // With 1 the tie for first already goes past the limit, with 2 it fills it exactly, and with 3
  // one place is left for Korhonen.
  for (int best : {1, 2, 3}) {
    SCOPED_TRACE(best);
    Setting("Seurat", "Parhaat", std::to_string(best));
    std::string printed = ViaDialog("TULOKSET", ResultSlipsPrintDlgProc, [&](Hwnd d) {
      Click(d, kClassBoxBase + competition.h21);
      Click(d, kSlipsPress);
      Click(d, kSlipsClose);
    });
    EXPECT_NE(printed.find("Kilpailun ulkopuolella 1 kpl: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("Saarinen Sami"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Virtanen Ville"), std::string::npos) << printed;
    EXPECT_NE(printed.find("M\xe4kinen Matti"), std::string::npos) << "the tie is written whole\n" << printed;
  }
}

TEST_F(ListDialogsTest, ResultSlipsMarkByPrintedAndCompleteClasses) {
  // Makes the team competition the one class that counts as complete, which the untick step below
  // relies on.
  ClassAt(competition.team).flags[0] |= kClassComplete;
  platform::ScriptDialog("TULOKSET", [&](Hwnd d) {
    Click(d, kClassBoxBase + competition.h21);
    Click(d, kSlipsOwnModel);  // the h21 result list is printed now
    Click(d, kSlipsUntickAll);
    Click(d, kSlipsTickUnprinted);
    EXPECT_FALSE(Ticked(d, kClassBoxBase + competition.h21));
    EXPECT_TRUE(Ticked(d, kClassBoxBase + competition.d21));
    // Unprinted classes are ticked at this point. Removing the incomplete ones must leave just the
    // team class, so the loop compares each box with that one index.
    Click(d, kSlipsUntickIncomplete);
    for (int cls = 1; cls <= Event().ClassCount(); ++cls)
      EXPECT_EQ(Ticked(d, kClassBoxBase + cls), cls == competition.team) << cls;
    Click(d, kSlipsTickAll);
    Click(d, kSlipsUntickPrinted);
    EXPECT_FALSE(Ticked(d, kClassBoxBase + competition.h21));
    EXPECT_TRUE(Ticked(d, kClassBoxBase + competition.relay));
    Click(d, kSlipsClose);
  });
  // The own model button prints during the dialog, so an output file must be in use before it
  // opens.
  std::string path = UseTextFile();
  platform::DialogBox(0, "TULOKSET", ResultSlipsPrintDlgProc, 0);
  CloseTextFile(path);
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

// The same template serves the result slips and the start lists; the dialog procedure decides the
// captions and what the buttons do. The press button prints the relay composition here.
TEST_F(ListDialogsTest, TickedStartListsRelabelTheTemplateAndPrintStartLists) {
  std::string printed = ViaDialog("TULOKSET", TickedStartListsDlgProc, [&](Hwnd d) {
    EXPECT_EQ(platform::GetWindowText(d), "L\xe4ht\xf6listat");
    EXPECT_EQ(platform::GetDlgItemText(d, kSlipsPrint), "&Listaa rastitut");
    EXPECT_EQ(platform::GetDlgItemText(d, kSlipsPress), "&Kokoonpanot");
    EXPECT_EQ(platform::GetDlgItemText(d, kSlipsChampionship), "&Ryhm\xe4v\xe4li");
    Click(d, kClassBoxBase + competition.d21);
    // D21 is ticked first but H21 is printed first: the order follows the class index and not the
    // clicks.
    Click(d, kClassBoxBase + competition.h21);
    // Turns on the page change between classes, which is why the direct run ends the page after
    // each class.
    Click(d, kSlipsPageChange);
    Click(d, kSlipsPrint);
    EXPECT_EQ(platform::GetDlgItemText(d, kListStatus), "14 kilpailijan rivit tulostettu");
    Click(d, kSlipsUntickAll);
    Click(d, kClassBoxBase + competition.relay);
    Click(d, kSlipsPress);
    // The start lists printed now are the printed ones.
    Click(d, kSlipsUntickAll);
    Click(d, kSlipsTickUnprinted);
    EXPECT_FALSE(Ticked(d, kClassBoxBase + competition.h21));
    EXPECT_TRUE(Ticked(d, kClassBoxBase + competition.pair));
    Click(d, kSlipsClose);
  });
  EXPECT_TRUE(PrintState().printOptions & kPrintPageChangeBetweenClasses);
  EXPECT_EQ(printed, Direct([&] {
              for (int cls : {competition.h21, competition.d21}) {
                int n = 0;
                std::vector<uint16_t> order = Order(cls, kPlaceNone, kOrderStart, &n);
                PrintClassStartList(-1, 1, cls, order, kAnyStartPlace, n);
                EndPrintPage(0);
              }
              // The first print run ends its document before the relay is printed, so its page end
              // and end line come here in the middle. Those of the second run come from Direct.
              EndPrintPage(0);
              PrintLine(kPrintEnd);
              std::vector<uint16_t> order = Order(competition.relay, kPlaceNone, kOrderStart);
              PrintRelayList(-1, competition.relay, order);
              EndPrintPage(0);
            }));
  EXPECT_TRUE(StartListPrinted(competition.d21));
  // The printed mark must not disturb this flag of the class's scoring, so the flag is checked
  // after the print.
  EXPECT_FALSE(ClassAt(competition.d21).flags[2] & kClassOneCommonTime)
      << "printing a start list leaves the class's scoring alone";
}

// The printed mark is the class's own: it is saved with the competition and sent with the
// class record, so after a reopen "T&ulostamattomat" still leaves the printed classes out.
TEST_F(ListDialogsTest, PrintedStartListsStayPrintedAfterASaveAndReopen) {
  // Takes the present state as known, so that FindChanges below can report only what the print
  // changed.
  TakeAllAsKnown();  // what the other workstations hold
  ViaDialog("TULOKSET", TickedStartListsDlgProc, [&](Hwnd d) {
    Click(d, kClassBoxBase + competition.h21);
    Click(d, kClassBoxBase + competition.relay);
    Click(d, kSlipsPrint);
    Click(d, kSlipsClose);
  });
  FindChanges();  // as the window thread does after the command
  // The mark goes to the other workstations with the class record, but a print is no
  // change of the operator's: nothing is marked changed or counted.
  for (int cls : {competition.h21, competition.relay, competition.d21})
    EXPECT_FALSE(Event().classChangedBitmap.Test(cls)) << cls;
  EXPECT_EQ(Event().changeCounter.Value(), 0);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) ClassAt(cls).seq = static_cast<uint8_t>(cls);  // as a file needs
  const std::string file = dir_.File("marks.kil");
  ASSERT_GE(SaveCompetitionFile(file), 0);
  ClearCompetition();
  // Shows that the marks are gone from memory, so that marks found after the reopen must come from
  // the file.
  ASSERT_FALSE(StartListPrinted(competition.h21));
  ASSERT_GE(OpenCompetitionFile(file), 0);
  std::vector<int> unprinted;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    EXPECT_EQ(StartListPrinted(cls), cls == competition.h21 || cls == competition.relay) << cls;
    // Collected from the reopened competition: D21, the pair sprint and the team class remain.
    // They are what the unprinted button should tick in the next dialog.
    if (!StartListPrinted(cls)) unprinted.push_back(cls);
  }
  ASSERT_FALSE(unprinted.empty());
  std::string printed = ViaDialog("TULOKSET", TickedStartListsDlgProc, [&](Hwnd d) {
    Click(d, kSlipsTickUnprinted);
    Click(d, kSlipsPrint);
    Click(d, kSlipsClose);
  });
  EXPECT_NE(printed, "");
  EXPECT_EQ(printed, Direct([&] {
              for (int cls : unprinted) {
                int n = 0;
                std::vector<uint16_t> order = Order(cls, kPlaceNone, kOrderStart, &n);
                if (n < 1) continue;
                PrintClassStartList(-1, 1, cls, order, kAnyStartPlace, n);
                // The option is read here and not assumed, so the expected text follows whatever
                // page change setting is in force.
                if (PrintState().printOptions & kPrintPageChangeBetweenClasses) EndPrintPage(0);
              }
            }));
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

// ---- STT_TULOKSET ----

TEST_F(ListDialogsTest, PressSettingsRefuseAWidthAbove8000AndSaveTheRest) {
  // The value 2 stands for no club name, as the tick checked below shows; the short club name
  // chosen later is saved as 1.
  Setting("Seurat", "Seuranimi", "2");
  platform::ScriptDialog("STT_TULOKSET", [&](Hwnd d) {
    EXPECT_EQ(platform::GetDlgItemInt(d, kSttWidth), 74);
    EXPECT_EQ(platform::GetDlgItemInt(d, kSttBest), 3);
    EXPECT_TRUE(Ticked(d, kSttTeamName));
    EXPECT_FALSE(Ticked(d, kSttTeamClub));
    EXPECT_TRUE(Ticked(d, kSttClubNone));
    EXPECT_TRUE(Ticked(d, kSttDifference));
    Type(d, kSttWidth, "9000");
    // The first save is refused: the message appears, the width field is set to 8000 and the
    // dialog stays open. Only the second save closes it, and the dialog then returns 1.
    platform::ScriptMessageBox("--> 8000 <--", "Leveyden maksimi", platform::IDOK);
    Click(d, kSttSave);
    EXPECT_EQ(platform::GetDlgItemInt(d, kSttWidth), 8000);
    Click(d, kSttTeamClub);
    Click(d, kSttOwnResult);
    Click(d, kSttClubShort);
    Click(d, kSttWholeSeconds);
    Click(d, kSttSave);
  });
  EXPECT_EQ(platform::DialogBox(0, "STT_TULOKSET", SttResultsDlgProc, 0), 1);
  auto value = [&](const char* section, const char* key) { return platform::ProfileGetString(section, key, "", Ini()); };
  EXPECT_EQ(value("Seurat", "Leveys"), "8000");
  EXPECT_EQ(value("Seurat", "STTJOUKKUESEURA"), "1");
  EXPECT_EQ(value("Seurat", "STTKOKOONPANO"), "1");
  // The difference was ticked at the start and is not clicked here. Choosing the own result
  // replaces it, so it is saved as 0.
  EXPECT_EQ(value("Seurat", "Erotus"), "0");
  EXPECT_EQ(value("Seurat", "Seuranimi"), "1");
  EXPECT_EQ(value("Maali", "SMtulostus"), "1");
  EXPECT_TRUE(ListSettings().wholeSeconds);
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

TEST_F(ListDialogsTest, PressSettingsThatCannotBeWrittenAreToldAndTheDialogStays) {
  // A directory at the path of the settings file makes writing it fail, whatever rights the test
  // runs with.
  std::filesystem::create_directory(Ini());  // a settings file that cannot be replaced
  platform::ScriptDialog("STT_TULOKSET", [&](Hwnd d) {
    platform::ScriptMessageBox("Asetuksia ei voitu tallettaa tiedostoon " + Ini(), "Tallennus", platform::IDOK);
    Click(d, kSttSave);
    EXPECT_TRUE(platform::IsWindow(d));
    Click(d, platform::IDCANCEL);
  });
  // The failed save must not end the dialog; it is the cancel that ends it, with 0.
  EXPECT_EQ(platform::DialogBox(0, "STT_TULOKSET", SttResultsDlgProc, 0), 0);
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

// ---- KISAHALLINTA ----

TEST_F(ListDialogsTest, ClassStatusShowsAuxiliaryClassesWithoutCountingThem) {
  int aux = competition.Class("APU", "Apusarja", 0, ' ');
  ClassAt(aux).flags[0] |= kKindAuxiliary << 3;
  // Competitor 0 is Virtanen Ville, the first one added to H21. He now belongs to two classes,
  // which is what the total row is tested with.
  ASSERT_GE(AddAuxClassMember(aux, 0), 0);
  std::vector<std::string> rows;
  platform::ScriptDialog("KISAHALLINTA", [&](Hwnd d) {
    Hwnd list = platform::GetDlgItem(d, kStatusList);
    for (int i = 0; i < platform::ListBoxGetCount(list); ++i) rows.push_back(platform::ListBoxGetText(list, i));
    Click(d, kStatusDone);
  });
  platform::DialogBox(0, "KISAHALLINTA", OverallSituationDlgProc, 0);
  // One caption row, one row for each class and the total row; class rows can therefore be read by
  // their class index.
  ASSERT_EQ(rows.size(), static_cast<size_t>(Event().ClassCount()) + 2);
  // The literal is split after \xf6 because a hex escape takes as many hex digits as follow, and
  // the a of "aika" is one.
  EXPECT_EQ(rows[0],
            "Sarja \tL\xe4ht\xf6" "aika\tkpl\tTuloksia\tPuuttuvat\tEi tulosta\tPoisj\xe4\xe4neet\tKeskeytt\xe4neet\tHyl\xe4tyt");
  // H21: 11 entered; 6 with a result (the lapped, RAL and outside ones have one), one
  // still running; 4 out of the results: 1 not started, 2 interrupted (DNF, CSP), 1 DSQ.
  EXPECT_EQ(rows[1], "H21   \t0.00\t  11\t   6\t   1\t  4\t  1\t  2\t  1");
  // In an auxiliary class the word for its kind takes the place of the start time. Its member's
  // result counts in this row, so it shows 1 entered and 1 with a result.
  EXPECT_EQ(rows[static_cast<size_t>(aux)], "APU   \tLis\xe4sarja\t   1\t   1\t   0\t  0\t  0\t  0\t  0");
  // The auxiliary class's member is counted once, in its own class; the latest start is
  // the last pair-sprint leg's.
  EXPECT_EQ(rows.back().substr(0, 20), "   ***\t13.07.43\t  38");
}

TEST_F(ListDialogsTest, ClassStatusOnPaperPutsValuesUnderTheirCaptions) {
  std::string path = UseTextFile();
  // The return value counts the class rows and the total row but not the caption.
  EXPECT_EQ(PrintClassStatusList(0, 0), Event().ClassCount() + 1);
  std::string text = CloseTextFile(path);
  size_t caption = text.find("Sarja  L\xe4ht\xf6" "aika kpl Tuloksia");
  ASSERT_NE(caption, std::string::npos) << text;
  size_t row = text.find("H21    0.00 ");
  ASSERT_NE(row, std::string::npos) << text;
  // If the caption is on the first line, rfind finds nothing and returns npos; adding 1 wraps to
  // 0, which is the right start.
  size_t captionStart = text.rfind('\n', caption) + 1;
  size_t rowStart = text.rfind('\n', row) + 1;
  // "kpl" at the count's column.
  EXPECT_EQ(text.substr(rowStart + (text.find("kpl", caption) - captionStart), 4), "  11");
}

// ---- the menu commands ----

TEST_F(ListDialogsTest, MenuCommandsOpenTheirDialogs) {
  // Several commands share one template, so the table checks which dialog a command opens and not
  // what it goes on to do there.
  const std::pair<int, const char*> commands[] = {
      {1073, "LAHTO_LISTAT"},          {40001, "TULOKSET"},
      {40030, "LAAJAT_TULOSTEET"},     {40045, "KISAHALLINTA"},
      {40047, "STT_TULOKSET"},         {40054, "TULOKSET"},
      {1063, "SARJATILANNE"},          {40016, "SARJATILANNE"},
      {40160, "VALIAIKATULOSTEET"},    {40037, "OSUUDET"},
      {40041, "RIVIN_PARAMETRIT"},     {40127, "HTMLRIVIN_PARAMETRIT"},
      {40129, "HTMLRIVIN_PARAMETRIT"}, {40156, "HTMLRIVIN_PARAMETRIT"},
      {40189, "HTMLRIVIN_PARAMETRIT"}, {40196, "HTMLRIVIN_PARAMETRIT"},
      {40241, "HTMLRIVIN_PARAMETRIT"}, {40145, "ON_LINE"},
      {40077, "CSV_HISTO"},            {1083, "CSVTULOKSET"},
      {1037, "TULOKSET"},              {1048, "SEURA_TULOKSET"}};
  // Catches anything that a command may print while its dialog is open, so that it cannot reach
  // another output.
  std::string path = UseTextFile();
  for (const auto& [command, name] : commands) {
    std::string opened;
    platform::ScriptDialog(name, [&opened](Hwnd d) {
      opened = platform::GetDialogTemplateName(d);
      // Sends the cancel command itself, so one script serves these dialogs whether or not the
      // template has such a button.
      platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(platform::IDCANCEL, 0), 0);
    });
    // The split window opens on the relay, whose legs run in the relay class itself: its
    // leg distances are told not to add up. Chosen here, not left to the last competitor
    // an earlier window happened to find.
    if (command == 40016) {
      CompetitorListView().lastFound = -1;
      CurrentSelection().cls = competition.relay;
      platform::ScriptMessageBox("Osuuspituuksissa heittoa", "Varmista", platform::IDOK);
    }
    // Returns after the dialog has closed, so the script has filled in the name by the next line.
    // If no dialog opened, the name is still empty and the check fails.
    ResultsCommand(0, command, 0, 0);
    EXPECT_EQ(opened, name) << command;
  }
  CloseTextFile(path);
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

using platform::Hwnd;

// Takes over the set-up, the competition and the script helpers. The tests of the base are not run
// again, since each belongs to the fixture it was written for.
class WebStartListsTest : public ListDialogsTest {};

TEST_F(WebStartListsTest, PagesOfTheChosenClassesGoToTheChosenFile) {
  struct Case {
    int command;
    const char* selection;
    // The value the command is expected to leave in the class selection's box filter.
    uint8_t boxes;
    // Writes the same page directly into an open output, for the comparison. The classes come as
    // an array ended by -1.
    std::function<void(int*, const int16_t*)> write;
  };
  const Case cases[] = {
      {kCmdWebResultsByStart, "VALINTA_BOXIT", 3, [](int* out, const int16_t* c) { WriteHtmlResultPage(out, c, 1, 0); }},
      {kCmdWebTeamResultsOrdered, "VALINTA_LISTAAN", 2,
       [](int* out, const int16_t* c) { WriteHtmlResultPage(out, c, 2, kDetailTeamMembers); }},
      {kCmdWebSummaryOrdered, "VALINTA_LISTAAN", 3,
       [](int* out, const int16_t* c) { WriteHtmlStartListSummary(out, 1, c, {}, 0, nullptr); }},
      {kCmdWebTeamsByStart, "VALINTA_BOXIT", 2, [](int* out, const int16_t* c) { WriteHtmlStartList(out, 2, c); }},
  };
  for (int k = 1; k <= 3; ++k) Setting("Startti_rivi", ("Field_" + std::to_string(k)).c_str(), std::string(1, "acf"[k - 1]));
  // The file dialog is expected to propose this folder with a *.htm pattern, which is checked
  // below.
  Setting("Tulostus", "WWWKansio", dir_.path().string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::string page = dir_.File("sivu.htm");
    if (c.selection == std::string("VALINTA_BOXIT"))
      ScriptBoxes({competition.relay});
    else
      ScriptOrder({competition.relay});
    std::string proposed;
    // Answers the file dialog with the page's path and notes what it proposed. It is queued after
    // the class choice, which the command asks first.
    platform::ScriptFileDialog(page, [&](const platform::FileDialogRequest& r) { proposed = r.fileName + "|" + r.title; });
    EXPECT_EQ(ResultsCommand(0, c.command, 0, 0), 0);
    EXPECT_EQ(ClassSelection().filterBoxes, c.boxes);
    EXPECT_EQ(proposed, dir_.path().string() + "\\*.htm|Minne HTML tuloste");
    std::string written = ReadFile(page);

    std::string direct = dir_.File("suora.htm");
    int output = OpenOutputFile(direct);
    const int16_t classes[] = {static_cast<int16_t>(competition.relay), -1};
    c.write(&output, classes);
    CloseOutputFile(output, nullptr);
    // Makes sure that the page holds relay data, since two empty pages would also be equal.
    EXPECT_NE(written.find("Lahden Hiihtoseura"), std::string::npos) << written;
    EXPECT_EQ(written, ReadFile(direct));
  }
  // Cancelling the class choice asks no file.
  platform::ScriptDialog("VALINTA_BOXIT", [](Hwnd d) { Click(d, platform::IDCANCEL); });
  // No file dialog is queued for this call: after the cancel the command returns 0 without asking
  // where to write.
  EXPECT_EQ(ResultsCommand(0, kCmdWebResultsByStart, 0, 0), 0);
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

TEST_F(WebStartListsTest, TheHtmlStartListsRunOnTheSameTemplate) {
  platform::ScriptDialog("TULOKSET", [&](Hwnd d) {
    EXPECT_EQ(platform::GetWindowText(d), "HTML-l\xe4ht\xf6listat");
    EXPECT_EQ(platform::GetDlgItemText(d, kSlipsOwnModel), "Tiedoston nimi");
    Click(d, kSlipsTickAll);
    EXPECT_TRUE(Ticked(d, kClassBoxBase + competition.team));
    Click(d, kSlipsClose);
  });
  // Goes through the function that opens the dialog, so the template and the procedure it picks
  // are tested as well.
  OpenHtmlStartLists(0);
  EXPECT_TRUE(platform::UnusedScripts().empty());
}

// A club group's ranking page that cannot be made (no ranking file) leaves the page the
// operator chose as it was.
TEST_F(WebStartListsTest, AFailedClubGroupRankingPageKeepsTheOldFile) {
  const std::string page = dir_.File("piiri.htm");
  // Gives the chosen path an old content. The failed ranking must leave exactly this text, so the
  // page cannot be opened for writing before the ranking is known to work.
  platform::WriteFileAtomic(page, "<html>the old ranking</html>");
  platform::ScriptDialog("SEURA_TULOKSET", [&](Hwnd d) {
    Click(d, kClubAll);
    Type(d, kClubGroupName, "Piiri");
    platform::ScriptFileDialog(page);
    platform::ScriptMessageBox("", "Tiedostoa ei ole", platform::IDOK);
    Click(d, kClubRankingHtml);
    Click(d, kClubDone);
  });
  OpenClubGroups(0);
  EXPECT_TRUE(platform::UnusedScripts().empty());
  EXPECT_EQ(ReadFile(page), "<html>the old ranking</html>");
  // Looks for a half-written page under a similar name: apart from piiri.htm itself, no file in
  // the folder may have "piiri" in its name.
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_TRUE(e.path().filename() == "piiri.htm" || e.path().filename().string().find("piiri") == std::string::npos)
        << e.path() << " left behind";
}

TEST_F(WebStartListsTest, OwnClubCommandTogglesTheFlagAndItsMenuItem) {
  platform::WindowDescription windowDescription;
  Hwnd window = platform::CreateWindowFrom(windowDescription);
  platform::Hmenu menu = platform::CreateMenu();
  platform::AppendMenu(menu, platform::MF_STRING, kCmdOwnClubRows, "&Ei omaa seuraa n\xe4kyviss\xe4");
  platform::SetMenu(window, menu);
  // The command shows its result in the status bar as well as in the menu, so both must exist
  // before it is sent.
  ASSERT_EQ(CreateStatusBar(window), 1);
  ResultsCommand(window, kCmdOwnClubRows, 0, 0);
  EXPECT_TRUE(ListSettings().ownClubRows);
  EXPECT_EQ(platform::StatusBarGetText(AppState().statusBar, 0), "Jokaisella oma seura n\xe4kyviss\xe4");
  EXPECT_EQ(platform::GetMenuString(menu, kCmdOwnClubRows, platform::MF_BYCOMMAND), "&Jokaisella oma seura n\xe4kyviss\xe4");
  EXPECT_TRUE(platform::GetMenuState(menu, kCmdOwnClubRows, platform::MF_BYCOMMAND) & platform::MF_CHECKED);
  // The second call must undo the first completely: the flag, the status text, the menu text and
  // the check mark.
  ResultsCommand(window, kCmdOwnClubRows, 0, 0);
  EXPECT_FALSE(ListSettings().ownClubRows);
  EXPECT_EQ(platform::StatusBarGetText(AppState().statusBar, 0), "Ei omaa seuraa n\xe4kyviss\xe4");
  // The application state points at the status bar made in this test, so it is reset here. The
  // menu checks below use the local handle and do not need it.
  AppState().Reset();
  EXPECT_EQ(platform::GetMenuString(menu, kCmdOwnClubRows, platform::MF_BYCOMMAND), "&Ei omaa seuraa n\xe4kyviss\xe4");
  EXPECT_FALSE(platform::GetMenuState(menu, kCmdOwnClubRows, platform::MF_BYCOMMAND) & platform::MF_CHECKED);
}

}  // namespace
}  // namespace tikora
