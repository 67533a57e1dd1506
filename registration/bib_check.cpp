#include "registration/bib_check.h"

#include <cstdio>
#include <string>

#include "core/event_data.h"
#include "services/class_selection.h"
#include "platform/window/message_box.h"

namespace tikora {

int BibHolderInOtherClass(int index) {
  const EventData& e = Event();
  if (index < 0 || index >= e.CompetitorCount()) return -1;
  const Competitor& c = CompetitorAt(index);
  if (c.bib <= 0) return -1;
  const int team = TeamNumber(c);
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const Competitor& other = CompetitorAt(i);
    if (i == index || other.bib != c.bib || other.classIndex == c.classIndex || other.classIndex < 1) continue;
    if (team != 0 && TeamNumber(other) == team) continue;
    return i;
  }
  return -1;
}

bool WarnOfBibInOtherClass(platform::Hwnd owner, int index) {
  const int holder = BibHolderInOtherClass(index);
  if (holder < 0) return false;
  const Competitor& other = CompetitorAt(holder);
  char text[160];
  snprintf(text, sizeof text, "Numero %d on jo sarjassa %s: %s", other.bib,
           TrimmedField(ClassAt(other.classIndex).code.data(), 6).c_str(),
           TrimmedField(other.name.data(), 32).c_str());
  platform::MessageBox(owner, text, "Sama numero toisessa sarjassa", platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return true;
}

}  // namespace tikora
