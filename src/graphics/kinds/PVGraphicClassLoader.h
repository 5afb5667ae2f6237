#pragma once
// Rebuilding graphics from their stored dictionaries. Each kind of graphic
// registers a factory under its class name, the name it stores under
// kClassNameKey; readers of lists of graphics (display lists, groups, object
// brushes, paste) hand every entry to the loader, which looks the name up
// among these registered kinds only. Names come from files and pasteboards:
// an unknown name loads nothing and is reported in the reading context.

#include "graphics/services/PVContextInfo.h"
#include "graphics/kinds/PVGraphic.h"

#include "platform/plist/PlistValue.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PVGraphicClassLoader {
public:
  // A kind's reader: a new graphic of that kind from its dictionary, or none.
  using Factory = std::function<std::shared_ptr<PVGraphic>(const platform::PlistDictionary&, PVContextInfo&)>;

  PVGraphicClassLoader() = delete;

  // Registers the program's own kinds of graphics; readers call it before
  // they load. Registering again changes nothing.
  static void registerGraphicClasses();
  // Registers (or replaces) the factory of one kind.
  static void registerClass(std::string className, Factory factory);
  static bool isRegistered(std::string_view className);

  // The graphic stored in `entry`, its flags made to agree with what was
  // read. None, with the reason added to the context's problems, when the
  // entry is not a dictionary, names no registered kind, or its kind's
  // reader gives nothing.
  static std::shared_ptr<PVGraphic> loadGraphic(const platform::PlistValue& entry, PVContextInfo& context);
  // Every entry that loads, in order; the others are skipped and reported.
  static std::vector<std::shared_ptr<PVGraphic>> loadGraphics(const platform::PlistArray& entries,
                                                              PVContextInfo& context);
};
