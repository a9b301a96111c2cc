// The floor under Tessarin.scr: a minimal Direct3D 8 program drawing what one of its frames
// draws (the star backdrop, the Sun, the planets within 5000 units with their moons, three
// rings: the catalogue's bodies at their sizes and distances, about 85 draws of the same two
// meshes with the same 13 pictures, lit by one point light, the rings blended) into a band of
// the same size, from a 10 ms timer, with the same device. What it costs per frame
// is what Direct3D (or Wine's) and the rasteriser cost; Tessarin.scr's cost above it is its own.
// No scene logic, no labels, no music, no texture files: the pictures are decoded in memory.
// With two monitors it has a band on each: "mirror" draws once and presents the frame into
// the second monitor's band too (one device, as Tessarin.scr does), "two-devices" draws the
// frame again with a second device of the second band's own (what a device per monitor costs).
//   floor_d3d8.exe [mirror | two-devices]   (beside Vantorel1.x and Vantorel2.x; ends on a key
//   or after 10 minutes)
#include <d3d8.h>
#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "assets/embedded_pictures.h"
#include "bench/windows/floor_mesh.h"
#include "platform/desktop/picture_storage.h"

namespace {
using Matrix = D3DMATRIX;

Matrix Identity() {
  Matrix m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}
Matrix ScaleAt(float s, float x, float y, float z) {
  Matrix m = Identity();
  m._11 = m._22 = m._33 = s;
  m._41 = x, m._42 = y, m._43 = z;
  return m;
}
Matrix LookFromBehind(float distance) {  // a camera on -z looking at the origin (left-handed)
  Matrix m = Identity();
  m._43 = distance;
  return m;
}
Matrix Perspective(float fovY, float aspect, float zn, float zf) {
  Matrix m{};
  const float h = 1 / std::tan(fovY / 2);
  m._11 = h / aspect, m._22 = h, m._33 = zf / (zf - zn), m._34 = 1, m._43 = -zn * zf / (zf - zn);
  return m;
}

struct Mesh {
  IDirect3DVertexBuffer8* vertices = nullptr;
  IDirect3DIndexBuffer8* indices = nullptr;
  UINT vertexCount = 0, triangleCount = 0;
};

constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

Mesh LoadMesh(IDirect3DDevice8* device, const std::string& path) {
  Mesh m;
  FloorMesh file;
  if (!ReadFloorMesh(path, &file)) return m;
  BYTE* target = nullptr;
  device->CreateVertexBuffer(UINT(file.vertices.size() * 4), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &m.vertices);
  m.vertices->Lock(0, 0, &target, 0);
  std::memcpy(target, file.vertices.data(), file.vertices.size() * 4);
  m.vertices->Unlock();
  device->CreateIndexBuffer(UINT(file.indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m.indices);
  m.indices->Lock(0, 0, &target, 0);
  std::memcpy(target, file.indices.data(), file.indices.size() * 2);
  m.indices->Unlock();
  m.vertexCount = UINT(file.vertices.size() / 8);
  m.triangleCount = UINT(file.indices.size() / 3);
  return m;
}

// A picture as a texture with its whole mip chain (each level the box average of the one above).
IDirect3DTexture8* LoadTexture(IDirect3DDevice8* device, int index) {
  std::optional<platform::Pixels> p = platform::DecodePicture(assets::TexturePicture(index));
  if (!p) return nullptr;
  UINT w = 1, h = 1;
  while (w < UINT(p->width)) w *= 2;
  while (h < UINT(p->height)) h *= 2;
  IDirect3DTexture8* texture = nullptr;
  if (FAILED(device->CreateTexture(w, h, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture))) return nullptr;
  std::vector<DWORD> level(size_t(w) * h);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x) level[y * w + x] = p->argb[size_t(y * p->height / h) * p->width + x * p->width / w];
  for (DWORD l = 0; l < texture->GetLevelCount(); ++l) {
    D3DLOCKED_RECT r{};
    texture->LockRect(l, &r, nullptr, 0);
    for (UINT y = 0; y < h; ++y) std::memcpy(static_cast<BYTE*>(r.pBits) + y * r.Pitch, &level[y * w], w * 4);
    texture->UnlockRect(l);
    if (w == 1 && h == 1) break;
    const UINT nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    std::vector<DWORD> next(size_t(nw) * nh);
    for (UINT y = 0; y < nh; ++y)
      for (UINT x = 0; x < nw; ++x) {
        DWORD sum[4] = {};
        for (UINT k = 0; k < 4; ++k) {
          const DWORD px = level[std::min(h - 1, 2 * y + k / 2) * w + std::min(w - 1, 2 * x + k % 2)];
          for (int c = 0; c < 4; ++c) sum[c] += (px >> (8 * c)) & 0xFF;
        }
        next[y * nw + x] = (sum[0] / 4) | (sum[1] / 4) << 8 | (sum[2] / 4) << 16 | (sum[3] / 4) << 24;
      }
    level.swap(next);
    w = nw, h = nh;
  }
  return texture;
}

struct Floor {
  IDirect3DDevice8* device = nullptr;
  HWND mirror = nullptr;  // a second band the frame is presented into, or none
  Mesh sphere, ring;
  IDirect3DTexture8* textures[13] = {};
  DWORD start = GetTickCount();

  void Draw(const Mesh& m, const Matrix& world, int texture) {
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTexture(0, textures[texture]);
    device->SetStreamSource(0, m.vertices, 8 * sizeof(float));
    device->SetIndices(m.indices, 0);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, m.vertexCount, 0, m.triangleCount);
  }

  // One frame: what FloorFrame lists, with the states a frame of Tessarin sets for each kind.
  void Frame() {
    const float t = float(GetTickCount() - start) / 1000.0f;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetVertexShader(kFvf);
    for (const FloorDraw& d : FloorFrame(t)) {
      Matrix world = ScaleAt(1, d.x, d.y, d.z);
      world._11 = d.sx, world._22 = d.sy, world._33 = d.sz;
      switch (d.kind) {
        case FloorDraw::Backdrop:  // round the viewpoint, unlit, seen from inside, behind everything
          device->SetRenderState(D3DRS_LIGHTING, FALSE);
          device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
          device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
          world = ScaleAt(1, 0, 0, -120);
          Draw(sphere, world, d.texture);
          device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
          device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
          break;
        case FloorDraw::Sun: Draw(sphere, world, d.texture); break;
        case FloorDraw::Planet:
        case FloorDraw::Moon:
          device->SetRenderState(D3DRS_LIGHTING, TRUE);
          Draw(sphere, world, d.texture);
          break;
        case FloorDraw::Ring:
          device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
          device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
          device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTALPHA);
          Draw(ring, world, d.texture);
          device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
          break;
      }
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    if (mirror) device->Present(nullptr, nullptr, mirror, nullptr);
  }
};

std::vector<Floor*> running;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_TIMER:
    case WM_PAINT:
      for (Floor* f : running) f->Frame();
      if (message == WM_PAINT) ValidateRect(window, nullptr);
      return 0;
    case WM_KEYDOWN: PostQuitMessage(0); return 0;
    case WM_ERASEBKGND: return 1;
  }
  return DefWindowProcW(window, message, w, l);
}

std::string Beside(const char* name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of("\\/") + 1) + name;
}

// Where the second monitor is, when there is one.
BOOL CALLBACK NoteSecondMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM into) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY)) *reinterpret_cast<RECT*>(into) = info.rcMonitor;
  return TRUE;
}

// A device drawing into the area, with the meshes, pictures, view and light of a frame.
bool SetUp(Floor& floor, IDirect3D8* direct3d, HWND area, int width, int height) {
  D3DDISPLAYMODE mode{};
  direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = TRUE;
  p.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
  p.BackBufferFormat = mode.Format;
  p.BackBufferCount = 1;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  if (FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, area, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                    &floor.device)))
    return false;
  IDirect3DDevice8* d = floor.device;
  floor.sphere = LoadMesh(d, Beside("Vantorel1.x"));
  floor.ring = LoadMesh(d, Beside("Vantorel2.x"));
  for (int i = 0; i < 13; ++i) floor.textures[i] = LoadTexture(d, i);
  std::fprintf(stderr, "floor: sphere %u vertices, ring %u, texture 0 %s\n", floor.sphere.vertexCount,
               floor.ring.vertexCount, floor.textures[0] ? "made" : "missing");
  const Matrix view = LookFromBehind(120), projection = Perspective(0.785f, float(width) / float(height), 1, 40000);
  d->SetTransform(D3DTS_VIEW, &view);
  d->SetTransform(D3DTS_PROJECTION, &projection);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 1};
  light.Range = 5000;
  light.Attenuation0 = 1;
  d->SetLight(0, &light);
  d->LightEnable(0, TRUE);
  D3DMATERIAL8 material{};
  material.Diffuse = material.Ambient = {1, 1, 1, 1};
  d->SetMaterial(&material);
  d->SetRenderState(D3DRS_AMBIENT, 0xFF4D4D4D);
  d->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  return true;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  timeBeginPeriod(1);
  const bool mirror = std::strstr(commandLine, "mirror") != nullptr;
  const bool twoDevices = std::strstr(commandLine, "two-devices") != nullptr;
  WNDCLASSW c{};
  c.lpfnWndProc = Procedure;
  c.hInstance = instance;
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  c.lpszClassName = L"Floor";
  RegisterClassW(&c);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  HWND form = CreateWindowExW(WS_EX_TOPMOST, L"Floor", L"Floor", WS_POPUP | WS_VISIBLE, vx, vy,
                              GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr, nullptr,
                              instance, nullptr);
  // The drawing area is a window of its own over the band, owned by the form, as Tessarin's is
  // (Wine draws Direct3D into a child window the slow way, through memory).
  HWND area = CreateWindowExW(WS_EX_TOPMOST, L"Floor", L"", WS_POPUP | WS_VISIBLE, 0, sh / 4, sw, sh / 2, form, nullptr,
                              instance, nullptr);
  using Create = IDirect3D8*(WINAPI*)(UINT);
  HMODULE d3d8 = LoadLibraryW(L"d3d8.dll");
  auto create = d3d8 ? reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(d3d8, "Direct3DCreate8"))) : nullptr;
  IDirect3D8* direct3d = create ? create(D3D_SDK_VERSION) : nullptr;
  if (direct3d == nullptr) return 1;
  Floor first, second;
  if (!SetUp(first, direct3d, area, sw, sh / 2)) return 1;
  running.push_back(&first);
  RECT other{};
  if ((mirror || twoDevices) && EnumDisplayMonitors(nullptr, nullptr, NoteSecondMonitor, reinterpret_cast<LPARAM>(&other)) &&
      other.right > other.left) {
    const int w = other.right - other.left, h = other.bottom - other.top;
    HWND band = CreateWindowExW(WS_EX_TOPMOST, L"Floor", L"", WS_POPUP | WS_VISIBLE, other.left, other.top + h / 4, w, h / 2,
                                form, nullptr, instance, nullptr);
    if (mirror) first.mirror = band;
    if (twoDevices) {
      if (!SetUp(second, direct3d, band, w, h / 2)) return 1;
      running.push_back(&second);
    }
  } else if (mirror || twoDevices) {
    std::fprintf(stderr, "floor: one monitor only; one band drawn\n");
  }
  SetTimer(form, 1, 10, nullptr);
  SetTimer(form, 2, 600000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
