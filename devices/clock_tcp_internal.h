// The TCP skeleton of the timers behind a serial-port server: connect, wait on the
// socket and the entry's shutdown signal, feed the bytes to a framer and each message
// to a parser, and drive the lamp. Shared by Timy, Powertime and ATU-X.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "devices/device_thread.h"
#include "devices/net_devices.h"
#include "network/peer_tables.h"
#include "platform/window/message_box.h"

namespace tikora {

// `greet` runs once the connection stands (ATU-X asks for the version there).
template <class Framer, class Parse>
int ReadClockTcp(NetDeviceEntry& entry, const DeviceSettings& settings, int waitMs, Framer framer, Parse parse,
                 const std::function<void(platform::SocketHandle, DeviceIo&)>& greet = {}) {
  std::atomic_ref<int> state(entry.state);
  std::atomic_ref<int> lines(entry.polling);
  const NetworkState& net = Network();
  const bool follow = net.settings.serMonitor;
  DeviceIo io(entry.window, MsgAddTime, entry.lamp, settings, entry.shutdown.get());
  state = 1;
  platform::SocketHandle s = ConnectNetDevice(entry, [&](const std::string& text, const char* caption) {
    io.Notice(text, caption, platform::MB_ICONINFORMATION);
  });
  if (s == platform::kNoSocket) {
    io.FreeLamp();
    state = -1;
    return -1;
  }
  std::atomic_ref<platform::SocketHandle>(entry.socket) = s;
  state = 3;
  io.SetLamp(kLampData);
  io.TakeClockReference();
  if (greet) greet(s, io);
  int result = 0;
  bool closed = false;
  char buffer[70];
  while (state >= 1) {
    if (closed) {
      // The far end has gone: the error lamp stays until the entry is stopped or
      // restarted (its state cleared), the socket has nothing more.
      io.SetLamp(kLampError);
      if (platform::WaitSocket(entry.shutdown->fd(), nullptr, waitMs) == platform::WaitResult::TimedOut) continue;
      result = -777;
      break;
    }
    const platform::WaitResult w = platform::WaitSocket(s, entry.shutdown.get(), waitMs);
    if (w == platform::WaitResult::TimedOut) {
      io.SetLamp(kLampQuiet);
      continue;
    }
    if (w == platform::WaitResult::Stopped || w == platform::WaitResult::Failed) {
      io.SetLamp(kLampError);
      result = w == platform::WaitResult::Stopped ? -777 : -errno;
      break;
    }
    int error = 0;
    long n = platform::ReceiveSome(s, buffer, sizeof buffer, &error);
    if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) continue;
    if (n < 0 && error != ECONNRESET) {
      io.SetLamp(kLampError);
      result = -error;
      break;
    }
    if (n <= 0) {
      closed = true;
      if (follow) {
        std::string name;
        GetNetDeviceName(entry.deviceType, &name);
        char text[160];
        std::snprintf(text, sizeof text, "%s lopetti, IP=%s, tapahtumia %d", name.c_str(),
                      platform::FormatIPv4(entry.address).c_str(), lines.load());
        io.Notice(text, "Muutos verkkoyhteyksiin", platform::MB_ICONINFORMATION);
      }
      continue;
    }
    io.SetLamp(kLampData);
    for (long i = 0; i < n; ++i) {
      framer.Feed(static_cast<uint8_t>(buffer[i]), io, [&](const std::string& line) {
        parse(line, io);
        ++lines;
      });
    }
  }
  platform::CloseGracefully(s);
  std::atomic_ref<platform::SocketHandle>(entry.socket) = platform::kNoSocket;
  io.FreeLamp();
  entry.lamp = -1;
  state = 0;
  return result;
}

}  // namespace tikora
