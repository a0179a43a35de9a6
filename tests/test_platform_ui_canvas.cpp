// The recording canvas the tree tests read their pixels from keeps the semantics of the
// real canvases: it passes the same pixel checks as the Qt and the GDI canvas.
#include <gtest/gtest.h>

#include "support/canvas_cases.h"
#include "support/recording_canvas.h"

namespace {

using testsupport::CanvasCase;

class RecordingCanvasPixels : public testing::TestWithParam<CanvasCase> {};

TEST_P(RecordingCanvasPixels, MatchTheWindowsCanvas) {
  testsupport::RecordingCanvas canvas(testsupport::kCaseWidth, testsupport::kCaseHeight);
  testsupport::ExpectCanvasCase(GetParam(), canvas,
                                [&](int x, int y) { return canvas.PixelAt(x, y); });
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingCanvasPixels,
                         testing::ValuesIn(testsupport::CanvasCases()),
                         testsupport::CanvasCaseName);

}  // namespace
