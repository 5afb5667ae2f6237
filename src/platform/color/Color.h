#pragma once
// A plain colour: a colour space, its colour components and an alpha
// component. Colours are small immutable values. Two colours are equal only
// when their spaces are equal and every component is the same bit for bit.
// Each colour keeps the device RGBA it draws with, worked out once when it
// is made, so that drawing never converts colours.
//
// Graphics hold many colours, so a colour is sized to its components: grey,
// RGB and CMYK (with alpha) sit in the value itself, and only spaces with
// more channels put their components on the heap.

#include "platform/color/ColorSpace.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>

namespace platform {

// Straight (not premultiplied) device values in 0 to 1 of the output RGB
// space (the generic RGB profile, sRGB).
struct RGBA {
  double red = 0, green = 0, blue = 0, alpha = 1;
  friend bool operator==(const RGBA&, const RGBA&) = default;
};

class Color {
public:
  // Colour components plus alpha: 15 colour channels is the most an ICC profile has.
  static constexpr std::size_t kMaxComponents = 16;

  // Components in the space's order followed by alpha. Nothing when the
  // count does not match the space or a value is not a finite number.
  static std::optional<Color> fromComponents(const ColorSpacePtr& space, std::span<const double> components);
  static std::optional<Color> fromComponents(const ColorSpacePtr& space, std::initializer_list<double> components);

  // Shorthands for code that knows its values (a value that is not a finite
  // number is taken as 0).
  static Color deviceRGB(double red, double green, double blue, double alpha = 1);
  static Color calibratedRGB(double red, double green, double blue, double alpha = 1);
  static Color deviceWhite(double white, double alpha = 1);
  static Color calibratedWhite(double white, double alpha = 1);
  static Color deviceCMYK(double cyan, double magenta, double yellow, double black, double alpha = 1);
  // Hue, saturation and brightness in 0 to 1 (a hue of 1 is red again).
  static Color calibratedHSB(double hue, double saturation, double brightness, double alpha = 1);
  static Color deviceHSB(double hue, double saturation, double brightness, double alpha = 1);
  static Color black();  // calibrated white 0
  static Color white();  // calibrated white 1
  static Color clear();  // calibrated white 0, alpha 0

  const ColorSpacePtr& colorSpace() const { return space_; }
  ColorSpaceModel colorSpaceModel() const { return space_->model(); }
  // Colour components plus alpha: 2 for grey, 4 for RGB, 5 for CMYK.
  std::size_t numberOfComponents() const { return count_; }
  std::span<const double> components() const { return {values(), count_}; }
  double component(std::size_t index) const { return index < count_ ? values()[index] : 0; }
  double alphaComponent() const { return values()[count_ - 1]; }

  // Of the colour in RGB: its own components for an RGB colour, else of the
  // colour converted to calibrated RGB.
  double hueComponent() const;
  double saturationComponent() const;
  double brightnessComponent() const;

  Color withAlphaComponent(double alpha) const;

  // The colour converted into `space` (alpha kept). A colour already in an
  // equal space, or in a space on the same profile, keeps its components
  // exactly. Nothing when the profiles cannot be converted between.
  std::optional<Color> colorUsingColorSpace(const ColorSpacePtr& space,
                                            RenderingIntent intent = RenderingIntent::Default) const;

  // The device RGBA for drawing, clamped to 0 to 1.
  const RGBA& toRGBA() const { return rgba_; }

  std::size_t hash() const;
  friend bool operator==(const Color& a, const Color& b);

  // Moves are inline: lists of colours (swatches, design colours) shift
  // their elements on every insertion.
  Color(const Color& other);
  Color(Color&& other) noexcept : space_(std::move(other.space_)), rgba_(other.rgba_) { takeComponents(other); }
  Color& operator=(const Color& other);
  Color& operator=(Color&& other) noexcept
  {
    if (this != &other) {
      releaseComponents();
      space_ = std::move(other.space_);
      rgba_ = other.rgba_;
      takeComponents(other);
    }
    return *this;
  }
  ~Color() { releaseComponents(); }

private:
  // CMYK with alpha, the most components a common space has.
  static constexpr std::size_t kInlineComponents = 5;

  Color(ColorSpacePtr space, std::span<const double> components);
  static Color made(const ColorSpacePtr& space, std::initializer_list<double> components);
  RGBA computeRGBA() const;
  bool onHeap() const { return count_ > kInlineComponents; }
  const double* values() const { return onHeap() ? heapValues_ : inlineValues_; }
  double* values() { return onHeap() ? heapValues_ : inlineValues_; }
  // Takes `count` components from `source` into storage of the right kind.
  void storeComponents(const double* source, std::size_t count);
  void releaseComponents()
  {
    if (onHeap())
      delete[] heapValues_;
    count_ = 0;
  }
  // Takes over `other`'s components, which it no longer owns. The storage
  // is copied whole, whichever kind it holds: one fixed-size copy costs less
  // than a loop over the components.
  void takeComponents(Color& other)
  {
    count_ = other.count_;
    std::memcpy(static_cast<void*>(inlineValues_), static_cast<const void*>(other.inlineValues_),
                sizeof inlineValues_);
    if (onHeap())
      other.count_ = 0;
  }

  ColorSpacePtr space_;
  RGBA rgba_;
  union {
    double inlineValues_[kInlineComponents];
    double* heapValues_;  // owned; count_ of them
  };
  std::uint8_t count_ = 0;
};

}  // namespace platform

template <>
struct std::hash<platform::Color> {
  std::size_t operator()(const platform::Color& c) const { return c.hash(); }
};
