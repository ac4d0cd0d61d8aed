#include "runtime/termination.hpp"

#include <cstdio>
#include <new>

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

}  // namespace

int run_program(void (*program)()) {
  if (!secure_standard_streams()) {
    return report_error("Fatal error: cannot open /dev/null for a closed standard stream", kExitFatal);
  }
  int status = kExitNormal;
  try {
    program();
  } catch (const Stop& s) {
    console().message_line(s.text() ? *s.text() : kStopMessage);
  } catch (const FatalError& e) {
    status = report_error(e.what(), kExitFatal);
  } catch (const MathDomainError& e) {
    status = report_error(e.what(), kExitMathDomain);
  } catch (const std::bad_alloc&) {
    status = report_error("Fatal error: memory allocation failed", kExitFatal);
  }
  try {
    units().close_all();
  } catch (const FatalError& e) {
    if (status == kExitNormal) status = report_error(e.what(), kExitFatal);
  }
  console().finish();
  return status;
}

}  // namespace libfile
