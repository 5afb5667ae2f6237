/*
 * Assembles a one-page PDF in memory from strings, or loads a stored one from disk, and hands back
 * its bytes either way. A test fills a PDFSource with page content, resources and extra objects,
 * and pdfBytes wraps these in the catalog, page tree and page dictionary.
 */
#pragma once
// One-page PDFs written out from a content stream, its resources and
// further objects, and the stored fixture PDFs, for the cases that turn
// placed PDF pages into graphics.

#include "platform/system/FileBytes.h"
#include "support/PDFFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace pdfpages {

// Length counts the data alone, not the line break added before endstream: "0 g" gives /Length 3.
inline std::string streamObject(const std::string& dictionary, const std::string& data)
{
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

struct PDFSource {
  PDFSource(std::string content_, std::string resources_ = "<< >>", std::vector<std::string> objects_ = {})
      : content(std::move(content_)), resources(std::move(resources_)), objects(std::move(objects_))
  {
  }
  std::string content;
  std::string resources;
  std::vector<std::string> objects;  // numbered from 5 on
  std::string boxes = "/MediaBox [0 0 200 200]";
};

inline std::vector<std::uint8_t> pdfBytes(const PDFSource& source)
{
  // Order is the numbering: the catalog is object 1, the page tree 2, the page 3 and its content
  // 4. The references in these strings depend on it, so further objects are appended after them.
  std::vector<std::string> bodies{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R " + source.boxes + " /Resources " + source.resources + " /Contents 4 0 R >>",
      streamObject("", source.content),
  };
  bodies.insert(bodies.end(), source.objects.begin(), source.objects.end());
  return pdffixtures::pdfOfObjects(bodies, "1.7");
}

// A file that cannot be read marks the test as failed but returns an empty vector instead of
// stopping it. Without the environment variable the path starts at the current directory.
inline std::vector<std::uint8_t> pdfFixture(const std::string& name)
{
  const char* source = std::getenv("PELLMARK_SOURCE_DIR");
  const std::string path = std::string(source ? source : ".") + "/tests/fixtures/pdf/" + name;
  platform::Result<std::vector<std::uint8_t>> bytes = platform::readFileBytes(path, std::size_t{1} << 24);
  EXPECT_TRUE(bytes.ok()) << path;
  return bytes.ok() ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

}  // namespace pdfpages
