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
// A damaged file can hold the same fault a hundred thousand times: of each
// kind of problem (the same sentence) only the first few entries are kept,
// the last of them counting the ones left out, and past a few hundred
// kinds new ones are only counted. The report stays short whatever the file.
//
// An operation that fails as a whole answers a Result instead.

#include <cstddef>
#include <string>
#include <unordered_map>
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
  // Entries of the same sentence reported after this one and left out.
  std::size_t moreLikeThis = 0;

  // The places in English, "layer 2 › graphic 5"; empty at the top.
  std::string whereText() const;

  bool operator==(const Problem&) const = default;
};

class ProblemReport {
public:
  // Entries kept of each sentence.
  static constexpr std::size_t kEntriesPerKind = 5;
  // Sentences kept; problems of further sentences are only counted.
  static constexpr std::size_t kMaxKinds = 200;

  // Notes a problem at the current place.
  void report(std::string what);
  // The current place, for work a reader finishes after it has moved on
  // (pictures converted together once their list is read) to be reported
  // where it was found, with reportAt.
  std::vector<ProblemPlace> currentPlace() const;
  void reportAt(std::vector<ProblemPlace> where, std::string what);

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const Problem& operator[](std::size_t index) const { return entries_[index]; }
  const Problem& front() const { return entries_.front(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const std::vector<Problem>& entries() const { return entries_; }
  void clear();
  // Problems of sentences beyond kMaxKinds, counted but not kept.
  std::size_t unlistedCount() const { return unlisted_; }
  // Every problem reported, kept or not.
  std::size_t totalCount() const;

  // Takes over another report's entries, each placed inside the current
  // place (a brush read on its own, then kept by a document).
  void append(const ProblemReport& other);

  // The entries as English sentences, each followed by its place and by
  // the count of the ones like it left out ("and 99,995 more like this"),
  // then the count of unlisted problems: what a window shows when it has
  // nothing better.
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

  struct Kind {
    std::size_t kept = 0;
    std::size_t lastEntry = 0;  // index in entries_
  };

  // Keeps `problem` or counts it against its kind; `count` problems like it.
  void add(Problem problem, std::size_t count);

  std::vector<Problem> entries_;
  std::unordered_map<std::string, Kind> kinds_;
  std::size_t unlisted_ = 0;
  std::vector<OpenPlace> places_;
};

}  // namespace platform
