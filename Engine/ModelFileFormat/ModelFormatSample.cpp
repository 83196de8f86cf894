// The sample model: a skinned box with a bone chain, two permutations, two
// animations with their kit data, and one record of every effect, collision,
// property and tool kind, all consistent with each other.

#include <cstring>

#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Token/Token.h"

namespace {

constexpr uint32_t SAMPLE_FVF = GR_FVF_POSITION | 0x2 | GR_FVF_GROUP | 0x100;  // 28 bytes
// Parents stand before their children, because BuildSkeleton takes entry i - 1 as the parent of
// entry i. The mesh bindings and the animation tracks use the same strings, so a renamed bone
// stays consistent among them.
constexpr const char* SAMPLE_BONES[] = {"Box:Root", "Box:Spine", "Box:Head"};
// Runs parallel to SAMPLE_ANIMATIONS: BuildAnimation uses one index for both, so "idle" lasts 2
// seconds and "spin" 1.5.
constexpr float SAMPLE_DURATIONS[] = {2.0f, 1.5f};
constexpr const char* SAMPLE_ANIMATIONS[] = {"idle", "spin"};

uint64_t Tok(const char* name) { return Token64(name).Bits(); }

// Sets an array's count and returns its elements in one step, so the two cannot disagree. The
// count goes through a void pointer and memcpy because the member may be unaligned; it must be 4
// bytes wide. Many callers write just the nonzero values, so they count on New handing out zeroed
// storage.
template <class T>
T* Array(CModelFileBuilder* b, void* count, uint32_t n) {
    std::memcpy(count, &n, sizeof(n));  // a field of a packed record
    return b->New<T>(n);
}

// Writes the quaternion's w and the diagonal of the scale matrix and nothing else in them, so the
// record must be zeroed beforehand. Position is left to the caller.
void Identity(ModelTransformData* transform) {
    transform->Flags = 0;
    transform->Orientation[3] = 1.0f;
    for (int i = 0; i < 3; ++i)
        transform->ScaleShear[i][i] = 1.0f;
}

ModelFileSkeletonV1* BuildSkeleton(CModelFileBuilder* b) {
    auto* skeleton = b->New<ModelGrannySkeletonV1>();
    skeleton->Name = b->Text("Box");
    skeleton->LODType = 1;
    skeleton->Bones = Array<ModelBoneData>(b, &skeleton->BonesCount, 3);
    for (uint32_t i = 0; i < 3; ++i) {
        ModelBoneData& bone = skeleton->Bones[i];
        bone.Name = b->Text(SAMPLE_BONES[i]);
        // The root has no parent and gets all bits set. Bone 1 gets parent 0 and bone 2 gets
        // parent 1, which makes the chain.
        bone.ParentIndex = i ? i - 1 : 0xFFFFFFFF;
        Identity(&bone.LocalTransform);
        // Each child sits 10 units down z from its parent, so the bones stand at z 0, -10 and -20
        // in model space.
        bone.LocalTransform.Position[2] = i ? -10.0f : 0.0f;
        for (int k = 0; k < 4; ++k)
            bone.InverseWorld4x4[k][k] = 1.0f;
        // The inverse has to undo the summed offsets of the chain, with the translation in the
        // last row: bone 2 stands at z -20, so its entry is +20. A change to the step above needs
        // the same change here.
        bone.InverseWorld4x4[3][2] = 10.0f * static_cast<float>(i);
    }
    auto* model = b->New<ModelGrannyModelV1>();
    model->Name = b->Text("Box");
    model->Skeleton = skeleton;
    Identity(&model->InitialPlacement);
    auto* data = b->New<ModelSkeletonDataV63>();
    data->grannyModel = model;
    data->boneFlags = Array<uint32_t>(b, &data->boneFlagsCount, 3);
    data->boneConstraints = Array<ModelBoneConstraintV63>(b, &data->boneConstraintsCount, 1);
    data->boneConstraints[0].token = Tok("head");
    data->boneConstraints[0].links = Array<ModelBoneConstraintLinkV63>(b, &data->boneConstraints[0].linksCount, 1);
    data->boneConstraints[0].links[0].token = Tok("spine");
    data->trackMasks = Array<ModelTrackMaskV63>(b, &data->trackMasksCount, 1);
    data->trackMasks[0].token = Tok("upper");
    // The mask has one byte per bone, in the order of SAMPLE_BONES, so its length must follow the
    // bone count. Entry 2, the head, is the one set.
    data->trackMasks[0].data.trackMask = Array<uint8_t>(b, &data->trackMasks[0].data.trackMaskCount, 3);
    data->trackMasks[0].data.trackMask[2] = 255;
    auto* chunk = b->New<ModelFileSkeletonV1>();
    chunk->skeletonData = data;
    return chunk;
}

ModelFileGeometryV1* BuildGeometry(CModelFileBuilder* b) {
    // Each row is a position followed by a texture coordinate. Bit 0 of the row number selects the
    // side in x, bit 1 in y and bit 2 in z, so row 5 is (15, -15, 15).
    static constexpr float CORNERS[8][5] = {{-15, -15, -15, 0, 0}, {15, -15, -15, 1, 0}, {-15, 15, -15, 0, 0},
                                            {15, 15, -15, 1, 0},   {-15, -15, 15, 0, 1}, {15, -15, 15, 1, 1},
                                            {-15, 15, 15, 0, 1},   {15, 15, 15, 1, 1}};
    // Twelve triangles, two for each side of the box, as indices into CORNERS.
    static constexpr uint16_t INDICES[36] = {0, 5, 4, 0, 1, 5, 1, 7, 5, 1, 3, 7, 3, 6, 7, 3, 2, 6,
                                             2, 4, 6, 2, 0, 4, 4, 7, 6, 4, 5, 7, 2, 1, 0, 2, 3, 1};
    auto* geometry = b->New<ModelMeshGeometryV1>();
    geometry->verts.vertexCount = 8;
    geometry->verts.mesh.fvf = SAMPLE_FVF;
    // This count is in bytes, not vertices: 8 vertices of 28 bytes give 224. The number of
    // vertices is stored separately in vertexCount, and the two must be changed together.
    uint8_t* bytes = Array<uint8_t>(b, &geometry->verts.mesh.verticesCount, 8 * ModelVertexStride(SAMPLE_FVF));
    geometry->verts.mesh.vertices = bytes;
    for (uint32_t v = 0; v < 8; ++v) {
        uint8_t* vertex = bytes + v * ModelVertexStride(SAMPLE_FVF);
        std::memcpy(vertex, CORNERS[v], 12);
        const uint32_t weights = 0xFF;                       // all on the first bound bone
        // The value is a position in the mesh's boneBindings, not a bone name: 2 selects
        // "Box:Head" and 0 "Box:Root". Corners 4 to 7, with z 15, get 2.
        const uint32_t bones = CORNERS[v][2] > 0 ? 2 : 0;    // upper corners follow the head
        std::memcpy(vertex + 12, &weights, 4);
        std::memcpy(vertex + 16, &bones, 4);
        // Starts at the fourth float of the row, the texture coordinate. The pieces are 12, 4, 4
        // and 8 bytes, which fill the 28-byte stride exactly.
        std::memcpy(vertex + 20, CORNERS[v] + 3, 8);
    }
    geometry->indices.indices = Array<uint16_t>(b, &geometry->indices.indicesCount, 36);
    std::memcpy(geometry->indices.indices, INDICES, sizeof INDICES);
    geometry->lods = Array<ModelMeshIndexDataV1>(b, &geometry->lodsCount, 1);
    geometry->lods[0].indices = Array<uint16_t>(b, &geometry->lods[0].indicesCount, 6);
    // Twelve bytes are the first six indices, so this level keeps two triangles, (0, 5, 4) and (0,
    // 1, 5), which cover the side at y -15. It indexes the same vertices as the full mesh.
    std::memcpy(geometry->lods[0].indices, INDICES, 12);
    geometry->transforms = Array<uint32_t>(b, &geometry->transformsCount, 3);
    auto* mesh = b->New<ModelMeshDataV66>();
    mesh->meshName = Tok("box");
    mesh->visBone = Tok("root");
    for (int i = 0; i < 3; ++i) {
        // The bounds are those of CORNERS and have to follow any change to them.
        mesh->minBound[i] = -15.0f;
        mesh->maxBound[i] = 15.0f;
    }
    mesh->materialName = b->Text("box");
    // The order matters: the bone numbers written into the vertices count along this array.
    mesh->boneBindings = Array<uint64_t>(b, &mesh->boneBindingsCount, 3);
    for (uint32_t i = 0; i < 3; ++i)
        mesh->boneBindings[i] = ModelBoneToken(SAMPLE_BONES[i]);
    mesh->morphTargets = Array<ModelMeshMorphTargetV66>(b, &mesh->morphTargetsCount, 1);
    mesh->morphTargets[0].mesh = Tok("bulge");
    mesh->morphTargets[0].positions = Array<ModelMeshMorphVertV66>(b, &mesh->morphTargets[0].positionsCount, 1);
    // Vertex 7 is the corner (15, 15, 15); an index here must stay below the vertex count.
    mesh->morphTargets[0].positions[0].index = 7;
    mesh->morphTargets[0].positions[0].vector[2] = 2.0f;
    mesh->geometry = geometry;
    auto* chunk = b->New<ModelFileGeometryV1>();
    // The chunk holds an array of pointers, so the slots are allocated first and each one is then
    // pointed at a mesh made on its own.
    chunk->meshes = Array<ModelMeshDataV66*>(b, &chunk->meshesCount, 1);
    chunk->meshes[0] = mesh;
    return chunk;
}

// Called once for each permutation, so each has its own record; texture and token are all that
// differs between them.
ModelMaterialDataV65* BuildMaterial(CModelFileBuilder* b, const char16_t* texture, uint64_t token) {
    auto* material = b->New<ModelMaterialDataV65>();
    material->token = token;
    // The "spin" animation's matConstAnim entry names this same id, so both have to change
    // together.
    material->materialId = 1;
    material->filename = b->Wide(u"Materials/box.tmat");
    material->materialFlags = 0x11;
    material->sortOrder = 10;
    material->texCoordCount = 1;
    material->textures = Array<ModelTextureDataV65>(b, &material->texturesCount, 2);
    material->textures[0].filename = b->Wide(texture);
    material->textures[0].token = Tok("diffuse");
    material->textures[1].token = Tok("detail");  // no file: the checker texture
    material->constants = Array<ModelConstantDataV65>(b, &material->constantsCount, 1);
    material->constants[0].value[3] = 1.0f;
    material->texTransforms = Array<ModelMaterialTexTransformV65>(b, &material->texTransformsCount, 1);
    material->texTransforms[0].fps = 12.0f;
    return material;
}

void BuildEffects(CModelFileBuilder* b, ModelFileDataV65* modl) {
    auto* clouds = b->New<ModelCloudDataV65>();
    clouds->clouds = Array<ModelParticleCloudV65>(b, &clouds->cloudsCount, 1);
    clouds->emitters = Array<ModelParticleEmitterV65>(b, &clouds->emittersCount, 1);
    // The index arrays keep their single entry at 0. That is in range because one emitter is made
    // above and one obstacle is added to the model below.
    clouds->clouds[0].emitterIndices = Array<uint32_t>(b, &clouds->clouds[0].emitterIndicesCount, 1);
    clouds->clouds[0].obstacleIndices = Array<uint32_t>(b, &clouds->clouds[0].obstacleIndicesCount, 1);
    ModelParticleEmitterV65& emitter = clouds->emitters[0];
    // Curve, flipbook and transform are pointer members, each given a record of its own.
    emitter.opacityCurve = b->New<ModelParticleCurveV65>();
    emitter.opacityCurve->curveType = 2;
    emitter.opacityCurve->keys = Array<ModelFloat2>(b, &emitter.opacityCurve->keysCount, 2);
    emitter.flipbook = b->New<ModelParticleFlipbookV65>();
    emitter.transform = b->New<ModelMatrix43V65>();
    emitter.spawnShape = 6;
    emitter.alignmentType = 5;
    emitter.lifetime[1] = 2.0f;
    modl->cloudData = clouds;
    modl->obstacles = Array<ModelObstacleDataV65>(b, &modl->obstaclesCount, 1);
    modl->obstacles[0].type = 3;
    auto* streaks = b->New<ModelStreakDataV65>();
    streaks->streaks = Array<ModelStreakV65>(b, &streaks->streaksCount, 1);
    streaks->anchors = Array<ModelStreakAnchorV65>(b, &streaks->anchorsCount, 2);
    // The streak uses both anchors: entry 0 stays 0 and entry 1 is set to 1.
    streaks->streaks[0].anchorIndices = Array<uint32_t>(b, &streaks->streaks[0].anchorIndicesCount, 2);
    streaks->streaks[0].anchorIndices[1] = 1;
    modl->streakData = streaks;
    modl->lightData = b->New<ModelLightDataV65>();
    modl->lightData->effectLights = Array<ModelEffectLightV65>(b, &modl->lightData->effectLightsCount, 1);
    modl->lightData->effectLights[0].color[0] = 255;
    modl->windData = b->New<ModelWindDataV65>();
    modl->windData->effectWind = Array<ModelEffectWindV65>(b, &modl->windData->effectWindCount, 1);
    auto* lightning = b->New<ModelLightningDataV65>();
    lightning->systems = Array<ModelLightningSystemV65>(b, &lightning->systemsCount, 1);
    lightning->bolts = Array<ModelLightningBoltV65>(b, &lightning->boltsCount, 1);
    lightning->nodes = Array<ModelLightningNodeV65>(b, &lightning->nodesCount, 2);
    // The lightning parts refer to each other by 16-bit index: the system lists bolt 0, the bolt
    // lists nodes 0 and 1, and node 0 has node 1 as its child. An index must stay below the length
    // of the array it points into.
    lightning->systems[0].boltIndices = Array<uint16_t>(b, &lightning->systems[0].boltIndicesCount, 1);
    lightning->bolts[0].nodeIndices = Array<uint16_t>(b, &lightning->bolts[0].nodeIndicesCount, 2);
    lightning->bolts[0].nodeIndices[1] = 1;
    lightning->nodes[0].childrenIndices = Array<uint16_t>(b, &lightning->nodes[0].childrenIndicesCount, 1);
    lightning->nodes[0].childrenIndices[0] = 1;
    modl->lightningData = lightning;
    modl->softBodyData = Array<ModelSoftBodyDataV65>(b, &modl->softBodyDataCount, 1);
    ModelSoftBodyDataV65& soft = modl->softBodyData[0];
    soft.vertexFvf = GR_FVF_POSITION;
    // Three vertices of 12 bytes, as the format holds a position and nothing more. The count is in
    // bytes, 36.
    soft.vertBytes = Array<uint8_t>(b, &soft.vertBytesCount, 3 * 12);
    soft.indices = Array<uint16_t>(b, &soft.indicesCount, 3);
    soft.indices[1] = 1;
    soft.indices[2] = 2;
    modl->clothData = Array<ModelClothDataV65>(b, &modl->clothDataCount, 1);
    ModelClothDataV65& cloth = modl->clothData[0];
    cloth.mesh.fvf = GR_FVF_POSITION | GR_FVF_NORMAL;
    // A normal adds 12 bytes to the position, so a vertex takes 24 and the array 72. The stride
    // must follow the fvf set above.
    cloth.mesh.vertices = Array<uint8_t>(b, &cloth.mesh.verticesCount, 3 * 24);
    cloth.indices = Array<uint16_t>(b, &cloth.indicesCount, 3);
    cloth.indices[2] = 2;
    cloth.groupBindings = Array<ModelClothGroupBindingV65>(b, &cloth.groupBindingsCount, 1);
    // This binding holds the bone's full name as text, where most other places hold a token, so it
    // must be spelled as in SAMPLE_BONES.
    cloth.groupBindings[0].boneName = b->Text("Box:Spine");
    cloth.groups = Array<ModelClothMeshGroupV65>(b, &cloth.groupsCount, 1);
    cloth.groups[0].weights = Array<ModelClothBoneWeightV65>(b, &cloth.groups[0].weightsCount, 1);
    cloth.softLocks = Array<ModelClothSoftLockV65>(b, &cloth.softLocksCount, 1);
    cloth.lod0Constraints = Array<ModelClothConstraintV65>(b, &cloth.lod0ConstraintsCount, 1);
    modl->boneOffsetData = Array<ModelBoneOffsetDataV65>(b, &modl->boneOffsetDataCount, 1);
    modl->boneOffsetData[0].bone = Tok("head");
    // The names and the offsets are separate arrays, kept at the same length of one.
    modl->actionOffsetNames = Array<uint64_t>(b, &modl->actionOffsetNamesCount, 1);
    modl->actionOffsetNames[0] = Tok("hand");
    modl->actionOffsets = Array<ModelFloat3>(b, &modl->actionOffsetsCount, 1);
    modl->soundScript = b->Wide(u"Sounds/box.asnd");
    modl->lodOverride[1] = 100.0f;
}

ModelFileDataV65* BuildModelData(CModelFileBuilder* b) {
    auto* modl = b->New<ModelFileDataV65>();
    modl->permutations = Array<ModelPermutationDataV65>(b, &modl->permutationsCount, 2);
    // Read by the same p as names, so "red" gets the red texture and "blue" the blue one.
    const char16_t* textures[] = {u"Textures/box_red.ttex", u"Textures/box_blue.ttex"};
    const char* names[] = {"red", "blue"};
    for (uint32_t p = 0; p < 2; ++p) {
        ModelPermutationDataV65& permutation = modl->permutations[p];
        permutation.token = Tok(names[p]);
        permutation.materials = Array<ModelMaterialDataV65*>(b, &permutation.materialsCount, 2);
        // The first permutation's material has token 0 and the second's has "paint", so both a
        // zero and a nonzero token occur.
        permutation.materials[0] = BuildMaterial(b, textures[p], p ? Tok("paint") : 0);
        // The second slot stays empty: readers skip null materials.
    }
    modl->boundingSphere = b->New<ModelBoundingSphereV65>();
    // The box's half diagonal is the square root of 3 * 15 * 15, about 25.98, so 26 just encloses
    // every corner.
    modl->boundingSphere->radius = 26.0f;
    BuildEffects(b, modl);
    return modl;
}

// Makes a constant curve for 0 knots and a keyed one otherwise. The knots are spread evenly with
// both ends included, so a keyed curve needs at least 2: the spacing divides by knots - 1. Three
// knots over 2 seconds fall at 0, 1 and 2; four over 1.5 seconds fall at 0, 0.5, 1 and 1.5.
KitCurve* Curve(CModelFileBuilder* b, uint32_t dimension, uint32_t knots, float duration) {
    auto* curve = b->New<KitCurve>();
    curve->kind = knots ? KIT_CURVE_KEYED : KIT_CURVE_CONSTANT;
    curve->dimension = dimension;
    curve->knots = Array<float>(b, &curve->knotCount, knots);
    for (uint32_t k = 0; k < knots; ++k)
        curve->knots[k] = duration * static_cast<float>(k) / static_cast<float>(knots - 1);
    // A constant curve has no knots but still needs one set of values. Three knots of dimension 4
    // take 12 values, and a constant of dimension 3 takes 3.
    const uint32_t values = (knots ? knots : 1) * dimension;
    curve->values = Array<float>(b, &curve->valueCount, values);
    // The last component of each key is 1 and the others rise with v: dimension 4 gives 0, 0.1,
    // 0.2, 1 and then 0.4, 0.5, 0.6, 1. With dimension 1 every component is the last, so all
    // values are 1.
    for (uint32_t v = 0; v < values; ++v)
        curve->values[v] = (v % dimension == dimension - 1) ? 1.0f : 0.1f * static_cast<float>(v);
    return curve;
}

ModelAnimationDataV33* BuildAnimation(CModelFileBuilder* b, uint32_t index) {
    // The animation, group and track records are locals, put together just for the Blob call
    // below, and they are gone when this returns. The curves come from the builder.
    KitAnimation animation = {};
    animation.name = SAMPLE_ANIMATIONS[index];
    animation.duration = SAMPLE_DURATIONS[index];
    animation.timeStep = 1.0f / 30.0f;
    KitTrackGroup group = {};
    group.name = "Box";
    KitTransformTrack tracks[3] = {};
    for (uint32_t i = 0; i < 3; ++i) {
        tracks[i].boneName = SAMPLE_BONES[i];
        // The knot count depends on the index, so "idle" has 3 rotation keys per bone and "spin"
        // has 4.
        tracks[i].orientation = Curve(b, 4, 3 + index, animation.duration);
        // Only the root has a position curve, a constant one; the other bones have null, which a
        // reader of the tracks must expect.
        tracks[i].position = i ? nullptr : Curve(b, 3, 0, 0.0f);
    }
    group.transformTrackCount = 3;
    group.transformTracks = tracks;
    KitVectorTrack glow = {"glow", Curve(b, 1, 2, animation.duration)};
    group.vectorTrackCount = 1;
    group.vectorTracks = &glow;
    KitTrackGroup* groups[] = {&group};
    animation.trackGroupCount = 1;
    animation.trackGroups = groups;

    auto* data = b->New<ModelAnimationDataV33>();
    data->token = Tok(SAMPLE_ANIMATIONS[index]);
    // Has to come after the tracks and groups are linked, since the whole tree is reached from
    // animation.
    b->Blob(animation, &data->data);
    data->moveSpeed = index ? 0.0f : 1.0f;
    data->radius = 30.0f;
    // Triggers and material constants go to "spin" alone, which leaves "idle" with these arrays
    // empty. The trigger time of 0.5 lies within the 1.5 second duration, and its token sits at
    // the same index in the second array.
    if (index == 1) {
        data->triggerTimes = Array<float>(b, &data->triggerTimesCount, 1);
        data->triggerTimes[0] = 0.5f;
        data->triggerTokens = Array<uint64_t>(b, &data->triggerTokensCount, 1);
        data->triggerTokens[0] = Tok("step");
        data->matConstAnim = Array<ModelMatConstAnimV25>(b, &data->matConstAnimCount, 1);
        data->matConstAnim[0].materialId = 1;
    }
    data->visTrackData = Array<ModelVisTrackDataV33>(b, &data->visTrackDataCount, 1);
    data->visTrackData[0].boneToken = Tok("head");
    data->visTrackData[0].keys = Array<float>(b, &data->visTrackData[0].keysCount, 2);
    data->visTrackData[0].keys[1] = 1.0f;
    return data;
}

// "walk": one second in which the root moves 12 units along x.
ModelAnimationDataV33* BuildWalk(CModelFileBuilder* b) {
    KitAnimation animation = {};
    animation.name = "walk";
    animation.duration = 1.0f;
    animation.timeStep = 1.0f / 30.0f;
    KitTrackGroup group = {};
    group.name = "Box";
    KitTransformTrack root = {};
    root.boneName = SAMPLE_BONES[0];
    // Built by hand because Curve fills in its own value pattern, while here the path has to be
    // exact.
    auto* curve = b->New<KitCurve>();
    curve->kind = KIT_CURVE_KEYED;
    curve->dimension = 3;
    curve->knots = Array<float>(b, &curve->knotCount, 2);
    curve->knots[1] = 1.0f;
    curve->values = Array<float>(b, &curve->valueCount, 6);
    // Values are stored key by key, three to a key, so entry 3 is the x of the second key. The
    // first key stays at the origin.
    curve->values[3] = 12.0f;
    root.position = curve;
    group.transformTrackCount = 1;
    group.transformTracks = &root;
    KitTrackGroup* groups[] = {&group};
    animation.trackGroupCount = 1;
    animation.trackGroups = groups;
    auto* data = b->New<ModelAnimationDataV33>();
    data->token = Tok("walk");
    b->Blob(animation, &data->data);
    // Agrees with the curve: 12 units in 1 second. A change to the distance or the duration has to
    // be carried over here.
    data->moveSpeed = 12.0f;
    data->radius = 30.0f;
    return data;
}

ModelFileAnimationV25* BuildAnimations(CModelFileBuilder* b, bool walk = false) {
    auto* bank = b->New<ModelFileAnimationBankV25>();
    // The slot count must match the number filled below, or a slot would stay without an
    // animation.
    bank->animations = Array<ModelAnimationDataV33*>(b, &bank->animationsCount, walk ? 3 : 2);
    for (uint32_t i = 0; i < 2; ++i)
        bank->animations[i] = BuildAnimation(b, i);
    if (walk)
        bank->animations[2] = BuildWalk(b);
    bank->compoundAnimations = Array<ModelCompoundAnimationDataV25>(b, &bank->compoundAnimationsCount, 1);
    // The compound entry and the fallback name animations by token, so the strings must match
    // SAMPLE_ANIMATIONS. Both "idle" and "spin" are present with or without the walk.
    bank->compoundAnimations[0] = {Tok("idlespin"), Tok("idle"), Tok("spin"), 0};
    bank->fallbacks = Array<uint64_t>(b, &bank->fallbacksCount, 1);
    bank->fallbacks[0] = Tok("idle");
    auto* chunk = b->New<ModelFileAnimationV25>();
    chunk->bank = bank;
    return chunk;
}

ModelFileCollisionV10* BuildCollision(CModelFileBuilder* b) {
    auto* coll = b->New<ModelFileCollisionV10>();
    coll->boxes = Array<ModelCollisionBoxV10>(b, &coll->boxesCount, 1);
    // Dimensions are full lengths: 30 spans the mesh from -15 to 15.
    for (int i = 0; i < 3; ++i)
        coll->boxes[0].dimensions[i] = 30.0f;
    // With x, y and z at 0, a w of 1 makes the quaternion the identity; all zeros would not be a
    // rotation.
    coll->boxes[0].rotation[3] = 1.0f;
    coll->surfaces = Array<ModelCollisionSurfaceV10>(b, &coll->surfacesCount, 1);
    coll->surfaces[0].tokens = Array<uint64_t>(b, &coll->surfaces[0].tokensCount, 1);
    coll->surfaces[0].tokens[0] = Tok("wood");
    coll->meshes = Array<ModelCollisionMeshV10>(b, &coll->meshesCount, 1);
    coll->meshes[0].vertices = Array<ModelFloat3>(b, &coll->meshes[0].verticesCount, 3);
    coll->meshes[0].indices = Array<uint16_t>(b, &coll->meshes[0].indicesCount, 3);
    coll->meshes[0].indices[1] = 1;
    coll->meshes[0].indices[2] = 2;
    // One byte for the mesh's one triangle, left at 0, the index of the single surface made above.
    coll->meshes[0].surfaces = Array<uint8_t>(b, &coll->meshes[0].surfacesCount, 1);
    return coll;
}

ModelFileToolV16* BuildTool(CModelFileBuilder* b) {
    auto* tool = b->New<ModelFileToolV16>();
    tool->modelType = Tok("prop");
    tool->materialNames = Array<const char*>(b, &tool->materialNamesCount, 1);
    // The same string as the mesh's materialName in BuildGeometry, and the tokens below are those
    // of the permutations in BuildModelData. These copies are not linked in code and have to be
    // kept equal by hand.
    tool->materialNames[0] = b->Text("box");
    tool->permutationTokens = Array<uint64_t>(b, &tool->permutationTokensCount, 2);
    tool->permutationTokens[0] = Tok("red");
    tool->permutationTokens[1] = Tok("blue");
    tool->blitTextures = Array<ModelToolBlitTextureV16>(b, &tool->blitTexturesCount, 1);
    tool->blitTextures[0].filename = b->Wide(u"Textures/blit.ttex");
    tool->region = b->Text("test");
    return tool;
}

}  // namespace

// Builds the whole sample first and then sets the animation chunk a second time, with "walk"
// included. The order matters, as the later Set is the one meant to stand.
void ModelSampleBuildWalker(CModelFileBuilder* b, ModelFileContent* content) {
    ModelSampleBuild(b, content);
    content->Set(MODEL_CHUNK_ANIM, BuildAnimations(b, true));
}

// Each chunk is built on its own, and they refer to one another by token, name and index instead
// of by pointer. Changing a bone, material id, permutation or animation name in one builder
// therefore means checking the others.
void ModelSampleBuild(CModelFileBuilder* b, ModelFileContent* content) {
    content->Set(MODEL_CHUNK_MODL, BuildModelData(b));
    content->Set(MODEL_CHUNK_SKEL, BuildSkeleton(b));
    content->Set(MODEL_CHUNK_GEOM, BuildGeometry(b));
    content->Set(MODEL_CHUNK_ANIM, BuildAnimations(b));
    content->Set(MODEL_CHUNK_COLL, BuildCollision(b));
    content->Set(MODEL_CHUNK_TOOL, BuildTool(b));
    auto* prps = b->New<ModelFileProperties>();
    // From here the arrays are made without the Array helper, so each count is set by hand and
    // must equal the number passed to New.
    prps->properties = b->New<ModelPropertyData>(1);
    prps->propertiesCount = 1;
    prps->properties[0].id = Tok("mass");
    prps->properties[0].strVal = b->Wide(u"Data/mass.txt");
    content->Set(MODEL_CHUNK_PRPS, prps);
    auto* expa = b->New<ModelFileExpansionV3>();
    expa->emitters = b->New<ModelExpansionEmitterV3>(1);
    expa->emittersCount = 1;
    expa->emitters[0].curlQuality = 2;
    content->Set(MODEL_CHUNK_EXPA, expa);
    auto* root = b->New<ModelFileRootMotionV1>();
    root->rootMotions = b->New<ModelRootMotionV1>(1);
    root->rootMotionsCount = 1;
    // Names the second entry of SAMPLE_ANIMATIONS, so the root motion belongs to an animation the
    // bank really has.
    root->rootMotions[0].sequence = Tok("spin");
    content->Set(MODEL_CHUNK_ROOT, root);
    auto* vara = b->New<ModelFileVara>();
    vara->varaData = b->New<uint8_t>(4);
    vara->varaDataCount = 4;
    content->Set(MODEL_CHUNK_VARA, vara);
}
