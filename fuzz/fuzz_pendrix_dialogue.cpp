// Pendrix run whole on a scripted console: the dialogue, the reading of the
// cross-periodogram file, the smoothing, the estimates and the
// transfer-function file. Every way the run may end (a stop, a fatal error, a
// domain error) is caught; anything else, undefined behaviour or a hang is a
// fault.
//
// Input parts (separated by "%%" lines): the file "cp", then the console
// input. Answers that could name a file outside the scratch folder are refused.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "input_parts.hpp"
#include "pendrix/pendrix.hpp"
#include "run_scripted.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts = fuzz::split_parts(fuzz::as_text(data, size), 2);
  if (!fuzz::names_stay_inside(parts[1])) return -1;
  const fuzz::ScratchFolder scratch;
  fuzz::write_scratch_file("cp", parts[0]);
  fuzz::run_scripted(pendrix::pendrix_main, parts[1]);
  return 0;
}
