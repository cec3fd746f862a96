#pragma once

#include "model/PresetFilter.h"
#include "presets/Favourites.h"
#include "presets/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace karun::ui
{

// The preset browser laid over the panel like its questions: a search field that has the keyboard, the
// categories, and the matches with a star each. Moving the selection auditions (the preset is applied at
// once); Return or a double-click keeps it as one step of the history, Escape or a click outside the box
// puts back the sound and the preset from before it opened and leaves no step.
class BrowserPanel : public juce::Component, private juce::TextEditor::Listener, private juce::KeyListener
{
public:
    BrowserPanel(PresetLibrary& library, Favourites& favourites);
    ~BrowserPanel() override;

    // Shows the browser over `parent` with the search field focused.
    void open(juce::Component& parent);
    // Ends it: keeps the selection (Return, a double-click) or puts back the sound from before.
    void keep();
    void cancel();

    // Narrows the matches; 0 is every program, then the factory categories, USER, FAVOURITES.
    void chooseCategory(int row);
    void toggleStar(int index);

    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void inputAttemptWhenModal() override;

    juce::TextEditor& getSearchField() { return search; }
    juce::ListBox& getMatchList() { return matchList; }
    juce::ListBox& getCategoryList() { return categoryList; }
    // Program indices shown, in list order; the selected one, or -1.
    const std::vector<int>& getMatches() const { return matches; }
    int getSelectedProgram() const;
    const juce::StringArray& getCategoryNames() const { return categoryNames; }
    int getCategoryRow() const { return categoryRow; }
    // The framed box, in the browser's coordinates.
    juce::Rectangle<int> getBoxBounds() const;

    // After every audition, keep and cancel: the panel re-renders its displays and caption.
    std::function<void()> onSoundChanged;
    // A favourites file that could not be read or written, in words for the user.
    std::function<void(const juce::String&)> onProblem;
    // Called once when the browser ends; the owner may delete it.
    std::function<void()> onClosed;

    // Where a row's star sits, in the row's coordinates.
    static juce::Rectangle<int> starArea(int rowHeight);

private:
    class Matches;
    class Categories;

    void textEditorTextChanged(juce::TextEditor&) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override;
    void refilter();
    void select(int row);
    void audition(int row);
    void putBack();
    void finish();
    void rowClicked(int row, const juce::MouseEvent& e);
    void rebuildFilter();

    PresetLibrary& presets;
    Favourites& stars;
    PresetFilter filter;
    std::vector<int> matches;
    juce::StringArray categoryNames;
    std::vector<std::string> factoryNames;
    int categoryRow = 0;
    int chosenProgram = -1; // the program last selected by a key, a click or the opening

    // What to go back to: the caption and every parameter, normalised, in table order.
    CaptionState captionBefore;
    std::vector<float> valuesBefore;
    bool auditioned = false;
    bool finished = false;
    juce::Result problemOnOpen = juce::Result::ok(); // the favourites file as it was read

    juce::TextEditor search;
    std::unique_ptr<Matches> matchModel;
    std::unique_ptr<Categories> categoryModel;
    juce::ListBox matchList;
    juce::ListBox categoryList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowserPanel)
};

} // namespace karun::ui
