// The one place that reaches into JUCE's X11 layer: its macros (Bool, None, ...) stay out of the rest.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "standalone/WindowHints.h"

namespace karun
{
// Each call writes the whole hints property anew from the peer's current bounds and the given
// limits, so it keeps nothing between calls and can be repeated after any move or resize.
void writeWindowSizeHints(juce::ComponentPeer* peer, const juce::ComponentBoundsConstrainer* limits)
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    // A minimum width of 0 counts as no limits set, so a window that has not been limited yet
    // keeps the hints it has.
    if (limits == nullptr || limits->getMinimumWidth() <= 0 || peer == nullptr || windowSystem == nullptr ||
        windowSystem->getDisplay() == nullptr)
        return;
    const auto scale = peer->getPlatformScaleFactor();
    // Peer bounds and limits are in logical units while X11 counts physical pixels: at a scale of
    // 1.5, a minimum of 800 is written as 1200.
    const auto physical = [scale](int logical) { return juce::roundToInt(scale * logical); };
    const auto bounds = peer->getBounds();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    if (auto* hints = x11->xAllocSizeHints())
    {
        // Only fields whose flag is set count, and setting the property replaces all of it, so
        // position and size go in again beside the limits.
        hints->flags = USPosition | USSize | PMinSize | PMaxSize;
        hints->x = physical(bounds.getX());
        hints->y = physical(bounds.getY());
        hints->width = physical(bounds.getWidth());
        hints->height = physical(bounds.getHeight());
        hints->min_width = physical(limits->getMinimumWidth());
        hints->min_height = physical(limits->getMinimumHeight());
        hints->max_width = physical(limits->getMaximumWidth());
        hints->max_height = physical(limits->getMaximumHeight());
        x11->xSetWMNormalHints(windowSystem->getDisplay(), (::Window)peer->getNativeHandle(), hints);
        x11->xFree(hints);
    }
#else
    juce::ignoreUnused(peer, limits);
#endif
}

void restoreNativeMinimumSize(juce::ComponentPeer* peer, const juce::ComponentBoundsConstrainer* limits)
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (limits == nullptr || limits->getMinimumWidth() <= 0 || peer == nullptr || windowSystem == nullptr ||
        windowSystem->getDisplay() == nullptr)
        return;
    const auto scale = peer->getPlatformScaleFactor();
    const auto width = (unsigned int)juce::jmax(1, juce::roundToInt(scale * peer->getBounds().getWidth()));
    const auto height = (unsigned int)juce::jmax(1, juce::roundToInt(scale * peer->getBounds().getHeight()));
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = windowSystem->getDisplay();
    const auto handle = (::Window)peer->getNativeHandle();
    ::Window root {};
    int x = 0, y = 0;
    unsigned int nativeWidth = 0, nativeHeight = 0, border = 0, depth = 0;
    // Asks the X server for the real size, since the peer may already hold a corrected one; a
    // result of 0 means the query failed.
    if (x11->xGetGeometry(display, handle, &root, &x, &y, &nativeWidth, &nativeHeight, &border, &depth) == 0)
        return;
    const auto below = [scale](unsigned int native, int logicalMinimum)
    { return (int)native < juce::roundToInt(scale * logicalMinimum); };
    // One short side is enough to resize both, and the target is the peer's size rather than the
    // minimum, so the peer must be within the limits first; the standalone window calls
    // setBoundsConstrained() before this.
    if (below(nativeWidth, limits->getMinimumWidth()) || below(nativeHeight, limits->getMinimumHeight()))
    {
        x11->xResizeWindow(display, handle, width, height);
        // Xlib buffers requests, so without the flush the resize could wait for later traffic.
        x11->xFlush(display);
    }
#else
    juce::ignoreUnused(peer, limits);
#endif
}
} // namespace karun
