// Draws every picture the program carries, from procedures and one public coastline
// data set (the Earth's land mask, made by generate.sh with GMT's grdlandmask).
// Usage: make_pictures <land mask .xyz> <output folder>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>
#include <array>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
  double x, y, z;
};

// Smooth 3D value noise: sampling it on the unit sphere makes maps that wrap in
// longitude without a seam and stay sensible at the poles.
class Noise {
 public:
  // Shuffles 0..255 into a permutation and fills 256 lattice values uniform in −1..1, both from a
  // generator seeded with the given number, so a picture comes out the same on every run with the
  // same standard library.
  explicit Noise(uint32_t seed) {
    std::mt19937 g(seed);
    for (int i = 0; i < 256; ++i) perm_[i] = i;
    std::shuffle(perm_, perm_ + 256, g);
    for (int i = 0; i < 256; ++i) perm_[256 + i] = perm_[i];
    std::uniform_real_distribution<double> d(-1, 1);
    for (double& v : values_) v = d(g);
  }
  // Trilinear interpolation of the lattice values at the eight integer corners around the point,
  // weighted by smoothstep t²(3 − 2t) so the slope is zero at each corner; fx = 0.25 gives an x
  // weight of 0.15625. The result stays within −1..1.
  double At(double x, double y, double z) const {
    int xi = int(std::floor(x)), yi = int(std::floor(y)), zi = int(std::floor(z));
    double fx = x - xi, fy = y - yi, fz = z - zi;
    auto s = [](double t) { return t * t * (3 - 2 * t); };
    double u = s(fx), v = s(fy), w = s(fz);
    // A corner's value comes from three chained permutation lookups, each masked to 0..255, so the
    // lattice repeats every 256 units along each axis.
    auto h = [&](int a, int b, int c) { return values_[perm_[(perm_[(perm_[a & 255] + b) & 255] + c) & 255]]; };
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    return lerp(lerp(lerp(h(xi, yi, zi), h(xi + 1, yi, zi), u), lerp(h(xi, yi + 1, zi), h(xi + 1, yi + 1, zi), u), v),
                lerp(lerp(h(xi, yi, zi + 1), h(xi + 1, yi, zi + 1), u),
                     lerp(h(xi, yi + 1, zi + 1), h(xi + 1, yi + 1, zi + 1), u), v),
                w);
  }
  // Fractal sum, about -1..1.
  double Fbm(Vec3 p, double frequency, int octaves, double gain = 0.5) const {
    // Each octave doubles the frequency and multiplies the amplitude by gain, and a per-octave
    // offset keeps octaves off each other's lattice corners; dividing by the summed amplitudes
    // (1.75 for three octaves at gain 0.5) keeps the result within −1..1.
    double sum = 0, amplitude = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
      sum += amplitude * At(p.x * frequency + 17.1 * o, p.y * frequency - 3.7 * o, p.z * frequency + 9.3 * o);
      norm += amplitude;
      amplitude *= gain;
      frequency *= 2;
    }
    return sum / norm;
  }

 private:
  int perm_[512];
  double values_[256];
};

double Clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}
// Smoothstep of t between edges a and b: 0 before a, 1 beyond b; with a > b it falls instead, so
// Smooth(15, 0, 0) = 1. Smooth(0.2, 0.6, 0.4) gives 0.5.
double Smooth(double a, double b, double t) {
  t = Clamp01((t - a) / (b - a));
  return t * t * (3 - 2 * t);
}
// Per-channel linear blend from a at t = 0 to b at t = 1; the result is opaque.
QColor Mix(QColor a, QColor b, double t) {
  t = Clamp01(t);
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}
QColor Scale(QColor c, double f) {
  return QColor::fromRgbF(Clamp01(c.redF() * f), Clamp01(c.greenF() * f), Clamp01(c.blueF() * f));
}

// A point of the unit sphere from map coordinates: longitude runs with x, latitude
// from +90 at the top row to -90 at the bottom row (the sphere mesh's texture layout).
struct MapPoint {
  Vec3 p;
  double lat, lon;  // degrees
};
// Samples pixel centres: with w = 252, x = 0 gives longitude −179.29. phi is lon + 180 degrees and
// the axes match the sphere mesh, where u = phi / 2π, so a map drawn here lines up with the mesh's
// texture wrap.
MapPoint AtPixel(int x, int y, int w, int h) {
  double lon = (x + 0.5) / w * 360.0 - 180.0;
  double lat = 90.0 - (y + 0.5) / h * 180.0;
  double phi = (lon + 180.0) * kPi / 180.0, theta = (90.0 - lat) * kPi / 180.0;
  return {{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)}, lat, lon};
}

// Calls colour once per pixel, row by row.
QImage Map(int w, int h, const std::function<QColor(const MapPoint&)>& colour) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixelColor(x, y, colour(AtPixel(x, y, w, h)));
  return img;
}

// Craters scattered over the sphere: darker floors, bright rims.
struct Crater {
  Vec3 centre;
  double radius;  // radians
};
std::vector<Crater> Craters(uint32_t seed, int count, double minRadius, double maxRadius) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Crater> out;
  for (int i = 0; i < count; ++i) {
    double z = 2 * u(g) - 1, a = 2 * kPi * u(g), r = std::sqrt(1 - z * z);
    double size = minRadius * std::pow(maxRadius / minRadius, std::pow(u(g), 2.5));
    out.push_back({{r * std::cos(a), z, r * std::sin(a)}, size});
  }
  return out;
}
double CraterShade(const std::vector<Crater>& craters, Vec3 p) {
  double shade = 0;
  for (const Crater& c : craters) {
    // d is the angular distance to the centre in crater radii: floors (d < 0.85) darken by 0.22 at
    // the centre easing to about 0.13, rims (0.85..1.15) brighten by up to 0.25 at d = 1;
    // overlapping craters add up.
    double d = std::acos(std::clamp(p.x * c.centre.x + p.y * c.centre.y + p.z * c.centre.z, -1.0, 1.0)) / c.radius;
    if (d < 0.85) shade -= 0.22 * (1 - d * 0.5);
    else if (d < 1.15) shade += 0.25 * (1 - std::fabs(d - 1.0) / 0.15);
  }
  return shade;
}

QImage Sun() {
  Noise n(11);
  return Map(252, 124, [&](const MapPoint& m) {
    // Coarse turbulence mixed with finer cells, then two ramps: deep red to orange up to 0.6,
    // orange to yellow from 0.6 to 0.95.
    double v = 0.5 + 0.5 * n.Fbm(m.p, 4, 5);
    double cells = 0.5 + 0.5 * n.Fbm(m.p, 18, 2);
    double t = Clamp01(0.65 * v + 0.35 * cells);
    QColor c = Mix(QColor(170, 30, 5), QColor(250, 120, 20), Smooth(0.2, 0.6, t));
    return Mix(c, QColor(255, 215, 90), Smooth(0.6, 0.95, t));
  });
}

QImage Mercury() {
  Noise n(21);
  auto craters = Craters(22, 260, 0.02, 0.25);
  return Map(252, 124, [&](const MapPoint& m) {
    // Broad noise plus a grain at 60 times the frequency, then the crater shading; the brightness
    // factor ends in 0.6..1.3.
    double v = 0.55 + 0.25 * n.Fbm(m.p, 3, 5) + 0.12 * n.At(m.p.x * 60, m.p.y * 60, m.p.z * 60);
    v += CraterShade(craters, m.p);
    return Scale(QColor(150, 120, 95), 0.6 + 0.7 * Clamp01(v));
  });
}

QImage Venus() {
  Noise n(31);
  return Map(252, 124, [&](const MapPoint& m) {
    // 1 − |fbm| peaks where the noise crosses zero, giving thin bright ridges.
    double ridges = 1 - std::fabs(n.Fbm(m.p, 3, 6));
    double v = 0.5 * ridges + 0.5 * (0.5 + 0.5 * n.Fbm(m.p, 1.5, 4));
    return Mix(QColor(150, 100, 40), QColor(235, 190, 110), v);
  });
}

// The land mask: value 1 on land, 0 on water, by whole-degree cells from the .xyz file.
class LandMask {
 public:
  // Reads lines of longitude, latitude and value split on spaces, tabs or commas, skipping any
  // with fewer than three fields; false if the file cannot be opened or gives no point.
  bool Load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QTextStream in(&f);
    while (!in.atEnd()) {
      QStringList parts = in.readLine().split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts);
      if (parts.size() < 3) continue;
      points_.push_back({parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble()});
    }
    if (points_.empty()) return false;
    // Grid spacing from the data itself.
    double minLon = 1e9, maxLon = -1e9, minLat = 1e9, maxLat = -1e9;
    for (auto& p : points_) {
      minLon = std::min(minLon, p[0]), maxLon = std::max(maxLon, p[0]);
      minLat = std::min(minLat, p[1]), maxLat = std::max(maxLat, p[1]);
    }
    int cols = 0;
    // The points sharing the first point's latitude make one row, so their count is the column
    // count: 360 of them among 64,800 points would give 180 rows.
    for (auto& p : points_) cols += p[1] == points_[0][1];
    cols_ = cols;
    rows_ = int(points_.size()) / cols_;
    minLon_ = minLon, maxLon_ = maxLon, minLat_ = minLat, maxLat_ = maxLat;
    grid_.assign(size_t(cols_) * rows_, 0);
    for (auto& p : points_) {
      // Each point goes to the cell nearest its place in the data's range, row 0 at the
      // northernmost latitude.
      int c = int(std::lround((p[0] - minLon_) / (maxLon_ - minLon_) * (cols_ - 1)));
      int r = int(std::lround((maxLat_ - p[1]) / (maxLat_ - minLat_) * (rows_ - 1)));
      grid_[size_t(r) * cols_ + c] = p[2];
    }
    return true;
  }
  double At(double lon, double lat) const {
    double c = (lon - minLon_) / (maxLon_ - minLon_) * (cols_ - 1);
    double r = (maxLat_ - lat) / (maxLat_ - minLat_) * (rows_ - 1);
    // Rounds to the nearest cell and clamps, so a position outside the data's range reads an edge
    // cell.
    int ci = std::clamp(int(std::lround(c)), 0, cols_ - 1), ri = std::clamp(int(std::lround(r)), 0, rows_ - 1);
    return grid_[size_t(ri) * cols_ + ci];
  }

 private:
  std::vector<std::array<double, 3>> points_;
  std::vector<double> grid_;
  int cols_ = 0, rows_ = 0;
  double minLon_ = 0, maxLon_ = 0, minLat_ = 0, maxLat_ = 0;
};

QImage Earth(const LandMask& land) {
  Noise n(41), clouds(42);
  // 256 × 256, unlike the other 252 × 124 maps.
  return Map(256, 256, [&](const MapPoint& m) {
    double absLat = std::fabs(m.lat);
    bool isLand = land.At(m.lon, m.lat) > 0.5;
    double v = n.Fbm(m.p, 6, 5);
    QColor c;
    if (isLand) {
      // Dryness is 1 within 6 degrees of latitude 24 and falls to 0 by 16.5 degrees away, shifted
      // by noise; land then browns from 45 to 70 degrees.
      double dry = Smooth(0.55, 0.2, std::fabs(absLat - 24) / 30) + 0.3 * v;  // deserts near 24 degrees
      c = Mix(QColor(40, 105, 35), QColor(185, 160, 100), Clamp01(dry));
      c = Mix(c, QColor(95, 85, 60), Smooth(45, 70, absLat));
      // Ice above 64 degrees, and in a box north of 58 degrees between longitudes −75 and −12.
      if (absLat > 64 || (m.lat > 58 && m.lon > -75 && m.lon < -12)) c = QColor(235, 240, 245);  // ice
    } else {
      c = Mix(QColor(10, 35, 110), QColor(25, 70, 150), 0.5 + 0.4 * v);
      if (absLat > 72) c = Mix(c, QColor(220, 230, 240), Smooth(72, 80, absLat));
    }
    // Swirled cloud bands, heavier at mid-latitudes.
    Vec3 q{m.p.x + 0.3 * clouds.Fbm(m.p, 2, 3), m.p.y * 1.8, m.p.z + 0.3 * clouds.Fbm({m.p.z, m.p.x, m.p.y}, 2, 3)};
    // Cover gains up to 0.12 between 30 and 55 degrees and loses up to 0.08 towards the equator;
    // clouds show from 0.52 and reach 90% opacity at 0.72.
    double cover = 0.5 + 0.5 * clouds.Fbm(q, 4, 6) + 0.12 * Smooth(30, 55, absLat) - 0.08 * Smooth(15, 0, absLat);
    return Mix(c, QColor(250, 250, 252), Smooth(0.52, 0.72, cover) * 0.9);
  });
}

QImage Mars() {
  Noise n(51);
  return Map(252, 124, [&](const MapPoint& m) {
    double v = 0.5 + 0.5 * n.Fbm(m.p, 3, 6);
    QColor c = Mix(QColor(150, 60, 30), QColor(215, 110, 60), v);
    // Dark regions come from a second, stretched noise field passing 0.05..0.25, darkening by at
    // most 80%; polar caps run from about 70 to 78 degrees, their edge moved up to 4 degrees by
    // noise.
    double dark = Smooth(0.05, 0.25, n.Fbm({m.p.x * 1.3, m.p.y * 2.2, m.p.z * 1.3}, 2, 4));
    c = Mix(c, QColor(80, 40, 30), dark * 0.8);
    double cap = Smooth(70, 78, std::fabs(m.lat) + 4 * n.Fbm(m.p, 8, 2));
    return Mix(c, QColor(245, 240, 235), cap);
  });
}

// Banded gas giants: colour from latitude, the bands bent by turbulence.
QImage Bands(uint32_t seed, const std::vector<QColor>& palette, double bands, double turbulence, double contrast,
             int w = 252, int h = 124) {
  Noise n(seed);
  return Map(w, h, [&](const MapPoint& m) {
    // Latitude scaled to −1..1 and pushed by turbulence; the sine makes bands light-dark cycles
    // from pole to pole, so 7.5 gives seven and a half, with a wobble that depends only on
    // latitude.
    double lat = m.lat / 90.0 + turbulence * n.Fbm(m.p, 5, 4);
    double t = 0.5 + 0.5 * std::sin(lat * bands * kPi + 0.7 * n.At(0, lat * 9, 0));
    // Contrast stretches t about 0.5 before clamping, and idx picks neighbouring palette colours:
    // with four colours, t = 1 and contrast 1.3, idx = 3, i is held at 2 and the blend ends
    // exactly on the last colour.
    double idx = Clamp01(0.5 + (t - 0.5) * contrast) * (palette.size() - 1);
    int i = std::min(int(idx), int(palette.size()) - 2);
    return Mix(palette[i], palette[i + 1], idx - i);
  });
}

QImage Jupiter() {
  QImage img = Bands(61, {QColor(140, 95, 70), QColor(200, 160, 120), QColor(235, 220, 195), QColor(245, 235, 215)},
                     7.5, 0.05, 1.3);
  // The great red spot: an oval at 22 degrees south.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      MapPoint m = AtPixel(x, y, img.width(), img.height());
      // An ellipse centred at longitude 40, latitude −22, with half-axes 13 and 6.5 degrees; solid
      // inside d = 0.8, faded into the bands by d = 1.3.
      double dx = (m.lon - 40) / 13.0, dy = (m.lat + 22) / 6.5;
      double d = dx * dx + dy * dy;
      if (d < 1.3) {
        QColor c = img.pixelColor(x, y);
        QColor spot = Mix(QColor(175, 70, 45), QColor(205, 110, 80), d);
        img.setPixelColor(x, y, Mix(spot, c, Smooth(0.8, 1.3, d)));
      }
    }
  return img;
}

QImage Rings() {
  Noise n(71);
  std::mt19937 g(72);
  std::uniform_real_distribution<double> u(0, 1);
  QImage img(252, 124, QImage::Format_RGB32);
  for (int y = 0; y < 124; ++y)
    for (int x = 0; x < 252; ++x) {
      // Across the ring (x) fine bands; along it (y) only grain.
      double band = 0.6 + 0.25 * n.At(x * 0.35, 0, 0) + 0.15 * n.At(x * 1.3, 5, 0);
      double grain = 0.85 + 0.3 * u(g);
      int v = int(std::clamp(band * grain * 175.0, 0.0, 255.0));
      img.setPixelColor(x, y, QColor(v, v, v));
    }
  return img;
}

QImage Saturn() {
  return Bands(81, {QColor(180, 145, 95), QColor(215, 185, 130), QColor(235, 215, 165), QColor(240, 225, 185)}, 6,
               0.02, 0.8);
}

QImage Uranus() {
  return Bands(91, {QColor(150, 205, 205), QColor(165, 220, 220), QColor(175, 228, 226)}, 5, 0.01, 0.6);
}

QImage Neptune() {
  Noise n(101);
  QImage img = Bands(102, {QColor(25, 50, 150), QColor(40, 75, 185), QColor(55, 95, 200)}, 4, 0.04, 0.7);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      MapPoint m = AtPixel(x, y, img.width(), img.height());
      QColor c = img.pixelColor(x, y);
      // Streaks use noise six times finer along y, lightening by up to 60%; then a dark oval at
      // longitude −60, latitude −20 covers fully inside d = 0.6 and is gone by 1.2.
      double streak = Smooth(0.55, 0.75, 0.5 + 0.5 * n.Fbm({m.p.x * 0.5, m.p.y * 6, m.p.z * 0.5}, 3, 3));
      c = Mix(c, QColor(170, 195, 235), streak * 0.6);
      double dx = (m.lon + 60) / 12.0, dy = (m.lat + 20) / 7.0, d = dx * dx + dy * dy;
      img.setPixelColor(x, y, Mix(QColor(12, 22, 80), c, Smooth(0.6, 1.2, d)));
    }
  return img;
}

QImage Pluto() {
  Noise n(111);
  return Map(252, 124, [&](const MapPoint& m) {
    double v = 0.5 + 0.5 * n.Fbm(m.p, 1.6, 3, 0.45);
    return Mix(QColor(85, 80, 78), QColor(215, 205, 195), Smooth(0.3, 0.7, v));
  });
}

QImage Stars() {
  QImage img(1020, 1020, QImage::Format_RGB32);
  img.fill(Qt::black);
  std::mt19937 g(121);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 9000; ++i) {
    int x = int(u(g) * 1020), y = int(u(g) * 1020);
    // With b = u³, b exceeds 0.6 only when u exceeds about 0.84, so roughly one star in six gets a
    // halo; brightness runs from 70 to 255.
    double b = std::pow(u(g), 3.0);  // most stars faint, a few bright
    int v = int(70 + 185 * b);
    double tint = u(g);
    QColor c(std::min(255, v + int(tint < 0.15 ? 0 : 0)), v, std::min(255, v + int(tint > 0.85 ? 20 : 0)));
    img.setPixelColor(x, y, c);
    if (b > 0.6) {  // the brightest spill into their neighbours
      QColor halo = Scale(c, 0.45);
      // Neighbours wrap round the edges modulo 1020, so the field tiles without a seam.
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        img.setPixelColor((x + dx + 1020) % 1020, (y + dy + 1020) % 1020, halo);
    }
  }
  return img;
}

QImage MoonSurface() {
  Noise n(131);
  auto craters = Craters(132, 320, 0.015, 0.3);
  return Map(252, 124, [&](const MapPoint& m) {
    double v = 0.55 + 0.2 * n.Fbm(m.p, 2.5, 5) + 0.08 * n.At(m.p.x * 70, m.p.y * 70, m.p.z * 70);
    // Maria darken by up to 0.18 where broad noise passes 0.1..0.3; the final grey runs from 30 to
    // 230.
    double maria = Smooth(0.1, 0.3, n.Fbm(m.p, 1.2, 3));
    v += CraterShade(craters, m.p) - 0.18 * maria;
    int g = int(Clamp01(v) * 200 + 30);
    return QColor(g, g, g);
  });
}

// A lit sphere with a map wrapped on it, for the banner, the preview and the icon.
void DrawGlobe(QImage& canvas, double cx, double cy, double r, const QImage& map, double tilt = 0) {
  Vec3 light{-0.8, 0.35, 0.5};
  double ll = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
  for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
    for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
      if (x < 0 || y < 0 || x >= canvas.width() || y >= canvas.height()) continue;
      // Pixel centre in unit-disc coordinates with y up; pixels outside the disc or the canvas are
      // left as they are.
      double dx = (x + 0.5 - cx) / r, dy = (cy - y - 0.5) / r, d2 = dx * dx + dy * dy;
      if (d2 > 1) continue;
      double dz = std::sqrt(1 - d2);
      double lat = std::asin(dy * std::cos(tilt) + dz * std::sin(tilt) * 0) * 180 / kPi;
      // The disc's centre shows longitude 0, the map's middle column; left of centre shows western
      // longitudes.
      double lon = std::atan2(dx, dz) * 180 / kPi;
      int mx = std::clamp(int((lon + 180) / 360 * map.width()), 0, map.width() - 1);
      int my = std::clamp(int((90 - lat) / 180 * map.height()), 0, map.height() - 1);
      // Shading is 0.25 ambient plus 0.85 × Lambert, clamped per channel by Scale, and edge fades
      // the outer 4% of the radius into the canvas for a soft rim.
      double lambert = std::max(0.0, (dx * light.x + dy * light.y + dz * light.z) / ll);
      double edge = Smooth(1.0, 0.96, std::sqrt(d2));
      QColor c = Scale(map.pixelColor(mx, my), 0.25 + 0.85 * lambert);
      canvas.setPixelColor(x, y, Mix(canvas.pixelColor(x, y), c, edge));
    }
}

void DrawRingAround(QImage& canvas, double cx, double cy, double inner, double outer, bool front) {
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath ring;
  // Two concentric ellipses flattened to 0.3 of their width; the path's default odd-even fill
  // makes the inner one a hole.
  ring.addEllipse(QPointF(cx, cy), outer, outer * 0.3);
  ring.addEllipse(QPointF(cx, cy), inner, inner * 0.3);
  QPainterPath half;
  // front keeps the half below the centre line, otherwise the half above; the back half is drawn
  // before the globe and the front half after, so the globe hides the far side.
  half.addRect(cx - outer - 1, front ? cy : cy - outer, 2 * outer + 2, outer);
  p.fillPath(ring.intersected(half), QColor(200, 185, 150, 200));
}

struct Scene {
  QImage sun, mercury, venus, earth, mars, jupiter, saturn, uranus, neptune, pluto, rings, moon;
};

// The planets in a row on black with the edge of the Sun at the left.
QImage PlanetRow(const Scene& s, int w, int h, double scale) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::black);
  QImage starfield = s.rings;  // unused texture slot: a few stars instead
  std::mt19937 g(7);
  std::uniform_real_distribution<double> u(0, 1);
  // About one background star per 90 pixels.
  for (int i = 0; i < w * h / 90; ++i) {
    int v = int(60 + 150 * std::pow(u(g), 3));
    img.setPixelColor(int(u(g) * w), int(u(g) * h), QColor(v, v, v));
  }
  double cy = h / 2.0;
  // The Sun's limb, glowing.
  double sunR = h * 1.6;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The Sun's centre lies 0.78 radii left of the image, radius 1.6 h: for h = 112 the disc
      // reaches x ≈ 39 and its orange glow, fading out to 1.08 radii, x ≈ 54.
      double d = std::hypot(x + sunR * 0.78, y - cy);
      // The Sun's map is sampled with its axes swapped and stretched, wrapped modulo its 252 × 124
      // size, and brightened by 15%.
      if (d < sunR) img.setPixelColor(x, y, Scale(s.sun.pixelColor(int(y * 1.7) % 252, (x * 3) % 124), 1.15));
      else if (d < sunR * 1.08) img.setPixelColor(x, y, Mix(QColor(250, 150, 40), img.pixelColor(x, y), (d - sunR) / (sunR * 0.08)));
    }
  struct P {
    const QImage* map;
    double r;
    bool ring;
  } planets[] = {{&s.mercury, 2.2, false}, {&s.venus, 3.4, false}, {&s.earth, 3.6, false}, {&s.mars, 2.8, false},
                 {&s.jupiter, 9.5, false},  {&s.saturn, 8, true},   {&s.uranus, 5.2, false}, {&s.neptune, 5, false},
                 {&s.pluto, 1.8, false}};
  // x moves by each radius plus a gap of 3 × scale before drawing and again after, with 0.9 radius
  // more after a ringed planet.
  double x = sunR * 0.22 + 8 * scale;
  for (const P& p : planets) {
    double r = p.r * scale;
    x += r + 3 * scale;
    if (p.ring) DrawRingAround(img, x, cy, r * 1.35, r * 2.1, false);
    DrawGlobe(img, x, cy, r, *p.map);
    if (p.ring) DrawRingAround(img, x, cy, r * 1.35, r * 2.1, true);
    x += r + (p.ring ? r * 0.9 : 0) + 3 * scale;
  }
  return img;
}


// A 12 × 12 box: dark border and light face, with a blue square inside when selected.
QImage Mark(bool selected) {
  QImage img(12, 12, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  if (selected) {
    p.fillRect(0, 0, 12, 12, QColor(20, 30, 90));
    p.fillRect(1, 1, 10, 10, QColor(235, 235, 245));
    p.fillRect(3, 3, 6, 6, QColor(30, 80, 220));
  } else {
    p.fillRect(0, 0, 12, 12, QColor(110, 110, 120));
    p.fillRect(1, 1, 10, 10, QColor(225, 225, 230));
  }
  return img;
}

// A monochrome pointing hand, 32 x 32, the fingertip at (12, 10).
QImage Hand() {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  QPainterPath hand;
  hand.moveTo(10, 11);
  hand.lineTo(10, 23);  // index finger, its tip at (12, 10)
  hand.lineTo(8, 21);
  hand.lineTo(6, 22);
  hand.lineTo(9, 27);
  hand.lineTo(12, 30);
  hand.lineTo(22, 30);
  hand.lineTo(24, 26);
  hand.lineTo(24, 19);
  hand.lineTo(22, 18);
  hand.lineTo(20, 18);
  hand.lineTo(18, 17);
  hand.lineTo(16, 17);
  hand.lineTo(14, 17);
  hand.lineTo(14, 11);
  hand.cubicTo(14, 9, 10, 9, 10, 11);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPath(hand);
  p.drawLine(QPointF(14, 17), QPointF(14, 23));
  p.drawLine(QPointF(18, 17), QPointF(18, 23));
  p.drawLine(QPointF(21, 18), QPointF(21, 23));
  p.end();
  // Monochrome: every pixel black, white or transparent.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Alpha under 128 becomes transparent, otherwise lightness picks white or black, so no
      // blended edge pixel remains.
      QColor c = img.pixelColor(x, y);
      if (c.alpha() < 128) img.setPixelColor(x, y, Qt::transparent);
      else img.setPixelColor(x, y, c.lightness() > 127 ? Qt::white : Qt::black);
    }
  return img;
}

// Converting to RGB888 drops any alpha before saving at quality 92.
bool SaveJpeg(const QImage& image, const QString& path) {
  // Baseline, three colour components.
  return image.convertToFormat(QImage::Format_RGB888).save(path, "JPG", 92);
}
}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Status 2 for wrong usage, 1 for an unreadable land mask or any failed save; the remaining
  // files are still written after a failed save.
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <land mask .xyz> <output folder>\n", argv[0]);
    return 2;
  }
  LandMask land;
  if (!land.Load(argv[1])) {
    std::fprintf(stderr, "cannot read the land mask %s\n", argv[1]);
    return 1;
  }
  const QString out = QString::fromLocal8Bit(argv[2]) + "/";
  Scene s{Sun(), Mercury(), Venus(), Earth(land), Mars(), Jupiter(), Saturn(), Uranus(), Neptune(), Pluto(),
          Rings(), MoonSurface()};
  // Slot 6 is the ring texture, 11 the star field and 12 the Moon; they save as texture00.jpg to
  // texture12.jpg, two digits zero-padded.
  const QImage textures[13] = {s.sun, s.mercury, s.venus, s.earth, s.mars, s.jupiter, s.rings,
                               s.saturn, s.uranus, s.neptune, s.pluto, Stars(), s.moon};
  bool ok = true;
  for (int i = 0; i < 13; ++i) ok &= SaveJpeg(textures[i], out + QString("texture%1.jpg").arg(i, 2, 10, QChar('0')));
  // The preview is a 152 × 112 JPEG, the banner a 400 × 75 PNG.
  ok &= SaveJpeg(PlanetRow(s, 152, 112, 1.05), out + "preview.jpg");
  ok &= PlanetRow(s, 400, 75, 0.95).save(out + "banner.png");
  ok &= Mark(true).save(out + "mark_on.png");
  ok &= Mark(false).save(out + "mark_off.png");
  ok &= Hand().save(out + "hand.png");
  return ok ? 0 : 1;
}
