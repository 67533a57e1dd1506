// The competition file ".dat": a version tag, the competition header, the classes and
// the competitors, with its companion files (".VAJ", ".klo", ".ESR", ".EMT") read and
// written in that order. Seven versions are read; the current one is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/operator_message.h"
#include "core/records.h"

namespace tikora {

inline constexpr const char* kCompetitionFileTag = "Tikora 7.1.0";
inline constexpr int kVersionTagSize = 12;

// Version codes of the tags.
enum : int {
  kVersionCurrent = 0,   // "Tikora 7.1.0"
  kVersion1998 = 1,      // "KL02.01.1998"
  kVersion2000 = 2,      // "KL10.10.2000"
  kVersion600 = 6,       // "Tikora 6.0.0"
  kVersion700 = 7,       // "Tikora 7.0.0"
  kVersion500 = 500,     // "Tikora 5.0.0"
  kVersion540 = 540,     // "Tikora 5.4.0"
  kVersionUnknown = -1,
};

// A companion file of the competition: same folder and base name, another extension
// (".klo"), as a path of this machine.
std::string CompanionFilePath(std::string_view competitionPath, std::string_view extension);

// Reads 12 bytes at the file's position; -1 for no known tag or a shorter file.
int DetectCompetitionFileVersion(FILE* file);

// Record sizes of a version, 0 for an unknown one.
int CompetitorRecordSize(int version);
int ClassRecordSize(int version);

// The header and classes of a version into the class table: 0 done, 1 too many classes
// for the table (nothing stored), 2 a short record, 3 a class out of its place. With
// `classCount` given, only probes: the class count goes there and the header's
// competitor count is returned.
int ReadClassesOfVersion(int version, FILE* file, int* classCount = nullptr);
// One competitor record of a version into an initialised record; -1 on a short read.
int ReadCompetitorOfVersion(int version, Competitor& record, FILE* file);
// The same from the record's bytes (CompetitorRecordSize of them) already read; the
// version is a known one.
void DecodeCompetitorOfVersion(int version, const uint8_t* block, Competitor& record);

// The version and, for the versions with the current class record, the header's
// competitor count; 0 otherwise.
int ProbeCompetitionFile(std::string_view path, int* version);
// Cuts the entry at "; (" first. The competition name, terminated, into `name` (36
// bytes); its length, or 0.
int ReadCompetitionName(char* entry, char* name);

// Opening: the number of competitors kept, or -1 (not opened, unknown tag or too many
// classes), -2 (short class record), -3 (class out of place), -4 (too many
// competitors). "Väärä muoto" and system errors go to `notice`. A file holding more
// competitors than the table is offered to `raiseCapacity`; Yes grows the table.
// A damaged file (its header's count against its length, each record's class and
// texts, the companions' refused lines) opens with what is sound: the operator is told
// what was read and what was lost, and each damaged file is copied beside itself.
int OpenCompetitionFile(std::string_view path, const OperatorNotice& notice = {},
                        const OperatorQuestion& raiseCapacity = {});

// Saving: the number of competitors in the table, or -1 with the old file left as it
// was and `ChangeCounter` kept. A companion file that fails is told to `notice` too.
// The first save over a file that opened damaged asks `overwriteDamaged` first where it
// would write over what is kept nowhere else: the damaged competition file, or a damaged
// file that could not be copied aside. No saves nothing (-1). Where only companion lines
// were refused and the files were copied aside, it does not ask. The question follows
// the damaged file: a sound open of that file ends it; a sound open of another file, a
// new competition or a save under another name leave it for a save over that file.
int SaveCompetitionFile(std::string_view path, const OperatorNotice& notice = {},
                        const OperatorQuestion& overwriteDamaged = {});

// Empties the competitor table before another competition: no time row stays linked,
// no split-point list or auxiliary membership stays, the main window's title becomes
// the working folder. When the competition has classes and `keepClasses` is given, it
// is asked whether they stay; Yes keeps them (checked again) and returns their count.
// Otherwise the class table is emptied too and 0 is returned.
int ClearCompetition(const OperatorQuestion& keepClasses = {});
inline constexpr const char* kKeepClassesText = "Jätetäänkö sarjatiedot ennalleen";
inline constexpr const char* kKeepClassesCaption = "Kilpailijat on poistettu";

// Copies the ".txt" companion of `oldPath` over that of `newPath` when they differ.
void CopyCommentFile(std::string_view oldPath, std::string_view newPath);
// The same for a copy that stands for the competition (an interim or emergency save): a
// competition without comments (or without a file) leaves none beside the copy, not
// those of an earlier copy.
void CarryCommentFile(std::string_view oldPath, std::string_view newPath);

inline constexpr const char* kWrongFormatCaption = "V\xc3\xa4\xc3\xa4r\xc3\xa4 muoto";
inline constexpr const char* kSaveFailedCaption = "Talletus ei onnistu";
inline constexpr const char* kDamagedFileCaption = "Vioittunut tiedosto";
inline constexpr const char* kTooManyCaption = "Liian monta kilpailijaa";

}  // namespace tikora
