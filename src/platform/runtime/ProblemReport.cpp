/*
 * Collects problems together with the path of places they were found in, keeping a bounded list
 * and counting the rest. Place objects push and pop a stack that report() copies into its entry
 * and append() puts in front of the other report's paths. New entries all pass through add(),
 * which keeps them or only counts them.
 */
#include "platform/runtime/ProblemReport.h"

#include <utility>

namespace platform {

namespace {

constexpr char kPlaceSeparator[] = " \u203a ";

// 99995 as "99,995".
std::string withThousands(std::size_t number)
{
  std::string digits = std::to_string(number);
  // Works from the right, so inserted commas never shift what is left: "1234567" becomes
  // "1234,567", then "1,234,567".
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, 1, ',');
  return digits;
}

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
  add(Problem{std::move(what), currentPlace()}, 1);
}

void ProblemReport::reportAt(std::vector<ProblemPlace> where, std::string what)
{
  add(Problem{std::move(what), std::move(where)}, 1);
}

void ProblemReport::add(Problem problem, std::size_t count)
{
  const auto known = kinds_.find(problem.what);
  // A sentence already known is still accepted when the table of kinds is full.
  if (known == kinds_.end() && kinds_.size() >= kMaxKinds) {
    unlisted_ += count;
    return;
  }
  // The sentence is copied as the key here, before the problem is moved away below.
  Kind& kind = known != kinds_.end() ? known->second : kinds_[problem.what];
  if (kind.kept >= kEntriesPerKind) {
    entries_[kind.lastEntry].moreLikeThis += count;
    return;
  }
  ++kind.kept;
  kind.lastEntry = entries_.size();
  // `count` includes the entry itself: an appended problem standing for 5 is kept with 4 more
  // behind it.
  problem.moreLikeThis = count - 1;
  entries_.push_back(std::move(problem));
}

void ProblemReport::clear()
{
  // places_ stays untouched, since each Place still open will pop its own step later.
  entries_.clear();
  kinds_.clear();
  unlisted_ = 0;
}

std::size_t ProblemReport::totalCount() const
{
  std::size_t total = unlisted_;
  for (const Problem& problem : entries_)
    total += 1 + problem.moreLikeThis;
  return total;
}

void ProblemReport::append(const ProblemReport& other)
{
  const std::vector<ProblemPlace> here = currentPlace();
  for (const Problem& problem : other.entries_) {
    Problem placed{problem.what, here};
    placed.where.insert(placed.where.end(), problem.where.begin(), problem.where.end());
    // The ones left out of the other report stay counted, behind this entry.
    add(std::move(placed), 1 + problem.moreLikeThis);
  }
  unlisted_ += other.unlisted_;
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
    if (problem.moreLikeThis > 0)
      sentence += " \u2014 and " + withThousands(problem.moreLikeThis) + " more like this";
    out.push_back(std::move(sentence));
  }
  if (unlisted_ > 0)
    out.push_back("And " + withThousands(unlisted_) + (unlisted_ == 1 ? " other problem." : " other problems."));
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
  // Removes whichever step is last, so places must end in the reverse order of their opening.
  report_.places_.pop_back();
}

}  // namespace platform
