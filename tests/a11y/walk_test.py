"""Walks every window the program can show, as a screen reader meets them,
and fails on any object without a role or a name: the main window, About,
Install Parameters, Packages, Installing, the message boxes, and "Waiting
for CONFIG.SYS".

    walk_test.py PROGRAM KIT_FOLDER DRIVES_FOLDER
"""
import fcntl
import os
import shutil
import sys

import pyatspi

import atspi

program, kit, drives = sys.argv[1:4]
boot = os.path.join(drives, "c")
nameless_roles = {pyatspi.ROLE_SEPARATOR}
walked = []


def walk(window):
    faults = []

    def visit(acc, path):
        role = acc.getRole()
        where = f"{path} > {acc.getRoleName()} {acc.name!r}"
        if role in (pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN):
            faults.append(f"{where}: no role")
        if not acc.name and role not in nameless_roles:
            faults.append(f"{where}: no name")
        for i in range(acc.childCount):
            visit(acc.getChildAtIndex(i), where)

    visit(window, "")
    print("\n".join(atspi.dump(window)), flush=True)
    assert not faults, "\n".join(faults)
    walked.append(window.name)


def button(window, name):
    found = atspi.find(window, pyatspi.ROLE_PUSH_BUTTON, name)
    assert found is not None, f"no button {name!r} in {window.name!r}"
    return found


def install(dialog):
    atspi.act(button(dialog, "Start Installation"))


atspi.switch_on()
with atspi.running(program, kit) as installer:
    app = atspi.application("vokinst")
    main = atspi.window(app, "VOK Installer - Beta 1")
    walk(main)
    menu = atspi.find(main, pyatspi.ROLE_MENU_BAR, "Menu bar")

    atspi.act(atspi.find(menu, pyatspi.ROLE_MENU_ITEM, "About"))
    about = atspi.window(app, "About VOK Installer")
    walk(about)
    ok = button(about, "OK")
    atspi.act(ok)
    atspi.gone(app, "About VOK Installer")
    # What a window said last can be read for a while after it has gone:
    # the events sent as it went name it.
    assert ok.getRole() == pyatspi.ROLE_PUSH_BUTTON and ok.name == "OK"
    assert not atspi.states(ok).contains(pyatspi.STATE_SHOWING)

    atspi.act(atspi.find(menu, pyatspi.ROLE_MENU_ITEM, "Install..."))
    dialog = atspi.window(app, "Install Parameters")
    walk(dialog)
    drive = atspi.find(dialog, pyatspi.ROLE_COMBO_BOX)
    drive.querySelection().selectChild(atspi.item_names(drive).index("d"))

    atspi.act(button(dialog, "Packages"))
    packages = atspi.window(app, "Packages to Install")
    walk(packages)
    atspi.act(button(packages, "Cancel"))
    atspi.gone(app, "Packages to Install")

    # The kit's extractor takes its time: the dialog is there to be walked.
    install(dialog)
    walk(atspi.window(app, "Installing ..."))
    atspi.gone(app, "Installing ...", 60)

    # While another installer holds the boot drive, the update waits.
    folder = os.open(boot, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(folder, fcntl.LOCK_EX)
        install(dialog)
        waiting = atspi.window(app, "Waiting for CONFIG.SYS", 60)
        walk(waiting)
        atspi.act(button(waiting, "Cancel"))
        atspi.gone(app, "Waiting for CONFIG.SYS")
    finally:
        os.close(folder)

    # A CONFIG.SYS that is a folder cannot be updated.
    config = [f for f in os.listdir(boot) if f.lower() == "config.sys"][0]
    os.rename(os.path.join(boot, config), os.path.join(boot, "config.keep"))
    os.mkdir(os.path.join(boot, config))
    install(dialog)
    warning = atspi.window(app, "CONFIG.SYS not updated", 60)
    assert warning.getRole() == pyatspi.ROLE_ALERT, warning.getRoleName()
    walk(warning)
    atspi.act(button(warning, "OK"))
    atspi.gone(app, "CONFIG.SYS not updated")

    # Archives that are not there stop the installation before it starts.
    for archive in [a for a in os.listdir(kit) if a.endswith(".zip")]:
        shutil.move(os.path.join(kit, archive), os.path.join(kit, archive + ".away"))
    install(dialog)
    missing = atspi.window(app, "Archives missing")
    walk(missing)
    atspi.act(button(missing, "OK"))
    atspi.gone(app, "Archives missing")

    # And then it is gone for good.
    atspi.wait_for("About's button to be defunct", lambda: atspi.defunct(ok))

    # The last installation could not start: status 4 says so.
    assert atspi.leave(app, dialog, menu, installer) == 4
print("walked:", ", ".join(walked))
