#pragma once

#include <dlfcn.h>
#include <initializer_list>

// A bare X server has no window manager, so the WM_* and _NET_WM_* atoms do not exist yet; JUCE looks
// them up without creating them and then fails on its first top-level window (a dialog, a window). Creating
// them before JUCE connects makes the server look like a desktop's. The connection stays open for the
// whole process: the server forgets its atoms when its last client leaves.
inline bool createWindowManagerAtoms()
{
    using OpenDisplay = void* (*)(const char*);
    using InternAtom = unsigned long (*)(void*, const char*, int);
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr)
        return false;
    const auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return false;
    void* display = openDisplay(nullptr);
    if (display == nullptr)
        return false;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom(display, name, 0);
    return true;
}
