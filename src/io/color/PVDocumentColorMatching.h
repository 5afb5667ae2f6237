#pragma once
// Matching imported images to a document's colour space, as the user's
// "ShouldMatchImages" preference says: 1 never, 2 ask for each image,
// anything else always.

#include "platform/color/ColorSpace.h"
#include "platform/images/Image.h"

#include <functional>

class PVDocumentColorMatching {
public:
  PVDocumentColorMatching() = delete;

  // Asks whether to convert an image into the document's colour space;
  // true unless the user chose not to.
  static bool askShouldMatch();
  // What asks once for each image of another profile: by the preference it
  // answers no, asks with askShouldMatch(), or answers yes.
  static std::function<bool()> shouldMatchQuestion();
  // The image itself when it has no bitmap or its profile is `space`'s;
  // otherwise, when the preference (or the user) says so, the image
  // converted into `space` at the preferred rendering intent.
  static platform::Image matchedImageForImage(const platform::Image& image, const platform::ColorSpacePtr& space);
};
