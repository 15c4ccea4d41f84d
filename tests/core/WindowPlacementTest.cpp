/*
 * Checks the window sizing and centring arithmetic against tables of cases, without opening a real
 * window. The functions drive an in-memory FramedWindow through the PlacedWindow interface, and
 * the tests then read back its sizes, step count, position or recorded calls. Each case builds its
 * own window, so nothing carries over from one row to the next. FrameOnScreen takes plain numbers
 * and needs no window.
 */
#include "core/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// A window with a frame of any size whose client area may move in steps of more than one pixel,
// as some platforms round it. It records every call, so a test sees each step and the order of the limits.
class FramedWindow final : public nomer::PlacedWindow {
public:
    // A quantum of 1 means no rounding. It must not be 0, since Quantize divides by it.
    FramedWindow(int width, int height, int frameWidth, int frameHeight, int quantum = 1)
        : width_(width), height_(height), frameWidth_(frameWidth), frameHeight_(frameHeight), quantum_(quantum)
    {
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Worked out afresh on each call, so a sizing loop sees the effect of its last step at once.
    int ClientWidth() const override { return Quantize(width_ - frameWidth_); }
    int ClientHeight() const override { return Quantize(height_ - frameHeight_); }
    void SetWidth(int width) override
    {
        // The check needs the old width, so it comes before the assignment. As an EXPECT it does
        // not stop the step from being applied and counted.
        EXPECT_EQ(std::abs(width - width_), 1) << "each step changes the outer size by one pixel";
        width_ = width;
        ++steps;
    }
    void SetHeight(int height) override
    {
        EXPECT_EQ(std::abs(height - height_), 1) << "each step changes the outer size by one pixel";
        height_ = height;
        ++steps;
    }
    // The limits are only written down and never clamp the size, so a test sees the values exactly
    // as they were passed.
    void SetMaxHeight(int height) override { calls.push_back("MaxHeight=" + std::to_string(height)); }
    void SetMinHeight(int height) override { calls.push_back("MinHeight=" + std::to_string(height)); }
    void SetMaxWidth(int width) override { calls.push_back("MaxWidth=" + std::to_string(width)); }
    void SetMinWidth(int width) override { calls.push_back("MinWidth=" + std::to_string(width)); }
    void SetLeft(int value) override { left = value; }
    void SetTop(int value) override { top = value; }

    // Width and height steps add up in this one counter.
    int steps = 0;
    int left = 549;
    int top = 143;
    std::vector<std::string> calls;

private:
    // Rounds down to a multiple of the quantum: with 2, an outer 401 without a frame has a client
    // width of 400, so an odd target can be passed but never met.
    int Quantize(int size) const { return size - size % quantum_; }

    int width_, height_, frameWidth_, frameHeight_, quantum_;
};

TEST(FitClientArea, StepsTheOuterSizeUntilTheClientAreaFitsOrTheStepLimitIsReached)
{
    // The step limit holds for each direction by itself. In the last row the width needs 401 - 300
    // = 101 steps, just within the limit, and the height 169 - 100 = 69, which makes 170.
    const struct {
        const char* name;
        // The starting state. With quantum 2, width 420 goes down 19 steps to 401, where the
        // client reads 400, then up one to 402. Height goes down 11 and up one, so the row expects
        // 32 steps.
        int width, height, frameWidth, frameHeight, quantum;
        // The expected end state. With the typical frame the client starts at 406 by 180, so 5
        // steps in width and 11 in height give 16.
        int outerWidth, outerHeight, clientWidth, clientHeight, steps;
    } cases[] = {
        {"already at the target: no step", 409, 199, 8, 30, 1, 409, 199, 401, 169, 0},
        {"designed size, typical frame", 414, 211, 8, 31, 1, 409, 200, 401, 169, 16},
        {"designed size, no frame known yet", 414, 211, 0, 0, 1, 401, 169, 401, 169, 55},
        {"height 150 too tall: 101 steps, width still fitted", 414, 350, 8, 31, 1, 409, 249, 401, 218, 106},
        {"width 120 too narrow: 101 steps up", 289, 200, 8, 31, 1, 390, 200, 382, 169, 101},
        {"height 102 too short: 101 steps up", 409, 98, 8, 31, 1, 409, 199, 401, 168, 101},
        {"client in steps of 2: loops 2 and 4 overshoot, 3 and 5 step back", 420, 180, 0, 0, 2, 402, 170, 402, 170, 32},
        {"smaller than the target in both directions", 300, 100, 0, 0, 1, 401, 169, 401, 169, 170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramedWindow window(c.width, c.height, c.frameWidth, c.frameHeight, c.quantum);
        nomer::FitClientArea(window, 401, 169);
        EXPECT_EQ(window.Width(), c.outerWidth);
        EXPECT_EQ(window.Height(), c.outerHeight);
        EXPECT_EQ(window.ClientWidth(), c.clientWidth);
        EXPECT_EQ(window.ClientHeight(), c.clientHeight);
        EXPECT_EQ(window.steps, c.steps);
    }
}

TEST(FreezeWindowSize, FixesTheOuterSizeHeightFirst)
{
    FramedWindow window(409, 200, 8, 31);
    nomer::FreezeWindowSize(window);
    // Comparing the whole list fixes the order and also rules out extra calls. The numbers are the
    // outer 409 by 200, not the client size.
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"MaxHeight=200", "MinHeight=200", "MaxWidth=409", "MinWidth=409"}));
}

TEST(CenterOnScreen, ReplacesTheDesignedPositionTruncatingTowardZero)
{
    // Left is half of what the width leaves free; top first gives up another 28 pixels. For 1280
    // by 1024 that is (1280 - 401) / 2 = 439 and (1024 - 169 - 28) / 2 = 413.
    const struct {
        int screenWidth, screenHeight, width, height, left, top;
    } cases[] = {
        {1280, 1024, 401, 169, 439, 413}, {1920, 1080, 409, 200, 755, 426}, {1024, 768, 401, 169, 311, 285},
        {320, 240, 401, 169, -40, 21},  // wider than the screen: (320 - 401) / 2 = -40.5 becomes -40
        {300, 150, 401, 169, -50, -23}, // taller too: (150 - 169 - 28) / 2 = -23.5 becomes -23
        {1507, 342, 409, 200, 549, 57}, // even where the designed left comes out again, top is replaced
    };
    for (const auto& c : cases) {
        FramedWindow window(c.width, c.height, 0, 0);
        nomer::CenterOnScreen(window, c.screenWidth, c.screenHeight);
        EXPECT_EQ(window.left, c.left) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(window.top, c.top) << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST(FrameOnScreen, TakesOnlyAFrameThatFitsOnTheScreen)
{
    // Two of these make 2^32 - 2, which would read as -2 in a signed 32-bit sum and seem to fit.
    constexpr std::uint32_t Huge = 0x7FFFFFFF;
    constexpr auto Negative = static_cast<std::uint32_t>(-100000); // a negative side as the window manager sends it
    const struct {
        const char* name;
        // Unsigned 32-bit sides can wrap when added: 0x80000000 twice is 0 in 32 bits, yet that
        // row must be refused.
        std::uint32_t left, right, top, bottom;
        std::optional<nomer::FrameMargins> frame;
    } cases[] = {
        {"openbox's frame", 1, 1, 20, 1, nomer::FrameMargins{1, 1, 20, 1}},
        {"no frame", 0, 0, 0, 0, nomer::FrameMargins{}},
        {"as wide and as tall as the screen", 1000, 24, 700, 68, nomer::FrameMargins{1000, 24, 700, 68}},
        {"one pixel wider than the screen", 1000, 25, 20, 1, std::nullopt},
        {"one pixel taller than the screen", 1, 1, 700, 69, std::nullopt},
        {"2^31 - 1 on every side", Huge, Huge, Huge, Huge, std::nullopt},
        {"sides that wrap around 2^32 together", 0x80000000, 0x80000000, 20, 1, std::nullopt},
        {"a top of -100000", 1, 1, Negative, 1, std::nullopt},
        {"a left of 10000", 10000, 1, 20, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = nomer::FrameOnScreen(c.left, c.right, c.top, c.bottom, 1024, 768);
        // Stops the test on a mismatch, so below this line a value in frame means that c.frame
        // holds one too.
        ASSERT_EQ(frame.has_value(), c.frame.has_value());
        if (frame) {
            EXPECT_EQ(frame->left, c.frame->left);
            EXPECT_EQ(frame->right, c.frame->right);
            EXPECT_EQ(frame->top, c.frame->top);
            EXPECT_EQ(frame->bottom, c.frame->bottom);
        }
    }
}

} // namespace
