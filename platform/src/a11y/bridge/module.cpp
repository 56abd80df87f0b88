// The module's entry: ATK's utility class made to know this window system,
// the bridge to the accessibility bus started, and GLib's main context run
// from the window system's own message loop.
#include <atk-bridge.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>

#include "a11y/bridge/node.h"
#include "a11y/host.h"

const pm::A11yHost* gHost = nullptr;

namespace pm::a11y {

namespace {

static_assert(sizeof(GPollFD) == sizeof(pollfd), "GLib polls with the system's pollfd");

struct Listener {
    guint signal;
    gulong hook;
};

std::map<guint, Listener>& Listeners() {
    static std::map<guint, Listener> listeners;
    return listeners;
}

// "Gtk:AtkObject:state-change" hooks the signal of that type; "window:create"
// the window interface's signal.
guint AddGlobalListener(GSignalEmissionHook listener, const gchar* eventType) {
    gchar** parts = g_strsplit(eventType, ":", 3);
    GType type = G_TYPE_INVALID;
    const gchar* signal = nullptr;
    if (parts[0] && parts[1] && !parts[2] && g_str_equal(parts[0], "window")) {
        type = ATK_TYPE_WINDOW;
        signal = parts[1];
    } else if (parts[0] && parts[1] && parts[2]) {
        type = g_type_from_name(parts[1]);
        signal = parts[2];
    }
    guint id = 0;
    if (type != G_TYPE_INVALID) {
        gpointer iface = G_TYPE_IS_INTERFACE(type) ? g_type_default_interface_ref(type) : nullptr;
        gpointer klass = G_TYPE_IS_CLASSED(type) ? g_type_class_ref(type) : nullptr;
        guint signalId = g_signal_lookup(signal, type);
        if (signalId) {
            static guint next = 1;
            id = next++;
            Listeners()[id] = {signalId, g_signal_add_emission_hook(signalId, 0, listener,
                                                                    g_strdup(eventType), g_free)};
        }
        if (klass) {
            g_type_class_unref(klass);
        }
        if (iface) {
            g_type_default_interface_unref(iface);
        }
    }
    g_strfreev(parts);
    return id;
}

void RemoveGlobalListener(guint id) {
    auto found = Listeners().find(id);
    if (found != Listeners().end()) {
        g_signal_remove_emission_hook(found->second.signal, found->second.hook);
        Listeners().erase(found);
    }
}

// Keys reach the program from its host window; a screen reader hears of
// them from the desktop, not from here.
guint AddKeyListener(AtkKeySnoopFunc, gpointer) {
    return 0;
}

void RemoveKeyListener(guint) {}

AtkObject* GetRoot() {
    return Application();
}

const gchar* ToolkitName() {
    return "PM";
}

const gchar* ToolkitVersion() {
    return "1.0";
}

void TeachUtil() {
    auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->add_global_event_listener = AddGlobalListener;
    util->remove_global_event_listener = RemoveGlobalListener;
    util->add_key_event_listener = AddKeyListener;
    util->remove_key_event_listener = RemoveKeyListener;
    util->get_root = GetRoot;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
}

std::string ProgramName() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, n > 0 ? size_t(n) : 0);
    return exe.substr(exe.rfind('/') + 1);
}

void MakeNodes(AtkObject* object) {
    for (AtkObject* child : ChildrenOf(NodeOf(object))) {
        MakeNodes(child);
    }
}

gint priority = 0;
bool prepared = false;

}  // namespace

int PrepareBus(pollfd* fds, int capacity, int* count) {
    GMainContext* context = g_main_context_default();
    g_main_context_prepare(context, &priority);
    prepared = true;
    gint timeout = -1;
    gint n = g_main_context_query(context, priority, &timeout, reinterpret_cast<GPollFD*>(fds),
                                  capacity);
    *count = std::min(n, capacity);
    for (int i = 0; i < *count; ++i) {
        fds[i].revents = 0;
    }
    return timeout;
}

void DispatchBus(const pollfd* fds, int count) {
    if (!prepared) {
        return;
    }
    prepared = false;
    GMainContext* context = g_main_context_default();
    auto* polled = reinterpret_cast<GPollFD*>(const_cast<pollfd*>(fds));
    if (g_main_context_check(context, priority, polled, count)) {
        g_main_context_dispatch(context);
    }
}

void StopBus() {
    atk_bridge_adaptor_cleanup();
    g_main_context_release(g_main_context_default());
}

}  // namespace pm::a11y

extern "C" __attribute__((visibility("default"))) pm::WindowObserver* PmAccessibilityStart(
    const pm::A11yHost* host) {
    using namespace pm::a11y;
    gHost = host;
    if (!g_get_prgname()) {
        g_set_prgname(ProgramName().c_str());
    }
    static bool taught = false;
    if (!taught) {
        TeachUtil();
        taught = true;
    }
    if (!g_main_context_acquire(g_main_context_default())) {
        return nullptr;
    }
    // The bridge hooks the signals of these by name as it starts.
    for (GType type : {ATK_TYPE_COMPONENT, ATK_TYPE_ACTION, ATK_TYPE_TEXT, ATK_TYPE_SELECTION,
                       ATK_TYPE_VALUE, ATK_TYPE_WINDOW}) {
        g_type_ensure(type);
    }
    Application();
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        g_main_context_release(g_main_context_default());
        return nullptr;
    }
    // The windows made before the bridge came get their nodes, and draw
    // again, so that a window known only by what it draws has a name.
    MakeNodes(Application());
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        WinInvalidateRect(h, nullptr, TRUE);
    }
    return Bridge();
}
