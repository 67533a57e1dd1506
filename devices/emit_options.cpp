/*
 * One function-local static holds the options, built at the first call.
 */
#include "devices/emit_options.h"

namespace tikora {

EmitOptionsState& EmitOptions() {
  static EmitOptionsState state;
  return state;
}

}  // namespace tikora
