/*
 * Draws and drives the panel's controls: rotary knobs, two-state switches, LEDs, click areas,
 * glowing labels, a value read-out and a small text entry. A knob's drag, key and reset edits are
 * snapped to a legal value, dropped if nothing would change, and otherwise sent synchronously
 * inside a drag notification, so a listener sees a complete gesture. Knobs and switches pick an
 * artwork frame from their current value when they paint, and both use a FocusMark to decide
 * whether the keyboard ring is drawn. The read-out and the entry share one card painter. The entry
 * runs from open() through a commit callback to either refuse(), which keeps it up, or close().
 */
#include "ui/Widgets.h"

#include "ui/KarunLookAndFeel.h"

#include <cmath>
#include <utility>
#include <vector>

namespace karun::ui
{

namespace
{
constexpr float kHalfSweepRadians = 2.36f; // pointer travel either side of straight up
constexpr float kHitRadiusFactor = 1.15f;
constexpr double kImageKnobDragPixels = 260.0; // drag distance for the full range
constexpr double kPlainKnobDragPixels = 190.0;
// currentFrame recognises the selector by this frame count alone, so a strip for any other knob
// must not have exactly four frames.
constexpr int kSelectorFrames = 4; // the mode selector's value is its frame

constexpr float kPointerReachFactor = 0.72f; // of the radius
constexpr float kPointerInner = 0.15f;       // of the reach
constexpr float kPointerOuter = 0.97f;
constexpr float kPointerWidthFactor = 0.08f; // of the radius
constexpr float kPointerMinWidth = 1.1f;
constexpr float kPointerMaxWidth = 2.5f;
constexpr float kShadowDx = 0.5f;
constexpr float kShadowDy = 0.7f;
constexpr float kShadowExtraWidth = 0.6f;
const juce::Colour pointerShadow { 0x73000000 };
const juce::Colour pointerColour { 0xffece7dc };

constexpr float kLedThreshold = 0.015f;

constexpr float kHotSpotCorner = 3.0f;
const juce::Colour hotSpotPressed { 0x40000000 };
const juce::Colour hotSpotHover { 0x0affffff };
constexpr float kHotSpotLitAlpha = 0.3f; // the lit face lets its printed letter show through
constexpr float kHotSpotLitInset = 1.5f;
constexpr float kHotSpotLitRim = 1.0f;
const juce::Colour hotSpotDimmed { 0xa0080a0e }; // the dark face shows through, the arrow fades

constexpr float kGlowDimBrightness = 0.55f;
constexpr float kGlowFontRatio = 0.95f; // of the component height
constexpr float kGlowHotAlpha = 0.18f;
constexpr float kGlowDimAlpha = 0.06f;
constexpr float kGlowFaceWhiteMix = 0.2f;

constexpr float kPopupCorner = 4.0f;
constexpr float kPopupShadowDrop = 2.0f;
constexpr float kPopupNameShare = 0.45f; // of the inner height
constexpr float kPopupNameFont = 12.5f;
constexpr float kPopupValueFont = 16.0f;
const juce::Colour popupShadow { 0x99000000 };
const juce::Colour popupBody { 0xf00a1018 };
const juce::Colour popupNameColour { 0xffb2aea3 };
// A byte, not a float, so that withAlpha takes its 0..255 overload: 0xb2 is 178, about 70 %
// opaque. As a float the same number would lie far outside the 0..1 that overload expects.
constexpr juce::uint8 kPopupBorderAlpha = 0xb2;
constexpr float kPopupReadoutHeight = 34.0f; // the inner height of the two-line read-out
constexpr float kPopupHintFont = 11.0f;
constexpr float kPopupHintMargin = 6.0f;
constexpr int kPopupHintLines = 4;
constexpr float kPopupRuleAlpha = 0.35f;
constexpr int kEntryNameHeight = 16;
constexpr int kEntryFieldHeight = 22;
constexpr int kEntryMargin = 6;
constexpr float kEntryMessageFont = 10.5f;
const juce::Colour entryRefusedColour { 0xffff8a6a };

// Focus ring: a faint halo under a bright thin line, like the display traces.
constexpr float kFocusHaloWidth = 3.2f;
constexpr float kFocusLineWidth = 1.1f;
constexpr float kFocusHaloAlpha = 0.28f;
constexpr float kFocusLineAlpha = 0.9f;
constexpr float kKnobFocusRadius = 1.2f; // of the knob radius, kept inside the bounds
// Half of kFocusHaloWidth, because a stroke reaches half its width beyond its path. Widen the halo
// and this has to grow with it, or the ring is cut off at the component's edge.
constexpr float kFocusInset = 1.6f;      // keeps the halo inside the component
constexpr float kSwitchFocusCorner = 4.0f;

bool isZero(float x)
{
    return juce::exactlyEqual(x, 0.0f);
}

// Turns an opacity into the byte withAlpha also accepts, clamping before the cast so that
// out-of-range input cannot wrap: 0.18 gives 45.9 and so 46, 0.06 gives 15, and 1.2 gives 255.
juce::uint8 alphaByte(float a)
{
    if (a <= 0.0f)
        return 0;
    if (a >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(juce::roundToInt(a * 255.0f));
}
} // namespace

// Focus that came from a mouse click stays unmarked; focus from Tab or from code shows the ring at
// once.
void FocusMark::gained(juce::Component& owner, juce::Component::FocusChangeType cause)
{
    shown = cause != juce::Component::focusChangedByMouseClick;
    owner.repaint();
}

void FocusMark::lost(juce::Component& owner)
{
    shown = false;
    owner.repaint();
}

// Brings the ring up once a control focused by a click is worked from the keyboard. Later key
// presses return early and cost no repaint.
void FocusMark::keyUsed(juce::Component& owner)
{
    if (shown)
        return;
    shown = true;
    owner.repaint();
}

// The halo goes first so that the thin line lies on top of it. `weight` scales both widths and the
// halo's opacity, which is capped at 1 because a weight above about 3.6 would push 0.28 * weight
// past it.
void drawFocusRing(juce::Graphics& g, const juce::Path& ring, float weight)
{
    g.setColour(traceColour.withAlpha(juce::jmin(1.0f, kFocusHaloAlpha * weight)));
    g.strokePath(ring, juce::PathStrokeType(kFocusHaloWidth * weight));
    g.setColour(accentColour.interpolatedWith(coreColour, 0.5f).withAlpha(kFocusLineAlpha));
    g.strokePath(ring, juce::PathStrokeType(kFocusLineWidth * weight));
}

Knob::Knob(float radiusUnits, const juce::String& artworkName)
    : juce::Slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox), radius(radiusUnits)
{
    strip.load(artworkName);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    setRotaryParameters(juce::MathConstants<float>::pi - kHalfSweepRadians,
                        juce::MathConstants<float>::pi + kHalfSweepRadians, true);
    // The travel depends on whether a name was given, while paint goes by whether the image is
    // valid.
    setMouseDragSensitivity(juce::roundToInt(artworkName.isNotEmpty() ? kImageKnobDragPixels : kPlainKnobDragPixels));
    setScrollWheelEnabled(true);
    setVelocityBasedMode(false);
    setPopupDisplayEnabled(false, false, nullptr);
    setWantsKeyboardFocus(true);
}

// Only a disc of 1.15 times the radius reacts, so the corners of the square bounds let the mouse
// through to whatever lies beneath. With a radius of 20 the limit is 23 units from the centre.
bool Knob::hitTest(int x, int y)
{
    const float dx = static_cast<float>(x) - static_cast<float>(getWidth()) * 0.5f;
    const float dy = static_cast<float>(y) - static_cast<float>(getHeight()) * 0.5f;
    return std::hypot(dx, dy) <= kHitRadiusFactor * radius;
}

// Maps the value to a strip frame by its proportion of the range, so a skewed range turns evenly:
// with 101 frames, proportion 0.25 shows frame 25. The selector skips this and uses its rounded
// value as the index, so its range has to stay within 0..3.
int Knob::currentFrame()
{
    if (strip.frameCount == kSelectorFrames)
        return static_cast<int>(std::lround(getValue()));
    const auto p = static_cast<float>(valueToProportionOfLength(getValue()));
    return static_cast<int>(std::lroundf(static_cast<float>(strip.frameCount - 1) * p));
}

void Knob::paint(juce::Graphics& g)
{
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;
    if (strip.image.isValid())
    {
        strip.drawFrame(g, currentFrame(), getLocalBounds().toFloat(), 1.0f);
    }
    else
    {
        const auto p = static_cast<float>(valueToProportionOfLength(getValue()));
        // Proportion 0 gives -2.36 rad, 0.5 gives 0 (straight up) and 1 gives +2.36, measured
        // clockwise.
        const float a = p * 2.0f * kHalfSweepRadians - kHalfSweepRadians;
        const float reach = radius * kPointerReachFactor;
        const float s = std::sin(a);
        const float c = std::cos(a);
        // With the angle counted from the top, sine moves x and cosine moves y; the cosine is
        // subtracted because y grows downwards. A radius of 20 has a reach of 14.4, so the line
        // runs from about 2.2 to 14.0 units out.
        const juce::Line<float> pointer(cx + s * reach * kPointerInner, cy - c * reach * kPointerInner,
                                        cx + s * reach * kPointerOuter, cy - c * reach * kPointerOuter);
        // Small and large knobs hit the limits: below a radius of 13.75 the width stays at 1.1,
        // above 31.25 at 2.5.
        const float width = juce::jlimit(kPointerMinWidth, kPointerMaxWidth, radius * kPointerWidthFactor);

        g.setColour(pointerShadow);
        const juce::Point<float> shadowOffset(kShadowDx, kShadowDy);
        g.drawLine({ pointer.getStart() + shadowOffset, pointer.getEnd() + shadowOffset }, width + kShadowExtraWidth);
        g.setColour(pointerColour);
        g.drawLine(pointer, width);
    }

    if (focusMark.isShown())
    {
        // The second term keeps the ring inside the bounds when the component is hardly larger
        // than the knob.
        const float r = juce::jmin(radius * kKnobFocusRadius, juce::jmin(cx, cy) - kFocusInset);
        juce::Path ring;
        ring.addEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r);
        drawFocusRing(g, ring);
    }
}

// Decides what the press means; only a plain one arms a drag. Any earlier drag and its gesture are
// ended first, even when the knob is disabled, so no host gesture can stay open across presses.
void Knob::mouseDown(const juce::MouseEvent& e)
{
    dragging = false;
    gesture.reset();
    if (!isEnabled())
        return;
    // Tested before Ctrl because on macOS a Ctrl-click counts as a popup click: there it opens the
    // menu, elsewhere it resets the knob.
    if (e.mods.isPopupMenu())
    {
        if (onContextMenu)
            onContextMenu();
        return;
    }
    if (e.mods.isCtrlDown() || e.mods.isAltDown())
    {
        resetToDefault();
        return;
    }
    dragging = true;
    // The drag keeps its own unsnapped position from here on, and mouseDrag never reads it back
    // from the slider.
    dragProportion = valueToProportionOfLength(getValue());
    lastDragPosition = e.position;
}

void Knob::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // Relative to the last event rather than the press, so pressing or releasing Shift mid-drag
    // changes the speed from there on without a jump.
    const auto moved = e.position - lastDragPosition;
    lastDragPosition = e.position;
    // Right and up both raise the value, since y grows downwards: 10 right and 5 up make 15, while
    // 10 right and 10 down cancel out.
    const double pixels = moved.x - moved.y;
    const double speed = e.mods.isShiftDown() ? kFineFactor : 1.0;
    // On an artwork knob 26 pixels move the position by 26 / 260 = 0.1. Clamping the stored
    // position means a drag past the end reverses as soon as the mouse turns back, with no
    // overshoot to undo.
    dragProportion = juce::jlimit(0.0, 1.0, dragProportion + pixels * speed / getMouseDragSensitivity());

    const double target = snapValue(proportionOfLengthToValue(dragProportion), juce::Slider::absoluteDrag);
    // Small moves add up in dragProportion even while the snapped value stands still. With values
    // one unit apart, a position standing for 3.3 still reads 3, and the movement is kept until it
    // rounds to 4.
    const double legal = getNormalisableRange().snapToLegalValue(target);
    if (juce::exactlyEqual(legal, getValue()))
        return;
    // Opened at the first real change and held until the release, so a press that changes nothing
    // sends no gesture, and a whole drag is one gesture however many values it passes.
    if (gesture == nullptr)
        gesture = std::make_unique<juce::Slider::ScopedDragNotification>(*this);
    setValue(legal, juce::sendNotificationSync);
}

void Knob::mouseUp(const juce::MouseEvent&)
{
    dragging = false;
    gesture.reset();
}

void Knob::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    // Ends any drag first, so the reset is a gesture of its own rather than one nested in the
    // drag's.
    dragging = false;
    gesture.reset();
    resetToDefault();
}

// Does nothing unless a double-click return value was set up on the slider, which is where the
// default comes from. Alt- or Ctrl-click and double-click all end here.
void Knob::resetToDefault()
{
    if (!isEnabled() || !isDoubleClickReturnEnabled())
        return;
    setValueAsGesture(getDoubleClickReturnValue());
}

// The single edit behind keys and resets. The value is limited to the range and snapped before the
// comparison, so a key press at the end of the range, or a reset of a knob already at its default,
// sends neither gesture nor change.
void Knob::setValueAsGesture(double newValue)
{
    const double legal = getNormalisableRange().snapToLegalValue(juce::jlimit(getMinimum(), getMaximum(), newValue));
    if (juce::exactlyEqual(legal, getValue()))
        return;
    // Starts the drag notification here and ends it in its destructor, so it has to be a named
    // local that outlives setValue.
    const juce::Slider::ScopedDragNotification edit(*this);
    setValue(legal, juce::sendNotificationSync);
}

// Moves by whole intervals where the slider has one, and `fine` then has no effect: at 3 with an
// interval of 0.5, two steps give 4. A continuous slider moves by 1 / kKeySteps of its length,
// which follows the skew, and `fine` scales that by kFineFactor.
void Knob::step(int steps, bool fine)
{
    const double interval = getInterval();
    if (interval > 0.0)
    {
        setValueAsGesture(getValue() + steps * interval);
        return;
    }
    const double size = (fine ? kFineFactor : 1.0) / kKeySteps;
    const double p = juce::jlimit(0.0, 1.0, valueToProportionOfLength(getValue()) + steps * size);
    setValueAsGesture(proportionOfLengthToValue(p));
}

void Knob::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!e.mods.isShiftDown())
    {
        juce::Slider::mouseWheelMove(e, wheel);
        return;
    }
    // The details arrive as a const reference, so the slowed movement goes into a copy, and the
    // slider's own wheel handling does the rest.
    auto fine = wheel;
    fine.deltaX *= static_cast<float>(kFineFactor);
    fine.deltaY *= static_cast<float>(kFineFactor);
    juce::Slider::mouseWheelMove(e, fine);
}

// Returning false passes the key on, so shortcuts with Ctrl, Alt or Cmd still reach the parents.
// An arrow key is consumed even at the end of the range, where the value cannot move.
bool Knob::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    int direction = 0;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        direction = 1;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        direction = -1;
    if (direction == 0)
        return false;
    focusMark.keyUsed(*this);
    step(direction, mods.isShiftDown());
    return true;
}

void Knob::focusGained(FocusChangeType cause)
{
    focusMark.gained(*this, cause);
}

void Knob::focusLost(FocusChangeType)
{
    focusMark.lost(*this);
}

StateButton::StateButton(const juce::String& artworkName, bool isInverted)
    : juce::Button(artworkName), inverted(isInverted)
{
    strip.load(artworkName);
    setClickingTogglesState(true);
    setWantsKeyboardFocus(true);
}

// Frame 1 normally means on; for inverted artwork the two swap, so on shows frame 0. Only the
// picture is inverted, never the toggle state itself.
int StateButton::currentFrame() const
{
    return getToggleState() != inverted ? 1 : 0;
}

void StateButton::paintButton(juce::Graphics& g, bool, bool)
{
    strip.drawFrame(g, currentFrame(), getLocalBounds().toFloat(), 1.0f);
    if (focusMark.isShown())
    {
        juce::Path ring;
        ring.addRoundedRectangle(getLocalBounds().toFloat().reduced(kFocusInset), kSwitchFocusCorner);
        drawFocusRing(g, ring);
    }
}

void StateButton::mouseDown(const juce::MouseEvent& e)
{
    // Remembered for mouseUp: a right press never reaches juce::Button, so its release must not
    // either, or the button would see a release without a press.
    rightClick = e.mods.isPopupMenu();
    if (!rightClick)
    {
        juce::Button::mouseDown(e);
        return;
    }
    if (isEnabled() && onContextMenu)
        onContextMenu();
}

void StateButton::mouseUp(const juce::MouseEvent& e)
{
    // Reads and clears the flag in one go, so the next left click is handled normally.
    if (std::exchange(rightClick, false))
        return;
    juce::Button::mouseUp(e);
}

// Return and Space flip the switch, up and right turn it on, down and left turn it off. Asking for
// the state it already has consumes the key without a notification, so holding an arrow does not
// send repeated edits.
bool StateButton::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled() || key.getModifiers().isCtrlDown() || key.getModifiers().isAltDown())
        return false;
    const int code = key.getKeyCode();
    bool target = getToggleState();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        target = !target;
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target = true;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target = false;
    else
        return false;
    focusMark.keyUsed(*this);
    if (target != getToggleState())
        toggle();
    return true;
}

void StateButton::toggle()
{
    // Synchronously, unlike triggerClick, so the edit is complete when this returns.
    setToggleState(!getToggleState(), juce::sendNotificationSync);
}

namespace
{
// Presents the switch to screen readers as a checkable toggle. Both actions go through
// StateButton::toggle, so an assistive edit notifies exactly as a key press does. The references
// to the button hold because the component owns its handler.
class StateButtonAccessibility final : public juce::AccessibilityHandler
{
public:
    explicit StateButtonAccessibility(StateButton& b)
        : juce::AccessibilityHandler(b, juce::AccessibilityRole::toggleButton,
                                     juce::AccessibilityActions()
                                         .addAction(juce::AccessibilityActionType::press, [&b] { b.toggle(); })
                                         .addAction(juce::AccessibilityActionType::toggle, [&b] { b.toggle(); }),
                                     Interfaces { std::make_unique<State>(b) }),
          button(b)
    {
    }

    // Reports the toggle state rather than the frame shown, so inverted artwork still reads
    // correctly.
    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return button.getToggleState() ? state.withChecked() : state;
    }

private:
    // Gives the state as text, "On" or "Off". It is read-only, so changes come through the actions
    // above and setValueAsString ignores its input.
    class State final : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit State(StateButton& b) : button(b) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return button.getToggleState() ? "On" : "Off"; }
        void setValueAsString(const juce::String&) override {}

    private:
        StateButton& button;
    };

    StateButton& button;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> StateButton::createAccessibilityHandler()
{
    return std::make_unique<StateButtonAccessibility>(*this);
}

void StateButton::focusGained(FocusChangeType cause)
{
    focusMark.gained(*this, cause);
}

void StateButton::focusLost(FocusChangeType)
{
    focusMark.lost(*this);
}

ImageLed::ImageLed(const juce::String& name)
{
    strip.load("led_" + name);
    setInterceptsMouseClicks(false, false);
}

void ImageLed::setLevel(float newLevel)
{
    const float x = juce::jlimit(0.0f, 1.0f, newLevel);
    // Skips repaints too small to see, but never a change to or from exactly 0, because paint
    // draws nothing there. From 0.50 to 0.51 is skipped; from 0.01 to 0 is not. A skipped level is
    // not stored, so a slow fade still repaints once it has drifted more than 0.015 from the level
    // last drawn.
    if (std::abs(x - level) <= kLedThreshold && isZero(x) == isZero(level))
        return;
    level = x;
    repaint();
}

void ImageLed::paint(juce::Graphics& g)
{
    if (level > 0.0f)
        scaled.draw(g, strip, 0, getLocalBounds(), level);
}

Overlay::Overlay(const juce::String& artworkName)
{
    strip.load(artworkName);
    setInterceptsMouseClicks(false, false);
}

void Overlay::paint(juce::Graphics& g)
{
    scaled.draw(g, strip, 0, getLocalBounds(), 1.0f);
}

HotSpot::HotSpot()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void HotSpot::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
    if (onHover)
        onHover(true);
}

void HotSpot::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
    if (onHover)
        onHover(false);
}

// A dimmed spot loses its hand cursor and its click callback, but still reports hovering through
// onHover.
void HotSpot::setDimmed(bool shouldBeDimmed)
{
    if (dimmed == shouldBeDimmed)
        return;
    dimmed = shouldBeDimmed;
    setMouseCursor(dimmed ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void HotSpot::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void HotSpot::mouseUp(const juce::MouseEvent& e)
{
    pressed = false;
    repaint();
    // Stored before onClick runs, so the callback can read where the click landed. Releasing
    // outside the bounds cancels the click but still updates the position.
    lastClick = e.getEventRelativeTo(this).getPosition();
    if (onClick && !dimmed && getLocalBounds().contains(lastClick))
        onClick();
}

// Reduces a wheel movement to one step per event whatever its size: a negative deltaY gives +1, a
// positive one -1. Purely horizontal movement is ignored.
void HotSpot::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (!onWheel || isZero(wheel.deltaY))
        return;
    onWheel(wheel.deltaY < 0.0f ? 1 : -1);
}

void HotSpot::setLit(bool shouldBeLit)
{
    if (lit == shouldBeLit)
        return;
    lit = shouldBeLit;
    repaint();
}

// Layers from the bottom up: the lit face, then either the dimming veil or the press and hover
// shade. The veil returns early, so a dimmed spot shows no reaction to the mouse, and pressed wins
// over hover.
void HotSpot::paint(juce::Graphics& g)
{
    if (lit)
    {
        const auto face = getLocalBounds().toFloat().reduced(kHotSpotLitInset);
        g.setColour(accentColour.withAlpha(kHotSpotLitAlpha));
        g.fillRoundedRectangle(face, kHotSpotCorner);
        g.setColour(accentColour);
        g.drawRoundedRectangle(face, kHotSpotCorner, kHotSpotLitRim);
    }
    if (dimmed)
    {
        g.setColour(hotSpotDimmed);
        g.fillRoundedRectangle(getLocalBounds().toFloat(), kHotSpotCorner);
        return;
    }
    if (!pressed && !hover)
        return;
    g.setColour(pressed ? hotSpotPressed : hotSpotHover);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), kHotSpotCorner);
}

GlowText::GlowText()
{
    setInterceptsMouseClicks(false, false);
}

// Imitates a glow without a blur: two faint copies one pixel to the left and right, then the sharp
// text on top. `hot` raises the brightness and the halo's opacity together.
void GlowText::paint(juce::Graphics& g)
{
    const auto base = hot ? accentColour : accentColour.withMultipliedBrightness(kGlowDimBrightness);
    const auto bounds = getLocalBounds().toFloat();
    g.setFont(mediumFont(bounds.getHeight() * kGlowFontRatio));

    g.setColour(base.withAlpha(alphaByte(hot ? kGlowHotAlpha : kGlowDimAlpha)));
    g.drawText(text, bounds.translated(-1.0f, 0.0f), juce::Justification::centredLeft, false);
    g.drawText(text, bounds.translated(1.0f, 0.0f), juce::Justification::centredLeft, false);

    g.setColour(hot ? accentColour.interpolatedWith(juce::Colours::white, kGlowFaceWhiteMix) : base);
    g.drawText(text, bounds, juce::Justification::centredLeft, false);
}

ValuePopup::ValuePopup()
{
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
    setVisible(false);
}

namespace
{
// The read-out's card: a drop shadow, the body and an accent rim, inside `c` with a pixel to spare.
void paintPopupCard(juce::Graphics& g, const juce::Component& c)
{
    // Clamped because a component narrower than 2 pixels would otherwise give a negative size.
    const float w = static_cast<float>(juce::jmax(c.getWidth() - 2, 0));
    const float h = static_cast<float>(juce::jmax(c.getHeight() - 2, 0));
    g.setColour(popupShadow);
    g.fillRoundedRectangle(1.0f, 1.0f + kPopupShadowDrop, w, h, kPopupCorner);
    g.setColour(popupBody);
    g.fillRoundedRectangle(1.0f, 1.0f, w, h, kPopupCorner);
    g.setColour(accentColour.withAlpha(kPopupBorderAlpha));
    g.drawRoundedRectangle(1.0f, 1.0f, w, h, kPopupCorner, 1.0f);
}
} // namespace

void ValuePopup::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(juce::jmax(getWidth() - 2, 0));
    const float h = static_cast<float>(juce::jmax(getHeight() - 2, 0));
    paintPopupCard(g, *this);

    // With a hint the name and value keep the read-out's own lines at the top and the hint fills the rest.
    const float readoutHeight = hintText.isEmpty() ? h : juce::jmin(h, kPopupReadoutHeight);
    // A name alone (a button's hint) takes the whole card.
    const float nameHeight =
        valueText.isEmpty() ? readoutHeight : juce::jmin(readoutHeight, readoutHeight * kPopupNameShare);
    g.setFont(mediumFont(kPopupNameFont));
    g.setColour(popupNameColour);
    g.drawText(nameText, juce::Rectangle<float>(1.0f, valueText.isEmpty() ? 1.0f : 3.0f, w, nameHeight),
               juce::Justification::centred, false);

    g.setFont(boldFont(kPopupValueFont));
    g.setColour(accentColour);
    g.drawText(valueText, juce::Rectangle<float>(1.0f, 1.0f + nameHeight, w, readoutHeight - nameHeight),
               juce::Justification::centred, false);

    if (hintText.isEmpty())
        return;
    const auto hintArea = juce::Rectangle<float>(1.0f, 1.0f + readoutHeight, w, h - readoutHeight)
                              .reduced(kPopupHintMargin, 0.0f)
                              .withTrimmedBottom(kPopupHintMargin * 0.5f);
    g.setColour(accentColour.withAlpha(kPopupRuleAlpha));
    g.drawHorizontalLine(juce::roundToInt(hintArea.getY()), hintArea.getX(), hintArea.getRight());
    const auto font = mediumFont(kPopupHintFont);
    g.setFont(font);
    g.setColour(popupNameColour);
    const auto lines = hintLayout();
    const float lineHeight = font.getHeight();
    // Centres the block of all lines in the area, then cuts it down to the first line's height;
    // the loop below moves that box down line by line.
    auto line = hintArea.withSizeKeepingCentre(hintArea.getWidth(), lineHeight * static_cast<float>(lines.size()))
                    .withHeight(lineHeight);
    for (const auto& text : lines)
    {
        g.drawText(text, line, juce::Justification::centred, true);
        line.translate(0.0f, lineHeight);
    }
}

// Wraps the hint to the width paint leaves it, so the margin here has to match the one in paint's
// hintArea. Lines beyond the fourth are dropped from the end without an ellipsis.
juce::StringArray ValuePopup::hintLayout() const
{
    const float w = static_cast<float>(juce::jmax(getWidth() - 2, 0));
    auto lines = hintLines(hintText, mediumFont(kPopupHintFont), w - 2.0f * kPopupHintMargin);
    while (lines.size() > kPopupHintLines)
        lines.remove(lines.size() - 1);
    return lines;
}

// Fills each line with as many words as fit, keeping the text's own line breaks. Words are never
// split, so one wider than `width` gets a line to itself and overruns it. Blank lines and repeated
// spaces disappear, and empty text gives no lines.
juce::StringArray hintLines(const juce::String& text, const juce::Font& font, float width)
{
    const auto widthOf = [&font](const juce::String& t) { return juce::GlyphArrangement::getStringWidth(font, t); };
    juce::StringArray out;
    for (const auto& paragraph : juce::StringArray::fromLines(text))
    {
        const auto words = juce::StringArray::fromTokens(paragraph, " ", "");
        std::vector<juce::StringArray> lines;
        for (const auto& word : words)
        {
            if (word.isEmpty())
                continue;
            if (!lines.empty())
            {
                // Measured on a copy, so a word that does not fit leaves the current line as it
                // was.
                auto candidate = lines.back();
                candidate.add(word);
                if (widthOf(candidate.joinIntoString(" ")) <= width)
                {
                    lines.back() = candidate;
                    continue;
                }
            }
            lines.push_back(juce::StringArray(word));
        }
        // A lone last word takes the last word of the line before, when both still fit.
        if (lines.size() >= 2 && lines.back().size() == 1 && lines[lines.size() - 2].size() >= 2)
        {
            auto& before = lines[lines.size() - 2];
            juce::StringArray last(before[before.size() - 1]);
            last.add(lines.back()[0]);
            if (widthOf(last.joinIntoString(" ")) <= width)
            {
                before.remove(before.size() - 1);
                lines.back() = last;
            }
        }
        for (const auto& l : lines)
            out.add(l.joinIntoString(" "));
    }
    return out;
}

ValueEntry::ValueEntry()
{
    setAlwaysOnTop(true);
    setVisible(false);
    field.setJustification(juce::Justification::centred);
    field.setFont(boldFont(kPopupValueFont));
    field.setSelectAllWhenFocused(true);
    field.setEscapeAndReturnKeysConsumed(true);
    field.setTitle("Value");
    field.addListener(this);
    addAndMakeVisible(field);
}

ValueEntry::~ValueEntry()
{
    // The desktop keeps a plain pointer to its focus listeners, so an entry destroyed while still
    // claiming has to be taken off that list.
    stopClaiming();
    field.removeListener(this);
}

// Resets the text and any earlier refusal before showing the entry. It has to be visible before
// claimFocus, since JUCE gives the keyboard only to a component that is showing.
void ValueEntry::open(const juce::String& name, const juce::String& text)
{
    nameText = name;
    message.clear();
    setTitle(name);
    field.setText(text, juce::dontSendNotification);
    setVisible(true);
    toFront(false);
    repaint();
    // A menu's item runs before the menu has closed: its window may still hold the keyboard, and once
    // it has gone the window system or the menu may give the focus back to the control it came from.
    claimUntilMs = juce::Time::getMillisecondCounterHiRes() + kFocusClaimMs;
    // Two ways to claim the focus until the deadline: the listener reacts when it moves to another
    // component, and the timer retries where no such change is reported.
    juce::Desktop::getInstance().addFocusChangeListener(this);
    startTimer(kFocusRetryMs);
    claimFocus();
}

void ValueEntry::claimFocus()
{
    // Acts only when the focus is elsewhere. Selecting the text again on every timer tick would
    // make the user's next key replace what was already typed.
    if (!field.hasKeyboardFocus(false))
    {
        field.grabKeyboardFocus();
        field.selectAll();
    }
}

void ValueEntry::stopClaiming()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void ValueEntry::globalFocusChanged(juce::Component* focused)
{
    // The claim ends itself here or in timerCallback, whichever first runs after the deadline or
    // after the entry was hidden.
    if (!isVisible() || juce::Time::getMillisecondCounterHiRes() > claimUntilMs)
    {
        stopClaiming();
        return;
    }
    // A press elsewhere is the user's choice; anything else in this window is handed the focus for us.
    if (focused == nullptr || focused == &field || focused->getTopLevelComponent() != getTopLevelComponent() ||
        juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    claimFocus();
}

void ValueEntry::timerCallback()
{
    if (!isVisible() || juce::Time::getMillisecondCounterHiRes() > claimUntilMs)
    {
        stopClaiming();
        return;
    }
    if (!juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        claimFocus();
}

// The visibility test makes a second call do nothing, so onClose runs once per opening even when
// hiding the field brings a further focus-lost call. Claiming stops before hiding, so the focus is
// free to move on.
void ValueEntry::close()
{
    if (!isVisible())
        return;
    stopClaiming();
    setVisible(false);
    message.clear();
    if (onClose)
        onClose();
}

// Leaves the entry open with the reason in place of the key hint, and selects the text so that
// typing replaces it.
void ValueEntry::refuse(const juce::String& why)
{
    message = why;
    repaint();
    field.grabKeyboardFocus();
    field.selectAll();
}

// At a width of 100 the field lies at x 6, y 16 and is 88 by 22. Its bottom edge at 38 is the
// messageTop that paint works out from the same constants, so the two have to change together.
void ValueEntry::resized()
{
    field.setBounds(
        getLocalBounds().reduced(kEntryMargin, 0).withTrimmedTop(kEntryNameHeight).withHeight(kEntryFieldHeight));
}

void ValueEntry::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(juce::jmax(getWidth() - 2, 0));
    const float h = static_cast<float>(juce::jmax(getHeight() - 2, 0));
    paintPopupCard(g, *this);

    g.setFont(mediumFont(kPopupNameFont));
    g.setColour(popupNameColour);
    g.drawText(nameText, juce::Rectangle<float>(1.0f, 2.0f, w, static_cast<float>(kEntryNameHeight) - 2.0f),
               juce::Justification::centred, false);

    const float messageTop = static_cast<float>(kEntryNameHeight + kEntryFieldHeight);
    g.setFont(mediumFont(kEntryMessageFont));
    g.setColour(message.isEmpty() ? popupNameColour : entryRefusedColour);
    // Up to two lines at full width: the minimum horizontal scale of 1 keeps long messages from
    // being squeezed.
    g.drawFittedText(message.isEmpty() ? juce::String("RETURN SETS, ESC CANCELS") : message,
                     juce::Rectangle<float>(4.0f, messageTop, w - 6.0f, h - messageTop).toNearestInt(),
                     juce::Justification::centred, 2, 1.0f);
}

// Return only hands over the text. The entry stays up until close() is called, which leaves room
// for refuse() when the text is no good.
void ValueEntry::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (onCommit)
        onCommit(field.getText());
}

void ValueEntry::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    close();
}

void ValueEntry::textEditorFocusLost(juce::TextEditor&)
{
    close();
}

} // namespace karun::ui
