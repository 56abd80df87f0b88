/*
 * Checks which windows get WM_PAINT and which pixels end up on the desktop when windows are
 * invalidated, covered, moved, hidden, resized or destroyed. Most cases build probe windows of one
 * colour each, pump the queue until they are drawn, clear the log, make one change, pump again and
 * then read pixels and count paints. Each case runs twice, the second time with a driver in front
 * whose frame buffer lasts, where a lone window draws straight on the screen. The expected pixels
 * are the same in both runs.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "support.h"

namespace {

// Memory of its own as the frame buffer, kept while its size stays, as the
// X11 driver keeps its image: the only window shown draws into it straight.
class LastingFrameBuffer : public DriverInFront {
  public:
    using DriverInFront::DriverInFront;
    pm::Surface frameBuffer(int width, int height) override {
        // Asking again with the same size must give the same memory with its pixels intact, since
        // a window may be drawing in it. Another size clears the memory and may move it, so
        // surfaces wrapped earlier no longer hold good.
        if (width != width_ || height != height_) {
            width_ = width;
            height_ = height;
            // The cast comes before the multiplication, so the product is not computed in int.
            memory_.assign(size_t(width) * height, 0);
        }
        return pm::Surface::Wrap(memory_.data(), width, height);
    }
    bool keepsFrameBuffer() const override { return true; }

  private:
    int width_ = 0, height_ = 0;
    std::vector<pm::Pixel> memory_;
};

// Every case runs on a screen of the core's own and on a frame buffer that
// windows may draw on straight.
class PaintTest : public WinTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        WinTest::SetUp();
        if (GetParam()) {
            PutInFront<LastingFrameBuffer>();
        }
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the driver in front goes before the base fixture is torn down.
        if (GetParam()) {
            TakeAwayFront();
        }
        WinTest::TearDown();
    }
    size_t PaintsOf(HWND hwnd) const { return Messages(hwnd, WM_PAINT).size(); }
    ULONG DesktopPixel(LONG x, LONG y) const { return pm::WindowPixel(HWND_DESKTOP, x, y); }
    // True when the window's backing surface lies over memory that is not its own, here the frame
    // buffer. A window that is not found or has no backing counts as not drawing on the screen.
    bool DrawsOnScreen(HWND hwnd) const {
        pm::Window* w = pm::FindWindow(hwnd);
        return w && w->backing && w->backing->wraps();
    }
};

// A top-level window with two children, the first holding a grandchild.
struct Tree {
    HWND top, left, right, inner;
};

// One call of WinInvalidateRect: children is its last argument, and painted lists the indexes of
// the windows that must get exactly one WM_PAINT; the others must get none.
struct InvalidateCase {
    const char* name;
    int target;  // index into the tree
    bool children;
    std::vector<int> painted;
};

TEST_P(PaintTest, PaintReachesOnlyInvalidWindows) {
    const InvalidateCase cases[] = {
        {"top alone", 0, false, {0}},       {"top with children", 0, true, {0, 1, 2, 3}},
        {"one child alone", 1, false, {1}}, {"one child with its child", 1, true, {1, 3}},
        {"a leaf", 2, true, {2}},
    };
    HWND top = Probe(HWND_DESKTOP, 10, 10, 200, 100, CLR_RED);
    HWND left = Probe(top, 0, 0, 100, 100, CLR_GREEN);
    HWND right = Probe(top, 100, 0, 100, 100, CLR_BLUE);
    HWND inner = Probe(left, 10, 10, 20, 20, CLR_YELLOW);
    // The order gives the indexes used in the cases: 0 is top, 1 left, 2 right and 3 inner, which
    // is a child of left. So invalidating 1 with its children paints 1 and 3.
    const HWND all[] = {top, left, right, inner};
    Pump();
    for (const InvalidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the paints of the first showing or of the case before, so that the counts below
        // belong to this case alone.
        ClearLog();
        WinInvalidateRect(all[c.target], nullptr, c.children);
        Pump();
        for (int i = 0; i < 4; ++i) {
            bool expected = std::find(c.painted.begin(), c.painted.end(), i) != c.painted.end();
            EXPECT_EQ(PaintsOf(all[i]), expected ? 1u : 0u) << "window " << i;
        }
    }
}

TEST_P(PaintTest, PartialInvalidationPaintsOnlyWhereItOverlaps) {
    HWND top = Probe(HWND_DESKTOP, 0, 0, 200, 100, CLR_RED);
    HWND left = Probe(top, 0, 0, 100, 100, CLR_GREEN);
    HWND right = Probe(top, 100, 0, 100, 100, CLR_BLUE);
    Pump();
    ClearLog();
    // Left, bottom, right, top: x from 120 to 150 lies wholly in right, which starts at 100, and
    // misses left, which ends there.
    RECTL r{120, 10, 150, 20};
    WinInvalidateRect(top, &r, TRUE);
    Pump();
    EXPECT_EQ(PaintsOf(left), 0u);
    EXPECT_EQ(PaintsOf(right), 1u);
}

TEST_P(PaintTest, ParentNeverPaintsOverItsChildrenAndChildrenStayInsideTheParent) {
    HWND top = Probe(HWND_DESKTOP, 50, 50, 100, 100, CLR_RED);
    Probe(top, 20, 20, 30, 30, CLR_BLUE);
    HWND sticking = Probe(top, 80, 80, 50, 50, CLR_GREEN);  // half outside the parent
    Pump();
    // Paints the parent once more without its children. If its red were not clipped around them,
    // it would now cover them and the pixels below would be wrong.
    WinInvalidateRect(top, nullptr, FALSE);
    Pump();
    EXPECT_EQ(pm::WindowPixel(top, 25, 25), 0x0000FFu);
    EXPECT_EQ(pm::WindowPixel(top, 5, 5), 0xFF0000u);
    // Point 5, 5 of this child is 85, 85 in the parent, so it lies in the part that shows.
    EXPECT_EQ(pm::WindowPixel(sticking, 5, 5), 0x00FF00u);
    // Desktop point 160, 160 is 110, 110 in the parent, past its 100, but 30, 30 in the child
    // sticking out: without clipping it would be green.
    EXPECT_EQ(DesktopPixel(50 + 110, 50 + 110), 0x3A6EA5u);  // beyond the parent: desktop
}

TEST_P(PaintTest, HigherSiblingsAreNotOverwritten) {
    HWND top = Probe(HWND_DESKTOP, 0, 0, 100, 100, CLR_RED);
    HWND lower = Probe(top, 0, 0, 50, 50, CLR_GREEN);
    Probe(top, 25, 25, 50, 50, CLR_BLUE);
    Pump();
    // The two children share the square from 25 to 50, and the one made later is in front. Only
    // the lower one paints here, so blue at 30, 30 shows that it was clipped.
    WinInvalidateRect(lower, nullptr, FALSE);
    Pump();
    EXPECT_EQ(pm::WindowPixel(top, 30, 30), 0x0000FFu);
    EXPECT_EQ(pm::WindowPixel(top, 10, 10), 0x00FF00u);
}

TEST_P(PaintTest, DestroyingATopLevelWindowShowsWhatItCoveredWithoutRepainting) {
    HWND under = Probe(HWND_DESKTOP, 100, 100, 100, 100, CLR_RED);
    HWND over = Probe(HWND_DESKTOP, 150, 150, 100, 100, CLR_BLUE);
    Pump();
    EXPECT_EQ(DesktopPixel(160, 160), 0x0000FFu);
    ClearLog();
    WinDestroyWindow(over);
    Pump();
    // Point 160, 160 lay in both windows and must turn red from pixels kept for the lower one, as
    // it gets no WM_PAINT; 240, 240 lay in the upper one only.
    EXPECT_EQ(DesktopPixel(160, 160), 0xFF0000u);
    EXPECT_EQ(DesktopPixel(240, 240), 0x3A6EA5u);
    EXPECT_EQ(PaintsOf(under), 0u);
}

TEST_P(PaintTest, MovingATopLevelWindowShowsWhatLayUnder) {
    HWND under = Probe(HWND_DESKTOP, 100, 100, 100, 100, CLR_RED);
    HWND over = Probe(HWND_DESKTOP, 150, 150, 100, 100, CLR_BLUE);
    Pump();
    ClearLog();
    // With SWP_MOVE alone the two zeros for the size are not used. The moved window takes its
    // pixels along, so neither window may be asked to paint.
    WinSetWindowPos(over, NULLHANDLE, 400, 300, 0, 0, SWP_MOVE);
    Pump();
    EXPECT_EQ(DesktopPixel(160, 160), 0xFF0000u);
    EXPECT_EQ(DesktopPixel(410, 310), 0x0000FFu);
    EXPECT_EQ(PaintsOf(under), 0u);
    EXPECT_EQ(PaintsOf(over), 0u);
}

TEST_P(PaintTest, DrawingOnTheDesktopShowsUnderWindowsAndStays) {
    HWND over = Probe(HWND_DESKTOP, 150, 150, 100, 100, CLR_BLUE);
    Pump();
    HPS hps = WinGetPS(HWND_DESKTOP);
    RECTL r{140, 140, 200, 200};
    // The fill runs from 140 to 200 and the window starts at 150, so only a strip of the red shows
    // at first.
    WinFillRect(hps, &r, CLR_RED);
    WinReleasePS(hps);
    Pump();
    EXPECT_EQ(DesktopPixel(145, 145), 0xFF0000u);
    EXPECT_EQ(DesktopPixel(160, 160), 0x0000FFu);
    WinSetWindowPos(over, NULLHANDLE, 400, 300, 0, 0, SWP_MOVE);
    Pump();
    // The red drawn while the window covered this point was kept. Point 210, 210 was covered too
    // but is outside the fill, so it has the desktop's colour.
    EXPECT_EQ(DesktopPixel(160, 160), 0xFF0000u);
    EXPECT_EQ(DesktopPixel(210, 210), 0x3A6EA5u);
    // Invalidating the desktop makes it paint itself afresh, which wipes out what was drawn on it.
    WinInvalidateRect(HWND_DESKTOP, nullptr, FALSE);
    Pump();
    EXPECT_EQ(DesktopPixel(160, 160), 0x3A6EA5u);
}

TEST_P(PaintTest, DestroyingAChildRepaintsItsParentThere) {
    HWND top = Probe(HWND_DESKTOP, 0, 0, 100, 100, CLR_RED);
    HWND child = Probe(top, 10, 10, 30, 30, CLR_BLUE);
    Pump();
    ClearLog();
    WinDestroyWindow(child);
    Pump();
    // The parent did not draw under its child, so it has to paint that spot once the child is
    // gone.
    EXPECT_EQ(PaintsOf(top), 1u);
    EXPECT_EQ(pm::WindowPixel(top, 20, 20), 0xFF0000u);
}

TEST_P(PaintTest, HidingAndShowing) {
    HWND top = Probe(HWND_DESKTOP, 0, 0, 100, 100, CLR_RED);
    HWND child = Probe(top, 10, 10, 30, 30, CLR_BLUE);
    Pump();
    WinShowWindow(child, FALSE);
    EXPECT_FALSE(WinIsWindowVisible(child));
    // Read with no Pump in between: the pixels must already be right without the test's pumping.
    EXPECT_EQ(pm::WindowPixel(top, 20, 20), 0xFF0000u);
    WinShowWindow(child, TRUE);
    EXPECT_EQ(pm::WindowPixel(top, 20, 20), 0x0000FFu);
    WinShowWindow(top, FALSE);
    // The child itself was shown again above; it counts as invisible because its parent is hidden.
    EXPECT_FALSE(WinIsWindowVisible(child));
    EXPECT_EQ(DesktopPixel(20, 20), 0x3A6EA5u);
}

// Logs WM_PAINT but neither begins a paint nor passes the message on, so nothing here marks the
// window as valid. Returning 0 for the other messages lets its creation go on.
MRESULT EXPENTRY IgnoringProc(HWND hwnd, ULONG msg, MPARAM, MPARAM) {
    if (msg == WM_PAINT) {
        gLog.push_back(Received{hwnd, msg, MPVOID, MPVOID});
    }
    return 0;
}

TEST_P(PaintTest, AWindowThatIgnoresPaintIsNotAskedAgain) {
    ASSERT_TRUE(WinRegisterClass(hab, "Ignoring", IgnoringProc, 0, 0));
    HWND w = WinCreateWindow(HWND_DESKTOP, "Ignoring", "", WS_VISIBLE, 0, 0, 20, 20, NULLHANDLE,
                             HWND_TOP, 0, nullptr, nullptr);
    Pump();
    EXPECT_EQ(PaintsOf(w), 1u);
}

// Unlike IgnoringProc, hands each message to the default procedure, which deals with WM_PAINT.
MRESULT EXPENTRY RedrawProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    gLog.push_back(Received{hwnd, msg, mp1, mp2});
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_P(PaintTest, SizeRedrawClassesRepaintWhollyOnResize) {
    ASSERT_TRUE(WinRegisterClass(hab, "Redraw", RedrawProc, CS_SIZEREDRAW, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "Plain", RedrawProc, 0, 0));
    // Both classes share one procedure, so a difference in paints can come only from
    // CS_SIZEREDRAW.
    for (const char* cls : {"Redraw", "Plain"}) {
        SCOPED_TRACE(cls);
        HWND w = WinCreateWindow(HWND_DESKTOP, cls, "", WS_VISIBLE, 0, 0, 50, 50, NULLHANDLE,
                                 HWND_TOP, 0, nullptr, nullptr);
        Pump();
        ClearLog();
        WinSetWindowPos(w, NULLHANDLE, 0, 0, 40, 40, SWP_SIZE);  // shrinks: nothing new shows
        Pump();
        EXPECT_EQ(PaintsOf(w), std::string(cls) == "Redraw" ? 1u : 0u);
        WinDestroyWindow(w);
    }
}

// While it is the only window shown it draws on the screen; once another
// shows it keeps its pixels in a surface of its own, and shows them again
// where it moves, all without painting again.
TEST_P(PaintTest, TheOnlyWindowShownDrawsOnTheScreenUntilAnotherShows) {
    HWND main = Probe(HWND_DESKTOP, 100, 100, 200, 100, CLR_RED);
    Pump();
    // Only the run with the lasting frame buffer lets the lone window draw on the screen.
    EXPECT_EQ(DrawsOnScreen(main), GetParam());
    EXPECT_EQ(DesktopPixel(150, 150), 0xFF0000u);
    ClearLog();
    HWND dialog = Probe(HWND_DESKTOP, 120, 120, 50, 50, CLR_BLUE);
    Pump();
    EXPECT_EQ(DesktopPixel(130, 130), 0x0000FFu);
    // Holds in both runs: with a second window shown, main must have a surface of its own, or the
    // dialog would overwrite its pixels.
    EXPECT_FALSE(DrawsOnScreen(main));
    WinDestroyWindow(dialog);
    Pump();
    // The dialog covered 120 to 170, so this red comes back from the pixels that main kept.
    EXPECT_EQ(DesktopPixel(130, 130), 0xFF0000u);
    WinSetWindowPos(main, NULLHANDLE, 400, 300, 0, 0, SWP_MOVE);
    Pump();
    EXPECT_EQ(DesktopPixel(410, 310), 0xFF0000u);
    EXPECT_EQ(DesktopPixel(150, 150), 0x3A6EA5u);
    EXPECT_EQ(PaintsOf(main), 0u);
}

// A window drawing on the screen keeps its pixels when the desktop takes
// another size, and the driver its memory with it.
TEST_P(PaintTest, ANewDesktopSizeKeepsTheWindowsPixels) {
    HWND main = Probe(HWND_DESKTOP, 10, 10, 100, 100, CLR_RED);
    Pump();
    ClearLog();
    pm::InputEvent resize;
    resize.type = pm::InputEvent::Type::Resize;
    resize.width = 500;
    resize.height = 400;
    // The new size reaches the core as driver input and takes effect in Pump. LastingFrameBuffer
    // then clears its memory, so the window's pixels must be saved before the buffer of the new
    // size is asked for.
    pm::QueueInput(resize);
    Pump();
    EXPECT_EQ(DesktopPixel(50, 50), 0xFF0000u);
    EXPECT_FALSE(DrawsOnScreen(main));
    EXPECT_EQ(DesktopPixel(300, 300), 0x3A6EA5u);
    EXPECT_EQ(PaintsOf(main), 0u);
}

// The parameter says whether the lasting frame buffer is put in front; it also names the run.
INSTANTIATE_TEST_SUITE_P(Screens, PaintTest, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "LastingFrameBuffer" : "OwnScreen");
});

}  // namespace
