#pragma once
// Makes the full-colour graphics of pictures a user brings into a drawing
// (File > Import Image…, Paste, a drop) as a document's read makes those it
// holds: a placed PDF page is tried and drawn for picking in children that
// stop when the pictures' shared time runs out, and a page stopped is kept,
// shown as a placeholder, and reported with its reason. While a child works
// the progress panel keeps painting: the one the command shows, or one of
// the maker's own, shown once the first PDF page is met.

#include "platform/images/Image.h"
#include "platform/runtime/ReadBudget.h"

#include <memory>
#include <string>
#include <vector>

class PVFullColorBitmapGraphic;
class PVProgressPanel;

class PVPictureGraphicsMaker {
public:
  // `shown`: the progress panel the command shows meanwhile; none to have
  // the maker show one when it must wait. It must outlive the maker.
  explicit PVPictureGraphicsMaker(PVProgressPanel* shown = nullptr);
  ~PVPictureGraphicsMaker();
  PVPictureGraphicsMaker(const PVPictureGraphicsMaker&) = delete;
  PVPictureGraphicsMaker& operator=(const PVPictureGraphicsMaker&) = delete;

  // The graphic of `image` (PVFullColorBitmapGraphic::withImage); none for
  // an image that gives none.
  std::shared_ptr<PVFullColorBitmapGraphic> graphicOf(platform::Image image);

  // The time and memory the pictures share, for readers that try a page
  // before the maker sees it.
  platform::ReadBudget& budget() { return budget_; }

  // Why pictures made so far are shown as placeholders, one sentence each.
  const std::vector<std::string>& problems() const { return problems_; }
  // Ends the maker's own progress panel, and tells the user of the
  // problems in one alert; nothing when there are none.
  void reportProblems();
  // That alert, for `problems`.
  static void alertPlaceholders(const std::vector<std::string>& problems);

private:
  void keepPainting();

  PVProgressPanel* shown_;
  std::unique_ptr<PVProgressPanel> own_;
  platform::ReadBudget budget_;
  std::vector<std::string> problems_;
};
