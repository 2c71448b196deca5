# SPDX-License-Identifier: GPL-3.0-or-later
# Finds the editor's window on the accessibility bus by the editor's process id, waits until
# it shows the state named at start, and checks each field as a screen reader reads it: found by
# its caption as its name, with its value as text, its range as description, and its caption
# label in the labelled-by relation. Usage: accessibility.py PID
import sys
import time

import pyatspi

# The caption, the role, the value of the real ZSNES 2.0 state, and the range.
FIELDS = [
    ("Lives", "text", "3", "A number from 1 to 50"),
    ("Hearts", "text", "99", "A number from 0 to 255"),
    ("Weapon", "combo box", "3-Holy Water", "0-Nothing to 5-Clock"),
    ("Health", "text", "10", "A number from 0 to 16"),
    ("Can throw", "combo box", "1-Two", "0-One to 2-Three"),
    ("Whip Type", "combo box", "2-Chain L", "0-Normal to 2-Chain L"),
    ("Current Stage", "text", "5", "A number from 0 to 67"),
    ("Enemy Health", "combo box", "4-Full", "0-1 bar left to 4-Full"),
]


def until(what, probe, seconds=60):
    deadline = time.monotonic() + seconds
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            sys.exit(f"FAIL: {what} within {seconds} s")
        time.sleep(0.1)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            pass
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def loaded_frame(app):
    for frame in app:
        if frame is not None and frame.name.startswith("slot.zst"):
            return frame
    return None


def labels(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            yield from (relation.getTarget(i).name for i in range(relation.getNTargets()))


def main():
    pid = int(sys.argv[1])
    app = until("no editor on the accessibility bus", lambda: application(pid))
    frame = until("no window with the state loaded", lambda: loaded_frame(app))
    controls = [node for node in descendants(frame) if node.getRoleName() in ("text", "combo box")]
    failures = []
    for caption, role, value, description in FIELDS:
        named = [node for node in controls if node.name == caption]
        if len(named) != 1:
            failures.append(f"{caption}: {len(named)} controls by that name, among "
                            f"{[node.name for node in controls]}")
            continue
        node = named[0]
        text = node.queryText()
        shown = {
            "role": node.getRoleName(),
            "value": text.getText(0, text.characterCount),
            "description": node.description,
            "labels": list(labels(node)),
        }
        wanted = {"role": role, "value": value, "description": description,
                  "labels": [caption + ":"]}
        if shown != wanted:
            failures.append(f"{caption}: {shown}, wanted {wanted}")
    if len(controls) != len(FIELDS):
        failures.append(f"{len(controls)} fields: {[node.name for node in controls]}")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"accessibility: {len(FIELDS)} passed, 0 failed")


main()
