// The interface's rectangle, colour, spring and wipe helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui {
namespace {

Coord2f UvApply(const Matrix43& m, Coord2f p) {
    return Coord2f{m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][3], m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][3]};
}

void ExpectRect(const Rect2f& r, float x0, float y0, float x1, float y1) {
    EXPECT_FLOAT_EQ(r.x0, x0);
    EXPECT_FLOAT_EQ(r.y0, y0);
    EXPECT_FLOAT_EQ(r.x1, x1);
    EXPECT_FLOAT_EQ(r.y1, y1);
}

TEST(UiMath, SheetCellsMapBetweenPixelsUnitsAndModelRects) {
    Rect2f r;
    // Cell 5 of a 256x256 sheet of 64x64 cells: column 1, row 1 from the top.
    UiMathGridCellUv(&r, 5, Coord2f{256, 256}, Coord2f{64, 64});
    ExpectRect(r, 0.25f, 0.5f, 0.5f, 0.75f);
    // Drawing the whole sheet there puts that cell on (0, 0)-(64, 64).
    UiMathGridCellModelRect(&r, 5, Coord2f{256, 256}, Coord2f{64, 64});
    ExpectRect(r, -64, -128, 192, 128);
    // The same placement from the cell's pixel rectangle in the sheet.
    Rect2f m;
    UiMathRectMapSize(&m, Rect2f{0, 0, 64, 64}, Coord2f{256, 256}, Rect2f{64, 128, 128, 192});
    ExpectRect(m, -64, -128, 192, 128);
    // And back: the cell in unit coordinates of the drawn sheet is its uv.
    Rect2f unit;
    UiMathRectToUnit(&unit, m, Rect2f{0, 0, 64, 64});
    ExpectRect(unit, 0.25f, 0.5f, 0.5f, 0.75f);
    UiMathRectDivide(&unit, Coord2f{256, 256}, Rect2f{64, 128, 128, 192});
    ExpectRect(unit, 0.25f, 0.5f, 0.5f, 0.75f);
    // A cell wider than its sheet, or of no width, is column 0 of one.
    UiMathGridCellUv(&r, 3, Coord2f{32, 256}, Coord2f{64, 64});
    ExpectRect(r, 0, 0, 2, 0.25f);
    UiMathGridCellUv(&r, 0, Coord2f{256, 256}, Coord2f{0, 64});
    EXPECT_FLOAT_EQ(r.y0, 0.75f);

    UiMathRectLerp(&r, Rect2f{0, 0, 10, 10}, Rect2f{10, 20, 30, 40}, 1.5f);  // not clamped
    ExpectRect(r, 15, 30, 40, 55);
}

TEST(UiMath, QuarterTurnsAndAnglesTurnAboutTheCentre) {
    struct Case {
        int32_t n;
        Coord2f to;  // where (1, 0.5) goes
    };
    const Case cases[] = {{0, {1, 0.5f}}, {1, {0.5f, 1}}, {2, {0, 0.5f}}, {-1, {0.5f, 0}}, {4, {1, 0.5f}}, {7, {0.5f, 0}}};
    for (const Case& c : cases) {
        Matrix43 m;
        UiMathUvRotate90(&m, c.n);
        const Coord2f p = UvApply(m, Coord2f{1, 0.5f});
        EXPECT_FLOAT_EQ(p.x, c.to.x) << c.n;
        EXPECT_FLOAT_EQ(p.y, c.to.y) << c.n;
        const Coord2f centre = UvApply(m, Coord2f{0.5f, 0.5f});
        EXPECT_FLOAT_EQ(centre.x, 0.5f) << c.n;
        EXPECT_FLOAT_EQ(centre.y, 0.5f) << c.n;
        EXPECT_EQ(m.m[2][2], 1.0f);

        Matrix43 a;
        UiMathUvRotate(&a, static_cast<float>(c.n * 1.5707963267948966));
        const Coord2f q = UvApply(a, Coord2f{1, 0.5f});
        EXPECT_NEAR(q.x, c.to.x, 1e-6) << c.n;
        EXPECT_NEAR(q.y, c.to.y, 1e-6) << c.n;
    }

    // A 40-wide part of a 100-wide image, centred at 50.
    Matrix43 s;
    UiMathUvCenteredScale(&s, Rect2f{30, 0, 70, 50}, Coord2f{100, 50}, 50);
    EXPECT_FLOAT_EQ(UvApply(s, Coord2f{0, 0}).x, 0.3f);
    EXPECT_FLOAT_EQ(UvApply(s, Coord2f{1, 1}).x, 0.7f);
    EXPECT_FLOAT_EQ(UvApply(s, Coord2f{1, 1}).y, 1.0f);
}

uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return (a << 24) | (r << 16) | (g << 8) | b; }

// The filter in double precision, channels red, green, blue.
uint32_t SaturateAndTintReference(uint32_t colour, const float* sat, const uint32_t* key, const uint32_t* tint) {
    auto ch = [](uint32_t c, int i) { return ((c >> (8 * i)) & 0xFF) / 255.0; };
    double c[3] = {ch(colour, 2), ch(colour, 1), ch(colour, 0)};
    const double in[3] = {c[0], c[1], c[2]};
    const double y = 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2];
    if (sat)
        for (double& v : c)
            v = y + (v - y) * *sat;
    if (key && tint) {
        double k[3] = {ch(*key, 2), ch(*key, 1), ch(*key, 0)};
        for (double& v : k)
            v = std::max(v, 0.004);
        const double km = (k[0] + k[1] + k[2]) / 3;
        double m = (in[0] + in[1] + in[2]) / 3;
        if (m < 1e-6)
            m = 1;
        double d = 0;
        for (int i = 0; i < 3; ++i)
            d += std::fabs(in[i] / m - k[i] / km);
        d = std::clamp(d / 3, 0.0, 1.0);
        double w = 1 - d;
        if (w >= 1e-6)
            w = std::pow(w, ch(*key, 3)) * ch(*tint, 3);
        const double t[3] = {ch(*tint, 2), ch(*tint, 1), ch(*tint, 0)};
        for (int i = 0; i < 3; ++i)
            c[i] += (t[i] * y - c[i]) * w;
    }
    auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return (colour & 0xFF000000u) | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
}

TEST(UiColor, TheFilterFollowsTheDoublePrecisionReferenceAndTheBlendEndsOnItsColours) {
    const uint32_t colours[] = {Bgra(0, 0, 0, 255),     Bgra(255, 255, 255, 0),  Bgra(200, 40, 30, 128),
                                Bgra(30, 200, 40, 255), Bgra(12, 34, 250, 77),   Bgra(128, 128, 128, 255),
                                Bgra(255, 0, 0, 255),   Bgra(250, 240, 10, 200)};
    const float sats[] = {0, 0.5f, 1, 2};
    const uint32_t keys[] = {Bgra(255, 0, 0, 255), Bgra(0, 0, 0, 0), Bgra(200, 200, 50, 64)};
    const uint32_t tints[] = {Bgra(255, 255, 255, 255), Bgra(40, 120, 255, 128)};
    for (uint32_t c : colours) {
        for (int withSat = 0; withSat < 2; ++withSat)
            for (float s : sats)
                for (uint32_t k : keys)
                    for (uint32_t t : tints)
                        for (int withTint = 0; withTint < 2; ++withTint) {
                            const float* sp = withSat ? &s : nullptr;
                            const uint32_t* kp = withTint ? &k : nullptr;
                            const uint32_t* tp = withTint ? &t : nullptr;
                            uint32_t out = 0;
                            UiColorSaturateAndTint(&out, c, sp, kp, tp);
                            const uint32_t ref = SaturateAndTintReference(c, sp, kp, tp);
                            for (int i = 0; i < 4; ++i)
                                EXPECT_LE(std::abs(int((out >> (8 * i)) & 0xFF) - int((ref >> (8 * i)) & 0xFF)), 1)
                                    << std::hex << c << " " << s << " " << k << " " << t << " channel " << i;
                        }
    }
    // Pure red keyed on red with an opaque white tint becomes nearly the grey
    // of its own luminance (0.2125); a key far from the colour leaves it.
    const uint32_t red = Bgra(255, 0, 0, 255), white = Bgra(255, 255, 255, 255), blue = Bgra(0, 0, 255, 255);
    uint32_t out = 0;
    UiColorSaturateAndTint(&out, red, nullptr, &red, &white);
    EXPECT_EQ(out, Bgra(57, 53, 53, 255));
    UiColorSaturateAndTint(&out, red, nullptr, &blue, &white);
    EXPECT_EQ(out, red);

    const uint32_t a = Bgra(10, 20, 30, 40), b = Bgra(250, 130, 7, 255);
    UiColorLerp(&out, a, b, 2);
    EXPECT_EQ(out, b);
    UiColorLerp(&out, a, b, -1);
    EXPECT_EQ(out, a);
    UiColorLerp(&out, a, b, 0.5f);
    EXPECT_EQ(out, Bgra(130, 75, 18, 148));  // the core's rounding of 18.5
}

TEST(SpringTweenTest, ItConvergesWithoutOvershootAtAnyFrameRate) {
    // Half a second toward 1 at 30, 60, 144 and 240 frames a second: never
    // past the target, always rising, and within a thousandth of the exact
    // critically damped curve 1 - (1 + wt) e^-wt, w = 2 / 0.3.
    std::vector<float> ends;
    for (int fps : {30, 60, 144, 240}) {
        SpringTween s{0.3f, 0, 1, 0, 0.0001f};
        float last = 0;
        for (int i = 0; i < fps / 2; ++i) {
            s.Advance(1.0f / fps);
            EXPECT_LE(s.value, 1.0f) << fps;
            EXPECT_GE(s.value, last) << fps;
            last = s.value;
        }
        ends.push_back(s.value);
        for (int i = 0; i < 3 * fps; ++i)
            s.Advance(1.0f / fps);
        EXPECT_TRUE(s.Settled()) << fps;
        EXPECT_EQ(s.value, 1.0f);
    }
    const double wt = 2 / 0.3 * 0.5;
    for (float e : ends)
        EXPECT_NEAR(e, 1 - (1 + wt) * std::exp(-wt), 1e-3);

    // A fast-moving value that would cross its target lands on it and stops.
    SpringTween cross{0.3f, 0.2f, 0.5f, 20, 0.0001f};
    cross.Advance(0.05f);
    EXPECT_EQ(cross.value, 0.5f);
    EXPECT_EQ(cross.velocity, 0.0f);
    // Pushed past 1 it is clamped with no velocity, then snaps to a target of 1.
    SpringTween over{0.3f, 0.9f, 0.95f, 40, 0.0001f};
    over.Advance(0.1f);
    EXPECT_EQ(over.value, 0.95f);  // crossed the target: on it
    SpringTween up{0.3f, 0.5f, 1, 60, 0.0001f};
    up.Advance(0.05f);
    EXPECT_EQ(up.value, 1.0f);
    EXPECT_EQ(up.velocity, 0.0f);
    // Within epsilon: on the target.
    SpringTween near{0.3f, 0.5f, 0.5005f, 0, 0.001f};
    near.Advance(0.016f);
    EXPECT_TRUE(near.Settled());
    // A huge step and a zero smoothing time both finish at once, a broken
    // step lands too.
    for (float dt : {1000.0f, NAN}) {
        SpringTween s{0.3f, 0, 0.7f, 0, 0.001f};
        s.Advance(dt);
        EXPECT_TRUE(s.Settled()) << dt;
    }
    SpringTween zero{0, 0, 0.7f, 0, 0.001f};
    zero.Advance(0.016f);
    EXPECT_TRUE(zero.Settled());
}

TEST(SpringTweenTest, ItsStepIsTheSeriesDecayForEveryTimeAndStep) {
    // Against the series worked in doubles, from a hundredth of a millisecond
    // of smoothing to days, including times and steps past the range where
    // the step takes its rational form: value and velocity within a millionth
    // (of the value, when above 1).
    for (float s : {1e-7f, 1e-5f, 0.01f, 0.1f, 0.3f, 10.0f, 1e6f, 2e6f})
        for (float dt : {0.0f, 1.0f / 240, 1.0f / 60, 0.5f, 100.0f, 2e6f})
            for (float velocity : {-60.0f, 0.0f, 20.0f}) {
                const float from = 0.2f, target = 0.9f;
                float v = from, vel = velocity;
                SpringTween::Step(s, dt, target, &v, &vel);
                const double w = 2.0 / s, x = w * dt;
                const double decay = 1 / (((x / 6 + 0.5) * x + 1) * x + 1);
                const double temp = (velocity + w * (from - target)) * dt;
                const double wantVel = (velocity - w * temp) * decay;
                const double wantValue = target + (from - target + temp) * decay;
                EXPECT_NEAR(v, wantValue, 1e-6 * std::max(1.0, std::fabs(wantValue))) << s << " " << dt;
                EXPECT_NEAR(vel, wantVel, 1e-6 * std::max(1.0, std::fabs(wantVel))) << s << " " << dt;
            }
}

struct Recorder : IWipeTransitionNotify {
    std::vector<uint32_t> states;
    std::vector<std::pair<float, float>> tweens;
    void OnWipeStateChanged(uint32_t prev) override { states.push_back(prev); }
    void OnWipeTweensChanged(float in, float out) override { tweens.emplace_back(in, out); }
};

// Puts a transition into a state the way its users reach it.
void Reach(CWipeTransition* w, uint32_t state) {
    w->SetState(WIPE_STATE_SHOWN);
    if (state == WIPE_STATE_OUT) {
        w->SetState(WIPE_STATE_OUT);
        w->Advance(0.1f);
    } else if (state == WIPE_STATE_IN) {
        w->SetState(WIPE_STATE_HIDDEN);
        w->SetState(WIPE_STATE_IN);
        w->Advance(0.1f);
    } else {
        w->SetState(state);
    }
}

TEST(CWipeTransitionTest, SetStateFromEveryStateToEveryState) {
    struct Case {
        uint32_t from, to;
        bool notified;
        float in, out;
    };
    // From wiping in the tweens are (0.25, 0); from wiping out (1, 0.25).
    const Case cases[] = {
        {0, 0, false, 0.25f, 0}, {0, 1, true, 1, 0}, {0, 2, true, 0.25f, 0},    {0, 3, true, 0, 0},
        {1, 0, true, 1, 0},      {1, 1, false, 1, 0}, {1, 2, true, 1, 0},       {1, 3, true, 0, 0},
        {2, 0, true, 1, 0.25f},  {2, 1, true, 1, 0},  {2, 2, false, 1, 0.25f},  {2, 3, true, 0, 0},
        {3, 0, true, 0, 0},      {3, 1, true, 1, 0},  {3, 2, false, 0, 0},      {3, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        Recorder r;
        CWipeTransition w;
        w.Init(0.4f, 0.4f, nullptr);
        Reach(&w, c.from);
        ASSERT_EQ(w.GetWipeState(), c.from);
        w.Init(0.4f, 0.4f, &r);
        w.SetState(c.to);
        const uint32_t expected = c.to == WIPE_STATE_OUT && c.from == WIPE_STATE_HIDDEN ? c.from : c.to;
        EXPECT_EQ(w.GetWipeState(), expected) << c.from << "->" << c.to;
        EXPECT_EQ(r.states, c.notified ? std::vector<uint32_t>{c.from} : std::vector<uint32_t>{})
            << c.from << "->" << c.to;
        EXPECT_FLOAT_EQ(w.InTween(), c.in) << c.from << "->" << c.to;
        EXPECT_FLOAT_EQ(w.OutTween(), c.out) << c.from << "->" << c.to;
        EXPECT_TRUE(r.tweens.empty());
    }
}

TEST(CWipeTransitionTest, AWipeRunsInAndOutOverItsDurationsAndSettles) {
    Recorder r;
    CWipeTransition w;
    w.Init(0.4f, 0.2f, &r);
    EXPECT_EQ(w.GetWipeState(), uint32_t{WIPE_STATE_HIDDEN});
    w.Advance(0.1f);  // hidden: nothing moves, nothing told
    EXPECT_TRUE(r.states.empty() && r.tweens.empty());

    w.SetState(WIPE_STATE_IN);
    w.Advance(0.2f);
    MaterialParams p;
    w.GetParams(&p);
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 0);
    w.Advance(0.3f);  // past the end: capped, shown
    EXPECT_EQ(w.GetWipeState(), uint32_t{WIPE_STATE_SHOWN});
    EXPECT_EQ(r.states, (std::vector<uint32_t>{WIPE_STATE_HIDDEN, WIPE_STATE_IN}));
    ASSERT_EQ(r.tweens.size(), 2u);
    EXPECT_FLOAT_EQ(r.tweens[1].first, 0.5f);  // the values from before the step
    w.Advance(0.1f);  // shown: nothing
    EXPECT_EQ(r.tweens.size(), 2u);

    w.SetState(WIPE_STATE_OUT);
    w.Advance(0.1f);
    w.GetParams(&p);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    w.Advance(0.1f);
    EXPECT_EQ(w.GetWipeState(), uint32_t{WIPE_STATE_HIDDEN});
    EXPECT_EQ(w.InTween(), 0.0f);
    EXPECT_EQ(w.OutTween(), 0.0f);
    EXPECT_EQ(r.states.back(), uint32_t{WIPE_STATE_OUT});
    EXPECT_EQ(r.states.size(), 4u);

    // Zero durations finish on the next advance instead of dividing by zero.
    CWipeTransition z;
    z.Init(0, 0, nullptr);
    z.SetState(WIPE_STATE_IN);
    z.Advance(0.016f);
    EXPECT_EQ(z.GetWipeState(), uint32_t{WIPE_STATE_SHOWN});
    z.SetState(WIPE_STATE_OUT);
    z.Advance(0);
    EXPECT_EQ(z.GetWipeState(), uint32_t{WIPE_STATE_HIDDEN});
}

}  // namespace
}  // namespace Ui
