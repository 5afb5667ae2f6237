/*
 * Installs a hub for as long as the fixture lives. makeContext() builds the document, then a
 * context on it, then the observer that copies the context's notifications into `posted`; take()
 * turns those into strings and empties the list. Notifications posted while the context is being
 * created come before the observer and are not recorded.
 */
#pragma once
// What the tool-context tests share: a document of either colour model, a
// settings hub on in-memory defaults, and a log of every notification the
// context posts.

#include "model/PVDocumentColorInfo.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"

#include "graphics/services/PVSettingsHub.h"

#include "platform/color/ColorSpace.h"
#include "platform/text/Font.h"
#include "platform/text/FontManager.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/system/UserDefaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class FakeColorDocument : public PVDocumentColorInfo {
public:
  explicit FakeColorDocument(std::int64_t model = kRGB) : model_(model) {}
  // Any model other than kCMYK gets the RGB space.
  platform::ColorSpacePtr documentColorSpace() const override
  {
    return model_ == kCMYK ? platform::ColorSpace::genericCMYK() : platform::ColorSpace::genericRGB();
  }
  std::int64_t documentColorModel() const override { return model_; }

private:
  std::int64_t model_;
};

// A font that is there on every machine that ran scripts/setup.
inline platform::Font testFont(double size = 24)
{
  // Runs once per process, on the first call; later calls reuse the result.
  static const bool registered = [] {
    const char* folder = "/usr/share/fonts/truetype/dejavu/";
    bool ok = true;
    // The registration stands to the left of `&& ok`, so a failed file does not stop the remaining
    // ones from being tried.
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf"})
      ok = !platform::FontManager::registerFontFile(std::string(folder) + file).empty() && ok;
    return ok;
  }();
  EXPECT_TRUE(registered) << "the DejaVu fonts are missing (run scripts/setup)";
  auto font = platform::Font::named("DejaVuSans", size);
  // The failed check above does not end the test, so a missing font falls back to the system font
  // at the same size.
  return font ? *font : platform::Font::systemFont(size);
}

class ToolContextTest : public ::testing::Test {
protected:
  ToolContextTest() { PVSettingsHub::install(&hub); }
  ~ToolContextTest() override { PVSettingsHub::install(nullptr); }

  std::shared_ptr<PVToolContext> makeContext(std::int64_t model = PVDocumentColorInfo::kRGB)
  {
    document = std::make_unique<FakeColorDocument>(model);
    auto context = PVToolContext::create(*document, testFont(), center);
    observer = center.addObserver("", context.get(), [this](const platform::Notification& n) { posted.push_back(n); });
    return context;
  }

  // Every notification since the last call, as "name" or "name code".
  std::vector<std::string> take()
  {
    std::vector<std::string> names;
    for (const platform::Notification& n : posted) {
      std::string name = n.name;
      // The change type is read only from this notification; others give their bare name.
      if (n.name == PVToolContextChanged) {
        name += ' ';
        name += std::to_string(toolContextChangeType(n));
      }
      names.push_back(name);
    }
    posted.clear();
    return names;
  }

  platform::UserDefaults defaults{""};
  PVSettingsHub hub{defaults};
  platform::NotificationCenter center;
  std::unique_ptr<FakeColorDocument> document;
  std::vector<platform::Notification> posted;
  platform::ObserverToken observer;
};
