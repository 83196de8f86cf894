#pragma once
// Aiming a skill at a place on the ground: the area decal and an optional
// preview model and rotate handle under the pointer, tinted by whether the
// place is valid (range, reach, a clear and level footprint, decoration
// rules), the agents the area would touch highlighted, and on confirmation
// the place (and for rotatable skills an orientation) handed to the skill
// bar. The gameplay scene owns one for its whole life and forwards the
// skill bar's begin, confirm and end, its mouse messages, input actions and
// per-frame update. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Vara/Ui/Scenes/Gameplay/GameplayGame.h"
#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"

constexpr uint32_t GP_SKILLBAR_SLOTS = 19;

enum GpGroundFlag : uint32_t {
    GP_GROUND_REACHABLE = 0x1,
    GP_GROUND_CAMERA_AIM = 0x2,
    GP_GROUND_IN_RANGE = 0x4,
    GP_GROUND_TOO_CLOSE = 0x8,
    GP_GROUND_OBSTRUCTED = 0x10,
    GP_GROUND_UNEVEN = 0x20,
    GP_GROUND_ZONE_REFUSED = 0x40,
    GP_GROUND_TOO_DENSE = 0x80,
    GP_GROUND_ROTATING = 0x100,
    GP_GROUND_LEFT_HELD = 0x200,
    GP_GROUND_ROTATED = 0x400,
    GP_GROUND_MOUSE_OVER_WORLD = 0x800,
    GP_GROUND_DECAL_REG = 0x1000,
    GP_GROUND_FOOTPRINT_TEST = 0x2000,
};

// Skill flags and ability flags that aiming reads.
enum GpGroundSkillFlag : uint32_t {
    GP_SKILL_TURRET = 0x80,
    GP_SKILL_FIXED = 0x100,
    GP_SKILL_INSTANT = 0x400,
    GP_SKILL_NO_SIGHT = 0x800,
    GP_SKILL_SIGHT_UNBLOCKED = 0x80000000u,
};
enum GpGroundAbilityFlag : uint32_t {
    GP_ABILITY_NEVER_SNAP = 0x400,  // first word
    GP_ABILITY_FACING = 0x800,      // first word
    GP_ABILITY_TILT = 0x1,          // second word
    GP_ABILITY_ROTATABLE = 0x2,
    GP_ABILITY_NO_DECAL = 0x4,
    GP_ABILITY_CLEAR_FOOTPRINT = 0x8,
    GP_ABILITY_DECORATION = 0x10,
};

// The coded texts Confirm reports.
enum GpGroundText : uint32_t {
    GP_TEXT_TOO_CLOSE = 237372,
    GP_TEXT_OUT_OF_RANGE = 305015,
    GP_TEXT_NOT_REACHABLE = 305016,
    GP_TEXT_OBSTRUCTED = 581288,
    GP_TEXT_UNEVEN = 571212,
    GP_TEXT_ZONE_REFUSED = 542679,
    GP_TEXT_TOO_DENSE = 542245,
};

// The rim rays of the footprint test and the rotate handle's ray see the
// keyframed models, props and terrain; the pick under the pointer, the
// ground search and the line of sight see the whole static world (zones
// and obstacles too), as every query of the world does.
constexpr uint32_t GP_GROUND_RAY_MASK = 0x1830;
constexpr uint32_t GP_WORLD_RAY_MASK = 0x7830;
constexpr float GP_GROUND_RIM_TOLERANCE = 64.0f;

// A skill definition with its ability, as aiming reads them.
struct GpGroundSkill {
    uint32_t skillFlags = 0;
    float radius = 0;
    uint32_t abilityFlags1 = 0, abilityFlags2 = 0;
    float minRange = 0, maxRange = 0;
    bool hasPreview = false;
    uint32_t orientation = 1;
    uint32_t highlightKind = 0;
    const char16_t* previewFile = nullptr;  // the ability's preview model (with hasPreview)
    // The ability's two decal textures (null or empty: the default files).
    const char16_t* decalTextures[2] = {};
};

struct GpGroundCaster {
    Coord3f position{0, 0, 0};
    Coord3f facing{1, 0, 0};
    bool hasTurret = false;
    Coord3f turretPosition{0, 0, 0}, turretFacing{1, 0, 0}, turretForward{1, 0, 0};
    float turretArc = 0;
};

struct GpGroundAgent {
    uint32_t id;
    uint32_t attitude;  // 0 friendly, 1 hostile, 2 indifferent
    bool decoration;
};

struct GpGroundProp {
    uint32_t id;
    bool decoration;
};

// Where the models stand this frame.
struct GpGroundPose {
    Coord3f centre;
    Quaternion orientation;
    float decalScale;
    bool valid;
    bool rotateHandle;
    Coord3f handlePosition;
};

// What aiming asks of the character, the camera, the selection, collision,
// the skill bar and the world view's models.
class IGpGroundEnv {
public:
    virtual ~IGpGroundEnv() = default;
    virtual bool Caster(GpGroundCaster* caster) = 0;  // false without a controlled character
    virtual void Camera(Coord3f* eye, Coord3f* lookAt) = 0;
    virtual bool MouseLook() = 0;
    virtual bool UiFlag(uint32_t flag) = 0;
    virtual void SetUiFlag(uint32_t flag, bool on) = 0;
    virtual uint32_t GroundTargetingMode() = 0;
    virtual void SetGroundTargetingActive(bool on) = 0;
    // The ground under the pointer.
    virtual bool PickGround(Coord3f* point, Coord3f* normal) = 0;
    // The agent to snap to (position, radius); false without one. The
    // selection picks it: the hovered agent, else in mouse-look the
    // automatic target and otherwise the current target (UI flag 30),
    // when it is hovered or its interaction kind is 7, 8 or 9.
    virtual bool SnapCandidate(Coord3f* position, float* radius) = 0;
    virtual bool SearchGround(const Coord3f& at, float distance, Coord3f* point) = 0;
    virtual bool AimVector(float maxRange, Coord3f* vector) = 0;
    virtual bool LineOfSight(const Coord3f& from, const Coord3f& to, bool withBlocking, Coord3f* blocking) = 0;
    virtual bool CastRay(const Coord3f& from, const Coord3f& to, uint32_t mask, Coord3f* hit) = 0;
    virtual bool CylinderCollides(float height, float radius, const Coord3f& at) = 0;
    // The loaded preview model's bounding box size; false while it loads.
    virtual bool PreviewExtent(Coord3f* extent) = 0;
    // The pointer ray from the selection cursor moved by a screen offset.
    virtual bool CursorRay(Coord2f offset, float length, uint32_t mask, Coord3f* point) = 0;
    virtual Coord2f Project(const Coord3f& point) = 0;
    virtual float ScreenWidth() = 0;
    virtual float ScreenHeight() = 0;

    virtual void AgentsInRadius(const Coord3f& centre, float radius, TArray<GpGroundAgent>* agents) = 0;
    virtual void SetAgentHighlight(uint32_t agentId, uint32_t flags, bool on) = 0;
    // Dynamic props within the radius; none while the account turns prop
    // highlights off.
    virtual void PropsInRadius(const Coord3f& centre, float radius, TArray<GpGroundProp>* props) = 0;
    virtual void SetPropHighlight(uint32_t propId, uint32_t flags, bool on) = 0;
    virtual bool DecorationAreaAllowed(float height, float radius, const Coord3f& centre) = 0;
    // The density check also hands back the decorations it counted.
    virtual bool DecorationDensityAllowed(float height, float radius, const Coord3f& centre,
                                          TArray<uint32_t>* agents, TArray<uint32_t>* props) = 0;

    // The preview model's file, told just before ModelsBegin when the skill
    // has one.
    virtual void ModelsPreview(const char16_t* file) { (void)file; }
    // The decal's two textures, told just before ModelsBegin when the skill
    // shows a decal.
    virtual void ModelsDecalTextures(const char16_t* const textures[2]) { (void)textures; }
    virtual void ModelsBegin(bool preview, bool decal, bool rotate) = 0;
    virtual void ModelsPlace(const GpGroundPose& pose) = 0;
    virtual void ModelsHide() = 0;
    virtual void ModelsEnd() = 0;
    virtual void DecalFade(float value) = 0;

    virtual void SkillActivate(uint32_t slot, const Coord3f& position, const Coord3f& angles) = 0;
    virtual void SkillCancel() = 0;
    virtual void ChatSystemText(uint32_t textId) = 0;
};


class CGpGroundTargeting final : public IGpPart {
public:
    explicit CGpGroundTargeting(IGpGroundEnv* env) : m_env(env) {}
    ~CGpGroundTargeting() override { End(); }

    void Create(const GpFrameRanges& ranges) override { m_sceneFrameId = ranges.sceneFrameId; }
    void Update(float elapsedSeconds) override;

    void Begin(uint32_t slot, const GpGroundSkill* skill);
    void End();
    // False when the place was refused (its text is in chat; aiming goes on).
    bool Confirm();
    bool Cancel();
    bool IsInRange() const { return m_skill && (m_flags & GP_GROUND_IN_RANGE); }
    void SetMouseOverWorld(bool over);

    bool OnMouseDown(uint32_t button, uint32_t modifiers, Coord2f point);
    void OnPointerMove(Coord2f point);
    bool OnCapturedMove(Coord2f delta);
    bool OnMouseUp(uint32_t button);
    bool OnActionPressed(uint32_t action);
    bool OnActionReleased(uint32_t action);

    uint32_t GetFlags() const { return m_flags; }
    bool HasTarget() const { return m_hasTarget; }
    Coord3f GetTarget() const { return m_target; }
    Coord3f GetCentre() const { return m_centre; }
    float GetHeading() const { return m_heading; }
    float GetDecalFade() const { return m_decalFade; }
    bool IsAiming() const { return m_skill != nullptr; }

private:
    void Step();
    bool ReachTest(const GpGroundCaster& caster, const Coord3f& point, Coord3f* blocking);
    void Footprint();
    void Highlights();
    void ClearHighlights();
    float AngleTo(const Coord3f& v) const;
    Quaternion Orientation() const;
    float Radius() const { return m_skill->radius > 0 ? m_skill->radius : 10.0f; }
    bool Rotatable() const { return (m_skill->abilityFlags2 & GP_ABILITY_ROTATABLE) != 0; }
    bool Valid() const;

    IGpGroundEnv* m_env;
    uint32_t m_sceneFrameId = 0;
    const GpGroundSkill* m_skill = nullptr;
    uint32_t m_slot = GP_SKILLBAR_SLOTS;
    uint32_t m_flags = 0;
    bool m_hasShape = false;
    float m_shapeHeight = 0, m_shapeRadius = 0;
    bool m_leftDown = false;
    bool m_rightDown = false;
    Coord2f m_rightStart{0, 0};
    Coord2f m_rotateOffset{0, 0};
    Coord2f m_rotateReference{0, 0};
    float m_decalFade = 1.0f;
    bool m_hasTarget = false;
    Coord3f m_target{0, 0, 0};
    Coord3f m_centre{0, 0, 0};
    float m_heading = 0, m_headingOffset = 0;
    Coord3f m_direction{1, 0, 0};
    Coord3f m_normal{0, 0, 1};
    Coord3f m_forward{1, 0, 0}, m_up{0, 0, 1};
    Coord3f m_handle{0, 0, 0};
    void HighlightDense(const TArray<uint32_t>& agents, const TArray<uint32_t>& props);

    TArray<uint32_t> m_highlighted;
    TArray<uint32_t> m_highlightedProps;
    TArray<GpGroundAgent> m_scratch;
    TArray<GpGroundProp> m_scratchProps;
    TArray<uint32_t> m_denseAgents, m_denseProps;
};

// The three angles of a rotation given as a quaternion.
Coord3f GpGroundQuaternionToAngles(const Quaternion& q);
// A vector turned by a unit quaternion.
Coord3f GpGroundRotate(const Quaternion& q, const Coord3f& v);
