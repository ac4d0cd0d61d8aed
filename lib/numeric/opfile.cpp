/*
 * Runs a console dialogue that asks for a file name until one opens, then hands the open file to
 * the unit table; it also finds the lowest free unit number. OPFILE picks the open mode once from
 * the status, then loops: it records a prompt, reads and trims a line, refuses names that are too
 * long, and tries the open. A refused open records a line built from errno and asks again. The
 * call returns only after a successful connect.
 */
#include "numeric/opfile.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "runtime/console.hpp"
#include "runtime/file_name_length.hpp"
#include "runtime/text_file.hpp"
#include "runtime/units.hpp"

namespace libfile {

namespace {

// Only the first three characters count, so "NEWFILE" also creates; substr clamps, so a shorter
// status is compared whole and never matches.
bool is_output_status(std::string_view status) {
  const std::string_view head = status.substr(0, 3);
  return head == "NEW" || head == "new";
}

// The line that answers a name the open refused. An output name refused for
// another reason than an existing file gets the system's reason.
std::string refusal_line(bool output, const std::string& name, int error) {
  if (!output) return "ERROR: Wrong filename !";
  if (error == EEXIST) return "ERROR: Such filename already exists !";
  return "ERROR: Cannot create file '" + name + "': " + std::strerror(error) + " !";
}

std::string without_trailing_blanks(const std::string& answer) {
  const std::size_t last = answer.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : answer.substr(0, last + 1);
}

std::string too_long_line() {
  return "ERROR: Filename longer than " + std::to_string(kMaxFileNameLength) + " characters !";
}

}  // namespace

void OPFILE(int unit, std::string_view status) {
  const bool output = is_output_status(status);
  const TextFile::Mode mode = output ? TextFile::Mode::write_new : TextFile::Mode::read_existing;
  for (;;) {
    console().record({output ? "Output file name= ?" : "Input file name= ?"});
    const std::string name = without_trailing_blanks(console().read_line(std::string::npos));
    // An overlong name is refused before any open, so no file is touched.
    if (name.size() > kMaxFileNameLength) {
      console().record({too_long_line()});
      continue;
    }
    // Cleared so that an open which fails without setting errno is reported as ENOENT below, not
    // with a value left by earlier calls.
    errno = 0;
    if (auto file = TextFile::open(name, mode)) {
      units().connect(unit, std::move(file));
      return;
    }
    const int error = errno != 0 ? errno : ENOENT;
    console().record({refusal_line(output, name, error)});
  }
}

void FREEUNIT(int& unit) {
  // Numbers below 10 are never returned; the search stops at the first gap, e.g. with 10 and 11
  // connected and 12 free, unit becomes 12.
  int n = 10;
  while (units().is_connected(n)) ++n;
  unit = n;
}

}  // namespace libfile
