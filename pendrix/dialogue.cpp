/*
 * Asks the console questions of a run and opens the input file. Each asking helper loops,
 * reprinting its question, until read_answer succeeds with a value in range, so a failed or
 * out-of-range answer never leaves the loop.
 */
#include "dialogue.hpp"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "numeric/opfile.hpp"
#include "runtime/console.hpp"
#include "runtime/console_questions.hpp"

namespace pendrix {

using libfile::ask_yes_no;
using libfile::console;
using libfile::read_answer;
using libfile::write_lines;

namespace {

// Zero and negative answers are asked again, so the value returned is above zero.
float ask_positive(std::string_view question) {
  for (;;) {
    console().record({question});
    float value = 0.0f;
    if (read_answer(value) && value > 0.0f) return value;
  }
}

// Unlike ask_positive, this accepts any number that is read, zero and negatives included.
float ask_demodulation_period() {
  for (;;) {
    write_lines({"What was the period of demodulation", "(measured in units of Delta_t) = ?"});
    float period = 0.0f;
    if (read_answer(period)) return period;
  }
}

// A step below 2 is asked again.
int ask_decimation() {
  for (;;) {
    console().record({"What was the step of decimation = ?"});
    int step = 0;
    if (read_answer(step) && step >= 2) return step;
  }
}

}  // namespace

void write_banner() {
  write_lines({"This is the program for estimating", "frequency-dependent amplitude and phase transfer",
               "function and symmetric coherence spectrum between",
               "two series - based upon output file of the", "Ulvane - program.", " ",
               "---------------------------------------------------"});
}

// The "give 1" answer names the Y-signal as the input, hence the negation.
bool ask_input_is_x() {
  return !ask_yes_no({"What do you want to have:", "the X-signal is the \"input\" - give 0",
                      "the Y-signal is the \"input\" - give 1"});
}

void open_cross_periodogram_file() {
  write_lines({"Open file for input the cross-periodogram`s values",
               "     (the output file of the ULVANE-program)", " { Fxx, Fyy, Re(Fxy), Im(Fxy) } :"});
  libfile::OPFILE(kUnit, "OLD");
}

// Real series are asked only for the sampling interval, and the demodulation period and decimation
// keep the values Sampling starts with. For complex series those two are asked before the
// interval.
Sampling ask_sampling() {
  Sampling s;
  s.complex = ask_yes_no({"Were initial series (processed by ULVANE) real or complex ?",
                          "if they were real    - give 0", "if they were complex - give 1"});
  s.frequencies = ask_yes_no({"What do you prefer: output periods or frequencies:", "if periods     - give 0",
                              "if frequencies - give 1"});
  if (!s.complex) {
    s.dt = ask_positive("What is the value of sampling time interval= ?");
    return s;
  }
  s.demodulation_period = ask_demodulation_period();
  s.decimation = ask_decimation();
  s.dt = ask_positive("What was the sampling time interval = ?");
  return s;
}

// Both bounds are checked here: an answer below 1 or above nfft - 1 reprints the whole question.
int ask_radius(int nfft) {
  for (;;) {
    write_lines({"-------------------------------------", "Radius of smoothing window for the",
                 "periodograms frequency averaging = ?"});
    int radius = 0;
    if (read_answer(radius) && radius >= 1 && radius <= nfft - 1) return radius;
  }
}

}  // namespace pendrix
