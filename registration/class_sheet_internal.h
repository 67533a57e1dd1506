// What the class sheet's pages share with its frame; not for other directories.
#pragma once

#include <string>

#include "platform/window/dialog.h"

namespace tikora {

enum ClassPage : int {
  kClassPageName, kClassPageStart, kClassPageFee, kClassPageRelay, kClassPageSplit, kClassPageShooting,
  kClassPageMoose, kClassPageCourse,
};

// A page stored into the record: the class is marked changed and the change counted.
void CountClassStore();
// The notifications of a page that fills itself on every activation and stores alike
// when it is left and applied (a refused store keeps the sheet on it); true when handled.
bool HandleStoringPageNotify(platform::Hwnd page, platform::LParam lParam, void (*fill)(platform::Hwnd),
                             bool (*store)(platform::Hwnd));
// The record's code without blanks at either end, as record text.
std::string ClassCodeText(int cls);

platform::LResult ClassNamePageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
platform::LResult ClassStartPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
platform::LResult ClassFeePageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
platform::LResult ClassRelayPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
platform::LResult ClassSplitPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
platform::LResult ClassShootingPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
platform::LResult ClassMooseSkiingPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                           platform::LParam lParam);
platform::LResult ClassCoursePageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);

const platform::DialogTemplate& ClassPageTemplate(int page);

// The class best of the moose-skiing page against the best result of the class: 0 the
// best was taken with nothing stored before, 2 taken over a slower stored one, 1 a faster
// stored one (entered by hand) stays.
int ShowClassBestMooseTime(platform::Hwnd page, int cls);

}  // namespace tikora
