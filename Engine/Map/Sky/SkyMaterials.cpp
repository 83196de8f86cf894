/*
 * Holds constant tables that join each sky material to its vertex and pixel programs and to the
 * registers its constants load into. A model sets a constant by token, and the material's slot
 * list says where that value lands, so the tokens here must equal those the sky models send.
 * Lookup is by material id, which is simply an index into the last table.
 */
#include "Engine/Map/Sky/SkyMaterials.h"

#include "Engine/Map/Sky/SkyShaderData.h"

namespace {

// Tokens the sky models' constants are set by.
constexpr uint32_t SKY_HAZE = 0x36262728;
// Must stay equal to the token of the same purpose in SkyCommon.h.
constexpr uint32_t LIGHT_DIRECTION = 0x3045E8DA;
constexpr uint32_t LIGHT_COLOUR = 0x304647E8;

// Each slot is token, vertex register, pixel register. Slots start at 8, clear of the
// view-projection and transform rows in c0-c6. The box's haze is also loaded into pixel register
// 0.
constexpr MapSkyConstantSlot BOX_CONSTANTS[] = {
    {SKY_HAZE, 8, 0}, {LIGHT_DIRECTION, 9, -1}, {LIGHT_COLOUR, 10, -1}};
constexpr MapSkyConstantSlot STAR_CONSTANTS[] = {{SKY_HAZE, 8, -1}};
// The first three tokens are the cloud place, body and fade tokens of SkyClouds.h.
constexpr MapSkyConstantSlot CLOUD_CONSTANTS[] = {{0x36B8F56F, 8, -1},     {0x3044592B, 9, -1}, {0x30A68F22, 10, -1},
                                                  {LIGHT_DIRECTION, 11, -1}, {LIGHT_COLOUR, 12, -1}};
// Haze sits in register 9 here, not 8 as for the box and stars, so register numbers cannot be
// carried between materials.
constexpr MapSkyConstantSlot CARD_CONSTANTS[] = {{0x3EF90059, 8, -1},      {SKY_HAZE, 9, -1},   {LIGHT_DIRECTION, 10, -1},
                                                 {LIGHT_COLOUR, 11, -1},   {0x3001F04E, 12, -1}, {0x3006356F, 13, -1},
                                                 {0x57A954C0, 14, -1}};
constexpr MapSkyConstantSlot PARTICLE_CONSTANTS[] = {{0x372EBDEE, 8, -1},  {0x4001971F, 9, -1},  {0x48D47050, 10, -1},
                                                     {0x51A74981, 11, -1}, {0x5A7A22B2, 12, -1}, {0x634CFBE3, 13, -1},
                                                     {0x6C1FD514, 14, -1}, {0x988F3ECE, 15, -1}};

// N comes from the array itself, so the count cannot drift from the table. Only a pointer is
// stored, so the table needs static storage.
template <unsigned N>
constexpr MapSkyMaterial SkyMaterial(const char* name, unsigned textures, unsigned vs, unsigned ps,
                                  const MapSkyConstantSlot (&constants)[N]) {
    return {name,
            textures,
            MAP_SKY_SHADER_TABLE[vs].words,
            MAP_SKY_SHADER_TABLE[vs].count,
            MAP_SKY_SHADER_TABLE[ps].words,
            MAP_SKY_SHADER_TABLE[ps].count,
            constants,
            N};
}

constexpr MapSkyMaterial SKY_PARTICLE_MATERIAL = SkyMaterial("particle", 1, MAP_SKY_SHADER_PARTICLE_VS, MAP_SKY_SHADER_TEX_PS,
                                             PARTICLE_CONSTANTS);
// Differs from the material above in name alone; the near fade is worked out per frame in
// EnvParticleField::Update.
constexpr MapSkyMaterial SKY_PARTICLE_NO_FADE_MATERIAL = SkyMaterial("particle-no-fade", 1, MAP_SKY_SHADER_PARTICLE_VS,
                                                     MAP_SKY_SHADER_TEX_PS, PARTICLE_CONSTANTS);

// Order must follow MapSkyMaterialId. Particles start at 8, so the first without the near fade is
// 8 + 4 = 12. A missing entry would compile and leave a zeroed material at the end.
constexpr MapSkyMaterial SKY_MATERIALS[MAP_SKY_MATS] = {
    SkyMaterial("box", 1, MAP_SKY_SHADER_BOX_VS, MAP_SKY_SHADER_TEX_PS, BOX_CONSTANTS),
    SkyMaterial("box-alt", 1, MAP_SKY_SHADER_BOX_VS, MAP_SKY_SHADER_TEX_PS, BOX_CONSTANTS),
    SkyMaterial("box-fade", 2, MAP_SKY_SHADER_BOX_VS, MAP_SKY_SHADER_BOX_FADE_PS, BOX_CONSTANTS),
    SkyMaterial("stars", 1, MAP_SKY_SHADER_STAR_VS, MAP_SKY_SHADER_TEX_PS, STAR_CONSTANTS),
    SkyMaterial("cloud", 1, MAP_SKY_SHADER_CLOUD_VS, MAP_SKY_SHADER_TEX_PS, CLOUD_CONSTANTS),
    SkyMaterial("card-day", 1, MAP_SKY_SHADER_CARD_VS, MAP_SKY_SHADER_TEX_PS, CARD_CONSTANTS),
    SkyMaterial("card-night", 1, MAP_SKY_SHADER_CARD_VS, MAP_SKY_SHADER_CARD_NIGHT_PS, CARD_CONSTANTS),
    SkyMaterial("card-blend", 2, MAP_SKY_SHADER_CARD_VS, MAP_SKY_SHADER_CARD_BLEND_PS, CARD_CONSTANTS),
    SKY_PARTICLE_MATERIAL, SKY_PARTICLE_MATERIAL, SKY_PARTICLE_MATERIAL, SKY_PARTICLE_MATERIAL,
    SKY_PARTICLE_NO_FADE_MATERIAL, SKY_PARTICLE_NO_FADE_MATERIAL, SKY_PARTICLE_NO_FADE_MATERIAL, SKY_PARTICLE_NO_FADE_MATERIAL,
};

}  // namespace

// An id out of range gives entry 0, the single-texture box.
const MapSkyMaterial& MapSkyBuiltinMaterial(MapSkyMaterialId id) { return SKY_MATERIALS[id < MAP_SKY_MATS ? static_cast<unsigned>(id) : 0u]; }
