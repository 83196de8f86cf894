/*
 * Reads a decal record into its data and runs the effect that places the decal. OnUpdate counts
 * the delay down, then waits for the transform flag, which OnAttach can bring about from the
 * host's transform; Describe then fills the arguments for the decal service and the effect stops.
 * EfxDecalRegister has to run before decal definitions are read, because the definition table
 * reaches DecalRead through the registered kind.
 */
#include "Vara/Effect/Cli/EfxDecal.h"

#include <algorithm>

#include "Core/Basics/Math.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Decal/Decal.h"
#include "Engine/Decal/DecalService.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

namespace {

// Stands in for definitions without data, so the readers below need no null checks; it is static
// because DecalDataOf returns a reference.
const EffectDecalData s_emptyDecal;

const EffectDecalData& DecalDataOf(const EffectDef* def) {
    const EffectDecalData* data = def ? def->Data<EffectDecalData>() : nullptr;
    return data ? *data : s_emptyDecal;
}

CEffect* DecalMake(const EffectCreate& create) { return MemNew<CEffectDecal>(MemCategoryGetEffects(), create); }

const void* DecalRead(CEffectDefTable& table, const void* bytes) {
    if (!bytes)
        return nullptr;
    EffectDecalData* data = table.Make<EffectDecalData>();
    data->textureCount = std::min(EffectRecordU32(bytes, 0), EFFECT_DECAL_TEXTURES);
    // Names left empty are dropped: the list keeps the record's order.
    uint32_t kept = 0;
    // kept never passes i, so compacting in place overwrites no name still to be read: with a
    // count of 3 and the second slot empty, the third name moves to index 1 and the count becomes
    // 2.
    for (uint32_t i = 0; i < data->textureCount; ++i)
        if (const char16_t* name = EffectRecordText(bytes, 4 + 4 * i))
            data->textures[kept++] = name;
    data->textureCount = kept;
    for (uint32_t i = 0; i < 3; ++i)
        data->halfExtents[i] = EffectRecordFloat(bytes, 20 + 4 * i);
    data->material = static_cast<int32_t>(EffectRecordU32(bytes, 32));
    for (uint32_t i = 0; i < 4; ++i)
        data->projection[i] = EffectRecordFloat(bytes, 36 + 4 * i);
    data->delayMs = EffectRecordDurationMs(bytes, 52);
    data->lifetimeMs = EffectRecordDurationMs(bytes, 56);
    return data;
}

}  // namespace

// A scale of zero or less becomes 1, which keeps the lifetime division in Describe away from zero.
CEffectDecal::CEffectDecal(const EffectCreate& create)
    : CEffect(create), m_delay(DecalDataOf(create.def).delayMs), m_timeScale(create.scale > 0.0f ? create.scale : 1.0f) {}

bool CEffectDecal::OnAttach(const EffectAttach&, uint32_t) {
    if (m_flags & EFFECT_DECAL_FLAG_TRANSFORM_SET)
        return true;
    Matrix43 world;
    if (!m_host || !m_host->GetHostTransform(&world))
        return true;  // placed once a transform comes
    SetTransform(world, 0);
    return true;
}

// args keeps pointers to shaderToken, shaderValue and the data's texture list, so all three must
// outlive its use.
void CEffectDecal::Describe(const EffectDecalData& data, const EffectDef& def, const Matrix43& world,
                            float timeScale, DecalArgs* args, uint32_t* shaderToken, float shaderValue[4]) {
    const Coord3f projection{data.projection[0], data.projection[1], data.projection[2]};
    DecalServicePlace(world, projection, Coord3f{data.halfExtents[0], data.halfExtents[1], data.halfExtents[2]},
                      args);
    // The projection in the world, with its fourth value, for the decal's
    // material.
    for (int row = 0; row < 3; ++row)
        shaderValue[row] = world.m[row][0] * projection.x + world.m[row][1] * projection.y +
                           world.m[row][2] * projection.z;
    shaderValue[3] = data.projection[3];
    *shaderToken = DECAL_TOKEN_PROJECTION;
    args->shaderTokens = shaderToken;
    args->shaderValues = reinterpret_cast<const float(*)[4]>(shaderValue);
    args->shaderCount = 1;
    args->materialKey = data.material;
    args->textureNames = data.textureCount ? data.textures : nullptr;
    args->textureCount = data.textureCount;
    // The time scale shortens the life as it does the delay: 3000 ms at scale 2 gives 1.5 seconds.
    args->lifetime = static_cast<float>(data.lifetimeMs) / (timeScale * 1000.0f);
    args->flags = EFFECT_DECAL_FLAGS | ((def.flags & EFFECT_DEF_FLAG_BUDGET) ? EFFECT_DECAL_FLAG_DEF_5 : 0);
    args->type = DECAL_TYPE_DYNAMIC;
}

void CEffectDecal::OnUpdate(float seconds, const Coord3f&) {
    const uint32_t step = MathRoundToUnsigned(seconds * 1000.0f * m_timeScale);
    // Testing before subtracting keeps the unsigned delay from wrapping. At scale 1 and 33 ms
    // steps, a delay of 100 goes to 67, 34 and 1, and the fourth update goes on to place the
    // decal.
    if (m_delay > step) {
        m_delay -= step;
        return;
    }
    // The delay is over even while there is no placement yet: the first
    // update with one places the decal.
    m_delay = 0;
    if (!(m_flags & EFFECT_DECAL_FLAG_TRANSFORM_SET))
        return;
    Matrix43 world;
    GetWorldTransform(&world);
    DecalArgs args;
    uint32_t token = 0;
    float value[4];
    Describe(DecalDataOf(m_def), *m_def, world, m_timeScale, &args, &token, value);
    DecalServiceAdd(args, EFFECT_DECAL_OWNER);
    Stop();
}

void EfxDecalRegister() {
    EffectKind kind;
    kind.name = "decal";
    kind.make = DecalMake;
    kind.read = DecalRead;
    // The table asks the arena for this many bytes, which must cover the last field DecalRead
    // takes: the lifetime at 56 plus its 4 bytes makes 60.
    kind.dataBytes = EFFECT_DECAL_BYTES;
    EffectKindSet(EFFECT_DEF_TYPE_DECAL, kind);
}

}  // namespace EffectClient
