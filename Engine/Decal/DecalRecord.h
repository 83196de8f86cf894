#pragma once
// The decal record: what a decal keeps of its arguments, its texture
// animation and what the grid reads of it. One per ring slot or static decal.

#include "Engine/Decal/Decal.h"

struct DecalConstant {
    float value[4];
};

class CDecal {
public:
    CDecal();

    // Fills the record from args (the lists are copied) under id.
    void Fill(const DecalArgs& args, DecalId id);
    // Back to the defaults; the lists keep their storage.
    void Clear();
    bool IsLive() const { return materialKey != DECAL_MATERIAL_KEY_NONE; }

    DecalType GetType() const { return static_cast<DecalType>(type); }
    bool IsExclusive() const { return animated != 0 || (flags & DECAL_FLAG_EXCLUSIVE); }
    bool IsVisible() const { return !(flags & DECAL_FLAG_HIDDEN); }
    // The id as callers see it: the kind in bit 63.
    DecalId GetPublicId() const { return type == DECAL_TYPE_STATIC ? id | DECAL_ID_STATIC_BIT : id; }

    // Advances the texture animation by dt seconds (animated decals only)
    // and rebuilds texTransform.
    void Animate(float dt);

    // Texture transform; its first two rows go to the render model.
    Matrix43 texTransform;
    // Animation state: working scale rates, current scales, offsets, angle.
    float rate[3];
    float scale[3];
    float offset[3];
    float angle;

    Coord3f position, halfSize, axis1, axis2, axis3;
    int32_t materialKey;
    Coord2f uvScale0, uvOffset0, uvScale1, uvOffset1;
    uint16_t animated;
    Coord2f scrollRate;
    float scaleLimits[4];
    Coord2f scaleRate;
    float rotationSpeed;
    TArray<uint32_t> shaderTokens{8};
    TArray<DecalConstant> shaderValues{8};
    TArray<uint64_t> targetFilter{8};
    float sortPriority;
    float lifetime;
    uint32_t flags;
    int32_t projection;
    int32_t type;

    float boundRadius;
    float lifeLeft;
    uint32_t hitResult;  // the collector's answer at the last build
    DecalId id;          // the key, without the kind bit

private:
    void SetDefaults();
};
