// The pigeon: a round white dove in profile, facing right (+x), with an olive sprig, so it
// reads as the friendly bird not to hit. Mirror it to fly left.
#include <cmath>
#include <vector>

#include "content/art/painters.h"

namespace sky::art {
namespace {

// Paints the pigeon for a given pose, from back to front: far wing, tail, body, head, face and
// near wing. The pose picks the wing angle and squash from one table and the tilt of the whole
// bird from another; paintPigeon sets the canvas transform from the tilt, and paintBird places the
// parts inside it. Both wings come from the same painter, under different transforms and shades.
// Dead poses also change the face and add loose feathers, and the outline comes last so that it
// follows the finished silhouette.
const Rgba kWhite = rgb(0xffffff);
const Rgba kShade = rgb(0xc9d3e6);
const Rgba kTip = rgb(0x8e9cb8);
const Rgba kLine = rgb(0x2c3550);
const Rgba kBeak = rgb(0xf5a25d);
const Rgba kLeaf = rgb(0x6dbb4a);

// The angle turns a wing painted along +x, negative being upwards as y grows downwards. The squash
// narrows the wing across its own length, not vertically on screen, because it is applied before
// the turn.
struct WingPose {
  float angleDeg, squash;
};

// Every angle points the wing straight up or back over the tail. Fly0 is raised at -112, Fly2 is
// swept below the body at 150, and Fly1 and Fly3 are the narrower passes between them.
WingPose wingPoseFor(Pose p) {
  switch (p) {
    case Pose::Fly0:
      return {-112, 0.9f};
    case Pose::Fly1:
      return {-150, 0.6f};
    case Pose::Fly2:
      return {150, 0.75f};
    case Pose::Fly3:
      return {-175, 0.45f};
    case Pose::Dead:
      return {-130, 0.8f};
    case Pose::DeadMid1:
      return {-100, 0.7f};
    case Pose::DeadMid2:
      return {-90, 0.6f};
    case Pose::DeadDown:
      return {-80, 0.6f};
  }
  return {0, 1};
}

// Positive angles turn the right-facing bird beak down. Dead first rears back by 10 degrees, then
// the later poses roll it over until it is upside down.
float tiltFor(Pose p) {
  switch (p) {
    case Pose::Dead:
      return deg(-10);
    case Pose::DeadMid1:
      return deg(40);
    case Pose::DeadMid2:
      return deg(115);
    case Pose::DeadDown:
      return deg(180);
    default:
      return 0;
  }
}

// One wing along local +x: leading edge on top, rounded primaries at the far end.
void paintWing(Canvas& c, bool far) {
  const Pt tips[5] = {{74, -3}, {69, 8}, {59, 15}, {46, 18}, {32, 18}};
  Path w;
  w.moveTo({-2, -9});
  w.quadTo({34, -20}, {64, -11});
  w.quadTo({78, -8}, tips[0]);
  for (int i = 0; i < 4; ++i) {
    const Pt a = tips[i], b = tips[i + 1];
    const Pt mid = lerp(a, b, 0.5f);
    // Pushes the curve's control point away from the middle of the wing, so each feather end
    // bulges outwards. Between the first two tips the midpoint (71.5, 2.5) moves to about (79.3,
    // 2.6).
    const Pt outward = Pt{mid.x - 36, mid.y - 2} * 0.22f;
    w.quadTo(mid + outward, b);
  }
  w.quadTo({14, 20}, {-2, 11});
  w.close();
  const Rgba base = far ? kShade : kWhite;
  if (!far) {
    // A soft shadow on the body under the near wing keeps white on white readable.
    XfScope sh(c, Affine::translate(2, 4));
    // Atop limits the shadow to what is already painted, so the body has to be drawn before the
    // near wing. The shift is in the wing's own frame and turns with it.
    fill(c, w, withAlpha(rgb(0xa8b4cc), 0.8f), Blend::Atop);
  }
  fill(c, w, Paint::linear({10, 0}, base, {74, 6}, far ? darken(kShade, 0.1f) : rgb(0xe6ecf7)));
  // Grey primaries at the tip, and the feather lines.
  Path tipBand;
  tipBand.ellipse({66, 8}, 16, 20, deg(-20));
  // The ellipse reaches past the wing tip, and Atop trims the overhang.
  fill(c, tipBand, withAlpha(kTip, far ? 0.9f : 0.75f), Blend::Atop);
  // Feather separations between the primaries, and one row of coverts.
  for (int i = 0; i < 4; ++i) {
    const Pt notch = lerp(tips[i], tips[i + 1], 0.5f);
    strokeLine(c, notch, lerp(notch, {30, -2}, 0.38f), 1.2f, withAlpha(rgb(0x6c7a9c), 0.8f),
               Blend::Atop);
  }
  const std::vector<Pt> coverts = arcPoints({30, -30}, 26, 40, deg(60), deg(100));
  stroke(c, coverts, 1.2f, withAlpha(rgb(0x9aa6c4), 0.7f), Blend::Atop);
  // The first contour is the whole wing, as the path has a single moveTo. Only the near wing needs
  // this line, to stand out from the white body.
  if (!far) stroke(c, w.contours()[0], 1.4f, withAlpha(rgb(0x7d8aab), 0.9f));
}

void paintSprig(Canvas& c) {
  const Pt stem[3] = {{64, -26}, {72, -18}, {84, -16}};
  stroke(c, stem, 2.0f, rgb(0x5a7a2a));
  const Pt leaves[3][2] = {{{70, -20}, {72, -30}}, {{77, -17}, {82, -8}}, {{83, -16}, {92, -20}}};
  for (const auto& l : leaves) {
    const Pt mid = lerp(l[0], l[1], 0.5f);
    // Turns the leaf's long axis from its stem end to its tip; the first leaf, going 2 right and
    // 10 up, gets about -79 degrees.
    const float ang = std::atan2(l[1].y - l[0].y, l[1].x - l[0].x);
    fill(c, Path().ellipse(mid, 6, 2.6f, ang),
         Paint::linear(l[0], lighten(kLeaf, 0.2f), l[1], kLeaf));
  }
  fill(c, Path().circle({86, -13}, 2.4f), rgb(0x4a6a2a));
}

void paintLooseFeather(Canvas& c, Pt at, float angle, float len) {
  XfScope s(c, Affine::translate(at.x, at.y) * Affine::rotate(angle));
  Path f;
  f.moveTo({-len / 2, 0});
  // A quadratic curve reaches only half way to its control point, so the feather is about 0.16 len
  // wide on each side of the quill: 3.5 units for a length of 22.
  f.quadTo({0, -len * 0.32f}, {len / 2, 0});
  f.quadTo({0, len * 0.32f}, {-len / 2, 0});
  f.close();
  fill(c, f, Paint::linear({-len / 2, 0}, kWhite, {len / 2, 0}, kShade));
  strokeLine(c, {-len / 2 - 2, 0}, {len / 2, 0}, 1.0f, withAlpha(kTip, 0.9f));
}

void paintBird(Canvas& c, Pose pose) {
  // Relies on the enum listing the dead poses after all the flying ones.
  const bool dead = pose >= Pose::Dead;
  const WingPose wp = wingPoseFor(pose);
  const Pt shoulder{8, -12};
  // Far wing, tucked a little behind the near one.
  {
    XfScope s(c, Affine::translate(shoulder.x + 6, shoulder.y - 2) *
                     Affine::rotate(deg(wp.angleDeg + 12)) * Affine::scale(0.9f, wp.squash));
    // Painted before everything else, so the tail and body cover its root.
    paintWing(c, true);
  }
  // Tail fan.
  const float tailAngles[3] = {-12, 2, 16};
  for (float a : tailAngles) {
    // The half turn makes the feathers point back to the left. Their roots at x = -36 lie within
    // the body, which reaches -48 and hides them when it is painted next.
    XfScope s(c, Affine::translate(-36, 6) * Affine::rotate(deg(180 + a)));
    Path f;
    f.roundRect(-4, -7, 40, 7, 7);
    fill(c, f, Paint::linear({0, 0}, kWhite, {40, 0}, kShade));
    fill(c, Path().roundRect(28, -7, 40, 7, 7), withAlpha(kTip, 0.85f), Blend::Atop);
  }
  // Body and head.
  Path body;
  body.moveTo({28, -38});
  body.cubicTo({56, -20}, {60, 10}, {32, 24});
  body.cubicTo({8, 36}, {-24, 26}, {-44, 12});
  body.lineTo({-48, 2});
  body.cubicTo({-30, -8}, {-6, -22}, {18, -28});
  body.close();
  fill(c, body, Paint::radial({18, -18}, 60, kWhite, kShade));
  fill(c, Path().ellipse({4, 24}, 34, 12), withAlpha(kShade, 0.7f), Blend::Atop);
  fill(c, Path().circle({40, -30}, 17), Paint::radial({35, -38}, 22, kWhite, rgb(0xe8eef8)));
  // A soft iridescent neck band.
  fill(c, Path().ellipse({34, -18}, 9, 5, deg(-35)),
       Paint::linear({26, -14}, withAlpha(rgb(0x8fe0d0), 0.3f), {42, -22},
                     withAlpha(rgb(0xc0a8ec), 0.3f)),
       Blend::Atop);
  // Feet, tucked.
  for (float x : {12.0f, 20.0f}) strokeLine(c, {x, 26}, {x - 4, 33}, 2.6f, rgb(0xf08a9a));
  // Beak and face.
  const bool open = dead;
  // A dead bird's beak gapes: the gap between the tips goes from 2 units to 14.
  fill(c, Path().poly({{54, -36}, {70, open ? -34.0f : -29.0f}, {55, -29}}), kBeak);
  fill(c, Path().poly({{54, -28}, {69, open ? -20.0f : -27.0f}, {54, -24}}), darken(kBeak, 0.12f));
  fill(c, Path().ellipse({55, -34}, 3.5f, 2.5f), rgb(0xf3f0ea));
  fill(c, Path().ellipse({44, -21}, 5, 3), withAlpha(rgb(0xff9ab0), 0.6f));
  const Pt eye{46, -33};
  if (dead) {
    strokeLine(c, eye + Pt{-3.5f, -3.5f}, eye + Pt{3.5f, 3.5f}, 2.4f, kLine);
    strokeLine(c, eye + Pt{3.5f, -3.5f}, eye + Pt{-3.5f, 3.5f}, 2.4f, kLine);
  } else {
    fill(c, Path().circle(eye, 4.6f), rgb(0x1c2030));
    fill(c, Path().circle(eye + Pt{-1.4f, -1.6f}, 1.6f), kWhite);
    // The sprig belongs to the closed beak, so only living poses carry it.
    paintSprig(c);
  }
  // Near wing over the body.
  {
    XfScope s(c, Affine::translate(shoulder.x, shoulder.y) * Affine::rotate(deg(wp.angleDeg)) *
                     Affine::scale(1.0f, wp.squash));
    paintWing(c, false);
  }
}

}  // namespace

void paintPigeon(Canvas& c, Pose pose) {
  const float s = static_cast<float>(c.width) / 200.0f;
  // Read from right to left: the shift happens before the tilt, so the bird tumbles about its own
  // point (-4, -8), which stays at the canvas centre. The design is 200 units wide, 0.64 px per
  // unit on a 128 px sprite.
  c.xf = Affine::translate(static_cast<float>(c.width) / 2, static_cast<float>(c.height) / 2) *
         Affine::scale(s) * Affine::rotate(tiltFor(pose)) * Affine::translate(4, 8);
  paintBird(c, pose);
  if (pose >= Pose::Dead) {
    // Loose feathers drifting off; they do not tumble with the bird.
    c.xf = Affine::translate(static_cast<float>(c.width) / 2, static_cast<float>(c.height) / 2) *
           Affine::scale(s);
    // Steps 0 to 3 through the dead poses and moves the feathers a little each time: the first
    // goes from (-62, -48) at 30 degrees to (-50, -30) at 105.
    const int k = static_cast<int>(pose) - static_cast<int>(Pose::Dead);
    paintLooseFeather(c, {-62.0f + 4 * k, -48.0f + 6 * k}, deg(30 + 25 * k), 22);
    paintLooseFeather(c, {66.0f - 3 * k, 42.0f - 8 * k}, deg(-40 + 30 * k), 18);
    paintLooseFeather(c, {-70.0f + 6 * k, 40.0f - 4 * k}, deg(70 + 20 * k), 15);
  }
  // Clears the transform so the canvas is not left scaled. The outline follows the loose feathers
  // too, since they are already painted.
  c.xf = Affine();
  outline(c, 2.2f, kLine);
}

}  // namespace sky::art
