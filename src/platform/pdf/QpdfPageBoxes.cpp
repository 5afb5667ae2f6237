/*
 * Opens a PDF from memory with qpdf and copies out the pages' media boxes in page order, dropping
 * those already gathered if a later page fails.
 */
#include "platform/pdf/QpdfPageBoxes.h"

// Use qpdf's interface without its old PointerHolder type.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <exception>

namespace platform {

std::vector<QpdfPageBox> qpdfMediaBoxes(const std::uint8_t* data, std::size_t size)
{
  std::vector<QpdfPageBox> boxes;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("placed PDF", reinterpret_cast<const char*>(data), size);
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      // Also finds a box inherited from the page tree, so a page need not carry its own.
      QPDFObjectHandle box = page.getMediaBox();
      if (!box.isRectangle())
        return {};
      const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
      boxes.push_back({r.llx, r.lly, r.urx, r.ury});
    }
  } catch (const std::exception&) {
    return {};
  }
  return boxes;
}

}  // namespace platform
