/*
 * Keeps rendered PDF pages in one list for the process, newest first, behind one mutex. A request
 * is first checked for size, then answered from a kept drawing of the same document and placement
 * that covers the wanted area, or else drawn and put at the front, which may push others out.
 * Drawings are shared pointers, so one dropped from the list lives on while a caller still holds
 * it.
 */
#include "platform/drawing/KeptPDFPages.h"

#include <cairo.h>

#include <algorithm>
#include <list>
#include <mutex>

namespace platform {

namespace {

struct Kept {
  // Weak, so that a kept drawing does not keep its document alive.
  std::weak_ptr<const PDFDocument> document;
  KeptPDFPages::Placement placement;
  std::shared_ptr<const KeptPDFPages::Drawing> drawing;
};

// Sides are widened before multiplying, so large areas don't overflow int. The area must not be
// empty, as a negative side would turn into a huge number.
std::size_t bytesOf(const KeptPDFPages::Area& area)
{
  return static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()) * 4;
}

class Store {
public:
  // One lock for looking up and for drawing: poppler draws on one thread
  // at a time anyway, and a tile asking for a drawing another tile is
  // making waits for it here rather than making it again.
  std::shared_ptr<const KeptPDFPages::Drawing> drawing(const PDFDocument& document,
                                                       const KeptPDFPages::Placement& placement,
                                                       const KeptPDFPages::Area& wanted)
  {
    std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      // An expired document locks to null and so never matches, even if a new document now sits at
      // the old one's address.
      if (it->document.lock().get() == &document && it->placement == placement &&
          it->drawing->area.contains(wanted)) {
        kept_.splice(kept_.begin(), kept_, it);  // the newest first
        return kept_.front().drawing;
      }
    }
    auto drawn = std::make_shared<KeptPDFPages::Drawing>(draw(document, placement, wanted));
    keep(document, placement, drawn);
    return drawn;
  }

  std::size_t count()
  {
    std::lock_guard lock(mutex_);
    return kept_.size();
  }

  void clear()
  {
    std::lock_guard lock(mutex_);
    kept_.clear();
  }

private:
  static KeptPDFPages::Drawing draw(const PDFDocument& document, const KeptPDFPages::Placement& placement,
                                    const KeptPDFPages::Area& area)
  {
    KeptPDFPages::Drawing drawn{area, std::vector<std::uint8_t>(bytesOf(area), 0)};
    // cairo draws straight into the vector, which must not be resized while the surface exists.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(drawn.pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                   area.width(), area.height(), area.width() * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, placement.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_matrix_t pageToPixels;
    // Subtracting the area's corner moves it to pixel (0, 0): with phaseX 0.25 and x0 = -10 the
    // page's origin lies at 10.25.
    cairo_matrix_init(&pageToPixels, placement.xx, placement.yx, placement.xy, placement.yy,
                      placement.phaseX - area.x0, placement.phaseY - area.y0);
    cairo_set_matrix(cr, &pageToPixels);
    if (const std::optional<Size> size = document.pageSize(placement.pageIndex)) {
      cairo_rectangle(cr, 0, 0, size->width, size->height);
      cairo_clip(cr);
      document.renderPage(cr, placement.pageIndex);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return drawn;
  }

  void keep(const PDFDocument& document, const KeptPDFPages::Placement& placement,
            std::shared_ptr<const KeptPDFPages::Drawing> drawn)
  {
    kept_.push_front(Kept{document.weak_from_this(), placement, std::move(drawn)});
    // Drawings of documents that went, then the oldest past the budget;
    // the newest stays whatever its size.
    std::size_t bytes = 0;
    for (auto it = kept_.begin(); it != kept_.end();) {
      const std::size_t size = bytesOf(it->drawing->area);
      // Only drawings that stay are counted, so a small old one can outlast a larger newer one: of
      // 40, 50, 20 and 5 MiB, the 20 goes (110) and the 5 stays (95).
      if (it != kept_.begin() && (it->document.expired() || bytes + size > KeptPDFPages::kBudgetBytes)) {
        it = kept_.erase(it);
      } else {
        bytes += size;
        ++it;
      }
    }
  }

  std::mutex mutex_;
  std::list<Kept> kept_;
};

Store& store()
{
  // Made on first use; the language has threads arriving together wait until it is constructed.
  static Store shared;
  return shared;
}

}  // namespace

std::shared_ptr<const KeptPDFPages::Drawing> KeptPDFPages::drawing(const PDFDocument& document,
                                                                   const Placement& placement, const Area& wanted)
{
  // Half the budget is 48 MiB, or 4096 by 3072 pixels. With that limit the two newest drawings
  // always fit together.
  if (wanted.isEmpty() || bytesOf(wanted) > kBudgetBytes / 2)
    return nullptr;
  return store().drawing(document, placement, wanted);
}

std::size_t KeptPDFPages::keptCount()
{
  return store().count();
}

void KeptPDFPages::forgetAll()
{
  store().clear();
}

}  // namespace platform
