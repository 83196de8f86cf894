// Device state as state blocks see it: which parts a block of each type
// holds, and copying those parts with the references they carry.

#include <bit>
#include <cstring>

#include "Engine/Gr/D3d9/Null/NullDevice.h"

namespace {

// The new object gets its reference before the old one loses its own. With the same object on both
// sides, releasing first could drop the last reference and leave the slot pointing at a destroyed
// object. Null is fine on either side: a null value just empties the slot.
template <class T>
void Assign(T*& slot, T* value) {
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

// Copies the elements of [0, count) whose bits are set: a word whose bits
// are all set in one copy, the others bit by bit.
template <class T>
void CopyMasked(T* to, const T* from, const uint64_t* bits, unsigned count) {
    // Elements are copied as raw bytes with no reference counting, so interface pointers must go
    // through Assign instead.
    for (unsigned first = 0; first < count; first += 64) {
        const unsigned span = count - first < 64 ? count - first : 64;
        // A shift by 64 is undefined, so a full word takes the all-ones constant. For a count of
        // 70 the first pass has a span of 64, and the second a span of 6 with every = 0x3F.
        const uint64_t every = span < 64 ? (uint64_t{1} << span) - 1 : ~uint64_t{0};
        // Bits past count are dropped here, so a caller may pass a mask wider than its array.
        uint64_t word = bits[first / 64] & every;
        if (word == every) {
            std::memcpy(to + first, from + first, span * sizeof(T));
            continue;
        }
        // Each step clears the lowest set bit: for binary 10100 it copies element 2, then element
        // 4, then stops. A word of zero copies nothing.
        for (; word; word &= word - 1) {
            const unsigned i = first + static_cast<unsigned>(std::countr_zero(word));
            std::memcpy(to + i, from + i, sizeof(T));
        }
    }
}
// Only adds bits, so the caller must have zeroed the words first.
void SetBits(uint64_t* bits, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        bits[i / 64] |= uint64_t{1} << (i % 64);
}

// Render states that belong to the vertex side of a state block.
constexpr uint32_t VERTEX_RENDER_STATES[] = {
    D3DRS_CULLMODE, D3DRS_FOGENABLE, D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND,
    D3DRS_FOGDENSITY, D3DRS_RANGEFOGENABLE, D3DRS_AMBIENT, D3DRS_COLORVERTEX, D3DRS_FOGVERTEXMODE, D3DRS_CLIPPING,
    D3DRS_LIGHTING, D3DRS_LOCALVIEWER, D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE, D3DRS_VERTEXBLEND, D3DRS_CLIPPLANEENABLE,
    D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN, D3DRS_POINTSPRITEENABLE, D3DRS_POINTSCALEENABLE, D3DRS_POINTSCALE_A,
    D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C, D3DRS_MULTISAMPLEANTIALIAS, D3DRS_MULTISAMPLEMASK,
    D3DRS_PATCHEDGESTYLE, D3DRS_POINTSIZE_MAX, D3DRS_INDEXEDVERTEXBLENDENABLE, D3DRS_TWEENFACTOR,
    D3DRS_POSITIONDEGREE, D3DRS_NORMALDEGREE, D3DRS_MINTESSELLATIONLEVEL, D3DRS_MAXTESSELLATIONLEVEL,
    D3DRS_ADAPTIVETESS_X, D3DRS_ADAPTIVETESS_Y, D3DRS_ADAPTIVETESS_Z, D3DRS_ADAPTIVETESS_W,
    D3DRS_ENABLEADAPTIVETESSELLATION, D3DRS_NORMALIZENORMALS, D3DRS_SPECULARENABLE, D3DRS_SHADEMODE};

}  // namespace

// Packs the sparse sampler numbers into consecutive slots: the ordinary samplers first, then the
// displacement map sampler (256) and the four vertex texture samplers (257 to 260). Sampler 258
// thus lands in slot D3D9_MAX_SAMPLERS + 2.
unsigned NullSamplerSlot(uint32_t sampler) {
    if (sampler < D3D9_MAX_SAMPLERS)
        return sampler;
    if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
        return D3D9_MAX_SAMPLERS + (sampler - D3DDMAPSAMPLER);
    // An unknown sampler gives one past the last slot, which must not be used as an index.
    return NULL_SAMPLER_SLOTS;
}

// D3DSBT_ALL turns on both the pixel and the vertex flag, so the later sections add up for it. The
// mask is cleared first because SetBits only adds to it.
void NullStateMaskFor(D3DSTATEBLOCKTYPE type, NullStateMask* mask) {
    std::memset(mask, 0, sizeof(*mask));
    const bool all = type == D3DSBT_ALL;
    const bool pixel = all || type == D3DSBT_PIXELSTATE;
    const bool vertex = all || type == D3DSBT_VERTEXSTATE;
    if (all) {
        SetBits(mask->renderStates, D3D9_RENDER_STATES);
    } else {
        uint64_t vertexStates[4] = {};
        // State 137 (D3DRS_LIGHTING), for example, is bit 9 of word 2.
        for (uint32_t state : VERTEX_RENDER_STATES)
            vertexStates[state / 64] |= uint64_t{1} << (state % 64);
        for (unsigned i = 0; i < 4; ++i) {
            uint64_t every[4] = {};
            SetBits(every, D3D9_RENDER_STATES);
            // A pixel block takes every render state missing from the vertex list, so a state
            // added to that list leaves the pixel blocks at the same time.
            mask->renderStates[i] = vertex ? vertexStates[i] : every[i] & ~vertexStates[i];
        }
    }
    const uint16_t allSampler = (1u << D3D9_SAMPLER_STATES) - 1;
    // Without the pixel side, a sampler keeps just its displacement map offset.
    for (uint16_t& sampler : mask->samplerStates)
        sampler = pixel ? allSampler : static_cast<uint16_t>(1u << D3DSAMP_DMAPOFFSET);
    const uint64_t vertexStage = uint64_t{1} << D3DTSS_TEXCOORDINDEX | uint64_t{1} << D3DTSS_TEXTURETRANSFORMFLAGS;
    const uint64_t allStage = (uint64_t{1} << D3D9_STAGE_STATES) - 1;
    // The two texture coordinate states go to the vertex side and the rest to the pixel side. The
    // full block has to be tested first, since pixel is true for it as well.
    for (uint64_t& stage : mask->stageStates)
        stage = all ? allStage : pixel ? allStage & ~vertexStage : vertexStage;
    // These parts belong to the full block alone, so a pixel or vertex block holds no reference to
    // a texture, a stream buffer or an index buffer.
    if (all) {
        mask->textures = (1u << NULL_SAMPLER_SLOTS) - 1;
        mask->streams = 0xFFFF;
        mask->indices = mask->viewport = mask->scissor = mask->material = true;
        mask->clipPlanes = (1u << D3D9_MAX_CLIP_PLANES) - 1;
        SetBits(mask->transforms, NULL_TRANSFORMS);
    }
    if (vertex) {
        mask->frequencies = 0xFFFF;
        mask->declaration = mask->fvf = mask->vertexShader = true;
        SetBits(mask->vsConstF, D3D9_VS_CONST_F);
        mask->vsConstI = mask->vsConstB = 0xFFFF;
    }
    if (pixel) {
        mask->pixelShader = true;
        SetBits(mask->psConstF, D3D9_PS_CONST_F);
        mask->psConstI = mask->psConstB = 0xFFFF;
    }
}

// Serves both directions, device to block and block to device. Parts outside the mask keep their
// value in the target, and object pointers go through Assign so that each side owns its own
// references.
void NullStateCopy(NullState* to, const NullState& from, const NullStateMask& mask) {
    CopyMasked(to->renderStates, from.renderStates, mask.renderStates, D3D9_RENDER_STATES);
    for (unsigned s = 0; s < NULL_SAMPLER_SLOTS; ++s) {
        // CopyMasked reads whole 64-bit words, so the 16-bit mask is widened into a local;
        // pointing at the field itself would read beyond it.
        const uint64_t samplers = mask.samplerStates[s];
        CopyMasked(to->samplerStates[s], from.samplerStates[s], &samplers, D3D9_SAMPLER_STATES);
        if (mask.textures >> s & 1)
            Assign(to->textures[s], from.textures[s]);
    }
    for (unsigned s = 0; s < D3D9_MAX_STAGES; ++s)
        CopyMasked(to->stageStates[s], from.stageStates[s], &mask.stageStates[s], D3D9_STAGE_STATES);
    for (unsigned s = 0; s < D3D9_MAX_STREAMS; ++s) {
        // Buffer, offset and stride move together, while the frequency has its own mask bit: a
        // vertex block changes the frequency and leaves the bound buffer alone.
        if (mask.streams >> s & 1) {
            Assign(to->streams[s].buffer, from.streams[s].buffer);
            to->streams[s].offset = from.streams[s].offset;
            to->streams[s].stride = from.streams[s].stride;
        }
        if (mask.frequencies >> s & 1)
            to->streams[s].frequency = from.streams[s].frequency;
    }
    if (mask.indices)
        Assign(to->indices, from.indices);
    if (mask.declaration)
        Assign(to->declaration, from.declaration);
    if (mask.fvf)
        to->fvf = from.fvf;
    if (mask.vertexShader)
        Assign(to->vertexShader, from.vertexShader);
    if (mask.pixelShader)
        Assign(to->pixelShader, from.pixelShader);
    CopyMasked(to->vsConstF, from.vsConstF, mask.vsConstF, D3D9_VS_CONST_F);
    CopyMasked(to->psConstF, from.psConstF, mask.psConstF, D3D9_PS_CONST_F);
    // Widened for the same reason as the sampler masks.
    const uint64_t vsConstI = mask.vsConstI, psConstI = mask.psConstI;
    const uint64_t vsConstB = mask.vsConstB, psConstB = mask.psConstB;
    CopyMasked(to->vsConstI, from.vsConstI, &vsConstI, D3D9_CONST_I);
    CopyMasked(to->psConstI, from.psConstI, &psConstI, D3D9_CONST_I);
    CopyMasked(to->vsConstB, from.vsConstB, &vsConstB, D3D9_CONST_B);
    CopyMasked(to->psConstB, from.psConstB, &psConstB, D3D9_CONST_B);
    if (mask.viewport)
        to->viewport = from.viewport;
    if (mask.scissor)
        to->scissor = from.scissor;
    if (mask.material)
        to->material = from.material;
    const uint64_t clipPlanes = mask.clipPlanes;
    CopyMasked(to->clipPlanes, from.clipPlanes, &clipPlanes, D3D9_MAX_CLIP_PLANES);
    CopyMasked(to->transforms, from.transforms, mask.transforms, NULL_TRANSFORMS);
}

// Gives back the references a state holds and nulls the slots, so a second call does nothing.
// Plain values stay as they are. The casts are needed because Assign cannot deduce its type from a
// bare nullptr.
void NullStateRelease(NullState* state) {
    for (auto& texture : state->textures)
        Assign(texture, static_cast<IDirect3DBaseTexture9*>(nullptr));
    for (NullStream& stream : state->streams)
        Assign(stream.buffer, static_cast<IDirect3DVertexBuffer9*>(nullptr));
    Assign(state->indices, static_cast<IDirect3DIndexBuffer9*>(nullptr));
    Assign(state->declaration, static_cast<IDirect3DVertexDeclaration9*>(nullptr));
    Assign(state->vertexShader, static_cast<IDirect3DVertexShader9*>(nullptr));
    Assign(state->pixelShader, static_cast<IDirect3DPixelShader9*>(nullptr));
}

// With an empty mask, Capture and Apply copy nothing until the mask is filled. The pointers have
// to start out null, because Assign releases whatever a slot holds.
CNullStateBlock::CNullStateBlock(CNullDevice* device) : CNullObject(device, "sb") {
    m_state = NullState{};
    std::memset(&m_mask, 0, sizeof(m_mask));
}

CNullStateBlock::~CNullStateBlock() { NullStateRelease(&m_state); }

// Refreshes the values of the parts already in the mask; the mask itself does not change. An
// injected fault comes before the recording check, and either failure leaves the earlier capture
// intact. On success the objects captured before are released as the new ones replace them.
D3d9Result CNullStateBlock::Capture() {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_Capture, Name());
    D3d9Result result = call.Fault();
    if (result == D3D_OK && m_device->Recording())
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK)
        NullStateCopy(&m_state, m_device->State(), m_mask);
    return call.Done(result);
}

// The same copy in the other direction. The block keeps its own references, so it can be applied
// again even after the device has bound other objects. A fault or a recording in progress leaves
// the device state untouched.
D3d9Result CNullStateBlock::Apply() {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_Apply, Name());
    D3d9Result result = call.Fault();
    if (result == D3D_OK && m_device->Recording())
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK)
        NullStateCopy(&m_device->State(), m_state, m_mask);
    return call.Done(result);
}
