#pragma once
// Missile views: the projectiles of skills. A view starts the skill's (or
// the weapon's) projectile effect at the missile, finds where on the source
// the missile leaves from and starts the missile there, keeps its effects
// following the missile, and plays the beams and impacts the missile client
// asks for. The manager files the views by missile id; they are not agent
// views.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Agent/AgPath.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvGadgetPort.h"
#include "Vara/AgentView/AvMorph.h"

namespace AgentView {

class IAvModel;

// Effect kinds of skill entries that missiles play.
constexpr uint32_t AVMISSILE_EFFECT_KIND_PROJECTILE = 12;
constexpr uint32_t AVMISSILE_EFFECT_KIND_IMPACT = 13;
// The launch point of gadgets whose skill names none.
constexpr uint64_t AVMISSILE_GADGET_LAUNCH_TOKEN = 0x0051C97C1037542Cull;
// Launch types: a point of the source's model, of its main-hand weapon, of
// its off-hand weapon.
enum : uint32_t {
    AVMISSILE_LAUNCH_MODEL = 0,
    AVMISSILE_LAUNCH_MAIN_HAND = 1,
    AVMISSILE_LAUNCH_OFF_HAND = 2,
};
// The path a missile parts through the ground cover: its width, and the
// strength that a speed of 1500 units a second gives.
constexpr float AVMISSILE_MORPH_RADIUS = 20.0f;
constexpr float AVMISSILE_MORPH_STRENGTH = 5.0f;

class IAvMissileNotify {
public:
    virtual void OnPlayEffect(AvEffectDef def, uint32_t param, uint32_t otherMissileId, uint32_t otherAgentId,
                              uint64_t token) {
        (void)def, (void)param, (void)otherMissileId, (void)otherAgentId, (void)token;
    }
    virtual void OnStopEffect(AvEffect effect) { (void)effect; }
    // The effects played with the number (OnPlayEffect's param) end.
    virtual void OnEndEffect(uint32_t param) { (void)param; }
    virtual void OnAcknowledge() {}
    virtual void OnImpact() {}
    // The missile is going; its record is freed after the call.
    virtual void OnMissileDestroyed() {}

protected:
    ~IAvMissileNotify() = default;
};

// A missile record of the missile client.
class IAvMissileSource {
public:
    virtual uint32_t GetMissileId() = 0;
    virtual const AvSkillDef* GetSkill() = 0;
    virtual uint32_t GetSourceAgentId() = 0;
    // The weapon item's skin (null: no weapon) and its name.
    virtual const AvWeaponSkin* GetWeapon() { return nullptr; }
    virtual const char16_t* GetWeaponName() { return u""; }
    virtual bool HasExplicitStart() { return false; }
    // Zero: the skill's default launch record.
    virtual uint64_t GetLaunchToken() { return 0; }
    virtual uint32_t GetLaunchType() { return 0; }
    virtual void GetPosition(SectionPoint* out) = 0;
    virtual void GetPositionAhead(float dt, SectionPoint* out) = 0;
    virtual Coord3f GetVelocity() = 0;
    virtual Coord3f GetDirection() { return {0, 0, 0}; }
    virtual Coord3f GetStep() { return {0, 0, 0}; }
    virtual void SetStartPosition(const SectionPoint& start) = 0;
    virtual void RegisterNotify(IAvMissileNotify* notify) = 0;
    virtual void UnregisterNotify(IAvMissileNotify* notify) = 0;
    virtual void Acknowledge() {}

protected:
    ~IAvMissileSource() = default;
};

class CAvMissile final : public IAvMissileNotify {
public:
    explicit CAvMissile(IAvMissileSource* missile);
    ~CAvMissile();
    CAvMissile(const CAvMissile&) = delete;
    CAvMissile& operator=(const CAvMissile&) = delete;

    void AdvanceMissile(float dt);
    uint32_t GetMissileId() const { return m_missileId; }
    IAvMissileSource* GetMissile() const { return m_missile; }
    // The model that the first effect entry shows (null: none); a missile
    // has no model of its own but its effects'.
    IAvModel* GetFirstEffectModel() const;
    const MorphSource* GetMorphSource() const { return m_morpher.GetSource(); }
    uint32_t GetEffectCount() const { return m_effects.Count(); }
    AvEffect GetEffect(uint32_t index) const { return m_effects[index].effect; }
    bool IsEffectFixed(uint32_t index) const { return m_effects[index].flags & 0x1; }

    void OnPlayEffect(AvEffectDef def, uint32_t param, uint32_t otherMissileId, uint32_t otherAgentId,
                      uint64_t token) override;
    void OnStopEffect(AvEffect effect) override;
    void OnEndEffect(uint32_t param) override;
    void OnAcknowledge() override { m_missile->Acknowledge(); }
    void OnImpact() override;

private:
    // Flags: 0x1 a beam between two models (it does not follow the
    // missile), 0x2 played by the missile client under its param.
    struct Entry {
        AvEffect effect;
        uint32_t flags;
        uint32_t param = 0;
    };

    void FollowMissile(const SectionPoint& p, const SectionPoint& ahead);
    const AvSkillEffectEntry* FindEffect(uint32_t kind) const;
    bool WeaponEffectsSuppressed() const;
    SectionPoint FindLaunchPoint() const;
    uint32_t Mode() const;

    IAvMissileSource* m_missile;
    uint32_t m_missileId;
    TArray<Entry> m_effects;
    SectionPoint m_lastPosition;
    CAvMorpher m_morpher;
};

// Filed by missile id, any 32-bit value.
class CAvMissileManager {
public:
    CAvMissileManager() = default;
    ~CAvMissileManager() { DestroyAll(); }
    CAvMissileManager(const CAvMissileManager&) = delete;
    CAvMissileManager& operator=(const CAvMissileManager&) = delete;

    void Add(CAvMissile* view);
    CAvMissile* Get(uint32_t missileId) const {
        CAvMissile* const* view = m_missiles.Get(missileId);
        return view ? *view : nullptr;
    }
    void Remove(CAvMissile* view);
    void Advance(float dt);
    void DestroyAll();
    unsigned GetCount() const;

private:
    TDictionary<uint32_t, CAvMissile*> m_missiles;
};

CAvMissileManager& AvMissileManager();
// Creates the view of a missile record. A record whose id is filed already
// replaces the old view, which is deleted first.
CAvMissile* AvMissileCreate(IAvMissileSource* missile);
void AvMissileDestroy(CAvMissile* view);

}  // namespace AgentView
