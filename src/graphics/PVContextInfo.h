#pragma once
// The context handed unchanged down every reader and writer of graphics
// below a document, a paste or a brush: the progress panel to advance, the
// document being read, its colour space and the file's generation. The
// document reader fills all of them, the document writer only the panel,
// paste only the colour space; everything else stays empty.
//
// Readers of files meet damaged and foreign data. What they skip or repair
// they describe in `problems`, so the caller can tell the user once at the
// end instead of failing the whole read.

#include "graphics/PVProgress.h"

#include "platform/ColorSpace.h"

#include <optional>
#include <string>
#include <vector>

class PVGraphicsDocument;

struct PVContextInfo {
  PVProgress* progressPanel = nullptr;        // not owned; none: no steps
  PVGraphicsDocument* document = nullptr;     // not owned
  platform::ColorSpacePtr documentColorSpace; // for gradient fills
  // The file's generation marker (1.0 for a file that has none); nothing
  // outside a document read.
  std::optional<double> fileGeneration;
  std::vector<std::string> problems;

  // One step per graphic read or written; nothing without a panel.
  void incrementProgressPanel()
  {
    if (progressPanel)
      progressPanel->incrementProgressPanel();
  }
  void reportProblem(std::string problem) { problems.push_back(std::move(problem)); }
};
