#include "platform/runtime/ProblemReport.h"

#include <utility>

namespace platform {

namespace {

constexpr char kPlaceSeparator[] = " \u203a ";

std::string joined(const std::string& outer, const std::string& inner)
{
  if (outer.empty())
    return inner;
  if (inner.empty())
    return outer;
  return outer + kPlaceSeparator + inner;
}

}  // namespace

void ProblemReport::report(std::string what)
{
  entries_.push_back(Problem{std::move(what), currentPlace()});
}

void ProblemReport::append(const ProblemReport& other)
{
  const std::string here = currentPlace();
  for (const Problem& problem : other.entries_)
    entries_.push_back(Problem{problem.what, joined(here, problem.where)});
}

std::vector<std::string> ProblemReport::sentences() const
{
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Problem& problem : entries_)
    out.push_back(problem.where.empty() ? problem.what : problem.what + " (" + problem.where + ")");
  return out;
}

std::string ProblemReport::currentPlace() const
{
  std::string place;
  for (const PlaceName& name : places_)
    place = joined(place, name.kind ? name.kind + (" " + std::to_string(name.number)) : name.name);
  return place;
}

ProblemReport::Place::Place(ProblemReport& report, std::string name) : report_(report)
{
  report_.places_.push_back(PlaceName{std::move(name)});
}

ProblemReport::Place::Place(ProblemReport& report, const char* kind, std::size_t number) : report_(report)
{
  report_.places_.push_back(PlaceName{{}, kind, number});
}

ProblemReport::Place::~Place()
{
  report_.places_.pop_back();
}

}  // namespace platform
