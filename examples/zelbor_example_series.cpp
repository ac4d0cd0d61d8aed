// Writes seeded demonstration series for zelbor into a folder:
//   signal.txt       the slow signal that zelbor should recover
//   observed.txt     the signal plus every disturbance, each through its filter
//   pressure.txt     a pressure-like disturbance (red noise), entering through
//                    a short causal filter of gain about -0.9
//   temperature.txt  a temperature-like disturbance (a heater cycle and red noise),
//                    entering through a first-order low-pass of gain 0.4
//   noise_NN.txt     further red-noise disturbances (NN = 03, 04, ...), each
//                    entering with its own gain
// One value per line. Usage: zelbor_example_series <folder> <samples> <disturbances>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSamplesPerDay = 1440.0;  // one sample a minute
constexpr double kHeaterCycle = 97.0;      // samples

struct Options {
  std::string folder;
  long samples = 0;
  int disturbances = 0;
};

bool parse_options(int argc, char** argv, Options& o) {
  if (argc != 4) return false;
  o.folder = argv[1];
  o.samples = std::strtol(argv[2], nullptr, 10);
  o.disturbances = static_cast<int>(std::strtol(argv[3], nullptr, 10));
  return o.samples >= 1 && o.disturbances >= 1 && o.disturbances <= 9;
}

using Series = std::vector<double>;

// AR(1) noise with coefficient `a` and unit innovations.
Series red_noise(std::mt19937_64& rng, long n, double a) {
  std::normal_distribution<double> gauss(0.0, 1.0);
  Series x(static_cast<std::size_t>(n));
  double v = 0.0;
  for (double& s : x) s = v = a * v + gauss(rng);
  return x;
}

// Semidiurnal and diurnal tide-like waves plus a little white noise.
Series slow_signal(std::mt19937_64& rng, long n) {
  std::normal_distribution<double> gauss(0.0, 0.05);
  Series x(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    x[i] = std::sin(2 * kPi * t / (0.5175 * kSamplesPerDay)) +
           0.6 * std::sin(2 * kPi * t / kSamplesPerDay + 1.0) + gauss(rng);
  }
  return x;
}

Series temperature_like(std::mt19937_64& rng, long n) {
  Series x = red_noise(rng, n, 0.7);
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    x[i] = 2.0 * std::sin(2 * kPi * t / kHeaterCycle) + x[i];
  }
  return x;
}

// y(i) = -0.6 x(i) - 0.3 x(i-1) (a short causal response).
Series pressure_response(const Series& x) {
  Series y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = -0.6 * x[i] - 0.3 * (i > 0 ? x[i - 1] : 0.0);
  return y;
}

// y(i) = 0.8 y(i-1) + 0.08 x(i): first-order low-pass, gain 0.4.
Series temperature_response(const Series& x) {
  Series y(x.size());
  double v = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = v = 0.8 * v + 0.08 * x[i];
  return y;
}

bool write_series(const std::string& path, const Series& x) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "w"), std::fclose);
  if (!f) return false;
  for (double v : x) std::fprintf(f.get(), "%.7g\n", v);
  return std::ferror(f.get()) == 0;
}

std::string noise_name(int k) {
  char name[32];
  std::snprintf(name, sizeof name, "noise_%02d.txt", k);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse_options(argc, argv, o)) {
    std::fprintf(stderr, "usage: zelbor_example_series <folder> <samples> <disturbances 1..9>\n");
    return 1;
  }
  std::mt19937_64 rng(20261214);
  const Series signal = slow_signal(rng, o.samples);
  Series observed = signal;
  auto add = [&observed](const Series& part) {
    for (std::size_t i = 0; i < observed.size(); ++i) observed[i] += part[i];
  };
  bool ok = write_series(o.folder + "/signal.txt", signal);
  const Series pressure = red_noise(rng, o.samples, 0.7);
  add(pressure_response(pressure));
  ok = ok && write_series(o.folder + "/pressure.txt", pressure);
  if (o.disturbances >= 2) {
    const Series temperature = temperature_like(rng, o.samples);
    add(temperature_response(temperature));
    ok = ok && write_series(o.folder + "/temperature.txt", temperature);
  }
  for (int k = 3; k <= o.disturbances; ++k) {
    const Series noise = red_noise(rng, o.samples, 0.8);
    const double gain = 0.2 * (k % 2 == 0 ? k : -k) / o.disturbances;
    for (std::size_t i = 0; i < observed.size(); ++i) observed[i] += gain * noise[i];
    ok = ok && write_series(o.folder + "/" + noise_name(k), noise);
  }
  ok = ok && write_series(o.folder + "/observed.txt", observed);
  if (!ok) {
    std::fprintf(stderr, "zelbor_example_series: cannot write into %s\n", o.folder.c_str());
    return 1;
  }
  return 0;
}
