/*
 * Holds the camera's tuning values and the smoothed field of view and zoom range derived from
 * them. A setter on CCameraTweaker writes into the active preset and, for most values, passes the
 * former value through Notify to the registered listeners. CWvCameraSettings is such a listener:
 * it copies field of view and zoom range, moves them towards their targets in Advance, and reports
 * a moving range to its sink. Create the tweaker before CWvCameraSettings::Start, which registers
 * with it; End and the tweaker's destruction may then come in either order.
 */
#pragma once
// The camera tweaker: every number that shapes the world camera, in three
// complete presets of which one is active. Setters tell every listener which
// value changed and what it held before; the listeners (the blended settings,
// the controllers) never keep a value without hearing of its change.
//
// And the blended camera settings (CWvCameraSettings): the field of view and
// the zoom range the controllers use, following the tweaker (or a content
// override) over a short spring instead of jumping, with the overrides of
// the look-at point and the player's remembered zoom distance.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Char/CharConst.h"
#include "Vara/WorldView/Camera/WvCameraHooks.h"

// Also the exclusive upper limit of the index that SetPreset accepts.
constexpr unsigned CAMERA_TWEAKER_PRESETS = 3;

// Flag bits of a preset.
constexpr uint32_t CAMERA_FLAG_DEBUG_COLLISION = 1u << 0;
// Not the whole answer on its own: GetFovZoom() also returns true when the host reports the
// command-line field of view flag.
constexpr uint32_t CAMERA_FLAG_FOV_ZOOM = 1u << 1;
constexpr uint32_t CAMERA_FLAG_VARA_TIME = 1u << 2;

// The notices, numbered as the listeners' operations.
enum CameraNotice : unsigned {
    CAMERA_NOTICE_TARGET_HEIGHT_SCALE = 0,
    CAMERA_NOTICE_SURFACE_DEPTH_RANGE = 1,
    CAMERA_NOTICE_SURFACE_LIFT_SCALE = 2,
    // Sent only when the type really differs, unlike the notices that come from SetFloat, SetPair
    // or SetFlag.
    CAMERA_NOTICE_DEBUG_CONTROLLER_TYPE = 3,
    CAMERA_NOTICE_DUEL_CENTER_BLEND = 4,
    CAMERA_NOTICE_DUEL_CENTER_RATE = 5,
    CAMERA_NOTICE_DUEL_PITCH_LIMIT = 6,
    CAMERA_NOTICE_DUEL_PITCH_LIMIT_MAX = 7,
    CAMERA_NOTICE_DUEL_PITCH_SOFT_LIMIT = 8,
    CAMERA_NOTICE_DUEL_PITCH_RATE = 9,
    CAMERA_NOTICE_DUEL_YAW_LIMIT = 10,
    CAMERA_NOTICE_DUEL_YAW_LIMIT_MAX = 11,
    CAMERA_NOTICE_DUEL_YAW_SOFT_LIMIT = 12,
    CAMERA_NOTICE_DUEL_YAW_RATE = 13,
    CAMERA_NOTICE_FIRST_PERSON = 14,
    // With CAMERA_NOTICE_ZOOM_RANGE, one of the two notices that CWvCameraSettings acts on; it
    // ignores the rest.
    CAMERA_NOTICE_FOV = 15,
    CAMERA_NOTICE_FOV_LIMITS = 16,
    CAMERA_NOTICE_FOLLOW_TURN_ANGLE = 17,
    CAMERA_NOTICE_PITCH_STICK_SPEED = 18,
    CAMERA_NOTICE_SNAP_BEHIND_TIME = 19,
    CAMERA_NOTICE_FOLLOW_TURN_RATE = 20,
    CAMERA_NOTICE_YAW_STICK_SPEED = 21,
    CAMERA_NOTICE_PITCH_LIMITS = 22,
    // Stands for a change of many values at once. The old preset's index is in integer.
    CAMERA_NOTICE_PRESET = 23,
    CAMERA_NOTICE_CHARACTER_HEIGHT_SCALE = 24,
    CAMERA_NOTICE_DEBUG_CLIMB_SPEED = 25,
    CAMERA_NOTICE_DEBUG_FOV_BLEND_RATE = 26,
    CAMERA_NOTICE_DEBUG_MOVE_SPEED = 27,
    CAMERA_NOTICE_DEBUG_MOVE_BLEND_RATE = 28,
    CAMERA_NOTICE_DEBUG_PITCH_SPEED = 29,
    CAMERA_NOTICE_DEBUG_ROLL_SPEED = 30,
    CAMERA_NOTICE_DEBUG_TURN_BLEND_RATE = 31,
    CAMERA_NOTICE_DEBUG_YAW_SPEED = 32,
    CAMERA_NOTICE_STEEP_PITCH_FOV = 33,
    CAMERA_NOTICE_STEEP_PITCH_RANGE = 34,
    CAMERA_NOTICE_TRANSITION_ACTIVE = 35,
    CAMERA_NOTICE_CENTER_BLEND_RATE = 36,
    CAMERA_NOTICE_EYE_BLEND_RATE = 37,
    CAMERA_NOTICE_ZOOM_RANGE = 38,
    CAMERA_NOTICE_DEBUG_ORBIT_DISTANCE = 39,
    // Sent by SetDebugOrbitTarget and also when the active preset's target is destroyed. In the
    // second case the old agent is on its way out.
    CAMERA_NOTICE_DEBUG_ORBIT_TARGET = 40,
    CAMERA_NOTICE_DEBUG_VIEW_RECT = 41,
    // For this and the next two notices, integer holds the former state of the flag as 0 or 1.
    CAMERA_NOTICE_DEBUG_COLLISION = 42,
    CAMERA_NOTICE_FOV_ZOOM = 43,
    CAMERA_NOTICE_VARA_TIME = 44,
    // The number of notices, not a notice itself. It has to stay one above the last value.
    CAMERA_NOTICES = 45,
};

// What a value held before its change: one to four floats, an integer (the
// controller type, first person, the transition flag, the old preset), the
// race and sex of a height scale, the old orbit target.
struct CameraOldValue {
    // A single value uses element 0, a pair uses 0 and 1 for its lower and upper end, and the view
    // rectangle uses all four as left, top, right, bottom.
    float value[4];
    int32_t integer;
    // Filled for CAMERA_NOTICE_CHARACTER_HEIGHT_SCALE, where value[0] holds the old factor of that
    // cell. In other notices they are 0, which is also a valid index, so check the notice first.
    uint32_t race, sex;
    // Null in notices other than the orbit target's, and there too if no target was set before.
    ICameraAgent* agent;
};

class ICameraTweakerNotify {
public:
    // The empty default lets a listener that cares only about the tweaker's end leave this out.
    virtual void OnCameraTweakerChanged(CameraNotice notice, const CameraOldValue& old) { (void)notice, (void)old; }
    // The tweaker goes: the listener must unregister here.
    virtual void OnCameraTweakerDestroyed() = 0;

protected:
    // Protected and not virtual: nobody can delete a listener through this interface, which fits a
    // tweaker that does not own its listeners.
    ~ICameraTweakerNotify() = default;
};

// The world camera's re-selection of its controller.
class ICameraRefresh {
public:
    // Called after the debug controller type has changed, either directly or through a switch to a
    // preset with another type.
    virtual void RefreshCamera() = 0;

protected:
    ~ICameraRefresh() = default;
};

// Plain data that is copied whole when the tweaker is built. Angles are in radians. A new value
// needs a field here, a default in CameraPresetDefaults and, if listeners are to hear of it, a
// notice.
struct CameraPreset {
    uint32_t flags;
    float targetHeightScale;
    float surfaceDepthRange;
    float surfaceLiftScale;
    float mouseLookSpeed;
    int32_t debugControllerType;
    float fov;
    // Lower end first, then upper, as in the other two-element ranges here.
    float fovLimits[2];
    float debugClimbSpeed;
    float debugFovBlendRate;
    float debugMoveSpeed;
    float debugMoveBlendRate;
    float debugPitchSpeed;
    float debugRollSpeed;
    float debugTurnBlendRate;
    float debugYawSpeed;
    float debugOrbitDistance;
    // Not owned. The tweaker listens to the agent for as long as a preset points to it and nulls
    // the pointer when the agent is destroyed.
    ICameraAgent* debugOrbitTarget;
    // Left, top, right, bottom. The default of -1, -1, 1, 1 spans 2 in each direction.
    float debugViewRect[4];
    float duelCenterBlend;
    float duelCenterRate;
    float duelPitchLimit;
    float duelPitchLimitMax;
    float duelPitchSoftLimit;
    float duelPitchRate;
    float duelYawLimit;
    float duelYawLimitMax;
    float duelYawSoftLimit;
    float duelYawRate;
    float snapBehindTime;
    float followTurnRate;
    float followTurnAngle;
    float yawStickSpeed;
    float pitchStickSpeed;
    // An integer holding 0 or 1, so that SetInt can store it and report the old value. The getter
    // turns it back into a bool, and transitionActive works the same way.
    int32_t firstPerson;
    int32_t transitionActive;
    float pitchLimits[2];
    // Indexed by race, then sex. The getter checks both indices before it reads.
    float characterHeightScale[CHAR_RACES][CHAR_SEXES];
    float steepPitchFov;
    float steepPitchRange[2];
    float centerBlendRate;
    float eyeBlendRate;
    float zoomRange[2];
    float stereoEyeSeparation;
    float stereoConvergence;
    float screenshotTileFactor;
    float shoulderOffset;
    float zoomLiftScale;
    float heightOptionScale;
    float heightOptionBaseScaled;
    float heightOptionBase;
};

// The defaults every preset starts from.
CameraPreset CameraPresetDefaults();

// Reads go through Get() and writes through Active(), so both follow m_current and an inactive
// preset can't be edited until SetPreset selects it. It listens to agents because presets keep
// pointers to them.
class CCameraTweaker final : public ICameraAgentListener {
public:
    CCameraTweaker();
    ~CCameraTweaker();
    // Not copyable: listeners and agents hold this object's address, and a copy would carry their
    // pointers without being registered with the agents.
    CCameraTweaker(const CCameraTweaker&) = delete;
    CCameraTweaker& operator=(const CCameraTweaker&) = delete;

    void Register(ICameraTweakerNotify* handler);
    void Unregister(ICameraTweakerNotify* handler);
    bool IsRegistered(const ICameraTweakerNotify* handler) const;
    // Not owned. Null is allowed and makes RefreshCamera() do nothing, so pass null before the
    // refresh object dies.
    void SetRefresh(ICameraRefresh* refresh) { m_refresh = refresh; }
    void RefreshCamera();

    unsigned GetPresetCount() const { return CAMERA_TWEAKER_PRESETS; }
    unsigned GetCurrentPreset() const { return m_current; }
    // Setting the index that is already active still sends CAMERA_NOTICE_PRESET, but causes no
    // refresh.
    void SetPreset(unsigned preset);
    // The reference is bound to one preset. After SetPreset it still shows the former one, so
    // fetch it again and don't keep it.
    const CameraPreset& Get() const { return m_presets[m_current]; }

    bool GetDebugCollision() const { return Get().flags & CAMERA_FLAG_DEBUG_COLLISION; }
    bool GetFovZoom() const;
    bool GetVaraTimeCamera() const { return Get().flags & CAMERA_FLAG_VARA_TIME; }
    void SetDebugCollision(bool on) { SetFlag(CAMERA_FLAG_DEBUG_COLLISION, on, CAMERA_NOTICE_DEBUG_COLLISION); }
    void SetFovZoom(bool on) { SetFlag(CAMERA_FLAG_FOV_ZOOM, on, CAMERA_NOTICE_FOV_ZOOM); }
    void SetVaraTimeCamera(bool on) { SetFlag(CAMERA_FLAG_VARA_TIME, on, CAMERA_NOTICE_VARA_TIME); }

    float GetTargetHeightScale() const { return Get().targetHeightScale; }
    float GetSurfaceDepthRange() const { return Get().surfaceDepthRange; }
    float GetSurfaceLiftScale() const { return Get().surfaceLiftScale; }
    float GetMouseLookSpeed() const { return Get().mouseLookSpeed; }
    int32_t GetDebugControllerType() const { return Get().debugControllerType; }
    float GetFov() const { return Get().fov; }
    // Points to two floats inside the active preset, not to a copy: SetFovLimits changes them in
    // place. The other getters that return a pointer work alike.
    const float* GetFovLimits() const { return Get().fovLimits; }
    float GetDebugClimbSpeed() const { return Get().debugClimbSpeed; }
    float GetDebugFovBlendRate() const { return Get().debugFovBlendRate; }
    float GetDebugMoveSpeed() const { return Get().debugMoveSpeed; }
    float GetDebugMoveBlendRate() const { return Get().debugMoveBlendRate; }
    float GetDebugPitchSpeed() const { return Get().debugPitchSpeed; }
    float GetDebugRollSpeed() const { return Get().debugRollSpeed; }
    float GetDebugTurnBlendRate() const { return Get().debugTurnBlendRate; }
    float GetDebugYawSpeed() const { return Get().debugYawSpeed; }
    float GetDebugOrbitDistance() const { return Get().debugOrbitDistance; }
    ICameraAgent* GetDebugOrbitTarget() const { return Get().debugOrbitTarget; }
    const float* GetDebugViewRect() const { return Get().debugViewRect; }
    float GetDuelCenterBlend() const { return Get().duelCenterBlend; }
    float GetDuelCenterRate() const { return Get().duelCenterRate; }
    float GetDuelPitchLimit() const { return Get().duelPitchLimit; }
    float GetDuelPitchLimitMax() const { return Get().duelPitchLimitMax; }
    float GetDuelPitchSoftLimit() const { return Get().duelPitchSoftLimit; }
    float GetDuelPitchRate() const { return Get().duelPitchRate; }
    float GetDuelYawLimit() const { return Get().duelYawLimit; }
    float GetDuelYawLimitMax() const { return Get().duelYawLimitMax; }
    float GetDuelYawSoftLimit() const { return Get().duelYawSoftLimit; }
    float GetDuelYawRate() const { return Get().duelYawRate; }
    float GetSnapBehindTime() const { return Get().snapBehindTime; }
    float GetFollowTurnRate() const { return Get().followTurnRate; }
    float GetFollowTurnAngle() const { return Get().followTurnAngle; }
    float GetYawStickSpeed() const { return Get().yawStickSpeed; }
    float GetPitchStickSpeed() const { return Get().pitchStickSpeed; }
    bool GetFirstPerson() const { return Get().firstPerson != 0; }
    bool GetTransitionActive() const { return Get().transitionActive != 0; }
    const float* GetPitchLimits() const { return Get().pitchLimits; }
    // Race and sex come from the server's character data: outside the
    // table the factor is 1 (logged once).
    float GetCharacterHeightScale(uint32_t race, uint32_t sex) const;
    float GetSteepPitchFov() const { return Get().steepPitchFov; }
    const float* GetSteepPitchRange() const { return Get().steepPitchRange; }
    float GetCenterBlendRate() const { return Get().centerBlendRate; }
    float GetEyeBlendRate() const { return Get().eyeBlendRate; }
    const float* GetZoomRange() const { return Get().zoomRange; }
    float GetStereoEyeSeparation() const { return Get().stereoEyeSeparation; }
    float GetStereoConvergence() const { return Get().stereoConvergence; }
    float GetScreenshotTileFactor() const { return Get().screenshotTileFactor; }
    float GetShoulderOffset() const { return Get().shoulderOffset; }
    float GetZoomLiftScale() const { return Get().zoomLiftScale; }
    float GetHeightOptionScale() const { return Get().heightOptionScale; }
    float GetHeightOptionBaseScaled() const { return Get().heightOptionBaseScaled; }
    float GetHeightOptionBase() const { return Get().heightOptionBase; }

    void SetTargetHeightScale(float v) { SetFloat(&Active().targetHeightScale, v, CAMERA_NOTICE_TARGET_HEIGHT_SCALE); }
    void SetSurfaceDepthRange(float v) { SetFloat(&Active().surfaceDepthRange, v, CAMERA_NOTICE_SURFACE_DEPTH_RANGE); }
    void SetSurfaceLiftScale(float v) { SetFloat(&Active().surfaceLiftScale, v, CAMERA_NOTICE_SURFACE_LIFT_SCALE); }
    // Written directly, with no notice, so a reader has to ask for it each time it is needed.
    void SetMouseLookSpeed(float v) { Active().mouseLookSpeed = v; }
    void SetDebugControllerType(int32_t type);
    // The blended settings jump to this value at once, unless a content override is in force. The
    // value is in radians and is not checked against fovLimits.
    void SetFov(float v) { SetFloat(&Active().fov, v, CAMERA_NOTICE_FOV); }
    void SetFovLimits(float lo, float hi) { SetPair(Active().fovLimits, lo, hi, CAMERA_NOTICE_FOV_LIMITS); }
    void SetDebugClimbSpeed(float v) { SetFloat(&Active().debugClimbSpeed, v, CAMERA_NOTICE_DEBUG_CLIMB_SPEED); }
    void SetDebugFovBlendRate(float v) { SetFloat(&Active().debugFovBlendRate, v, CAMERA_NOTICE_DEBUG_FOV_BLEND_RATE); }
    void SetDebugMoveSpeed(float v) { SetFloat(&Active().debugMoveSpeed, v, CAMERA_NOTICE_DEBUG_MOVE_SPEED); }
    void SetDebugMoveBlendRate(float v) {
        SetFloat(&Active().debugMoveBlendRate, v, CAMERA_NOTICE_DEBUG_MOVE_BLEND_RATE);
    }
    void SetDebugPitchSpeed(float v) { SetFloat(&Active().debugPitchSpeed, v, CAMERA_NOTICE_DEBUG_PITCH_SPEED); }
    void SetDebugRollSpeed(float v) { SetFloat(&Active().debugRollSpeed, v, CAMERA_NOTICE_DEBUG_ROLL_SPEED); }
    void SetDebugTurnBlendRate(float v) {
        SetFloat(&Active().debugTurnBlendRate, v, CAMERA_NOTICE_DEBUG_TURN_BLEND_RATE);
    }
    void SetDebugYawSpeed(float v) { SetFloat(&Active().debugYawSpeed, v, CAMERA_NOTICE_DEBUG_YAW_SPEED); }
    void SetDebugOrbitDistance(float v) {
        SetFloat(&Active().debugOrbitDistance, v, CAMERA_NOTICE_DEBUG_ORBIT_DISTANCE);
    }
    void SetDebugOrbitTarget(ICameraAgent* agent);
    void SetDebugViewRect(float left, float top, float right, float bottom);
    void SetDuelCenterBlend(float v) { SetFloat(&Active().duelCenterBlend, v, CAMERA_NOTICE_DUEL_CENTER_BLEND); }
    void SetDuelCenterRate(float v) { SetFloat(&Active().duelCenterRate, v, CAMERA_NOTICE_DUEL_CENTER_RATE); }
    void SetDuelPitchLimit(float v) { SetFloat(&Active().duelPitchLimit, v, CAMERA_NOTICE_DUEL_PITCH_LIMIT); }
    void SetDuelPitchLimitMax(float v) { SetFloat(&Active().duelPitchLimitMax, v, CAMERA_NOTICE_DUEL_PITCH_LIMIT_MAX); }
    void SetDuelPitchSoftLimit(float v) {
        SetFloat(&Active().duelPitchSoftLimit, v, CAMERA_NOTICE_DUEL_PITCH_SOFT_LIMIT);
    }
    void SetDuelPitchRate(float v) { SetFloat(&Active().duelPitchRate, v, CAMERA_NOTICE_DUEL_PITCH_RATE); }
    void SetDuelYawLimit(float v) { SetFloat(&Active().duelYawLimit, v, CAMERA_NOTICE_DUEL_YAW_LIMIT); }
    void SetDuelYawLimitMax(float v) { SetFloat(&Active().duelYawLimitMax, v, CAMERA_NOTICE_DUEL_YAW_LIMIT_MAX); }
    void SetDuelYawSoftLimit(float v) { SetFloat(&Active().duelYawSoftLimit, v, CAMERA_NOTICE_DUEL_YAW_SOFT_LIMIT); }
    void SetDuelYawRate(float v) { SetFloat(&Active().duelYawRate, v, CAMERA_NOTICE_DUEL_YAW_RATE); }
    void SetSnapBehindTime(float v) { SetFloat(&Active().snapBehindTime, v, CAMERA_NOTICE_SNAP_BEHIND_TIME); }
    void SetFollowTurnRate(float v) { SetFloat(&Active().followTurnRate, v, CAMERA_NOTICE_FOLLOW_TURN_RATE); }
    void SetFollowTurnAngle(float v) { SetFloat(&Active().followTurnAngle, v, CAMERA_NOTICE_FOLLOW_TURN_ANGLE); }
    void SetYawStickSpeed(float v) { SetFloat(&Active().yawStickSpeed, v, CAMERA_NOTICE_YAW_STICK_SPEED); }
    void SetPitchStickSpeed(float v) { SetFloat(&Active().pitchStickSpeed, v, CAMERA_NOTICE_PITCH_STICK_SPEED); }
    // Stores exactly 0 or 1, so the old value in the notice can be compared directly.
    void SetFirstPerson(bool on) { SetInt(&Active().firstPerson, on ? 1 : 0, CAMERA_NOTICE_FIRST_PERSON); }
    void SetTransitionActive(bool on) {
        SetInt(&Active().transitionActive, on ? 1 : 0, CAMERA_NOTICE_TRANSITION_ACTIVE);
    }
    void SetPitchLimits(float lo, float hi) { SetPair(Active().pitchLimits, lo, hi, CAMERA_NOTICE_PITCH_LIMITS); }
    void SetCharacterHeightScale(uint32_t race, uint32_t sex, float value);
    void SetSteepPitchFov(float v) { SetFloat(&Active().steepPitchFov, v, CAMERA_NOTICE_STEEP_PITCH_FOV); }
    void SetSteepPitchRange(float lo, float hi) {
        SetPair(Active().steepPitchRange, lo, hi, CAMERA_NOTICE_STEEP_PITCH_RANGE);
    }
    void SetCenterBlendRate(float v) { SetFloat(&Active().centerBlendRate, v, CAMERA_NOTICE_CENTER_BLEND_RATE); }
    void SetEyeBlendRate(float v) { SetFloat(&Active().eyeBlendRate, v, CAMERA_NOTICE_EYE_BLEND_RATE); }
    // Keep lo no greater than hi. ClampZoom applies the upper end last, so with a reversed range
    // it returns hi for any distance.
    void SetZoomRange(float lo, float hi) { SetPair(Active().zoomRange, lo, hi, CAMERA_NOTICE_ZOOM_RANGE); }
    // These notify nobody.
    void SetStereoEyeSeparation(float v) { Active().stereoEyeSeparation = v; }
    void SetStereoConvergence(float v) { Active().stereoConvergence = v; }
    void SetScreenshotTileFactor(float v) { Active().screenshotTileFactor = v; }
    void SetShoulderOffset(float v) { Active().shoulderOffset = v; }
    void SetZoomLiftScale(float v) { Active().zoomLiftScale = v; }
    void SetHeightOptionScale(float v) { Active().heightOptionScale = v; }
    void SetHeightOptionBaseScaled(float v) { Active().heightOptionBaseScaled = v; }
    void SetHeightOptionBase(float v) { Active().heightOptionBase = v; }

    // The agent listener: an orbit target goes away.
    void OnCameraAgentDestroyed(ICameraAgent* agent) override;

private:
    // Private, so that outside code can't write a value and skip its notice.
    CameraPreset& Active() { return m_presets[m_current]; }
    void Notify(CameraNotice notice, const CameraOldValue& old);
    // SetFloat and its siblings share one order: read the old value, store the new one, then
    // notify. A listener that reads back through a getter relies on this.
    void SetFloat(float* field, float value, CameraNotice notice);
    void SetPair(float* field, float lo, float hi, CameraNotice notice);
    void SetInt(int32_t* field, int32_t value, CameraNotice notice);
    void SetFlag(uint32_t bit, bool on, CameraNotice notice);

    // Stays below CAMERA_TWEAKER_PRESETS. Get() and Active() index with it unchecked, and
    // SetPreset asserts the limit.
    unsigned m_current = 0;
    CameraPreset m_presets[CAMERA_TWEAKER_PRESETS];
    // Pointers that are not owned. The destructor empties the list by telling the listeners to
    // leave.
    TArray<ICameraTweakerNotify*> m_notifier;
    ICameraRefresh* m_refresh = nullptr;
    // Mutable because the const getter sets it. Once set it stays set for the tweaker's lifetime,
    // so later bad pairs are not logged, even if race and sex differ.
    mutable bool m_loggedHeightScale = false;
};

// The tweaker of the world view context, from its start to its end.
void CameraTweakerCreate();
// Must follow a matching CameraTweakerCreate. Listeners that are still registered are called from
// inside and may use CameraSettings() there.
void CameraTweakerDestroy();
// Asserts that the tweaker exists, so it is meant for the time between create and destroy.
CCameraTweaker* CameraSettings();

// A content camera-settings record: the blend time, the field of view in
// degrees and the zoom range.
struct ContentCameraSettings {
    // Milliseconds. Values under 100 act as 100, because the blend never runs faster than 0.1 s.
    uint64_t blendTimeMs;
    // Accepted from 1 to 179 and converted to radians when the override is taken.
    float fovDegrees;
    // Accepted when 0 <= zoomMin <= zoomMax <= 1e6. Equal ends are allowed and pin the range to
    // one distance.
    float zoomMin, zoomMax;
};

// The blended settings.
class CWvCameraSettings final : public ICameraTweakerNotify {
public:
    // Records whether the tweaker's list holds this object, so Start registers once and End
    // unregisters only if it is needed.
    static constexpr uint32_t BIT_CAMERA_TWEAKER_REGISTERED = 1u << 0;
    // While set, the zoom distance is left alone by Start, by a cleared override and by the store
    // and restore calls. End clears it.
    static constexpr uint32_t BIT_ZOOM_FIXED = 1u << 1;

    // The current controller's zoom range follows the blended one.
    class IZoomRangeSink {
    public:
        // Receives both ends of the range during Advance, on steps in which the range moved.
        virtual void SetZoomRange(float zoomMin, float zoomMax) = 0;

    protected:
        ~IZoomRangeSink() = default;
    };

    void Start();
    void End();
    // Not owned, and null is allowed. End drops the sink, so set it again for the next run, and
    // pass null before the sink dies.
    void SetZoomRangeSink(IZoomRangeSink* sink) { m_sink = sink; }

    // Once per frame with the scaled frame time.
    void Advance(float dt);
    // A record of outside content: a value out of range is logged and the
    // record refused (false); null restores the tweaker's values.
    bool SetContentOverride(const ContentCameraSettings* record);
    // The first three values are only stored, for the getters below. The zoom distance is clamped,
    // kept and saved through the host.
    void SetOverrides(float shoulder, float height, float lift, float zoomDistance, bool fixed);
    void RestoreZoomDistance();
    void StoreZoomDistance(float distance);

    // The value of this moment, part of the way through a blend. GetFovTarget() tells where it
    // will settle.
    float GetFov() const { return m_fov; }
    float GetFovTarget() const { return m_fovTarget; }
    float GetZoomMin() const { return m_zoom[0]; }
    float GetZoomMax() const { return m_zoom[1]; }
    float GetZoomTargetMin() const { return m_zoomTarget[0]; }
    float GetZoomTargetMax() const { return m_zoomTarget[1]; }
    float GetFovBlendTime() const { return m_fovBlendTime; }
    float GetZoomBlendTime() const { return m_zoomBlendTime; }
    float GetZoomDistance() const { return m_zoomDistance; }
    bool IsZoomFixed() const { return m_flags & BIT_ZOOM_FIXED; }
    bool IsRegistered() const { return m_flags & BIT_CAMERA_TWEAKER_REGISTERED; }
    const ContentCameraSettings* GetContentOverride() const { return m_override; }
    float GetShoulderOverride() const { return m_shoulderOverride; }
    float GetHeightOverride() const { return m_heightOverride; }
    float GetLiftOverride() const { return m_liftOverride; }

    void OnCameraTweakerChanged(CameraNotice notice, const CameraOldValue& old) override;
    void OnCameraTweakerDestroyed() override;

private:
    float ClampZoom(float distance) const;

    // The record itself is not copied and the pointer is compared on the next call, so a record
    // should live until it is replaced or cleared. Null means that the tweaker's values apply.
    const ContentCameraSettings* m_override = nullptr;
    uint32_t m_flags = 0;
    // In seconds. It stays at 0.1 or more, since CameraSpringStep divides by it.
    float m_fovBlendTime = 0.1f;
    // Value, target and speed form one spring. Code that sets the value directly must also clear
    // the speed, or the next step carries it past the target.
    float m_fov = 0, m_fovTarget = 0, m_fovSpeed = 0;
    float m_zoomBlendTime = 0.1f;
    // Element 0 is the near end and element 1 the far end. Each end has its own spring, and both
    // share m_zoomBlendTime.
    float m_zoom[2] = {}, m_zoomTarget[2] = {}, m_zoomSpeed[2] = {};
    // The player's distance, not blended. It is clamped when stored and not again while the range
    // moves, so it can lie outside the range during a blend.
    float m_zoomDistance = 0;
    float m_shoulderOverride = 0, m_heightOverride = 0, m_liftOverride = 0;
    IZoomRangeSink* m_sink = nullptr;
};

// One step of the critically damped spring of the blended settings.
void CameraSpringStep(float* value, float target, float* velocity, float blendTime, float dt);

// The blended settings of the world view context.
CWvCameraSettings* WvCameraSettingsGet();
