#!/usr/bin/python3
"""Starts the program and reads its window as a screen reader does, over the
accessibility bus, through the AT-SPI client library: every control's role,
name, description, states, value and actions, at the start and after each of a
few changes made through the controls' own actions and values. Prints what
differs, step by step, and exits 1 if anything does.

Needs a display, a session bus from which the accessibility bus can be started,
and Debian's python3-gi and gir1.2-atspi-2.0; tests/atspi/walk-tree provides
the first two.

usage: walk-tree.py PROGRAM LOCALE
"""

import os
import subprocess
import sys
import time
import warnings
from dataclasses import dataclass, field, replace

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The action's name is read as libatspi 2.46 offers it, whose introspection
# data calls it deprecated without offering another.
warnings.filterwarnings("ignore", category=DeprecationWarning)

TITLE = "コルベルジェネレータ"
CHOICES = ["0", "4", "6", "8", "9", "R"]
DESCRIPTIONS = {digit: f"数字の {digit} で塗る ({digit})" for digit in "04689"} | {
    "R": "穴のある数字のどれかで塗る（どの数字かはコピーのたびに選び直す）(R)"
}
# The indicator reads as the chosen digit, so it is told apart by its tooltip.
INDICATOR = "いま塗る数字"
UP, DOWN = "増やす", "減らす"
PREVIEW = "プレビュー"
PRESS = "Press"

# A loaded machine (the sanitizer run, every test at once) answers slower than
# libatspi's default of 800 ms a call; a call that times out is no finding.
CALL_TIMEOUT_MS = 20_000
APPEAR_SECONDS = 60
# A change may reach the bus a moment after the action that made it returns.
SETTLE_SECONDS = 5


@dataclass
class Node:
    obj: Atspi.Accessible
    role: str
    name: str
    description: str
    states: set
    actions: list
    # Minimum, maximum and current value, where the Value interface is there.
    value: tuple | None
    children: list = field(default_factory=list)


def snapshot(obj):
    interfaces = set(obj.get_interfaces())
    actions = []
    if "Action" in interfaces:
        actions = [Atspi.Action.get_action_name(obj, i) for i in range(Atspi.Action.get_n_actions(obj))]
    value = None
    if "Value" in interfaces:
        value = (
            Atspi.Value.get_minimum_value(obj),
            Atspi.Value.get_maximum_value(obj),
            Atspi.Value.get_current_value(obj),
        )
    node = Node(
        obj=obj,
        role=obj.get_role_name(),
        name=obj.get_name(),
        description=obj.get_description(),
        states={state.value_nick for state in obj.get_state_set().get_states()},
        actions=actions,
        value=value,
    )
    node.children = [snapshot(obj.get_child_at_index(i)) for i in range(obj.get_child_count())]
    return node


def descendants(node):
    for child in node.children:
        yield child
        yield from descendants(child)


@dataclass(frozen=True)
class Expected:
    chosen: str = "R"
    width: int = 50
    height: int = 8
    preview: bool = False


def only(nodes, what):
    """The one node of nodes, or the reason there is not exactly one."""
    if len(nodes) == 1:
        return nodes[0], None
    if not nodes:
        return None, f"no {what}"
    return None, f"{len(nodes)} of {what}"


def described(node):
    return f"{node.role} {node.name!r} {sorted(node.states)}"


def check_window(app, want):
    windows = [n for n in app.children if n.role in ("frame", "window")]
    window, missing = only(windows, "frame or window among the application's children")
    if missing:
        return missing + ": " + ", ".join(described(n) for n in app.children)
    if window.name != TITLE:
        return f"named {window.name!r}"
    return None


def check_choice(app, want, choice):
    named = [n for n in descendants(app) if n.name == choice and n.description != INDICATOR]
    radio, missing = only(named, f"control named {choice!r} but the indicator")
    if missing:
        return missing
    problems = []
    if radio.role != "radio button":
        problems.append(f"role {radio.role!r}")
    if radio.description != DESCRIPTIONS[choice]:
        problems.append(f"description {radio.description!r}")
    if ("checked" in radio.states) != (choice == want.chosen):
        problems.append(f"states {sorted(radio.states)}")
    if PRESS not in radio.actions:
        problems.append(f"actions {radio.actions}")
    return "; ".join(problems) or None


def check_indicator(app, want):
    described_so = [n for n in descendants(app) if n.description == INDICATOR]
    label, missing = only(described_so, f"control described {INDICATOR!r}")
    if missing:
        return missing
    problems = []
    if label.role != "label":
        problems.append(f"role {label.role!r}")
    if label.name != want.chosen:
        problems.append(f"named {label.name!r}")
    return "; ".join(problems) or None


def check_field(app, want, name, current):
    fields = [n for n in descendants(app) if n.name == name and n.role != "text"]
    spin, missing = only(fields, f"control named {name!r} but its text")
    if missing:
        return missing
    problems = []
    if spin.role != "spin button":
        problems.append(f"role {spin.role!r}")
    if spin.value != (1, 100, current):
        problems.append(f"value (minimum, maximum, current) {spin.value}")
    for arrow in (UP, DOWN):
        arrows = [n for n in spin.children if n.name == arrow and n.role == "push button"]
        if len(arrows) != 1:
            problems.append(f"{len(arrows)} push buttons named {arrow!r} among "
                            + ", ".join(described(n) for n in spin.children))
    return "; ".join(problems) or None


def check_picture(app, want):
    images = [n for n in descendants(app) if n.role == "image"]
    image, missing = only(images, "image")
    if missing:
        return missing
    problems = []
    if image.name != f"絵 {want.width}×{want.height} マス":
        problems.append(f"named {image.name!r}")
    if "focusable" not in image.states:
        problems.append(f"states {sorted(image.states)}")
    return "; ".join(problems) or None


def check_preview(app, want):
    toggle, missing = only([n for n in descendants(app) if n.name == PREVIEW], f"control named {PREVIEW!r}")
    if missing:
        return missing
    problems = []
    # Qt has no toggle-button role: a button that stays down is a push button
    # that is checked while down.
    if toggle.role not in ("toggle button", "push button"):
        problems.append(f"role {toggle.role!r}")
    if ("checked" in toggle.states) != want.preview:
        problems.append(f"states {sorted(toggle.states)}")
    if PRESS not in toggle.actions:
        problems.append(f"actions {toggle.actions}")
    return "; ".join(problems) or None


ROWS = [
    ("window", check_window),
    *[(f"choice {c}", lambda app, want, c=c: check_choice(app, want, c)) for c in CHOICES],
    ("indicator", check_indicator),
    ("width", lambda app, want: check_field(app, want, "幅", want.width)),
    ("height", lambda app, want: check_field(app, want, "高さ", want.height)),
    ("picture", check_picture),
    ("preview", check_preview),
]


def mismatches(app_obj, want):
    app_obj.clear_cache()
    app = snapshot(app_obj)
    found = []
    for row, check in ROWS:
        problem = check(app, want)
        if problem:
            found.append(f"{row}: {problem}")
    return app, found


def settled(app_obj, want, program):
    """The mismatches once the tree says what is wanted, or at the deadline,
    or once the program has ended."""
    deadline = time.monotonic() + SETTLE_SECONDS
    while True:
        try:
            app, found = mismatches(app_obj, want)
        except GLib.Error as error:
            app, found = None, [f"reading the tree: {error.message}"]
        if not found or time.monotonic() > deadline or program.poll() is not None:
            return app, found
        time.sleep(0.1)


# Each step acts on the tree read at its start, through AT-SPI alone.
def press(pick):
    def act(app):
        target = pick(app)
        if target is None:
            return "nothing to press"
        if PRESS not in target.actions:
            return f"no {PRESS} action among {target.actions}"
        if not Atspi.Action.do_action(target.obj, target.actions.index(PRESS)):
            return "the press action was refused"
        return None
    return act


def set_value(pick, value):
    def act(app):
        target = pick(app)
        if target is None or target.value is None:
            return "no value to set"
        if not Atspi.Value.set_current_value(target.obj, value):
            return "setting the value was refused"
        return None
    return act


# The controls are picked by name alone, so that a wrong role is told as such
# and the action still tried.
def choice(name):
    return lambda app: next((n for n in descendants(app) if n.name == name and n.description != INDICATOR), None)


def spin(name):
    return lambda app: next((n for n in descendants(app) if n.name == name and n.role != "text"), None)


def arrow(field_name, name):
    def pick(app):
        field = spin(field_name)(app)
        return next((n for n in field.children if n.name == name), None) if field else None
    return pick


def preview(app):
    return next((n for n in descendants(app) if n.name == PREVIEW), None)


def steps():
    want = Expected()
    yield "at the start", None, want
    # Every choice once, each from another one than the one before.
    for c in ["4", "0", "6", "8", "9", "R"]:
        want = replace(want, chosen=c)
        yield f"pressing {c}", press(choice(c)), want
    want = replace(want, height=12)
    yield "the height set to 12 as its value", set_value(spin("高さ"), 12), want
    want = replace(want, width=51)
    yield f"the width's {UP} pressed", press(arrow("幅", UP)), want
    want = replace(want, height=11)
    yield f"the height's {DOWN} pressed", press(arrow("高さ", DOWN)), want
    want = replace(want, preview=True)
    yield "the preview pressed", press(preview), want
    want = replace(want, preview=False)
    yield "the preview pressed again", press(preview), want


def find_application(desktop, pid):
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def wait_for_window(desktop, program):
    """The program's application once it shows a window on the bus."""
    deadline = time.monotonic() + APPEAR_SECONDS
    last = "not on the accessibility bus"
    while time.monotonic() < deadline:
        if program.poll() is not None:
            raise SystemExit(f"walk-tree: the program ended with {program.returncode} before its window was read")
        try:
            desktop.clear_cache()
            app = find_application(desktop, program.pid)
            if app is not None:
                roles = [app.get_child_at_index(i).get_role_name() for i in range(app.get_child_count())]
                if any(role in ("frame", "window") for role in roles):
                    return app
                last = f"on the bus with children {roles}"
        except GLib.Error as error:
            last = error.message
        time.sleep(0.1)
    raise SystemExit(f"walk-tree: no window of the program within {APPEAR_SECONDS} s: {last}")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.rsplit("usage: ", 1)[1].strip())
    program_path, locale = sys.argv[1:]
    Atspi.init()
    Atspi.set_timeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)
    # Asking for the desktop starts the accessibility bus and its registry, as
    # a desktop session does before any program: Qt joins a bus that is there
    # when it starts or appears later, but never starts one itself.
    desktop = Atspi.get_desktop(0)
    desktop.get_child_count()

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               LANG=locale, LC_ALL=locale)
    program = subprocess.Popen([program_path], env=env, stdin=subprocess.DEVNULL)
    failed = 0
    try:
        app = wait_for_window(desktop, program)
        count = 0
        for count, (step, act, want) in enumerate(steps(), 1):
            problems = []
            if act is not None:
                try:
                    app.clear_cache()
                    problem = act(snapshot(app))
                except GLib.Error as error:
                    problem = error.message
                if problem:
                    problems.append(f"acting: {problem}")
            tree, found = settled(app, want, program)
            problems += found
            if problems:
                failed += 1
                print(f"walk-tree: {step}:", file=sys.stderr)
                for problem in problems:
                    print(f"  {problem}", file=sys.stderr)
                if tree is not None and failed == 1:
                    print("  the tree read:", file=sys.stderr)
                    for node in descendants(tree):
                        print(f"    {described(node)} {node.description!r} {node.actions} {node.value}",
                              file=sys.stderr)
            if program.poll() is not None:
                break
        print(f"walk-tree: {count - failed} passed, {failed} failed")
        if program.poll() is not None:
            print(f"walk-tree: the program ended with {program.returncode} during the walk", file=sys.stderr)
            failed += 1
    finally:
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
