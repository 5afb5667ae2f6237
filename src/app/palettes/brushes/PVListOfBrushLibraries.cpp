/*
 * Scans the system and user library folders for entries that are libraries and keeps them in one
 * vector, so a row number, a name and a lookup refer to the same position. Loading clears and
 * refills that vector, and an index taken before a load may mean another library after it. The
 * user variant replaces the load: it leaves out the system folder and makes a first library when
 * its scan finds none.
 */
#include "app/palettes/brushes/PVListOfBrushLibraries.h"

#include "app/palettes/brushes/PVBrushLibraryFolders.h"
#include "platform/runtime/Localization.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

PVListOfBrushLibraries::PVListOfBrushLibraries()
{
  brushLibraryArray_.reserve(10);
}

void PVListOfBrushLibraries::addLibrariesIn(const std::string& folder)
{
  for (const PVBrushLibraryFolders::Entry& entry : PVBrushLibraryFolders::entriesOf(folder)) {
    const fs::path path(entry.path);
    // The comparison heeds case, so "A.PBL" is passed over. "/u/Ink.v2.pbl" is kept as
    // "/u/Ink.v2": stem() drops the last extension only.
    if (entry.isFolder && path.extension() == std::string(".") + PVBrushLibraryFolders::kLibraryExtension)
      brushLibraryArray_.push_back((path.parent_path() / path.stem()).string());
  }
}

void PVListOfBrushLibraries::loadListOfBrushLibraries()
{
  brushLibraryArray_.clear();
  if (const auto system = PVBrushLibraryFolders::systemBrushLibraryPath())
    addLibrariesIn(*system);
  if (const auto user = PVBrushLibraryFolders::userBrushLibraryPath())
    addLibrariesIn(*user);
}

std::string PVListOfBrushLibraries::objectValue(int column, std::size_t row) const
{
  // A negative row cast to std::size_t becomes huge and fails this bound too.
  if (column != 1 || row >= brushLibraryArray_.size())
    return {};
  return PVBrushLibraryFolders::displayName(brushLibraryArray_[row]);
}

std::string PVListOfBrushLibraries::libraryNameForIndex(std::size_t index) const
{
  return index < brushLibraryArray_.size() ? brushLibraryArray_[index] : std::string();
}

std::int64_t PVListOfBrushLibraries::indexForLibraryName(const std::string& name) const
{
  const auto found = std::find(brushLibraryArray_.begin(), brushLibraryArray_.end(), name);
  return found == brushLibraryArray_.end() ? -1 : found - brushLibraryArray_.begin();
}

PVListOfUserBrushLibraries::PVListOfUserBrushLibraries(std::function<void()> madeFirstLibrary)
    : madeFirstLibrary_(std::move(madeFirstLibrary))
{
}

void PVListOfUserBrushLibraries::loadListOfBrushLibraries()
{
  brushLibraryArray_.clear();
  const auto user = PVBrushLibraryFolders::userBrushLibraryPath();
  if (!user)
    return;
  addLibrariesIn(*user);
  if (!brushLibraryArray_.empty())
    return;
  const fs::path folder = fs::path(*user) / platform::localized("My Brushes.pbl");
  std::error_code error;
  fs::create_directories(folder, error);
  // create_directories returns false without an error when the folder is already there, so its
  // result is not used: the error and the disk decide.
  if (error || !fs::is_directory(folder, error))
    return;
  // Put in by hand in the form addLibrariesIn gives, without a second scan. It goes in before the
  // callback runs, so whoever is told finds the list complete.
  brushLibraryArray_.push_back((folder.parent_path() / folder.stem()).string());
  if (madeFirstLibrary_)
    madeFirstLibrary_();
}
