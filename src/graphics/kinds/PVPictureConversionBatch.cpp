#include "graphics/kinds/PVPictureConversionBatch.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"

#include "platform/pdf/PostScriptConverter.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <span>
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
  // Each EPS picture is converted once in a read, however often it is
  // placed: the first placement of it converts it, the others take what
  // that made.
  std::vector<std::span<const std::uint8_t>> sources;
  std::vector<bool> converts(waiting.size(), false);
  std::set<std::span<const std::uint8_t>, PVPictureBytesOrder> seen;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    const std::span<const std::uint8_t> source = waiting[i].picture->epsSource();
    if (context.epsConversions.contains(source) || !seen.insert(source).second)
      continue;
    converts[i] = true;
    sources.push_back(source);
  }
  std::vector<std::optional<platform::PostScriptConversion>> conversions;
  if (!sources.empty()) {
    // All the time the budget has left: the conversions share it, however
    // many run at once.
    const double seconds = context.budget.conversionSecondsFor(std::numeric_limits<double>::max());
    // Their memory is the document's too: together they take at most what
    // its budget has left.
    platform::PostScriptConverter::Limits limits;
    limits.memoryBytes = std::min(limits.memoryBytes, context.budget.bytesLeft());
    const auto start = std::chrono::steady_clock::now();
    conversions = platform::PostScriptConverter(limits).convertAll(sources, kConcurrentConversions, seconds);
    context.budget.spendConversionSeconds(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // In the order they were read, so that the report is the same every time;
  // the first placement of a picture comes before the others.
  std::size_t next = 0;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    const std::shared_ptr<PVFullColorBitmapGraphic>& picture = waiting[i].picture;
    if (converts[i]) {
      // Kept by its data before the conversion replaces it.
      const std::span<const std::uint8_t> source = picture->epsSource();
      PVEPSConversion& converted = context.epsConversions[std::vector<std::uint8_t>(source.begin(), source.end())];
      converted.problems = picture->takeConversion(std::move(conversions[next++]), waiting[i].place, context);
      converted.picture = picture;
    } else if (const auto found = context.epsConversions.find(picture->epsSource());
               found != context.epsConversions.end()) {
      picture->takeSharedConversion(*found->second.picture, found->second.problems, waiting[i].place, context);
    }
  }
}
