// The marker of an unfinished session in Tikora.ini.
#pragma once

#include <optional>
#include <string>

namespace tikora {

// Whether the last session ended cleanly, kept in Tikora.ini ([Oletus] "Kesken") so that
// even a kill, which writes nothing, leaves it behind: set at start, cleared by the
// operator's close. An interim save holding changes the competition file lacks is
// recorded with the competition's own file (empty when it had none), and a save of the
// competition itself clears that again.
void MarkSessionOpen();
void MarkSessionClosed();
void MarkInterimSaveUnsaved(const std::string& ownFile);
void MarkCompetitionSaved();
// What the last session left to offer: the competition's own file of its interim save,
// nullopt when it ended cleanly or its interim save held nothing unsaved.
std::optional<std::string> UnsavedInterimSave();
// The competition file the last interim save was made from, kept apart from the marker
// since the interim save is reopened by hand also when it held nothing unsaved; a save
// under another name carries it to the new name. The recorded file (empty: it had none),
// else the marker's; nullopt when neither is known.
void MarkInterimSaveOf(const std::string& ownFile);
void InterimSaveOwnerRenamed(const std::string& oldFile, const std::string& newFile);
std::optional<std::string> InterimSaveOwnFile();
// The marker as it stands (nullopt when there is none), and put back as it was.
std::optional<std::string> SessionMarker();
void RestoreSessionMarker(const std::optional<std::string>& marker);

}  // namespace tikora
