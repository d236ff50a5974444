#!/usr/bin/python3
"""A real savorlane against the development service, read as a screen reader reads it: over
AT-SPI. It finds the main screen's, the recipe detail's and the class player's controls by role
and name, presses them through their accessible actions (onboarding, a featured card, download,
play, a row of the steps panel), and hears the player's step change as a name change.

Run under an X display and a session bus of its own (tests/support/with-xvfb and
with-session-bus): the session bus starts the accessibility bus (at-spi-bus-launcher) on the
first request, and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 makes Qt join it without a desktop.
Usage: read_accessibility_tree.py APP DEVSERVER CATALOGUE TRANSLATIONS
"""
import os
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    print("python3-pyatspi is missing (scripts/setup installs it)", file=sys.stderr)
    sys.exit(1 if os.environ.get("SAVORLANE_REQUIRE_ALL") == "1" else int(os.environ.get("SAVORLANE_SKIP_EXIT_CODE", "77")))

TIMEOUT = 60


def catalogue_texts(path):
    """The English text of every key of the translation catalogue."""
    texts = {}
    for message in ElementTree.parse(path).getroot().iter("message"):
        texts.setdefault(message.findtext("source"), message.findtext("translation"))
    return texts


def pump(seconds):
    """Lets AT-SPI deliver what the app sent, for `seconds`."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def role_of(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def all_nodes(root):
    """Every node of the tree under `root`; nodes that vanish while walked are left out."""
    found = []
    stack = [root]
    while stack:
        node = stack.pop()
        found.append(node)
        try:
            stack.extend(child for child in node if child is not None)
        except Exception:
            continue
    return found


class Failure(Exception):
    pass


def wait_for(describe, probe, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = probe()
        if result:
            return result
        pump(0.25)
    raise Failure("not found within %d s: %s" % (timeout, describe))


def find(app, roles, name, need_showing=True, timeout=TIMEOUT, description=None):
    """The node of one of `roles` named `name` (or whose name passes `name` when callable),
    with `description` when one is given."""
    matches = name if callable(name) else (lambda text: text == name)

    def probe():
        for node in all_nodes(app):
            if role_of(node) in roles and matches(node.name or "") and (not need_showing or showing(node)) \
                    and (description is None or node.description == description):
                return node
        return None

    return wait_for("%s named %r" % ("/".join(roles), name), probe, timeout)


def press(node):
    actions = node.queryAction()
    names = [actions.getName(index) for index in range(actions.nActions)]
    if not names:
        raise Failure("%s %r has no action" % (role_of(node), node.name))
    actions.doAction(names.index("Press") if "Press" in names else 0)


BUTTON = ("push button",)
ITEM = ("list item",)
TEXT = ("static", "label")


def start_service(devserver, catalogue, scratch):
    service = subprocess.Popen([devserver, "--api-port", "0", "--content-port", "0", "--quiet", "--catalogue", catalogue,
                                "--certs", os.path.join(scratch, "certs")], stdout=subprocess.PIPE, text=True)
    bases = {}
    while len(bases) < 2:
        line = service.stdout.readline()
        if not line:
            raise Failure("the development service did not start")
        key, _, value = line.strip().partition(" ")
        if key in ("api", "content"):
            bases[key] = value
    return service, bases


def play_once_downloaded(app, texts):
    """Presses play until the player opens: while the class downloads, play answers with an
    alert, which is put away. The player's back button."""
    play = find(app, BUTTON, texts["DETAIL_PLAY"])
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        press(play)
        try:
            return find(app, BUTTON, texts["CLASS_BACK"], need_showing=False, timeout=3,
                        description=texts["CLASS_BACK_HINT"])
        except Failure:
            pass
        for node in all_nodes(app):
            if role_of(node) in BUTTON and node.name == "OK" and showing(node):
                press(node)
        pump(1)
    raise Failure("the player did not open from the play button")


def read_the_app(app, texts):
    # First launch: the welcome screen's one button.
    press(find(app, BUTTON, texts["ONBOARDING_GET_STARTED"]))

    # The main screen, once the catalogue is synced: its bar and the weekly menu's cards.
    find(app, BUTTON, texts["MAIN_MENU"])
    find(app, BUTTON, texts["MAIN_SEARCH"])
    # The selected card of the weekly menu: every class of the sample menu has steps.
    card = find(app, ITEM, lambda text: bool(text))
    recipe = card.name
    print("main screen: menu, search and the card of %r" % recipe)

    # The detail, opened from the card as taps open it: the first brings a card that is not the
    # selected one to the middle, the next opens it.
    for _ in range(3):
        press(card)
        try:
            find(app, BUTTON, texts["DETAIL_SHARE"], timeout=5)
            break
        except Failure:
            continue
    find(app, BUTTON, texts["DETAIL_SHARE"])
    find(app, BUTTON, texts["DETAIL_ORDER"])
    find(app, BUTTON, recipe)  # the picture, which plays the hype movie
    press(find(app, BUTTON, texts["DETAIL_DOWNLOAD"]))
    back = play_once_downloaded(app, texts)
    print("detail: share, order, movie, download, play")

    # The player: its buttons, the panels' handles and rows, and the spoken step.
    find(app, BUTTON, texts["CLASS_REPLAY"], need_showing=False)
    find(app, BUTTON, texts["STEPS_HANDLE"], need_showing=False)
    find(app, BUTTON, texts["INGREDIENTS_HANDLE"], need_showing=False)
    find(app, BUTTON, texts["INGREDIENTS_EMAIL"], need_showing=False)
    find(app, ("list",), recipe, need_showing=False)
    spoken = wait_for("the spoken step, naming the title page", lambda: next(
        (node for node in all_nodes(app) if role_of(node) in TEXT and node.description == texts["CLASS_CURRENT_STEP"]
         and node.name == recipe), None))
    row = find(app, ITEM, lambda text: text.startswith("2. "), need_showing=False)
    print("player: back, replay, both handles, e-mail, pages, step rows")

    heard = []

    def on_name_change(event):
        heard.append((role_of(event.source), event.source.name or ""))

    pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")
    pump(1)
    press(row)
    step_two = texts["CLASS_STEP_SPOKEN"].replace("%1", "2").split("%2")[0]
    wait_for("a name change to %r" % step_two,
             lambda: any(role in TEXT and name.startswith(step_two) for role, name in heard), timeout=20)
    pyatspi.Registry.deregisterEventListener(on_name_change, "object:property-change:accessible-name")
    if not spoken.name.startswith(step_two):
        raise Failure("the spoken step still reads %r" % spoken.name)
    print("player: a reader hears %r" % next(name for role, name in heard if name.startswith(step_two)))

    press(back)
    wait_for("the player to close", lambda: not any(
        role_of(node) in BUTTON and node.description == texts["CLASS_BACK_HINT"] for node in all_nodes(app)))
    find(app, BUTTON, texts["DETAIL_PLAY"])
    print("player closed from its back button")

    # Back on the main screen: the side menu's rows, then the library's search field and cells.
    press(find(app, BUTTON, texts["MAIN_BACK"]))
    press(find(app, BUTTON, texts["MAIN_MENU"]))
    wait_for("the main menu's rows", lambda: sum(
        1 for node in all_nodes(app) if role_of(node) == "menu item" and node.name and showing(node)) >= 4)
    find(app, BUTTON, texts["MAIN_MENU_SETTINGS"])
    press(find(app, BUTTON, texts["MAIN_MENU"]))
    press(find(app, BUTTON, texts["MAIN_SEARCH"]))
    find(app, ("text", "entry"), texts["MAIN_SEARCH_PLACEHOLDER"])
    # The weekly menu is hidden now: a shown card is the library's.
    find(app, ITEM, lambda text: bool(text))
    print("main screen: the menu's rows, the search field and the library's cells")


def main():
    app_path, devserver, catalogue, translations = sys.argv[1:5]
    texts = catalogue_texts(translations)
    with tempfile.TemporaryDirectory(prefix="savorlane-a11y-") as scratch:
        service, bases = start_service(devserver, catalogue, scratch)
        environment = dict(os.environ, SAVORLANE_HOME=os.path.join(scratch, "home"), SAVORLANE_API_BASE=bases["api"],
                           SAVORLANE_CONTENT_BASE=bases["content"],
                           SAVORLANE_CA_FILE=os.path.join(scratch, "certs", "ca.pem"),
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        app_process = subprocess.Popen([app_path, "--idiom", "phone", "--text-scale", "1.5"], env=environment)
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            def joined():
                if app_process.poll() is not None:
                    raise Failure("savorlane ended with %d before it joined the accessibility bus" % app_process.returncode)
                return next((a for a in desktop if a is not None and (a.name or "").lower() == "savorlane"), None)

            app = wait_for("savorlane on the accessibility bus", joined)
            read_the_app(app, texts)
        except Failure as failure:
            print("FAILED: %s" % failure, file=sys.stderr)
            return 1
        finally:
            app_process.terminate()
            app_process.wait(10)
            service.terminate()
            service.wait(10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
