"""What the accessibility tests share: finding the program on the AT-SPI
bus and waiting for what it shows, as a screen reader does, without a key
press or a pixel."""
import contextlib
import os
import subprocess
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 20


def pump(seconds=0.05):
    """Lets libatspi take the events that came in."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(what, condition, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = condition()
        except Exception:  # an object that went away while we looked
            found = None
        if found:
            return found
        pump()
    raise AssertionError(f"timed out waiting for {what}")


def application(name):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        return None
    return wait_for(f"application {name!r}", find)


def descendants(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(acc, role, name=None):
    for child in descendants(acc):
        if child.getRole() == role and (name is None or child.name == name):
            return child
    return None


def window(app, name, timeout=TIMEOUT):
    def showing():
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.name == name and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
        return None
    return wait_for(f"window {name!r}", showing, timeout)


def gone(app, name, timeout=TIMEOUT):
    def absent():
        names = [app.getChildAtIndex(i).name for i in range(app.childCount)]
        return name not in names
    wait_for(f"window {name!r} to close", absent, timeout)


def act(acc):
    action = acc.queryAction()
    assert action.nActions >= 1, f"{acc.name!r} has no action"
    assert action.doAction(0), f"{acc.name!r} refused its action"


def states(acc):
    return acc.getState()


def defunct(acc):
    """Whether the object is gone: it says so, or it no longer answers."""
    try:
        return acc.getState().contains(pyatspi.STATE_DEFUNCT)
    except Exception:
        return True


def labelled_by(acc):
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return relation.getTarget(0)
    return None


def label_for(dialog, text):
    """The control that the static text `text` labels."""
    label = find(dialog, pyatspi.ROLE_LABEL, text)
    assert label is not None, f"no label {text!r}"
    for relation in label.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
            return relation.getTarget(0)
    raise AssertionError(f"{text!r} labels nothing")


def item_names(acc):
    return [acc.getChildAtIndex(i).name for i in range(acc.childCount)
            if acc.getChildAtIndex(i).getRole() == pyatspi.ROLE_LIST_ITEM]


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def dump(acc, depth=0):
    """The tree as pyatspi's walk shows it: role, name and states a line."""
    names = sorted(pyatspi.stateToString(s) for s in acc.getState().getStates())
    lines = ["  " * depth + f"{acc.getRoleName()} {acc.name!r} {' '.join(names)}"]
    for i in range(acc.childCount):
        lines += dump(acc.getChildAtIndex(i), depth + 1)
    return lines


def switch_on():
    """What a desktop's accessibility switch does; asking for the property
    starts the accessibility bus."""
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                    "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                    "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"],
                   check=True, stdout=subprocess.DEVNULL)


@contextlib.contextmanager
def running(program, kit, **settings):
    """The program started headless in the kit's folder, with these
    settings; only the accessibility bus says whether assistive technology
    is on."""
    env = dict(os.environ, PM_DRIVER="headless", **settings)
    env.pop("PM_ACCESSIBILITY", None)
    installer = subprocess.Popen([program], cwd=kit, env=env)
    try:
        yield installer
    finally:
        if installer.poll() is None:
            installer.kill()


def leave(app, dialog, menu, installer):
    """Cancel on Install Parameters, then File > Exit: the exit status."""
    act(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    gone(app, "Install Parameters")
    act(find(menu, pyatspi.ROLE_MENU_ITEM, "Exit"))
    return installer.wait(timeout=20)
