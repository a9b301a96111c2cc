/*
 * Keeps the camera as a translation matrix, holding the negated position, and a rotation matrix;
 * their product is the view. Operations run their steps inside Trapped, where Check turns a
 * non-finite value into a fault that abandons the remaining steps and is reported through
 * CamError. InitCamAng or InitCamVec must come first, because SetupProjection sets the projection,
 * viewport and screen points that UpdateAxes unprojects. After rotation changes, UpdateAxes
 * derives Front, Right and Top from these. Yaw, pitch and roll are kept in radians beside the
 * matrices.
 */
#include "camera/camera.h"

#include <cmath>

#include "platform/render/render_math.h"

namespace camera {
using namespace d3d;

namespace {
// A run-time error inside a camera operation (C++ floats do not trap: a non-finite
// result stands for the overflow or invalid operation).
struct CamFault {
  int number;
  const char* description;
};

void Check(float v) {
  if (!std::isfinite(v)) throw CamFault{6, "Overflow"};
}
void Check(const D3DVECTOR& v) {
  Check(v.x), Check(v.y), Check(v.z);
}
void Check(const D3DMATRIX& m) {
  // Walks the 16 floats from _11 on, relying on the matrix members lying one after another.
  for (int i = 0; i < 16; ++i) Check((&m._11)[i]);
}

float Radians(float degrees) {
  // With the factor 3.14 / 180, 90 degrees becomes 1.57 radians.
  return float(double(degrees) * Camera::kDegreesToRadians);
}

// Wraps a kept angle once into about (-3.14, 3.14].
float Wrapped(float a) {
  // One step only: 3.5 becomes -2.78, but 10 becomes 3.72 and is returned as that.
  if (a > 3.14f) a = float(double(a) - 6.28);
  if (a < -3.14f) a = float(double(a) + 6.28);
  return a;
}
}  // namespace

template <class Steps>
void Camera::Trapped(Steps&& steps) {
  // Operations nest, as InitCamAng calls SetupProjection and UpdateAxes. Each inner call traps its
  // own faults, so a fault there is reported once and the outer operation goes on with its next
  // steps.
  try {
    steps();
  } catch (const CamFault& fault) {
    RaiseCamError(fault.number, fault.description);
  }
}

void Camera::RaiseCamError(int number, const char* description) {
  // With no handler set, the error is dropped without a message.
  if (CamError) CamError("Error (" + std::to_string(number) + ":" + description + ")");
}

void Camera::Reproject(float Povy, float aspect, float zn, float zf, const D3DVIEWPORT8& viewport) {
  // SetupProjection resets both matrices to identity and may zero the angles. They are saved and
  // put back so that UpdateAxes derives the axes from the new projection with the old pose.
  const D3DMATRIX translation = translationMatrix_, rotation = rotationMatrix_;
  const float yaw = yaw_, pitch = pitch_, roll = roll_;
  SetupProjection(Povy, aspect, zn, zf, viewport, monitorAngles_);
  translationMatrix_ = translation;
  rotationMatrix_ = rotation;
  yaw_ = yaw, pitch_ = pitch, roll_ = roll;
  UpdateAxes();
}

void Camera::SetupProjection(float Povy, float aspect, float zn, float zf, const D3DVIEWPORT8& viewport,
                             bool bMonitorAngles) {
  Trapped([&] {
    monitorAngles_ = bMonitorAngles;
    if (!monitorAngles_) yaw_ = pitch_ = roll_ = 0;
    D3DXMatrixIdentity(&translationMatrix_);
    D3DXMatrixIdentity(&rotationMatrix_);
    viewport_ = viewport;
    D3DXMatrixPerspectiveFovLH(&projectionMatrix_, Povy, aspect, zn, zf);
    Check(projectionMatrix_);
    inViewCosine_ = aspect;
    D3DXMatrixIdentity(&unprojectWorld_);
    float W = float(viewport_.Width), H = float(viewport_.Height);
    // For a 640 by 480 viewport, the centre is (320, 240, 0) and the right-middle point is (640,
    // 240, 0); UpdateAxes unprojects both.
    screenCentre_ = MakeVector(W / 2, H / 2, 0);
    screenRightMid_ = MakeVector(W, H / 2, 0);
    zeroVector_ = MakeVector(0, 0, 0);
  });
}

void Camera::UpdateAxes() {
  Trapped([&] {
    D3DVECTOR front, right;
    // The centre at depth 0 is unprojected with the rotation alone as view, so front_ is a point
    // on the near plane, not a unit vector. Any status other than D3D_OK counts as overflow.
    if (D3DXVec3Unproject(&front, &screenCentre_, &viewport_, &projectionMatrix_, &rotationMatrix_,
                          &unprojectWorld_) != D3D_OK)
      throw CamFault{6, "Overflow"};
    Check(front);
    front_ = front;
    if (D3DXVec3Unproject(&right, &screenRightMid_, &viewport_, &projectionMatrix_, &rotationMatrix_,
                          &unprojectWorld_) != D3D_OK)
      throw CamFault{6, "Overflow"};
    Check(right);
    D3DXVec3Normalize(&right_, &right);
    D3DVECTOR a, b, top;
    D3DXVec3Subtract(&a, &front_, &zeroVector_);
    D3DXVec3Subtract(&b, &right_, &front_);
    // Top is the normalized cross product of front and the step from front to right.
    D3DXVec3Cross(&top, &a, &b);
    D3DXVec3Normalize(&top_, &top);
    Check(top_);
  });
}

void Camera::InitCamAng(float Povy, float aspect, float zn, float zf, const D3DVIEWPORT8& viewport,
                        bool bMonitorAngles, const D3DVECTOR& pos, float yaw, float pitch, float roll) {
  Trapped([&] {
    SetupProjection(Povy, aspect, zn, zf, viewport, bMonitorAngles);
    D3DXMatrixRotationYawPitchRoll(&rotationMatrix_, Radians(yaw), Radians(pitch), Radians(roll));
    Check(rotationMatrix_);
    // The translation holds the negated position, so Position() reads pos back.
    D3DXMatrixTranslation(&translationMatrix_, -pos.x, -pos.y, -pos.z);
    Check(translationMatrix_);
    UpdateAxes();
    // The angles are stored whatever bMonitorAngles says.
    yaw_ = Radians(yaw);
    pitch_ = Radians(pitch);
    roll_ = Radians(roll);
  });
}

void Camera::InitCamVec(float Povy, float aspect, float zn, float zf, const D3DVIEWPORT8& viewport,
                        bool bMonitorAngles, const D3DVECTOR& pos, const D3DVECTOR& vLookAt,
                        const D3DVECTOR& vUp) {
  Trapped([&] {
    SetupProjection(Povy, aspect, zn, zf, viewport, bMonitorAngles);
    MoveAbs(pos.x, pos.y, pos.z);
    D3DVECTOR eye = Position();
    D3DXMatrixLookAtLH(&rotationMatrix_, &eye, &vLookAt, &vUp);
    // The look-at matrix's translation row is cleared because the position lives only in
    // translationMatrix_.
    rotationMatrix_._41 = rotationMatrix_._42 = rotationMatrix_._43 = 0;
    Check(rotationMatrix_);
    UpdateAxes();
    // Unlike LookAtSetTop, this derives the angles even with monitoring off.
    AnglesFromVectors(pos, vLookAt, vUp);
  });
}

void Camera::RotateRel(float yaw, float pitch, float roll) {
  Trapped([&] {
    D3DMATRIX r;
    D3DXMatrixRotationYawPitchRoll(&r, Radians(yaw), Radians(pitch), Radians(roll));
    Check(r);
    // The new turn is multiplied on the right, after the existing rotation.
    D3DXMatrixMultiply(&rotationMatrix_, &rotationMatrix_, &r);
    Check(rotationMatrix_);
    if (monitorAngles_) {
      yaw_ = Wrapped(yaw_ + Radians(yaw));
      pitch_ = Wrapped(pitch_ + Radians(pitch));
      roll_ = Wrapped(roll_ + Radians(roll));
      Check(yaw_), Check(pitch_), Check(roll_);
    }
    UpdateAxes();
  });
}

void Camera::MoveRel(float X, float Y, float z) {
  Trapped([&] {
    D3DMATRIX t;
    D3DXMatrixTranslation(&t, X, Y, z);
    // Adding the offsets to the negated position moves the camera the other way: MoveRel(1, 0, 0)
    // from (5, 0, 0) leaves it at (4, 0, 0).
    D3DXMatrixMultiply(&translationMatrix_, &translationMatrix_, &t);
    Check(translationMatrix_);
  });
}

void Camera::MoveAbs(float X, float Y, float z) {
  Trapped([&] {
    D3DXMatrixTranslation(&translationMatrix_, -X, -Y, -z);
    Check(translationMatrix_);
  });
}

void Camera::MoveForward(float Dist) {
  Trapped([&] {
    D3DMATRIX t;
    // The position moves by Dist times front_. Since front_ is not normalized, the distance
    // covered is Dist times its length.
    D3DXMatrixTranslation(&t, -Dist * front_.x, -Dist * front_.y, -Dist * front_.z);
    Check(t);
    D3DXMatrixMultiply(&translationMatrix_, &translationMatrix_, &t);
    Check(translationMatrix_);
  });
}

void Camera::LookAtSetTop(const D3DVECTOR& vLookAt, const D3DVECTOR& vUp) {
  Trapped([&] {
    D3DVECTOR eye = Position();
    D3DXMatrixLookAtLH(&rotationMatrix_, &eye, &vLookAt, &vUp);
    rotationMatrix_._41 = rotationMatrix_._42 = rotationMatrix_._43 = 0;
    Check(rotationMatrix_);
    UpdateAxes();
    if (monitorAngles_) AnglesFromVectors(Position(), vLookAt, vUp);
  });
}

void Camera::LookAt(const D3DVECTOR& vLookAt) {
  // top_ is copied because the UpdateAxes inside LookAtSetTop rewrites top_ while vUp is still
  // read afterwards.
  D3DVECTOR up = top_;
  LookAtSetTop(vLookAt, up);
}

void Camera::AnglesFromVectors(const D3DVECTOR& pos, const D3DVECTOR& vLookAt, const D3DVECTOR& vUp) {
  Trapped([&] {
    D3DVECTOR d;
    // d points from the target back to the eye. An eye at (10, 0, 0) looking at the origin gives
    // yaw atan(0) + 1.57 = 1.57 and pitch 0.
    D3DXVec3Subtract(&d, &pos, &vLookAt);
    if (d.x > 0) yaw_ = float(std::atan(double(d.z) / d.x) + 1.57);
    else if (d.x < 0) yaw_ = float(std::atan(double(d.z) / d.x) - 1.57);
    else yaw_ = 0;
    double horizontal = std::sqrt(double(d.z) * d.z + double(d.x) * d.x);
    if (d.y > 0) pitch_ = float(std::atan(horizontal / d.y) - 1.57);
    else if (d.y < 0) pitch_ = float(std::atan(horizontal / d.y) + 1.57);
    else pitch_ = 0;
    D3DVECTOR moved{pos.x + vUp.x, pos.y + vUp.y, pos.z + vUp.z}, u;
    D3DXVec3Subtract(&u, &pos, &moved);
    // u is -vUp, so an up of (0, 1, 0) gives roll 0. None of the three angles is wrapped.
    roll_ = u.x != 0 ? float(std::atan(double(u.y) / u.x)) : 0.0f;
    Check(yaw_), Check(pitch_), Check(roll_);
  });
}

bool Camera::InView(float& vSX, float& vSY, float& vSZ, float& DistToTarg, const D3DVECTOR& vTarget) const {
  D3DVECTOR p = Position();
  D3DVECTOR ahead{p.x + front_.x, p.y + front_.y, p.z + front_.z};
  D3DVECTOR D, E;
  // D is the reversed front and E points from the target to the eye, so a target straight ahead
  // gives a cosine near 1.
  D3DXVec3Subtract(&D, &p, &ahead);
  D3DXVec3Normalize(&D, &D);
  D3DXVec3Subtract(&E, &p, &vTarget);
  // DistToTarg is written even when the target is rejected; the screen coordinates are written
  // only on success.
  DistToTarg = D3DXVec3Length(&E);
  D3DXVec3Normalize(&E, &E);
  float cosA = D3DXVec3Dot(&D, &E);
  // The negated comparison also rejects a NaN cosine.
  if (!(cosA > inViewCosine_)) return false;
  D3DMATRIX identity, view = Viewmatrix();
  D3DXMatrixIdentity(&identity);
  D3DVECTOR s;
  HRESULT status = D3DXVec3Project(&s, &vTarget, &viewport_, &projectionMatrix_, &view, &identity);
  // Only these two statuses reject the target; with any other status, s is taken as the projected
  // point.
  if (status == D3DERR_INVALIDCALL || status == D3DERR_OUTOFVIDEOMEMORY) return false;
  vSX = s.x;
  vSY = s.y;
  vSZ = s.z;
  return true;
}

float Camera::yaw() const {
  // With 180 / 3.14, 1.57 radians reads back as 90 degrees.
  return float(double(yaw_) * kRadiansToDegrees);
}
float Camera::pitch() const {
  return float(double(pitch_) * kRadiansToDegrees);
}
float Camera::roll() const {
  return float(double(roll_) * kRadiansToDegrees);
}

D3DMATRIX Camera::Viewmatrix() const {
  D3DMATRIX v;
  D3DXMatrixMultiply(&v, &translationMatrix_, &rotationMatrix_);
  return v;
}

D3DVECTOR Camera::Position() const {
  // This holds while translationMatrix_ contains only translations, which identity, translation
  // and products of translations keep true.
  return {-translationMatrix_._41, -translationMatrix_._42, -translationMatrix_._43};
}
}  // namespace camera
