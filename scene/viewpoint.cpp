/*
 * Moves the camera each frame as the settings ask. ArmViewpoint resets the state and sets a turn
 * flag from ViewRotation and a move flag from the sign of ViewDistance. MoveViewpoint then applies
 * these flags scaled by the time step and counts the moving frames. Moving stops after
 * |ViewDistance| frames, while turning goes on, and every call ends by setting the view transform.
 */
#include <cstdlib>

#include "scene/scene_frame.h"

namespace scene {
using namespace d3d;

void SceneFrame::ArmViewpoint() {
  viewpoint_ = ViewpointState{};
  if (settings_.ViewRotation == core::view_rotation::Left) viewpoint_.TurnLeft = true;
  else if (settings_.ViewRotation == core::view_rotation::Right) viewpoint_.TurnRight = true;
  if (settings_.ViewDistance > 0) viewpoint_.MoveAhead = true;
  else if (settings_.ViewDistance < 0) viewpoint_.MoveBack = true;
}

void SceneFrame::MoveViewpoint(float t) {
  // The camera is created on first use if none was set up.
  if (!d_.Camera) d_.Camera = std::make_unique<camera::Camera>();
  camera::Camera& camera = *d_.Camera;
  const double speed = double(settings_.ViewSpeed);
  // A turn is ViewSpeed times t per frame, and a move is 20 times t: with t 0.5 and ViewSpeed 4,
  // that is 2 of turn and 10 of movement.
  if (viewpoint_.TurnLeft) camera.RotateRel(float(double(t) * speed), 0, 0);
  if (viewpoint_.TurnRight) camera.RotateRel(float(double(t) * -speed), 0, 0);
  if (viewpoint_.MoveAhead) camera.MoveForward(float(double(t) * 20));
  if (viewpoint_.MoveBack) camera.MoveForward(float(double(t) * -20));
  if (viewpoint_.MoveAhead || viewpoint_.MoveBack) {
    // With ViewDistance 100, movement runs for 100 frames and then both move flags clear; only
    // ArmViewpoint resets the count.
    ++viewpoint_.MoveFrames;
    // The magnitude is taken in 32 bits, so -32768 travels for 32768 frames.
    if (viewpoint_.MoveFrames >= std::abs(int32_t(settings_.ViewDistance)))
      viewpoint_.MoveAhead = viewpoint_.MoveBack = false;
  }
  // A failing SetTransform ends this frame's drawing through Must.
  Must(d_.Device->SetTransform(D3DTS_VIEW, camera.Viewmatrix()));
}
}  // namespace scene
