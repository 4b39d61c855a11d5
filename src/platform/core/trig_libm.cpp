// The C library's float sine, cosine and arc tangent, replaced in the game's programs by the
// game's own (platform/core/trig.h): Box2D turns every body's angle into a rotation with these,
// natively through the system's libm and in the browser through its own libc, and the two round
// differently. Linked into each program as an object (not from an archive) so that it always
// wins; natively the shared Box2D library binds to these before libm's.
// <cmath> stays out: its declarations carry the C library's exception specifications.
#include "platform/core/trig.h"

extern "C" {
float sinf(float x) {
  return sky::trig::sin(x);
}
float cosf(float x) {
  return sky::trig::cos(x);
}
void sincosf(float x, float* s, float* c) {
  sky::trig::sinCos(x, *s, *c);
}
float atan2f(float y, float x) {
  return sky::trig::atan2(y, x);
}
}
