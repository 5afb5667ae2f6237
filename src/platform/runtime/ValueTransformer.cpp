/*
 * Keeps one process-wide map from names to shared transformers, which the registry's static
 * functions read and change, and reads numbers out of variant values.
 */
#include "platform/runtime/ValueTransformer.h"

#include <map>

namespace platform {
namespace {

std::map<std::string, std::shared_ptr<ValueTransformer>>& registry()
{
  // Built on the first call, so a registration made during another file's static initialisation
  // still finds a constructed map.
  static std::map<std::string, std::shared_ptr<ValueTransformer>> transformers;
  return transformers;
}

}  // namespace

// Goes by the alternative held and parses no text: true gives 1.0, the string "12" gives nothing.
// Integers beyond 2^53 may be rounded.
std::optional<double> transformableNumber(const TransformableValue& value)
{
  if (const auto* real = std::get_if<double>(&value))
    return *real;
  if (const auto* integer = std::get_if<std::int64_t>(&value))
    return static_cast<double>(*integer);
  if (const auto* flag = std::get_if<bool>(&value))
    return *flag ? 1.0 : 0.0;
  return std::nullopt;
}

void ValueTransformerRegistry::setValueTransformer(const std::string& name,
                                                   std::shared_ptr<ValueTransformer> transformer)
{
  // A null transformer unregisters the name; an unknown name is then ignored.
  if (transformer)
    registry().insert_or_assign(name, std::move(transformer));
  else
    registry().erase(name);
}

std::shared_ptr<ValueTransformer> ValueTransformerRegistry::valueTransformer(const std::string& name)
{
  auto found = registry().find(name);
  return found == registry().end() ? nullptr : found->second;
}

std::vector<std::string> ValueTransformerRegistry::valueTransformerNames()
{
  std::vector<std::string> names;
  for (const auto& entry : registry())
    names.push_back(entry.first);
  return names;
}

void ValueTransformerRegistry::removeAll()
{
  registry().clear();
}

}  // namespace platform
