// Transform without a GL context: construction and the shared tables, the
// keyboard, wheel and mouse controls driven through keyHeld, mouse, dt and
// nowMs, the moves relative to heading and pitch, the 42-byte record (exact
// bytes, round trip, null and short streams), set-up from text and the text
// descriptions.
#include "scene3d/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "app/frame_clock.h"
#include "app/input.h"
#include "tests/support/test_support.h"
#include "util/file_records.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Checks each neighbouring pair of fields, so swapping any two of them stops the build. It checks
// order only: a new field slipped in between still compiles. This order is not that of the saved
// record, which puts x, y, z first and then tetX, tetY, tetZ.
static_assert(offsetof(Transform, tetZ) < offsetof(Transform, tetY) &&
                  offsetof(Transform, tetY) < offsetof(Transform, tetX) &&
                  offsetof(Transform, tetX) < offsetof(Transform, x) &&
                  offsetof(Transform, x) < offsetof(Transform, y) &&
                  offsetof(Transform, y) < offsetof(Transform, z) &&
                  offsetof(Transform, z) < offsetof(Transform, isCamera) &&
                  offsetof(Transform, isCamera) < offsetof(Transform, userFlag) &&
                  offsetof(Transform, userFlag) < offsetof(Transform, scaleAll) &&
                  offsetof(Transform, scaleAll) < offsetof(Transform, scaleX) &&
                  offsetof(Transform, scaleX) < offsetof(Transform, scaleY) &&
                  offsetof(Transform, scaleY) < offsetof(Transform, scaleZ) &&
                  offsetof(Transform, scaleZ) < offsetof(Transform, nearPlane) &&
                  offsetof(Transform, nearPlane) < offsetof(Transform, farPlane) &&
                  offsetof(Transform, farPlane) < offsetof(Transform, viewParam),
              "Transform keeps its fields in order");

// Absolute tolerance for results that pass through float products, sines or interpolation. Values
// that are stored or copied unchanged are compared with EXPECT_EQ instead.
constexpr float kTol = 1e-5f;

// Clock at 1000 ms, frame time 0.1 s, no key down, mouse at rest.
class TransformTest : public ::testing::Test {
 protected:
  // The clock, frame time, key table and mouse are globals shared by all tests, so each test
  // starts by resetting them. The key bindings, speeds and mouse-look factors are not reset here:
  // the Transform constructor does that, so a test must build its Transform before it changes
  // them.
  void SetUp() override {
    nowMs = 1000;
    frameClock.dt = 0.1f;
    std::memset(keyHeld, 0, sizeof keyHeld);
    mouse = MouseState{};
  }
  // Some tests end with keys still down; clearing the table here keeps them from reaching whatever
  // runs next in the same program.
  void TearDown() override { std::memset(keyHeld, 0, sizeof keyHeld); }

  // A transform whose six tweens are all instant (duration 0), at rest.
  static Transform instant(bool isCamera, float moveSpeed) {
    Transform t(isCamera, moveSpeed);
    for (Tween* tween : {&t.tetZ, &t.tetY, &t.tetX, &t.x, &t.y, &t.z}) tween->duration = 0;
    return t;
  }
};

TEST_F(TransformTest, ConstructorStartsAtRestAndResetsSharedTables) {
  // The clock, one binding and one look factor are set to unusual values first, so the checks
  // below pass only if the constructor reads the clock and rewrites the tables itself.
  nowMs = 1234;
  cameraKeys[0] = 'X';
  mouseLookX = 5;
  Transform t(true, 10);
  for (const Tween* tween : {&t.tetZ, &t.tetY, &t.tetX, &t.x, &t.y, &t.z}) {
    EXPECT_EQ(tween->from, 0);
    EXPECT_EQ(tween->to, 0);
    EXPECT_EQ(tween->start, 1234);
    EXPECT_EQ(tween->duration, 1000);
    EXPECT_EQ(tween->mode, 0);
    // The tween holds the address of the global clock, which is why tests can advance a glide just
    // by changing nowMs.
    EXPECT_EQ(tween->clock, &nowMs);
    EXPECT_EQ(tween->userValue, 0);
  }
  EXPECT_TRUE(t.isCamera);
  EXPECT_FALSE(t.userFlag);
  EXPECT_EQ(t.scaleAll, 1);
  EXPECT_EQ(t.scaleX, 1);
  EXPECT_EQ(t.scaleY, 1);
  EXPECT_EQ(t.scaleZ, 1);
  // The index in this table is the row number the control tests use. The codes of letters, digits
  // and space are their ASCII values, such as 90 for Z. Row 11 has code 0, so the sink move has no
  // ordinary key until one is assigned.
  const int32_t keys[kCameraKeyCount] = {90, 83, 81, 68, 69, 65, 87, 32, 33, 34, 50, 0, 36, 35};
  for (int i = 0; i < kCameraKeyCount; ++i) EXPECT_EQ(cameraKeys[i], keys[i]) << i;
  const float a = 10, b = 6.28f;
  // There are fewer speeds than keys: rows 12 and 13 have no entry of their own. The first
  // constructor argument after the camera flag gives a, while the turn speed b is fixed. EXPECT_EQ
  // needs the very same floats, so the halves are computed here in float as well.
  const float speeds[kCameraSpeedCount] = {a, -a, -b, b, -a, a, -a, a, b * 0.5f, -b * 0.5f, a, -a};
  for (int i = 0; i < kCameraSpeedCount; ++i) EXPECT_EQ(cameraSpeeds[i], speeds[i]) << i;
  EXPECT_EQ(mouseLookX, 1);
  EXPECT_EQ(mouseLookY, 1);
}

// One key row held for one frame (dt 0.1, move speed 10, turn speed 6.28) from the origin.
struct FlyCase {
  const char* name;
  int row;
  float yaw;  // heading before the frame
  float dx, dy, dz, dYaw;
};

// One frame covers dt * speed = 0.1 * 10 = 1 unit. At heading 0.5 the forward key therefore ends
// at (-sin 0.5, 0, cos 0.5), about (-0.479, 0, 0.878). Strafing covers 0.7 of a step, and moving
// down increases y.
TEST_F(TransformTest, FlyControlRowsTable) {
  // A full turn step is 0.628 radians; the slow keys use 0.3 of it, about 0.188, and the fast ones
  // half, 0.314.
  const float turn = 0.1f * 6.28f;
  const float s = std::sin(0.5f), c = std::cos(0.5f);
  const FlyCase cases[] = {
      {"Z forward", 0, 0, 0, 0, 1, 0},
      {"S backward", 1, 0, 0, 0, -1, 0},
      {"Z forward turned", 0, 0.5f, -s, 0, c, 0},
      {"Q turns left", 2, 0, 0, 0, 0, -turn * 0.3f},
      {"D turns right", 3, 0, 0, 0, 0, turn * 0.3f},
      {"E strafes", 4, 0, -0.7f, 0, 0, 0},
      {"A strafes turned", 5, 0.5f, 0.7f * c, 0, 0.7f * s, 0},
      {"W moves down", 6, 0, 0, 1, 0, 0},
      {"Space moves up", 7, 0, 0, -1, 0, 0},
      {"Page Up unused", 8, 0, 0, 0, 0, 0},
      {"Page Down unused", 9, 0, 0, 0, 0, 0},
      {"2 moves level", 10, 0.5f, -s, 0, c, 0},
      {"Home turns fast", 12, 0, 0, 0, 0, turn * 0.5f},
      {"End turns fast", 13, 0, 0, 0, 0, -turn * 0.5f},
  };
  for (const FlyCase& k : cases) {
    SCOPED_TRACE(k.name);
    Transform t(true, 10);
    t.tetY.set(k.yaw);
    keyHeld[cameraKeys[k.row]] = 3;  // any count above 0 is down
    t.flyControl();
    // Released before the next case, otherwise the moves of several rows would add up.
    keyHeld[cameraKeys[k.row]] = 0;
    // Moves pass duration 0, so the value is the target at once.
    EXPECT_NEAR(t.x.value(), k.dx, kTol);
    EXPECT_NEAR(t.y.value(), k.dy, kTol);
    EXPECT_NEAR(t.z.value(), k.dz, kTol);
    EXPECT_NEAR(t.tetY.value(), k.yaw + k.dYaw, kTol);
    EXPECT_EQ(t.tetX.value(), 0);
    EXPECT_EQ(t.tetZ.value(), 0);
  }
}

TEST_F(TransformTest, FlyControlSinkRowGlidesAndUnboundKeysAreIgnored) {
  // Built before the bindings are changed, because the constructor would overwrite them.
  Transform t(true, 10);
  cameraKeys[11] = 'K';
  cameraKeys[0] = 300;  // outside the key table: never down
  cameraKeys[1] = -4;
  keyHeld['K'] = 1;
  t.flyControl();
  // Row 11 retargets y to value + dt * (-a) with the tween's own 1000 ms duration.
  EXPECT_NEAR(t.y.to, -1, kTol);
  // The glide starts at the current time, so the value has not moved yet. Halfway through the 1000
  // ms it is -1 * 500 / 1000 = -0.5.
  EXPECT_EQ(t.y.value(), 0);
  nowMs += 500;
  EXPECT_NEAR(t.y.value(), -0.5f, kTol);
  // Rows 0 and 1 would move z at heading 0, so an unchanged target shows that neither out-of-range
  // code counted as held.
  EXPECT_EQ(t.z.to, 0);
}

TEST_F(TransformTest, FlyControlCombinesKeysInRowOrder) {
  Transform t(true, 10);
  keyHeld['D'] = 1;  // row 3: turn right first ...
  keyHeld['2'] = 1;  // row 10: ... then move level along the new heading
  t.flyControl();
  // The turn gives a heading of about 0.188, so the move ends near (-0.187, 0, 0.982). Were the
  // move done first, it would end at (0, 0, 1).
  const float yaw = 0.1f * 6.28f * 0.3f;
  EXPECT_NEAR(t.tetY.value(), yaw, kTol);
  EXPECT_NEAR(t.x.value(), -std::sin(yaw), kTol);
  EXPECT_NEAR(t.z.value(), std::cos(yaw), kTol);
}

TEST_F(TransformTest, ScreenAxisControlMovesAlongGivenAxes) {
  // The axes are a permutation of the world axes, so code that used world directions by mistake
  // would fail. Row 4 moves -0.7 along the first axis, row 6 moves -1 along the second and row 0
  // moves +1 along the third. Turning and level-move rows do nothing here.
  const ScreenAxes axes{Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  struct Case {
    int row;
    Vec3 expected;
  } cases[] = {
      {0, Vec3(0, 1, 0)},  {1, Vec3(0, -1, 0)}, {4, Vec3(0, 0, -0.7f)}, {5, Vec3(0, 0, 0.7f)},
      {6, Vec3(-1, 0, 0)}, {7, Vec3(1, 0, 0)},  {2, Vec3(0, 0, 0)},     {10, Vec3(0, 0, 0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.row);
    Transform t(true, 10);
    keyHeld[cameraKeys[k.row]] = 1;
    t.screenAxisControl(axes);
    keyHeld[cameraKeys[k.row]] = 0;
    EXPECT_NEAR(t.x.value(), k.expected.x, kTol);
    EXPECT_NEAR(t.y.value(), k.expected.y, kTol);
    EXPECT_NEAR(t.z.value(), k.expected.z, kTol);
    EXPECT_EQ(t.tetY.value(), 0);
  }
}

// A notch is 120 wheel units and the division drops the fraction toward zero: 240 gives 2 notches
// and 0.1 * 10 * 2 * 1.4 = 2.8, while -130 gives -1 notch, not -2.
TEST_F(TransformTest, WheelZoomMovesByWholeNotchesAndClearsWheel) {
  const ScreenAxes axes{Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  struct Case {
    int wheel;
    float dz;
  } cases[] = {{240, 0.1f * 10 * 2 * 1.4f}, {60, 0}, {-130, -0.1f * 10 * 1.4f}, {119, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wheel);
    Transform t(true, 10);
    mouse.wheel = k.wheel;
    t.wheelZoom(axes);
    // The remainder is discarded with the rest: 60 units are lost and do not count toward a later
    // notch.
    EXPECT_EQ(mouse.wheel, 0);
    EXPECT_NEAR(t.z.value(), k.dz, kTol);
    EXPECT_EQ(t.x.duration, 0);  // moveAlongAxis ran, even for a zero step
  }
  Transform still(true, 10);
  mouse.wheel = 0;
  still.wheelZoom(axes);
  // With the wheel at 0 the method leaves before moveAlongAxis, so the durations from the
  // constructor survive.
  EXPECT_EQ(still.x.duration, 1000);
}

// Ten pixels turn by 0.028 here, against 0.04 for mouseLook called directly with a factor of 1, so
// the control passes on 0.7 of the mouse movement. For an object, the vertical direction is
// reversed.
TEST_F(TransformTest, MouseLookControlNeedsMiddleButtonAndMovement) {
  struct Case {
    const char* name;
    bool isCamera;
    int middleHeld;
    int dx, dy;
    float dYaw, dPitch;
  } cases[] = {
      {"camera drag", true, 1, 10, 0, 0.028f, 0},
      {"camera vertical", true, 4, 0, 10, 0, 0.028f},
      {"object vertical reversed", false, 1, 0, 10, 0, -0.028f},
      {"button up", true, 0, 10, 10, 0, 0},
      {"no movement", true, 1, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Transform t(k.isCamera, 10);
    t.tetY.retarget(2);  // a move in progress: "no movement" must leave it gliding
    mouse.middleHeld = k.middleHeld;
    mouse.prevX = 100;
    mouse.prevY = 200;
    mouse.x = 100 + k.dx;
    mouse.y = 200 + k.dy;
    t.mouseLookControl();
    const bool moved = k.dx != 0 || k.dy != 0;
    const bool looked = k.middleHeld > 0 && moved;
    // A purely vertical drag also ends the heading's glide: the heading is set to its current
    // value plus 0, which is 0 because the clock has not moved. Without a look, the target stays
    // 2.
    EXPECT_NEAR(t.tetY.to, looked ? k.dYaw : 2, kTol);
    EXPECT_NEAR(t.tetX.value(), k.dPitch, kTol);
  }
}

TEST_F(TransformTest, MouseLookUsesFactorsAndSetsAtOnce) {
  Transform t(true, 10);
  mouseLookX = 2;
  mouseLookY = -1;
  t.tetY.retarget(1);  // gliding; set ends the glide
  t.mouseLook(10, 5);
  // Counts from the value 0, not from the target 1: 10 pixels * factor 2 * 0.004 = 0.08. The pitch
  // gets 5 * -1 * 0.004 = -0.02.
  EXPECT_NEAR(t.tetY.value(), 0.08f, kTol);
  EXPECT_EQ(t.tetY.from, t.tetY.to);
  EXPECT_NEAR(t.tetX.value(), -0.02f, kTol);
}

TEST_F(TransformTest, MoveAlongAxisStartsFromCurrentValueAndSetsAllDurations) {
  const ScreenAxes axes{Vec3(1, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, -1)};
  Transform t(false, 10);
  t.x.retarget(10);  // gliding over 1000 ms
  nowMs += 500;      // halfway: value 5
  t.moveAlongAxis(0, 1, 200, axes);
  // The move adds to the value 5, where adding to the old target would give 11. The heading moves
  // tested below do the opposite and add to the target.
  EXPECT_NEAR(t.x.from, 5, kTol);
  EXPECT_NEAR(t.x.to, 6, kTol);
  EXPECT_EQ(t.x.start, nowMs);
  for (const Tween* tween : {&t.tetZ, &t.tetY, &t.tetX, &t.x, &t.y, &t.z}) {
    EXPECT_EQ(tween->duration, 200);
  }
  // The second axis has length 2 and is not normalised, so an amount of 0.5 moves y by 1. Duration
  // 0 also goes to all six tweens, which lets the check after the invalid axis numbers show that
  // 700 was never stored.
  t.moveAlongAxis(1, 0.5f, 0, axes);
  t.moveAlongAxis(2, 3, 0, axes);
  EXPECT_NEAR(t.y.value(), 1, kTol);
  EXPECT_NEAR(t.z.value(), -3, kTol);
  // An axis number other than 0, 1, 2 names no axis: nothing changes.
  t.moveAlongAxis(3, 1, 700, axes);
  t.moveAlongAxis(-1, 1, 700, axes);
  EXPECT_EQ(t.x.duration, 0);
  EXPECT_NEAR(t.z.value(), -3, kTol);
}

// Each heading move from targets (2, 3, 4), heading 0.3, pitch 0.4, amount 2, duration 250.
TEST_F(TransformTest, HeadingMovesTable) {
  const double yaw = 0.3, pitch = 0.4, d = 2;
  const double sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
  struct Case {
    const char* name;
    void (Transform::*move)(float, float);
    double dx, dy, dz;
    bool movesX, movesY, movesZ;
  } cases[] = {
      {"strafe", &Transform::strafe, d * cy, 0, d * sy, true, false, true},
      {"vertical", &Transform::moveVertical, -sy * sp * d, -d * cp, cy * sp * d, true, true, true},
      {"forward", &Transform::moveForward, -cp * sy * d, d * sp, cp * cy * d, true, true, true},
      {"level", &Transform::moveLevel, -d * sy, 0, cy * d, true, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Transform t(true, 10);
    t.tetY.set(float(yaw));
    t.tetX.set(float(pitch));
    // Targets differ from values: the moves must start from the targets.
    t.x.retarget(2);
    t.y.retarget(3);
    t.z.retarget(4);
    (t.*k.move)(float(d), 250);
    // For the forward move, x changes by -cos 0.4 * sin 0.3 * 2, about -0.544, so its target goes
    // from 2 to about 1.456.
    EXPECT_NEAR(t.x.to, 2 + k.dx, kTol);
    EXPECT_NEAR(t.y.to, 3 + k.dy, kTol);
    EXPECT_NEAR(t.z.to, 4 + k.dz, kTol);
    // Only the coordinates a move touches take the new duration, unlike moveAlongAxis, which
    // writes it to all six tweens.
    EXPECT_EQ(t.x.duration, k.movesX ? 250 : 1000);
    EXPECT_EQ(t.y.duration, k.movesY ? 250 : 1000);
    EXPECT_EQ(t.z.duration, k.movesZ ? 250 : 1000);
    EXPECT_EQ(t.tetY.duration, 1000);
    EXPECT_EQ(t.x.from, 0);  // retargeted from the value, which is still 0 at this time
  }
}

// --- the 42-byte record ---------------------------------------------------------

std::string floatBytes(float v) {
  char bytes[4];
  std::memcpy(bytes, &v, 4);
  return std::string(bytes, 4);
}

// Targets 1..6 for x, y, z, tetX, tetY, tetZ (values lag behind), camera, user flag, scales.
Transform sampleTransform() {
  // Listed in record order with a different number for each target, so two swapped fields cannot
  // go unnoticed. The scales are exact in binary, which allows exact comparison after loading.
  Transform t(true, 10);
  Tween* targets[6] = {&t.x, &t.y, &t.z, &t.tetX, &t.tetY, &t.tetZ};
  for (int i = 0; i < 6; ++i) targets[i]->retarget(float(i + 1));
  t.userFlag = true;
  t.scaleAll = 2.5f;
  t.scaleX = -1;
  t.scaleY = 0.125f;
  t.scaleZ = 3;
  return t;
}

TEST_F(TransformTest, SaveWritesExactRecordBytes) {
  TempDir dir;
  Transform t = sampleTransform();
  FileWriter writer;
  ASSERT_TRUE(writer.open(dir.file("t.bin")));
  EXPECT_EQ(t.save(writer), 1);
  writer.close();
  std::string expected;
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) expected += floatBytes(v);
  expected += std::string("\x01\x01", 2);
  for (float v : {2.5f, -1.0f, 0.125f, 3.0f}) expected += floatBytes(v);
  // Six floats, two flag bytes and four floats make 24 + 2 + 16 = 42, with no padding.
  ASSERT_EQ(expected.size(), 42u);
  EXPECT_EQ(readFile(dir.file("t.bin")), expected);
  // Little-endian IEEE single: 1.0f is 00 00 80 3F.
  EXPECT_EQ(readFile(dir.file("t.bin")).substr(0, 4), std::string("\x00\x00\x80\x3F", 4));
}

TEST_F(TransformTest, LoadRestoresTargetsFlagsScalesAndKeepsTheGlide) {
  TempDir dir;
  {
    // The inner block destroys the writer before the file is opened for reading.
    Transform source = sampleTransform();
    FileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("t.bin")));
    source.save(writer);
  }
  Transform t(false, 10);
  // An unusual duration and a clock moved on by 100 ms would reveal a load that restarted the
  // tween: start would become 1100.
  t.x.duration = 400;
  nowMs += 100;
  FileReader reader;
  ASSERT_TRUE(reader.open(dir.file("t.bin")));
  EXPECT_EQ(t.load(reader), 1);
  EXPECT_EQ(t.x.to, 1);
  EXPECT_EQ(t.y.to, 2);
  EXPECT_EQ(t.z.to, 3);
  EXPECT_EQ(t.tetX.to, 4);
  EXPECT_EQ(t.tetY.to, 5);
  EXPECT_EQ(t.tetZ.to, 6);
  EXPECT_TRUE(t.isCamera);
  EXPECT_TRUE(t.userFlag);
  EXPECT_EQ(t.scaleAll, 2.5f);
  EXPECT_EQ(t.scaleX, -1);
  EXPECT_EQ(t.scaleY, 0.125f);
  EXPECT_EQ(t.scaleZ, 3);
  // from, start and duration untouched: x glides from 0 over the rest of its 400 ms.
  EXPECT_EQ(t.x.from, 0);
  EXPECT_EQ(t.x.start, 1000);
  EXPECT_EQ(t.x.duration, 400);
  // x has covered 100 of 400 ms toward 1, giving 0.25; y has covered 100 of 1000 ms toward 2,
  // giving 0.2.
  EXPECT_NEAR(t.x.value(), 0.25f, kTol);
  EXPECT_NEAR(t.y.value(), 0.2f, kTol);
}

TEST_F(TransformTest, NullStreamsReturnZeroAndChangeNothing) {
  Transform t = sampleTransform();
  FileWriter writer;
  FileReader reader;
  // Neither stream was opened; both calls report 0 as failure.
  EXPECT_EQ(t.save(writer), 0);
  EXPECT_EQ(t.load(reader), 0);
  EXPECT_EQ(t.x.to, 1);
  EXPECT_EQ(t.scaleAll, 2.5f);
  EXPECT_TRUE(t.isCamera);
}

TEST_F(TransformTest, ShortRecordLoadsWholeFieldsOnly) {
  TempDir dir;
  // x and y complete, then two bytes of z.
  writeFile(dir.file("short.bin"), floatBytes(7) + floatBytes(8) + std::string("\x00\x00", 2));
  Transform t = sampleTransform();
  FileReader reader;
  ASSERT_TRUE(reader.open(dir.file("short.bin")));
  // A failed load is not rolled back: the result is 0, yet x and y already hold the new targets,
  // while fields from z on keep their old ones.
  EXPECT_EQ(t.load(reader), 0);
  EXPECT_EQ(t.x.to, 7);
  EXPECT_EQ(t.y.to, 8);
  EXPECT_EQ(t.z.to, 3);
  EXPECT_EQ(t.tetZ.to, 6);
  EXPECT_TRUE(t.userFlag);
  EXPECT_EQ(t.scaleZ, 3);
}

TEST_F(TransformTest, FlagBytesOtherThanOneReadAsTrue) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 6; ++i) bytes += floatBytes(0);
  // The length is given because the text starts with a zero byte, which would otherwise end it.
  // These two bytes sit at offsets 24 and 25, after the six floats.
  bytes += std::string("\x00\x07", 2);
  for (int i = 0; i < 4; ++i) bytes += floatBytes(1);
  writeFile(dir.file("flags.bin"), bytes);
  Transform t(true, 10);
  FileReader reader;
  ASSERT_TRUE(reader.open(dir.file("flags.bin")));
  EXPECT_EQ(t.load(reader), 1);
  EXPECT_FALSE(t.isCamera);
  EXPECT_TRUE(t.userFlag);
  // Saved again, the flag is the byte 1.
  FileWriter writer;
  ASSERT_TRUE(writer.open(dir.file("again.bin")));
  t.save(writer);
  writer.close();
  EXPECT_EQ(readFile(dir.file("again.bin")).substr(24, 2), std::string("\x00\x01", 2));
}

// --- set-up from text and descriptions -----------------------------------------

TEST_F(TransformTest, SetFromTextPlacesAtOnceAndScales) {
  Transform t(true, 10);
  t.x.retarget(50);  // gliding; set ends it
  t.tetY.set(0.5f);
  // The order is x, y, z, overall scale, then the scales for x, y and z. Angles are not part of
  // the text, so the heading set above stays.
  t.setFromText("1 2 3 4 1 1 1");
  EXPECT_EQ(t.x.value(), 1);
  EXPECT_EQ(t.y.value(), 2);
  EXPECT_EQ(t.z.value(), 3);
  EXPECT_EQ(t.x.from, 1);
  EXPECT_EQ(t.scaleAll, 4);
  EXPECT_EQ(t.scaleX, 1);
  EXPECT_EQ(t.tetY.value(), 0.5f);
  // The numbers in the order scaleLabelled prints them; commas are decimal separators.
  t.setFromText("x=-1,5 y=0 z=2 (S x y z)=2 0.5 3 4");
  EXPECT_EQ(t.x.value(), -1.5f);
  EXPECT_EQ(t.scaleAll, 2);
  EXPECT_EQ(t.scaleX, 0.5f);
  EXPECT_EQ(t.scaleY, 3);
  EXPECT_EQ(t.scaleZ, 4);
}

TEST_F(TransformTest, SetFromTextWithFewNumbersKeepsTheRest) {
  Transform t(true, 10);
  t.scaleAll = 9;
  t.z.set(7);
  t.setFromText("5 6");
  EXPECT_EQ(t.x.value(), 5);
  EXPECT_EQ(t.y.value(), 6);
  EXPECT_EQ(t.z.value(), 7);
  EXPECT_EQ(t.scaleAll, 9);
  // Numbers are assigned from the left, so five of them reach scaleX, and scaleY keeps the 1 from
  // the constructor.
  t.setFromText("1 2 3 4 5");
  EXPECT_EQ(t.scaleAll, 4);
  EXPECT_EQ(t.scaleX, 5);
  EXPECT_EQ(t.scaleY, 1);
}

TEST_F(TransformTest, DescriptionsTexts) {
  Transform fresh(false, 1);
  EXPECT_EQ(fresh.fullLabelled(), "x=0.00 y=0.00 z=0.00 tetX=0.00 tetY=0.00 tetZ=0.00");

  Transform t = instant(false, 1);
  t.x.set(1.5f);
  t.y.set(-2);
  // 0.125 is exact in binary and lies midway between two printable results; the expected text
  // takes the even digit, 0.12.
  t.z.set(0.125f);
  t.tetX.set(0.1f);
  t.tetY.set(-3.14159f);
  t.tetZ.set(2);
  t.scaleAll = 0.5f;
  t.scaleX = 2;
  t.scaleZ = 10;
  EXPECT_EQ(t.anglesText(), "0.10 -3.14 2.00");
  EXPECT_EQ(t.positionText(), "1.50 -2.00 0.12");
  EXPECT_EQ(t.stateText(), "1.50 -2.00 0.12 0.10 -3.14 2.00");
  EXPECT_EQ(t.anglesLabelled(), "tetX=0.10 tetY=-3.14 tetZ=2.00");
  EXPECT_EQ(t.positionLabelled(), "x=1.50 y=-2.00 z=0.12");
  EXPECT_EQ(t.scaleLabelled(), "x=1.50 y=-2.00 z=0.12   (S x y z)=0.50 2.00 1.00 10.00 ");
  EXPECT_EQ(t.fullLabelled(), "x=1.50 y=-2.00 z=0.12 tetX=0.10 tetY=-3.14 tetZ=2.00");
}

TEST_F(TransformTest, DescriptionsReadCurrentValuesNotTargets) {
  Transform t(true, 1);
  t.x.retarget(10);
  // A quarter of the 1000 ms glide toward 10 gives 2.50.
  nowMs += 250;
  EXPECT_EQ(t.positionText(), "2.50 0.00 0.00");
}

TEST_F(TransformTest, ScaleLabelledTextFeedsSetFromText) {
  Transform source = instant(true, 1);
  source.x.set(1.25f);
  source.y.set(-2);
  source.z.set(3);
  source.scaleAll = 4;
  source.scaleX = 0.5f;
  source.scaleY = 6;
  source.scaleZ = 7;
  Transform copy(true, 1);
  // The texts can match because every source number fits in two decimals; a value such as 0.125
  // would come back rounded. Position is set at once, so the copy needs no clock step before it is
  // described.
  copy.setFromText(source.scaleLabelled());
  EXPECT_EQ(copy.scaleLabelled(), source.scaleLabelled());
}

}  // namespace
