// Whole class and competitor records, and split points with their values, sent as flat
// XML records: at once to the connected workstations (with the network bit of
// EventOutputMask) and to the serial output ports. The fields a record carries are the
// chosen ones of XmlFields(), kept in section "XML" of the settings file.
#pragma once

#include <string>

#include "core/xml_records.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kXmlTransferMenuCommand = 40078;

// What became of one record.
enum class XmlSendResult {
  Sent,           // went to the network (when on) and the output ports
  NetworkFailed,  // the network send failed; the output ports still had it
  TooLong,        // refused: it does not fit its buffer (logged)
};

// One record to the network and the output ports. `withNul` sends the terminating NUL
// too (class and competitor records); `capacity` is the record's buffer. `what` names the
// record in the log line of a refused one.
XmlSendResult SendXmlRecord(const std::string& text, bool withNul, int capacity, const std::string& what);

// A box that tells how many records were refused as too long; nothing when none.
void ReportRefusedXmlRecords(platform::Hwnd owner, int refused);

// The classes (0 the header included) and competitors whose changed bit is set.
int CountChangedClasses();
int CountChangedCompetitors();

// What a run over the class or competitor records did, for a window that tells it.
struct XmlTransferOutcome {
  int sent = 0;
  int refused = 0;               // too long (logged and told in a box)
  bool networkStopped = false;   // a failed network send ended the run
};

// How a run over the class or competitor records goes.
struct XmlTransferRun {
  bool all = false;                   // every record, else those whose changed bit is set
  bool stopOnNetworkFailure = false;  // the transfer sheet's pages stop at a failed send
  int capacity = 0;                   // the record buffer
  // The fields sent; null: RecordFields(). A window that made whole records (a start
  // plan, a new relay team) sends every field, whatever the field boxes choose.
  const XmlFieldSet* fields = nullptr;
  XmlTransferOutcome* outcome = nullptr;  // filled in when given
};
// Sends the records taken, clearing the changed bit of each that went, with a progress
// bar along the bottom of `window` (none without a window). A refused record and one
// whose network send failed keep their bits; the refused are reported in one box at the
// end. The number sent.
int SendClassesXml(platform::Hwnd window, const XmlTransferRun& run);
int SendCompetitorsXml(platform::Hwnd window, const XmlTransferRun& run);

// The chosen fields, and always those a record is found by on the receiving side (class
// number and code, bib and class, leg and team): without them a peer could store nothing
// of it, or would store a relay leg over its team.
XmlFieldSet RecordFields();

// Every class whose changed bit is set, and its bit cleared; a progress bar along the
// bottom of `window` meanwhile. The number sent. A class whose network send failed or
// that was refused keeps its bit; neither stops the rest.
int SendChangedClassesXml(platform::Hwnd window);
// The same for competitors.
int SendChangedCompetitorsXml(platform::Hwnd window);
// Every changed competitor with every field, whatever the field boxes choose: a window
// that made whole records (relay teams, formed teams) sends them so. What could not go
// is told under `where` (TellUnsentCompetitors). The number sent.
int SendChangedCompetitorsWhole(platform::Hwnd window, const char* where);
// Changes kept back from the other workstations are told in the status bar and the log:
// their changed bits stay, so a later send or XML transfer still takes them.
void TellUnsentCompetitors(const char* where, const char* why);

// "Sarja" (the chosen class fields) and "Kilpailija" (the chosen competitor fields) of
// section "XML", as "%d," per code in code order.
std::string FormatXmlFieldCodes(int kind);
void SaveXmlFieldSelection();

}  // namespace tikora
