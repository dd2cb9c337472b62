// What the console layer asks the system about the process's terminal, one
// implementation per system: console_posix.cpp (terminal attributes and the
// window size of the tty) and console_windows.cpp (the console mode and the
// screen buffer of the descriptor's handle).
#pragma once

namespace sdk::terminal::console {

// The standard descriptors.
inline constexpr int kStdin = 0;
inline constexpr int kStdout = 1;
inline constexpr int kStderr = 2;

// Whether descriptor fd is an interactive terminal (console), not a file, a
// pipe or a closed descriptor. False for a negative fd.
bool IsTerminal(int fd);

// The width in columns of the terminal behind fd; 0 when unknown or when fd
// is not a terminal.
int Columns(int fd);

}  // namespace sdk::terminal::console
