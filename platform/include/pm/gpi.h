// Drawing into a presentation space: colours, text, fills and lines.
#pragma once

#include "pm/types.h"

// Colour indices. Index 0 is the background of ordinary windows.
#define CLR_DEFAULT (-3)
#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

// System colours used by frames, dialogs and controls.
#define SYSCLR_DIALOGBACKGROUND 16
#define SYSCLR_WINDOWTEXT 17
#define SYSCLR_BUTTONLIGHT 18
#define SYSCLR_BUTTONMIDDLE 19
#define SYSCLR_BUTTONDARK 20
#define SYSCLR_HILITEBACKGROUND 21
#define SYSCLR_HILITEFOREGROUND 22
#define SYSCLR_ACTIVETITLE 23
#define SYSCLR_ACTIVETITLETEXT 24
#define SYSCLR_INACTIVETITLE 25
#define SYSCLR_INACTIVETITLETEXT 26
#define SYSCLR_MENU 27
#define SYSCLR_MENUTEXT 28
#define SYSCLR_MENUHILITE 29
#define SYSCLR_MENUHILITEBGND 30
#define SYSCLR_DISABLEDTEXT 31
#define SYSCLR_WINDOW 32
#define SYSCLR_FOCUSMARK 33

// The 0x00RRGGBB value of a colour index.
ULONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);

BOOL GpiErase(HPS hps);  // fill the whole space with CLR_BACKGROUND
BOOL GpiSetColor(HPS hps, LONG lColor);
LONG GpiQueryColor(HPS hps);
BOOL GpiSetBackColor(HPS hps, LONG lColor);
BOOL GpiMove(HPS hps, PPOINTL pptl);
LONG GpiLine(HPS hps, PPOINTL pptl);  // from the current position to pptl, both ends drawn
LONG GpiCharStringAt(HPS hps, PPOINTL pptlStart, LONG lCount, PCH pchString);  // baseline start
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
LONG GpiQueryTextWidth(HPS hps, LONG lCount, PCSZ pchString);  // advance in pixels

BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
BOOL WinInvertRect(HPS hps, PRECTL prcl);  // every pixel's colour inverted
// Draws text in the rectangle; "~" marks the mnemonic with DT_MNEMONIC.
// Returns the number of characters drawn; with DT_QUERYEXTENT it only sets
// prcl to the extent of the text.
LONG WinDrawText(HPS hps, LONG cchText, PCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd);
// A rectangle outline of the given width, in the given colours for the
// left/top and the right/bottom edges: raised or sunken bevels.
BOOL WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrLight, LONG clrDark,
                   ULONG flCmd);
// Clips further drawing to the rectangle (window coordinates) within the
// window; NULL restores the whole window.
BOOL GpiSetClipRect(HPS hps, PRECTL prcl);
