"""Installs the demo kit through AT-SPI alone: the menu item, the drive list,
the check box, the Packages dialog's lists and buttons, the percentage bar's
events, and then the files and CONFIG.SYS the installation left.

    install_test.py PROGRAM KIT_FOLDER DRIVES_FOLDER
"""
import os
import sys
import zipfile

import pyatspi

import atspi

program, kit, drives = sys.argv[1:4]
config_sys = os.path.join(drives, "c", "CONFIG.SYS")
original = open(config_sys, "rb").read()

values = []
checked_events = []
focused = []
destroyed = []


# Read as the event comes, as a screen reader reads it: the event carries no
# value. A bar that could no longer be read gives None; one without a size
# a screen reader passes over.
def on_value(event):
    try:
        if event.source.getRole() == pyatspi.ROLE_PROGRESS_BAR:
            value = event.source.queryValue().currentValue
            size = event.source.queryComponent().getSize()
            values.append(value if size[0] > 0 and size[1] > 0 else None)
    except Exception:
        values.append(None)


# The window's name comes with the event.
def on_destroyed(event):
    destroyed.append(event.any_data)


# Objects of a dialog that has gone since the event came cannot be read.
def on_focused(event):
    try:
        if event.detail1:
            focused.append((event.source.getRole(), event.source.name))
    except Exception:
        pass


def on_checked(event):
    try:
        if event.source.getRole() == pyatspi.ROLE_CHECK_BOX:
            checked_events.append(bool(event.detail1))
    except Exception:
        pass


pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")
pyatspi.Registry.registerEventListener(on_checked, "object:state-changed:checked")
pyatspi.Registry.registerEventListener(on_focused, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(on_destroyed, "window:destroy")

with atspi.running(program, kit) as installer:
    # Turned on once the program runs: it hears of it and shows itself.
    atspi.switch_on()
    app = atspi.application("vokinst")
    main = atspi.window(app, "VOK Installer - Beta 1")
    assert main.getRole() == pyatspi.ROLE_FRAME

    file_menu = atspi.find(main, pyatspi.ROLE_MENU, "File")
    install = atspi.find(file_menu, pyatspi.ROLE_MENU_ITEM, "Install...")
    assert install.queryAction().getKeyBinding(0) == "i"
    atspi.act(install)
    dialog = atspi.window(app, "Install Parameters")
    assert dialog.getRole() == pyatspi.ROLE_DIALOG
    assert atspi.states(dialog).contains(pyatspi.STATE_MODAL)
    # The dialog gives its first tab stop the focus, and says so.
    atspi.wait_for("the focus on Cancel",
                   lambda: (pyatspi.ROLE_PUSH_BUTTON, "Cancel") in focused)

    size = atspi.label_for(dialog, "Total Install Size")
    assert size.name == "16.12 Mb", size.name
    drive = atspi.label_for(dialog, "Drive")
    assert drive.getRole() == pyatspi.ROLE_COMBO_BOX, drive.getRoleName()
    drives_listed = atspi.item_names(drive)
    assert drives_listed == ["c", "d", "e"], drives_listed
    drive.querySelection().selectChild(drives_listed.index("d"))
    directory = atspi.find(dialog, pyatspi.ROLE_ENTRY)
    assert atspi.states(directory).contains(pyatspi.STATE_READ_ONLY)
    atspi.wait_for("the directory d:\\", lambda: atspi.text_of(directory) == "d:\\")

    update = atspi.find(dialog, pyatspi.ROLE_CHECK_BOX, "Update config.sys")
    assert atspi.states(update).contains(pyatspi.STATE_CHECKED)
    assert update.queryAction().getKeyBinding(0) == "<Alt>u"
    del checked_events[:]
    atspi.act(update)
    atspi.wait_for("the check box unchecked",
                   lambda: not atspi.states(update).contains(pyatspi.STATE_CHECKED))
    atspi.wait_for("its state-changed event", lambda: checked_events and checked_events[-1] is False)

    atspi.act(atspi.find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Packages"))
    packages = atspi.window(app, "Packages to Install")
    to_install = atspi.label_for(packages, "Packages to Install")
    not_installed = atspi.label_for(packages, "Packages not installed")
    optional = atspi.item_names(not_installed)
    assert optional, "no optional package left out by default"
    chosen = optional[0]
    not_installed.querySelection().selectChild(0)
    atspi.wait_for("the package selected", lambda: not_installed.querySelection().nSelectedChildren == 1)
    atspi.act(atspi.find(packages, pyatspi.ROLE_PUSH_BUTTON, "<< Add"))
    atspi.wait_for(f"{chosen!r} moved", lambda: chosen in atspi.item_names(to_install))
    assert chosen not in atspi.item_names(not_installed)
    atspi.act(atspi.find(packages, pyatspi.ROLE_PUSH_BUTTON, "Ok"))
    atspi.gone(app, "Packages to Install")
    atspi.wait_for("the size recomputed", lambda: size.name != "16.12 Mb")

    atspi.act(atspi.find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Start Installation"))
    atspi.window(app, "Installing ...")
    atspi.gone(app, "Installing ...", 60)
    # The dialog leaves the tree before the events sent as it went are
    # handled; its destruction comes after the bar's last value.
    atspi.wait_for("the Installing dialog's destruction",
                   lambda: "Installing ..." in destroyed)
    assert None not in values, values
    assert values == sorted(values) and len(values) >= 2, values
    assert 0 <= values[0] < 100 and values[-1] == 100, values

    assert atspi.leave(app, dialog, file_menu, installer) == 0

print(f"progress values: {values}")
# Proposal mode: CONFIG.SYS stays as it was, CONFIG.VOK holds the merge.
assert open(config_sys, "rb").read() == original
vok = [f for f in os.listdir(os.path.join(drives, "c")) if f.lower() == "config.vok"]
assert len(vok) == 1, os.listdir(os.path.join(drives, "c"))
proposal = open(os.path.join(drives, "c", vok[0]), "rb").read()
assert proposal != original and b"d:\\vok" in proposal.lower(), proposal
# Every archive is extracted whole or not at all, and all but the optional
# packages left in "Packages not installed" are.
extracted = 0
archives = sorted(a for a in os.listdir(kit) if a.endswith(".zip"))
for archive in archives:
    with zipfile.ZipFile(os.path.join(kit, archive)) as z:
        files = [e for e in z.infolist() if not e.is_dir()]
        present = [e for e in files
                   if os.path.isfile(os.path.join(drives, "d", e.filename))
                   and os.path.getsize(os.path.join(drives, "d", e.filename)) == e.file_size]
        assert len(present) in (0, len(files)), f"{archive}: {len(present)} of {len(files)} files"
        extracted += bool(present)
assert extracted == len(archives) - (len(optional) - 1), (extracted, len(archives), optional)
print("installed through AT-SPI")
