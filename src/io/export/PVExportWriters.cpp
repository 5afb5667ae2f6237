/*
 * Maps each export format to a function that turns a PVExportJob into a file. One table, indexed
 * by the format's enum value, holds the functions; it is filled with the built-in ones on first
 * use, and setWriter changes its entries for the whole process. The built-in functions check the
 * canvas, pass on the part of the job their writer reads and hand back its result unchanged.
 */
#include "io/export/PVExportWriters.h"

#include "io/export/PVBitmapWriter.h"
#include "io/export/PVTIFFWriter.h"
#include "io/pdf/PVPDFWriter.h"
#include "io/postscript/PVPSWriter.h"

#include <array>
#include <utility>

namespace {

// Has to equal the number of PVExportFormat values, which index the table from TIFF at 0 to PDF at
// 6. The indexing is unchecked, so a format added without raising this would reach past the end.
constexpr std::size_t kExportFormatCount = 7;

platform::Result<void> writeExportedPDF(const PVExportJob& job)
{
  if (!job.canvas)
    return platform::Failure{"the document has no canvas to draw"};
  return PVPDFWriter::pdfWriter().writePDFToFile(job.path, *job.canvas, job.writerArgs);
}

platform::Result<void> writeExportedPostScript(const PVExportJob& job)
{
  if (!job.canvas)
    return platform::Failure{"the document has no canvas to write"};
  return PVPSWriter(*job.canvas, job.path, job.writerArgs).writePS();
}

platform::Result<void> writeExportedTIFF(const PVExportJob& job)
{
  if (!job.canvas)
    return platform::Failure{"the document has no canvas to draw"};
  PVTIFFWriter writer(*job.canvas, job.exportRect, job.resolution, job.antialias, job.compress, job.drawBackground,
                      job.selectionOnly, job.path, job.colorSpace);
  return writer.writeTIFF();
}

// BMP, GIF, JPEG and PNG: the job's bitmap type tells which.
platform::Result<void> writeExportedBitmap(const PVExportJob& job)
{
  if (!job.canvas)
    return platform::Failure{"the document has no canvas to draw"};
  PVBitmapWriter writer(*job.canvas, static_cast<std::uint64_t>(job.bitmapType), job.exportRect, job.resolution,
                        job.quality, job.ditherTransparency, job.interlace, job.antialias, job.drawBackground,
                        job.selectionOnly, job.path, job.colorSpace);
  return writer.writeBitmap();
}

std::array<PVExportWriters::Writer, kExportFormatCount>& exportWriterTable()
{
  // Filled once, on whichever call comes first. setWriter gets the table through here too, so the
  // defaults are in place before a replacement and never overwrite it. A slot left unassigned
  // stays an empty function, for which hasWriter answers false.
  static std::array<PVExportWriters::Writer, kExportFormatCount> table = [] {
    std::array<PVExportWriters::Writer, kExportFormatCount> writers;
    writers[static_cast<std::size_t>(PVExportFormat::PDF)] = &writeExportedPDF;
    writers[static_cast<std::size_t>(PVExportFormat::PostScript)] = &writeExportedPostScript;
    writers[static_cast<std::size_t>(PVExportFormat::TIFF)] = &writeExportedTIFF;
    writers[static_cast<std::size_t>(PVExportFormat::BMP)] = &writeExportedBitmap;
    writers[static_cast<std::size_t>(PVExportFormat::JPEG)] = &writeExportedBitmap;
    writers[static_cast<std::size_t>(PVExportFormat::GIF)] = &writeExportedBitmap;
    writers[static_cast<std::size_t>(PVExportFormat::PNG)] = &writeExportedBitmap;
    return writers;
  }();
  return table;
}

}  // namespace

const PVExportWriters::Writer& PVExportWriters::writerFor(PVExportFormat format)
{
  // Refers into the static table, so a later setWriter for the same format shows through a
  // reference already held.
  return exportWriterTable()[static_cast<std::size_t>(format)];
}

void PVExportWriters::setWriter(PVExportFormat format, Writer writer)
{
  exportWriterTable()[static_cast<std::size_t>(format)] = std::move(writer);
}

std::optional<PVExportFormat> PVExportWriters::formatOfAction(const std::string& action)
{
  static const std::pair<const char*, PVExportFormat> actions[] = {
      {"exportTIFF:", PVExportFormat::TIFF}, {"exportJPEG:", PVExportFormat::JPEG},
      {"exportGIF:", PVExportFormat::GIF},   {"exportBMP:", PVExportFormat::BMP},
      {"exportPNG:", PVExportFormat::PNG},   {"exportPS:", PVExportFormat::PostScript},
      {"exportPDF:", PVExportFormat::PDF},
  };
  // Compares the whole text, case and colon included: "exportPDF" without its colon gives no
  // format.
  for (const auto& [name, format] : actions)
    if (action == name)
      return format;
  return std::nullopt;
}
