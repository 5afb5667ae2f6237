/*
 * Drives a PathList and a plain vector through one table of edits, with contents() turning the
 * list into a vector for the comparison after each step. The steps share a single list and a
 * single model owned by the loop at the end, so their order matters: the copy step writes index 2
 * and therefore needs the three pushes before it. A step that must leave the list's value as it
 * was does not touch the model.
 */
#include "graphics/kinds/PathList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::BezierPath;

BezierPath square(double side)
{
  return BezierPath::withRect({0, 0, side, side});
}

// Reads the list twice, by iterator and by index, and expects both readings and size() to agree. A
// path reached properly by one route but not by the other therefore fails here, before the result
// is compared with the model.
std::vector<BezierPath> contents(const PathList& list)
{
  std::vector<BezierPath> paths;
  for (const BezierPath& path : list)
    paths.push_back(path);
  EXPECT_EQ(paths.size(), list.size());
  for (std::size_t i = 0; i < paths.size(); ++i)
    EXPECT_EQ(list[i], paths[i]) << "index " << i;
  return paths;
}

// The list keeps its first path in place and the rest apart; every way of
// filling, copying and moving it must read like a vector of the same paths.
TEST(PathList, ReadsLikeAVectorThroughEveryChange)
{
  // Each step changes the list and a vector alike, starting from the
  // list and vector the previous step left.
  using Step = void (*)(PathList&, std::vector<BezierPath>&);
  const std::pair<const char*, Step> steps[] = {
      {"push the first",
       [](PathList& l, std::vector<BezierPath>& v) {
         l.push_back(square(1));
         v.push_back(square(1));
       }},
      {"push a second",
       [](PathList& l, std::vector<BezierPath>& v) {
         l.push_back(square(2));
         v.push_back(square(2));
       }},
      {"push a third",
       [](PathList& l, std::vector<BezierPath>& v) {
         l.push_back(square(3));
         v.push_back(square(3));
       }},
      {"copy, then change the copy",
       [](PathList& l, std::vector<BezierPath>&) {
         // The model stays untouched, so the comparison after this step fails if a write to the
         // copy reaches the original. Index 0 and index 2 are both written, which covers the path
         // kept in place and one of those kept apart.
         PathList copy = l;
         copy.front() = square(8);
         copy[2] = square(8);
         EXPECT_EQ(copy.size(), 3u);
       }},
      {"copy-assign over a longer list",
       [](PathList& l, std::vector<BezierPath>& v) {
         PathList one;
         one.push_back(square(9));
         PathList copy = l;
         // Three paths shrink to one here and grow back to three below. A leftover from the longer
         // list would show in the final comparison or in its size.
         l = one;
         v = {square(9)};
         EXPECT_EQ(contents(one), v) << "the source is kept";
         l = copy;
         v = {square(1), square(2), square(3)};
       }},
      {"move out and back",
       [](PathList& l, std::vector<BezierPath>&) {
         PathList moved(std::move(l));
         EXPECT_TRUE(l.empty());
         l = std::move(moved);
         EXPECT_TRUE(moved.empty());
       }},
      {"self-assign",
       [](PathList& l, std::vector<BezierPath>&) {
         PathList& same = l;
         l = same;
       }},
      {"replace the first through front",
       [](PathList& l, std::vector<BezierPath>& v) {
         l.front() = square(5);
         v.front() = square(5);
       }},
      {"hold just one",
       [](PathList& l, std::vector<BezierPath>& v) {
         // The list holds three paths at this point, so assignOne has to drop the later two as
         // well as replace the first.
         l.assignOne(square(7));
         v = {square(7)};
       }},
      {"emplace a second",
       [](PathList& l, std::vector<BezierPath>& v) {
         // The rectangle is appended through the returned reference, so it reaches the list only
         // if emplace_back returns the stored path itself.
         l.emplace_back().appendRect({1, 1, 2, 2});
         v.emplace_back().appendRect({1, 1, 2, 2});
       }},
      {"clear",
       [](PathList& l, std::vector<BezierPath>& v) {
         l.clear();
         v.clear();
       }},
      {"reserve, then emplace the first",
       [](PathList& l, std::vector<BezierPath>& v) {
         // Reserving on the cleared list must not change its size: the model makes no matching
         // call, and the next emplace has to become index 0.
         l.reserve(4);
         l.emplace_back().appendRect({0, 0, 3, 3});
         v.emplace_back().appendRect({0, 0, 3, 3});
       }},
  };
  PathList list;
  std::vector<BezierPath> model;
  EXPECT_TRUE(list.empty());
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step(list, model);
    EXPECT_EQ(contents(list), model);
    EXPECT_EQ(list.empty(), model.empty());
  }
}

}  // namespace
