// Zelbor's parameter file and the tabulation of its series, up to the window
// plan: the stages run as the program runs them, with the band dialogue on a
// scripted console. Checked: the auxiliary file holds the first N samples of
// every series as read from memory; the plan fits inside N with shares that
// join; a fatal error leaves an existing "Zelbor_out.dat" unchanged, and an
// error report ends with the structure description.
//
// Input parts (separated by "%%" lines): "zelbor.inp", the series files "a",
// "b" and "c", the console input. File names that could lead out of the
// scratch folder are refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input_parts.hpp"
#include "runtime/console.hpp"
#include "runtime/file_name_length.hpp"
#include "runtime/line_source.hpp"
#include "runtime/termination.hpp"
#include "runtime/time_series_reader.hpp"
#include "runtime/units.hpp"
#include "scratch_folder.hpp"
#include "zelbor/band_dialogue.hpp"
#include "zelbor/startup.hpp"
#include "zelbor/tabulation.hpp"
#include "zelbor/window_plan.hpp"
#include "zelbor/window_record.hpp"

namespace {

constexpr const char* kSeriesNames[] = {"a", "b", "c"};
constexpr std::string_view kOutputName = "Zelbor_out.dat";
constexpr std::string_view kEarlierOutput = " from an earlier run\r\n";
constexpr std::string_view kStructureEnd = "                64 <= Leng, 1 <= Lshift <= Leng.\r\n  \r\n";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

std::string read_scratch_file(std::string_view name) {
  std::ifstream in{std::string(name), std::ios::binary};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<float> series_from_memory(std::string_view text) {
  libfile::StringLineSource source{std::string(text)};
  libfile::FreeFormatReader reader(source);
  libfile::TimeSeriesReader series(reader);
  std::vector<float> values;
  float v = 0.0f;
  while (series.next(v)) values.push_back(v);
  return values;
}

// The series the parameter file names, in its order; empty when a name is not
// one of the scratch series (the run then reports an error before tabulating).
std::vector<std::vector<float>> named_series(const std::vector<std::string_view>& parts, int nser) {
  libfile::StringLineSource source{std::string(parts[0])};
  libfile::FreeFormatReader reader(source);
  int a = 0, b = 0;
  reader.read(a, b);
  std::vector<std::vector<float>> series;
  for (int j = 0; j < nser; ++j) {
    std::optional<std::string> line = reader.read_line(libfile::kMaxFileNameLength);
    const std::size_t first = line ? line->find_first_not_of(" \t") : std::string::npos;
    const std::string name =
        first == std::string::npos ? "" : line->substr(first, line->find_last_not_of(" \t") - first + 1);
    std::size_t k = 0;
    while (k < 3 && name != kSeriesNames[k]) ++k;
    if (k == 3) return {};
    series.push_back(series_from_memory(parts[1 + k]));
  }
  return series;
}

void check_table(const zelbor::Tabulation& t, const std::vector<std::vector<float>>& series) {
  if (series.empty()) return;
  std::size_t shortest = series[0].size();
  for (const auto& s : series) shortest = std::min(shortest, s.size());
  if (static_cast<std::size_t>(t.samples) != shortest) fail("N is not the length of the shortest series");
  std::vector<float> record(series.size());
  for (int i = 1; i <= t.samples; ++i) {
    t.table.read_samples(i, record);
    for (std::size_t j = 0; j < series.size(); ++j) {
      if (std::memcmp(&record[j], &series[j][static_cast<std::size_t>(i - 1)], sizeof(float)) != 0) {
        fail("a tabulated sample differs from its series");
      }
    }
  }
}

void check_plan(const zelbor::WindowPlan& plan, int samples) {
  if (plan.leng < 64 || plan.leng > samples || plan.lshift < 1 || plan.lshift > plan.leng) fail("bad window");
  if (plan.nfft < plan.leng || (plan.nfft & (plan.nfft - 1)) != 0) fail("bad transform length");
  if (plan.nwin < 1 || static_cast<std::int64_t>(plan.nwin - 1) * plan.lshift + plan.leng > samples) {
    fail("the windows do not fit in the series");
  }
  std::int64_t next = 1;  // the first sample the next share must start at
  for (int k = 1; k <= plan.nwin; ++k) {
    const zelbor::Share share = zelbor::share_of_window(plan, k);
    const std::int64_t start = static_cast<std::int64_t>(k - 1) * plan.lshift;
    if (share.first < 1 || share.last > plan.leng || start + share.first != next) fail("shares do not join");
    next = start + share.last + 1;
  }
  if (next != static_cast<std::int64_t>(plan.nwin - 1) * plan.lshift + plan.leng + 1)
    fail("shares fall short");
}

void run_stages(const std::vector<std::string_view>& parts) {
  using namespace zelbor;
  libfile::TextFile& output = open_output_file();
  std::unique_ptr<libfile::TextFile> params = open_parameter_file(output);
  const SeriesSelection selection = read_series_selection(*params, output);
  const std::vector<std::vector<float>> series = named_series(parts, selection.nser);
  const Tabulation tabulation = tabulate_series(*params, selection.nser, output);
  check_table(tabulation, series);
  const WindowRecord record = read_window_record(*params, tabulation.samples, output);
  params.reset();
  check_plan(plan_windows(record, tabulation.samples, ask_period_bands()), tabulation.samples);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts = fuzz::split_parts(fuzz::as_text(data, size), 5);
  if (!fuzz::names_stay_inside(parts[0])) return -1;
  const fuzz::ScratchFolder scratch;
  fuzz::write_scratch_file("zelbor.inp", parts[0]);
  for (std::size_t k = 0; k < 3; ++k) fuzz::write_scratch_file(kSeriesNames[k], parts[1 + k]);
  fuzz::write_scratch_file(std::string(kOutputName), kEarlierOutput);
  bool fatal = false, stopped = false;
  {
    libfile::ScopedConsole console{std::string(parts[4])};
    try {
      run_stages(parts);
    } catch (const libfile::Stop&) {
      stopped = true;
    } catch (const libfile::FatalError&) {
      fatal = true;
    } catch (const std::bad_alloc&) {
      fatal = true;
    }
    libfile::units().close_all();
  }
  const std::string output = read_scratch_file(kOutputName);
  if (fatal && output != kEarlierOutput) fail("a fatal error changed Zelbor_out.dat");
  if (stopped && !output.ends_with(kStructureEnd)) fail("an error report without the structure description");
  if (!fatal && !stopped && output != kEarlierOutput) fail("Zelbor_out.dat written before the first window");
  return 0;
}
