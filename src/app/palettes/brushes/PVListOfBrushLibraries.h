#pragma once
// The brush libraries as one list of names (a library's folder path without
// its "pbl" extension): the system libraries first, then the user's, each
// in the order the file system gives them. Only folders ending in ".pbl"
// count; nothing inside them is looked at here. The user list holds only
// the user's libraries and makes "My Brushes" when there is none.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PVListOfBrushLibraries {
public:
  PVListOfBrushLibraries();
  virtual ~PVListOfBrushLibraries() = default;
  PVListOfBrushLibraries(const PVListOfBrushLibraries&) = delete;
  PVListOfBrushLibraries& operator=(const PVListOfBrushLibraries&) = delete;

  // Reads the list from disk again.
  virtual void loadListOfBrushLibraries();

  std::size_t count() const { return brushLibraryArray_.size(); }
  // Column 1: the library's last path component; other columns show nothing.
  std::string objectValue(int column, std::size_t row) const;
  // Empty for an index past the end.
  std::string libraryNameForIndex(std::size_t index) const;
  // Whole paths are compared; -1 when absent.
  std::int64_t indexForLibraryName(const std::string& name) const;
  const std::vector<std::string>& brushLibraryArray() const { return brushLibraryArray_; }

protected:
  void addLibrariesIn(const std::string& folder);
  std::vector<std::string> brushLibraryArray_;
};

class PVListOfUserBrushLibraries : public PVListOfBrushLibraries {
public:
  // Told when "My Brushes" was made, so that the libraries palette lists it.
  explicit PVListOfUserBrushLibraries(std::function<void()> madeFirstLibrary = {});
  void loadListOfBrushLibraries() override;

private:
  std::function<void()> madeFirstLibrary_;
};
