#pragma once
// Array edits whose index travels as a plain number, so that inserting,
// removing and moving an element can be recorded as undo operations with
// object arguments (layers palette, swatches). An index out of range changes
// nothing and answers false instead of corrupting memory.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

template <typename T>
bool removeObjectAtIndexAsNSNumber(std::vector<T>& array, std::int64_t index)
{
  if (index < 0 || static_cast<std::uint64_t>(index) >= array.size())
    return false;
  array.erase(array.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

template <typename T>
bool insertObject(std::vector<T>& array, T object, std::int64_t index)
{
  if (index < 0 || static_cast<std::uint64_t>(index) > array.size())
    return false;
  array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
  return true;
}

// Removes every element equal to `object` and inserts one copy at `index`
// (an index into the array after the removal). Answers false, leaving the
// array as it was, when the object is not there or the index is out of range.
template <typename T>
bool moveObject(std::vector<T>& array, const T& object, std::int64_t index)
{
  auto occurrences = static_cast<std::size_t>(std::count(array.begin(), array.end(), object));
  if (occurrences == 0 || index < 0 || static_cast<std::uint64_t>(index) > array.size() - occurrences)
    return false;
  T kept = object;  // `object` may live inside the array
  std::erase(array, kept);
  array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), std::move(kept));
  return true;
}

}  // namespace platform
