// The composited character: its components and colours, scheduling, and
// the update steps that regroup its pieces and paint its textures.

#include "Vara/Composite/CpsComposite.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Model/ModelFile.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"

namespace {

// Builds a character from component slots: their meshes go onto a main model and onto models
// carried on it, and their textures are painted into one final colour and one final normal
// texture. Setters change slots, colours or visibility, mark what became invalid in m_flags and
// m_componentTexInvalid, and call Reschedule, which picks the state to work from. Update then
// steps through geometry, scratch textures, painting and the wait for the model; it may return
// part way and resumes from the stored state. Creation must run one of the Init methods before the
// composite is used, and references decide how long it lives.
constexpr uint8_t COMPOSITE_EXTRA_ALLOC_TAG = 1;

// Holds each type from 0 to 14 once. Meshes are grouped and textures painted in this order, and
// m_paintProgress is an index into it, not a type: progress 4 means type 5, and type 4 follows at
// progress 7.
constexpr unsigned PAINT_ORDER[COMPOSITE_COMPONENT_TYPES] = {0, 1, 2, 3, 5, 6, 7, 4, 8, 9, 10, 11, 14, 13, 12};

// Types 8 to 14 have dye colours of their own, stored at positions 0 to 6, so type 11 is position
// 3. Types below 8 take their colours from the character and get COMPOSITE_NO_POSITION.
unsigned PositionOf(unsigned type) { return type >= 8 && type < COMPOSITE_COMPONENT_TYPES ? type - 8 : COMPOSITE_NO_POSITION; }

// The model's texture type is the graphics layer's texture.
ModelTexture* AsModelTexture(GrTexture* texture) { return reinterpret_cast<ModelTexture*>(texture); }

// An exact comparison, so the smallest change in one field makes SetAppearance treat the colour as
// new.
bool SameColor(const CompositeColor& a, const CompositeColor& b) {
    return a.brightness == b.brightness && a.contrast == b.contrast && a.hue == b.hue &&
           a.saturation == b.saturation && a.lightness == b.lightness;
}

// Model load flags of the creation flags.
uint32_t ModelLoadFlags(uint32_t flags) {
    // Bits that are not tested here have no effect, so callers can pass the whole of m_flags.
    uint32_t load = 0;
    if (flags & 0x1)
        load |= 0x200040;
    if (flags & 0x20)
        load |= MODEL_LOAD_SYNCHRONOUS;
    if (flags & 0x4)
        load |= 0x800;
    if (flags & 0x2)
        load |= 0x400;
    if (flags & 0x80)
        load |= MODEL_LOAD_NO_DEFAULT_ANIMATIONS;
    if (flags & 0x100)
        load |= 0x40000;
    if (flags & 0x200)
        load |= 0x80000;
    return load;
}

// Load flags of the meshes given to a model: synchronous with the creation's
// synchronous flag, a main model's flag, and the extra model flags.
uint32_t MeshLoadFlags(uint32_t flags) {
    // These are set around LoadAnimationFiles, while ModelLoadFlags goes into the description a
    // model is created from.
    uint32_t load = (flags & COMPOSITE_CREATE_SYNCHRONOUS) ? MODEL_LOAD_SYNCHRONOUS : 0;
    if (flags & COMPOSITE_CREATE_MAIN_MODEL)
        load |= 0x400;
    if (flags & COMPOSITE_CREATE_MODEL_EXTRA)
        load |= 0x200040;
    return load;
}

// Three material constants of a colour: column j of the matrix's 3 x 3
// part and the offset of row j, in 0 to 1.
void SetColorConstants(IModel* model, const CompositeColor& color, const uint32_t codes[3]) {
    float matrix[3][4];
    CompositeColorMatrix(color, matrix);
    for (unsigned j = 0; j < 3; ++j) {
        // For j = 1 this is matrix[0][1], matrix[1][1], matrix[2][1] and matrix[1][3] / 255; an
        // offset of 51 becomes 0.2.
        const float value[4] = {matrix[0][j], matrix[1][j], matrix[2][j], matrix[j][3] / 255.0f};
        model->SetMaterialConstant(codes[j], value, false);
    }
}

// Bone-scale regions as the model's weighted sets: each region's value is
// the set's weight, its bones the set's descriptors, its ranges (one a
// bone, when given) the factors of a negative and a positive weight.
void ApplyRegions(IModel* model, const TArray<CompositeBoneScaleRegion>& regions) {
    // Works in two passes. The first lays the bones of all regions end to end in descs, with two
    // factors a bone; the second makes sets that point into those arrays. Taking the pointers in
    // the first pass would leave them dangling as soon as an array grew.
    TArray<BoneScaleDesc> descs;
    TArray<float> factors;
    for (const CompositeBoneScaleRegion& region : regions) {
        for (unsigned b = 0; b < region.bones.Count(); ++b) {
            const CompositeBoneScaleBone& bone = region.bones[b];
            BoneScaleDesc desc = {};
            desc.bone = bone.name;
            // The low two bits come from the data; rotation, scale and translation are switched on
            // for every bone.
            desc.flags = (bone.flags & 3u) | BONE_SCALE_ROTATE | BONE_SCALE_SCALE | BONE_SCALE_TRANSLATE;
            for (unsigned k = 0; k < 3; ++k) {
                desc.rotation[k] = bone.rotate[k];
                desc.scale[k] = bone.scale[k];
                desc.translationScale[k] = bone.translate[k];
            }
            descs.Add(desc);
            // Ranges count only when there is exactly one for each bone. Otherwise both factors
            // are 1, and the region's value acts unscaled in both directions.
            const bool ranged = region.ranges.Count() == region.bones.Count();
            factors.Add(ranged ? region.ranges[b].min : 1.0f);
            factors.Add(ranged ? region.ranges[b].max : 1.0f);
        }
    }
    TArray<BoneScaleSet> sets;
    unsigned at = 0;
    for (const CompositeBoneScaleRegion& region : regions) {
        const unsigned count = region.bones.Count();
        // A region without bones makes no set. For regions of 3 and 2 bones, the second set starts
        // at descriptor 3 and at factor 6, as there are two factors a bone.
        if (count)
            sets.Add(BoneScaleSet{region.value, count, descs.Data() + at,
                                  reinterpret_cast<const float(*)[2]>(factors.Data() + 2 * at)});
        at += count;
    }
    // With no sets the model is not called, so sets it was given before stay in force.
    if (sets.Count())
        model->SetBoneScaleSets(sets.Count(), sets.Data());
}

}  // namespace

// Only the low ten bits are taken from the caller; the other bits of m_flags, which the update
// steps use, start clear. The object has no race, slots or model until an Init method has run.
CompositePlayer::CompositePlayer(uint32_t flags, Token64 animRole) : m_flags(flags & 0x3FF), m_animRole(animRole) {
    // Model loads are labelled with the creator's site when one is active.
    const char* file = nullptr;
    unsigned line = 0;
    if (ModelGetLoadTrace(&file, &line) && file) {
        m_traceFile = file;
        m_traceLine = line;
    }
}

CompositePlayer::~CompositePlayer() {
    // The user count is read while this composite is still joined, so more than 1 means that
    // somebody else uses the pair. CompositeVariantLeave has to come after both reads. The key
    // must be built from the same race, variant and flags as at the join, or a different entry
    // would be left.
    if (m_variant.IsValid()) {
        ASSERTMSG(!(m_flags & COMPOSITE_PLAYER_PAINTS_SHARED) || m_updateState == COMPOSITE_STATE_DONE ||
                      CompositeVariantUsers(CompositeVariantKeyMake(m_race, m_variant,
                                                                    m_flags & COMPOSITE_CREATE_LOW_RESOLUTION,
                                                                    m_flags & COMPOSITE_CREATE_NO_HEAD_PIECES)) <= 1,
                  "m_updateState == COMPOSITE_STATE_DONE");
        // The painter goes first while its model still loads: the model
        // stays until it has loaded.
        if ((m_flags & COMPOSITE_PLAYER_PAINTS_SHARED) && m_model && !m_model->IsLoaded() &&
            CompositeVariantUsers(CompositeVariantKeyMake(m_race, m_variant, m_flags & COMPOSITE_CREATE_LOW_RESOLUTION,
                                                          m_flags & COMPOSITE_CREATE_NO_HEAD_PIECES)) > 1)
            CompositeKeepVariantModel(m_model);
        CompositeVariantLeave(CompositeVariantKeyMake(m_race, m_variant, m_flags & COMPOSITE_CREATE_LOW_RESOLUTION,
                                                      m_flags & COMPOSITE_CREATE_NO_HEAD_PIECES));
    }
    for (GrTexture** texture : {&m_finalColor, &m_finalNormal}) {
        if (*texture)
            (*texture)->Release();
        *texture = nullptr;
    }
    if (m_extraTexture)
        m_extraTexture->Release();
    m_extraTexture = nullptr;
    CompositeTextureSetRelease(&m_prefetch);
    CompositeScratchRelease(&m_scratchColor, &m_scratchNormal);
    m_flags &= ~COMPOSITE_PLAYER_WAITING_ON_MODEL_GEO;
    // This still calls OnLinkedModelRemoved for carried models that were shown, so a registered
    // listener has to stay alive until it is removed or the composite is gone.
    ReleaseModel();
    Unschedule();
}

// The last reference deletes the object, so a caller must not touch it afterwards.
void CompositePlayer::Release() {
    ASSERTMSG(m_refs, "m_refCount.count");
    if (m_refs && --m_refs == 0)
        MemDelete(this);
}

// --- Construction ------------------------------------------------------------------

void CompositePlayer::SetSlot(unsigned type, Token64 token) {
    // Keeps token and data in step: a token the race has no data for empties the slot, so a valid
    // token implies non-null data. It needs m_race and marks nothing invalid; that is left to the
    // caller.
    Slot& slot = m_components[type];
    slot.token = token;
    slot.data = token.IsValid() ? CompositeFindComponent(false, m_race, token) : nullptr;
    if (!slot.data)
        slot.token = Token64();
}

// Marks the geometry and every texture invalid while the state is CREATED, in which Reschedule
// does nothing. The Init methods can then fill slots and build the model, and start the first
// round by moving to IDLE and calling Reschedule. Position colours must be in place before this
// call, as they are copied here.
void CompositePlayer::Initialise(const Colors& colors) {
    Schedule();
    m_flags |= COMPOSITE_PLAYER_COMPONENT_GEO_INVALID;
    m_componentTexInvalid = COMPOSITE_ALL_TYPES;
    m_visibility = COMPOSITE_ALL_TYPES;
    m_updateState = COMPOSITE_STATE_CREATED;
    m_colors = colors;
    m_renderCopy = colors;
    for (unsigned p = 0; p < COMPOSITE_TEXTURE_POSITIONS; ++p)
        m_renderColors[p] = m_positionColors[p];
    m_hideMask = 0;
}

CompositePlayer::HeadTokens CompositePlayer::HeadFromAppearance(const CompositeAppearance& a) const {
    // The pointer is used untested, so the race has to be one the data knows.
    const PackCompositeRaceDataV18 race = *CompositeGetRaceData(a.race);
    // The number comes from the character's record: a variant the data does
    // not have shows the part's first rather than leaving the head bare.
    const auto pick = [&a](const uint64_t* list, uint32_t count, unsigned index, unsigned number) {
        if (!count)
            return Token64();
        // The index wraps round the list: with 5 faces, index 7 gives entry 2. Number 0 is not
        // looked up, so the missing-variant fallback applies to other numbers.
        const Token64 part(list[index % count]);
        const Token64 numbered = part.WithNumber(number);
        if (number && !CompositeFindComponent(false, a.race, numbered)) {
            LogPrintfA(LOG_ERROR, "composite: no variant %u of a head part; its first is shown", number);
            return part;
        }
        return numbered;
    };
    HeadTokens head;
    head.face = pick(race.faces, race.faceCount, a.faceIndex, a.faceNumber);
    head.hair = pick(race.hairStyles, race.hairCount, a.hairIndex, a.hairNumber);
    head.ears = pick(race.ears, race.earsCount, a.earsIndex, a.earsNumber);
    // The beard index counts from 1, with 0 for no beard: index 3 picks entry 2 of the list.
    head.beard = a.beardIndex && race.beardCount ? pick(race.beard, race.beardCount, a.beardIndex - 1u, a.beardNumber)
                                                 : Token64();
    return head;
}

void CompositePlayer::SetBodySkins(unsigned number) {
    // Fills slots 0 to 3 with the same skin number; a piece the race does not have leaves its slot
    // empty.
    SetSlot(0, Token64("skinbc").WithNumber(number));
    SetSlot(2, Token64("skinbh").WithNumber(number));
    SetSlot(3, Token64("skinbl").WithNumber(number));
    SetSlot(1, Token64("skinbf").WithNumber(number));
}

void CompositePlayer::InitFromAppearance(const CompositeAppearance& a) {
    // The race comes first because SetSlot looks its tokens up in it.
    m_race = a.race;
    m_head = HeadFromAppearance(a);
    m_bodySkin = a.bodySkinNumber;
    Colors colors{a.eyeColor, a.hairColor1, a.hairColor2, a.patternColor, a.skinColor, a.skinPatternIndex};
    Initialise(colors);
    SetSlot(7, m_head.ears);
    SetSlot(5, m_head.face);
    SetSlot(6, m_head.hair);
    SetSlot(4, m_head.beard);
    SetBodySkins(m_bodySkin);
    const uint32_t size = CompositeTexSize(m_flags & COMPOSITE_CREATE_LOW_RESOLUTION);
    // The final textures have to exist before RebuildModel, which hands them to the new model as
    // its blit textures.
    m_finalColor = CompositeCreateFinalTexture(COMPOSITE_TEX_BASE, size);
    m_finalNormal = CompositeCreateFinalTexture(COMPOSITE_TEX_NORMAL, size);
    RebuildModel();
    // Follows RebuildModel so that the texture can be applied to a model that is already there.
    SetExtraTexture(a.extraTextureSlot, a.extraTextureFile.Str());
    m_updateState = COMPOSITE_STATE_IDLE;
    Reschedule();
    ApplyBoneScales(a);
}

void CompositePlayer::InitFromVariant(Token64 raceToken, Token64 variant) {
    m_race = raceToken;
    m_variant = variant;
    Colors colors{COMPOSITE_COLOR_NEUTRAL, COMPOSITE_COLOR_NEUTRAL, COMPOSITE_COLOR_NEUTRAL,
                  COMPOSITE_COLOR_NEUTRAL, COMPOSITE_COLOR_NEUTRAL, 0};
    const PackCompositeVariantV18* found = CompositeFindVariant(raceToken, variant);
    Token64 head[COMPOSITE_COMPONENT_TYPES];
    // An unknown variant is not an error here: it gets neutral colours, the number 0 body skins
    // and nothing else.
    if (found) {
        const PackCompositeVariantV18 record = *found;
        CompositeColorFromPacked(record.eyeColor, &colors.eye);
        CompositeColorFromPacked(record.hairColor, &colors.hair1);
        CompositeColorFromPacked(record.hairColor2, &colors.hair2);
        CompositeColorFromPacked(record.patternColor, &colors.pattern);
        CompositeColorFromPacked(record.skinColor, &colors.skin);
        colors.skinPattern = record.skinIndex;
        for (uint32_t i = 0; i < record.componentCount; ++i) {
            const PackCompositeVariantComponentV18 piece = record.components[i];
            const PackCompositeFileDataV18* data = CompositeFindComponent(false, raceToken, Token64(piece.nameToken));
            if (!data)
                continue;
            // The type comes from the component data, not from the variant. If two pieces have the
            // same type, the later one replaces the token and, for types from 8 up, the colours of
            // the earlier.
            const unsigned type = data->type;
            if (type >= COMPOSITE_COMPONENT_TYPES)
                continue;
            if ((m_flags & COMPOSITE_CREATE_NO_HEAD_PIECES) && (type == 11 || type == 13))
                continue;
            // Stored before Initialise runs, since that copies the position colours into the
            // render colours.
            if (type >= 8) {
                for (unsigned c = 0; c < COMPOSITE_COLOR_CHANNELS; ++c)
                    CompositeColorFromPacked(piece.color[c], &m_positionColors[type - 8].channel[c]);
            }
            head[type] = Token64(piece.nameToken);
        }
        // Head parts the variant does not name: the first of the race's lists.
        const PackCompositeRaceDataV18 race = *CompositeGetRaceData(raceToken);
        // Face, hair and ears get a default; a beard does not, so a variant that names none has
        // none.
        if (!head[5].IsValid() && race.faceCount)
            head[5] = Token64(race.faces[0]);
        if (!head[6].IsValid() && race.hairCount)
            head[6] = Token64(race.hairStyles[0]);
        if (!head[7].IsValid() && race.earsCount)
            head[7] = Token64(race.ears[0]);
    }
    Initialise(colors);
    // The body skins (number 0) unless the variant names its own.
    SetBodySkins(0);
    // Slots 0 to 3 keep the number 0 skins set above unless the variant names a replacement. From
    // 4 up the token is taken as it is, and an invalid one empties the slot.
    for (unsigned type = 0; type < COMPOSITE_COMPONENT_TYPES; ++type)
        if (type >= 4 || head[type].IsValid())
            SetSlot(type, head[type]);
    // Like variants share one painted pair: the first paints it.
    const uint32_t size = CompositeTexSize(m_flags & COMPOSITE_CREATE_LOW_RESOLUTION);
    GrTexture* color = CompositeCreateFinalTexture(COMPOSITE_TEX_BASE, size);
    GrTexture* normal = CompositeCreateFinalTexture(COMPOSITE_TEX_NORMAL, size);
    // Keeps the two new textures reachable: a successful join may put the shared pair into color
    // and normal, and the textures made here are then released.
    GrTexture* own[2] = {color, normal};
    const CompositeVariantKey key = CompositeVariantKeyMake(raceToken, variant, m_flags & COMPOSITE_CREATE_LOW_RESOLUTION,
                                                            m_flags & COMPOSITE_CREATE_NO_HEAD_PIECES);
    if (CompositeVariantJoin(key, this, &color, &normal)) {
        // The pair is painted (or being painted) by the first: this one
        // paints nothing, but its model still takes the variant's meshes.
        own[0]->Release();
        own[1]->Release();
        // Initialise left the geometry flag set, so Reschedule below still moves DONE to the
        // geometry step. That step loads the meshes, finds no texture to paint and finishes.
        m_componentTexInvalid = 0;
        m_updateState = COMPOSITE_STATE_DONE;
    } else {
        m_flags |= COMPOSITE_PLAYER_PAINTS_SHARED;
    }
    m_finalColor = color;
    m_finalNormal = normal;
    RebuildModel();
    // The index 0xFFFFFFFF means that the variant has no bone scales.
    if (found && found->boneScaleIndex != 0xFFFFFFFFu && m_model) {
        TArray<CompositeBoneScaleRegion> regions;
        TArray<CompositeMorphWeight> weights;
        if (CompositeEvalBoneScale(found->boneScaleIndex, &regions, &weights)) {
            TArray<ModelMorphWeight> morphs;
            for (const CompositeMorphWeight& weight : weights)
                morphs.Add(ModelMorphWeight{weight.name, weight.value, 0});
            if (morphs.Count())
                m_model->SetMorphWeights(morphs.Count(), morphs.Data());
            ApplyRegions(m_model, regions);
        }
    }
    // The painter is still in CREATED, which Reschedule ignores, and has to be moved to IDLE for
    // its first round to start.
    if (m_updateState != COMPOSITE_STATE_DONE)
        m_updateState = COMPOSITE_STATE_IDLE;
    Reschedule();
}

// --- Scheduling ----------------------------------------------------------------------

void CompositePlayer::Reschedule() {
    // Chooses where the next Update begins. Callers set the invalid bits first, because those
    // decide between the geometry step and painting alone. GEOMETRY, REPAINT and CREATED fall to
    // the default and stay as they are: a regroup or another round is due anyway, or creation is
    // still running.
    const bool geometry = m_flags & COMPOSITE_PLAYER_COMPONENT_GEO_INVALID;
    switch (m_updateState) {
    case COMPOSITE_STATE_IDLE:
    case COMPOSITE_STATE_DONE:
        if (!geometry && !m_componentTexInvalid)
            return;  // nothing changed
        m_updateState = geometry ? COMPOSITE_STATE_GEOMETRY : COMPOSITE_STATE_SCRATCH;
        m_flags |= COMPOSITE_PLAYER_RENDER_COPY_STALE;
        Unschedule();
        Schedule();
        break;
    case COMPOSITE_STATE_SCRATCH:
        // Nothing has been painted in this round yet, so it can step back to the geometry. A
        // texture change needs no new state, as its bits are in the mask when painting begins.
        if (geometry) {
            m_updateState = COMPOSITE_STATE_GEOMETRY;
            m_flags |= COMPOSITE_PLAYER_RENDER_COPY_STALE;
        }
        break;
    // A round under way is not broken off. Update finishes it, sees REPAINT and starts another
    // that takes in the changes.
    case COMPOSITE_STATE_PAINTING: m_updateState = COMPOSITE_STATE_REPAINT; break;
    case COMPOSITE_STATE_WAIT_MODEL:
        // Painted, the model still loading: what changed since is painted in
        // another round. Left here, finishing would clear it unpainted and a
        // changed geometry would keep the composite from ever being ready.
        m_updateState = geometry ? COMPOSITE_STATE_GEOMETRY : COMPOSITE_STATE_SCRATCH;
        m_flags |= COMPOSITE_PLAYER_RENDER_COPY_STALE;
        Unschedule();
        Schedule();
        break;
    default: break;
    }
}

void CompositePlayer::InvalidateType(unsigned type, bool geometry) {
    ASSERTMSG(!m_variant.IsValid(), "!m_variantToken");
    if (geometry)
        m_flags |= COMPOSITE_PLAYER_COMPONENT_GEO_INVALID;
    m_componentTexInvalid |= 1u << type;
    // The piece's hide bits cover or uncover other types, which need painting as well. They are
    // read from the slot as it is now, so call this before emptying a slot, to reach what the old
    // piece hid, and after filling one, to reach what the new piece hides. The caller still has to
    // call Reschedule.
    if (const PackCompositeFileDataV18* data = m_components[type].data)
        m_componentTexInvalid |= CompositeTypesTouchedByHideBits(data->hideFlags) & COMPOSITE_ALL_TYPES;
    if (type == 11 || type == 13 || type == 14)
        m_componentTexInvalid |= COMPOSITE_HEAD_GROUP;
    m_flags |= COMPOSITE_PLAYER_RENDER_COPY_STALE;
}

// --- Components and colours ------------------------------------------------------------

unsigned CompositePlayer::GetComponentType(Token64 item) const {
    ASSERTMSG(item.IsValid(), "itemToken");
    // The type is looked up in the race's data, so the item need not be worn. An unknown item
    // gives 0xFFFFFFFF, which callers rule out by comparing with COMPOSITE_COMPONENT_TYPES.
    const PackCompositeFileDataV18* data = item.IsValid() ? CompositeFindComponent(false, m_race, item) : nullptr;
    return data ? data->type : 0xFFFFFFFFu;
}

void CompositePlayer::GetComponentTokens(Token64 tokens[COMPOSITE_COMPONENT_TYPES]) const {
    ASSERTMSG(tokens, "compositeTokens");
    for (unsigned type = 0; type < COMPOSITE_COMPONENT_TYPES; ++type)
        tokens[type] = m_components[type].token;
}

void CompositePlayer::SetComponent(Token64 item, const CompositeChannelColors& colors) {
    ASSERTMSG(item.IsValid(), "itemToken");
    const PackCompositeFileDataV18* found = item.IsValid() ? CompositeFindComponent(false, m_race, item) : nullptr;
    if (!found)
        return;
    const PackCompositeFileDataV18 data = *found;
    const unsigned type = data.type;
    if (type >= COMPOSITE_COMPONENT_TYPES)
        return;
    const unsigned position = PositionOf(type);
    // Setting a worn piece again costs nothing unless a channel it dyes has changed. With
    // maskDye[1] at 0, a new colour in channel 1 is ignored. Types without a position skip this
    // test and are set again even when the token is the same.
    if (m_components[type].token == item && position != COMPOSITE_NO_POSITION) {
        // Only the channels the piece dyes matter.
        bool differs = false;
        for (unsigned c = 0; c < COMPOSITE_COLOR_CHANNELS; ++c) {
            const CompositeColor& a = colors.channel[c];
            const CompositeColor& b = m_positionColors[position].channel[c];
            if (data.maskDye[c] && (a.brightness != b.brightness || a.contrast != b.contrast || a.hue != b.hue ||
                                    a.saturation != b.saturation || a.lightness != b.lightness))
                differs = true;
        }
        if (!differs)
            return;
    }
    ASSERTMSG(!m_variant.IsValid(), "!m_variantToken");
    if (m_variant.IsValid())
        return;
    // Taking the old piece off first marks what its hide bits covered and drops the colour
    // overrides of its position. The new piece therefore starts with the colours passed in.
    if (m_components[type].token.IsValid())
        RemoveComponent(m_components[type].token);
    SetSlot(type, item);
    if (position != COMPOSITE_NO_POSITION)
        m_positionColors[position] = colors;
    InvalidateType(type, true);
    Reschedule();
}

void CompositePlayer::SetChannelColor(Token64 component, unsigned channel, const CompositeColor& color) {
    const unsigned type = GetComponentType(component);
    const unsigned position = type < COMPOSITE_COMPONENT_TYPES ? PositionOf(type) : COMPOSITE_NO_POSITION;
    if (position == COMPOSITE_NO_POSITION || channel >= COMPOSITE_COLOR_CHANNELS)
        return;
    // Overrides are kept apart from the piece's own colours, so ClearChannelColors can bring those
    // back. The component serves to find the position and is not compared with the piece worn
    // there.
    m_overrides[position].channel[channel] = color;
    m_overrideMask[position] |= 1u << channel;
    InvalidateType(type, false);
    Reschedule();
}

CompositeColor CompositePlayer::GetChannelColor(Token64 component, unsigned channel) const {
    const unsigned type = GetComponentType(component);
    const unsigned position = type < COMPOSITE_COMPONENT_TYPES ? PositionOf(type) : COMPOSITE_NO_POSITION;
    // Reports overrides alone: a channel without one gives the neutral colour, not the colour the
    // piece was set with.
    if (position != COMPOSITE_NO_POSITION && channel < COMPOSITE_COLOR_CHANNELS &&
        (m_overrideMask[position] & (1u << channel)))
        return m_overrides[position].channel[channel];
    return COMPOSITE_COLOR_NEUTRAL;
}

void CompositePlayer::ClearChannelColors() {
    ASSERTMSG(!m_variant.IsValid(), "!m_variantToken");
    for (unsigned p = 0; p < COMPOSITE_TEXTURE_POSITIONS; ++p) {
        if (m_overrideMask[p]) {
            m_overrideMask[p] = 0;
            // Position p belongs to type p + 8, so position 3 marks type 11. The meshes stay as
            // they are.
            InvalidateType(p + 8, false);
        }
    }
    if (m_componentTexInvalid)
        Reschedule();
}

void CompositePlayer::RemoveComponent(Token64 component) {
    for (unsigned type = 0; type < COMPOSITE_COMPONENT_TYPES; ++type) {
        if (m_components[type].token.IsValid() && m_components[type].token == component) {
            ClearComponent(type);
            return;
        }
    }
}

void CompositePlayer::ClearComponent(unsigned type) {
    if (type >= COMPOSITE_COMPONENT_TYPES || !m_components[type].token.IsValid())
        return;
    // Has to come before the slot is emptied, because InvalidateType reads the hide bits of the
    // piece that is leaving.
    InvalidateType(type, true);
    m_components[type] = Slot{};
    const unsigned position = PositionOf(type);
    if (position != COMPOSITE_NO_POSITION)
        m_overrideMask[position] = 0;
    Reschedule();
}

void CompositePlayer::SetComponentColors(Token64 component, const CompositeChannelColors& colors) {
    ASSERTMSG(component.IsValid(), "compositeToken");
    const unsigned type = GetComponentType(component);
    // The piece must be the one worn. Its colours are replaced, but a channel with an override
    // keeps showing the override, which TakeRenderCopy prefers.
    if (type >= COMPOSITE_COMPONENT_TYPES || !(m_components[type].token == component))
        return;
    const unsigned position = PositionOf(type);
    if (position != COMPOSITE_NO_POSITION)
        m_positionColors[position] = colors;
    InvalidateType(type, false);
    Reschedule();
}

void CompositePlayer::RemoveAllComponents() {
    for (unsigned type = 0; type < COMPOSITE_COMPONENT_TYPES; ++type)
        if (m_components[type].token.IsValid())
            RemoveComponent(m_components[type].token);
}

void CompositePlayer::SetVisibility(uint32_t values, uint32_t mask) {
    // The mask names the types to change, and the others keep their bit. With 0b0111 visible,
    // values 0b1000 and mask 0b1001 give 0b1110; the exclusive or below then marks types 0 and 3
    // for painting. The meshes are regrouped even if no bit changed.
    const uint32_t visibility = (values | (m_visibility & ~mask)) & COMPOSITE_ALL_TYPES;
    m_componentTexInvalid |= visibility ^ m_visibility;
    m_visibility = visibility;
    m_flags |= COMPOSITE_PLAYER_COMPONENT_GEO_INVALID | COMPOSITE_PLAYER_RENDER_COPY_STALE;
    Reschedule();
}

void CompositePlayer::GetShowBaseOverlap(unsigned type, bool* showBase, bool* showOverlap) const {
    // The answer rests on m_hideMask, which is worked out in RegroupGeometry. After a change of
    // components it describes the previous set until that step has run.
    ASSERTMSG(showBase, "showBase");
    ASSERTMSG(showOverlap, "showOverlap");
    *showBase = CompositeShowBase(type, m_hideMask);
    *showOverlap = CompositeShowOverlap(type, m_hideMask);
}

void CompositePlayer::AddListener(ICompositeNotify* notify) {
    ASSERTMSG(notify, "notify");
    for (ICompositeNotify* present : m_notify)
        ASSERTMSG(present != notify, "m_notifyArray[index] != notify");
    // The listener is not told of models that exist already; a caller can fetch those with
    // GetModel and GetLinkedModels.
    m_notify.Add(notify);
}

void CompositePlayer::RemoveListener(ICompositeNotify* notify) {
    ASSERTMSG(notify, "notify");
    for (unsigned i = 0; i < m_notify.Count(); ++i) {
        if (m_notify[i] == notify) {
            // The last listener moves into the gap, so the order is not kept. Do not remove one
            // from inside a notification: the loop there would pass over the listener that moved.
            m_notify[i] = m_notify[m_notify.Count() - 1];
            m_notify.RemoveAt(m_notify.Count() - 1);
            return;
        }
    }
}

// --- Update ---------------------------------------------------------------------------

void CompositePlayer::TakeRenderCopy() {
    // Painting reads this copy, not the setters' fields, so a setter has to raise the stale flag
    // for its change to show. An override wins channel by channel: with a mask of 0b0010, channel
    // 1 comes from the overrides and the others from the piece.
    if (!(m_flags & COMPOSITE_PLAYER_RENDER_COPY_STALE))
        return;
    m_renderCopy = m_colors;
    for (unsigned p = 0; p < COMPOSITE_TEXTURE_POSITIONS; ++p) {
        for (unsigned c = 0; c < COMPOSITE_COLOR_CHANNELS; ++c)
            m_renderColors[p].channel[c] =
                (m_overrideMask[p] & (1u << c)) ? m_overrides[p].channel[c] : m_positionColors[p].channel[c];
    }
    m_flags &= ~COMPOSITE_PLAYER_RENDER_COPY_STALE;
}

void CompositePlayer::RegroupGeometry() {
    TakeRenderCopy();
    const PackCompositeFileDataV18* records[COMPOSITE_COMPONENT_TYPES];
    for (unsigned type = 0; type < COMPOSITE_COMPONENT_TYPES; ++type)
        records[type] = m_components[type].data;
    const uint32_t mask = CompositeCombinedHideMask(records);
    // The exclusive or leaves the hide bits that changed since the last regroup, and the types
    // they touch are painted again. Types 4 to 7 go together: a touched mask of 0x20 becomes 0xF0.
    // A previous mask of 0, as after Initialise, adds nothing here.
    if (m_hideMask && mask != m_hideMask) {
        uint32_t touched = CompositeTypesTouchedByHideBits(mask ^ m_hideMask) & COMPOSITE_ALL_TYPES;
        if (touched & 0xF0)
            touched |= 0xF0;
        m_componentTexInvalid |= touched;
    }
    m_hideMask = mask;
    // The body skins that show through the shown pieces.
    m_skinTypes = 0;
    for (unsigned type : PAINT_ORDER) {
        if (!records[type] || !(m_visibility & (1u << type)) || !CompositeShowBase(type, m_hideMask))
            continue;
        // Bits 11 to 14 of the skin flags name the body skins 0 to 3 that a piece lets through.
        // Flags of 0x1800 set bits 0 and 1 of m_skinTypes, and Paint then paints types 0 and 1
        // even if their own meshes are not shown.
        const uint32_t skin = records[type]->skinFlags;
        for (unsigned bit = 0; bit < 4; ++bit)
            if (skin & (1u << (11 + bit)))
                m_skinTypes |= 1u << bit;
    }
    // The meshes of the shown pieces grouped by the animation role they move
    // with, in paint order: the character's own role goes onto the main
    // model, every other role onto a model carried on it.
    struct Group {
        Token64 role;
        TArray<uint32_t> meshes;
    };
    TArray<Group> groups;
    // A variant that wears a pair another painted paints nothing itself.
    const bool paints = !m_variant.IsValid() || (m_flags & COMPOSITE_PLAYER_PAINTS_SHARED);
    for (unsigned type : PAINT_ORDER) {
        const PackCompositeFileDataV18* data = records[type];
        if (!data || !(m_visibility & (1u << type)))
            continue;
        // A piece moves with the character's role unless its data names another.
        const Token64 role = data->animRoleOverride ? Token64(data->animRoleOverride) : m_animRole;
        unsigned g = 0;
        while (g < groups.Count() && !(groups[g].role == role))
            ++g;
        if (g == groups.Count())
            groups.Add(Group{role, {}});
        // The packed record's fields are read by value: they need not be aligned.
        const uint32_t base = data->meshBase, overlap = data->meshOverlap;
        if (CompositeShowBase(type, m_hideMask) && base) {
            groups[g].meshes.Add(base);
            // A base mesh on a carried model has its type painted again at each regroup. For a
            // variant that paints nothing the mask must stay 0, or Update would go on to the
            // scratch step instead of finishing.
            if (!(role == m_animRole) && paints)
                m_componentTexInvalid |= 1u << type;
        }
        if (CompositeShowOverlap(type, m_hideMask) && overlap)
            groups[g].meshes.Add(overlap);
    }
    bool ownGroup = false;
    for (const Group& group : groups)
        ownGroup |= group.role == m_animRole;
    // The main model's group is added even when empty, so the model is handed an empty mesh list
    // and the wait for its meshes is set in either case.
    if (!ownGroup)
        groups.Add(Group{m_animRole, {}});
    // Every carried model is up for replacement. LinkedModelFor supplies a successor for the roles
    // still in use, and SwapLinkedModels drops the entries that got none.
    for (LinkedModel& linked : m_linked)
        linked.swapPending = true;
    // The own role's group last, so the wait for the main model's meshes is
    // set after every carried model has been asked for its own.
    const uint32_t meshFlags = MeshLoadFlags(m_flags);
    for (unsigned pass = 0; pass < 2 && m_model; ++pass) {
        for (const Group& group : groups) {
            const bool own = group.role == m_animRole;
            if (own != (pass == 1))
                continue;
            IModel* target = own ? m_model : LinkedModelFor(group.role);
            if (!target)
                continue;
            TArray<TString<char16_t>> names;
            TArray<const char16_t*> list;
            char16_t path[FILE_ID_PATH_CHARS];
            for (uint32_t id : group.meshes) {
                FileConvertIdToPath(id, 0, path);
                names.Add(TString<char16_t>(path));
            }
            // The pointers are gathered after the names are complete, because adding a name may
            // move the strings.
            for (const TString<char16_t>& name : names)
                list.Add(name.Str());
            // While this flag stands, IsReady is false and, for a composite that is no variant,
            // the last update step waits.
            if (own)
                m_flags |= COMPOSITE_PLAYER_WAITING_ON_MODEL_GEO;
            // Carried models never load as a main model.
            const uint32_t saved = ModelGetLoadFlags();
            // The load flags are a global setting of the model library, so they are put back after
            // the call, or later loads elsewhere would inherit them.
            ModelSetLoadFlags(own ? meshFlags : meshFlags & ~0x400u);
            ModelLoadTraceBegin(m_traceFile, m_traceLine);
            target->LoadAnimationFiles(list.Count(), list.Data());
            ModelLoadTraceEnd();
            ModelSetLoadFlags(saved);
        }
    }
    m_flags &= ~COMPOSITE_PLAYER_COMPONENT_GEO_INVALID;
}

// The waiting model of the role's carried model, made and carried on the
// main model when there is none; null when the race has no skeleton for it.
IModel* CompositePlayer::LinkedModelFor(Token64 role) {
    // m_linked is sorted by role bits. The search stops at the role's entry or at the place where
    // it would be inserted.
    unsigned index = 0;
    while (index < m_linked.Count() && m_linked[index].role.Bits() < role.Bits())
        ++index;
    // A regroup that comes before the last one's models were swapped in uses the waiting model
    // again and gives it a new mesh list.
    if (index < m_linked.Count() && m_linked[index].role == role && m_linked[index].next)
        return m_linked[index].next;
    const uint32_t skeleton = CompositeGetAnimFile(m_race, role);
    if (!skeleton)
        return nullptr;
    char16_t file[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(skeleton, 0, file);
    // The carried model loads as the main one does, but never as a main model.
    ModelCreateDesc desc{file, ModelLoadFlags(m_flags & (COMPOSITE_CREATE_MODEL_EXTRA | COMPOSITE_CREATE_SYNCHRONOUS |
                                                         COMPOSITE_CREATE_REAPPLY_BONE_SCALES | 0x100 | 0x200))};
    desc.permutation = m_permutation.Bits();
    ModelLoadTraceBegin(m_traceFile, m_traceLine);
    IModel* model = ModelCreateFromFile(desc);
    ModelLoadTraceEnd();
    ASSERTMSG(model, "newModel");
    if (!model)
        return nullptr;
    // The carried model wears what the character's model is given by blit
    // slot (its emblem, on the pieces that show one).
    m_model->LinkModel(0, model, 0, MODEL_LINK_INHERIT_BLIT_TEXTURES, nullptr);
    // Inserting at the found index keeps the order. An entry that already shows a model keeps it
    // in current until the update ends, so the old piece does not vanish while the new one loads.
    // The reference from ModelCreateFromFile is held in next.
    if (index == m_linked.Count() || !(m_linked[index].role == role))
        m_linked.InsertAt(index) = LinkedModel{role, nullptr, nullptr, false};
    m_linked[index].next = model;
    m_linked[index].swapPending = true;
    return model;
}

void CompositePlayer::ReleaseLinkedModels() {
    // Both the shown and the waiting model are unlinked and released, but listeners hear of the
    // shown one alone, since the waiting one was never announced to them. The main model has to be
    // alive still, which is why ReleaseModel calls this first.
    for (LinkedModel& linked : m_linked) {
        for (IModel* model : {linked.current, linked.next}) {
            if (!model)
                continue;
            if (m_model)
                m_model->UnlinkModel(model);
            if (model == linked.current)
                for (unsigned i = 0; i < m_notify.Count(); ++i)
                    m_notify[i]->OnLinkedModelRemoved(model);
            model->Release();
        }
    }
    m_linked.Clear();
}

// At the end of an update the waiting carried models replace the shown ones;
// roles no group uses any more lose theirs.
void CompositePlayer::SwapLinkedModels() {
    // Runs backwards so that RemoveAt does not shift entries that are still to be visited.
    for (unsigned index = m_linked.Count(); index-- > 0;) {
        LinkedModel& linked = m_linked[index];
        if (!linked.swapPending)
            continue;
        linked.swapPending = false;
        IModel* old = linked.current;
        linked.current = linked.next;
        linked.next = nullptr;
        if (linked.current)
            for (unsigned i = 0; i < m_notify.Count(); ++i) {
                // Each listener is given a reference of its own and has to release it. The new
                // model is announced before the old one is unlinked and reported as removed.
                linked.current->AddRef();
                m_notify[i]->OnLinkedModelAdded(linked.current);
            }
        if (old) {
            if (m_model)
                m_model->UnlinkModel(old);
            for (unsigned i = 0; i < m_notify.Count(); ++i)
                m_notify[i]->OnLinkedModelRemoved(old);
            old->Release();
        }
        if (!linked.current)
            m_linked.RemoveAt(index);
    }
}

void CompositePlayer::GetLinkedModels(TArray<IModel*>* linkedModelsOut) const {
    ASSERTMSG(linkedModelsOut, "linkedModelsOut");
    ASSERTMSG(IsReady(), "IsReady()");
    if (!linkedModelsOut)
        return;
    // Models already in the array are released, so the caller must own a reference to whatever it
    // passes in. The models put in carry a new reference that the caller has to release.
    for (IModel* model : *linkedModelsOut)
        if (model)
            model->Release();
    linkedModelsOut->Clear();
    for (const LinkedModel& linked : m_linked)
        if (linked.current) {
            linked.current->AddRef();
            linkedModelsOut->Add(linked.current);
        }
}

unsigned CompositePlayer::AcquireScratch() {
    // A pair taken by an earlier call is kept. If none is to be had, the result goes back through
    // Update with the state still SCRATCH, and the next call asks again.
    if (!m_scratchColor) {
        const unsigned taken =
            CompositeScratchAcquire(m_flags & COMPOSITE_CREATE_LOW_RESOLUTION, &m_scratchColor, &m_scratchNormal);
        if (taken != COMPOSITE_UPDATE_DONE)
            return taken;
    }
    ASSERTMSG(m_scratchNormal, "m_scratchNormal");
    // A pooled scratch set holds whatever was painted into it last: a
    // partial repaint paints every type again.
    if (m_paintCount)
        m_componentTexInvalid = COMPOSITE_ALL_TYPES;
    return COMPOSITE_UPDATE_DONE;
}

CompositeChannelColors CompositePlayer::EffectiveColors(unsigned position) const { return m_renderColors[position]; }

unsigned CompositePlayer::Paint() {
    TakeRenderCopy();
    const bool onePer = m_flags & COMPOSITE_CREATE_ONE_PER_UPDATE;
    // Resumes at the stored index. A return while sources load or after a failed paint leaves the
    // index where it is, so the same component is tried again next time.
    for (; m_paintProgress < COMPOSITE_COMPONENT_TYPES; ++m_paintProgress) {
        const unsigned type = PAINT_ORDER[m_paintProgress];
        const Slot& slot = m_components[type];
        if (!slot.data || !(m_componentTexInvalid & (1u << type)))
            continue;
        bool paint = false;
        const bool showOverlap = CompositeShowOverlap(type, m_hideMask);
        // A piece needs a visible base with a mesh to be painted for itself; an overlap alone is
        // not enough.
        if ((m_visibility & (1u << type)) && CompositeShowBase(type, m_hideMask) && slot.data->meshBase)
            paint = true;
        if (m_skinTypes & (1u << type))
            paint = true;  // skin under a shown piece
        if (!paint)
            continue;
        CompositePaintArgs args = {};
        args.type = type;
        args.race = m_race;
        args.skinColor = m_renderCopy.skin;
        // The four colours depend on the type. From 8 up they are the piece's dye channels; 4 and
        // 6, the beard and the hair, take the two hair colours; the rest take skin, pattern and
        // the first hair colour.
        if (type >= 8) {
            const CompositeChannelColors colors = EffectiveColors(type - 8);
            for (unsigned c = 0; c < COMPOSITE_COLOR_CHANNELS; ++c)
                args.colors[c] = colors.channel[c];
        } else if (type == 4 || type == 6) {
            args.colors[0] = m_renderCopy.hair1;
            args.colors[1] = m_renderCopy.hair2;
            args.colors[2] = args.colors[3] = COMPOSITE_COLOR_NEUTRAL;
        } else {
            args.colors[0] = m_renderCopy.skin;
            args.colors[1] = m_renderCopy.pattern;
            args.colors[2] = m_renderCopy.hair1;
            args.colors[3] = COMPOSITE_COLOR_NEUTRAL;
        }
        args.showOverlap = showOverlap;
        args.lowResolution = m_flags & COMPOSITE_CREATE_LOW_RESOLUTION;
        args.skinPatternIndex = m_renderCopy.skinPattern;
        // Low-resolution sources load in the background first: the frame
        // does not wait for their files.
        if (m_prefetchType != type || m_prefetch.data != slot.data) {
            // The sources held belong to another type, or to a piece that was replaced while they
            // loaded.
            CompositeTextureSetRelease(&m_prefetch);
            m_prefetch.data = slot.data;
            m_prefetchType = type;
        }
        if (CompositePrefetchSources(&m_prefetch, args))
            return COMPOSITE_UPDATE_WAITING;
        CompositeTextureSet set;
        set.data = slot.data;
        const PackCompositeFileDataV18 record = *slot.data;
        const bool painted = CompositePaintComponent(&set, args, m_scratchColor, m_scratchNormal);
        // The background sources are kept until the component is painted, then the record is reset
        // so that the next component starts its own.
        CompositeTextureSetRelease(&m_prefetch);
        m_prefetch.data = nullptr;
        m_prefetchType = COMPOSITE_COMPONENT_TYPES;
        if (!painted)
            return COMPOSITE_UPDATE_STOPPED;
        // Bit 0 stands for the colour texture and bit 1 for the normal texture. The bits add up
        // over several calls until Update has copied the result: a piece with a base source and
        // one with a normal source give 3.
        m_scratchPainted |= (record.textureBase ? 1u : 0u) | (record.textureNormal ? 2u : 0u);
        // Returning skips the loop's own increment, so the index is moved on by hand; without it
        // the same component would be painted at every update.
        if (onePer) {
            ++m_paintProgress;
            return COMPOSITE_UPDATE_WAITING;
        }
    }
    return COMPOSITE_UPDATE_DONE;
}

void CompositePlayer::Finish() {
    // Listeners hear of textures only if this round had some to paint; a change of meshes alone
    // passes without this call.
    if (m_componentTexInvalid) {
        m_componentTexInvalid = 0;
        for (unsigned i = 0; i < m_notify.Count(); ++i)
            m_notify[i]->OnTexturesPainted();
    }
    Unschedule();
    m_updateState = COMPOSITE_STATE_DONE;
    SwapLinkedModels();
    // Gives back the reference UpdateNow took. It may be the last one and delete the object, so it
    // stays the final act, and Update returns a constant after Finish without touching a member.
    if (m_flags & COMPOSITE_PLAYER_MODEL_FREE_AFTER_COMPOSITING) {
        m_flags &= ~COMPOSITE_PLAYER_MODEL_FREE_AFTER_COMPOSITING;
        Release();
    }
}

unsigned CompositePlayer::Update(bool mayContinue) {
    // Each case does its step, stores the next state and falls through, so one call can run the
    // whole round. Any result but COMPOSITE_UPDATE_DONE means that the state is kept and another
    // call is needed.
    switch (m_updateState) {
    case COMPOSITE_STATE_GEOMETRY:
        ASSERTMSG(m_flags & COMPOSITE_PLAYER_COMPONENT_GEO_INVALID, "m_flags & COMPOSITE_PLAYER_COMPONENT_GEO_INVALID");
        RegroupGeometry();
        // Nothing to paint: the round ends without waiting for the meshes. IsReady still reports
        // false until they are in.
        if (!m_componentTexInvalid) {
            Finish();
            return COMPOSITE_UPDATE_DONE;
        }
        m_updateState = COMPOSITE_STATE_SCRATCH;
        if (!mayContinue)
            return COMPOSITE_UPDATE_STOPPED;
        [[fallthrough]];
    case COMPOSITE_STATE_SCRATCH: {
        const unsigned taken = AcquireScratch();
        if (taken != COMPOSITE_UPDATE_DONE)
            return taken;
        m_updateState = COMPOSITE_STATE_PAINTING;
        [[fallthrough]];
    }
    case COMPOSITE_STATE_REPAINT:
    case COMPOSITE_STATE_PAINTING: {
        // An empty mask here would mean a round with nothing to do; the geometry step and
        // Reschedule both keep such a round from starting.
        ASSERTMSG(m_componentTexInvalid, "m_componentTexInvalid");
        const unsigned painted = Paint();
        if (painted != COMPOSITE_UPDATE_DONE)
            return painted;
        // A scratch texture nothing was painted into (no component with
        // that source) never becomes ready: it is not waited for, and the
        // final texture keeps what it had.
        const bool color = m_scratchPainted & 1, normal = m_scratchPainted & 2;
        // Update comes back here while it waits for the textures, and the smaller levels must be
        // asked for once a round.
        if (!m_finishStarted) {
            // The texture layer finishes a painted texture (its smaller
            // levels) and then reports it ready.
            if (color)
                GrTex2dGenerateMipsAsync(m_scratchColor);
            if (normal)
                GrTex2dGenerateMipsAsync(m_scratchNormal);
            m_finishStarted = true;
        }
        // Both textures have to be ready before either is copied, so the final pair does not end
        // up half new.
        if ((color && !GrTextureIsReady(m_scratchColor)) || (normal && !GrTextureIsReady(m_scratchNormal)))
            return COMPOSITE_UPDATE_WAITING;
        // A copy that does not succeed is tried again at the next call; if the normal texture was
        // the one that failed, the colour is copied a second time.
        if ((color && !GrTex2dCopy(m_finalColor, m_scratchColor)) ||
            (normal && !GrTex2dCopy(m_finalNormal, m_scratchNormal)))
            return COMPOSITE_UPDATE_WAITING;
        // Clears what the round kept between calls, so that the next one begins at the first type
        // with no texture marked as painted. The scratch pair goes back at once, before the wait
        // for the model, so other composites can use it.
        m_scratchPainted = 0;
        m_finishStarted = false;
        CompositeScratchRelease(&m_scratchColor, &m_scratchNormal);
        m_paintProgress = 0;
        // AcquireScratch reads a count other than 0 as a sign of an earlier round and then has
        // every type painted.
        m_paintCount = CompositeAdvanceCount();
        if (m_flags & COMPOSITE_PLAYER_PAINTS_SHARED)
            CompositeVariantComplete(CompositeVariantKeyMake(m_race, m_variant,
                                                             m_flags & COMPOSITE_CREATE_LOW_RESOLUTION,
                                                             m_flags & COMPOSITE_CREATE_NO_HEAD_PIECES),
                                     this);
        if (m_updateState == COMPOSITE_STATE_REPAINT) {
            // Changed while painting: round again with what changed since.
            for (unsigned i = 0; i < m_notify.Count(); ++i)
                m_notify[i]->OnTexturesPainted();
            Unschedule();
            // Reschedule starts a round from DONE but not from REPAINT. The invalid bits are left
            // set on purpose: they tell it whether to begin with the geometry or the textures.
            m_updateState = COMPOSITE_STATE_DONE;
            ASSERTMSG(m_componentTexInvalid || (m_flags & COMPOSITE_PLAYER_COMPONENT_GEO_INVALID),
                      "m_componentTexInvalid || (m_flags & COMPOSITE_PLAYER_COMPONENT_GEO_INVALID)");
            Reschedule();
            return COMPOSITE_UPDATE_DONE;
        }
        m_updateState = COMPOSITE_STATE_WAIT_MODEL;
        [[fallthrough]];
    }
    // A variant does not wait here. Other composites stay in this state until the mesh flag is
    // clear and the model is loaded, and a change made meanwhile leads to another round through
    // Reschedule.
    case COMPOSITE_STATE_WAIT_MODEL:
        // The painted textures are in; the merged meshes may still load.
        if (!m_variant.IsValid() && m_model &&
            ((m_flags & COMPOSITE_PLAYER_WAITING_ON_MODEL_GEO) || !m_model->IsLoaded()))
            return COMPOSITE_UPDATE_WAITING;
        Finish();
        return COMPOSITE_UPDATE_DONE;
    default: ASSERTMSG(false, "No valid case for switch variable 'm_updateState'"); return COMPOSITE_UPDATE_DONE;
    }
}

unsigned CompositePlayer::UpdateNow(bool keepAlive) {
    if (!HasWork())
        return COMPOSITE_UPDATE_DONE;
    // Finish may release the reference held for unfinished work, so this one keeps the object
    // alive until the method has its result.
    AddRef();
    const unsigned result = Update(true);
    // With keepAlive, work left over holds one extra reference, so the composite outlives its
    // caller's until Finish gives it back. The flag records that it is held, and a second call
    // does not take another.
    if (result != COMPOSITE_UPDATE_DONE && keepAlive && !(m_flags & COMPOSITE_PLAYER_MODEL_FREE_AFTER_COMPOSITING)) {
        AddRef();
        m_flags |= COMPOSITE_PLAYER_MODEL_FREE_AFTER_COMPOSITING;
    }
    Release();
    return result;
}

// --- The model ------------------------------------------------------------------------

IModel* CompositePlayer::GetModel() const {
    // The caller gets a reference to release, or null when there is no model.
    if (m_model)
        m_model->AddRef();
    return m_model;
}

bool CompositePlayer::IsReady() const {
    // Stricter than a finished update: a variant's round ends without waiting for its model, but
    // it is not ready until that model has loaded.
    if (HasWork())
        return false;
    return !m_model || (!(m_flags & COMPOSITE_PLAYER_WAITING_ON_MODEL_GEO) && m_model->IsLoaded());
}

void CompositePlayer::ReleaseModel() {
    // Carried models go first because they are unlinked from the main model, which has to exist
    // for that.
    ReleaseLinkedModels();
    if (!m_model)
        return;
    m_model->UnregisterNotifier(&m_modelListener);
    m_model->Release();
    m_model = nullptr;
    m_flags &= ~COMPOSITE_PLAYER_WAITING_ON_MODEL_GEO;
}

void CompositePlayer::RebuildModel() {
    ReleaseModel();
    // Programs without a model runtime (tools, texture previews) use the
    // painted textures alone.
    if (ModelIsShutDown())
        return;
    // The main model is made from the skeleton for the character's role. The pieces' meshes are
    // added later by RegroupGeometry, so a caller that rebuilds the model has to mark the geometry
    // invalid too.
    const uint32_t skeleton = CompositeGetAnimFile(m_race, m_animRole);
    ASSERTMSG(skeleton, "skeletonFile");
    if (!skeleton)
        return;
    char16_t file[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(skeleton, 0, file);
    const uint64_t ids[2] = {COMPOSITE_BLIT_COLOR.Bits(), COMPOSITE_BLIT_NORMAL.Bits()};
    ModelTexture* textures[2] = {AsModelTexture(m_finalColor), AsModelTexture(m_finalNormal)};
    ModelCreateDesc desc{file, ModelLoadFlags(m_flags)};
    desc.permutation = m_permutation.Bits();
    desc.blitCount = 2;
    desc.blitIds = ids;
    desc.blitTextures = textures;
    ModelLoadTraceBegin(m_traceFile, m_traceLine);
    m_model = ModelCreateFromFile(desc);
    ModelLoadTraceEnd();
    ASSERTMSG(m_model, "m_model");
    if (!m_model)
        return;
    m_model->RegisterNotifier(&m_modelListener);
    ApplyExtraTexture();
    if (m_permutation == COMPOSITE_HAIR_PERMUTATION)
        SetHairConstants();
    SetEyeConstants();
    // Told last, when the constants and the extra texture are in place. During creation no caller
    // holds the composite yet, so the first model has to be fetched with GetModel.
    for (unsigned i = 0; i < m_notify.Count(); ++i)
        m_notify[i]->OnModelCreated(m_model);
}

void CompositePlayer::ApplyExtraTexture() {
    // Called both when the model is new and when the texture is; whichever comes second finds the
    // other present and connects them.
    if (!m_model || !m_extraTexture)
        return;
    const uint64_t id = m_extraSlot.Bits();
    ModelTexture* target = AsModelTexture(m_extraTexture);
    m_model->SetBlitTargets(1, &id, &target, true);
}

void CompositePlayer::SetExtraTexture(Token64 slot, const char16_t* file) {
    // The old slot has to be reset on the model before m_extraSlot is overwritten, or its id would
    // be lost and the old texture would stay.
    if (m_extraSlot.IsValid()) {
        if (m_extraTexture)
            m_extraTexture->Release();
        m_extraTexture = nullptr;
        if (m_model) {
            const uint64_t id = m_extraSlot.Bits();
            m_model->ResetBlitTargets(1, &id, true);
        }
    }
    m_extraSlot = slot;
    // Slot and file are remembered even when nothing is loaded, because SetAppearance compares
    // against them to avoid loading the same file again.
    m_extraFile = TString<char16_t>(file ? file : u"");
    if (!slot.IsValid() || !file || !*file)
        return;
    m_extraTexture =
        GrTex2dCreateFromFile(file, 0, MemCategoryGetCompositeTex(), COMPOSITE_EXTRA_ALLOC_TAG, LOAD_PRIORITY_NORMAL);
    ApplyExtraTexture();
}

void CompositePlayer::SetEyeConstants() {
    if (!m_model)
        return;
    // Works on a copy, so m_colors keeps the plain saturation; doubling the stored value would
    // make it grow with each call.
    CompositeColor eye = m_colors.eye;
    eye.saturation *= 2.0f;
    SetColorConstants(m_model, eye, COMPOSITE_EYE_CONSTANTS);
}

void CompositePlayer::SetHairConstants() {
    if (!m_model)
        return;
    uint32_t codes[6];
    // Six evenly spaced codes: 0 to 2 belong to the first hair colour and 3 to 5 to the second,
    // which starts at FIRST + 3 * STEP.
    for (uint32_t i = 0; i < 6; ++i)
        codes[i] = COMPOSITE_HAIR_CONSTANT_FIRST + i * COMPOSITE_HAIR_CONSTANT_STEP;
    SetColorConstants(m_model, m_colors.hair1, codes);
    SetColorConstants(m_model, m_colors.hair2, codes + 3);
}

void CompositePlayer::ApplyBoneScales(const CompositeAppearance& a) {
    if (!m_model || !a.boneScaleFile.Length())
        return;
    // A negative index means that the race has no such file, and the model keeps the scales it
    // has.
    const int file = CompositeFindBodyBoneScaleFile(a.boneScaleFile.Str(), m_race);
    if (file < 0)
        return;
    const CompositeBoneScaleParams params{a.boneScaleParams.Data(), a.boneScaleParams.Count()};
    TArray<CompositeBoneScaleRegion> regions;
    CompositeEvalBodyBoneScales(static_cast<unsigned>(file), m_race, params, &regions);
    // Body and face fill the same list, so the model gets both in one SetBoneScaleSets call.
    CompositeEvalFaceBoneScales(a.faceIndex, m_race, params, &regions);
    TArray<ModelMorphWeight> morphs;
    for (const CompositeMorphWeight& weight : a.morphWeights)
        morphs.Add(ModelMorphWeight{weight.name, weight.value, 0});
    if (morphs.Count())
        m_model->SetMorphWeights(morphs.Count(), morphs.Data());
    ApplyRegions(m_model, regions);
}

void CompositePlayer::ResetComponents() {
    if (m_variant.IsValid())
        return;
    RebuildModel();
    // The new model has no meshes and the old invalid bits may cover too little, so everything is
    // marked again.
    m_flags |= COMPOSITE_PLAYER_COMPONENT_GEO_INVALID | COMPOSITE_PLAYER_RENDER_COPY_STALE;
    m_componentTexInvalid = COMPOSITE_ALL_TYPES;
    // From IDLE, Reschedule starts a full round, whatever step the interrupted one had reached.
    m_updateState = COMPOSITE_STATE_IDLE;
    Unschedule();
    // Looks each worn token up again, which refreshes the data pointers; a piece the data no
    // longer has leaves its slot empty.
    for (unsigned type = 0; type < COMPOSITE_COMPONENT_TYPES; ++type)
        SetSlot(type, m_components[type].token);
    Reschedule();
}

void CompositePlayer::SetAppearance(const CompositeAppearance& a) {
    ASSERTMSG(m_model || ModelIsShutDown(), "m_model");
    ASSERTMSG(!m_variant.IsValid(), "!m_variantToken");
    if (m_variant.IsValid())
        return;
    // The race is not changed here: the head is picked by the appearance's race but SetSlot looks
    // in m_race, so both have to be the same.
    const HeadTokens head = HeadFromAppearance(a);
    // This is a reference, not a copy. The comparisons below must be done before m_colors is
    // assigned, or they would compare the new colours with themselves.
    const Colors& old = m_colors;
    const bool skinNumber = a.bodySkinNumber != m_bodySkin;
    const bool skin = skinNumber || !SameColor(a.skinColor, old.skin) || a.skinPatternIndex != old.skinPattern ||
                      !SameColor(a.patternColor, old.pattern);
    const bool face = !(head.face == m_head.face), ears = !(head.ears == m_head.ears);
    const bool hair = !(head.hair == m_head.hair), beard = !(head.beard == m_head.beard);
    const bool hairColor = !SameColor(a.hairColor1, old.hair1) || !SameColor(a.hairColor2, old.hair2);
    m_colors = Colors{a.eyeColor, a.hairColor1, a.hairColor2, a.patternColor, a.skinColor, a.skinPatternIndex};
    m_head = head;
    m_bodySkin = a.bodySkinNumber;
    m_flags |= COMPOSITE_PLAYER_RENDER_COPY_STALE;
    // A file is loaded again only when the slot or the name differs.
    if (!(a.extraTextureSlot == m_extraSlot) || !(a.extraTextureFile == m_extraFile))
        SetExtraTexture(a.extraTextureSlot, a.extraTextureFile.Str());
    if (m_flags & COMPOSITE_CREATE_REAPPLY_BONE_SCALES)
        ApplyBoneScales(a);
    // The eye colour is the model's constants: nothing is repainted for it.
    SetEyeConstants();
    // Another skin number brings other meshes; a new skin or pattern colour needs painting alone.
    if (skinNumber) {
        SetBodySkins(m_bodySkin);
        m_flags |= COMPOSITE_PLAYER_COMPONENT_GEO_INVALID;
    }
    if (skin)
        m_componentTexInvalid |= COMPOSITE_ALL_TYPES;
    // Face and ears are set together if one of the three head parts changed. Setting an unchanged
    // token again does no harm, since SetSlot just repeats the lookup.
    if (face || ears || hair) {
        SetSlot(7, m_head.ears);
        SetSlot(5, m_head.face);
        m_flags |= COMPOSITE_PLAYER_COMPONENT_GEO_INVALID;
        m_componentTexInvalid |= COMPOSITE_HEAD_GROUP;
    }
    if (hair || face || hairColor) {
        SetSlot(6, m_head.hair);
        m_componentTexInvalid |= COMPOSITE_HEAD_GROUP;
        // A new hair colour repaints the head group but leaves the meshes as they are.
        if (hair || face)
            m_flags |= COMPOSITE_PLAYER_COMPONENT_GEO_INVALID;
        if (m_permutation == COMPOSITE_HAIR_PERMUTATION)
            SetHairConstants();
    }
    // The beard is painted with the hair colours, so a change of those reaches it too.
    if (beard || hairColor) {
        SetSlot(4, m_head.beard);
        m_componentTexInvalid |= COMPOSITE_HEAD_GROUP;
        if (beard)
            m_flags |= COMPOSITE_PLAYER_COMPONENT_GEO_INVALID;
    }
    // A change of eye colour alone sets no invalid bit, so no round is started for it.
    if (m_componentTexInvalid || (m_flags & COMPOSITE_PLAYER_COMPONENT_GEO_INVALID))
        Reschedule();
}

// --- Creation -----------------------------------------------------------------------------

CompositePlayer* CompositeCreate(const CompositeAppearance& appearance, uint32_t flags, Token64 animRole) {
    // A race the data cannot assemble, or one without a skeleton for the
    // role, keeps its base model.
    if (!CompositeRaceCanComposite(appearance.race) || !CompositeGetAnimFile(appearance.race, animRole))
        return nullptr;
    CompositePlayer* composite = MemNew<CompositePlayer>(MemCategoryGetComposite(), flags, animRole);
    // This reference belongs to the caller, who gives it back with Release. It is taken before the
    // Init call so that a reference taken and released in there cannot delete the object.
    composite->AddRef();
    composite->InitFromAppearance(appearance);
    return composite;
}

CompositePlayer* CompositeCreateVariant(uint32_t flags, Token64 race, Token64 variant, Token64 animRole) {
    // Needs the race's data and a skeleton for the role, but does not ask for the variant: an
    // unknown one still gives a composite, as InitFromVariant describes.
    if (!CompositeFindRaceData(race) || !CompositeGetAnimFile(race, animRole))
        return nullptr;
    CompositePlayer* composite = MemNew<CompositePlayer>(MemCategoryGetComposite(), flags, animRole);
    composite->AddRef();
    composite->InitFromVariant(race, variant);
    return composite;
}
