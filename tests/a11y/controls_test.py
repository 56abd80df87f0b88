"""What a screen reader reads of the controls beyond their names and
states: the to-do list's caret and selection.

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
    f.write('wait "About VOK Installer" 20\nclick 100\n')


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
    assert text.setSelection(0, start, start + 4) or text.addSelection(start, start + 4)
    atspi.wait_for("the selection", lambda: text.getNSelections() == 1)
    assert text.getSelection(0) == (start, start + 4), text.getSelection(0)
    assert text.caretOffset == start + 4, text.caretOffset
    assert text.getText(*text.getSelection(0)) == "Bind"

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

    about, field = to_do_list(app, menu)
    caret_and_selection(field)
    atspi.act(atspi.find(about, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    atspi.gone(app, "About VOK Installer")

    atspi.act(atspi.find(menu, pyatspi.ROLE_MENU_ITEM, "Exit"))
    assert installer.wait(timeout=20) == 0
print("read the controls through AT-SPI")
