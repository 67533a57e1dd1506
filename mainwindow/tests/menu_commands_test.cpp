// Menu commands of the main window: the dialogs of other subsystems reach their entry
// points, the own dialogs open, and the handlers that act on the data directly.
#include "mainwindow/about_box.h"
#include "mainwindow/main_window.h"
#include "mainwindow/tests/fixture_competition.h"
#include "mainwindow/windows_version.h"

namespace tikora {
namespace {

using namespace platform;

class MenuCommandsTest : public CompetitionWindowTest {};

TEST_F(MenuCommandsTest, DialogsOfOtherSubsystemsReachTheirEntryPoints) {
  std::vector<std::pair<std::string, int>> seen;
  auto recorder = [&seen](const char* owner) {
    return [&seen, owner](Hwnd, int id, WParam, LParam) -> LResult {
      seen.emplace_back(owner, id);
      return 0;
    };
  };
  CommandRoutesData& r = CommandRoutes();
  r.registration = recorder("registration");
  r.starts = recorder("starts");
  r.results = recorder("results");
  r.devices = recorder("devices");
  r.disciplines = recorder("disciplines");
  r.formats = recorder("formats");
  r.network = recorder("network");
  const std::vector<std::pair<std::string, int>> expected = {
      {"registration", 1035}, {"starts", 1093},      {"results", 1073}, {"devices", 1043},
      {"disciplines", 40049}, {"formats", 40132},    {"network", 40078}, {"registration", 1050}};
  for (const auto& e : expected) Command(e.second);
  EXPECT_EQ(seen, expected);
}

TEST_F(MenuCommandsTest, AboutBoxShowsTheVersionMemoryAndSystem) {
  EXPECT_GE(GetWindowsVersionCode(), 6);
  ScriptDialog("AboutBox", [](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kAboutFirstKey + 4), "7.1.0");         // ProductVersion
    EXPECT_EQ(GetDlgItemText(d, kAboutFirstKey + 3), "PrivateBuild");  // no such text: the key stays
    EXPECT_NE(GetDlgItemText(d, kAboutMemory).find(" muistista k\xe4yt\xf6ss\xe4, vapaana "), std::string::npos);
    EXPECT_FALSE(GetDlgItemText(d, kAboutSystem).empty());
    UserClick(GetDlgItem(d, IDOK));
  });
  Command(CmdAbout);
}

TEST_F(MenuCommandsTest, CharsetConversionThereAndBackKeepsTheNames) {
  const std::string before(CompetitorAt(4).name.data(), 32);
  Command(1096);
  EXPECT_NE(std::string(CompetitorAt(4).name.data(), 32), before);
  Command(1098);
  EXPECT_EQ(std::string(CompetitorAt(4).name.data(), 32), before);
}

}  // namespace
}  // namespace tikora
