/*
 * Turns short words into centre lines and paints them as round-ended strokes. layoutText looks up
 * letter shapes in a unit em, then scales, slants and moves them to canvas positions; strokeAll
 * gathers the resulting lines into one path and fills it. textWidth adds up the same glyph widths
 * and gaps, so the two must change together.
 */
#include "platform/paint/glyphs.h"

namespace sky::art {
namespace {

struct Glyph {
  float width;
  Strokes strokes;
};

// Appends b's points to a, and the last point of a is then linked to the first of b by a straight
// segment when stroked.
std::vector<Pt> join(std::vector<Pt> a, const std::vector<Pt>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Letter shapes in a unit em: height 1, y down.
Glyph glyphFor(char ch) {
  // Only these capitals have shapes; other characters, lower case included, become a blank 0.4 em
  // wide.
  switch (ch) {
    case 'A':
      return {0.8f, {{{0, 1}, {0.4f, 0}, {0.8f, 1}}, {{0.17f, 0.64f}, {0.63f, 0.64f}}}};
    case 'B':
      // With y down, -90 degrees is the top of an arc. The upper bowl runs from y 0 to 0.48 and
      // the lower from 0.48 to 1, so both meet the bars drawn from the stem.
      return {0.66f,
              {{{0, 0}, {0, 1}},
               join(join({{0, 0}, {0.34f, 0}},
                         arcPoints({0.34f, 0.24f}, 0.24f, 0.24f, deg(-90), deg(90), 12)),
                    {{0, 0.48f}}),
               join(join({{0, 0.48f}, {0.38f, 0.48f}},
                         arcPoints({0.38f, 0.74f}, 0.27f, 0.26f, deg(-90), deg(90), 12)),
                    {{0, 1}})}};
    case 'C':
      // Sweeps backwards over the top and round the left side, leaving an 84 degree opening on the
      // right.
      return {0.74f, {arcPoints({0.4f, 0.5f}, 0.4f, 0.5f, deg(-42), deg(-318), 22)}};
    case 'D':
      return {0.72f,
              {{{0, 0}, {0, 1}},
               join(join({{0, 0}, {0.24f, 0}},
                         arcPoints({0.24f, 0.5f}, 0.46f, 0.5f, deg(-90), deg(90), 18)),
                    {{0, 1}})}};
    case 'E':
      return {0.6f, {{{0.6f, 0}, {0, 0}, {0, 1}, {0.6f, 1}}, {{0, 0.5f}, {0.46f, 0.5f}}}};
    case 'F':
      return {0.6f, {{{0.6f, 0}, {0, 0}, {0, 1}}, {{0, 0.5f}, {0.46f, 0.5f}}}};
    case 'K':
      return {0.68f, {{{0, 0}, {0, 1}}, {{0.64f, 0}, {0, 0.62f}}, {{0.2f, 0.44f}, {0.68f, 1}}}};
    case 'L':
      return {0.56f, {{{0, 0}, {0, 1}, {0.56f, 1}}}};
    case 'P':
      return {0.64f,
              {join(join({{0, 1}, {0, 0}, {0.36f, 0}},
                         arcPoints({0.36f, 0.26f}, 0.28f, 0.26f, deg(-90), deg(90), 12)),
                    {{0, 0.52f}})}};
    case 'R':
      return {0.68f,
              {join(join({{0, 1}, {0, 0}, {0.36f, 0}},
                         arcPoints({0.36f, 0.26f}, 0.28f, 0.26f, deg(-90), deg(90), 12)),
                    {{0, 0.52f}}),
               {{0.3f, 0.52f}, {0.68f, 1}}}};
    case 'S':
      // Both arcs meet at (0.32, 0.5); strokeAll skips the zero-length segment this repeated point
      // makes.
      return {0.64f,
              {join(arcPoints({0.32f, 0.25f}, 0.3f, 0.25f, deg(-20), deg(-270), 16),
                    arcPoints({0.32f, 0.75f}, 0.32f, 0.25f, deg(-90), deg(160), 16))}};
    case 'T':
      return {0.7f, {{{0, 0}, {0.7f, 0}}, {{0.35f, 0}, {0.35f, 1}}}};
    case 'Y':
      return {0.72f, {{{0, 0}, {0.36f, 0.5f}, {0.72f, 0}}, {{0.36f, 0.5f}, {0.36f, 1}}}};
    default:
      return {0.4f, {}};
  }
}

}  // namespace

Strokes layoutText(std::string_view text, Pt origin, float height, float gap, float italic) {
  Strokes out;
  float x = origin.x;
  for (char ch : text) {
    const Glyph g = glyphFor(ch);
    for (const auto& line : g.strokes) {
      std::vector<Pt> pts;
      // The slant grows with height above the base: at height 100 and italic 0.2 a top point moves
      // 20 right and a base point stays.
      for (const Pt& p : line)
        pts.push_back({x + p.x * height + italic * (1 - p.y) * height, origin.y + p.y * height});
      out.push_back(std::move(pts));
    }
    x += g.width * height + gap;
  }
  return out;
}

float textWidth(std::string_view text, float height, float gap) {
  float w = 0;
  for (char ch : text) w += glyphFor(ch).width * height + gap;
  // The loop adds a gap after the last letter too, so one comes off: "AB" at height 10 and gap 1
  // is 8 + 1 + 6.6 = 15.6.
  return text.empty() ? 0 : w - gap;
}

void strokeAll(Canvas& c, const Strokes& strokes, float width, const Paint& paint, Blend blend) {
  // One path for all strokes, so overlapping letters blend once.
  Path p;
  const float r = width / 2;
  for (const auto& line : strokes) {
    // A lone point has no segment, so it is drawn as a dot.
    if (line.size() == 1) p.circle(line[0], r);
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const Pt a = line[i], b = line[i + 1];
      // Compares squared length, so segments shorter than 0.001 are dropped.
      if ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) < 1e-6f) continue;
      p.capsule(a, b, r);
    }
  }
  fill(c, p, paint, blend);
}

}  // namespace sky::art
