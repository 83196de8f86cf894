/*
 * Picks the built-in shader words for one side of the surface: both sides share a vertex shader
 * and differ in the pixel shader, and the returned reference stays valid because both records are
 * static constants.
 */
#include "Engine/Map/Water/Water.h"

#include "Engine/Map/Water/WaterShaderData.h"

const MapWaterShaders& WaterBuiltinShaders(bool aboveWater) {
    static constexpr MapWaterShaders ABOVE = {
        MAP_WATER_SHADER_TABLE[MAP_WATER_SHADER_VS].words, MAP_WATER_SHADER_TABLE[MAP_WATER_SHADER_VS].count,
        MAP_WATER_SHADER_TABLE[MAP_WATER_SHADER_ABOVE_PS].words,
        MAP_WATER_SHADER_TABLE[MAP_WATER_SHADER_ABOVE_PS].count};
    static constexpr MapWaterShaders BELOW = {
        MAP_WATER_SHADER_TABLE[MAP_WATER_SHADER_VS].words, MAP_WATER_SHADER_TABLE[MAP_WATER_SHADER_VS].count,
        MAP_WATER_SHADER_TABLE[MAP_WATER_SHADER_BELOW_PS].words,
        MAP_WATER_SHADER_TABLE[MAP_WATER_SHADER_BELOW_PS].count};
    return aboveWater ? ABOVE : BELOW;
}
