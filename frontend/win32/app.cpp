// The program start with the native main window: the console given back when it is this
// process's alone, the process-wide objects, the two windows and the message loop.
#include <exception>

#include "frontend/win32/main_window.h"
#include "frontend/win32/preview_window.h"
#include "frontend/win32/win32_command_ui.h"
#include "frontend/win32/win_api.h"
#include "output/clip_words.h"
#include "platform/console.h"
#include "platform/machine.h"

int RunMainWindow(int, char**, const platform::Machine& machine) {
  // Started from Explorer, the console was opened for this process alone: it goes before
  // the window opens. Started from a console, the console stays for the messages.
  DWORD processes[2];
  if (::GetConsoleProcessList(processes, 2) == 1) ::FreeConsole();
  // The process-wide objects come first; without the RTF clipboard format the program
  // ends at once.
  if (!output::RegisterRtfFormat()) return output::kRtfFormatFailureExitCode;
  try {
    frontend::win32::TForm1 main_window(machine, /*quit_on_close=*/true);
    frontend::win32::TForm2 preview;
    main_window.SetPreview(&preview);
    ::ShowWindow(main_window.Handle(), SW_SHOWNORMAL);
    ::UpdateWindow(main_window.Handle());
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      // Tab, the arrows between radio buttons, and Esc as a stop, like in a dialog box.
      frontend::win32::DispatchWindowMessage(main_window.Handle(), message);
    }
    return static_cast<int>(message.wParam);
  } catch (const std::exception& error) {
    platform::Print(stderr, "obzornik: %s\n", error.what());
    return 2;
  }
}
