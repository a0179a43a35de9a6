// The Qt image canvas passes the pixel checks of the Windows canvas semantics.
#include "frontend/qt/image_canvas.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "frontend/qt/qt_text.h"
#include "support/canvas_cases.h"

#if defined(__SANITIZE_ADDRESS__)
// Whole allocation stacks, so that lsan.supp can name the Qt functions whose fontconfig
// caches live until exit (fontconfig has no frame pointers to walk).
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace {

using testsupport::CanvasCase;

void App() {
  static int argc = 1;
  static char name[] = "test_platform_qt_image_canvas";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

class ImageCanvasPixels : public testing::TestWithParam<CanvasCase> {};

TEST_P(ImageCanvasPixels, MatchTheWindowsCanvas) {
  App();
  frontend::qt::ImageCanvas canvas(testsupport::kCaseWidth, testsupport::kCaseHeight,
                                   frontend::qt::WindowFont());
  testsupport::ExpectCanvasCase(GetParam(), canvas, [&](int x, int y) -> platform::Color {
    const QRgb rgb = canvas.Image().pixel(x, y);
    return platform::Rgb(static_cast<std::uint8_t>(qRed(rgb)),
                         static_cast<std::uint8_t>(qGreen(rgb)),
                         static_cast<std::uint8_t>(qBlue(rgb)));
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageCanvasPixels, testing::ValuesIn(testsupport::CanvasCases()),
                         testsupport::CanvasCaseName);

}  // namespace
