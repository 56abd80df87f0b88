/*
 * Draws on small surfaces, reads single pixels back and compares them with values worked out by
 * hand. Coordinates have y up, and a rectangle is given as left, bottom, right, top, with right
 * and top exclusive. Storage runs the other way, top row first, which shows only through
 * topDownRow and through memory the caller supplies. The later tests settle who holds the pixels:
 * wrapped memory and views draw into someone else's, copies get their own, and a move hands them
 * over.
 */
#include "gfx/surface.h"

#include <gtest/gtest.h>

#include <utility>

using pm::Pixel;
using pm::Rect;
using pm::Surface;

TEST(Rect, IntersectAndUnite) {
    Rect a{0, 0, 10, 10}, b{5, 5, 20, 20}, apart{30, 30, 40, 40};
    EXPECT_EQ(a.intersect(b).left, 5);
    // The overlap is {5, 5, 10, 10}: the larger of the lower edges and the smaller of the upper
    // ones.
    EXPECT_EQ(a.intersect(b).top, 10);
    EXPECT_TRUE(a.intersect(apart).empty());
    Rect u = a.unite(apart);
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.right, 40);
    // An empty rectangle adds nothing to a union. Were Rect{} counted as the point (0, 0), left
    // and bottom would come out as 0 instead of 5.
    Rect withEmpty = Rect{}.unite(b);
    EXPECT_EQ(withEmpty.left, 5);
    EXPECT_EQ(withEmpty.bottom, 5);
}

TEST(Surface, RowsAreStoredTopFirstWithYUp) {
    Surface s(4, 3, 0);
    s.setPixel(1, 0, 0x112233);  // lower left area
    // With a height of 3, y = 0 is row 3 - 1 - 0 = 2 counted from the top.
    EXPECT_EQ(s.topDownRow(2)[1], 0x112233u);
    EXPECT_EQ(s.pixel(1, 0), 0x112233u);
    EXPECT_EQ(s.pixel(4, 0), 0u);  // outside
    EXPECT_EQ(s.pixel(-1, 0), 0u);
}

TEST(Surface, FillKeepsToClipAndExcludesRightAndTop) {
    Surface s(20, 20, 0);
    // The clip ends at x = 6, before the rectangle's 10, so columns 2 to 5 and rows 2 to 9 are
    // painted.
    s.fill({2, 2, 10, 10}, 0xFF0000, {0, 0, 6, 20});
    EXPECT_EQ(s.pixel(2, 2), 0xFF0000u);
    EXPECT_EQ(s.pixel(5, 9), 0xFF0000u);
    EXPECT_EQ(s.pixel(6, 5), 0u);   // beyond the clip
    EXPECT_EQ(s.pixel(5, 10), 0u);  // the top is exclusive
    EXPECT_EQ(s.pixel(1, 2), 0u);
}

TEST(Surface, InvertTwiceRestores) {
    Surface s(8, 8, 0x123456);
    s.invert({1, 1, 5, 5}, s.bounds());
    EXPECT_EQ(s.pixel(1, 1), 0x123456u ^ 0xFFFFFFu);
    EXPECT_EQ(s.pixel(5, 5), 0x123456u);
    s.invert({1, 1, 5, 5}, s.bounds());
    EXPECT_EQ(s.pixel(1, 1), 0x123456u);
}

TEST(Surface, BlendByCoverage) {
    Surface s(2, 1, 0x000000);
    s.blend(0, 0, 0xFFFFFF, 255, s.bounds());
    // Over black, a coverage of 128 out of 255 leaves 255 * 128 / 255 = 128, or 0x80, in the red
    // channel.
    s.blend(1, 0, 0xFF0000, 128, s.bounds());
    EXPECT_EQ(s.pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(s.pixel(1, 0), 0x800000u);
    s.blend(1, 0, 0xFFFFFF, 255, Rect{0, 0, 1, 1});  // clipped away
    EXPECT_EQ(s.pixel(1, 0), 0x800000u);
}

TEST(Surface, BlitPlacesLowerLeftAtTarget) {
    Surface src(4, 4, 0);
    src.setPixel(1, 1, 0xABCDEF);
    src.setPixel(3, 3, 0x111111);
    Surface dst(10, 10, 0xFFFFFF);
    // Source (1, 1) lands on (6, 7), a shift of 5 and 6, so (3, 3) would land on (8, 9) if it were
    // copied.
    dst.blit(src, {1, 1, 3, 3}, 6, 7, dst.bounds());
    EXPECT_EQ(dst.pixel(6, 7), 0xABCDEFu);
    EXPECT_EQ(dst.pixel(8, 9), 0xFFFFFFu);  // (3, 3) lies outside the source rectangle
    EXPECT_EQ(dst.pixel(5, 7), 0xFFFFFFu);
    // Partly off the target: what fits is copied, nothing wraps.
    dst.blit(src, src.bounds(), 8, -1, dst.bounds());
    // Source (1, 1) shifted by (8, -1) is (9, 0), the last column.
    EXPECT_EQ(dst.pixel(9, 0), 0xABCDEFu);
}

TEST(Surface, ResizeKeepsContentsWhereTheyFit) {
    Surface s(3, 3, 0x000000);
    s.setPixel(0, 0, 0x00FF00);
    s.setPixel(2, 2, 0x0000FF);
    s.resize(5, 2, 0xFFFFFF);
    EXPECT_EQ(s.width(), 5);
    EXPECT_EQ(s.pixel(0, 0), 0x00FF00u);
    // Column 4 is new, so it takes the colour given to resize.
    EXPECT_EQ(s.pixel(4, 1), 0xFFFFFFu);
}

TEST(Surface, WrappedMemoryIsDrawnInPlaceAndCopiesOwnTheirPixels) {
    Pixel memory[6] = {};
    Surface s = Surface::Wrap(memory, 3, 2);
    s.fill({0, 0, 3, 1}, 0x112233, s.bounds());
    s.setPixel(2, 1, 0x445566);
    EXPECT_EQ(memory[2], 0x445566u);  // the top row comes first
    EXPECT_EQ(memory[3], 0x112233u);
    EXPECT_EQ(s.data(), memory);
    Surface copy = s;
    copy.setPixel(0, 0, 0xFFFFFF);
    EXPECT_NE(copy.data(), memory);
    EXPECT_EQ(memory[3], 0x112233u);
    EXPECT_EQ(copy.pixel(2, 1), 0x445566u);
}

TEST(Surface, MovingLeavesTheSourceEmpty) {
    Surface s(2, 2, 0x123456);
    const Pixel* pixels = s.data();
    Surface moved = std::move(s);
    // The same address shows that the move passes the buffer on instead of copying it.
    EXPECT_EQ(moved.data(), pixels);
    EXPECT_EQ(moved.pixel(1, 1), 0x123456u);
    EXPECT_EQ(s.width(), 0);
    EXPECT_EQ(s.data(), nullptr);
}

// A view draws into its part of the other surface, row by row of that
// surface; a copy of it is a surface of its own, and so is a resized view.
TEST(Surface, AViewDrawsIntoItsPartAndCopiesOwnTheirPixels) {
    Surface screen(8, 6, 0x000000);
    Surface view = Surface::View(screen, Rect{2, 1, 6, 4});
    ASSERT_EQ(view.width(), 4);
    ASSERT_EQ(view.height(), 3);
    EXPECT_TRUE(view.wraps());
    view.fill(view.bounds(), 0xFF0000, view.bounds());
    view.setPixel(0, 0, 0x00FF00);
    EXPECT_EQ(screen.pixel(2, 1), 0x00FF00u);
    EXPECT_EQ(screen.pixel(5, 3), 0xFF0000u);
    EXPECT_EQ(screen.pixel(1, 1), 0u);
    EXPECT_EQ(screen.pixel(6, 3), 0u);
    EXPECT_EQ(screen.pixel(2, 4), 0u);
    Surface copy(view);
    view.fill(view.bounds(), 0x0000FF, view.bounds());
    EXPECT_FALSE(copy.wraps());
    EXPECT_EQ(copy.pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(copy.pixel(3, 2), 0xFF0000u);
    // The view is 4 wide, so column 4 is new. No colour is given here, and the new column is
    // expected white.
    view.resize(5, 3);
    EXPECT_FALSE(view.wraps());
    EXPECT_EQ(view.pixel(3, 2), 0x0000FFu);
    EXPECT_EQ(view.pixel(4, 2), 0xFFFFFFu);
}
