/*
 * Places a progress control in a window's client area and sets its range and step, leaving the
 * advancing to the caller.
 */
#include "services/progress_bar.h"

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

namespace tikora {

namespace {
constexpr int kHorizontalScrollBarHeight = 17;  // the system's default metric
}  // namespace

platform::Hwnd CreateProgressBar(platform::Hwnd window, int range) {
  const platform::Rect client = platform::GetClientRect(window);
  platform::Rect rect;
  rect.left = 0;
  rect.right = client.right;
  rect.bottom = client.bottom;
  // A client area 400 high gives a bar from 383 to 400. It is measured once, so a later resize
  // does not move it.
  rect.top = client.bottom - kHorizontalScrollBarHeight;
  const platform::Hwnd bar = platform::CreateControl(window, platform::WindowKind::ProgressBar, 0, "",
                                                     platform::WS_CHILD | platform::WS_VISIBLE, rect);
  if (!bar) return 0;
  platform::ProgressSetRange(bar, 0, range);
  platform::ProgressSetStep(bar, 1);
  return bar;
}

}  // namespace tikora
