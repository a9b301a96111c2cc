// Bands on one monitor or several, without a display.
#include <gtest/gtest.h>

#include "display/band_layout.h"

using namespace display;

TEST(BandLayout, OneBandPerMonitorTheSceneDrawnInThePrimary) {
  // One monitor: the rule of the band, as on any screen.
  BandLayout one = LayOutBands({0, 0, 1024, 768}, {{0, 0, 1024, 768}}, 0);
  EXPECT_EQ(one.drawing, (Area{0, 192, 1024, 384}));
  EXPECT_TRUE(one.mirrors.empty());
  EXPECT_EQ(BandOf({0, 0, 1920, 1081}), (Area{0, 270, 1920, 540}));  // half rounded down, centred
  // Two monitors side by side, the primary on the right.
  BandLayout two = LayOutBands({0, 0, 3840, 1080}, {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, 1);
  EXPECT_EQ(two.drawing, (Area{1920, 270, 1920, 540}));
  ASSERT_EQ(two.mirrors.size(), 1u);
  EXPECT_EQ(two.mirrors[0], (Area{0, 270, 1920, 540}));
  // A smaller, turned monitor shows the picture scaled to fit its band, its shape kept.
  BandLayout mixed = LayOutBands({0, 0, 3000, 1920}, {{0, 0, 1920, 1080}, {1920, 0, 1080, 1920}}, 0);
  ASSERT_EQ(mixed.mirrors.size(), 1u);
  EXPECT_EQ(mixed.mirrors[0], (Area{1920, 480 + (960 - 303) / 2, 1080, 303}));
  // A host's window inside one monitor is that monitor's only band; one over none is its own.
  EXPECT_EQ(LayOutBands({100, 100, 400, 300}, {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, 1).drawing,
            (Area{0, 75, 400, 150}));
  EXPECT_EQ(LayOutBands({5000, 0, 400, 300}, {{0, 0, 1920, 1080}}, 0).drawing, (Area{0, 75, 400, 150}));
}
