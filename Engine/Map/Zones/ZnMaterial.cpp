/*
 * Builds two compile-time tables of ground-cover material variants, one for project 1 and one for
 * all others, and answers lookups from them. The tables differ only in the pixel shaders of the
 * normal-mapped variants.
 */
#include "Engine/Map/Zones/ZnMaterialData.h"

#include "Engine/Map/Zones/ZnShaderData.h"

namespace {

constexpr uint32_t ANIMATED = 0x2;
// Contains the ANIMATED bit as well, since the interaction variants are animated too.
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
// Project 1's normal-mapped variants read its own normal texture layout.
struct VariantTable {
    // The struct wrapper lets a constexpr function return the array by value.
    MapZoneMaterialVariant v[16];
};
constexpr VariantTable MakeVariants(unsigned project) {
    const unsigned normal = project == 1 ? MAP_ZONE_SHADER_NORMAL_ALT_PS : MAP_ZONE_SHADER_NORMAL_PS;
    const unsigned opaqueNormal = project == 1 ? MAP_ZONE_SHADER_NO_ALPHA_NORMAL_ALT_PS : MAP_ZONE_SHADER_NO_ALPHA_NORMAL_PS;
    VariantTable table{};
    // Filling every slot first means an unassigned index, such as 4, yields a complete variant 0
    // whose own index field is also 0.
    for (unsigned i = 0; i < 16; ++i)
        table.v[i] = Variant(0, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_PS);
    table.v[1] = Variant(1, 2, 0, MAP_ZONE_SHADER_VS, normal);
    table.v[2] = Variant(2, 1, ANIMATED, MAP_ZONE_SHADER_ANIM_VS, MAP_ZONE_SHADER_PS);
    table.v[3] = Variant(3, 2, ANIMATED, MAP_ZONE_SHADER_ANIM_VS, normal);
    table.v[6] = Variant(6, 1, INTERACTION, MAP_ZONE_SHADER_INTERACT_VS, MAP_ZONE_SHADER_PS);
    table.v[7] = Variant(7, 2, INTERACTION, MAP_ZONE_SHADER_INTERACT_VS, normal);
    table.v[8] = Variant(8, 1, 0, MAP_ZONE_SHADER_VS, MAP_ZONE_SHADER_NO_ALPHA_PS);
    table.v[9] = Variant(9, 2, 0, MAP_ZONE_SHADER_VS, opaqueNormal);
    return table;
}
constexpr VariantTable VARIANTS[2] = {MakeVariants(0), MakeVariants(1)};

}  // namespace

const MapZoneMaterialVariant& MapZoneBuiltinVariant(unsigned index, unsigned project) {
    // Any project other than 1 uses the first table. The reference points to static data and stays
    // valid.
    return VARIANTS[project == 1 ? 1 : 0].v[index < 16 ? index : 0];
}
