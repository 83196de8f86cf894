#pragma once
// One world event as the client knows it (an attack to repel, an escort, a
// boss): its key, its name (a coded template with six text parameters), its
// texts, its map icon, its flag bits, a flag byte and a server byte, the ids
// of its objectives and the sounds it plays. The world-event context
// (EvtCliContext.h) creates the events and holds one reference to each;
// panels that keep an event take references of their own.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/World/Event/EvtCliHost.h"

namespace EventClient {

class CContext;

// m_flags bits.
enum : uint32_t {
    EVENT_FLAG_ACTIVE = 0x1,
    EVENT_FLAG_DUNGEON = 0x2,
    EVENT_FLAG_04 = 0x4,
    EVENT_FLAG_08 = 0x8,
    EVENT_FLAG_10 = 0x10,
    EVENT_FLAG_20 = 0x20,
    EVENT_FLAG_40 = 0x40,
    EVENT_FLAG_80 = 0x80,  // owns a group: its group objectives are indexed
    EVENT_FLAG_100 = 0x100,
    EVENT_MARKER_CONTEXT_REGISTERED = 0x200,
    EVENT_FLAG_EFFECTS_PLAYING = 0x400,
    EVENT_FLAG_800 = 0x800,
};

class CEvent : private IObjectiveListener {
public:
    static constexpr unsigned TEXT_PARAMS = 6;
    static constexpr unsigned SHORT_TEXT_CHARS = 8;  // with the terminator
    static constexpr unsigned MAX_EFFECT_SOUNDS = 32;

    CEvent(CContext* context, uint32_t key, const char16_t* nameTemplate, const char16_t* secondText,
           uint32_t serverByte, uint16_t creationFlags, uint32_t iconFileId);
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Release();
    void AddRef() { ++m_refCount; }
    uint32_t GetRefCount() const { return m_refCount; }

    bool IsActive() const { return m_flags & EVENT_FLAG_ACTIVE; }
    // Not a dungeon event, and no event lists it in a group objective.
    bool IsTopLevel() const;
    bool IsDungeonEvent() const { return m_flags & EVENT_FLAG_DUNGEON; }
    bool HasFlag04() const { return m_flags & EVENT_FLAG_04; }
    bool HasFlag08() const { return m_flags & EVENT_FLAG_08; }
    bool HasFlag10() const { return m_flags & EVENT_FLAG_10; }
    bool HasFlag20() const { return m_flags & EVENT_FLAG_20; }
    bool HasFlag40() const { return m_flags & EVENT_FLAG_40; }
    bool HasFlag80() const { return m_flags & EVENT_FLAG_80; }
    uint32_t GetChatNoticeByte() const { return m_chatNotice; }
    bool HasFlag100() const { return m_flags & EVENT_FLAG_100; }
    bool HasFlag800() const { return m_flags & EVENT_FLAG_800; }
    const char16_t* GetSecondText() const { return m_secondText.Str(); }
    // Null until the first short text.
    const char16_t* GetShortText() const { return m_hasShortText ? m_shortText.Str() : nullptr; }
    // The coded name with the parameters applied (empty for an event without name).
    const char16_t* GetDisplayName() const { return m_displayName.Count() ? m_displayName.Data() : u""; }
    // Null until resolved.
    const char16_t* GetIconFileName() const { return m_iconFileName.IsEmpty() ? nullptr : m_iconFileName.Str(); }
    uint32_t GetIconFileId() const { return m_iconFileId; }
    uint32_t GetObjectiveId(unsigned index) const;
    unsigned GetObjectiveCount() const { return m_objectives.Count(); }
    uint32_t GetServerByte() const { return m_serverByte; }
    uint32_t GetFlagByte() const { return m_flagByte; }
    uint32_t GetEventKey() const { return m_key; }
    uint32_t GetFlags() const { return m_flags; }
    unsigned GetEffectSoundCount() const { return m_effects.Count(); }
    const char16_t* GetTextParam(unsigned index) const {
        return index < TEXT_PARAMS ? m_params[index].Str() : nullptr;
    }

    // ---- What the context and its messages change ----
    void UpdateIcon(bool notify);
    // A marker of the map offers its icon (the host found it qualifying).
    void OnMarkerIcon(const char16_t* iconFileName);
    // The marker context goes: stop listening.
    void OnMarkerContextDestroyed();
    void Activate(uint32_t value);
    void End();
    void SetFlag08();
    void ClearFlag08();
    void SetFlagByte(uint32_t value);
    void SetShortText(const char16_t* text);
    // False for an index of 6 or more (nothing changes).
    bool SetTextParam(unsigned index, const char16_t* text);
    void AddObjective(uint32_t objectiveId);
    void PlayEffects(uint32_t effectId);
    void StopEffects();
    void SetServerByte(uint32_t value) { m_serverByte = value & 0xFF; }
    void SetChatNoticeByte(uint32_t value) { m_chatNotice = value & 0xFF; }
    void SetFlags(uint32_t bits) { m_flags |= bits; }
    void ClearFlags(uint32_t bits) { m_flags &= ~bits; }

private:
    void OnObjectiveRemoved(IObjective* objective) override;
    void OnObjectiveChanged(IObjective* objective) override;
    void SetIcon(const char16_t* fileName, bool notify);
    void RenderDisplayName();

    CContext* m_context;
    TArray<uint64_t> m_effects{64};
    TArray<char16_t> m_nameTemplate{128};
    TArray<char16_t> m_displayName{128};
    TString<char16_t> m_params[TEXT_PARAMS];
    TString<char16_t> m_secondText;
    TString<char16_t> m_iconFileName;
    uint32_t m_iconFileId;
    uint32_t m_flags = 0;
    uint32_t m_chatNotice = 0;
    uint32_t m_serverByte;
    TString<char16_t> m_shortText;
    bool m_hasShortText = false;
    TArray<uint32_t> m_objectives{64};
    uint32_t m_key;
    uint32_t m_flagByte = 0;
    uint32_t m_refCount = 0;
};

}  // namespace EventClient
