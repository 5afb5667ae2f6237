#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/kinds/GraphicKeys.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"

#include <map>

namespace {

using FactoryMap = std::map<std::string, PVGraphicClassLoader::Factory, std::less<>>;

FactoryMap& registeredFactories()
{
  static FactoryMap registered;
  return registered;
}

// The program's own kinds are registered on first use, explicitly: a
// registration hidden in a static initialiser is lost when the linker leaves
// that object file out of the program.
FactoryMap& factories()
{
  static const bool ownKindsRegistered = (PVGraphicClassLoader::registerGraphicClasses(), true);
  (void)ownKindsRegistered;
  return registeredFactories();
}

}  // namespace

void PVGraphicClassLoader::registerGraphicClasses()
{
  // Each kind of graphic adds its registration here as it joins the program.
  PVPathGraphic::registerWithClassLoader();
  PVGroupGraphic::registerWithClassLoader();
  PVTextGroupGraphic::registerWithClassLoader();
  PVFullColorBitmapGraphic::registerWithClassLoader();
  PVOneColorBitmapGraphic::registerWithClassLoader();
  PVMultiPathBrushGraphic::registerWithClassLoader();
  PVObjectBrushGraphic::registerWithClassLoader();
}

void PVGraphicClassLoader::registerClass(std::string className, Factory factory)
{
  registeredFactories()[std::move(className)] = std::move(factory);
}

bool PVGraphicClassLoader::isRegistered(std::string_view className)
{
  return factories().find(className) != factories().end();
}

std::shared_ptr<PVGraphic> PVGraphicClassLoader::loadGraphic(const platform::PlistValue& entry,
                                                             PVContextInfo& context)
{
  const platform::PlistDictionary* dict = entry.asDictionary();
  if (!dict) {
    context.reportProblem("A stored graphic is not a dictionary and was skipped.");
    return nullptr;
  }
  const std::string* className = dict->string(kClassNameKey);
  if (!className) {
    context.reportProblem("A stored graphic names no kind and was skipped.");
    return nullptr;
  }
  const auto found = factories().find(*className);
  if (found == factories().end()) {
    context.reportProblem("A graphic of the unknown kind \"" + *className + "\" was skipped.");
    return nullptr;
  }
  std::shared_ptr<PVGraphic> graphic = found->second(*dict, context);
  if (!graphic) {
    context.reportProblem("A graphic of the kind \"" + *className + "\" could not be read and was skipped.");
    return nullptr;
  }
  graphic->makeFlagsAgreeWithContent();
  return graphic;
}

std::vector<std::shared_ptr<PVGraphic>> PVGraphicClassLoader::loadGraphics(const platform::PlistArray& entries,
                                                                           PVContextInfo& context)
{
  std::vector<std::shared_ptr<PVGraphic>> graphics;
  graphics.reserve(entries.size());
  for (const platform::PlistValue& entry : entries) {
    if (std::shared_ptr<PVGraphic> graphic = loadGraphic(entry, context))
      graphics.push_back(std::move(graphic));
  }
  return graphics;
}
