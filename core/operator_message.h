// What an operation would tell or ask the operator. The operations stay free of
// windows: they hand the text to a callback, and the window layer shows the box.
#pragma once

#include <functional>
#include <string>

namespace tikora {

// The button Enter answers a question with. "Ei" unless the operation that asks knows
// its Yes loses nothing and its No does (as keeping the classes of a cleared competition).
enum class QuestionDefault { kNo, kYes };

// UTF-8, ready for the screen; record texts are converted on the way in.
struct OperatorMessage {
  std::string text;
  std::string caption;
  QuestionDefault defaultAnswer = QuestionDefault::kNo;  // a question's; a notice has none
};

// Shows a message; the operation goes on.
using OperatorNotice = std::function<void(const OperatorMessage&)>;
// Asks Yes/No; true is Yes.
using OperatorQuestion = std::function<bool(const OperatorMessage&)>;

}  // namespace tikora
