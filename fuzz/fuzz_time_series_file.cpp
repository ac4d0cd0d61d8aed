// The time-series reader over a file: the samples read through the block
// reads of the file must be those of the same text read from memory, with
// lines cut at FileLineSource::kMaxLineLength, whether the lines end in LF or
// CR LF, in any block size, and again after a rewind (real samples, then the
// whole file as complex samples, as a counting pass and a data pass do), and
// every real item of its lines must read as the C library reads it.
//
// Input: four header bytes, then the text. Header: flags (bits 0 and 7 both
// set: insert a run of one character; bits 1-2: its length near 256 KiB,
// 512 KiB, 768 KiB or 1 MiB, the first refills of the file buffer and the line
// cut; bit 3: end the file's lines in CR LF; bits 4-5: block size), the
// run length's offset from that base (-128..127), the run character and where
// the run goes (a fraction of the text in 256ths).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "input_parts.hpp"
#include "real_items_check.hpp"
#include "runtime/line_source.hpp"
#include "runtime/text_file.hpp"
#include "runtime/time_series_reader.hpp"
#include "scratch_folder.hpp"

namespace {

using libfile::FileLineSource;

constexpr std::size_t kHeader = 4;
constexpr std::size_t kRunBase[] = {std::size_t{1} << 18, std::size_t{2} << 18, std::size_t{3} << 18,
                                    FileLineSource::kMaxLineLength};
constexpr unsigned kRunFlags = 0x81;
constexpr char kRunCharacters[] = {' ', '0', '\n', '\r', ',', '1', '\t', '5'};
constexpr std::size_t kBlockSizes[] = {1, 3, 64, 100000};

struct Setup {
  std::string text;  // the series as written with LF line ends
  bool crlf = false;
  std::size_t block = 1;
};

Setup decode(std::string_view input) {
  Setup s;
  const auto header = reinterpret_cast<const unsigned char*>(input.data());
  std::string_view body = input.substr(kHeader);
  s.crlf = (header[0] & 8u) != 0;
  s.block = kBlockSizes[(header[0] >> 4) & 3u];
  s.text.assign(body);
  if ((header[0] & kRunFlags) == kRunFlags) {
    const std::size_t length = kRunBase[(header[0] >> 1) & 3u] + header[1] - 128;
    const std::size_t where = body.size() * header[3] / 256;
    s.text.insert(where, length, kRunCharacters[header[2] % sizeof kRunCharacters]);
  }
  return s;
}

// Every LF not already preceded by CR becomes CR LF.
std::string with_crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

// The text with each line cut to the maximum length; the string source then
// drops a trailing CR as the file source does.
std::string cut_lines(const std::string& text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::string_view line(text.data() + pos, end - pos);
    if (line.size() > FileLineSource::kMaxLineLength) line = line.substr(0, FileLineSource::kMaxLineLength);
    out.append(line);
    out.push_back('\n');
    pos = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

struct Samples {
  std::vector<std::uint32_t> real;     // bit patterns, so that not-a-numbers compare too
  std::vector<std::uint32_t> complex;  // real and imaginary parts in turn
};

std::vector<std::uint32_t> read_real(libfile::FreeFormatReader& reader, std::size_t block) {
  libfile::TimeSeriesReader series(reader);
  std::vector<float> chunk(block);
  std::vector<std::uint32_t> bits;
  for (;;) {
    const std::size_t n = series.read_block(chunk);
    for (std::size_t i = 0; i < n; ++i) bits.push_back(std::bit_cast<std::uint32_t>(chunk[i]));
    if (n < block) return bits;
  }
}

std::vector<std::uint32_t> read_complex(libfile::FreeFormatReader& reader) {
  libfile::TimeSeriesReader series(reader);
  std::vector<std::uint32_t> bits;
  float re = 0.0f, im = 0.0f;
  while (series.next_complex(re, im)) {
    bits.push_back(std::bit_cast<std::uint32_t>(re));
    bits.push_back(std::bit_cast<std::uint32_t>(im));
  }
  return bits;
}

Samples read_file(const std::string& content, std::size_t block) {
  const fuzz::ScratchFolder scratch;
  fuzz::write_scratch_file("series.txt", content);
  auto file = libfile::TextFile::open("series.txt", libfile::TextFile::Mode::read_existing);
  if (!file) std::abort();
  Samples s;
  s.real = read_real(file->reader(), block);
  file->rewind();
  s.complex = read_complex(file->reader());
  return s;
}

Samples read_memory(const std::string& lines) {
  Samples s;
  libfile::StringLineSource source(lines);
  libfile::FreeFormatReader reader(source);
  s.real = read_real(reader, 1);
  source.rewind();
  s.complex = read_complex(reader);
  return s;
}

void expect_same(const std::vector<std::uint32_t>& file, const std::vector<std::uint32_t>& memory,
                 const char* what) {
  if (file == memory) return;
  std::fprintf(stderr, "%s: %zu values from the file, %zu from memory\n", what, file.size(), memory.size());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return -1;
  const Setup setup = decode(fuzz::as_text(data, size));
  const Samples file = read_file(setup.crlf ? with_crlf(setup.text) : setup.text, setup.block);
  const std::string lines = cut_lines(setup.text);
  fuzz::check_real_items(lines);
  const Samples memory = read_memory(lines);
  expect_same(file.real, memory.real, "real samples");
  expect_same(file.complex, memory.complex, "complex samples");
  return 0;
}
