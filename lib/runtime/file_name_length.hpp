// The longest file name, in characters, that the console file-name dialogue
// accepts (trailing blanks not counted) and that zelbor reads from a name line
// of its parameter file.
#pragma once

#include <cstddef>

namespace libfile {

inline constexpr std::size_t kMaxFileNameLength = 256;

}  // namespace libfile
