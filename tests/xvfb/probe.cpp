// A small program on a real display driver: a frame with a menu whose
// client reports on standard output what reaches it. Menu: File > Screenshot
// writes the desktop to the PNG named by the first argument; File > Exit.
// F2 makes another thread post a numbered run of messages to the client. A
// push button in the client reports its desktop rectangle as the program
// starts, and its command when pressed.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "pm/pm.h"

namespace {

enum : ULONG { kMenuId = 1, kFileMenu = 100, kScreenshot = 101, kExit = 102, kButton = 103 };

const MENUITEM kFileItems[] = {
    {"~Screenshot", kScreenshot, MIS_TEXT, 0, nullptr},
    {nullptr, 0, MIS_SEPARATOR, 0, nullptr},
    {"E~xit", kExit, MIS_TEXT, 0, nullptr},
};
const MENUTEMPLATE kFileMenuTemplate = {kFileItems, 3};
const MENUITEM kBarItems[] = {{"~File", kFileMenu, MIS_SUBMENU, 0, &kFileMenuTemplate}};
const MENUTEMPLATE kBar = {kBarItems, 1};
const RESOURCE kResources[] = {{RT_MENU, kMenuId, &kBar, 0}};
const PmResourceRegistrar kRegistrar(kResources, 1);

enum : ULONG { kPosted = WM_USER + 1, kPostCount = 200 };

const char* gShotPath = "probe.png";
bool gPainted = false;

void Report(const char* format, long a = 0, long b = 0, long c = 0) {
    std::printf(format, a, b, c);
    std::printf("\n");
    std::fflush(stdout);
}

void Paint(HWND hwnd) {
    RECTL rect;
    HPS hps = WinBeginPaint(hwnd, nullptr, &rect);
    WinQueryWindowRect(hwnd, &rect);
    WinFillRect(hps, &rect, SYSCLR_HILITEBACKGROUND);
    WinEndPaint(hps);
    if (!gPainted) {
        gPainted = true;
        Report("painted");
    }
}

void Command(HWND hwnd, ULONG id) {
    Report("command %ld", long(id));
    if (id == kScreenshot) {
        Report(pm::Screenshot(gShotPath) ? "screenshot ok" : "screenshot failed");
    } else if (id == kExit) {
        WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
    }
}

// Each message is posted only after the last one was handled, so that the
// main thread is usually asleep in the driver when the next one comes.
std::mutex gHandledLock;
std::condition_variable gHandledChanged;
ULONG gHandled = 0;

void PostFromAnotherThread(HWND hwnd) {
    gHandled = 0;
    std::thread([hwnd] {
        for (ULONG i = 0; i < kPostCount; ++i) {
            WinPostMsg(hwnd, kPosted, MPFROMLONG(i), MPVOID);
            std::unique_lock<std::mutex> lock(gHandledLock);
            gHandledChanged.wait(lock, [i] { return gHandled > i; });
        }
    }).detach();
}

void Posted(ULONG number) {
    {
        std::lock_guard<std::mutex> lock(gHandledLock);
        if (number != gHandled) {
            Report("posted out of order: %ld after %ld", long(number), long(gHandled));
        }
        gHandled = number + 1;
    }
    gHandledChanged.notify_all();
    if (number + 1 == kPostCount) {
        Report("posted %ld", long(kPostCount));
    }
}

// Left, bottom, right and top, y up.
void ReportDesktopRect(HWND hwnd) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&r), 2);
    std::printf("button %ld %ld %ld %ld\n", long(r.xLeft), long(r.yBottom), long(r.xRight),
                long(r.yTop));
    std::fflush(stdout);
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT:
            Paint(hwnd);
            return MRFROMLONG(0);
        case WM_CHAR:
            Report("char flags=%ld ch=%ld vk=%ld", SHORT1FROMMP(mp1), CHAR1FROMMP(mp2),
                   SHORT2FROMMP(mp2));
            if (SHORT2FROMMP(mp2) == VK_F1 + 1) {
                PostFromAnotherThread(hwnd);
            }
            break;
        case kPosted:
            Posted(LONGFROMMP(mp1));
            return MRFROMLONG(0);
        case WM_BUTTON1DOWN:
            Report("button1down %ld %ld", SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1)));
            return MRFROMLONG(1);
        case WM_MOUSEWHEEL:
            Report("wheel %ld", SHORT(SHORT1FROMMP(mp2)));
            return MRFROMLONG(1);
        case WM_COMMAND:
            Command(hwnd, SHORT1FROMMP(mp1));
            return MRFROMLONG(0);
        default:
            break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        gShotPath = argv[1];
    }
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    if (!hmq) {
        return 2;
    }
    WinRegisterClass(hab, "XvfbProbe", ClientProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "XvfbProbe", "Xvfb Probe", 0,
                                    NULLHANDLE, kMenuId, &client);
    if (!frame) {
        return 2;
    }
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 400, 300,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    HWND button = WinCreateWindow(client, WC_BUTTON, "~Press", WS_VISIBLE | BS_PUSHBUTTON, 20, 20,
                                  100, 30, client, HWND_TOP, kButton, nullptr, nullptr);
    ReportDesktopRect(button);
    WinSetFocus(HWND_DESKTOP, client);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    Report("bye");
    return 0;
}
