// The Value interface of progress bars (what they answer to
// WM_QUERYACCINFO) and scroll bars (their position in their range).
#include "a11y/bridge/node.h"

namespace pm::a11y {

namespace {

// A departed bar answers the value it announced last.
bool Range(AtkValue* value, LONG* current, LONG* minimum, LONG* maximum) {
    // On failure the three outputs are left untouched, so callers must test the result or set them
    // beforehand.
    Node* node = NodeOf(value);
    if (!node || node->defunct) {
        return false;
    }
    if (!node->departed) {
        return ValueOf(node, current, minimum, maximum);
    }
    *current = node->value;
    *minimum = node->minimum;
    *maximum = node->maximum;
    return true;
}

void SetDouble(GValue* out, LONG v) {
    // g_value_init needs a zero-filled GValue. When Range fails, the getters do not come here and
    // leave out as they got it.
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, double(v));
}

void GetCurrent(AtkValue* value, GValue* out) {
    LONG v, lo, hi;
    if (Range(value, &v, &lo, &hi)) {
        SetDouble(out, v);
    }
}

void GetMinimum(AtkValue* value, GValue* out) {
    LONG v, lo, hi;
    if (Range(value, &v, &lo, &hi)) {
        SetDouble(out, lo);
    }
}

void GetMaximum(AtkValue* value, GValue* out) {
    LONG v, lo, hi;
    if (Range(value, &v, &lo, &hi)) {
        SetDouble(out, hi);
    }
}

void GetValueAndText(AtkValue* value, gdouble* current, gchar** text) {
    // Starts at 0 because Range may fail, and its result is not tested here.
    LONG v = 0, lo, hi;
    Range(value, &v, &lo, &hi);
    *current = double(v);
    if (text) {
        *text = nullptr;
    }
}

// The caller owns the new range; null means there is no value to describe.
AtkRange* GetRange(AtkValue* value) {
    LONG v, lo, hi;
    return Range(value, &v, &lo, &hi) ? atk_range_new(double(lo), double(hi), nullptr) : nullptr;
}

}  // namespace

bool ValueOf(const Node* node, LONG* value, LONG* minimum, LONG* maximum) {
    // Items share their container's hwnd and would otherwise report its value as their own.
    if (node->kind != Kind::Window) {
        return false;
    }
    if (ClassOf(node->hwnd) == WC_SCROLLBAR) {
        // Both ends come packed in one result, minimum in the low half and maximum in the high
        // half. The SHORT casts restore the sign: 0xFFFF becomes -1, not 65535.
        MRESULT range = WinSendMsg(node->hwnd, SBM_QUERYRANGE, MPVOID, MPVOID);
        *value = SHORT(SHORT1FROMMR(WinSendMsg(node->hwnd, SBM_QUERYPOS, MPVOID, MPVOID)));
        *minimum = SHORT(SHORT1FROMMR(range));
        *maximum = SHORT(SHORT2FROMMR(range));
        return true;
    }
    ACCINFO info{};
    // The window must both answer and call itself a progress bar before its numbers are passed on.
    if (!WinSendMsg(node->hwnd, WM_QUERYACCINFO, MPFROMP(&info), MPVOID) ||
        info.role != ACCROLE_PROGRESSBAR) {
        return false;
    }
    *value = info.value;
    *minimum = info.minimum;
    *maximum = info.maximum;
    return true;
}

void InitValue(AtkValueIface* iface) {
    iface->get_current_value = GetCurrent;
    iface->get_minimum_value = GetMinimum;
    iface->get_maximum_value = GetMaximum;
    iface->get_value_and_text = GetValueAndText;
    iface->get_range = GetRange;
}

}  // namespace pm::a11y
