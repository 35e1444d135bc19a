#!/usr/bin/env python3
"""What a screen reader sees of quirewell through AT-SPI.

Run inside a private session bus (dbus-run-session) with a display: starts PROGRAM with a control
port while accessibility is off and checks that it stays off the desktop, turns accessibility on,
gives it a heading and a paragraph, then walks desktop -> application -> document with pyatspi and
checks roles, the heading level, the runs' texts and words, that every character's extents fall
inside the page, the caret offset (and its events) after typing through the control channel, a
selection with the mini toolbar over it and its context menu, the named buttons beside the
document, the ribbon's tabs, the font boxes, a dialog's buttons and drop-down, a ribbon menu's
entries, the status bar's view choices, the File view's entries and Options pages, and a side
pane. Exit status 0 when all holds, 77 when the machinery is missing, 1 on a failure."""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Control:
    def __init__(self, port, key):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.file = self.sock.makefile("rb")
        self.seq = 0
        self.call("auth", {"key": key})

    def call(self, method, params=None):
        self.seq += 1
        line = json.dumps({"id": self.seq, "method": method, "params": params or {}}) + "\n"
        self.sock.sendall(line.encode())
        while True:
            reply = json.loads(self.file.readline())
            if reply.get("id") == self.seq:
                return reply

    def frames(self, n=3):
        for _ in range(n):
            self.call("ui.inspect")


def until(what, seconds, probe):
    """The first true answer of `probe` within `seconds`; raises with `what` otherwise."""
    end = time.monotonic() + seconds
    last_error = None
    while time.monotonic() < end:
        try:
            got = probe()
            if got:
                return got
        except Exception as e:  # the bus may not answer yet
            last_error = e
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))


failures = []


def check(cond, message):
    if not cond:
        failures.append(message)
        print("FAIL:", message, flush=True)


def main():
    program = sys.argv[1]
    try:
        import dbus
        import gi

        gi.require_version("Atspi", "2.0")
        import pyatspi
    except Exception as e:
        print(f"skip: {e}")
        return SKIP
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    try:
        bus = dbus.SessionBus()
        status = dbus.Interface(bus.get_object("org.a11y.Bus", "/org/a11y/bus"), "org.freedesktop.DBus.Properties")
        # Off while the program starts: it must not join the accessibility bus until asked.
        status.Set("org.a11y.Status", "IsEnabled", dbus.Boolean(False))
    except Exception as e:
        print(f"skip: no accessibility bus: {e}")
        return SKIP

    profile = tempfile.mkdtemp(prefix="qw-a11y-")
    env = dict(os.environ, QUIREWELL_PROFILE_DIR=profile, QUIREWELL_LANGUAGE="en",
               XDG_CACHE_HOME=os.path.join(profile, "cache"))
    env.pop("QUIREWELL_CONTROL_PORT", None)
    log_path = os.path.join(profile, "logs", "quirewell.log")

    def bind_failed():
        try:
            with open(log_path) as f:
                return "control server failed to bind" in f.read()
        except OSError:
            return False

    proc = None
    try:
        # The port is free when chosen, but a program of a test beside this one may take it before this
        # program binds it; the program then runs without its control server and is started again on
        # another port.
        for attempt in range(4):
            port = free_port()
            proc = subprocess.Popen([program, "--control", str(port)], env=env)
            key_path = os.path.join(profile, f"control-key.local-{port}")

            def key():
                if bind_failed():
                    return "retry"
                with open(key_path) as f:
                    k = f.read().strip()
                return k if len(k) == 64 else None

            got = until("the control key", 30, key)
            if got != "retry" or attempt == 3:
                break
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            shutil.rmtree(os.path.join(profile, "logs"), ignore_errors=True)
        if got == "retry":
            raise AssertionError("the control server could not bind a port in four tries")
        c = Control(port, got)
        body = "Some words of body text."
        c.call("document.setText", {"text": "Title\n" + body})
        c.call("caret.set", {"pos": {"story": "body", "path": [0], "off": 0}})
        check(c.call("styles.apply", {"style": "Heading1"}).get("ok"), "Heading 1 applies")
        c.frames()

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for a in desktop:
                if a is not None and a.name == "Velmarrow Dore":
                    return a
            return None

        time.sleep(1)
        check(application() is None, "the application stays off the desktop while accessibility is off")
        status.Set("org.a11y.Status", "IsEnabled", dbus.Boolean(True))
        app = until("the application on the desktop once accessibility is on", 30, application)
        check(app.getRole() == pyatspi.ROLE_APPLICATION, "the application's role")

        def document():
            for i in range(app.childCount):
                child = app.getChildAtIndex(i)
                if child.getRole() == pyatspi.ROLE_DOCUMENT_TEXT and child.childCount >= 2:
                    return child
            return None

        doc = until("the document with its paragraphs", 30, document)
        heading, para = doc.getChildAtIndex(0), doc.getChildAtIndex(1)
        check(heading.getRole() == pyatspi.ROLE_HEADING, f"the first block is a heading: {heading.getRoleName()}")
        attrs = dict(a.split(":", 1) for a in heading.getAttributes())
        check(attrs.get("level") == "1", f"the heading's level: {attrs}")
        check(para.getRole() == pyatspi.ROLE_PARAGRAPH, f"the second block is a paragraph: {para.getRoleName()}")
        run = para.getChildAtIndex(0)
        check(run.getRole() == pyatspi.ROLE_STATIC, f"a text run: {run.getRoleName()}")
        text = run.queryText()
        check(text.getText(0, -1) == body + "\n", f"the run's text: {text.getText(0, -1)!r}")
        check(heading.queryText().getText(0, -1) == "Title\n", "the heading's text")

        page = c.call("ui.inspect")["result"]["pages"][0]
        px, py, pw, ph = page
        for i in range(text.characterCount):
            x, y, w, h = text.getCharacterExtents(i, pyatspi.WINDOW_COORDS)
            inside = px - 1 <= x and x + w <= px + pw + 1 and py - 1 <= y and y + h <= py + ph + 1
            check(inside, f"character {i} at {(x, y, w, h)} inside the page {page}")
        x0 = text.getCharacterExtents(0, pyatspi.WINDOW_COORDS)[0]
        x5 = text.getCharacterExtents(5, pyatspi.WINDOW_COORDS)[0]
        check(x5 > x0, f"characters advance along the line: {x0} then {x5}")

        def unit(got):
            return tuple(got) if isinstance(got, (tuple, list)) else (got.content, got.start_offset, got.end_offset)

        word = unit(text.getTextAtOffset(6, pyatspi.TEXT_BOUNDARY_WORD_START))
        check(word == ("words ", 5, 11), f"the word around offset 6: {word}")
        check(unit(text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_CHAR)) == ("S", 0, 1), "the first character")

        # Typing at the end of the paragraph moves the caret along the run, and readers are told.
        address = dbus.Interface(bus.get_object("org.a11y.Bus", "/org/a11y/bus"), "org.a11y.Bus").GetAddress()
        a11y_bus = dbus.bus.BusConnection(address)
        moves = []
        a11y_bus.add_signal_receiver(
            lambda detail, offset, _n, _v, _p, path=None: moves.append((str(path), int(offset))),
            signal_name="TextCaretMoved",
            dbus_interface="org.a11y.atspi.Event.Object",
            path_keyword="path",
        )
        c.call("caret.set", {"pos": {"story": "body", "path": [1], "off": len(body)}})
        c.call("ui.text", {"text": "XYZ"})
        c.frames(6)

        def typed():
            r = doc.getChildAtIndex(1).getChildAtIndex(0).queryText()
            return r if r.getText(0, -1) == body + "XYZ\n" else None

        run_text = until("the typed text in the run", 20, typed)
        typed_caret = run_text.caretOffset
        check(typed_caret == len(body) + 3, f"the caret offset after typing: {typed_caret}")
        context = GLib.MainContext.default()
        end = time.monotonic() + 10
        while time.monotonic() < end and not any(o == len(body) + 3 for _, o in moves):
            while context.iteration(False):
                pass
            time.sleep(0.05)
        check(any(o == len(body) + 3 for _, o in moves), f"a caret event at the typed end: {moves}")
        check(doc.getChildAtIndex(1).queryText().caretOffset == len(body) + 3, "the paragraph's caret offset")
        check(doc.getChildAtIndex(0).getChildAtIndex(0).queryText().caretOffset == -1, "no caret in the heading")
        check(doc.name != "", "the document is named")
        check(doc.getState().contains(pyatspi.STATE_FOCUSED), "the document holds the keyboard focus after typing")

        # A selection inside the paragraph is its text's selection.
        c.call("select.range", {"anchor": {"story": "body", "path": [1], "off": 5},
                                "focus": {"story": "body", "path": [1], "off": 10}})
        c.frames()

        def selected():
            t = doc.getChildAtIndex(1).queryText()
            return t if t.getNSelections() == 1 else None

        sel = until("the selection in the paragraph", 20, selected)
        check(tuple(sel.getSelection(0)) == (5, 10), f"the selected range: {sel.getSelection(0)}")

        # Over the selection the mini toolbar: a tool bar holding its own font box.
        def mini_font():
            for k in [app.getChildAtIndex(i) for i in range(app.childCount)]:
                if k is not None and k.getRole() == pyatspi.ROLE_TOOL_BAR:
                    boxes = [b for b in [k.getChildAtIndex(j) for j in range(k.childCount)]
                             if b is not None and b.getRole() == pyatspi.ROLE_COMBO_BOX and b.name == "Font"]
                    if boxes:
                        return boxes[0]
            return None

        check(until("the mini toolbar's font box", 20, mini_font).getState().contains(pyatspi.STATE_EDITABLE),
              "the mini toolbar's font box is editable")

        # A right click in the selection opens the context menu: a menu holding its entries.
        cx, cy, cw, ch = doc.getChildAtIndex(1).getChildAtIndex(0).queryText().getCharacterExtents(
            7, pyatspi.WINDOW_COORDS)
        check(c.call("ui.click", {"x": cx + cw / 2, "y": cy + ch / 2, "button": "right"}).get("ok"),
              "a right click in the selection")
        c.frames()

        def context_entries():
            for k in [app.getChildAtIndex(i) for i in range(app.childCount)]:
                if k is not None and k.getRole() == pyatspi.ROLE_MENU:
                    names = [e.name for e in [k.getChildAtIndex(j) for j in range(k.childCount)]
                             if e is not None and e.getRole() == pyatspi.ROLE_MENU_ITEM]
                    if "Copy" in names:
                        return names
            return None

        entries = until("the context menu's entries", 20, context_entries)
        check({"Cut", "Copy", "Paste"} <= set(entries), f"the context menu's entries: {entries}")
        c.call("ui.key", {"key": "Escape"})
        c.frames()

        # A table: its size, and the cell at a row and column.
        c.call("caret.set", {"pos": {"story": "body", "path": [1], "off": len(body) + 3}})
        check(c.call("insert.table", {"rows": 2, "cols": 3}).get("ok"), "a table inserts")
        c.frames()

        def table():
            for i in range(doc.childCount):
                child = doc.getChildAtIndex(i)
                if child.getRole() == pyatspi.ROLE_TABLE:
                    return child
            return None

        grid = until("the table in the document", 20, table).queryTable()
        check((grid.nRows, grid.nColumns) == (2, 3), f"the table's size: {grid.nRows} x {grid.nColumns}")
        corner = grid.getAccessibleAt(1, 2)
        check(corner is not None and corner.getRole() == pyatspi.ROLE_TABLE_CELL, "the cell at row 1, column 2")

        def kids(node):
            return [node.getChildAtIndex(i) for i in range(node.childCount)]

        def child_of(node, role, name=None):
            for k in kids(node):
                if k is not None and k.getRole() == role and (name is None or k.name == name):
                    return k
            return None

        # The interface's controls: the ribbon's buttons are named push buttons beside the document;
        # a group adds no node of its own.
        panels = {k.name for k in kids(app) if k is not None and k.getRole() == pyatspi.ROLE_PANEL}
        check(not ({"Clipboard", "Font", "Paragraph"} & panels), f"no panel for a ribbon group: {sorted(panels)}")
        names = [b.name for b in kids(app) if b is not None and b.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        check(len(names) > 5 and all(names), f"named buttons of the ribbon: {names[:8]}")
        check("Font settings" not in names, f"the Font group's dialog launcher is no control of its own: {names}")

        # The title bar: its empty area, which moves the window, is a nameless control of no
        # specific kind across the whole bar, under the controls drawn over it; the document's
        # name is the Rename button, its text painted with its top 7.8125 points above the bar's
        # centre (the button is centred on it).
        def extents(node):
            return node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)

        def drag_area():
            for k in kids(app):
                if k is not None and k.getRole() == pyatspi.ROLE_UNKNOWN and not k.name:
                    x, y, w, h = extents(k)
                    if x == 0 and y == 0 and w > 600:
                        return (x, y, w, h)
            return None

        bar = until("the title bar's drag area", 20, drag_area)
        rename = until("the Rename button", 20, lambda: next(
            (k for k in kids(app) if k is not None and k.getRole() == pyatspi.ROLE_PUSH_BUTTON
             and k.name.startswith("Document1 \u2014 ")), None))
        rx, ry, rw, rh = extents(rename)
        check(ry >= bar[1] and ry + rh <= bar[1] + bar[3], f"the Rename button {(rx, ry, rw, rh)} inside the bar {bar}")
        shots = tempfile.mkdtemp()
        shot = os.path.join(shots, "title.png")
        check(c.call("ui.screenshot", {"path": shot}).get("ok"), "a screenshot of the window")
        from PIL import Image
        picture = Image.open(shot).convert("L")
        shutil.rmtree(shots, ignore_errors=True)
        inked = [y for y in range(ry, ry + rh) if any(picture.getpixel((x, y)) < 110 for x in range(rx + 4, rx + rw - 4))]
        check(inked, "the document's name is painted")
        ink_top = inked[0] - (ry + rh / 2)
        print(f"title ink from {ink_top} to {inked[-1] - (ry + rh / 2)} about the centre", flush=True)
        check(-6 <= ink_top <= -4.5, f"the name's capitals start {ink_top} from the bar's centre")

        def in_ribbon(role, name):
            """A control beside the document or in one of the ribbon's groups."""
            found = child_of(app, role, name)
            for g in kids(app):
                if found is None and g is not None and g.getRole() == pyatspi.ROLE_PANEL:
                    found = child_of(g, role, name)
            return found

        # The ribbon's tabs: one tab list holding the tabs by name, the chosen one selected.
        strip = until("the ribbon's tab list", 20, lambda: child_of(app, pyatspi.ROLE_PAGE_TAB_LIST))

        def selected_tabs():
            tabs = [t for t in kids(strip) if t.getRole() == pyatspi.ROLE_PAGE_TAB]
            return [t.name for t in tabs if t.getState().contains(pyatspi.STATE_SELECTED)], [t.name for t in tabs]

        chosen, tab_names = selected_tabs()
        check({"File", "Home", "Insert", "Review", "View"} <= set(tab_names), f"the ribbon's tabs by name: {tab_names}")
        check(chosen == ["Home"], f"Home is the selected tab: {chosen}")
        check(c.call("ui.tab", {"tab": "Insert"}).get("ok"), "the Insert tab is chosen")
        c.frames()
        until("Insert marked selected", 20, lambda: selected_tabs()[0] == ["Insert"])
        check(c.call("ui.tab", {"tab": "Home"}).get("ok"), "the Home tab is chosen again")
        c.frames()
        until("Home marked selected again", 20, lambda: selected_tabs()[0] == ["Home"])

        def ribbon_boxes():
            """The combo boxes beside the document or in the ribbon's groups, left to right."""
            found = [k for k in kids(app) if k is not None and k.getRole() == pyatspi.ROLE_COMBO_BOX]
            for g in kids(app):
                if g is not None and g.getRole() == pyatspi.ROLE_PANEL:
                    found += [k for k in kids(g) if k is not None and k.getRole() == pyatspi.ROLE_COMBO_BOX]
            return sorted(found, key=lambda k: k.queryComponent().getExtents(pyatspi.WINDOW_COORDS)[0])

        def box_showing(text):
            return next((k for k in ribbon_boxes() if k.queryText().getText(0, -1) == text), None)

        # The font name box: a combo box whose text is the font at the caret, the size box right of it.
        font = c.call("format.state")["result"]["font"]
        combo = until("the font name box", 20, lambda: font and box_showing(font))
        shown = combo.queryText().getText(0, -1)
        check(shown == font and font, f"the font name box shows the caret's font: {shown!r} for {font!r}")
        check(combo.getState().contains(pyatspi.STATE_EDITABLE), "the font name box is editable")
        size = c.call("format.state")["result"]["size"]
        size_box = box_showing(f"{size:g}")
        check(size_box is not None and size_box.queryText().getText(0, -1) == f"{size:g}",
              f"the font size box shows {size:g}")
        check(size_box is not None and size_box.getState().contains(pyatspi.STATE_EDITABLE),
              "the font size box is editable")

        # A dialog opened through the control channel, its buttons beneath it with names and roles.
        check(c.call("ui.dialog", {"name": "font"}).get("ok"), "the Font dialog opens")
        c.frames()
        dialog = until("the Font dialog", 20, lambda: child_of(app, pyatspi.ROLE_DIALOG, "Font"))
        pressable = {k.name: k for k in kids(dialog) if k.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        check({"OK", "Cancel"} <= set(pressable), f"the dialog's buttons: {sorted(pressable)}")
        if "OK" in pressable:
            ok_button = pressable["OK"]
            check(ok_button.parent is not None and ok_button.parent.name == "Font", "OK hangs beneath the dialog")
            check(ok_button.getState().contains(pyatspi.STATE_ENABLED), "OK can be pressed")
            dx, dy, dw, dh = dialog.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            bx, by, bw, bh = ok_button.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            check(bw > 0 and dx <= bx and bx + bw <= dx + dw + 1 and dy <= by and by + bh <= dy + dh + 1,
                  f"OK at {(bx, by, bw, bh)} inside the dialog at {(dx, dy, dw, dh)}")
        check(not any(k.name in ("OK", "Cancel") for k in kids(app) if k.getRole() == pyatspi.ROLE_PUSH_BUTTON),
              "the dialog's buttons are not beside the document")
        # The dialog body's own controls: check boxes by name with their state, the size field
        # named by its label and holding the size.
        boxes = {k.name: k for k in kids(dialog) if k.getRole() == pyatspi.ROLE_CHECK_BOX}
        check({"Bold", "Italic", "Strikethrough", "Hidden"} <= set(boxes), f"the dialog's check boxes: {sorted(boxes)}")
        if "Strikethrough" in boxes:
            state = boxes["Strikethrough"].getState()
            check(state.contains(pyatspi.STATE_CHECKABLE) and not state.contains(pyatspi.STATE_CHECKED),
                  "Strikethrough can be checked and is not")
        entries = {k.name: k for k in kids(dialog) if k.getRole() == pyatspi.ROLE_ENTRY}
        size_field = entries.get("Size:")
        check(size_field is not None and size_field.queryText().getText(0, -1) == f"{size:g}",
              f"the dialog's size field: {sorted(entries)}")
        c.call("ui.key", {"key": "Escape"})
        c.frames()
        until("the dialog gone at Escape", 20, lambda: child_of(app, pyatspi.ROLE_DIALOG) is None)
        # A dialog's drop-down list: a combo box named by its label showing the chosen value; open,
        # its rows hang beneath it as list items, the chosen one selected.
        check(c.call("ui.dialog", {"name": "paragraph"}).get("ok"), "the Paragraph dialog opens")
        c.frames()
        para = until("the Paragraph dialog", 20, lambda: child_of(app, pyatspi.ROLE_DIALOG, "Paragraph"))
        align = until("the alignment box", 20, lambda: child_of(para, pyatspi.ROLE_COMBO_BOX, "Alignment:"))
        check(align.queryText().getText(0, -1) == "Left", "the alignment box shows Left")
        check(not align.getState().contains(pyatspi.STATE_EDITABLE), "a plain drop-down is not editable")
        ax, ay, aw, ah = align.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        check(c.call("ui.click", {"x": ax + aw / 2, "y": ay + ah / 2}).get("ok"), "the alignment box is clicked")
        c.frames()

        def rows():
            box = child_of(child_of(app, pyatspi.ROLE_DIALOG, "Paragraph") or app, pyatspi.ROLE_COMBO_BOX, "Alignment:")
            items = [k for k in kids(box)] if box else []
            return [(k.name, k.getState().contains(pyatspi.STATE_SELECTED)) for k in items
                    if k.getRole() == pyatspi.ROLE_LIST_ITEM] or None

        listed = until("the alignment rows", 20, rows)
        check([n for n, _ in listed] == ["Left", "Center", "Right", "Justify"], f"the alignment rows: {listed}")
        check([n for n, on in listed if on] == ["Left"], f"Left is the selected row: {listed}")
        c.call("ui.key", {"key": "Escape"})
        c.frames()
        c.call("ui.key", {"key": "Escape"})
        c.frames()
        until("the Paragraph dialog gone at Escape", 20, lambda: child_of(app, pyatspi.ROLE_DIALOG) is None)
        # A ribbon menu: its button pressed where the reader says, the open menu beneath it and named
        # by it holds its entries by name, the check entries with their tick; a click on an entry where the
        # reader says chooses it and closes the menu.
        check(c.call("ui.tab", {"tab": "Layout"}).get("ok"), "the Layout tab is chosen")
        c.frames()

        def click_on(node):
            x, y, w, h = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            return c.call("ui.click", {"x": x + w / 2, "y": y + h / 2}).get("ok")

        margins = until("the Margins button", 20, lambda: in_ribbon(pyatspi.ROLE_PUSH_BUTTON, "Margins"))

        def margin_entries():
            menu = child_of(margins, pyatspi.ROLE_MENU, "Margins")
            return {k.name: k for k in kids(menu)} if menu else None

        def open_margins():
            check(click_on(margins), "the Margins button is clicked")
            c.frames()
            return until("the Margins menu", 20, margin_entries)

        entries = open_margins()
        presets = ['Normal  1" all', 'Narrow  0.5" all', "Moderate", "Wide", "Mirrored", "Office 2003 Default"]
        check(list(entries) == presets + ["Custom Margins\u2026"], f"the Margins menu's entries: {list(entries)}")
        ticks = [n for n in presets if n in entries and entries[n].getRole() == pyatspi.ROLE_CHECK_MENU_ITEM
                 and entries[n].getState().contains(pyatspi.STATE_CHECKED)]
        check(ticks == ['Normal  1" all'], f"the ticked preset: {ticks}")
        check(all(entries[n].getRole() == pyatspi.ROLE_CHECK_MENU_ITEM for n in presets if n in entries),
              "the presets are check menu items")
        custom = entries.get("Custom Margins\u2026")
        check(custom is not None and custom.getRole() == pyatspi.ROLE_MENU_ITEM, "Custom Margins is a menu item")
        check(custom is not None and custom.parent.getRole() == pyatspi.ROLE_MENU and custom.parent.name == "Margins",
              "an entry's parent is its menu")
        if 'Narrow  0.5" all' in entries:
            check(click_on(entries['Narrow  0.5" all']), "Narrow is clicked")
            c.frames()
            until("the Margins menu closed", 20, lambda: child_of(margins, pyatspi.ROLE_MENU, "Margins") is None)
            entries = open_margins()
            narrow = entries.get('Narrow  0.5" all')
            check(narrow is not None and narrow.getState().contains(pyatspi.STATE_CHECKED),
                  "Narrow is ticked after the click")
            c.call("ui.key", {"key": "Escape"})
            c.frames()
            until("the Margins menu closed at Escape", 20,
                  lambda: child_of(margins, pyatspi.ROLE_MENU, "Margins") is None)
        # The status bar holds its view choices, items of which Print Layout is the selected one, and
        # the zoom slider with its value.
        def chosen_views():
            bar = child_of(app, pyatspi.ROLE_STATUS_BAR)
            views = [k for k in (kids(bar) if bar else []) if k.getRole() == pyatspi.ROLE_LIST_ITEM
                     and k.name in ("Web Layout", "Print Layout", "Read Mode")]
            return [v.name for v in views if v.getState().contains(pyatspi.STATE_SELECTED)], len(views)

        check(chosen_views() == (["Print Layout"], 3), f"the status bar's view choices: {chosen_views()}")
        zoom = child_of(child_of(app, pyatspi.ROLE_STATUS_BAR) or app, pyatspi.ROLE_SLIDER, "Zoom")
        value = zoom.queryValue() if zoom is not None else None
        check(value is not None and (value.currentValue, value.minimumValue, value.maximumValue) == (100, 10, 500),
              "the zoom slider stands at 100 between 10 and 500")
        # The File view: its entries are named buttons, the Options pages items of which the open one
        # is selected; a click on another page where the reader says opens it.
        check(c.call("ui.backstage", {"value": True, "page": "options", "pane": "display"}).get("ok"),
              "the File view opens on the Options")
        c.frames()
        until("the File view's Info entry", 20, lambda: child_of(app, pyatspi.ROLE_PUSH_BUTTON, "Info"))

        def open_pages():
            pages = {k.name: k for k in kids(app) if k.getRole() == pyatspi.ROLE_LIST_ITEM
                     and k.name in ("General", "Display", "Proofing")}
            return [n for n, k in pages.items() if k.getState().contains(pyatspi.STATE_SELECTED)], pages

        shown_pages, pages = open_pages()
        check(shown_pages == ["Display"], f"the open Options page: {shown_pages}")
        if "Proofing" in pages:
            check(click_on(pages["Proofing"]), "the Proofing page is clicked")
            c.frames()
            until("Proofing selected", 20, lambda: open_pages()[0] == ["Proofing"])
        check(c.call("ui.backstage", {"value": False}).get("ok"), "the File view closes")
        c.frames()
        # A side pane is a panel named by its title holding its controls, its Close button too.
        check(c.call("view.navigationPane", {"value": True}).get("ok"), "the Navigation pane opens")
        c.frames()
        nav = until("the Navigation panel", 20, lambda: child_of(app, pyatspi.ROLE_PANEL, "Navigation"))
        check(child_of(nav, pyatspi.ROLE_PUSH_BUTTON, "Close") is not None, "the pane's Close button is in it")
        check(c.call("view.navigationPane", {"value": False}).get("ok"), "the Navigation pane closes")
        c.frames()
        until("the Navigation panel gone", 20, lambda: child_of(app, pyatspi.ROLE_PANEL, "Navigation") is None)
        # A bulleted list from another program whose bullet is a symbol font's private-use character:
        # a list of list items, each led by a marker that reads as the bullet "\u2022".
        listed = os.path.join(profile, "bullets.docx")
        shutil.copyfile(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testdata",
                                     "docx", "test_various.docx"), listed)
        check(c.call("file.open", {"path": listed}).get("ok"), "a document with a symbol-font bullet list opens")
        c.frames()

        def bullet_items():
            d = document()
            if d is None:
                return None
            for k in kids(d):
                if k is not None and k.getRole() == pyatspi.ROLE_LIST:
                    items = [i for i in kids(k) if i is not None and i.getRole() == pyatspi.ROLE_LIST_ITEM]
                    if items and "Bullet 1" in items[0].queryText().getText(0, -1):
                        return items
            return None

        items = until("the bulleted list", 30, bullet_items)
        check(len(items) == 3, f"three list items: {len(items)}")
        for item in items:
            marker = item.getChildAtIndex(0)
            check(marker is not None and marker.getRole() == pyatspi.ROLE_STATIC, "a list item begins with its marker")
            shown = marker.queryText().getText(0, -1)
            check(shown.strip() == "\u2022", f"the marker reads as a bullet, not a private-use character: {shown!r}")
        # The Style Inspector's clear buttons go by what they clear, enabled or not.
        check(c.call("styles.inspector", {"value": True}).get("ok"), "the Style Inspector opens")
        c.frames()
        clears = ["Reset to Normal", "Clear Paragraph Formatting", "Clear Character Style",
                  "Clear Character Formatting"]
        until("the Style Inspector's clear buttons", 20,
              lambda: all(in_ribbon(pyatspi.ROLE_PUSH_BUTTON, n) is not None for n in clears))
        check(c.call("styles.inspector", {"value": False}).get("ok"), "the Style Inspector closes")
        c.frames()
        # The Outlining tab's level boxes go by their names.
        check(c.call("view.outline").get("ok"), "the outline view opens")
        c.frames()
        check(c.call("ui.tab", {"tab": "Outlining"}).get("ok"), "the Outlining tab is chosen")
        c.frames()
        levels = until("the outline level boxes", 20,
                       lambda: [n for n in ("Outline Level", "Show Level") if in_ribbon(pyatspi.ROLE_COMBO_BOX, n)]
                       == ["Outline Level", "Show Level"] or None)
        check(levels, "the Outlining tab's boxes are called Outline Level and Show Level")
        print(f"checked {text.characterCount} characters inside {page}, caret {typed_caret}, "
              f"{len(names)} ribbon buttons such as {names[:3]}, caret events {moves}, tabs {tab_names[:4]}, "
              f"font box {shown!r}, dialog buttons {sorted(pressable)}", flush=True)
        c.call("app.quit", {"force": True})
        check(proc.wait(timeout=20) == 0, f"the program ends with status 0 at quit: {proc.returncode}")
    except AssertionError as e:
        failures.append(str(e))
        print("FAIL:", e, flush=True)
    finally:
        if proc is not None and proc.poll() is None:
            proc.send_signal(signal.SIGKILL)
            proc.wait()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
