// A competition file of any version with its companion files (split points, time list,
// auxiliary classes, e-cards), opened as the file command opens it. A damaged file must
// be refused or read as far as it is sound: never a crash, never memory out of bounds.
#include "core/competition_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tikora;
  fuzz::WorkDir();
  fuzz::EmptyWorkDir();
  fuzz::FreshState();
  static const char* const kExtensions[] = {".dat", ".VAJ", ".klo", ".ESR", ".EMT"};
  auto pieces = fuzz::Pieces(data, size, 5);
  for (size_t i = 0; i < pieces.size(); ++i)
    fuzz::WriteFile(fuzz::WorkDir() / (std::string("kisa") + kExtensions[i]), pieces[i]);
  const std::string path = (fuzz::WorkDir() / "kisa.dat").string();
  int version = 0;
  ProbeCompetitionFile(path, &version);
  OpenCompetitionFile(path, [](const OperatorMessage&) {});
  // What was read must also save: a record that opened but cannot be written is a fault too.
  SaveCompetitionFile((fuzz::WorkDir() / "uusi.dat").string(), [](const OperatorMessage&) {});
  return 0;
}
