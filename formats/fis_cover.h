// The FIS cover dialog (FIS_KANSI): the race, jury, course and weather information of a
// FIS race kept in the comments file, and from it the FIS outputs of the ticked classes:
// an HTML result page with a cover table, HTML result pages per class, the FIS results
// XML of the race and the FIS sprint XML per class.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/window/dialog.h"

namespace tikora {

struct FisHtmlOptions {
  bool finnish = false;        // "Suomeksi"
  bool fisCodedOnly = true;    // "Drop no FIS-code"
  bool dropNoResult = false;   // "Drop no result"
};

// The page into `path`: with a class set (MSB first) each class's rows after its class
// row; without, the rows of `order` after the date and cover tables. Returns the result
// rows written, 0 when the file could not be made.
int WriteFisHtmlFile(std::string_view path, std::span<const uint16_t> order, std::string_view heading,
                     const uint8_t* classSet, std::string_view infoFile, const FisHtmlOptions& options);
// The same after asking for the file in "WWWKansio"; 0 when none was chosen.
int WriteFisHtml(platform::Hwnd owner, std::span<const uint16_t> order, std::string_view heading,
                 const uint8_t* classSet, std::string_view infoFile, const FisHtmlOptions& options);

// The rows of one list by the "FISHTML_rivi" layout; returns the rows written.
int WriteFisHtmlResultRow(int output, std::span<const uint16_t> order, const uint8_t* codes, int columns,
                          bool fisCodedOnly, bool dropNoResult);

// The XML file name offered: the transfer folder, the place with its last '/' as '_',
// '_', the codex and ".xml" ("*.xml" without a codex).
std::string FisXmlFileName(std::string_view infoFile, platform::Hwnd owner);

// Enter in a jury field moves the focus to the next one (TD, assistant TD, national
// assistant TD, chief, secretary), after the last to "&Exit". False when the focus is in
// none of them.
bool AdvanceCoverFieldFocus(platform::Hwnd dialog);

const platform::DialogTemplate& FisCoverTemplate();  // FIS_KANSI
int ShowFisCover(platform::Hwnd owner);

enum FisCoverIds : int {
  kCoverDay = 1701,
  kCoverMonth = 1702,
  kCoverYear = 1703,
  kCoverSeason = 1704,
  kCoverCodex = 1705,
  kCoverNation = 1706,
  kCoverCategory = 1707,
  kCoverDiscipline = 1708,
  kCoverPlace = 1709,
  kCoverFisList = 1710,
  kCoverFValue = 1711,
  kCoverCalcPenalty = 1712,
  kCoverAppPenalty = 1713,
  kCoverJury = 1720,  // TD 1720-1723, ASSTD 1724-1727, NATTD 1728-1731, CHIEF 1732-1734, SECR 1735-1737
  kCoverTrackName = 1740,
  kCoverHd = 1741,
  kCoverMc = 1742,
  kCoverTc = 1743,
  kCoverLapLength = 1744,
  kCoverLaps = 1745,
  kCoverWeather = 1750,
  kCoverSnow = 1751,
  kCoverAirTemp = 1752,
  kCoverSnowTemp = 1753,
  kCoverClassName = 1760,
  kCoverFinnish = 1761,
  kCoverDropNoFis = 1762,
  kCoverDropNoResult = 1763,
  kCoverStatus = 1764,
  kCoverSave = 1770,
  kCoverPrintCover = 1771,
  kCoverPrintClasses = 1772,
  kCoverWriteXml = 1773,
  kCoverSprintXml = 1774,
  kCoverExit = 1775,
};

}  // namespace tikora
