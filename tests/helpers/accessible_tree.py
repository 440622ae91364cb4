#!/usr/bin/python3
"""The accessible tree of one running program, read over the accessibility
bus through libatspi as a screen reader reads it.

    accessible_tree.py PID [NAME VALUE]

Prints one JSON list of every node that is showing: role, name, states, and
the value where the node has one. With NAME and VALUE it first sets the value
of the node of that name, as a screen reader's user would."""

import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_DEPTH = 60


def program(pid, patience=20.0):
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.2)
    return None


def described(node):
    states = node.get_state_set()
    entry = {
        "role": node.get_role_name(),
        "name": node.get_name() or "",
        "checked": states.contains(Atspi.StateType.CHECKED),
        "focusable": states.contains(Atspi.StateType.FOCUSABLE),
    }
    if "Value" in node.get_interfaces():
        entry["value"] = node.get_current_value()
        entry["minimum"] = node.get_minimum_value()
        entry["maximum"] = node.get_maximum_value()
    if "Table" in node.get_interfaces():
        entry["rows"] = node.get_n_rows()
        entry["columns"] = node.get_n_columns()
    return entry


def showing(node, depth, found):
    if node is None or depth > MAX_DEPTH:
        return
    if depth > 1 and not node.get_state_set().contains(Atspi.StateType.SHOWING):
        return
    found.append(described(node))
    for index in range(node.get_child_count()):
        showing(node.get_child_at_index(index), depth + 1, found)


def main():
    pid = int(sys.argv[1])
    app = program(pid)
    if app is None:
        print(json.dumps({"error": "no program with process %d on the accessibility bus" % pid}))
        return 1
    found = []
    showing(app, 0, found)
    if len(sys.argv) == 4:
        name, value = sys.argv[2], float(sys.argv[3])
        target = find_named(app, name, 0)
        if target is None or not target.set_current_value(value):
            print(json.dumps({"error": "could not set %s" % name}))
            return 1
    print(json.dumps(found))
    return 0


def find_named(node, name, depth):
    if node is None or depth > MAX_DEPTH:
        return None
    if node.get_name() == name and "Value" in node.get_interfaces():
        return node
    for index in range(node.get_child_count()):
        hit = find_named(node.get_child_at_index(index), name, depth + 1)
        if hit is not None:
            return hit
    return None


if __name__ == "__main__":
    sys.exit(main())
