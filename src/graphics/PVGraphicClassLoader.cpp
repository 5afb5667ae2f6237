/*
 * Turns stored dictionaries into graphics through a table of factories keyed by class name.
 * Registration has to come first, because an entry whose kind is not in the table is skipped. Each
 * failure adds a message to the context and yields null, so one bad entry does not stop the rest
 * of a list.
 */
#include "graphics/PVGraphicClassLoader.h"

#include "graphics/PVFullColorBitmapGraphic.h"
#include "graphics/PVOneColorBitmapGraphic.h"

#include <map>

namespace {

std::map<std::string, PVGraphicClassLoader::Factory, std::less<>>& factories()
{
  // Built on the first call, so it exists whenever a registration runs. The transparent comparator
  // std::less<> lets isRegistered search by string_view without making a string.
  static std::map<std::string, PVGraphicClassLoader::Factory, std::less<>> registered;
  return registered;
}

}  // namespace

void PVGraphicClassLoader::registerGraphicClasses()
{
  // Each kind of graphic adds its registration here as it joins the program.
  PVFullColorBitmapGraphic::registerWithClassLoader();
  PVOneColorBitmapGraphic::registerWithClassLoader();
}

void PVGraphicClassLoader::registerClass(std::string className, Factory factory)
{
  // Assignment means that registering a name again replaces its earlier factory.
  factories()[std::move(className)] = std::move(factory);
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
  const std::string* className = dict->string("k012");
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
  // Runs after the null check, on a graphic its factory has finished reading.
  graphic->makeFlagsAgreeWithContent();
  return graphic;
}

std::vector<std::shared_ptr<PVGraphic>> PVGraphicClassLoader::loadGraphics(const platform::PlistArray& entries,
                                                                           PVContextInfo& context)
{
  std::vector<std::shared_ptr<PVGraphic>> graphics;
  graphics.reserve(entries.size());
  for (const platform::PlistValue& entry : entries) {
    // Skipped entries leave no gap: the result holds no null, keeps the stored order and may be
    // shorter than entries.
    if (std::shared_ptr<PVGraphic> graphic = loadGraphic(entry, context))
      graphics.push_back(std::move(graphic));
  }
  return graphics;
}
