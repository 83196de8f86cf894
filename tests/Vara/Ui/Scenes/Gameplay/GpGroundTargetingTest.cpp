// Ground targeting against a flat world: camera aim, the range bounds and
// their texts, the right-click and rotate gestures, fixed placement, the
// default radius and the footprint's rim rays.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundTargeting.h"

namespace {

// Checks the rules for placing a ground-aimed skill against a scripted world, with no map, camera
// or models behind it. The fake environment answers the targeting's questions from its public
// fields and records what it is told in vectors and counters. A test sets those fields and the
// skill, begins an aim, may feed it mouse input or Update calls, then reads the flags, the pose
// and the records. Begin already evaluates the place once, so results can be read without an
// Update; Update(0) evaluates again after a field changes. A refused Confirm leaves the aim
// running, while an accepted one ends it.
class CFakeGroundEnv final : public IGpGroundEnv {
public:
    bool Caster(GpGroundCaster* out) override {
        *out = caster;
        return true;
    }
    void Camera(Coord3f* eye, Coord3f* lookAt) override {
        *eye = {0, -500, 500};
        *lookAt = {0, 0, 0};
    }
    bool MouseLook() override { return false; }
    // The shift binds tighter than the mask, so this reads bit number `flag`.
    bool UiFlag(uint32_t flag) override { return flags >> flag & 1; }
    void SetUiFlag(uint32_t flag, bool on) override {
        // The one must be 64 bits wide: the snap test uses flag 46, and shifting a 32-bit value
        // that far is undefined.
        flags = on ? flags | (uint64_t{1} << flag) : flags & ~(uint64_t{1} << flag);
    }
    uint32_t GroundTargetingMode() override { return mode; }
    void SetGroundTargetingActive(bool on) override { active = on; }
    bool PickGround(Coord3f* point, Coord3f* normal) override {
        *point = pick;
        *normal = {0, 0, 1};
        return hasPick;
    }
    bool SnapCandidate(Coord3f*, float*) override { return false; }
    bool SearchGround(const Coord3f&, float, Coord3f*) override { return false; }
    bool AimVector(float, Coord3f*) override { return false; }
    bool LineOfSight(const Coord3f&, const Coord3f&, bool, Coord3f*) override { return sight; }
    // Records where each ray starts, so a test can count the rays and see how far out they begin.
    // The mask is checked here, which covers the rays of every test that casts them.
    bool CastRay(const Coord3f& from, const Coord3f&, uint32_t mask, Coord3f* hit) override {
        rays.push_back(from);
        EXPECT_EQ(mask, GP_GROUND_RAY_MASK);
        const float x = from.x - pick.x, y = from.y - pick.y;
        // Only a ray starting on the +x side of the pick, within 1 of its y, meets the raised
        // ground; elsewhere the ground is at 0. With the pick at (300, 0), a ray from (350, 0)
        // hits at rimPlusX.
        const float ground = (x > 0 && std::fabs(y) < 1) ? rimPlusX : 0.0f;
        *hit = {from.x, from.y, ground};
        return true;
    }
    bool CylinderCollides(float, float, const Coord3f&) override { return blocked; }
    bool PreviewExtent(Coord3f* extent) override {
        *extent = {100, 100, 300};
        return true;
    }
    // The point lies 100 along y from the pick, so the two never coincide and a direction between
    // them is defined.
    bool CursorRay(Coord2f, float, uint32_t, Coord3f* point) override {
        *point = pick + Coord3f{0, 100, 0};
        return true;
    }
    Coord2f Project(const Coord3f& p) override { return {p.x / 1000, p.y / 1000}; }
    // At 1024 wide the gesture thresholds are whole pixels: 1/512 of the width is 2 and 25/512 is
    // 50.
    float ScreenWidth() override { return 1024; }
    float ScreenHeight() override { return 768; }
    void AgentsInRadius(const Coord3f&, float, TArray<GpGroundAgent>* agents) override {
        agents->Add(GpGroundAgent{1, 0, false});
        agents->Add(GpGroundAgent{2, 1, false});
    }
    // Keeps only the highlights switched on, packed as id * 100 + flag: agent 2 with flag 2
    // becomes 202. Switching off leaves no trace here, unlike for props.
    void SetAgentHighlight(uint32_t id, uint32_t f, bool on) override {
        if (on)
            highlights.push_back(id * 100 + f);
    }
    void PropsInRadius(const Coord3f&, float, TArray<GpGroundProp>* props) override {
        props->Add(GpGroundProp{7, true});
        props->Add(GpGroundProp{8, false});
    }
    // Packs on as id * 100 + flag and off as the negated id, so one list shows both and their
    // order: 904 is prop 9 lit with flag 4, -7 is prop 7 put out.
    void SetPropHighlight(uint32_t id, uint32_t f, bool on) override {
        propHighlights.push_back(on ? int(id * 100 + f) : -int(id));
    }
    bool DecorationAreaAllowed(float, float, const Coord3f&) override { return areaOk; }
    // Reports agent 3 and prop 9 whatever the verdict. Their ids differ from those the radius
    // searches return, so a highlight on them can only come from this call.
    bool DecorationDensityAllowed(float, float, const Coord3f&, TArray<uint32_t>* agents,
                                  TArray<uint32_t>* props) override {
        agents->Add(3);
        props->Add(9);
        return densityOk;
    }
    void ModelsBegin(bool, bool, bool) override { ++begins; }
    void ModelsPlace(const GpGroundPose& p) override {
        pose = p;
        shown = true;
    }
    void ModelsHide() override { shown = false; }
    void ModelsEnd() override { ++ends; }
    void DecalFade(float v) override { fades.push_back(v); }
    // Each row is slot, x, y and the first angle, so the tests read the place at index 1 and the
    // rotation at index 3.
    void SkillActivate(uint32_t slot, const Coord3f& position, const Coord3f& angles) override {
        activations.push_back({float(slot), position.x, position.y, angles.x});
    }
    void SkillCancel() override { ++cancels; }
    void ChatSystemText(uint32_t id) override { texts.push_back(id); }

    GpGroundCaster caster;
    uint64_t flags = 0;
    uint32_t mode = 0;
    bool active = false, hasPick = true, sight = true, blocked = false, shown = false;
    Coord3f pick{300, 0, 0};
    float rimPlusX = 0;
    std::vector<Coord3f> rays;
    std::vector<uint32_t> highlights, texts;
    std::vector<int> propHighlights;
    bool areaOk = true, densityOk = true;
    std::vector<float> fades;
    std::vector<std::vector<float>> activations;
    GpGroundPose pose{};
    int begins = 0, ends = 0, cancels = 0;
};

class GpGroundTargetingTest : public ::testing::Test {
protected:
    void Aim(bool overWorld = true) {
        m_ground.SetMouseOverWorld(overWorld);
        m_ground.Begin(4, &m_skill);
    }
    CFakeGroundEnv m_env;
    // Takes the address of m_env, so it must stay declared after it: members are built in order
    // and destroyed in reverse, and the environment outlives its user.
    CGpGroundTargeting m_ground{&m_env};
    // The minimum range starts at 0 and the maximum is 600, so the default pick at 300 is a valid
    // place.
    GpGroundSkill m_skill{0, 40, 0, 0, 0, 600, false, 1, 0};
};

TEST_F(GpGroundTargetingTest, CameraAimTargetsTheCasterWhenTheMinimumRangeIsZero) {
    m_env.caster.position = {10, 20, 0};
    m_ground.SetMouseOverWorld(false);
    m_ground.Begin(4, &m_skill);  // the pointer is over a panel
    EXPECT_TRUE(m_ground.GetFlags() & GP_GROUND_CAMERA_AIM);
    EXPECT_TRUE(m_ground.IsInRange());
    EXPECT_TRUE(m_ground.GetFlags() & GP_GROUND_REACHABLE);
    EXPECT_FLOAT_EQ(m_ground.GetTarget().x, 10);
    EXPECT_TRUE(m_ground.Confirm());
    ASSERT_EQ(m_env.activations.size(), 1u);
    EXPECT_FLOAT_EQ(m_env.activations[0][1], 10);
    EXPECT_TRUE(std::isinf(m_env.activations[0][3]));  // not rotatable: no rotation
    EXPECT_FALSE(m_ground.IsAiming());
    EXPECT_EQ(m_env.ends, 1);

    // The caster is its own target here, at distance 0, so a minimum of 50 refuses the same aim
    // that was just accepted. The single text at the end also shows that the accepted Confirm
    // posted none.
    m_skill.minRange = 50;
    m_ground.SetMouseOverWorld(false);
    m_ground.Begin(4, &m_skill);
    EXPECT_FALSE(m_ground.IsInRange());
    EXPECT_FALSE(m_ground.Confirm());
    EXPECT_EQ(m_env.texts, (std::vector<uint32_t>{GP_TEXT_TOO_CLOSE}));
}

TEST_F(GpGroundTargetingTest, RangeBoundsAndTheFirstFailingTest) {
    struct Case {
        float x;
        bool sight;
        bool inRange;
        uint32_t text;  // 0: confirmed
    };
    // The caster stays at its default position, so x is the distance. The last row shows that
    // range and reach are separate: 300 is in range, yet the blocked sight still refuses the
    // Confirm.
    const Case cases[] = {
        {600, true, true, 0},                       // exactly the maximum
        {600.5f, true, false, GP_TEXT_OUT_OF_RANGE},
        {20, true, false, GP_TEXT_TOO_CLOSE},       // nearer than the minimum
        {300, false, true, GP_TEXT_NOT_REACHABLE},
    };
    m_skill.minRange = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        m_env.pick = {c.x, 0, 0};
        m_env.sight = c.sight;
        m_env.texts.clear();
        m_env.activations.clear();
        Aim();
        EXPECT_EQ(m_ground.IsInRange(), c.inRange);
        EXPECT_EQ(m_ground.Confirm(), c.text == 0);
        EXPECT_EQ(m_env.texts, c.text ? std::vector<uint32_t>{c.text} : std::vector<uint32_t>{});
        EXPECT_EQ(m_env.activations.size(), c.text ? 0u : 1u);
        EXPECT_EQ(m_env.pose.valid, c.text == 0);
        // The fades are not cleared between rows, so only the latest counts: 0 for a valid place,
        // 1 for a refused one.
        EXPECT_EQ(m_env.fades.back(), c.text ? 1.0f : 0.0f);
        // A refused row is still aiming at this point; ending it lets the next row begin afresh.
        m_ground.End();
    }
}

TEST_F(GpGroundTargetingTest, ARightClickCancelsUnlessThePointerDragged) {
    Aim();
    m_ground.OnMouseDown(GP_MOUSE_RIGHT, 0, {100, 100});
    m_ground.OnPointerMove({100.5f, 100});  // under 1/512 of the width
    EXPECT_TRUE(m_ground.OnMouseUp(GP_MOUSE_RIGHT));
    EXPECT_EQ(m_env.cancels, 1);

    // No new Begin is needed: the cancel above only told the environment, and the aim itself goes
    // on. The same gesture with a longer move now counts as a drag, so the release returns false
    // and the cancel count stays at 1.
    m_ground.OnMouseDown(GP_MOUSE_RIGHT, 0, {100, 100});
    m_ground.OnPointerMove({102, 100});  // 2/1024: at least 1/512
    EXPECT_FALSE(m_ground.OnMouseUp(GP_MOUSE_RIGHT));
    EXPECT_EQ(m_env.cancels, 1);
    EXPECT_TRUE(m_ground.IsAiming());
}

TEST_F(GpGroundTargetingTest, RotatableSkillsConfirmOnAClickAndRotateOnADrag) {
    m_skill.abilityFlags2 = GP_ABILITY_ROTATABLE;
    Aim();
    EXPECT_TRUE(m_ground.OnMouseDown(GP_MOUSE_LEFT, 0, {0, 0}));
    EXPECT_TRUE(m_ground.OnCapturedMove({60, 0}));  // 60/1024 ≥ 25/512
    EXPECT_TRUE(m_ground.GetFlags() & GP_GROUND_ROTATING);
    m_ground.Update(0);
    EXPECT_TRUE(m_env.pose.rotateHandle);
    const float heading = m_ground.GetHeading();
    EXPECT_TRUE(m_ground.OnMouseUp(GP_MOUSE_LEFT));
    EXPECT_TRUE(m_env.activations.empty());
    EXPECT_TRUE(m_ground.GetFlags() & GP_GROUND_ROTATED);
    // After rotating, the preview keeps its angle to the camera.
    m_env.pick = {300, 200, 0};
    // The fake camera never moves, so keeping the angle to it means the heading stays the same
    // although the pick has moved.
    m_ground.Update(0);
    EXPECT_FLOAT_EQ(m_ground.GetHeading(), heading);

    m_ground.OnMouseDown(GP_MOUSE_LEFT, 0, {0, 0});
    // 10 of 1024 pixels is below the 50 that start a rotation, so this release confirms. The angle
    // is finite now, where a skill that cannot rotate sends infinity.
    m_ground.OnCapturedMove({10, 0});
    EXPECT_TRUE(m_ground.OnMouseUp(GP_MOUSE_LEFT));
    ASSERT_EQ(m_env.activations.size(), 1u);
    EXPECT_TRUE(std::isfinite(m_env.activations[0][3]));
}

// The pick at 5000 and the blocked sight would each refuse an ordinary skill; fixed placement
// ignores both. A radius of 0 becomes 10, which is both the decal's scale and the distance from
// the caster.
TEST_F(GpGroundTargetingTest, FixedPlacementSitsOneRadiusAheadAndDefaultRadiusIsTen) {
    m_skill.skillFlags = GP_SKILL_FIXED;
    m_skill.radius = 0;
    m_env.pick = {5000, 0, 0};  // far out of range
    m_env.sight = false;
    Aim();
    EXPECT_TRUE(m_ground.IsInRange());
    EXPECT_TRUE(m_ground.GetFlags() & GP_GROUND_REACHABLE);
    EXPECT_FLOAT_EQ(m_env.pose.decalScale, 10);
    EXPECT_FLOAT_EQ(m_ground.GetCentre().x, 10);
    EXPECT_TRUE(m_ground.Confirm());
    EXPECT_FLOAT_EQ(m_env.activations[0][1], 10);
}

TEST_F(GpGroundTargetingTest, AClearFootprintNeedsEveryRimRayWithinTolerance) {
    m_skill.hasPreview = true;
    m_skill.abilityFlags2 = GP_ABILITY_CLEAR_FOOTPRINT;
    // The limit is inclusive: a height difference of 64 passes on all four rays, and 65 below
    // fails on the first.
    m_env.rimPlusX = 64;
    Aim();
    EXPECT_EQ(m_env.rays.size(), 4u);
    EXPECT_FALSE(m_ground.GetFlags() & GP_GROUND_UNEVEN);

    m_env.rays.clear();
    m_env.rimPlusX = 65;  // the first rim (+r, 0) is too high: casting stops there
    m_ground.Update(0);
    EXPECT_EQ(m_env.rays.size(), 1u);
    EXPECT_FLOAT_EQ(m_env.rays[0].x, 300 + 50);  // r = (dx + dy) / 4
    EXPECT_TRUE(m_ground.GetFlags() & GP_GROUND_UNEVEN);
    EXPECT_FALSE(m_ground.Confirm());

    // The rim is still 65 too high, but a blocked cylinder takes precedence: the uneven flag is
    // cleared and the text names the obstruction.
    m_env.blocked = true;
    m_ground.Update(0);
    EXPECT_TRUE(m_ground.GetFlags() & GP_GROUND_OBSTRUCTED);
    EXPECT_FALSE(m_ground.GetFlags() & GP_GROUND_UNEVEN);
    EXPECT_FALSE(m_ground.Confirm());
    EXPECT_EQ(m_env.texts, (std::vector<uint32_t>{GP_TEXT_UNEVEN, GP_TEXT_OBSTRUCTED}));
}

TEST_F(GpGroundTargetingTest, HighlightsFollowTheKindAndSnapTogglesWithItsActions) {
    m_skill.highlightKind = 2;
    Aim();
    EXPECT_EQ(m_env.highlights, (std::vector<uint32_t>{202}));  // the hostile agent, flag 2

    // Flag 46 starts clear, and two different actions change it: the press of 46 leaves it set,
    // the release of 45 leaves it clear. A false return means the action was not taken.
    EXPECT_TRUE(m_ground.OnActionPressed(46));
    EXPECT_TRUE(m_env.UiFlag(46));
    EXPECT_FALSE(m_ground.OnActionReleased(46));
    EXPECT_TRUE(m_ground.OnActionReleased(45));
    EXPECT_FALSE(m_env.UiFlag(46));
    EXPECT_FALSE(m_ground.OnActionPressed(47));
}

TEST_F(GpGroundTargetingTest, DecorationsHighlightPropsAndReportTheirZoneAndDensity) {
    m_skill.hasPreview = true;
    m_skill.abilityFlags2 = GP_ABILITY_DECORATION;
    m_skill.highlightKind = 5;
    m_env.areaOk = false;
    Aim();
    EXPECT_EQ(m_env.propHighlights, (std::vector<int>{702}));  // the decoration prop, flag 2
    EXPECT_FALSE(m_ground.Confirm());

    m_env.areaOk = true;
    m_env.densityOk = false;
    m_env.propHighlights.clear();
    m_ground.Update(0);
    // The order matters: prop 7 from the earlier pass is put out before the counted prop 9 is lit.
    EXPECT_EQ(m_env.propHighlights, (std::vector<int>{-7, 904}));  // the counted ones as kind 4
    // Agent 3 with flag 16. The agent list was not cleared, so only its last entry is compared.
    EXPECT_EQ(m_env.highlights.back(), 316u);
    EXPECT_FALSE(m_ground.Confirm());
    EXPECT_EQ(m_env.texts, (std::vector<uint32_t>{GP_TEXT_ZONE_REFUSED, GP_TEXT_TOO_DENSE}));
}

TEST(GpGroundAngles, QuaternionToAnglesIncludingTheGimbalPoles) {
    const Coord3f identity = GpGroundQuaternionToAngles(Quaternion{0, 0, 0, 1});
    EXPECT_FLOAT_EQ(identity.x, 0);
    EXPECT_FLOAT_EQ(identity.y, 0);
    EXPECT_FLOAT_EQ(identity.z, 0);
    // A half turn about z: the third angle is ±π.
    EXPECT_NEAR(std::fabs(GpGroundQuaternionToAngles(Quaternion{0, 0, 1, 0}).z), 3.14159265f, 1e-5f);
    // A quarter turn about x, −90°: m12 reaches 1.
    const float s = std::sqrt(0.5f);
    // The parts are x, y, z, w, so half of −90° gives −s for x and s for w. At the pole the other
    // two turns share an axis, and the second angle is held at 0. The tolerance is wider because
    // near 90° a tiny error in the sine moves the angle much further.
    const Coord3f pole = GpGroundQuaternionToAngles(Quaternion{-s, 0, 0, s});
    EXPECT_NEAR(pole.x, 1.5707964f, 1e-3f);
    EXPECT_FLOAT_EQ(pole.y, 0);
}

}  // namespace
