// Reading a long one-column series file: the free-format reader
// (FileLineSource + TimeSeriesReader) beside a line-by-line strtof loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ratio_reporter.hpp"
#include "runtime/free_format_reader.hpp"
#include "runtime/line_source.hpp"
#include "runtime/time_series_reader.hpp"

namespace {

constexpr std::size_t kSamples = 1 << 20;

// A series file as the programs write and read them: one value a line in the
// numeric field's forms, some with CR LF line ends and blank lines.
class SeriesFile {
 public:
  SeriesFile() {
    char name[] = "/tmp/bench_parse_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    path_ = name;
    std::mt19937 gen(12345);
    std::uniform_real_distribution<float> value(-5000.0f, 5000.0f);
    std::string text;
    for (std::size_t i = 0; i < kSamples; ++i) {
      char line[64];
      const float v = value(gen);
      const int len = (i % 4 == 3) ? std::snprintf(line, sizeof line, "%15.6E\r\n", static_cast<double>(v))
                                   : std::snprintf(line, sizeof line, "%11.4f    \n", static_cast<double>(v));
      text.append(line, static_cast<std::size_t>(len));
      if (i % 1000 == 999) text += "\n";
    }
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    ::close(fd);
    bytes_ = text.size();
  }
  ~SeriesFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }
  std::size_t bytes() const { return bytes_; }

 private:
  std::string path_;
  std::size_t bytes_ = 0;
};

const SeriesFile& series_file() {
  static const SeriesFile file;
  return file;
}

void BM_FreeFormat(benchmark::State& state) {
  const SeriesFile& file = series_file();
  std::vector<float> out(kSamples);
  for (auto _ : state) {
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    libfile::FileLineSource source(fd, file.path());
    libfile::FreeFormatReader reader(source);
    libfile::TimeSeriesReader series(reader);
    const std::size_t n = series.read_block(out);
    ::close(fd);
    if (n != kSamples) state.SkipWithError("short read");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.bytes()));
}
BENCHMARK(BM_FreeFormat)->Name("free_format")->Unit(benchmark::kMillisecond);

// The peer: fgets one line, strtof its first value, skip lines without one.
void BM_Strtof(benchmark::State& state) {
  const SeriesFile& file = series_file();
  std::vector<float> out(kSamples);
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.path().c_str(), "rb");
    char line[256];
    std::size_t n = 0;
    while (n < out.size() && std::fgets(line, sizeof line, f) != nullptr) {
      char* end = nullptr;
      const float v = std::strtof(line, &end);
      if (end != line) out[n++] = v;
    }
    std::fclose(f);
    if (n != kSamples) state.SkipWithError("short read");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.bytes()));
}
BENCHMARK(BM_Strtof)->Name("strtof")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_ratios(argc, argv, {{"free_format", "strtof"}}); }
