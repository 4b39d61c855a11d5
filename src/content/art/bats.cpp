// Bats: a round furry body seen from the front, two scalloped membrane wings. The three kinds
// share the build and differ in colour, size and gear (brows, tuft, horns, armour).
#include <cmath>
#include <vector>

#include "content/art/painters.h"

namespace sky::art {
namespace {

struct BatLook {
  Rgba fur, furLight, belly, wing, wingLight, bone, earInner, eyeWhite, pupil, line;
  /// A pale rim outside the dark line: the bat reads on dark skies by it, on bright ones by the
  /// line.
  Rgba rim;
  bool brows = false, tuft = false, horns = false, armour = false, slitPupils = false;
  bool glowingEyes = false;
};

BatLook lookFor(BatKind kind) {
  BatLook l;
  switch (kind) {
    case BatKind::Bat:
      l = {rgb(0x5d4091), rgb(0x9474cf), rgb(0xc3a8e6), rgb(0x34245a), rgb(0x7a5cb3), rgb(0xa68bd8),
           rgb(0xf29bbf), rgb(0xffffff), rgb(0x1b1030), rgb(0x130b22), rgb(0xe6dcff)};
      break;
    case BatKind::MiddleBat:
      l = {rgb(0x2b6872), rgb(0x5eb3b0), rgb(0xa8e0cf), rgb(0x173e48), rgb(0x3f8a8c), rgb(0x7cc6bd),
           rgb(0xf0a070), rgb(0xffe07a), rgb(0x1a1208), rgb(0x08181d), rgb(0xd2fff0)};
      l.brows = l.tuft = l.slitPupils = true;
      break;
    case BatKind::BigBat:
      l = {rgb(0x521729), rgb(0x95384c), rgb(0xc8706e), rgb(0x22070f), rgb(0x6c1d2f), rgb(0xa4485a),
           rgb(0xc8444e), rgb(0xff4a3a), rgb(0x2a0000), rgb(0x12030a), rgb(0xffd6cc)};
      l.brows = l.horns = l.armour = l.glowingEyes = true;
      break;
  }
  return l;
}

// Wing angle, outward stretch and vertical squash per pose; the flap cycle reads
// up, sweeping down, down, coming back up (folded). Dead poses fold the wings as the bat
// tumbles; upside down, they trail above it.
struct WingPose {
  float angleDeg, sx, sy, bodyDy;
};

WingPose wingPoseFor(Pose p) {
  switch (p) {
    case Pose::Fly0:
      return {-42, 0.92f, 0.92f, 3};
    case Pose::Fly1:
      return {-10, 1.0f, 1.0f, 0};
    case Pose::Fly2:
      return {26, 0.92f, 0.78f, -3};
    case Pose::Fly3:
      return {-4, 0.8f, 0.72f, 0};
    case Pose::Dead:
      return {-14, 1.0f, 0.95f, 0};
    case Pose::DeadMid1:
      return {-55, 0.62f, 0.85f, 0};
    case Pose::DeadMid2:
      return {10, 0.55f, 0.8f, 0};
    case Pose::DeadDown:
      return {62, 0.55f, 0.78f, 0};  // head first: the wings trail upwards
  }
  return {0, 1, 1, 0};
}

bool isDead(Pose p) {
  return p >= Pose::Dead;
}

float bodyTilt(Pose p) {
  switch (p) {
    case Pose::DeadMid1:
      return deg(30);
    case Pose::DeadMid2:
      return deg(100);
    case Pose::DeadDown:
      return deg(180);
    default:
      return 0;
  }
}

// Right wing in its own frame: shoulder at the origin, x pointing away from the body.
void paintWing(Canvas& c, const BatLook& l, bool torn) {
  const Pt wrist{40, -27};
  const Pt tips[4] = {{88, -10}, {77, 20}, {53, 34}, {27, 31}};
  const Pt attach{3, 17};
  auto scallop = [&](Path& p, Pt a, Pt b, float depth) {
    const Pt mid = lerp(a, b, 0.5f);
    p.quadTo(lerp(mid, wrist, depth), b);
  };
  Path w;
  w.moveTo({-4, 4});
  w.quadTo({14, -24}, wrist);
  w.quadTo({66, -30}, tips[0]);
  scallop(w, tips[0], tips[1], 0.32f);
  scallop(w, tips[1], tips[2], 0.34f);
  if (torn) {
    // A bite out of the membrane: the big bats have seen fights.
    const Pt m = lerp(tips[2], tips[3], 0.45f);
    w.lineTo(lerp(m, wrist, 0.18f));
    w.lineTo(lerp(m, wrist, 0.36f));
    w.lineTo(lerp(m, tips[3], 0.3f));
  }
  scallop(w, tips[2], tips[3], 0.36f);
  scallop(w, tips[3], attach, 0.3f);
  w.lineTo({-4, 12});
  w.close();
  fill(c, w, Paint::radial(wrist, 70, l.wingLight, l.wing));
  // Darker membrane near the body, where the wing folds.
  fill(c, Path().ellipse({4, 10}, 16, 20), withAlpha(darken(l.wing, 0.3f), 0.55f), Blend::Atop);
  for (const Pt& t : tips) {
    const Pt bend = lerp(lerp(wrist, t, 0.5f), wrist, -0.06f);
    const Pt bone[3] = {wrist, bend, t};
    stroke(c, bone, 2.6f, l.bone, Blend::Atop);
  }
  const Pt arm[3] = {{0, 2}, {16, -18}, wrist};
  stroke(c, arm, 5.0f, Paint::linear({0, 0}, l.fur, wrist, l.bone));
  // Thumb claw.
  fill(c,
       Path().poly(
           {{wrist.x - 4, wrist.y + 1}, {wrist.x - 1, wrist.y - 10}, {wrist.x + 4, wrist.y}}),
       rgb(0xf2ead8));
}

void paintEar(Canvas& c, const BatLook& l, float side, float size) {
  XfScope s(c, Affine::scale(side, 1));
  Path ear;
  ear.moveTo({-24, -10});
  ear.quadTo({-33, -36}, {-27, -55 * size});
  ear.quadTo({-13, -42}, {-4, -25});
  ear.close();
  fill(c, ear, Paint::linear({-27, -55}, l.furLight, {-14, -14}, l.fur));
  Path inner;
  inner.moveTo({-21, -17});
  inner.quadTo({-27, -36}, {-25, -47 * size});
  inner.quadTo({-15, -38}, {-9, -26});
  inner.close();
  fill(c, inner, Paint::linear({-25, -45}, lighten(l.earInner, 0.2f), {-15, -20}, l.earInner));
}

void paintHorn(Canvas& c, float side) {
  XfScope s(c, Affine::scale(side, 1));
  Path horn;
  horn.moveTo({-9, -26});
  horn.cubicTo({-20, -40}, {-40, -40}, {-46, -66});
  horn.cubicTo({-30, -52}, {-20, -48}, {-24, -18});
  horn.close();
  fill(c, horn, Paint::linear({-46, -66}, rgb(0xfff6df), {-14, -22}, rgb(0xb89c70)));
  for (int i = 1; i <= 3; ++i) {
    const float t = static_cast<float>(i) * 0.22f;
    const Pt a = lerp({-9, -26}, {-46, -66}, t) + Pt{1, 2};
    const Pt b = lerp({-24, -18}, {-46, -66}, t) + Pt{1, 0};
    strokeLine(c, a, b, 1.6f, withAlpha(rgb(0x7a6040), 0.8f), Blend::Atop);
  }
}

void paintEyes(Canvas& c, const BatLook& l, Pose pose) {
  for (float side : {-1.0f, 1.0f}) {
    const Pt e{11 * side, -6};
    if (isDead(pose)) {
      // Crossed-out eyes on a pale socket.
      fill(c, Path().ellipse(e, 8, 8.5f), withAlpha(lighten(l.fur, 0.45f), 0.9f));
      strokeLine(c, e + Pt{-5, -5}, e + Pt{5, 5}, 3.2f, l.pupil);
      strokeLine(c, e + Pt{5, -5}, e + Pt{-5, 5}, 3.2f, l.pupil);
      continue;
    }
    fill(c, Path().ellipse(e, 9, 10),
         Paint::radial(e + Pt{-2, -3}, 11, l.eyeWhite, darken(l.eyeWhite, 0.15f)));
    const Pt pupil = e + Pt{-1.5f * side, 1.5f};
    if (l.slitPupils)
      fill(c, Path().ellipse(pupil, 2.4f, 7), l.pupil);
    else
      fill(c, Path().circle(pupil, 5.6f), l.pupil);
    fill(c, Path().circle(pupil + Pt{-1.8f, -2.4f}, 1.9f), rgb(0xffffff));
    if (l.brows) {
      const Pt b0 = e + Pt{-9 * side, -13}, b1 = e + Pt{7 * side, -8};
      strokeLine(c, side > 0 ? b1 : b0, side > 0 ? b0 : b1, 4.2f, darken(l.fur, 0.55f));
    }
  }
}

void paintMouth(Canvas& c, const BatLook& l, Pose pose, bool bigFangs) {
  const Rgba tooth = rgb(0xfdfaf2);
  const float fang = bigFangs ? 9.0f : 6.0f;
  if (isDead(pose)) {
    fill(c, Path().ellipse({0, 12}, 5.5f, 4.5f), darken(l.pupil, 0.2f));
    fill(c, Path().ellipse({2, 17}, 3.6f, 4.6f), rgb(0xf06a8a));
    return;
  }
  const std::vector<Pt> smile = arcPoints({0, 5}, 7, 5, deg(25), deg(155));
  stroke(c, smile, 2.0f, l.line);
  for (float side : {-1.0f, 1.0f})
    fill(c, Path().poly({{3.2f * side, 9.4f}, {5.2f * side, 9.0f + fang}, {7.2f * side, 8.6f}}),
         tooth);
}

void paintArmour(Canvas& c) {
  const Rgba steel = rgb(0xa9b3c4), steelDark = rgb(0x4e5668), rivet = rgb(0xe9edf3);
  // Helmet cap over the forehead with a nose guard.
  Path helm;
  helm.moveTo({-25, -14});
  helm.cubicTo({-24, -38}, {24, -38}, {25, -14});
  helm.lineTo({14, -16});
  helm.lineTo({4, -12});
  helm.lineTo({0, 2});
  helm.lineTo({-4, -12});
  helm.lineTo({-14, -16});
  helm.close();
  fill(c, helm, Paint::linear({-10, -34}, steel, {8, -10}, steelDark));
  fill(c, Path().ellipse({-8, -27}, 9, 3.5f, deg(-12)), withAlpha(rgb(0xffffff), 0.45f));
  for (float x : {-18.0f, -9.0f, 9.0f, 18.0f}) fill(c, Path().circle({x, -18}, 1.7f), rivet);
  // Chest plate with a gem.
  Path plate;
  plate.moveTo({-16, 10});
  plate.quadTo({0, 4}, {16, 10});
  plate.quadTo({17, 26}, {0, 33});
  plate.quadTo({-17, 26}, {-16, 10});
  plate.close();
  fill(c, plate, Paint::linear({-10, 8}, steel, {10, 32}, steelDark));
  fill(c, Path().poly({{0, 13}, {5, 19}, {0, 25}, {-5, 19}}),
       Paint::radial({-1, 17}, 7, rgb(0xff8a8a), rgb(0xb0101e)));
  for (float x : {-11.0f, 11.0f}) fill(c, Path().circle({x, 13}, 1.5f), rivet);
}

void paintBody(Canvas& c, const BatLook& l, Pose pose, bool big) {
  fill(c, Path().ellipse({0, 2}, 27, 31), Paint::radial({-9, -14}, 44, l.furLight, l.fur));
  // Moon-side rim light and a shadowed lower right.
  fill(c, Path().ellipse({9, 14}, 24, 22), withAlpha(darken(l.fur, 0.45f), 0.45f), Blend::Atop);
  fill(c, Path().ellipse({0, 15}, 16, 14),
       Paint::radial({-3, 10}, 18, lighten(l.belly, 0.15f), withAlpha(l.belly, 0.0f)), Blend::Atop);
  // A few fur ticks on the belly.
  for (int i = 0; i < 3; ++i) {
    const float x = -7 + 7 * static_cast<float>(i);
    const Pt v[3] = {{x - 2.5f, 14}, {x, 18}, {x + 2.5f, 14}};
    stroke(c, v, 1.4f, withAlpha(darken(l.belly, 0.35f), 0.6f), Blend::Atop);
  }
  if (l.tuft) {
    Path t;
    t.moveTo({-9, -27});
    t.lineTo({-6, -40});
    t.lineTo({-1, -30});
    t.lineTo({3, -43});
    t.lineTo({5, -30});
    t.lineTo({11, -38});
    t.lineTo({10, -26});
    t.close();
    fill(c, t, Paint::linear({0, -42}, l.furLight, {0, -26}, l.fur));
  }
  for (float side : {-1.0f, 1.0f}) {
    fill(c, Path().ellipse({18 * side, 5}, 5, 3), withAlpha(l.earInner, 0.45f), Blend::Atop);
    fill(c, Path().poly({{6 * side, 30}, {9 * side, 37}, {12 * side, 30}}), darken(l.fur, 0.5f));
  }
  if (l.armour) paintArmour(c);
  paintEyes(c, l, pose);
  paintMouth(c, l, pose, big);
}

}  // namespace

void paintBat(Canvas& c, BatKind kind, Pose pose) {
  const BatLook l = lookFor(kind);
  const WingPose wp = wingPoseFor(pose);
  // Design units: the body is about 54 wide, wing tips reach about 112 from the centre.
  const float s = static_cast<float>(c.width) / 240.0f;  // room for the rim at the wing tips
  const Affine base =
      Affine::translate(static_cast<float>(c.width) / 2, static_cast<float>(c.height) / 2) *
      Affine::scale(s) * Affine::rotate(bodyTilt(pose)) * Affine::translate(0, wp.bodyDy);
  c.xf = base;
  const bool torn = kind != BatKind::Bat;
  for (float side : {-1.0f, 1.0f}) {
    XfScope ws(c, Affine::scale(side, 1) * Affine::translate(22, -2) *
                      Affine::rotate(deg(wp.angleDeg)) * Affine::scale(wp.sx, wp.sy));
    paintWing(c, l, torn && side > 0);
  }
  if (l.horns)
    for (float side : {-1.0f, 1.0f}) paintHorn(c, side);
  for (float side : {-1.0f, 1.0f}) paintEar(c, l, side, kind == BatKind::Bat ? 1.0f : 0.9f);
  paintBody(c, l, pose, kind == BatKind::BigBat);
  c.xf = Affine();
  const float line = kind == BatKind::Bat ? 2.2f : 2.6f;
  outline(c, line, l.line);
  outline(c, 1.6f, l.rim);
  if (l.glowingEyes && !isDead(pose)) {
    for (float side : {-1.0f, 1.0f}) {
      const Pt e = base.apply({11 * side, -5});
      glow(c, e, 14 * s * 1.6f, withAlpha(rgb(0xff5030), 0.55f), 2.0f);
    }
  }
}

}  // namespace sky::art
