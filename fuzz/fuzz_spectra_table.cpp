// Pendrix's reading of the cross-periodogram file: the counting pass, the
// rewind and the second pass must give the records that a reading of the same
// text from memory gives, up to the first that cannot be read whole, Im(Fxy)
// negated; a count that is not a power of two of at least 2 stops the run. A
// second pass that fails after the count is a fault.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "input_parts.hpp"
#include "pendrix/dialogue.hpp"
#include "pendrix/spectra_table.hpp"
#include "runtime/console.hpp"
#include "runtime/line_source.hpp"
#include "runtime/termination.hpp"
#include "runtime/text_file.hpp"
#include "runtime/units.hpp"
#include "scratch_folder.hpp"

namespace {

using pendrix::SpectraTable;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The records as bit patterns, row by row as in the table, read from memory.
std::vector<std::uint32_t> records_from_memory(const std::string& text, std::size_t& count) {
  libfile::StringLineSource source(text);
  libfile::FreeFormatReader reader(source);
  std::vector<std::uint32_t> rows[4];
  float v[4] = {};
  count = 0;
  while (reader.read(v[0], v[1], v[2], v[3]) == libfile::ReadStatus::ok && reader.assigned() == 4) {
    v[3] = -v[3];
    for (int r = 0; r < 4; ++r) rows[r].push_back(std::bit_cast<std::uint32_t>(v[r]));
    ++count;
  }
  std::vector<std::uint32_t> all;
  for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
  return all;
}

std::vector<std::uint32_t> table_bits(const SpectraTable& table) {
  std::vector<std::uint32_t> all;
  for (const auto& row : table.rows) {
    for (const float x : row) all.push_back(std::bit_cast<std::uint32_t>(x));
  }
  return all;
}

bool is_accepted_count(std::size_t n) {
  return n >= 2 && n <= (std::size_t{1} << 30) && std::has_single_bit(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::as_text(data, size));
  std::size_t count = 0;
  const std::vector<std::uint32_t> expected = records_from_memory(text, count);
  const fuzz::ScratchFolder scratch;
  fuzz::write_scratch_file("cp.dat", text);
  libfile::ScopedConsole console("");
  libfile::units().connect(pendrix::kUnit,
                           libfile::TextFile::open_or_fail("cp.dat", libfile::TextFile::Mode::read_existing));
  try {
    const SpectraTable table = pendrix::read_spectra_table(true);
    if (!is_accepted_count(count)) fail("a record count that must stop the run was accepted");
    if (table_bits(table) != expected) fail("the table differs from the records");
  } catch (const libfile::Stop&) {
    if (is_accepted_count(count)) fail("an accepted record count stopped the run");
  } catch (const libfile::FatalError& e) {
    fail(e.what());
  }
  libfile::units().close_all();
  return 0;
}
