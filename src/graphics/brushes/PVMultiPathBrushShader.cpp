/*
 * Turns a stroke's base colour into the colour of one outline, either unchanged or with an alpha
 * that climbs from the first outline to the last. Rules are stored by name, and an unknown name
 * reads as constant shading.
 */
#include "graphics/brushes/PVMultiPathBrushShader.h"

#include "graphics/services/PVSettingsHub.h"

#include <memory>
#include <mutex>

PVMultiPathBrushShader& PVMultiPathBrushShader::installedShader()
{
  // Brushes drawn in tiles on several threads may be the first to ask.
  static std::mutex installing;
  // The lock spans both the test and the install, so only one default is made; a shader already in
  // the hub is kept.
  const std::scoped_lock lock(installing);
  PVSettingsHub& hub = PVSettingsHub::shared();
  if (!hub.multiPathBrushShader())
    hub.setMultiPathBrushShader(std::make_shared<PVMultiPathBrushShader>());
  return *hub.multiPathBrushShader();
}

std::string_view PVMultiPathBrushShader::nameOfRule(PVShadingRule rule)
{
  return rule == PVShadingRule::kAlphaRamp ? kAlphaRampShadingName : kConstantShadingName;
}

PVShadingRule PVMultiPathBrushShader::ruleNamed(std::string_view name)
{
  return name == kAlphaRampShadingName ? PVShadingRule::kAlphaRamp : PVShadingRule::kConstant;
}

std::optional<platform::Color> PVMultiPathBrushShader::mPBSConstantShading(const PVShadingRuleInfo& info) const
{
  if (!info.baseColor)
    return std::nullopt;
  return info.baseColor->nsColorConsideringOveride();
}

std::optional<platform::Color> PVMultiPathBrushShader::mPBSAlphaRampShading(const PVShadingRuleInfo& info) const
{
  std::optional<platform::Color> color = mPBSConstantShading(info);
  // Without outlines there is nothing to divide by, so the base colour comes back unchanged.
  if (!color || info.numberOfPaths <= 0)
    return color;
  // With a base alpha of 0.8 and four outlines, indices 0 to 3 get 0.2, 0.4, 0.6 and 0.8.
  const double alpha = color->alphaComponent() / static_cast<double>(info.numberOfPaths) *
                       static_cast<double>(info.currentPath + 1);
  return color->withAlphaComponent(alpha);
}

std::optional<platform::Color> PVMultiPathBrushShader::shade(PVShadingRule rule, const PVShadingRuleInfo& info) const
{
  return rule == PVShadingRule::kAlphaRamp ? mPBSAlphaRampShading(info) : mPBSConstantShading(info);
}
