#include "Engine/Map/Zones/ZnMaterialData.h"

#include "Engine/Map/Zones/ZnShaderData.h"

namespace {

constexpr uint32_t ANIMATED = 0x2;
constexpr uint32_t INTERACTION = 0x10000002;

constexpr MapZoneMaterialVariant Variant(unsigned index, unsigned textures, uint32_t flags, unsigned vs, unsigned ps) {
    return {index,
            textures,
            flags,
            MAP_ZONE_SHADER_TABLE[vs].words,
            MAP_ZONE_SHADER_TABLE[vs].count,
            MAP_ZONE_SHADER_TABLE[ps].words,
            MAP_ZONE_SHADER_TABLE[ps].count};
}

// Indexed by variant; the slots of variants that do not exist hold variant 0.
constexpr MapZoneMaterialVariant VARIANTS[2][16] = {
    {
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(1, 2, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_NORMAL_PS),
        Variant(2, 1, ANIMATED, MAP_ZONE_SHADER_ANIM_VS, MAP_ZONE_SHADER_PS),
        Variant(3, 2, ANIMATED, MAP_ZONE_SHADER_ANIM_VS, MAP_ZONE_SHADER_NORMAL_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(6, 1, INTERACTION, MAP_ZONE_SHADER_INTERACT_VS, MAP_ZONE_SHADER_PS),
        Variant(7, 2, INTERACTION, MAP_ZONE_SHADER_INTERACT_VS, MAP_ZONE_SHADER_NORMAL_PS),
        Variant(8, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_NO_ALPHA_PS),
        Variant(9, 2, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_NO_ALPHA_NORMAL_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
    },
    // Project 1: its normal-mapped variants read its own normal texture layout.
    {
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(1, 2, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_NORMAL_ALT_PS),
        Variant(2, 1, ANIMATED, MAP_ZONE_SHADER_ANIM_VS, MAP_ZONE_SHADER_PS),
        Variant(3, 2, ANIMATED, MAP_ZONE_SHADER_ANIM_VS, MAP_ZONE_SHADER_NORMAL_ALT_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(6, 1, INTERACTION, MAP_ZONE_SHADER_INTERACT_VS, MAP_ZONE_SHADER_PS),
        Variant(7, 2, INTERACTION, MAP_ZONE_SHADER_INTERACT_VS, MAP_ZONE_SHADER_NORMAL_ALT_PS),
        Variant(8, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_NO_ALPHA_PS),
        Variant(9, 2, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_NO_ALPHA_NORMAL_ALT_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
        Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS),
    },
};

}  // namespace

const MapZoneMaterialVariant& MapZoneBuiltinVariant(unsigned index, unsigned project) {
    return VARIANTS[project == 1 ? 1 : 0][index < 16 ? index : 0];
}
