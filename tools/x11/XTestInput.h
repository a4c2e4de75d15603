/*
 * Fakes pointer motion and button presses through the X server's test extension, so they reach
 * whichever window lies under the pointer, as real mouse input would. The constructor loads both
 * libraries, looks up five functions and opens a display only when every one was found. From then
 * on a non-null display means the object is usable, and each input method does nothing without it.
 * Each event is flushed at once, so it reaches the server before the caller goes on.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <dlfcn.h>

// Mouse input through the X server's test extension, as if a user moved and clicked the real
// mouse: it reaches whichever window lies under the pointer, a plug-in's own embedded window
// included. libX11 and libXtst are loaded at run time.
namespace testing_support
{
class XTestMouse
{
public:
    XTestMouse()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr || xtst == nullptr)
            return;

        openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
        flush = reinterpret_cast<Flush> (dlsym (x11, "XFlush"));
        motion = reinterpret_cast<Motion> (dlsym (xtst, "XTestFakeMotionEvent"));
        button = reinterpret_cast<Button> (dlsym (xtst, "XTestFakeButtonEvent"));

        // Opening the display only after all five lookups succeeded means that a non-null display
        // guarantees every function pointer the other methods call.
        if (openDisplay != nullptr && closeDisplay != nullptr && flush != nullptr && motion != nullptr && button != nullptr)
            display = openDisplay (nullptr);
    }

    ~XTestMouse()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    bool isAvailable() const noexcept { return display != nullptr; }

    void moveTo (juce::Point<int> screenPosition)
    {
        if (display == nullptr)
            return;

        // A screen of -1 means the pointer's current screen, and a delay of 0 sends the event
        // without waiting. The position is in screen pixels.
        motion (display, -1, screenPosition.x, screenPosition.y, 0);
        flush (display);
    }

    void press (int buttonNumber = 1)
    {
        if (display == nullptr)
            return;

        // A third argument of 1 presses the button and 0 releases it; button 1 is the default in
        // both methods.
        button (display, (unsigned int) buttonNumber, 1, 0);
        flush (display);
    }

    void release (int buttonNumber = 1)
    {
        if (display == nullptr)
            return;

        button (display, (unsigned int) buttonNumber, 0, 0);
        flush (display);
    }

private:
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using Flush = int (*) (void*);
    using Motion = int (*) (void*, int, int, int, unsigned long);
    using Button = int (*) (void*, unsigned int, int, unsigned long);

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Flush flush = nullptr;
    Motion motion = nullptr;
    Button button = nullptr;

    JUCE_DECLARE_NON_COPYABLE (XTestMouse)
};
} // namespace testing_support
