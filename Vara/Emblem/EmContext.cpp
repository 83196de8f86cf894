// The emblem context: the cache, the builds over frames, the purge, the
// part and colour lookups and the module functions that put emblems on models.

#include "Vara/Emblem/EmContext.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Model/Model.h"
#include "Services/Asset/Asset.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Emblem/EmLoader.h"

namespace {

constexpr uint32_t CONTENT_TYPE_EMBLEM_PARTS = ContentSchema::EMBLEM_PARTS_CONTENT_TYPE;
constexpr uint32_t CONTENT_TYPE_EMBLEM_PALETTE = 124;
constexpr uint32_t SCRATCH_FLAGS = 0x14;  // on the CPU (GR_TEXTURE_CPU_ONLY)
// For the texture a caller is given; the last step of a build copies the scratch into it.
constexpr uint32_t FINAL_FLAGS = 0x10;
constexpr uint32_t PART_FLAGS = 0x32;
constexpr uint8_t EMBLEM_ALLOC_TAG = 1;
// Material 1 of a dye colour is the emblem's.
constexpr uint32_t EMBLEM_MATERIAL = 1;

constinit CEmblemContext* s_context = nullptr;
constinit IEmblemGuildSource* s_guilds = nullptr;

// Copies the words as they lie in memory, with no byte swapping.
Guid GuidOfWords(const uint32_t (&words)[4]) {
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    return guid;
}

// Looks a record up by its guid and accepts it only if the type in its header is the wanted one,
// so a guid that leads to another kind of record gives null, just like a missing one. The result
// is the record itself, not the header bytes read for the test.
const void* DefOfType(const uint32_t (&words)[4], uint32_t type) {
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByGuid(GuidOfWords(words)) : nullptr;
    if (!record)
        return nullptr;
    const uint8_t* bytes = ContentArenaRange(ContentArenaOffsetOf(record), ContentSchema::RECORD_HEADER_BYTES);
    return bytes && BytesLoadLe32(bytes + ContentSchema::RECORD_TYPE) == type ? record : nullptr;
}

// A missing colour goes on as a null dye. Brightening adds 0.2 to the brightness and stops at 1:
// 0.5 becomes 0.7, 0.9 becomes 1.
GrCompositeColorShift ShiftOf(const EmblemColor* color, bool brighten) {
    const CharColorShift s = DyeColorGetMaterialShift(color ? color->dyeColor : nullptr, EMBLEM_MATERIAL);
    GrCompositeColorShift shift{s.brightness, s.contrast, s.hue, s.saturation, s.lightness};
    if (brighten)
        shift.brightness = std::min(shift.brightness + 0.2f, 1.0f);
    return shift;
}

// Null for a missing or empty name, which callers treat as a part that paints nothing. Otherwise
// the caller owns the returned reference. The texture may still be loading, so Advance tests it
// before the first copy.
GrTexture* LoadPart(const char16_t* name) {
    if (!name || !*name)
        return nullptr;
    // A null redirect means the name is used as it is.
    const char16_t* redirected = FileNameTableRedirectPath(name);
    return GrTex2dCreateFromFile(redirected ? redirected : name, PART_FLAGS, MemCategoryGetCompositeTex(),
                                 EMBLEM_ALLOC_TAG, LOAD_PRIORITY_NORMAL);
}

GrTexture* NewTexture(uint32_t flags) {
    return GrTex2dCreate(GR_FORMAT_DXT5, {EMBLEM_SIZE, EMBLEM_SIZE}, 0, flags, MemCategoryGetCompositeTex(),
                         EMBLEM_ALLOC_TAG);
}
// The emblem's area of a loaded part: a smaller part is copied within its
// own edges (the texture layer then clears the rest of a fresh scratch).
ImgRect PartRect(GrTexture* part) {
    uint32_t dims[2] = {};
    GrTextureGetDims(part, dims);
    return ImgRect{0, 0, std::min(dims[0], EMBLEM_SIZE), std::min(dims[1], EMBLEM_SIZE)};
}

// The emblem's area of a part (the texture layer cuts it to a smaller part).
constexpr ImgRect EMBLEM_RECT{0, 0, EMBLEM_SIZE, EMBLEM_SIZE};

bool IsZero(const Guid& guid) {
    static constexpr uint8_t ZERO[sizeof(Guid)] = {};
    return std::memcmp(&guid, ZERO, sizeof guid) == 0;
}

void SetSlot(IModel* model, GrTexture* texture) {
    const uint64_t id = EMBLEM_SLOT.Bits();
    ModelTexture* target = reinterpret_cast<ModelTexture*>(texture);
    model->SetBlitTargets(1, &id, &target, true);
}

}  // namespace

// The pointer is kept, not owned, so the source must stay alive until another is set. With null,
// every guild lookup finds no emblem and models get the default one.
void EmblemSetGuildSource(IEmblemGuildSource* source) { s_guilds = source; }

// Puts everything that tells one cached emblem from another into seven words. Background 3,
// foreground 5, colours 10, 11, 12 and flags 6 give 3, 10, 11, 5, 12, 0, 6. A missing part or
// colour counts as id 0, and only the low 16 bits of the flags take part.
EmblemKey EmblemKeyMake(const EmblemPart* background, const EmblemPart* foreground,
                        const EmblemColor* const colors[EMBLEM_COLOR_SLOTS], uint32_t flags) {
    const auto colorId = [&](unsigned slot) { return colors[slot] ? colors[slot]->id : uint16_t{0}; };
    return EmblemKey{{background ? background->id : uint16_t{0}, colorId(0), colorId(1),
                      foreground ? foreground->id : uint16_t{0}, colorId(2), 0, static_cast<uint16_t>(flags)}};
}

// The order of the cache array. It must compare all seven words, since GetEmblemTexture takes two
// keys as equal when neither is less than the other.
bool EmblemKeyLess(const EmblemKey& a, const EmblemKey& b) {
    return std::lexicographical_compare(a.words, a.words + 7, b.words, b.words + 7);
}

// --- The context -------------------------------------------------------------------

CEmblemContext::~CEmblemContext() { Clear(); }

// Drops the context's own references only: a texture that a caller still holds lives on, though an
// unfinished one will no longer be filled in. The notify of a dropped build is not called. The
// part and colour tables are kept, so pointers from the Find functions stay good.
void CEmblemContext::Clear() {
    for (CacheEntry& entry : m_cache)
        entry.texture->Release();
    m_cache.Clear();
    for (PendingBuild* build : m_pending) {
        // The part is already null once its first copy has been made, or when there was no name to
        // load.
        if (build->part)
            build->part->Release();
        if (build->scratch)
            build->scratch->Release();
        if (build->final)
            build->final->Release();
        MemDelete(build);
    }
    m_pending.Clear();
    m_purgeCountdown = EMBLEM_PURGE_MS;
    for (CEmblemLoader* loader : m_loaders)
        MemDelete(loader);
    m_loaders.Clear();
    for (CEmblemLoader* loader : m_finishedLoaders)
        MemDelete(loader);
    m_finishedLoaders.Clear();
}

// Returns a texture with a reference for the caller, from the cache or from a new build. On a hit
// the notify is called inside this call; on a miss it is stored with the build and called from
// Advance, so it must stay alive until then.
GrTexture* CEmblemContext::GetEmblemTexture(const EmblemPart* background, const EmblemPart* foreground,
                                            const EmblemColor* const colors[EMBLEM_COLOR_SLOTS], uint32_t flags,
                                            IEmblemNotify* notify) {
    const EmblemKey key = EmblemKeyMake(background, foreground, colors, flags);
    const CacheEntry* begin = m_cache.Data();
    const CacheEntry* end = begin + m_cache.Count();
    // A binary search, which relies on m_cache staying sorted by key. On a miss it also yields the
    // place where the new entry belongs.
    const CacheEntry* at = std::lower_bound(begin, end, key, [](const CacheEntry& entry, const EmblemKey& k) {
        return EmblemKeyLess(entry.key, k);
    });
    const unsigned index = static_cast<unsigned>(at - begin);
    if (at != end && !EmblemKeyLess(key, at->key)) {
        if (notify)
            notify->OnEmblemTexture(at->texture);
        at->texture->AddRef();
        return at->texture;
    }
    GrTexture* texture = Build(background, foreground, colors, flags, false, notify);
    if (!texture)
        return nullptr;
    // The index is still right here because Build adds to m_pending and leaves m_cache alone. The
    // reference from Build goes to the cache and the AddRef below makes the caller's, so with the
    // pending build's own there are three.
    m_cache.InsertAt(index) = CacheEntry{key, texture};
    texture->AddRef();
    return texture;
}

// Goes around the cache, because brighten is not part of the key: a brightened texture stored
// there would be handed out for the plain emblem. The caller owns the only lasting reference, and
// each call builds anew.
GrTexture* CEmblemContext::BuildEmblemTexture(const EmblemPart* background,
                                              const EmblemColor* const colors[EMBLEM_COLOR_SLOTS], uint32_t flags,
                                              bool brighten) {
    return Build(background, nullptr, colors, flags, brighten, nullptr);
}

// Queues a build and returns its final texture at once, still unpainted; Advance fills that same
// texture over later calls. A background and its colour are required, and null comes back without
// them. The foreground and the other colours may be missing.
GrTexture* CEmblemContext::Build(const EmblemPart* background, const EmblemPart* foreground,
                                 const EmblemColor* const colors[EMBLEM_COLOR_SLOTS], uint32_t flags, bool brighten,
                                 IEmblemNotify* notify) {
    ASSERTMSG(background, "background");
    ASSERTMSG(colors[EMBLEM_COLOR_SLOT_BACKGROUND], "colors[EMBLEM_COLOR_SLOT_BACKGROUND]");
    if (!background || !colors[EMBLEM_COLOR_SLOT_BACKGROUND])
        return nullptr;
    PendingBuild* build = MemNew<PendingBuild>(MemCategoryGetCompositeTex());
    // Parts and colours are copied, so the caller's structs need not outlive the call. The texture
    // names inside are still pointers into the part index, which is not changed once built.
    build->background = *background;
    build->hasBackground = true;
    if (foreground) {
        build->foreground = *foreground;
        build->hasForeground = true;
    }
    for (unsigned slot = 0; slot < EMBLEM_COLOR_SLOTS; ++slot)
        build->colors[slot] = colors[slot] ? *colors[slot] : EmblemColor{};
    build->flags = flags;
    build->notify = notify;
    m_pending.Add(build);

    // The part is copied once it has loaded (its size cuts the copy).
    build->part = LoadPart(background->textureCount ? background->textures[0] : nullptr);
    // Worked out now because the build does not store brighten. PaintForeground makes its own
    // shifts later and never brightens them.
    build->shift = ShiftOf(colors[EMBLEM_COLOR_SLOT_BACKGROUND], brighten);
    build->tintPart = true;
    build->scratch = NewTexture(SCRATCH_FLAGS);
    build->final = NewTexture(FINAL_FLAGS);
    // Two references from here on: one for the pending build, released when it finishes, and one
    // for the caller.
    build->final->AddRef();
    return build->final;
}

// Builds a foreground without a background. Unlike Build it leaves tintPart unset, so the image is
// copied in its own colours and only the masks tint it; it also takes no notify. The caller owns
// the returned reference.
GrTexture* CEmblemContext::BuildForegroundTexture(const EmblemPart* foreground,
                                                  const EmblemColor* const colors[EMBLEM_COLOR_SLOTS],
                                                  uint32_t flags) {
    ASSERTMSG(foreground, "foreground");
    if (!foreground)
        return nullptr;
    PendingBuild* build = MemNew<PendingBuild>(MemCategoryGetCompositeTex());
    build->foreground = *foreground;
    build->hasForeground = true;
    for (unsigned slot = 0; slot < EMBLEM_COLOR_SLOTS; ++slot)
        build->colors[slot] = colors[slot] ? *colors[slot] : EmblemColor{};
    build->flags = flags;
    // Skips the background step. Advance sees this state right after the first copy and paints the
    // masks then, instead of in a step of their own.
    build->state = 1;
    m_pending.Add(build);
    build->part = LoadPart(foreground->textureCount ? foreground->textures[0] : nullptr);
    build->scratch = NewTexture(SCRATCH_FLAGS);
    build->final = NewTexture(FINAL_FLAGS);
    build->final->AddRef();
    return build->final;
}

void CEmblemContext::PaintForeground(PendingBuild* build) {
    // Set before the early return, so that a build without a foreground moves on as well.
    build->state = 1;
    if (!build->hasForeground)
        return;
    // Texture 0 is the image; 1 and 2 are the masks for the primary and secondary colour, and 3 is
    // the cut mask. The positions are fixed, so a missing mask leaves a null here and does not
    // shift the others.
    GrTexture* parts[EMBLEM_PART_TEXTURES] = {};
    for (unsigned i = 0; i < build->foreground.textureCount && i < EMBLEM_PART_TEXTURES; ++i)
        parts[i] = LoadPart(build->foreground.textures[i]);
    const GrCompositeColorShift primary = ShiftOf(&build->colors[EMBLEM_COLOR_SLOT_PRIMARY], false);
    const GrCompositeColorShift secondary = ShiftOf(&build->colors[EMBLEM_COLOR_SLOT_SECONDARY], false);
    // The two colour masks, then the cut mask; a part without one skips its pass.
    GrTex2dCompositePass passes[3];
    unsigned count = 0;
    if (parts[1])
        passes[count++] = {parts[1], &primary, 130};
    if (parts[2])
        passes[count++] = {parts[2], &secondary, 130};
    if (parts[3])
        passes[count++] = {parts[3], nullptr, 4};
    // Needs a scratch that already has its first copy, an image and at least one mask. Without any
    // of these the scratch stays as it is.
    if (build->painted && parts[0] && count)
        GrTex2dComposite(build->scratch, {0, 0}, parts[0], EMBLEM_RECT, count, passes, MemCategoryGetCompositeTex());
    for (GrTexture* part : parts)
        if (part)
            part->Release();
}

// Frees the textures that only the cache still holds. A pending build has a reference of its own,
// so an emblem under construction is never dropped here. Kept entries slide down in their old
// order, which keeps the array sorted for the binary search.
void CEmblemContext::Purge() {
    unsigned kept = 0;
    for (unsigned i = 0; i < m_cache.Count(); ++i) {
        CacheEntry& entry = m_cache[i];
        if (entry.texture->GetRefCount() == 1) {
            entry.texture->Release();
            continue;
        }
        m_cache[kept++] = entry;
    }
    m_cache.SetCount(kept);
}

// Takes each pending build at most one step further per call. With a part the steps are: copy and
// tint the image; mirror the background and paint the foreground (state 0); mirror the whole and
// make mips (state 1); copy to the final texture and notify (state 2). That is at least four
// calls, or three without a part. A build waits while its scratch is not ready, without holding up
// the others.
void CEmblemContext::Advance(uint32_t elapsedMs) {
    // Testing before subtracting keeps the unsigned countdown from wrapping. A very long frame
    // purges once and starts a full period again.
    if (elapsedMs < m_purgeCountdown) {
        m_purgeCountdown -= elapsedMs;
    } else {
        m_purgeCountdown = EMBLEM_PURGE_MS;
        Purge();
    }
    for (unsigned i = 0; i < m_pending.Count();) {
        PendingBuild* build = m_pending[i];
        // Every step reads or writes the scratch, so this test stands before all of them and also
        // holds back the final copy after the mips were started.
        if (!GrTextureIsReady(build->scratch)) {
            ++i;
            continue;
        }
        if (build->part) {
            // The first copy, once the part is in; a part that failed paints nothing.
            if (!GrTextureIsReady(build->part) && !GrTex2dHasFailed(build->part)) {
                ++i;
                continue;
            }
            if (GrTextureIsReady(build->part)) {
                build->painted = true;
                const ImgRect rect = PartRect(build->part);
                GrTex2dBlt(build->scratch, {0, 0}, {build->part, rect, 0, false, MemCategoryGetCompositeTex()});
                if (build->tintPart) {
                    const GrTex2dCompositePass pass{nullptr, &build->shift, 200};
                    GrTex2dComposite(build->scratch, {0, 0}, build->part, rect, 1, &pass,
                                     MemCategoryGetCompositeTex());
                }
            }
            build->part->Release();
            // The null marks the first copy as done; from the next call on, the state decides the
            // step.
            build->part = nullptr;
            if (build->state == 1)
                PaintForeground(build);  // a foreground alone: its layers over its image
            ++i;
            continue;
        }
        if (build->state == 0) {
            // The background mirrored by the difference now, the whole
            // texture by the foreground's bits later: the background ends up
            // mirrored by bits 0-1, the foreground by bits 2-3.
            const uint32_t difference = (build->flags ^ (build->flags >> 2)) & 3;
            if (difference && build->painted)
                GrTex2dFlip(build->scratch, difference);
            PaintForeground(build);
            ++i;
        } else if (build->state == 1) {
            build->state = 2;
            if (build->painted) {
                if (build->flags & EMBLEM_FLAGS_MIRROR_FOREGROUND)
                    GrTex2dFlip(build->scratch, (build->flags >> 2) & 3);
                GrTex2dGenerateMipsAsync(build->scratch);
            }
            ++i;
        } else {
            // A part that never loaded leaves the emblem blank.
            if (build->painted && !GrTex2dCopy(build->final, build->scratch)) {
                // The copy did not go through, so the build stays in state 2 and the next call
                // tries again.
                ++i;
                continue;
            }
            // Comes before the releases, while the build's reference still holds the texture. A
            // receiver that wants to keep it needs a reference of its own.
            if (build->notify)
                build->notify->OnEmblemTexture(build->final);
            build->scratch->Release();
            build->final->Release();
            MemDelete(build);
            // No step of i here: after the removal this slot holds a build not yet visited, or the
            // list has ended.
            m_pending.RemoveAt(i);
        }
    }
    FreeFinishedLoaders();
}

void CEmblemContext::FreeFinishedLoaders() {
    for (CEmblemLoader* loader : m_finishedLoaders)
        MemDelete(loader);
    m_finishedLoaders.Clear();
}

// --- Parts and colours ---------------------------------------------------------------

const void* CEmblemContext::GetBackgroundDef() const {
    const void* def = DefOfType(EMBLEM_BACKGROUND_DEF_GUID, CONTENT_TYPE_EMBLEM_PARTS);
    ASSERTMSG(def, "backgroundDef");
    return def;
}

const void* CEmblemContext::GetForegroundDef() const {
    const void* def = DefOfType(EMBLEM_FOREGROUND_DEF_GUID, CONTENT_TYPE_EMBLEM_PARTS);
    ASSERTMSG(def, "foregroundDef");
    return def;
}

const void* CEmblemContext::GetColorPaletteDef() const {
    const void* def = DefOfType(EMBLEM_PALETTE_DEF_GUID, CONTENT_TYPE_EMBLEM_PALETTE);
    ASSERTMSG(def, "colorPaletteDef");
    return def;
}

// Builds the index on first use, then searches it. An unknown id gives the first part, so null
// means that there are no parts at all. The index does not grow after it is built, so the returned
// pointer stays valid as long as the context.
const EmblemPart* CEmblemContext::FindPart(PartIndex* index, const void* def, int32_t id) {
    using namespace ContentSchema;
    if (!index->built && def) {
        // Set only once there is a record: a missing one is looked up again on the next call,
        // while a record with an unusable list is not read twice.
        index->built = true;
        // The list is two words: the arena offset of the entries, then their count.
        const uint8_t* list = ContentArenaRange(ContentArenaOffsetOf(def) + EMBLEM_PARTS_ENTRIES, 8);
        const uint32_t count = list ? BytesLoadLe32(list + 4) : 0;
        const uint8_t* entries =
            list && count < 0x10000 ? ContentArenaRange(BytesLoadLe32(list), count * EMBLEM_PART_BYTES) : nullptr;
        DATA_CHECK_OK(entries || !count, "emblem parts: %u entries unusable", count);
        // Sized once for all parts, with a fixed run of slots for each: name n of part i sits at i
        // * EMBLEM_PART_TEXTURES + n.
        index->names.SetCount(entries ? count * EMBLEM_PART_TEXTURES : 0);
        for (uint32_t i = 0; entries && i < count; ++i) {
            const uint8_t* e = entries + i * EMBLEM_PART_BYTES;
            EmblemPart part;
            part.id = BytesLoadLe16(e + EMBLEM_PART_ID);
            const uint32_t names = BytesLoadLe32(e + EMBLEM_PART_TEXTURE_COUNT);
            const uint8_t* slots = ContentArenaRange(BytesLoadLe32(e + EMBLEM_PART_TEXTURES_SLOT),
                                                     std::min(names, EMBLEM_PART_TEXTURES) * 4);
            for (uint32_t n = 0; slots && n < names && n < EMBLEM_PART_TEXTURES; ++n) {
                const char16_t* text = ContentArenaText(BytesLoadLe32(slots + n * 4));
                // An unusable name is stored as an empty string and still counted, so the names
                // after it keep their positions; LoadPart skips empty names.
                index->names[i * EMBLEM_PART_TEXTURES + n] = TString<char16_t>(text ? text : u"");
                ++part.textureCount;
            }
            index->parts.Add(part);
        }
        // The names are in place: the parts point at them.
        for (unsigned i = 0; i < index->parts.Count(); ++i)
            for (unsigned n = 0; n < index->parts[i].textureCount; ++n)
                index->parts[i].textures[n] = index->names[i * EMBLEM_PART_TEXTURES + n].Str();
    }
    if (!index->parts.Count())
        return nullptr;
    for (const EmblemPart& part : index->parts)
        if (part.id == id)
            return &part;
    return &index->parts[0];
}

const EmblemPart* CEmblemContext::FindBackground(int32_t id) {
    // Once the index is built the record is not needed, so null is passed and the content lookup
    // is saved.
    return FindPart(&m_backgrounds, m_backgrounds.built ? nullptr : GetBackgroundDef(), id);
}

const EmblemPart* CEmblemContext::FindForeground(int32_t id) {
    return FindPart(&m_foregrounds, m_foregrounds.built ? nullptr : GetForegroundDef(), id);
}

const EmblemColor* CEmblemContext::FindColor(int32_t id) {
    using namespace ContentSchema;
    if (!m_colorsBuilt) {
        const void* palette = GetColorPaletteDef();
        // Stays false without a palette, so a later call tries again. Nothing has been added in
        // that case, so the retry makes no duplicates.
        m_colorsBuilt = palette != nullptr;
        const uint8_t* list = palette ? ContentArenaRange(ContentArenaOffsetOf(palette) + DYE_SET_COLORS, 8) : nullptr;
        const uint32_t count = list ? BytesLoadLe32(list + 4) : 0;
        const uint8_t* entries =
            list && count < 0x10000 ? ContentArenaRange(BytesLoadLe32(list), count * COLOR_ENTRY_BYTES) : nullptr;
        for (uint32_t i = 0; entries && i < count; ++i) {
            const void* dye = ContentArenaRange(BytesLoadLe32(entries + i * COLOR_ENTRY_BYTES + COLOR_ENTRY_DYE),
                                                DYE_RECORD_BYTES);
            if (!dye)
                continue;
            const uint32_t dataId = BytesLoadLe32(static_cast<const uint8_t*>(dye) + RECORD_DATA_ID);
            // The id is the low 16 bits of the dye's data id. The dye pointer leads into the
            // content arena and is not owned.
            m_colors.Add(EmblemColor{static_cast<uint16_t>(dataId), dye});
        }
    }
    for (const EmblemColor& color : m_colors)
        if (color.id == id)
            return &color;
    return nullptr;
}

void CEmblemContext::AddLoader(CEmblemLoader* loader) { m_loaders.Add(loader); }

CEmblemLoader* CEmblemContext::FindLoader(const IModel* model) const {
    for (CEmblemLoader* loader : m_loaders)
        if (loader->GetModel() == model)
            return loader;
    return nullptr;
}

// Moves a loader from the active list to the finished one. It is not deleted here but at the end
// of the next Advance, or in Clear, so the caller may still use it after this returns.
void CEmblemContext::FinishLoader(CEmblemLoader* loader) {
    unsigned index = static_cast<unsigned>(-1);
    for (unsigned i = 0; i < m_loaders.Count(); ++i)
        if (m_loaders[i] == loader)
            index = i;
    ASSERTMSG(index != static_cast<unsigned>(-1), "index != unsigned(-1)");
    if (index == static_cast<unsigned>(-1))
        return;
    // The last loader fills the gap, so the order of the list is not kept.
    m_loaders[index] = m_loaders[m_loaders.Count() - 1];
    m_loaders.SetCount(m_loaders.Count() - 1);
    m_finishedLoaders.Add(loader);
}

// Creates the context on first use, also when called after EmblemShutdown.
CEmblemContext* EmblemContextGet() {
    if (!s_context)
        s_context = MemNew<CEmblemContext>(MemCategoryGetCompositeTex());
    return s_context;
}

void EmblemShutdown() {
    if (s_context)
        MemDelete(s_context);
    s_context = nullptr;
}

// --- Module functions -------------------------------------------------------------

namespace {

// Counted by EmblemApplyToModel only, and only when there is a model. Direct calls of
// EmblemApplyDefault do not show up here.
EmblemApplyCounts s_applied;

// The guild's emblem texture with a reference (null: none), the notify
// told when it is built.
GrTexture* GuildTexture(const Guid& guild, IEmblemNotify* notify) {
    EmblemRecord record;
    if (IsZero(guild) || !s_guilds || !s_guilds->FindGuildEmblem(guild, &record))
        return nullptr;
    CEmblemContext* context = EmblemContextGet();
    const EmblemPart* background = context->FindBackground(record.background);
    // Foreground 0 means none. It has to be tested here, because FindForeground would answer an
    // unknown id with the first part.
    const EmblemPart* foreground = record.foreground ? context->FindForeground(record.foreground) : nullptr;
    const EmblemColor* colors[EMBLEM_COLOR_SLOTS];
    for (unsigned slot = 0; slot < EMBLEM_COLOR_SLOTS; ++slot)
        colors[slot] = context->FindColor(record.colors[slot]);
    // A colour the palette lacks, or no background: the default emblem.
    if (!DATA_CHECK_OK(background && colors[0] && colors[1] && colors[2],
                       "emblem: background %d or colours %d %d %d unknown", record.background, record.colors[0],
                       record.colors[1], record.colors[2]))
        return nullptr;
    return context->GetEmblemTexture(background, foreground, colors, record.flags, notify);
}

}  // namespace

// The texture is made with one reference, held by this function until the end. The out pointer
// gets a reference of its own, or null if no texture could be made.
void EmblemApplyDefault(IModel* model, GrTexture** out) {
    GrTexture* texture = GrBuildColorTexture(0, 0, MemCategoryGetCompositeTex(), EMBLEM_ALLOC_TAG);
    if (model && texture)
        SetSlot(model, texture);
    if (out) {
        if (texture)
            texture->AddRef();
        *out = texture;
    }
    if (texture)
        texture->Release();
}

void EmblemApplyToModel(const Guid& guild, IModel* model, GrTexture** out) {
    // Without a graphics device (models run headless) there is no texture to
    // make: the model keeps its slot empty.
    if (!GrDeviceIsAvailable()) {
        if (out)
            *out = nullptr;
        return;
    }
    // May still be under construction. The model can take it at once, because Advance later paints
    // into this same texture.
    GrTexture* texture = GuildTexture(guild, nullptr);
    if (!texture) {
        if (model)
            s_applied.fallback += 1;
        EmblemApplyDefault(model, out);
        return;
    }
    if (model) {
        SetSlot(model, texture);
        s_applied.guild += 1;
    }
    if (out) {
        texture->AddRef();
        *out = texture;
    }
    texture->Release();
}

EmblemApplyCounts EmblemApplyCountsGet() { return s_applied; }

// The caller owns the reference it gets. Without an emblem out is null; the default emblem is not
// put in its place.
void EmblemGetGuildTexture(const Guid& guild, GrTexture** out) {
    ASSERTMSG(out, "outputTexture");
    if (!out)
        return;
    *out = GuildTexture(guild, nullptr);
}

void EmblemRequestGuildTexture(const Guid& guild, IEmblemNotify* notify) {
    ASSERTMSG(notify, "notify");
    if (!notify)
        return;
    // The reference can go at once: the cache holds one, and a build in progress holds another
    // until it has told the notify. Without an emblem the notify hears so inside this call.
    if (GrTexture* texture = GuildTexture(guild, notify))
        texture->Release();
    else
        notify->OnNoEmblem();
}
