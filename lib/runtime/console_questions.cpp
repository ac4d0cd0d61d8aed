/*
 * Writes question lines to the current console and reads single answers. A yes/no question is
 * asked again until the answer is 0 or 1.
 */
#include "runtime/console_questions.hpp"

#include "runtime/console.hpp"

namespace libfile {

void write_lines(std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) console().record({line});
}

namespace {

template <class T>
bool read_one(T& value) {
  T v{};
  Console& c = console();
  // A null answer assigns nothing and fails here. Reading into the temporary v leaves the caller's
  // value unchanged.
  if (!c.read(v) || c.last_read_assigned() != 1) return false;
  value = v;
  return true;
}

}  // namespace

bool read_answer(int& value) { return read_one(value); }

bool read_answer(float& value) { return read_one(value); }

bool ask_yes_no(std::initializer_list<std::string_view> lines) {
  for (;;) {
    write_lines(lines);
    int answer = 0;
    if (read_answer(answer) && (answer == 0 || answer == 1)) return answer == 1;
  }
}

}  // namespace libfile
