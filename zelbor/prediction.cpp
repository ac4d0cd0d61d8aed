/*
 * Predicts series 0 of a window from the other rows. Each predictor row goes through LTREND and
 * FASTF in place. The results are weighted by Z and summed bin by bin, and the sum is transformed
 * back. Only the window's share of raw minus predicted is written, one value per record.
 */
#include "prediction.hpp"

#include <algorithm>
#include <complex>
#include <span>
#include <string>

#include "numeric/fastf.hpp"
#include "numeric/ltrend.hpp"
#include "runtime/numeric_field.hpp"

namespace zelbor {

namespace {

void transform_predictor(const WindowPlan& plan, WindowWorkspace& ws, int row) {
  std::span<float> re = ws.wre();
  std::span<float> im = ws.wim();
  std::fill(re.begin(), re.end(), 0.0f);
  std::fill(im.begin(), im.end(), 0.0f);
  // Only leng samples are copied; the zero fill pads them up to nfft.
  std::copy_n(ws.x(row).begin(), plan.leng, re.begin());
  libfile::LTREND(re, plan.leng);
  libfile::FASTF(re, im, plan.nfft);
  // The transform's real and imaginary parts replace the row's samples in X and Y, where
  // form_prediction_spectrum reads them.
  std::copy(re.begin(), re.end(), ws.x(row).begin());
  std::copy(im.begin(), im.end(), ws.y(row).begin());
}

// Pred(f) = sum over predictors of Z(jj, f) F_(jj+1)(f) for f = 1..nhalf (sum
// in double), completed to a conjugate-symmetric spectrum; the Nyquist bin is
// the mean of its neighbours.
void form_prediction_spectrum(const WindowPlan& plan, WindowWorkspace& ws) {
  std::span<std::complex<float>> pred = ws.pred();
  for (int f = 0; f < plan.nhalf; ++f) {
    double re = 0.0, im = 0.0;
    for (int jj = 0; jj < ws.nser() - 1; ++jj) {
      const std::complex<float> z = ws.z(jj)[f];
      const double a = z.real(), b = z.imag();
      const double c = ws.x(jj + 1)[f], d = ws.y(jj + 1)[f];
      re += a * c - b * d;
      im += a * d + b * c;
    }
    pred[f] = {static_cast<float>(re), static_cast<float>(im)};
  }
  // Bin nfft+2-f (counted from 1) gets the conjugate of bin f. If nfft is 8 and nhalf 4, bins 2, 3
  // and 4 fill bins 8, 7 and 6, which leaves bin 5 for the average below.
  for (int f = 2; f <= plan.nhalf; ++f) pred[plan.nfft + 1 - f] = std::conj(pred[f - 1]);
  const std::complex<float> below = pred[plan.nhalf - 1], above = pred[plan.nhalf + 1];
  pred[plan.nhalf] = {(below.real() + above.real()) * 0.5f, (below.imag() + above.imag()) * 0.5f};
}

// Wre := the real inverse transform of Pred (conjugate, scale, forward transform).
void inverse_transform(const WindowPlan& plan, WindowWorkspace& ws) {
  std::span<float> re = ws.wre();
  std::span<float> im = ws.wim();
  const std::span<std::complex<float>> pred = ws.pred();
  const float n = static_cast<float>(plan.nfft);
  for (int f = 0; f < plan.nfft; ++f) {
    re[f] = pred[f].real() / n;
    // Negating the imaginary part lets the forward FASTF act as the inverse; the real part of its
    // result is the prediction.
    im[f] = -(pred[f].imag() / n);
  }
  libfile::FASTF(re, im, plan.nfft);
}

}  // namespace

void predict_and_write_share(const WindowPlan& plan, int k, WindowWorkspace& ws, libfile::TextFile& output) {
  for (int row = 1; row < ws.nser(); ++row) transform_predictor(plan, ws, row);
  form_prediction_spectrum(plan, ws);
  inverse_transform(plan, ws);
  const Share share = share_of_window(plan, k);
  const std::span<const float> raw = ws.x(0);
  const std::span<const float> predicted = ws.wre();
  std::string record;
  // share.first and share.last count from 1, hence the i - 1 indexing.
  for (int i = share.first; i <= share.last; ++i) {
    record.clear();
    libfile::append_numeric_field(record, raw[i - 1] - predicted[i - 1]);
    output.write_record(record);
  }
}

}  // namespace zelbor
