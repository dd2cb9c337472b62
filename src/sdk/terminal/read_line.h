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

// Reads one line from a terminal with echo off: bytes up to a line feed,
// carriage returns dropped; end of input ends a non-empty line and is an
// error before the first byte. The terminal mode is restored afterwards, and
// also when SIGINT or SIGTERM arrives during the read, which then ends the
// process with exit status 2. The answer is not trimmed.
base::Result<std::string> readPassword(Reader& in);

}  // namespace sdk::terminal
