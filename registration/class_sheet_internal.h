// What the class sheet's pages share with its frame; not for other directories.
#pragma once

#include <functional>
#include <string>

#include "platform/window/dialog.h"

namespace tikora {

enum ClassPage : int {
  kClassPageName, kClassPageStart, kClassPageFee, kClassPageRelay, kClassPageSplit, kClassPageShooting,
  kClassPageMoose, kClassPageCourse,
};

// The notifications of a page that fills itself on every activation and stores alike
// when it is left and applied (a refused store keeps the sheet on it); true when handled.
bool HandleStoringPageNotify(platform::Hwnd page, platform::LParam lParam, void (*fill)(platform::Hwnd),
                             bool (*store)(platform::Hwnd));
// A change the operator made on a page (not the page filling itself) enables Apply.
void NoteClassPageChange(platform::Hwnd page);
// The end of a page's filling: what changes from here on is the operator's.
void ClassPageFilled(platform::Hwnd page);
// The messages a storing page answers alike: it is made, its notifications fill and
// store it, and a typed change enables Apply (and reaches `command` as EN_CHANGE, its
// answer not taken). `command` gets the page's other commands (id, notification code)
// and answers as a procedure does.
platform::LResult StoringClassPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam, void (*fill)(platform::Hwnd),
                                       bool (*store)(platform::Hwnd),
                                       const std::function<platform::LResult(int id, uint32_t code)>& command);
// A distance in kilometres as the point lists and their boxes show it.
std::string KmText(float km);
// The distance of a line of a page's point list (item data in metres); -1 without one.
float PointLineDistance(platform::Hwnd page, int line);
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
