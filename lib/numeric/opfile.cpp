#include "numeric/opfile.hpp"

#include <string>
#include <utility>

#include "runtime/console.hpp"
#include "runtime/text_file.hpp"
#include "runtime/units.hpp"

namespace libfile {

namespace {

constexpr std::size_t kNameLength = 50;

bool is_output_status(std::string_view status) {
  const std::string_view head = status.substr(0, 3);
  return head == "NEW" || head == "new";
}

}  // namespace

void OPFILE(int unit, std::string_view status) {
  const bool output = is_output_status(status);
  const TextFile::Mode mode = output ? TextFile::Mode::write_new : TextFile::Mode::read_existing;
  for (;;) {
    console().record({output ? "Output file name= ?" : "Input file name= ?"});
    const std::string answer = console().read_line(kNameLength);
    const std::size_t last = answer.find_last_not_of(' ');
    const std::string name = last == std::string::npos ? std::string() : answer.substr(0, last + 1);
    if (auto file = TextFile::open(name, mode)) {
      units().connect(unit, std::move(file));
      return;
    }
    console().record({output ? "ERROR: Such filename already exists !" : "ERROR: Wrong filename !"});
  }
}

void FREEUNIT(int& unit) {
  int n = 10;
  while (units().is_connected(n)) ++n;
  unit = n;
}

}  // namespace libfile
