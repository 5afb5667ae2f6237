#pragma once
// The context handed unchanged down every reader and writer of graphics
// below a document, a paste or a drop: the document being read, its colour
// space, the file's generation and the progress panel to advance. The
// document reader fills all of them, the document writer only the panel,
// paste only the colour space; everything else stays empty.
//
// Readers of files meet damaged and foreign data. What they skip or repair
// they note in `problems`, so the user sees one report at the end instead
// of an alert per object.

#include "graphics/services/PVProgress.h"

#include "platform/color/ColorSpace.h"
#include "platform/runtime/ProblemReport.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class PVGraphicsDocument;

struct PVContextInfo {
  // "DocumentColorSpace": the colour space of the document being read; none
  // when the reader does not know it (gradients then take their own).
  platform::ColorSpacePtr documentColorSpace;
  // Damaged or dangling values that were replaced or skipped while reading.
  platform::ProblemReport problems;
  PVProgress* progressPanel = nullptr;     // not owned; none: no steps
  PVGraphicsDocument* document = nullptr;  // not owned
  // The file's generation marker (1.0 for a file that has none); nothing
  // outside a document read.
  std::optional<double> fileGeneration = std::nullopt;
  // Writing: the names of the arrowheads the graphics written so far use;
  // the document file stores the user arrowheads among them.
  std::set<std::string, std::less<>> arrowNamesSet{};
  // Writing: the names of the fonts the text written so far was set in;
  // the document file stores them.
  std::set<std::string, std::less<>> fontNamesSet{};

  // One step per graphic read or written; nothing without a panel.
  void incrementProgressPanel()
  {
    if (progressPanel)
      progressPanel->incrementProgressPanel();
  }
  void reportProblem(std::string problem) { problems.report(std::move(problem)); }
};
