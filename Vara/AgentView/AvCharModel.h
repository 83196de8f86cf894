#pragma once
// The model component of a character view: which model stands for the
// character, building it, keeping the previous model on screen until the
// new one has loaded, showing the level-of-detail proxy the LOD manager asks
// for, and the per-frame upkeep of the shown model (transform and scale,
// fade, detail level by camera distance).
//
// Creatures load their species' model file. Players are composited from
// their appearance: they wear the composite's model (their race's skeleton
// with their pieces' meshes and the textures the composite paints in the
// frames that follow); a player whose race cannot be composited wears the
// base model file.

#include <cstdint>

#include "Engine/Agent/AgPath.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Composite/CpsComposite.h"

namespace AgentView {

class CAvCharacter;
struct AvBaseModelDef;

enum : uint32_t {
    AVLOD_FULL = 0,
    AVLOD_PROXY = 1,
    AVLOD_NONE = 2,
    AVLOD_EXCLUDED = 3,
};

constexpr uint32_t AVCHARMODEL_FLAG_PUBLISHED = 0x100;

// The fade block: smooth time, value, target and velocity.
struct AvFade {
    float smoothTime = 1.0f;
    float value = 0.0f;
    float target = 0.0f;
    float velocity = 0.0f;
};

// One critically damped step of the value toward its target.
void AvFadeStep(AvFade* fade, float dt);
// Detail level of a model at the squared distance from the camera.
uint32_t AvCharModelDetailLevel(float distanceSq, uint32_t mapQualityPref);
// Creation flags of a player character's composite: one component painted a
// frame; half resolution for the characters the player does not control
// unless the graphics settings ask for high-resolution character textures
// (without settings: full).
uint32_t AvCharCompositeFlags(bool controlled);

struct AvItem;

class CAvCharModel final : public ICompositeNotify {
public:
    explicit CAvCharModel(CAvCharacter* owner);
    ~CAvCharModel();
    CAvCharModel(const CAvCharModel&) = delete;
    CAvCharModel& operator=(const CAvCharModel&) = delete;

    void Rebuild(uint32_t keepShown);
    void RebuildWithLod();
    void SelectLodProxyAndRebuild();
    void SetLodState(uint32_t state);
    void SetScale(float scale);
    void SetModel(IAvModel* model);
    // The guild whose emblem the character's models show (all zero: the
    // default emblem); put on the shown model now and on every model shown
    // after it.
    void SetEmblemGuild(const Guid& guild);
    const Guid& GetEmblemGuild() const { return m_emblemGuild; }
    void SetOpacity(float opacity);
    void Reveal(bool flag);
    // With the flag (the controlled character) the model marks its
    // appearance published (flag 0x100) for the interface's portraits.
    void PublishComposite(bool on) {
        if (on)
            m_flags |= AVCHARMODEL_FLAG_PUBLISHED;
    }
    void FadeOutUnlessControlled();
    void FadeInAndApplyHead();
    void AdvanceSwap(float dt);
    void Advance(float dt, const float cameraPoint[3], float distanceSq);
    bool IsReady() const;
    // Whether there is a model to wait for (shown or loading).
    bool HasModelToWaitFor() const { return m_shown || m_loading; }
    void ApplyScale();
    void ApplyProxyTint();
    float GetScale() const;
    const char16_t* GetModelFileName() const;
    // Bones and named points of the shown model, by name token: a bone
    // first, then a named point. Without a loaded model, or for a name that
    // is neither, the answers are -1, false and the invalid point (all
    // coordinates +infinity). Local answers are in the model's own space.
    int32_t FindBone(uint64_t token) const;
    bool GetWorldPosition(uint64_t token, SectionPoint* out) const;
    bool GetWorldBoneMatrix(uint64_t token, Matrix43* out) const;
    bool GetLocalPosition(uint64_t token, Coord3f* out) const;
    bool GetLocalBoneMatrix(uint64_t token, Matrix43* out) const;
    // Called by the model when it has loaded (the swap's second half).
    void OnModelLoaded(IAvModel* model);
    // The player's composite (null for creatures, races the composite data
    // cannot assemble, or before the appearance is known).
    CompositePlayer* GetComposite() const { return m_composite; }
    // A composite of its own in the character's appearance, wearing the
    // armour the character wears (a scene's copy of the character), with a
    // reference for the caller; null for a character that has no
    // composite appearance.
    CompositePlayer* CreateCompositeCopy() const;
    // The appearance is known or changed: the composite is built anew.
    void RebuildComposite() {
        ReleaseComposite();
        BuildComposite();
    }
    // Armour put on or taken off (the equipment component's word): the
    // composite wears its piece with the item's dyes, or takes it off; only
    // what changed is repainted.
    void OnItemEquipped(const AvItem* item);
    void OnItemRemoved(const AvItem* item);
    // A worn item's dyes changed: its piece is repainted in them, its
    // meshes stay.
    void OnItemColorsChanged(const AvItem* item);
    void OnTexturesPainted() override;
    // The composite's carried models ride on its main model; the view holds
    // the reference each comes with until the composite takes it back.
    void OnLinkedModelAdded(IModel* model) override { m_linkedModels.Add(model); }
    void OnLinkedModelRemoved(IModel* model) override;
    unsigned GetLinkedModelCount() const { return m_linkedModels.Count(); }

    IAvModel* GetShownModel() const { return m_shown.Get(); }
    IAvModel* GetLoadingModel() const { return m_loading.Get(); }
    uint32_t GetLodState() const { return m_lodState; }
    uint32_t GetEffectiveState() const { return m_effectiveState; }
    float GetDistanceSq() const { return m_distanceSq; }
    float GetProxyScale() const { return m_proxyScale; }
    const AvBaseModelDef* GetProxyRecord() const { return m_proxyRecord; }
    const AvFade& GetFade() const { return m_fade; }
    float GetFadeFactor() const { return m_fadeFactor; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetDetailLevel() const { return m_detailLevel; }
    CAvCharacter* GetOwner() const { return m_owner; }
    bool IsProxyShown() const;

private:
    void SelectLodProxy();
    void RecomputeEffectiveState();
    void ReleaseModels();
    void ShowLodProxy();
    // Loads the full model (the species' or the base model's file).
    IAvModel* BuildFull();
    void Configure(IAvModel* model, bool shown);
    // ApplyScale with the motion position already read; m_shown is set.
    void ApplyScaleAt(const SectionPoint& at);
    // The loaded shown model, or null.
    IAvModel* QueryModel() const;
    bool WorldPoint(uint64_t token, Coord3f* out) const;
    // The inverse of the models' transform: world space to model space.
    Matrix43 ModelFromWorld() const;
    // Builds the player's composite once its appearance is known.
    void BuildComposite();
    void ReleaseComposite();
    // Puts on the armour the character holds now (a composite built after
    // its equipment came).
    void WearEquipment();
    // The composite the character's appearance makes (null: none).
    CompositePlayer* CreateComposite() const;
    // The item's armour piece put on the composite with its dyes; false
    // when the item has none for it.
    static bool WearPiece(CompositePlayer* composite, const AvItem* item, unsigned* dyed = nullptr);
    // Whether the composite has the piece in one of its slots.
    bool Wears(Token64 piece) const;
    void WearCompositeWhenStanding(const SectionPoint& at, float dt);
    // Once the hero wears its composite and every carried model is loaded
    // and linked to it, says so on the console.
    void ReportCarriedModels();
    // Says when a second character wears a variant composite's pair.
    void ReportSharedVariant() const;
    void ApplyEmblem();

    CAvCharacter* m_owner;
    float m_scaleOverride = 0.0f;
    uint32_t m_flags = 0x1;
    CAvModelRef m_shown;
    CAvModelRef m_loading;
    AvFade m_fade;
    const AvBaseModelDef* m_proxyRecord = nullptr;
    float m_proxyScale = 1.0f;
    float m_swapDelay = 0.0f;
    uint32_t m_lodState = AVLOD_EXCLUDED;
    uint32_t m_effectiveState = AVLOD_EXCLUDED;
    float m_distanceSq;
    float m_fadeFactor = 1.0f;
    float m_baseOpacity = 1.0f;
    uint32_t m_detailLevel = 0;
    bool m_registered = false;
    // The transform last given to the models, and its section.
    Matrix43 m_transform{};
    uint32_t m_transformSection = 0;
    CompositePlayer* m_composite = nullptr;
    TArray<IModel*> m_linkedModels;
    bool m_wearsComposite = false;    // the shown model is the composite's
    bool m_compositeWaiting = false;  // complete, changed into when standing
    bool m_carriedReported = false;   // the hero's carried models were reported
    unsigned m_carriedReadyAdvances = 0;
    SectionPoint m_lastAt = {};
    Guid m_emblemGuild = {};
    float m_standingTime = 0.0f;
};

}  // namespace AgentView
