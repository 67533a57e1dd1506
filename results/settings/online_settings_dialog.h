// The controls of ON_LINE, the settings of the on-line pages. Its procedure and opener
// are declared with the pages (results/online_pages.h).
#pragma once

#include "platform/window/dialog.h"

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
  kOnlineClasses = 201,   // the competition's classes
  kOnlineFollowed = 202,  // the page's classes in order
  kOnlineMoveSpin = 1267,
  kOnlineTake = 1487,
  kOnlineRemove = 1488,
  kOnlineLayout = 1131,   // "&Listauksen muodon määritys": the layout "Online_HTML"
  kOnlineAccept = 1492,
  kOnlineDone = 223,
};

const platform::DialogTemplate* OnlineSettingsTemplate();  // ON_LINE

}  // namespace tikora
