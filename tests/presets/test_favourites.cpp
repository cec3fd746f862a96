#include "PresetTestSupport.h"
#include "common/FileFailures.h"
#include "presets/Favourites.h"

namespace
{
juce::Array<juce::File> favouriteCopies()
{
    return presetFolder().findChildFiles(juce::File::findFiles, false, "favourites.unreadable-*.xml");
}
} // namespace

// Stars go to the file beside the user bank at once, so another instance sees them on its next read.
TEST_F(PresetFolderTest, FavouritesAreSharedThroughTheirFile)
{
    Favourites first;
    ASSERT_TRUE(first.load());
    EXPECT_FALSE(first.isStarred(12));
    ASSERT_TRUE(first.toggle(12));
    ASSERT_TRUE(first.toggle(150));
    EXPECT_EQ(Favourites::file().getParentDirectory(), userBankFile().getParentDirectory());

    Favourites second;
    ASSERT_TRUE(second.load());
    EXPECT_TRUE(second.isStarred(12));
    EXPECT_TRUE(second.isStarred(150));
    EXPECT_FALSE(second.isStarred(13));
    // A toggle starts from the file, not from what this instance read earlier.
    ASSERT_TRUE(second.toggle(12));
    ASSERT_TRUE(first.toggle(0));
    ASSERT_TRUE(second.load());
    EXPECT_FALSE(second.isStarred(12));
    EXPECT_TRUE(second.isStarred(0));
    EXPECT_TRUE(second.isStarred(150));
    EXPECT_FALSE(second.isStarred(-1));
    EXPECT_FALSE(second.isStarred(kNumPrograms));
    EXPECT_TRUE(second.toggle(kNumPrograms)); // out of range: nothing
    EXPECT_NE(readBytes(Favourites::file()).find("bank=\"USER\" number=\"51\""), std::string::npos);
}

// Entries of the file that name no program are skipped; the rest still count.
TEST_F(PresetFolderTest, FavouritesSkipWhatNamesNoProgram)
{
    ASSERT_TRUE(Favourites::file().replaceWithText(
        "<KarunFavourites><Favourite bank=\"FACTORY\" number=\"0\"/><Favourite bank=\"FACTORY\" number=\"101\"/>"
        "<Favourite bank=\"OTHER\" number=\"3\"/><Favourite bank=\"USER\" number=\"-4\"/>"
        "<Favourite bank=\"USER\" number=\"100\"/><Favourite bank=\"FACTORY\" number=\"1\"/></KarunFavourites>"));
    Favourites favourites;
    ASSERT_TRUE(favourites.load());
    std::vector<int> starred;
    for (int i = 0; i < kNumPrograms; ++i)
        if (favourites.isStarred(i))
            starred.push_back(i);
    EXPECT_EQ(starred, (std::vector<int> { 0, 199 }));
}

// A damaged file is never dropped: it is copied aside and said so, naming both files.
TEST_F(PresetFolderTest, ADamagedFavouritesFileIsKeptAsideAndReported)
{
    ASSERT_TRUE(Favourites::file().replaceWithText("<KarunFavourites><Favourite"));
    Favourites favourites;
    const auto result = favourites.load();
    ASSERT_FALSE(result);
    EXPECT_TRUE(favourites.wasDamaged());
    ASSERT_EQ(favouriteCopies().size(), 1);
    EXPECT_EQ(readBytes(favouriteCopies()[0]), "<KarunFavourites><Favourite");
    EXPECT_TRUE(result.getErrorMessage().contains(Favourites::file().getFullPathName()));
    EXPECT_TRUE(result.getErrorMessage().contains(favouriteCopies()[0].getFullPathName()));

    // A fresh file replaces it, so the next read neither copies nor reports it again.
    ASSERT_TRUE(favourites.toggle(3));
    ASSERT_EQ(favouriteCopies().size(), 1);
    ASSERT_TRUE(favourites.load());
    EXPECT_TRUE(favourites.isStarred(3));
}

// Where neither the copy nor the new file can be written, the damaged file stays as it was, and where
// only the write fails the result names the file and the reason.
TEST_F(PresetFolderTest, FavouritesThatCannotBeWrittenAreReported)
{
    Favourites favourites;
    {
        ScopedReadOnlyFolder readOnly(presetFolder().getFullPathName().toStdString());
        const auto result = favourites.toggle(5);
        EXPECT_EQ(result.getErrorMessage(), "The favourites could not be written to " +
                                                Favourites::file().getFullPathName() + ": permission denied.");
    }
    EXPECT_TRUE(favourites.isStarred(5)); // kept in this instance
    EXPECT_FALSE(Favourites::file().exists());

    ASSERT_TRUE(Favourites::file().replaceWithText("garbage <"));
    {
        ScopedReadOnlyFolder readOnly(presetFolder().getFullPathName().toStdString());
        EXPECT_FALSE(favourites.toggle(6));
    }
    EXPECT_EQ(readBytes(Favourites::file()), "garbage <");
    EXPECT_TRUE(favouriteCopies().isEmpty());
}
