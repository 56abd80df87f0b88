"""What a screen reader reads of the controls beyond their names and
states: where list and menu items lie, the frame's minimize and maximize
buttons, the labels of Install Parameters, and the to-do list's caret and
selection.

    controls_test.py PROGRAM KIT_FOLDER DRIVES_FOLDER
"""
import os
import sys

import pyatspi

import atspi

program, kit, drives = sys.argv[1:4]
work = os.path.dirname(os.path.abspath(kit))

# The user's mouse, while the screen reader reads: a click in the middle
# of the to-do list.
script = os.path.join(work, "click.txt")
with open(script, "w") as f:
    f.write('wait "About VOK Installer" 120\nclick 100\n')


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def rows_of(acc, role):
    return [extents(acc.getChildAtIndex(i)) for i in range(acc.childCount)
            if acc.getChildAtIndex(i).getRole() in role]


def stacked(rows):
    """One below the other, of one width, none empty."""
    assert len(rows) >= 2, rows
    for upper, lower in zip(rows, rows[1:]):
        assert upper[3] > 0 and lower[3] > 0, (upper, lower)
        assert (lower[0], lower[2]) == (upper[0], upper[2]), (upper, lower)
        assert lower[1] == upper[1] + upper[3], (upper, lower)


def expanded(acc):
    return atspi.states(acc).contains(pyatspi.STATE_EXPANDED)


# A list's rows lie in it, those scrolled out of sight below it.
def list_rows(packages):
    left_out = atspi.label_for(packages, "Packages not installed")
    x, y, width, height = extents(left_out)
    rows = rows_of(left_out, [pyatspi.ROLE_LIST_ITEM])
    stacked(rows)
    first, last = rows[0], rows[-1]
    assert x <= first[0] and first[0] + first[2] <= x + width, (first, extents(left_out))
    assert y <= first[1] < y + height, (first, extents(left_out))
    assert last[1] >= y + height, ("the last row is out of sight", last, extents(left_out))


# The items of a closed drop-down lie where it shows them when it drops.
def drop_down_rows(parent, role):
    x, y, width, height = extents(parent)
    closed = rows_of(parent, role)
    stacked(closed)
    assert closed[0][1] >= y + height, (closed[0], extents(parent))
    atspi.act(parent)
    atspi.wait_for(f"{parent.name!r} dropped down", lambda: expanded(parent))
    assert rows_of(parent, role) == closed


def frame_buttons(main):
    minimize = atspi.find(main, pyatspi.ROLE_PUSH_BUTTON, "Minimize")
    maximize = atspi.find(main, pyatspi.ROLE_PUSH_BUTTON, "Maximize")
    assert minimize is not None and maximize is not None, atspi.dump(main)
    for button in (minimize, maximize):
        action = button.queryAction()
        assert action.nActions == 1 and action.getName(0) == "click"
    normal = extents(main)
    a, b = extents(minimize), extents(maximize)
    assert a[0] + a[2] <= b[0] and a[1] == b[1], (a, b)
    assert normal[0] <= a[0] and b[0] + b[2] <= normal[0] + normal[2], (a, b, normal)

    atspi.act(maximize)
    atspi.wait_for("the frame maximized", lambda: extents(main)[2:] == (800, 600))
    atspi.wait_for("the button named Restore", lambda: maximize.name == "Restore")
    atspi.act(maximize)
    atspi.wait_for("the frame restored", lambda: extents(main) == normal)
    assert maximize.name == "Maximize"

    # A minimized frame comes back from either button.
    atspi.act(minimize)
    atspi.wait_for("the frame minimized", lambda: extents(main)[3] < normal[3])
    atspi.act(minimize)
    atspi.wait_for("the frame restored", lambda: extents(main) == normal)


def install_parameters(app, menu):
    atspi.act(atspi.find(menu, pyatspi.ROLE_MENU_ITEM, "Install..."))
    dialog = atspi.window(app, "Install Parameters")
    drive = atspi.label_for(dialog, "Drive")
    assert drive.getRole() == pyatspi.ROLE_COMBO_BOX
    drop_down_rows(drive, [pyatspi.ROLE_LIST_ITEM])
    atspi.act(drive)
    atspi.wait_for("the drive list closed", lambda: not expanded(drive))
    # No text stands before the directory in the dialog, nor beside it.
    directory = atspi.find(dialog, pyatspi.ROLE_ENTRY)
    assert atspi.labelled_by(directory) is None, atspi.labelled_by(directory).name
    # The read-only directory can be selected, as the mouse selects it.
    field = directory.queryText()
    assert field.addSelection(0, 2)
    atspi.wait_for("the drive selected", lambda: field.getSelection(0) == (0, 2))
    assert field.caretOffset == 2 and field.getText(0, 2) == atspi.text_of(directory)[:2]

    atspi.act(atspi.find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Packages"))
    packages = atspi.window(app, "Packages to Install")
    list_rows(packages)
    atspi.act(atspi.find(packages, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    atspi.gone(app, "Packages to Install")
    atspi.act(atspi.find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    atspi.gone(app, "Install Parameters")


def to_do_list(app, menu):
    atspi.act(atspi.find(menu, pyatspi.ROLE_MENU_ITEM, "About"))
    about = atspi.window(app, "About VOK Installer")
    field = atspi.find(about, pyatspi.ROLE_TEXT)
    assert field is not None, "no text in About"
    return about, field


def caret_and_selection(field):
    text = field.queryText()
    atspi.wait_for("the caret moved by the click", lambda: text.caretOffset != 0)
    whole = atspi.text_of(field)
    assert 0 < text.caretOffset < len(whole), (text.caretOffset, len(whole))
    assert text.getNSelections() == 0, "a click selects nothing"

    # What a screen reader selects, it reads back, the caret at its end.
    start = whole.index("Bind")
    assert text.addSelection(start, start + 4)
    atspi.wait_for("the selection", lambda: text.getNSelections() == 1)
    assert text.getSelection(0) == (start, start + 4), text.getSelection(0)
    assert text.caretOffset == start + 4, text.caretOffset
    assert text.getText(*text.getSelection(0)) == "Bind"
    assert text.setSelection(0, start + 5, start + 9)
    atspi.wait_for("the selection moved", lambda: text.getSelection(0) == (start + 5, start + 9))
    assert text.getText(start + 5, start + 9) == "with"

    assert text.removeSelection(0)
    atspi.wait_for("no selection", lambda: text.getNSelections() == 0)
    assert text.setCaretOffset(7)
    atspi.wait_for("the caret at 7", lambda: text.caretOffset == 7)
    assert not text.setCaretOffset(len(whole) + 1), "past the end"
    assert text.caretOffset == 7


atspi.switch_on()
with atspi.running(program, kit, PM_SCRIPT=script) as installer:
    app = atspi.application("vokinst")
    main = atspi.window(app, "VOK Installer - Beta 1")
    menu = atspi.find(main, pyatspi.ROLE_MENU_BAR, "Menu bar")

    frame_buttons(main)
    install_parameters(app, menu)
    file_menu = atspi.find(menu, pyatspi.ROLE_MENU, "File")
    drop_down_rows(file_menu, [pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_SEPARATOR])

    # About, chosen while File is open, closes it.
    about, field = to_do_list(app, menu)
    caret_and_selection(field)
    atspi.act(atspi.find(about, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    atspi.gone(app, "About VOK Installer")

    atspi.act(atspi.find(menu, pyatspi.ROLE_MENU_ITEM, "Exit"))
    assert installer.wait(timeout=20) == 0
print("read the controls through AT-SPI")
