// The text of the stop a library call ends with.
#pragma once

#include <functional>
#include <string>

#include "runtime/termination.hpp"

namespace libfile_test {

// The stop's text ("(no text)" for a stop without one); empty when `call` returns.
inline std::string stop_text(const std::function<void()>& call) {
  try {
    call();
  } catch (const libfile::Stop& s) {
    return s.text().value_or("(no text)");
  }
  return "";
}

}  // namespace libfile_test
