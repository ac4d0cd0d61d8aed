// Pieces of console dialogue shared by the programs: lines of a question,
// one answer, a question answered by 0 or 1.
#pragma once

#include <initializer_list>
#include <string_view>

namespace libfile {

// Writes each line as one free-format record.
void write_lines(std::initializer_list<std::string_view> lines);

// One free-format read of `value`; true only when a value was read and
// converted. A null answer (a comma or a slash) counts as unreadable, so the
// caller asks again; `value` is then left as it was.
bool read_answer(int& value);
bool read_answer(float& value);

// Writes the lines and reads an answer until it is 0 or 1; true for 1.
bool ask_yes_no(std::initializer_list<std::string_view> lines);

}  // namespace libfile
