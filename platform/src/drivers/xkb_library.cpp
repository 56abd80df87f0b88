// xkbcommon, its X11 part and xcb's keyboard extension, loaded when the
// first key is pressed: a program that is only looked at never maps them.
// Each function the drivers call is defined here by its own name and finds
// the library's on its first call; without the library it answers 0, and
// the driver goes on without keys.
#include <dlfcn.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
// The keyboard extension's header names a field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdio>
#include <type_traits>

namespace {

// The names carry the libraries' ABI number, so the loader picks the binary interface that the
// declarations in the headers describe.
const char kCommon[] = "libxkbcommon.so.0";
const char kX11[] = "libxkbcommon-x11.so.0";
const char kExtension[] = "libxcb-xkb.so.1";

// The handle is deliberately kept open, since the returned address is used for the rest of the
// process. Opening the same library again for the next function only raises its reference count.
// Null means that either the library or the symbol was not found.
void* Symbol(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    // Looking the name up through the handle matters: this program defines functions of the same
    // names, and finding one of those would make it call itself.
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    if (!symbol) {
        // dlerror describes the latest failure, whether dlopen or dlsym caused it, so it has to be
        // read before any other dl call.
        std::fprintf(stderr, "%s: %s\n", library, dlerror());
    }
    return symbol;
}

// Left undefined, so that using it with anything but a function pointer type fails to compile.
template <class F>
struct Missing;

template <class R, class... A>
struct Missing<R (*)(A...)> {
    // Has exactly the signature of the function it replaces, so its address fits the same pointer
    // type and callers need no separate path.
    static R none(A...) {
        if constexpr (!std::is_void_v<R>) {
            // Value-initialised, this is null for a pointer such as xkb_context*, 0 for an int,
            // and a zeroed structure for xcb_void_cookie_t.
            return R{};
        }
    }
};

template <class F>
F Real(const char* library, const char* name) {
    void* symbol = Symbol(library, name);
    return symbol ? reinterpret_cast<F>(symbol) : &Missing<F>::none;
}

}  // namespace

// The static local makes the lookup run once per function, on its first call, and C++ guards that
// initialisation between threads. A failed lookup is remembered as well and not tried again. The
// pointer type comes from the header's declaration through decltype, and #name turns the
// function's name into the string to look up.
#define PM_FORWARD(library, result, name, params, args)                 \
    result name params {                                                \
        static const auto real = Real<decltype(&name)>(library, #name); \
        return real args;                                               \
    }

// Each entry gives the library that exports the function, then its parameters, then the same
// parameters as arguments in the same order. The headers declare these functions with C linkage
// and the definitions inherit it, so calls elsewhere in the program link to them. Without the
// libraries xkb_context_new returns null and xkb_x11_setup_xkb_extension returns 0, which is its
// own sign of failure.
PM_FORWARD(kCommon, xkb_context*, xkb_context_new, (xkb_context_flags flags), (flags))
PM_FORWARD(kCommon, void, xkb_context_unref, (xkb_context * context), (context))
PM_FORWARD(kCommon, void, xkb_keymap_unref, (xkb_keymap * keymap), (keymap))
PM_FORWARD(kCommon, xkb_state*, xkb_state_new, (xkb_keymap * keymap), (keymap))
PM_FORWARD(kCommon, void, xkb_state_unref, (xkb_state * state), (state))
PM_FORWARD(kCommon, xkb_state_component, xkb_state_update_mask,
           (xkb_state * state, xkb_mod_mask_t depressed, xkb_mod_mask_t latched,
            xkb_mod_mask_t locked, xkb_layout_index_t depressedLayout,
            xkb_layout_index_t latchedLayout, xkb_layout_index_t lockedLayout),
           (state, depressed, latched, locked, depressedLayout, latchedLayout, lockedLayout))
PM_FORWARD(kCommon, int, xkb_state_mod_name_is_active,
           (xkb_state * state, const char* name, xkb_state_component type), (state, name, type))
PM_FORWARD(kCommon, xkb_keysym_t, xkb_state_key_get_one_sym, (xkb_state * state, xkb_keycode_t key),
           (state, key))
PM_FORWARD(kCommon, int, xkb_keysym_to_utf8, (xkb_keysym_t keysym, char* buffer, size_t size),
           (keysym, buffer, size))
PM_FORWARD(kCommon, uint32_t, xkb_keysym_to_utf32, (xkb_keysym_t keysym), (keysym))
PM_FORWARD(kCommon, xkb_compose_table*, xkb_compose_table_new_from_locale,
           (xkb_context * context, const char* locale, xkb_compose_compile_flags flags),
           (context, locale, flags))
PM_FORWARD(kCommon, void, xkb_compose_table_unref, (xkb_compose_table * table), (table))
PM_FORWARD(kCommon, xkb_compose_state*, xkb_compose_state_new,
           (xkb_compose_table * table, xkb_compose_state_flags flags), (table, flags))
PM_FORWARD(kCommon, void, xkb_compose_state_unref, (xkb_compose_state * state), (state))
PM_FORWARD(kCommon, void, xkb_compose_state_reset, (xkb_compose_state * state), (state))
PM_FORWARD(kCommon, xkb_compose_feed_result, xkb_compose_state_feed,
           (xkb_compose_state * state, xkb_keysym_t keysym), (state, keysym))
PM_FORWARD(kCommon, xkb_compose_status, xkb_compose_state_get_status, (xkb_compose_state * state),
           (state))
PM_FORWARD(kCommon, int, xkb_compose_state_get_utf8,
           (xkb_compose_state * state, char* buffer, size_t size), (state, buffer, size))
PM_FORWARD(kX11, int, xkb_x11_setup_xkb_extension,
           (xcb_connection_t * connection, uint16_t major, uint16_t minor,
            xkb_x11_setup_xkb_extension_flags flags, uint16_t* majorOut, uint16_t* minorOut,
            uint8_t* eventBase, uint8_t* errorBase),
           (connection, major, minor, flags, majorOut, minorOut, eventBase, errorBase))
PM_FORWARD(kX11, int32_t, xkb_x11_get_core_keyboard_device_id, (xcb_connection_t * connection),
           (connection))
PM_FORWARD(kX11, xkb_keymap*, xkb_x11_keymap_new_from_device,
           (xkb_context * context, xcb_connection_t* connection, int32_t device,
            xkb_keymap_compile_flags flags),
           (context, connection, device, flags))
PM_FORWARD(kExtension, xcb_void_cookie_t, xcb_xkb_select_events,
           (xcb_connection_t * connection, xcb_xkb_device_spec_t device, uint16_t affectWhich,
            uint16_t clear, uint16_t selectAll, uint16_t affectMap, uint16_t map,
            const void* details),
           (connection, device, affectWhich, clear, selectAll, affectMap, map, details))
