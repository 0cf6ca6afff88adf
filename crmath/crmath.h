#pragma once
// Correctly rounded sine and cosine: the result is the double nearest the
// exact value (ties to even) for every finite double, on every platform,
// whatever the compiler and CPU, so that angles reaching output bytes agree
// everywhere. NaN and infinities give NaN.

namespace crmath {

double sin(double x);
double cos(double x);

namespace internal {
// The two paths behind sin/cos, open to the tests so that each can be
// checked on its own. The fast path evaluates in double-double and returns
// false when its result is too close to a rounding boundary to be sure; the
// slow path works in 352-bit fixed point and is always used then.
bool sin_cos_fast(double x, bool cosine, double* out);
double sin_cos_slow(double x, bool cosine);
}  // namespace internal

}  // namespace crmath
