// The headless backend: the state and nothing more. Tests script the operator's answers
// to message boxes, choosers, popup menus and modal dialogs; anything unscripted is
// reported through ReportFailure (window.h) and answered with a cancel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/backend.h"

namespace tikora::platform {

// The next message box must have this text and caption (an empty one matches any) and
// is answered with `answer`; kAnswerEnter answers as the Enter key does, with the box's
// default button. `meanwhile` runs while the box is open, before the answer: what
// arrives from elsewhere while the operator reads it.
inline constexpr int kAnswerEnter = -1;
void ScriptMessageBox(std::string text, std::string caption, int answer, std::function<void()> meanwhile = {});
// Every box shown since the reset, scripted or not.
const std::vector<MessageBoxRequest>& ShownMessageBoxes();

// The next file dialog: `check` (optional) sees the request; a non-empty path is the
// choice, an empty one cancels.
void ScriptFileDialog(std::string path, std::function<void(const FileDialogRequest&)> check = {});
void ScriptColourChooser(bool ok, Colour colour);
void ScriptFontChooser(bool ok, const Font& font);
void ScriptPopupMenu(int id);  // 0 = dismissed

// Steps of the operator in a modal dialog or sheet whose name (template name or sheet
// name; empty = any) matches. A modal loop with nothing queued runs the next step for
// it; with no step left it reports the dialog as unanswered and ends it with -1.
void ScriptDialog(std::string name, std::function<void(Hwnd)> step);
size_t PendingScriptSteps();

// Unused scripted answers at the end of a test are a fault too.
std::vector<std::string> UnusedScripts();

std::unique_ptr<Backend> MakeHeadlessBackend();

}  // namespace tikora::platform
