#pragma once
// What a reader repaired or skipped. Readers of files meet damaged and
// foreign data; instead of failing, or alerting once per object, they take
// a default or leave the value out and note it here, so the user sees one
// report at the end. Each entry says what happened and where: readers of
// nested things (layers, groups, brushes) open a Place for each, and every
// entry made inside it carries the path of places it was found in. The
// window decides how to word and translate the list; the places are kept
// as words and numbers for that reason, not as finished text.
//
// An operation that fails as a whole answers a Result instead.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// One step of the way to a problem: a kind of thing ("layer", "graphic",
// "window state") and, for things of a list, its number counted from 1.
struct ProblemPlace {
  std::string kind;
  std::size_t number = 0;  // 0: the thing is not one of a list

  bool operator==(const ProblemPlace&) const = default;
};

struct Problem {
  // What was wrong and what the reader did about it, an English sentence.
  std::string what;
  // Where it was found, outermost first; empty at the top of what was read.
  std::vector<ProblemPlace> where;

  // The places in English, "layer 2 › graphic 5"; empty at the top.
  std::string whereText() const;

  bool operator==(const Problem&) const = default;
};

class ProblemReport {
public:
  // Notes a problem at the current place.
  void report(std::string what);

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const Problem& operator[](std::size_t index) const { return entries_[index]; }
  const Problem& front() const { return entries_.front(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const std::vector<Problem>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

  // Takes over another report's entries, each placed inside the current
  // place (a brush read on its own, then kept by a document).
  void append(const ProblemReport& other);

  // The entries as English sentences, each followed by its place: what a
  // window shows when it has nothing better.
  std::vector<std::string> sentences() const;

  // Entries made while a Place lives are found inside it. Places nest; each
  // ends with its scope. A place costs no text until something is reported
  // in it (its kind is a literal), so readers can open one for every
  // graphic.
  class Place {
  public:
    // `kind` must outlive the place: a string literal.
    Place(ProblemReport& report, const char* kind, std::size_t number = 0);
    ~Place();
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

  private:
    ProblemReport& report_;
  };

private:
  struct OpenPlace {
    const char* kind;
    std::size_t number;
  };

  std::vector<ProblemPlace> currentPlace() const;

  std::vector<Problem> entries_;
  std::vector<OpenPlace> places_;
};

}  // namespace platform
