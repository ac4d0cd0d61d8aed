// The console replaced, for the capture's lifetime, by scripted answers and a
// record of what is written.
#pragma once

#include <string>
#include <utility>

#include "runtime/console.hpp"

namespace test_support {

class ConsoleCapture {
 public:
  explicit ConsoleCapture(std::string answers = "") : scoped_(std::move(answers)) {}

  // Everything written so far, buffered records included.
  std::string output() const {
    libfile::console().flush();
    return scoped_.output();
  }

 private:
  libfile::ScopedConsole scoped_;
};

}  // namespace test_support
