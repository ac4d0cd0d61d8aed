// What FASTF keeps between calls: at most 4 MB beyond the caller's arrays,
// whatever lengths were transformed (a process of its own, so that the
// resident memory measured is FASTF's).
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <unistd.h>
#include <vector>

#include "numeric/fastf.hpp"

namespace {

constexpr long kBound = 4'000'000;  // bytes

// Resident bytes of this process, or -1 where /proc is not there.
long resident_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long size = 0, resident = -1;
  if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

TEST(FastfMemory, TheTableItKeepsIsWithinTheBound) {
  EXPECT_LE(libfile::detail::FASTF_bytes_kept(), static_cast<std::size_t>(kBound));
}

TEST(FastfMemory, TransformsOfEveryLengthFrom2To10To2To22KeepAtMostTheBound) {
  const int largest = 1 << 22;
  std::vector<float> re(static_cast<std::size_t>(largest)), im(static_cast<std::size_t>(largest));
  const auto refill = [&] {
    for (std::size_t i = 0; i < re.size(); ++i) {
      re[i] = static_cast<float>(i % 17) - 8.0f;
      im[i] = static_cast<float>(i % 5) - 2.0f;
    }
  };
  refill();  // every page of the caller's arrays resident before the count
  const long before = resident_bytes();
  if (before < 0) GTEST_SKIP() << "no /proc/self/statm here";
  for (int n = 1 << 10; n <= largest; n *= 2) {
    const auto count = static_cast<std::size_t>(n);
    libfile::FASTF(std::span<float>(re).first(count), std::span<float>(im).first(count), n);
    refill();
  }
  const long after = resident_bytes();
  EXPECT_LE(after - before, kBound) << "resident bytes before " << before << ", after " << after;
}

}  // namespace
