// The program start with the main window: the process-wide objects, the application
// title, the two windows and the message loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "output/clip_words.h"
#include "shell/gui/main_window.h"
#include "shell/gui/preview_window.h"

int RunMainWindow(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    std::fputs("obzornik: no display to open the window on; run a command (obzornik --help)\n",
               stderr);
    return 2;
  }
  // The process-wide objects come first; without the RTF clipboard format the
  // program ends at once.
  if (!output::RegisterRtfFormat()) return output::kRtfFormatFailureExitCode;
  QApplication app(argc, argv);
  shell::gui::SetApplicationTitle();
  shell::gui::TForm1 main_window;
  shell::gui::TForm2 preview;
  main_window.SetPreview(&preview);
  main_window.show();
  return QApplication::exec();
}
