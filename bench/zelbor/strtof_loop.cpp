// Reference for the zelbor benchmark: parses the first number of every line
// of the given files with strtof, reading in large blocks, and prints the
// count and sum so that nothing is optimised away.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 20;

// Parses the complete lines of data[0..size); returns the bytes consumed.
std::size_t parse_lines(char* data, std::size_t size, long& count, double& sum) {
  std::size_t begin = 0;
  for (;;) {
    char* newline = static_cast<char*>(std::memchr(data + begin, '\n', size - begin));
    if (newline == nullptr) return begin;
    *newline = '\0';
    char* end = nullptr;
    const float v = std::strtof(data + begin, &end);
    if (end != data + begin) {
      ++count;
      sum += v;
    }
    begin = static_cast<std::size_t>(newline - data) + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  long count = 0;
  double sum = 0.0;
  std::vector<char> buffer(2 * kBlock + 1);
  for (int a = 1; a < argc; ++a) {
    FILE* f = std::fopen(argv[a], "rb");
    if (f == nullptr) {
      std::fprintf(stderr, "cannot open %s\n", argv[a]);
      return 1;
    }
    std::size_t held = 0;
    for (;;) {
      const std::size_t n = std::fread(buffer.data() + held, 1, kBlock, f);
      held += n;
      if (n == 0) {
        buffer[held] = '\n';
        parse_lines(buffer.data(), held + 1, count, sum);
        break;
      }
      const std::size_t used = parse_lines(buffer.data(), held, count, sum);
      std::memmove(buffer.data(), buffer.data() + used, held - used);
      held -= used;
    }
    std::fclose(f);
  }
  std::printf("%ld values, sum %.6g\n", count, sum);
  return 0;
}
