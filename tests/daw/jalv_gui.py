"""jalv.gtk3, the jalv that can save a state (console jalv cannot), driven on the virtual display the test runs
in: its Save command (Ctrl+S) is typed through the X server's XTest extension, and the folder to save into is
typed into the dialog it opens. jalv saves the plug-in's state and every control port's float, as lilv writes
it, into state.ttl in that folder."""
import ctypes
import ctypes.util
import os
import re
import subprocess
import time

from host_processes import HostFailure, wait_until

TITLE = "Tolvane"
# xwininfo -root -children: '     0x200007 "Tolvane": ("jalv.gtk3" "Jalv.gtk3")  640x575+0+0  +0+0'
WINDOW = re.compile(r'^\s*(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\)): \([^)]*\)\s+(\d+)x(\d+)', re.M)
KEY_NAMES = {"/": "slash", "-": "minus", ".": "period", "_": "underscore", "+": "plus"}
REVERT_TO_PARENT, CURRENT_TIME = 2, 0


def command(plugin_name, state_dir, uri):
    """jalv.gtk3 with its generic controls (the plug-in's own interface would write the plug-in's values back to
    the ports, as it should, and jalv would save those)."""
    return ["jalv.gtk3", "-g", "-x", "--jack-name", plugin_name, "-l", state_dir, uri]


class Keyboard:
    """Keys typed on the display through XTest, into the window that holds the input focus."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtest = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise HostFailure("no X display to type into (DISPLAY=%s)" % os.environ.get("DISPLAY"))

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def focus(self, window):
        self.x11.XSetInputFocus(self.display, int(window, 16), REVERT_TO_PARENT, CURRENT_TIME)
        self.x11.XSync(self.display, 0)

    def press(self, *keysyms):
        """The keys down in order, then up in reverse: a chord such as Control_L and s."""
        codes = [self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode())) for name in keysyms]
        if not all(codes):
            raise HostFailure("no key for %s on the display" % " ".join(keysyms))
        for code in codes:
            self.xtest.XTestFakeKeyEvent(self.display, code, True, CURRENT_TIME)
        for code in reversed(codes):
            self.xtest.XTestFakeKeyEvent(self.display, code, False, CURRENT_TIME)
        self.x11.XSync(self.display, 0)
        time.sleep(0.02)

    def type(self, text):
        for character in text:
            name = KEY_NAMES.get(character, character)
            self.press(*(["Shift_L", name] if character.isupper() or character in "_+" else [name]))


def viewable_windows(env):
    """The display's top-level windows that are shown: id to (name, width)."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, env=env, timeout=10)
    shown = {}
    for match in WINDOW.finditer(tree.stdout):
        window = match.group(1)
        state = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, env=env, timeout=10)
        if "IsViewable" in state.stdout:
            shown[window] = (match.group(2), int(match.group(3)))
    return shown


def save(env, folder, name):
    """Saves the running jalv.gtk3's state into a new folder of that name within its working folder, where its
    dialog opens, and waits for the save to end: lilv writes the folder's manifest.ttl after its state.ttl.
    The saved folder's path."""
    windows = {}
    wait_until(lambda: windows.update(viewable_windows(env)) or TITLE in (title for title, _ in windows.values()),
               30, "jalv.gtk3's window")
    main = next(window for window, (title, _) in windows.items() if title == TITLE)
    keyboard = Keyboard()
    try:
        dialog = []

        def dialog_shown():
            dialog.extend(window for window, (_, width) in viewable_windows(env).items()
                          if window not in windows and width > 100)
            return bool(dialog)

        # GTK takes keys only once its window or entry is ready for them, and drops them before: each key is
        # typed again until what it does shows.
        typed_until(lambda: keyboard.focus(main) or keyboard.press("Control_L", "s"), dialog_shown,
                    "jalv's save dialog")
        keyboard.focus(dialog[0])
        keyboard.type(name)
        typed_until(lambda: keyboard.press("Return"), lambda: dialog[0] not in viewable_windows(env),
                    "jalv's save dialog to take the folder")
        saved = os.path.join(folder, name)
        wait_until(lambda: os.path.exists(os.path.join(saved, "manifest.ttl")), 30, "jalv's saved state")
        return saved
    finally:
        keyboard.close()


def typed_until(type_keys, done, what, attempts=20):
    for _ in range(attempts):
        type_keys()
        try:
            wait_until(done, 2, what)
            return
        except HostFailure:
            continue
    raise HostFailure("timed out typing keys for %s" % what)
