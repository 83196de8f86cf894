// The camera tweaker and the blended camera settings.

#include "Vara/WorldView/Camera/WvCameraTweaker.h"
#include "Vara/WorldView/Camera/WvCameraMath.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

using namespace WvCam;

namespace {


// CameraTweakerCreate fills this pointer and CameraTweakerDestroy deletes the object and clears
// it. CameraSettings() hands it out to callers.
CCameraTweaker* s_cameraTweaker = nullptr;
// A static object, so it stays while tweakers are created and deleted. Start and End therefore set
// its fields by hand, where a fresh object would get them from its initialisers.
CWvCameraSettings s_blendedSettings;

// Fields that a notice doesn't use stay zero, so a listener that reads the wrong one gets 0 and
// not stack garbage.
CameraOldValue OldFloats(float a, float b = 0) {
    CameraOldValue old = {};
    old.value[0] = a;
    old.value[1] = b;
    return old;
}

}  // namespace

// The empty initialiser zeroes the whole preset first, so a field added to CameraPreset without a
// line here starts at 0 or null.
CameraPreset CameraPresetDefaults() {
    CameraPreset p = {};
    p.flags = 0;
    p.targetHeightScale = 0.8f;
    p.surfaceDepthRange = 300.0f;
    p.surfaceLiftScale = 0.5f;
    p.mouseLookSpeed = 1.0f;
    p.debugControllerType = 2;
    // In radians: 50 degrees * 0.017453292 is about 0.87266. SetContentOverride converts its
    // records to the same unit.
    p.fov = 0.87266463f;
    p.fovLimits[0] = 1 * DEG;
    p.fovLimits[1] = 179 * DEG;
    p.debugClimbSpeed = 100;
    p.debugFovBlendRate = 1.0f;
    p.debugMoveSpeed = 200;
    p.debugMoveBlendRate = 0.5f;
    p.debugPitchSpeed = 9 * DEG;
    p.debugRollSpeed = 6 * DEG;
    p.debugTurnBlendRate = 1.0f;
    p.debugYawSpeed = 9 * DEG;
    p.debugOrbitDistance = 300;
    p.debugOrbitTarget = nullptr;
    p.debugViewRect[0] = -1;
    p.debugViewRect[1] = -1;
    p.debugViewRect[2] = 1;
    p.debugViewRect[3] = 1;
    p.duelCenterBlend = 0;
    p.duelCenterRate = 5.0f;
    p.duelPitchLimit = 9 * DEG;
    p.duelPitchLimitMax = 20 * DEG;
    p.duelPitchSoftLimit = 7 * DEG;
    p.duelPitchRate = 1.0f;
    p.duelYawLimit = 9 * DEG;
    p.duelYawLimitMax = 20 * DEG;
    p.duelYawSoftLimit = 7 * DEG;
    p.duelYawRate = 1.0f;
    p.snapBehindTime = 0.4f;
    p.followTurnRate = 2.0f;
    p.followTurnAngle = 170 * DEG;
    p.yawStickSpeed = 90 * DEG;
    p.pitchStickSpeed = 60 * DEG;
    p.firstPerson = 0;
    p.transitionActive = 0;
    p.pitchLimits[0] = -72 * DEG;
    p.pitchLimits[1] = 72 * DEG;
    static constexpr float HEIGHTS[CHAR_RACES][2] = {
        {0.71f, 0.71f}, {1.6f, 1.6f}, {1.32f, 1.25f}, {1.77f, 1.62f}, {1.32f, 1.25f}};
    for (unsigned race = 0; race < CHAR_RACES; ++race) {
        p.characterHeightScale[race][0] = HEIGHTS[race][0];
        p.characterHeightScale[race][1] = HEIGHTS[race][1];
        // Sex 2 has a column of its own, so GetCharacterHeightScale passes its range check for it
        // and returns this 0, not the fallback 1.
        p.characterHeightScale[race][2] = 0;
    }
    p.steepPitchFov = 90 * DEG;
    p.steepPitchRange[0] = 48 * DEG;
    p.steepPitchRange[1] = 64 * DEG;
    p.centerBlendRate = 20;
    p.eyeBlendRate = 20;
    p.zoomRange[0] = 100;
    p.zoomRange[1] = 600;
    p.stereoEyeSeparation = 1.2f;
    p.stereoConvergence = 0.7f;
    p.screenshotTileFactor = 4.0f;
    p.shoulderOffset = -40;
    p.zoomLiftScale = 0.25f;
    p.heightOptionScale = 30;
    p.heightOptionBaseScaled = 0.6f;
    p.heightOptionBase = 0;
    return p;
}

// ---- The tweaker ----

CCameraTweaker::CCameraTweaker() {
    // Built once and copied, so all presets start identical and differ only after a setter has run
    // while one of them was active.
    const CameraPreset defaults = CameraPresetDefaults();
    for (CameraPreset& preset : m_presets)
        preset = defaults;
}

// Listeners go first, while the presets can still be read, then the agents are told to forget this
// object. Both hold its address, which is invalid once the destructor is done.
CCameraTweaker::~CCameraTweaker() {
    // Listeners unregister in their destruction notice.
    while (m_notifier.Count()) {
        // The count has to fall with each call. If a listener returns without unregistering, the
        // entry is removed by force below, otherwise the loop would call the same listener
        // forever.
        const unsigned before = m_notifier.Count();
        m_notifier[0]->OnCameraTweakerDestroyed();
        ASSERTMSG(m_notifier.Count() < before, "m_notifier.IsEmpty()");
        if (m_notifier.Count() >= before)
            m_notifier.RemoveAt(0);
    }
    for (CameraPreset& preset : m_presets)
        if (preset.debugOrbitTarget) {
            preset.debugOrbitTarget->RemoveCameraListener(this);
            preset.debugOrbitTarget = nullptr;
        }
}

bool CCameraTweaker::IsRegistered(const ICameraTweakerNotify* handler) const {
    for (const ICameraTweakerNotify* present : m_notifier)
        if (present == handler)
            return true;
    return false;
}

// The list keeps the bare pointer and takes no ownership, so a handler has to unregister before it
// dies. A handler entered twice would hear each notice twice, hence the second assertion.
void CCameraTweaker::Register(ICameraTweakerNotify* handler) {
    ASSERTMSG(handler, "handler");
    ASSERTMSG(!IsRegistered(handler), "!m_notifier.IsRegistered(handler)");
    m_notifier.Add(handler);
}

// Returns at the first match because the indices shift after RemoveAt. Reaching the end of the
// loop means that the handler was not in the list.
void CCameraTweaker::Unregister(ICameraTweakerNotify* handler) {
    ASSERTMSG(handler, "handler");
    for (unsigned i = 0; i < m_notifier.Count(); ++i)
        if (m_notifier[i] == handler) {
            m_notifier.RemoveAt(i);
            return;
        }
    ASSERTMSG(false, "m_notifier.IsRegistered(handler)");
}

void CCameraTweaker::RefreshCamera() {
    if (m_refresh)
        m_refresh->RefreshCamera();
}

// Called after the new value is stored, so a listener reads the new value from the tweaker and the
// former one from old. A listener that registers during the loop is not in the copy and hears its
// first notice with the next change.
void CCameraTweaker::Notify(CameraNotice notice, const CameraOldValue& old) {
    // A listener may unregister itself (or another) while it hears.
    TArray<ICameraTweakerNotify*> listeners(m_notifier);
    // The copy may name a listener that an earlier one has just removed and perhaps deleted.
    // IsRegistered compares addresses in the live list, without touching the object, before the
    // call is made.
    for (ICameraTweakerNotify* listener : listeners)
        if (IsRegistered(listener))
            listener->OnCameraTweakerChanged(notice, old);
}

// The field must belong to the active preset. Setting the value it already holds still sends a
// notice, with old equal to new.
void CCameraTweaker::SetFloat(float* field, float value, CameraNotice notice) {
    const float old = *field;
    *field = value;
    Notify(notice, OldFloats(old));
}

// Both ends are stored before the single notice, so no listener sees a new lower end next to a
// former upper end. The order of lo and hi is not checked.
void CCameraTweaker::SetPair(float* field, float lo, float hi, CameraNotice notice) {
    const CameraOldValue old = OldFloats(field[0], field[1]);
    field[0] = lo;
    field[1] = hi;
    Notify(notice, old);
}

void CCameraTweaker::SetInt(int32_t* field, int32_t value, CameraNotice notice) {
    CameraOldValue old = {};
    old.integer = *field;
    *field = value;
    Notify(notice, old);
}

// The former state goes out as 0 or 1, not as the bit's mask: for CAMERA_FLAG_VARA_TIME, whose
// mask is 4, a set bit is reported as 1.
void CCameraTweaker::SetFlag(uint32_t bit, bool on, CameraNotice notice) {
    CameraOldValue old = {};
    old.integer = (Active().flags & bit) ? 1 : 0;
    Active().flags = on ? Active().flags | bit : Active().flags & ~bit;
    Notify(notice, old);
}

// The command line can force the answer to true, so after SetFovZoom(false) this may still return
// true.
bool CCameraTweaker::GetFovZoom() const {
    return (Get().flags & CAMERA_FLAG_FOV_ZOOM) || CameraHost()->GetCommandLineFlag(CAMERA_COMMAND_LINE_FOV);
}

// An unchanged type returns early, which spares the camera a needless re-selection. Listeners hear
// of the change before the refresh, so they are up to date when the controller is chosen.
void CCameraTweaker::SetDebugControllerType(int32_t type) {
    if (Active().debugControllerType == type)
        return;
    SetInt(&Active().debugControllerType, type, CAMERA_NOTICE_DEBUG_CONTROLLER_TYPE);
    RefreshCamera();
}

// The tweaker should be one listener of an agent however many presets point to it. If presets 0
// and 1 both hold A and preset 0 is active, setting B keeps the listener on A for preset 1 and
// adds one to B.
void CCameraTweaker::SetDebugOrbitTarget(ICameraAgent* agent) {
    ICameraAgent* old = Active().debugOrbitTarget;
    if (old == agent)
        return;
    Active().debugOrbitTarget = agent;
    // Another preset may still point to the old agent: keep hearing of it.
    bool stillHeld = false;
    for (const CameraPreset& preset : m_presets)
        stillHeld |= preset.debugOrbitTarget == old;
    if (old && !stillHeld)
        old->RemoveCameraListener(this);
    // The active preset is left out because it already holds the new agent from the assignment
    // above. Counting it would make alreadyHeard true each time and the listener would not be
    // added.
    bool alreadyHeard = false;
    for (unsigned i = 0; i < CAMERA_TWEAKER_PRESETS; ++i)
        alreadyHeard |= i != m_current && m_presets[i].debugOrbitTarget == agent;
    if (agent && !alreadyHeard)
        agent->AddCameraListener(this);
    CameraOldValue value = {};
    value.agent = old;
    Notify(CAMERA_NOTICE_DEBUG_ORBIT_TARGET, value);
}

// Saves the four former edges before writing, since rect points into the live preset.
void CCameraTweaker::SetDebugViewRect(float left, float top, float right, float bottom) {
    float* rect = Active().debugViewRect;
    CameraOldValue old = {};
    for (unsigned i = 0; i < 4; ++i)
        old.value[i] = rect[i];
    rect[0] = left;
    rect[1] = top;
    rect[2] = right;
    rect[3] = bottom;
    Notify(CAMERA_NOTICE_DEBUG_VIEW_RECT, old);
}

// Race and sex are checked at run time here because a bad index would read past the table. The log
// flag keeps a caller that asks each frame from flooding the log.
float CCameraTweaker::GetCharacterHeightScale(uint32_t race, uint32_t sex) const {
    if (race >= CHAR_RACES || sex >= CHAR_SEXES) {
        if (!m_loggedHeightScale)
            LogPrintfA(LOG_ERROR, "camera: no height scale for race %u sex %u; using 1", race, sex);
        m_loggedHeightScale = true;
        return 1.0f;
    }
    return Get().characterHeightScale[race][sex];
}

void CCameraTweaker::SetCharacterHeightScale(uint32_t race, uint32_t sex, float value) {
    ASSERTMSG(race < CHAR_RACES, "race < CHAR_RACES");
    ASSERTMSG(sex < CHAR_SEXES, "sex < CHAR_SEXES");
    CameraOldValue old = {};
    old.race = race;
    old.sex = sex;
    old.value[0] = Active().characterHeightScale[race][sex];
    Active().characterHeightScale[race][sex] = value;
    Notify(CAMERA_NOTICE_CHARACTER_HEIGHT_SCALE, old);
}

// The former type is read before the switch, since Get() follows m_current. Listeners receive one
// notice with the old index, not one per value that differs, and here the refresh comes before the
// notice.
void CCameraTweaker::SetPreset(unsigned preset) {
    ASSERTMSG(preset < CAMERA_TWEAKER_PRESETS, "preset < CAMERA_TWEAKER_PRESETS");
    const unsigned old = m_current;
    const int32_t oldType = Get().debugControllerType;
    m_current = preset;
    if (Get().debugControllerType != oldType)
        RefreshCamera();
    CameraOldValue value = {};
    value.integer = static_cast<int32_t>(old);
    Notify(CAMERA_NOTICE_PRESET, value);
}

// Clears the pointer in the inactive presets too, or a later SetPreset would bring back a dead
// agent. A notice goes out only if the active preset lost its target, and by then
// GetDebugOrbitTarget() returns null.
void CCameraTweaker::OnCameraAgentDestroyed(ICameraAgent* agent) {
    bool current = false;
    for (unsigned i = 0; i < CAMERA_TWEAKER_PRESETS; ++i)
        if (m_presets[i].debugOrbitTarget == agent) {
            m_presets[i].debugOrbitTarget = nullptr;
            current |= i == m_current;
        }
    if (current) {
        CameraOldValue value = {};
        value.agent = agent;
        Notify(CAMERA_NOTICE_DEBUG_ORBIT_TARGET, value);
    }
    agent->RemoveCameraListener(this);
}

void CameraTweakerCreate() {
    ASSERTMSG(s_cameraTweaker == nullptr, "s_cameraTweaker == NULL");
    s_cameraTweaker = MemNew<CCameraTweaker>(MemCategoryGetVara());
}

void CameraTweakerDestroy() {
    ASSERTMSG(s_cameraTweaker != nullptr, "s_cameraTweaker != NULL");
    // The pointer is cleared after the delete because the destructor calls listeners, and
    // CWvCameraSettings reaches the tweaker through CameraSettings() to unregister.
    MemDelete(s_cameraTweaker);
    s_cameraTweaker = nullptr;
}

CCameraTweaker* CameraSettings() {
    ASSERTMSG(s_cameraTweaker, "s_cameraTweaker != NULL");
    return s_cameraTweaker;
}

// ---- The blended settings ----

void CameraSpringStep(float* value, float target, float* velocity, float blendTime, float dt) {
    const float w = 2.0f / blendTime;
    const float x = *value - target;
    const float e = (x * w + *velocity) * dt;
    const float wdt = w * dt;
    const float k = 1.0f / (1.0f + wdt + wdt * wdt * 0.5f + wdt * wdt * wdt * (1.0f / 6.0f));
    *velocity = (*velocity - e * w) * k;
    *value = target + (x + e) * k;
}

CWvCameraSettings* WvCameraSettingsGet() { return &s_blendedSettings; }

// Limits to the range as blended so far, not to its target. With 100 to 600, 50 gives 100 and 900
// gives 600; a NaN gives the lower end, because fmax returns its other operand.
float CWvCameraSettings::ClampZoom(float distance) const {
    return std::fmin(std::fmax(distance, m_zoom[0]), m_zoom[1]);
}

// Needs an existing tweaker. Takes its values at once, with no blend, and puts the zoom distance
// in the middle: 100 to 600 gives 350. The registration bit lets a second Start pass without
// registering twice.
void CWvCameraSettings::Start() {
    CCameraTweaker* tweaker = CameraSettings();
    m_fovBlendTime = m_zoomBlendTime = 0.1f;
    m_fov = m_fovTarget = tweaker->GetFov();
    m_fovSpeed = 0;
    for (unsigned i = 0; i < 2; ++i) {
        m_zoom[i] = m_zoomTarget[i] = tweaker->GetZoomRange()[i];
        m_zoomSpeed[i] = 0;
    }
    if (!(m_flags & BIT_ZOOM_FIXED))
        m_zoomDistance = (m_zoom[0] + m_zoom[1]) * 0.5f;
    if (!(m_flags & BIT_CAMERA_TWEAKER_REGISTERED)) {
        tweaker->Register(this);
        m_flags |= BIT_CAMERA_TWEAKER_REGISTERED;
    }
}

// The bit is already clear if the tweaker was destroyed first, and then CameraSettings() must not
// be called.
void CWvCameraSettings::End() {
    if (m_flags & BIT_CAMERA_TWEAKER_REGISTERED) {
        CameraSettings()->Unregister(this);
        m_flags &= ~BIT_CAMERA_TWEAKER_REGISTERED;
    }
    // The object lives as long as the world view context: the next one
    // starts from nothing.
    m_override = nullptr;
    m_flags = 0;
    m_fovBlendTime = m_zoomBlendTime = 0.1f;
    m_fov = m_fovTarget = m_fovSpeed = 0;
    for (unsigned i = 0; i < 2; ++i)
        m_zoom[i] = m_zoomTarget[i] = m_zoomSpeed[i] = 0;
    m_zoomDistance = 0;
    m_shoulderOverride = m_heightOverride = m_liftOverride = 0;
    m_sink = nullptr;
}

void CWvCameraSettings::OnCameraTweakerChanged(CameraNotice notice, const CameraOldValue&) {
    if (m_override)
        return;
    // A change made in the tweaker takes effect at once: value and target are set together and the
    // speed is cleared, so the next spring step stays put. During an override it is ignored, as
    // SetContentOverride(nullptr) reads the tweaker again.
    if (notice == CAMERA_NOTICE_FOV) {
        m_fov = m_fovTarget = CameraSettings()->GetFov();
        m_fovSpeed = 0;
    } else if (notice == CAMERA_NOTICE_ZOOM_RANGE) {
        for (unsigned i = 0; i < 2; ++i) {
            m_zoom[i] = m_zoomTarget[i] = CameraSettings()->GetZoomRange()[i];
            m_zoomSpeed[i] = 0;
        }
    }
}

void CWvCameraSettings::OnCameraTweakerDestroyed() {
    ASSERTMSG(m_flags & BIT_CAMERA_TWEAKER_REGISTERED, "m_flags.TestBit(BIT_CAMERA_TWEAKER_REGISTERED)");
    CameraSettings()->Unregister(this);
    m_flags &= ~BIT_CAMERA_TWEAKER_REGISTERED;
}

void CWvCameraSettings::Advance(float dt) {
    CameraSpringStep(&m_fov, m_fovTarget, &m_fovSpeed, m_fovBlendTime, dt);
    const float before[2] = {m_zoom[0], m_zoom[1]};
    for (unsigned i = 0; i < 2; ++i)
        CameraSpringStep(&m_zoom[i], m_zoomTarget[i], &m_zoomSpeed[i], m_zoomBlendTime, dt);
    // The sink is called only when the two ends together moved by more than 1e-6 in this step, so
    // a settled range causes no calls.
    if (std::fabs(m_zoom[0] - before[0]) + std::fabs(m_zoom[1] - before[1]) > 1e-6f && m_sink)
        m_sink->SetZoomRange(m_zoom[0], m_zoom[1]);
}

// Compares addresses, so a record edited in place and passed again counts as unchanged. The checks
// come before the first assignment, which leaves the former override and targets in force when a
// record is refused.
bool CWvCameraSettings::SetContentOverride(const ContentCameraSettings* record) {
    if (CameraHost()->GetCommandLineFlag(CAMERA_COMMAND_LINE_FOV) || record == m_override)
        return false;
    if (record) {
        // Content records come from files: a value the camera cannot use is
        // refused here rather than turning the camera into NaN later.
        DATA_CHECK(std::isfinite(record->fovDegrees) && record->fovDegrees >= 1.0f && record->fovDegrees <= 179.0f,
                   false, "camera settings: field of view %f out of range", record->fovDegrees);
        DATA_CHECK(std::isfinite(record->zoomMin) && std::isfinite(record->zoomMax) && record->zoomMin >= 0 &&
                       record->zoomMin <= record->zoomMax && record->zoomMax <= 1e6f,
                   false, "camera settings: zoom range %f to %f unusable", record->zoomMin, record->zoomMax);
        m_override = record;
        const float seconds = static_cast<float>(static_cast<double>(record->blendTimeMs) / 1000.0);
        // 250 ms gives 0.25 s and 0 ms gives 0.1 s. The floor keeps CameraSpringStep from dividing
        // by zero.
        m_fovBlendTime = m_zoomBlendTime = std::fmax(0.1f, seconds);
        m_fovTarget = record->fovDegrees * 0.017453292f;
        m_zoomTarget[0] = record->zoomMin;
        m_zoomTarget[1] = record->zoomMax;
        return true;
    }
    // The blend times stay as the last record set them, so the way back takes as long as the way
    // in. The zoom distance moves to the middle of the target range immediately, while the range
    // itself is still blending.
    m_override = nullptr;
    CCameraTweaker* tweaker = CameraSettings();
    m_fovTarget = tweaker->GetFov();
    m_zoomTarget[0] = tweaker->GetZoomRange()[0];
    m_zoomTarget[1] = tweaker->GetZoomRange()[1];
    if (!(m_flags & BIT_ZOOM_FIXED))
        m_zoomDistance = (m_zoomTarget[0] + m_zoomTarget[1]) * 0.5f;
    return true;
}

// A zoomDistance of 0 means leave the distance alone. The fixed bit changes last, so a call with
// 250 and fixed set first stores the clamped 250 and then locks it.
void CWvCameraSettings::SetOverrides(float shoulder, float height, float lift, float zoomDistance, bool fixed) {
    m_shoulderOverride = shoulder;
    m_heightOverride = height;
    m_liftOverride = lift;
    if (zoomDistance != 0) {
        if (!(m_flags & BIT_ZOOM_FIXED))
            m_zoomDistance = ClampZoom(zoomDistance);
        CameraHost()->SaveZoomDistance(m_zoomDistance);
    }
    m_flags = fixed ? m_flags | BIT_ZOOM_FIXED : m_flags & ~BIT_ZOOM_FIXED;
}

// Call after Start, since the clamp uses the blended range and that is 0 to 0 after End. The
// distance in force is written back, so a saved 900 becomes 600 under the default range.
void CWvCameraSettings::RestoreZoomDistance() {
    const float saved = CameraHost()->GetSavedZoomDistance();
    if (!(m_flags & BIT_ZOOM_FIXED))
        m_zoomDistance = ClampZoom(saved);
    CameraHost()->SaveZoomDistance(m_zoomDistance);
}

// While the zoom is fixed the argument is ignored, and the host is given the distance being held.
void CWvCameraSettings::StoreZoomDistance(float distance) {
    if (!(m_flags & BIT_ZOOM_FIXED))
        m_zoomDistance = ClampZoom(distance);
    CameraHost()->SaveZoomDistance(m_zoomDistance);
}
