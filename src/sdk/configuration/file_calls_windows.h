// Windows-only helpers the store's file forms share (file_calls_windows.cpp).
#pragma once

#include <windows.h>

#include <string>

namespace sdk::configuration {

// Creates a new file named stem followed by `hex_digits` hexadecimal digits
// that differ from call to call, exclusively (CREATE_NEW never opens what is
// there, a planted link included), not shared, with the given access and
// security (an owner-only list); another name is tried while one exists. The handle, with its path
// in `created`; INVALID_HANDLE_VALUE with the Win32 error in `error`.
HANDLE CreateExclusiveFile(const std::string& stem, int hex_digits, DWORD access, SECURITY_ATTRIBUTES* security,
                           std::string& created, DWORD& error);

}  // namespace sdk::configuration
