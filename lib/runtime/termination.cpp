#include "runtime/termination.hpp"

#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "runtime/console.hpp"
#include "runtime/standard_streams.hpp"
#include "runtime/units.hpp"

namespace libfile {

void stop() { throw Stop(); }

void stop(std::string_view text) { throw Stop(std::string(text)); }

namespace {

int report_error(const char* message, int status) {
  console().finish();
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  return status;
}

// Runs `step` of a run that ended with `status`; a FatalError it throws makes
// a successful run fail, and is not reported after an earlier failure.
template <class Step>
int unless_failed(int status, Step step) {
  try {
    step();
  } catch (const FatalError& e) {
    if (status == kExitNormal) return report_error(e.what(), kExitFatal);
  }
  return status;
}

}  // namespace

int run_program(void (*program)()) {
  if (!secure_standard_streams()) {
    return report_error("Fatal error: cannot open /dev/null for a closed standard stream", kExitFatal);
  }
  int status = kExitNormal;
  std::optional<std::string> stop_text;
  try {
    program();
  } catch (const Stop& s) {
    stop_text = s.text() ? *s.text() : std::string(kStopMessage);
  } catch (const FatalError& e) {
    status = report_error(e.what(), kExitFatal);
  } catch (const MathDomainError& e) {
    status = report_error(e.what(), kExitMathDomain);
  } catch (const std::bad_alloc&) {
    status = report_error("Fatal error: memory allocation failed", kExitFatal);
  }
  // The files are complete before the stop's line, so that a run whose file
  // cannot be written ends with the fatal error alone.
  console().flush();
  status = unless_failed(status, [] { units().close_all(); });
  if (stop_text && status == kExitNormal) console().message_line(*stop_text);
  console().finish();
  return unless_failed(status, [] { console().check_output(); });
}

}  // namespace libfile
