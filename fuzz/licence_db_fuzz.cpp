// The licence database LISENSSI.DAT and the club file SEUNIMET.TXT as a registration
// dialog searches them: by licence number, club and name, over a damaged file.
#include "fuzz/fuzz_support.h"
#include "registration/licence_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tikora;
  fuzz::WorkDir();
  fuzz::FreshState();
  CloseLicenceDb();
  LicenceDb().Reset();
  auto pieces = fuzz::Pieces(data, size, 2);
  fuzz::WriteFile(LicenceDbPath(), pieces[0]);
  fuzz::WriteFile(ClubFilePath(), pieces.size() > 1 ? pieces[1] : std::string_view());
  LicenceRecord record;
  FindLicenceRecord(12345, &record);
  FindLicenceRecord(1, &record);
  long position = 0;
  for (int i = 0; i < 64 && position >= 0; ++i) position = FindLicenceRecordByClub("", &record, position);
  position = 0;
  for (int i = 0; i < 64 && position >= 0; ++i)
    position = FindLicenceRecordByName("*a", &record, position, 2200, true);
  position = 0;
  for (int i = 0; i < 64 && position >= 0; ++i)
    position = FindLicenceRecordByName("Virtanen", &record, position, 2200, false);
  std::string line;
  FindClubName(1, &line);
  FindClubName(999, &line);
  CloseLicenceDb();
  return 0;
}
