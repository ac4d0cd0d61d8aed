// The window record of the parameter file: the window length and shift.
#pragma once

#include "runtime/text_file.hpp"

namespace zelbor {

struct WindowRecord {
  int leng = 0;    // window length, samples (cut to N when not below it)
  int lshift = 0;  // shift between windows, samples, 1..leng
};

// Reads and checks the window record against the tabulated length `samples`.
// Bad values end with an error report into `output`; the end of the parameter
// file is fatal, and so is a window too long for the transform.
WindowRecord read_window_record(libfile::TextFile& params, int samples, libfile::TextFile& output);

}  // namespace zelbor
