#pragma once
// Sine, cosine and arc tangent that give the same bits in every build: the C libraries of the
// desktop, the phone and the browser round these differently in the last place, and a replay
// recorded in one must end the same in the others. Only + - * / sqrt and floor, in double, each
// rounded once (the build keeps a*b+c from being fused).

namespace sky::trig {

/// Within half an ulp and a hair of the exact value for |x| up to 2^20; beyond that the angle is
/// first reduced by the double nearest 2*pi (the same in every build, no longer exact).
float sin(float x);
float cos(float x);
void sinCos(float x, float& s, float& c);
/// The angle of (x, y) in (-pi, pi], with the C library's signed zeros and infinities.
float atan2(float y, float x);

}  // namespace sky::trig
