#pragma once
// The text of a text stack: an attributed string that owns the layout
// managers laying it out. Every change goes through the storage so that the
// layout managers lay the text out again when they are next asked.

#include "platform/text/AttributedString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class LayoutManager;

class TextStorage {
public:
  TextStorage();
  explicit TextStorage(AttributedString string);
  ~TextStorage();
  TextStorage(const TextStorage&) = delete;
  TextStorage& operator=(const TextStorage&) = delete;

  const AttributedString& attributedString() const { return string_; }
  void setAttributedString(AttributedString string);

  void setAttributes(const TextAttributes& attributes, TextRange range);
  void addAttributes(const TextAttributes& attributes, TextRange range);
  void removeAttribute(TextAttribute attribute, TextRange range);
  void replaceCharacters(TextRange range, std::string_view utf8);
  void replaceCharacters(TextRange range, const AttributedString& replacement);

  // The storage owns its layout managers; answers the one added.
  LayoutManager& addLayoutManager(std::unique_ptr<LayoutManager> layoutManager);
  const std::vector<std::unique_ptr<LayoutManager>>& layoutManagers() const { return layoutManagers_; }

  // Grows with every change of the text or its attributes.
  std::uint64_t changeCount() const { return changeCount_; }

private:
  AttributedString string_;
  std::vector<std::unique_ptr<LayoutManager>> layoutManagers_;
  std::uint64_t changeCount_ = 0;
};

}  // namespace platform
