#pragma once
// The base of a design's repeat settings: the repeat mode code, 0 for no
// repeat. The canvas takes its repeat mode from the design's first settings.

#include <cstdint>

class PVRepeatObject {
public:
  PVRepeatObject() = default;
  virtual ~PVRepeatObject() = default;

  std::int64_t inRepeatType() const { return inRepeatType_; }

protected:
  std::int64_t inRepeatType_ = 0;
};
