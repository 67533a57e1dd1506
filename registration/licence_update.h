// Feeding an event back into the athletes' licence database and the tag identifier file:
// the licence holders and tags of the competitors go to change files, which are merged
// into the files by the external sort. A file is replaced only when its new contents
// are complete; the database also keeps its old contents as the backup.
#pragma once

#include <string>
#include <string_view>

#include "core/records.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdCollectLicenceHolders = 40003;
inline constexpr int kCmdUpdateLicenceDb = 40004;
inline constexpr int kCmdCollectIdentifiers = 40149;

// The change file "LISENSSI.TMP" from the competitors with a licence; the lines written,
// -1 when the file could not be written.
int CollectLicenceHolders();
// Merges the change file into "LISENSSI.DAT", the old one kept as "LISENSSI.BAK". The
// lines of the new database, or -1 (the database as it was).
int UpdateLicenceDb();
// One database line of the work record (birth year, sex, name and club are used).
std::string FormatLicenceLine(const Competitor& work, std::string_view category, std::string_view rest,
                              int32_t licence, int quote);
// "tunnisteet.TMP" from the competitors' tags, then merged; as above.
int CollectIdentifiers(platform::Hwnd window);
int MergeIdentifierFile(platform::Hwnd window);
// The licence of the first line of "tunnisteet.csv" that holds the tag as its first or
// second tag; -1 none or no file, -2 a line without ';'.
int32_t FindLicenceByTag(std::string_view tag);
// The tag file stays open between look-ups; this closes it.
void CloseTagFile();

}  // namespace tikora
