// Transform: matrix application in the object and camera roles, the camera
// controls, the 42-byte record and the text descriptions. Moves are computed
// in double and rounded once into the float tweens.
#include "scene3d/transform.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "app/frame_clock.h"
#include "app/input.h"
#include "platform/virtual_keys.h"
#include "util/file_records.h"
#include "util/text_tools.h"

int32_t cameraKeys[kCameraKeyCount];
float cameraSpeeds[kCameraSpeedCount];
float mouseLookX;
float mouseLookY;

namespace {
// Rows of the camera key table, named by what flyControl does with them.
enum CameraRow {
  kForward = 0,
  kBackward = 1,
  kTurnLeft = 2,
  kTurnRight = 3,
  kStrafeRight = 4,
  kStrafeLeft = 5,
  kDown = 6,
  kUp = 7,
  kFastTurnLeftSpeed = 8,
  kFastTurnRightSpeed = 9,
  kLevelForward = 10,
  kSink = 11,
  // Rows 12 and 13 use speed entries 8 and 9, since the speed table ends at index 11; flyControl
  // gives its other rows the speed at their own index.
  kFastTurnLeft = 12,
  kFastTurnRight = 13,
};

// The order must follow CameraRow, since a row number is the index here: entry 4, 'E', is
// kStrafeRight.
const int32_t kDefaultCameraKeys[kCameraKeyCount] = {
    'Z', 'S', 'Q', 'D', 'E', 'A', 'W', VK_SPACE, VK_PRIOR, VK_NEXT, '2', 0, VK_HOME, VK_END};

constexpr float kDefaultTurnSpeed = 6.28f;
constexpr double kFullTurn = 6.28318530717958;
constexpr double kMouseLookStep = 0.004;
constexpr double kMouseDrag = 0.7;
constexpr double kTurnFactor = 0.3;
constexpr double kStrafeFactor = 0.7;
constexpr double kWheelFactor = 1.4;
constexpr int kWheelNotch = 120;

double degrees(const Tween& angle) { return angle.value() * 360.0 / kFullTurn; }

// A key counts as down while its counter is above 0; codes outside the table are up.
bool cameraKeyDown(int row) {
  int32_t code = cameraKeys[row];
  return code >= 0 && code < 256 && keyHeld[code] > 0;
}

// One field of the record: the fwrite count of its bytes as one item.
int writeField(FILE* file, const void* bytes, size_t size) {
  return int(std::fwrite(bytes, size, 1, file));
}

// One float field: stored only when all four bytes were read, so a short file leaves it as it was.
int readFloat(FILE* file, float& field) {
  float read;
  int count = int(std::fread(&read, sizeof read, 1, file));
  if (count == 1) field = read;
  return count;
}

// One flag byte: any non-zero byte reads as true.
int readFlag(FILE* file, bool& field) {
  unsigned char read;
  int count = int(std::fread(&read, 1, 1, file));
  if (count == 1) field = read != 0;
  return count;
}
}  // namespace

Transform::Transform(bool isCamera, float moveSpeed)
    : tetZ(0.0f, 1000.0f, 0, &nowMs, 0),
      tetY(0.0f, 1000.0f, 0, &nowMs, 0),
      tetX(0.0f, 1000.0f, 0, &nowMs, 0),
      x(0.0f, 1000.0f, 0, &nowMs, 0),
      y(0.0f, 1000.0f, 0, &nowMs, 0),
      z(0.0f, 1000.0f, 0, &nowMs, 0),
      isCamera(isCamera),
      userFlag(false),
      scaleAll(1.0f),
      scaleX(1.0f),
      scaleY(1.0f),
      scaleZ(1.0f),
      nearPlane(0.0f),
      farPlane(0.0f),
      viewParam(0) {
  // These tables are shared, so custom bindings, speeds or mouse factors have to be set after the
  // last Transform is constructed.
  for (int row = 0; row < kCameraKeyCount; ++row) cameraKeys[row] = kDefaultCameraKeys[row];
  setSpeeds(moveSpeed, kDefaultTurnSpeed);
  mouseLookX = 1.0f;
  mouseLookY = 1.0f;
}

void Transform::setSpeeds(float moveSpeed, float turnSpeed) {
  const float a = moveSpeed;
  const float b = turnSpeed;
  // The sign carries the direction. With a = 10, forward is 10 but strafe right is -10: a camera's
  // translation is the negated eye position, so the eye goes right when x falls.
  const float speeds[kCameraSpeedCount] = {a, -a, -b, b, -a, a, -a, a, b * 0.5f, -b * 0.5f, a, -a};
  for (int i = 0; i < kCameraSpeedCount; ++i) cameraSpeeds[i] = speeds[i];
}

// Has to run before each camera apply, which multiplies onto the projection without resetting it;
// two applies in a row would stack the camera twice. Both distances must be positive, unlike the
// constructor's zeros.
void Transform::setPerspective(int viewParam, float aspect, float nearPlane, float farPlane) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, aspect, nearPlane, farPlane);
  this->viewParam = viewParam;
  this->nearPlane = nearPlane;
  this->farPlane = farPlane;
  glMatrixMode(GL_MODELVIEW);
}

namespace {
// glScalef with the overall-times-axis products, unless all three are exactly 1.
void applyScale(const Transform& t) {
  const float sx = t.scaleAll * t.scaleX;
  const float sy = t.scaleAll * t.scaleY;
  const float sz = t.scaleAll * t.scaleZ;
  if (sx == 1.0f && sy == 1.0f && sz == 1.0f) return;
  glScalef(sx, sy, sz);
}

// Heading about y, pitch about the horizontal axis the heading turned, then roll about z.
void applyRotations(const Transform& t) {
  const double yaw = t.tetY.value();
  glRotated(degrees(t.tetY), 0.0, 1.0, 0.0);
  // The heading turn maps this axis onto (1, 0, 0), so the product equals a heading followed by a
  // pitch about the screen's horizontal, whatever the heading. At yaw 0 the axis is x itself; at a
  // quarter turn it is z. A fixed x axis here would tilt the view sideways at that heading.
  glRotated(degrees(t.tetX), std::cos(yaw), 0.0, std::sin(yaw));
  glRotated(degrees(t.tetZ), 0.0, 0.0, 1.0);
}

void applyTranslation(const Transform& t) { glTranslated(t.x.value(), t.y.value(), t.z.value()); }
}  // namespace

void Transform::apply() {
  // OpenGL applies the last multiplied matrix first, so vertices are scaled, then rotated about
  // the object's own origin, then moved. The load discards the current matrix, so placements do
  // not nest, and model-view mode must already be current.
  if (!isCamera) {
    glLoadIdentity();
    applyTranslation(*this);
    applyRotations(*this);
    applyScale(*this);
    return;
  }
  // For a camera the order is reversed: the world is shifted to put the eye at the origin, then
  // rotated around it. Being on the projection matrix, the camera survives the model-view reset of
  // each object placement.
  glMatrixMode(GL_PROJECTION);
  applyScale(*this);
  applyRotations(*this);
  applyTranslation(*this);
  glMatrixMode(GL_MODELVIEW);
}

// Keys are tested independently, so held keys combine. Multiplying by the frame time keeps the
// pace independent of the frame rate: speed 10 with dt 0.02 gives a step of 0.2.
void Transform::flyControl() {
  const double dt = frameClock.dt;
  const float* speed = cameraSpeeds;
  if (cameraKeyDown(kForward)) moveForward(float(dt * speed[0]), 0.0f);
  if (cameraKeyDown(kBackward)) moveForward(float(dt * speed[1]), 0.0f);
  if (cameraKeyDown(kTurnLeft)) tetY.set(float(tetY.value() + dt * speed[2] * kTurnFactor));
  if (cameraKeyDown(kTurnRight)) tetY.set(float(tetY.value() + dt * speed[3] * kTurnFactor));
  if (cameraKeyDown(kStrafeRight)) strafe(float(dt * speed[4] * kStrafeFactor), 0.0f);
  if (cameraKeyDown(kStrafeLeft)) strafe(float(dt * speed[5] * kStrafeFactor), 0.0f);
  if (cameraKeyDown(kDown)) moveVertical(float(dt * speed[6]), 0.0f);
  if (cameraKeyDown(kUp)) moveVertical(float(dt * speed[7]), 0.0f);
  if (cameraKeyDown(kLevelForward)) moveLevel(float(dt * speed[10]), 0.0f);
  if (cameraKeyDown(kSink)) y.retarget(float(y.value() + dt * speed[11]));
  // No kTurnFactor here: entry 8 is already half the turn speed, 3.14 by default, against 6.28 ·
  // 0.3 = 1.884 for kTurnLeft.
  if (cameraKeyDown(kFastTurnLeft)) tetY.set(float(tetY.value() + dt * speed[8]));
  if (cameraKeyDown(kFastTurnRight)) tetY.set(float(tetY.value() + dt * speed[9]));
}

void Transform::screenAxisControl(const ScreenAxes& axes) {
  const double dt = frameClock.dt;
  const float* speed = cameraSpeeds;
  if (cameraKeyDown(kForward)) moveAlongAxis(2, float(dt * speed[0]), 0.0f, axes);
  if (cameraKeyDown(kBackward)) moveAlongAxis(2, float(dt * speed[1]), 0.0f, axes);
  if (cameraKeyDown(kStrafeRight)) {
    moveAlongAxis(0, float(dt * speed[4] * kStrafeFactor), 0.0f, axes);
  }
  if (cameraKeyDown(kStrafeLeft)) {
    moveAlongAxis(0, float(dt * speed[5] * kStrafeFactor), 0.0f, axes);
  }
  if (cameraKeyDown(kDown)) moveAlongAxis(1, float(dt * speed[6]), 0.0f, axes);
  if (cameraKeyDown(kUp)) moveAlongAxis(1, float(dt * speed[7]), 0.0f, axes);
}

void Transform::wheelZoom(const ScreenAxes& axes) {
  if (mouse.wheel == 0) return;
  // Only whole notches count: 250 gives 2 and -100 gives 0. With speed 10, dt 0.02 and 2 notches
  // the move is 10 · 0.02 · 2 · 1.4 = 0.56.
  const int notches = mouse.wheel / kWheelNotch;  // truncates towards zero
  moveAlongAxis(2, float(double(frameClock.dt) * cameraSpeeds[0] * notches * kWheelFactor), 0.0f,
                axes);
  mouse.wheel = 0;
}

void Transform::mouseLookControl() {
  if (mouse.middleHeld <= 0) return;
  const int dx = mouse.x - mouse.prevX;
  const int dy = mouse.y - mouse.prevY;
  if (dx == 0 && dy == 0) return;
  const double sign = isCamera ? 1.0 : -1.0;
  // With both mouse factors at 1, a drag of 10 pixels becomes 7 here and 7 · 0.004 = 0.028 radians
  // in mouseLook.
  mouseLook(float(kMouseDrag * dx), float(kMouseDrag * dy * sign));
}

void Transform::mouseLook(float dx, float dy) {
  tetY.set(float(tetY.value() + double(dx) * mouseLookX * kMouseLookStep));
  tetX.set(float(tetX.value() + double(dy) * mouseLookY * kMouseLookStep));
}

void Transform::moveAlongAxis(int axis, float amount, float duration, const ScreenAxes& axes) {
  if (axis < 0 || axis > 2) return;  // no such axis: nothing moves
  const Vec3* directions[3] = {&axes.right, &axes.up, &axes.back};
  // Starts from the current values, whereas shiftTarget adds to the targets. With x at 3 on its
  // way to 10, an amount of 1 along (1, 0, 0) makes the target 4; shiftTarget would make it 11.
  const Vec3 here(x.value(), y.value(), z.value());
  const Vec3 p = here.add(directions[axis]->scale(amount));
  x.retarget(p.x);
  y.retarget(p.y);
  z.retarget(p.z);
  Tween* all[6] = {&tetZ, &tetY, &tetX, &x, &y, &z};
  for (Tween* tween : all) tween->duration = duration;
}

namespace {
// Moves tween's target by offset from the target (not from the current value); the move
// takes duration.
void shiftTarget(Tween& tween, double offset, float duration) {
  // Adding to the target keeps moves made during a glide from being lost: a target of 10 shifted
  // twice by 1 becomes 12.
  tween.retarget(float(tween.to + offset));
  tween.duration = duration;
}
}  // namespace

void Transform::strafe(float amount, float duration) {
  // Uses the current heading, not its target. At yaw 0 a positive amount raises x, which takes a
  // camera's eye to the left.
  const double yaw = tetY.value();
  const double d = amount;
  shiftTarget(x, d * std::cos(yaw), duration);
  shiftTarget(z, d * std::sin(yaw), duration);
}

void Transform::moveVertical(float amount, float duration) {
  // Shifts a camera's eye along its own up axis, negated because the translation is minus the eye
  // position. At yaw and pitch 0 an amount of 2 lowers y by 2, so the eye rises by 2.
  const double yaw = tetY.value();
  const double pitch = tetX.value();
  const double d = amount;
  shiftTarget(x, -std::sin(yaw) * std::sin(pitch) * d, duration);
  shiftTarget(y, -d * std::cos(pitch), duration);
  shiftTarget(z, std::cos(yaw) * std::sin(pitch) * d, duration);
}

void Transform::moveForward(float amount, float duration) {
  // Subtracts the view direction (cos pitch · sin yaw, -sin pitch, -cos pitch · cos yaw) from the
  // translation, so a camera's eye advances along it. With both angles 0 an amount of 5 adds 5 to
  // z and the eye goes towards -z.
  const double yaw = tetY.value();
  const double pitch = tetX.value();
  const double d = amount;
  shiftTarget(x, -std::cos(pitch) * std::sin(yaw) * d, duration);
  shiftTarget(y, d * std::sin(pitch), duration);
  shiftTarget(z, std::cos(pitch) * std::cos(yaw) * d, duration);
}

void Transform::moveLevel(float amount, float duration) {
  // Leaving pitch out keeps the ground speed constant: at a pitch of 60 degrees moveForward covers
  // only half the amount horizontally.
  const double yaw = tetY.value();
  const double d = amount;
  shiftTarget(z, std::cos(yaw) * d, duration);
  shiftTarget(x, -d * std::sin(yaw), duration);
}

// The stream cannot change between fields, so one null check stands for the check before each.
int Transform::save(FileWriter& writer) {
  FILE* file = writer.file;
  if (!file) return 0;
  int count = 0;
  // Stores the targets, so a save during a glide records where it ends. Order and sizes have to
  // match load: 6 · 4 + 2 · 1 + 4 · 4 = 42 bytes.
  for (const Tween* target : {&x, &y, &z, &tetX, &tetY, &tetZ}) {
    count = writeField(file, &target->to, sizeof target->to);
  }
  for (bool flag : {isCamera, userFlag}) {
    const unsigned char byte = flag ? 1 : 0;
    count = writeField(file, &byte, 1);
  }
  for (const float* scale : {&scaleAll, &scaleX, &scaleY, &scaleZ}) {
    count = writeField(file, scale, sizeof *scale);
  }
  return count;
}

int Transform::load(FileReader& reader) {
  FILE* file = reader.file;
  if (!file) return 0;
  int count = 0;
  for (Tween* target : {&x, &y, &z, &tetX, &tetY, &tetZ}) count = readFloat(file, target->to);
  // The record also decides the role: a loaded isCamera changes which branch apply takes.
  for (bool* flag : {&isCamera, &userFlag}) count = readFlag(file, *flag);
  for (float* scale : {&scaleAll, &scaleX, &scaleY, &scaleZ}) count = readFloat(file, *scale);
  return count;
}

void Transform::setFromText(const std::string& text) {
  std::string numbers = text;
  std::vector<float> v;
  textTools.parseFloatList(numbers, v);
  Tween* position[3] = {&x, &y, &z};
  float* scales[4] = {&scaleAll, &scaleX, &scaleY, &scaleZ};
  for (size_t i = 0; i < v.size() && i < 3; ++i) position[i]->set(v[i]);
  // Number 3 goes to scaleAll and 4 to 6 to the axes, so "1 2 3 2" sets scaleAll to 2 and leaves
  // the axis scales. Numbers past the seventh are ignored.
  for (size_t i = 3; i < v.size() && i < 7; ++i) *scales[i - 3] = v[i];
}

namespace {
// Prints the current value, so during a glide the text can differ from what save stores.
std::string number(const Tween& tween) { return textTools.formatFloat2(tween.value()); }
}  // namespace

std::string Transform::anglesText() const {
  return number(tetX) + " " + number(tetY) + " " + number(tetZ);
}

std::string Transform::positionText() const {
  return number(x) + " " + number(y) + " " + number(z);
}

std::string Transform::stateText() const { return positionText() + " " + anglesText(); }

std::string Transform::anglesLabelled() const {
  return "tetX=" + number(tetX) + " tetY=" + number(tetY) + " tetZ=" + number(tetZ);
}

std::string Transform::positionLabelled() const {
  return "x=" + number(x) + " y=" + number(y) + " z=" + number(z);
}

std::string Transform::scaleLabelled() const {
  return positionLabelled() + "   (S x y z)=" + textTools.formatFloat2(scaleAll) + " " +
         textTools.vectorText(scaleX, scaleY, scaleZ);
}

std::string Transform::fullLabelled() const { return positionLabelled() + " " + anglesLabelled(); }
