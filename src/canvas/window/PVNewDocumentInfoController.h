#pragma once
// Asks which colour model a new document gets, when the preferences leave
// the choice to each new document, and stores the answer under
// "NewDocumentColorModel" (0 RGB, 1 CMYK).

#include <cstdint>

namespace platform {
class UserDefaults;
}

class PVNewDocumentInfoController {
public:
  static constexpr char kColorModelKey[] = "NewDocumentColorModel";

  // Application-modal; answers the stored model.
  static std::int64_t runColorModelChoice(platform::UserDefaults& defaults);
};
