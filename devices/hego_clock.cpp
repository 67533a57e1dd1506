/*
 * Drives a modal dialog that builds a sorted list of start times and sends it, with clock time and
 * alarm settings, to a start clock over a serial port. The text rows are the data: RowText writes
 * them, and RowSeconds, RowNumber and RowQueue read them back. Sending runs in steps: a routine
 * sends one command and notes the next step as pending in the shared state, and when the clock
 * answers, HegoProc posts that step to itself. Model 0 confirms rows by echoing them; models 1 and
 * 2 take commands with a check character and acknowledge them.
 */
#include "devices/hego_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "devices/hego_link.h"
#include "services/file_dialog.h"
#include "services/progress_bar.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "platform/window/controls.h"
#include "platform/window/window.h"
#include "results/placings.h"

namespace tikora {

using namespace platform;

namespace {

// Steps the dialog posts itself when the clock acknowledges.
constexpr int kStepCorrection = 3001;
constexpr int kStepHighTone = 3002;
constexpr int kStepLowTone = 3003;
constexpr int kStepFirstRow = 3004;
constexpr int kStepRow = 3005;
constexpr int kStepEsdRow = 3006;

// The link and the running transfer, kept between messages. The single instance is static and
// outlives the dialog, so Init resets it at each opening.
struct HegoDialogState {
  SerialHandle port = kNoSerial;
  int model = 0;
  // Models 1 and 2 get only the rows of this queue; model 0 gets the whole list.
  int queue = 1;
  // The step command to post when the clock next answers; 0 means that an answer starts nothing.
  int pending = 0;
  Hwnd progress = 0;
  int counter = 0;
  // The row's time in seconds must be above this to be sent; the starting value -1 lets a row at
  // 00.00.00 through.
  long previous = -1;
  int esdRow = 0;
  // True once the clock has echoed lastLine exactly; until then EsdRowStep sends the same row
  // again.
  bool acknowledged = false;
  std::string lastLine;
};

HegoDialogState& State() {
  static HegoDialogState state;
  return state;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }

DialogTemplate MakeTemplate() {
  DialogTemplate t;
  t.name = "HEGOKELLO";
  t.caption = "L\xe4ht\xf6kellon ohjelmointi";
  t.cx = 420;
  t.cy = 300;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  // The start list sorts by text, which equals time order because RowText pads the time with
  // zeros. A label with an id of its box plus 10000 is shown and hidden by SetModel. Some literals
  // are split after a hex escape because a following letter a to f would be read as part of the
  // escape.
  t.controls = {
      Label(-1, "COM", 6, 8, 20, 9),
      EditBox(kHegoCom, 28, 6, 24, 12),
      RadioButton(kHegoModel0, "EMIT, esd2", 58, 4, 100, 10, WS_GROUP),
      RadioButton(kHegoModel1, "Hego, uusi malli (2005)", 58, 15, 100, 10),
      RadioButton(kHegoModel2, "Hego, vanha malli", 58, 26, 100, 10),
      Button(kHegoConnect, "&Avaa yhteys l\xe4ht\xf6kelloon", 162, 4, 120, 14),
      Button(kHegoCloseLink, "Sulje yhteys l\xe4ht\xf6kelloon", 162, 20, 120, 14),
      Button(kHegoReset, "&Resetoi l\xe4ht\xf6kello", 288, 4, 126, 14),
      Button(kHegoPcTime, "&PC:n nykyaika l\xe4ht\xf6kellolle", 288, 20, 126, 14),
      Button(kHegoSetTime, "&Asetusaika l\xe4ht\xf6kellolle", 288, 36, 84, 14),
      EditBox(kHegoSetTimeBox, 376, 37, 38, 12),
      Label(kHegoAlarmMode + 10000, "H\xe4lytystapa", 6, 44, 50, 9), EditBox(kHegoAlarmMode, 58, 42, 24, 12),
      Label(kHegoHighTone + 10000, "\xc4\xe4ni (korkea)", 86, 44, 50, 9), EditBox(kHegoHighTone, 138, 42, 24, 12),
      Label(kHegoLowTone + 10000, "\xc4\xe4ni (matala)", 166, 44, 50, 9), EditBox(kHegoLowTone, 218, 42, 24, 12),
      Label(kHegoCorrection + 10000, "Kellon korjauskerroin", 6, 60, 80, 9), EditBox(kHegoCorrection, 88, 58, 36, 12),
      CheckBox(kHegoWarning, "10s varoitus p\xe4\xe4ll\xe4", 130, 59, 90, 10),
      Button(kHegoAlarm, "&L\xe4het\xe4 s\xe4\xe4t\xf6" "arvot l\xe4hetyskellolle", 224, 56, 190, 14),
      ListBox(kHegoList, 6, 76, 200, 140, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Label(-1, "Aika", 212, 78, 40, 9), EditBox(kHegoTimeBox, 256, 76, 50, 12),
      Label(-1, "Numero", 212, 94, 40, 9), EditBox(kHegoNumberBox, 256, 92, 50, 12),
      Label(-1, "Jono", 212, 110, 40, 9), EditBox(kHegoQueueBox, 256, 108, 50, 12),
      Label(-1, "Jonoja", 212, 126, 40, 9), EditBox(kHegoQueues, 256, 124, 50, 12),
      Label(-1, "V\xe4li (s)", 212, 142, 40, 9), EditBox(kHegoInterval, 256, 140, 50, 12),
      Button(kHegoAdd, "&Lis\xe4\xe4 aika ja numero", 312, 76, 102, 14),
      Button(kHegoDuplicate, "&Monista aika", 312, 92, 102, 14),
      Button(kHegoDelete, "&Ota aika pois", 312, 108, 102, 14),
      Button(kHegoEmpty, "&Tyhj\xe4\xe4 l\xe4ht\xf6" "aikalista", 312, 124, 102, 14),
      ComboBox(kHegoFirstClass, 212, 158, 46, 12),
      ComboBox(kHegoLastClass, 262, 158, 46, 12),
      Button(kHegoPick, "&Poimi", 312, 157, 102, 14),
      Button(kHegoTransfer, "&Siirr\xe4 ajat l\xe4ht\xf6kelloon", 212, 176, 202, 14),
      ListBox(kHegoLog, 212, 194, 202, 44, WS_VSCROLL | WS_HSCROLL | WS_BORDER),
      Button(kHegoClearLog, "&Tyhj\xe4\xe4", 6, 220, 60, 14),
      Button(kHegoGenerate, "&Generoi alapuolen aikaan asti", 6, 242, 122, 14),
      EditBox(kHegoUntilBox, 132, 243, 50, 12),
      Button(kHegoRequeue, "&Laske l\xe4ht\xf6" "aikojen jonot uudelleen", 188, 242, 134, 14),
      CheckBox(kHegoClassFirstQueue, "Sarjan eka 1. kellojonoon", 326, 244, 90, 10),
      Button(kHegoWriteFile, "&Kirjoita l\xe4ht\xf6" "ajat tiedostoon", 6, 260, 122, 14),
      Button(kHegoNewPcTime, "&Uusi aika PC:lle", 132, 260, 80, 14),
      CheckBox(kHegoDifference, "Erotuksena", 216, 262, 60, 10),
      Label(kHegoStatus, "", 6, 284, 300, 9),
      DefaultButton(kHegoDone, "&Valmis", 358, 282, 56, 14),
  };
  return t;
}

void Status(Hwnd d, const std::string& text) { SetDlgItemText(d, kHegoStatus, text); }

// Keeps the newest 20 lines by deleting from the top, then selects the last one so that it scrolls
// into view.
void Log(Hwnd d, const std::string& line) {
  const Hwnd log = GetDlgItem(d, kHegoLog);
  ListBoxAddString(log, line);
  while (ListBoxGetCount(log) > 20) ListBoxDeleteString(log, 0);
  ListBoxSetCurSel(log, ListBoxGetCount(log) - 1);
}

// A command of the Hego models with its check character; an esd2 line with CR LF.
void Send(Hwnd d, const std::string& command) {
  HegoDialogState& s = State();
  // Without a port the command is dropped and not even logged; handlers that must tell the
  // operator call Connected first.
  if (s.port == kNoSerial) return;
  Log(d, command);
  WriteHegoSlowly(s.port, s.model == 0 ? command + "\r\n" : AppendHegoChecksum(command));
}

bool Connected(Hwnd d) {
  if (State().port != kNoSerial) return true;
  Status(d, "Yhdist\xe4 kello ensin");
  return false;
}

int Box(Hwnd d, int id) { return GetDlgItemInt(d, id, nullptr, true); }

// A setting of the dialog kept in [Hego] `key` and sent to the clock as `name` and the
// value in `digits` digits ("TUTH=050").
void SendSetting(Hwnd d, int box, const char* key, const char* name, int digits) {
  // The value is stored in the ini file before sending, whatever the clock answers. `digits` is a
  // minimum width: 64 in three digits becomes 064, but 1000 would go out with all four.
  const int value = Box(d, box);
  ProfileWriteString("Hego", key, std::to_string(value), Ini());
  char command[24];
  std::snprintf(command, sizeof command, "%s%0*d", name, digits, value);
  Send(d, command);
}

// Reads the leading hh.mm.ss of a list row or of a time box: 10.00.05 gives 36005. Returns -1 when
// three numbers are not found; the ranges of the parts are not checked.
long RowSeconds(const std::string& row) {
  int h = 0, m = 0, sec = 0;
  if (std::sscanf(row.c_str(), "%d.%d.%d", &h, &m, &sec) != 3) return -1;
  return (h * 60L + m) * 60 + sec;
}

// The number starts at index 10, after eight characters of time, the semicolon and a space. A
// shorter text, such as a bare time, gives 0.
int RowNumber(const std::string& row) { return row.size() > 10 ? std::atoi(row.c_str() + 10) : 0; }

// Skips the five characters of "(jono"; atoi passes over the space that follows. Returns -1 for a
// row without a queue, which callers that print it turn into 0.
int RowQueue(const std::string& row) {
  const size_t at = row.find("(jono");
  return at == std::string::npos ? -1 : std::atoi(row.c_str() + at + 5);
}

// The row format that the Row functions parse, so they must change together: 36005, 12 and 1 give
// "10.00.05;   12 (jono 1)". Hours wrap at 24. Callers that want just the time for an edit box
// take the first 8 characters.
std::string RowText(long seconds, int number, int queue) {
  char text[48];
  std::snprintf(text, sizeof text, "%02ld.%02ld.%02ld; %4d (jono %d)", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60,
                number, queue);
  return text;
}

// `value` is the competitor's index, or -1 for a row typed or generated without one. It is
// attached at the index the list returns, since sorting decides where the row lands.
void AddRow(Hwnd d, long seconds, int number, int queue, LParam value) {
  const Hwnd list = GetDlgItem(d, kHegoList);
  const int at = ListBoxAddString(list, RowText(seconds, number, queue));
  ListBoxSetItemData(list, at, value);
}

// Makes the state, the radio buttons and the visible fields agree on one model. The 10 s warning
// belongs to model 0 and the numeric settings to the other two; tones and correction can be edited
// only for model 2.
void SetModel(Hwnd d, int model) {
  State().model = model;
  CheckRadioButton(d, kHegoModel0, kHegoModel2, kHegoModel0 + model);
  ShowDlgItem(d, kHegoWarning, model == 0);
  for (int id : {kHegoAlarmMode, kHegoHighTone, kHegoLowTone, kHegoCorrection}) {
    ShowDlgItem(d, id, model != 0);
    ShowDlgItem(d, id + 10000, model != 0);  // its label
  }
  EnableDlgItem(d, kHegoHighTone, model == 2);
  EnableDlgItem(d, kHegoLowTone, model == 2);
  EnableDlgItem(d, kHegoCorrection, model == 2);
}

// Closes a link that is already open, then opens the port by the radio buttons: model 0 at 115200
// baud with frames, the others at 9600 with lines. The port number and model are stored even when
// opening fails.
void Connect(Hwnd d) {
  HegoDialogState& s = State();
  if (s.port != kNoSerial) s.port = static_cast<SerialHandle>(CloseHegoPort());
  EnableDlgItem(d, kHegoTransfer, true);
  Status(d, "");
  const int com = Box(d, kHegoCom);
  int model = 0;
  for (int m = 0; m < 3; ++m)
    if (IsDlgButtonChecked(d, kHegoModel0 + m)) model = m;
  s.model = model;
  s.port = model == 0 ? OpenHegoPortFrames("baud=115200 Parity=N data=8 stop=1", com, d)
                      : OpenHegoPortLines("baud=9600 Parity=N data=8 stop=1", com, d);
  ProfileWriteString("Hego", "Com", std::to_string(com), Ini());
  ProfileWriteString("Hego", "Model", std::to_string(model), Ini());
  if (s.port != kNoSerial && model != 0) {
    // Set before the command goes out so that the acknowledgement finds it. For model 2 the step
    // then sends the correction; for model 1 it sends nothing.
    s.pending = kStepCorrection;
    Send(d, "VER");
  }
}

// Reached from both row steps when the list runs out. Clearing pending keeps a late answer from
// starting another row; model 0 also needs /PUREND to close the list that /RECVLIST opened.
void EndTransfer(Hwnd d) {
  HegoDialogState& s = State();
  Status(d, "Siirto valmis");
  if (s.progress) DestroyWindow(s.progress);
  s.progress = 0;
  EnableDlgItem(d, kHegoTransfer, true);
  s.pending = 0;
  if (s.model == 0) Send(d, "/PUREND");
}

// Sends one command for models 1 and 2 and returns; the next acknowledgement calls it again. The
// list selection is the position of the transfer between calls, and a selection of -1, set after
// the last row, ends it. Rows that don't qualify are passed over in the loop, since no answer
// would come for them.
void RowStep(Hwnd d) {
  HegoDialogState& s = State();
  const Hwnd list = GetDlgItem(d, kHegoList);
  for (;;) {
    const int row = ListBoxGetCurSel(list);
    if (row < 0) return EndTransfer(d);
    if (s.progress) ProgressSetPos(s.progress, row);
    const std::string text = ListBoxGetText(list, row);
    const long t = RowSeconds(text);
    auto next = [&] { ListBoxSetCurSel(list, row + 1 < ListBoxGetCount(list) ? row + 1 : -1); };
    // Passes over rows of other queues, rows without the separator and times not above the
    // previous value. For model 2 that value is the last time sent, so of several rows with equal
    // times in the queue only the first goes out.
    if (RowQueue(text) != s.queue || text.find(';') == std::string::npos || t <= s.previous) {
      next();
      continue;
    }
    char command[40];
    if (s.model == 1) {
      const long d61 = t - s.previous;
      // Model 1 gets a row as a short difference from a base time. When the difference is above
      // 250, a base record 61 seconds before the row goes first and the selection stays, so the
      // next call sends the row itself. With 10.00.00 (36000) and previous -1, the base is 35939,
      // sent as 08C63; the next difference is 61, sent as 3D. The limit of 250 keeps the
      // difference within two hex digits.
      if (d61 > 250) {
        std::snprintf(command, sizeof command, "TAB-%03d-1%05lX", s.counter, t - 61);
        s.previous = t - 61;
      } else {
        std::snprintf(command, sizeof command, "TAB-%03d-2%03X%02lX", s.counter, RowNumber(text), d61);
        s.previous = d61;  // the clock's own rule: the value just encoded
        next();
      }
    } else {
      // Model 2 takes the number and the time in full: number 12 at 10.00.00 is S-0012-36000.
      std::snprintf(command, sizeof command, "S-%04d-%05ld", RowNumber(text), t);
      s.previous = t;
      next();
    }
    ++s.counter;
    s.pending = kStepRow;
    Send(d, command);
    return;
  }
}

// Sends the list to model 0 row by row, in all queues. The row index moves on only when the echo
// matched the line sent, so a garbled answer makes the same row go out again. Number 12 at
// 10.00.00 in queue 1 is sent as "12;10:00:00;1;".
void EsdRowStep(Hwnd d) {
  HegoDialogState& s = State();
  const Hwnd list = GetDlgItem(d, kHegoList);
  if (s.acknowledged) ++s.esdRow;
  if (s.esdRow >= ListBoxGetCount(list)) return EndTransfer(d);
  ListBoxSetCurSel(list, s.esdRow);
  if (s.progress) ProgressSetPos(s.progress, s.esdRow);
  const std::string text = ListBoxGetText(list, s.esdRow);
  const long t = RowSeconds(text);
  char line[48];
  std::snprintf(line, sizeof line, "%d;%02ld:%02ld:%02ld;%d;", RowNumber(text), t / 3600, t / 60 % 60, t % 60,
                std::max(0, RowQueue(text)));
  s.lastLine = line;
  s.acknowledged = false;
  s.pending = kStepEsdRow;
  Send(d, line);
}

// Sends the opening command for the model and leaves the rows to the step functions. The transfer
// button stays disabled while rows are going out; EndTransfer, a reset or a new connection enables
// it again.
void Transfer(Hwnd d) {
  HegoDialogState& s = State();
  Status(d, "Siirto alkaa");
  s.previous = -1;
  const Hwnd list = GetDlgItem(d, kHegoList);
  const int rows = ListBoxGetCount(list);
  if (rows == 0) return;
  if (!Connected(d)) return;
  EnableDlgItem(d, kHegoTransfer, false);
  s.progress = CreateProgressBar(d, rows);
  ListBoxSetCurSel(list, 0);
  s.queue = std::max(1, Box(d, kHegoQueueBox));
  s.counter = 0;
  char command[40];
  if (s.model == 0) {
    Send(d, "/RECVLIST");
    s.esdRow = 0;
    s.acknowledged = false;
    s.lastLine.clear();
    // Model 0 posts its first row step itself instead of waiting for an answer to /RECVLIST.
    PostMessage(d, WM_COMMAND, kStepEsdRow, 0);
  } else if (s.model == 1) {
    std::snprintf(command, sizeof command, "LINE-%d", s.queue);
    s.pending = kStepFirstRow;
    Send(d, command);
  } else {
    std::snprintf(command, sizeof command, "ELAPSE-%d-%05d", s.queue, 0);
    s.pending = kStepRow;
    Send(d, command);
  }
  Status(d, "Siirto k\xe4ynniss\xe4");
}

// Model 1's first record after LINE: a type 5 base time 61 seconds before the first row of the
// list. For 10.00.00 that is TAB-000-508C63. It takes number 000, so RowStep counts on from 1.
void FirstRow(Hwnd d) {
  HegoDialogState& s = State();
  const std::string text = ListBoxGetText(GetDlgItem(d, kHegoList), 0);
  if (text.find(';') == std::string::npos) return RowStep(d);
  char command[40];
  std::snprintf(command, sizeof command, "TAB-%03d-5%05lX", 0, RowSeconds(text) - 61);
  s.counter = 1;
  s.pending = kStepRow;
  Send(d, command);
}

// A line that begins with H is taken as the clock's identification: "2005" in it means model 1,
// anything else model 2, and this overrides the operator's choice. Other lines only go to the log
// and the status line.
void OnReply(Hwnd d, const std::string& line) {
  HegoDialogState& s = State();
  Log(d, "Hego: " + line);
  if (line.empty() || line[0] != 'H') return Status(d, line);
  SetModel(d, line.find("2005") != std::string::npos ? 1 : 2);
  Status(d, line);
  // Drops any waiting step, so the acknowledgement sent below closes the exchange.
  s.pending = 0;
  if (s.port != kNoSerial) WriteHegoSlowly(s.port, std::string("\x06\r"));
  Log(d, "<ACK>");
}

// Sets the clock from the program's time or from the set-time box; an unreadable box sends
// nothing. 10.00.00 goes to model 0 as /SC10:00:00 and to the others as SET-36000.
void SetClock(Hwnd d, bool fromPc) {
  HegoDialogState& s = State();
  s.pending = 0;
  if (!Connected(d)) return;
  Status(d, "");
  long seconds;
  if (fromPc) {
    // The program's time is in hundredths of a second, and the clock takes whole seconds.
    seconds = GetClockTime(kPrecisionSeconds) / 100;
  } else {
    seconds = RowSeconds(GetDlgItemText(d, kHegoSetTimeBox));
    if (seconds < 0) return;
  }
  char command[40];
  if (s.model == 0) {
    std::snprintf(command, sizeof command, "/SC%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else {
    std::snprintf(command, sizeof command, "SET-%05ld", seconds);
    // After the acknowledgement, model 2 gets its correction value again; for model 1 the step
    // ends there.
    s.pending = kStepCorrection;
  }
  Send(d, command);
}

// Model 0 gets its commands in one go, without waiting for answers. The others get the alarm mode,
// which is also stored in the ini file.
void SendAlarm(Hwnd d) {
  HegoDialogState& s = State();
  if (!Connected(d)) return;
  char command[40];
  if (s.model == 0) {
    if (IsDlgButtonChecked(d, kHegoWarning)) {
      Send(d, "/SND0");
      Send(d, "/10S1");
    } else {
      Send(d, "/10S0");
    }
    Send(d, "/DM2");
    return;
  }
  const int mode = Box(d, kHegoAlarmMode);
  ProfileWriteString("Hego", "Beep", std::to_string(mode), Ini());
  std::snprintf(command, sizeof command, s.model == 1 ? "TOOT-%d" : "TUTA=%d", mode);
  // Model 2 takes the tones one at a time: the acknowledgement of TUTA starts the high tone, and
  // that of TUTH the low one. With the default values the sequence is TUTA=6, TUTH=128, TUTL=064.
  if (s.model == 2) s.pending = kStepHighTone;
  Send(d, command);
}

// Adds a row for each competitor whose class index lies between the two chosen classes, both
// included. The list is not emptied first, so picking twice gives double rows. The competitor's
// index goes with the row, so Requeue can write the queue back.
void Pick(Hwnd d) {
  const Hwnd first = GetDlgItem(d, kHegoFirstClass), last = GetDlgItem(d, kHegoLastClass);
  const int from = static_cast<int>(ComboGetItemData(first, ComboGetCurSel(first)));
  const int to = static_cast<int>(ComboGetItemData(last, ComboGetCurSel(last)));
  const int queues = std::clamp(Box(d, kHegoQueues), 1, 16);
  EventData& e = Event();
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex < from || c.classIndex > to) continue;
    // The sign of a start time is ignored here, and hundredths become seconds.
    const long start = std::labs(static_cast<long>(GetStartTime(i))) / 100;
    // Tracks count from 0 and queues from 1. A track beyond the number of queues goes to queue 1:
    // with 3 queues, track 3 would be queue 4 and becomes 1.
    int queue = StartTrack(c) + 1;
    if (queue > queues) queue = 1;
    AddRow(d, start, c.bib, queue, i);
  }
}

// Rows from the time box up to the generate-up-to time, a step of the interval box
// apart, numbered upwards from the number box, in the queue of the queue box.
void Generate(Hwnd d) {
  const long from = RowSeconds(GetDlgItemText(d, kHegoTimeBox));
  const long until = RowSeconds(GetDlgItemText(d, kHegoUntilBox));
  const int step = Box(d, kHegoInterval);
  // A step of 0 or less must stop here, or the loop below would never pass its end time.
  if (from < 0 || until < from || step <= 0) return;
  const int queue = std::max(1, Box(d, kHegoQueueBox));
  int number = Box(d, kHegoNumberBox);
  long last = from;
  // A day of starts at most: a mistyped step never fills the list without end.
  for (long t = from; t <= until && t < 24 * 3600; t += step) {
    AddRow(d, t, number++, queue, -1);
    last = t;
  }
  // The boxes are left at the last time made and the next free number: 09.00.00 to 09.05.00 with a
  // step of 60 and number 1 makes six rows and leaves 09.05.00 and 7.
  SetDlgItemText(d, kHegoTimeBox, RowText(last, 0, 0).substr(0, 8));
  SetDlgItemInt(d, kHegoNumberBox, number);
}

// The queues dealt again in list order, 1 up to the number of queues and round; with
// "Sarjan eka 1. kellojonoon" a new class starts from queue 1. The competitors of the
// rows keep their queue.
void Requeue(Hwnd d) {
  const int queues = std::clamp(Box(d, kHegoQueues), 1, 16);
  const bool classFirst = IsDlgButtonChecked(d, kHegoClassFirstQueue) != 0;
  const Hwnd list = GetDlgItem(d, kHegoList);
  int queue = 1;
  int previousClass = -1;
  const int rows = ListBoxGetCount(list);
  for (int row = 0; row < rows; ++row) {
    const std::string text = ListBoxGetText(list, row);
    if (text.find(';') == std::string::npos) break;
    // Read before the row is deleted, because the item data goes with it; the rewritten row gets
    // it back below.
    const LParam value = ListBoxGetItemData(list, row);
    const int competitor = static_cast<int>(value);
    if (competitor >= 0 && competitor < Event().CompetitorCount()) {
      Competitor& c = CompetitorAt(competitor);
      // Rows without a competitor neither restart the queue nor change the remembered class.
      if (classFirst && c.classIndex != previousClass) queue = 1;
      previousClass = c.classIndex;
      // Stored counting from 0 in the track bits, with the other flags kept; this changes the
      // competitor's record at once, not just the list.
      c.flags = (c.flags & ~kFlagTrackMask) | (static_cast<uint32_t>(queue - 1) << 16 & kFlagTrackMask);
    }
    // The list is sorted by text: the rewritten row takes the same place.
    ListBoxDeleteString(list, row);
    const int at = ListBoxInsertString(list, row, RowText(RowSeconds(text), RowNumber(text), queue));
    ListBoxSetItemData(list, at, value);
    // With 3 queues this deals 1, 2, 3, 1 and so on; with one queue it stays at 1.
    queue = queue % queues + 1;
  }
}

// The list as a text file for the clock's own software.
void WriteList(Hwnd d) {
  HegoDialogState& s = State();
  const std::string ini = Ini();
  std::string name = JoinPath(ProfileGetString("Oletus", "Kansio", WorkFolder(), ini), "lahtoajat.txt");
  if (!AskFileName(d, 1, "txt", "L\xe4ht\xf6kellon aikatiedosto", name, "Text Files|*.txt|")) return;
  const Hwnd list = GetDlgItem(d, kHegoList);
  std::string data;
  for (int row = 0; row < ListBoxGetCount(list); ++row) {
    const std::string text = ListBoxGetText(list, row);
    // A row without the separator ends the file; the rows before it are still written.
    if (text.find(';') == std::string::npos) break;
    const long t = RowSeconds(text);
    char line[48];
    // Model 0's format has colons and the queue, as in "  12;10:00:00;1;". The other one has dots
    // and no queue, as in "  12 ;10.00.00", though rows of all queues are written.
    if (s.model == 0)
      std::snprintf(line, sizeof line, "%4d;%2ld:%02ld:%02ld;%d;\r\n", RowNumber(text), t / 3600, t / 60 % 60, t % 60,
                    std::max(0, RowQueue(text)));
    else
      std::snprintf(line, sizeof line, "%4d ;%2ld.%02ld.%02ld\r\n", RowNumber(text), t / 3600, t / 60 % 60, t % 60);
    data += line;
  }
  std::string error;
  if (!WriteFileAtomic(NativePath(name), data, &error)) {
    MessageBox(d, error, "L\xe4ht\xf6kellon aikatiedosto", MB_OK | MB_ICONSTOP);
    return;
  }
  Status(d, name);
}

// The program clock from the set-time box: a new time of day, or with "Erotuksena" a
// shift in seconds.
void SetPcTime(Hwnd d) {
  const std::string text = GetDlgItemText(d, kHegoSetTimeBox);
  if (IsDlgButtonChecked(d, kHegoDifference)) {
    const int32_t seconds = ParseSignedSeconds(text);
    char question[48];
    std::snprintf(question, sizeof question, "%d sekuntia nykyisest\xe4", seconds);
    if (MessageBox(d, question, "Aikaa siirret\xe4\xe4n", MB_YESNO) != IDYES) return;
    // The offset is in hundredths, so a shift of -30 seconds changes it by -3000. Shifts add up,
    // and the total is stored in the ini file.
    Clock().clockOffset += seconds * 100;
    ProfileWriteString("Oletus", "AIKAERO", std::to_string(Clock().clockOffset), Ini());
    return;
  }
  if (MessageBox(d, text, "Uusi tietokoneaika", MB_YESNO) != IDYES) return;
  // The box holds whole seconds, so zero hundredths are added: 10.21.00 becomes "10.21.00,00".
  SetProgramClock(text + ",00");
}

// The latest start of the competition, for the generate-up-to time.
int FindLatestStarter() {
  // Stays -1 when no start time is above 0; Init then uses the present time and the interval of
  // class 0. Of equal latest starts the first competitor is returned.
  int latest = -1;
  TimeValue when = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const TimeValue start = GetStartTime(i);
    if (start > when) {
      when = start;
      latest = i;
    }
  }
  return latest;
}

void Init(Hwnd d) {
  HegoDialogState& s = State();
  // Clears what an earlier opening of the dialog left in the static state, such as a pending step
  // or an old row position.
  s = HegoDialogState();
  const std::string ini = Ini();
  const TimeValue now = GetClockTime(kPrecisionSeconds) / 100;
  // The list starts from the present full hour and the clock setting from the next full minute: at
  // 10.20.30 the boxes show 10.00.00 and 10.21.00.
  SetDlgItemText(d, kHegoTimeBox, RowText((now / 3600) * 3600, 0, 0).substr(0, 8));
  SetDlgItemText(d, kHegoSetTimeBox, RowText((now / 60 + 1) * 60, 0, 0).substr(0, 8));
  Status(d, "Kelloa ei ole yhdistetty");
  SetDlgItemInt(d, kHegoCom, ProfileGetInt("Hego", "Com", 1, ini));
  SetDlgItemInt(d, kHegoCorrection, ProfileGetInt("Hego", "Korr", 2000, ini));
  SetDlgItemInt(d, kHegoAlarmMode, ProfileGetInt("Hego", "Beep", 6, ini));
  SetDlgItemInt(d, kHegoLowTone, ProfileGetInt("Hego", "Beeplow", 64, ini));
  SetDlgItemInt(d, kHegoHighTone, ProfileGetInt("Hego", "Beephigh", 128, ini));
  SetDlgItemInt(d, kHegoQueueBox, 1);
  SetDlgItemInt(d, kHegoQueues, ProfileGetInt("L\xe4ht\xf6", "Karsinat", 1, ini));
  SetDlgItemInt(d, kHegoNumberBox, 1);
  const int latest = FindLatestStarter();
  SetDlgItemText(d, kHegoUntilBox, RowText(latest >= 0 ? GetStartTime(latest) / 100 : now, 0, 0).substr(0, 8));
  SetDlgItemInt(d, kHegoInterval, latest >= 0 ? ClassAt(CompetitorAt(latest).classIndex).interval : ClassAt(0).interval);
  CheckDlgButton(d, kHegoClassFirstQueue, ProfileGetInt("Hego", "Justify", 1, ini) ? BST_CHECKED : BST_UNCHECKED);
  // Clamped because the model is added to the first radio button's id; a stray ini value would
  // otherwise point at another control.
  SetModel(d, std::clamp(ProfileGetInt("Hego", "Model", 0, ini), 0, 2));
  for (int id : {kHegoFirstClass, kHegoLastClass}) {
    const Hwnd combo = GetDlgItem(d, id);
    for (int c = 1; c <= Event().ClassCount(); ++c) {
      const auto& code = ClassAt(c).code;
      const int at = ComboAddString(combo, std::string(code.data(), strnlen(code.data(), code.size())));
      // Pick reads the class index from the item data, not from the position in the combo. The
      // first and last entries are preselected, so by default the whole range is picked.
      ComboSetItemData(combo, at, c);
    }
    ComboSetCurSel(combo, id == kHegoFirstClass ? 0 : ComboGetCount(combo) - 1);
  }
}

// Handles the operator's buttons, the messages from the serial link and the dialog's own steps,
// all as WM_COMMAND ids. An answer posts the pending step instead of calling it, and each step
// sets pending anew or clears it before sending.
LResult HegoProc(Hwnd d, uint32_t message, WParam wParam, LParam lParam) {
  HegoDialogState& s = State();
  switch (message) {
    case WM_INITDIALOG: Init(d); return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      switch (id) {
        case CmdHegoAck:
          Log(d, "Hego: <ACK>");
          if (s.pending) PostMessage(d, WM_COMMAND, static_cast<WParam>(s.pending), 0);
          return 0;
        case CmdHegoReply:
          if (const std::string* line = PayloadValue<std::string>(lParam)) OnReply(d, *line);
          return 0;
        case CmdHegoSilent:
          if (s.port != kNoSerial) WriteHegoSlowly(s.port, std::string("\x06\r"));
          Log(d, "Kellon her\xe4tys <ACK+CR>");
          return 0;
        case CmdHegoFrame:
          if (const std::string* frame = PayloadValue<std::string>(lParam)) {
            Log(d, "Hego: " + *frame);
            // Just an exact echo counts as received. The pending step is posted either way, so a
            // mismatch leads to the row being sent again.
            if (*frame == s.lastLine) s.acknowledged = true;
          }
          if (s.pending) PostMessage(d, WM_COMMAND, static_cast<WParam>(s.pending), 0);
          return 0;
        case kStepCorrection: {
          s.pending = 0;
          if (s.model == 2) {
            SendSetting(d, kHegoCorrection, "Korr", "KORR=", 4);
          }
          return 0;
        }
        case kStepHighTone: {
          // Names the next step before sending, so the answer to the high tone leads on to the low
          // one.
          s.pending = kStepLowTone;
          SendSetting(d, kHegoHighTone, "Beephigh", "TUTH=", 3);
          return 0;
        }
        case kStepLowTone: {
          s.pending = 0;
          SendSetting(d, kHegoLowTone, "Beeplow", "TUTL=", 3);
          return 0;
        }
        case kStepFirstRow: FirstRow(d); return 0;
        case kStepRow: RowStep(d); return 0;
        case kStepEsdRow: EsdRowStep(d); return 0;
        case kHegoConnect: Connect(d); return 0;
        case kHegoCloseLink:
          s.port = static_cast<SerialHandle>(CloseHegoPort());
          Status(d, "Kelloa ei ole yhdistetty");
          return 0;
        case kHegoReset:
          if (!Connected(d)) return 0;
          EnableDlgItem(d, kHegoTransfer, true);
          // Stops a transfer that is under way, since the next answer then finds no step to post.
          s.pending = 0;
          if (s.model == 0) {
            // The same pair that brackets a transfer, here with no rows between.
            Send(d, "/RECVLIST");
            Send(d, "/PUREND");
          } else {
            Send(d, "RESET");
          }
          return 0;
        case kHegoPcTime: SetClock(d, true); return 0;
        case kHegoSetTime: SetClock(d, false); return 0;
        case kHegoAlarm: SendAlarm(d); return 0;
        case kHegoTransfer: Transfer(d); return 0;
        case kHegoPick: Pick(d); return 0;
        case kHegoEmpty: ListBoxResetContent(GetDlgItem(d, kHegoList)); return 0;
        case kHegoAdd: {
          const long t = RowSeconds(GetDlgItemText(d, kHegoTimeBox));
          if (t < 0) return 0;
          AddRow(d, t, Box(d, kHegoNumberBox), std::max(1, Box(d, kHegoQueueBox)), -1);
          // Moves the boxes on for the next entry: 10.00.00 with an interval of 60 becomes
          // 10.01.00, and the number grows by one. A negative interval counts as 0.
          SetDlgItemText(d, kHegoTimeBox, RowText(t + std::max(0, Box(d, kHegoInterval)), 0, 0).substr(0, 8));
          SetDlgItemInt(d, kHegoNumberBox, Box(d, kHegoNumberBox) + 1);
          return 0;
        }
        case kHegoDuplicate: {
          const Hwnd list = GetDlgItem(d, kHegoList);
          const int row = ListBoxGetCurSel(list);
          if (row >= 0) ListBoxSetItemData(list, ListBoxAddString(list, ListBoxGetText(list, row)), ListBoxGetItemData(list, row));
          return 0;
        }
        case kHegoGenerate: Generate(d); return 0;
        case kHegoRequeue: Requeue(d); return 0;
        case kHegoWriteFile: WriteList(d); return 0;
        case kHegoNewPcTime: SetPcTime(d); return 0;
        case kHegoDelete: {
          const Hwnd list = GetDlgItem(d, kHegoList);
          const int row = ListBoxGetCurSel(list);
          if (row < 0) return 0;
          // The result is the number of rows left. The row that moved into the place is selected,
          // or the new last one, so that pressing the button repeatedly keeps deleting.
          const int left = ListBoxDeleteString(list, row);
          if (left > 0) ListBoxSetCurSel(list, std::min(row, left - 1));
          return 0;
        }
        case kHegoClearLog: ListBoxResetContent(GetDlgItem(d, kHegoLog)); return 0;
        case kHegoDone:
        case IDCANCEL:
          // The port was opened with this dialog as its window, so it is closed before the dialog
          // ends.
          s.port = static_cast<SerialHandle>(CloseHegoPort());
          if (s.progress) DestroyWindow(s.progress);
          s.progress = 0;
          EndDialog(d, 0);
          return 0;
        default: return 0;
      }
    }
    default: return 0;
  }
}

}  // namespace

// Built at the first call and kept for the life of the program, so the returned reference stays
// valid.
const DialogTemplate& HegoClockTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult ShowHegoClock(Hwnd owner) {
  DialogBox(owner, HegoClockTemplate(), HegoProc, 0);
  return 0;
}

}  // namespace tikora
