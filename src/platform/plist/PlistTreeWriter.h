#pragma once
// Builds what a PlistWriter is handed into one value: the same property list
// a document writes to its file, as a tree, for callers that inspect it or
// pass it on (copying, brushes, tests).

#include "platform/plist/PlistWriter.h"

#include <vector>

namespace platform {

class PlistTreeWriter final : public PlistWriter {
public:
  PlistRef write(const PlistValue& value) override;
  PlistRef write(PlistValue&& value) override;
  PlistRef writeArray(std::span<const PlistRef> items) override;
  PlistRef writeDictionary(const PlistRefDictionary& entries) override;
  bool failed() const override { return false; }

  // The value handed over as `ref`, moved out: each is taken once.
  PlistValue take(const PlistRef& ref);

  // Everything `produce` hands over, as one value.
  static PlistValue build(const PlistProducer& produce);
  // The dictionary of the entries `produce` answers.
  static PlistDictionary dictionary(const std::function<PlistRefDictionary(PlistWriter&)>& produce);

private:
  std::vector<PlistValue> values_;
};

}  // namespace platform
