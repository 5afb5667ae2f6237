/*
 * Checks the static drawing-state helpers from two sides: the PDF name given to a stored blend
 * mode, and the calls that read or change a context passed as an argument. The second test keeps
 * one image context current while it changes another, then reads both. A helper that wrote to the
 * current context would therefore show up twice, as values absent from the target and present in
 * the bystander.
 */
#include "graphics/paint/PVGraphicsContextAdditions.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PVGraphicsContextAdditions, NamesEveryBlendModeAsPDFDoes)
{
  // The index is the stored mode, so the order is part of the check: entry 12 is /Hue and entry 15
  // is /Luminosity.
  const char* const names[] = {
      "/Normal",    "/Multiply",   "/Screen",     "/Overlay",    "/Darken",     "/Lighten",
      "/ColorDodge", "/ColorBurn", "/SoftLight",  "/HardLight",  "/Difference", "/Exclusion",
      "/Hue",       "/Saturation", "/Color",      "/Luminosity",
  };
  for (int mode = 0; mode < 16; ++mode)
    EXPECT_EQ(std::string(PVGraphicsContextAdditions::nameStringForBlendMode(mode)), names[mode]) << mode;
  // Stored modes out of range draw as normal, so they are written as normal.
  for (int mode : {-1, 16, 1000})
    EXPECT_EQ(std::string(PVGraphicsContextAdditions::nameStringForBlendMode(mode)), "/Normal") << mode;
}

TEST(PVGraphicsContextAdditions, ActsOnTheContextItIsGiven)
{
  auto context = platform::ImageContext::create({10, 10});
  auto current = platform::ImageContext::create({10, 10});
  ASSERT_TRUE(context && current);
  {
    // Another context being current must not draw the changes away.
    platform::GraphicsContext::CurrentScope scope(*current);
    PVGraphicsContextAdditions::setBlendMode(*context, 12);
    PVGraphicsContextAdditions::setAlpha(*context, 0.5);
    PVGraphicsContextAdditions::setImageInterpolation(*context, platform::ImageInterpolation::None);
    // Moves the target's transform away from the bystander's before comparing. Otherwise a getCTM
    // that read the current context would still give an equal matrix.
    context->concatTransform(platform::AffineTransform::translation(3, 4));
    EXPECT_EQ(PVGraphicsContextAdditions::getCTM(*context).transformStruct(), context->transform().transformStruct());
    PVGraphicsContextAdditions::beginTransparencyLayer(*context, platform::Rect{{0, 0}, {5, 5}});
    EXPECT_EQ(context->transparencyLayerDepth(), 1);
    PVGraphicsContextAdditions::endTransparencyLayer(*context);
    EXPECT_EQ(context->transparencyLayerDepth(), 0);
  }
  EXPECT_EQ(context->blendMode(), 12);
  EXPECT_EQ(context->alpha(), 0.5);
  EXPECT_EQ(context->imageInterpolation(), platform::ImageInterpolation::None);

  // The bystander must still hold its starting values, including an identity transform.
  EXPECT_EQ(current->blendMode(), 0);
  EXPECT_EQ(current->alpha(), 1);
  EXPECT_EQ(current->imageInterpolation(), platform::ImageInterpolation::Default);
  EXPECT_EQ(PVGraphicsContextAdditions::getCTM(*current).transformStruct(), platform::TransformStruct{});
}

}  // namespace
