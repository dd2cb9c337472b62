// What the program does with its process before anything else: the
// system-specific start-up steps, and the command line in UTF-8.
#pragma once

#include <string>
#include <vector>

namespace base {

// Called first thing in main, before any file is opened or read.
//   Linux: no core file whatever limit the caller set (the process holds the
//     user's tokens in memory), and descriptors 0 to 2 held open (below).
//   Windows: the standard streams in binary mode (no line-end translation,
//     so output is byte for byte the Linux output), and no system error
//     dialog box for a crash or a missing drive: a console program must not
//     wait for a click.
void PrepareProcess();

// The arguments after the program name, in UTF-8. On Windows they are taken
// from the UTF-16 command line, since argv holds them in the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace base
