// Readable names for parameterised cases: INSTANTIATE_TEST_SUITE_P(..., CaseName())
// names each case by its `name` member.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace test_support {

struct CaseName {
  // The case's name with every character other than a letter, a digit or '_'
  // replaced by '_', as test names allow no others.
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    std::string name = info.param.name;
    for (char& c : name) {
      if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    }
    return name;
  }
};

}  // namespace test_support
