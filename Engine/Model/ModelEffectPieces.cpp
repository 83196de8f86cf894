// The effect pieces of a model file (cloth, particle clouds, lightning
// systems, soft bodies and streaks) and the shapes attached to its bones.
// Each used piece is made through the effect port while the submodels are
// built, and its object is that submodel's geometry; bones are resolved on
// the model's skeleton. A rebuild drops every piece first, so each piece of
// the file exists once.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Services/Token/Token.h"

namespace {

// Turns the effect records of a model file into live port objects and takes them down again.
// ModelEffectCreatePiece picks a builder by kind; the builder resolves bone tokens to skeleton
// indices, makes the object through the port, stores an entry with its submodel index in the
// model's effect component and returns the geometry to draw. ModelEffectBeginBuild has to run
// before the submodels are built again, and ModelEffectAttachObjects handles obstacles that follow
// bones on their own. ReleasePieces walks the same component lists to give the objects back.
const ModelFileDataV65* PieceFileData(const CModel* model) {
    CModelFilePackData* pack = model->m_geomFile ? model->m_geomFile->GetPackData() : nullptr;
    return pack ? pack->m_chunkModl : nullptr;
}

// A bone named by a piece; a missing one is logged with the model's file
// name and gives -1.
int32_t PieceBone(CModel* model, uint64_t token, const char* what) {
    const int32_t bone = model->GetBoneIndexByToken(token);
    if (bone < 0)
        model->Log(LOG_ERROR, "%s using invalid bone in file \"%S\"", what, model->GetFileName());
    return bone;
}

// Cloth: the bones of its weights, each once in first-seen order, and the
// weights as fractions. False (logged) when a weight names a bone the
// skeleton lacks: the cloth would hang from nothing.
bool PieceClothBinding(CModel* model, const ModelClothDataV65& record, TArray<uint32_t>* slots, TArray<uint32_t>* first,
                       TArray<ModelClothWeight>* weights, TArray<ModelClothSoftLock>* locks) {
    // Weights refer to bones by their position in this list, not by skeleton index; slots
    // translates the position to the skeleton. Both lists grow together, so a token's position is
    // also its slot.
    TArray<uint64_t> tokens;  // parallel to slots
    // One entry more than there are groups, so group g owns the weights from first[g] up to but
    // not including first[g + 1]. Two groups with bones A, B and B, C give first = 0, 2, 4,
    // weights on local bones 0, 1, 1, 2, and three slots. An empty group simply repeats the
    // offset.
    first->SetCount(record.groupsCount + 1);
    for (uint32_t g = 0; g < record.groupsCount; ++g) {
        (*first)[g] = weights->Count();
        const ModelClothMeshGroupV65& group = record.groups[g];
        for (uint32_t w = 0; w < group.weightsCount; ++w) {
            const uint64_t token = group.weights[w].token;
            uint32_t local = 0;
            while (local < tokens.Count() && tokens[local] != token)
                ++local;
            if (local == tokens.Count()) {
                const int32_t bone = model->GetBoneIndexByToken(token);
                if (bone < 0) {
                    char name[16];
                    Token64::ToString(name, 16, Token64(token));
                    model->Log(LOG_ERROR, "Cloth uses bone '%s' but it's not present in skeleton; cloth skipped", name);
                    // The output lists are half filled at this point. The caller must drop them,
                    // as PieceCloth does by returning before it makes anything.
                    return false;
                }
                tokens.Add(token);
                slots->Add(static_cast<uint32_t>(bone));
            }
            // Weights are stored as bytes: 255 becomes 1.0 and 51 becomes 0.2. The soft locks
            // below are scaled in the same way.
            weights->Add({local, group.weights[w].weight / 255.0f});
        }
    }
    (*first)[record.groupsCount] = weights->Count();
    for (uint32_t i = 0; i < record.softLocksCount; ++i)
        locks->Add({record.softLocks[i].vertIndex, record.softLocks[i].weight / 255.0f});
    return true;
}

void PieceAddShape(CModel* model, IModelEffectPort* port, const ModelFileDataV65& data, uint32_t obstacle,
                   const char* what, TArray<ModelEffectShape>* out) {
    ASSERTMSG(obstacle < data.obstaclesCount, "obstacleIndex < fileData.obstacleCount");
    const ModelObstacleDataV65& record = data.obstacles[obstacle];
    const int32_t bone = PieceBone(model, record.bone, what);
    // A missing bone or a shape the port does not make adds nothing to the list, so out grows by
    // one shape at most and its entries have both a valid bone and a shape.
    if (bone < 0)
        return;
    // The entry keeps the file's transform pointer, not a copy of the matrix, so the file data has
    // to outlive the entry.
    if (ModelFxShape* shape = port->ShapeCreate(record))
        out->Add({record.bone, bone, shape, record.transform});
}

ModelGeoset* PieceCloth(CModel* model, IModelEffectPort* port, const ModelFileDataV65& data, uint32_t index,
                        uint32_t submodel) {
    const ModelClothDataV65& record = data.clothData[index];
    TArray<uint32_t> slots, first;
    TArray<ModelClothWeight> weights;
    TArray<ModelClothSoftLock> locks;
    if (!PieceClothBinding(model, record, &slots, &first, &weights, &locks))
        return nullptr;
    const ModelClothBinding binding{slots.Count(),  slots.Data(),  record.groupsCount, first.Data(),
                                    weights.Data(), locks.Count(), locks.Data()};
    ModelFxCloth* object = port->ClothCreate(record, binding);
    // The entry is made only after the object exists. ReleasePieces counts on this, as it releases
    // a cloth's object without testing it for null.
    if (!object)
        return nullptr;
    CModelEffectComponent* effects = ModelEffectGet(model);
    ModelClothEntry& entry = effects->m_cloths.New();
    // The weight holds a local bone, so it goes through slots to reach the skeleton index. A cloth
    // without weights gets -1.
    entry.bone = weights.Count() && slots.Count() ? static_cast<int32_t>(slots[weights[0].bone]) : -1;
    entry.object = object;
    entry.submodel = submodel;
    for (uint32_t o = 0; o < record.obstacleIndicesCount; ++o) {
        PieceAddShape(model, port, data, record.obstacleIndices[o], "Obstacle", &entry.obstacles);
        if (entry.obstacles.Count() && entry.obstacles.Top().shape)
            port->ClothAddObstacle(object, entry.obstacles.Top().shape);
    }
    return port->ClothGeometry(object);
}

// The level of detail the emitters' detail flags give a cloud's submodel.
void PieceCloudLod(uint32_t low, uint32_t medium, uint32_t high, ModelSubmodel* entry) {
    // A cloud is tied to a detail level only when its emitters agree on one: high alone gives lod
    // 2, medium alone gives lod 1. Any other mix, low alone included, leaves the submodel as it
    // was. One emitter with 0x40 and another with 0x80 set both medium and high, so nothing
    // changes.
    if (high && !low && !medium) {
        entry->lod = 2;
        entry->flags |= MODEL_SUBMODEL_LOD_MESH;
    } else if (!high && medium && !low) {
        entry->lod = 1;
        entry->flags |= MODEL_SUBMODEL_LOD_MESH;
    }
}

ModelGeoset* PieceCloud(CModel* model, IModelEffectPort* port, const ModelFileDataV65& data, uint32_t index,
                        uint32_t submodel, ModelSubmodel* entry) {
    const ModelCloudDataV65& clouds = *data.cloudData;
    const ModelParticleCloudV65& record = clouds.clouds[index];
    CModelEffectComponent* effects = ModelEffectGet(model);
    // Unlike a cloth, a cloud gets its entry even when the port returns no object. Code that walks
    // m_clouds therefore has to test object for null, as the release and the remaining time below
    // do.
    ModelCloud& cloud = effects->m_clouds.New();
    cloud.token = record.bone;
    cloud.object = port->CloudCreate(record);
    cloud.submodel = submodel;
    CModelFilePackData* pack = model->m_geomFile->GetPackData();
    const ModelFileExpansionV3* expansion = pack ? pack->m_chunkExpa : nullptr;
    uint32_t low = 0, medium = 0, high = 0;
    for (uint32_t e = 0; e < record.emitterIndicesCount; ++e) {
        const uint32_t at = record.emitterIndices[e];
        const ModelParticleEmitterV65& emitter = clouds.emitters[at];
        const int32_t bone = PieceBone(model, emitter.bone, "Emitter");
        if (bone < 0)
            continue;
        const uint32_t flags = ModelEmitterFlagsConvert(emitter.emitterFlags);
        // Bit 0x20 counts as both low and medium, so an emitter carrying it keeps the cloud from
        // being tied to one level. Emitters on missing bones were skipped above and have no say,
        // while one that the port refuses further down still counts.
        low |= flags & (0x10 | 0x20);
        medium |= flags & (0x40 | 0x20);
        high |= flags & 0x80;
        // An emitter needs a spawn period or a group size above zero, and a lifetime above zero as
        // well. A period of 0 with a group size of 5 and a lifetime of 2 passes; a lifetime of 0
        // is reported whatever the spawn values. This only logs: the emitter is still built.
        if (!((emitter.spawnPeriod > 0.0f || emitter.spawnGroupSize[1] > 0.0f) && emitter.lifetime[1] > 0.0f)) {
            char name[16];
            Token64::ToString(name, 16, Token64(emitter.bone));
            model->Log(LOG_PERF, "Emitter \"%s\" from file \"%S\" has zero particle emission", name,
                       model->GetFileName());
        }
        // The entry is added first because the port is handed its defaults array, zeroed here. If
        // the port then refuses the emitter, the entry is popped again, so the emitters left on a
        // live cloud have a valid id.
        ModelCloudEmitter& made = cloud.emitters.New();
        made = {emitter.bone, bone, 0, {}};
        // Expansion records are matched to emitters by the emitter's index in the file, not by its
        // place in this cloud. The expansion may be absent or list fewer emitters, and the port
        // then gets null.
        const ModelExpansionEmitterV3* extra =
            expansion && at < expansion->emittersCount ? &expansion->emitters[at] : nullptr;
        const int32_t id = cloud.object ? port->CloudAddEmitter(cloud.object, emitter, extra, made.defaults) : -1;
        if (cloud.object && id < 0)
            cloud.emitters.Pop();
        else
            made.id = static_cast<uint32_t>(id);
    }
    PieceCloudLod(low, medium, high, entry);
    for (uint32_t o = 0; o < record.obstacleIndicesCount; ++o) {
        const uint32_t obstacle = record.obstacleIndices[o];
        ASSERTMSG(obstacle < data.obstaclesCount, "obstacleIndex < fileData.obstacleCount");
        // The flag is tested on the converted value, since the MODEL_OBSTACLE constants describe
        // flags after the file's conversion. Obstacles without it are passed over before any shape
        // is made.
        if (!(ModelObstacleFlagsConvert(data.obstacles[obstacle].flags) & MODEL_OBSTACLE_FOR_CLOUDS))
            continue;
        PieceAddShape(model, port, data, obstacle, "Obstacle", &cloud.obstacles);
        if (cloud.object && cloud.obstacles.Count() && cloud.obstacles.Top().shape)
            port->CloudAddObstacle(cloud.object, cloud.obstacles.Top().shape);
    }
    return cloud.object ? port->CloudGeometry(cloud.object) : nullptr;
}

ModelGeoset* PieceLightning(CModel* model, IModelEffectPort* port, const ModelFileDataV65& data, uint32_t index,
                            uint32_t submodel) {
    const ModelLightningDataV65& lightning = *data.lightningData;
    const ModelLightningSystemV65& record = lightning.systems[index];
    CModelEffectComponent* effects = ModelEffectGet(model);
    ModelLightningSystem& system = effects->m_lightning.New();
    system.name = record.bone;
    // A null object does not stop the loop: bolts and action points are still recorded, with null
    // objects, so their names and bones stay in the component.
    system.object = port->LightningCreate(model->m_debugToken, record);
    system.submodel = submodel;
    TArray<ModelFxNode*> made;  // this bolt's nodes by node record
    for (uint32_t b = 0; b < record.boltIndicesCount; ++b) {
        const uint32_t boltIndex = record.boltIndices[b];
        ASSERTMSG(boltIndex < lightning.boltsCount, "boltIndex < lightningData.boltCount");
        const ModelLightningBoltV65& boltRecord = lightning.bolts[boltIndex];
        ModelFxBolt* bolt = system.object ? port->LightningAddBolt(system.object, boltRecord) : nullptr;
        // The bolt keeps a pointer to its file record, so it depends on the file data staying
        // loaded. Its bone may be -1, as a missing one is neither logged nor skipped here.
        system.bolts.Add({boltRecord.bone, model->GetBoneIndexByToken(boltRecord.bone), bolt, &boltRecord});
        made.SetCount(lightning.nodesCount);
        // The table is reused from bolt to bolt and must be emptied each time; otherwise a link
        // could reach a node object that belongs to the previous bolt.
        std::fill(made.begin(), made.end(), nullptr);
        for (uint32_t n = 0; n < boltRecord.nodeIndicesCount; ++n) {
            const uint32_t nodeIndex = boltRecord.nodeIndices[n];
            ASSERTMSG(nodeIndex < lightning.nodesCount, "nodeIndex < lightningData.nodeCount");
            const ModelLightningNodeV65& node = lightning.nodes[nodeIndex];
            const int32_t bone = model->GetBoneIndexByToken(node.bone);
            ModelActionPoint& point = system.actionPoints.New();
            // The bone is stored twice, as the current one and as the default, so the default
            // survives when the point is aimed elsewhere. A null target stands for the owning
            // model.
            point = {node.bone, nullptr, bone, bone, bolt ? port->BoltAddNode(bolt, node) : nullptr};
            made[nodeIndex] = point.node;
        }
        // Links stay inside the bolt kind: a node of another kind is not
        // its child. Nodes no other leads to are the roots.
        TArray<uint8_t> isChild;
        isChild.SetCount(lightning.nodesCount);
        std::fill(isChild.begin(), isChild.end(), uint8_t{0});
        // Linking needs a second loop because a node may name a child that comes later in the
        // bolt's list. If the bolt lists nodes 0 and 1, with 0 leading to 1 and 1 leading to 2,
        // only 0 to 1 is linked: made[2] is null. Node 0 is then the one root.
        for (uint32_t n = 0; n < boltRecord.nodeIndicesCount; ++n) {
            const ModelLightningNodeV65& node = lightning.nodes[boltRecord.nodeIndices[n]];
            ModelFxNode* parent = made[boltRecord.nodeIndices[n]];
            for (uint32_t c = 0; parent && c < node.childrenIndicesCount; ++c)
                if (ModelFxNode* child = made[node.childrenIndices[c]]) {
                    port->NodeAddChild(parent, child);
                    isChild[node.childrenIndices[c]] = 1;
                }
        }
        for (uint32_t n = 0; n < boltRecord.nodeIndicesCount; ++n)
            if (ModelFxNode* node = made[boltRecord.nodeIndices[n]]; node && !isChild[boltRecord.nodeIndices[n]])
                port->NodeSetRoot(node, true);
    }
    // Finishing comes after the last bolt, node, link and root mark, and before the geometry is
    // asked for.
    if (system.object)
        port->LightningFinish(system.object);
    return system.object ? port->LightningGeometry(system.object) : nullptr;
}

ModelGeoset* PieceSoftBody(CModel* model, IModelEffectPort* port, const ModelFileDataV65& data, uint32_t index,
                           uint32_t submodel) {
    const ModelSoftBodyDataV65& record = data.softBodyData[index];
    TArray<uint32_t> bones;
    bones.SetCount(record.bonesCount);
    for (uint32_t b = 0; b < record.bonesCount; ++b) {
        const int32_t bone = model->GetBoneIndexByToken(record.bones[b]);
        if (bone < 0) {
            char name[16];
            Token64::ToString(name, 16, Token64(record.bones[b]));
            model->Log(LOG_ERROR, "Soft body uses bone '%s' but it's not present in skeleton!", name);
        }
        // A missing bone falls back to bone 0 after the log, whereas a cloth is dropped. The list
        // keeps the length and order of the file's bone list, so positions in it still match.
        bones[b] = bone < 0 ? 0 : static_cast<uint32_t>(bone);
    }
    const uint32_t stride = GrFvfCalcStride(record.vertexFvf);
    // The file gives bytes, not a count: 3200 bytes at a stride of 32 make 100 vertices, and a
    // partial vertex at the end is not counted. A stride of 0 gives no vertices instead of a
    // division by zero.
    const uint32_t vertexCount = stride ? record.vertBytesCount / stride : 0;
    ModelSoftBody* object = port->SoftBodyCreate(vertexCount, record.vertexFvf, record.vertBytes, record.indicesCount,
                                                 record.indices, bones.Count(), bones.Data(), record.flags);
    if (!object)
        return nullptr;
    ModelEffectGet(model)->m_softBodies.Add({object, submodel});
    return port->SoftBodyGeometry(object);
}

ModelGeoset* PieceStreak(CModel* model, IModelEffectPort* port, const ModelFileDataV65& data, uint32_t index,
                         uint32_t submodel) {
    const ModelStreakDataV65& streaks = *data.streakData;
    const ModelStreakV65& record = streaks.streaks[index];
    CModelEffectComponent* effects = ModelEffectGet(model);
    ModelStreak& streak = effects->m_streaks.New();
    streak.name = record.bone;
    streak.bone = model->GetBoneIndexByToken(record.bone);
    streak.target = nullptr;
    streak.submodel = submodel;
    streak.flags = record.flags;
    // Anchors on missing bones stay in the entry but not on the object.
    int32_t placed = 0;
    // Anchors are resolved before the object is made because StreakCreate needs to know how many
    // will be placed. With three anchors and the middle bone missing, the slots become 0, -1, 1
    // and placed ends at 2.
    for (uint32_t a = 0; a < record.anchorIndicesCount; ++a) {
        const ModelStreakAnchorV65& anchor = streaks.anchors[record.anchorIndices[a]];
        const int32_t bone = PieceBone(model, anchor.bone, "Anchor");
        streak.anchors.Add({anchor.bone, bone, anchor.bone, bone, &anchor});
        if (bone >= 0)
            streak.anchors.Top().slot = placed++;
    }
    streak.object = port->StreakCreate(record, static_cast<uint32_t>(placed));
    // Anchors are added in slot order, so each slot matches the order of the calls. The last
    // argument marks the final one: with placed at 2, that is slot 1.
    for (const ModelStreakAnchor& anchor : streak.anchors)
        if (streak.object && anchor.slot >= 0)
            port->StreakAddAnchor(streak.object, *anchor.record, anchor.slot + 1 == placed);
    // Slots were given out before it was known whether the object exists. Without one they go back
    // to -1, so that no anchor points into a streak that is not there.
    if (!streak.object)
        for (ModelStreakAnchor& anchor : streak.anchors)
            anchor.slot = -1;
    return streak.object ? port->StreakGeometry(streak.object) : nullptr;
}

}  // namespace

ModelGeoset* ModelEffectCreatePiece(CModel* model, uint32_t kind, uint32_t index, uint32_t submodel,
                                    ModelSubmodel* entry) {
    IModelEffectPort* port = ModelEffectPort();
    const ModelFileDataV65* data = PieceFileData(model);
    ASSERTMSG(data, "file");
    // The submodel must already have been appended and be the newest, since the builders store its
    // index in their entries.
    ASSERTMSG(model->m_submodelData.Count() == submodel + 1, "m_submodelData.Count() == *submodelIndex");
    if (!port)
        return nullptr;
    switch (kind) {
        case 0:
            return PieceCloth(model, port, *data, index, submodel);
        case 1:
            return PieceCloud(model, port, *data, index, submodel, entry);
        case 2:
            // Set before the build and kept even if the piece comes to nothing. Lightning and
            // streaks follow their bones in the second pass; ModelEffectBeginBuild clears the flag
            // for the next build.
            model->m_hasSecondPassEffects = true;
            return PieceLightning(model, port, *data, index, submodel);
        case 3:
            return PieceSoftBody(model, port, *data, index, submodel);
        default:
            model->m_hasSecondPassEffects = true;
            return PieceStreak(model, port, *data, index, submodel);
    }
}

void ModelEffectBeginBuild(CModel* model) {
    model->m_hasSecondPassEffects = false;
    // A model without a component is left without one. Otherwise TargetsChanged comes last, so
    // that animation controls look their effects up again once the old entries are gone.
    if (CModelEffectComponent* effects = model->m_effectc) {
        effects->TearDown();
        effects->m_morphs.Clear();
        effects->TargetsChanged();
    }
}

void ModelEffectAttachObjects(CModel* model) {
    ASSERTMSG(model->m_geomFile, "m_geomFile");
    IModelEffectPort* port = ModelEffectPort();
    const ModelFileDataV65* data = PieceFileData(model);
    if (!port || !data)
        return;
    for (uint32_t i = 0; i < data->obstaclesCount; ++i) {
        const uint32_t flags = ModelObstacleFlagsConvert(data->obstacles[i].flags);
        // The scene flag wins over the attached flag: 0x6 gives kind 0, 0x2 gives kind 1, and 0x1
        // alone gives 2, which is skipped. An obstacle that also serves a cloth or a cloud gets a
        // separate shape here.
        const uint32_t kind = (flags & MODEL_OBSTACLE_SCENE) ? 0 : (flags & MODEL_OBSTACLE_ATTACHED) ? 1 : 2;
        if (kind == 2)
            continue;
        TArray<ModelEffectShape>& list = ModelEffectGet(model)->m_attached[kind];
        // The count tells whether PieceAddShape really added a shape. Without the comparison, a
        // failed add would send the previous shape, or the top of an empty list, to the scene. If
        // the model has no scene yet, ModelEffectSetScene passes it on later.
        const uint32_t before = list.Count();
        PieceAddShape(model, port, *data, i, "Obstacle", &list);
        if (kind == 0 && list.Count() > before && model->m_scene)
            port->ShapeSetScene(list.Top().shape, model->m_scene);
    }
}

void ModelEffectSetScene(CModel* model) {
    IModelEffectPort* port = ModelEffectPort();
    if (!port || !model->m_effectc)
        return;
    // Only list 0 belongs to the scene; shapes of kind 1 are left alone. The model's scene is
    // passed on as it is, null included.
    for (const ModelEffectShape& shape : model->m_effectc->m_attached[0])
        port->ShapeSetScene(shape.shape, model->m_scene);
}

// Goes from the parts to the whole: obstacles before their cloth or cloud, and nodes, then bolts,
// before their lightning system. Keep this order when adding a kind. Each list is cleared after
// its objects are released, so a second call finds nothing to release twice. Soft bodies are not
// handled here.
void CModelEffectComponent::ReleasePieces() {
    IModelEffectPort* port = ModelEffectPort();
    auto releaseShapes = [&](TArray<ModelEffectShape>& shapes) {
        for (const ModelEffectShape& shape : shapes)
            if (port && shape.shape)
                port->ShapeRelease(shape.shape);
        shapes.Clear();
    };
    for (ModelClothEntry& cloth : m_cloths) {
        releaseShapes(cloth.obstacles);
        if (port)
            port->ClothRelease(cloth.object);
    }
    m_cloths.Clear();
    for (ModelCloud& cloud : m_clouds) {
        releaseShapes(cloud.obstacles);
        if (port && cloud.object)
            port->CloudRelease(cloud.object);
    }
    m_clouds.Clear();
    for (ModelStreak& streak : m_streaks)
        if (port && streak.object)
            port->StreakRelease(streak.object);
    m_streaks.Clear();
    for (ModelLightningSystem& system : m_lightning) {
        for (const ModelActionPoint& point : system.actionPoints)
            if (port && point.node)
                port->NodeRelease(point.node);
        for (const ModelLightningBolt& bolt : system.bolts)
            if (port && bolt.object)
                port->BoltRelease(bolt.object);
        if (port && system.object)
            port->LightningRelease(system.object);
    }
    m_lightning.Clear();
    for (TArray<ModelEffectShape>& list : m_attached)
        releaseShapes(list);
    // These are submodel indices, which mean nothing once the submodels are built again.
    m_positionSubmodels.Clear();
}

// Takes the longest time, not the sum: a cloud with 1.5 seconds left, a streak with 0.4 and a
// lightning system with 2 give 2. Cloths and soft bodies do not count, and a model without
// effects, or a missing port, gives 0.
float ModelEffectRemainingTime(const CModel* model) {
    const CModelEffectComponent* effects = model->m_effectc;
    IModelEffectPort* port = ModelEffectPort();
    float longest = 0.0f;
    if (!effects || !port)
        return longest;
    for (const ModelCloud& cloud : effects->m_clouds)
        if (cloud.object)
            longest = std::max(longest, port->CloudRemainingTime(cloud.object));
    for (const ModelStreak& streak : effects->m_streaks)
        if (streak.object)
            longest = std::max(longest, port->StreakRemainingTime(streak.object));
    for (const ModelLightningSystem& system : effects->m_lightning)
        if (system.object)
            longest = std::max(longest, port->LightningRemainingTime(system.object));
    return longest;
}
