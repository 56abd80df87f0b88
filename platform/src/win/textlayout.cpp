/*
 * Breaks a text into lines and places each in a box, measuring with the font but drawing nothing.
 * LayOutText drops the mnemonic marks, breaks what is left, and settles how many lines are shown
 * before it places the first baseline, since alignment to the bottom or middle depends on that
 * number. The steps share one Broken record: its line positions count in the shown text, while the
 * count handed back is in the caller's text. The y axis points up.
 */
#include "win/textlayout.h"

#include <algorithm>

namespace pm {

namespace {

struct Line {
    size_t start = 0, length = 0;  // in the shown text
};

struct Broken {
    std::string shown;
    std::vector<size_t> source;  // index in the caller's text of each shown character
    long mnemonic = -1;
    std::vector<Line> lines;
};

void StripMnemonics(const char* text, size_t n, bool mnemonics, Broken* b) {
    for (size_t i = 0; i < n; ++i) {
        // E~xit gives the shown text Exit, mnemonic 1 and source 0, 2, 3, 4. Only the first mark
        // sets the mnemonic, and a ~ at the very end stays as a character.
        if (mnemonics && text[i] == '~' && i + 1 < n) {
            if (b->mnemonic < 0) {
                b->mnemonic = long(b->shown.size());
            }
            continue;
        }
        b->shown.push_back(text[i]);
        b->source.push_back(i);
    }
}

// Breaks at line feeds, and with word breaking before the word that would
// pass the right edge (inside a word that is wider than the whole line).
void BreakLines(const Font& font, int width, bool wordBreak, Broken* b) {
    const std::string& s = b->shown;
    size_t start = 0;
    // With <=, an empty text gives one empty line, and a text ending in a line feed gets an empty
    // last one.
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos) {
            end = s.size();
        }
        if (wordBreak) {
            size_t fit = start;
            size_t lastSpace = std::string::npos;
            while (fit < end && font.textWidth(s.data() + start, int(fit - start + 1)) <= width) {
                if (s[fit] == ' ') {
                    lastSpace = fit;
                }
                ++fit;
            }
            if (fit < end) {
                // If "one two" fits only up to the t, the cut is at 3 and the next line starts at
                // 4, past the space. start + 1 takes one character even when none fits, or the
                // loop would not end.
                size_t cut = lastSpace != std::string::npos ? lastSpace : std::max(fit, start + 1);
                b->lines.push_back(Line{start, cut - start});
                start = lastSpace != std::string::npos ? cut + 1 : cut;
                continue;
            }
        }
        b->lines.push_back(Line{start, end - start});
        start = end + 1;
    }
}

int FirstBaseline(const Rect& r, ULONG fl, int lines, const FontMetricsPx& m) {
    int blockHeight = lines * m.maxBaselineExt;
    int blockTop = r.top;
    if (fl & DT_BOTTOM) {
        blockTop = r.bottom + blockHeight;
    } else if (fl & DT_VCENTER) {
        // With top 100, bottom 0 and two lines of 20, the block's top is at 70; an ascender of 15
        // then gives baselines 55 and 35.
        blockTop = r.top - (r.height() - blockHeight) / 2;
    }
    return blockTop - m.maxAscender;
}

int LineLeft(const Rect& r, ULONG fl, int lineWidth) {
    if (fl & DT_CENTER) {
        return r.left + (r.width() - lineWidth) / 2;
    }
    if (fl & DT_RIGHT) {
        return r.right - lineWidth;
    }
    return r.left;
}

// Lines that fit the rectangle's height; at least one.
size_t LinesShown(const Broken& b, const Rect& r, bool wordBreak, const FontMetricsPx& m) {
    if (!wordBreak) {
        return b.lines.size();
    }
    size_t fit = m.maxBaselineExt > 0 ? size_t(std::max(r.height(), 0) / m.maxBaselineExt) : 1;
    return std::max<size_t>(1, std::min(fit, b.lines.size()));
}

LONG SourceCount(const Broken& b, size_t shownLines, size_t total) {
    if (shownLines >= b.lines.size()) {
        return LONG(total);
    }
    // The first line left out tells where the caller's text goes on.
    const Line& next = b.lines[shownLines];
    return next.start < b.source.size() ? LONG(b.source[next.start]) : LONG(total);
}

}  // namespace

TextLayout LayOutText(const char* text, size_t count, ULONG flags, const Rect& box,
                      const Font& font) {
    const FontMetricsPx& m = font.metrics();
    bool wordBreak = (flags & DT_WORDBREAK) != 0;
    Broken b;
    StripMnemonics(text, count, (flags & DT_MNEMONIC) != 0, &b);
    BreakLines(font, box.width(), wordBreak, &b);
    size_t shown = LinesShown(b, box, wordBreak, m);
    int baseline = FirstBaseline(box, flags, int(shown), m);

    TextLayout layout;
    for (size_t i = 0; i < shown; ++i) {
        const Line& line = b.lines[i];
        int width = font.textWidth(b.shown.data() + line.start, int(line.length));
        layout.lines.push_back(TextLine{line.start, line.length, LineLeft(box, flags, width),
                                        baseline - int(i) * m.maxBaselineExt, width});
    }
    layout.consumed = SourceCount(b, shown, count);
    layout.shown = std::move(b.shown);
    layout.mnemonic = b.mnemonic;
    return layout;
}

}  // namespace pm
