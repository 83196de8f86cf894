// The effect port of the model module over the render scene and the render
// extras. Handles the model module sees are the objects themselves; each
// piece's geometry is its dynaset. The records come from validated model
// files; the render objects check what they take again and refuse (null)
// what does not hold together.

#include "Engine/Model/Fx/ModelFxPort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Cloth/GrCloth.h"
#include "Engine/Gr/Cloud/GrCloud.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/Lightning/Fx/GrLightning.h"
#include "Engine/Gr/Obstacle/GrObstacle.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/SoftBody/GrSoftBody.h"
#include "Engine/Gr/Streak/Fx/GrStreakEffect.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelEffect.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

namespace {

// Carries the model module's effect calls to the render objects for lights, winds, soft bodies,
// cloth, obstacles, particle clouds, streaks and lightning. The free helpers reshape a file record
// into the layout a render call takes; the port's methods cast the handle back to its object,
// forward the call, and on creation also apply the record's settings. The port has no data
// members: what lasts between calls lives in the render objects. A piece is created first, then
// given its emitters, anchors, bolts or obstacles, then stepped, and released last. Animated
// values arrive as a channel array with a bit mask, and a clear bit becomes a null pointer. One
// static instance is installed at startup and taken out again at exit.
constexpr float FX_DEGREES_TO_RADIANS = 0.01745329f;
// Paths one lightning system keeps for its live bolts.
constexpr uint32_t FX_LIGHTNING_PATHS = 256;

// The cast changes the type and leaves the address alone, so null stays null. Nothing checks the
// pairing: a handle must be cast back to the same type it was made from.
template <class To, class From>
To* FxAs(From* handle) {
    return reinterpret_cast<To*>(handle);
}
// The conversion to the GrIdObject base has to come first: if that base does not sit at the start
// of the dynaset, static_cast moves the address, which a direct reinterpret_cast would not. The
// handle thus holds the address of the GrIdObject part.
ModelGeoset* FxGeometry(GrDynaset* dynaset) {
    return reinterpret_cast<ModelGeoset*>(static_cast<GrIdObject*>(dynaset));
}

// Copies as many bytes as the matrix holds, so Matrix43 must stay twelve floats in the order of
// rows; a larger matrix would read past the array.
Matrix43 FxPlacement(const float rows[12]) {
    Matrix43 m;
    std::memcpy(m.m, rows, sizeof(m.m));
    return m;
}

// A cloth record as the cloth takes it: positions and float texture
// coordinates interleaved, the groups' members, the soft locks.
struct FxClothData {
    // 3 + 2 * uvSets floats a vertex, without gaps: with two sets, vertex 1 starts at element 7.
    std::vector<float> vertices;
    // The members of all groups in one flat list. It must be complete before a group takes an
    // address in it, since growth can move the storage.
    std::vector<GrClothGroupMember> members;
    // Each holds a member count and a pointer into members, so it is valid only as long as that
    // list stays put.
    std::vector<GrClothGroup> groups;
    std::vector<GrClothAttraction> attractions;
    // Index 0 is the full mesh's level, index 1 the coarse one.
    std::vector<GrClothConstraintRecord> constraints[2];
    // Three weights for each barycentric entry, laid end to end.
    std::vector<float> coarseWeights;
    // Filled with raw pointers into the vectors above: usable only while this struct lives and
    // those vectors do not grow. Fields that are not set stay zero.
    GrClothCreateData create{};
};

// Takes the vertex format apart and keeps just the position and the texture coordinates, repacked
// tightly. Also sets the vertex and set counts of the create data; the vertex pointer itself is
// set by ClothCreate once the vector is full.
void FxClothVertices(const ModelClothDataV65& record, FxClothData* out) {
    const uint32_t fvf = record.mesh.fvf;
    const uint32_t stride = GrFvfCalcStride(fvf);
    // verticesCount is a size in bytes here. 100 bytes at a stride of 32 give 3 vertices, and the
    // 4 left over are ignored; a zero stride gives no vertices in place of a division by zero.
    const uint32_t count = stride ? record.mesh.verticesCount / stride : 0;
    // Sets beyond the cloth's limit are dropped. The same clamped number sizes the buffer, drives
    // the copy and goes into uvSets, so the three agree.
    const uint32_t sets = std::min<uint32_t>(GR_FVF_TEXCOORD_COUNT(fvf), GR_CLOTH_MAX_UV_SETS);
    const uint32_t position = GrFvfCalcOffset(fvf, GR_FVF_POSITION);
    out->vertices.reserve(size_t{count} * (3 + 2 * sets));
    for (uint32_t v = 0; v < count; ++v) {
        const uint8_t* vertex = record.mesh.vertices + size_t{v} * stride;
        float p[3];
        // Copied bytewise, as the position may lie at an address not aligned for floats.
        std::memcpy(p, vertex + position, sizeof(p));
        out->vertices.insert(out->vertices.end(), p, p + 3);
        for (uint32_t s = 0; s < sets; ++s) {
            float uv[2];
            // Shifting the first set's format bit by s names set s, whose offset depends on the
            // other elements the format has.
            std::memcpy(uv, vertex + GrFvfCalcOffset(fvf, GR_FVF_TEXCOORD_SET << s), sizeof(uv));
            out->vertices.insert(out->vertices.end(), uv, uv + 2);
        }
    }
    out->create.uvSets = sets;
    out->create.vertexCount = count;
}

// Appends in file order; a count of zero reads nothing and leaves the list as it was.
void FxClothConstraints(const ModelClothConstraintV65* records, uint32_t count,
                        std::vector<GrClothConstraintRecord>* out) {
    for (uint32_t i = 0; i < count; ++i)
        out->push_back({records[i].distance, records[i].relationship, records[i].vertIndexA, records[i].vertIndexB});
}

// One routine for both curves of an emitter: scale picks the scale setters, otherwise the opacity
// ones are called. The preset counts only when the record has no curve of its own.
void FxEmitterCurve(GrCloud* cloud, uint32_t emitter, const ModelParticleCurveV65* curve, uint32_t preset, bool scale) {
    // A curve without keys is treated like a missing one, so the setters below get at least one
    // key.
    if (!curve || !curve->keysCount) {
        (scale ? GrCloudSetScalePreset : GrCloudSetOpacityPreset)(cloud, emitter, preset);
        return;
    }
    // The key array is local and gone when this function returns.
    std::vector<GrCloudCurveKey> keys(curve->keysCount);
    for (uint32_t k = 0; k < curve->keysCount; ++k)
        keys[k] = {curve->keys[k].v[0], curve->keys[k].v[1]};
    (scale ? GrCloudSetScaleCurve : GrCloudSetOpacityCurve)(cloud, emitter, curve->curveType,
                                                            static_cast<uint32_t>(keys.size()), keys.data());
}

GrCloudPair FxPair(const float values[2]) { return {values[0], values[1]}; }

// Fills the emitter description field by field, converting the enumerations, the flags and the
// angles and copying the rest. The matrix comes from the caller because d may keep a pointer to
// it: both must live until the cloud has taken the emitter.
void FxEmitterData(const ModelParticleEmitterV65& e, const ModelExpansionEmitterV3* extra, GrCloudEmitterData* d,
                   Matrix43* transform) {
    // Zero is the meaning of "not given" here: without it the curl fields and the transform
    // pointer would hold garbage when the record lacks them.
    std::memset(d, 0, sizeof(*d));
    d->affinity = e.affinity;
    d->emitterFlags = ModelEmitterFlagsConvert(e.emitterFlags);
    d->spawnGroupSize = FxPair(e.spawnGroupSize);
    d->spawnPeriod = e.spawnPeriod;
    d->spawnProbability = e.spawnProbability;
    d->spawnRadius = FxPair(e.spawnRadius);
    // The shape and alignment conversions write through a pointer, so a field they left alone
    // would still hold the 0 from above.
    ModelSpawnShapeConvert(e.spawnShape, &d->spawnShape);
    d->spawnWindEmit = FxPair(e.spawnWindEmit);
    d->spawnWindSpeed = FxPair(e.spawnWindSpeed);
    ModelAlignmentConvert(e.alignmentType, &d->alignmentType);
    d->alignmentDir = {e.alignmentDir[0], e.alignmentDir[1], e.alignmentDir[2]};
    // One index serves the four-element arrays together: the pairs for acceleration and velocity,
    // the colours and the texture rectangle.
    for (uint32_t i = 0; i < 4; ++i) {
        d->acceleration[i] = FxPair(e.acceleration[i]);
        d->velocity[i] = FxPair(e.velocity[i]);
        d->colorBegin[i] = e.colorBegin[i];
        d->colorEnd[i] = e.colorEnd[i];
        d->texCoordRect[i] = e.texCoordRect[i];
    }
    d->accelerationDistRange = FxPair(e.accelerationDistRange);
    d->accelerationDistSpeed = FxPair(e.accelerationDistSpeed);
    d->colorPeriod = e.colorPeriod;
    d->colorFalloff = FxPair(e.colorFalloff);
    d->drag = e.drag;
    d->flags = ModelParticleFlagsConvert(e.flags);
    d->lifetime = FxPair(e.lifetime);
    d->offset = e.offset;
    d->rotationDrag = e.rotationDrag;
    // The file gives the emission angles in degrees.
    d->rotationInitial = {e.rotationInitial[0] * FX_DEGREES_TO_RADIANS, e.rotationInitial[1] * FX_DEGREES_TO_RADIANS};
    // 180 in the file becomes about 3.1415922. Rotation drag is no angle and is passed on as it
    // is.
    d->rotationChange = {e.rotationChange[0] * FX_DEGREES_TO_RADIANS, e.rotationChange[1] * FX_DEGREES_TO_RADIANS};
    for (uint32_t i = 0; i < 2; ++i) {
        d->scaleInitial[i] = FxPair(e.scaleInitial[i]);
        d->scaleChange[i] = FxPair(e.scaleChange[i]);
    }
    d->velocityDistRange = FxPair(e.velocityDistRange);
    d->velocityDistSpeed = FxPair(e.velocityDistSpeed);
    d->velocityInherit = FxPair(e.velocityInherit);
    d->windInfluence = e.windInfluence;
    // The expansion record is optional; without it the curl and vortex fields keep their zeros.
    if (extra) {
        d->curl = extra->curl;
        d->fieldScale = extra->fieldScale;
        d->curlFlags = extra->curlFlags;
        d->curlQuality = ModelCurlQualityConvert(extra->curlQuality);
        d->vortexSize = extra->vortexSize;
    }
    // An emitter without a placement leaves d->transform null and the caller's matrix unwritten,
    // so the matrix may be read only through that pointer.
    if (e.transform) {
        ModelMatrix43V65 rows;
        // Goes through a local copy because the file's rows may be unaligned; the record's x, y
        // and z rows become rows 0, 1 and 2.
        std::memcpy(&rows, e.transform, sizeof(rows));
        std::memcpy(transform->m[0], rows.x, sizeof(rows.x));
        std::memcpy(transform->m[1], rows.y, sizeof(rows.y));
        std::memcpy(transform->m[2], rows.z, sizeof(rows.z));
        d->transform = transform;
    }
}

// Three colours of four bytes each, as the bolt record keeps them.
void FxBoltColors(const uint32_t words[3], uint8_t out[12]) { std::memcpy(out, words, 12); }

// Shared by LightningAddBolt and BoltReset. A setting placed here is applied again at every reset,
// while those set only in LightningAddBolt, such as flags, lifetime and noise, survive one.
void FxBoltDefaults(GrLightningBolt* bolt, const ModelLightningBoltV65& r) {
    // Twelve bytes each: three colours of four bytes, in the byte order the record's words have in
    // memory.
    uint8_t begin[12], end[12];
    FxBoltColors(r.colorBegin, begin);
    FxBoltColors(r.colorEnd, end);
    GrLightningBoltSetColors(bolt, begin, end);
    GrLightningBoltSetThicknessRange(bolt, r.thicknessRange[0], r.thicknessRange[1]);
    GrLightningBoltSetThicknessPreset(bolt, r.thicknessPreset);
    GrLightningBoltSetOpacity(bolt, r.opacity[0], r.opacity[1]);
    GrLightningBoltSetType(bolt, r.type);
}

// No method tests its handle for null. The create calls for cloth, shapes, streaks, bolts and
// nodes can hand back null, so the caller has to look before using the result.
class CModelFxPort final : public IModelEffectPort {
public:
    // ---- Scene lights and winds ----------------------------------------------------
    ModelSceneLight* LightCreate(uint32_t lightFlags) override {
        // The flags go to the light as they come, without a conversion from file bits, so the
        // caller passes the render light's own bits.
        GrPointLight* light = GrLightCreatePoint();
        light->SetFlags(lightFlags);
        return FxAs<ModelSceneLight>(light);
    }
    void LightRelease(ModelSceneLight* light) override { FxAs<GrPointLight>(light)->Release(); }
    void LightSetEnabled(ModelSceneLight* light, bool enabled) override {
        FxAs<GrPointLight>(light)->SetEnabled(enabled);
    }
    void LightSetColor(ModelSceneLight* light, float red, float green, float blue) override {
        // The second argument is fixed at 1.0, so a change in brightness can come in only through
        // the three components.
        FxAs<GrPointLight>(light)->SetColor({red, green, blue}, 1.0f);
    }
    void LightSetRange(ModelSceneLight* light, float nearDistance, float farDistance) override {
        FxAs<GrPointLight>(light)->SetRange(nearDistance, farDistance);
    }
    void LightSetPosition(ModelSceneLight* light, const Coord3f& position) override {
        FxAs<GrPointLight>(light)->SetPosition(position);
    }
    void LightSetScene(ModelSceneLight* light, GrScene* scene) override { FxAs<GrPointLight>(light)->SetScene(scene); }
    ModelSceneWind* WindCreate() override { return FxAs<ModelSceneWind>(GrWindCreate()); }
    void WindRelease(ModelSceneWind* wind) override { FxAs<GrWind>(wind)->Release(); }
    void WindSetEnabled(ModelSceneWind* wind, bool enabled) override { FxAs<GrWind>(wind)->SetEnabled(enabled); }
    void WindSetStrength(ModelSceneWind* wind, float strength) override { FxAs<GrWind>(wind)->SetStrength(strength); }
    void WindSetRange(ModelSceneWind* wind, float nearDistance, float farDistance) override {
        FxAs<GrWind>(wind)->SetRange(nearDistance, farDistance);
    }
    void WindSetPosition(ModelSceneWind* wind, const Coord3f& position) override {
        FxAs<GrWind>(wind)->SetPosition(position);
    }
    void WindSetScene(ModelSceneWind* wind, GrScene* scene) override { FxAs<GrWind>(wind)->SetScene(scene); }

    // ---- Soft bodies and morph buffers ------------------------------------------------
    ModelSoftBody* SoftBodyCreate(uint32_t vertexCount, uint32_t fvf, const void* vertices, uint32_t indexCount,
                                  const uint16_t* indices, uint32_t boneCount, const uint32_t* boneSlots,
                                  uint32_t value) override {
        return FxAs<ModelSoftBody>(
            GrSoftBodyCreate(vertexCount, fvf, vertices, indexCount, indices, boneCount, boneSlots, value));
    }
    // The model's handle holds both of the creation's references: its
    // dynaset's and its holder's (a render model drawing it keeps its own).
    void SoftBodyRelease(ModelSoftBody* softBody) override {
        // Dropping just one of the two would leave a reference behind and keep the soft body
        // alive. The holder's goes last, so the object still exists for the second call.
        GrSoftBodyReleaseDynaset(FxAs<GrSoftBody>(softBody));
        GrSoftBodyRelease(FxAs<GrSoftBody>(softBody));
    }
    ModelGeoset* SoftBodyGeometry(ModelSoftBody* softBody) override {
        return FxGeometry(GrSoftBodyGetDynaset(FxAs<GrSoftBody>(softBody)));
    }
    // Hands out the geoset's vertices for writing and reports their format through fvf. Each
    // non-null result needs a GeosetUnlockVertices.
    uint8_t* GeosetLockVertices(ModelGeoset* geoset, uint32_t vertexCount, uint32_t* fvf) override {
        GrGeoSet* set = FxAs<GrGeoSet>(geoset);
        // A caller that expects another vertex count would write out of step with the buffer. It
        // gets null before anything is locked, so no unlock is owed and fvf is left unwritten.
        if (GrGeoGetVertexCount(set) != vertexCount)
            return nullptr;
        // Starts as null, so the caller sees null if the lock does not supply vertices. The index
        // pointer is asked for only because the lock call takes both.
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        GrGeoLockGeometry(set, fvf, &vertices, &indices);
        return static_cast<uint8_t*>(vertices);
    }
    void GeosetUnlockVertices(ModelGeoset* geoset, const Coord3f&, const Coord3f&) override {
        // The two coordinates of the interface are not used by this port.
        GrGeoUnlockGeometry(FxAs<GrGeoSet>(geoset));
    }

    // ---- Cloth and shapes ------------------------------------------------------------
    ModelFxCloth* ClothCreate(const ModelClothDataV65& record, const ModelClothBinding& binding) override {
        // Must outlive the render calls below: the create data, the groups and the constraint
        // lists are pointers into it. It goes away when the method returns.
        FxClothData d;
        FxClothVertices(record, &d);
        // groupFirst has one entry more than there are groups, the last being the total. With {0,
        // 3, 5} there are two groups and five members: group 0 has three from member 0, group 1
        // two from member 3.
        for (uint32_t w = 0; w < binding.groupFirst[binding.groupCount]; ++w)
            d.members.push_back({binding.weights[w].bone, binding.weights[w].weight});
        // Runs after the members are complete, as each group stores an address inside that list.
        for (uint32_t g = 0; g < binding.groupCount; ++g)
            d.groups.push_back(
                {binding.groupFirst[g + 1] - binding.groupFirst[g], d.members.data() + binding.groupFirst[g]});
        // The cloth's lock record keeps the vertex in 16 bits, so the binding's vertex numbers
        // must not exceed 65535.
        for (uint32_t i = 0; i < binding.softLockCount; ++i)
            d.attractions.push_back({static_cast<uint16_t>(binding.softLocks[i].vertex), binding.softLocks[i].weight});
        // The pointers are collected only now, when the vectors have reached their final size;
        // adding to one of them after this would leave its pointer dangling.
        GrClothCreateData& c = d.create;
        c.vertices = d.vertices.data();
        c.indexCount = record.indicesCount;
        c.indices = record.indices;
        c.lockedCount = record.lockCount;
        // The rest vectors are read per locked vertex, so a list shorter than lockCount is passed
        // as null. With 10 locks and 8 normals the cloth gets no rest normals, while complete
        // tangents still go through.
        c.restNormals = record.lockedNormalsCount >= record.lockCount ? record.lockedNormals : nullptr;
        c.restTangents = record.lockedTanegentsCount >= record.lockCount ? record.lockedTanegents : nullptr;
        c.restBitangents = record.lockedBitangentsCount >= record.lockCount ? record.lockedBitangents : nullptr;
        c.attractionCount = static_cast<uint32_t>(d.attractions.size());
        c.attractions = d.attractions.data();
        c.groupCount = static_cast<uint32_t>(d.groups.size());
        c.groups = d.groups.data();
        c.boneCount = binding.boneCount;
        c.boneSlots = binding.boneSlots;
        // Only these three bits reach the cloth. The record's other bits are either handled here,
        // like 0x8 below, or dropped.
        c.flags = record.flags & (GR_CLOTH_DOUBLE_SIDED | GR_CLOTH_NORMALIZE_NORMALS | GR_CLOTH_TANGENT_FRAME);
        GrCloth* cloth = GrClothCreate(c);
        // The setters that follow need a cloth, so a refused one ends the creation here.
        if (!cloth)
            return nullptr;
        // The record's values in the cloth's order: its rigidness as the
        // iteration count, its weight as the inertia time.
        GrClothSetParams(cloth, std::max<int>(1, record.rigidness), record.drag, record.gravity, record.weight,
                         record.stretchiness, record.compressibility, record.slack, record.translateWeight,
                         record.wind);
        // The constraints go in after creation because they are stored per level; the coarse
        // level's follow only if that level comes about.
        FxClothConstraints(record.lod0Constraints, record.lod0ConstraintsCount, &d.constraints[0]);
        GrClothSetConstraints(cloth, 0, static_cast<uint32_t>(d.constraints[0].size()), d.constraints[0].data());
        // Flag 0x8: the record has no coarse level.
        if (!(record.flags & 0x8) && record.lod1VertexCount) {
            // Flattens the entries to three floats each: two entries give six weights, the second
            // starting at element 3.
            for (uint32_t i = 0; i < record.barycentricCoordsCount; ++i)
                d.coarseWeights.insert(d.coarseWeights.end(), record.barycentricCoords[i].v,
                                       record.barycentricCoords[i].v + 3);
            // If the coarse level is refused, the cloth is still returned and keeps its full level
            // alone; constraints for a level that does not exist are not sent.
            if (GrClothSetCoarseLod(cloth, record.lod1VertexCount, record.lod1IndicesCount, record.lod1Indices,
                                    d.coarseWeights.data(), record.barycentricIndices)) {
                FxClothConstraints(record.lod1Constraints, record.lod1ConstraintsCount, &d.constraints[1]);
                GrClothSetConstraints(cloth, 1, static_cast<uint32_t>(d.constraints[1].size()),
                                      d.constraints[1].data());
            }
        }
        return FxAs<ModelFxCloth>(cloth);
    }
    void ClothRelease(ModelFxCloth* cloth) override { GrClothRelease(FxAs<GrCloth>(cloth)); }
    ModelGeoset* ClothGeometry(ModelFxCloth* cloth) override {
        return FxGeometry(GrClothAsDynaset(FxAs<GrCloth>(cloth)));
    }
    void ClothAddObstacle(ModelFxCloth* cloth, ModelFxShape* shape) override {
        GrClothAddCollider(FxAs<GrCloth>(cloth), FxAs<GrObstacle>(shape));
    }
    void ClothStep(ModelFxCloth* cloth, GrModel* model, uint32_t submodel, float dt, const Coord3f& wind,
                   const float placement[12]) override {
        // The step runs before the write, so the vertices written out are those of this step. The
        // two calls take the submodel at different places in their argument lists.
        GrClothUpdate(FxAs<GrCloth>(cloth), model, dt, submodel, wind, FxPlacement(placement));
        GrClothWriteVertices(FxAs<GrCloth>(cloth), model, submodel);
    }
    void ClothSetPinned(ModelFxCloth* cloth, bool pinned) override {
        (pinned ? GrClothPinToSkin : GrClothUnpinFromSkin)(FxAs<GrCloth>(cloth));
    }
    ModelFxShape* ShapeCreate(const ModelObstacleDataV65& record) override {
        uint32_t type = 0;
        // A type the conversion does not know gives no shape at all, not a default one.
        if (!ModelObstacleTypeConvert(record.type, &type))
            return nullptr;
        // Planes read the first two as half extents, cloth the last two as
        // length and radius.
        const float shape[4] = {record.width, record.length, record.length, record.radius};
        // Width 4, length 10 and radius 2 arrive as {4, 10, 10, 2}. The length stands twice
        // because each kind of reader has its own pair of slots.
        return FxAs<ModelFxShape>(GrObstacleCreate(type, record.response, record.affinity, shape, record.dragCoef,
                                                   record.gravityCoef, ModelObstacleFlagsConvert(record.flags)));
    }
    void ShapeRelease(ModelFxShape* shape) override { FxAs<GrObstacle>(shape)->Release(); }
    void ShapeSetTransform(ModelFxShape* shape, const Matrix43& m, bool enabled) override {
        // The transform is set even for a disabled shape, and before the visibility, so a shape
        // that is shown again already has its new place.
        FxAs<GrObstacle>(shape)->SetTransform(m);
        FxAs<GrObstacle>(shape)->SetVisible(enabled);
    }
    void ShapeSetScene(ModelFxShape* shape, GrScene* scene) override { FxAs<GrObstacle>(shape)->SetScene(scene); }

    // ---- Particle clouds -----------------------------------------------------------
    ModelFxCloud* CloudCreate(const ModelParticleCloudV65& r) override {
        // Takes the cloud-wide values and the number of emitters the record lists. The emitters
        // themselves are added one at a time through CloudAddEmitter.
        return FxAs<ModelFxCloud>(GrCloudCreate({r.acceleration[0], r.acceleration[1], r.acceleration[2]},
                                                {r.velocity[0], r.velocity[1], r.velocity[2]}, r.drag, r.fvf,
                                                r.emitterIndicesCount));
    }
    // The reference is given back through the cloud's dynaset, the same object CloudGeometry hands
    // out.
    void CloudRelease(ModelFxCloud* cloud) override { GrCloudAsDynaset(FxAs<GrCloud>(cloud))->Release(); }
    ModelGeoset* CloudGeometry(ModelFxCloud* cloud) override {
        return FxGeometry(GrCloudAsDynaset(FxAs<GrCloud>(cloud)));
    }
    // Adds the emitter, then sets its curves and flipbook under the id just received, and reports
    // the starting value of each channel so that the caller can animate from there. The id is what
    // the other emitter calls expect.
    int32_t CloudAddEmitter(ModelFxCloud* handle, const ModelParticleEmitterV65& e,
                            const ModelExpansionEmitterV3* extra, float defaults[MODEL_CLOUD_CHANNELS]) override {
        GrCloud* cloud = FxAs<GrCloud>(handle);
        GrCloudEmitterData d;
        // Declared next to d and not inside the helper, since d.transform may point here while
        // GrCloudAddEmitter reads it.
        Matrix43 transform;
        FxEmitterData(e, extra, &d, &transform);
        const uint32_t id = GrCloudAddEmitter(cloud, d);
        FxEmitterCurve(cloud, id, e.opacityCurve, e.opacityCurvePreset, false);
        FxEmitterCurve(cloud, id, e.scaleCurve, e.scaleCurvePreset, true);
        // Stays 0 without a flipbook, and that is then the starting value of channel 5.
        float fps = 0.0f;
        if (const ModelParticleFlipbookV65* book = e.flipbook) {
            fps = book->fps;
            GrCloudSetFlipbook(cloud, id, (d.flags & GR_CLOUD_PARTICLE_FLIPBOOK_RANDOM) != 0, book->columns, book->rows,
                               book->start, book->count, book->fps);
        }
        // Age scale, red, green, blue, alpha multipliers, flipbook rate,
        // spawn period, largest and smallest spawn radius, size multiplier.
        const float values[MODEL_CLOUD_CHANNELS] = {
            1, 1, 1, 1, 1, fps, d.spawnPeriod, d.spawnRadius.maximum, d.spawnRadius.minimum, 1};
        // These slots have the same numbering as the mask bits in CloudSetEmitterChannels: a new
        // channel must be added in both places at the same index. The radius pair is turned round
        // on the way, largest in 7 and smallest in 8.
        std::memcpy(defaults, values, sizeof(values));
        return static_cast<int32_t>(id);
    }
    void CloudAddObstacle(ModelFxCloud* cloud, ModelFxShape* shape) override {
        GrCloudAddObstacle(FxAs<GrCloud>(cloud), FxAs<GrObstacle>(shape));
    }
    // One call enters and another leaves, so each call with true needs one with false from the
    // same thread; otherwise other threads that want the cloud's lock wait for good.
    void CloudLock(ModelFxCloud* cloud, bool lock) override {
        CCriticalSection& section = GrCloudGetLock(FxAs<GrCloud>(cloud));
        lock ? section.Enter() : section.Leave();
    }
    void CloudSetEmitterChannels(ModelFxCloud* cloud, uint32_t emitter, uint32_t mask,
                                 const float values[MODEL_CLOUD_CHANNELS]) override {
        // A mask of 0x21 yields pointers for channels 0 and 5 and null for the other eight. They
        // point straight into values, so nothing is copied here.
        auto at = [&](uint32_t c) { return (mask & (1u << c)) ? &values[c] : nullptr; };
        const GrCloudEmitterProperties p{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9)};
        GrCloudSetEmitterProperties(FxAs<GrCloud>(cloud), emitter, p);
    }
    void CloudSetEmitterFrame(ModelFxCloud* cloud, uint32_t emitter, const Matrix43& m, uint32_t activity) override {
        GrCloudSetEmitterTransform(FxAs<GrCloud>(cloud), emitter, m, activity);
    }
    void CloudStep(ModelFxCloud* cloud, GrScene* scene, float dt, const Coord3f& wind, const Coord3f* own,
                   uint32_t shapeCount, ModelFxShape* const* shapes, IModel* model) override {
        // The model's own wind, when it has one, blows in place of the world's.
        const Coord3f w = own ? *own : wind;
        // The cloud wants the wind as a unit direction and a speed: (3, 0, 4) becomes speed 5 and
        // direction (0.6, 0, 0.8).
        const float speed = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        // Still air has no direction; the test avoids dividing by zero, which would put NaN into
        // the direction.
        const Coord3f direction = speed > 0.0f ? Coord3f{w.x / speed, w.y / speed, w.z / speed} : Coord3f{};
        // Each pointer is converted by itself, because going from GrObstacle to IGrObstacle may
        // change the address. Casting the whole handle array would miss that.
        std::vector<IGrObstacle*> obstacles(shapeCount);
        for (uint32_t i = 0; i < shapeCount; ++i)
            obstacles[i] = FxAs<GrObstacle>(shapes[i]);
        // The bone callback is passed only along with a model, so BoneSegments can use its user
        // pointer untested.
        GrCloudAdvance(FxAs<GrCloud>(cloud), scene, dt, direction, speed, shapeCount, obstacles.data(),
                       model ? &BoneSegments : nullptr, model);
    }
    // The model's bones as world-space segments, each from its parent's
    // place to its own, for the emitters that spawn along bones (attached
    // or not: every bone of the skeleton is one of the model's).
    static void BoneSegments(void* user, bool, GrCloudBoneBuffer* out) {
        // Must name the type that CloudStep passed, IModel: a void pointer cast back to another
        // class of the hierarchy could be off by a base offset.
        const IModel* model = static_cast<const IModel*>(user);
        const uint32_t bones = model->GetBoneCount();
        // The empty result is written first, so a model without bones returns a null array with
        // count 0.
        out->segments = nullptr;
        out->count = 0;
        if (!bones)
            return;
        // Room for one segment per bone, which is the most the loop can write. The buffer leaves
        // through out and is not freed here, so it belongs to the receiver from then on.
        out->segments = static_cast<GrCloudBoneSegment*>(
            MEM_ALLOC(sizeof(GrCloudBoneSegment) * bones, MemCategoryGetModelGranny()));
        for (uint32_t bone = 0; bone < bones; ++bone) {
            const int32_t parent = model->GetBoneParentIndex(static_cast<int32_t>(bone));
            GrCloudBoneSegment segment;
            // A root has no parent and hence no segment, and a bone is also passed over when
            // either position is not to be had. The tests run in this order so that a negative
            // parent is never looked up.
            if (parent < 0 || !model->GetWorldBonePosition(parent, &segment.start) ||
                !model->GetWorldBonePosition(static_cast<int32_t>(bone), &segment.end))
                continue;
            // The count grows only with a stored segment, which keeps the array free of gaps: a
            // root and two children, one without a position, give count 1. It can therefore be
            // smaller than the bone count.
            out->segments[out->count++] = segment;
        }
    }
    float CloudRemainingTime(ModelFxCloud* cloud) override { return GrCloudGetTimeRemaining(FxAs<GrCloud>(cloud)); }

    // ---- Streaks -------------------------------------------------------------------------
    ModelFxStreak* StreakCreate(const ModelStreakV65& r, uint32_t anchorCount) override {
        // Starts zeroed, so a parameter not set below is 0. The anchor count is announced here,
        // but the anchors follow one by one through StreakAddAnchor.
        GrStreakParams p{};
        p.texCoordSets = 1;
        p.acceleration = {r.acceleration[0], r.acceleration[1], r.acceleration[2]};
        p.spawnDist = r.spawnDist;
        p.texScale = r.texScale;
        p.noise = r.noise;
        p.jitter = r.jitter;
        p.wind = r.wind;
        p.velocity = {r.velocity[0], r.velocity[1], r.velocity[2]};
        p.flags = r.flags;
        p.anchorCount = anchorCount;
        GrStreak* streak = GrStreakCreate(p);
        // A new streak emits from the start, until StreakSetEnabled says otherwise. A refused one
        // skips this and comes back as a null handle.
        if (streak)
            GrStreakSetEmitting(streak, true);
        return FxAs<ModelFxStreak>(streak);
    }
    void StreakRelease(ModelFxStreak* streak) override { GrStreakAsDynaset(FxAs<GrStreak>(streak))->Release(); }
    ModelGeoset* StreakGeometry(ModelFxStreak* streak) override {
        return FxGeometry(GrStreakAsDynaset(FxAs<GrStreak>(streak)));
    }
    void StreakAddAnchor(ModelFxStreak* handle, const ModelStreakAnchorV65& r, bool last) override {
        GrStreak* streak = FxAs<GrStreak>(handle);
        // last is passed through untouched: the caller marks the final anchor of the streak with
        // it.
        const uint32_t anchor = GrStreakAddAnchor(streak, r.flags, r.lifetime, r.falloff, r.texV, last);
        // All bits set means that no anchor was added, so there is nothing to colour. The method
        // has no result, and the caller is not told.
        if (anchor != 0xFFFFFFFFu)
            GrStreakSetAnchorColors(streak, anchor, r.colorStart, r.colorEnd);
    }
    void StreakLock(ModelFxStreak* streak, bool lock) override {
        // A streak may have no lock. Then entering and leaving both do nothing, and the caller's
        // pairs still match.
        if (CCriticalSection* section = GrStreakGetLock(FxAs<GrStreak>(streak)))
            lock ? section->Enter() : section->Leave();
    }
    void StreakResetAnchor(ModelFxStreak* streak, uint32_t anchor, const ModelStreakAnchorV65& r) override {
        // Puts back only the record's colours, the same ones StreakAddAnchor sets; lifetime,
        // falloff and texture position are left as they are.
        GrStreakSetAnchorColors(FxAs<GrStreak>(streak), anchor, r.colorStart, r.colorEnd);
    }
    void StreakSetAnchorChannels(ModelFxStreak* streak, uint32_t anchor, uint32_t mask,
                                 const float values[MODEL_STREAK_CHANNELS]) override {
        const float* channels[8];
        // Bits 0 to 7 select the channels and higher bits are ignored. With mask 0x11 channels 0
        // and 4 point into values and the other six are null.
        for (uint32_t c = 0; c < 8; ++c)
            channels[c] = (mask & (1u << c)) ? &values[c] : nullptr;
        GrStreakSetAnchorColorsF(FxAs<GrStreak>(streak), anchor, channels);
    }
    void StreakSetAnchorFrame(ModelFxStreak* streak, uint32_t anchor, const Matrix43& m, bool visible) override {
        GrStreakSetAnchorTransform(FxAs<GrStreak>(streak), anchor, m, visible);
    }
    void StreakRemoveAnchors(ModelFxStreak* streak, uint32_t count) override {
        GrStreakRemoveAnchors(FxAs<GrStreak>(streak), count);
    }
    void StreakRestart(ModelFxStreak* streak) override { GrStreakRestart(FxAs<GrStreak>(streak)); }
    void StreakSetEnabled(ModelFxStreak* streak, bool enabled) override {
        GrStreakSetEmitting(FxAs<GrStreak>(streak), enabled);
    }
    void StreakStep(ModelFxStreak* streak, const Coord3f& wind, float dt, float scale) override {
        // The wind goes in as one vector here, not split into direction and speed as in CloudStep.
        GrStreakAdvance(FxAs<GrStreak>(streak), wind, dt, scale);
    }
    float StreakRemainingTime(ModelFxStreak* streak) override {
        return GrStreakGetLifetimeLeft(FxAs<GrStreak>(streak));
    }

    // ---- Lightning -----------------------------------------------------------------------
    ModelFxLightning* LightningCreate(uint32_t debugToken, const ModelLightningSystemV65& r) override {
        // The path limit is the same for every system, whatever the record asks for; the vertex
        // format is the record's.
        return FxAs<ModelFxLightning>(GrLightningCreate(FX_LIGHTNING_PATHS, r.fvf, debugToken));
    }
    void LightningRelease(ModelFxLightning* lightning) override {
        GrLightningAsDynaset(FxAs<GrLightning>(lightning))->Release();
    }
    ModelGeoset* LightningGeometry(ModelFxLightning* lightning) override {
        return FxGeometry(GrLightningAsDynaset(FxAs<GrLightning>(lightning)));
    }
    // Adds a bolt and applies the whole record; its nodes come later through BoltAddNode. The
    // frequency is turned into an interval: 4 a second become 0.25, and zero or less gives 1 in
    // place of a division by zero.
    ModelFxBolt* LightningAddBolt(ModelFxLightning* lightning, const ModelLightningBoltV65& r) override {
        GrLightningBolt* bolt = GrLightningAddBolt(FxAs<GrLightning>(lightning));
        if (!bolt)
            return nullptr;
        // Goes through the shared helper, so a new bolt and one after BoltReset agree in colours,
        // thickness, opacity and type.
        FxBoltDefaults(bolt, r);
        GrLightningBoltSetColorPeriod(bolt, r.colorPeriod);
        GrLightningBoltSetColorFalloff(bolt, r.colorFalloff[0], r.colorFalloff[1]);
        GrLightningBoltSetFlags(bolt, r.flags);
        if (const ModelParticleFlipbookV65* book = r.flipbook)
            GrLightningBoltSetFlipbook(bolt, (r.flags & GR_LIGHTNING_RANDOM_FLIPBOOK_START) != 0, book->columns,
                                       book->start, book->count, book->fps);
        // Set with or without a flipbook: the flipbook's rate is a separate value, passed with it
        // above.
        GrLightningBoltSetFps(bolt, r.fps);
        // The record's frequency is emissions per second.
        GrLightningBoltSetInterval(bolt, r.frequency > 0.0f ? 1.0f / r.frequency : 1.0f);
        GrLightningBoltSetGroup(bolt, static_cast<float>(r.groupMin), static_cast<float>(r.groupMax));
        GrLightningBoltSetProbability(bolt, r.probability);
        GrLightningBoltSetLifetime(bolt, r.lifetime[0], r.lifetime[1]);
        GrLightningBoltSetNumSegments(bolt, r.numSegments);
        GrLightningBoltSetOpacityPreset(bolt, r.opacityPreset);
        GrLightningBoltSetTexOffset(bolt, r.texOffset);
        GrLightningBoltSetTexRange(bolt, r.texRange[0], r.texRange[1]);
        GrLightningBoltSetTexScale(bolt, r.texScale);
        GrLightningBoltSetTexSpeed(bolt, r.texSpeed);
        GrLightningBoltSetVariance(bolt, r.variance);
        GrLightningBoltSetVariancePreset(bolt, r.variancePreset);
        GrLightningBoltSetNoise(bolt, r.noise);
        return FxAs<ModelFxBolt>(bolt);
    }
    void BoltRelease(ModelFxBolt* bolt) override { GrLightningBoltRelease(FxAs<GrLightningBolt>(bolt)); }
    // The node starts unlinked as far as this call goes: parents and roots are set afterwards with
    // NodeAddChild and NodeSetRoot, once the nodes concerned exist.
    ModelFxNode* BoltAddNode(ModelFxBolt* bolt, const ModelLightningNodeV65& r) override {
        GrLightningNode* node = GrLightningBoltAddNode(FxAs<GrLightningBolt>(bolt));
        if (!node)
            return nullptr;
        GrLightningNodeSetFlags(node, r.flags);
        GrLightningNodeSetProbability(node, r.probability);
        GrLightningNodeSetRadius(node, r.radius[0], r.radius[1]);
        GrLightningNodeSetShape(node, r.shape);
        GrLightningNodeSetUpdatePos(node, r.updatePos);
        return FxAs<ModelFxNode>(node);
    }
    void NodeRelease(ModelFxNode* node) override { GrLightningNodeRelease(FxAs<GrLightningNode>(node)); }
    void NodeAddChild(ModelFxNode* node, ModelFxNode* child) override {
        GrLightningNodeAddChild(FxAs<GrLightningNode>(node), FxAs<GrLightningNode>(child));
    }
    void NodeSetRoot(ModelFxNode* node, bool root) override {
        GrLightningNodeSetRoot(FxAs<GrLightningNode>(node), root);
    }
    void LightningFinish(ModelFxLightning* lightning) override { GrLightningRecount(FxAs<GrLightning>(lightning)); }
    void BoltReset(ModelFxBolt* bolt, const ModelLightningBoltV65& r) override {
        FxBoltDefaults(FxAs<GrLightningBolt>(bolt), r);
    }
    // Channels 0-23: three colour slots of begin and end red, green, blue,
    // alpha; 24-26: three reshape rates.
    void BoltSetChannels(ModelFxBolt* bolt, uint32_t mask, const float values[MODEL_BOLT_CHANNELS]) override {
        // Indexed by colour slot, then begin or end, then component. The loop below writes all 24
        // entries, so none stays uninitialised.
        const float* colors[3][2][4];
        // Channel 13 lands in slot 13 / 8 = 1, half (13 / 4) % 2 = 1, component 13 % 4 = 1: the
        // green of the second slot's end colour.
        for (uint32_t c = 0; c < 24; ++c)
            colors[c / 8][(c / 4) % 2][c % 4] = (mask & (1u << c)) ? &values[c] : nullptr;
        const float* fps[3];
        // The rates follow the colours in both the mask and the values, so rate 2 is bit 26 and
        // values[26].
        for (uint32_t f = 0; f < 3; ++f)
            fps[f] = (mask & (1u << (24 + f))) ? &values[24 + f] : nullptr;
        GrLightningBoltSetAnimated(FxAs<GrLightningBolt>(bolt), colors, fps);
    }
    void BoltSetEnabled(ModelFxBolt* bolt, bool enabled) override {
        GrLightningBoltSetEnabled(FxAs<GrLightningBolt>(bolt), enabled);
    }
    void NodeSetFrame(ModelFxNode* node, const Matrix43& m, bool enabled) override {
        // The matrix is passed as a pointer to its first float, so the receiver relies on the rows
        // lying one after another in memory.
        GrLightningNodeSetTransform(FxAs<GrLightningNode>(node), &m.m[0][0]);
        GrLightningNodeSetEnabled(FxAs<GrLightningNode>(node), enabled);
    }
    void LightningStep(ModelFxLightning* lightning, float dt) override {
        GrLightningUpdate(FxAs<GrLightning>(lightning), dt);
    }
    float LightningRemainingTime(ModelFxLightning* lightning) override {
        return GrLightningGetRemainingTime(FxAs<GrLightning>(lightning));
    }
};

// constinit makes the compiler prove that the port needs no code to run at load time. Its address
// can thus be installed before other static objects are constructed.
constinit CModelFxPort s_port;

}  // namespace

// Returns this port whether or not it is the installed one.
IModelEffectPort* ModelFxPort() { return &s_port; }
void ModelFxInstall() { ModelSetEffectPort(&s_port); }
// Clears the slot only while this port is in it, so a different port installed in the meantime
// stays in place. Calling it twice does no harm.
void ModelFxUninstall() {
    if (ModelEffectPort() == &s_port)
        ModelSetEffectPort(nullptr);
}

// Registers the removal together with the installation, so the model module does not keep pointing
// at this port after the exit handlers have run.
void ModelFxStartup() {
    ModelFxInstall();
    StartupRegisterExit(&ModelFxUninstall);
}
