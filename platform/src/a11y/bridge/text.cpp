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

// The field that keeps a caret and a selection: an entry field or a
// multi-line field.
Node* Field(AtkText* text) {
    Node* node = NodeOf(text);
    if (!Answers(node)) {
        return nullptr;
    }
    AtkRole role = RoleOf(node);
    return role == ATK_ROLE_ENTRY || role == ATK_ROLE_TEXT ? node : nullptr;
}

struct Selected {
    gint start = 0, end = 0;  // start <= end
    gint caret = 0;
};

// As the field reports it. An entry field tells only the two ends, and its
// caret is taken to be at the end.
bool Selection(AtkText* text, Selected* sel) {
    Node* node = Field(text);
    if (!node) {
        return false;
    }
    if (RoleOf(node) == ATK_ROLE_ENTRY) {
        MRESULT ends = WinSendMsg(node->hwnd, EM_QUERYSEL, MPVOID, MPVOID);
        *sel = {SHORT1FROMMR(ends), SHORT2FROMMR(ends), SHORT2FROMMR(ends)};
        return true;
    }
    auto end = [&](USHORT which) {
        return gint(LONGFROMMR(WinSendMsg(node->hwnd, MLM_QUERYSEL, MPFROMSHORT(which), MPVOID)));
    };
    gint anchor = end(MLFQS_ANCHORSEL), cursor = end(MLFQS_CURSORSEL);
    *sel = {std::min(anchor, cursor), std::max(anchor, cursor), cursor};
    return true;
}

bool Select(AtkText* text, gint anchor, gint cursor) {
    Node* node = Field(text);
    gint size = GetCharacterCount(text);
    if (!node || anchor < 0 || cursor < 0 || anchor > size || cursor > size) {
        return false;
    }
    if (RoleOf(node) == ATK_ROLE_ENTRY) {
        WinSendMsg(node->hwnd, EM_SETSEL, MPFROM2SHORT(anchor, cursor), MPVOID);
    } else {
        WinSendMsg(node->hwnd, MLM_SETSEL, MPFROMLONG(anchor), MPFROMLONG(cursor));
    }
    return true;
}

gint GetCaretOffset(AtkText* text) {
    Selected sel;
    return Selection(text, &sel) ? sel.caret : 0;
}

gboolean SetCaretOffset(AtkText* text, gint offset) {
    return Select(text, offset, offset);
}

gint GetSelectionCount(AtkText* text) {
    Selected sel;
    return Selection(text, &sel) && sel.start != sel.end ? 1 : 0;
}

gchar* GetSelection(AtkText* text, gint i, gint* start, gint* end) {
    Selected sel;
    if (i != 0 || !Selection(text, &sel) || sel.start == sel.end) {
        *start = *end = 0;
        return nullptr;
    }
    *start = sel.start;
    *end = sel.end;
    return GetText(text, sel.start, sel.end);
}

// One selection at most: setting or adding it replaces it.
gboolean SetSelection(AtkText* text, gint i, gint start, gint end) {
    return i == 0 && Select(text, start, end);
}

gboolean AddSelection(AtkText* text, gint start, gint end) {
    return Select(text, start, end);
}

gboolean RemoveSelection(AtkText* text, gint i) {
    Selected sel;
    return i == 0 && Selection(text, &sel) && Select(text, sel.caret, sel.caret);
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
    iface->set_caret_offset = SetCaretOffset;
    iface->get_n_selections = GetSelectionCount;
    iface->get_selection = GetSelection;
    iface->set_selection = SetSelection;
    iface->add_selection = AddSelection;
    iface->remove_selection = RemoveSelection;
    iface->get_string_at_offset = GetStringAtOffset;
}

}  // namespace pm::a11y
