#pragma once

#include <dlfcn.h>

// Without a window manager the X server answers some of JUCE's window queries with errors (a window
// that is already gone). Outside a standalone app JUCE installs no handler of its own and Xlib's default
// one ends the process; hosts install a forgiving handler, and so do the tests that open windows.
inline void tolerateXErrors()
{
    using ErrorHandler = int (*)(void*, void*);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr)
        return;
    if (const auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler")))
        setErrorHandler([](void*, void*) { return 0; });
}
