#pragma once

namespace gongsa {

// The desktop program: settings from Settings::locate(), the main window, the
// event loop until the main window is closed and no job window is loaded.
// A second start on the same settings brings the running program to the
// front and ends at once.
int runDesktop(int argc, char **argv);

} // namespace gongsa
