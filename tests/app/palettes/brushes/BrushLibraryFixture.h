#pragma once
// Brush libraries on disk for one case: a resources folder of the case's
// own (the program's resources linked in) whose "Pell Brushes" holds
// the system libraries, an empty user "Brush Libraries" folder, and a trash
// of the case's own ($XDG_DATA_HOME). Everything goes when the case ends.

#include "app/PaletteFakes.h"
#include "app/palettes/brushes/PVBrushLibraryFolders.h"
#include "graphics/brushes/PVBrush.h"
#include "platform/system/WorkspaceServices.h"
#include "support/EnvironmentGuard.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace pellmark::testing {

class BrushLibraryTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    ASSERT_TRUE(root.isValid());
    const std::filesystem::path resources = path("resources");
    std::filesystem::create_directories(resources / "Pell Brushes");
    for (const auto& entry : std::filesystem::directory_iterator(sourceFolder() / "resources"))
      if (entry.path().filename() != "Pell Brushes")
        std::filesystem::create_symlink(entry.path(), resources / entry.path().filename());
    platform::setResourceFolderOverride(resources.string());
    std::filesystem::create_directories(path("xdg"));
    environment.set("XDG_DATA_HOME", path("xdg").string());
    const auto user = PVBrushLibraryFolders::userBrushLibraryPath();
    ASSERT_TRUE(user);
    userFolder = *user;
    std::filesystem::remove_all(userFolder);
    systemFolder = resources / "Pell Brushes";
  }
  void TearDown() override
  {
    std::filesystem::remove_all(userFolder);
    platform::Workspace::setDesktopServices({});
    PaletteTest::TearDown();
  }

  std::filesystem::path path(const std::string& relative) const
  {
    return std::filesystem::path(root.path().toStdString()) / relative;
  }
  // A small brush file of `type` at `file`, its folders made.
  static void writeBrush(const std::filesystem::path& file, std::int64_t type = PVBrush::kSmooth)
  {
    std::filesystem::create_directories(file.parent_path());
    auto brush = std::make_shared<PVBrush>();
    brush->setBrushType(type);
    brush->setMaxBrushWidth(12);
    brush->setMinBrushWidth(3);
    ASSERT_TRUE(brush->writeBrushToFile(file.string())) << file;
  }
  static void writeText(const std::filesystem::path& file, const std::string& text)
  {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  // System A.pbl (two brushes, a sub-folder with a brush, a text file, a
  // truncated brush, a link to a brush elsewhere), a folder "B" without
  // the extension, a file "C.pbl", and the user's My Brushes.pbl with one.
  void makeFixtureTree()
  {
    const auto a = systemFolder / "A.pbl";
    writeBrush(a / "one.pbr");
    writeBrush(a / "two.pbr", PVBrush::kShaded);
    writeBrush(a / "inner" / "three.pbr");
    writeText(a / "notes.txt", "not a brush");
    writeBrush(path("elsewhere/four.pbr"));
    std::filesystem::create_symlink(path("elsewhere/four.pbr"), a / "four.pbr");
    std::filesystem::copy_file(a / "one.pbr", a / "cut.pbr");
    std::filesystem::resize_file(a / "cut.pbr", std::filesystem::file_size(a / "cut.pbr") / 2);
    writeBrush(systemFolder / "B" / "five.pbr");
    writeText(systemFolder / "C.pbl", "a file, not a library");
    writeBrush(userFolder / "My Brushes.pbl" / "mine.pbr");
  }
  std::string systemLibrary(const std::string& name) const { return (systemFolder / name).string(); }
  std::string userLibrary(const std::string& name) const { return (userFolder / name).string(); }

  QTemporaryDir root;
  EnvironmentGuard environment;
  std::filesystem::path systemFolder;
  std::filesystem::path userFolder;
};

}  // namespace pellmark::testing
