// Musical clips: the two stingers, the rage drone loop and the menu tune loop. Loops are
// rendered on a circle: every voice wraps past the end back into the start, so the seam is
// continuous by construction.
#include <cmath>

#include "content/sound/clips.h"

namespace sky::sound {
namespace {

// Music-box bell: fundamental plus quickly fading upper partials.
Buffer bellNote(float note, float seconds, float tau) {
  const float f = midiHz(note);
  Buffer b(samplesFor(seconds));
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = timeOf(i);
    const float w = kTwoPi * f * t;
    b[i] = (std::sin(w) * pluck(t, 0.004f, tau) +
            0.35f * std::sin(2 * w) * pluck(t, 0.003f, tau * 0.35f) +
            0.12f * std::sin(3.01f * w) * pluck(t, 0.002f, tau * 0.2f)) *
           gate(t, 0.0f, 0.02f, seconds);
  }
  return b;
}

// Warm pad voice: two slightly detuned soft saws through a gentle low-pass.
Buffer padNote(float note, float seconds, float attack, float release) {
  const float f = midiHz(note);
  Buffer b(samplesFor(seconds));
  OnePole lp(1100);
  const float stepA = f * 0.9985f / kRate, stepB = f * 1.0015f / kRate;
  float a = 0, c = 0.25f;
  for (std::size_t i = 0; i < b.size(); ++i, a += stepA, c += stepB) {
    const float s = softSawTurns(a) + softSawTurns(c);
    b[i] = lp.step(s) * gate(timeOf(i), attack, release, seconds);
  }
  return b;
}

Buffer bassNote(float note, float seconds) {
  const float f = midiHz(note);
  Buffer b(samplesFor(seconds));
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = timeOf(i);
    const float w = kTwoPi * f * t;
    b[i] = (std::sin(w) + 0.3f * std::sin(2 * w)) * pluck(t, 0.008f, 0.4f) *
           gate(t, 0.0f, 0.05f, seconds);
  }
  return b;
}

// A soft shaker tick: high-passed noise.
Buffer tick(std::uint32_t seed) {
  Buffer b(samplesFor(0.06f));
  Noise n(seed);
  Svf f;
  for (std::size_t i = 0; i < b.size(); ++i) {
    f.step(n.next(), 7000, 0.7f);
    b[i] = f.high * pluck(timeOf(i), 0.002f, 0.015f);
  }
  return b;
}

// Feedback echo on a loop: y[i] = x[i] + fb * y[i - d], wrapping. A few passes settle the
// echoes that cross the seam.
void loopEcho(Buffer& b, std::size_t delay, float feedback, float wet) {
  const std::size_t n = b.size();
  Buffer y = b;
  for (int pass = 0; pass < 4; ++pass)
    for (std::size_t i = 0; i < n; ++i) y[i] = b[i] + feedback * y[(i + n - delay) % n];
  for (std::size_t i = 0; i < n; ++i) b[i] = b[i] * (1 - wet) + y[i] * wet;
}

// Runs a filter around the loop three times and keeps the last lap, so its state at the seam
// matches on both sides.
template <class Step>
Buffer circularFilter(const Buffer& in, Step step) {
  Buffer out(in.size());
  for (int lap = 0; lap < 3; ++lap)
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = step(in[i], i);
  return out;
}

}  // namespace

Buffer winStinger() {
  Buffer b(samplesFor(1.45f));
  const float arp[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i)
    mixInto(b, bellNote(arp[i], 0.9f, 0.35f), samplesFor(0.1f * static_cast<float>(i)), 0.6f);
  // The held major chord with a soft shimmer on top.
  for (float n : {60.0f, 64.0f, 67.0f, 72.0f})
    mixInto(b, padNote(n, 0.95f, 0.05f, 0.45f), samplesFor(0.42f), 0.18f);
  mixInto(b, bellNote(88, 0.6f, 0.2f), samplesFor(0.46f), 0.25f);
  mixInto(b, bellNote(91, 0.5f, 0.18f), samplesFor(0.56f), 0.2f);
  mixInto(b, bassNote(48, 0.9f), samplesFor(0.42f), 0.5f);
  b.resize(samplesFor(1.45f));
  return b;
}

Buffer loseStinger() {
  // Falling minor line G4, E-flat 4, C4, the last note sagging flat.
  Buffer b(samplesFor(1.4f));
  struct Note {
    float start, length, note;
  };
  const Note notes[] = {{0.0f, 0.26f, 67}, {0.28f, 0.28f, 63}, {0.6f, 0.78f, 60}};
  for (const Note& nt : notes) {
    OnePole lp(1500);
    float phase = 0;
    for (std::size_t i = 0; i < samplesFor(nt.length); ++i) {
      const float t = timeOf(i);
      const float sag = nt.note == 60 ? std::fmax(0.0f, t - 0.25f) * 2.0f : 0.0f;  // semitones
      const float f = midiHz(nt.note - sag) * (1 + 0.006f * std::sin(kTwoPi * 5.5f * t));
      phase += kTwoPi * f / kRate;
      const float tone =
          std::sin(phase) + 0.4f * std::sin(3 * phase) / 3 + 0.2f * std::sin(5 * phase) / 5;
      const std::size_t at = samplesFor(nt.start) + i;
      if (at < b.size()) b[at] += lp.step(tone) * gate(t, 0.01f, 0.08f, nt.length);
    }
  }
  mixInto(b, bassNote(36, 0.9f), samplesFor(0.6f), 0.45f);
  b.resize(samplesFor(1.4f));
  return b;
}

Buffer rageLoop() {
  // Exactly 2 s: every periodic part below repeats a whole number of times in it.
  const std::size_t n = samplesFor(2.0f);
  Buffer b(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = timeOf(i);
    float drone = 0;
    for (int k = 1; k <= 14; ++k) {
      const float wobble = 1 + 0.3f * std::sin(kTwoPi * 0.5f * static_cast<float>(k % 4 + 1) * t);
      drone +=
          std::sin(kTwoPi * 55.0f * static_cast<float>(k) * t) * wobble / static_cast<float>(k);
    }
    for (int k = 1; k <= 8; ++k)
      drone += 0.5f * std::sin(kTwoPi * 82.5f * static_cast<float>(k) * t) / static_cast<float>(k);
    const float pulse = 0.75f + 0.25f * std::sin(kTwoPi * 2.0f * t);
    b[i] = 0.35f * drone * pulse;
  }
  // Roar: noise swept by a 1 Hz band-pass.
  Buffer noise(n);
  Noise src(77);
  for (float& s : noise) s = src.next();
  Svf roarFilter;
  const Buffer roar = circularFilter(noise, [&](float x, std::size_t i) {
    roarFilter.step(x, 500 + 500 * (1 + std::sin(kTwoPi * timeOf(i))), 1.2f);
    return roarFilter.band;
  });
  for (std::size_t i = 0; i < n; ++i) b[i] += 0.6f * roar[i];
  // Crackles scattered around the circle.
  for (int k = 0; k < 44; ++k) {
    const std::size_t at = static_cast<std::size_t>(src.uniform(0, 1) * static_cast<float>(n - 1));
    const float gain = src.uniform(0.25f, 0.8f), tau = src.uniform(40, 160);
    Buffer pop(samplesFor(0.02f));
    Svf f;
    for (std::size_t i = 0; i < pop.size(); ++i) {
      f.step(src.next(), 3500, 0.9f);
      pop[i] = f.band * gain * std::exp(-static_cast<float>(i) / tau);
    }
    mixLooped(b, pop, at);
  }
  return b;
}

Buffer menuMusic() {
  // 96 bpm, four bars of Am - F - C - G: 16 beats, exactly 10 s.
  const float beat = 60.0f / 96.0f;
  const std::size_t n = samplesFor(16 * beat);
  Buffer b(n, 0.0f);
  auto at = [&](float beats) { return samplesFor(beats * beat); };

  const float chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  const float roots[4] = {45, 41, 48, 43};
  for (int bar = 0; bar < 4; ++bar) {
    const float start = 4.0f * static_cast<float>(bar);
    for (float note : chords[bar])
      mixLooped(b, padNote(note, 4 * beat + 0.5f, 0.5f, 0.8f), at(start), 0.07f);
    mixLooped(b, bassNote(roots[bar], 1.8f * beat), at(start), 0.32f);
    mixLooped(b, bassNote(roots[bar] + 7, 0.9f * beat), at(start + 2), 0.2f);
    mixLooped(b, bassNote(roots[bar], 0.9f * beat), at(start + 3.5f), 0.18f);
    for (int k = 0; k < 4; ++k)
      mixLooped(b, tick(static_cast<std::uint32_t>(bar * 4 + k + 1)),
                at(start + static_cast<float>(k) + 0.5f), 0.05f);
  }

  // The tune, in A minor pentatonic with a B over the G chord; beats from the loop start.
  struct Note {
    float beat, length, note;
  };
  const Note tune[] = {
      {0, 1, 76},        {1, 0.5f, 81},    {1.5f, 0.5f, 79}, {2, 1, 76},  {3, 1, 72},
      {4, 1, 74},        {5, 0.5f, 72},    {5.5f, 0.5f, 69}, {6, 2, 72},  {8, 1, 76},
      {9, 0.5f, 79},     {9.5f, 0.5f, 76}, {10, 1, 74},      {11, 1, 72}, {12, 1.5f, 74},
      {13.5f, 0.5f, 71}, {14, 1.5f, 67},
  };
  Buffer melody(n, 0.0f);
  for (const Note& nt : tune)
    mixLooped(melody, bellNote(nt.note, nt.length * beat + 0.6f, 0.45f), at(nt.beat), 0.22f);
  loopEcho(melody, at(0.75f), 0.35f, 0.35f);
  for (std::size_t i = 0; i < n; ++i) b[i] += melody[i];
  return b;
}

}  // namespace sky::sound
