// The movement evaluator on a real event dispatcher: curve shapes as value
// tables, blend and multiply curves and constants of several priorities
// over one owner's parameters, and samples that are not finite numbers.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "Vara/World/Move/MvEvaluator.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace Movement;

// Both constants index the fixture's parameter array, so each test curve reads entry 0 and writes
// entry 1.
constexpr uint32_t IN = 0;
constexpr uint32_t OUT = 1;

// Takes the four shape values first, although the struct stores them last, so that weight and
// input range can default. The default range 0 to 1 covers the whole normalized input.
CurveParams Curve(uint32_t type, float a, float p, float x0, float b, float weight = 1, float low = 0,
                  float high = 1) {
    return CurveParams{type, IN, OUT, low, high, weight, a, p, x0, b};
}
// A curve whose value is g everywhere.
CurveParams Flat(float g, float weight = 1) { return Curve(CURVE_LINEAR, 0, 0, 0, g, weight); }

TEST(MvEvaluator, CurveShapes) {
    struct Case {
        uint32_t type;
        float a, p, x0, b, x;
        float value;
    };
    // Expected values are worked out by hand. The linear row is 2 * (0.75 - 0.25) + 0.5 = 1.5; the
    // logistic row at x = 1 has the exponent -12 * (1 - 0.5) = -6; the last bell row is 0.1 off
    // its centre, giving 0.01 / 0.05.
    const Case cases[] = {
        {CURVE_LINEAR, 2, 0, 0.25f, 0.5f, 0.75f, 1.5f},
        {CURVE_LOGISTIC, 1, 1, 0, 0, 0.5f, 0.5f},
        {CURVE_LOGISTIC, 2, 1, 0, 0.25f, 1, 0.25f + 2 / (1 + std::exp(-6.0f))},
        {CURVE_INVERSE_LOGISTIC, 1, 1, 0, 0, 0.5f, 0.5f},
        {CURVE_INVERSE_LOGISTIC, 1, 1, 0, 0, 0.75f, 0.5f + std::log(3.0f) / 12},
        {CURVE_INVERSE_LOGISTIC, 1, 1, 0, 0, 1, 0.5f + FLT_MAX / 12},  // the pole as the largest float
        {CURVE_POWER, 1, 2, 0, 0, 0.5f, 0.25f},
        {CURVE_SINE, 1, 1, 0, 0, 0.25f, 1},
        {CURVE_BELL, 1, 1, 0, 0, 0.5f, 1},
        {CURVE_BELL, 2, 1, 0, 0, 0.6f, 2 * std::exp(-0.01f / 0.05f)},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MvCurveValue(Curve(c.type, c.a, c.p, c.x0, c.b), c.x), c.value) << c.type << " " << c.x;
    // NaN compares unequal even to itself, so an unknown curve type needs isnan instead of a row
    // in the table.
    EXPECT_TRUE(std::isnan(MvCurveValue(Curve(6, 1, 1, 0, 0), 0.5f)));
}

class MvEvaluatorTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        m_evaluator.SetEventDispatcher(&m_dispatcher);
        m_handle = m_dispatcher.CreateListenerHandle();
    }
    // The output after one step: its value and its scaled value.
    void Step(uint32_t owner = 7) {
        // The step is opened before dispatch, so the sample checks see only what this dispatch
        // added. The input is left alone and keeps the value the test set.
        m_parameters[OUT].BeginStep();
        m_evaluator.DispatchMovement(owner, m_parameters);
    }

    // Declared before the evaluator, which is given its address, and so destroyed after it.
    CEventDispatcher m_dispatcher;
    CEvaluator m_evaluator;
    CListenerHandle m_handle;
    CParameter m_parameters[MOVEMENT_PARAMETER_TYPES];
};

TEST_F(MvEvaluatorTest, BlendAndMultiplyByPriority) {
    enum Kind { BLEND, MULTIPLY, CONSTANT };
    struct Listener {
        Kind kind;
        CurveParams curve;
        uint32_t priority;
        // Read only for CONSTANT entries, whose curve stays empty; the other kinds use the curve
        // and its weight.
        float factor = 0;
    };
    struct Case {
        const char* name;
        // The input is normalized by its bounds before a curve sees it: 8 in [0, 10] becomes 0.8,
        // beyond a curve range ending at 0.5. A sample g maps to 5 + 40 * g on the output, so
        // weights 1 and 3 on 15 and 25 give (15 + 75) / 4 = 22.5.
        float inMin, inMax, inValue;
        std::vector<Listener> listeners;
        float value, scaled;
    };
    // The output's bounds are [5, 45] and its value 30 before each step.
    const Case cases[] = {
        {"linear at the input's minimum", 0, 10, 0, {{BLEND, Curve(CURVE_LINEAR, 1, 0, 0, 0), 0}}, 5, 5},
        {"linear at the input's maximum", 0, 10, 10, {{BLEND, Curve(CURVE_LINEAR, 1, 0, 0, 0), 0}}, 45, 45},
        {"weights 1 and 3 on 15 and 25",
         0, 10, 5,
         {{BLEND, Flat(0.25f, 1), 1}, {BLEND, Flat(0.5f, 3), 0}},
         22.5f, 22.5f},
        {"a multiply curve giving 0", 0, 10, 5, {{MULTIPLY, Flat(0), MOVEMENT_PRIORITY_MULT_START}}, 30, 0},
        {"multiply and constant together",
         0, 10, 5,
         {{CONSTANT, {}, MOVEMENT_PRIORITY_CONST_START, 1.5f},
          {MULTIPLY, Flat(2), MOVEMENT_PRIORITY_MULT_START},
          {BLEND, Flat(0.25f), 0}},
         15, 45},
        {"an input without range", 3, 3, 3, {{BLEND, Flat(0.25f), 0}, {MULTIPLY, Flat(0), 0x80000001u}}, 30, 30},
        {"outside the curve's input range",
         0, 10, 8,
         {{BLEND, Curve(CURVE_LINEAR, 0, 0, 0, 0.25f, 1, 0, 0.5f), 0}},
         30, 30},
        {"a sample at the pole is not a number",
         0, 10, 0,
         {{BLEND, Curve(CURVE_INVERSE_LOGISTIC, 1, 1, 0, 0), 0}, {BLEND, Flat(0.5f), 1}},
         25, 25},
        {"a weight that is not a number", 0, 10, 0, {{BLEND, Flat(0.5f, NAN), 0}}, 30, 30},
        {"a factor that is not a number", 0, 10, 0, {{CONSTANT, {}, MOVEMENT_PRIORITY_CONST_START, INFINITY}}, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every order of registration gives the same result.
        for (const bool reversed : {false, true}) {
            // A fresh handle for each run lets the removal below take off exactly this run's
            // listeners.
            CListenerHandle handle = m_dispatcher.CreateListenerHandle();
            m_parameters[IN].Set(c.inMin, c.inMax, c.inValue);
            // Rows whose curves give no usable sample expect this 30 back, so it must be restored
            // before each run.
            m_parameters[OUT].Set(5, 45, 30);
            for (size_t i = 0; i < c.listeners.size(); ++i) {
                const Listener& l = c.listeners[reversed ? c.listeners.size() - 1 - i : i];
                const bool added = l.kind == BLEND      ? m_evaluator.AddBlendCurve(handle, 7, l.curve, l.priority)
                                   : l.kind == MULTIPLY ? m_evaluator.AddMultiplyCurve(handle, 7, l.curve, l.priority)
                                                        : m_evaluator.AddConstantMultiplier(handle, 7, OUT, l.factor,
                                                                                            l.priority);
                // Even the NaN weight and the infinite factor must be accepted here; they are
                // ignored only when the step is evaluated.
                ASSERT_TRUE(added);
            }
            Step(8);  // another owner's step runs none of them
            EXPECT_FALSE(m_parameters[OUT].HasSamples());
            // 1 is the neutral multiplier, so no multiply curve or constant has run either.
            EXPECT_EQ(m_parameters[OUT].Multiplier(), 1.0f);
            Step();
            EXPECT_FLOAT_EQ(m_parameters[OUT].Evaluate(), c.value);
            // Multipliers show up only in the scaled value: a blend of 15 with factors 2 and 1.5
            // stays 15 but scales to 45.
            EXPECT_FLOAT_EQ(m_parameters[OUT].EvaluateScaled(), c.scaled);
            // All runs share owner 7, so listeners left behind would also act in the next run.
            m_evaluator.RemoveListeners(&handle);
        }
    }
    // Removed listeners change nothing.
    Step();
    EXPECT_FALSE(m_parameters[OUT].HasSamples());
}

TEST_F(MvEvaluatorTest, CurvesOutsideTheTablesAreRefused) {
    CurveParams curve = Flat(1);
    // The count is one past the last valid type, the smallest value that must be refused.
    curve.curveType = CURVE_TYPES;
    EXPECT_FALSE(m_evaluator.AddBlendCurve(m_handle, 7, curve, 0));
    // Starting again from a valid curve leaves the output index as the only reason for refusal.
    curve = Flat(1);
    curve.output = MOVEMENT_PARAMETER_TYPES;
    EXPECT_FALSE(m_evaluator.AddMultiplyCurve(m_handle, 7, curve, 0));
    EXPECT_FALSE(m_evaluator.AddConstantMultiplier(m_handle, 7, MOVEMENT_PARAMETER_TYPES, 2, 0));
    // The curve is valid here; the default-constructed handle, which no dispatcher created, causes
    // the refusal.
    EXPECT_FALSE(m_evaluator.AddBlendCurve(CListenerHandle(), 7, Flat(1), 0));
}

}  // namespace
