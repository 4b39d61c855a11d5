// Menu and HUD art: amber buttons, a night-blue panel, white outlined icons meant to sit on
// the round button, and the badges.
#include <cmath>
#include <vector>

#include "content/art/painters.h"
#include "platform/paint/glyphs.h"

namespace sky::art {
namespace {

const Rgba kInk = rgb(0x1c1030);
const Rgba kAmberTop = rgb(0xffd866);
const Rgba kAmber = rgb(0xffa62a);
const Rgba kAmberDeep = rgb(0xd86a12);
const Rgba kLip = rgb(0x9a4208);
const Rgba kRed = rgb(0xff4d5a);

// Returned as float so that halving an odd size keeps its fraction: 97 / 2 gives 48.5, not 48.
float fw(const Canvas& c) {
  return static_cast<float>(c.width);
}
float fh(const Canvas& c) {
  return static_cast<float>(c.height);
}

// Amber candy shape: a darker lip below, a vertical gradient body and a gloss on top.
void candy(Canvas& c, const Path& body, const Path& lip, const Path& gloss, float top,
           float bottom) {
  // The lip goes first, so the body covers all of it but the strip that sticks out below.
  fill(c, lip, kLip);
  fill(c, body, Paint::linear({0, top}, kAmberTop, {0, bottom}, kAmberDeep));
  // A warm glow centred on the bottom edge, reaching nine tenths of the way up the body. Atop
  // tints what is already painted without widening the shape.
  fill(c, body,
       Paint::radial({fw(c) / 2, bottom}, (bottom - top) * 0.9f, withAlpha(kAmber, 0.6f),
                     withAlpha(kAmber, 0.0f)),
       Blend::Atop);
  fill(c, gloss,
       Paint::linear({0, top}, rgb(0xffffff, 0.55f), {0, (top + bottom) / 2}, rgb(0xffffff, 0.05f)),
       Blend::Atop);
}

// White glyph with a dark rim and a soft drop shadow: readable on amber and on the sky.
void finishIcon(Canvas& c) {
  // Both calls take the canvas, not a path, so the glyph must be complete before this runs. The
  // rim comes first; in the reverse order the shadow would be part of what gets outlined.
  outline(c, 5.0f, kInk);
  shadow(c, 5, {0, 4}, rgb(0x000000, 0.45f));
}

// The ink line is 10 px wider than the red one, which leaves a 5 px dark edge on both sides, the
// same width as the rim from finishIcon.
void slash(Canvas& c) {
  strokeLine(c, {30, 98}, {98, 30}, 22, kInk);
  strokeLine(c, {30, 98}, {98, 30}, 12, kRed);
}

// Like the other glyph helpers, this uses fixed coordinates for a 128 px canvas. The shape is
// symmetric about y = 64, the height at which paintIcon centres the sound waves.
void speaker(Canvas& c) {
  Path p;
  p.poly({{22, 50}, {42, 50}, {66, 28}, {66, 100}, {42, 78}, {22, 78}});
  fill(c, p, rgb(0xffffff));
}

void phone(Canvas& c) {
  Path p;
  p.roundRect(42, 18, 86, 110, 10);
  // Reversing the inner rectangle makes it a hole, so the screen stays clear. The frame is 18 px
  // deep at the bottom, from 92 to 110, and the dot at y = 101 sits in its middle.
  p.roundRect(49, 30, 79, 92, 3).reverseLast();
  fill(c, p, rgb(0xffffff));
  fill(c, Path().circle({64, 101}, 4), rgb(0xffffff));
}

void gear(Canvas& c) {
  const Pt o{64, 64};
  std::vector<Pt> pts;
  const int teeth = 8;
  for (int i = 0; i < teeth * 4; ++i) {
    // Four points make one tooth: two at radius 50, then two at 38. The steps are 11.25 degrees,
    // and the half-step offset puts the first two points at -5.625 and 5.625 degrees, so a tooth
    // is centred on angle 0.
    const float a = 2 * kPi * (static_cast<float>(i) - 0.5f) / static_cast<float>(teeth * 4);
    const float r = (i % 4 < 2) ? 50.0f : 38.0f;
    pts.push_back(o + Pt{std::cos(a), std::sin(a)} * r);
  }
  Path p;
  p.poly(pts);
  p.circle(o, 17).reverseLast();
  fill(c, p, rgb(0xffffff));
}

void arrow(Canvas& c, bool right) {
  // The left arrow is the right one mirrored by x to 128 - x, which moves the tip from 108 to 20.
  // Both directions therefore share one set of points.
  XfScope s(c, right ? Affine() : Affine::translate(128, 0) * Affine::scale(-1, 1));
  Path p;
  p.poly({{18, 52}, {62, 52}, {62, 26}, {108, 64}, {62, 102}, {62, 76}, {18, 76}});
  fill(c, p, rgb(0xffffff));
}

void restart(Canvas& c) {
  // The arc sweeps 275 degrees and leaves an 85 degree gap for the arrow head.
  const std::vector<Pt> arc = arcPoints({64, 66}, 36, 36, deg(-60), deg(215));
  stroke(c, arc, 17, rgb(0xffffff));
  const Pt end = arc.back();
  // Arrow head at the open end, pointing along the arc.
  const float a = deg(215) + kPi / 2;
  // The direction of travel on the arc is its end angle plus a quarter turn, and side is
  // perpendicular to that. If the end angle changes above, the angle used for the head must change
  // with it.
  const Pt dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
  Path head;
  head.poly({end + side * 20.0f, end + dir * 22.0f, end - side * 20.0f});
  fill(c, head, rgb(0xffffff));
}

void video(Canvas& c) {
  Path body;
  body.roundRect(14, 36, 88, 94, 12);
  // The lens tapers to a point at x = 82, 6 px inside the box edge at 88, so the two parts touch.
  body.poly({{82, 65}, {114, 40}, {114, 90}});
  fill(c, body, rgb(0xffffff));
  fill(c, Path().poly({{40, 50}, {64, 65}, {40, 80}}), rgb(0xffa62a));
}

}  // namespace

void paintButton(Canvas& c) {
  // The larger bottom margin holds the lip, which reaches 10 px below the body, and leaves 12 px
  // for rim and shadow. A radius of half the height turns the ends into half circles.
  const float x0 = 8, x1 = fw(c) - 8, y0 = 8, y1 = fh(c) - 22, r = (y1 - y0) / 2;
  Path body, lip, gloss;
  body.roundRect(x0, y0, x1, y1, r);
  lip.roundRect(x0, y0 + 10, x1, y1 + 10, r);
  gloss.roundRect(x0 + 14, y0 + 6, x1 - 14, (y0 + y1) / 2, r * 0.6f);
  candy(c, body, lip, gloss, y0, y1);
  outline(c, 3.5f, rgb(0x3a1606));
  shadow(c, 6, {0, 4}, rgb(0x000000, 0.35f));
}

void paintRoundButton(Canvas& c) {
  // The centre is raised 6 px to make room for the lip. On a 128 px canvas the body spans y 8 to
  // 108 and the lip reaches 117.
  const Pt o{fw(c) / 2, fh(c) / 2 - 6};
  const float r = fw(c) / 2 - 14;
  Path body, lip, gloss;
  body.circle(o, r);
  lip.circle(o + Pt{0, 9}, r);
  // The ellipse ends 0.05 r above the centre, so the gloss stays on the upper half.
  gloss.ellipse(o + Pt{0, -r * 0.45f}, r * 0.68f, r * 0.4f);
  candy(c, body, lip, gloss, o.y - r, o.y + r);
  outline(c, 3.5f, rgb(0x3a1606));
  shadow(c, 6, {0, 4}, rgb(0x000000, 0.35f));
}

void paintPanel(Canvas& c) {
  // Square corners of 48 px: safe to nine-slice at 56 px.
  const float m = 6;
  Path body;
  // Margin 6 plus radius 40 ends the corner curve 46 px from the edge. Raising either value past
  // the slice size would put part of the curve into the strips that get stretched.
  body.roundRect(m, m, fw(c) - m, fh(c) - m, 40);
  fill(c, body, Paint::linear({0, m}, rgb(0x2a2f6e, 0.96f), {0, fh(c) - m}, rgb(0x141538, 0.96f)));
  Path rim;
  rim.roundRect(m, m, fw(c) - m, fh(c) - m, 40);
  // The inner radius is 40 - 7, so both arcs share a centre and the gold band stays 7 px wide
  // round the corners.
  rim.roundRect(m + 7, m + 7, fw(c) - m - 7, fh(c) - m - 7, 33).reverseLast();
  fill(c, rim, Paint::linear({0, m}, rgb(0xffe08a), {0, fh(c) - m}, rgb(0xc07a1e)));
  Path inner;
  inner.roundRect(m + 12, m + 12, fw(c) - m - 12, fh(c) - m - 12, 28);
  // The same rule gives radii 28 and 26 for insets of 12 and 14, a hairline of 2 px.
  inner.roundRect(m + 14, m + 14, fw(c) - m - 14, fh(c) - m - 14, 26).reverseLast();
  fill(c, inner, rgb(0xffffff, 0.18f));
  outline(c, 2.5f, kInk);
}

// The switch paints the bare glyph and the end of the function adds rim and shadow once for the
// whole canvas, so a new case must not call finishIcon itself.
void paintIcon(Canvas& c, Icon icon) {
  switch (icon) {
    case Icon::SoundOn:
    case Icon::SoundOff:
      speaker(c);
      if (icon == Icon::SoundOn) {
        // With strokes 9 px wide the waves cover radii 13.5 to 22.5 and 31.5 to 40.5, which leaves
        // a 9 px gap between them.
        stroke(c, arcPoints({66, 64}, 18, 18, deg(-50), deg(50)), 9, rgb(0xffffff));
        stroke(c, arcPoints({66, 64}, 36, 36, deg(-50), deg(50)), 9, rgb(0xffffff));
      }
      break;
    case Icon::VibrateOn:
    case Icon::VibrateOff:
      phone(c);
      if (icon == Icon::VibrateOn) {
        for (float side : {-1.0f, 1.0f}) {
          // The sign mirrors the zigzag: x runs between 98 and 106 on the right and between 30 and
          // 22 on the left.
          const float x = 64 + side * 34;
          const Pt zig[4] = {{x, 38}, {x + side * 8, 52}, {x, 66}, {x + side * 8, 80}};
          stroke(c, zig, 6, rgb(0xffffff));
        }
      }
      break;
    case Icon::Settings:
      gear(c);
      break;
    case Icon::Play: {
      const Pt tri[3] = {{44, 30}, {100, 64}, {44, 98}};
      // The stroke pushes the triangle's edge out by 8 px; the fill then covers the middle that
      // the stroke leaves open.
      stroke(c, tri, 16, rgb(0xffffff), Blend::Over, true);
      fill(c, Path().poly(tri), rgb(0xffffff));
      break;
    }
    case Icon::Next:
      arrow(c, true);
      break;
    case Icon::Back:
      arrow(c, false);
      break;
    case Icon::Restart:
      restart(c);
      break;
    case Icon::Video:
      video(c);
      break;
    case Icon::Check: {
      const Pt tick[3] = {{26, 66}, {52, 92}, {102, 36}};
      stroke(c, tick, 20, rgb(0x62e06a));
      stroke(c, tick, 6, rgb(0xb8ffb0), Blend::Atop);
      break;
    }
  }
  // The slash goes on after the rim and shadow because it brings its own dark edge. Drawn earlier,
  // it would be outlined a second time.
  if (icon == Icon::SoundOff || icon == Icon::VibrateOff) {
    finishIcon(c);
    slash(c);
    return;
  }
  finishIcon(c);
}

void paintKnifeIcon(Canvas& c) {
  // The shape is laid out 96 units high and scaled by the canvas height alone; the width only
  // centres it. A height of 48 gives s = 0.5 and puts the foot of the blade at y = 29.
  const float cx = fw(c) / 2, s = fh(c) / 96.0f;
  Path k;
  k.moveTo({cx - 5 * s, 58 * s});
  k.lineTo({cx - 5 * s, 18 * s});
  k.quadTo({cx - 4 * s, 8 * s}, {cx + 1 * s, 3 * s});
  k.quadTo({cx + 6 * s, 14 * s}, {cx + 6 * s, 24 * s});
  k.lineTo({cx + 6 * s, 58 * s});
  k.close();
  k.roundRect(cx - 11 * s, 58 * s, cx + 11 * s, 64 * s, 2 * s);
  // The handle starts one unit above the guard's lower edge, so no seam shows between them.
  k.roundRect(cx - 5 * s, 63 * s, cx + 5 * s, 88 * s, 4 * s);
  fill(c, k, rgb(0xffffff));
  outline(c, 1.6f, rgb(0x000000, 0.55f));
}

void paintPhaseIcon(Canvas& c, bool boss) {
  const Pt o{fw(c) / 2, fh(c) / 2};
  // The boss disc is 4 px smaller in radius to leave room for the horns. On a 64 px square r is 22
  // and the horn tips end about 29 px above the centre, 3 px from the top edge.
  const float r = fw(c) / 2 - (boss ? 10.0f : 6.0f);
  if (boss) {
    // Horns rising from the badge.
    for (float side : {-1.0f, 1.0f}) {
      Path horn;
      // Both ends of the horn's base lie within r of the centre, so the disc painted afterwards
      // hides them.
      horn.moveTo(o + Pt{side * r * 0.35f, -r * 0.75f});
      horn.quadTo(o + Pt{side * r * 0.9f, -r * 1.0f}, o + Pt{side * r * 1.05f, -r * 1.32f});
      horn.quadTo(o + Pt{side * r * 0.95f, -r * 0.7f}, o + Pt{side * r * 0.8f, -r * 0.45f});
      horn.close();
      fill(c, horn, rgb(0xffffff));
    }
  }
  fill(c, Path().circle(o, r),
       Paint::radial(o + Pt{-r * 0.3f, -r * 0.4f}, r * 1.4f, rgb(0xffffff), rgb(0xc8cce0)));
  // The highlight sits at the lower right, opposite to that of the outer disc, which makes the
  // middle look sunken.
  fill(c, Path().circle(o, r * 0.72f),
       Paint::radial(o + Pt{r * 0.2f, r * 0.3f}, r, rgb(0xffffff), rgb(0xdfe2f0)));
  if (boss) {
    // A bat face: two angry eyes and fangs.
    for (float side : {-1.0f, 1.0f}) {
      // The inner corner is lower than the outer one, so the upper edge slants down towards the
      // middle and gives the angry look.
      fill(c,
           Path().poly({o + Pt{side * r * 0.1f, -r * 0.12f}, o + Pt{side * r * 0.5f, -r * 0.28f},
                        o + Pt{side * r * 0.38f, r * 0.08f}}),
           rgb(0x2a1020));
      fill(c,
           Path().poly({o + Pt{side * r * 0.06f, r * 0.28f}, o + Pt{side * r * 0.22f, r * 0.28f},
                        o + Pt{side * r * 0.14f, r * 0.5f}}),
           rgb(0x2a1020));
    }
  } else {
    fill(c, Path().circle(o, r * 0.28f), rgb(0xffffff));
  }
  outline(c, boss ? 3.0f : 2.5f, kInk);
}

void paintLock(Canvas& c) {
  const float s = fw(c) / 96.0f;
  XfScope sc(c, Affine::scale(s));
  // With y pointing down, 180 to 360 degrees passes over the top: from x = 28 to x = 68, peaking
  // at y = 20. The legs added below run to y = 50, behind the body that starts at 44.
  const std::vector<Pt> shackle = arcPoints({48, 42}, 20, 22, deg(180), deg(360));
  std::vector<Pt> sh{{28, 50}};
  sh.insert(sh.end(), shackle.begin(), shackle.end());
  sh.push_back({68, 50});
  stroke(c, sh, 10, Paint::linear({28, 20}, rgb(0xeef2f8), {68, 50}, rgb(0x8a94a8)));
  Path body;
  body.roundRect(18, 44, 78, 88, 10);
  fill(c, body, Paint::linear({0, 44}, kAmberTop, {0, 88}, kAmberDeep));
  fill(c, Path().roundRect(24, 48, 72, 60, 6), rgb(0xffffff, 0.35f), Blend::Atop);
  Path hole;
  hole.circle({48, 62}, 6);
  hole.poly({{45, 64}, {51, 64}, {53, 78}, {43, 78}});
  fill(c, hole, rgb(0x3a1606));
  // The rim width is already scaled by s, so the 96-unit transform is cleared before the outline
  // is drawn.
  c.xf = Affine();
  outline(c, 3.0f * s, rgb(0x2a1006));
}

void paintPerfect(Canvas& c) {
  const float W = fw(c), H = fh(c);
  const float top = H * 0.22f, bottom = H * 0.78f;
  // Ribbon tails behind the band.
  for (float side : {-1.0f, 1.0f}) {
    const float edge = side < 0 ? 10.0f : W - 10;
    const float inner = side < 0 ? 70.0f : W - 70;
    Path tail;
    // The tails sit 18 px lower than the band and run 26 px in behind its ends. Multiplying by -22
    // moves the notch towards the centre on both sides.
    tail.poly({{inner, top + 18},
               {edge, top + 18},
               {edge + side * -22, (top + bottom) / 2 + 9},
               {edge, bottom + 18},
               {inner, bottom + 18}});
    fill(c, tail, Paint::linear({0, top}, rgb(0xb0286a), {0, bottom}, rgb(0x6a1040)));
  }
  Path band;
  band.roundRect(44, top, W - 44, bottom, 16);
  fill(c, band, Paint::linear({0, top}, rgb(0xff5aa0), {0, bottom}, rgb(0xb01e64)));
  fill(c, Path().roundRect(56, top + 6, W - 56, (top + bottom) / 2, 10), rgb(0xffffff, 0.25f),
       Blend::Atop);
  const char* word = "PERFECT";
  const float th = (bottom - top) * 0.62f, gap = th * 0.26f;
  const float tw = textWidth(word, th, gap);
  // The text is shifted left by 0.06 th, half of the 0.12 slant, to keep the leaning word centred.
  const Strokes text =
      layoutText(word, {(W - tw) / 2 - th * 0.06f, (top + bottom) / 2 - th / 2}, th, gap, 0.12f);
  // The wider dark stroke must come first; it shows 0.055 th on either side of the bright one.
  strokeAll(c, text, th * 0.3f, rgb(0x4a0a2a));
  strokeAll(c, text, th * 0.19f,
            Paint::linear({0, top}, rgb(0xfffbd0), {0, bottom}, rgb(0xffc23a)));
  // Comes before the sparkles, which therefore stay without a dark rim.
  outline(c, 3.0f, kInk);
  // Sparkles at the corners.
  for (const Pt& p : {Pt{40, top - 6}, Pt{W - 36, bottom + 4}, Pt{W - 70, top - 12}}) {
    const float r = 14;
    Path st;
    // Tips at 14 px alternate with waist points about 3 px out on both axes, which gives a thin
    // four-pointed star.
    st.poly({p + Pt{0, -r}, p + Pt{r * 0.22f, -r * 0.22f}, p + Pt{r, 0},
             p + Pt{r * 0.22f, r * 0.22f}, p + Pt{0, r}, p + Pt{-r * 0.22f, r * 0.22f},
             p + Pt{-r, 0}, p + Pt{-r * 0.22f, -r * 0.22f}});
    fill(c, st, rgb(0xfff6c0));
  }
}

void paintWinLight(Canvas& c) {
  const Pt o{fw(c) / 2, fh(c) / 2};
  const float R = fw(c) / 2;
  const int rays = 14;
  Path p;
  for (int i = 0; i < rays; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(rays);
    // A ray fills 45 per cent of its share of the circle. The rays reach 1.2 R, so their straight
    // ends lie beyond the radius where the fade reaches zero.
    const float half = kPi / static_cast<float>(rays) * 0.45f;
    p.poly({o, o + Pt{std::cos(a - half), std::sin(a - half)} * (R * 1.2f),
            o + Pt{std::cos(a + half), std::sin(a + half)} * (R * 1.2f)});
  }
  fill(c, p, rgb(0xfff2b0, 0.85f));
  // Fade the rays out with distance, then add the core glow.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - o.x, dy = static_cast<float>(y) + 0.5f - o.y;
      const float d = std::sqrt(dx * dx + dy * dy) / R;
      // The falloff is quadratic: halfway out a quarter of the ray is kept, and from R outwards
      // nothing, which also empties the corners.
      const float keep = d >= 1 ? 0.0f : (1 - d) * (1 - d);
      if (keep < 1) plot(c, x, y, rgb(0, 1), 1 - keep, Blend::Erase);
    }
  // Added after the fade, which would otherwise thin out the glow as well.
  glow(c, o, R * 0.55f, rgb(0xffffff, 1.0f), 1.5f);
}

void paintWhite(Canvas& c) {
  // The corners lie exactly on the canvas edges, so no border pixel is only partly covered.
  fill(c, Path().poly({{0, 0}, {fw(c), 0}, {fw(c), fh(c)}, {0, fh(c)}}), rgb(0xffffff));
}

void paintTitle(Canvas& c) {
  const float W = fw(c), H = fh(c);
  const char* word = "SKYBLADE";
  // Fit the word: its width plus the stroke, the slant and the rim must stay inside.
  const float perHeight = textWidth(word, 1, 0.2f) + 0.34f + 0.14f;
  // The word's width grows in step with its height, so dividing the free width by the width per
  // unit height gives the largest height that fits. With 6 widths per height, W = 528 and H = 200,
  // that is 480 / 6 = 80, below the limit of 100.
  const float th = std::min(H * 0.5f, (W - 48) / perHeight), gap = th * 0.2f;
  const float tw = textWidth(word, th, gap);
  const Pt origin{(W - tw) / 2 - th * 0.07f, H * 0.16f};
  // A sword laid under the word.
  {
    // The sword is painted before the letters so that they lie over it. Its lengths follow the
    // canvas width, but its thickness is in fixed pixels.
    const float y = origin.y + th + H * 0.12f;
    Path blade;
    blade.poly({{W * 0.2f, y - 9},
                {W * 0.9f, y - 9},
                {W * 0.96f, y},
                {W * 0.9f, y + 9},
                {W * 0.2f, y + 9}});
    fill(c, blade, Paint::linear({0, y - 9}, rgb(0xffffff), {0, y + 9}, rgb(0x9aa8c0)));
    fill(c, Path().roundRect(W * 0.17f, y - 28, W * 0.2f, y + 28, 6),
         Paint::linear({0, y - 28}, kAmberTop, {0, y + 28}, kAmberDeep));
    fill(c, Path().roundRect(W * 0.06f, y - 8, W * 0.17f, y + 8, 6), rgb(0x5a3a8a));
    fill(c, Path().circle({W * 0.05f, y}, 13),
         Paint::linear({0, y - 13}, kAmberTop, {0, y + 13}, kAmberDeep));
  }
  const Strokes text = layoutText(word, origin, th, gap, 0.14f);
  // This stroke width is the 0.34 reserved in perHeight; widening it here alone could push the
  // word past its margin.
  strokeAll(c, text, th * 0.34f, rgb(0x2a0e3a));
  strokeAll(c, text, th * 0.22f,
            Paint::linear({0, origin.y}, rgb(0xfff4b0), {0, origin.y + th}, rgb(0xff8a1a)));
  // A thin shine along the top of each stroke.
  Strokes shine = text;
  // The shift is 0.05 th long and the shine reaches 0.03 th to either side, so it stays within the
  // bright stroke's half width of 0.11 th.
  for (auto& line : shine)
    for (Pt& p : line) p = p + Pt{-th * 0.03f, -th * 0.04f};
  strokeAll(c, shine, th * 0.06f, rgb(0xffffff, 0.55f), Blend::Atop);
  outline(c, 4.0f, rgb(0x120620));
  shadow(c, 10, {0, 8}, rgb(0x000000, 0.5f));
}

}  // namespace sky::art

namespace sky::art {

// A red cross with a dark rim: the mark on a pigeon the moment a knife strikes it.
void paintStruckCross(Canvas& c) {
  const float m = fw(c) * 0.2f, w = fw(c) * 0.17f;
  strokeLine(c, {m, m}, {fw(c) - m, fh(c) - m}, w, kRed);
  strokeLine(c, {fw(c) - m, m}, {m, fh(c) - m}, w, kRed);
  outline(c, 5.0f, rgb(0x2a0508));
  shadow(c, 6, {0, 0}, rgb(0xffffff, 0.7f));
}

// A hand with its forefinger pointing down at where to tap, and the tap's ripple under the
// fingertip: white on a dark rim.
void paintHintFinger(Canvas& c) {
  const Rgba white = rgb(0xffffff);
  fill(c, Path().roundRect(34, 8, 102, 82, 22), white);  // the back of the hand
  for (const Pt knuckle : {Pt{98, 30}, Pt{100, 52}, Pt{95, 72}})
    fill(c, Path().circle(knuckle, 12), white);           // the folded fingers
  fill(c, Path().roundRect(18, 36, 44, 78, 13), white);   // the thumb
  fill(c, Path().roundRect(50, 56, 76, 124, 13), white);  // the forefinger
  for (int i = 1; i < 3; ++i)
    strokeLine(c, {82, 30.0f + 21.0f * static_cast<float>(i) - 10},
               {104, 30.0f + 21.0f * static_cast<float>(i) - 10}, 3, rgb(0x8a93b8));
  for (const float r : {16.0f, 27.0f})
    stroke(c, arcPoints({63, 124}, r, r * 0.55f, deg(25), deg(155)), 5, rgb(0xffd866));
  outline(c, 5.0f, kInk);
  shadow(c, 5, {0, 4}, rgb(0x000000, 0.45f));
}

// A short arrow pointing down from a hint to what it is about.
void paintHintArrow(Canvas& c) {
  Path p;
  const float x = fw(c) / 2, h = fh(c);
  p.poly({{x - 14, 6},
          {x + 14, 6},
          {x + 14, h * 0.5f},
          {x + 36, h * 0.5f},
          {x, h - 6},
          {x - 36, h * 0.5f},
          {x - 14, h * 0.5f}});
  fill(c, p, rgb(0xffd866));
  outline(c, 4.0f, kInk);
}

}  // namespace sky::art
