// A program's main routine run on a scripted console, ending as run_program
// ends it but without leaving the process: every unit closed afterwards.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "runtime/console.hpp"
#include "runtime/termination.hpp"
#include "runtime/units.hpp"

namespace fuzz {

inline void run_scripted(void (*program)(), std::string_view console_input) {
  libfile::ScopedConsole console{std::string(console_input)};
  try {
    program();
  } catch (const libfile::Stop&) {
  } catch (const libfile::FatalError&) {
  } catch (const libfile::MathDomainError&) {
  } catch (const std::bad_alloc&) {
  }
  try {
    libfile::units().close_all();
  } catch (const libfile::FatalError&) {
  }
}

}  // namespace fuzz
