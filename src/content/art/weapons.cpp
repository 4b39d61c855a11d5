// The ten throwing weapons, tip up, in shop order. Each has its own silhouette and palette so
// the shop list reads at a glance.
#include <cmath>
#include <iterator>
#include <vector>

#include "content/art/painters.h"

namespace sky::art {
namespace {

// Draws one of ten weapons on the canvas it is given, picked by number in paintWeapon at the end.
// y grows downward, so a tip has small values and a pommel large ones. Each weapon function lays
// its parts from back to front, and later parts cover the joints of earlier ones. Many details use
// Blend::Atop, which colours only what is already painted and leaves the silhouette alone, so they
// must follow the part they decorate. The canvas is the only state the functions share; once a
// weapon is complete, paintWeapon adds the outline and, for some, a halo.
const Rgba kInk = rgb(0x151726);
const Rgba kSteelLight = rgb(0xf1f5fb);
const Rgba kSteel = rgb(0xb9c3d3);
const Rgba kSteelDark = rgb(0x6c788e);
const Rgba kGold = rgb(0xf4c64e);
const Rgba kGoldDark = rgb(0xa8701e);
const Rgba kWood = rgb(0x8a5430);
const Rgba kWoodDark = rgb(0x55301a);

// A straight blade with a pointed tip: spine at cx, edges at cx -/+ halfW.
Path swordBlade(float cx, float tipY, float baseY, float halfW, float tipLen) {
  Path p;
  p.moveTo({cx - halfW, baseY});
  p.lineTo({cx - halfW, tipY + tipLen});
  // The straight sides stop tipLen below the tip and two mirrored curves close the point. For
  // whiteSword (cx 32, tipY 4, halfW 9, tipLen 18) the shoulders are at x 23 and 41, y 22, and
  // this control point is at about (27, 10.3), which makes the sides bulge outward a little.
  p.quadTo({cx - halfW * 0.55f, tipY + tipLen * 0.35f}, {cx, tipY});
  p.quadTo({cx + halfW * 0.55f, tipY + tipLen * 0.35f}, {cx + halfW, tipY + tipLen});
  p.lineTo({cx + halfW, baseY});
  p.close();
  return p;
}

// Two-tone bevel: the left face catches the moon, the right face is in shade.
void bevelFill(Canvas& c, const Path& blade, float cx, float top, float bottom, Rgba light,
               Rgba dark) {
  // The whole blade gets the shaded colour first; the lit half is then laid over it, so no gap can
  // show along the ridge at cx.
  fill(c, blade, Paint::linear({cx, top}, lighten(dark, 0.15f), {cx, bottom}, dark));
  Path left;
  // A plain box from x 0 to the ridge, 2 units too tall at both ends. Blend::Atop trims it to what
  // is painted, so the blade must be the first thing on the canvas: any earlier part under this
  // box would be tinted too.
  left.poly({{0, top - 2}, {cx, top - 2}, {cx, bottom + 2}, {0, bottom + 2}});
  fill(c, left, Paint::linear({cx, top}, light, {cx, bottom}, mix(light, dark, 0.35f)),
       Blend::Atop);
}

// A grip with diagonal wrap bands.
void wrappedGrip(Canvas& c, float cx, float y0, float y1, float halfW, Rgba base, Rgba band,
                 float pitch) {
  // Both gradient points have y 0, so the shade changes only across the grip, which makes it look
  // round.
  fill(c, Path().roundRect(cx - halfW, y0, cx + halfW, y1, halfW * 0.6f),
       Paint::linear({cx - halfW, 0}, lighten(base, 0.25f), {cx + halfW, 0}, darken(base, 0.25f)));
  // pitch must be above zero or the loop never ends. The axe passes y0 122, y1 164 and pitch 7,
  // which gives six bands starting at 124, 131 and so on to 159, each dropping 4.2 units and 2.94
  // thick. The strokes run 1 unit past both sides so that their ends are trimmed off.
  for (float y = y0 + 2; y < y1 - 2; y += pitch) {
    strokeLine(c, {cx - halfW - 1, y}, {cx + halfW + 1, y + pitch * 0.6f}, pitch * 0.42f, band,
               Blend::Atop);
  }
}

void diamondWrap(Canvas& c, float cx, float y0, float y1, float halfW, Rgba base, Rgba wrap) {
  fill(c, Path().roundRect(cx - halfW, y0, cx + halfW, y1, 3), base);
  // Each pass draws one X, and stacked Xs leave diamonds as wide as the grip and one step tall.
  // With halfW 6 the step is 6.6, so the diamonds are 12 by 6.6. halfW must be above zero or the
  // loop below never advances.
  const float step = halfW * 1.1f;
  for (float y = y0; y < y1; y += step) {
    strokeLine(c, {cx - halfW, y}, {cx + halfW, y + step}, 2.4f, wrap, Blend::Atop);
    strokeLine(c, {cx + halfW, y}, {cx - halfW, y + step}, 2.4f, wrap, Blend::Atop);
  }
}

void gem(Canvas& c, Pt at, float r, Rgba color) {
  fill(c, Path().circle(at, r),
       Paint::radial(at + Pt{-r * 0.3f, -r * 0.3f}, r * 1.3f, lighten(color, 0.6f),
                     darken(color, 0.35f)));
  // The highlight needs no Atop: its centre lies about 0.5 r from the gem's centre and its radius
  // is 0.3 r, so it stays inside the gem at any size.
  fill(c, Path().circle(at + Pt{-r * 0.35f, -r * 0.35f}, r * 0.3f), withAlpha(rgb(0xffffff), 0.9f));
}

void pommel(Canvas& c, Pt at, float r, Rgba light, Rgba dark) {
  // The light centre sits about 0.57 r up and to the left, so the far rim is about 1.57 r away. A
  // gradient radius of 1.6 r therefore spans the whole disc and reaches nearly full dark at the
  // lower right.
  fill(c, Path().circle(at, r),
       Paint::radial(at + Pt{-r * 0.4f, -r * 0.4f}, r * 1.6f, light, dark));
}

void knife(Canvas& c) {
  const float cx = 20;
  Path blade;
  blade.moveTo({13, 98});
  blade.lineTo({13, 32});
  blade.quadTo({14, 12}, {23, 4});
  blade.quadTo({28, 22}, {28, 42});
  blade.lineTo({28, 98});
  blade.close();
  bevelFill(c, blade, cx + 1, 4, 98, kSteelLight, kSteel);
  strokeLine(c, {26.5f, 40}, {26.5f, 96}, 1.3f, withAlpha(rgb(0xffffff), 0.8f), Blend::Atop);
  // Neighbouring parts overlap so no seam shows: the guard starts at 97 over a blade that ends at
  // 98, the handle starts at 104 under the guard's end at 105, and the pommel reaches up to 145
  // over a handle that ends at 148. Keep these overlaps when moving a part.
  fill(c, Path().roundRect(7, 97, 33, 105, 3),
       Paint::linear({0, 97}, kSteel, {0, 105}, kSteelDark));
  fill(c, Path().roundRect(13, 104, 27, 148, 5),
       Paint::linear({13, 0}, lighten(kWood, 0.2f), {27, 0}, kWoodDark));
  for (float y : {114.0f, 128.0f, 140.0f}) fill(c, Path().circle({cx, y}, 2.2f), kGold);
  pommel(c, {cx, 151}, 6, kSteelLight, kSteelDark);
}

void normalKnife(Canvas& c) {
  const float cx = 22;
  Path blade;
  blade.moveTo({12, 100});
  blade.lineTo({12, 30});
  blade.lineTo({17, 22});  // clip point
  blade.quadTo({20, 10}, {24, 3});
  blade.quadTo({33, 22}, {32, 44});
  blade.lineTo({32, 100});
  blade.close();
  bevelFill(c, blade, cx, 3, 100, kSteelLight, rgb(0xa3afc2));
  // Fuller and a saw-toothed spine.
  strokeLine(c, {17, 42}, {17, 94}, 2.6f, withAlpha(kSteelDark, 0.9f), Blend::Atop);
  // Seven teeth, from y 40 to 89, each starting where the last one ends. They stick out to x 9
  // beyond the spine at x 12, so they use the normal blend; Atop would drop them. Their roots at
  // 12.5 overlap the blade by half a unit.
  for (float y = 40; y < 86; y += 7)
    fill(c, Path().poly({{12.5f, y}, {9, y + 3.5f}, {12.5f, y + 7}}), kSteel);
  fill(c, Path().roundRect(3, 99, 41, 107, 4), Paint::linear({0, 99}, kGold, {0, 107}, kGoldDark));
  fill(c, Path().roundRect(14, 106, 30, 150, 6),
       Paint::linear({14, 0}, rgb(0x3a3d4a), {30, 0}, rgb(0x15161d)));
  for (float y = 112; y < 148; y += 6)
    strokeLine(c, {14, y}, {30, y}, 2.0f, rgb(0x4c5060), Blend::Atop);
  fill(c, Path().roundRect(12, 149, 32, 158, 4),
       Paint::linear({0, 149}, kGold, {0, 158}, kGoldDark));
}

void axe(Canvas& c) {
  const float cx = 36;
  // Haft.
  fill(c, Path().roundRect(cx - 5, 20, cx + 5, 166, 5),
       Paint::linear({cx - 5, 0}, lighten(kWood, 0.25f), {cx + 5, 0}, kWoodDark));
  for (float y = 60; y < 150; y += 22)
    strokeLine(c, {cx - 2, y}, {cx - 1, y + 12}, 1.0f, withAlpha(kWoodDark, 0.7f), Blend::Atop);
  // The grip is one unit wider than the haft on each side and is painted after the grain strokes,
  // so it hides those that start at y 126 and 148.
  wrappedGrip(c, cx, 122, 164, 6, rgb(0x5a3a24), rgb(0x2e1c10), 7);
  // Head: a bearded crescent to the right, a short beak to the left.
  Path head;
  head.moveTo({cx - 4, 30});
  head.lineTo({cx + 12, 26});
  head.quadTo({60, 22}, {74, 6});
  head.quadTo({88, 40}, {74, 80});
  head.quadTo({58, 62}, {cx + 12, 58});
  head.lineTo({cx - 4, 56});
  head.lineTo({cx - 22, 48});
  head.lineTo({cx - 26, 40});
  head.lineTo({cx - 22, 34});
  head.close();
  fill(c, head, Paint::linear({cx, 20}, kSteelLight, {cx + 30, 70}, kSteelDark));
  // Honed edge.
  Path edge;
  // The first curve repeats the head's outer curve exactly, and the second returns inside it to
  // leave a thin crescent. Change both paths together if the edge moves.
  edge.moveTo({74, 6});
  edge.quadTo({88, 40}, {74, 80});
  edge.quadTo({80, 40}, {70, 14});
  edge.close();
  fill(c, edge, withAlpha(rgb(0xffffff), 0.85f), Blend::Atop);
  fill(c, Path().circle({cx + 4, 42}, 4), kSteelDark);
  fill(c, Path().poly({{cx - 4, 22}, {cx, 6}, {cx + 4, 22}}),
       Paint::linear({cx, 6}, kSteelLight, {cx, 22}, kSteel));
}

void bashingStick(Canvas& c) {
  const float cx = 26;
  Path club;
  club.moveTo({cx - 6, 166});
  club.lineTo({cx - 7, 110});
  club.quadTo({cx - 20, 50}, {cx - 18, 28});
  club.quadTo({cx - 16, 6}, {cx, 6});
  club.quadTo({cx + 16, 6}, {cx + 18, 28});
  club.quadTo({cx + 20, 50}, {cx + 7, 110});
  club.lineTo({cx + 6, 166});
  club.close();
  // Nails first, so the wood covers their roots.
  Rng rng(77);
  // Nails alternate left and right from y 16 down to 92. The generator above is created with the
  // same seed on each call, so the jitter is the same every time the club is drawn.
  for (int i = 0; i < 9; ++i) {
    const float y = 16 + static_cast<float>(i) * 9.5f;
    const float side = (i % 2) ? 1.0f : -1.0f;
    // Estimates the club's half-width at this height: 18 down to y 40, then 0.12 less per unit, so
    // about 11.8 at y 92. The nail starts 6 units inside that edge and ends 6 outside it.
    const float wHere = 18 - std::max(0.0f, y - 40) * 0.12f;
    const Pt root{cx + side * (wHere - 6), y};
    const Pt tip{cx + side * (wHere + 6), y - 3 + rng.uniform(-2, 2)};
    strokeLine(c, root, tip, 2.4f, Paint::linear(root, kSteel, tip, kSteelLight));
  }
  fill(c, club, Paint::linear({cx - 18, 0}, rgb(0xc08a54), {cx + 18, 0}, rgb(0x6a3e1e)));
  for (int i = 0; i < 4; ++i) {
    const float x = cx - 9 + 6 * static_cast<float>(i);
    const Pt grain[3] = {
        {x, 20 + 4 * static_cast<float>(i % 2)}, {x + 1.5f, 60}, {x * 0.4f + cx * 0.6f, 104}};
    stroke(c, grain, 1.1f, withAlpha(rgb(0x5a3218), 0.55f), Blend::Atop);
  }
  fill(c, Path().ellipse({cx - 8, 50}, 3, 2), withAlpha(rgb(0x4a2810), 0.7f), Blend::Atop);
  // Tape on the grip.
  for (float y = 128; y < 162; y += 8)
    strokeLine(c, {cx - 8, y}, {cx + 8, y + 3}, 5.0f, rgb(0xeae6da), Blend::Atop);
}

void longKnife(Canvas& c) {
  const float cx = 20;
  Path blade;
  blade.moveTo({13, 132});
  blade.lineTo({13, 26});
  blade.lineTo({20, 4});
  blade.lineTo({27, 18});  // tanto point
  blade.lineTo({27, 132});
  blade.close();
  bevelFill(c, blade, cx, 4, 132, kSteelLight, rgb(0xaab5c8));
  // A wavy temper line along the edge.
  std::vector<Pt> hamon;
  // Twenty-seven points from y 22 to 126. x swings between 22.3 and 24.7, inside the cutting edge
  // at 27, and one wave takes about 14 units of height.
  for (float y = 22; y <= 128; y += 4) hamon.push_back({23.5f + std::sin(y * 0.45f) * 1.2f, y});
  stroke(c, hamon, 1.2f, withAlpha(rgb(0xffffff), 0.9f), Blend::Atop);
  strokeLine(c, {13, 26}, {27, 18}, 1.0f, withAlpha(kSteelDark, 0.9f), Blend::Atop);
  fill(c, Path().ellipse({cx, 136}, 15, 5), Paint::linear({0, 131}, kGold, {0, 141}, kGoldDark));
  diamondWrap(c, cx, 140, 186, 6, rgb(0xf2efe6), rgb(0x27305a));
  fill(c, Path().roundRect(13, 185, 27, 192, 3),
       Paint::linear({0, 185}, kGold, {0, 192}, kGoldDark));
}

void iceKnife(Canvas& c) {
  const float cx = 24;
  const Rgba iceLight = rgb(0xeafcff), ice = rgb(0x8fe3ff), iceDeep = rgb(0x3a9fd8);
  Path blade;
  blade.poly({{cx, 3}, {cx + 11, 40}, {cx + 9, 102}, {cx, 110}, {cx - 9, 102}, {cx - 11, 40}});
  // The blade is slightly see-through. The facets that follow use Atop, which keeps the blade's
  // own alpha, so they tint the ice without making it more solid.
  fill(c, blade,
       Paint::linear({cx, 3}, withAlpha(iceLight, 0.95f), {cx, 110}, withAlpha(ice, 0.9f)));
  // Facets.
  fill(c, Path().poly({{cx, 3}, {cx + 11, 40}, {cx, 56}}), withAlpha(iceDeep, 0.55f), Blend::Atop);
  fill(c, Path().poly({{cx, 56}, {cx + 11, 40}, {cx + 9, 102}, {cx, 110}}),
       withAlpha(iceDeep, 0.35f), Blend::Atop);
  fill(c, Path().poly({{cx, 3}, {cx - 11, 40}, {cx - 4, 50}}), withAlpha(rgb(0xffffff), 0.7f),
       Blend::Atop);
  strokeLine(c, {cx, 56}, {cx, 108}, 1.0f, withAlpha(rgb(0xffffff), 0.8f), Blend::Atop);
  // Frost shards at the guard.
  for (float side : {-1.0f, 1.0f}) {
    fill(c, Path().poly({{cx, 104}, {cx + side * 22, 98}, {cx + side * 10, 112}}),
         Paint::linear({cx, 104}, iceLight, {cx + side * 22, 98}, ice));
    fill(c, Path().poly({{cx + side * 4, 108}, {cx + side * 16, 116}, {cx + side * 4, 116}}), ice);
  }
  wrappedGrip(c, cx, 114, 156, 5.5f, rgb(0xc8e6f5), rgb(0x6aa6cc), 6);
  fill(c, Path().poly({{cx, 154}, {cx + 7, 160}, {cx, 166}, {cx - 7, 160}}),
       Paint::linear({cx, 154}, iceLight, {cx, 166}, iceDeep));
}

void fireKnife(Canvas& c) {
  const float cx = 26;
  const Rgba ember = rgb(0xff5a1e), flameHot = rgb(0xffd45a), deep = rgb(0xb01e10);
  // A wavy kris-like blade.
  Path blade;
  blade.moveTo({cx, 4});
  for (int i = 0; i <= 8; ++i) {
    const float y = 20 + static_cast<float>(i) * 10;
    // Right edge, going down: 8 units from cx on even steps and 12 on odd ones.
    blade.lineTo({cx + 9 + ((i % 2) ? 3.0f : -1.0f), y});
  }
  blade.lineTo({cx + 10, 110});
  blade.lineTo({cx - 10, 110});
  for (int i = 8; i >= 0; --i) {
    const float y = 20 + static_cast<float>(i) * 10;
    // Left edge, going back up so that the outline does not cross itself. It swings with the right
    // edge, 12 units out on even steps and 8 on odd ones, so the blade stays 20 wide at each step
    // while it snakes.
    blade.lineTo({cx - 9 - ((i % 2) ? -1.0f : 3.0f), y});
  }
  blade.close();
  fill(c, blade, Paint::linear({cx, 4}, flameHot, {cx, 110}, deep));
  // Flame tongues licking up the blade.
  const struct {
    // dx is the offset from cx, top and base are y values, and half scales how far the flame
    // bulges.
    float dx, top, base, half;
  } tongues[3] = {{-3, 34, 104, 5}, {3.5f, 50, 104, 4}, {0, 66, 106, 3}};
  for (const auto& t : tongues) {
    const float x = cx + t.dx;
    Path p;
    p.moveTo({x, t.base});
    p.cubicTo({x - t.half * 1.6f, t.base - 12}, {x - t.half, t.top + 22}, {x + 1, t.top});
    p.cubicTo({x + t.half * 0.6f, t.top + 20}, {x + t.half * 1.6f, t.base - 14}, {x, t.base});
    p.close();
    // Nearly solid at the tip and faint at the base, so the tongues melt into the blade.
    fill(c, p, Paint::linear({x, t.top}, rgb(0xffffff, 0.9f), {x, t.base}, rgb(0xffd040, 0.2f)),
         Blend::Atop);
  }
  fill(c, Path().poly({{cx, 4}, {cx - 8, 22}, {cx, 18}}), withAlpha(rgb(0xffffff), 0.6f),
       Blend::Atop);
  // Guard of three flames.
  Path guard;
  guard.moveTo({cx - 20, 108});
  guard.quadTo({cx - 20, 100}, {cx - 24, 94});
  guard.quadTo({cx - 10, 100}, {cx - 8, 106});
  guard.lineTo({cx + 8, 106});
  guard.quadTo({cx + 10, 100}, {cx + 24, 94});
  guard.quadTo({cx + 20, 100}, {cx + 20, 108});
  guard.quadTo({cx + 14, 118}, {cx, 118});
  guard.quadTo({cx - 14, 118}, {cx - 20, 108});
  guard.close();
  fill(c, guard, Paint::linear({cx, 94}, rgb(0xffb040), {cx, 118}, rgb(0x9a2a08)));
  wrappedGrip(c, cx, 116, 158, 6, rgb(0x2a1a1a), ember, 7);
  gem(c, {cx, 163}, 5.5f, ember);
}

void guardBar(Canvas& c, float cx, float y, float halfW, float thick, Rgba light, Rgba dark,
              float curl) {
  // The lower edge is the upper one moved down by thick, control points included, so the bar keeps
  // its vertical thickness along the bend. curl lifts the ends: for whiteSword (y 138, thick 9,
  // curl 6) the middle spans 138 to 147 and the ends 132 to 141.
  Path g;
  g.moveTo({cx - halfW, y - curl});
  g.quadTo({cx - halfW * 0.5f, y + thick * 0.2f}, {cx, y});
  g.quadTo({cx + halfW * 0.5f, y + thick * 0.2f}, {cx + halfW, y - curl});
  g.lineTo({cx + halfW, y - curl + thick});
  g.quadTo({cx + halfW * 0.5f, y + thick * 1.2f}, {cx, y + thick});
  g.quadTo({cx - halfW * 0.5f, y + thick * 1.2f}, {cx - halfW, y - curl + thick});
  g.close();
  fill(c, g, Paint::linear({cx, y - curl}, light, {cx, y + thick}, dark));
}

void whiteSword(Canvas& c) {
  const float cx = 32;
  const Path blade = swordBlade(cx, 4, 140, 9, 18);
  bevelFill(c, blade, cx, 4, 140, rgb(0xffffff), rgb(0xc8d2e2));
  strokeLine(c, {cx, 26}, {cx, 132}, 2.2f, withAlpha(rgb(0x9aa8c0), 0.8f), Blend::Atop);
  guardBar(c, cx, 138, 29, 9, kGold, kGoldDark, 6);
  gem(c, {cx, 143}, 5, rgb(0x4aa8ff));
  wrappedGrip(c, cx, 150, 186, 5.5f, rgb(0xf6f2ea), rgb(0xc9bfa8), 6);
  pommel(c, {cx, 191}, 7, lighten(kGold, 0.3f), kGoldDark);
  gem(c, {cx, 191}, 3, rgb(0x4aa8ff));
}

void blackSword(Canvas& c) {
  const float cx = 34;
  const Rgba obsidian = rgb(0x2a2438), obsidianLight = rgb(0x5a5274), rune = rgb(0xc070ff);
  Path blade;
  blade.moveTo({cx - 11, 140});
  for (int i = 0; i < 5; ++i) {
    // Teeth start at y 132, 110, 88, 66 and 44. Each is 12 tall with its point 8 up, leaving 10
    // units of straight edge before the next; the last ends at 32, below the shoulder at 24.
    const float y = 132 - static_cast<float>(i) * 22;
    blade.lineTo({cx - 11, y});
    blade.lineTo({cx - 15, y - 8});  // jagged teeth
    blade.lineTo({cx - 11, y - 12});
  }
  blade.lineTo({cx - 11, 24});
  blade.lineTo({cx, 2});
  blade.lineTo({cx + 11, 24});
  // Mirrors the left side with both the teeth and the points within each tooth in reverse order,
  // because the outline now runs downward.
  for (int i = 4; i >= 0; --i) {
    const float y = 132 - static_cast<float>(i) * 22;
    blade.lineTo({cx + 11, y - 12});
    blade.lineTo({cx + 15, y - 8});
    blade.lineTo({cx + 11, y});
  }
  blade.lineTo({cx + 11, 140});
  blade.close();
  bevelFill(c, blade, cx, 2, 140, obsidianLight, obsidian);
  // Glowing edges and runes.
  strokeLine(c, {cx - 10, 26}, {cx - 10, 138}, 1.6f, withAlpha(rune, 0.9f), Blend::Atop);
  strokeLine(c, {cx + 10, 26}, {cx + 10, 138}, 1.6f, withAlpha(rune, 0.9f), Blend::Atop);
  for (int i = 0; i < 4; ++i) {
    // Four zigzags, 12 tall and 24 apart; the last ends at y 124, clear of the guard's centre.
    const float y = 40 + static_cast<float>(i) * 24;
    const Pt r[4] = {{cx - 3, y}, {cx + 3, y + 4}, {cx - 3, y + 8}, {cx + 3, y + 12}};
    stroke(c, r, 1.4f, rune, Blend::Atop);
  }
  // Bat-wing guard.
  Path g;
  g.moveTo({cx, 138});
  g.quadTo({cx - 18, 130}, {cx - 32, 124});
  g.lineTo({cx - 26, 136});
  g.lineTo({cx - 30, 142});
  g.lineTo({cx - 18, 142});
  g.quadTo({cx - 8, 150}, {cx, 150});
  g.quadTo({cx + 8, 150}, {cx + 18, 142});
  g.lineTo({cx + 30, 142});
  g.lineTo({cx + 26, 136});
  g.lineTo({cx + 32, 124});
  g.quadTo({cx + 18, 130}, {cx, 138});
  g.close();
  fill(c, g, Paint::linear({cx, 124}, rgb(0x6a6080), {cx, 150}, rgb(0x1a1624)));
  gem(c, {cx, 143}, 4.5f, rgb(0xb040ff));
  wrappedGrip(c, cx, 150, 186, 5.5f, rgb(0x1c1a24), rgb(0x6a2a9a), 6);
  fill(c, Path().poly({{cx - 8, 186}, {cx + 8, 186}, {cx + 5, 194}, {cx, 202}, {cx - 5, 194}}),
       Paint::linear({cx, 186}, rgb(0x6a6080), {cx, 202}, rgb(0x1a1624)));
}

void blueSword(Canvas& c) {
  const float cx = 34;
  const Rgba sapphire = rgb(0x2e7bff), sky = rgb(0x9fe0ff), core = rgb(0xf0fbff);
  Path blade;
  blade.moveTo({cx - 10, 142});
  blade.lineTo({cx - 10, 40});
  blade.quadTo({cx - 12, 20}, {cx, 2});
  blade.quadTo({cx + 12, 20}, {cx + 10, 40});
  blade.lineTo({cx + 10, 142});
  blade.close();
  fill(c, blade, Paint::linear({cx - 10, 0}, sky, {cx + 10, 0}, sapphire));
  fill(c, Path().roundRect(cx - 2.5f, 20, cx + 2.5f, 136, 2.5f),
       Paint::linear({cx, 20}, core, {cx, 136}, withAlpha(sky, 0.8f)), Blend::Atop);
  for (int i = 0; i < 5; ++i) {
    // Left marks are centred at y, right marks at y + 9, half the spacing of 18, so the two
    // columns alternate down the blade.
    const float y = 50 + static_cast<float>(i) * 18;
    fill(c, Path().poly({{cx - 6, y}, {cx - 4, y - 4}, {cx - 2, y}, {cx - 4, y + 4}}),
         withAlpha(core, 0.9f), Blend::Atop);
    fill(c, Path().poly({{cx + 2, y + 9}, {cx + 4, y + 5}, {cx + 6, y + 9}, {cx + 4, y + 13}}),
         withAlpha(core, 0.9f), Blend::Atop);
  }
  // Winged silver guard curling up.
  for (float side : {-1.0f, 1.0f}) {
    Path w;
    w.moveTo({cx, 140});
    w.quadTo({cx + side * 20, 142}, {cx + side * 32, 118});
    w.quadTo({cx + side * 28, 140}, {cx + side * 16, 150});
    w.lineTo({cx, 152});
    w.close();
    fill(c, w, Paint::linear({cx, 118}, kSteelLight, {cx, 152}, kSteelDark));
  }
  // Both wings meet on the centre line between y 140 and 152. A gem of radius 6 centred at 146
  // covers that join exactly, so it has to be painted after them.
  gem(c, {cx, 146}, 6, sapphire);
  diamondWrap(c, cx, 153, 190, 5.5f, rgb(0x1a2a5a), rgb(0x7fb0ff));
  pommel(c, {cx, 196}, 7.5f, kSteelLight, kSteelDark);
  gem(c, {cx, 196}, 3.2f, sapphire);
}

}  // namespace

void paintWeapon(Canvas& c, int index) {
  switch (index) {
    case 0:
      knife(c);
      break;
    case 1:
      normalKnife(c);
      break;
    case 2:
      axe(c);
      break;
    case 3:
      bashingStick(c);
      break;
    case 4:
      longKnife(c);
      break;
    case 5:
      iceKnife(c);
      break;
    case 6:
      fireKnife(c);
      break;
    case 7:
      whiteSword(c);
      break;
    case 8:
      blackSword(c);
      break;
    case 9:
      blueSword(c);
      break;
    default:
      return;
  }
  outline(c, 1.6f, kInk);
  // Enchanted blades carry a soft halo.
  const Rgba halo[10] = {{},
                         {},
                         {},
                         {},
                         {},
                         rgb(0x7fdcff, 0.8f),
                         rgb(0xff7a2a, 0.85f),
                         {},
                         rgb(0xa040ff, 0.75f),
                         rgb(0x40a0ff, 0.85f)};
  // A weapon added later has no halo unless it is given one here.
  if (index < static_cast<int>(std::size(halo)) && halo[index].a > 0)
    shadow(c, 6, {0, 0}, halo[index]);
}

}  // namespace sky::art
