/*
 * Throws the FatalError for a value above 2^30, out of line, so the inline check stays one
 * comparison.
 */
#include "numeric/length_limit.hpp"

#include <string>

#include "runtime/termination.hpp"

namespace libfile {

void detail::refuse_above_length_limit(const char* routine, const char* name, std::int64_t value) {
  throw FatalError(std::string("Fatal error: ") + routine + ": " + name + " = " + std::to_string(value) +
                   " is above 2^30");
}

}  // namespace libfile
