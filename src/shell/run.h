// The run function: builds the application on the desktop shell and runs it.
// It lives beside the shell rather than in lib.cpp, which stays free of GTK so
// that korva-invoke and the tests link without it.
#pragma once

namespace korva {

// Does not return: the process ends when the window closes, or on a fatal
// start-up failure with its message on stderr.
[[noreturn]] void run(int argc, char** argv);

}  // namespace korva
