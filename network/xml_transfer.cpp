#include "network/xml_transfer.h"

#include <cstdio>
#include <string>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/found_changes.h"
#include "core/log.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "services/progress_bar.h"
#include "network/change_distribution.h"
#include "network/event_output.h"
#include "network/message_block.h"
#include "network/output_ports.h"
#include "network/peer_tables.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "services/app_state.h"
#include "services/status_bar.h"

namespace tikora {

namespace {

// Walks the records taken, sending each. Returns the number sent. The sweep after the
// command finds what changed in them and sends it once more as the records it knows.
template <typename Build>
int SendRecords(platform::Hwnd window, ChangedBitmap& bits, int last, const XmlTransferRun& run, Build build) {
  const platform::Hwnd bar = window ? CreateProgressBar(window, last) : 0;
  // Copies: a peer that did not read this file makes the competitors read from it.
  const SendingRecordCopies copies;
  int sent = 0;
  int refused = 0;
  std::string text;
  std::string what;
  for (int i = 0; i <= last && i < bits.Size(); ++i) {
    if (!run.all && !bits.Test(i)) continue;
    build(i, &text, &what);
    const XmlSendResult r = SendXmlRecord(text, true, run.capacity, what);
    if (r == XmlSendResult::TooLong) ++refused;
    if (r == XmlSendResult::NetworkFailed && run.stopOnNetworkFailure) {
      if (run.outcome) run.outcome->networkStopped = true;
      break;
    }
    if (r != XmlSendResult::Sent) continue;  // its bit stays for the next transfer
    bits.Clear(i);
    ++sent;
    if (bar) platform::ProgressSetPos(bar, i);
  }
  if (bar) platform::DestroyWindow(bar);
  ReportRefusedXmlRecords(window, refused);
  if (run.outcome) {
    run.outcome->sent = sent;
    run.outcome->refused = refused;
  }
  return sent;
}

int CountSet(const ChangedBitmap& bits, int first, int last) {
  int n = 0;
  for (int i = first; i <= last && i < bits.Size(); ++i) n += bits.Test(i) ? 1 : 0;
  return n;
}

}  // namespace

XmlSendResult SendXmlRecord(const std::string& text, bool withNul, int capacity, const std::string& what) {
  const int length = static_cast<int>(text.size()) + (withNul ? 1 : 0);
  // Past its buffer a record would also be past what a receiving workstation keeps.
  if (length > capacity || length > kMaxBlockBody) {
    char line[96];
    snprintf(line, sizeof line, "%s: %d tavua, tilaa %d", what.c_str(), length, capacity);
    AppendLog("XML-siirto, liian pitk\xe4", line);
    return XmlSendResult::TooLong;
  }
  int r = 0;
  if (EventOutputMask() & kNetworkOutputBit) r = SendAfterQueued(length, text.c_str());
  SendToOutputPorts(length, text.c_str());
  return r == 0 ? XmlSendResult::Sent : XmlSendResult::NetworkFailed;
}

void ReportRefusedXmlRecords(platform::Hwnd owner, int refused) {
  if (refused < 1) return;
  char text[160];
  snprintf(text, sizeof text,
           "%d tietuetta j\xe4i l\xe4hett\xe4m\xe4tt\xe4, koska ne ovat liian pitki\xe4 (Tikora.log). "
           "Valitse v\xe4hemm\xe4n kentti\xe4.",
           refused);
  platform::MessageBox(owner, text, "XML-siirto", platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

XmlFieldSet RecordFields() {
  XmlFieldSet fields = XmlFields().fields;
  // A relay leg is told from its team record, which has the same bib, by its leg and team.
  for (int code : {65, 66, 97, 98, 100, 107}) fields.set(static_cast<size_t>(code));
  return fields;
}

int CountChangedClasses() { return CountSet(Event().classChangedBitmap, 0, Event().ClassCount()); }

int CountChangedCompetitors() { return CountSet(Event().changedBitmap, 0, Event().CompetitorCount() - 1); }

int SendClassesXml(platform::Hwnd window, const XmlTransferRun& run) {
  XmlFieldSet fields = run.fields ? *run.fields : RecordFields();
  // The code names the class whatever its place: a peer follows a class moved to
  // another place by it, where the place alone would write one class over another.
  fields.set(kFieldClassCode);
  return SendRecords(window, Event().classChangedBitmap, Event().ClassCount(), run,
                     [&run, &fields](int cls, std::string* text, std::string* what) {
                       BuildClassXml(cls, text, fields, run.capacity, kPrecisionHundredths);
                       *what = "Sarja " + std::to_string(cls);
                     });
}

int SendCompetitorsXml(platform::Hwnd window, const XmlTransferRun& run) {
  const XmlFieldSet fields = run.fields ? *run.fields : RecordFields();
  return SendRecords(window, Event().changedBitmap, Event().CompetitorCount() - 1, run,
                     [&fields](int index, std::string* text, std::string* what) {
                       BuildCompetitorXml(index, text, fields, kPrecisionHundredths);
                       *what = "Kilpailija " + std::to_string(CompetitorAt(index).bib);
                     });
}

int SendChangedClassesXml(platform::Hwnd window) {
  return SendClassesXml(window, {false, false, Network().xmlBuffers.classRecord});
}

int SendChangedCompetitorsXml(platform::Hwnd window) {
  return SendCompetitorsXml(window, {false, false, Network().xmlBuffers.competitorRecord});
}

int SendChangedCompetitorsWhole(platform::Hwnd window, const char* where) {
  const XmlFieldSet fields = AllXmlRecordFields();
  const int sent = SendCompetitorsXml(window, {false, false, Network().xmlBuffers.competitorRecord, &fields});
  TellUnsentCompetitors(where, "l\xe4hetysvirhe");
  return sent;
}

void TellUnsentCompetitors(const char* where, const char* why) {
  const int unsent = CountChangedCompetitors();
  if (unsent < 1) return;
  char text[96];
  snprintf(text, sizeof text, "%d kilpailijan muutos ei l\xe4htenyt muille koneille (%s)", unsent, why);
  AppendLog(where, text);
  if (AppState().statusBar) SetStatusText(text, 4);
}

std::string FormatXmlFieldCodes(int kind) {
  std::string out;
  for (int code = 1; code < kFieldCodes; ++code) {
    if (FieldCatalogue(code).kind != kind || !XmlFields().fields.test(static_cast<size_t>(code))) continue;
    out += std::to_string(code) + ",";
  }
  return out;
}

void SaveXmlFieldSelection() {
  const std::string ini = WorkFilePath("Tikora.ini");
  platform::ProfileWriteString("XML", "Sarja", FormatXmlFieldCodes(kFieldKindClass), ini);
  platform::ProfileWriteString("XML", "Kilpailija", FormatXmlFieldCodes(kFieldKindCompetitor), ini);
}

}  // namespace tikora
