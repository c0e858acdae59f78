"""The few X11 requests the end-to-end tests need that no command-line tool
gives reliably: asking the window manager to change a window's state, the
WM_DELETE_WINDOW close that a user's click sends, reading a window's pixels.

Talks to libX11 through ctypes (standard library only)."""

import ctypes
import ctypes.util

_lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

_Window = ctypes.c_ulong
_Atom = ctypes.c_ulong

_lib.XOpenDisplay.restype = ctypes.c_void_p
_lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_lib.XInternAtom.restype = _Atom
_lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_lib.XDefaultRootWindow.restype = _Window
_lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_lib.XSendEvent.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_long,
                            ctypes.c_void_p]
_lib.XFlush.argtypes = [ctypes.c_void_p]
_lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class _ClientMessageData(ctypes.Union):
    _fields_ = [("b", ctypes.c_char * 20), ("s", ctypes.c_short * 10),
                ("l", ctypes.c_long * 5)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", _Window), ("message_type", _Atom), ("format", ctypes.c_int),
                ("data", _ClientMessageData)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


_lib.XGetImage.restype = ctypes.POINTER(_XImage)
_lib.XGetImage.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_lib.XFree.argtypes = [ctypes.c_void_p]

_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_MASKS = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
_Z_PIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF


class Display:
    def __init__(self, name):
        self._display = _lib.XOpenDisplay(name.encode())
        if not self._display:
            raise RuntimeError(f"cannot open X display {name}")

    def close(self):
        if self._display:
            _lib.XCloseDisplay(self._display)
            self._display = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _atom(self, name):
        return _lib.XInternAtom(self._display, name.encode(), 0)

    def _client_message(self, destination, window, message_type, values, mask):
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.send_event = 1
        event.xclient.window = window
        event.xclient.message_type = self._atom(message_type)
        event.xclient.format = 32
        for i, value in enumerate(values):
            event.xclient.data.l[i] = value
        _lib.XSendEvent(self._display, destination, 0, mask, ctypes.byref(event))
        _lib.XSync(self._display, 0)

    def set_maximized(self, window, maximized):
        """Asks the window manager to maximise or restore `window` (EWMH)."""
        action = 1 if maximized else 0  # _NET_WM_STATE_ADD / _REMOVE
        self._client_message(_lib.XDefaultRootWindow(self._display), window, "_NET_WM_STATE",
                             [action, self._atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                              self._atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1, 0],
                             _SUBSTRUCTURE_MASKS)

    def request_close(self, window):
        """Sends the WM_DELETE_WINDOW message, as a click on the close button does."""
        self._client_message(window, window, "WM_PROTOCOLS",
                             [self._atom("WM_DELETE_WINDOW"), 0, 0, 0, 0], 0)

    def pixels(self, window, width, height):
        """The window's pixels as a list of rows of (r, g, b), for depth-24 visuals."""
        image = _lib.XGetImage(self._display, window, 0, 0, width, height, _ALL_PLANES,
                               _Z_PIXMAP)
        if not image:
            raise RuntimeError(f"cannot read the pixels of window {window:#x}")
        try:
            img = image.contents
            if img.bits_per_pixel != 32:
                raise RuntimeError(f"unsupported image depth {img.bits_per_pixel}")
            raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            rows = []
            for y in range(img.height):
                line = raw[y * img.bytes_per_line:(y * img.bytes_per_line) + img.width * 4]
                rows.append([(line[x + 2], line[x + 1], line[x]) for x in range(0, len(line), 4)])
            return rows
        finally:
            _lib.XFree(ctypes.cast(image.contents.data, ctypes.c_void_p))
            _lib.XFree(ctypes.cast(image, ctypes.c_void_p))
