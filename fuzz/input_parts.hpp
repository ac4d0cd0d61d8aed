// Splitting a fuzz input into the parts a target needs (files, console
// input): the parts are separated by lines holding "%%".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzz {

inline constexpr std::string_view kPartSeparator = "\n%%\n";

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The first `count` - 1 separators cut `input` into `count` parts; missing
// parts are empty and the last part keeps any further separators.
inline std::vector<std::string_view> split_parts(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t cut = input.find(kPartSeparator);
    if (cut == std::string_view::npos) break;
    parts.push_back(input.substr(0, cut + 1));  // the part keeps its last line end
    input.remove_prefix(cut + kPartSeparator.size());
  }
  parts.push_back(input);
  parts.resize(count);
  return parts;
}

}  // namespace fuzz
