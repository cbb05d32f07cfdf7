// The scaling arithmetic of the windows by the user's percentage.

#include <gtest/gtest.h>

#include "gui/WindowScaling.h"

namespace wevo {
namespace {

TEST(Scaling, PercentFactorAndRounding) {
    WindowScaling s;
    EXPECT_FALSE(s.ScalingWanted());
    EXPECT_EQ(s.SetScalePercent(30), 1000);
    EXPECT_FALSE(s.ScalingWanted());
    EXPECT_EQ(s.SetScalePercent(125), 1250);
    EXPECT_TRUE(s.ScalingWanted());
    EXPECT_EQ(s.ScalePercent(), 125);
    s.SetScalePercent(150);
    EXPECT_EQ(s.Nearest(5), 8);  // 7.5 → 8
    EXPECT_EQ(s.Nearest(3), 4);  // 4.5 → 4, halves go to the even neighbour
    EXPECT_EQ(s.Truncated(5), 7);

    using Step = WindowScaling::Step;
    EXPECT_EQ(s.OnWindowCreated(true, 1920), Step::Nothing);
    EXPECT_EQ(s.OnWindowCreated(false, 1920), Step::ScaleWindow);
    EXPECT_EQ(s.OnWindowCreated(false, 799), Step::Nothing);
    s.SetScalePercent(100);
    EXPECT_EQ(s.OnWindowCreated(false, 1920), Step::UseOwnScaling);
}

}  // namespace
}  // namespace wevo
