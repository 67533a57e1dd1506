// Two workstations that start equal are equal after any registration operation at one of
// them: each operation runs at workstation A, the blocks A queues for the network are
// kept, and workstation B (the same start, read back from its file) applies them as a
// received block is applied. B's records must then be A's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "formats/csv_import.h"
#include "platform/ini.h"
#include "platform/window/window.h"
#include "registration/clipboard_registration.h"
#include "registration/email_registration.h"
#include "results/transfer_params.h"
#include "core/found_changes.h"
#include "core/competitor_table.h"
#include "core/found_changes.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "network/peer_tables.h"
#include "network/tests/workstation_setup.h"
#include "platform/window/headless.h"
#include "platform/window/list_view.h"
#include "registration/aux_class_dialog.h"
#include "registration/aux_classes.h"
#include "registration/checks_dialog.h"
#include "registration/class_list_view.h"
#include "registration/class_maintenance.h"
#include "registration/licence_db.h"
#include "registration/licence_registration.h"
#include "registration/mass_registration.h"
#include "registration/menu_commands.h"
#include "registration/registration_ids.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_data_dialog.h"
#include "registration/relay_team_records.h"
#include "registration/relay_teams_dialog.h"
#include "registration/sheet_controls.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// Plays both workstations in one process, one after the other. SetUp builds a competition, saves
// it to `start` and redirects the output port so that sent records collect in `blocks`. Each entry
// of the test's table performs an operator's action through scripted dialogs; ExpectConvergence
// describes the result, reopens `start` as the second workstation, applies the blocks and compares
// the descriptions. The desks' state, the output mask and `blocks` are shared between the entries,
// so the loop puts them back before each one.
class RegistrationConvergenceTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    ClassListView().Reset();
    ClassMaintenance().Reset();
    RelayTeams().Reset();
    RelayTeamData().Reset();
    LicenceRegistration().Reset();
    LicenceDb().Reset();
    // H21 1 and N21 2 are the fixture's; D21, an auxiliary class and two relays of two legs.
    ASSERT_EQ(CreateClass(0, "D21", 0), 3);
    aux = CreateClass(0, "APU", 0);
    // Only the kind bits are replaced; the other flags that CreateClass set are kept.
    ClassAt(aux).flags[0] = static_cast<uint8_t>((ClassAt(aux).flags[0] & ~kClassKindMask) | (kKindAuxiliary << 3));
    relay = CreateClass(0, "V1", 0);
    // The leg count is set first, because AddRelayLegClasses is given only the class number and
    // has to find the count in the record.
    ClassAt(relay).legs = 2;
    AddRelayLegClasses(relay);
    relay2 = CreateClass(0, "V2", 0);
    ClassAt(relay2).legs = 2;
    AddRelayLegClasses(relay2);
    // The order matters: the operations below address people by index (0 Aho, 1 Berg, 2 carlsson,
    // 5 Dahl), and the scripted questions name member counts such as 2 for N21 and 1 for D21.
    // Adding or moving a person here means adjusting those.
    const struct {
      int cls, bib;
      const char* name;
    } people[] = {{1, 1, "Aho Antti"}, {1, 2, "Berg Bo"}, {1, 3, "carlsson carl gustaf"}, {2, 11, "Niemi Anna"},
                  {2, 12, "Orava Outi"}, {3, 21, "Dahl Dora"}};
    for (const auto& p : people) {
      const int i = AddCompetitor(p.cls, p.bib, p.name, false);
      FillField(CompetitorAt(i).club.data(), 36, "Vuokatti Ski");
      // Each person gets a start of their own, bib 1 at 3603000 and bib 21 at 3663000, so a start
      // that ends up with the wrong competitor shows in the comparison.
      SetStartTime(i, 3600000 + p.bib * 3000, false, false);
    }
    // Aho has a licence whose database record knows another club and a year of birth;
    // Berg has none and is found by name; Berg is in the auxiliary class.
    licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                           {{100, "\"M21\"", 1990, "\"Aho Antti\"", "\"Kalevan Kisa\"", ""},
                            {200, "\"M21\"", 1985, "\"Berg Bo\"", "\"Vuokatti Ski\"", ""},
                            {300, "\"M21\"", 1980, "\"Ek Erik\"", "\"IF Lanken\"", ""}});
    // The field is eight characters, right-aligned and copied without a terminator.
    std::memcpy(CompetitorAt(0).licence.data(), "     100", 8);
    AddAuxClassMember(aux, 1);
    team = AddRelayTeam(relay, 101, "Vuokatti Ski", "Vuokatti 1", 0);
    ASSERT_GE(team, 0);
    XmlFields().fields.reset();
    // A relay crew sends the leg and the team number with the records.
    for (int code : {65, 66, 69, 71, 79, 97, 98, 99, 100, 102, 104, 107, 109})
      XmlFields().fields.set(static_cast<size_t>(code));
    // The distance copy needs a value to carry. Were all classes alike, it would change nothing
    // and fail the check that an operation has an effect.
    ClassAt(1).distance = 7.5f;
    // Clears any change marks left by the setup, so that the first sweep reports the operation's
    // changes and not these.
    Event().changedBitmap.ClearAll();
    Event().classChangedBitmap.ClearAll();
    start = temp.File("alku.tik");
    ASSERT_GE(SaveCompetitionFile(start), 0);
    // A's output: every record it sends is kept here, as the other workstation gets it.
    OutputPorts().write = [this](int, std::string_view bytes, int*) {
      // Drops the framing byte at each end, then cuts the record at its first zero byte: a write
      // of 12 bytes leaves at most 10 in the block.
      std::string record(bytes.substr(1, bytes.size() - 2));
      record.resize(strnlen(record.data(), record.size()));
      blocks.push_back(record);
      // Reports the full length, framing included, so the sender sees a complete write.
      return static_cast<int>(bytes.size());
    };
    // The write function ignores its slot argument and could not tell the records of two slots
    // apart, so just one slot is enabled.
    EventOutputMask() = OutputSlotBit(0);
  }
  void TearDown() override {
    DestroyClassListView();
    XmlFields().Reset();
    LicenceDb().Reset();
    // The spreadsheet operation fills these shared settings; defaults are put back for the tests
    // that follow.
    TransferColumns() = TransferColumnsData{};
    // The write function holds `this`, so it must be removed before the fixture is destroyed.
    OutputPorts().Reset();
    SheetTest::TearDown();
  }

  // What the records carry, beyond what the network tests' description holds: the start,
  // the leg, the penalty and the tags.
  static std::string Describe() {
    std::string out = testing::DescribeCompetition();
    std::vector<std::string> rows;
    for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
      char row[48];
      // The precision in %6.6s limits the read to the six characters of the code, which need not
      // end in a zero.
      snprintf(row, sizeof row, "|F%6.6s/%.2f", ClassAt(cls).code.data(), static_cast<double>(ClassAt(cls).distance));
      rows.push_back(row);
    }
    for (int j = 0; j < Event().CompetitorCount(); ++j) {
      const Competitor& c = CompetitorAt(j);
      char row[96];
      // The licence as it stands, byte for byte.
      const std::string licence(c.licence.data(), 8);
      // People are identified by class code and bib, not by index. A gender of 0 is printed as
      // '-', because a zero character would end the row when it is turned into a string below.
      snprintf(row, sizeof row, "|E%6.6s/%05d/%d/%d/%d/[%s]/%d/%c/", ClassAt(c.classIndex).code.data(), c.bib, c.leg,
               c.startTime, c.penalty, licence.c_str(), c.yearOfBirth, c.gender ? c.gender : '-');
      rows.push_back(row + FormatTags(c));
    }
    // The same people may stand in a different order at the two workstations; sorting leaves only
    // the contents to compare.
    std::sort(rows.begin(), rows.end());
    for (const std::string& r : rows) out += r;
    return out;
  }

  // The operation at A, then B from the start with A's blocks.
  void ExpectConvergence(const char* name, const std::function<void()>& operation) {
    // Names the operation in each failure reported below, since all of them run in one test.
    SCOPED_TRACE(name);
    const std::string before = Describe();
    operation();
    FindChanges();  // as the main window does after every command
    // Lets windows handle what the operation posted, which may change or send more, before the
    // state is described.
    PumpMessages();
    // As the main window does after every message it handles.
    FindChanges();
    const std::string atA = Describe();
    // Guards against an empty pass: a script that missed its button would leave both sides equal
    // without testing anything.
    EXPECT_NE(atA, before) << "the operation changed nothing";
    // Replaces the first workstation's data in memory; from here on the process plays the second
    // one.
    ASSERT_GE(OpenCompetitionFile(start), 0);
    // Output must be off before blocks are applied. Anything sent while applying would be appended
    // to `blocks` during the loop over it, which invalidates the iteration.
    EventOutputMask() = 0;
    // Applied in the order sent, as a later record may depend on an earlier one, such as an
    // entrant on a new class. Each is a copy, so the originals remain for the failure message.
    for (std::string block : blocks) ApplyReceivedBlock(block);
    PumpMessages();
    std::string sent;
    for (const std::string& block : blocks) sent += "\n  " + block;
    EXPECT_EQ(Describe(), atA) << "blocks:" << sent;
  }

  // Needs the class list window, so it is called from within a Maintain step.
  int Row(int cls) { return FindListViewClassRow(cls, ClassListView().window); }
  // The class maintenance window with the operator's step in it, closed with "&Valmis".
  void Maintain(const std::function<void(Hwnd)>& step) {
    // The step and the closing click are separate scripts, so the window closes on a later turn
    // than the one that ran the step.
    ScriptDialog("SARJAHOITO", step);
    ScriptDialog("SARJAHOITO", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kClassDone)); });
    RegistrationCommand(owner, kCmdClassMaintenance, 0, 1);
  }
  static void ChooseClass(std::string code) {
    // Only queues the answer, so call it before the click that opens the selection. The code is
    // captured by value because the script runs after this function has returned.
    ScriptDialog("SARJA_VALINTA", [code](Hwnd select) {
      Hwnd combo = GetDlgItem(select, 201);
      for (int k = 0; k < ComboGetCount(combo); ++k) {
        const std::string text = ComboGetItemText(combo, k);
        const size_t at = text.find(code);
        // The code must be followed by a space or the end of the text, so V1 does not match an
        // item that reads V10. If nothing matches, OK is still clicked with the selection the
        // dialog had.
        if (at != std::string::npos && (at + code.size() == text.size() || text[at + code.size()] == ' ')) {
          UserSelectItem(combo, k);
          break;
        }
      }
      UserClick(GetDlgItem(select, IDOK));
    });
  }
  // The competitor sheet on `index` with the operator's steps, closed with OK.
  void Sheet(int index, const std::function<void(Hwnd)>& steps) {
    // Capturing by reference is sound because EditCompetitor runs the sheet before this function
    // returns.
    ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
      steps(sheet);
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    EditCompetitor(owner, index);
  }

  std::string start;
  std::vector<std::string> blocks;
  int aux = 0, relay = 0, relay2 = 0, team = -1;
};

TEST_F(RegistrationConvergenceTest, EveryOperationThatChangesRecordsReachesTheOtherWorkstation) {
  using namespace sheet_ids;
  // A new entry must change something that Describe prints, or it fails as having no effect. It
  // must also leave its dialogs closed, since the comparison starts as soon as it returns.
  const struct {
    const char* name;
    std::function<void()> run;
  } operations[] = {
      {"new class",
       [this] {
         Maintain([&](Hwnd dialog) {
           // The inner sheet is scripted before the click that opens it, because the click does
           // not return until that sheet is closed.
           ScriptDialog("SARJA", [&](Hwnd sheet) {
             Type(ShowPage(sheet, 0), kCode, "D40");
             EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
           });
           UserClick(GetDlgItem(dialog, kClassNew));
         });
       }},
      {"class delete",
       [this] {
         Maintain([&](Hwnd dialog) {
           // D21 has one member, Dahl, so the class question is followed by a second one about
           // her.
           ASSERT_TRUE(UserClickRow(ClassListView().window, Row(3), 0));
           ScriptMessageBox("Sarja D21    poistetaan", "Sarja poistetaan", IDYES);
           ScriptMessageBox("1 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", IDYES);
           UserClick(GetDlgItem(dialog, kClassDelete));
         });
       }},
      {"class emptied",
       [this] {
         Maintain([&](Hwnd) {
           // The menu choice is queued before the right click that opens the menu. The class
           // itself stays, so only the question about its two members follows.
           ScriptPopupMenu(kClassMenuEmpty);
           ScriptMessageBox("2 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", IDYES);
           UserRightClickRow(ClassListView().window, Row(2), 0);
         });
       }},
      {"class merge",
       [this] {
         Maintain([&](Hwnd dialog) {
           ASSERT_TRUE(UserClickRow(ClassListView().window, Row(1), 0));
           // H21 is merged into N21 and then removed. Its members have moved by then, so only the
           // class question is scripted.
           ChooseClass("N21");
           ScriptMessageBox("Sarja H21    poistetaan", "Sarja poistetaan", IDYES);
           UserClick(GetDlgItem(dialog, kClassMerge));
         });
       }},
      {"distance copied to the marked classes",
       [this] {
         Maintain([&](Hwnd) {
           ASSERT_TRUE(UserClickRow(ClassListView().window, Row(1), 0));
           // Control adds D21 to the selection that the plain click on H21 began.
           ASSERT_TRUE(UserClickRow(ClassListView().window, Row(3), 0, MOD_CONTROL));
           // The column is looked up by its code, because its position depends on which columns
           // the list shows.
           int column = -1;
           for (size_t n = 0; n < ClassListView().columns.size(); ++n)
             if (ClassListView().columns[n].code == 'G') column = static_cast<int>(n);
           ASSERT_GE(column, 0);
           ScriptPopupMenu(kClassMenuCopyColumn);
           // The clicked cell is the source: 7.5 from H21 goes to the marked D21.
           UserRightClickRow(ClassListView().window, Row(1), column);
         });
       }},
      {"class copied to an auxiliary class",
       [this] {
         Maintain([&](Hwnd) {
           // Berg is already in the auxiliary class, so the copy meets an existing membership as
           // well as new ones.
           ChooseClass("APU");
           ScriptPopupMenu(kClassMenuAuxCopy);
           UserRightClickRow(ClassListView().window, Row(1), 0);
         });
       }},
      {"relay team registered",
       [this] {
         // The relay dialog opens on the current class, so it is chosen before the command.
         ClassSelection().currentClass = relay;
         ScriptDialog("VIESTIT", [&](Hwnd d) {
           Type(d, kTeamName, "Kaleva 1");
           Click(d, kTeamRegister);
           Click(d, kTeamDone);
         });
         RegistrationCommand(owner, kCmdRelayTeams, 0, 0);
       }},
      {"relay team to another relay class",
       [this] {
         ClassSelection().currentClass = relay;
         ScriptDialog("JOUKKUETIEDOT", [&](Hwnd d) {
           ChooseClass("V2");
           // Both offers to save are declined, so the change that must reach the other workstation
           // is the one made by the move to V2 itself.
           ScriptMessageBox("Talletanko osuusmuutoksen", "Varmistus", IDNO);
           ScriptMessageBox("Talletanko joukkueen muutokset", "Varmistus", IDNO);
           Click(d, kDataOtherClass);
           Click(d, kDataDone);
         });
         RegistrationCommand(owner, kCmdRelayTeamData, 0, 0);
       }},
      {"status ticked", [this] { Sheet(1, [&](Hwnd s) { Click(ShowPage(s, 1), kDsq); }); }},
      {"finish typed",
       [this] {
         Sheet(0, [&](Hwnd s) { Type(ShowPage(s, 1), kFinish, "10.40.12,34"); });
       }},
      {"tags typed", [this] { Sheet(2, [&](Hwnd s) { Type(ShowPage(s, 0), kTags, "1A2B"); }); }},
      {"bib and class changed",
       [this] {
         // Dahl goes from D21 bib 21 to H21 bib 31 in a single OK. The other workstation still
         // knows her by the old class and bib, and what is sent has to lead it to her.
         Sheet(5, [&](Hwnd s) {
           Hwnd page = ShowPage(s, 0);
           Type(page, kBib, "31");
           Hwnd combo = Item(page, kClass);
           // Matched on the class number kept as item data, which does not depend on the order or
           // wording of the items.
           for (int k = 0; k < ComboGetCount(combo); ++k)
             if (static_cast<int>(ComboGetItemData(combo, k)) == 1) UserSelectItem(combo, k);
         });
       }},
      {"club and year of birth corrected from the licence database",
       [this] {
         ScriptDialog("TARKISTUS", [&](Hwnd d) {
           // Comparing by number finds Aho through licence 100, whose database record has Kalevan
           // Kisa and 1990.
           Click(d, kCheckCompareNumbers);
           Click(d, kCheckDone);
         });
         RegistrationCommand(owner, kCmdChecks, 0, 0);
       }},
      {"licence number given by name from the licence database",
       [this] {
         ScriptDialog("TARKISTUS", [&](Hwnd d) {
           Click(d, kCheckAll);  // only those without a number
           // Berg has no number and is found by name, which gives him 200; Aho already has one and
           // is left out.
           Click(d, kCheckCompareNames);
           Click(d, kCheckDone);
         });
         RegistrationCommand(owner, kCmdChecks, 0, 0);
       }},
      {"auxiliary membership ended in the auxiliary class window",
       [this] {
         ClassSelection().currentClass = 1;
         ScriptDialog("SARJAEXTRA", [&](Hwnd d) {
           using namespace registration_ids;
           ASSERT_TRUE(UserSelectItem(Item(d, kAuxClassList), 1));  // Berg, in bib order
           // The click on the next line toggles the box, so it ends the membership only if the box
           // was ticked to begin with.
           ASSERT_TRUE(IsDlgButtonChecked(d, kAuxBoxes + aux));
           Click(d, kAuxBoxes + aux);
           Click(d, kAuxApply);
           Click(d, kAuxDone);
         });
         RegistrationCommand(owner, kCmdAuxClasses, 0, 0);
       }},
      {"auxiliary membership ended on the competitor sheet",
       [this] { Sheet(1, [&](Hwnd s) { Click(ShowPage(s, 5), kExtraAuxBoxes + aux); }); }},
      {"auxiliary membership begun on the competitor sheet",
       [this] { Sheet(0, [&](Hwnd s) { Click(ShowPage(s, 5), kExtraAuxBoxes + aux); }); }},
      {"middle names trimmed at the registration desk",
       [this] {
         ScriptDialog("LISENSSIT", [&](Hwnd d) {
           using namespace registration_ids;
           Type(d, kCurrentName, "carlsson");
           Click(d, kNameSearch);
           UserSelectItem(Item(d, kResultList), 0);
           // No registering follows: for a competitor already in the event, the trim itself has to
           // change the record and send it.
           Click(d, kTrim);
           Click(d, kDone);
         });
         RegistrationCommand(owner, kCmdRegistration, 0, 0);
       }},
      {"competitor registered at the registration desk from the licence database",
       [this] {
         ClassSelection().currentClass = 1;
         ScriptDialog("LISENSSIT", [&](Hwnd d) {
           using namespace registration_ids;
           Type(d, kLicenceEdit, "300");
           Click(d, kLookUp);
           // Ticked before registering, so the new competitor and the membership come from one
           // action and both have to arrive.
           Click(d, kAuxBoxBase + aux);
           Click(d, kRegister);
           Click(d, kDone);
         });
         RegistrationCommand(owner, kCmdRegistration, 0, 0);
       }},
      {"competitors registered at the mass registration desk",
       [this] {
         ClassSelection().currentClass = 1;
         ScriptDialog("MASSAILMO", [&](Hwnd d) {
           Type(d, kMassName, "Forss Frans");
           Type(d, kMassClub, "Kalevan Kisa");
           Type(d, kMassTags, "0A1B");
           Click(d, kMassAuxBoxes + aux);
           Click(d, kMassAdd);
           // Only the name is typed for the second entrant; bib and class come from the dialog, as
           // they do when a queue is being entered.
           Type(d, kMassName, "Gran Gus");
           Click(d, kMassAdd);
           Click(d, kMassDone);
         });
         RegistrationCommand(owner, kCmdMassRegistration, 0, 0);
       }},
      {"competitor deleted at the registration desk",
       [this] {
         ScriptDialog("LISENSSIT", [&](Hwnd d) {
           using namespace registration_ids;
           Type(d, kCurrentName, "Orava");
           Click(d, kNameSearch);
           UserSelectItem(Item(d, kResultList), 0);
           // The question is scripted before the delete click, which waits for its answer.
           ScriptMessageBox("", "Kilpailija poistetaan", IDYES);
           Click(d, kDelete);
           Click(d, kDone);
         });
         RegistrationCommand(owner, kCmdRegistration, 0, 0);
       }},
      {"name trimmed with \"&Trimmaa nime\xe4\" on the competitor sheet",
       [this] {
         Sheet(2, [&](Hwnd s) {
           Hwnd page = ShowPage(s, 0);
           // The extra spaces give the trim something to do. Here it works on the edit field, and
           // the OK in Sheet stores the result.
           Type(page, kName, "carlsson   carl   gustaf");
           Click(page, kTrimName);
         });
       }},
      {"entry of the e-mail desk trimmed with \"&Trimmaa\" and registered",
       [this] {
         const std::string ini = WorkFilePath("Tikora.ini");
         // Each key letter is tied to the label that precedes its value in the mail: f club, e
         // licence, c name, b class. The labels must agree with those in the text written below.
         ProfileWriteString("Email", "f", "Seura", ini);
         ProfileWriteString("Email", "e", "Lisenssi", ini);
         ProfileWriteString("Email", "c", "Nimi", ini);
         ProfileWriteString("Email", "b", "Sarja", ini);
         // The unnamed stream is closed at the end of the statement, so the file is complete
         // before the dialog reads it. Binary mode keeps the \r\n line ends as written on every
         // platform.
         std::ofstream(WorkFilePath("posti.txt"), std::ios::binary)
             << "SEURA: Kalevan Kisa\r\nLisenssi: 0\r\nNimi: Korpela Kalle\r\nSarja: H21\r\n\r\n";
         ScriptDialog("LISENSSIT", [&](Hwnd d) {
           using namespace registration_ids;
           // Answers the file chooser that the search button opens, so it has to be queued before
           // the click.
           ScriptFileDialog(WorkFilePath("posti.txt"));
           Click(d, kSearchButton);
           ASSERT_TRUE(UserSelectItem(Item(d, kResultList), 0));
         });
         // A second script edits the entry on a later turn, after the selection in the first has
         // been handled.
         ScriptDialog("LISENSSIT", [&](Hwnd d) {
           using namespace registration_ids;
           Type(d, kNameEdit, "korpela   kalle   kustaa");
           Click(d, kTrim);
           Click(d, kRegister);
           Click(d, kDone);
         });
         RegistrationCommand(owner, kCmdEmailRegistration, 0, 0);
       }},
      {"row of the clipboard desk trimmed with \"&Trimmaa\" and registered",
       [this] {
         // The clipboard is filled before the desk opens, so the row is in the result list when
         // the first script selects it.
         SetClipboardText("300\tLahti Lauri\t1995\tH21\tKalevan Kisa\r\n");
         ScriptDialog("LEIKEPOYTA", [&](Hwnd d) {
           using namespace registration_ids;
           ASSERT_TRUE(UserSelectItem(Item(d, kResultList), 0));
           Type(d, kNameEdit, "lahti   lauri   l");
           Click(d, kTrim);
           Click(d, kRegister);
         });
         ScriptDialog("LEIKEPOYTA", [&](Hwnd d) { Click(d, registration_ids::kDone); });
         RegistrationCommand(owner, kCmdClipboardRegistration, 0, 0);
       }},
      {"competitors read from a spreadsheet file",
       [this] {
         const std::string path = WorkFilePath("ilmot.csv");
         std::ofstream(path, std::ios::binary) << "N21;41;Uusi Ulla;Uusi Seura\r\nD21;42;Toinen Tiina;Uusi Seura\r\n";
         TransferColumnsData& t = TransferColumns();
         // One code per column in file order: b class, a bib, c name, f club. The first line thus
         // reads as class N21, bib 41, Uusi Ulla, Uusi Seura.
         const int codes[] = {'b', 'a', 'c', 'f'};
         for (size_t k = 0; k < 4; ++k) {
           t.codes[k] = codes[k];
           t.kinds[k] = ' ';
         }
         t.delimiter = ';';
         t.addMissingClass = 1;
         // Rows are matched on the bib. Neither 41 nor 42 exists at the start, so addIfNotFound
         // makes both new competitors. These settings last until TearDown, and an entry placed
         // after this one would inherit them.
         t.key = 'a';
         t.addIfNotFound = 1;
         ScriptMessageBox("", "Tilastot", IDOK);
         ImportCsvFile(owner, path, -1);
       }},
  };
  for (const auto& op : operations) {
    ASSERT_GE(OpenCompetitionFile(start), 0);
    // Records left from the previous operation would otherwise be applied to a start that never
    // saw it.
    blocks.clear();
    ClassListView().Reset();
    ClassMaintenance().Reset();
    RelayTeams().Reset();
    RelayTeamData().Reset();
    LicenceRegistration().Reset();
    EmailRegistration().Reset();
    ClipboardColumns().Reset();
    // ExpectConvergence leaves the output off; without this line nothing would be sent from the
    // second operation on.
    EventOutputMask() = OutputSlotBit(0);
    ExpectConvergence(op.name, [&] { op.run(); });
  }
}

}  // namespace
}  // namespace tikora
