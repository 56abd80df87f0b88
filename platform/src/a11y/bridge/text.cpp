// The Text interface of entry fields, multi-line fields and static texts:
// their text, the caret and the selection. Offsets count characters, one a
// byte in the window system's Latin-1.
#include <algorithm>

#include "a11y/bridge/node.h"

namespace pm::a11y {

namespace {

std::string Text(AtkText* text) {
    Node* node = NodeOf(text);
    if (!node || node->defunct) {
        return "";
    }
    return node->departed ? node->text : TextOf(node);
}

gint Clamp(gint offset, size_t size) {
    return offset < 0 || size_t(offset) > size ? gint(size) : offset;
}

gchar* GetText(AtkText* text, gint start, gint end) {
    std::string t = Text(text);
    gint from = std::min(std::max(start, 0), gint(t.size()));
    gint to = std::max(Clamp(end, t.size()), from);
    return g_strdup(Utf8FromLatin1(t.substr(size_t(from), size_t(to - from))).c_str());
}

gint GetCharacterCount(AtkText* text) {
    return gint(Text(text).size());
}

gunichar GetCharacterAtOffset(AtkText* text, gint offset) {
    std::string t = Text(text);
    return offset >= 0 && size_t(offset) < t.size()
               ? gunichar(static_cast<unsigned char>(t[offset]))
               : 0;
}

// The selection as the field reports it; the caret at its end.
bool Selection(AtkText* text, gint* start, gint* end) {
    Node* node = NodeOf(text);
    if (!Answers(node) || RoleOf(node) != ATK_ROLE_ENTRY) {
        *start = *end = 0;
        return false;
    }
    MRESULT sel = WinSendMsg(node->hwnd, EM_QUERYSEL, MPVOID, MPVOID);
    *start = SHORT1FROMMR(sel);
    *end = SHORT2FROMMR(sel);
    return true;
}

gint GetCaretOffset(AtkText* text) {
    gint start, end;
    return Selection(text, &start, &end) ? end : 0;
}

gint GetSelectionCount(AtkText* text) {
    gint start, end;
    return Selection(text, &start, &end) && start != end ? 1 : 0;
}

gchar* GetSelection(AtkText* text, gint i, gint* start, gint* end) {
    if (i != 0 || !Selection(text, start, end) || *start == *end) {
        *start = *end = 0;
        return nullptr;
    }
    return GetText(text, *start, *end);
}

bool IsWordCharacter(char c) {
    return c != ' ' && c != '\n' && c != '\t';
}

// The piece of the text at offset: a character, a word, or a line.
gchar* GetStringAtOffset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start,
                         gint* end) {
    std::string t = Text(text);
    gint size = gint(t.size());
    gint at = std::min(std::max(offset, 0), size);
    gint from = at, to = at;
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        to = std::min(at + 1, size);
    } else if (granularity == ATK_TEXT_GRANULARITY_WORD) {
        while (from > 0 && IsWordCharacter(t[from - 1])) {
            --from;
        }
        while (to < size && IsWordCharacter(t[to])) {
            ++to;
        }
    } else {
        while (from > 0 && t[from - 1] != '\n') {
            --from;
        }
        while (to < size && t[to] != '\n') {
            ++to;
        }
        to = std::min(to + 1, size);
    }
    *start = from;
    *end = to;
    return GetText(text, from, to);
}

}  // namespace

void InitText(AtkTextIface* iface) {
    iface->get_text = GetText;
    iface->get_character_count = GetCharacterCount;
    iface->get_character_at_offset = GetCharacterAtOffset;
    iface->get_caret_offset = GetCaretOffset;
    iface->get_n_selections = GetSelectionCount;
    iface->get_selection = GetSelection;
    iface->get_string_at_offset = GetStringAtOffset;
}

}  // namespace pm::a11y
