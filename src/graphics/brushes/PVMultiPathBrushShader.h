#pragma once
// The colouring rules of multi-path brush strokes: each outline of a stroke
// is filled in the colour its rule gives for the outline's index. One shader
// serves the whole process, kept by the settings hub. Files name the rule by
// its operation name; only the known names are accepted.

#include "graphics/paint/PVColorValue.h"

#include "platform/color/Color.h"

#include <cstdint>
#include <optional>
#include <string_view>

enum class PVShadingRule { kConstant, kAlphaRamp };

// What a rule is handed: "BaseColor", "CurrentPath", "NumberOfPaths".
struct PVShadingRuleInfo {
  std::optional<PVColorValue> baseColor;
  std::int64_t currentPath = 0;
  std::int64_t numberOfPaths = 0;
};

class PVMultiPathBrushShader {
public:
  static constexpr std::string_view kConstantShadingName = "mPBSConstantShading:";
  static constexpr std::string_view kAlphaRampShadingName = "mPBSAlphaRampShading:";

  // The hub's shader; one is made and installed there when it has none.
  static PVMultiPathBrushShader& installedShader();

  static std::string_view nameOfRule(PVShadingRule rule);
  // Unknown names (they come from files) give the constant rule.
  static PVShadingRule ruleNamed(std::string_view name);

  // The base colour as shown (none without one).
  std::optional<platform::Color> mPBSConstantShading(const PVShadingRuleInfo& info) const;
  // The base colour with its alpha a replaced by a / N × (i + 1): the last
  // outline gets the full alpha.
  std::optional<platform::Color> mPBSAlphaRampShading(const PVShadingRuleInfo& info) const;
  std::optional<platform::Color> shade(PVShadingRule rule, const PVShadingRuleInfo& info) const;
};
