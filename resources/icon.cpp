// The program's icon: a box with an arrow going into it, drawn as text
// and turned into pixels when the program is built.
#include <array>

#include "pm/pm.h"
#include "resources/ids.h"

namespace {

constexpr ULONG kIconSize = 32;

// Two picture rows stand on each source line, left before right. Every row needs 32 characters:
// one short, and its closing NUL becomes a transparent pixel; shorter still, and the build fails.
constexpr const char* kDrawing[kIconSize] = {
    ".............GGGGGG.............", "............GggggggG............",
    "............GggggggG............", "............GggggggG............",
    "............GggggggG............", "............GggggggG............",
    "............GggggggG............", "............GggggggG............",
    "............GggggggG............", ".........GGGGggggggGGGG.........",
    "........GggggggggggggggG........", ".........GggggggggggggG.........",
    "..........GggggggggggG..........", "...........GggggggggG...........",
    "........kkkkGggggggGkkkkkkkkk...", ".......ktttttGggggGttttttttdk...",
    "......ktttttttGggGttttttttddk...", ".....ktttttttttGGttttttttdddk...",
    "....kkkkkkkkkkkkkkkkkkkkddddk...", "....kbbbbbbbbbbbbbbbbbbbddddk...",
    "....kbbbbbbbbbbbbbbbbbbbddddk...", "....kbbbbbbbbbbbbbbbbbbbddddk...",
    "....kbbbbbbbbbbbbbbbbbbbddddk...", "....kbbbbbbbbbbbbbbbbbbbddddk...",
    "....kbbbbbbbbbbbbbbbbbbbddddk...", "....kbbbbbbbbbbbbbbbbbbbddddk...",
    "....kbbbbbbbbbbbbbbbbbbbdddk....", "....kbbbbbbbbbbbbbbbbbbbddk.....",
    "....kbbbbbbbbbbbbbbbbbbbdk......", "....kkkkkkkkkkkkkkkkkkkkk.......",
    "................................", "................................",
};

// Alpha, red, green and blue from the top byte down: 0xFFC68A4A is opaque, with red C6, green 8A
// and blue 4A. Any letter not listed turns transparent, just as the dot does.
constexpr uint32_t Colour(char c) {
    switch (c) {
        case 'k':
            return 0xFF202020;  // outline
        case 't':
            return 0xFFE3B778;  // top of the box
        case 'b':
            return 0xFFC68A4A;  // front
        case 'd':
            return 0xFF8C5A2C;  // side, in shadow
        case 'g':
            return 0xFF3CB043;  // arrow
        case 'G':
            return 0xFF1F6B25;  // arrow outline
        default:
            return 0x00000000;  // transparent
    }
}

constexpr std::array<uint32_t, kIconSize * kIconSize> Pixels() {
    std::array<uint32_t, kIconSize * kIconSize> pixels{};
    for (ULONG y = 0; y < kIconSize; y++) {
        for (ULONG x = 0; x < kIconSize; x++) {
            // Row by row from the top: x 12 in row 1 lands at 1 * 32 + 12 = 44, a 'G'.
            pixels[y * kIconSize + x] = Colour(kDrawing[y][x]);
        }
    }
    return pixels;
}

// constexpr forces the conversion into the build, where a faulty drawing is caught. kIcon keeps a
// pointer to this table, so it must have static storage.
constexpr std::array<uint32_t, kIconSize* kIconSize> kPixels = Pixels();
const ICONTEMPLATE kIcon = {kIconSize, kIconSize, kPixels.data()};

// icon_png finds the icon by this same type and id; change them together.
const RESOURCE kIconResource[] = {{RT_POINTER, ID_RESOURCES, &kIcon, sizeof kIcon}};

// The count is written out and has to grow with the table.
const PmResourceRegistrar registrar(kIconResource, 1);

}  // namespace
