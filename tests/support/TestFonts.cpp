/*
 * Registers a fixed set of DejaVu font files with the font manager and reports those that yielded
 * nothing as failures of the running test.
 */
#include "support/TestFonts.h"

#include "platform/text/FontManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace testfonts {

namespace {

constexpr char kFontFolder[] = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                  "DejaVuSans-BoldOblique.ttf", "DejaVuSerif.ttf"};

}  // namespace

void registerTestFonts()
{
  // The static's initialiser runs on the first call alone. Later calls reuse its list, so they
  // report the same failures again without another attempt.
  static const std::vector<std::string> missing = [] {
    std::vector<std::string> failed;
    for (const char* file : kFiles) {
      if (platform::FontManager::registerFontFile(std::string(kFontFolder) + file).empty())
        failed.push_back(file);
    }
    return failed;
  }();
  for (const std::string& file : missing)
    ADD_FAILURE() << "test font " << kFontFolder << file << " could not be registered (run scripts/setup)";
}

}  // namespace testfonts
