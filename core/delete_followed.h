// Deleting a competitor after a question that stays open while blocks from other
// workstations are applied (a modal box keeps dispatching posted messages).
#pragma once

#include "core/operator_message.h"

namespace tikora {

// DeleteCompetitor(index, false, ask, notice), with the record asked about followed
// through whatever is applied while `ask` is open: a Yes deletes that record where it now
// stands, and when it was deleted meanwhile nobody else is deleted in its place (-1).
int DeleteCompetitorFollowed(int index, const OperatorQuestion& ask, const OperatorNotice& notice);

}  // namespace tikora
