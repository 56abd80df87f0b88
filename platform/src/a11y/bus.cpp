// A D-Bus client just large enough for two property reads: connect to the
// session bus, authenticate as this user, say Hello, read org.a11y.Status.
#include "a11y/bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace pm::a11y {

namespace {

constexpr uint8_t kMethodCall = 1;
constexpr uint8_t kMethodReturn = 2;
constexpr uint8_t kError = 3;
constexpr uint8_t kSignal = 4;
constexpr uint8_t kFieldPath = 1, kFieldInterface = 2, kFieldMember = 3, kFieldReplySerial = 5,
                  kFieldDestination = 6, kFieldSignature = 8;
// 1,048,576 bytes. MessageLength applies it to the body and to the header fields separately, and
// receive() stops reading once more than this is waiting.
constexpr size_t kLargestMessage = 1 << 20;
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// What the accessibility bus says when its switches change.
constexpr const char* kSwitchMatch =
    "type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'";

// Builds D-Bus data, little-endian. Alignment is counted from the start of bytes, so a body built
// in its own Writer stays aligned if it is appended at a multiple of 8, as MethodCall does.
struct Writer {
    std::string bytes;
    // Fills with zeros up to the next multiple: 13 bytes padded to 4 become 16.
    void pad(size_t alignment) {
        while (bytes.size() % alignment) {
            bytes.push_back('\0');
        }
    }
    void byte(uint8_t b) { bytes.push_back(char(b)); }
    void u32(uint32_t v) {
        pad(4);
        // The lowest byte goes first, to match the 'l' mark in the header: 258 is written as 2, 1,
        // 0, 0.
        for (int i = 0; i < 4; ++i) {
            byte(uint8_t(v >> (8 * i)));
        }
    }
    // The length leaves out the closing zero byte, which is still written.
    void string(const char* s) {
        u32(uint32_t(std::strlen(s)));
        bytes.append(s);
        byte(0);
    }
    // Unlike a string, a signature has a single length byte and no alignment.
    void signature(const char* s) {
        byte(uint8_t(std::strlen(s)));
        bytes.append(s);
        byte(0);
    }
    // A header field is a code and a variant, begun on a multiple of 8. Types other than 'g' are
    // written as strings, which fits 's' and 'o' but not numbers.
    void field(uint8_t code, const char* type, const char* value) {
        pad(8);
        byte(code);
        signature(type);
        if (*type == 'g') {
            signature(value);
        } else {
            string(value);
        }
    }
};

// Reads a message in place; every read is checked against its end.
struct Reader {
    // Borrowed: the message must outlive the Reader.
    const uint8_t* bytes;
    size_t size;
    bool little;
    size_t pos = 0;

    bool align(size_t alignment) {
        // Rounds up, so 13 aligned to 8 becomes 16. This can pass the end of the message, hence
        // the test.
        pos = (pos + alignment - 1) / alignment * alignment;
        return pos <= size;
    }
    bool byte(uint8_t* out) {
        if (pos >= size) {
            return false;
        }
        *out = bytes[pos++];
        return true;
    }
    bool u32(uint32_t* out) {
        // align() must succeed first: it ensures pos <= size, without which the unsigned
        // subtraction would wrap to a huge number.
        if (!align(4) || size - pos < 4) {
            return false;
        }
        const uint8_t* b = bytes + pos;
        *out = little ? uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                            uint32_t(b[3]) << 24
                      : uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 |
                            uint32_t(b[0]) << 24;
        pos += 4;
        return true;
    }
    bool signature(std::string* out) {
        uint8_t length;
        // The 1 counts the closing zero byte, whose place is looked at after it is known to lie
        // inside the message.
        if (!byte(&length) || size - pos < size_t(length) + 1 || bytes[pos + length] != 0) {
            return false;
        }
        out->assign(reinterpret_cast<const char*>(bytes + pos), length);
        pos += length + 1;
        return true;
    }
    bool skipString() {
        uint32_t length;
        if (!u32(&length) || size - pos < size_t(length) + 1) {
            return false;
        }
        pos += size_t(length) + 1;
        return true;
    }
    // A header field's value of a basic type.
    bool skipValue(char type) {
        std::string ignored;
        uint32_t number;
        uint8_t b;
        switch (type) {
            case 's':
            case 'o':
                return skipString();
            case 'g':
                return signature(&ignored);
            case 'u':
            case 'i':
            case 'b':
                return u32(&number);
            case 'y':
                return byte(&b);
            // Arrays, structs and other containers are not understood here, and ReadHeader then
            // refuses the whole message.
            default:
                return false;
        }
    }
};

// What ReadHeader keeps of a message. A field that is absent leaves its default, and
// hasReplySerial tells a missing reply serial from a given one.
struct Header {
    uint8_t type = 0;
    std::string member;
    uint32_t replySerial = 0;
    bool hasReplySerial = false;
    std::string signature;
    size_t bodyStart = 0;
};

bool ReadHeader(const uint8_t* message, size_t size, Header* h) {
    // The buffer must hold exactly one whole message. This also guarantees the 16 fixed bytes, so
    // the reads up to offset 16 need no check of their own.
    if (MessageLength(message, size) != long(size)) {
        return false;
    }
    Reader r{message, size, message[0] == 'l'};
    h->type = message[1];
    uint32_t fieldsLength = 0;
    r.pos = 12;
    r.u32(&fieldsLength);
    size_t fieldsEnd = 16 + size_t(fieldsLength);
    while (r.align(8) && r.pos < fieldsEnd) {
        uint8_t code;
        std::string type;
        // A field's value is a variant; one type character means a basic type.
        if (!r.byte(&code) || !r.signature(&type) || type.size() != 1) {
            return false;
        }
        // Code and type must both match. A known code with an unexpected type falls through to
        // skipValue and is ignored.
        if (code == kFieldReplySerial && type == "u") {
            if (!r.u32(&h->replySerial)) {
                return false;
            }
            h->hasReplySerial = true;
        } else if (code == kFieldMember && type == "s") {
            uint32_t length;
            if (!r.u32(&length) || r.size - r.pos < size_t(length) + 1) {
                return false;
            }
            h->member.assign(reinterpret_cast<const char*>(r.bytes + r.pos), length);
            r.pos += size_t(length) + 1;
        } else if (code == kFieldSignature && type == "g") {
            if (!r.signature(&h->signature)) {
                return false;
            }
        } else if (!r.skipValue(type[0])) {
            return false;
        }
    }
    // The body starts at the next multiple of 8: 61 bytes of fields end at 77, so the body starts
    // at 80.
    h->bodyStart = (fieldsEnd + 7) / 8 * 8;
    // Alignment may carry the position up to 7 bytes past the fields. With an end at 77, position
    // 80 passes, while 88 means a field ran over.
    return r.pos <= fieldsEnd + 7;
}

// DBUS_SESSION_BUS_ADDRESS values are %-escaped; the escapes were checked.
std::string Unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%') {
            // Two hex digits must follow, or std::stoi could throw; SocketAddresses checks this
            // before calling. For example, %2f becomes a slash.
            out.push_back(char(std::stoi(value.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The socket addresses of the unix: entries, in order.
std::vector<sockaddr_un> SocketAddresses(const std::string& address) {
    std::vector<sockaddr_un> found;
    size_t start = 0;
    // After the last entry start is set to one past the size, which ends the loop.
    while (start <= address.size()) {
        size_t end = address.find(';', start);
        std::string entry = address.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? address.size() + 1 : end + 1;
        if (entry.compare(0, 5, "unix:") != 0) {
            continue;
        }
        // The first 5 characters are the unix: prefix; key=value pairs separated by commas follow.
        for (size_t pos = 5; pos < entry.size();) {
            size_t comma = entry.find(',', pos);
            std::string pair = entry.substr(pos, comma == std::string::npos ? comma : comma - pos);
            pos = comma == std::string::npos ? entry.size() : comma + 1;
            size_t eq = pair.find('=');
            if (eq == std::string::npos) {
                continue;
            }
            std::string key = pair.substr(0, eq), raw = pair.substr(eq + 1);
            bool escapesValid = true;
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '%' &&
                    (i + 2 >= raw.size() || !IsHex(raw[i + 1]) || !IsHex(raw[i + 2]))) {
                    escapesValid = false;
                }
            }
            // A bad escape yields an empty value, which the test below drops along with values
            // that were empty from the start.
            std::string value = escapesValid ? Unescape(raw) : std::string();
            bool abstract = key == "abstract";
            if ((key != "path" && !abstract) || value.empty()) {
                continue;
            }
            sockaddr_un sa{};
            sa.sun_family = AF_UNIX;
            // On Linux an abstract name begins with a zero byte, so the value is copied one place
            // further on.
            size_t offset = abstract ? 1 : 0;
            // Leaves at least one zero byte at the end. With the 108 bytes Linux has for sun_path,
            // a path may take 107 and an abstract name 106.
            if (value.size() + offset >= sizeof sa.sun_path) {
                continue;
            }
            std::memcpy(sa.sun_path + offset, value.data(), value.size());
            found.push_back(sa);
        }
    }
    return found;
}

// One client connection: open(), then authenticate(), then send() and nextMessage(). It owns its
// socket and closes it; the stop descriptor stays the caller's.
class Connection {
  public:
    Connection(int timeoutMs, int stopFd) : stopFd_(stopFd) { setDeadline(timeoutMs); }
    ~Connection() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }

    bool open(const std::string& address) {
        for (const sockaddr_un& sa : SocketAddresses(address)) {
            fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // Every byte within the given length belongs to an abstract name, so its length must
            // be exact. A path ends at its zero byte and can be passed with the whole structure.
            socklen_t length =
                sa.sun_path[0]
                    ? sizeof sa
                    : socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(sa.sun_path + 1));
            if (fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&sa), length) == 0) {
                return true;
            }
            if (fd_ >= 0) {
                close(fd_);
                // Reset so that the destructor does not close the descriptor a second time.
                fd_ = -1;
            }
        }
        return false;
    }

    bool send(const std::string& bytes) {
        // A partial write counts as failure. MSG_NOSIGNAL makes a closed peer an error result
        // instead of a SIGPIPE that could end the process.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    // From now on; -1: no limit.
    void setDeadline(int timeoutMs) {
        limited_ = timeoutMs >= 0;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    }

    // More bytes into in_, waiting no longer than the deadline; a stop
    // descriptor that becomes readable ends the wait.
    bool receive() {
        // Worked out afresh on each call, so a reply that trickles in does not extend the total
        // wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        pollfd p[] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        // The order matters: revents is read after poll has filled it. Without a stop descriptor
        // poll sees one entry, and p[1].revents keeps its initial 0. A stop wins even when data is
        // waiting too.
        if ((limited_ && left.count() <= 0) || in_.size() > kLargestMessage ||
            poll(p, stopFd_ >= 0 ? 2 : 1, limited_ ? int(left.count()) : -1) <= 0 || p[1].revents ||
            !p[0].revents) {
            return false;
        }
        uint8_t chunk[4096];
        ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        // Zero means that the other side closed the connection.
        if (n <= 0) {
            return false;
        }
        in_.insert(in_.end(), chunk, chunk + n);
        return true;
    }

    bool authenticate() {
        // EXTERNAL wants the user id as the hex form of its decimal digits: 1000 is sent as
        // 31303030.
        std::string uid = std::to_string(geteuid()), hex;
        for (char c : uid) {
            static const char digits[] = "0123456789abcdef";
            hex.push_back(digits[(c >> 4) & 0xF]);
            hex.push_back(digits[c & 0xF]);
        }
        // D-Bus expects a single zero byte ahead of the first authentication line.
        if (!send(std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n")) {
            return false;
        }
        for (;;) {
            // The reply may arrive in pieces, so the buffer is searched again after every
            // receive().
            auto crlf = std::search(in_.begin(), in_.end(), kCrLf, kCrLf + 2);
            if (crlf != in_.end()) {
                bool ok = crlf - in_.begin() >= 3 && std::memcmp(in_.data(), "OK ", 3) == 0;
                // Removes just the reply line; bytes after it stay in in_ for nextMessage().
                in_.erase(in_.begin(), crlf + 2);
                return ok && send("BEGIN\r\n");
            }
            if (!receive()) {
                return false;
            }
        }
    }

    // The next whole message, or false when none came in time.
    bool nextMessage(std::vector<uint8_t>* message) {
        for (;;) {
            long length = MessageLength(in_.data(), in_.size());
            // Once a header makes no sense there is no telling where the next message begins, so
            // the stream is given up.
            if (length < 0) {
                return false;
            }
            if (length > 0) {
                message->assign(in_.begin(), in_.begin() + length);
                in_.erase(in_.begin(), in_.begin() + length);
                return true;
            }
            if (!receive()) {
                return false;
            }
        }
    }

  private:
    static constexpr char kCrLf[] = "\r\n";
    std::chrono::steady_clock::time_point deadline_;
    bool limited_ = true;
    int stopFd_;
    int fd_ = -1;
    // Bytes received but not yet used; authenticate() and nextMessage() both take from its front.
    std::vector<uint8_t> in_;
};

}  // namespace

// Builds a call with up to two string arguments; arg2 without arg1 is dropped. The body is made
// first, since its length stands in the header ahead of it.
std::string MethodCall(uint32_t serial, const char* destination, const char* path,
                       const char* interface, const char* member, const char* arg1,
                       const char* arg2) {
    Writer body;
    if (arg1) {
        body.string(arg1);
    }
    if (arg1 && arg2) {
        body.string(arg2);
    }
    Writer w;
    // The fixed start: byte order, message type, no flags (so a reply is expected), protocol
    // version 1.
    w.byte('l');
    w.byte(kMethodCall);
    w.byte(0);
    w.byte(1);
    w.u32(uint32_t(body.bytes.size()));
    w.u32(serial);
    w.u32(0);  // the fields' length, set below
    size_t fieldsStart = w.bytes.size();
    w.field(kFieldPath, "o", path);
    w.field(kFieldInterface, "s", interface);
    w.field(kFieldMember, "s", member);
    w.field(kFieldDestination, "s", destination);
    if (arg1) {
        w.field(kFieldSignature, "g", arg2 ? "ss" : "s");
    }
    // Measured before the final padding, which is not part of the fields' length.
    uint32_t fieldsLength = uint32_t(w.bytes.size() - fieldsStart);
    for (int i = 0; i < 4; ++i) {
        // Offset 12 follows the 4 fixed bytes, the body length and the serial.
        w.bytes[12 + i] = char(uint8_t(fieldsLength >> (8 * i)));
    }
    // The header is padded to a multiple of 8 even when no body follows.
    w.pad(8);
    return w.bytes + body.bytes;
}

// Gives the full length of the message at the front of bytes, 0 while more bytes are needed, or -1
// if this cannot be a message that is accepted here.
long MessageLength(const uint8_t* bytes, size_t size) {
    if (size < 16) {
        return 0;
    }
    if ((bytes[0] != 'l' && bytes[0] != 'B') || bytes[3] != 1) {
        return -1;
    }
    Reader r{bytes, size, bytes[0] == 'l'};
    uint32_t bodyLength = 0, fieldsLength = 0;
    r.pos = 4;
    r.u32(&bodyLength);
    r.pos = 12;
    r.u32(&fieldsLength);
    // Tested before waiting for the rest, so that a huge length does not make the caller collect
    // bytes for it.
    if (bodyLength > kLargestMessage || fieldsLength > kLargestMessage) {
        return -1;
    }
    // The fields are padded to 8, the body is not: 61 bytes of fields and a body of 8 give 80 + 8
    // = 88.
    size_t total = (16 + size_t(fieldsLength) + 7) / 8 * 8 + bodyLength;
    return size < total ? 0 : long(total);
}

// Accepts just the reply to this serial whose body is one variant holding a boolean; otherwise
// *value stays unchanged.
bool ReplyBoolean(const uint8_t* message, size_t size, uint32_t serial, bool* value) {
    Header h;
    if (!ReadHeader(message, size, &h) || h.type != kMethodReturn || !h.hasReplySerial ||
        h.replySerial != serial || h.signature != "v") {
        return false;
    }
    Reader r{message, size, message[0] == 'l', h.bodyStart};
    std::string type;
    uint32_t b;
    // With the body at 80, the signature takes 80 to 82 and the number is aligned to 84. D-Bus
    // allows 0 and 1 as booleans.
    if (!r.signature(&type) || type != "b" || !r.u32(&b) || b > 1) {
        return false;
    }
    *value = b == 1;
    return true;
}

namespace {

// Hello must be the first message on a bus connection. It uses serial 1, and also is sent right
// behind it without waiting for the reply, which AskSwitches later skips.
bool Start(Connection& bus, const std::string& address, const std::string& also) {
    return bus.open(address) && bus.authenticate() &&
           bus.send(MethodCall(1, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "Hello", nullptr, nullptr) +
                    also);
}

// Other signals, such as the NameAcquired that a bus sends after Hello, do not count.
bool IsSwitchChange(const Header& h) {
    return h.type == kSignal && h.member == "PropertiesChanged";
}

// Reads both switches, with serials first and first + 1. *changed: the
// switches changed while they were read, so the answer may be old.
BusAnswer AskSwitches(Connection& bus, uint32_t first, bool* changed) {
    // Both calls go out together; the replies are told apart by serial, so they may come in either
    // order.
    if (!bus.send(MethodCall(first, "org.a11y.Bus", "/org/a11y/bus", kProperties, "Get",
                             "org.a11y.Status", "IsEnabled") +
                  MethodCall(first + 1, "org.a11y.Bus", "/org/a11y/bus", kProperties, "Get",
                             "org.a11y.Status", "ScreenReaderEnabled"))) {
        return BusAnswer::NoAnswer;
    }
    int answered = 0;
    bool enabled = false;
    std::vector<uint8_t> message;
    while (answered < 2 && bus.nextMessage(&message)) {
        Header h;
        if (!ReadHeader(message.data(), message.size(), &h)) {
            continue;
        }
        *changed = *changed || IsSwitchChange(h);
        // Replies to Hello and AddMatch, and signals, end here.
        if (!h.hasReplySerial || (h.replySerial != first && h.replySerial != first + 1)) {
            continue;
        }
        bool value = false;
        // An error counts as an answer of off, because value stays false. A reply of another shape
        // is not counted, and the wait goes on.
        if (h.type == kError ||
            ReplyBoolean(message.data(), message.size(), h.replySerial, &value)) {
            enabled = enabled || value;
            ++answered;
        }
    }
    // One switch known to be on settles the matter. One that is off while the other is silent does
    // not, so that is NoAnswer and not Disabled.
    if (answered < 2) {
        return enabled ? BusAnswer::Enabled : BusAnswer::NoAnswer;
    }
    return enabled ? BusAnswer::Enabled : BusAnswer::Disabled;
}

}  // namespace

BusAnswer AskAccessibilityStatus(const std::string& address, int timeoutMs) {
    Connection bus(timeoutMs, -1);
    bool changed = false;
    // Serial 1 went to Hello, so the reads use 2 and 3.
    return Start(bus, address, "") ? AskSwitches(bus, 2, &changed) : BusAnswer::NoAnswer;
}

BusAnswer WaitForAccessibility(const std::string& address, int timeoutMs, int stopFd) {
    Connection bus(timeoutMs, stopFd);
    // The signals are subscribed to before the first read, so a change between reading and waiting
    // is not missed.
    if (!Start(bus, address,
               MethodCall(2, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "AddMatch", kSwitchMatch, nullptr))) {
        return BusAnswer::NoAnswer;
    }
    // Each round uses two serials: 3 and 4, then 5 and 6. A late reply to an earlier round thus
    // cannot pass for a new one.
    for (uint32_t serial = 3;; serial += 2) {
        bool changed = false;
        BusAnswer answer = AskSwitches(bus, serial, &changed);
        if (answer != BusAnswer::Disabled) {
            return answer;
        }
        // While the switches are off the wait has no time limit; a signal, the stop descriptor or
        // a failing connection ends it.
        bus.setDeadline(-1);
        std::vector<uint8_t> message;
        Header h;
        // If a change already arrived during the read, the wait is skipped and the switches are
        // read again.
        while (!changed && bus.nextMessage(&message)) {
            changed = ReadHeader(message.data(), message.size(), &h) && IsSwitchChange(h);
        }
        if (!changed) {
            return BusAnswer::NoAnswer;
        }
        // The next read is timed again, from now.
        bus.setDeadline(timeoutMs);
    }
}

}  // namespace pm::a11y
