// The shared motion pieces: quarter turns of texture coordinates, the
// critically damped spring's snap, the two-way wipe and the drag detector.

#include <gtest/gtest.h>

#include "Vara/Ui/Controls/CtlMotion.h"

namespace {

Coord2f Apply(const Matrix43& m, Coord2f p) {
    return Coord2f{m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][3], m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][3]};
}

TEST(CtlMotion, QuarterTurnsMapTheUnitSquareOntoItself) {
    // Where the corner (1, 0) goes after 0 to 4 turns: (u, v) -> (v, 1 - u).
    const Coord2f expected[] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (uint32_t turns = 0; turns < 5; ++turns) {
        const Coord2f p = Apply(CtlUvRotate90(turns), Coord2f{1, 0});
        EXPECT_FLOAT_EQ(p.x, expected[turns].x) << turns;
        EXPECT_FLOAT_EQ(p.y, expected[turns].y) << turns;
    }
}

TEST(CtlMotion, TheSpringSnapsWithinItsEpsilonAndTheWipeRunsEachWayOnce) {
    CtlSpring spring{0.25f, 0, 1, 0};
    int steps = 0;
    while (spring.Advance(0.05f, 0.001f))
        ++steps;
    EXPECT_GT(steps, 5);
    EXPECT_FLOAT_EQ(spring.value, 1);
    EXPECT_FLOAT_EQ(spring.velocity, 0);

    CtlWipe wipe(0.3f, 0.3f);
    wipe.SetState(CtlWipe::WIPE_OUT);  // already hidden: nothing to do
    EXPECT_EQ(wipe.State(), uint32_t{CtlWipe::HIDDEN});
    wipe.SetState(CtlWipe::WIPE_IN);
    wipe.Advance(0.15f);
    EXPECT_FLOAT_EQ(wipe.Params().x0, 0.5f);
    wipe.Advance(0.15f);
    EXPECT_EQ(wipe.State(), uint32_t{CtlWipe::SHOWN});
    wipe.SetState(CtlWipe::WIPE_OUT);
    wipe.Advance(0.3f);
    EXPECT_EQ(wipe.State(), uint32_t{CtlWipe::HIDDEN});
    EXPECT_FLOAT_EQ(wipe.Params().y0, 1);

    Ui::MouseDragTracker drag{20.0f};
    drag.Begin(Coord2f{0, 0});
    EXPECT_FALSE(drag.Update(Coord2f{4, 2}));  // 20: not past the threshold
    EXPECT_TRUE(drag.Update(Coord2f{4, 3}));
    EXPECT_FALSE(drag.Update(Coord2f{9, 9}));  // reported once
}

}  // namespace
