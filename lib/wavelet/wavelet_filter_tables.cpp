/*
 * Holds the single-precision low-pass coefficients of each tabled wavelet filter and hands them
 * out by filter code. Each table is a constant array with static storage, so the span returned by
 * wavelet_filter_table stays valid for the whole run. PWTSET is the only reader shown: it takes
 * the filter length from the code, copies that many values and builds the high-pass mirror from
 * them; an empty span makes it stop.
 */
#include "wavelet/wavelet_filter_tables.hpp"

namespace libfile {

namespace {

// Extremal-phase filter of length 4.
constexpr float kFilter4[] = {0.482962906f, 0.836516321f, 0.224143863f, -0.129409522f};
// Extremal-phase filter of length 6.
constexpr float kFilter6[] = {0.33267054f,   0.806891501f,   0.459877491f,
                              -0.135011017f, -0.0854412764f, 0.0352262929f};
// Extremal-phase filter of length 8.
constexpr float kFilter8[] = {0.230377808f,  0.714846551f,  0.630880773f,  -0.0279837698f,
                              -0.187034816f, 0.0308413822f, 0.0328830108f, -0.0105974022f};
// Extremal-phase filter of length 10.
constexpr float kFilter10[] = {0.160102397f,   0.603829265f,   0.72430855f,   0.138428152f,
                               -0.242294893f,  -0.0322448686f, 0.0775714964f, -0.00624149013f,
                               -0.0125807524f, 0.00333572528f};
// Extremal-phase filter of length 12.
constexpr float kFilter12[] = {0.111540742f,   0.494623899f,    0.751133919f,   0.315250337f,
                               -0.2262647f,    -0.129766867f,   0.0975016057f,  0.0275228657f,
                               -0.0315820388f, 0.000553842227f, 0.00477725733f, -0.0010773011f};
// Extremal-phase filter of length 14.
constexpr float kFilter14[] = {0.0778520554f, 0.39653933f,    0.729132116f,    0.469782293f,   -0.143905997f,
                               -0.224036187f, 0.0713092163f,  0.0806126073f,   -0.0380299352f, -0.0165745411f,
                               0.0125509985f, 0.00042957798f, -0.00180164073f, 0.000353713811f};
// Extremal-phase filter of length 16.
constexpr float kFilter16[] = {0.0544158407f,  0.312871605f,     0.675630748f,    0.585354686f,
                               -0.0158291049f, -0.284015536f,    0.000472484564f, 0.128747433f,
                               -0.0173693001f, -0.0440882556f,   0.0139810275f,   0.00874609407f,
                               -0.0048703528f, -0.000391740381f, 0.000675449381f, -0.000117476782f};
// Extremal-phase filter of length 18.
constexpr float kFilter18[] = {
    0.0380779468f,   0.243834674f,    0.604823112f,  0.657288074f,    0.133197382f,     -0.293273777f,
    -0.096840784f,   0.14854075f,     0.0307256822f, -0.0676328316f,  0.000250947109f,  0.0223616622f,
    -0.00472320477f, -0.00428150361f, 0.0018476469f, 0.000230385762f, -0.000251963182f, 3.93473201e-05f};
// Extremal-phase filter of length 20.
constexpr float kFilter20[] = {0.0266700573f,    0.188176796f,     0.527201176f,   0.688459039f,
                               0.281172335f,     -0.249846429f,    -0.195946276f,  0.127369344f,
                               0.0930573642f,    -0.0713941455f,   -0.0294575375f, 0.0332126729f,
                               0.00360655366f,   -0.0107331751f,   0.00139535172f, 0.00199240539f,
                               -0.000685856678f, -0.000116466857f, 9.3588671e-05f, -1.32642026e-05f};
// Least-asymmetric filter of length 8.
constexpr float kFilter108[] = {0.0322231017f, -0.0126039675f, -0.0992195457f, 0.297857791f,
                                0.803738773f,  0.497618675f,   -0.0296355281f, -0.075765714f};
// Least-asymmetric filter of length 10.
constexpr float kFilter110[] = {0.0195388831f, -0.0211018343f, -0.175328091f,  0.0166021064f, 0.633978963f,
                                0.723407686f,  0.199397534f,   -0.0391342491f, 0.0295194909f, 0.0273330677f};
// Least-asymmetric filter of length 12.
constexpr float kFilter112[] = {-0.00780070852f, 0.00176771183f, 0.0447249003f,  -0.0210602917f,
                                -0.0726375207f,  0.337929428f,   0.787641168f,   0.491055936f,
                                -0.0483117439f,  -0.117990114f,  0.00349071203f, 0.0154041089f};
// Least-asymmetric filter of length 14.
constexpr float kFilter114[] = {0.0102681769f, 0.00401024474f, -0.10780824f,    -0.140047237f,  0.288629621f,
                                0.76776433f,   0.536101937f,   0.017441256f,    -0.0495528355f, 0.067892693f,
                                0.0305155125f, -0.012636303f,  -0.00104738493f, 0.0026818146f};
// Least-asymmetric filter of length 16.
constexpr float kFilter116[] = {0.00188995036f, -0.000302920525f, -0.0149522582f,   0.00380875194f,
                                0.0491371788f,  -0.0272190291f,   -0.0519458391f,   0.364441901f,
                                0.777185738f,   0.481359661f,     -0.0612733588f,   -0.143294245f,
                                0.0076074875f,  0.0316950865f,    -0.000542132359f, -0.00338241598f};
// Least-asymmetric filter of length 18.
constexpr float kFilter118[] = {
    0.00106948998f,  -0.000473154505f, -0.0102640642f, 0.00885926746f, 0.0620777905f,   -0.0182337705f,
    -0.191550836f,   0.0352724865f,    0.617338479f,   0.717897058f,   0.238760918f,    -0.0545689575f,
    0.000583462766f, 0.0302248783f,    -0.0115282098f, -0.0132719679f, 0.000619780913f, 0.00140091556f};
// Least-asymmetric filter of length 20.
constexpr float kFilter120[] = {-0.000459329429f, 5.70360826e-05f, 0.00459317351f,  -0.000804358919f,
                                -0.0203549396f,   0.00576491188f,  0.0499949716f,   -0.0319900587f,
                                -0.03553674f,     0.383826762f,    0.769510031f,    0.471690655f,
                                -0.0708805323f,   -0.159494281f,   0.0116098942f,   0.0459272377f,
                                -0.00146538264f,  -0.00864129886f, 9.56326694e-05f, 0.000770159822f};

}  // namespace

// Maps a code to its table through a switch. The span carries the array's length, which for every
// case equals the length PWTSET derives (the code itself below 100, code - 100 above it), so
// PWTSET's reads of table[0] to table[NCOEF - 1] stay inside the array. The cases are the 16 codes
// of kWaveletFilterCodes, in the same order.
std::span<const float> wavelet_filter_table(int code) {
  switch (code) {
    // Example: code 4 gives four values; PWTSET sets NCOEF = 4, leaves the code at 4 and sets both
    // window offsets to -(4/2) = -2.
    case 4:
      return kFilter4;
    case 6:
      return kFilter6;
    case 8:
      return kFilter8;
    case 10:
      return kFilter10;
    case 12:
      return kFilter12;
    case 14:
      return kFilter14;
    case 16:
      return kFilter16;
    case 18:
      return kFilter18;
    // Code 20 gives the longest extremal-phase table, 20 values, within the 50-coefficient
    // capacity of the filter area.
    case 20:
      return kFilter20;
    // Example: code 108 gives eight values; PWTSET sets NCOEF = 108 - 100 = 8, rewrites the
    // caller's code to 8 and sets both offsets to -4. After that call, the code left behind no
    // longer tells this filter from the extremal-phase filter of length 8; only the loaded table
    // does.
    case 108:
      return kFilter108;
    case 110:
      return kFilter110;
    case 112:
      return kFilter112;
    case 114:
      return kFilter114;
    case 116:
      return kFilter116;
    case 118:
      return kFilter118;
    case 120:
      return kFilter120;
    // Every other code lands here: the Haar code 2, odd codes, 100, zero and negatives. The empty
    // span makes PWTSET clear its loaded flag and stop with "unimplemented value n in pwtset", so
    // a later PWT, if that stop was caught, is refused with FatalError rather than run with the
    // earlier coefficients.
    default:
      return {};
  }
}

}  // namespace libfile
