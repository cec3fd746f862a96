/*
 * Lets the user search, star and listen to presets in a modal panel, then keep one or go back to
 * the sound from before. The constructor records the caption and every parameter value;
 * auditioning applies presets directly and sets a flag, and both keep() and cancel() first restore
 * that record through putBack(). The search text and category row feed refilter(), which fills
 * `matches` with program indices, so a list row has to be translated through `matches` before it
 * means a preset. Both ways out end in finish(), which runs once.
 */
#include "ui/BrowserPanel.h"

#include "model/ParamTable.h"
#include "presets/EditHistory.h"
#include "ui/ConfirmPrompt.h"
#include "ui/KarunLookAndFeel.h"

#include <algorithm>

namespace karun::ui
{

namespace
{
constexpr int kBoxWidth = 820;
constexpr int kBoxHeight = 580; // the 16 categories without a scroll bar
using namespace promptLook;

constexpr int kGap = 10;
constexpr int kSearchHeight = 30;
constexpr int kCategoryWidth = 190;
constexpr int kRowHeight = 26;
constexpr int kHintHeight = 18;
constexpr float kRowFont = 16.0f;
constexpr float kHintFont = 13.0f;
constexpr int kBankColumn = 78;   // "FACTORY"
constexpr int kNumberColumn = 40; // "013"
constexpr int kCategoryColumn = 150;

const juce::Colour dimText { 0xff8d8a82 };
const juce::Colour rowSelected = accentColour.withAlpha(0.28f);
const juce::Colour rowCurrent = accentColour.withAlpha(0.10f);

const char* const kAllRow = "ALL";
const char* const kUserRow = "USER";
const char* const kFavouritesRow = "FAVOURITES";

juce::String threeDigits(int number)
{
    // Pads but never shortens: 7 becomes 007, while 1000 would stay as it is.
    return juce::String(number).paddedLeft('0', 3);
}

juce::Path starPath(juce::Rectangle<float> area)
{
    juce::Path star;
    const auto centre = area.getCentre();
    const float outer = std::min(area.getWidth(), area.getHeight()) * 0.5f;
    star.addStar(centre, 5, outer * 0.45f, outer, 0.0f);
    return star;
}

// The star key: Ctrl+D (Cmd+D on macOS), as browsers bookmark a page.
bool isStarKey(const juce::KeyPress& key)
{
    return key.getModifiers().isCommandDown() && (key.getKeyCode() == 'D' || key.getKeyCode() == 'd');
}
} // namespace

class BrowserPanel::Matches : public juce::ListBoxModel
{
public:
    explicit Matches(BrowserPanel& b) : browser(b) {}

    int getNumRows() override { return static_cast<int>(browser.matches.size()); }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // The row indexes a vector that refilter() can shrink, so a row number past its end must
        // be refused.
        if (row < 0 || row >= getNumRows())
            return;
        const int index = browser.matches[static_cast<std::size_t>(row)];
        if (selected)
            g.fillAll(rowSelected);
        else if (index == browser.captionBefore.current)
            g.fillAll(rowCurrent);

        // With 26 high rows the star cell spans x = 4 to 30, the star is drawn 18 wide inside it,
        // and the text begins at 36.
        const auto star = starPath(starArea(height).toFloat().reduced(4.0f));
        g.setColour(accentColour);
        if (browser.stars.isStarred(index))
            g.fillPath(star);
        else
            g.strokePath(star, juce::PathStrokeType(1.2f));

        const bool user = index >= kNumFactoryPresets;
        const auto& entry = browser.presets.get(index);
        auto text = juce::Rectangle<int>(0, 0, width, height).withTrimmedLeft(starArea(height).getRight() + 6);
        g.setFont(mediumFont(kRowFont));
        g.setColour(dimText);
        g.drawText(user ? "USER" : "FACTORY", text.removeFromLeft(kBankColumn), juce::Justification::centredLeft);
        // User slots are numbered from 001 again: index 12 shows as 013, and index
        // kNumFactoryPresets shows as 001 of the user bank.
        g.drawText(threeDigits((user ? index - kNumFactoryPresets : index) + 1), text.removeFromLeft(kNumberColumn),
                   juce::Justification::centredLeft);
        // Taken from the right before the name is drawn, so the name gets whatever width is left
        // and is cut short first.
        g.drawText(juce::String(entry.category), text.removeFromRight(kCategoryColumn),
                   juce::Justification::centredLeft, true);
        g.setColour(boxText);
        g.drawText(juce::String(entry.name), text.reduced(4, 0), juce::Justification::centredLeft, true);
    }

    void listBoxItemClicked(int row, const juce::MouseEvent& e) override { browser.rowClicked(row, e); }

    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& e) override
    {
        // The clicks of a double click have already reached rowClicked and toggled the star, so it
        // must not also keep the preset and close the browser. Setting y to 0 makes the test
        // depend on x alone.
        if (starArea(browser.matchList.getRowHeight()).contains(e.getPosition().withY(0)))
            return;
        browser.select(row);
        browser.keep();
    }

private:
    BrowserPanel& browser;
};

class BrowserPanel::Categories : public juce::ListBoxModel
{
public:
    explicit Categories(BrowserPanel& b) : browser(b) {}

    int getNumRows() override { return browser.categoryNames.size(); }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool) override
    {
        // The highlight follows categoryRow, which the filter uses, and not the list's own
        // selection.
        if (row == browser.categoryRow)
            g.fillAll(rowSelected);
        g.setFont(mediumFont(kRowFont));
        g.setColour(row == browser.categoryRow ? accentColour : boxText);
        g.drawText(browser.categoryNames[row], juce::Rectangle<int>(8, 0, width - 8, height),
                   juce::Justification::centredLeft, true);
    }

    void listBoxItemClicked(int row, const juce::MouseEvent&) override { browser.chooseCategory(row); }

private:
    BrowserPanel& browser;
};

BrowserPanel::BrowserPanel(PresetLibrary& library, Favourites& favourites)
    : presets(library), stars(favourites), matchModel(std::make_unique<Matches>(*this)),
      categoryModel(std::make_unique<Categories>(*this))
{
    setWantsKeyboardFocus(false);
    // Recorded before anything can be auditioned; together with valuesBefore this is what
    // putBack() returns to.
    captionBefore = presets.captionState();
    for (const auto& paramRow : paramSpecs())
    {
        const auto* param = presets.apvts.getParameter(paramRow.id);
        // A missing parameter still gets an entry, so valuesBefore stays in step with paramSpecs()
        // row by row, as putBack() indexes both with the same number.
        valuesBefore.push_back(param != nullptr ? param->getValue() : 0.0f);
    }

    // Has to come before rebuildFilter(), which reads the stars. A failure is kept for open(),
    // because onProblem can be set only after construction.
    problemOnOpen = stars.load();

    factoryNames = factoryCategories(presets.factory);
    // Row order matters to refilter(): ALL is row 0, the factory categories follow in factoryNames
    // order, and USER and FAVOURITES are the last two.
    categoryNames.add(kAllRow);
    for (const auto& name : factoryNames)
        categoryNames.add(juce::String(name));
    categoryNames.add(kUserRow);
    categoryNames.add(kFavouritesRow);

    rebuildFilter();

    search.setTextToShowWhenEmpty("SEARCH NAME OR CATEGORY", dimText);
    search.setFont(mediumFont(kRowFont + 2.0f));
    search.setSelectAllWhenFocused(true);
    // Otherwise the text editor would use up Return and Escape, which here mean keep and cancel.
    search.setEscapeAndReturnKeysConsumed(false);
    search.addListener(this);
    // Key listeners are asked before the editor itself, so Up and Down move through the matches
    // and not the caret.
    search.addKeyListener(this);
    search.setTitle("Search presets");
    addAndMakeVisible(search);

    for (auto* list : { &matchList, &categoryList })
    {
        list->setRowHeight(kRowHeight);
        // The lists never take the focus, so typing goes on reaching the search field after a
        // click on a row.
        list->setWantsKeyboardFocus(false);
        list->setMouseClickGrabsKeyboardFocus(false);
        list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list->setColour(juce::ListBox::outlineColourId, accentColour.withAlpha(0.35f));
        list->setOutlineThickness(1);
        addAndMakeVisible(*list);
    }
    matchList.setTitle("Matches");
    categoryList.setTitle("Categories");
    matchList.setModel(matchModel.get());
    categoryList.setModel(categoryModel.get());
    refilter();
}

BrowserPanel::~BrowserPanel()
{
    search.removeKeyListener(this);
    // The lists hold plain pointers to the models, so they are detached before the members are
    // destroyed.
    matchList.setModel(nullptr);
    categoryList.setModel(nullptr);
}

juce::Rectangle<int> BrowserPanel::starArea(int rowHeight)
{
    return { 4, 0, rowHeight, rowHeight };
}

void BrowserPanel::open(juce::Component& parent)
{
    setAlwaysOnTop(true);
    // Adding the panel to its parent triggers parentHierarchyChanged(), which gives it the
    // parent's size.
    parent.addAndMakeVisible(*this);
    // Modal without a loop, as the panel's questions: keys reach the browser wherever the focus was.
    enterModalState(false, nullptr, false);
    search.grabKeyboardFocus();
    if (!problemOnOpen.wasOk() && onProblem)
        onProblem(problemOnOpen.getErrorMessage());
    // The current preset in view, selected but not auditioned again.
    const auto found = std::find(matches.begin(), matches.end(), captionBefore.current);
    // Calls select() and not audition(), so opening the browser leaves parameters and caption
    // alone.
    if (found != matches.end())
        select(static_cast<int>(found - matches.begin()));
}

juce::Rectangle<int> BrowserPanel::getBoxBounds() const
{
    // Shrinks with a small parent; in one of 1344 x 714 the box is 820 x 580 at 262, 67.
    return getLocalBounds().withSizeKeepingCentre(std::min(kBoxWidth, getWidth()), std::min(kBoxHeight, getHeight()));
}

void BrowserPanel::parentHierarchyChanged()
{
    // Also called when the panel is taken out of its parent, and then there is no parent to
    // measure.
    if (getParentComponent() != nullptr)
        setBounds(getParentComponent()->getLocalBounds());
}

void BrowserPanel::resized()
{
    auto box = getBoxBounds().reduced(kPadding);
    box.removeFromTop(kTitleHeight + kGap);
    search.setBounds(box.removeFromTop(kSearchHeight));
    box.removeFromTop(kGap);
    box.removeFromBottom(kHintHeight);
    categoryList.setBounds(box.removeFromLeft(kCategoryWidth));
    box.removeFromLeft(kGap);
    matchList.setBounds(box);
}

void BrowserPanel::paint(juce::Graphics& g)
{
    paintBackdropAndBox(g, getBoxBounds());

    auto text = getBoxBounds().reduced(kPadding);
    g.setFont(boldFont(kTitleFont));
    g.drawText("PRESET BROWSER", text.removeFromTop(kTitleHeight), juce::Justification::centredLeft, true);
    g.setFont(mediumFont(kHintFont));
    g.setColour(dimText);
    g.drawText(juce::String(matches.size()) + " MATCHES     UP/DOWN: LISTEN   RETURN: KEEP   ESC: BACK   CTRL+D: STAR",
               text.removeFromBottom(kHintHeight), juce::Justification::bottomLeft, true);
}

void BrowserPanel::refilter()
{
    // Read before match() refills `matches`: the selected row number means a preset only through
    // the old contents.
    const int selected = getSelectedProgram();
    BrowserScope scope;
    // With 16 factory categories, rows 1 to 16 would be those, 17 USER and 18 FAVOURITES; row 3
    // would then stand for factoryNames[2]. Row 0 leaves the scope at its default.
    const int last = categoryNames.size() - 1;
    if (categoryRow == last)
        scope.kind = BrowserScope::Kind::Favourites;
    else if (categoryRow == last - 1)
        scope.kind = BrowserScope::Kind::User;
    else if (categoryRow > 0)
        scope = { BrowserScope::Kind::Category, factoryNames[static_cast<std::size_t>(categoryRow - 1)] };
    filter.match(search.getText().toStdString(), scope, matches);
    // The list has to learn the new row count before a row of the new matches is selected.
    matchList.updateContent();
    // The selection stays on its preset while that still matches; the sound never changes by typing.
    const auto found = std::find(matches.begin(), matches.end(), selected);
    if (found != matches.end())
    {
        matchList.selectRow(static_cast<int>(found - matches.begin()));
    }
    else
    {
        matchList.deselectAllRows();
        // Forgotten as well, so that a later click on a star does not bring back a choice that was
        // filtered out.
        chosenProgram = -1;
    }
    matchList.repaint();
    categoryList.repaint();
    // The number of matches is painted by the panel itself, not by the lists.
    repaint(getBoxBounds());
}

void BrowserPanel::chooseCategory(int row)
{
    categoryRow = juce::jlimit(0, categoryNames.size() - 1, row);
    refilter();
    search.grabKeyboardFocus();
}

void BrowserPanel::textEditorTextChanged(juce::TextEditor&)
{
    refilter();
}

int BrowserPanel::getSelectedProgram() const
{
    const int row = matchList.getSelectedRow();
    // The list's row can be -1 or out of date, so it is checked against `matches`; -1 tells
    // callers that nothing is selected.
    return row >= 0 && row < static_cast<int>(matches.size()) ? matches[static_cast<std::size_t>(row)] : -1;
}

void BrowserPanel::select(int row)
{
    // With no matches the upper limit below would be -1, under the lower one, which jlimit does
    // not allow.
    if (matches.empty())
        return;
    // Clamping lets the arrow keys run past either end: Down on the last row selects that row
    // again.
    row = juce::jlimit(0, static_cast<int>(matches.size()) - 1, row);
    matchList.selectRow(row);
    matchList.scrollToEnsureRowIsOnscreen(row);
    chosenProgram = matches[static_cast<std::size_t>(row)];
}

void BrowserPanel::audition(int row)
{
    select(row);
    // After select() this is -1 only when there are no matches, and then the sound stays as it
    // was.
    const int index = getSelectedProgram();
    if (index < 0)
        return;
    presets.apply(index); // no step: only what is kept becomes one
    // Tells putBack() that there is something to undo.
    auditioned = true;
    if (onSoundChanged)
        onSoundChanged();
}

void BrowserPanel::rowClicked(int row, const juce::MouseEvent& e)
{
    if (row < 0 || row >= static_cast<int>(matches.size()))
        return;
    if (starArea(matchList.getRowHeight()).contains(e.getPosition().withY(0)))
    {
        // The list selected the row on the press already; a star is no choice of sound.
        const auto chosen = std::find(matches.begin(), matches.end(), chosenProgram);
        if (chosen != matches.end())
            matchList.selectRow(static_cast<int>(chosen - matches.begin()));
        else
            matchList.deselectAllRows();
        toggleStar(matches[static_cast<std::size_t>(row)]);
        return;
    }
    audition(row);
}

void BrowserPanel::toggleStar(int index)
{
    // The star key passes -1 when no row is selected.
    if (index < 0 || index >= kNumPrograms)
        return;
    const auto result = stars.toggle(index);
    // Runs even when toggle() failed, so the list shows the stars as they now are; the error is
    // reported afterwards.
    rebuildFilter(); // the file may hold other instances' stars too
    refilter();
    if (!result.wasOk() && onProblem)
        onProblem(result.getErrorMessage());
}

void BrowserPanel::rebuildFilter()
{
    // Factory presets first, then the user slots in order, so an entry's position equals its
    // program index. The indices in `matches` depend on this.
    std::vector<Preset> entries(presets.factory.begin(), presets.factory.end());
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        entries.push_back(presets.get(kNumFactoryPresets + slot));
    filter.rebuild(entries, stars.starred());
}

bool BrowserPanel::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    return keyPressed(key);
}

bool BrowserPanel::keyPressed(const juce::KeyPress& key)
{
    // With nothing selected the row is -1: Down then starts at the first match and Up at the last.
    // With no matches, Up passes -1 and audition() does nothing.
    const int row = matchList.getSelectedRow();
    const int rows = static_cast<int>(matches.size());
    if (key.isKeyCode(juce::KeyPress::escapeKey))
        cancel();
    else if (key.isKeyCode(juce::KeyPress::returnKey))
        keep();
    else if (key.isKeyCode(juce::KeyPress::downKey))
        audition(row < 0 ? 0 : row + 1);
    else if (key.isKeyCode(juce::KeyPress::upKey))
        audition(row < 0 ? rows - 1 : row - 1);
    else if (isStarKey(key))
        toggleStar(getSelectedProgram());
    else
        return false;
    return true;
}

void BrowserPanel::mouseDown(const juce::MouseEvent& e)
{
    if (!getBoxBounds().contains(e.getPosition()))
        cancel();
}

// Reached by input aimed at components the modal panel blocks; it counts as a click outside the
// box.
void BrowserPanel::inputAttemptWhenModal()
{
    cancel();
}

void BrowserPanel::putBack()
{
    if (!auditioned)
        return;
    {
        // Lives until the end of the inner block, so it covers all the value changes below but not
        // the caption.
        const EditHistory::Ignore ignore(presets.history());
        const auto& table = paramSpecs();
        for (std::size_t row = 0; row < table.size(); ++row)
        {
            auto* param = presets.apvts.getParameter(table[row].id);
            // Skips values that are already right, so the host is told only about parameters that
            // really move back.
            if (param == nullptr || juce::exactlyEqual(param->getValue(), valuesBefore[row]))
                continue;
            // The gesture pair marks each change for the host as one complete edit.
            param->beginChangeGesture();
            param->setValueNotifyingHost(valuesBefore[row]);
            param->endChangeGesture();
        }
    }
    presets.restoreCaption(captionBefore);
    // A second call then does nothing.
    auditioned = false;
}

void BrowserPanel::keep()
{
    // Guards against closing twice, so onClosed cannot be reached by both keep() and cancel().
    if (finished)
        return;
    const int index = getSelectedProgram();
    putBack();
    // From the sound before the browser to the kept one: one step, none when nothing changed.
    if (index >= 0)
        presets.load(index);
    if (onSoundChanged)
        onSoundChanged();
    finish();
}

void BrowserPanel::cancel()
{
    if (finished)
        return;
    // Read first, because putBack() clears the flag; without an audition the sound never changed
    // and nobody needs telling.
    const bool changed = auditioned;
    putBack();
    if (changed && onSoundChanged)
        onSoundChanged();
    finish();
}

void BrowserPanel::finish()
{
    finished = true;
    exitModalState(0);
    // Moved to a local so that the function object outlives the panel if the callback destroys it;
    // no member is touched after the call.
    auto closed = std::move(onClosed);
    if (closed)
        closed();
}

} // namespace karun::ui
