#pragma once
// The gadget kinds: the gadget types whose creation record carries more
// than the base record, or whose interaction, name or animation follows
// rules of their own. GadgetCreate builds the kind of the type.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Gadget/GdCliGadget.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"

namespace GadgetClient {

// The gadget of the type from its checked record (null for a record of
// the wrong size, with a data-check line).
CGadget* GadgetCreate(CAgent* agent, uint32_t gadgetType, const uint8_t* record, uint32_t bytes);

struct CapturePointF2 {
    float x, y;
};

class CCapturePoint final : public CGadget {
public:
    enum : uint32_t { AREA_CIRCLE = 0, AREA_POLYGON = 1, AREA_NONE = 2 };
    CCapturePoint(CAgent* agent, const uint8_t* record);
    CCapturePoint* AsCapturePoint() override { return this; }
    uint32_t GetAreaState() const { return m_areaState; }
    float GetRadius() const { return m_radius; }
    const TArray<CapturePointF2>& GetCorners() const { return m_corners; }
    void GetHeights(float out[2]) const { out[0] = m_heights[0], out[1] = m_heights[1]; }
    // The circle's height range: around the linked agent's height by the
    // span of the two heights, or the heights themselves without one.
    void GetHeightRange(float out[2]) const;
    // The area's centre: the record's (F, G) without a linked agent, else
    // the linked agent's place, or the gadget's own once that agent went.
    void GetCenter(float out[2]) const;
    void SetCircle(float radius, float lower, float upper);
    // A polygon has more than two corners; fewer are dropped (false).
    bool SetPolygon(const TArray<CapturePointF2>& corners, float lower, float upper);
    uint32_t GetA() const { return m_a; }
    uint32_t GetB() const { return m_b; }
    uint8_t GetE() const { return m_e; }
    bool GetFlag(unsigned index) const { return m_flag[index & 1] != 0; }

protected:
    bool ApplyKindData(const uint8_t* data, uint32_t bytes, bool* handled) override;

private:
    uint32_t m_a, m_b, m_c;
    uint16_t m_d;
    uint8_t m_flag[2];
    uint8_t m_e;
    float m_centre[2];
    uint8_t m_byte115[2] = {};
    uint32_t m_areaState = AREA_NONE;
    float m_radius = 0.0f;
    float m_heights[2] = {};
    TArray<CapturePointF2> m_corners;
};

class CContainer final : public CGadget, public LootClient::IContextNotify {
public:
    CContainer(CAgent* agent, const uint8_t* record);
    ~CContainer() override;
    CContainer* AsContainer() override { return this; }
    bool TracksLoot() const { return (m_lootBits & 2) != 0; }
    bool IsLootClosed() const { return (m_lootBits & 1) != 0; }
    uint32_t GetItemDefId() const { return m_itemDefId; }
    bool CanInteract() const override;
    bool IsInteractive() const override;
    bool TestFlag(uint32_t operation) const override;
    void OnLootClosed(LootClient::CLootable* lootable) override;

private:
    uint8_t m_lootBits;
    uint32_t m_itemDefId;
    bool m_listening = false;
};

// Types 5, 7 and 10: a name for each side of a switch.
class CSwitch final : public CGadget {
public:
    CSwitch(CAgent* agent, uint32_t gadgetType, const uint8_t* record);
    uint32_t GetNameTextId() const override;
    bool IsOn() const { return m_on; }

protected:
    bool ApplyKindData(const uint8_t* data, uint32_t bytes, bool* handled) override;

private:
    uint32_t m_onText, m_offText;
    bool m_on;
    uint8_t m_code;
};

class CMeter final : public CGadget {
public:
    CMeter(CAgent* agent, const uint8_t* record);
    float GetValue() const { return m_value; }

protected:
    bool ApplyKindData(const uint8_t* data, uint32_t bytes, bool* handled) override;

private:
    float m_value;
};

class CMissionGiver final : public CGadget {
public:
    CMissionGiver(CAgent* agent, const uint8_t* record);
    CMissionGiver* AsMissionGiver() override { return this; }
    uint32_t GetNameTextId() const override;
    bool IsInteractive() const override { return (m_kindFlags & 1) != 0; }
    void SetAvailable(bool on) { m_kindFlags = on ? (m_kindFlags | 1) : (m_kindFlags & ~1u); }
    void SetFlagged(bool on) { m_kindFlags = on ? (m_kindFlags | 2) : (m_kindFlags & ~2u); }
    bool IsFlagged() const { return (m_kindFlags & 2) != 0; }
    uint8_t GetState() const { return m_state; }

protected:
    bool ApplyKindData(const uint8_t* data, uint32_t bytes, bool* handled) override;

private:
    uint32_t m_state1Text, m_flaggedText, m_state0Text;
    uint8_t m_state;
    uint32_t m_kindFlags = 1;
};

class CPlayerSpecific final : public CGadget {
public:
    CPlayerSpecific(CAgent* agent, const uint8_t* record);
    uint64_t GetAnimationToken() const override { return m_token; }
    void SetToken(uint64_t token);

private:
    uint64_t m_token;
};

struct PhaseEffect {
    uint32_t a;
    uint32_t effectId;
    uint8_t b;
    uint32_t c;
};

class CPropBoss final : public CGadget {
public:
    CPropBoss(CAgent* agent, const uint8_t* record);
    ~CPropBoss() override;
    CPropBoss* AsPropBoss() override { return this; }
    uint64_t GetToken(unsigned index) const { return m_tokens[index & 3]; }
    // Zero tokens keep the stored ones.
    void SetTokens(const uint64_t tokens[4]);
    uint8_t GetPhase() const { return m_phase; }
    // The effects of the phase (null when none).
    const TArray<PhaseEffect>* GetPhaseEffects(uint8_t phase) const;
    const TArray<PhaseEffect>* GetCurrentEffects() const { return m_phase == 255 ? nullptr : GetPhaseEffects(m_phase); }
    void AddPhaseEffects(uint8_t phase, const TArray<PhaseEffect>& effects);
    unsigned GetAttackTargetCount() const { return m_targets.Count(); }
    CAttackTarget* GetAttackTarget(unsigned index) const { return index < m_targets.Count() ? m_targets[index] : nullptr; }
    void AddAttackTarget(CAttackTarget* target) { m_targets.Add(target); }
    void RemoveAttackTarget(CAttackTarget* target);

protected:
    bool ApplyKindData(const uint8_t* data, uint32_t bytes, bool* handled) override;

private:
    struct Phase {
        uint8_t phase;
        TArray<PhaseEffect> effects;
    };
    uint64_t m_tokens[4];
    TArray<CAttackTarget*> m_targets;
    uint8_t m_phase = 255;
    TArray<Phase> m_phases;  // by phase
};

// A map portal. It follows the travel the player accepted (the mission
// context's listener) and the preparation of its destination's manifest,
// and shows the art of its state.
class CRedirector final : public CGadget,
                          public MissionClient::IMissionClientNotify,
                          public IMsManifestListener {
public:
    CRedirector(CAgent* agent, const uint8_t* record);
    ~CRedirector() override;
    uint64_t GetAnimationToken() const override;
    uint32_t GetDestination() const { return m_destination; }
    uint32_t GetKindFlags() const { return m_kindFlags; }
    bool IsPreparing() const { return m_helper != nullptr; }
    // The travel to the map was accepted (or one elsewhere).
    void OnRedirectAccepted(uint32_t mapId, uint32_t value) override;
    void OnContextDestroyed() override { m_listening = false; }
    // The destination's manifest: in progress, ready, or its helper gone.
    void OnManifestProgress(IMsManifestHelper* helper, uint32_t done, uint32_t total) override;
    void OnManifestReady(IMsManifestHelper* helper) override;
    void OnManifestDetach(IMsManifestHelper* helper) override;

private:
    // The readers fetch the art again.
    void Refresh();
    void ReleaseHelper();
    bool IsOwnHelper(IMsManifestHelper* helper) const;
    uint32_t m_destination;
    uint32_t m_word;
    uint32_t m_kindFlags = 0;  // bit 0 download pending, bit 1 travel active, bit 2 idle art
    IMsManifestHelper* m_helper = nullptr;
    bool m_listening = false;
};

// Types 14 and 20: the flag tests hold only away from idle art A.
class CTokenGated final : public CGadget {
public:
    CTokenGated(CAgent* agent, uint32_t gadgetType, const uint8_t* record);
    bool TestFlag(uint32_t operation) const override;
};

class CResourceNode final : public CGadget {
public:
    CResourceNode(CAgent* agent, const uint8_t* record);
    CResourceNode* AsResourceNode() override { return this; }
    uint64_t GetAnimationToken() const override;
    bool CanInteract() const override;
    bool IsInteractive() const override;
    bool TestFlag(uint32_t operation) const override;
    uint8_t GetValue() const { return m_value; }
    uint8_t GetNodeBits() const { return m_bits; }
    void SetNodeBit(unsigned bit, bool on);

private:
    uint8_t m_value;
    uint8_t m_bits;
    uint32_t m_word;
};

class CTurret final : public CGadget {
public:
    CTurret(CAgent* agent, const uint8_t* record);
    CTurret* AsTurret() override { return this; }
    bool CanInteract() const override { return IsAlive() && CGadget::CanInteract(); }
    const char16_t* GetText() const { return m_text; }
    void SetText(const char16_t* text);
    uint32_t GetWord() const { return m_word; }
    float GetValue() const { return m_value; }
    bool IsAimFixed() const { return (m_byte & 1) != 0; }
    // Where the turret faces: set from the agent's yaw when it is bound,
    // (1, 0, 0) until then.
    void GetFacing(float out[3]) const { out[0] = m_facing[0], out[1] = m_facing[1], out[2] = m_facing[2]; }
    void NotifyTurret18(uint32_t value) { Notify(&IGadgetNotify::OnTurretNotify18, value); }

protected:
    void OnAgentBound() override;

private:
    float m_facing[3] = {1.0f, 0.0f, 0.0f};
    uint32_t m_word;
    float m_value;
    uint8_t m_byte;
    char16_t m_text[GADGET_TEXT_CHARS] = {};
};

}  // namespace GadgetClient
