// Prints "family|em height|average char width" of the system font.
#include <cstdio>

#include "gfx/font.h"

int main() {
    const pm::Font& font = pm::Font::System();
    std::printf("%s|%d|%d\n", font.family().c_str(), font.metrics().emHeight,
                font.metrics().aveCharWidth);
    return 0;
}
