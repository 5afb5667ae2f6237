/*
 * Registers translations in named string tables and looks texts up again; a text with no
 * translation in the table asked for comes back as it was passed in.
 */
#include "platform/runtime/Localization.h"

#include <gtest/gtest.h>

namespace {

class LocalizationTest : public ::testing::Test {
protected:
  // The tables outlive a single test, so they are emptied here; a leftover "Cancel" would break a
  // later test that expects English.
  void TearDown() override { platform::clearLocalizedStrings(); }
};

TEST_F(LocalizationTest, TextsWithoutATranslationStayEnglish)
{
  EXPECT_EQ(platform::localized("Create Box"), "Create Box");
  EXPECT_EQ(platform::localized("No Tablet Detected!", "text"), "No Tablet Detected!");
  EXPECT_EQ(platform::localized(""), "");
}

TEST_F(LocalizationTest, EachTableAnswersOnlyItsOwnTranslations)
{
  platform::registerLocalizedStrings(platform::kDefaultStringTable, {{"Create Box", "Rechteck erstellen"}});
  platform::registerLocalizedStrings("text", {{"Cancel", "Abbrechen"}});

  EXPECT_EQ(platform::localized("Create Box"), "Rechteck erstellen");
  EXPECT_EQ(platform::localized("Cancel", "text"), "Abbrechen");
  EXPECT_EQ(platform::localized("Cancel"), "Cancel");
  EXPECT_EQ(platform::localized("Create Box", "text"), "Create Box");

  // Registering again for the same table replaces "Cancel" and adds "OK".
  platform::registerLocalizedStrings("text", {{"Cancel", "Annuler"}, {"OK", "D'accord"}});
  EXPECT_EQ(platform::localized("Cancel", "text"), "Annuler");
  EXPECT_EQ(platform::localized("OK", "text"), "D'accord");

  platform::clearLocalizedStrings();
  EXPECT_EQ(platform::localized("Cancel", "text"), "Cancel");
}

}  // namespace
