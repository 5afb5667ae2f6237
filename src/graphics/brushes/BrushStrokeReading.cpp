/*
 * Reads and writes the parts that brush strokes store alike: the centre line, the pressure curve
 * and the brush copy. A part that is absent comes back as nullopt or null.
 */
#include "graphics/brushes/BrushStrokeReading.h"

#include "graphics/brushes/PVBrush.h"

#include "geometry/KeyedArchiving.h"

#include <string>
#include <vector>

std::optional<platform::BezierPath> readStrokePath(const platform::PlistDictionary& dict, const char* key)
{
  const platform::PlistData* data = dict.data(key);
  // Empty data is how writeStrokeCentreLine stores a missing pressure curve, so it must not reach
  // unarchivePath.
  if (!data || data->empty())
    return std::nullopt;
  return unarchivePath(*data);
}

void writeStrokeCentreLine(platform::PlistDictionary& dict, const platform::BezierPath& hilitePath,
                           const std::optional<platform::BezierPath>& pressureSpline)
{
  dict[kStrokeCentreLineKey] = archivePath(hilitePath);
  dict[kStrokePressureSplineKey] = pressureSpline ? archivePath(*pressureSpline) : platform::PlistData();
}

std::shared_ptr<PVBrush> readStrokeBrush(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  const platform::PlistDictionary* brushDict = dict.dictionary(kStrokeBrushKey);
  // A stroke without a brush entry returns null silently; only an unreadable brush is reported.
  if (!brushDict)
    return nullptr;
  // Lives until the function returns, so it still exists while both problems below are reported.
  platform::ProblemReport::Place inBrush(context.problems, "brush");
  platform::Result<std::shared_ptr<PVBrush>> brush = PVBrush::brushFromPropertyList(*brushDict, &context.problems);
  if (!brush) {
    context.reportProblem(brush.error());
    context.reportProblem("The brush of a brush stroke could not be read; the stroke cannot be re-brushed.");
    return nullptr;
  }
  return std::move(brush).value();
}
