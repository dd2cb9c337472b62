// The host's two ways of ending a command badly.
#pragma once

#include <iostream>
#include <string>

namespace host {

// "FAILED" and the message on standard error; exit status 1.
inline int Fail(const std::string& message) {
  std::cerr << "FAILED\n" << message << "\n";
  return 1;
}

// Wrong use of a host command; exit status 2.
inline int Usage(const std::string& usage) {
  std::cerr << "FAILED\nIncorrect usage.\nUSAGE:\n   " << usage << "\n";
  return 2;
}

}  // namespace host
