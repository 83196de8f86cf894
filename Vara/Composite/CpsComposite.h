#pragma once
// A composited character: up to 15 components (body skins, head parts and
// equipment pieces) with the character's skin, hair, eye and dye colours,
// painted into one colour and one normal texture. The work runs later, in
// the manager's per-frame advance, through a small state machine; a
// character built from an appearance variant shares its painted pair with
// every composite of the same race, variant and resolution.
//
// The composite's model is the race's skeleton file with the meshes of its
// shown components merged onto it; the two character textures are the
// model's blit textures (the slots COMPOSITE_BLIT_COLOR and
// COMPOSITE_BLIT_NORMAL that component materials sample). Without a running
// model runtime the composite paints its textures only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Basics/String.h"
#include "Engine/Model/Model.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Token/Token.h"
#include "Vara/Composite/CpsInt.h"
#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Composite/Data/CpsOverlap.h"
#include "Vara/Composite/Data/CpsTex.h"

class GrTexture;

// The model's texture slots the two character textures fill, and the
// permutation whose materials take the hair colours as constants.
inline const Token64 COMPOSITE_BLIT_COLOR("compcolor");
inline const Token64 COMPOSITE_BLIT_NORMAL("compnormal");
inline const Token64 COMPOSITE_HAIR_PERMUTATION("hairdye");
// Material constants of the eye colour (three columns) and of the two hair
// colours (three each).
constexpr uint32_t COMPOSITE_EYE_CONSTANTS[3] = {806695920u, 813132263u, 819568606u};
constexpr uint32_t COMPOSITE_HAIR_CONSTANT_FIRST = 922774919u;
constexpr uint32_t COMPOSITE_HAIR_CONSTANT_STEP = 148035889u;

// Creation flags (the low bits of a composite's flags).
enum : uint32_t {
    COMPOSITE_CREATE_MODEL_EXTRA = 0x1,
    COMPOSITE_CREATE_MAIN_MODEL = 0x2,
    COMPOSITE_CREATE_REAPPLY_BONE_SCALES = 0x4,
    COMPOSITE_CREATE_LOW_RESOLUTION = 0x8,
    COMPOSITE_CREATE_ONE_PER_UPDATE = 0x10,
    COMPOSITE_CREATE_SYNCHRONOUS = 0x20,
    COMPOSITE_CREATE_NO_HEAD_PIECES = 0x40,  // a variant drops its types 11 and 13
};
// State bits.
enum : uint32_t {
    COMPOSITE_PLAYER_MODEL_FREE_AFTER_COMPOSITING = 0x800,
    COMPOSITE_PLAYER_COMPONENT_GEO_INVALID = 0x1000,
    COMPOSITE_PLAYER_WAITING_ON_MODEL_GEO = 0x2000,
    COMPOSITE_PLAYER_PAINTS_SHARED = 0x4000,
    COMPOSITE_PLAYER_RENDER_COPY_STALE = 0x8000,
};
// Update states.
enum : unsigned {
    COMPOSITE_STATE_CREATED = 0,
    COMPOSITE_STATE_IDLE = 1,
    COMPOSITE_STATE_REPAINT = 2,  // painting, and scheduled again when done
    COMPOSITE_STATE_GEOMETRY = 3,
    COMPOSITE_STATE_SCRATCH = 4,
    COMPOSITE_STATE_PAINTING = 5,
    COMPOSITE_STATE_WAIT_MODEL = 6,
};
constexpr uint32_t COMPOSITE_ALL_TYPES = 0x7FFF;
// Beard, face, hair, ears and the head-worn pieces 11, 13 and 14.
constexpr uint32_t COMPOSITE_HEAD_GROUP = 0x68F0;
constexpr unsigned COMPOSITE_TEXTURE_POSITIONS = 7;
constexpr unsigned COMPOSITE_NO_POSITION = 7;

struct CompositeChannelColors {
    CompositeColor channel[COMPOSITE_COLOR_CHANNELS] = {COMPOSITE_COLOR_NEUTRAL, COMPOSITE_COLOR_NEUTRAL,
                                                        COMPOSITE_COLOR_NEUTRAL, COMPOSITE_COLOR_NEUTRAL};
};

struct CompositeAppearance {
    uint16_t beardIndex = 0, beardNumber = 0;
    CompositeColor eyeColor = COMPOSITE_COLOR_NEUTRAL;
    uint16_t earsIndex = 0, earsNumber = 0;
    uint16_t faceIndex = 0, faceNumber = 0;
    CompositeColor hairColor1 = COMPOSITE_COLOR_NEUTRAL;
    CompositeColor hairColor2 = COMPOSITE_COLOR_NEUTRAL;
    uint16_t hairIndex = 0, hairNumber = 0;
    Token64 race;
    CompositeColor skinColor = COMPOSITE_COLOR_NEUTRAL;
    uint16_t skinPatternIndex = 0;
    CompositeColor patternColor = COMPOSITE_COLOR_NEUTRAL;
    uint8_t bodySkinNumber = 0;
    // The body's bone-scale file (a name among the race's) and the
    // character's values of its regions; extra morph weights.
    TString<char16_t> boneScaleFile;
    TArray<CompositeBoneScaleParam> boneScaleParams;
    TArray<CompositeMorphWeight> morphWeights;
    // A texture file put on the model under a slot of its own (none when
    // the slot is zero).
    TString<char16_t> extraTextureFile;
    Token64 extraTextureSlot;
};

// What a composite tells its users. Listeners are not owned: one removes
// itself before it goes.
class ICompositeNotify {
public:
    virtual void OnModelCreated(IModel* model) { (void)model; }
    virtual void OnLinkedModelAdded(IModel* model) { (void)model; }
    virtual void OnLinkedModelRemoved(IModel* model) { (void)model; }
    virtual void OnTexturesPainted() {}

protected:
    ~ICompositeNotify() = default;
};

class CompositePlayer final : public CCompositeUpdatable {
public:
    // Built by CompositeCreate and CompositeCreateVariant.
    CompositePlayer(uint32_t flags, Token64 animRole);

    void AddRef() override { ++m_refs; }
    void Release() override;
    unsigned GetRefCount() const { return m_refs; }
    unsigned GetUpdateState() const override { return m_updateState; }
    bool HasWork() const override { return m_componentTexInvalid || (m_flags & COMPOSITE_PLAYER_COMPONENT_GEO_INVALID); }
    unsigned Update(bool mayContinue) override;

    Token64 GetRaceToken() const { return m_race; }
    Token64 GetAnimRole() const { return m_animRole; }
    bool HasVariant() const { return m_variant.IsValid(); }
    // Nothing left to paint or regroup, and the model (when there is one)
    // has loaded its meshes.
    bool IsReady() const;
    // The main model with a reference for the caller (null: none).
    IModel* GetModel() const;
    // The type of the item for this race; 0xFFFFFFFF when unknown.
    unsigned GetComponentType(Token64 item) const;
    void GetComponentTokens(Token64 tokens[COMPOSITE_COMPONENT_TYPES]) const;

    void SetComponent(Token64 item, const CompositeChannelColors& colors);
    void SetChannelColor(Token64 component, unsigned channel, const CompositeColor& color);
    CompositeColor GetChannelColor(Token64 component, unsigned channel) const;
    void ClearChannelColors();
    void RemoveComponent(Token64 component);
    void ClearComponent(unsigned type);
    void SetComponentColors(Token64 component, const CompositeChannelColors& colors);
    void RemoveAllComponents();
    // The model and every component built again from the current tokens.
    void ResetComponents();
    // A changed appearance: only what changed is regrouped or repainted.
    void SetAppearance(const CompositeAppearance& appearance);
    // The model permutation of the next model made (ResetComponents makes one).
    void SetPermutation(Token64 permutation) { m_permutation = permutation; }
    // The extra texture: the file loaded and put on the model under the slot;
    // the one before leaves the model. A zero slot removes it.
    void SetExtraTexture(Token64 slot, const char16_t* file);
    // values OR (old AND NOT mask): types whose bit changes are repainted.
    void SetVisibility(uint32_t values, uint32_t mask);
    void GetShowBaseOverlap(unsigned type, bool* showBase, bool* showOverlap) const;
    // One update at once; with keepAlive, a composite that is not done
    // holds itself until it is, so the caller may release it.
    unsigned UpdateNow(bool keepAlive);
    void AddListener(ICompositeNotify* notify);
    void RemoveListener(ICompositeNotify* notify);
    // The models carried on the main model for pieces that move with another
    // animation role, each with a reference for the caller; what the array
    // held before is released. Only once the composite is ready.
    void GetLinkedModels(TArray<IModel*>* linkedModelsOut) const;

    // The character textures (no reference added).
    GrTexture* GetColorTexture() const { return m_finalColor; }
    GrTexture* GetNormalTexture() const { return m_finalNormal; }
    uint32_t GetTexInvalid() const { return m_componentTexInvalid; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetHideMask() const { return m_hideMask; }
    uint32_t GetSkinTypes() const { return m_skinTypes; }
    // The frame counter value when the textures were last painted (0: never).
    unsigned GetPaintCount() const { return m_paintCount; }

    // Construction (the manager's create functions).
    void InitFromAppearance(const CompositeAppearance& appearance);
    void InitFromVariant(Token64 race, Token64 variant);

private:
    friend struct ::MemAccess;
    ~CompositePlayer() override;
    struct Slot {
        Token64 token;
        const PackCompositeFileDataV18* data = nullptr;
    };
    struct Colors {
        CompositeColor eye, hair1, hair2, pattern, skin;
        unsigned skinPattern = 0;
    };
    struct HeadTokens {
        Token64 face, hair, ears, beard;
    };
    // Clears the model's wait for its meshes.
    class ModelListener final : public IModelNotifier {
    public:
        explicit ModelListener(CompositePlayer* owner) : m_owner(owner) {}
        void OnModelLoaded(IModel*) override { m_owner->m_flags &= ~COMPOSITE_PLAYER_WAITING_ON_MODEL_GEO; }

    private:
        CompositePlayer* m_owner;
    };
    void Initialise(const Colors& colors);
    HeadTokens HeadFromAppearance(const CompositeAppearance& appearance) const;
    void SetBodySkins(unsigned number);
    void RebuildModel();
    void ReleaseModel();
    void ApplyBoneScales(const CompositeAppearance& appearance);
    void SetEyeConstants();
    void SetHairConstants();
    void SetSlot(unsigned type, Token64 token);
    void Reschedule();
    void InvalidateType(unsigned type, bool geometry);
    void TakeRenderCopy();
    void RegroupGeometry();
    IModel* LinkedModelFor(Token64 role);
    void ReleaseLinkedModels();
    void SwapLinkedModels();
    unsigned AcquireScratch();
    unsigned Paint();
    void Finish();
    CompositeChannelColors EffectiveColors(unsigned position) const;

    unsigned m_refs = 0;
    uint32_t m_flags;
    Token64 m_animRole;
    Token64 m_race;
    Token64 m_variant;
    Slot m_components[COMPOSITE_COMPONENT_TYPES];
    CompositeChannelColors m_positionColors[COMPOSITE_TEXTURE_POSITIONS];
    CompositeChannelColors m_overrides[COMPOSITE_TEXTURE_POSITIONS];
    uint8_t m_overrideMask[COMPOSITE_TEXTURE_POSITIONS] = {};
    CompositeChannelColors m_renderColors[COMPOSITE_TEXTURE_POSITIONS];
    Colors m_colors;
    Colors m_renderCopy;
    TArray<ICompositeNotify*> m_notify;
    uint32_t m_componentTexInvalid = 0;
    uint32_t m_visibility = COMPOSITE_ALL_TYPES;
    uint32_t m_skinTypes = 0;
    uint32_t m_hideMask = 0;
    unsigned m_updateState = COMPOSITE_STATE_CREATED;
    unsigned m_paintProgress = 0;
    // At low resolution: the sources of the next component to paint, loading
    // in the background (its type; the set holds them until it is painted).
    CompositeTextureSet m_prefetch;
    unsigned m_prefetchType = COMPOSITE_COMPONENT_TYPES;
    unsigned m_paintCount = 0;
    uint32_t m_scratchPainted = 0;  // bit 0 colour, bit 1 normal
    bool m_finishStarted = false;
    GrTexture* m_scratchColor = nullptr;
    GrTexture* m_scratchNormal = nullptr;
    GrTexture* m_finalColor = nullptr;
    GrTexture* m_finalNormal = nullptr;
    IModel* m_model = nullptr;
    ModelListener m_modelListener{this};
    // Sorted by role; the new model waits until the composite finishes.
    struct LinkedModel {
        Token64 role;
        IModel* current = nullptr;
        IModel* next = nullptr;
        bool swapPending = false;
    };
    TArray<LinkedModel> m_linked;
    Token64 m_permutation;
    Token64 m_extraSlot;
    TString<char16_t> m_extraFile;
    GrTexture* m_extraTexture = nullptr;
    void ApplyExtraTexture();
    HeadTokens m_head;
    uint8_t m_bodySkin = 0;
    const char* m_traceFile = __FILE__;
    unsigned m_traceLine = __LINE__;
};

// A composite from an appearance, with one reference for the caller; null
// when the race cannot be composited or has no skeleton (the caller keeps
// its base model).
CompositePlayer* CompositeCreate(const CompositeAppearance& appearance, uint32_t flags, Token64 animRole);
// The same for a look from the race's appearance variant.
CompositePlayer* CompositeCreateVariant(uint32_t flags, Token64 race, Token64 variant, Token64 animRole);
