#pragma once
// Guild emblems: 256 x 256 textures built from a background part and an
// optional foreground part in three colours with mirror flags, shared
// through a cache keyed by all of these, and put on a model's "emblem" blit
// slot. Builds run over frames in the context's Advance (the view's emblem
// step); unused textures are purged every five minutes. Models still loading
// get their emblem through a loader once their geometry is in
// (Vara/Emblem/EmLoader.h).
//
// The parts come from the background and foreground definitions (content
// type 14), the colours from the colour palette (a dye set, type 124); the
// guilds' emblem records from the source the guild layer registers
// (EmblemSetGuildSource), every guild without an emblem until then.
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Gr/GrTex2d.h"
#include "Services/Token/Token.h"

class GrTexture;
class IModel;
class CEmblemLoader;

constexpr uint32_t EMBLEM_SIZE = 256;
constexpr uint32_t EMBLEM_PURGE_MS = 300000;
constexpr unsigned EMBLEM_PART_TEXTURES = 4;
constexpr unsigned EMBLEM_COLOR_SLOTS = 3;
constexpr unsigned EMBLEM_COLOR_SLOT_BACKGROUND = 0;
constexpr unsigned EMBLEM_COLOR_SLOT_PRIMARY = 1;
constexpr unsigned EMBLEM_COLOR_SLOT_SECONDARY = 2;
// Emblem flags: bits 0-1 mirror the background, bits 2-3 the foreground
// (each pair: the first and the second image axis, as GrTex2dFlip takes them).
constexpr uint32_t EMBLEM_FLAGS_MIRROR_FOREGROUND = 0xC;

// The model slot the emblem goes on.
inline const Token64 EMBLEM_SLOT("emblem");

// The guids of the three content definitions.
inline constexpr uint32_t EMBLEM_BACKGROUND_DEF_GUID[4] = {0xC0433B1D, 0x47503E4F, 0xC9A89A99, 0x6FDE25D7};
inline constexpr uint32_t EMBLEM_FOREGROUND_DEF_GUID[4] = {0xB7037BEB, 0x40EC5C2C, 0x3160BA95, 0xC5EBC476};
inline constexpr uint32_t EMBLEM_PALETTE_DEF_GUID[4] = {0x1C758783, 0x471BE660, 0x3EDE52A4, 0x16A04FED};

// A background or foreground part: its id and up to four texture files
// (a foreground: the image, two colour masks and a cut mask).
struct EmblemPart {
    uint16_t id = 0;
    unsigned textureCount = 0;
    const char16_t* textures[EMBLEM_PART_TEXTURES] = {};
};

// A colour of the palette: its id and its dye colour record (null: no change).
struct EmblemColor {
    uint16_t id = 0;
    const void* dyeColor = nullptr;
};

// What a guild's emblem record says: part and colour ids, and the flags.
struct EmblemRecord {
    int32_t background = 0;
    int32_t foreground = 0;
    int32_t colors[EMBLEM_COLOR_SLOTS] = {};
    uint32_t flags = 0;
};

// Answers the guilds' emblem records (the guild client context fills it).
class IEmblemGuildSource {
public:
    // False for an unknown guild or one without an emblem.
    virtual bool FindGuildEmblem(const Guid& guild, EmblemRecord* out) = 0;

protected:
    ~IEmblemGuildSource() = default;
};
void EmblemSetGuildSource(IEmblemGuildSource* source);

class IEmblemNotify {
public:
    virtual void OnEmblemTexture(GrTexture* texture) = 0;
    virtual void OnNoEmblem() = 0;

protected:
    ~IEmblemNotify() = default;
};

// The cache key: background, colour 0, colour 1, foreground, colour 2, 0, flags.
struct EmblemKey {
    uint16_t words[7];
};
EmblemKey EmblemKeyMake(const EmblemPart* background, const EmblemPart* foreground,
                        const EmblemColor* const colors[EMBLEM_COLOR_SLOTS], uint32_t flags);
bool EmblemKeyLess(const EmblemKey& a, const EmblemKey& b);

class CEmblemContext {
public:
    CEmblemContext() = default;
    ~CEmblemContext();
    CEmblemContext(const CEmblemContext&) = delete;
    CEmblemContext& operator=(const CEmblemContext&) = delete;

    // Once a frame: the purge countdown, the pending builds, the finished loaders.
    void Advance(uint32_t elapsedMs);
    // The cached texture of the parts, colours and flags, with a reference for
    // the caller; built when new. The notify hears of it at once when cached,
    // else when the build has finished.
    GrTexture* GetEmblemTexture(const EmblemPart* background, const EmblemPart* foreground,
                                const EmblemColor* const colors[EMBLEM_COLOR_SLOTS], uint32_t flags,
                                IEmblemNotify* notify);
    // A background alone, uncached (brighten: 0.2 brighter); with a reference.
    GrTexture* BuildEmblemTexture(const EmblemPart* background, const EmblemColor* const colors[EMBLEM_COLOR_SLOTS],
                                  uint32_t flags, bool brighten);
    // A foreground alone, uncached; with a reference.
    GrTexture* BuildForegroundTexture(const EmblemPart* foreground,
                                      const EmblemColor* const colors[EMBLEM_COLOR_SLOTS], uint32_t flags);
    // Releases every cached texture, pending build and loader.
    void Clear();

    // The definitions' parts and the palette's colours by id (null when the
    // content has no such definition); a part the definition lacks is its
    // first one, a colour the palette lacks none.
    const EmblemPart* FindBackground(int32_t id);
    const EmblemPart* FindForeground(int32_t id);
    const EmblemColor* FindColor(int32_t id);
    // The definition records (null and an assertion when missing or of
    // another type).
    const void* GetBackgroundDef() const;
    const void* GetForegroundDef() const;
    const void* GetColorPaletteDef() const;

    // Loaders (Vara/Emblem/EmLoader.cpp).
    void AddLoader(CEmblemLoader* loader);
    void FinishLoader(CEmblemLoader* loader);
    // The unfinished loader waiting for the model, or null.
    CEmblemLoader* FindLoader(const IModel* model) const;
    // Finished loaders have left their models: freeing them is safe anywhere.
    void FreeFinishedLoaders();

    // Tests and diagnostics.
    unsigned CachedCount() const { return m_cache.Count(); }
    unsigned PendingCount() const { return m_pending.Count(); }
    unsigned LoaderCount() const { return m_loaders.Count() + m_finishedLoaders.Count(); }
    uint32_t PurgeCountdown() const { return m_purgeCountdown; }

private:
    struct CacheEntry {
        EmblemKey key;
        GrTexture* texture;
    };
    struct PendingBuild {
        EmblemPart background;
        EmblemPart foreground;
        bool hasBackground = false;
        bool hasForeground = false;
        EmblemColor colors[EMBLEM_COLOR_SLOTS];
        GrTexture* part = nullptr;  // loading; copied into the scratch once in
        GrCompositeColorShift shift{};
        bool painted = false;  // the part was copied in
        bool tintPart = false;
        GrTexture* scratch = nullptr;
        GrTexture* final = nullptr;
        uint32_t flags = 0;
        unsigned state = 0;
        IEmblemNotify* notify = nullptr;
    };
    struct PartIndex {
        bool built = false;
        TArray<EmblemPart> parts;
        TArray<TString<char16_t>> names;  // the parts' file names, four a part
    };

    GrTexture* Build(const EmblemPart* background, const EmblemPart* foreground,
                     const EmblemColor* const colors[EMBLEM_COLOR_SLOTS], uint32_t flags, bool brighten,
                     IEmblemNotify* notify);
    static void PaintForeground(PendingBuild* build);
    void Purge();
    const EmblemPart* FindPart(PartIndex* index, const void* def, int32_t id);

    TArray<CacheEntry> m_cache;
    TArray<PendingBuild*> m_pending;
    TArray<CEmblemLoader*> m_loaders;
    TArray<CEmblemLoader*> m_finishedLoaders;
    PartIndex m_backgrounds;
    PartIndex m_foregrounds;
    TArray<EmblemColor> m_colors;
    bool m_colorsBuilt = false;
    uint32_t m_purgeCountdown = EMBLEM_PURGE_MS;
};

CEmblemContext* EmblemContextGet();
// Frees the context's textures and loaders (before the texture layer stops).
void EmblemShutdown();

// The guild's emblem on the model's "emblem" slot; the default emblem for a
// zero key, an unknown guild, one without emblem or parts the content lacks.
// out, when given, receives the texture with a reference.
void EmblemApplyToModel(const Guid& guild, IModel* model, GrTexture** out);
// How many models got a guild's emblem and how many the default, since the start.
struct EmblemApplyCounts {
    uint32_t guild = 0, fallback = 0;
};
EmblemApplyCounts EmblemApplyCountsGet();
// The 4 x 4 texture of colour 0 on the model's "emblem" slot.
void EmblemApplyDefault(IModel* model, GrTexture** out);
// The guild's emblem texture with a reference, else null.
void EmblemGetGuildTexture(const Guid& guild, GrTexture** out);
// Asks for the guild's emblem texture: the notify hears of it, or of none.
void EmblemRequestGuildTexture(const Guid& guild, IEmblemNotify* notify);
// Applies the emblem now when the model has loaded (null), else once its
// geometry is in (the loader, which the context frees).
CEmblemLoader* EmblemLoaderCreate(const Guid& guild, IModel* model);
