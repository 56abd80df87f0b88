// The floor of the X11 driver: a bare xcb window of the installer's
// desktop size that draws one frame when it is first exposed and then
// waits until it is stopped; no toolkit, no Xlib.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t window = xcb_generate_id(c);
    uint32_t values[] = {0x008080, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 800, 600, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "xcb floor";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::strlen(title), title);
    xcb_gcontext_t gc = xcb_generate_id(c);
    uint32_t foreground = 0xcccccc;
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &foreground);
    xcb_map_window(c, window);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_EXPOSE &&
            reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) {
            xcb_rectangle_t panel = {100, 100, 600, 400};
            xcb_poly_fill_rectangle(c, window, gc, 1, &panel);
            xcb_flush(c);
        }
        std::free(event);
    }
    return 0;
}
