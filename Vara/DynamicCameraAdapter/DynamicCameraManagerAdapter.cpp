// The dynamic camera adapter: the agent subject, the camera tables, and the
// factory that builds cameras from their content records.

#include "Vara/DynamicCameraAdapter/DynamicCameraManagerAdapter.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/DynamicCameraUtils/DynamicCameraUtils.h"

namespace {

using namespace ContentSchema;

// Builds dynamic cameras from content records and runs them through one DCCameraManager, with one
// agent subject shared by them all. Initialize ties the subject to a viewpoint and sets up the
// manager; before that ActivateCamera is refused. ActivateCamera finds a camera by content id, or
// has BuildCamera read its record through CCameraReader into behaviors, conditions, modifiers and
// finalizers, and then registers it. m_activeCameras maps handle to id and m_cameraReverseLookup
// maps id to handle, so both must change together. RemoveCameraByHandle takes a camera out and
// frees it with its parts.
constexpr float MIN_SPAN = 0.0001f;
// Limits on what one record may ask for: far above what content uses.
constexpr uint32_t MAX_LIST = 1024;
// Condition pairs refer to other conditions by offset, so a record could lead back to itself; this
// cap ends the recursion. Pairs may sit at depths 0 to 15, with plain conditions at most one level
// deeper.
constexpr unsigned MAX_CONDITION_DEPTH = 16;

// --- Conditions ---------------------------------------------------------------

bool StatFraction(IDCSubject* subject, uint32_t stat, float* fraction) {
    float current, min, max;
    // The negated test also refuses a NaN span, and it keeps the division below away from zero. A
    // stat of 30 between 20 and 120 gives 0.1; the result is not clamped.
    if (!subject->GetStat(stat, &current, &min, &max) || !(max - min >= MIN_SPAN))
        return false;
    *fraction = (current - min) / (max - min);
    return true;
}

// Comparison 4 takes the default branch. The reader refuses unknown numbers before a condition is
// built, so they do not end up there.
bool Compare(uint32_t comparison, float a, float b) {
    switch (comparison) {
        case 0: return a == b;
        case 1: return a > b;
        case 2: return a >= b;
        case 3: return a < b;
        default: return a <= b;
    }
}

// Each rule is the value its button must report, and 2 means that the button does not matter.
// Rules {1, 2} hold whenever button A reports 1, whatever B does, and {2, 2} hold at all times.
class DCButtonCondition final : public IDCCondition {
public:
    DCButtonCondition(uint32_t a, uint32_t b) : m_rules{a, b} {}
    bool Evaluate(uint32_t, IDCSubject* subject, DCCameraData*) override {
        const uint32_t buttons[2] = {subject->GetButtonA(), subject->GetButtonB()};
        for (unsigned i = 0; i < 2; ++i)
            if (m_rules[i] != 2 && buttons[i] != m_rules[i])
                return false;
        return true;
    }

private:
    uint32_t m_rules[2];
};

// Kinds 1 to 4: a stat's fraction or value in a range or compared.
class DCStatCondition final : public IDCCondition {
public:
    DCStatCondition(uint32_t kind, uint32_t stat, uint32_t comparison, float min, float max)
        : m_kind(kind), m_stat(stat), m_comparison(comparison), m_min(min), m_max(max) {}
    // Odd kinds work on the stat's fraction and even kinds on its raw value; kinds 1 and 2 test an
    // inclusive range, 3 and 4 compare with m_min alone. A stat that cannot be read makes the
    // condition false whatever the comparison, even for "less than".
    bool Evaluate(uint32_t, IDCSubject* subject, DCCameraData*) override {
        float x;
        if (m_kind == 1 || m_kind == 3) {
            if (!StatFraction(subject, m_stat, &x))
                return false;
        } else {
            float min, max;
            if (!subject->GetStat(m_stat, &x, &min, &max))
                return false;
        }
        if (m_kind <= 2)
            return x >= m_min && x <= m_max;
        return Compare(m_comparison, x, m_min);
    }

private:
    uint32_t m_kind, m_stat, m_comparison;
    float m_min, m_max;
};

// Joins two conditions as "both" or "either" and owns them, so destroying the outermost pair frees
// the whole tree.
class DCPairCondition final : public IDCCondition {
public:
    DCPairCondition(bool both, IDCCondition* first, IDCCondition* second)
        : m_both(both), m_first(first), m_second(second) {}
    ~DCPairCondition() override {
        MemDelete(m_first);
        MemDelete(m_second);
    }
    bool Evaluate(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) override {
        const bool first = m_first->Evaluate(elapsedMs, subject, data);
        // The first result is returned when it settles the answer: false for "both", true for
        // "either". The second condition is then not evaluated at all.
        if (m_both ? !first : first)
            return first;
        return m_second->Evaluate(elapsedMs, subject, data);
    }

private:
    bool m_both;
    IDCCondition* m_first;
    IDCCondition* m_second;
};

// The one finalizer kind a record can name; it leaves the pose as it is.
class DCNullFinalizer final : public IDCFinalizer {
public:
    void Apply(DCCameraData*) override {}
};

// --- Reading records -------------------------------------------------------------

// Reads one camera record out of the arena; every slot and count is checked
// against the arena, and the first fault refuses the whole camera.
class CCameraReader {
public:
    explicit CCameraReader(uint32_t cameraId) : m_id(cameraId) {}

    const uint8_t* Block(uint32_t offset, uint32_t bytes) const { return ContentArenaRange(offset, bytes); }
    static uint32_t U32(const uint8_t* p, uint32_t at) { return BytesLoadLe32(p + at); }
    // Copied rather than read through a float pointer, because the bytes come from a raw byte
    // block that need not be aligned for a float.
    static float F32(const uint8_t* p, uint32_t at) {
        float v;
        std::memcpy(&v, p + at, 4);
        return v;
    }
    // A counted list at (slot, count) of the block; null with count 0 is fine.
    bool List(const uint8_t* p, uint32_t at, uint32_t elementBytes, const uint8_t** out, uint32_t* count,
              uint32_t* offset = nullptr) {
        // The slot and the count are two neighbouring words. The slot is handed out even for an
        // empty list, and BuildCamera uses it to turn state references into indices.
        const uint32_t slot = U32(p, at), n = U32(p, at + 4);
        *count = n;
        *out = nullptr;
        if (offset)
            *offset = slot;
        if (!n)
            return true;
        // Checked before the multiplication below, so that a huge count cannot wrap the byte size
        // round to a small one that would pass the range check.
        if (!DATA_CHECK_OK(n <= MAX_LIST, "dynamic camera %u: a list of %u entries", m_id, n))
            return false;
        *out = Block(slot, n * elementBytes);
        return DATA_CHECK_OK(*out, "dynamic camera %u: a list outside the content", m_id);
    }
    // The blueprint's data words (at least `words` of them).
    const uint8_t* Data(const uint8_t* blueprint, uint32_t words) {
        // A failed range is reported here but still returned as null, so callers have to test the
        // result before reading any word.
        const uint8_t* data = Block(U32(blueprint, DYNCAM_BLUEPRINT_DATA), words * 4);
        (void)DATA_CHECK_OK(data, "dynamic camera %u: blueprint %u without its data", m_id,
                            U32(blueprint, DYNCAM_BLUEPRINT_TYPE));
        return data;
    }
    // An unknown orientation is logged and replaced by 1, unlike an unknown blueprint type, which
    // refuses the camera.
    uint32_t Orientation(uint32_t value) {
        if (value <= 1)
            return value;
        LogPrintfA(LOG_ERROR, "dynamic camera %u: No valid case for switch variable 'orientation' (%u)", m_id, value);
        return 1;
    }

    IDCBehavior* Behavior(const uint8_t* blueprint);
    IDCCondition* Condition(const uint8_t* blueprint, unsigned depth);
    IDCFinalizer* Finalizer(uint32_t slot, bool* ok);

    uint32_t m_id;

private:
    bool Curves(const uint8_t* data, uint32_t at, TArray<DCCurve>* curves);
};

// Appends the usable curves of a counted list. A curve of an unknown kind is skipped and the rest
// are kept; the call fails only when the list itself cannot be read.
bool CCameraReader::Curves(const uint8_t* data, uint32_t at, TArray<DCCurve>* curves) {
    ASSERTMSG(curves, "cameraCurves");
    ASSERTMSG(curves->Count() == 0, "cameraCurves->Count() == 0");
    const uint8_t* list;
    uint32_t count;
    if (!List(data, at, DYNCAM_CURVE_BYTES, &list, &count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* c = list + i * DYNCAM_CURVE_BYTES;
        DCCurve curve;
        curve.applicationType = U32(c, DYNCAM_CURVE_APPLICATION);
        curve.m_curveType = U32(c, DYNCAM_CURVE_TYPE);
        curve.amplitude = F32(c, DYNCAM_CURVE_FLOATS);
        curve.shape = F32(c, DYNCAM_CURVE_FLOATS + 4);
        curve.shift = F32(c, DYNCAM_CURVE_FLOATS + 8);
        curve.base = F32(c, DYNCAM_CURVE_FLOATS + 12);
        curve.rangeStart = F32(c, DYNCAM_CURVE_FLOATS + 16);
        curve.rangeEnd = F32(c, DYNCAM_CURVE_FLOATS + 20);
        curve.weight = F32(c, DYNCAM_CURVE_FLOATS + 24);
        // A curve of an unknown kind would do nothing; it is reported once here.
        if (curve.applicationType > 2) {
            LogPrintfA(LOG_ERROR, "dynamic camera %u: No valid case for switch variable 'applicationType' (%u)", m_id,
                       curve.applicationType);
            continue;
        }
        if (curve.m_curveType > 5) {
            LogPrintfA(LOG_ERROR, "dynamic camera %u: No valid case for switch variable 'curveType' (%u)", m_id,
                       curve.m_curveType);
            continue;
        }
        curves->Add(curve);
    }
    return true;
}

IDCBehavior* CCameraReader::Behavior(const uint8_t* blueprint) {
    const uint32_t type = U32(blueprint, DYNCAM_BLUEPRINT_TYPE);
    // Data words per behavior type, indexed by the type; 0 means the blueprint needs no data. A
    // case that reads another word needs a larger entry here, since this is the size that is
    // checked against the arena.
    static constexpr uint32_t WORDS[] = {0, 3, 3, 4, 5, 1, 4, 4, 4};
    DATA_CHECK(type < 9, nullptr, "dynamic camera %u: No valid case for switch variable 'blueprint.type' (%u)", m_id,
               type);
    const uint8_t* d = WORDS[type] ? Data(blueprint, WORDS[type]) : nullptr;
    if (WORDS[type] && !d)
        return nullptr;
    const int category = MemCategoryGetVara();
    switch (type) {
        case 0: return MemNew<DCFollowPivotBehavior>(category);
        case 1:
            // Angles are in degrees in the record and in radians in the behavior. The first pitch
            // word also changes sign, so 10 becomes about -0.175.
            return MemNew<DCFacingBehavior>(category, DCFacingBehavior::PITCH, 0.0f, -F32(d, 0) * DC_DEGREES, 0.0f,
                                            F32(d, 4) * DC_DEGREES, U32(d, 8) != 0);
        case 2:
            return MemNew<DCFacingBehavior>(category, DCFacingBehavior::YAW, F32(d, 0) * DC_DEGREES, 0.0f,
                                            F32(d, 4) * DC_DEGREES, 0.0f, U32(d, 8) != 0);
        case 3:
            // The yaw threshold's word doubles as the start-engaged switch.
            return MemNew<DCFacingBehavior>(category, DCFacingBehavior::YAW_PITCH, F32(d, 0) * DC_DEGREES,
                                            -F32(d, 4) * DC_DEGREES, F32(d, 8) * DC_DEGREES,
                                            F32(d, 12) * DC_DEGREES, U32(d, 8) != 0);
        case 4: {
            // The record's pitch angles are subtracted from a right angle, which reverses their
            // order: 70 and -30 become 20 and 120 degrees, in radians. The first word must
            // therefore be the larger; a NaN fails the check too.
            const float limitA = MATH_HALF_PI - F32(d, 8) * DC_DEGREES;
            const float limitB = MATH_HALF_PI - F32(d, 12) * DC_DEGREES;
            DATA_CHECK(limitA <= limitB, nullptr, "dynamic camera %u: free look pitch limits reversed", m_id);
            return MemNew<DCFreeLookBehavior>(category, U32(d, 0) != 0, F32(d, 4) * DC_DEGREES, limitA, limitB,
                                              F32(d, 16) * DC_DEGREES);
        }
        // A percentage in the record, so 250 becomes 2.5.
        case 5: return MemNew<DCZoomBehavior>(category, F32(d, 0) / 100.0f);
        case 6: {
            const uint32_t param = U32(d, 0);
            DATA_CHECK(param <= 7, nullptr, "dynamic camera %u: No valid case for switch variable 'param' (%u)", m_id,
                       param);
            // The words are not passed in record order: the third and fourth go in ahead of the
            // second.
            return MemNew<DCParameterRangeBehavior>(category, param, F32(d, 8), F32(d, 12), F32(d, 4));
        }
        // Types 7 and 8 share this layout: two plain words, then the slot and count of the curve
        // list at byte 8. They differ in the flag passed first.
        default: {
            TArray<DCCurve> curves;
            if (!Curves(d, 8, &curves))
                return nullptr;
            return MemNew<DCCurveBehavior>(category, type == 8, U32(d, 0), U32(d, 4), curves);
        }
    }
}

// Builds one condition, and for a pair both of its branches by recursion, where depth counts the
// pairs above this one. Null means the fault has been reported and nothing is left allocated.
IDCCondition* CCameraReader::Condition(const uint8_t* blueprint, unsigned depth) {
    const uint32_t type = U32(blueprint, DYNCAM_BLUEPRINT_TYPE);
    DATA_CHECK(type < 7, nullptr, "dynamic camera %u: No valid case for switch variable 'blueprint.type' (%u)", m_id,
               type);
    const uint8_t* d = Data(blueprint, type == 5 || type == 6 ? 2 : type == 0 ? 2 : 3);
    if (!d)
        return nullptr;
    const int category = MemCategoryGetVara();
    switch (type) {
        case 0: {
            uint32_t rules[2] = {U32(d, 0), U32(d, 4)};
            for (uint32_t& rule : rules)
                if (rule > 2) {
                    LogPrintfA(LOG_ERROR, "dynamic camera %u: No valid case for switch variable 'applicationType' (%u)",
                               m_id, rule);
                    // An unknown button rule is relaxed to "does not matter" instead of refusing
                    // the camera, so the condition may then hold more often.
                    rule = 2;
                }
            return MemNew<DCButtonCondition>(category, rules[0], rules[1]);
        }
        case 1: {
            // Percentages become fractions to match what StatFraction returns: 25 and 75 give the
            // range 0.25 to 0.75.
            const float min = F32(d, 4) / 100.0f, max = F32(d, 8) / 100.0f;
            DATA_CHECK(min <= max && min >= 0.0f && max <= 1.0f, nullptr,
                       "dynamic camera %u: stat fraction range unordered or outside 0-100", m_id);
            return MemNew<DCStatCondition>(category, 1u, U32(d, 0), 0u, min, max);
        }
        case 2: {
            const float min = F32(d, 4), max = F32(d, 8);
            DATA_CHECK(min <= max, nullptr, "dynamic camera %u: stat range unordered", m_id);
            return MemNew<DCStatCondition>(category, 2u, U32(d, 0), 0u, min, max);
        }
        case 3:
        case 4: {
            const uint32_t comparison = U32(d, 0);
            DATA_CHECK(comparison < Content::DYNAMIC_CAMERA_CONDITION_COMPARISON_TYPES, nullptr,
                       "dynamic camera %u: comparison %u unknown", m_id, comparison);
            // Type 3 compares fractions, so its percentage is divided by 100; type 4 takes the
            // value as it stands. The value is passed as both min and max, though the comparison
            // reads only min.
            const float value = type == 3 ? F32(d, 8) / 100.0f : F32(d, 8);
            DATA_CHECK(type == 4 || value <= 1.0f, nullptr, "dynamic camera %u: stat fraction past 100", m_id);
            return MemNew<DCStatCondition>(category, type, U32(d, 4), comparison, value, value);
        }
        default: {
            DATA_CHECK(depth < MAX_CONDITION_DEPTH, nullptr, "dynamic camera %u: conditions nested too deep", m_id);
            const uint8_t* first = Block(U32(d, 0), DYNCAM_BLUEPRINT_BYTES);
            const uint8_t* second = Block(U32(d, 4), DYNCAM_BLUEPRINT_BYTES);
            DATA_CHECK(first && second, nullptr, "dynamic camera %u: a condition pair without its conditions", m_id);
            IDCCondition* a = Condition(first, depth + 1);
            if (!a)
                return nullptr;
            IDCCondition* b = Condition(second, depth + 1);
            if (!b) {
                // No pair owns the first condition yet, so it has to be freed here.
                MemDelete(a);
                return nullptr;
            }
            return MemNew<DCPairCondition>(category, type == 5, a, b);
        }
    }
}

// Null has two meanings, so ok tells them apart: slot 0 is a valid record without a finalizer,
// while a bad slot or a type other than 0 sets ok to false.
IDCFinalizer* CCameraReader::Finalizer(uint32_t slot, bool* ok) {
    *ok = true;
    if (!slot)
        return nullptr;
    const uint8_t* blueprint = Block(slot, 4);
    *ok = DATA_CHECK_OK(blueprint && U32(blueprint, 0) == 0,
                        "dynamic camera %u: No valid case for switch variable 'blueprint->type'", m_id);
    return *ok ? MemNew<DCNullFinalizer>(MemCategoryGetVara()) : nullptr;
}

template <class T>
void DeleteAll(TArray<T*>* list) {
    // Clearing the list after the deletes leaves no dangling pointers in it.
    for (unsigned i = list->Count(); i-- > 0;)
        MemDelete((*list)[i]);
    list->Clear();
}

}  // namespace

// --- The subject ------------------------------------------------------------

void DCAgentSubject::Refresh(uint32_t) {
    // Without a viewpoint the last pivot and facing stay in force, but the input below is still
    // taken over.
    if (m_viewpoint) {
        const Coord3f position = m_viewpoint->GetPosition();
        // Up is negative z, so subtracting the height raises the pivot: a position at z -10 with
        // height 80 gives -90.
        m_pivot = position + Coord3f{0, 0, -m_viewpoint->GetHeight()};
        m_facing = m_viewpoint->GetFacing();
        Coord3f model;
        if (m_viewpoint->HasModel() && m_viewpoint->GetModelPosition(&model)) {
            m_modelPosition = model;
            m_modelOrientation = MathQuaternionBetween({1, 0, 0}, m_facing);
        }
        m_facingRotation = MathQuaternionBetween({1, 0, 0}, m_facing);
    }
    // Input gathered since the last Refresh becomes the current input and the totals start again
    // from zero, so each movement is handed over once. Whatever arrives later waits for the next
    // Refresh.
    m_delta = m_accumulated;
    m_zoom = m_zoomAccumulated;
    m_accumulated = {0, 0};
    m_zoomAccumulated = 0;
}

// Drops the current input only; the accumulated totals are left for the next Refresh.
void DCAgentSubject::ClearInput() {
    m_delta = {0, 0};
    m_zoom = 0;
}

void DCAgentSubject::Publish(const DCCameraData& result) {
    // Listeners are one-shot; the list is taken first so that a listener
    // may register again for the next Publish.
    TArray<IDCListener*> listeners(std::move(m_listeners));
    // The moved-from list is replaced before anyone is notified, so registrations made during the
    // loop land in a fresh list and do not disturb the one being walked.
    m_listeners = TArray<IDCListener*>(64);
    for (IDCListener* listener : listeners)
        listener->Notify(result, this);
}

void DCAgentSubject::RemoveListener(IDCListener* listener) {
    // Walks backwards so that a removal does not make the loop skip an entry; a listener
    // registered twice is removed twice.
    for (unsigned i = m_listeners.Count(); i-- > 0;)
        if (m_listeners[i] == listener)
            m_listeners.RemoveAt(i);
}

void DCAgentSubject::NotifyFreeLookBegin() {
    if (m_host)
        m_host->NotifyGameplay(1);
}

void DCAgentSubject::NotifyFreeLookEnd() {
    if (m_host)
        m_host->NotifyGameplay(0);
}

void DCAgentSubject::FaceDirection(const Coord3f& direction) {
    if (!m_host)
        return;
    // Only the horizontal part counts: {3,4,12} becomes {0.6,0.8,0}. A direction that is nearly
    // vertical has no usable heading, so the host gets a zero vector instead of the result of
    // dividing by almost nothing.
    Coord3f flat = {direction.x, direction.y, 0};
    if (MathDot(flat, flat) < 1e-12f)
        flat = {0, 0, 0};
    else
        flat.Normalize(0);
    m_host->SetFacing(flat);
}

// Without a host this is false, which in turn makes stat conditions false.
bool DCAgentSubject::GetStat(uint32_t stat, float* current, float* min, float* max) const {
    return m_host && m_host->GetStat(stat, current, min, max);
}

// --- The adapter --------------------------------------------------------------

DynamicCameraManagerAdapter::~DynamicCameraManagerAdapter() { RemoveAllCameras(); }

void DynamicCameraManagerAdapter::Update(uint32_t elapsedMs) {
    if (m_initialized)
        m_manager.Update(elapsedMs);
}

// Before Initialize the outputs are left untouched, so the caller has to bring its own defaults.
void DynamicCameraManagerAdapter::GetOutput(Coord3f* eye, Coord3f* up, Coord3f* target, float* fov) {
    if (m_initialized)
        m_manager.GetOutput(eye, up, target, fov);
}

bool DynamicCameraManagerAdapter::HasActiveCamera() { return m_initialized && m_manager.HasActiveCamera(); }

void DynamicCameraManagerAdapter::Initialize(ICameraAgent* viewpoint) {
    m_subject.SetViewpoint(viewpoint);
    // The subject has to be refreshed first, because both paths below read its pivot and facing
    // rotation.
    m_subject.Refresh(0);
    // A later call moves the existing view to the new viewpoint's pose; cameras, parameters and
    // limits stay as they are, so preferences are read on the first call only.
    if (m_initialized) {
        m_manager.SetCurrentPose(m_subject.GetPivot(), m_subject.GetFacingRotation());
        return;
    }
    const DCPreferences& p = m_preferences;
    TArray<DCCameraParameter> parameters;
    parameters.SetCount(CAMERA_PARAMETERS);
    parameters[CAMERA_PARAMETER_FOV].InitRange(p.fovMin, p.fovMax, p.fov);
    parameters[CAMERA_PARAMETER_DISTANCE].InitRange(p.distanceMin, p.distanceMax, p.distance);
    // The rotation speed preference is a percentage, so 100 becomes a scale of 1.
    parameters[CAMERA_PARAMETER_PITCH_SCALE].InitRange(p.rotationSpeedMin / 100, p.rotationSpeedMax / 100,
                                                       p.rotationSpeed / 100);
    parameters[CAMERA_PARAMETER_EYE_RIGHT].InitRange(p.shiftMin, p.shiftMax, p.shift);
    parameters[CAMERA_PARAMETER_EYE_UP].InitRange(0, 100, 50);
    parameters[CAMERA_PARAMETER_TARGET_RIGHT].InitRange(p.shiftMin, p.shiftMax, p.shift);
    parameters[CAMERA_PARAMETER_TARGET_UP].InitRange(0, 100, p.shiftVertical);
    for (unsigned i = CAMERA_PARAMETER_EX; i < CAMERA_PARAMETERS; ++i)
        parameters[i].InitRange(0, 1, 0);
    const float limits[2] = {1.3962634f, -1.3962634f};
    // Forward here must be the same {1,0,0} that the subject measures its facing rotation from;
    // otherwise the view would not line up with the agent's facing.
    m_manager.Init({1, 0, 0}, {0, 0, -1}, m_subject.GetPivot(), m_subject.GetFacingRotation(), limits, p.distance,
                   parameters, 0);
    m_initialized = true;
}

uint32_t DynamicCameraManagerAdapter::ActivateCamera(uint32_t cameraId, uint32_t activationMs, int priority) {
    // RemoveCamera applies the same mask, so both find a camera under the same key.
    cameraId &= CONTENT_ID_MASK;
    if (!m_initialized) {
        LogPrintfA(LOG_ERROR, "dynamic camera %u: activated before the camera has a viewpoint", cameraId);
        return NO_HANDLE;
    }
    if (const uint32_t* handle = m_cameraReverseLookup.Get(cameraId)) {
        // A camera already registered at this priority is left alone, so NO_HANDLE does not
        // necessarily mean that the camera is missing.
        if (m_manager.GetPriority(*handle) == priority)
            return NO_HANDLE;
        // A new priority moves the existing camera rather than building it again. It gets a new
        // handle and the old one stops working, so callers must keep the returned value.
        const uint32_t old = *handle;
        DCCamera* camera = m_manager.RemoveCamera(old);
        ASSERTMSG(camera, "camera");
        const uint32_t renewed = m_manager.AddCamera(camera, activationMs, priority);
        m_activeCameras.Remove(old);
        m_activeCameras.Add(renewed, cameraId);
        m_cameraReverseLookup.Add(cameraId, renewed);
        return renewed;
    }
    DCCamera* camera = BuildCamera(cameraId);
    if (!camera)
        return NO_HANDLE;
    const uint32_t handle = m_manager.AddCamera(camera, activationMs, priority);
    m_activeCameras.Add(handle, cameraId);
    m_cameraReverseLookup.Add(cameraId, handle);
    return handle;
}

void DynamicCameraManagerAdapter::RemoveCamera(uint32_t cameraId) {
    if (const uint32_t* handle = m_cameraReverseLookup.Get(cameraId & CONTENT_ID_MASK))
        RemoveCameraByHandle(*handle);
}

void DynamicCameraManagerAdapter::RemoveCameraByHandle(uint32_t handle) {
    const uint32_t* id = m_activeCameras.Get(handle);
    if (!id)
        return;
    // The id points into m_activeCameras, so the reverse entry has to go first, while that entry
    // still exists.
    m_cameraReverseLookup.Remove(*id);
    m_activeCameras.Remove(handle);
    DCCamera* camera = m_manager.RemoveCamera(handle);
    ASSERTMSG(camera, "camera");
    DynamicCameraDestroy(camera);
}

// Run by the destructor as well, since the manager expects to be empty when it is destroyed. Each
// pass starts again from begin() because the removal changes the table being read.
void DynamicCameraManagerAdapter::RemoveAllCameras() {
    while (m_activeCameras.Count())
        RemoveCameraByHandle(m_activeCameras.begin()->key);
    ASSERTMSG(m_activeCameras.Count() == 0, "m_activeCameras.Count() == 0");
    ASSERTMSG(m_cameraReverseLookup.Count() == 0, "m_cameraReverseLookup.Count() == 0");
}

// Frees the parts before the camera, because they are reached through it. BuildCamera also uses
// this for a camera that is only partly built.
void DynamicCameraDestroy(DCCamera* camera) {
    DeleteAll(&camera->Behaviors());
    MemDelete(camera->DefaultFinalizer());
    DeleteAll(&camera->Modifiers());
    for (DCCameraState& state : camera->States()) {
        DeleteAll(&state.Behaviors());
        DeleteAll(&state.Conditions());
        MemDelete(state.GetFinalizer());
    }
    MemDelete(camera);
}

DCCamera* DynamicCameraManagerAdapter::BuildCamera(uint32_t cameraId) {
    const void* found = ContentContext()->FindByUid(Content::CONTENT_TYPE_DYNAMIC_CAMERA, cameraId);
    DATA_CHECK(found, nullptr, "dynamic camera %u: no camera definition", cameraId);
    CCameraReader reader(cameraId);
    const uint8_t* record = ContentArenaRange(ContentArenaOffsetOf(found), DYNCAM_RECORD_BYTES);
    DATA_CHECK(record, nullptr, "dynamic camera %u: record cut short", cameraId);
    const uint8_t *states, *modifiers, *behaviors;
    uint32_t stateCount, modifierCount, behaviorCount, stateOffset;
    // These lists are read before the camera is allocated, so a failure here has nothing to free.
    if (!reader.List(record, DYNCAM_STATES, DYNCAM_STATE_BYTES, &states, &stateCount, &stateOffset) ||
        !reader.List(record, DYNCAM_MODIFIERS, DYNCAM_MODIFIER_BYTES, &modifiers, &modifierCount) ||
        !reader.List(record, DYNCAM_BEHAVIORS, DYNCAM_BLUEPRINT_BYTES, &behaviors, &behaviorCount))
        return nullptr;

    DCCamera* camera = MemNew<DCCamera>(MemCategoryGetVara());
    bool ok = true;
    TArray<IDCStateModifier*> springs;
    for (uint32_t i = 0; ok && i < modifierCount; ++i) {
        const uint8_t* m = modifiers + i * DYNCAM_MODIFIER_BYTES;
        const uint8_t* spring = reader.Block(CCameraReader::U32(m, DYNCAM_MODIFIER_SPRING), 12);
        const uint8_t* refs;
        uint32_t refCount;
        ok = DATA_CHECK_OK(CCameraReader::U32(m, DYNCAM_MODIFIER_TYPE) == 0 && spring,
                           "dynamic camera %u: modifier %u unknown or without its spring", cameraId, i) &&
             reader.List(m, DYNCAM_MODIFIER_STATES, 4, &refs, &refCount);
        // Leaves before the spring is read below, as it may be null here.
        if (!ok)
            break;
        TArray<int> indices;
        for (uint32_t k = 0; ok && k < refCount; ++k) {
            const uint32_t ref = CCameraReader::U32(refs, k * 4);
            // Turns an offset into an index. If states were 40 bytes long and began at 1000, a
            // reference of 1080 would give index 2, while 1090 would be refused for falling inside
            // a state. A reference below the start wraps round here, which the check on ref
            // catches.
            const uint32_t index = (ref - stateOffset) / DYNCAM_STATE_BYTES;
            ok = DATA_CHECK_OK(stateCount && ref >= stateOffset && index < stateCount &&
                                   (ref - stateOffset) % DYNCAM_STATE_BYTES == 0,
                               "dynamic camera %u: a modifier names a state of another camera", cameraId);
            indices.Add(static_cast<int>(index));
        }
        const float ratio = CCameraReader::F32(spring, 0), k = CCameraReader::F32(spring, 4);
        const float mass = CCameraReader::F32(spring, 8);
        // The usual damping formula, where ratio 1 is critical damping: ratio 0.5, stiffness 100
        // and mass 1 give 10. A negative product under the root gives NaN, which the finite check
        // refuses.
        const float damping = 2 * ratio * std::sqrt(k * mass);
        ok = ok && DATA_CHECK_OK(std::isfinite(damping) && std::isfinite(k),
                                 "dynamic camera %u: spring constants out of range", cameraId);
        if (ok)
            springs.Add(MemNew<DCSpringModifier>(MemCategoryGetVara(), k, damping,
                                                 CCameraReader::U32(m, DYNCAM_MODIFIER_FLAGS), indices));
    }
    IDCFinalizer* finalizer = ok ? reader.Finalizer(CCameraReader::U32(record, DYNCAM_FINALIZER), &ok) : nullptr;
    // Called even after a failure, so that the springs built so far belong to the camera and are
    // freed with it.
    camera->Init(ContentArenaText(CCameraReader::U32(record, DYNCAM_NAME)), finalizer, springs, &m_subject,
                 reader.Orientation(CCameraReader::U32(record, DYNCAM_ORIENTATION)));
    for (uint32_t i = 0; ok && i < behaviorCount; ++i) {
        IDCBehavior* behavior = reader.Behavior(behaviors + i * DYNCAM_BLUEPRINT_BYTES);
        ok = behavior != nullptr;
        if (ok)
            camera->AddBehavior(behavior);
    }
    for (uint32_t i = 0; ok && i < stateCount; ++i) {
        const uint8_t* s = states + i * DYNCAM_STATE_BYTES;
        const uint8_t *conditionList, *behaviorList;
        uint32_t conditionCount, stateBehaviorCount;
        ok = reader.List(s, DYNCAM_STATE_CONDITIONS, DYNCAM_BLUEPRINT_BYTES, &conditionList, &conditionCount) &&
             reader.List(s, DYNCAM_STATE_BEHAVIORS, DYNCAM_BLUEPRINT_BYTES, &behaviorList, &stateBehaviorCount);
        TArray<IDCBehavior*> stateBehaviors(64);
        TArray<IDCCondition*> conditions(64);
        for (uint32_t k = 0; ok && k < stateBehaviorCount; ++k) {
            IDCBehavior* behavior = reader.Behavior(behaviorList + k * DYNCAM_BLUEPRINT_BYTES);
            ok = behavior != nullptr;
            if (ok)
                stateBehaviors.Add(behavior);
        }
        for (uint32_t k = 0; ok && k < conditionCount; ++k) {
            IDCCondition* condition = reader.Condition(conditionList + k * DYNCAM_BLUEPRINT_BYTES, 0);
            ok = condition != nullptr;
            if (ok)
                conditions.Add(condition);
        }
        // Skipped once something has failed, because Finalizer sets ok to true at its start and
        // would wipe out the earlier failure.
        IDCFinalizer* stateFinalizer =
            ok ? reader.Finalizer(CCameraReader::U32(s, DYNCAM_STATE_FINALIZER), &ok) : nullptr;
        DCCameraState state;
        state.Init(stateBehaviors, conditions, stateFinalizer, CCameraReader::U32(s, DYNCAM_STATE_ACTIVATION),
                   CCameraReader::U32(s, DYNCAM_STATE_DELAY),
                   reader.Orientation(CCameraReader::U32(s, DYNCAM_STATE_ORIENTATION)));
        // Added even when refused, so that one destruction frees everything.
        camera->AddState(state);
    }
    if (!ok) {
        LogPrintfA(LOG_ERROR, "dynamic camera %u: definition refused", cameraId);
        DynamicCameraDestroy(camera);
        return nullptr;
    }
    return camera;
}

DynamicCameraManagerAdapter* DynamicCameraAdapter() {
    // Created on the first call and shared by all callers; its destructor, at program exit,
    // removes any cameras still registered.
    static DynamicCameraManagerAdapter adapter;
    return &adapter;
}
