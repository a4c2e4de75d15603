#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

// Reads back what the X server shows in a window, child windows included: a plug-in's editor
// lives in a window of its own that the host's window only embeds, so a snapshot of the host's
// components would show none of it. libX11 is loaded at run time, as the framework does.
namespace host
{
inline juce::Image grabWindow (juce::ComponentPeer& peer, juce::Rectangle<int> area)
{
    struct XImageHead
    {
        int width, height, xoffset, format;
        char* data;
        int byteOrder, bitmapUnit, bitmapBitOrder, bitmapPad, depth, bytesPerLine, bitsPerPixel;
        unsigned long redMask, greenMask, blueMask;
    };

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using Sync = int (*) (void*, int);
    using GetImage = XImageHead* (*) (void*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int);
    using GetPixel = unsigned long (*) (XImageHead*, int, int);
    using DestroyImage = int (*) (XImageHead*);

    static void* const x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr || area.isEmpty())
        return {};

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    auto sync = reinterpret_cast<Sync> (dlsym (x11, "XSync"));
    auto getImage = reinterpret_cast<GetImage> (dlsym (x11, "XGetImage"));
    auto getPixel = reinterpret_cast<GetPixel> (dlsym (x11, "XGetPixel"));
    auto destroyImage = reinterpret_cast<DestroyImage> (dlsym (x11, "XDestroyImage"));

    if (openDisplay == nullptr || closeDisplay == nullptr || sync == nullptr || getImage == nullptr
        || getPixel == nullptr || destroyImage == nullptr)
        return {};

    auto* display = openDisplay (nullptr);
    if (display == nullptr)
        return {};

    sync (display, 0);
    constexpr int zPixmap = 2;
    const auto window = (unsigned long) (juce::pointer_sized_uint) peer.getNativeHandle();
    auto* xImage = getImage (display, window, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                             (unsigned int) area.getHeight(), ~0ul, zPixmap);

    juce::Image image;
    if (xImage != nullptr)
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) getPixel (xImage, x, y) | 0xff000000u));

        destroyImage (xImage);
    }

    closeDisplay (display);
    return image;
}

// What the screen shows of a component, read from the window it lies in.
inline juce::Image grabComponent (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return {};

    return grabWindow (*peer, peer->getComponent().getLocalArea (&component, component.getLocalBounds()));
}
} // namespace host
