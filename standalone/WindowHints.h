#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace karun
{
// Writes the window's position, size and `limits` into its WM_NORMAL_HINTS, where the window manager
// looks for them. JUCE writes them there too, then replaces the property with one that holds only the
// position and size in the same move or resize; the standalone window calls this after each. Does
// nothing without limits, a peer or an X display, and nothing on other systems.
void writeWindowSizeHints(juce::ComponentPeer* peer, const juce::ComponentBoundsConstrainer* limits);

// Gives the native window its peer's size when it is below `limits`. A size that JUCE corrects while it
// handles the window system's own resize is kept in the peer but never sent on, so the native window
// would stay at the smaller size. Does nothing without limits, a peer or an X display.
void restoreNativeMinimumSize(juce::ComponentPeer* peer, const juce::ComponentBoundsConstrainer* limits);
} // namespace karun
