#include "shell/run.h"

// All the work happens inside korva::run; main returns 0 implicitly if run returns.
int main(int argc, char** argv) { korva::run(argc, argv); }
