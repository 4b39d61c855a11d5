// Short effects: whooshes, hits, pickups and UI ticks.
#include <cmath>

#include "content/sound/clips.h"

namespace sky::sound {
namespace {

// Noise through a band-pass whose centre follows `centre(t)`, shaped by `amp(t)`.
template <class Centre, class Amp>
Buffer sweptNoise(float seconds, std::uint32_t seed, float q, Centre centre, Amp amp) {
  Buffer b(samplesFor(seconds));
  Noise n(seed);
  Svf f;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = timeOf(i);
    f.step(n.next(), centre(t), q);
    b[i] = f.band * amp(t);
  }
  return b;
}

// A falling sine "body" hit: pitch slides from f0 to f1 with time constant `slide`.
Buffer thud(float seconds, float f0, float f1, float slide, float tau) {
  Buffer b(samplesFor(seconds));
  float phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = timeOf(i);
    const float f = f1 + (f0 - f1) * std::exp(-t / slide);
    phase += kTwoPi * f / kRate;
    b[i] = std::sin(phase) * pluck(t, 0.002f, tau);
  }
  return b;
}

// A short squeal whose pitch glides from f0 to f1, with a fast vibrato.
Buffer squeak(float seconds, float f0, float f1, float vibrato) {
  Buffer b(samplesFor(seconds));
  float phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = timeOf(i);
    const float u = t / seconds;
    const float f = (f0 + (f1 - f0) * u) * (1 + vibrato * std::sin(kTwoPi * 38 * t));
    phase += kTwoPi * f / kRate;
    const float env = std::sin(3.14159265f * u);
    b[i] = (std::sin(phase) + 0.25f * std::sin(2 * phase)) * env * env;
  }
  return b;
}

// A struck metal partial set: ringing with its own decay per partial.
Buffer bell(float seconds, const float* freqs, const float* gains, int count, float tau) {
  Buffer b(samplesFor(seconds));
  for (int k = 0; k < count; ++k) {
    const float decay = tau / (1 + 0.5f * static_cast<float>(k));
    for (std::size_t i = 0; i < b.size(); ++i) {
      const float t = timeOf(i);
      b[i] += gains[k] * std::sin(kTwoPi * freqs[k] * t) * pluck(t, 0.001f, decay);
    }
  }
  return b;
}

}  // namespace

Buffer throwWhoosh() {
  // A short airy "fft": bright noise swept upward, quick to rise and gone in a blink, so the most
  // frequent sound of the game stays in the background. The fire knife has its own roar.
  const float len = 0.16f;
  return sweptNoise(
      len, 11, 1.6f, [&](float t) { return 1800 + 4200 * std::fmin(1.0f, t / len); },
      [&](float t) {
        const float u = t / len;
        return u < 0.2f ? u / 0.2f : std::pow(1 - (u - 0.2f) / 0.8f, 2.0f);
      });
}

Buffer hitThud() {
  Buffer b = thud(0.22f, 190, 55, 0.03f, 0.06f);
  // The wet slap on impact: low-passed noise, very short.
  Noise n(21);
  OnePole lp(1400);
  for (std::size_t i = 0; i < samplesFor(0.05f); ++i)
    b[i] += 0.6f * lp.step(n.next()) * pluck(timeOf(i), 0.001f, 0.012f);
  mixInto(b, squeak(0.07f, 900, 650, 0.02f), samplesFor(0.01f), 0.18f);
  return b;
}

Buffer batHit() {
  Buffer b = thud(0.2f, 220, 80, 0.025f, 0.05f);
  for (float& s : b) s *= 0.7f;
  // "Eek": the bat's squeal, high and falling.
  mixInto(b, squeak(0.14f, 2900, 1700, 0.03f), samplesFor(0.015f), 0.55f);
  mixInto(b, squeak(0.09f, 2500, 1500, 0.03f), samplesFor(0.17f), 0.3f);
  return b;
}

Buffer bigBatHit() {
  Buffer b = thud(0.42f, 150, 42, 0.04f, 0.11f);
  // Armour clank: inharmonic partials, short ring.
  const float freqs[] = {523, 1187, 1761, 2393, 3170};
  const float gains[] = {0.35f, 0.3f, 0.22f, 0.15f, 0.1f};
  mixInto(b, bell(0.35f, freqs, gains, 5, 0.09f), 0, 0.8f);
  // A low growl, rough with a fast wobble.
  Buffer growl(samplesFor(0.32f));
  OnePole lp(900);
  float phase = 0;
  for (std::size_t i = 0; i < growl.size(); ++i) {
    const float t = timeOf(i);
    phase += kTwoPi * (95 - 30 * t) / kRate;
    const float rough = 0.6f + 0.4f * std::sin(kTwoPi * 31 * t);
    growl[i] = lp.step(softSaw(phase, 8)) * rough * gate(t, 0.03f, 0.15f, 0.32f);
  }
  mixInto(b, growl, samplesFor(0.05f), 0.5f);
  return b;
}

Buffer pigeonHit() {
  // A sad two-note coo, falling, with a soft breathy edge.
  Buffer b(samplesFor(0.72f));
  struct Coo {
    float start, length, f0, f1;
  };
  const Coo coos[] = {{0.0f, 0.26f, 540, 440}, {0.3f, 0.4f, 480, 320}};
  Noise n(33);
  for (const Coo& c : coos) {
    float phase = 0;
    OnePole breath(1200);
    for (std::size_t i = 0; i < samplesFor(c.length); ++i) {
      const float t = timeOf(i);
      const float u = t / c.length;
      const float f = (c.f0 + (c.f1 - c.f0) * u) * (1 + 0.012f * std::sin(kTwoPi * 6 * t));
      phase += kTwoPi * f / kRate;
      const float env = std::sin(3.14159265f * std::pow(u, 0.7f));
      const float voice =
          std::sin(phase) + 0.3f * std::sin(2 * phase) + 0.08f * std::sin(3 * phase);
      const float air = breath.step(n.next()) * 0.12f;
      const std::size_t at = samplesFor(c.start) + i;
      if (at < b.size()) b[at] += (voice + air) * env * env;
    }
  }
  return b;
}

Buffer coinBlip() {
  // Two bright notes, B5 then E6, with a few odd harmonics for a chip-like sparkle.
  Buffer b(samplesFor(0.2f));
  float phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = timeOf(i);
    const float f = t < 0.055f ? 987.77f : 1318.51f;
    phase += kTwoPi * f / kRate;
    const float tone = std::sin(phase) + 0.3f * std::sin(3 * phase) + 0.12f * std::sin(5 * phase);
    const float env =
        t < 0.055f ? gate(t, 0.002f, 0.004f, 0.055f) : pluck(t - 0.055f, 0.002f, 0.05f);
    b[i] = tone * env;
  }
  return b;
}

Buffer fireThrow() {
  const float len = 0.45f;
  Buffer b = sweptNoise(
      len, 44, 1.4f,
      [&](float t) { return 400 + 1500 * std::sin(3.14159265f * std::fmin(1.0f, t / len)); },
      [&](float t) { return pluck(t, 0.05f, 0.14f); });
  // The roar: a low rising "fwoom".
  float phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = timeOf(i);
    phase += kTwoPi * (80 + 160 * t) / kRate;
    b[i] += 0.5f * softSaw(phase, 4) * pluck(t, 0.04f, 0.12f);
  }
  // Crackles: sparse clicks of bright noise.
  Noise n(45);
  for (int k = 0; k < 14; ++k) {
    const std::size_t at = static_cast<std::size_t>(n.uniform(0.02f, len - 0.05f) * kRate);
    const float gain = n.uniform(0.2f, 0.5f);
    for (std::size_t i = 0; i < samplesFor(0.012f) && at + i < b.size(); ++i)
      b[at + i] += gain * n.next() * std::exp(-static_cast<float>(i) / 40.0f);
  }
  return b;
}

Buffer buttonClick() {
  Buffer b(samplesFor(0.06f));
  Noise n(55);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = timeOf(i);
    b[i] = std::sin(kTwoPi * 1750 * t) * pluck(t, 0.0015f, 0.012f) +
           0.3f * n.next() * pluck(t, 0.0005f, 0.002f);
  }
  return b;
}

Buffer purchase() {
  // "Cha": a bright noise burst; "ching": two bells, the second a step higher.
  Buffer b(samplesFor(0.75f));
  Noise n(66);
  Svf hp;
  for (std::size_t i = 0; i < samplesFor(0.07f); ++i) {
    hp.step(n.next(), 5000, 0.8f);
    b[i] = 0.5f * hp.high * pluck(timeOf(i), 0.002f, 0.02f);
  }
  const float ring1[] = {2093, 2637, 3136, 4186, 5420};
  const float ring2[] = {2349, 2960, 3520, 4699, 6080};
  const float gains[] = {0.5f, 0.35f, 0.3f, 0.18f, 0.1f};
  mixInto(b, bell(0.6f, ring1, gains, 5, 0.28f), samplesFor(0.06f), 0.7f);
  mixInto(b, bell(0.55f, ring2, gains, 5, 0.3f), samplesFor(0.17f), 0.6f);
  return b;
}

Buffer countdownTick() {
  // A wood block: two quickly damped partials and a click.
  Buffer b(samplesFor(0.1f));
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = timeOf(i);
    b[i] =
        (std::sin(kTwoPi * 1100 * t) + 0.5f * std::sin(kTwoPi * 2310 * t) * std::exp(-t / 0.008f)) *
        pluck(t, 0.001f, 0.018f);
  }
  return b;
}

}  // namespace sky::sound
