// The controls and the template of the on-line pages' settings dialog ON_LINE (its
// procedure is declared with the pages in results/online_pages.h).
#pragma once

namespace tikora::platform {
struct DialogTemplate;
}

namespace tikora {

enum : int {
  kOnlinePage1 = 1485,
  kOnlinePage2 = 1420,
  kOnlinePage3 = 1486,
  kOnlineFile = 1373,
  kOnlineFileBrowse = 1278,
  kOnlineCommand = 1374,
  kOnlineCommandBrowse = 1279,
  kOnlineHead = 1552,
  kOnlineHeadBrowse = 1553,
  kOnlineBody = 1550,
  kOnlineBodyBrowse = 1551,
  kOnlineInterval = 1197,
  kOnlineAlways = 1413,
  kOnlineActive = 1490,
  kOnlineInactive = 1491,
  kOnlineClasses = 201,
  kOnlineFollowed = 202,
  kOnlineSpin = 1267,
  kOnlineTake = 1487,
  kOnlineRemove = 1488,
  kOnlineLayout = 1131,
  kOnlineAccept = 1492,
  kOnlineDone = 223,
};

const platform::DialogTemplate* OnlineSettingsTemplate();

}  // namespace tikora
