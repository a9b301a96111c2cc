// The pictures and meshes the program carries.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cmath>

#include "assets/embedded_pictures.h"
#include "platform/desktop/picture_storage.h"
#include "platform/render/x_mesh_file.h"
#include "scene/texture_files.h"
#include "tests/support/temp_dir.h"

namespace {
// A texture's index in the store and its expected size in pixels.
struct Expected {
  int index, width, height;
};

// Decodes with Qt; the QImage is null when the bytes are empty or are not a picture.
QImage Stored(std::string_view name) {
  const assets::StoredBytes bytes = assets::Picture(name);
  return QImage::fromData(bytes.data(), int(bytes.size()));
}
QImage Texture(int index) {
  const assets::StoredBytes bytes = assets::TexturePicture(index);
  return QImage::fromData(bytes.data(), int(bytes.size()));
}
// Copies the picture into ARGB32 values, row by row from the top and left to right, keeping its
// density; a null picture gives empty Pixels.
platform::Pixels PixelsOf(const QImage& picture) {
  if (picture.isNull()) return {};
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  platform::Pixels p{argb.width(), argb.height(), argb.dotsPerMeterX(), argb.dotsPerMeterY(), {}};
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) p.argb.push_back(argb.pixel(x, y));
  return p;
}
// Thirteen textures, indices 0 to 12: all 252 x 124 except 3, at 256 square, and 11, at 1020
// square.
const Expected kTextures[] = {{0, 252, 124}, {1, 252, 124}, {2, 252, 124}, {3, 256, 256}, {4, 252, 124},
                              {5, 252, 124}, {6, 252, 124}, {7, 252, 124}, {8, 252, 124}, {9, 252, 124},
                              {10, 252, 124}, {11, 1020, 1020}, {12, 252, 124}};

// Start-of-frame marker of a JPEG: (baseline, component count), or (false, 0) when none.
std::pair<bool, int> JpegFrame(const QByteArray& b) {
  // Starts past the two-byte start-of-image marker and looks for 0xFF followed by a byte from C0
  // to CF, skipping C4, C8 and CC, which share that range but are not frame headers. The count
  // lies 9 bytes on (marker 2, length 2, precision 1, height 2, width 2), and the i + 9 bound
  // keeps that read inside the data.
  for (int i = 2; i + 9 < b.size(); ++i)
    if (uint8_t(b[i]) == 0xFF && (uint8_t(b[i + 1]) & 0xF0) == 0xC0 && uint8_t(b[i + 1]) != 0xC4 &&
        uint8_t(b[i + 1]) != 0xC8 && uint8_t(b[i + 1]) != 0xCC)
      return {uint8_t(b[i + 1]) == 0xC0, uint8_t(b[i + 9])};
  return {false, 0};
}

// Mean over rows of the summed absolute red, green and blue differences between columns a and b,
// from 0 to 765.
double ColumnDifference(const QImage& img, int a, int b) {
  double sum = 0;
  for (int y = 0; y < img.height(); ++y) {
    QRgb p = img.pixel(a, y), q = img.pixel(b, y);
    sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
  }
  return sum / img.height();
}
}  // namespace

TEST(Pictures, TexturesAreBaselineJpegsOfTheirSizes) {
  for (const Expected& e : kTextures) {
    const assets::StoredBytes stored = assets::TexturePicture(e.index);
    ASSERT_FALSE(stored.empty()) << e.index;
    auto [baseline, components] = JpegFrame(QByteArray(reinterpret_cast<const char*>(stored.data()), qsizetype(stored.size())));
    EXPECT_TRUE(baseline) << e.index;
    EXPECT_EQ(components, 3) << e.index;
    QImage img = Texture(e.index);
    EXPECT_EQ(img.size(), QSize(e.width, e.height)) << e.index;
    // The same through the program's own decoding.
    std::optional<platform::Pixels> decoded = platform::DecodePicture(stored);
    ASSERT_TRUE(decoded) << e.index;
    EXPECT_EQ(decoded->width, e.width);
    EXPECT_EQ(decoded->height, e.height);
  }
  // A name that is not stored decodes to nothing.
  EXPECT_FALSE(platform::DecodePicture(assets::Picture("no-such.png")));
  QImage preview = Stored("preview.jpg");
  EXPECT_EQ(preview.size(), QSize(152, 112));
  struct Other {
    const char* name;
    QSize size;
  } others[] = {{"banner.png", {400, 75}}, {"mark_on.png", {12, 12}}, {"mark_off.png", {12, 12}},
                {"hand.png", {32, 32}}, {"icon.png", {32, 32}}};
  for (const Other& o : others) EXPECT_EQ(Stored(o.name).size(), o.size) << o.name;
  // The hand is monochrome with its fingertip at the hot spot (12, 10).
  QImage hand = Stored("hand.png");
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      QColor c = hand.pixelColor(x, y);
      if (c.alpha() == 0) continue;
      EXPECT_TRUE(c == Qt::black || c == Qt::white) << x << "," << y;
    }
  EXPECT_NE(hand.pixelColor(12, 10).alpha(), 0);
  EXPECT_EQ(hand.pixelColor(12, 7).alpha(), 0);
}

TEST(Pictures, MapsWrapWithoutASeam) {
  for (const Expected& e : kTextures) {
    if (e.index == 6 || e.index == 11) continue;  // the ring grain and the star field are not maps
    QImage img = Texture(e.index);
    // Wrapping puts the last column beside the first. The seam may be at most 2.5 times the mean
    // difference between neighbouring columns at the two edges, plus 6: with neighbours at 4, the
    // limit is 16.
    double seam = ColumnDifference(img, img.width() - 1, 0);
    double neighbours = (ColumnDifference(img, 0, 1) + ColumnDifference(img, img.width() - 2, img.width() - 1)) / 2;
    EXPECT_LT(seam, neighbours * 2.5 + 6) << "texture " << e.index;
  }
}

TEST(TextureFiles, WrittenAsBitmapsOfTheirSizesAndRemoved) {
  testsupport::TempDir dir;
  // Stale bytes under this name; the folder has to be empty after the delete, so this file must be
  // among those removed.
  testsupport::WriteFile(dir / "Vantorel07.bmp", "stale content");
  scene::WriteTextureFiles(dir.path());
  for (const Expected& e : kTextures) {
    // The name's first character is dropped before it is joined to the folder.
    std::string path = dir / scene::TextureFileName(e.index).substr(1);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    EXPECT_EQ(f.read(2), "BM");
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(e.width, e.height));
  }
  std::filesystem::remove(dir / "Vantorel04.bmp");  // one missing does not stop the rest
  scene::DeleteTextureFiles(dir.path());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TextureFiles, BitmapsAreTheBytesQtsOwnWriterGives) {
  testsupport::TempDir dir;
  std::vector<QImage> pictures;
  // Odd widths need row padding; the textures themselves have none.
  for (QSize size : {QSize(1, 1), QSize(3, 2), QSize(5, 7), QSize(6, 3)}) {
    // At 3 bytes a pixel, widths 1, 3, 5 and 6 make rows of 3, 9, 15 and 18 bytes, padded to 4,
    // 12, 16 and 20; texture widths of 252, 256 and 1020 need no padding.
    QImage p(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) p.setPixel(x, y, qRgb(40 * x + 7, 30 * y + 11, 255 - 9 * (x + y)));
    pictures.push_back(p);
  }
  for (const Expected& e : kTextures) pictures.push_back(Texture(e.index));
  for (size_t i = 0; i < pictures.size(); ++i) {
    std::string ours = dir / "ours.bmp", qts = dir / "qts.bmp";
    ASSERT_TRUE(platform::SavePictureAsBitmap(PixelsOf(pictures[i]), ours)) << i;
    // Qt's BMP written from RGB888 is the reference, and the two files must match byte for byte,
    // header and padding included.
    ASSERT_TRUE(pictures[i].convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(qts), "BMP"));
    QFile a(QString::fromStdString(ours)), b(QString::fromStdString(qts));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll()) << "picture " << i << " of " << pictures[i].width() << " x "
                                            << pictures[i].height();
  }
  // The save must fail for a path that is a folder, for a missing parent folder and for empty
  // pixels.
  EXPECT_FALSE(platform::SavePictureAsBitmap(PixelsOf(pictures[0]), dir.path()));  // a folder of that name
  EXPECT_FALSE(platform::SavePictureAsBitmap(PixelsOf(pictures[0]), dir / "missing/folder.bmp"));
  EXPECT_FALSE(platform::SavePictureAsBitmap(platform::Pixels{}, dir / "none.bmp"));
}

TEST(Meshes, SphereAndRingFitTheCatalogue) {
  platform::mesh::XMeshFile sphere, ring;
  std::string why;
  // TESSARIN_SOURCE_DIR is joined to the path at compile time.
  ASSERT_TRUE(platform::mesh::LoadXMeshFile(TESSARIN_SOURCE_DIR "/assets/meshes/Vantorel1.x", &sphere, &why)) << why;
  ASSERT_TRUE(platform::mesh::LoadXMeshFile(TESSARIN_SOURCE_DIR "/assets/meshes/Vantorel2.x", &ring, &why)) << why;
  EXPECT_EQ(sphere.materials.materials.size(), 1u);
  EXPECT_TRUE(sphere.mesh.hasNormals && sphere.mesh.hasTexCoords);
  float radius = 0;
  for (auto& v : sphere.mesh.vertices)
    radius = std::max(radius, std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                                        v.position[2] * v.position[2]));
  EXPECT_LT(radius * 9, 29);  // Jupiter's innermost moon outside Jupiter
  EXPECT_GT(radius, 1.3f + 0.5f);  // the backdrop beyond the near plane, seen from 0.3 above its centre
  float inner = 1e9f, height = 0;
  for (auto& v : ring.mesh.vertices) {
    // Distance from the vertical axis in the x-z plane.
    inner = std::min(inner, std::hypot(v.position[0], v.position[2]));
    height = std::max(height, std::fabs(v.position[1]));
  }
  // Every ring vertex lies at y = 0.
  EXPECT_EQ(height, 0);
  // At scales 15, 9 and 6, the ring's hole must clear the sphere drawn at 9, 5 and 3 times its
  // radius: with radius 2 and inner 1.3, 15 × 1.3 = 19.5 exceeds 18.
  for (float scale : {15.0f, 9.0f, 6.0f}) EXPECT_GT(inner * scale, radius * (scale == 15 ? 9 : scale == 9 ? 5 : 3));
}
