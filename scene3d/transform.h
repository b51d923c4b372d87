// Transform: three rotation angles, a position and a scale that place
// something in 3D space. The angles and coordinates are tweens on nowMs, so
// they can glide to a new value over milliseconds. One flag picks the role:
// an object placement is loaded into the model-view matrix (translate, rotate,
// scale); a camera is multiplied onto the perspective left on the projection
// matrix by setPerspective (scale, rotate, translate).
//
// Also here: keyboard, mouse and wheel camera controls (call once per frame,
// before apply), the 42-byte binary record (native little-endian floats, no
// padding) and text descriptions. The key, speed and mouse-look tables are
// process-wide: every constructor resets them for all transforms.
//
// Example:
//
//     Transform camera(true, 5);  // a camera moving 5 units per second
//     camera.flyControl();        // each frame: the keys of the key table move it
//     camera.setPerspective(0, windowWidth / windowHeight, 0.5f, 100); camera.apply();
//
// Failures: none end the program; save and load return 0 without a stream.
// Depends on: OpenGL/GLU, app/input.h, app/frame_clock.h, math/tween.h,
// math/vec.h, util/file_records.h and util/text_tools.h.
#pragma once

#include <cstdint>
#include <string>

#include "math/tween.h"
#include "math/vec.h"

class FileWriter;
class FileReader;

// World directions of the screen's right, up and out-of-screen (towards the viewer) axes.
struct ScreenAxes {
  Vec3 right;
  Vec3 up;
  Vec3 back;
};

// Number of rows in the camera key table and entries in the speed table.
constexpr int kCameraKeyCount = 14;
constexpr int kCameraSpeedCount = 12;

// Virtual-key codes read by flyControl and screenAxisControl, by table row; 0 is unbound.
// The defaults, which every constructor sets again (letters as the layout types them):
//   0 'Z' forward, 1 'S' back, 2 'Q' turn left, 3 'D' turn right, 4 'E' sideways
//   right, 5 'A' sideways left, 6 'W' down, 7 Space up, 8 Page Up and 9 Page Down
//   (read by neither control), 10 '2' forward level, 11 none (sink), 12 Home fast
//   turn left, 13 End fast turn right. screenAxisControl reads rows 0, 1 and 4 to 7.
extern int32_t cameraKeys[kCameraKeyCount];
// Steps per second derived from a move and a turn speed by setSpeeds.
extern float cameraSpeeds[kCameraSpeedCount];
// Mouse-look factors for the horizontal and vertical mouse deltas.
extern float mouseLookX;
extern float mouseLookY;

struct Transform {
  Tween tetZ;  // roll, radians
  Tween tetY;  // heading (yaw), radians
  Tween tetX;  // pitch, radians
  Tween x;     // translation; for a camera the eye sits at (-x, -y, -z) before rotation
  Tween y;
  Tween z;
  bool isCamera;  // true: projection-matrix camera; false: model-view object placement
  bool userFlag;  // kept for the user and saved with the record; never read here
  float scaleAll;
  float scaleX;
  float scaleY;
  float scaleZ;
  float nearPlane;  // clipping distances last given to setPerspective
  float farPlane;
  int32_t viewParam;  // integer last given to setPerspective; stored only

  // At rest at the origin, unit scale; resets the shared key, speed and mouse-look tables.
  Transform(bool isCamera, float moveSpeed);

  // Fills cameraSpeeds from move speed a and turn speed b.
  void setSpeeds(float moveSpeed, float turnSpeed);
  // Projection := 45-degree perspective with aspect, near, far; stores the values; model-view.
  void setPerspective(int viewParam, float aspect, float nearPlane, float farPlane);
  // Object: loads the placement into the current matrix. Camera: multiplies onto the projection.
  void apply();

  // Keyboard flight through the key table; once per frame.
  void flyControl();
  // Keyboard movement along the given screen axes; once per frame.
  void screenAxisControl(const ScreenAxes& axes);
  // Moves along axes.back by the accumulated mouse wheel, then clears the wheel.
  void wheelZoom(const ScreenAxes& axes);
  // Mouse look from this frame's mouse delta while the middle button is held.
  void mouseLookControl();
  // Turns the heading by dx and the pitch by dy (mouse pixels, scaled).
  void mouseLook(float dx, float dy);

  // Retargets the position by amount along axis 0 right, 1 up or 2 back; all six tweens
  // get the duration.
  void moveAlongAxis(int axis, float amount, float duration, const ScreenAxes& axes);
  // Sideways relative to the heading, from the targets.
  void strafe(float amount, float duration);
  // Along the pitched vertical, from the targets.
  void moveVertical(float amount, float duration);
  // Along the view direction (heading and pitch), from the targets.
  void moveForward(float amount, float duration);
  // Forward along the heading in the horizontal plane, from the targets.
  void moveLevel(float amount, float duration);

  // Writes the 42-byte record to writer.file; 0 without a stream, else the last fwrite count.
  int save(FileWriter& writer);
  // Reads the 42-byte record from reader.file into targets, flags and scales; 0 without a
  // stream, else the last fread count (fields past a short end stay unchanged).
  int load(FileReader& reader);
  // Position (set at once) and the four scales from "x y z S sx sy sz"; missing numbers keep
  // their fields.
  void setFromText(const std::string& text);

  // "tetX tetY tetZ", each "%.2f".
  std::string anglesText() const;
  // "x y z".
  std::string positionText() const;
  // positionText, " ", anglesText.
  std::string stateText() const;
  // "tetX=.. tetY=.. tetZ=..".
  std::string anglesLabelled() const;
  // "x=.. y=.. z=..".
  std::string positionLabelled() const;
  // positionLabelled, "   (S x y z)=", scaleAll, " ", then each axis scale followed by a space.
  std::string scaleLabelled() const;
  // positionLabelled, " ", anglesLabelled.
  std::string fullLabelled() const;
};
