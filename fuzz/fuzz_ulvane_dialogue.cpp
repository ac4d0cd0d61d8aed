// Ulvane run whole on a scripted console: the dialogue, the counting passes
// and the rewinds, the plan, the interval loop and the cross-periodogram file.
// Every way the run may end (a stop, a fatal error, a domain error) is caught;
// anything else, undefined behaviour or a hang is a fault.
//
// Input parts (separated by "%%" lines): the files "x" and "y", then the
// console input. Answers that could name a file outside the scratch folder are
// refused.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "input_parts.hpp"
#include "run_scripted.hpp"
#include "scratch_folder.hpp"
#include "ulvane/ulvane.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts = fuzz::split_parts(fuzz::as_text(data, size), 3);
  if (!fuzz::names_stay_inside(parts[2])) return -1;
  const fuzz::ScratchFolder scratch;
  fuzz::write_scratch_file("x", parts[0]);
  fuzz::write_scratch_file("y", parts[1]);
  fuzz::run_scripted(ulvane::ulvane_main, parts[2]);
  return 0;
}
