#pragma once
// Props: placed scenery models of a map. A model prop shows one model file
// at its position, rotation and scale; an instance prop draws one model at
// many transforms (props the map tools merged). Props are owned by the map's
// prop context, which activates them when they come within its query and
// deactivates them when they leave; an active prop holds a model of the
// model system (through MapHooks), fades it in and out by distance and hands
// it its settings whenever they change.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapFormatProps.h"
#include "Engine/Map/Light/MapBroadphase.h"
#include "Engine/Map/Prop/PrModelDesc.h"
#include "Engine/Map/Water/Water.h"
#include "Services/Broadphase/Broadphase.h"
#include "Services/Token/Token.h"

class MapPropContext;
class PrPropModel;

// Runtime flags (the chunk's data flags after PropTranslateFlags).
enum : uint32_t {
    PROP_FLAG_ANIM_NO_START = 0x2,
    PROP_FLAG_WATER = 0x4,
    PROP_FLAG_CLEAR_SUBMODEL = 0x8,
    PROP_FLAG_FADE_3D = 0x10,
    PROP_FLAG_SECOND_CATEGORIES = 0x20,
    PROP_FLAG_LOAD_40 = 0x80,
    PROP_FLAG_LOAD_80 = 0x800,
    PROP_FLAG_NO_OPTION_1 = 0x1000,
    PROP_FLAG_NO_FADE = 0x2000,
    PROP_FLAG_UNLIMITED = 0x8000,
    PROP_FLAG_OWN_LODS = 0x10000,
    PROP_FLAG_ANIMATE_ALWAYS = 0x40000,
    PROP_FLAG_PREF9_ONLY = 0x80000,
    PROP_FLAG_NO_LIGHT = 0x100000,
    PROP_FLAG_HIDDEN = 0x400000,
    PROP_FLAG_VIEW_BOUNDS = 0x1000000,
    PROP_FLAG_PER_SUBMODEL = 0x2000000,
    PROP_FLAG_PER_PROP_MODE = 0x4000000,
    PROP_FLAG_LIGHT = 0x40000000,
};
// Flags whose change on an active prop makes its model again.
inline constexpr uint32_t PROP_FLAGS_REMAKE = 0x10380A;
// Flags that take part in the pool key.
inline constexpr uint32_t PROP_FLAGS_KEYED = 0x13814;

// State bits.
enum : uint32_t {
    PROP_STATE_ACTIVE = 0x1,
    PROP_STATE_INVISIBLE = 0x4,
    PROP_STATE_FADING_IN = 0x8,
    PROP_STATE_FADING_OUT = 0x10,
    PROP_STATE_FADED_OUT = 0x20,
    PROP_STATE_DIRTY = 0x200,
    PROP_STATE_ANIM_SUPPRESSED = 0x400,
    PROP_STATE_CHECK_PENDING = 0x800,
    PROP_STATE_ON_WATER = 0x2000,
};

// Mode bits handed down by the context.
enum : unsigned {
    PROP_MODE_HIDDEN = 0x01,
    PROP_MODE_ALTERNATIVE = 0x02,
    PROP_MODE_BUCKETS = 0x20,
};

// Squared 2D distances at which a prop starts to fade in (about 14409
// units) and out (about 15050 units); the gap keeps a prop at the edge from
// flickering.
inline constexpr float PROP_FADE_IN_DIST2 = 207618048.0f;
inline constexpr float PROP_FADE_OUT_DIST2 = 226492416.0f;
inline constexpr unsigned PROP_BLIT_SLOTS = 7;

// The animation a prop without a token of its own plays, and the slot
// names its replacement textures go to.
inline constexpr uint64_t PROP_ANIM_DEFAULT = Token64("PROPIDLE").Bits();
inline constexpr uint64_t PROP_TEXTURE_SLOTS[PROP_BLIT_SLOTS] = {
    Token64("PROPTEX0").Bits(), Token64("PROPTEX1").Bits(), Token64("PROPTEX2").Bits(), Token64("PROPTEX3").Bits(),
    Token64("PROPTEX4").Bits(), Token64("PROPTEX5").Bits(), Token64("PROPTEX6").Bits()};
// The instance props' bucket colouring constants.
inline constexpr uint32_t PROP_BUCKET_CONSTANT = 0x4255434B;

// The chunk's data flags as runtime flags: most bits stay, 0x100000 and
// 0x200000 swap, three move up, and the rest are dropped.
uint32_t PropTranslateFlags(uint32_t dataFlags);

class PrProp : public IMapBroadItem, private CWater::IListener {
public:
    virtual ~PrProp();
    PrProp(const PrProp&) = delete;
    PrProp& operator=(const PrProp&) = delete;

    uint64_t GetGuid() const { return m_guid; }
    uint64_t GetAnimation() const { return m_animToken; }
    const char16_t* GetModelFile() const { return m_file; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetState() const { return m_state; }
    const BpRect& GetStoredBounds() const { return m_bounds; }
    unsigned GetMode() const { return m_mode; }
    float GetAlpha() const { return m_alpha; }
    uint16_t GetBucketId() const { return m_bucketId; }
    uint8_t GetSortLayer() const { return m_sortLayer; }
    uint8_t GetViewFactor() const { return m_viewFactor; }
    uint64_t GetPermutation() const { return m_permutation; }
    const Coord3f& GetPosition() const { return m_position; }
    const Coord3f& GetRotation() const { return m_rotation; }
    float GetScale() const { return m_scale; }
    float GetLod1() const { return m_lod1; }
    float GetLod2() const { return m_lod2; }
    const uint8_t* GetTint() const { return m_tint; }
    const char16_t* GetBlitTexture(unsigned slot) const { return slot < PROP_BLIT_SLOTS ? m_blit[slot] : nullptr; }
    const TArray<MapPropConstant>& GetConstants() const { return m_constants; }
    void* GetModel() const { return m_model; }
    bool IsActive() const { return (m_state & PROP_STATE_ACTIVE) != 0; }
    // Not hidden by SetVisible nor by SetShown.
    bool IsVisible() const { return !(m_state & PROP_STATE_INVISIBLE) && !(m_flags & PROP_FLAG_HIDDEN); }
    virtual bool IsModelProp() const { return false; }
    // Where distance checks measure from.
    virtual Coord3f GetCentre() const { return m_position; }

    void SuppressAnimation() { m_state |= PROP_STATE_ANIM_SUPPRESSED; }
    void ReplayAllowed() { m_state &= ~PROP_STATE_ANIM_SUPPRESSED; }
    void SetAnimationEx(uint64_t token, uint32_t startMs);
    void SetAnimation(uint64_t token) { SetAnimationEx(token, 0); }
    // The audio script the prop's model plays while it is shown (the name
    // is copied; an empty name switches it off).
    void SetAudioScript(const char16_t* name);
    void SetVisible(bool visible);
    void SetShown(bool shown);
    void SetMode(unsigned mode) {
        m_mode = static_cast<uint16_t>(mode);
        m_state |= PROP_STATE_DIRTY;
    }
    void MarkDirty() { m_state |= PROP_STATE_DIRTY; }
    void MarkCheckPending() { m_state |= PROP_STATE_CHECK_PENDING; }
    void AddFlags(uint32_t bits);

    virtual void Activate(void* graphicsContext, const Coord3f& focus, unsigned mode, bool loadOption) = 0;
    virtual void Deactivate(bool immediate) = 0;
    virtual void ApplySettings(uint32_t mask) = 0;
    virtual void Animate(float timeStep, const Coord3f& focus, int* budget) = 0;
    virtual void UpdateFade(const Coord3f& focus) = 0;
    virtual void Replay(bool play, bool permutationChanged) {
        (void)play;
        (void)permutationChanged;
    }
    virtual void Reload() {}
    // A separate model prop for one merged copy (instance props only; the
    // others log and give null).
    virtual PrPropModel* Unpack(uint64_t guid, MapPropContext* context);

    // The record's placement, identity, flags, levels of detail, constants
    // and textures; the placement matrix moves the prop when it is not the
    // identity.
    void InitFromRecord(const PackMapPropObjV21& record, const Matrix43& placement);
    // The model's segment test (false without a model); distance narrows.
    bool HitTest(const Coord3f& start, const Coord3f& end, float* distance) const;
    // The model tinted red, green or blue by its level of detail.
    void DebugColourByLod();
    // Broadphase bounds from the model file's sphere: at least 50 units,
    // grown by the view factor or the no-fade margin, unlimited with 0x8000,
    // around the placed centre, all within the map rect.
    virtual BpRect ComputeBounds(const BpRect& mapRect);
    // The pool key: models of props with equal keys are interchangeable.
    uint32_t ComputeModelKey() const;
    // The prop's model transform (rotation, scale, position).
    void GetTransform(Matrix43* m) const;

    // The broadphase's view of the prop: its id and box (the record's bounds).
    uint16_t GetBroadId() const override { return m_broadId; }
    void SetBroadId(uint16_t id) override { m_broadId = id; }
    void GetBounds(BpRect* bounds) const override { *bounds = m_bounds; }

    // The context's list of all props.
    unsigned m_listIndex = 0;

protected:
    PrProp(MapPropContext* context, uint64_t guid) : m_guid(guid), m_context(context) {}
    // The audio script follows the prop's visibility.
    void UpdateAudio(bool on);
    // Takes the model out of the scene and hands it to the pool or releases it.
    void DropModel(bool immediate, bool resetFade);
    // The fade step of Animate; false when nothing fades.
    bool StepFade(float timeStep);
    void FadeIn() {
        m_state = (m_state & ~PROP_STATE_FADING_OUT) | PROP_STATE_FADING_IN | PROP_STATE_DIRTY;
    }
    void FadeOut() {
        m_state = (m_state & ~PROP_STATE_FADING_IN) | PROP_STATE_FADING_OUT | PROP_STATE_DIRTY;
    }
    // Compares with the two thresholds and starts a fade when one is crossed.
    void FadeByDistance(float d2, float d3, bool use3d, float f2);
    // The water module's surface under the prop (registered while it animates
    // with PROP_FLAG_WATER).
    void OnWaterUpdated(CWater* water) override { FollowWater(water); }
    virtual void FollowWater(CWater* water);
    void UpdateWaterRegistration();
    // The tilt of a surface normal combined with a rotation and scale,
    // placed on the surface point.
    static void WaterTransform(const Coord3f& surface, const Coord3f& normal, const Coord3f& rotation, float scale,
                               Matrix43* out);
    // The load flags shared by both kinds of prop.
    uint32_t LoadFlags(uint32_t base, bool loadOption) const;
    // What a model is made with and the settings it is handed.
    MapPropModelDesc ModelDesc(void* graphicsContext, uint32_t loadFlags, unsigned idCount, const uint64_t* ids) const;
    MapPropModelSettings ModelSettings(unsigned transformCount, const float* transforms) const;
    // The frame's step: settings shown when dirty, else a distance check on
    // the shared budget, then the fade (the audio before or after the check).
    void AnimateModel(float timeStep, const Coord3f& focus, int* budget, bool audioFirst);
    // The model's level of detail for the focus; the pending check is done.
    void UpdateLod(const Coord3f& focus);

    uint64_t m_guid;
    MapPropContext* m_context;
    const char16_t* m_file = nullptr;
    Coord3f m_position = {0, 0, 0};
    Coord3f m_rotation = {0, 0, 0};
    float m_scale = 1.0f;
    float m_lod1 = 0.0f;
    float m_lod2 = 0.0f;
    float m_alpha = -1.0f;
    uint16_t m_bucketId = MAP_PROP_NO_BUCKET;
    uint16_t m_mode = 0;
    uint8_t m_sortLayer = 0;
    uint8_t m_tint[4] = {0x80, 0x80, 0x80, 0x80};
    const char16_t* m_blit[PROP_BLIT_SLOTS] = {};
    uint64_t m_animToken = 0;
    uint32_t m_animStart = 0;
    uint64_t m_permutation = 0;
    TArray<MapPropConstant> m_constants;
    BpRect m_bounds = {0, 0, 0, 0};
    uint8_t m_viewFactor = 0;
    uint16_t m_broadId = 0;
    uint32_t m_flags = 2;
    uint32_t m_state = 0;
    TArray<char16_t> m_audioScript;
    void* m_audio = nullptr;
    void* m_model = nullptr;
};

class PrPropModel final : public PrProp {
public:
    PrPropModel(MapPropContext* context, uint64_t guid) : PrProp(context, guid) {}
    ~PrPropModel() override;

    bool IsModelProp() const override { return true; }
    void Activate(void* graphicsContext, const Coord3f& focus, unsigned mode, bool loadOption) override;
    void Deactivate(bool immediate) override;
    void ApplySettings(uint32_t mask) override;
    void Animate(float timeStep, const Coord3f& focus, int* budget) override;
    void UpdateFade(const Coord3f& focus) override;
    void Replay(bool play, bool permutationChanged) override;
    void Reload() override;

    // An unpacked copy takes the instance prop's look and its own placement.
    void InitAsCopy(const PrProp& instance, const Matrix43& transform);

private:
    void EnsureModel(void* graphicsContext, const Coord3f& focus, bool loadOption, bool force);
    void* CreateModel(void* graphicsContext, bool loadOption);
    void PlayAnimation();
};

class PrPropInstance final : public PrProp {
public:
    PrPropInstance(MapPropContext* context, uint64_t guid) : PrProp(context, guid) {}
    ~PrPropInstance() override;

    Coord3f GetCentre() const override { return m_centre; }
    void Activate(void* graphicsContext, const Coord3f& focus, unsigned mode, bool loadOption) override;
    void Deactivate(bool immediate) override;
    void ApplySettings(uint32_t mask) override;
    void Animate(float timeStep, const Coord3f& focus, int* budget) override;
    void UpdateFade(const Coord3f& focus) override;
    PrPropModel* Unpack(uint64_t guid, MapPropContext* context) override;
    // Instance props keep the bounds the chunk's broadphase gave them.
    BpRect ComputeBounds(const BpRect& mapRect) override {
        (void)mapRect;
        return m_bounds;
    }
    void FollowWater(CWater* water) override;

    // The copies' transforms and source ids (entry n is the prop's own);
    // false when the record's two arrays differ in length.
    bool InitInstance(const PackMapPropObjInstanceV21& record, const Matrix43& placement);
    unsigned GetCopyCount() const { return m_transforms.Count(); }
    const Matrix43& GetCopyTransform(unsigned i) const { return m_transforms[i]; }
    // The source id of copy i, the prop's own id past the end.
    uint64_t GetCopyGuid(unsigned i) const { return i < m_origGuids.Count() ? m_origGuids[i] : m_guid; }
    // The bucket colouring constant's value.
    static void BucketColour(uint16_t bucket, float out[4]);

private:
    TArray<Matrix43> m_transforms;
    TArray<uint64_t> m_origGuids;
    Coord3f m_centre = {0, 0, 0};
};
