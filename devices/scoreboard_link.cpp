// YHTEYS: the scoreboard's connection, a COM port held by the board window itself or a
// plain TCP connection to a serial-port server entry of type 158.
#include <cstdio>
#include <string>

#include "core/work_folder.h"
#include "devices/external_devices.h"
#include "devices/net_devices.h"
#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "devices/scoreboard.h"
#include "network/network_sheet.h"
#include "network/peer_tables.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// Because this returns void, a handler can report and leave in one statement, "return Say(...)".
void Say(Hwnd dialog, const char* text) { SetDlgItemText(dialog, kLinkStatus, text); }

// The texts are single-byte, \xe4 and \xf6 being the Finnish letters a and o with dots. A hex
// escape swallows every hex digit that follows it, so a letter a-f or a digit right after one
// needs a split string. Labels with id -1 are never written to later, while kLinkStatus is where
// Say puts its messages.
DialogTemplate MakeLinkTemplate() {
  DialogTemplate t;
  t.name = "YHTEYS";
  t.caption = "Laitteen liit\xe4nn\xe4n valinta";
  t.cx = 320;
  t.cy = 200;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      Label(-1, "Sarjaportit", 6, 4, 140, 9),
      ListBox(kLinkPorts, 6, 14, 140, 80, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Button(kLinkOpenCom, "&COM-portti-yhteys", 6, 98, 140, 14),
      Button(kLinkComSettings, "COM-portin &asetukset", 6, 114, 140, 14),
      Button(kLinkReleaseCom, "&Vapauta COM-portti", 6, 130, 140, 14),
      Label(-1, "Voimassaolevat SerialServer-yhdeydet", 154, 4, 160, 9),
      ListBox(kLinkEntries, 154, 14, 160, 64, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Label(-1, "Laitteen IP-osoite:portti", 154, 82, 160, 9),
      EditBox(kLinkAddress, 154, 92, 160, 12),
      Button(kLinkAddIp, "&Lis\xe4\xe4 uusi", 154, 108, 78, 14),
      Button(kLinkConnectIp, "&Liit\xe4 Korenix tai MOXA-yhteydell\xe4", 154, 124, 160, 14),
      Button(kLinkDisconnectIp, "&Pura valittu IP-yhteys", 154, 140, 160, 14),
      Button(kLinkDeleteIp, "&Deletoi valittu IP-yhteys", 154, 156, 160, 14),
      Label(kLinkStatus, "", 6, 186, 240, 9),
      DefaultButton(kLinkClose, "&Sulje n\xe4ytt\xf6", 250, 182, 64, 14),
  };
  return t;
}

// The low word of the row's item data is the COM number. Without a selection the result is 0,
// which is also the comNumber of a free slot, so callers must rule it out before searching the
// slots.
int SelectedCom(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kLinkPorts);
  const int row = ListBoxGetCurSel(list);
  return row < 0 ? 0 : static_cast<int>(LowWord(ListBoxGetItemData(list, row)));
}

// The item data's low 16 bits are the index into netDevices, -1 standing for no selection. Item
// data of -1 would come out as 65535, so callers also check the result against kNetDeviceCount.
int SelectedEntry(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kLinkEntries);
  const int row = ListBoxGetCurSel(list);
  return row < 0 ? -1 : static_cast<int>(ListBoxGetItemData(list, row) & 0xFFFF);
}

void ListPorts(Hwnd dialog, int com) { ListCommPorts(dialog, kLinkPorts, com); }

void OpenCom(Hwnd dialog) {
  const int com = SelectedCom(dialog);
  if (com < 1) return Say(dialog, "Valitse listasta jokin portti");
  int index = -1;
  // A slot that already carries this port number wins over a free one, so a port does not take two
  // slots. ReleaseCom leaves comNumber in place, and a reopened port therefore finds its earlier
  // slot here.
  for (int i = 0; i < kPortSlotCount && index < 0; ++i)
    if (Devices().slots[static_cast<size_t>(i)].comNumber == com) index = i;
  for (int i = 0; i < kPortSlotCount && index < 0; ++i)
    if (Devices().slots[static_cast<size_t>(i)].comNumber == 0) index = i;
  if (index < 0) return Say(dialog, "Porttien maksimim\xe4\xe4r\xe4 t\xe4ynn\xe4");
  PortSlot& slot = Devices().slots[static_cast<size_t>(index)];
  // Checked before anything in the slot changes. A slot with runFlag 1 is refused even when
  // PortHolder gives no name; the message then says just "laite".
  if (const std::string holder = PortHolder(com); !holder.empty() || slot.runFlag == 1) {
    const std::string text = "COM-portti on k\xe4yt\xf6ss\xe4: " + (holder.empty() ? std::string("laite") : holder);
    return Say(dialog, text.c_str());
  }
  ScoreboardState& board = Scoreboard();
  board.connectionKind = 1;
  const SerialHandle h = OpenComm(com);
  if (h == kNoSerial) {
    Say(dialog, "Taulua ei l\xf6ydy");
  } else {
    // The slot is filled in only after the port has opened, so a failed attempt leaves it as it
    // was and the stored PORT unchanged.
    slot.comNumber = com;
    slot.handle = h;
    slot.window = dialog;
    slot.deviceCode = kDeviceScoreboard;
    slot.scoreboardFlag = 1;
    board.serialSlot = index;
    ProfileWriteString("TTAULU", "PORT", std::to_string(com), Ini());
    Say(dialog, "Taulu avattu");
  }
  ListPorts(dialog, com);
}

void ReleaseCom(Hwnd dialog) {
  const int com = SelectedCom(dialog);
  int index = -1;
  // The com > 0 test matters: with nothing selected com is 0 and would otherwise match the first
  // free slot.
  for (int i = 0; i < kPortSlotCount && index < 0; ++i)
    if (com > 0 && Devices().slots[static_cast<size_t>(i)].comNumber == com) index = i;
  if (index < 0) return Say(dialog, "Taulua ei edes l\xf6ytynyt");
  PortSlot& slot = Devices().slots[static_cast<size_t>(index)];
  // The board's own slot passes with device code 158 and runFlag 0. With runFlag 1 it is refused
  // whatever the code, and an open handle under another code is refused too.
  if (slot.runFlag == 1 || (slot.deviceCode != kDeviceScoreboard && slot.handle != kNoSerial)) {
    // Another device's port: its thread closes it, never the board.
    const std::string holder = PortHolder(com);
    const std::string text = "Portti ei ole taulun: " + (holder.empty() ? std::string("ei k\xe4yt\xf6ss\xe4") : holder);
    return Say(dialog, text.c_str());
  }
  if (slot.handle != kNoSerial) {
    slot.handle = CloseComm(slot.handle);
    slot.runFlag = 0;
    Say(dialog, "Taulun yhteys katkaistu");
  } else {
    Say(dialog, "Tauluun ei ollut yhteytt\xe4");
  }
  // The board's marks are cleared even when no handle was open, so a slot left half set is tidied
  // as well. comNumber stays.
  slot.window = 0;
  slot.scoreboardFlag = 0;
  slot.deviceCode = kDeviceNone;
  Scoreboard().serialSlot = -1;
  ProfileWriteString("TTAULU", "PORT", std::nullopt, Ini());
  ListPorts(dialog, com);
}

// The dialog edits a copy, so cancelling leaves the shared settings untouched. Accepted values are
// only stored here; no open port is altered.
void ComSettings(Hwnd dialog) {
  SerialLine line = PortSettings().line;
  if (!EditLineSettings(dialog, &line)) return Say(dialog, "Peruutit itse toiminnon");
  PortSettings().line = line;
  Say(dialog, "Yhteysarvot on asetettu OK");
}

void FillEntries(Hwnd dialog) { FillNetDeviceList(GetDlgItem(dialog, kLinkEntries)); }

// Only reserves a place in the device table: the first free one gets type 158 with the address and
// port read from the field. The connection itself is made by ConnectIp on the selected row.
void AddIp(Hwnd dialog) {
  const std::string text = GetDlgItemText(dialog, kLinkAddress);
  if (text.size() < 4) return Say(dialog, "Osoitekentt\xe4 on liian lyhyt");
  uint32_t address = 0;
  bool open = false;
  const int port = ReadSendPeer(0, &address, text.c_str(), &open);
  if (port <= 0) return Say(dialog, "Yhteyden osoite on virheellinen");
  for (int i = 0; i < kNetDeviceCount; ++i) {
    // A device that did not start keeps its place until it is deleted.
    if (!NetDeviceSlotFree(Network().netDevices[static_cast<size_t>(i)])) continue;
    SetNetDeviceEntry(i, kDeviceScoreboard, address, static_cast<uint16_t>(port));
    FillEntries(dialog);
    return;
  }
  Say(dialog, "Laitteelle ei ole tilaa");
}

std::string EntryAddress(const NetDeviceEntry& entry) {
  char text[48];
  std::snprintf(text, sizeof text, "%s:%d", FormatIPv4(entry.address).c_str(), entry.port);
  return text;
}

// Starts the selected entry's thread, provided the entry has no socket yet. A result of 0 counts
// as started, and only then is the address stored as the one to offer when the dialog next opens.
// The list is refilled either way, so it shows the entry's state after a failure too.
void ConnectIp(Hwnd dialog) {
  const int index = SelectedEntry(dialog);
  if (index < 0) return Say(dialog, "Valitse kytkett\xe4v\xe4 IP-yhteys");
  if (index >= kNetDeviceCount) return Say(dialog, "Laitteen paikassa virhe!!");
  NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(index)];
  if (NetDeviceSocket(entry) != kNoSocket) return Say(dialog, "Vanha yhteys on auki");
  SetDlgItemText(dialog, kLinkAddress, EntryAddress(entry));
  if (StartNetDeviceThread(index) == 0) {
    ProfileWriteString("TTAULU", "IP", EntryAddress(entry), Ini());
  } else {
    Say(dialog, "Yhteys laitteeseen ei onnistunut.");
  }
  FillEntries(dialog);
}

// Closes the socket directly from the dialog, which is allowed only for a scoreboard entry with no
// joinable thread. The board's network entry and connection kind are then reset, so nothing keeps
// pointing at the closed connection.
void DisconnectIp(Hwnd dialog) {
  const int index = SelectedEntry(dialog);
  if (index < 0 || index >= kNetDeviceCount) return Say(dialog, "Yhteys pit\xe4\xe4 ensin valita");
  NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(index)];
  if (NetDeviceSocket(entry) == kNoSocket) return Say(dialog, "Valittu yhteys oli jo katkaistu");
  // A timing device's connection is its thread's to close.
  if (entry.deviceType != kDeviceScoreboard || entry.thread.joinable())
    return Say(dialog, "Yhteys on laitteen k\xe4yt\xf6ss\xe4, pys\xe4yt\xe4 se sarjaporttiserverin sivulla");
  entry.socket = CloseSocketGracefully(dialog, entry.socket);
  entry.state = 0;
  Scoreboard().netEntry = -1;
  Scoreboard().connectionKind = 0;
  Say(dialog, "Valittu yhteys on nyt katkaistu");
  FillEntries(dialog);
}

// Requires the connection to be cut first. The place is overwritten rather than removed, so the
// other entries keep the indexes that the list rows and threads refer to.
void DeleteIp(Hwnd dialog) {
  const int index = SelectedEntry(dialog);
  if (index < 0 || index >= kNetDeviceCount) return Say(dialog, "Yhteys pit\xe4\xe4 ensin valita");
  NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(index)];
  if (NetDeviceSocket(entry) != kNoSocket) return Say(dialog, "Yhteys pit\xe4\xe4 ensin katkaista");
  // A thread that gave up has ended; joined here, the place is free again.
  if (entry.thread.joinable() && entry.state < 0) StopNetDeviceThread(index);
  SetNetDeviceEntry(index, 129, kNoAddress, 0);
  entry.state = -1;
  FillEntries(dialog);
}

}  // namespace

const DialogTemplate& ScoreboardConnectionTemplate() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const DialogTemplate t = MakeLinkTemplate();
  return t;
}

LResult ScoreboardConnectionProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // A nonzero lParam is the device type to set up for; zero means the scoreboard. The shared
      // line settings are replaced by that type's defaults at each opening, so values accepted in
      // ComSettings last only until then.
      const int type = lParam ? static_cast<int>(lParam) : kDeviceScoreboard;
      PortSettings().deviceCode = type;
      SetDefaultLineSettings(type, &PortSettings().line);
      ListPorts(dialog, ProfileGetInt("TTAULU", "PORT", 1, Ini()));
      // The network is started only if it is not up already. If that fails the entry list stays
      // unfilled, but the COM side still works.
      if (Network().initResult >= 0 || InitNetwork() >= 0) FillEntries(dialog);
      SetDlgItemText(dialog, kLinkAddress, ProfileGetString("TTAULU", "IP", "", Ini()));
      Say(dialog, "Com- ja IP-Portit listattu");
      return 1;
    }
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case kLinkOpenCom: OpenCom(dialog); return 0;
        case kLinkComSettings: ComSettings(dialog); return 0;
        case kLinkReleaseCom: ReleaseCom(dialog); return 0;
        case kLinkAddIp: AddIp(dialog); return 0;
        case kLinkConnectIp: ConnectIp(dialog); return 0;
        case kLinkDisconnectIp: DisconnectIp(dialog); return 0;
        case kLinkDeleteIp: DeleteIp(dialog); return 0;
        case kLinkEntries:
          // Selecting an unconnected entry copies its address to the field; for a connected one
          // the field is left alone and the status line asks to disconnect first.
          if (HighWord(wParam) == LBN_SELCHANGE) {
            const int index = SelectedEntry(dialog);
            if (index >= 0 && index < kNetDeviceCount) {
              const NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(index)];
              if (entry.socket != kNoSocket)
                Say(dialog, "Yhteys pit\xe4\xe4 ensin katkaista");
              else
                SetDlgItemText(dialog, kLinkAddress, EntryAddress(entry));
            }
          }
          return 0;
        case kLinkClose:
        // IDCANCEL also arrives from Esc and the title bar's close box. Closing ends only the
        // dialog; connections stay open in the device tables.
        case IDCANCEL: EndDialog(dialog, 0); return 0;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace tikora
