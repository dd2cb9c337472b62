// Reading one answer line from the prompt's input.
#pragma once

#include <string>

#include "base/error.h"
#include "sdk/terminal/stream.h"

namespace sdk::terminal {

// Whether the reader is an open file of the process that is a terminal.
bool isConsole(const Reader& in);

// Reads one byte at a time up to a line feed (not kept), or up to a read that
// yields nothing without error. A read error, end of input before the line
// feed included, discards what was read and is returned. The line comes back
// trimmed of leading and trailing white space.
base::Result<std::string> readLine(Reader& in);

// Reads one line from a terminal with echo off (readHiddenLine). The
// terminal mode is restored afterwards, and also when an interrupt or a kill
// arrives during the read, which then ends the process with exit status 2.
// The answer is not trimmed.
// POSIX (read_line_posix.cpp): termios echo off, SIGINT and SIGTERM watched.
// Windows (read_line_windows.cpp): ENABLE_ECHO_INPUT cleared (line and
// processed input kept), the console read as UTF-16 and given as UTF-8, and
// a console control handler (Ctrl-C, Ctrl-Break, close) restores the mode.
base::Result<std::string> readPassword(Reader& in);

// The line of a hidden read: bytes up to a line feed, carriage returns
// dropped; end of input ends a non-empty line and is an error (ErrEOF())
// before the first byte.
base::Result<std::string> readHiddenLine(Reader& in);

}  // namespace sdk::terminal
