/*
 * Builds one output record as a string: a leading blank, then each item appended in turn, texts as
 * they are and integers right-justified in 12 columns.
 */
#include "runtime/free_format_record.hpp"

#include <charconv>

namespace libfile {

void RecordItem::append_to(std::string& record) const {
  if (const auto* text = std::get_if<std::string_view>(&value_)) {
    record.append(*text);
    return;
  }
  char digits[16];
  const auto res = std::to_chars(digits, digits + sizeof digits, std::get<int>(value_));
  const std::size_t len = static_cast<std::size_t>(res.ptr - digits);
  // Pads to 12 columns; for example 42 (len 2) gets ten blanks before it.
  if (len < 12) record.append(12 - len, ' ');
  record.append(digits, len);
}

std::string free_format_record(std::initializer_list<RecordItem> items) {
  std::string record(1, ' ');
  for (const RecordItem& item : items) item.append_to(record);
  return record;
}

}  // namespace libfile
