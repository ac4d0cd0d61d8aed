// Free-format output records: one leading blank, then the items with nothing
// added between them; an integer takes 12 columns, right-justified, and a text
// stands as it is.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace libfile {

class RecordItem {
 public:
  RecordItem(std::string_view text) : value_(text) {}
  RecordItem(const char* text) : value_(std::string_view(text)) {}
  RecordItem(const std::string& text) : value_(std::string_view(text)) {}
  RecordItem(int number) : value_(number) {}
  void append_to(std::string& record) const;

 private:
  std::variant<std::string_view, int> value_;
};

std::string free_format_record(std::initializer_list<RecordItem> items);

}  // namespace libfile
