/*
 * Keeps the last copied text and passes copies and pastes on to the display driver while one is
 * running. A copy is stored here before it goes to the driver, so a paste can fall back on it when
 * there is no driver or the driver gives no answer. Key presses are sorted into copy, cut and
 * paste separately, without touching any text.
 */
#include "win/clipboard.h"

#include "pm/automation.h"
#include "pm/win.h"
#include "win/core.h"

namespace pm {

namespace {

// Kept for a driver without a host clipboard (headless), and so that a
// paste here never depends on the host answering.
std::string& LastCopied() {
    static std::string text;
    return text;
}

Driver* CurrentDriver() {
    return core().running ? core().driver.get() : nullptr;
}

}  // namespace

void CopyText(const std::string& text) {
    LastCopied() = text;
    if (Driver* driver = CurrentDriver()) {
        driver->setSelectionText(Selection::Clipboard, text);
        driver->setSelectionText(Selection::Primary, text);
    }
}

std::string PasteText() {
    Driver* driver = CurrentDriver();
    if (!driver) {
        return LastCopied();
    }
    for (Selection which : {Selection::Clipboard, Selection::Primary}) {
        std::optional<std::string> text = driver->selectionText(which);
        // No value means no answer from the driver, unlike an empty text, which moves on to the
        // next selection.
        if (!text) {
            return LastCopied();
        }
        if (!text->empty()) {
            return *text;
        }
    }
    return "";
}

ClipboardKey ClipboardKeyOf(unsigned short flags, unsigned char ch, unsigned short vk) {
    if (flags & (KC_KEYUP | KC_ALT)) {
        return ClipboardKey::None;
    }
    bool ctrl = flags & KC_CTRL, shift = flags & KC_SHIFT;
    // The key code counts only when flagged as a virtual key; otherwise 0 keeps it from matching.
    unsigned short key = (flags & KC_VIRTUALKEY) ? vk : 0;
    if ((ctrl && !shift && key == VK_INSERT) || (ctrl && ch == 'c')) {
        return ClipboardKey::Copy;
    }
    if (shift && !ctrl && key == VK_DELETE) {
        return ClipboardKey::Cut;
    }
    if ((shift && !ctrl && key == VK_INSERT) || (ctrl && ch == 'v')) {
        return ClipboardKey::Paste;
    }
    return ClipboardKey::None;
}

}  // namespace pm

std::string pm::ClipboardText() {
    return PasteText();
}

void pm::SetClipboardText(const std::string& text) {
    CopyText(text);
}
