// Helpers shared by the model tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/error.h"

namespace models_test {

// Decodes json into a fresh R, failing the test when decoding fails.
template <class R>
R Decode(std::string_view json) {
  R r;
  const base::ErrorPtr err = r.UnmarshalBinary(json);
  EXPECT_EQ(err, nullptr) << json << ": " << base::MessageOf(err);
  return r;
}

// The record decoded from json and written back compactly.
template <class R>
std::string RoundTrip(std::string_view json) {
  return Decode<R>(json).MarshalBinary();
}

}  // namespace models_test
