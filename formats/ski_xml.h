// The ski federation's results XML (dialog DOR_KANSI): a competition header with its age
// classifications, then per ticked class the competitors' results with their national
// athlete identifiers, optionally bibs, ranking and FIS points and relay compositions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/dialog.h"

namespace tikora {

struct SportEntry {
  int code;
  const char* name;
};
// Fills the combo and selects `code` (the first row when none has it); the rows.
int FillSportCombo(platform::Hwnd combo, int code);

// The age classifications of "Hiihtoluokat" as check boxes from the template box
// `firstId` on, `perColumn` to a column; at most 20. Returns the boxes made, -1 when the
// section is empty or a box cannot be made.
int FillSkiClassCheckboxes(platform::Hwnd dialog, int firstId, int perColumn);
// The classification keys behind the boxes, in box order.
const std::vector<std::string>& SkiClassNames();
void FreeSkiClassNames();

enum SkiOptional : unsigned { kSkiBib = 1, kSkiRankingPoints = 2, kSkiFisPoints = 4 };

struct SkiXmlRequest {
  std::vector<uint8_t> classSet;           // MSB first
  std::vector<std::string> classifications; // ticked age classification keys
  int sport = 51;
  bool identifierRequired = false;
  bool onlyResults = false;
  unsigned optional = 0;
  bool relayCompositions = false;
};

// Writes the file; the athlete elements written, -1 when the file cannot be made.
int WriteSkiFederationXml(platform::Hwnd owner, const SkiXmlRequest& request, std::string_view path,
                          std::string_view infoFile);
// One athlete element with the status text ("OK" for a result), in UTF-8.
std::string WriteSkiXmlAthlete(int competitor, const char* status, unsigned optional);

const platform::DialogTemplate& SkiXmlTemplate();  // DOR_KANSI
int ShowSkiXml(platform::Hwnd owner);

enum SkiXmlIds : int {
  kSkiSeason = 1801,
  kSkiCode = 1802,
  kSkiName = 1803,
  kSkiPlace = 1804,
  kSkiDay = 1805,
  kSkiMonth = 1806,
  kSkiYear = 1807,
  kSkiSport = 1808,
  kSkiBibBox = 1810,
  kSkiRankingBox = 1811,
  kSkiFisBox = 1812,
  kSkiRelayBox = 1813,
  kSkiDropNoId = 1814,
  kSkiOnlyResults = 1815,
  kSkiSave = 1820,
  kSkiMake = 1821,
  kSkiAllClasses = 1822,
  kSkiExit = 1823,
  kSkiStatus = 1824,
  kSkiClassBoxes = 1900,
};

}  // namespace tikora
