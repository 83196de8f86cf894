/*
 * Makes the contents of a sequence and moves them on with the clock. ContentCreate picks a factory
 * by the group's kind, PrepareBase ties tracks to slots, and Evaluate then updates fades and
 * values before the kind's Apply runs. Track lookups go through m_slots, so they find nothing
 * until PrepareBase has run. The group data is read where it lies and is not freed here, so it
 * must outlive the content.
 */
#include "Engine/Cinema/CinSceneContent.h"

#include "Core/Platform/Common/Log.h"
#include <cstddef>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Cinema/CinCamera.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/Content/CinContentKinds.h"
#include "Services/Packfile/Packfile.h"

namespace Cinema {

namespace {

// GetProperty returns a reference, so its answer for an absent property needs storage that
// outlasts the call.
const CinPropertyData ZERO_PROPERTY = {};

CContent* MakeBase(CSequence* sequence, const CinTrackGroupData* data) {
    return MemNew<CContent>(MemCategoryGetCinema(), sequence, data);
}

// The result is never null: a kind that ContentKindFactory does not know falls back to the plain
// base.
ContentFactory DefaultFactory(unsigned kind) {
    switch (kind) {
        case CONTENT_CAMERA:
            return &CameraCreate;
        case CONTENT_CAMERA_CUT:
            return &CameraCutCreate;
        case CONTENT_CAMERA_TARGET:
            return &CameraTargetCreate;
        default: {
            const ContentFactory made = ContentKindFactory(kind);
            return made ? made : &MakeBase;
        }
    }
}

// Overrides by kind. Static storage starts as null, which ContentCreate reads as "use the
// default".
ContentFactory s_factories[CONTENT_KINDS];

}  // namespace

CContent::CContent(CSequence* sequence, const CinTrackGroupData* data) : m_sequence(sequence), m_data(data) {
    // -1 means no track of that type. Later updates skip such types, so GetValue keeps giving the
    // default set here.
    for (unsigned type = 0; type < TRACK_TYPES; ++type) {
        m_slots[type] = -1;
        m_values[type] = TrackTypeGet(type)->defaultValue;
    }
}

// Paths returned from these copies end with the content.
CContent::~CContent() {
    for (const PathCopy& copy : m_pathCopies)
        MEM_FREE(copy.text);
}

const CinTrackData* CContent::GetTrack(unsigned trackType) const {
    if (trackType >= TRACK_TYPES || m_slots[trackType] < 0)
        return nullptr;
    return &m_data->track[m_slots[trackType]];
}

const CinTriggerKeyData* CContent::FindKey(float time, unsigned trackType) const {
    const CinTrackData* track = GetTrack(trackType);
    if (!track || !track->triggerKey)
        return nullptr;
    const CinTriggerKeyData* found = nullptr;
    // The scan stops at the first later key, so it relies on keys in rising time order. With keys
    // at 0, 2 and 5, time 3 gives the key at 2; a time before the first key gives null.
    for (uint32_t i = 0; i < track->triggerKeyCount && track->triggerKey[i].time <= time; ++i)
        found = &track->triggerKey[i];
    return found;
}

const CinPropertyData& CContent::GetProperty(uint8_t type) const {
    for (uint32_t i = 0; m_data->prop && i < m_data->propCount; ++i)
        if (m_data->prop[i].type == type)
            return m_data->prop[i];
    return ZERO_PROPERTY;
}

const char16_t* CContent::GetPropertyPath(uint8_t type) {
    const char16_t* path = GetProperty(type).pathVal;
    if (!path || reinterpret_cast<uintptr_t>(path) % alignof(char16_t) == 0)
        return path;
    // GetProperty picks the first property of a type each time, so one copy per type is enough and
    // repeated calls return the same pointer.
    for (const PathCopy& copy : m_pathCopies)
        if (copy.type == type)
            return copy.text;
    const size_t length = PackTextLength(path);
    auto* text = static_cast<char16_t*>(MEM_ALLOC((length + 1) * sizeof(char16_t), MemCategoryGetCinema()));
    PackTextCopy(path, text, length + 1);
    m_pathCopies.Add({type, text});
    return text;
}

float CContent::GetOpacity() const { return m_fade.Value() * (m_sequence ? m_sequence->GetFade() : 1.0f); }

// A group with both quality flags is shown at no level, since each flag rules out the other's
// value.
bool CContent::IsShown() const {
    const uint32_t quality = CinemaContextGet()->GetQualityLevel();
    if ((m_data->flags & CONTENT_FLAG_QUALITY_HIGH) && quality != 1)
        return false;
    if ((m_data->flags & CONTENT_FLAG_QUALITY_LOW) && quality != 0)
        return false;
    return true;
}

void CContent::Highlight() {
    m_highlightOn = true;
    m_highlightStartMs = TimeGetMs();
    m_highlightArgb = 0xFF000000;
}

void CContent::AdvanceHighlight() {
    if (!m_highlightOn)
        return;
    constexpr uint32_t BLACK_MS = 150, WHITE_MS = 300;
    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
    uint32_t elapsed = TimeGetMs() - m_highlightStartMs;
    if (elapsed >= WHITE_MS && (m_data->flags & CONTENT_FLAG_HIGHLIGHTED)) {
        // The start moves by whole periods so that a late call keeps the blink in phase: at 750 ms
        // it moves on by 600, leaving 150, which is white.
        m_highlightStartMs += elapsed / WHITE_MS * WHITE_MS;
        elapsed %= WHITE_MS;
    }
    if (elapsed >= WHITE_MS)
        m_highlightOn = false;
    else
        m_highlightArgb = elapsed < BLACK_MS ? 0xFF000000 : 0xFFFFFFFF;
}

bool CContent::GetHighlight(uint32_t* argb) const {
    if (m_highlightOn)
        *argb = m_highlightArgb;
    return m_highlightOn;
}

// Trigger tracks are passed over, so loading values at a time fires nothing.
void CContent::LoadSlots(float time) {
    for (unsigned type = 0; type < TRACK_TYPES; ++type) {
        const CinTrackData* track = GetTrack(type);
        if (!track)
            continue;
        const uint32_t keys = TrackTypeGet(type)->keys;
        if (keys == TRACK_KEYS_CURVE)
            m_values[type] = EvaluateCurve(*track, time);
        else if (keys == TRACK_KEYS_FLAG)
            m_values[type] = EvaluateFlag(*track, time);
    }
}

bool CContent::PrepareBase() {
    // The first track of each type fills its slot; types past the table
    // (from a damaged file) are left out.
    for (uint32_t i = 0; m_data->track && i < m_data->trackCount; ++i) {
        const uint8_t type = m_data->track[i].type;
        // Slots are int16_t and negative means empty, so a track index from 0x7fff up is not
        // stored.
        if (type < TRACK_TYPES && m_slots[type] < 0 && i < 0x7fff)
            m_slots[type] = static_cast<int16_t>(i);
    }
    // The slots must be filled first, because LoadSlots finds its tracks through them. The kind's
    // Prepare comes last and can already read values, fades and the hidden state.
    LoadSlots(0);
    m_createdMs = TimeGetMs();
    // Solo is looked up only here, so a later change in the sequence's solo state does not reach
    // this content until it is prepared again.
    m_hidden = m_sequence && m_sequence->HasSolo() && !(m_data->flags & CONTENT_FLAG_SOLO);
    m_fade.Set(1.0f, 0);
    m_fadeSecondary.Set(1.0f, 0);
    return Prepare();
}

// Types are handled in rising order, so a Trigger call sees this step's values for lower types but
// the earlier values for higher ones. Apply runs after the loop and sees them all updated.
void CContent::Evaluate(float previous, float current, float step) {
    m_fade.Advance(step);
    m_fadeSecondary.Advance(step);
    for (unsigned type = 0; type < TRACK_TYPES; ++type) {
        const CinTrackData* track = GetTrack(type);
        if (!track)
            continue;
        switch (TrackTypeGet(type)->keys) {
            case TRACK_KEYS_CURVE:
                m_values[type] = EvaluateCurve(*track, current);
                break;
            case TRACK_KEYS_FLAG:
                m_values[type] = EvaluateFlag(*track, current);
                break;
            default: {
                uint32_t count = 0;
                const int first = FindTriggers(*track, previous, current, &count);
                // A negative first index means there is no key to fire, whatever the count says.
                for (uint32_t i = 0; first >= 0 && i < count; ++i)
                    Trigger(type, track->triggerKey[first + static_cast<int>(i)]);
                break;
            }
        }
    }
    Apply(previous, current);
}

// Affects contents made afterwards; a kind outside the table is ignored.
void ContentSetFactory(unsigned kind, ContentFactory factory) {
    if (kind < CONTENT_KINDS)
        s_factories[kind] = factory;
}

CContent* ContentCreate(CSequence* sequence, const CinTrackGroupData* data) {
    if (data->type >= CONTENT_KINDS) {
        LogPrintfA(LOG_ERROR, "Unknown cinema content group! (kind %u)", unsigned{data->type});
        return nullptr;
    }
    // The kind was checked above, so it can index the table. A null from the factory goes straight
    // to the caller.
    const ContentFactory factory = s_factories[data->type] ? s_factories[data->type] : DefaultFactory(data->type);
    return factory(sequence, data);
}

// A registered factory must allocate its content in a way MemDelete can release.
void ContentDestroy(CContent* content) { MemDelete(content); }

// Contents have virtual functions, which makes them other than
// standard-layout; with single inheritance GCC places the members after the
// table pointer at fixed offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
int ContentListOffset() { return static_cast<int>(offsetof(CContent, m_link)); }
int ContentCameraListOffset() { return static_cast<int>(offsetof(CContent, m_cameraLink)); }
#pragma GCC diagnostic pop

}  // namespace Cinema
