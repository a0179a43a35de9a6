// The program start with the main window: the process-wide objects, the application
// title, the two windows and the message loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/qt/main_window.h"
#include "frontend/qt/preview_window.h"
#include "output/clip_words.h"
#include "platform/machine.h"
#include "platform/regional.h"

namespace {

bool EnvSet(const char* name) { return !platform::EnvironmentValue(name).empty(); }

// Qt's messages while the application starts, held back until it has started.
struct HeldMessage {
  QtMsgType type;
  QString text;
};
std::vector<HeldMessage>& HeldMessages() {
  static std::vector<HeldMessage> held;
  return held;
}

// Qt ends the program with a fatal message when it cannot open the display (a stale
// DISPLAY over ssh): said in one line instead, with exit status 2.
void StartUpMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    HeldMessages().push_back({type, text});
    return;
  }
  std::string display;
  if (EnvSet("DISPLAY")) {
    display = ' ';
    display += platform::EnvironmentValue("DISPLAY");
  }
  std::fprintf(stderr,
               "obzornik: cannot open the display%s; run a command instead (obzornik --help)\n",
               display.c_str());
  std::_Exit(2);
}

}  // namespace

int RunMainWindow(int argc, char** argv, const platform::Machine& machine) {
  if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") && !EnvSet("QT_QPA_PLATFORM")) {
    std::fputs("obzornik: no display to open the window on; run a command (obzornik --help)\n",
               stderr);
    return 2;
  }
  // The process-wide objects come first; without the RTF clipboard format the
  // program ends at once.
  if (!output::RegisterRtfFormat()) return output::kRtfFormatFailureExitCode;
  QtMessageHandler previous = qInstallMessageHandler(StartUpMessages);
  QApplication app(argc, argv);
  platform::UseCNumberLocale();  // Qt took the number locale from the environment
  qInstallMessageHandler(previous);
  if (previous)
    for (const HeldMessage& m : HeldMessages()) previous(m.type, QMessageLogContext(), m.text);
  HeldMessages().clear();
  frontend::qt::SetApplicationTitle();
  frontend::qt::TForm1 main_window(machine);
  frontend::qt::TForm2 preview;
  main_window.SetPreview(&preview);
  main_window.show();
  return QApplication::exec();
}
