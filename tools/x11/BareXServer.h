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
} // namespace testing_support

namespace testing_support
{
// The framework installs its X error handler only in a standalone application, and a host
// installs its own; a test binary has neither, so Xlib's default handler ends the process on
// the first error. Tests running side by side on one display move the keyboard focus between
// their windows and close them at any moment: a request about a window of another process that
// has just gone (the focus window, when the framework checks whether it lies inside one of its
// own) then fails with BadWindow. Those are let pass; every other error stays fatal.
inline void survivePassingWindowsOfOtherClients()
{
    struct ErrorEvent
    {
        int type;
        void* display;
        unsigned long resourceId;
        unsigned long serial;
        unsigned char errorCode, requestCode, minorCode;
    };

    using Handler = int (*) (void*, ErrorEvent*);
    using SetErrorHandler = Handler (*) (Handler);

    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    auto setErrorHandler = x11 != nullptr ? reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")) : nullptr;
    if (setErrorHandler == nullptr)
        return;

    static Handler previous = nullptr;
    previous = setErrorHandler ([] (void* display, ErrorEvent* event) -> int
    {
        constexpr unsigned char badWindow = 3;
        if (event != nullptr && event->errorCode == badWindow)
            return 0;

        return previous != nullptr ? previous (display, event) : 0;
    });
}
} // namespace testing_support
