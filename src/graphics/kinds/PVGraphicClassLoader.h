#pragma once
// Rebuilding graphics from their stored dictionaries. One table pairs each
// of the program's own graphic classes with its reader, under the class name
// it stores under kClassNameKey; readers of lists of graphics (display lists,
// groups, object brushes, paste) hand every entry to the loader, which looks
// the name up in that table only. Names come from files and pasteboards: a
// name outside the table loads nothing and is reported in the reading
// context.

#include "graphics/services/PVContextInfo.h"
#include "graphics/kinds/PVGraphic.h"

#include "platform/plist/PlistValue.h"

#include <memory>
#include <string_view>
#include <vector>

class PVGraphicClassLoader {
public:
  // A class's reader: a new graphic of that class from its dictionary, or none.
  using Loader = std::shared_ptr<PVGraphic> (*)(const platform::PlistDictionary&, PVContextInfo&);
  struct GraphicClass {
    std::string_view className;
    Loader load;
  };

  PVGraphicClassLoader() = delete;

  // True for the classes a stored graphic may name.
  static bool isGraphicClass(std::string_view className);

  // The graphic stored in `entry`, its flags made to agree with what was
  // read. None, with the reason added to the context's problems, when the
  // entry is not a dictionary, names none of the program's graphic classes,
  // or its class's reader gives nothing.
  static std::shared_ptr<PVGraphic> loadGraphic(const platform::PlistValue& entry, PVContextInfo& context);
  // Every entry that loads, in order; the others are skipped and reported.
  static std::vector<std::shared_ptr<PVGraphic>> loadGraphics(const platform::PlistArray& entries,
                                                              PVContextInfo& context);
};
