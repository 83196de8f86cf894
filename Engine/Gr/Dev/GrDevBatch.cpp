// Draw batches from chains of render items, and the order of a frame's
// passes over the sort groups.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dev/GrDevUmbra.h"
#include "Engine/Gr/Dev/GrDevVisContext.h"
#include "Engine/Gr/GrOcclusion.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"

namespace {

// Stamp that an item's query must carry to count as current. IGrDeviceMeasureItems and
// CBatchWriter both test it through HasQuery, so it must not change between the two, or the
// measured size no longer fits what is written.
uint32_t s_cameraStamp = 0;
// Light mask for draws that do not bring their own lights (see LightsFor). It stays in force for
// later batches until IGrDeviceSetBatchLights is called again.
uint64_t s_batchLights = 0;
GrTexture* s_sceneTexture = nullptr;
// The items outside the opaque groups (decals, blended, distortions) drawn.
uint64_t s_nonOpaqueDrawn = 0;

// Sums the groups from GR_SORT_DECAL up to, but not including, end, so an end at or below
// GR_SORT_DECAL gives 0.
uint64_t NonOpaqueItems(const GrSortGroups& groups, uint32_t end) {
    uint64_t count = 0;
    for (uint32_t group = GR_SORT_DECAL; group < end; ++group)
        count += groups[group].Count();
    return count;
}
GrTexture* s_copySource = nullptr;
GrTexture* s_copyTarget = nullptr;

constexpr uint32_t BATCH_HEADER_BYTES = sizeof(DdiCmdBatch);
// One query costs three records: begin, end and result. This has to match what CBatchWriter::Query
// puts.
constexpr uint32_t QUERY_BYTES = 2 * sizeof(DdiCmdQuery) + sizeof(DdiCmdQueryResult);
constexpr uint32_t NO_ID = DDI_INVALID_ID;

// The passes that draw with a technique of their own, and the two that
// keep a replacement for submodels in the default state.
struct TechniqueOverride {
    // Compared for equality with the masked pass flags, not bit by bit: a masked value of 0x28
    // matches neither the 0x8 row nor the 0x20 row.
    uint32_t pass;
    uint64_t token;
    uint64_t defaultReplacement;  // 0: the override serves every draw
};
constexpr TechniqueOverride OVERRIDES[] = {
    {0x8, DX9_EFFECT_TOKEN_3, 0},
    {0x20, DX9_EFFECT_TOKEN_6, 0},
    {0x80, DX9_EFFECT_TOKEN_2, DX9_EFFECT_TOKEN_7},
    {0x1000, DX9_EFFECT_TOKEN_5, 0},
    {0x4000, DX9_EFFECT_TOKEN_4, DX9_EFFECT_TOKEN_1},
};

// A chain is a list of runs. Each run is item pointers, then a null, then one slot with the
// address of the next run, or null at the end of the chain. With A, B, null, &next and next
// holding C, null, null, the visits are A, B, C. The first run may be empty, but a linked run must
// start with an item. The visitor may change the item, as CBatchWriter does with passCounter.
template <class Visit>
void WalkChain(GrRenderItem** chain, Visit visit) {
    GrRenderItem** at = chain;
    for (;;) {
        GrRenderItem* item = *at;
        if (!item) {
            // The slot after the null is not an item but the link, so every run needs two slots
            // behind its last item.
            GrRenderItem** next = reinterpret_cast<GrRenderItem**>(at[1]);
            if (!next)
                return;
            ASSERTMSG(*next, "*curr");
            at = next;
            continue;
        }
        visit(item);
        ++at;
    }
}

bool HasQuery(const GrRenderItem* item) { return item->query && item->query->stamp == s_cameraStamp; }

// Size of a draw record with its tail. Draw fills the tail with 4 bytes of token and 16 bytes of
// value per extra, so the size grows by a fixed amount for each one.
uint32_t DrawBytes(const GrRenderItem* item) {
    return static_cast<uint32_t>(sizeof(DdiCmdDraw)) + DDI_DRAW_EXTRA_BYTES * item->submodel->extraCount;
}

// The effective group: a group-10 item draws as group 11 first, then as 12.
uint32_t EffectiveGroup(const GrRenderItem* item) {
    const uint32_t group = item->submodel->sortGroup;
    if (group != GR_SORT_TWICE)
        return group;
    // Read before Draw increments the counter: the first time an item is written it sees 0 and
    // gives 11, the second time it sees 1 and gives 12.
    return item->passCounter ? 12 : 11;
}

// Picks the lights in a fixed order: a submodel that takes none, or a pass that forbids them,
// gives 0. Then groups of sort type 3 and passes with GR_PASS_OWN_LIGHTS use the item's own mask,
// which is 0 when it has no lightWind. Everything else shares s_batchLights.
uint64_t LightsFor(const GrRenderItem* item, uint32_t group, uint32_t passFlags) {
    if (!(item->submodel->flags & GR_SUBMODEL_TAKES_LIGHTS) || (passFlags & GR_PASS_NO_LIGHTS_MASK))
        return 0;
    if (GR_SORT_TYPE[group] == 3 || (passFlags & GR_PASS_OWN_LIGHTS))
        return item->lightWind ? item->lightWind->lightMask : 0;
    return s_batchLights;
}

// Records name objects by id only, so the object behind the id is looked up here and handed to the
// device to hold a reference to it.
GrIdObject* Hold(uint32_t kind, uint32_t id) {
    GrIdObject* object = IGrIdDeref(kind, id);
    IGrDeviceHoldReference(object);
    return object;
}

// Appends one record: clears all of its bytes, stamps size and type, and moves the cursor past it.
// Fields the caller leaves alone therefore read as 0. A size above sizeof(T) adds a cleared tail.
// The space must already have been counted by IGrDeviceMeasureItems.
template <class T>
T* Put(uint8_t** at, uint32_t type, uint32_t size = sizeof(T)) {
    T* record = reinterpret_cast<T*>(*at);
    std::memset(static_cast<void*>(record), 0, size);
    record->header.size = size;
    record->header.type = type;
    *at += size;
    return record;
}

// Writes the records of a chain into reserved memory, one item at a time and in chain order. It
// remembers the last material and texture set to leave out repeated changes. Each condition that
// decides whether a record is written is repeated in IGrDeviceMeasureItems, so the two must be
// changed together.
class CBatchWriter {
public:
    CBatchWriter(uint32_t passFlags, uint8_t* at) : m_passFlags(passFlags), m_at(at) {}

    void Item(GrRenderItem* item) {
        const GrRenderSubmodel* submodel = item->submodel;
        // Only a change from the previous item is recorded: materials 5, 5, 7, 5 give three
        // records. The memory starts at NO_ID, so the first item with a real id gets its record.
        if (item->materialId != m_material) {
            m_material = item->materialId;
            Hold(DDI_ID_MATERIAL, item->materialId);
            DdiCmdSetMaterial* cmd = Put<DdiCmdSetMaterial>(&m_at, DDI_CMD_SET_MATERIAL);
            cmd->materialId = item->materialId;
            cmd->submodelFlags = submodel->flags;
        }
        if (item->textureSetId != m_textureSet) {
            m_textureSet = item->textureSetId;
            Hold(DDI_ID_TEXTURE_SET, item->textureSetId);
            Put<DdiCmdSetTextureSet>(&m_at, DDI_CMD_SET_TEXTURE_SET)->textureSetId = item->textureSetId;
        }
        const uint32_t group = EffectiveGroup(item);
        // The run number goes up when the effective group changes, and for every item of a group
        // of sort type 3, so such items never share a run. Groups 4, 4, 5 of another sort type get
        // runs 0, 0, 1. Until m_hasGroup is set there is no earlier group to compare with.
        if ((m_hasGroup && group != m_group) || GR_SORT_TYPE[group] == 3)
            ++m_run;
        m_hasGroup = true;
        m_group = group;
        if (HasQuery(item))
            Query(item->query);
        Draw(item, group);
        m_itemFlags |= item->itemFlags;
    }

    uint8_t* End() const { return m_at; }
    uint32_t ItemFlags() const { return m_itemFlags; }

private:
    void Query(GrRenderQuery* query) {
        Put<DdiCmdQuery>(&m_at, DDI_CMD_QUERY_BEGIN)->slot = query->slot;
        Put<DdiCmdQuery>(&m_at, DDI_CMD_QUERY_END)->slot = query->slot;
        DdiCmdQueryResult* status = Put<DdiCmdQueryResult>(&m_at, DDI_CMD_QUERY_RESULT);
        status->slot = query->slot;
        status->time = query->time;
        status->result = query->result;
    }

    void Draw(GrRenderItem* item, uint32_t group) {
        const GrRenderSubmodel* submodel = item->submodel;
        uint32_t type = DDI_CMD_DRAW_GEOSET;
        if (item->geometryKind == DDI_ID_DYNASET) {
            type = DDI_CMD_DRAW_DYNASET;
            Hold(DDI_ID_DYNASET, item->geometryId);
        } else if (item->geometryKind != DDI_ID_GEOSET) {
            ErrorAssertFailed("!\"Unhandled geometry type!\"", __FILE__, __LINE__);
        }
        // NO_ID means the item has no matrix or model. There is nothing to hold then, but the id
        // is still written to the record.
        if (item->matrixId != NO_ID)
            Hold(DDI_ID_MATRIX, item->matrixId);
        if (item->modelId != NO_ID)
            Hold(DDI_ID_MODEL, item->modelId);
        DdiCmdDraw* draw = Put<DdiCmdDraw>(&m_at, type, DrawBytes(item));
        draw->modelId = item->modelId;
        draw->submodel = item->submodelIndex;
        draw->geometryId = item->geometryId;
        // Dynaset draws carry no vertex buffer id of their own, whatever the item says.
        draw->vertexBufferId = type == DDI_CMD_DRAW_DYNASET ? NO_ID : item->vertexBufferId;
        draw->matrixId = item->matrixId;
        draw->renderFlags = submodel->renderFlags | ((m_passFlags & GR_PASS_RENDER_FLAG_2000) ? 0x2000 : 0);
        draw->passFlags = m_passFlags;
        draw->stateValue = submodel->stateValue;
        draw->run = m_run;
        draw->lightMask = LightsFor(item, group, m_passFlags);
        // Wind needs both the submodel's flag and a lightWind on the item. Unlike the light mask,
        // it does not depend on the pass flags.
        draw->windMask = (submodel->renderFlags & GR_RENDER_TAKES_WIND) && item->lightWind ? item->lightWind->windMask : 0;
        const uint64_t token = IGrDeviceTechniqueToken(m_passFlags, submodel->stateKey);
        // The 64-bit token is stored as two 32-bit halves, low half first: 0x0002CC22 becomes
        // 0x0002CC22 and 0.
        draw->technique[0] = static_cast<uint32_t>(token);
        draw->technique[1] = static_cast<uint32_t>(token >> 32);
        draw->extraValue = submodel->extraValue;
        draw->itemFlags = item->itemFlags;
        // An item of this group appears in the chain twice and is split over its two draws: the
        // first gets firstPass 0 and passEnd 1, the second gets firstPass 1 and an open end. The
        // counter advances as records are written, so writing an item again changes its output.
        // Its record size stays the same, which keeps the measured size valid.
        if (submodel->sortGroup == GR_SORT_TWICE) {
            draw->firstPass = item->passCounter;
            draw->passEnd = item->passCounter ? 0xFFFFFFFFu : 1;
            ++item->passCounter;
        } else {
            draw->firstPass = 0;
            draw->passEnd = 0xFFFFFFFFu;
        }
        const uint32_t n = submodel->extraCount;
        draw->extraCount = n;
        // The tail lies directly behind the record, tokens first and then values. With n = 2 the
        // tokens take bytes 0 to 7 and the values bytes 8 to 39. The two pointers lead into the
        // batch memory itself, not to the submodel's arrays, so the draw does not depend on the
        // submodel for them.
        if (n) {
            uint8_t* tail = reinterpret_cast<uint8_t*>(draw) + sizeof(DdiCmdDraw);
            std::memcpy(tail, submodel->extraTokens, 4 * n);
            std::memcpy(tail + 4 * n, submodel->extraValues, 16 * n);
            draw->extraTokens = reinterpret_cast<const uint32_t*>(tail);
            draw->extraValues = reinterpret_cast<const float(*)[4]>(tail + 4 * n);
        }
    }

    uint32_t m_passFlags;
    uint8_t* m_at;
    uint32_t m_material = NO_ID;
    uint32_t m_textureSet = NO_ID;
    uint32_t m_group = 0;
    bool m_hasGroup = false;
    uint32_t m_run = 0;
    uint32_t m_itemFlags = 0;
};

// The text is stored with its terminating null and padded to a multiple of 4: "GrOpaqueSubs" has
// 12 characters, 13 with the null, and takes 16 bytes. Submitting at once puts the marker ahead of
// the batch that follows.
void Marker(CGrDevice* device, const char* text) {
    const uint32_t length = static_cast<uint32_t>(StrLen(text)) + 1;
    const uint32_t size = static_cast<uint32_t>(sizeof(DdiCmdMarker)) + ((length + 3) & ~3u);
    DdiCmdMarker* cmd = static_cast<DdiCmdMarker*>(device->AllocCommand(size));
    cmd->header.type = DDI_CMD_MARKER;
    std::memcpy(reinterpret_cast<uint8_t*>(cmd) + sizeof(DdiCmdMarker), text, length);
    device->SubmitCommands();
}

// A named pass around a chain's batch.
void DrawPass(CGrDevice* device, uint32_t passFlags, GrRenderItem** chain, const char* name) {
    Marker(device, name);
    IGrDeviceRenderItems(passFlags, device, chain);
}

// The copy is only recorded here. The SubmitCommands call at the start of the next
// IGrDeviceRenderItems sends it ahead of that pass's batch.
void ScreenCopy(CGrDevice* device) {
    Marker(device, "GrScreenCopy");
    device->RecordCopySurface(s_copySource, s_copyTarget);
}

// True if at least one decal has extents with a positive sum: -2 and 3 count, -2 and 1 do not.
bool DecalReachesSurface(GrRenderItem** chain) {
    bool found = false;
    WalkChain(chain, [&](const GrRenderItem* item) {
        found = found || item->submodel->decalExtent[0] + item->submodel->decalExtent[1] > 0.0f;
    });
    return found;
}

}  // namespace

void IGrDeviceSetCameraStamp(uint32_t stamp) { s_cameraStamp = stamp; }
void IGrDeviceSetBatchLights(uint64_t lightMask) { s_batchLights = lightMask; }

// Stores plain pointers and takes no references, so the textures must outlive the passes that use
// them. They stay set until the next call, which is why each render path sets them, if only to
// null, before it draws. A null copy target turns off the screen copies and the distortion pass.
void IGrDeviceSetPassTextures(GrTexture* scene, GrTexture* copySource, GrTexture* copyTarget) {
    s_sceneTexture = scene;
    s_copySource = copySource;
    s_copyTarget = copyTarget;
}

// A pass with a technique of its own replaces the submodel's state key. For a masked pass of 0x80
// the default state gives DX9_EFFECT_TOKEN_7 and any other state DX9_EFFECT_TOKEN_2, while 0x8
// gives DX9_EFFECT_TOKEN_3 for all states. A pass without a row leaves the key as it is.
uint64_t IGrDeviceTechniqueToken(uint32_t passFlags, uint64_t stateKey) {
    const uint32_t pass = passFlags & GR_PASS_OVERRIDE_MASK;
    for (const TechniqueOverride& entry : OVERRIDES) {
        if (entry.pass != pass)
            continue;
        if (entry.defaultReplacement && stateKey == DX9_EFFECT_DEFAULT)
            return entry.defaultReplacement;
        return entry.token;
    }
    return stateKey;
}

// Adds up the exact bytes CBatchWriter will write, by the same tests in the same order. Two items
// with the same material and texture set and no query need the header, one record for each of the
// two settings, and two draws. The pass flags change what the records contain but not their size.
uint32_t IGrDeviceMeasureItems(uint32_t passFlags, GrRenderItem** chain) {
    (void)passFlags;
    uint32_t bytes = BATCH_HEADER_BYTES;
    uint32_t material = NO_ID, textureSet = NO_ID;
    WalkChain(chain, [&](const GrRenderItem* item) {
        if (item->materialId != material) {
            material = item->materialId;
            bytes += sizeof(DdiCmdSetMaterial);
        }
        if (item->textureSetId != textureSet) {
            textureSet = item->textureSetId;
            bytes += sizeof(DdiCmdSetTextureSet);
        }
        if (HasQuery(item))
            bytes += QUERY_BYTES;
        bytes += DrawBytes(item);
    });
    return bytes;
}

// Turns one chain into one batch: measure, reserve, write, commit. The chain must not be null, and
// must stay unchanged until the end because it is walked again for measuring, writing and
// counting.
void IGrDeviceRenderItems(uint32_t passFlags, CGrDevice* device, GrRenderItem** chain) {
    ASSERTMSG(chain, "curr");
    // The items' models are read when the batch runs: what the gathers'
    // computes started on the workers (their poses) ends first.
    IGrDeviceWaitForComputes();
    const uint32_t batchBytes = IGrDeviceMeasureItems(passFlags, chain);
    // Records already recorded run first.
    device->SubmitCommands();
    uint8_t* base = static_cast<uint8_t*>(DdiReserve(batchBytes));
    // Without memory the batch is dropped whole: pass counters, frame flags and performance
    // counters keep their values.
    if (!base)
        return;
    uint8_t* at = base;
    Put<DdiCmdBatch>(&at, DDI_CMD_BATCH)->total = batchBytes;
    CBatchWriter writer(passFlags, at);
    WalkChain(chain, [&](GrRenderItem* item) { writer.Item(item); });
    // Catches a measuring pass and a writer that have drifted apart. The total in the header was
    // set from the measured size, so the two must agree to the byte.
    ASSERTMSG(static_cast<uint32_t>(writer.End() - base) == batchBytes, "(unsigned)(cmdPtr - basePtr) == batchBytes");
    IGrDeviceAddFrameFlags(writer.ItemFlags());
    // Draws, and the material and texture-set changes between them.
    uint32_t draws = 0, materials = 0, textureSets = 0;
    // Starting from NO_ID again, as the writer does, makes these counts equal the number of
    // setting records in the batch.
    uint32_t material = NO_ID, textureSet = NO_ID;
    WalkChain(chain, [&](const GrRenderItem* item) {
        materials += item->materialId != material;
        textureSets += item->textureSetId != textureSet;
        material = item->materialId;
        textureSet = item->textureSetId;
        ++draws;
    });
    GrPerfAddCounter(GR_COUNTER_DRAW_CALLS, draws);
    GrPerfAddCounter(GR_COUNTER_MATERIALS, materials);
    GrPerfAddCounter(GR_COUNTER_TEXTURE_SETS, textureSets);
    DdiCommit(base);
}

uint64_t GrDeviceNonOpaqueDrawn() { return s_nonOpaqueDrawn; }

// Draws the sorted groups in a fixed order: opaque, decals, blended, distortions. Screen copies
// are placed in between so that later passes can read what earlier ones drew. The groups must be
// filled beforehand and are empty on return.
void IGrDeviceRenderGroups(CGrDevice* device, uint32_t passFlags) {
    GrSortGroups& groups = IGrDeviceGetSortGroups();
    IGrDeviceSortGroups(groups, passFlags);
    // The counts are taken up front, before the distortion group gets its null slots further down.
    const bool group8 = groups[GR_SORT_NON_OPAQUE_FIRST].Count() != 0;
    bool nonOpaque = false;
    for (uint32_t group = GR_SORT_NON_OPAQUE_FIRST; group < GR_SORT_GROUPS; ++group)
        nonOpaque = nonOpaque || groups[group].Count();
    const bool distortions = groups[GR_SORT_DISTORTION].Count() != 0;
    s_nonOpaqueDrawn += NonOpaqueItems(groups, GR_SORT_GROUPS);
    GrRenderItem** opaque = IGrDeviceChainGroups(groups, GR_SORT_OPAQUE_FIRST, GR_SORT_OPAQUE_LAST);
    GrRenderItem** decals = IGrDeviceChainGroups(groups, GR_SORT_DECAL, GR_SORT_DECAL);
    GrRenderItem** blended = IGrDeviceChainGroups(groups, GR_SORT_NON_OPAQUE_FIRST, GR_SORT_NON_OPAQUE_LAST);
    // A null chain means there is nothing to draw. The test also keeps it away from
    // IGrDeviceRenderItems, which requires a chain.
    if (opaque) {
        device->BindLuminanceTexture();
        DrawPass(device, passFlags, opaque, "GrOpaqueSubs");
    }
    if (nonOpaque) {
        if (s_sceneTexture)
            device->SetTextureStage(s_sceneTexture, 3);
        else
            device->BindWhiteTexture();
    }
    // Comes after the opaque pass and before the decals. Items in the first non-opaque group ask
    // for the copy by being there, and a pass can force it with its flag.
    if (s_copyTarget && (group8 || (passFlags & GR_PASS_SCREEN_COPY)))
        ScreenCopy(device);
    if (decals) {
        // The first copy was recorded before the decals, so it lacks them. If blended items of the
        // first group follow and a decal reaches the surface, the copy is made again after the
        // decal pass.
        const bool secondCopy = group8 && s_copyTarget && DecalReachesSurface(decals);
        DrawPass(device, passFlags, decals, "GrDecalVolume");
        if (secondCopy)
            ScreenCopy(device);
    }
    if (blended)
        DrawPass(device, passFlags, blended, "GrNonOpaqueSubs");
    if (distortions && s_copyTarget) {
        Marker(device, "GrDistortions");
        device->RecordCopySurface(s_copySource, s_copyTarget);
        TArray<GrRenderItem*>& group = groups[GR_SORT_DISTORTION];
        // This group is not chained by IGrDeviceChainGroups, so it is made into a single run by
        // hand: the first null ends the items, the second says that no run follows. Data() is read
        // only afterwards, since adding may move the array.
        group.Add(nullptr);
        group.Add(nullptr);
        IGrDeviceRenderItems(passFlags, device, group.Data());
    }
    // Stage 3 is cleared and the groups emptied even when nothing was drawn, so neither carries
    // over into the next render.
    device->SetTextureStage(nullptr, 3);
    IGrDeviceEmptyGroups(groups);
}

// Draws groups 1 to groupCount - 1 as one chain in one batch, with no named passes and no screen
// copies between them. groupCount is exclusive and must be at least 1, because the subtraction is
// unsigned.
void IGrDeviceRenderAllGroups(CGrDevice* device, uint32_t passFlags, uint32_t groupCount) {
    GrSortGroups& groups = IGrDeviceGetSortGroups();
    IGrDeviceSortGroups(groups, passFlags);
    GrRenderItem** chain = IGrDeviceChainGroups(groups, 1, groupCount - 1);
    s_nonOpaqueDrawn += NonOpaqueItems(groups, groupCount < GR_SORT_GROUPS ? groupCount : GR_SORT_GROUPS);
    // Stage 3 is set once for the whole chain: the scene texture if there is one, else luminance
    // if the pass asks for it, else white.
    if (s_sceneTexture)
        device->SetTextureStage(s_sceneTexture, 3);
    else if (passFlags & GR_PASS_LUMINANCE_STAGE3)
        device->BindLuminanceTexture();
    else
        device->BindWhiteTexture();
    if (chain)
        IGrDeviceRenderItems(passFlags, device, chain);
    device->SetTextureStage(nullptr, 3);
    IGrDeviceEmptyGroups(groups);
}

namespace {

// Lists of models name render models only (asserts on another kind of object).
void CheckModelKind(const GrSceneHooks& hooks, GrModel* model) {
    // The hook is optional, and without it the kind goes unchecked.
    if (hooks.modelIdObject)
        IGrIdCast(hooks.modelIdObject(model), DDI_ID_MODEL);
}

}  // namespace

// Draws a plain list of models with no camera. The new stamp is set before the models are queued,
// so queries stamped for an earlier render no longer count, and the groups are emptied first so
// that leftovers are not drawn. With no copy textures it goes through IGrDeviceRenderAllGroups.
void IGrDeviceRenderModelListPath(uint32_t count, GrModel* const* models, GrTexture* scene, uint32_t passFlags) {
    CGrDevice* device = IGrDeviceGet();
    IGrDeviceSetCameraStamp(++device->m_frameStamp);
    IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    for (uint32_t i = 0; i < count; ++i) {
        CheckModelKind(hooks, models[i]);
        GR_HOOK(hooks, modelQueue, models[i], nullptr, device->m_frameStamp, passFlags);
    }
    IGrDeviceSetPassTextures(scene, nullptr, nullptr);
    IGrDeviceRenderAllGroups(device, passFlags, GR_SORT_GROUPS);
}

// Queues the models for a camera and draws them pass by pass inside a sub-frame of its own. It
// leaves the pass textures alone, so the caller must have set them.
void IGrDeviceRenderSceneList(CGrDevice* device, uint32_t count, GrModel* const* models, GrCamera* camera,
                              uint32_t passFlags) {
    device->BeginSubFrame();
    GrPerfAddCounter(GR_COUNTER_MODEL_LIST_RENDERS, 1);
    GrPerfAddCounter(GR_COUNTER_MODEL_LIST_MODELS, count);
    IGrDeviceSetCameraStamp(++device->m_frameStamp);
    IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    for (uint32_t i = 0; i < count; ++i)
        GR_HOOK(hooks, modelQueue, models[i], camera, device->m_frameStamp, passFlags);
    IGrDeviceRenderGroups(device, passFlags);
    device->EndSubFrame();
}

namespace {

// Shared by both camera paths and refilled on each call. IGrDeviceRenderSceneList reads it in
// place while queueing, so nothing called from there may start another camera render through these
// paths.
TArray<GrModel*> s_cameraModels{64};

}  // namespace

void IGrDeviceRenderCameraList(CGrDevice* device, GrCamera* camera, uint32_t passFlags, uint32_t count,
                               GrModel* const* models) {
    s_cameraModels.SetCount(0);
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    for (uint32_t i = 0; i < count; ++i) {
        CheckModelKind(hooks, models[i]);
        s_cameraModels.Add(models[i]);
    }
    IGrDeviceRenderSceneList(device, s_cameraModels.Count(), s_cameraModels.Data(), camera, passFlags);
}

void IGrDeviceRenderCameraPath(CGrDevice* device, GrCamera* camera, uint32_t passFlags, GrTexture* scene,
                               GrTexture* copySource, GrTexture* copyTarget) {
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    // Cameras with occlusion leave here before anything is set, and all the arguments are passed
    // on to the other path.
    if (hooks.cameraHasOcclusion && hooks.cameraHasOcclusion(camera)) {
        IGrDeviceRenderCameraVisible(device, camera, passFlags, scene, copySource, copyTarget);
        return;
    }
    IGrDeviceSetPassTextures(scene, copySource, copyTarget);
    // The textures are already in place at this point, so a pass without a scene still replaces
    // those of the render before it.
    if (passFlags & GR_PASS_NO_SCENE)
        return;
    s_cameraModels.SetCount(0);
    // A missing hook and a hook that reports failure are treated alike: nothing is drawn and no
    // sub-frame is opened.
    if (!hooks.cameraSceneModels || !hooks.cameraSceneModels(camera, &s_cameraModels))
        return;
    IGrDeviceRenderSceneList(device, s_cameraModels.Count(), s_cameraModels.Data(), camera, passFlags);
}

namespace {

void RenderModelListHook(uint32_t count, GrModel* const* models, GrCamera* camera, uint32_t flags) {
    (void)camera;
    IGrDeviceRenderModelListPath(count, models, nullptr, flags);
}

}  // namespace

// Chooses what to draw: a non-empty model list comes first, otherwise the camera's own scene. If
// textures is given, it must have three entries, in the order scene, copy source, copy target; it
// is ignored when the list is used. The render pass number goes up once per call and is returned.
uint32_t IGrDeviceRenderCameraHook(GrCamera* camera, uint32_t count, GrModel* const* models,
                                   GrTexture* const* textures, uint32_t passFlags) {
    CGrDevice* device = IGrDeviceGet();
    ++device->m_renderPass;
    if (models && count) {
        // Clears textures left by an earlier camera, so the list is drawn without scene texture or
        // screen copies.
        IGrDeviceSetPassTextures(nullptr, nullptr, nullptr);
        IGrDeviceRenderCameraList(device, camera, passFlags, count, models);
    } else if (textures) {
        IGrDeviceRenderCameraPath(device, camera, passFlags, textures[0], textures[1], textures[2]);
    } else {
        IGrDeviceRenderCameraPath(device, camera, passFlags, nullptr, nullptr, nullptr);
    }
    return device->m_renderPass;
}

// Starts from the hooks already registered and replaces only those named here, so entries set by
// others survive.
void GrDevRenderListStartup() {
    GrRenderHooks hooks = GrDeviceGetRenderHooks();
    hooks.renderCamera = &IGrDeviceRenderCameraHook;
    hooks.renderModelList = &RenderModelListHook;
    hooks.umbraIsResolving = &IGrDeviceUmbraIsResolving;
    hooks.umbraAddRef = &IGrDeviceUmbraAddRef;
    hooks.umbraRelease = &IGrDeviceUmbraRelease;
    hooks.occlusionUnloadTome = &IGrOcclusionUnloadTome;
    hooks.renderVisContexts = &IGrDeviceRenderVisContexts;
    hooks.visFrameEnd = &IGrDeviceVisFrameEnd;
    GrDeviceSetRenderHooks(hooks);
}
