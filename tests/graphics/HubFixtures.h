#pragma once
// A settings hub on in-memory user defaults, installed for one test.

#include "graphics/PVSettingsHub.h"
#include "platform/UserDefaults.h"

#include <memory>

// Answers a screen resolution of the test's choosing.
class FakeHub : public PVSettingsHub {
public:
  FakeHub(platform::UserDefaults& defaults, double screenDPI) : PVSettingsHub(defaults), dpi_(screenDPI) {}
  double screenDPI() const override { return dpi_; }

private:
  double dpi_;
};

class InstalledHub {
public:
  explicit InstalledHub(double screenDPI = 100) : hub_(defaults_, screenDPI) { PVSettingsHub::install(&hub_); }
  ~InstalledHub() { PVSettingsHub::install(nullptr); }
  InstalledHub(const InstalledHub&) = delete;
  InstalledHub& operator=(const InstalledHub&) = delete;

  PVSettingsHub& hub() { return hub_; }

private:
  platform::UserDefaults defaults_{""};
  FakeHub hub_;
};
