#pragma once
// The import and export layer's side of the clipboard and drops: the PDF
// writer, the PostScript converter, the image readers and the colour
// matching of imported images, as the commands ask for them.

#include "commands/PVClipboardServices.h"

class PVClipboardIOServices : public PVClipboardServices {
public:
  std::optional<std::vector<std::uint8_t>> pdfDataInRect(const platform::Rect& rect, PVGraphicView& canvas) override;
  std::optional<platform::Image> imageWithPostScriptData(std::span<const std::uint8_t> data) override;
  std::optional<platform::Image> imageWithContentsOfFile(const std::string& path) override;
  std::optional<platform::Image> imageWithData(std::span<const std::uint8_t> data) override;
  std::optional<platform::Image> imageViaImageIOWithContentsOfFile(const std::string& path,
                                                                   platform::ReadBudget& budget,
                                                                   platform::ProblemReport* damage) override;
  std::unique_ptr<PVPostScriptFileConverter> postScriptFileConverter(std::function<void()> whileWaiting) override;
  std::optional<platform::Image> imageWithPDFFile(const std::string& path) override;
  std::function<bool()> shouldMatchQuestion() override;
  platform::Image matchedImageForImage(const platform::Image& image,
                                       const platform::ColorSpacePtr& documentSpace) override;

  // The one the application installs, made on first use.
  static PVClipboardIOServices& shared();
};
