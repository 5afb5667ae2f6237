#include "platform/runtime/ProblemReport.h"

#include <utility>

namespace platform {

namespace {

constexpr char kPlaceSeparator[] = " \u203a ";

}  // namespace

std::string Problem::whereText() const
{
  std::string text;
  for (const ProblemPlace& place : where) {
    if (!text.empty())
      text += kPlaceSeparator;
    text += place.kind;
    if (place.number > 0) {
      text += ' ';
      text += std::to_string(place.number);
    }
  }
  return text;
}

void ProblemReport::report(std::string what)
{
  entries_.push_back(Problem{std::move(what), currentPlace()});
}

void ProblemReport::append(const ProblemReport& other)
{
  const std::vector<ProblemPlace> here = currentPlace();
  for (const Problem& problem : other.entries_) {
    Problem placed{problem.what, here};
    placed.where.insert(placed.where.end(), problem.where.begin(), problem.where.end());
    entries_.push_back(std::move(placed));
  }
}

std::vector<std::string> ProblemReport::sentences() const
{
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Problem& problem : entries_) {
    std::string sentence = problem.what;
    if (!problem.where.empty()) {
      sentence += " (";
      sentence += problem.whereText();
      sentence += ')';
    }
    out.push_back(std::move(sentence));
  }
  return out;
}

std::vector<ProblemPlace> ProblemReport::currentPlace() const
{
  std::vector<ProblemPlace> place;
  place.reserve(places_.size());
  for (const OpenPlace& open : places_)
    place.push_back(ProblemPlace{open.kind, open.number});
  return place;
}

ProblemReport::Place::Place(ProblemReport& report, const char* kind, std::size_t number) : report_(report)
{
  report_.places_.push_back(OpenPlace{kind, number});
}

ProblemReport::Place::~Place()
{
  report_.places_.pop_back();
}

}  // namespace platform
