"""The display as the benchmarks see it: windows by title, their pixels read
back with XGetImage and keys sent with XTEST, each a round trip of well
under a millisecond, so a change is seen within a fraction of a frame.

python-xlib is Debian's python3-xlib; a Python of its own (pyenv, a venv)
finds it in Debian's folder.
"""
import sys
import time

try:
    import Xlib.display
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import Xlib.display
    except ImportError:
        Xlib = None

if Xlib:
    from Xlib import X, XK, error
    from Xlib.ext import xtest


def available():
    return Xlib is not None


class Display:
    def __init__(self, name):
        self.x = Xlib.display.Display(name)
        self.root = self.x.screen().root

    def close(self):
        self.x.close()

    def client_windows(self):
        """The windows a window manager lists, then the root's children and
        theirs, down to where a reparenting manager puts a client in its frame."""
        windows = []
        try:
            listed = self.root.get_full_property(self.x.intern_atom("_NET_CLIENT_LIST"),
                                                 X.AnyPropertyType)
            if listed:
                windows += [self.x.create_resource_object("window", w) for w in listed.value]
        except error.XError:
            pass
        level = [self.root]
        for _ in range(3):
            below = []
            for window in level:
                try:
                    below += window.query_tree().children
                except error.XError:
                    continue
            windows += below
            level = below
        return windows

    def shown_window(self, title):
        """The client window of that title once it is mapped, else None."""
        for window in self.client_windows():
            try:
                if window.get_wm_name() == title and \
                        window.get_attributes().map_state == X.IsViewable:
                    return window
            except error.XError:
                continue
        return None

    def window_manager_running(self):
        """Whether a window manager has announced itself on the root."""
        try:
            check = self.root.get_full_property(
                self.x.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType)
        except error.XError:
            return False
        return bool(check and check.value)

    def wait_window(self, title, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            window = self.shown_window(title)
            if window:
                return window
            time.sleep(0.001)
        return None

    def pixels(self, window, x, y, width, height):
        """The area's pixels as bytes, four a pixel; None while it cannot be read."""
        try:
            return window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
        except error.XError:
            return None

    def rgb(self, window, x, y):
        data = self.pixels(window, x, y, 1, 1)
        return None if data is None else bytes((data[2], data[1], data[0]))  # BGRX

    def wait_rgb(self, window, x, y, rgb, seconds=30):
        """The time when the pixel first showed that colour, or None."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.rgb(window, x, y) == rgb:
                return time.monotonic()
            time.sleep(0.0005)
        return None

    def focus(self, window):
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.x.sync()

    def key(self, name):
        """Presses and releases the key; returns the time it was sent."""
        code = self.x.keysym_to_keycode(XK.string_to_keysym(name))
        sent = time.monotonic()
        xtest.fake_input(self.x, X.KeyPress, code)
        xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()
        return sent
