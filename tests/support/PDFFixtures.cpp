/*
 * Makes PDFs by hand or with cairo, and turns PDFs into pixels or a verdict. Handwritten files are
 * assembled by pdfOfObjects, while cairo streams its output through appendBytes. popplerRendering
 * draws in process; toolRendering and passesQpdfCheck go through runOnPDF, which puts the PDF in a
 * temporary folder, runs a shell command and collects the result before removing the folder. Both
 * renderings end as RGBA bytes, top row first, with colour not multiplied by alpha.
 */
#include "support/PDFFixtures.h"

#include <cairo-pdf.h>
#include <poppler.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pdffixtures {

Bytes pdfDrawingForHours()
{
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /XObject << /F 5 0 R >> >>"
      " /Contents 4 0 R >>",
      "<< /Length 5 >>\nstream\n/F Do\nendstream"};
  constexpr int kLevels = 8;
  for (int level = 0; level < kLevels; ++level) {
    const bool innermost = level == kLevels - 1;
    std::string content;
    for (int i = 0; i < 10; ++i)
      content += innermost ? "/G gs 0 0 200 100 re f\n" : "/F Do\n";
    // Four objects precede the forms, so level n is object 5 + n and draws object 6 + n: level 2
    // is object 7 and calls 8. Seven levels of ten calls and ten fills in the last make the 10^8.
    const std::string resources = innermost ? "<< /ExtGState << /G << /ca 0.01 >> >> >>"
                                            : "<< /XObject << /F " + std::to_string(6 + level) + " 0 R >> >>";
    objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources " + resources +
                      " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  return pdfOfObjects(objects);
}

Bytes pdfOfObjects(const std::vector<std::string>& objects, const std::string& version)
{
  std::string pdf = "%PDF-" + version + "\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at the object's number, as the
    // cross-reference table requires.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // Entry 0 heads the list of free objects, hence one entry more than there are objects.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    // A cross-reference entry is exactly 20 bytes, including the space before the newline; the
    // last char is for the terminator.
    char line[21];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return Bytes(pdf.begin(), pdf.end());
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
  auto* out = static_cast<Bytes*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

Bytes cornerPDF()
{
  Bytes out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &out, 40, 24);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0.6, 0.2);
  cairo_move_to(cr, 2, 2);
  cairo_line_to(cr, 22, 2);
  cairo_line_to(cr, 2, 16);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 0.5, 0);
  cairo_rectangle(cr, 4, 18, 34, 5);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF into `out`, so it must come before the return.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

pixeltest::Pixels popplerRendering(const Bytes& pdf, int width, int height, double left, double top, double scale)
{
  GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
  PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
  PopplerPage* page = poppler_document_get_page(document, 0);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // Translating before scaling keeps left and top in pixels: with left 5 and scale 2, a point at x
  // = 10 lands at 25.
  cairo_translate(cr, left, top);
  cairo_scale(cr, scale, scale);
  poppler_page_render(page, cr);
  cairo_destroy(cr);
  // Cairo requires a flush before the pixel memory is read directly.
  cairo_surface_flush(surface);

  pixeltest::Pixels pixels{width, height, {}};
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t p;
      // ARGB32 is a native-endian 32-bit word, so reading it whole makes the shifts right on
      // either byte order.
      std::memcpy(&p, data + y * stride + x * 4, 4);
      const std::uint32_t a = p >> 24;
      for (int shift : {16, 8, 0})
        pixels.rgba.push_back(a ? static_cast<std::uint8_t>((((p >> shift) & 0xff) * 255 + a / 2) / a) : 0);
      pixels.rgba.push_back(static_cast<std::uint8_t>(a));
    }
  }
  cairo_surface_destroy(surface);
  g_object_unref(page);
  g_object_unref(document);
  g_bytes_unref(bytes);
  return pixels;
}

namespace {

std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
  // The search resumes behind the inserted text, so a replacement containing `from` is not
  // replaced again. `from` must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

ToolRun runOnPDF(const Bytes& pdf, const std::string& commandLine, const std::string& read)
{
  char folder[] = "/tmp/pellmark-pdf-tool-XXXXXX";
  if (!::mkdtemp(folder))
    return {false, "cannot make a folder"};
  const std::string dir = folder;
  const std::string file = dir + "/file.pdf";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // command opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()),
                                              static_cast<std::streamsize>(pdf.size()));
  // The paths are already quoted here, so command lines must not quote the placeholders; the shell
  // joins '...'/page into one word.
  const std::string command =
      replacedAll(replacedAll(commandLine, "{pdf}", "'" + file + "'"), "{dir}", "'" + dir + "'") + " 2>&1";
  ToolRun run;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      run.output.append(buffer, n);
    // Zero only for a normal exit with 0. If popen fails, ok keeps its initial false.
    run.ok = ::pclose(pipe) == 0;
  }
  // After a failure the output stays the tool's own message, which callers can show.
  if (run.ok && !read.empty()) {
    std::ifstream in(dir + "/" + read, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    run.output = bytes.str();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return run;
}

namespace {

// A binary PPM ("P6 width height 255" and rows of RGB) as opaque pixels.
pixeltest::Pixels pixelsOfPPM(const std::string& ppm)
{
  // The header's four fields, each maybe after comment lines ("# ...").
  std::size_t at = 0;
  // Returns an empty string at the end of the text, which atoi turns into 0 and the check below
  // rejects. It stops on the whitespace after the field.
  const auto field = [&] {
    for (;;) {
      while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at])))
        ++at;
      if (at < ppm.size() && ppm[at] == '#') {
        at = ppm.find('\n', at);
        at = at == std::string::npos ? ppm.size() : at;
        continue;
      }
      const std::size_t begin = at;
      while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at])))
        ++at;
      return ppm.substr(begin, at - begin);
    }
  };
  const std::string magic = field();
  const int width = std::atoi(field().c_str());
  const int height = std::atoi(field().c_str());
  const int maximum = std::atoi(field().c_str());
  pixeltest::Pixels pixels{width, height, {}};
  // Exactly one whitespace byte ends the header. Skipping more could swallow pixel bytes that
  // happen to look like whitespace.
  const std::size_t start = at + 1;
  if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0 ||
      ppm.size() < start + static_cast<std::size_t>(width) * height * 3)
    return {};
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    for (std::size_t c = 0; c < 3; ++c)
      pixels.rgba.push_back(static_cast<std::uint8_t>(ppm[start + i * 3 + c]));
    pixels.rgba.push_back(255);
  }
  return pixels;
}

}  // namespace

pixeltest::Pixels toolRendering(const Bytes& pdf, int dpi, bool ghostscript)
{
  const std::string resolution = std::to_string(dpi);
  const ToolRun run =
      ghostscript ? runOnPDF(pdf,
                             "gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -dGraphicsAlphaBits=4 "
                             "-dTextAlphaBits=4 -sDEVICE=ppmraw -r" +
                                 resolution + " -sOutputFile={dir}/page.ppm {pdf}",
                             "page.ppm")
                  : runOnPDF(pdf, "pdftoppm -f 1 -l 1 -singlefile -r " + resolution + " {pdf} {dir}/page", "page.ppm");
  return run.ok ? pixelsOfPPM(run.output) : pixeltest::Pixels{};
}

::testing::AssertionResult passesQpdfCheck(const Bytes& pdf)
{
  const ToolRun run = runOnPDF(pdf, "qpdf --check {pdf}");
  if (run.ok)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "qpdf --check: " << run.output;
}

}  // namespace pdffixtures
