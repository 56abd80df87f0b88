// The enabled look: a control draws disabled when it or a window between it
// and its top-level window is disabled, and draws again when that changes.
#include "support.h"

namespace {

enum class Disabled { Control, Group, TopLevel };

struct LookCase {
    const char* name;
    Disabled which;
    bool greyWhileDisabled;
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

const LookCase kLooks[] = {
    {"TheControlItself", Disabled::Control, true},
    {"AWindowAroundIt", Disabled::Group, true},
    // As while a modal dialog runs: only input is kept from it.
    {"ItsTopLevelWindow", Disabled::TopLevel, false},
};

ULONG Darkest(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    ULONG darkest = 0xFFFFFF;
    auto brightness = [](ULONG c) { return (c >> 16) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    for (LONG y = 0; y < r.yTop; ++y) {
        for (LONG x = 0; x < r.xRight; ++x) {
            ULONG p = pm::WindowPixel(hwnd, x, y);
            darkest = brightness(p) < brightness(darkest) ? p : darkest;
        }
    }
    return darkest;
}

class EnabledLook : public ControlTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(EnabledLook, FollowsTheStateOfTheControlAndTheWindowsAroundIt) {
    const LookCase& c = GetParam();
    HWND group = Create("ControlParent", 0, 10, 10, 300, 100, 50);
    HWND text = WinCreateWindow(group, WC_STATIC, "Some text", WS_VISIBLE | SS_TEXT | DT_LEFT, 10,
                                10, 200, 30, group, HWND_TOP, 51, nullptr, nullptr);
    ASSERT_TRUE(text);
    ASSERT_EQ(Darkest(text), 0x000000u);
    HWND toggled = c.which == Disabled::Control ? text
                   : c.which == Disabled::Group ? group
                                                : parent;

    WinEnableWindow(toggled, FALSE);
    EXPECT_EQ(Darkest(text), c.greyWhileDisabled ? 0x808080u : 0x000000u);
    WinEnableWindow(toggled, TRUE);
    EXPECT_EQ(Darkest(text), 0x000000u);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnabledLook, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
