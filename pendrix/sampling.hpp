// What the user tells about the series behind the cross-periodogram file.
#pragma once

namespace pendrix {

struct Sampling {
  bool complex = false;      // the series were complex (demodulated and decimated)
  bool frequencies = false;  // write frequencies (true) or periods (false)
  float dt = 1.0f;           // sampling time interval, > 0
  // Complex series only:
  float demodulation_period = 0.0f;  // in units of the sampling interval before decimation
  int decimation = 2;                // decimation step, >= 2
};

}  // namespace pendrix
