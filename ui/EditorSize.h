#pragma once

#include <algorithm>

namespace karun
{
// The editor's width in logical pixels; its height follows from the panel's fixed 1344 x 714 aspect.
// At the smallest width the panel's smallest lettering (10 design units) is drawn 8.6 pixels high, its
// capitals over 5: below that the captions baked into the artwork stop being legible.
inline constexpr int kDesignEditorWidth = 1344;
inline constexpr int kDesignEditorHeight = 714;
inline constexpr int kMinEditorWidth = 1152; // 6/7 of the design size, 1152 x 612
inline constexpr int kMaxEditorWidth = 2688; // the artwork's own resolution, 2688 x 1428

inline int clampEditorWidth(int width)
{
    return std::clamp(width, kMinEditorWidth, kMaxEditorWidth);
}

// Rounded to the nearest pixel, as the window's aspect-ratio constraint rounds it.
inline int editorHeightForWidth(int width)
{
    return (width * kDesignEditorHeight * 2 + kDesignEditorWidth) / (kDesignEditorWidth * 2);
}
} // namespace karun
