#pragma once
// Records drawing once so that it can be stamped many times: brush
// instances, repeated objects. The drawing is kept as calls, so stamps at
// any transform stay sharp and a PDF keeps it as vectors; shadow blurs and
// hairlines inside are made for the recording's resolution scale.

#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Recording.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class RecordingContext : public GraphicsContext {
public:
  // Runs `draw` on a new recording context whose user space is base space
  // (points, y up) and answers what it drew inside `bounds`. Layers left
  // open are closed. `resolutionScale` is the device units per point that
  // shadows and hairlines are made for. Nothing for an empty or non-finite
  // area or scale.
  static std::shared_ptr<const Recording> record(const Rect& bounds, double resolutionScale,
                                                 const std::function<void(GraphicsContext&)>& draw);

  AffineTransform transform() const override { return transform_; }
  void setTransform(const AffineTransform& t) override { transform_ = t; }
  void concatTransform(const AffineTransform& t) override;

  void fillPath(const BezierPath& path) override;
  void strokePath(const BezierPath& path) override;
  void clipToPath(const BezierPath& path) override;
  void drawShading(const Shading& shading) override;
  void drawBitmap(const Bitmap& bitmap, const Rect& into, double fraction = 1) override;
  void fillImageMask(const ImageMask& mask, const Rect& into) override;
  void drawRecording(const Recording& recording, const AffineTransform& t) override;
  void drawPDFPage(const PDFDocument& document, int pageIndex, const Rect& into) override;

protected:
  void backendSave() override;
  void backendRestore() override;
  void backendBeginLayer(const std::optional<Rect>& bounds) override;
  void backendEndLayer() override;

private:
  RecordingContext() = default;
  // Keeps `call`, to be made with the state in force now.
  void record(std::function<void(GraphicsContext&)> call);

  AffineTransform transform_;
  std::vector<AffineTransform> savedTransforms_;
  std::vector<Recording::Call> calls_;
};

}  // namespace platform
