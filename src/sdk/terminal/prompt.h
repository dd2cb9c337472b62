// The prompt engine: shows a question, reads an answer and parses it into a
// typed destination, asking again or failing on invalid answers. A prompt
// with choices shows them numbered and takes the number of one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "base/error.h"
#include "sdk/terminal/stream.h"

namespace sdk::terminal {

struct PromptOptions {
  bool Required = false;     // an empty answer is refused
  bool HideInput = false;    // the answer is read without echo
  bool HideDefault = false;  // the question does not show the current value
  bool NoLoop = false;       // an invalid answer is returned instead of asking again
  // Called for a non-empty answer before it is parsed; its error stands.
  std::function<base::ErrorPtr(const std::string&)> ValidateFunc;
};

// A dynamically typed slot: the answer is parsed by the kind of the value it
// holds and replaces it. An empty slot is not a valid destination.
using Value = std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string>;

// Where a prompt stores its answer.
using Destination = std::variant<bool*, int8_t*, int16_t*, int32_t*, int64_t*, uint8_t*, uint16_t*, uint32_t*,
                                 uint64_t*, float*, double*, std::string*, Value*>;

class Prompt {
 public:
  Prompt(std::string message, std::vector<std::string> choices, PromptOptions options, Reader& reader,
         Writer& writer);

  // Runs the numbered-choice flow when there are choices, else the
  // single-value flow, and stores the answer in dest.
  base::ErrorPtr Resolve(Destination dest);

 private:
  base::ErrorPtr resolveSingle(const Destination& dest);
  base::ErrorPtr resolveChoice(const Destination& dest);
  std::string singlePrompt(const Destination& dest) const;
  // Shows text with the prompt mark and reads the answer.
  base::Result<std::string> read(const std::string& text);
  void sayFailure(const std::string& line);

  std::string message_;
  std::vector<std::string> choices_;
  PromptOptions options_;
  Reader* reader_;
  Writer* writer_;
};

// Prompts over the process's standard input and output.
Prompt NewPrompt(std::string message, const PromptOptions* options);
Prompt NewChoicesPrompt(std::string message, std::vector<std::string> choices, const PromptOptions* options);

}  // namespace sdk::terminal
