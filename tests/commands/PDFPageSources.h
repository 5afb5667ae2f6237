#pragma once
// One-page PDFs written out from a content stream, its resources and
// further objects, and the stored fixture PDFs, for the cases that turn
// placed PDF pages into graphics.

#include "platform/system/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pdfpages {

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
  std::vector<std::string> bodies{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R " + source.boxes + " /Resources " + source.resources + " /Contents 4 0 R >>",
      streamObject("", source.content),
  };
  bodies.insert(bodies.end(), source.objects.begin(), source.objects.end());
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return {out.begin(), out.end()};
}

inline std::vector<std::uint8_t> pdfFixture(const std::string& name)
{
  const char* source = std::getenv("PELLMARK_SOURCE_DIR");
  const std::string path = std::string(source ? source : ".") + "/tests/fixtures/pdf/" + name;
  platform::Result<std::vector<std::uint8_t>> bytes = platform::readFileBytes(path, std::size_t{1} << 24);
  EXPECT_TRUE(bytes.ok()) << path;
  return bytes.ok() ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

}  // namespace pdfpages
