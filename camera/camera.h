// The display's camera: a translation and a rotation matrix, the view derived from
// them, the axes Front/Top/Right, the projection and viewport, and a view-cone test.
// Angles arrive in degrees and are kept in radians with the factor 3.14 / 180.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/render/render_types.h"

namespace camera {

class Camera {
 public:
  // Raised with "Error (<number>:<description>)" when an operation meets a run-time
  // error (a non-finite result); the operation's remaining steps are abandoned and
  // the caller sees success.
  std::function<void(const std::string& strMsg)> CamError;

  static constexpr double kDegreesToRadians = 3.14 / 180.0;  // 0.017444444444444446
  static constexpr double kRadiansToDegrees = 180.0 / 3.14;  // 57.324840764331206

  void InitCamAng(float Povy, float aspect, float zn, float zf, const d3d::D3DVIEWPORT8& viewport,
                  bool bMonitorAngles, const d3d::D3DVECTOR& pos, float yaw, float pitch, float roll);
  void InitCamVec(float Povy, float aspect, float zn, float zf, const d3d::D3DVIEWPORT8& viewport,
                  bool bMonitorAngles, const d3d::D3DVECTOR& pos, const d3d::D3DVECTOR& vLookAt,
                  const d3d::D3DVECTOR& vUp);
  void RotateRel(float yaw, float pitch, float roll);
  void MoveRel(float X, float Y, float z);
  void MoveAbs(float X, float Y, float z);
  void MoveForward(float Dist);
  void LookAtSetTop(const d3d::D3DVECTOR& vLookAt, const d3d::D3DVECTOR& vUp);
  void LookAt(const d3d::D3DVECTOR& vLookAt);
  // A new projection and viewport for a resized picture; where the camera is and where it
  // looks stay as they are.
  void Reproject(float Povy, float aspect, float zn, float zf, const d3d::D3DVIEWPORT8& viewport);
  bool InView(float& vSX, float& vSY, float& vSZ, float& DistToTarg, const d3d::D3DVECTOR& vTarget) const;

  float yaw() const;
  float pitch() const;
  float roll() const;
  d3d::D3DMATRIX RotationMatrix() const { return rotationMatrix_; }
  d3d::D3DMATRIX Viewmatrix() const;
  d3d::D3DVIEWPORT8 viewport() const { return viewport_; }
  d3d::D3DMATRIX ProjectionMatrix() const { return projectionMatrix_; }
  d3d::D3DVECTOR Top() const { return top_; }
  d3d::D3DVECTOR Front() const { return front_; }
  d3d::D3DVECTOR Right() const { return right_; }
  d3d::D3DVECTOR Position() const;
  bool MonitorAngles() const { return monitorAngles_; }
  float InViewCosine() const { return inViewCosine_; }

 private:
  void SetupProjection(float Povy, float aspect, float zn, float zf, const d3d::D3DVIEWPORT8& viewport,
                       bool bMonitorAngles);
  static d3d::D3DVECTOR MakeVector(float x, float y, float z) { return {x, y, z}; }
  void UpdateAxes();
  void AnglesFromVectors(const d3d::D3DVECTOR& pos, const d3d::D3DVECTOR& vLookAt,
                         const d3d::D3DVECTOR& vUp);
  template <class Steps>
  void Trapped(Steps&& steps);
  void RaiseCamError(int number, const char* description);

  bool monitorAngles_ = false;
  d3d::D3DVECTOR top_, front_, right_;
  d3d::D3DMATRIX translationMatrix_, rotationMatrix_;
  float yaw_ = 0, pitch_ = 0, roll_ = 0;  // radians
  d3d::D3DVIEWPORT8 viewport_;
  d3d::D3DMATRIX projectionMatrix_;
  float inViewCosine_ = 0;
  d3d::D3DMATRIX unprojectWorld_;
  d3d::D3DVECTOR screenCentre_, screenRightMid_, zeroVector_;
};
}  // namespace camera
