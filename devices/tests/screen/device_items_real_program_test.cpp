// What the devices leave in the running program, driven as an operator meets it: a
// garbled e-card message is refused and told without a row; an ATU-X with no filter keeps
// an earlier time on a channel as a row of its own; a card file of short lines is read at
// the open without a damage report, and confirmed punch edits keep the card's start record
// for the relay legs; binding and releasing a device more often than there are lamps
// leaves a lamp for it; the reader placement of a class of 74 split points, and F4's split
// fitting for such a class on a 1,280-pixel screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/tag_id.h"
#include "devices/emit250.h"
#include "devices/emit_file.h"
#include "devices/punch_check.h"
#include "devices/reader_points.h"
#include "devices/tests/screen/device_program.h"
#include "services/time_list.h"
#include "platform/ini.h"

namespace tikora::program {
namespace {

constexpr TimeValue Hms(int h, int m, int s, int hundredths = 0) {
  return h * 360000 + m * 6000 + s * 100 + hundredths;
}

class DeviceItemsRealProgramTest : public DeviceProgramTest {
 protected:
  DeviceItemsRealProgramTest() : DeviceProgramTest("device_items_") {}
};

// An ECB reader on COM1: a message whose tag and time are garbage is refused, shown and
// logged, and gives no row; the readable message after it gives its one row.
TEST_F(DeviceItemsRealProgramTest, AGarbledECardMessageIsToldAndMakesNoRow) {
  DevicePty ecb;
  const std::string file = MakeCompetition([] {
    const int cls = CreateClass(0, "H21", 0);
    const int runner = AddCompetitor(cls, 2, "Berg Bertta", false);
    SetStartTime(runner, Hms(10, 0, 0), false, false);
    PackTagId(CompetitorAt(runner).tag2.data(), "A1B2C3", 8);
  });
  WriteSettings(ecb.path, kDeviceEcb, [](const std::string& ini) {
    platform::ProfileWriteString("ecbcode", "Maalilukija_0", "12;KY", ini);
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  ASSERT_TRUE(WaitForLineOpened(ecb)) << "the reader's line was not opened";
  ecb.Send("\x02" "C12;Nzz;Exx:yy" "\x03");
  ASSERT_TRUE(program_.WaitUntil([&] {
    return Log().find("Virheellinen viesti lukijalta hyl\xe4tty: C12;Nzz;Exx:yy") != std::string::npos;
  })) << Log();
  Shoot(main, "garbled_ecard_told");

  ecb.Send("\x02" "C12;NA1B2C3;E10:31:00.000" "\x03");
  const std::vector<const TimeEntry*> rows = Rows(main, [](const auto& r) { return !r.empty(); });
  ASSERT_EQ(rows.size(), 1u) << "the readable message's row and no other";
  EXPECT_EQ(rows[0]->competitor, 0) << "the carrier of the tag";
  Shoot(main, "readable_ecard_row");
}

// An ATU-X with Filter 0: a trigger on channel 3 earlier than the one before it is a
// time of its own, not a repeat to drop.
TEST_F(DeviceItemsRealProgramTest, AnAtuXWithoutAFilterKeepsAnEarlierTimeOnItsChannel) {
  DevicePty atux;
  const std::string file = MakeCompetition([] { AddCompetitor(CreateClass(0, "H21", 0), 1, "Aalto Aino", false); });
  WriteSettings(atux.path, kDeviceAtuX, [](const std::string& ini) {
    platform::ProfileWriteString("COM1", "Filter", "0", ini);
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  ASSERT_TRUE(WaitForLineOpened(atux)) << "the ATU-X's line was not opened";
  for (const char* trigger : {"TRIGGER\x02" "12:34:56.78;3", "TRIGGER\x02" "12:34:50.00;3"})
    atux.Send(std::string("\x01") + trigger + "\x04");
  const std::vector<const TimeEntry*> rows = Rows(main, [](const auto& r) { return r.size() >= 2; });
  std::vector<TimeValue> times;
  for (const TimeEntry* row : rows) times.push_back(row->time);
  std::sort(times.begin(), times.end());
  EXPECT_EQ(times, (std::vector<TimeValue>{Hms(12, 34, 50), Hms(12, 34, 56, 78)}));
  Shoot(main, "atux_both_times");
}

// A card file written with a card of only its start record and one of a single short
// punch is read at the open without a damage report. In "&Leimojen tarkistus" a punch of
// the relay team's card is changed and the change confirmed; "&Osuusajoiksi" then times
// leg 1 from the team's start, as the card's kept start record says.
TEST_F(DeviceItemsRealProgramTest, ShortCardLinesOpenAndConfirmedEditsTimeTheRelayLegs) {
  constexpr int32_t kStart = Hms(10, 0, 0);
  const std::string file = MakeCompetition([&] {
    const int relay = CreateClass(0, "VIESTI", 0);
    ClassAt(relay).legs = 2;
    const int team = AddCompetitor(relay, 20, "Joukkue", false);
    for (int leg = 1; leg <= 2; ++leg) AddCompetitor(relay, 20, "Osuus " + std::to_string(leg), false);
    for (int k = 0; k <= 2; ++k) {
      CompetitorAt(team + k).teamWord = static_cast<uint16_t>(7 << 3);
      CompetitorAt(team + k).leg = static_cast<uint8_t>(k);
    }
    CompetitorAt(team).startTime = kStart;
    PackCardNumber(777, CompetitorAt(team).tag.data());
    GetEmitCard(7);  // its start record only
    EmitCard* twelve = GetEmitCard(12);
    twelve->code[0] = 31;
    twelve->time[0] = 5;
    // The unit's start record at 0 s, the two changes, a stray punch.
    EmitCard* card = GetEmitCard(777);
    const int punches[][2] = {{0, 0}, {31, 1000}, {32, 2100}, {33, 2150}};
    for (int i = 0; i < 4; ++i) {
      card->code[i] = static_cast<uint8_t>(punches[i][0]);
      card->time[i] = static_cast<uint16_t>(punches[i][1]);
    }
  });
  const std::string cards = RealProgram::ReadFile(home_.path() / "kisa.EMT");
  ASSERT_NE(cards.find("E;7; 0;0\r\n"), std::string::npos) << cards;
  ASSERT_NE(cards.find("E;12; 31;5\r\n"), std::string::npos) << cards;
  WriteSettings("/nonexistent/tty", 0);
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  EXPECT_FALSE(program_.FindWindow(kDamagedFileCaption)) << program_.TitleList();
  EXPECT_EQ(Log().find("kisa.EMT"), std::string::npos) << "no line of the card file refused:\n" << Log();

  XWindow dialog = OpenByMenu(main, 40033, "EMITPURKU");
  ASSERT_TRUE(dialog) << program_.TitleList();
  Shoot(dialog, "punch_check_opened");
  ASSERT_TRUE(program_.FillControl(dialog, "EMITPURKU", kPunchBib, "20"));
  ASSERT_TRUE(program_.ClickControl(dialog, "EMITPURKU", kPunchFindBib));
  Shoot(dialog, "relay_card_found");
  // The third punch listed (the stray one) is changed and the change confirmed.
  ASSERT_TRUE(program_.FillControl(dialog, "EMITPURKU", kPunchOrdinal, "3"));
  ASSERT_TRUE(program_.FillControl(dialog, "EMITPURKU", kPunchEdit, "00:35:50  [34]"));
  // "&Muuta" is enabled by the typed text once the dialog has taken it, and the change
  // enables "&Vahvista muutokset": each click is given until the dialog shows it was
  // taken (its picture changes; a click on a button not yet enabled changes nothing).
  const auto clickUntilShown = [&](int id) {
    program_.WaitUntilPainted(dialog);
    const Image before = program_.ShotOf(dialog);
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (!program_.ClickControl(dialog, "EMITPURKU", id)) return false;
      if (program_.WaitUntil([&] { return program_.ShotOf(dialog).rgb != before.rgb; }, 300)) {
        program_.WaitUntilPainted(dialog);
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(clickUntilShown(kPunchChange)) << "the punch change was not taken";
  ASSERT_TRUE(clickUntilShown(kPunchConfirm)) << "the confirmation was not taken";
  Shoot(dialog, "punch_edit_confirmed");
  ASSERT_TRUE(program_.ClickControl(dialog, "EMITPURKU", kPunchRelayLegs));
  Shoot(dialog, "relay_legs_marked");
  ASSERT_TRUE(program_.ClickControl(dialog, "EMITPURKU", kPunchDone));
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("EMITPURKU"))) << program_.TitleList();

  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  int legs[3] = {-1, -1, -1};
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).bib == 20 && CompetitorAt(i).leg <= 2) legs[CompetitorAt(i).leg] = i;
  for (int leg : legs) ASSERT_GE(leg, 0);
  EXPECT_EQ(CompetitorAt(legs[1]).startTime, kStart) << "leg 1 starts with the team";
  EXPECT_EQ(CompetitorAt(legs[1]).finishTime, kStart + 100000);
  EXPECT_EQ(CompetitorAt(legs[2]).startTime, kStart + 100000);
  EXPECT_EQ(CompetitorAt(legs[2]).finishTime, kStart + 210000);
  EXPECT_EQ(CompetitorAt(legs[0]).finishTime, kStart + 210000);
  EXPECT_EQ(CompetitorAt(legs[0]).totalTime, 210000);
  // The save wrote the cards as they stand, every line of them readable again.
  EmitCards().Reset();
  int refused = -1;
  EXPECT_EQ(ReadEmitFile((home_.path() / "valitalletus.tmp").string(), &refused), 3);
  EXPECT_EQ(refused, 0);
  EXPECT_NE(FindEmitCard(7), nullptr);
  EXPECT_NE(FindEmitCard(12), nullptr);
  const EmitCard* card = FindEmitCard(777);
  ASSERT_NE(card, nullptr) << "the card saved with the interim save";
  EXPECT_EQ(card->code[0], 0) << "its start record kept";
  EXPECT_EQ(card->time[0], 0);
  EXPECT_EQ(card->code[3], 34) << "the confirmed change";
  EXPECT_EQ(card->time[3], 2150);
  EmitCards().Reset();
  Shoot(main, "relay_legs_timed");
}

// A Timy bound at start-up is released and bound again in "&Ulkoiset laitteet" more
// often than the toolbar has lamps; its lamp still lights green when a time comes.
TEST_F(DeviceItemsRealProgramTest, BindingAndReleasingManyTimesLeavesTheDeviceALamp) {
  DevicePty timy;
  const std::string file = MakeCompetition([] { AddCompetitor(CreateClass(0, "H21", 0), 1, "Aalto Aino", false); });
  WriteSettings(timy.path, kDeviceTimy);
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow dialog = OpenByMenu(main, 1043, "SARJA_PORTTI");
  ASSERT_TRUE(dialog) << program_.TitleList();
  const std::string confirm = "Hyv\xc3\xa4ksytk\xc3\xb6";
  // Each step waits for what the program shows of the one before: a click that came
  // while the program was still busy with the last one would land on a button not yet
  // offered (a slowed program, a sanitizer's build) and leave the Timy unbound.
  int released = 0;
  for (int round = 0; round < 17; ++round) {
    SCOPED_TRACE(round);
    if (round == 0) {
      ASSERT_TRUE(WaitForButton(dialog, kReleaseDevice, true)) << "the Timy bound at start-up";
    }
    ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kPortList));
    ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kReleaseDevice));
    // The release of a running device asks first.
    ASSERT_TRUE(program_.AnswerBox(confirm, XK_Return)) << program_.TitleList();
    ++released;
    ASSERT_TRUE(WaitForButton(dialog, kReleaseDevice, false)) << "released";
    // The device list is picked from once the dialog shows its new state whole: a pick
    // from a list whose emptied choice was not yet drawn was lost.
    program_.WaitUntilPainted(dialog);
    if (round == 0) Shoot(dialog, "timy_released");
    // A pick in the device list that the pointer missed is made again.
    bool offered = false;
    for (int pick = 0; pick < 3 && !offered; ++pick) {
      ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kPortList));
      ChooseDevice(dialog, kDeviceTimy);
      offered = WaitForButton(dialog, kBindDevice, true, 250);
    }
    ASSERT_TRUE(offered) << "the Timy picked is offered for binding";
    ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kBindDevice));
    ASSERT_TRUE(WaitForButton(dialog, kReleaseDevice, true)) << "the Timy bound again";
  }
  ASSERT_EQ(released, 17) << "more binds and releases than there are lamps";
  // The Timy bound last lights its lamp with a time once the dialog is closed; a last
  // pick the pointer missed is made again.
  int green = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) {
      dialog = OpenByMenu(main, 1043, "SARJA_PORTTI");
      ASSERT_TRUE(dialog) << program_.TitleList();
      ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kPortList));
      ChooseDevice(dialog, kDeviceTimy);
      program_.WaitUntilPainted(dialog);
      ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kBindDevice));
    }
    Shoot(dialog, "timy_bound_the_last_time");
    ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", platform::IDOK));
    ASSERT_TRUE(program_.WaitForWindowGone(Caption("SARJA_PORTTI"))) << program_.TitleList();
    // A time lights the lamp green, and a second or so of a silent line turns it yellow:
    // each look follows a new time and is taken as it comes, not once the window has
    // stopped changing (under a sanitizer that wait outlasts the green).
    for (int look = 0; look < 10 && green <= 20; ++look) {
      char line[40];
      std::snprintf(line, sizeof line, " %04d C1  12:%02d:%02d.7890 00\r", 12 + look, 34 + attempt, 10 + look);
      timy.Send(line);
      program_.WaitUntil([&] { return (green = LitPixels(main, 0, 255, 0)) > 20; }, 10);
    }
    if (green > 20) break;
  }
  Shoot(main, "lamp_after_many_binds");
  EXPECT_GT(green, 20) << "the Timy's lamp shows its time";
}

// A class of 74 split points: the placement dialog shows the readers of the last points
// too, and limits reckoned from the finish row are stored for the last point.
TEST_F(DeviceItemsRealProgramTest, ThePlacementOfAClassOfSeventyFourPoints) {
  int many = 0;
  const std::string file = MakeCompetition([&] {
    many = CreateClass(0, "H35", 0);
    ClassAt(many).distance = 80.0f;
    AddCompetitor(many, 1, "Aalto Aino", false);
    for (int i = 0; i < 74; ++i) SetClassPointNode(many, 1.0f + i, 0, 'V', i < 71 ? 'K' : 'L', i < 71 ? 12 : 20);
  });
  WriteSettings("/nonexistent/tty", 0, [](const std::string& ini) {
    platform::ProfileWriteString("ecbcode", "Maalilukija_0", "3;FY", ini);
    platform::ProfileWriteString("ecbcode", "Lukija_1", "12;KY", ini);
    platform::ProfileWriteString("ecbcode", "Lukija_2", "20;LY", ini);
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow dialog = OpenByMenu(main, 40261, "LUKIJASIJOITTELU");
  ASSERT_TRUE(dialog) << program_.TitleList();
  Shoot(dialog, "placement_of_74_points");
  ASSERT_TRUE(program_.FillControl(dialog, "LUKIJASIJOITTELU", kPointLowerBase + 74, "8000"));
  ASSERT_TRUE(program_.FillControl(dialog, "LUKIJASIJOITTELU", kPointUpperBase + 74, "16000"));
  ASSERT_TRUE(program_.ClickControl(dialog, "LUKIJASIJOITTELU", kPlacementCompute));
  Shoot(dialog, "placement_limits_reckoned");
  ASSERT_TRUE(program_.ClickControl(dialog, "LUKIJASIJOITTELU", kPlacementAccept));
  Shoot(dialog, "placement_limits_accepted");
  ASSERT_TRUE(program_.ClickControl(dialog, "LUKIJASIJOITTELU", kPlacementDone));
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("LUKIJASIJOITTELU"))) << program_.TitleList();

  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  EXPECT_EQ(GetClassPointValue(1, 74.0f, 'A'), 740000) << "the last point's lower limit";
  EXPECT_EQ(GetClassPointValue(1, 74.0f, 'V'), 1480000);
  EXPECT_EQ(GetClassPointValue(1, 1.0f, 'A'), 10000);
}

// F4 on a time of a competitor whose class has 74 split points: "Väliajan sovitus" is all
// on the 1,280-pixel screen, and the operator reaches the 74th point, in its third column,
// and "Peruuta".
TEST_F(DeviceItemsRealProgramTest, TheFittingOfSeventyFourPointsFitsTheScreen) {
  const std::string file = MakeCompetition([] {
    const int many = CreateClass(0, "H35", 0);
    ClassAt(many).distance = 80.0f;
    AddCompetitor(many, 1, "Aalto Aino", false);
    for (int i = 0; i < 74; ++i) SetClassPointNode(many, 1.0f + i, 0, 'V', 'V', 12);
  });
  WriteSettings();
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  const std::string caption = Caption("VAIKASOVITUS");
  // A time (F10) given to bib 1 (typed), then fitted as a split (F4): once with "Peruuta",
  // once at the 74th point.
  bool timed = false;
  for (int attempt = 0; attempt < 10 && !timed; ++attempt) {
    program_.Focus(main);
    program_.Key(XK_F10);
    ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
    for (const TimeEntry* row = Times().head; row; row = row->next) timed = timed || row->InUse();
  }
  ASSERT_TRUE(timed) << "F10 gave no time";
  program_.Focus(main);
  program_.Type("1");
  XWindow numero = program_.WaitForWindow("Numerosy", 250);
  ASSERT_TRUE(numero) << program_.TitleList();
  program_.Focus(numero);
  program_.Key(XK_Return);
  ASSERT_TRUE(program_.WaitForWindowGone("Numerosy")) << program_.TitleList();
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Peruuta" : "the 74th point");
    program_.Focus(main);
    program_.Key(XK_Home);
    program_.Key(XK_F4);
    XWindow dialog = program_.WaitForWindow(caption, 500);
    ASSERT_TRUE(dialog) << program_.TitleList();
    program_.WaitUntilPainted(dialog);
    Shoot(dialog, "fitting_of_74_points");
    EXPECT_GE(dialog.x, 0);
    EXPECT_LE(dialog.x + dialog.width, 1280) << "the dialog is " << dialog.width << " px wide at " << dialog.x;
    EXPECT_LE(dialog.y + dialog.height, 1024);
    ASSERT_TRUE(program_.ClickControl(dialog, "VAIKASOVITUS", cancel ? kPlacementDone : kPointReaderBase + 73));
    ASSERT_TRUE(program_.WaitForWindowGone(caption)) << program_.TitleList();
    if (cancel) {
      EXPECT_TRUE(program_.AnswerBox("Virhe")) << "no split point chosen: told";
    }
  }
  uint32_t at = 0;
  ASSERT_TRUE(ReadBackUntil(main, [&] {
    return Event().CompetitorCount() > 0 && GetCompetitorPointValue(CompetitorAt(0), 74.0f, 'V', &at) == 0;
  })) << "the 74th point took no split";
  EXPECT_GT(at, 0u);
}

}  // namespace
}  // namespace tikora::program
