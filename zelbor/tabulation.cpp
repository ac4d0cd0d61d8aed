/*
 * Reads the series file names from the parameter file, opens every series file and copies the
 * series in step, chunk by chunk, into the auxiliary direct-access file as one record per sample
 * holding all series. The common length N is that of the shortest series, because reading ends
 * with the first chunk in which any series runs short. Once the series files are released, N goes
 * into the table's header, and an N below 64 is reported as an error. `params` must be positioned
 * at the file-name records when tabulate_series is called.
 */
#include "tabulation.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "runtime/console.hpp"
#include "runtime/file_name_length.hpp"
#include "runtime/termination.hpp"
#include "runtime/time_series_reader.hpp"
#include "startup.hpp"

namespace zelbor {

using libfile::TextFile;

namespace {

constexpr std::size_t kChunk = 100000;     // samples per series read before they are written out
constexpr std::size_t kWriteBlock = 4096;  // records assembled per write
constexpr int kMinimumSamples = 64;

std::string trim_blanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // Leading and trailing blanks and tabs are cut, so "  ab \t" gives "ab", and an all-blank line
  // gives an empty name.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> read_file_names(TextFile& params, int nser) {
  std::vector<std::string> names;
  for (int j = 0; j < nser; ++j) {
    std::optional<std::string> line = params.reader().read_line(libfile::kMaxFileNameLength);
    // Running out of records before `nser` names is fatal, and the message counts series from 1.
    if (!line) params.fail("end of file before the name of series " + std::to_string(j + 1));
    names.push_back(trim_blanks(*line));
  }
  return names;
}

std::vector<std::unique_ptr<TextFile>> open_series_files(const std::vector<std::string>& names,
                                                         TextFile& output) {
  std::vector<std::unique_ptr<TextFile>> files;
  for (const std::string& name : names) {
    files.push_back(TextFile::open(name, TextFile::Mode::read_existing));
    // A file that does not open is checked right after it is added, before the next name is tried.
    if (!files.back()) report_error(output, "One of the files for time series does not exist !");
  }
  return files;
}

// Writes samples first..first+count-1 from the chunk table (row j holds series j).
void write_chunk(AuxiliaryFile& table, const std::vector<float>& chunk, std::int64_t first,
                 std::size_t count) {
  const std::size_t nser = static_cast<std::size_t>(table.series());
  // One buffer of kWriteBlock records, each `nser` floats, is reused for every block of the chunk.
  std::vector<float> records(kWriteBlock * nser);
  for (std::size_t start = 0; start < count; start += kWriteBlock) {
    const std::size_t n = std::min(kWriteBlock, count - start);
    for (std::size_t i = 0; i < n; ++i) {
      // Transposes series-major chunk rows (stride kChunk) into sample-major records: with nser 3,
      // sample i 2 of series 1 goes to records[7] from chunk[kChunk + start + 2].
      for (std::size_t j = 0; j < nser; ++j) records[i * nser + j] = chunk[j * kChunk + start + i];
    }
    table.write_samples(first + static_cast<std::int64_t>(start),
                        std::span<const float>(records.data(), n * nser));
  }
}

// Reads every series in step, chunk by chunk, until one ends; returns N.
std::int64_t tabulate(std::vector<std::unique_ptr<TextFile>>& files, AuxiliaryFile& table) {
  const std::size_t nser = files.size();
  std::vector<libfile::TimeSeriesReader> readers;
  for (auto& file : files) readers.emplace_back(file->reader());
  std::vector<float> chunk(nser * kChunk);
  std::int64_t samples = 0;
  bool ended = false;
  while (!ended) {
    std::size_t shortest = kChunk;
    for (std::size_t j = 0; j < nser; ++j) {
      const std::size_t n = readers[j].read_block(std::span<float>(chunk.data() + j * kChunk, kChunk));
      // A short read from any series marks this chunk as the last, but its first `shortest`
      // samples are still written.
      if (n < kChunk) ended = true;
      shortest = std::min(shortest, n);
    }
    // N is kept within INT_MAX - 1 so that the cast to int in tabulate_series cannot overflow.
    if (samples + static_cast<std::int64_t>(shortest) > INT_MAX - 1) {
      throw libfile::FatalError("Fatal error: time series longer than " + std::to_string(INT_MAX - 1) +
                                " samples");
    }
    // Table samples are counted from 1, so this chunk starts at sample `samples + 1`.
    write_chunk(table, chunk, samples + 1, shortest);
    samples += static_cast<std::int64_t>(shortest);
  }
  return samples;
}

}  // namespace

Tabulation tabulate_series(TextFile& params, int nser, TextFile& output) {
  int samples = 0;
  AuxiliaryFile table = [&] {
    std::vector<std::unique_ptr<TextFile>> files = open_series_files(read_file_names(params, nser), output);
    AuxiliaryFile created(nser);
    libfile::console().record({"Tabulation: creating auxiliary direct access file..."});
    libfile::console().record({" "});
    libfile::console().flush();
    samples = static_cast<int>(tabulate(files, created));
    // The series files are closed before the header is written.
    for (auto& file : files) file.reset();
    created.write_header(samples);
    return created;
  }();
  if (samples < kMinimumSamples) report_error(output, "Time series are too short ( <= 64)");
  return Tabulation{std::move(table), samples};
}

}  // namespace zelbor
