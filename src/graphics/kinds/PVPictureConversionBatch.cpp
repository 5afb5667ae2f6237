#include "graphics/kinds/PVPictureConversionBatch.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"

#include "platform/pdf/PostScriptConverter.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

PVPictureConversionBatch::PVPictureConversionBatch(PVContextInfo& context) : context_(context)
{
  ++context_.openConversionBatches;
}

PVPictureConversionBatch::~PVPictureConversionBatch()
{
  if (--context_.openConversionBatches == 0)
    convertWaiting(context_);
}

void PVPictureConversionBatch::convert(const std::shared_ptr<PVFullColorBitmapGraphic>& picture,
                                       PVContextInfo& context)
{
  context.waitingConversions.push_back({picture, context.problems.currentPlace()});
  if (context.openConversionBatches == 0)
    convertWaiting(context);
}

void PVPictureConversionBatch::convertWaiting(PVContextInfo& context)
{
  std::vector<PVWaitingConversion> waiting = std::exchange(context.waitingConversions, {});
  if (waiting.empty())
    return;
  std::vector<std::span<const std::uint8_t>> sources;
  for (const PVWaitingConversion& entry : waiting)
    sources.push_back(entry.picture->epsSource());
  // All the time the budget has left: the conversions share it, however
  // many run at once.
  const double seconds = context.budget.conversionSecondsFor(std::numeric_limits<double>::max());
  // Their memory is the document's too: together they take at most what
  // its budget has left.
  platform::PostScriptConverter::Limits limits;
  limits.memoryBytes = std::min(limits.memoryBytes, context.budget.bytesLeft());
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::optional<platform::PostScriptConversion>> conversions =
      platform::PostScriptConverter(limits).convertAll(sources, kConcurrentConversions, seconds);
  context.budget.spendConversionSeconds(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  // In the order they were read, so that the report is the same every time.
  for (std::size_t i = 0; i < waiting.size(); ++i)
    waiting[i].picture->takeConversion(std::move(conversions[i]), waiting[i].place, context);
}
