#pragma once
// The text storage, layout manager and text container that both text
// systems are built of. The storage owns the layout manager and the layout
// manager owns the container, so the stack holds only the storage.
//
// The container is a square of kExtent / s units, s being the screen
// resolution over 72 as the settings hub answers it when the stack is made:
// so large that no line ever wraps, and as large as a view of kExtent pixels
// scaled by s.

#include "graphics/text/PVTextObjectLayoutManager.h"

#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

class TextStack {
public:
  static constexpr double kExtent = 10'000'000;

  TextStack();
  TextStack(const TextStack&) = delete;
  TextStack& operator=(const TextStack&) = delete;

  // Screen resolution / 72, read when the stack was made.
  double scale() const { return scale_; }

  platform::TextStorage& textStorage() { return storage_; }
  PVTextObjectLayoutManager& layoutManager() { return *layoutManager_; }
  platform::TextContainer& textContainer() { return *textContainer_; }

private:
  double scale_;
  platform::TextStorage storage_;
  PVTextObjectLayoutManager* layoutManager_;  // owned by storage_
  platform::TextContainer* textContainer_;     // owned by layoutManager_
};
