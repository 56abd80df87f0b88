/*
 * Runs automation scripts against a small window with two controls and checks what arrives there.
 * A script is first parsed as a whole by QueueScript, which refuses bad lines, and its steps then
 * run as idle steps inside a message loop. The tests cover both stages: errors found in parsing
 * come back as text, while a line that fails when it runs ends the program with status 3.
 */
#include <cstdio>
#include <fstream>

#include "support.h"
#include "tempdir.h"

namespace {

class ScriptTest : public WinTest {
  protected:
    void SetUp() override {
        WinTest::SetUp();
        frame = Probe(HWND_DESKTOP, 50, 50, 300, 200, CLR_RED);
        WinSetWindowText(frame, "Main Window");
        // The tilde marks the mnemonic and is not part of the name that a script gives: click "Ok"
        // finds this control. The ids 1 and 5 are what scripts use for the two controls.
        ok = Probe(frame, 10, 10, 60, 20, CLR_GREEN, 1, frame);
        WinSetWindowText(ok, "~Ok");
        field = Probe(frame, 100, 10, 80, 20, CLR_BLUE, 5, frame);
        WinSetWindowText(field, "abc");
        WinSetFocus(HWND_DESKTOP, field);
        gProbesEatKeys = true;
        Pump();
        // Comes last, so that the tests count only messages caused by their own scripts.
        ClearLog();
    }

    // Runs the script, then stops the loop once the script is done.
    void Run(const std::string& script) {
        std::string error;
        ASSERT_TRUE(pm::QueueScript(script, "test", &error)) << error;
        // Idle steps run in the order they were queued, so this one ends the loop only after the
        // script's last step.
        pm::QueueIdleStep([] {
            WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
            return true;
        });
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(hab, &qmsg);
        }
    }

    // Each WM_CHAR as its character and virtual key, both from mp2; flags such as KC_ALT are in
    // mp1 and are left out here.
    std::vector<std::pair<USHORT, USHORT>> KeysAt(HWND hwnd) const {
        std::vector<std::pair<USHORT, USHORT>> keys;
        for (const Received& r : Messages(hwnd, WM_CHAR)) {
            keys.emplace_back(SHORT1FROMMP(r.mp2), SHORT2FROMMP(r.mp2));
        }
        return keys;
    }

    HWND frame = NULLHANDLE, ok = NULLHANDLE, field = NULLHANDLE;
};

TEST_F(ScriptTest, BadLinesAreRefusedWithTheirLineNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"key Tab\nfly away\n", "test:2: unknown command \"fly\""},
        {"# comment\n\nkey Hyper+X\n", "test:3: unknown modifier \"hyper\""},
        {"key Whatever\n", "test:1: unknown key \"Whatever\""},
        {"text \"open\n", "test:1: unterminated quoted text"},
        {"wait Title\n", "test:1: usage: wait \"Title\" [seconds]"},
        {"pick \"x\" from 3\n", "test:1: usage: pick \"item\" in ID"},
        {"check 3 maybe\n", "test:1: usage: check ID on|off"},
        {"sleep soon\n", "test:1: MS must be a number from 0 to 86400000, not \"soon\""},
        // Times that do not fit are refused here, not left to overflow.
        {"sleep 1e30\n", "test:1: MS must be a number from 0 to 86400000, not \"1e30\""},
        {"sleep nan\n", "test:1: MS must be a number from 0 to 86400000, not \"nan\""},
        {"wait \"X\" inf\n", "test:1: seconds must be a number from 0 to 86400, not \"inf\""},
        {"wait \"X\" 1e30\n", "test:1: seconds must be a number from 0 to 86400, not \"1e30\""},
        {"waitgone \"X\" -1\n", "test:1: seconds must be a number from 0 to 86400, not \"-1\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(pm::QueueScript(c.first, "test", &error)) << c.first;
        EXPECT_EQ(error, c.second);
    }
    EXPECT_EQ(pm::PendingIdleSteps(), 0u);  // nothing of a bad script is queued
}

TEST_F(ScriptTest, KeysAndTextReachTheFocusWindow) {
    Run("key Tab  # a comment\nkey Shift+Tab\ntext \"a\\\"b\"\nkey Alt+F\nkey Enter\n"
        "key Shift+a\nkey Shift+1\nkey Ctrl+A\n");
    auto keys = KeysAt(field);
    // One entry per key press: Shift turns Tab into VK_BACKTAB, a into A and 1 into an exclamation
    // mark, while Ctrl+A arrives as a small a.
    std::vector<std::pair<USHORT, USHORT>> expected = {
        {0, VK_TAB}, {0, VK_BACKTAB}, {'a', 0}, {'"', 0}, {'b', 0},
        {'f', 0},    {0, VK_NEWLINE}, {'A', 0}, {'!', 0}, {'a', 0}};
    EXPECT_EQ(keys, expected);
    auto chars = Messages(field, WM_CHAR);
    // Stops the test on a wrong count, as the next line reads element 5.
    ASSERT_EQ(chars.size(), expected.size());
    // Element 5 is Alt+F, after Tab, Shift+Tab and the three characters of the text.
    EXPECT_TRUE(SHORT1FROMMP(chars[5].mp1) & KC_ALT);
}

TEST_F(ScriptTest, ClickByIdAndByTextInTheActiveWindow) {
    // The wait and the expect check too: if either failed, the program would end.
    Run("click 5\nclick \"Ok\"\nwait \"Main Window\" 1\nexpect 5 \"abc\"\n");
    EXPECT_EQ(Messages(field, WM_BUTTON1DOWN).size(), 1u);
    EXPECT_EQ(Messages(ok, WM_BUTTON1DOWN).size(), 1u);
    EXPECT_EQ(Messages(ok, WM_BUTTON1UP).size(), 1u);
}

TEST_F(ScriptTest, ScreenshotWritesAPng) {
    TempDir dir("win-script");
    std::string path = dir / "shot.png";
    Run("screenshot " + path + " \"Main Window\"\n");
    std::ifstream png(path, std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    // A PNG file starts with a byte that is not a letter, then these three. If the file is
    // missing, magic stays zero and the comparison fails.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

using ScriptDeathTest = ScriptTest;

TEST_F(ScriptDeathTest, FailingLinesEndTheProgramWithStatusThree) {
    const std::pair<const char*, const char*> cases[] = {
        {"key Tab\nexpect 5 \"abd\"\n", "script:2: control 5 shows \"abc\", not \"abd\""},
        {"wait \"Nowhere\" 0.1\n", "script:1: no window \"Nowhere\""},
        {"waitgone \"Main Window\" 0.1\n", "script:1: window \"Main Window\" still there"},
        {"click 99\n", "script:1: no control 99 in the active window"},
        {"click \"Cancel\"\n", "script:1: no control \"Cancel\" in the active window"},
        {"check 1 on\n", "script:1: control 1 is not a check box"},
    };
    for (const auto& c : cases) {
        // Run is executed in a child process, so its exit does not end the tests and each case
        // starts from the fixture as SetUp left it. The message is matched as a regular expression
        // against the child's stderr.
        EXPECT_EXIT(Run(c.first), testing::ExitedWithCode(3), c.second) << c.first;
    }
}

}  // namespace
