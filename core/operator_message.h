// What an operation would tell or ask the operator. The operations stay free of
// windows: they hand the text to a callback, and the window layer shows the box.
#pragma once

#include <functional>
#include <string>

namespace tikora {

// UTF-8, ready for the screen; record texts are converted on the way in.
struct OperatorMessage {
  std::string text;
  std::string caption;
};

// Shows a message; the operation goes on.
using OperatorNotice = std::function<void(const OperatorMessage&)>;
// Asks Yes/No; true is Yes.
using OperatorQuestion = std::function<bool(const OperatorMessage&)>;

}  // namespace tikora
