// Reading long one-column series files: the free-format reader
// (FileLineSource + TimeSeriesReader) beside two strtof loops, a line-by-line
// fgets one and a block-read one, on three texts:
//   one_value    one value a line, as users' series come ("-1234.567\n"),
//   mixed        fixed and exponent forms, trailing blanks, some CR LF ends
//                and blank lines,
//   fields_crlf  the programs' own 15-character numeric fields with CR LF.
// Every run's values are checked bit for bit against strtof of each line's
// value. After the Google Benchmark table, the readers run in interleaved
// rounds and the time ratios to each peer are printed as the median, min and
// max over the rounds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/free_format_reader.hpp"
#include "runtime/line_source.hpp"
#include "runtime/numeric_field.hpp"
#include "runtime/time_series_reader.hpp"

namespace {

constexpr std::size_t kSamples = 1 << 20;
constexpr int kRounds = 21;

// A temporary series file and the values strtof reads from its lines.
class SeriesFile {
 public:
  explicit SeriesFile(const std::function<void(std::mt19937&, std::size_t, std::string&)>& append_line) {
    char name[] = "/tmp/bench_parse_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    path_ = name;
    std::mt19937 gen(12345);
    std::string text, line;
    for (std::size_t i = 0; i < kSamples; ++i) {
      line.clear();
      append_line(gen, i, line);
      text += line;
      char* end = nullptr;
      const float v = std::strtof(line.c_str(), &end);
      if (end != line.c_str()) expected_.push_back(v);
    }
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    ::close(fd);
    bytes_ = text.size();
  }
  ~SeriesFile() { ::unlink(path_.c_str()); }
  SeriesFile(const SeriesFile&) = delete;
  SeriesFile& operator=(const SeriesFile&) = delete;

  const std::string& path() const { return path_; }
  std::size_t bytes() const { return bytes_; }
  const std::vector<float>& expected() const { return expected_; }

 private:
  std::string path_;
  std::size_t bytes_ = 0;
  std::vector<float> expected_;
};

void append_one_value(std::mt19937& gen, std::size_t, std::string& line) {
  std::uniform_real_distribution<float> value(-5000.0f, 5000.0f);
  char text[32];
  const int len = std::snprintf(text, sizeof text, "%.7g\n", static_cast<double>(value(gen)));
  line.append(text, static_cast<std::size_t>(len));
}

void append_mixed(std::mt19937& gen, std::size_t i, std::string& line) {
  std::uniform_real_distribution<float> value(-5000.0f, 5000.0f);
  char text[64];
  const float v = value(gen);
  const int len = (i % 4 == 3) ? std::snprintf(text, sizeof text, "%15.6E\r\n", static_cast<double>(v))
                               : std::snprintf(text, sizeof text, "%11.4f    \n", static_cast<double>(v));
  line.append(text, static_cast<std::size_t>(len));
  if (i % 1000 == 999) line += "\n";
}

// Magnitudes from 1e-3 to 1e9: both the fixed and the exponent form.
void append_field_crlf(std::mt19937& gen, std::size_t, std::string& line) {
  std::uniform_real_distribution<float> exponent(-3.0f, 9.0f);
  std::bernoulli_distribution negative(0.5);
  const float magnitude = std::pow(10.0f, exponent(gen));
  libfile::append_numeric_field(line, negative(gen) ? -magnitude : magnitude);
  line += "\r\n";
}

struct Input {
  const char* name;
  const SeriesFile& file;
};

const std::array<Input, 3>& inputs() {
  static const SeriesFile one_value(append_one_value);
  static const SeriesFile mixed(append_mixed);
  static const SeriesFile fields(append_field_crlf);
  static const std::array<Input, 3> all{
      {{"one_value", one_value}, {"mixed", mixed}, {"fields_crlf", fields}}};
  return all;
}

// A reader fills `out` from the file at `path` and returns the count read.
using Reader = std::size_t (*)(const std::string& path, std::vector<float>& out);

std::size_t read_free_format(const std::string& path, std::vector<float>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  libfile::FileLineSource source(fd, path);
  libfile::FreeFormatReader reader(source);
  libfile::TimeSeriesReader series(reader);
  const std::size_t n = series.read_block(out);
  ::close(fd);
  return n;
}

// fgets one line, strtof its first value, skip lines without one.
std::size_t read_fgets_strtof(const std::string& path, std::vector<float>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) std::abort();
  char line[256];
  std::size_t n = 0;
  while (n < out.size() && std::fgets(line, sizeof line, f) != nullptr) {
    char* end = nullptr;
    const float v = std::strtof(line, &end);
    if (end != line) out[n++] = v;
  }
  std::fclose(f);
  return n;
}

// Parses the complete lines of data[0..size) with strtof; returns the bytes consumed.
std::size_t strtof_lines(char* data, std::size_t size, std::vector<float>& out, std::size_t& n) {
  std::size_t begin = 0;
  for (;;) {
    char* newline = static_cast<char*>(std::memchr(data + begin, '\n', size - begin));
    if (newline == nullptr) return begin;
    *newline = '\0';
    char* end = nullptr;
    const float v = std::strtof(data + begin, &end);
    if (end != data + begin && n < out.size()) out[n++] = v;
    begin = static_cast<std::size_t>(newline - data) + 1;
  }
}

// read() 1 MiB blocks, strtof the first value of every complete line.
std::size_t read_block_strtof(const std::string& path, std::vector<float>& out) {
  constexpr std::size_t kBlock = 1 << 20;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  std::vector<char> buffer(2 * kBlock + 1);
  std::size_t held = 0, n = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data() + held, kBlock);
    if (got < 0) std::abort();
    held += static_cast<std::size_t>(got);
    if (got == 0) {
      buffer[held] = '\n';
      strtof_lines(buffer.data(), held + 1, out, n);
      break;
    }
    const std::size_t used = strtof_lines(buffer.data(), held, out, n);
    std::memmove(buffer.data(), buffer.data() + used, held - used);
    held -= used;
  }
  ::close(fd);
  return n;
}

struct Peer {
  const char* name;
  Reader read;
};
constexpr std::array<Peer, 3> kReaders{{{"free_format", read_free_format},
                                        {"fgets_strtof", read_fgets_strtof},
                                        {"block_strtof", read_block_strtof}}};

// The values read must be strtof's, bit for bit.
bool read_matches(const Input& input, std::size_t n, const std::vector<float>& out) {
  const std::vector<float>& expected = input.file.expected();
  return n == expected.size() && std::memcmp(out.data(), expected.data(), n * sizeof(float)) == 0;
}

void run_reader(benchmark::State& state, Reader read, const Input& input) {
  std::vector<float> out(kSamples);
  std::size_t n = 0;
  for (auto _ : state) {
    n = read(input.file.path(), out);
    benchmark::DoNotOptimize(out.data());
  }
  if (!read_matches(input, n, out)) state.SkipWithError("values differ from strtof's");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.file.bytes()));
}

double seconds_of(Reader read, const Input& input, std::vector<float>& out) {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t n = read(input.file.path(), out);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!read_matches(input, n, out)) {
    std::fprintf(stderr, "%s differs from strtof\n", input.name);
    std::exit(1);
  }
  return elapsed.count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 == 1 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

// Each round times every reader once on every input, in an order that turns
// from round to round; a ratio is the peer's time over the free-format
// reader's in the same round (above 1: the reader is faster).
void report_interleaved_ratios() {
  std::vector<float> out(kSamples);
  std::printf("\nInterleaved, %d rounds: peer time / free_format time, median [min, max]\n", kRounds);
  for (const Input& input : inputs()) {
    std::array<std::vector<double>, kReaders.size()> seconds;
    for (int round = 0; round < kRounds; ++round) {
      for (std::size_t k = 0; k < kReaders.size(); ++k) {
        const std::size_t r = (k + static_cast<std::size_t>(round)) % kReaders.size();
        seconds[r].push_back(seconds_of(kReaders[r].read, input, out));
      }
    }
    std::printf("%-12s free_format %.1f ms", input.name, 1e3 * median(seconds[0]));
    for (std::size_t p = 1; p < kReaders.size(); ++p) {
      std::vector<double> ratios;
      for (int round = 0; round < kRounds; ++round) ratios.push_back(seconds[p][round] / seconds[0][round]);
      std::printf("  %s %.2f [%.2f, %.2f]", kReaders[p].name, median(ratios),
                  *std::min_element(ratios.begin(), ratios.end()),
                  *std::max_element(ratios.begin(), ratios.end()));
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const Input& input : inputs()) {
    for (const Peer& reader : kReaders) {
      const std::string name = std::string(reader.name) + "/" + input.name;
      benchmark::RegisterBenchmark(name.c_str(), run_reader, reader.read, input)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  report_interleaved_ratios();
  return 0;
}
