#pragma once

#include <dlfcn.h>

#include <initializer_list>

namespace testing_support
{
// Under a bare X server (xvfb-run starts no window manager) the window-manager atoms do
// not exist yet. The framework looks them up "only if they exist" and then uses the missing
// (zero) atom on every new window (WM_PROTOCOLS, _NET_WM_STATE, ...), which the server
// rejects with BadAtom, ending the process. Creating them first, before the framework opens its
// display, lets tests put real windows on screen. The connection stays open for the rest
// of the process: Xvfb forgets its atoms when its last client disconnects. Harmless when
// there is no display.
inline void internWindowManagerAtoms()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    static void* const display = openDisplay (nullptr);

    if (display != nullptr)
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);
}

// Test processes running side by side share one display. The framework asks about the window
// that holds the keyboard focus, which may belong to another of them and be gone by the time
// the request arrives; Xlib's default handler then ends the process. A plug-in's host installs
// a handler of its own, and so do the tests: such a BadWindow is ignored, every other error
// still goes to Xlib's handler.
inline void tolerateWindowsOfOtherClientsGoing()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    // Xlib's XErrorEvent, declared here so that no X header's macros meet the framework's.
    struct ErrorEvent
    {
        int type;
        void* display;
        unsigned long resourceId;
        unsigned long serial;
        unsigned char errorCode, requestCode, minorCode;
    };
    constexpr unsigned char badWindow = 3;

    using Handler = int (*) (void*, ErrorEvent*);
    using SetErrorHandler = Handler (*) (Handler);

    auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler"));
    if (setErrorHandler == nullptr)
        return;

    static Handler xlibHandler = nullptr;
    xlibHandler = setErrorHandler ([] (void* display, ErrorEvent* event) -> int
    {
        if (event->errorCode == badWindow)
            return 0;

        return xlibHandler != nullptr ? xlibHandler (display, event) : 0;
    });
}
} // namespace testing_support
