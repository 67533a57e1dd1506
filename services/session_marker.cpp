/*
 * Keeps two ini values under [Oletus]: the session marker, which is absent, "auki" or a prefix
 * followed by a file name, and the file the last interim save came from. Every call goes to the
 * ini file and nothing is held in memory.
 */
#include "services/session_marker.h"

#include "platform/ini.h"
#include "services/settings.h"

namespace tikora {

using namespace platform;

namespace {
constexpr const char* kSessionKey = "Kesken";
constexpr const char* kOpen = "auki";
// Followed by the competition's own file.
constexpr std::string_view kInterim = "valitalletus|";
constexpr const char* kInterimOwnKey = "Valitalletus";
}  // namespace

void MarkSessionOpen() { ProfileWriteString("Oletus", kSessionKey, kOpen, IniPath()); }

// Writing nullopt removes the key, which is how the other functions tell a closed session.
void MarkSessionClosed() { ProfileWriteString("Oletus", kSessionKey, std::nullopt, IniPath()); }

void MarkInterimSaveUnsaved(const std::string& ownFile) {
  ProfileWriteString("Oletus", kSessionKey, std::string(kInterim) + ownFile, IniPath());
}

void MarkCompetitionSaved() {
  // Only a session still running: a saved file must not bring the marker back.
  if (ProfileGetString("Oletus", kSessionKey, "", IniPath()).empty()) return;
  MarkSessionOpen();
}

std::optional<std::string> SessionMarker() {
  // The default "\x01" stands for a missing key, so a key that is present but empty is still
  // returned as a value.
  const std::string value = ProfileGetString("Oletus", kSessionKey, "\x01", IniPath());
  if (value == "\x01") return std::nullopt;
  return value;
}

void RestoreSessionMarker(const std::optional<std::string>& marker) {
  ProfileWriteString("Oletus", kSessionKey, marker, IniPath());
}

std::optional<std::string> UnsavedInterimSave() {
  const std::string value = ProfileGetString("Oletus", kSessionKey, "", IniPath());
  // The prefix must be at the very start; what follows it is the file name, possibly empty.
  if (value.rfind(kInterim, 0) != 0) return std::nullopt;
  return value.substr(kInterim.size());
}

void MarkInterimSaveOf(const std::string& ownFile) {
  ProfileWriteString("Oletus", kInterimOwnKey, ownFile, IniPath());
}

void InterimSaveOwnerRenamed(const std::string& oldFile, const std::string& newFile) {
  // An empty old name is refused, as it would equal the "" read for a missing key.
  if (!oldFile.empty() && ProfileGetString("Oletus", kInterimOwnKey, "", IniPath()) == oldFile)
    MarkInterimSaveOf(newFile);
}

std::optional<std::string> InterimSaveOwnFile() {
  const std::string own = ProfileGetString("Oletus", kInterimOwnKey, "\x01", IniPath());
  if (own != "\x01") return own;
  return UnsavedInterimSave();
}

}  // namespace tikora
