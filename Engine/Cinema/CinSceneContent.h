#pragma once
// The content of a sequence: one per track group, made by its kind. The
// base holds the group's data, a value slot per track type that the
// sequence refreshes every frame, two fades and the mute, solo and quality
// rules; each kind adds its behaviour through the virtual operations.
//
// Kinds are made by factories registered per kind; a kind without one gets
// the base, which evaluates its tracks and does nothing else.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Engine/Cinema/CinTracks.h"

namespace Cinema {

class CSequence;

enum ContentKind : uint32_t {
    CONTENT_COLOR = 0,
    CONTENT_MUSIC = 1,
    CONTENT_CAMERA = 2,
    CONTENT_CAMERA_CUT = 3,
    CONTENT_CAMERA_TARGET = 4,
    CONTENT_COLOR_FILTER = 5,
    CONTENT_DIRECTIONAL_LIGHT = 6,
    CONTENT_FRAMING = 7,
    CONTENT_OVERLAY = 8,
    CONTENT_MODEL = 9,
    CONTENT_POST_PROCESS = 10,
    CONTENT_CONTROL = 11,
    CONTENT_TEXT = 12,
    CONTENT_LAYER = 13,
    CONTENT_VIDEO = 14,
    CONTENT_SOUND = 15,
    CONTENT_POINT_LIGHT = 16,
    CONTENT_KINDS = 17,
};

enum ContentGroupFlag : uint32_t {
    CONTENT_FLAG_MUTED = 1,
    CONTENT_FLAG_SOLO = 2,
    CONTENT_FLAG_HIGHLIGHTED = 4,
    CONTENT_FLAG_QUALITY_HIGH = 8,  // shown only at quality 1
    CONTENT_FLAG_QUALITY_LOW = 16,  // shown only at quality 0
};

class CContent {
public:
    CContent(CSequence* sequence, const CinTrackGroupData* data);
    virtual ~CContent();
    CContent(const CContent&) = delete;
    CContent& operator=(const CContent&) = delete;

    // The kind's operations; the base does nothing.
    virtual bool Prepare() { return true; }
    virtual void Unload() {}
    virtual void Pause() {}
    virtual void Start() {}
    virtual void Refresh() {}
    virtual void Render(unsigned pass) { (void)pass; }
    virtual void Resume() {}
    virtual void Seek(float time) { (void)time; }
    virtual void Stop() {}
    virtual void Trigger(unsigned trackType, const CinTriggerKeyData& key) {
        (void)trackType;
        (void)key;
    }
    virtual void Apply(float previous, float current) {
        (void)previous;
        (void)current;
    }
    virtual bool IsReady() { return true; }

    // Fills the slots at time 0, applies solo, resets the fades, then the
    // kind's Prepare.
    bool PrepareBase();
    // The slots at the time, for a seek: curves and flags.
    void LoadSlots(float time);
    // One clock step: the fades, the slots, the triggers in [previous,
    // current), then Apply.
    void Evaluate(float previous, float current, float step);

    uint32_t GetKind() const { return m_data->type; }
    uint64_t GetName() const { return m_data->name; }
    const CinTrackGroupData& GetData() const { return *m_data; }
    CSequence* GetSequence() const { return m_sequence; }
    float GetValue(unsigned trackType) const { return trackType < TRACK_TYPES ? m_values[trackType] : 0.0f; }
    // The group's first track of the type, or null.
    const CinTrackData* GetTrack(unsigned trackType) const;
    // The last trigger key of the type's track at or before the time.
    const CinTriggerKeyData* FindKey(float time, unsigned trackType) const;
    // The group's first property of the type; an all-zero one when absent.
    const CinPropertyData& GetProperty(uint8_t type) const;
    // The path of the group's first property of the type as text the
    // callers may keep while the content lives (a path in the scene file
    // may start at any byte: such a one is read from a copy the content
    // keeps); null when the group has none.
    const char16_t* GetPropertyPath(uint8_t type);
    CFade& GetFade() { return m_fade; }
    CFade& GetFadeSecondary() { return m_fadeSecondary; }
    // The primary fade times the sequence's fade.
    float GetOpacity() const;
    // Muted, or hidden by another group's solo.
    bool IsDisabled() const { return (m_data->flags & CONTENT_FLAG_MUTED) || m_hidden; }
    // The quality bits against the context's quality value.
    bool IsShown() const;
    // The highlight blink editing tools start on a content: opaque black
    // for the first 150 ms, white until 300 ms, then off; a highlighted
    // group (flag 4) keeps it blinking. Advanced before each Render.
    void Highlight();
    void AdvanceHighlight();
    // The blink's colour (ARGB) while it is on.
    bool GetHighlight(uint32_t* argb) const;

    TLink<CContent> m_link;
    TLink<CContent> m_cameraLink;  // camera kinds: in the camera manager's list

private:
    CSequence* m_sequence;
    const CinTrackGroupData* m_data;
    int16_t m_slots[TRACK_TYPES];
    float m_values[TRACK_TYPES];
    uint32_t m_createdMs = 0;
    bool m_hidden = false;
    bool m_highlightOn = false;
    uint32_t m_highlightStartMs = 0;
    uint32_t m_highlightArgb = 0;
    CFade m_fade;
    CFade m_fadeSecondary;
    // The aligned copies of the group's paths, by property type.
    struct PathCopy {
        uint8_t type;
        char16_t* text;
    };
    TArray<PathCopy> m_pathCopies;
};

// Makes the content of a kind; null when it cannot.
using ContentFactory = CContent* (*)(CSequence* sequence, const CinTrackGroupData* data);
// Null restores the kind's default.
void ContentSetFactory(unsigned kind, ContentFactory factory);
// The content of the group's kind; null (and a log line) for a kind outside
// the table.
CContent* ContentCreate(CSequence* sequence, const CinTrackGroupData* data);
void ContentDestroy(CContent* content);

// Where the links sit in a content, for the lists that hold contents.
int ContentListOffset();
int ContentCameraListOffset();

}  // namespace Cinema
