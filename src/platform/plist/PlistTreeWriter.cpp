/*
 * Collects handed-over values in one list, where a ref is simply the index of its value.
 * Containers are built bottom-up: their items are moved out of the list into the new array or
 * dictionary, which is then appended and gets a ref of its own.
 */
#include "platform/plist/PlistTreeWriter.h"

namespace platform {

PlistRef PlistTreeWriter::write(const PlistValue& value)
{
  return write(PlistValue(value));
}

PlistRef PlistTreeWriter::write(PlistValue&& value)
{
  values_.push_back(std::move(value));
  return PlistRef{.object = values_.size() - 1};
}

PlistRef PlistTreeWriter::writeArray(std::span<const PlistRef> items)
{
  PlistArray array;
  array.reserve(items.size());
  // Writing an item empties its slot but keeps it in the list, so the indices in other refs stay
  // right.
  for (const PlistRef& item : items)
    array.push_back(take(item));
  return write(PlistValue(std::move(array)));
}

PlistRef PlistTreeWriter::writeDictionary(const PlistRefDictionary& entries)
{
  PlistDictionary dictionary;
  for (const auto& [key, ref] : entries)
    dictionary.emplace_hint(dictionary.end(), key, take(ref));
  return write(PlistValue(std::move(dictionary)));
}

PlistValue PlistTreeWriter::take(const PlistRef& ref)
{
  // An index past the end yields a null value rather than an out-of-range access.
  if (ref.object >= values_.size())
    return PlistValue();
  return std::move(values_[ref.object]);
}

PlistValue PlistTreeWriter::build(const PlistProducer& produce)
{
  PlistTreeWriter tree;
  const PlistRef root = produce(tree);
  return tree.take(root);
}

PlistDictionary PlistTreeWriter::dictionary(const std::function<PlistRefDictionary(PlistWriter&)>& produce)
{
  PlistTreeWriter tree;
  const PlistRef root = tree.writeDictionary(produce(tree));
  // The dictionary was stored just above, so the pointer cannot be null here.
  return std::move(*tree.values_[root.object].asDictionary());
}

}  // namespace platform
