/*
 * Keeps the program's single AppStateData, built on the first call.
 */
#include "services/app_state.h"

namespace tikora {

AppStateData& AppState() {
  static AppStateData state;
  return state;
}

platform::Hwnd MainWindow() { return AppState().mainWindow; }

}  // namespace tikora
