// The window plan: the window record of the parameter file, the transform
// length, the frequency smoothing, the bands to suppress, the taper and the
// split of the overlaps between consecutive windows.
#pragma once

#include <memory>
#include <vector>

#include "band_dialogue.hpp"
#include "runtime/text_file.hpp"

namespace zelbor {

struct WindowPlan {
  int leng = 0;              // window length, samples (cut to N when not below it)
  int lshift = 0;            // shift between windows, samples
  int nfft = 0;              // transform length: least power of two >= leng
  int nhalf = 0;             // nfft / 2
  int ksmooth = 0;           // spectral sums run over 2*ksmooth + 1 bins, ksmooth <= nhalf - 1
  float cscale = 0.0f;       // 1 / (2 pi nfft (2 ksmooth + 1))
  int nwin = 0;              // number of windows
  int lover = 0;             // leng - lshift
  int lhalf = 0;             // lover / 2
  int lodd = 0;              // lover - 2 lhalf
  int mtap = 0;              // taper length, leng / 16
  std::vector<float> taper;  // mtap values, rising from 0
  PeriodBands bands;
  std::vector<char> suppressed;  // suppressed[k], k = 1..nhalf: bin k lies in a band
};

// Reads and checks the window record against the tabulated length, closes the
// parameter file, asks for the bands and announces the number of windows. Bad
// values end with an error report into `output`; the end of the parameter
// file is fatal.
WindowPlan plan_windows(std::unique_ptr<libfile::TextFile>& params, int samples, libfile::TextFile& output);

}  // namespace zelbor
