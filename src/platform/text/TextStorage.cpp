/*
 * Edits go to the owned attributed string first and then raise the change count. No layout manager
 * is called on an edit, so the raised count is the only sign of it left here. Only addAttributes
 * can skip the count; the other edits raise it even when the text ends up the same.
 */
#include "platform/text/TextStorage.h"

#include "platform/text/LayoutManager.h"

namespace platform {

TextStorage::TextStorage() = default;
TextStorage::TextStorage(AttributedString string) : string_(std::move(string)) {}
TextStorage::~TextStorage() = default;

void TextStorage::setAttributedString(AttributedString string)
{
  string_ = std::move(string);
  ++changeCount_;
}

void TextStorage::setAttributes(const TextAttributes& attributes, TextRange range)
{
  string_.setAttributes(attributes, range);
  ++changeCount_;
}

void TextStorage::addAttributes(const TextAttributes& attributes, TextRange range)
{
  // Adding what every character already has changes nothing, and the
  // layout managers keep their layout.
  bool changes = false;
  string_.enumerateRuns(range, [&](const TextAttributes& current, TextRange) {
    // Tries the merge on a copy of each run's attributes; one run that would differ is enough to
    // make the edit real.
    TextAttributes added = current;
    added.add(attributes);
    changes = changes || added != current;
  });
  if (!changes)
    return;
  string_.addAttributes(attributes, range);
  ++changeCount_;
}

void TextStorage::removeAttribute(TextAttribute attribute, TextRange range)
{
  string_.removeAttribute(attribute, range);
  ++changeCount_;
}

void TextStorage::replaceCharacters(TextRange range, std::string_view utf8)
{
  string_.replaceCharacters(range, utf8);
  ++changeCount_;
}

void TextStorage::replaceCharacters(TextRange range, const AttributedString& replacement)
{
  string_.replaceCharacters(range, replacement);
  ++changeCount_;
}

LayoutManager& TextStorage::addLayoutManager(std::unique_ptr<LayoutManager> layoutManager)
{
  // Must precede the move, which leaves the pointer null. The argument itself must not be null.
  layoutManager->setTextStorage(this);
  layoutManagers_.push_back(std::move(layoutManager));
  return *layoutManagers_.back();
}

}  // namespace platform
