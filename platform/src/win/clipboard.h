// The window system's clipboard: copy and paste within the program and,
// through the display driver, with the host's other programs.
#pragma once

#include <string>

namespace pm {

// A copy goes to the host's clipboard and its primary selection alike, so
// that both Ctrl+V and the middle button paste it elsewhere.
void CopyText(const std::string& text);
// What a paste takes: the host's clipboard, or, when that holds no text,
// its primary selection; without a host, the last text copied here.
std::string PasteText();

// Whether the keys of WM_CHAR are those of copy (Ctrl+Insert, Ctrl+C), cut
// (Shift+Delete) or paste (Shift+Insert, Ctrl+V).
enum class ClipboardKey { None, Copy, Cut, Paste };
ClipboardKey ClipboardKeyOf(unsigned short flags, unsigned char ch, unsigned short vk);

}  // namespace pm
