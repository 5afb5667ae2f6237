#include "graphics/paint/PVGraphicsContextAdditions.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PVGraphicsContextAdditions, NamesEveryBlendModeAsPDFDoes)
{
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

TEST(PVGraphicsContextAdditions, ActsOnTheCurrentContext)
{
  auto context = platform::ImageContext::create({10, 10});
  ASSERT_TRUE(context);
  {
    platform::GraphicsContext::CurrentScope scope(*context);
    EXPECT_EQ(PVGraphicsContextAdditions::getGCContextRef(), context.get());
    PVGraphicsContextAdditions::setBlendMode(12);
    PVGraphicsContextAdditions::setAlpha(0.5);
    PVGraphicsContextAdditions::setImageInterpolation(platform::ImageInterpolation::None);
    context->concatTransform(platform::AffineTransform::translation(3, 4));
    EXPECT_EQ(PVGraphicsContextAdditions::getCTM().transformStruct(), context->transform().transformStruct());
    PVGraphicsContextAdditions::beginTransparencyLayer(platform::Rect{{0, 0}, {5, 5}});
    EXPECT_EQ(context->transparencyLayerDepth(), 1);
    PVGraphicsContextAdditions::endTransparencyLayer();
    EXPECT_EQ(context->transparencyLayerDepth(), 0);
  }
  EXPECT_EQ(context->blendMode(), 12);
  EXPECT_EQ(context->alpha(), 0.5);
  EXPECT_EQ(context->imageInterpolation(), platform::ImageInterpolation::None);

  // Without a current context nothing happens.
  EXPECT_EQ(PVGraphicsContextAdditions::getGCContextRef(), nullptr);
  PVGraphicsContextAdditions::setBlendMode(3);
  PVGraphicsContextAdditions::beginTransparencyLayer();
  PVGraphicsContextAdditions::endTransparencyLayer();
  EXPECT_EQ(PVGraphicsContextAdditions::getCTM().transformStruct(), platform::TransformStruct{});
  EXPECT_EQ(context->blendMode(), 12);
}

}  // namespace
