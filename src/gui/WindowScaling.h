#pragma once
// The arithmetic of scaling the windows by the user's "FormScaleFactor" percentage. The window
// owns one WindowScaling and applies what it decides to its widgets.

#include <cmath>

namespace wevo {

class WindowScaling {
  public:
    static constexpr int Base = 1000;
    static constexpr int MinScreenWidth = 800;

    // A percentage below 50 counts as 100. Returns the factor in thousandths.
    int SetScalePercent(int percent) {
        if (percent < 50) percent = 100;
        factor_ = percent * 10;
        wanted_ = factor_ != Base;
        return factor_;
    }
    int ScalePercent() const { return factor_ / 10; }
    bool ScalingWanted() const { return wanted_; }
    double Ratio() const { return static_cast<double>(factor_) / Base; }

    // Font sizes, column widths and row heights: the nearest whole number, halves to even.
    int Nearest(int size) const { return static_cast<int>(std::nearbyint(size * Ratio())); }
    // Status-bar panel widths: the fraction cut off.
    int Truncated(int width) const { return static_cast<int>(std::trunc(width * Ratio())); }

    enum class Step { Nothing, ScaleWindow, UseOwnScaling };
    // What a newly created window does: nothing while its own automatic scaling is on;
    // otherwise scale it when scaling is wanted and the screen is wide enough, and hand
    // scaling back to the window when no scaling is wanted.
    Step OnWindowCreated(bool ownScalingOn, int screenWidth) const {
        if (ownScalingOn) return Step::Nothing;
        if (!wanted_) return Step::UseOwnScaling;
        return screenWidth >= MinScreenWidth ? Step::ScaleWindow : Step::Nothing;
    }

  private:
    int factor_ = Base;
    bool wanted_ = false;
};

}  // namespace wevo
