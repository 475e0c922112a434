#pragma once

namespace gongsa {

// The desktop program: creates and shows the main window, runs the event loop.
int runDesktop(int argc, char **argv);

} // namespace gongsa
