// Writes every synthesised clip as a WAV file and prints its level, length, seam and cost.
//   sound_dump OUT_DIR [SPECTROGRAM.ppm]
// With a second argument it also draws a spectrogram strip per clip, one under the other.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "content/sound/synth.h"

namespace {

// CPU time of the calling thread, so time spent waiting or in other processes is not counted. The
// starting point is arbitrary: only the difference of two calls means anything.
double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Writes the low byte first, as RIFF files need, whatever the byte order of the host: 0x01020304
// goes out as 04 03 02 01.
void put32(std::FILE* f, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xff), f);
}
void put16(std::FILE* f, std::uint16_t v) {
  std::fputc(v & 0xff, f);
  std::fputc(v >> 8, f);
}

bool writeWav(const std::string& path, const sky::sound::Pcm& pcm) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const auto bytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
  std::fputs("RIFF", f);
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36. With 1000 samples the field holds 2036.
  put32(f, 36 + bytes);
  std::fputs("WAVEfmt ", f);
  put32(f, 16);
  // Format 1 is plain integer PCM.
  put16(f, 1);
  put16(f, static_cast<std::uint16_t>(pcm.channels));
  put32(f, static_cast<std::uint32_t>(pcm.sampleRate));
  put32(f, static_cast<std::uint32_t>(pcm.sampleRate * pcm.channels * 2));
  put16(f, static_cast<std::uint16_t>(pcm.channels * 2));
  put16(f, 16);
  std::fputs("data", f);
  put32(f, bytes);
  for (std::int16_t s : pcm.samples) put16(f, static_cast<std::uint16_t>(s));
  std::fclose(f);
  return true;
}

// Magnitude spectrogram rows (low frequencies at the bottom), 2 px per frame.
std::vector<std::vector<float>> spectrogram(const sky::sound::Pcm& pcm, int bins) {
  const int frame = bins * 2, hop = frame / 2;
  std::vector<std::vector<float>> cols;
  // Only whole frames are analysed, each overlapping the last by half. With 128 bins, 1000 samples
  // give 6 columns (starts 0 to 640); a clip under 256 samples gives none.
  for (std::size_t start = 0; start + static_cast<std::size_t>(frame) <= pcm.samples.size();
       start += static_cast<std::size_t>(hop)) {
    std::vector<float> mag(static_cast<std::size_t>(bins));
    for (int k = 0; k < bins; ++k) {
      double re = 0, im = 0;
      for (int i = 0; i < frame; ++i) {
        // A Hann window fades both ends of the frame to zero, or the cut edges would smear energy
        // over all bins.
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / frame);
        const double s = pcm.samples[start + static_cast<std::size_t>(i)] / 32768.0 * w;
        // A direct Fourier sum: bin k stands for k * sampleRate / frame hertz. The cost per column
        // grows with the square of `bins`.
        re += s * std::cos(2 * M_PI * k * i / frame);
        im -= s * std::sin(2 * M_PI * k * i / frame);
      }
      mag[static_cast<std::size_t>(k)] = static_cast<float>(std::sqrt(re * re + im * im));
    }
    cols.push_back(std::move(mag));
  }
  return cols;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR [SPECTROGRAM.ppm]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  double total = 0;
  std::vector<std::vector<std::vector<float>>> strips;
  for (const std::string& name : sky::sound::clipCatalog()) {
    double ms = 1e9;
    sky::sound::Pcm pcm;
    // The least of three timings is kept, as it is the least disturbed by other work.
    for (int run = 0; run < 3; ++run) {
      const double t0 = cpuMs();
      pcm = sky::sound::synthClip(name);
      ms = std::min(ms, cpuMs() - t0);
    }
    total += ms;
    int peak = 0;
    double sum = 0;
    for (std::int16_t s : pcm.samples) {
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      sum += static_cast<double>(s) * s;
    }
    const double rms = std::sqrt(sum / static_cast<double>(pcm.samples.size())) / 32768.0;
    // The seam is the step heard when a loop wraps from its last sample to its first: first 120
    // and last -80 give -200.
    const int first = pcm.samples.front(), last = pcm.samples.back();
    std::printf(
        "%-15s %6.2f s  peak %5.1f%%  rms %5.3f  first %6d last %6d  seam %6d  %6.2f ms%s\n",
        name.c_str(), static_cast<double>(pcm.samples.size()) / pcm.sampleRate, peak / 327.67, rms,
        first, last, last - first, ms, sky::sound::clipLoops(name) ? "  (loop)" : "");
    writeWav(dir + "/" + name + ".wav", pcm);
    if (argc > 2) strips.push_back(spectrogram(pcm, 128));
  }
  std::printf("all %zu clips: %.1f ms\n", sky::sound::clipCatalog().size(), total);
  if (argc > 2) {
    int width = 0;
    for (const auto& s : strips) width = std::max(width, static_cast<int>(s.size()));
    // This `bins` must equal the count passed to spectrogram() above, since it indexes the
    // columns.
    const int bins = 128, gap = 4, height = static_cast<int>(strips.size()) * (bins + gap);
    // The grey 40 stays visible in the gaps and to the right of shorter clips.
    std::vector<std::uint8_t> img(static_cast<std::size_t>(width) * height * 3, 40);
    for (std::size_t c = 0; c < strips.size(); ++c)
      for (std::size_t x = 0; x < strips[c].size(); ++x)
        for (int k = 0; k < bins; ++k) {
          // The small offset keeps silence finite, at -120 dB.
          const float db = 20 * std::log10(strips[c][x][static_cast<std::size_t>(k)] + 1e-6f);
          // Maps -60..0 dB to 0..1, so -30 dB gives 0.5; anything outside is clamped.
          const float v = std::clamp((db + 60) / 60, 0.0f, 1.0f);
          // Flipped so that bin 0 lies on the strip's bottom row: for c = 1 that is row 132 + 127
          // = 259.
          const int y = static_cast<int>(c) * (bins + gap) + (bins - 1 - k);
          std::uint8_t* p = &img[(static_cast<std::size_t>(y) * width + x) * 3];
          // Red rises fastest and blue jumps above 0.9, so the loudest parts turn white; v = 0.5
          // gives (229, 63, 38).
          p[0] = static_cast<std::uint8_t>(255 * std::min(1.0f, v * 1.8f));
          p[1] = static_cast<std::uint8_t>(255 * v * v);
          p[2] = static_cast<std::uint8_t>(255 * (v > 0.9f ? v : 0.3f * v));
        }
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 1;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::fwrite(img.data(), 1, img.size(), f);
    std::fclose(f);
  }
  return 0;
}
