// How a library call ends when it refuses: the text of its FatalError or of
// its stop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "runtime/termination.hpp"

namespace test_support {

// The FatalError's text; empty when `call` returns.
inline std::string fatal_error_text(const std::function<void()>& call) {
  try {
    call();
  } catch (const libfile::FatalError& e) {
    return e.what();
  }
  return "";
}

// Expects `call` to end with a FatalError whose text names `name` (a routine,
// a file, the console).
inline void expect_fatal_naming(std::string_view name, const std::function<void()>& call) {
  const std::string text = fatal_error_text(call);
  if (text.empty()) {
    ADD_FAILURE() << "no FatalError naming " << name;
  } else {
    EXPECT_NE(text.find(name), std::string::npos) << text;
  }
}

// The stop's text ("(no text)" for a stop without one); empty when `call` returns.
inline std::string stop_text(const std::function<void()>& call) {
  try {
    call();
  } catch (const libfile::Stop& s) {
    return s.text().value_or("(no text)");
  }
  return "";
}

}  // namespace test_support
