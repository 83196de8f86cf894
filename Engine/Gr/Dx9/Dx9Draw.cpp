// Draw batches: the build (geometry output and the execution order) and the
// loop that draws it.

#include "Engine/Gr/Dx9/Dx9Draw.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrMat.h"

namespace {

// Built anew for each batch and linked through next by index rather than by pointer, so growing
// the array does not break the links. The items point at records inside the batch, which therefore
// has to stay in memory until the batch is drawn.
TArray<Dx9BatchItem> s_items;
// Index of the first item to draw; -1 when the batch has no draws.
int32_t s_head = -1;
Dx9GeometryOutputProc s_geosetOutput = nullptr;
Dx9GeometryOutputProc s_dynasetOutput = nullptr;
Dx9DeclarationProc s_declaration = &Dx9FvfSetDeclaration;
// Filled by the pass set-up in Loop and read while items are drawn. Following items of the same
// single-pass material draw with it unchanged.
Dx9PassResult s_pass = {};
// A lost device was met while drawing: later batches are skipped until
// the device is reset.
bool s_lostMet = false;

// Three buckets are for one key apiece; the last one takes whatever finds no place in them.
constexpr uint32_t BUCKETS = 4;
constexpr uint32_t PASS_REVERSE_SUBTRACT = 0x2000;
// The blend operations carry Direct3D's own numbers, as they go to SetRenderState unchanged.
constexpr uint32_t BLEND_ADD = 1;
constexpr uint32_t BLEND_REVERSE_SUBTRACT = 3;
constexpr uint32_t PASS_SRGB_WRITE_BIT = 17;
constexpr uint32_t DRAW_VERTEX_TEXTURE = 0x10000000;
constexpr uint32_t RESULT_NOT_READY = 9;

// A list of items threaded through s_items; first and last are -1 while it is empty.
struct Bucket {
    uint32_t key;  // 0: free
    int32_t first;
    int32_t last;
};

// A range test: the draw types must stay contiguous in the command enumeration, from the dynaset
// draw to the geoset world draw.
bool IsDraw(uint32_t type) { return type >= DDI_CMD_DRAW_DYNASET && type <= DDI_CMD_DRAW_GEOSET_WORLD; }

// Puts draws with the same vertex format next to each other, so that the declaration changes less
// often. Reordering stays inside a run: Flush closes a run and appends its buckets to the order
// made so far. With keys A, B, A, C, D, E, B in one run, items 0 to 6 come out as 0, 2, 1, 6, 3,
// 4, 5: A, B and C have their own buckets, while D and E share the last in the order they came.
class CBuild {
public:
    void Add(int32_t index, uint32_t key) {
        // Preset to the shared bucket, which stays chosen when the loop finds neither the key nor
        // a free bucket among the first three.
        Bucket* bucket = &m_buckets[BUCKETS - 1];
        for (uint32_t b = 0; b < BUCKETS - 1; ++b) {
            if (m_buckets[b].key == key || !m_buckets[b].key) {
                bucket = &m_buckets[b];
                break;
            }
        }
        // The shared bucket keeps the first key it got, but that key is not compared: the search
        // does not reach it.
        if (!bucket->key)
            bucket->key = key;
        if (bucket->first < 0)
            bucket->first = index;
        else
            s_items[static_cast<unsigned>(bucket->last)].next = index;
        bucket->last = index;
    }

    void Flush() {
        for (Bucket& bucket : m_buckets) {
            if (bucket.first >= 0) {
                // Without a tail nothing has been linked yet, so this bucket starts the whole
                // order; otherwise it is hung on the end of the previous one.
                if (m_tail < 0)
                    s_head = bucket.first;
                else
                    s_items[static_cast<unsigned>(m_tail)].next = bucket.first;
                m_tail = bucket.last;
            }
            // The buckets start empty for the next run, while m_tail stays, so later runs follow
            // the earlier ones.
            bucket = Bucket{0, -1, -1};
        }
    }

    void Finish() {
        Flush();
        if (m_tail >= 0)
            s_items[static_cast<unsigned>(m_tail)].next = -1;
    }

private:
    Bucket m_buckets[BUCKETS] = {{0, -1, -1}, {0, -1, -1}, {0, -1, -1}, {0, -1, -1}};
    int32_t m_tail = -1;
};

// Returns the record at the read position and steps over it if it has the wanted type; otherwise
// returns null and leaves the position alone. A state record may not end a batch, as the assertion
// states: something must follow for it to apply to.
template <class T>
const T* Take(const uint8_t** at, const uint8_t* end, uint32_t type) {
    if (*at >= end)
        return nullptr;
    const DdiCmd* cmd = reinterpret_cast<const DdiCmd*>(*at);
    if (cmd->type != type)
        return nullptr;
    *at += cmd->size;
    ASSERTMSG(*at != end, "curr != term");
    return reinterpret_cast<const T*>(cmd);
}

// Has the vertices and indices of a draw produced by the routine for its kind. With no routine set
// the output keeps its initial state, and an item without a vertex allocation is passed over in
// Loop.
void Output(DxContext* context, Dx9BatchItem* item) {
    const Dx9GeometryOutputProc output =
        item->draw->header.type == DDI_CMD_DRAW_GEOSET || item->draw->header.type == DDI_CMD_DRAW_GEOSET_WORLD
            ? s_geosetOutput
            : s_dynasetOutput;
    if (output)
        output(context, *item->draw, item->material ? item->material->submodelFlags : 0, &item->output);
}

// Joins the two technique words, the second as the upper half: {2, 1} gives 0x0000000100000002.
uint64_t Token(const DdiCmdDraw* draw) { return uint64_t{draw->technique[1]} << 32 | draw->technique[0]; }

// Drops the vertex texture request where the device lacks support or the shader quality is below
// 2. The pass set-up and the vertex shader bind both take their flags from here, so they agree on
// the variant.
uint32_t DrawFlags(const DxContext* context, const DdiCmdDraw* draw) {
    uint32_t flags = draw->renderFlags;
    if (!context->texSupportedVertexTextures || context->shaderQuality < 2)
        flags &= ~DRAW_VERTEX_TEXTURE;
    return flags;
}

// Gathers the textures of the pass by sampler and sets them in one call. The bindings come from
// s_pass, so the pass must be set up first.
void BindTextures(DxContext* context, const Dx9BatchItem& item) {
    uint32_t count = 0;
    CDxTexture* const* textures = nullptr;
    const uint32_t vertexMask =
        item.textureSet ? GrMaterialDdiGetTextures(item.textureSet->textureSetId, &count, &textures) : 0;
    // Samplers without a binding stay null. Bindings for samplers 0 and 3 give a count of 4, with
    // 1 and 2 set to no texture.
    CDxTexture* samplers[SHADER_MAX_SAMPLERS] = {};
    uint32_t samplerCount = 0;
    for (uint32_t i = 0; i < s_pass.bindingCount; ++i) {
        const Dx9SamplerBinding& binding = s_pass.bindings[i];
        ASSERT(binding.sampler < SHADER_MAX_SAMPLERS);
        // Such a binding names one of the device's global textures, and an index past that table
        // gives no texture. Other bindings index the layers of the item's texture set, where the
        // index must be in range.
        if (binding.usesBindTexture) {
            samplers[binding.sampler] =
                binding.textureIndex < DX_GLOBAL_TEXTURES ? context->globalTextures[binding.textureIndex] : nullptr;
        } else {
            ASSERTMSG(binding.textureIndex < count, "curTexRef.texIndex < layerCount");
            samplers[binding.sampler] = textures[binding.textureIndex];
        }
        if (samplerCount < binding.sampler + 1)
            samplerCount = binding.sampler + 1;
    }
    CDxTexture* vertex[DX_MAX_VERTEX_SAMPLERS] = {};
    uint32_t vertexCount = 0;
    // Vertex textures are packed in layer order: mask 5 puts layer 0 in vertex slot 0 and layer 2
    // in slot 1. Layers beyond the last slot are left out.
    for (uint32_t i = 0; i < count && vertexCount < DX_MAX_VERTEX_SAMPLERS; ++i) {
        if (vertexMask >> i & 1)
            vertex[vertexCount++] = textures[i];
    }
    Dx9SetSamplerTextures(context, samplerCount, samplers, vertexCount, vertex);
    // Materials of the older binding rule want their sampler states again
    // once their textures are bound.
    if (s_pass.useLegacyBindTextures)
        Dx9ShaderApplySamplerBlocks(context, s_pass.samplerStates, true);
}

// Reads the light and wind counts from the draw state, so the selection for this item must be done
// before. Needs an item with a material.
bool BindVertexShader(DxContext* context, const Dx9BatchItem& item, uint32_t instanceBits) {
    DxDrawState& state = context->draw;
    const DdiCmdDraw* draw = item.draw;
    Dx9VertexBind bind{};
    // The same combination goes to SetStream0 in Execute, so the shader and the declaration
    // describe the same vertex layout.
    bind.vertexFormat = item.output.fvf | instanceBits;
    bind.pointLights = state.pointLightCount;
    bind.spotLights = state.spotLightCount;
    bind.pointWinds = state.windCount;
    bind.localCount = draw->extraCount;
    bind.localTokens = draw->extraTokens;
    bind.localValues = draw->extraValues;
    bind.texTransCount = Dx9DrawTexTransformCount(*draw);
    bind.fileId = Dx9DrawFileId(*draw);
    return Dx9ShaderBindVertexShader(context, item.material->materialId, Token(draw), DrawFlags(context, draw),
                                     state.pass, bind, state.vsConstants);
}

void SetBlendOp(DxContext* context, uint32_t passFlags) {
    const uint32_t op = (passFlags & PASS_REVERSE_SUBTRACT) ? BLEND_REVERSE_SUBTRACT : BLEND_ADD;
    // The device call is left out when the recorded value is already set. This holds only while
    // nothing else changes the state without updating the record.
    if (context->draw.blendOp == op)
        return;
    context->draw.blendOp = op;
    DX9_CHECK_RESULT(context->device->SetRenderState(D3DRS_BLENDOP, op));
}

void SetSrgbWrite(DxContext* context, uint32_t passFlags) {
    // Bit 17 of the pass flags, as 0 or 1: 0x20000 gives 1. The record starts at 0xFFFFFFFF after
    // a state reset, which equals neither, so the first call reaches the device.
    const uint32_t value = passFlags >> PASS_SRGB_WRITE_BIT & 1;
    if (context->draw.srgbWrite == value)
        return;
    context->draw.srgbWrite = value;
    DX9_CHECK_RESULT(context->device->SetRenderState(D3DRS_SRGBWRITEENABLE, value));
}

void SetStream0(DxContext* context, const Dx9BatchItem& item, uint32_t fvf) {
    // The code whose declaration is set: the device's own passes forget it.
    if (fvf != context->fvf) {
        // Noted even if no declaration routine is set. CleanUp returns the code to 0, so the next
        // batch declares its format again.
        context->fvf = fvf;
        if (s_declaration)
            s_declaration(context, fvf);
    }
    DxBufferSetStream0(context, &context->streams, item.output.vertexAlloc);
}

// Draws one item; false when the device was lost.
bool DrawItem(DxContext* context, const Dx9BatchItem& item) {
    uint32_t first = 0, count = 0;
    DxBufferAllocGetRange(item.output.vertexAlloc, &first, &count);
    D3d9Result result;
    if (item.output.indexAlloc) {
        DxBufferSetIndices(context, &context->streams, item.output.indexAlloc);
        uint32_t firstIndex = 0, indexCount = 0;
        DxBufferAllocGetRange(item.output.indexAlloc, &firstIndex, &indexCount);
        // The start of the vertex allocation is the base vertex, so the indices count from the
        // item's own first vertex. Three indices make a triangle: 36 indices draw 12.
        result = context->device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<int32_t>(first), 0,
                                                       item.output.vertexCountUsed, firstIndex, indexCount / 3);
    } else {
        result = context->device->DrawPrimitive(D3DPT_TRIANGLELIST, first, count / 3);
    }
    // Other errors do not stop the batch.
    return result != D3DERR_DEVICELOST;
}

// An item's query is begun again once the status record has read the
// last one's result (or there was none): a query still running is left to
// finish.
bool QueryDue(DxContext* context, const Dx9BatchItem& item, uint32_t pass) {
    // Queries are begun in pass 0 alone, so the later passes of a material are not measured as
    // well.
    if (!item.queryBegin || pass != 0)
        return false;
    return !item.queryStatus || DxCmdQueryResult(context, *item.queryStatus) != RESULT_NOT_READY;
}

// Takes the batch's buffers, textures and shaders off the device and forgets the matching records.
// It also runs after a lost device, since Loop returns normally then.
void CleanUp(DxContext* context) {
    IDirect3DDevice9* device = context->device;
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetStreamSource(1, nullptr, 0, 0);
    // A frequency of 1 is plain drawing without instancing.
    device->SetStreamSourceFreq(0, 1);
    device->SetStreamSourceFreq(1, 1);
    device->SetIndices(nullptr);
    context->drawInBatch = false;
    Dx9TexUnbindAll(context);
    Dx9ShaderSetPixelShader(context, nullptr);
    Dx9ShaderSetVertexShader(context, nullptr);
    DxDrawState& state = context->draw;
    // These pointers lead into the finished batch. A later batch may have a different record at
    // the same address, and comparing pointers would then take it for the one already set.
    state.boundTextureSet = nullptr;
    state.matrixId = 0xFFFFFFFFu;
    state.shader = nullptr;
    state.instancingActive = false;
    context->streams = DxStreamState{};
    context->fvf = 0;
}

// The draw of one item in its pass; false when the device was lost.
bool Execute(DxContext* context, Dx9BatchItem* items, int32_t* current, bool setTextures) {
    DxDrawState& state = context->draw;
    const Dx9BatchItem& first = items[*current];
    if (setTextures)
        BindTextures(context, first);
    uint64_t lightMask = first.draw->lightMask, windMask = first.draw->windMask;
    bool token6 = false;
    // Looks for a texture generator of value 6 in the pass; the instancing step takes the answer.
    for (uint32_t i = 0; i < s_pass.texGenCount && s_pass.texGen; ++i)
        token6 = token6 || s_pass.texGen[i] == 6;
    // The instancing step may move current to another item and change the two masks. From here on
    // the item is read again through current, and the loop goes on from there.
    const uint32_t instanceBits = Dx9InstanceDraws(context, items, current, token6, &lightMask, &windMask);
    const Dx9BatchItem& item = items[*current];
    const DdiCmdDraw* draw = item.draw;
    const uint32_t submodelFlags = item.material->submodelFlags;
    // Cleared so that an item without lights or winds does not bind its shader with the counts of
    // the one before. Selection comes before the bind, which reads the counts, and the constants
    // follow it.
    state.pointLightCount = state.spotLightCount = state.windCount = 0;
    if (submodelFlags & 0x400)
        Dx9SelectLights(context, lightMask, item.ambient);
    if (draw->renderFlags & 0x2)
        Dx9SelectWinds(context, windMask);
    SetBlendOp(context, s_pass.passFlags);
    // Without a vertex shader the item is not drawn, but the result is still true: false is kept
    // for a lost device and would end the batch.
    if (!BindVertexShader(context, item, instanceBits))
        return true;
    if (submodelFlags & 0x400)
        Dx9SetLightConstants(context);
    if (draw->renderFlags & 0x2)
        Dx9SetWindConstants(context);
    Dx9SetColorWrite(context, s_pass.passFlags, submodelFlags);
    Dx9SetMaterialColor(context, *draw);
    Dx9SetMultisample(context, draw->renderFlags);
    Dx9SetDepthStates(context, state.pass, s_pass.passFlags, draw->renderFlags, submodelFlags);
    Dx9SetHazeConstants(context);
    Dx9SetTransformConstants(context, item, Dx9DrawFileId(*draw));
    Dx9SetPixelConstants(context, item, s_pass.psConstMap);
    Dx9SetTimeConstants(context, *draw);
    SetSrgbWrite(context, s_pass.passFlags);
    SetStream0(context, item, item.output.fvf | instanceBits);
    // Decided once and kept, so that a query is ended here only if it was begun here.
    const bool query = QueryDue(context, item, state.pass);
    if (query)
        DxCmdQuery(context, DDI_CMD_QUERY_BEGIN, *item.queryBegin);
    const bool drawn = DrawItem(context, item);
    if (query && item.queryEnd)
        DxCmdQuery(context, DDI_CMD_QUERY_END, *item.queryEnd);
    return drawn;
}

// Walks the items in execution order. state.shader marks the material whose pass is in place; null
// forces a set-up for the next item. Take two items of one material with passes 0 and 1: the first
// is drawn with 0 and, through again, with 1; then the shader is forgotten and the second starts
// at pass 0. With a single pass the second item needs no set-up.
void Loop(DxContext* context) {
    DxDrawState& state = context->draw;
    Dx9BatchItem* items = s_items.Data();
    bool again = false;  // the same item once more with the next pass
    for (int32_t i = s_head; i >= 0 && !s_lostMet;) {
        Dx9BatchItem& item = items[i];
        const DdiCmdDraw* draw = item.draw;
        state.item = draw;
        // Compares record addresses, not material ids: the same material set by a second record is
        // set up again.
        const bool materialChanged = !item.material || item.material != state.shader;
        const bool techniqueChanged = std::memcmp(draw->technique, state.technique, sizeof(state.technique)) != 0;
        std::memcpy(state.technique, draw->technique, sizeof(state.technique));
        bool setUp = again;
        if (again) {
            ++state.pass;
        } else if (materialChanged || techniqueChanged) {
            state.shader = item.material;
            state.sequenceFirst = i;
            state.pass = draw->firstPass;
            setUp = true;
        }
        again = false;
        if (setUp) {
            ASSERTMSG(state.shader, "selected->shader");
            // An empty pass range or a failed set-up skips the item. With the shader cleared, the
            // next item tries its own set-up.
            if (state.pass >= draw->passEnd ||
                !Dx9ShaderApplyPass(context, state.shader->materialId, state.pass, Token(draw),
                                    DrawFlags(context, draw), &s_pass)) {
                state.shader = nullptr;
                i = item.next;
                continue;
            }
        }
        // A draw whose geometry could not be output is skipped.
        if (!item.output.vertexAlloc) {
            i = item.next;
            continue;
        }
        const bool textures = materialChanged || item.textureSet != state.boundTextureSet || state.pass != state.boundPass;
        state.boundTextureSet = item.textureSet;
        state.boundPass = state.pass;
        int32_t current = i;
        if (!Execute(context, items, &current, textures))
            s_lostMet = true;
        // A material of several passes draws this item with each of them
        // before the next item.
        if (!s_pass.isLastPass && state.pass + 1 < draw->passEnd) {
            again = true;
            continue;
        }
        // A single-pass material goes on to the next item without a new
        // pass set-up; any other ends its sequence here.
        if (!s_pass.isLastPass || state.pass != draw->firstPass)
            state.shader = nullptr;
        // Goes on from the item the instancing step ended at, which may lie beyond i.
        i = items[current].next;
    }
}

// The size is not needed, as the batch record carries its own total.
uint32_t CmdBatch(DxContext* context, const void* record, uint32_t size) {
    (void)size;
    return Dx9DrawBatch(context, static_cast<const DdiCmdBatch*>(record));
}

}  // namespace

// Either routine may be null; draws of that kind then get no geometry and are skipped.
void Dx9DrawSetGeometryOutput(Dx9GeometryOutputProc geoset, Dx9GeometryOutputProc dynaset) {
    s_geosetOutput = geoset;
    s_dynasetOutput = dynaset;
}

// With null, SetStream0 sets no declaration.
void Dx9DrawSetDeclarationProc(Dx9DeclarationProc proc) { s_declaration = proc; }

// Turns the records of a batch into items, has their geometry output and links them in execution
// order; returns the number of items. It replaces the items of the batch before.
uint32_t Dx9DrawBatchBuild(DxContext* context, const DdiCmdBatch* batch) {
    // The instance buffer is made at the first batch that can use it and kept in the context.
    if ((context->desc.devCaps & 0x1000) && context->switchA && !context->instanceBuffer)
        context->instanceBuffer = MemNew<CDxInstanceBuffer>(MemCategoryGetDDI(), context);
    s_items.SetChunk(256);
    s_items.SetCount(0);
    s_head = -1;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(batch) + sizeof(DdiCmdBatch);
    // The total includes the batch header, so it is counted from the header's start.
    const uint8_t* end = reinterpret_cast<const uint8_t*>(batch) + batch->total;
    const DdiCmdSetMaterial* material = nullptr;
    const DdiCmdSetTextureSet* textureSet = nullptr;
    const DdiCmdAmbient* ambient = nullptr;
    const DdiCmdQuery* begin = nullptr;
    const DdiCmdQuery* queryEnd = nullptr;
    const DdiCmdQueryResult* status = nullptr;
    uint32_t run = 0;
    CBuild build;
    while (at < end) {
        // The state records ahead of a draw must come in the order tested here, at most one of a
        // type. One out of order, such as a material after its texture set, is stepped over below
        // without effect.
        if (const auto* taken = Take<DdiCmdSetMaterial>(&at, end, DDI_CMD_SET_MATERIAL))
            material = taken;
        if (const auto* taken = Take<DdiCmdSetTextureSet>(&at, end, DDI_CMD_SET_TEXTURE_SET))
            textureSet = taken;
        if (const auto* taken = Take<DdiCmdAmbient>(&at, end, DDI_CMD_AMBIENT))
            ambient = taken;
        if (const auto* taken = Take<DdiCmdQuery>(&at, end, DDI_CMD_QUERY_BEGIN))
            begin = taken;
        if (const auto* taken = Take<DdiCmdQuery>(&at, end, DDI_CMD_QUERY_END))
            queryEnd = taken;
        if (const auto* taken = Take<DdiCmdQueryResult>(&at, end, DDI_CMD_QUERY_RESULT))
            status = taken;
        const DdiCmd* cmd = reinterpret_cast<const DdiCmd*>(at);
        if (IsDraw(cmd->type)) {
            const DdiCmdDraw* draw = reinterpret_cast<const DdiCmdDraw*>(cmd);
            // A new run number ends the reordering: draws do not cross from one run to another.
            if (draw->run != run) {
                build.Flush();
                run = draw->run;
            }
            const int32_t index = static_cast<int32_t>(s_items.Count());
            s_items.SetCount(s_items.Count() + 1);
            // Taken after the count has grown, as growing an array can move its elements.
            Dx9BatchItem& item = s_items[static_cast<unsigned>(index)];
            item = Dx9BatchItem{draw, textureSet, material, ambient, begin, queryEnd, status, {}, -1};
            // Queries belong to a single draw, whereas material, texture set and ambient hold for
            // the following draws until replaced.
            begin = queryEnd = nullptr;
            status = nullptr;
            Output(context, &item);
            build.Add(index, item.output.fvf);
        }
        at += cmd->size;
    }
    build.Finish();
    return s_items.Count();
}

// The pointer and the head are good until the next build, which reuses the array.
const Dx9BatchItem* Dx9DrawGetItems(uint32_t* count, int32_t* head) {
    *count = s_items.Count();
    *head = s_head;
    return s_items.Data();
}

// Begins a scene if none is open, builds the batch and draws it. Once a loss was met while
// drawing, batches report lost resources until Dx9DrawStateReset clears the mark.
uint32_t Dx9DrawBatch(DxContext* context, const DdiCmdBatch* batch) {
    ASSERTMSG(context, "context");
    ASSERTMSG(context->device, "context->device");
    if (!context->inScene) {
        if (const uint32_t result = DxBeginScene(context, true))
            return result;
    }
    if (context->devLost)
        return DDI_RESULT_DEVICE_LOST;
    if (!context->draw.ready)
        Dx9DrawStateReset(context);
    // The build runs even when draws are suppressed, so the geometry is still output.
    if (!Dx9DrawBatchBuild(context, batch) || context->suppressDraws)
        return DDI_RESULT_OK;
    if (s_lostMet)
        return DDI_RESULT_RESOURCES_LOST;
    context->drawInBatch = true;
    Loop(context);
    CleanUp(context);
    return s_lostMet ? DDI_RESULT_RESOURCES_LOST : DDI_RESULT_OK;
}

// Brings the record of device states back to that of a fresh device and lets batches draw again
// after a loss.
void Dx9DrawStateReset(DxContext* context) {
    DxDrawState& state = context->draw;
    DxLight lights[DX_LIGHTS];
    DxEffectWind winds[DX_EFFECT_WINDS];
    std::memcpy(lights, state.lights, sizeof(lights));
    std::memcpy(winds, state.effectWinds, sizeof(winds));
    std::memset(static_cast<void*>(&state), 0, sizeof(state));
    // The tables are the commands', not the device's.
    std::memcpy(state.lights, lights, sizeof(lights));
    std::memcpy(state.effectWinds, winds, sizeof(winds));
    state.ready = true;
    // Add and less-or-equal are Direct3D's own defaults, so here the record starts out equal to a
    // newly reset device.
    state.blendOp = BLEND_ADD;
    state.depthFunc = 4;  // less or equal
    // All bits set stands for unknown.
    state.srgbWrite = 0xFFFFFFFFu;
    state.multisampleWord = 0xFFFFFFFFu;
    state.depthBias = 0xFFFFFFFFu;
    state.matrixId = 0xFFFFFFFFu;
    // -1 marks an unused slot, since 0 would be a valid index.
    for (int32_t& index : state.pointLights)
        index = -1;
    for (int32_t& index : state.spotLights)
        index = -1;
    for (int32_t& index : state.winds)
        index = -1;
    s_lostMet = false;
}

void Dx9DrawStartup() {
    DdiSetCommandHandler(DDI_CMD_BATCH, &CmdBatch);
    Dx9DrawLightStartup();
    // The hooks are read, changed in one place and written back, so those already set by other
    // modules remain.
    DdiModuleHooks hooks = DdiGetModuleHooks();
    hooks.drawStateReset = &Dx9DrawStateReset;
    DdiSetModuleHooks(hooks);
}
