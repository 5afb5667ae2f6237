/*
 * Turns a stored dictionary back into a graphic by looking up its class name and handing the
 * dictionary to that class's reader. loadGraphic() stops at the first check that fails, adds a
 * problem to the caller's context and answers null; loadGraphics() runs it over an array and keeps
 * what comes back. isGraphicClass() asks the same lookup, so a name it accepts is one
 * loadGraphic() has a reader for.
 */
#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/kinds/GraphicKeys.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"

#include <algorithm>

namespace {

// Each graphic class of the program joins this table as it joins the program.
constexpr PVGraphicClassLoader::GraphicClass kGraphicClasses[] = {
    {PVPathGraphic::kClassName, &PVPathGraphic::loadGraphicFromPropertyListRepresentation},
    {PVGroupGraphic::kClassName, &PVGroupGraphic::loadGraphicFromPropertyListRepresentation},
    {PVTextGroupGraphic::kClassName, &PVTextGroupGraphic::loadGraphicFromPropertyListRepresentation},
    {PVFullColorBitmapGraphic::kClassName, &PVFullColorBitmapGraphic::loadGraphicFromPropertyListRepresentation},
    {PVOneColorBitmapGraphic::kClassName, &PVOneColorBitmapGraphic::loadGraphicFromPropertyListRepresentation},
    {PVMultiPathBrushGraphic::kClassName, &PVMultiPathBrushGraphic::loadGraphicFromPropertyListRepresentation},
    {PVObjectBrushGraphic::kClassName, &PVObjectBrushGraphic::loadGraphicFromPropertyListRepresentation},
};

// Matches the whole name, case included. The pointer leads into the constant table, so it stays
// valid for the whole run and nobody frees it; null means no entry matches.
const PVGraphicClassLoader::GraphicClass* findGraphicClass(std::string_view className)
{
  const auto found = std::find_if(std::begin(kGraphicClasses), std::end(kGraphicClasses),
                                  [className](const auto& entry) { return entry.className == className; });
  return found == std::end(kGraphicClasses) ? nullptr : found;
}

}  // namespace

bool PVGraphicClassLoader::isGraphicClass(std::string_view className)
{
  return findGraphicClass(className) != nullptr;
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
  const GraphicClass* graphicClass = findGraphicClass(*className);
  if (!graphicClass) {
    context.reportProblem("A graphic of the unknown kind \"" + *className + "\" was skipped.");
    return nullptr;
  }
  std::shared_ptr<PVGraphic> graphic = graphicClass->load(*dict, context);
  if (!graphic) {
    context.reportProblem("A graphic of the kind \"" + *className + "\" could not be read and was skipped.");
    return nullptr;
  }
  // This has to follow the reader, which consults the stored flag word to decide what to read,
  // such as whether there is a shadow. Afterwards the flags are set from what was really read: if
  // the fill colour's index is not in the colour table, the graphic holds no fill colour and its
  // filled flag is cleared here.
  graphic->makeFlagsAgreeWithContent();
  return graphic;
}

std::vector<std::shared_ptr<PVGraphic>> PVGraphicClassLoader::loadGraphics(const platform::PlistArray& entries,
                                                                           PVContextInfo& context)
{
  std::vector<std::shared_ptr<PVGraphic>> graphics;
  graphics.reserve(entries.size());
  for (const platform::PlistValue& entry : entries) {
    // A failed entry leaves no gap, so positions can shift: of three entries whose second fails,
    // the third ends up at index 1.
    if (std::shared_ptr<PVGraphic> graphic = loadGraphic(entry, context))
      graphics.push_back(std::move(graphic));
  }
  return graphics;
}
