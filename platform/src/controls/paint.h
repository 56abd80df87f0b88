// Drawing shared by the controls: bevels, focus marks and texts with a "~"
// mnemonic. Controls decide what to draw; these say how it looks.
#pragma once

#include <string>
#include <vector>

#include "pm/gpi.h"
#include "pm/win.h"

namespace pm {

// A text with its "~" marks taken out: the shown characters and the index
// of the underlined one (-1 for none). "~~" shows one "~".
struct MnemonicText {
    std::string shown;
    int underline = -1;
};
MnemonicText ParseMnemonic(const std::string& text);
// Whether ch (either case) is the letter marked in text.
bool MatchesMnemonic(const std::string& text, char ch);

std::string QueryWindowTextString(HWND hwnd);
// A text's lines, as the line feeds in it divide it.
std::vector<std::string> SplitLines(const std::string& text);

RECTL Shrink(RECTL r, LONG by);
bool PointIn(const RECTL& r, LONG x, LONG y);

// The baseline that centres one line of the system font in r.
LONG CentredBaseline(HPS hps, const RECTL& r);
LONG TextWidth(HPS hps, const std::string& text);
void DrawText(HPS hps, LONG x, LONG baseline, const std::string& text, LONG colour);
void DrawMnemonicText(HPS hps, LONG x, LONG baseline, const MnemonicText& text, LONG colour);

void DrawOutline(HPS hps, const RECTL& r, LONG colour);
// Two-pixel edges: a raised button, a pressed one, a sunken field.
void DrawRaisedEdge(HPS hps, const RECTL& r);
void DrawPressedEdge(HPS hps, const RECTL& r);
void DrawSunkenEdge(HPS hps, const RECTL& r);
// The dotted rectangle of the control that has the keyboard focus.
void DrawFocusMark(HPS hps, const RECTL& r);

// The icons of message boxes, drawn in the largest square centred in r: a
// red disc with a white cross, a yellow triangle with "!", a blue disc with
// "i", a blue disc with "?".
enum class SystemIcon { Error, Warning, Information, Question };
void DrawSystemIcon(HPS hps, const RECTL& r, SystemIcon icon);

}  // namespace pm
