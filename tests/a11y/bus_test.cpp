// Asking the session bus whether assistive technology is on: a real bus
// with its accessibility bus, and servers that answer wrongly or not at all.
#include "a11y/bus.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "process.h"
#include "tempdir.h"

using pm::a11y::AskAccessibilityStatus;
using pm::a11y::BusAnswer;

namespace {

// Milliseconds, for questions put to a real bus, whose accessibility bus may first have to start.
// The servers that go silent are asked with 500 instead, since there the wait may run to its end.
constexpr int kTimeoutMs = 5000;

// A session bus of the test's own; its accessibility bus starts when first
// asked for, as on a desktop.
class SessionBus {
  public:
    // With --fork the command returns once the daemon runs in the background, having printed its
    // address on one line and its process id on the next. They must be read in that order. If the
    // daemon didn't start, the address stays empty, which the first test asserts against, and the
    // id doesn't become positive.
    SessionBus() {
        // The accessibility bus keeps its switches in the user's settings,
        // and its socket in XDG_RUNTIME_DIR: here they stay in its memory
        // and in a folder of the test's own.
        ProgramRun run =
            RunProgram({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"},
                       {"GSETTINGS_BACKEND=memory", "XDG_RUNTIME_DIR=" + runtime_.path()});
        std::istringstream lines(run.output);
        std::getline(lines, address_);
        lines >> pid_;
    }
    ~SessionBus() {
        // The check matters: kill with -1 would signal every process the user may signal, and with
        // 0 the test's own process group.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
        }
    }
    const std::string& address() const { return address_; }

    // Turns one of the status switches on or off through the standard D-Bus property call. Waiting
    // for the reply means the switch has been set by the time this returns. A failed assertion
    // here leaves just this method; the calling test runs on with a recorded failure.
    void Set(const char* property, bool value) {
        ProgramRun run =
            RunProgram({"dbus-send", "--bus=" + address_, "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                        "string:org.a11y.Status", std::string("string:") + property,
                        std::string("variant:boolean:") + (value ? "true" : "false")},
                       {});
        ASSERT_EQ(run.status, 0) << run.output;
    }

  private:
    // Declared before the other members because the constructor's body puts its path into the
    // daemon's environment; it is destroyed last, after the daemon has been told to end.
    TempDir runtime_{"a11y-runtime"};
    std::string address_;
    pid_t pid_ = -1;
};

// Either switch is enough for Enabled. The screen reader's switch is turned off again before
// IsEnabled is turned on, so the last answer doesn't rest on it.
TEST(AccessibilityStatus, FollowsTheAccessibilityBus) {
    SessionBus bus;
    ASSERT_FALSE(bus.address().empty());
    EXPECT_EQ(AskAccessibilityStatus(bus.address(), kTimeoutMs), BusAnswer::Disabled);
    bus.Set("ScreenReaderEnabled", true);
    EXPECT_EQ(AskAccessibilityStatus(bus.address(), kTimeoutMs), BusAnswer::Enabled);
    bus.Set("ScreenReaderEnabled", false);
    bus.Set("IsEnabled", true);
    EXPECT_EQ(AskAccessibilityStatus(bus.address(), kTimeoutMs), BusAnswer::Enabled);
}

// Kept open, the question hears the switch turned on, or ends when told.
TEST(AccessibilityStatus, HearsTheSwitchTurnedOn) {
    SessionBus bus;
    // The counter of an eventfd stays readable until it is read, so the stop signal isn't lost if
    // it is written before the other thread has begun to wait.
    int stop = eventfd(0, EFD_CLOEXEC);
    auto waiting = std::async(std::launch::async, [&] {
        return pm::a11y::WaitForAccessibility(bus.address(), kTimeoutMs, stop);
    });
    // A future that is not ready after 300 ms shows that the question is still open and didn't
    // settle for the switch being off.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "answered while the switch was off";
    bus.Set("ScreenReaderEnabled", true);
    EXPECT_EQ(waiting.get(), BusAnswer::Enabled);

    // Off again before the second question, which could otherwise be answered at once instead of
    // waiting for the stop signal.
    bus.Set("ScreenReaderEnabled", false);
    auto stopped = std::async(std::launch::async, [&] {
        return pm::a11y::WaitForAccessibility(bus.address(), kTimeoutMs, stop);
    });
    // An eventfd takes writes of eight bytes, hence the 64-bit type.
    uint64_t one = 1;
    ASSERT_EQ(write(stop, &one, sizeof one), ssize_t(sizeof one));
    EXPECT_EQ(stopped.get(), BusAnswer::NoAnswer);
    // Closed after both futures have delivered, when no thread uses the descriptor.
    close(stop);
}

// An address may list several servers, parted by semicolons. The first two entries can't be
// connected to, so Enabled can only come from the third, the real bus.
TEST(AccessibilityStatus, TakesTheFirstAddressThatAnswers) {
    SessionBus bus;
    bus.Set("IsEnabled", true);
    std::string address = "tcp:host=localhost,port=1;unix:path=/nonexistent/bus;" + bus.address();
    EXPECT_EQ(AskAccessibilityStatus(address, kTimeoutMs), BusAnswer::Enabled);
}

// In turn: no address, a socket that doesn't exist, an empty abstract name, TCP without a port, an
// escape whose digits aren't hexadecimal, and an escape cut off after one digit. Each must end as
// NoAnswer, not as Disabled.
TEST(AccessibilityStatus, NoBusIsNoAnswer) {
    for (const char* address : {"", "unix:path=/nonexistent/bus", "unix:abstract=", "tcp:host=x",
                                "unix:path=%zz", "unix:path=%2"}) {
        EXPECT_EQ(AskAccessibilityStatus(address, kTimeoutMs), BusAnswer::NoAnswer) << address;
    }
}

// A server on an abstract socket that answers the authentication and then
// sends the given bytes, or holds the connection without a word.
class FakeBus {
  public:
    // Binds and listens before the thread starts, so a client that connects right after
    // construction is queued even if accept hasn't been reached yet.
    explicit FakeBus(std::string reply, bool authenticate = true) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        // The process id and the counter keep the name apart from those of other test processes
        // and of earlier servers in this one.
        name_ = "pm-a11y-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
        std::memcpy(sa.sun_path + 1, name_.data(), name_.size());
        // An abstract name starts with a zero byte, left by the zeroed structure, and has no
        // terminator. The length must therefore end with the name; the whole structure's size
        // would make the trailing zeros part of it.
        socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name_.size());
        bind(listener_, reinterpret_cast<sockaddr*>(&sa), length);
        listen(listener_, 1);
        server_ = std::thread([this, reply, authenticate] {
            int fd = accept(listener_, nullptr, nullptr);
            char in[512];
            if (authenticate && read(fd, in, sizeof in) > 0) {
                // The reply follows the authentication's answer in one write, without waiting for
                // the client's question.
                std::string out = "OK 0123456789abcdef0123456789abcdef\r\n" + reply;
                (void)!write(fd, out.data(), out.size());
            }
            // Holds the connection until the client hangs up. The client sees silence rather than
            // an end of stream, so it has to give up by its own timeout.
            while (read(fd, in, sizeof in) > 0) {
            }
            close(fd);
        });
    }
    // The shutdown wakes an accept that no client has reached; its failed descriptor then ends the
    // reads at once. With a client connected, join waits until that client hangs up. The listener
    // is closed after the join because the thread may still be using it.
    ~FakeBus() {
        shutdown(listener_, SHUT_RDWR);
        server_.join();
        close(listener_);
    }
    std::string address() const { return "unix:abstract=" + name_; }

  private:
    static inline int count_ = 0;
    int listener_;
    std::string name_;
    std::thread server_;
};

// Builds the fixed 16 bytes that open a D-Bus message: four single bytes, then body length, serial
// number 1 and the length of the header fields. The numbers go out low byte first, so 0x00100000
// becomes 00 00 10 00. The endian mark doesn't change that order; it must be 'l' for the numbers
// to read as meant.
std::string Header(char endian, uint8_t type, uint32_t body, uint32_t fields) {
    std::string h = {endian, char(type), 0, 1};
    for (uint32_t v : {body, uint32_t(1), fields}) {
        for (int i = 0; i < 4; ++i) {
            h.push_back(char(v >> (8 * i)));
        }
    }
    return h;
}

TEST(AccessibilityStatus, AWrongReplyIsNoAnswer) {
    struct Case {
        const char* what;
        std::string reply;
    };
    // The lengths are chosen to catch careless sums: 0xFFFFFFF0 plus the 16 header bytes wraps to
    // 0 in 32 bits, and 0x00100000 promises 1048576 bytes of fields where 32 follow. In the last
    // case a signature claims 0xF0, or 240, bytes inside an 8-byte array. Those strings are given
    // their length because they contain zero bytes.
    const Case cases[] = {
        {"nothing after the authentication", ""},
        {"no message at all", std::string(64, 'x')},
        {"a length past any message", Header('l', 2, 0xFFFFFFF0u, 0)},
        {"fields past the message", Header('l', 2, 0, 0x00100000u) + std::string(32, '\0')},
        {"a field of an unknown type",
         Header('l', 2, 0, 8) + std::string("\x05\x01z\0\0\0\0\0", 8)},
        {"a signature past the fields",
         Header('l', 2, 0, 8) + std::string("\x05\xF0u\0\0\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        FakeBus fake(c.reply);
        EXPECT_EQ(AskAccessibilityStatus(fake.address(), 500), BusAnswer::NoAnswer) << c.what;
    }
}

// The server reads what the client sends and never replies, so the question has to end by its
// timeout.
TEST(AccessibilityStatus, ARefusedAuthenticationIsNoAnswer) {
    FakeBus fake("", false);
    EXPECT_EQ(AskAccessibilityStatus(fake.address(), 500), BusAnswer::NoAnswer);
}

}  // namespace
