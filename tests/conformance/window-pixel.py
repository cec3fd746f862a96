#!/usr/bin/env python3
"""Prints the red, green and blue values (0-255) of one pixel of an X window: window-pixel.py WINDOW X Y."""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage = None  # a macro in Xlib; the process ends right after

window, x, y = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("window-pixel: no display")
all_planes, z_pixmap = 0xFFFFFFFF, 2
image = x11.XGetImage(display, window, x, y, 1, 1, all_planes, z_pixmap)
if not image:
    sys.exit("window-pixel: cannot read the window")
pixel = x11.XGetPixel(image, 0, 0)
print((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF)
