#include "graphics/brushes/BrushStrokeReading.h"

#include "graphics/brushes/PVBrush.h"

#include "geometry/KeyedArchiving.h"

#include <string>
#include <vector>

std::optional<platform::BezierPath> readStrokePath(const platform::PlistDictionary& dict, const char* key)
{
  const platform::PlistData* data = dict.data(key);
  if (!data || data->empty())
    return std::nullopt;
  return unarchivePath(*data);
}

void writeStrokeCentreLine(platform::PlistDictionary& dict, const platform::BezierPath& hilitePath,
                           const std::optional<platform::BezierPath>& pressureSpline)
{
  dict["k054"] = archivePath(hilitePath);
  dict["k115"] = pressureSpline ? archivePath(*pressureSpline) : platform::PlistData();
}

std::shared_ptr<PVBrush> readStrokeBrush(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  const platform::PlistDictionary* brushDict = dict.dictionary("k116");
  if (!brushDict)
    return nullptr;
  std::vector<std::string> problems;
  std::shared_ptr<PVBrush> brush = PVBrush::brushFromPropertyList(*brushDict, &problems);
  for (std::string& problem : problems)
    context.reportProblem(std::move(problem));
  if (!brush)
    context.reportProblem("The brush of a brush stroke could not be read; the stroke cannot be re-brushed.");
  return brush;
}
