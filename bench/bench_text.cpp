// Cost of what reading a text object does: laying its string out and
// building one outline per glyph; and of its string's archive. Lengths are
// the characters of one paragraph.
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/LayoutManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace platform;

namespace {

AttributedString sampleText(std::size_t characters)
{
  const std::string words = "Pellmark draws text as outlines, glyph by glyph. ";
  std::string text;
  while (text.size() < characters)
    text += words;
  text.resize(characters);
  TextAttributes attributes;
  attributes.font = Font::systemFont(24);
  AttributedString string(text, attributes);
  attributes.font = Font::systemFont(36);
  string.addAttributes(attributes, {characters / 3, characters / 3});
  return string;
}

// A text stack laying out `text` afresh at every pass of the benchmark.
struct Stack {
  TextStorage storage;
  LayoutManager& layout = storage.addLayoutManager(std::make_unique<LayoutManager>());
  Stack() { layout.addTextContainer(std::make_unique<TextContainer>()); }
};

}  // namespace

static void BM_LayOutAndBuildOutlines(benchmark::State& state)
{
  const AttributedString text = sampleText(static_cast<std::size_t>(state.range(0)));
  Stack stack;
  for (auto _ : state) {
    stack.storage.setAttributedString(text);
    for (std::size_t g = 0; g < stack.layout.numberOfGlyphs(); ++g)
      benchmark::DoNotOptimize(stack.layout.glyphOutlineAtIndex(g));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayOutAndBuildOutlines)->Arg(20)->Arg(200)->Arg(2000);

static void BM_LayOut(benchmark::State& state)
{
  const AttributedString text = sampleText(static_cast<std::size_t>(state.range(0)));
  Stack stack;
  for (auto _ : state) {
    stack.storage.setAttributedString(text);
    benchmark::DoNotOptimize(stack.layout.numberOfGlyphs());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayOut)->Arg(20)->Arg(200)->Arg(2000);

static void BM_ArchiveRoundTrip(benchmark::State& state)
{
  const AttributedString text = sampleText(200);
  for (auto _ : state)
    benchmark::DoNotOptimize(AttributedString::fromArchiveData(text.archiveData()));
}
BENCHMARK(BM_ArchiveRoundTrip);
