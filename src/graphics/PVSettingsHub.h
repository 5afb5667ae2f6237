#pragma once
// The settings hub: the one place where graphics, the model and the views
// ask for application-wide settings and shared objects (screen resolution,
// rendering quality, colour preferences, the registry and colour table in
// which graphics being made or read are numbered and coloured...).
//
// Callers ask for a value for the length of one call and keep nothing it
// returns. The application installs its implementation at start-up; tests
// install a fake. The model never reaches "up" to the application itself.
//
// The current serial-number registry and colour table are kept here for
// every implementation. Decoders of documents, brushes and drops bracket
// their work with push/pop; pushes nest (each pop restores the value current
// before its push), so a brush read inside a document read cannot lose the
// document's registry. A pop without a push makes the current value none.

#include <memory>
#include <vector>

class PVObjectSerialNumRegistry;
class PVColorwayManager;

class PVSettingsHub {
public:
  virtual ~PVSettingsHub() = default;

  // The installed hub. Until one is installed, a hub with the registered
  // default values is answered.
  static PVSettingsHub& shared();
  // Installs `hub` (not owned; it must outlive its installation); nullptr
  // restores the built-in default hub.
  static void install(PVSettingsHub* hub);

  // --- Current registry and colour table ---------------------------------
  std::shared_ptr<PVObjectSerialNumRegistry> currentSerialNumRegistry() const { return currentRegistry_; }
  void setCurrentSerialNumRegistry(std::shared_ptr<PVObjectSerialNumRegistry> registry);
  void pushSerialNumRegistry(std::shared_ptr<PVObjectSerialNumRegistry> registry);
  void popSerialNumRegistry();

  std::shared_ptr<PVColorwayManager> currentColorwayManager() const { return currentColorway_; }
  void setCurrentColorwayManager(std::shared_ptr<PVColorwayManager> manager);
  void pushColorwayManager(std::shared_ptr<PVColorwayManager> manager);
  void popColorwayManager();

private:
  std::shared_ptr<PVObjectSerialNumRegistry> currentRegistry_;
  std::vector<std::shared_ptr<PVObjectSerialNumRegistry>> savedRegistries_;
  std::shared_ptr<PVColorwayManager> currentColorway_;
  std::vector<std::shared_ptr<PVColorwayManager>> savedColorways_;
};

// Brackets a decoder's work: pushes on construction, pops on destruction.
class ScopedSerialNumRegistry {
public:
  explicit ScopedSerialNumRegistry(std::shared_ptr<PVObjectSerialNumRegistry> registry)
  {
    PVSettingsHub::shared().pushSerialNumRegistry(std::move(registry));
  }
  ~ScopedSerialNumRegistry() { PVSettingsHub::shared().popSerialNumRegistry(); }
  ScopedSerialNumRegistry(const ScopedSerialNumRegistry&) = delete;
  ScopedSerialNumRegistry& operator=(const ScopedSerialNumRegistry&) = delete;
};

class ScopedColorwayManager {
public:
  explicit ScopedColorwayManager(std::shared_ptr<PVColorwayManager> manager)
  {
    PVSettingsHub::shared().pushColorwayManager(std::move(manager));
  }
  ~ScopedColorwayManager() { PVSettingsHub::shared().popColorwayManager(); }
  ScopedColorwayManager(const ScopedColorwayManager&) = delete;
  ScopedColorwayManager& operator=(const ScopedColorwayManager&) = delete;
};
