// The line script of PM_SCRIPT: each line becomes an idle step, so the
// script acts only when the program waits for input, as a user would.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "kernel/settingfile.h"
#include "win/core.h"

namespace pm {

namespace {

using Clock = std::chrono::steady_clock;
using Step = std::function<bool()>;

constexpr double kDefaultWaitSeconds = 10;
constexpr double kSecondsPerDay = 86400;
// 1 << 20 is 1048576 bytes; the message in ScriptFromEnvironment spells it out as 1 MiB, so the
// two must change together.
constexpr size_t kLongestScript = 1 << 20;

// _Exit skips the atexit handlers, so FailScriptLeftUnfinished cannot add a second report. It need
// not flush open streams either, hence the flush of stdout, which keeps the program's own output.
[[noreturn]] void Fail(int line, const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "script:%d: %s\n", line, what.c_str());
    std::fflush(stderr);
    std::_Exit(3);
}

// ---- Words of a line ------------------------------------------------------------

struct Word {
    std::string text;
    // Tells a text from a number or name: click 5 looks for ID 5, click "5" for a control that
    // shows 5.
    bool quoted = false;
};

// The line wait "My \"App\"" 5 # note gives three words: wait, the quoted My "App", and 5. A #
// starts a comment only where a word could begin, so a#b stays one word.
bool SplitWords(const std::string& line, std::vector<Word>* words, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        } else if (line[i] == '#') {
            break;
        } else if (line[i] == '"') {
            Word w{"", true};
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // The backslash makes the next character literal, whatever it is: \" gives a quote
                // and \n gives the letter n, not a line break.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                }
                w.text.push_back(line[i]);
            }
            // The line ran out before a closing quote; a quoted text cannot go on in the next
            // line.
            if (i >= line.size()) {
                *error = "unterminated quoted text";
                return false;
            }
            ++i;
            words->push_back(w);
        } else {
            Word w;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                w.text.push_back(line[i++]);
            }
            words->push_back(w);
        }
    }
    return true;
}

// A waiting time: a number from 0 to a day (in the unit of the command);
// anything else, "inf" and "nan" among them, is refused.
bool ToDuration(const std::string& s, double perDay, double* out) {
    char* end = nullptr;
    *out = std::strtod(s.c_str(), &end);
    // The whole word must be used up, so "5s" is refused. The upper bound also keeps the later
    // conversion to a long of milliseconds in range: a day is 86400000.
    return !s.empty() && end && *end == '\0' && *out >= 0 && *out <= perDay;
}

std::string Lower(std::string s) {
    for (char& c : s) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Drops every tilde, from the wanted text as well as from the control's, so click "Save" finds a
// control whose text is "~Save".
std::string WithoutMnemonic(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c != '~') {
            out.push_back(c);
        }
    }
    return out;
}

// ---- Finding controls in the active window ----------------------------------------

HWND FindInTree(HWND hwnd, const std::function<bool(const Window&)>& match) {
    Window* w = FindWindow(hwnd);
    if (!w) {
        return NULLHANDLE;
    }
    // Children are walked from the last to the first, so the one drawn on top wins when several
    // match. Each child is tested before its own descendants; the window the search starts from is
    // never a match itself.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = FindWindow(*it);
        if (c && match(*c) && IsShowing(*it)) {
            return *it;
        }
        if (HWND found = FindInTree(*it, match)) {
            return found;
        }
    }
    return NULLHANDLE;
}

// Reads the active window at the time of the call. The steps call this when they run, because the
// dialog a line speaks of need not exist while the script is parsed.
HWND ControlById(ULONG id) {
    return FindInTree(core().active, [id](const Window& w) { return w.id == id; });
}

HWND ControlByText(const std::string& text) {
    std::string wanted = WithoutMnemonic(text);
    return FindInTree(core().active,
                      [&](const Window& w) { return WithoutMnemonic(w.text) == wanted; });
}

// ---- Keys -------------------------------------------------------------------------

struct KeyName {
    const char* name;
    USHORT vk;
};

// Names are compared after lowering the script's word, so an entry with a capital letter here
// would never be found.
const KeyName kKeys[] = {
    {"tab", VK_TAB},       {"enter", VK_NEWLINE}, {"esc", VK_ESC},
    {"escape", VK_ESC},    {"space", VK_SPACE},   {"backspace", VK_BACKSPACE},
    {"delete", VK_DELETE}, {"insert", VK_INSERT}, {"home", VK_HOME},
    {"end", VK_END},       {"pageup", VK_PAGEUP}, {"pagedown", VK_PAGEDOWN},
    {"up", VK_UP},         {"down", VK_DOWN},     {"left", VK_LEFT},
    {"right", VK_RIGHT},
};

bool VirtualKey(const std::string& name, USHORT* vk) {
    std::string n = Lower(name);
    for (const KeyName& k : kKeys) {
        if (n == k.name) {
            *vk = k.vk;
            return true;
        }
    }
    // A lone "f" is too short and is left to be typed as a letter.
    if (n.size() >= 2 && n[0] == 'f') {
        int f = std::atoi(n.c_str() + 1);
        // atoi reads "f05" as 5 and "f1x" as 1; comparing with the name rebuilt from the number
        // refuses both. The line after this relies on the codes from F1 to F12 being consecutive.
        if (f >= 1 && f <= 12 && n == "f" + std::to_string(f)) {
            *vk = USHORT(VK_F1 + f - 1);
            return true;
        }
    }
    return false;
}

// What Shift makes of a key on a US keyboard.
char Shifted(char ch) {
    // The two tables go together by position and must keep the same length and order: '2' is at
    // index 2, where the other has '@'.
    static const char kPlain[] = "`1234567890-=[]\\;',./";
    static const char kShift[] = "~!@#$%^&*()_+{}|:\"<>?";
    // strchr also finds the terminating zero, so a zero character is ruled out separately.
    if (const char* at = std::strchr(kPlain, ch); at && ch) {
        return kShift[at - kPlain];
    }
    return char(std::toupper(static_cast<unsigned char>(ch)));
}

bool KeyStep(const std::string& spec, Step* step, std::string* error) {
    USHORT flags = 0;
    std::string rest = spec;
    // A plus splits only if something follows it, so that plus itself can be a key: "Ctrl++" gives
    // the modifier ctrl and the rest "+", where the loop stops. "Ctrl+" is not split at all and
    // ends as an unknown key.
    for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        std::string mod = Lower(rest.substr(0, plus));
        if (mod == "shift") {
            flags |= KC_SHIFT;
        } else if (mod == "ctrl") {
            flags |= KC_CTRL;
        } else if (mod == "alt") {
            flags |= KC_ALT;
        } else {
            *error = "unknown modifier \"" + mod + "\"";
            return false;
        }
        rest = rest.substr(plus + 1);
    }
    USHORT vk = 0;
    // Named keys come first; what remains must be a single character.
    if (VirtualKey(rest, &vk)) {
        *step = [vk, flags] {
            InjectKey(vk, flags);
            return true;
        };
        return true;
    }
    if (rest.size() != 1) {
        *error = "unknown key \"" + rest + "\"";
        return false;
    }
    char ch = rest[0];
    // With Ctrl or Alt the letter goes out in lower case and Shift is told by its flag alone:
    // Ctrl+Shift+S sends 's' with both flags. With only Shift the character itself changes, 'a' to
    // 'A' or '1' to '!'.
    if (flags & (KC_ALT | KC_CTRL)) {
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    } else if (flags & KC_SHIFT) {
        ch = Shifted(ch);
    }
    *step = [ch, flags] {
        InjectChar(ch, flags);
        return true;
    };
    return true;
}

// ---- Commands ---------------------------------------------------------------------

// A step that keeps trying until done() holds or the time runs out.
Step Waiting(int line, double seconds, std::function<bool()> done, std::string what) {
    // Held by shared pointers because a std::function may be copied, and all copies of the step
    // must see the same start and deadline.
    auto deadline = std::make_shared<Clock::time_point>();
    auto started = std::make_shared<bool>(false);
    return [=] {
        // The clock starts when the step first runs, not when the script is parsed, so the time
        // earlier lines take is not counted.
        if (!*started) {
            *started = true;
            *deadline = Clock::now() + std::chrono::milliseconds(long(seconds * 1000));
        }
        // Tested before the deadline, so even a wait of 0 seconds gets one look and passes if the
        // condition already holds.
        if (done()) {
            return true;
        }
        if (Clock::now() >= *deadline) {
            Fail(line, what);
        }
        // What it waits for comes with a message: nothing to look at before
        // one, or the deadline.
        RetryIdleStepAt(*deadline);
        return false;
    };
}

bool WaitStep(int line, const std::vector<Word>& a, bool gone, Step* step, std::string* error) {
    double seconds = kDefaultWaitSeconds;
    // The title must be in quotes, even a single word; without a third word the wait lasts 10
    // seconds at most.
    if (a.size() < 2 || !a[1].quoted || a.size() > 3) {
        *error = "usage: " + a[0].text + " \"Title\" [seconds]";
        return false;
    }
    if (a.size() == 3 && !ToDuration(a[2].text, kSecondsPerDay, &seconds)) {
        *error = "seconds must be a number from 0 to 86400, not \"" + a[2].text + "\"";
        return false;
    }
    std::string title = a[1].text;
    if (gone) {
        *step = Waiting(
            line, seconds, [title] { return !FindWindowByTitle(title.c_str()); },
            "window \"" + title + "\" still there");
    } else {
        *step = Waiting(
            line, seconds, [title] { return FindWindowByTitle(title.c_str()) != 0; },
            "no window \"" + title + "\"");
    }
    return true;
}

bool ParseId(const Word& w, ULONG* id) {
    if (w.quoted || w.text.empty()) {
        return false;
    }
    char* end = nullptr;
    // Base 0 takes the notation from the prefix: 0x10 is 16 and 010 is 8. The return below accepts
    // the number only if it fills the whole word.
    unsigned long v = std::strtoul(w.text.c_str(), &end, 0);
    *id = ULONG(v);
    return end && *end == '\0';
}

bool ClickStep(int line, const std::vector<Word>& a, Step* step, std::string* error) {
    ULONG id = 0;
    // A quoted word never reaches ParseId, so id stays 0 and the step goes by the text instead.
    if (a.size() != 2 || (!a[1].quoted && !ParseId(a[1], &id))) {
        *error = "usage: click ID | click \"text\"";
        return false;
    }
    Word target = a[1];
    *step = [line, target, id] {
        HWND control = target.quoted ? ControlByText(target.text) : ControlById(id);
        Window* w = FindWindow(control);
        if (!w) {
            Fail(line, "no control " + (target.quoted ? "\"" + target.text + "\"" : target.text) +
                           " in the active window");
        }
        // Aims at the middle of the control, in its own coordinates; a width of 81 gives x = 40.
        InjectClick(control, w->cx / 2, w->cy / 2);
        return true;
    };
    return true;
}

bool PickStep(int line, const std::vector<Word>& a, Step* step, std::string* error) {
    ULONG id = 0;
    if (a.size() != 4 || !a[1].quoted || a[2].text != "in" || !ParseId(a[3], &id)) {
        *error = "usage: pick \"item\" in ID";
        return false;
    }
    std::string item = a[1].text;
    *step = [line, item, id] {
        HWND control = ControlById(id);
        if (!control) {
            // The ID is printed in decimal, so a script that says 0x10 reads 16 here.
            Fail(line, "no control " + std::to_string(id) + " in the active window");
        }
        if (!PickItem(control, item.c_str())) {
            Fail(line, "no item \"" + item + "\" in control " + std::to_string(id));
        }
        return true;
    };
    return true;
}

bool ExpectStep(int line, const std::vector<Word>& a, Step* step, std::string* error) {
    ULONG id = 0;
    if (a.size() != 3 || !ParseId(a[1], &id) || !a[2].quoted) {
        *error = "usage: expect ID \"text\"";
        return false;
    }
    std::string wanted = a[2].text;
    *step = [line, id, wanted] {
        HWND control = ControlById(id);
        if (!control) {
            Fail(line, "no control " + std::to_string(id) + " in the active window");
        }
        std::string text = WindowText(control);
        // Compared once and exactly, tildes included, with no retry: if the text changes only
        // after some delay, an earlier line has to wait for it.
        if (text != wanted) {
            Fail(line, "control " + std::to_string(id) + " shows \"" + text + "\", not \"" +
                           wanted + "\"");
        }
        return true;
    };
    return true;
}

// Clicks the check box when its state differs, then checks that it changed.
bool CheckStep(int line, const std::vector<Word>& a, Step* step, std::string* error) {
    ULONG id = 0;
    if (a.size() != 3 || !ParseId(a[1], &id) || (a[2].text != "on" && a[2].text != "off")) {
        *error = "usage: check ID on|off";
        return false;
    }
    bool on = a[2].text == "on";
    // Remembers between runs that the click was made; shared so that copies of the step agree.
    auto clicked = std::make_shared<bool>(false);
    *step = [line, id, on, clicked] {
        HWND control = ControlById(id);
        Window* w = FindWindow(control);
        if (!w) {
            Fail(line, "no control " + std::to_string(id) + " in the active window");
        }
        // Asked before anything is clicked, so that a wrong ID does not press some other kind of
        // control.
        if (!(LONGFROMMR(WinSendMsg(control, WM_QUERYDLGCODE, MPVOID, MPVOID)) & DLGC_CHECKBOX)) {
            Fail(line, "control " + std::to_string(id) + " is not a check box");
        }
        bool checked = LONGFROMMR(WinSendMsg(control, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
        // Ends the step in both cases: the box had the wanted state from the start, or the click
        // of the run before has brought it about.
        if (checked == on) {
            return true;
        }
        if (*clicked) {
            Fail(line, "check box " + std::to_string(id) + " did not turn " + (on ? "on" : "off"));
        }
        *clicked = true;
        InjectClick(control, w->cx / 2, w->cy / 2);
        // Not done yet: the click has to be handled first. The next run finds the new state, or
        // fails because a click was already made.
        return false;
    };
    return true;
}

bool ScreenshotStep(int line, const std::vector<Word>& a, Step* step, std::string* error) {
    if (a.size() < 2 || a.size() > 3 || (a.size() == 3 && !a[2].quoted)) {
        *error = "usage: screenshot PATH [\"Title\"]";
        return false;
    }
    std::string path = a[1].text;
    std::string title = a.size() == 3 ? a[2].text : std::string();
    // Goes by the number of words, so a title that was given is always looked up and never taken
    // for the whole screen.
    bool whole = a.size() == 2;
    *step = [line, path, title, whole] {
        HWND hwnd = whole ? NULLHANDLE : FindWindowByTitle(title.c_str());
        if (!whole && !hwnd) {
            Fail(line, "no window \"" + title + "\"");
        }
        if (!Screenshot(path.c_str(), hwnd)) {
            Fail(line, "cannot write " + path);
        }
        return true;
    };
    return true;
}

bool SleepStep(const std::vector<Word>& a, Step* step, std::string* error) {
    double ms = 0;
    if (a.size() != 2) {
        *error = "usage: sleep MS";
        return false;
    }
    // The limit is the same day as for wait, but in milliseconds: 86400 * 1000 = 86400000.
    if (!ToDuration(a[1].text, kSecondsPerDay * 1000, &ms)) {
        *error = "MS must be a number from 0 to 86400000, not \"" + a[1].text + "\"";
        return false;
    }
    auto until = std::make_shared<Clock::time_point>();
    auto started = std::make_shared<bool>(false);
    *step = [ms, until, started] {
        // As in Waiting, the time runs from the step's first run. Until it is over the step
        // returns false and names the moment it wants to be tried again.
        if (!*started) {
            *started = true;
            *until = Clock::now() + std::chrono::milliseconds(long(ms));
        }
        if (Clock::now() >= *until) {
            return true;
        }
        RetryIdleStepAt(*until);
        return false;
    };
    return true;
}

bool TextStep(const std::vector<Word>& a, Step* step, std::string* error) {
    if (a.size() != 2 || !a[1].quoted) {
        *error = "usage: text \"characters\"";
        return false;
    }
    std::string text = a[1].text;
    *step = [text] {
        InjectText(text.c_str());
        return true;
    };
    return true;
}

// Needs at least one word; ParseScript passes no empty lines. Nothing is carried out here: the
// command's usage is checked and a step is built for later. Commands must be in lower case, unlike
// the names of keys.
bool ParseLine(int line, const std::vector<Word>& a, Step* step, std::string* error) {
    const std::string& command = a[0].text;
    if (command == "key") {
        if (a.size() != 2 || a[1].quoted) {
            *error = "usage: key [Shift+|Ctrl+|Alt+]NAME";
            return false;
        }
        return KeyStep(a[1].text, step, error);
    }
    if (command == "text") {
        return TextStep(a, step, error);
    }
    if (command == "wait" || command == "waitgone") {
        return WaitStep(line, a, command == "waitgone", step, error);
    }
    if (command == "click") {
        return ClickStep(line, a, step, error);
    }
    if (command == "pick") {
        return PickStep(line, a, step, error);
    }
    if (command == "expect") {
        return ExpectStep(line, a, step, error);
    }
    if (command == "check") {
        return CheckStep(line, a, step, error);
    }
    if (command == "screenshot") {
        return ScreenshotStep(line, a, step, error);
    }
    if (command == "sleep") {
        return SleepStep(a, step, error);
    }
    *error = "unknown command \"" + command + "\"";
    return false;
}

}  // namespace

namespace {

struct ScriptLine {
    int number;
    Step step;
    // Empty for every command but waitgone.
    std::function<bool()> holdsAtTheEnd;
};

// What a line waits for that the program's end can bring: a window gone.
std::function<bool()> HoldsAtTheEnd(const std::vector<Word>& a) {
    if (a[0].text != "waitgone") {
        return nullptr;
    }
    // The title is there, because HoldsAtTheEnd is called only for lines that ParseLine has
    // accepted.
    std::string title = a[1].text;
    return [title] { return !FindWindowByTitle(title.c_str()); };
}

// Parses every line before anything is queued.
bool ParseScript(const std::string& text, const std::string& name, std::vector<ScriptLine>* lines,
                 std::string* error) {
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines count too, so the numbers in messages are those of the script's
    // text.
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the carriage return of a CR LF line end in place.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<Word> words;
        std::string why;
        Step step;
        if (!SplitWords(line, &words, &why) ||
            (!words.empty() && !ParseLine(number, words, &step, &why))) {
            if (error) {
                *error = name + ":" + std::to_string(number) + ": " + why;
            }
            return false;
        }
        // Blank and comment lines produce no step and are left out.
        if (step) {
            lines->push_back({number, std::move(step), HoldsAtTheEnd(words)});
        }
    }
    return true;
}

// A line counts as run once its step is done.
void LineDone(int number) {
    std::vector<ScriptLineLeft>& left = core().idle.scriptLines;
    auto it = std::find_if(left.begin(), left.end(),
                           [number](const ScriptLineLeft& l) { return l.number == number; });
    // A number that is not in the list is passed over.
    if (it != left.end()) {
        left.erase(it);
    }
}

[[noreturn]] void FailLinesNotRun(size_t count, const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "script: %s; %zu line%s did not run\n", why.c_str(), count,
                 count == 1 ? "" : "s");
    std::fflush(stderr);
    std::_Exit(3);
}

// The text of PM_SCRIPT; a script that is not a readable file of a sane
// size ends the program at once.
std::string ScriptFromEnvironment(const char* path) {
    std::string text;
    // Only a successful read returns from the switch; the other cases print their reason and go on
    // to the exit with status 3.
    switch (kernel::ReadSettingFile(path, kLongestScript, &text)) {
        case kernel::SettingFile::Read:
            return text;
        case kernel::SettingFile::NotAFile:
            std::fprintf(stderr, "PM_SCRIPT=%s is not a file\n", path);
            break;
        case kernel::SettingFile::TooLarge:
            std::fprintf(stderr, "PM_SCRIPT=%s is larger than 1 MiB\n", path);
            break;
        case kernel::SettingFile::Missing:
            std::fprintf(stderr, "script: cannot read %s\n", path);
            break;
    }
    std::_Exit(3);
}

}  // namespace

bool QueueScript(const std::string& text, const std::string& name, std::string* error) {
    std::vector<ScriptLine> lines;
    // One bad line refuses the whole script, so that it cannot fail on a typing error after half
    // its steps have acted.
    if (!ParseScript(text, name, &lines, error)) {
        return false;
    }
    for (ScriptLine& l : lines) {
        // Each line is kept twice: here for the report of lines not run, and in the idle queue for
        // the work. The wrapped step below strikes it off the list.
        core().idle.scriptLines.push_back({l.number, std::move(l.holdsAtTheEnd)});
        QueueIdleStep([number = l.number, step = std::move(l.step)] {
            bool done = step();
            // A step that returns false stays on the list, so a line still waiting when the
            // program ends is reported.
            if (done) {
                LineDone(number);
            }
            return done;
        });
    }
    return true;
}

void QueueScriptFromEnvironment() {
    const char* path = std::getenv("PM_SCRIPT");
    if (!path || !*path) {
        return;
    }
    std::string error;
    if (!QueueScript(ScriptFromEnvironment(path), "script", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::_Exit(3);
    }
    // Also when the program ends without WinTerminate.
    static bool registered = false;
    // WinInitialize may run again after WinTerminate, but one handler is enough. After a
    // WinTerminate it finds the list cleared and does nothing.
    if (!registered) {
        registered = true;
        std::atexit(FailScriptLeftUnfinished);
    }
}

void FailScriptThatCannotStart() {
    const char* path = std::getenv("PM_SCRIPT");
    if (!path || !*path) {
        return;
    }
    std::vector<ScriptLine> lines;
    std::string error;
    // Parsed although nothing can run, so that a mistake in the script is reported as such and the
    // lines can be counted for the message.
    if (!ParseScript(ScriptFromEnvironment(path), "script", &lines, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::_Exit(3);
    }
    FailLinesNotRun(lines.size(), "the display driver did not start");
}

// Lines that wait for what the program's end brings (waitgone for its main
// window) hold now; any other line left did not run.
void FailScriptLeftUnfinished() {
    std::vector<ScriptLineLeft>& left = core().idle.scriptLines;
    // Only lines at the front are dropped, up to the first that does not hold. With waitgone
    // "Main" and click 5 left and the window gone, the first is dropped and the click is reported
    // as not run.
    while (!left.empty() && left.front().holdsAtTheEnd && left.front().holdsAtTheEnd()) {
        left.erase(left.begin());
    }
    if (!left.empty()) {
        // Ends the process through _Exit, which also works when this runs as an atexit handler,
        // where calling exit again is not allowed.
        FailLinesNotRun(left.size(), "the program ended before line " +
                                         std::to_string(left.front().number) + " had run");
    }
}

}  // namespace pm
