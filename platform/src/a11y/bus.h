// Whether the session's accessibility bus says assistive technology is on,
// asked without any D-Bus library: the answer decides whether the bridge,
// and with it GLib and D-Bus, is loaded at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pm::a11y {

enum class BusAnswer { Enabled, Disabled, NoAnswer };

// Asks org.a11y.Bus on the session bus at address (DBUS_SESSION_BUS_ADDRESS
// form) for org.a11y.Status IsEnabled and ScreenReaderEnabled; Enabled when
// either is true. Gives up after timeoutMs.
BusAnswer AskAccessibilityStatus(const std::string& address, int timeoutMs);

// The same on a connection kept open: when the switches are off, waits for
// either to be turned on, or until stopFd becomes readable (NoAnswer).
BusAnswer WaitForAccessibility(const std::string& address, int timeoutMs, int stopFd);

// The parts of the wire format, open to tests. A method call with no
// arguments, one string (arg2 null) or two, little-endian.
std::string MethodCall(uint32_t serial, const char* destination, const char* path,
                       const char* interface, const char* member, const char* arg1,
                       const char* arg2);

// One message read from the front of bytes: its length in bytes once
// complete (0: more bytes are needed, -1: not a message this reader takes).
long MessageLength(const uint8_t* bytes, size_t size);

// The reply to serial in a complete message: true with *value when it is a
// method return whose body is a variant holding a boolean.
bool ReplyBoolean(const uint8_t* message, size_t size, uint32_t serial, bool* value);

}  // namespace pm::a11y
