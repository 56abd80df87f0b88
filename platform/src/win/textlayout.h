// Where WinDrawText puts a text in its rectangle: mnemonic marks taken out,
// lines broken at line feeds and, with DT_WORDBREAK, between words, and each
// line placed by the DT_* alignment flags. Drawing is the caller's.
#pragma once

#include <string>
#include <vector>

#include "gfx/font.h"
#include "pm/win.h"

namespace pm {

struct TextLine {
    size_t start = 0, length = 0;  // in the shown text
    int left = 0, baseline = 0;    // window coordinates
    int width = 0;
};

struct TextLayout {
    std::string shown;            // the text without mnemonic marks
    long mnemonic = -1;           // shown index of the underlined character
    std::vector<TextLine> lines;  // the lines that fit, top first
    LONG consumed = 0;            // characters of the caller's text those lines cover
};

TextLayout LayOutText(const char* text, size_t count, ULONG flags, const Rect& box,
                      const Font& font);

}  // namespace pm
