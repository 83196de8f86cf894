// Component lookups of the composite data (by race and component token, with
// the reference race's fallback for the misses) against the same lookups in
// a std::unordered_map of (race, token) pairs filled from the loaded data.
//
// Ten races of 40 components each; every lookup names a component of its
// race, every fourth one a component only the reference race has.
//
// Painting a character: four components (chest skin, face, hair, a chest
// piece dyed in two channels) painted into a scratch pair from the pool,
// their 1024 x 1024 source textures loaded from their files each time (the
// asset layer serves them from memory), the composites and copies queued on
// the texture layer and run. The floor runs the same rectangles and passes
// straight through ImgCompositeBlocks and the image blit on sources already
// decoded in memory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgComposite.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// Race numbers become a single letter in RaceToken and part numbers two letters in PartToken, so
// tokens stay within a to z only up to 26 races and 676 components.
constexpr unsigned RACES = 10;
constexpr unsigned COMPONENTS = 40;

Token64 RaceToken(unsigned race) {
    char name[16];
    std::snprintf(name, sizeof name, "race%c", static_cast<char>('a' + race));
    return Token64(name);
}
// Spells the number in base 26 with two letters: part 13 becomes "partan" and part 39 becomes
// "partbn". Distinct numbers give distinct names, which the lookups and the written components
// both rely on.
Token64 PartToken(unsigned part) {
    char name[16];
    std::snprintf(name, sizeof name, "part%c%c", static_cast<char>('a' + part / 26), static_cast<char>('a' + part % 26));
    return Token64(name);
}

struct Lookup {
    Token64 race, component;
};

// Input shared by both lookup benchmarks: the written image of the composite data and the fixed
// list of lookups, so both sides answer the same questions in the same order.
struct Data {
    std::vector<Lookup> lookups;
    TArray<uint8_t> bytes;

    Data() {
        BenchPlatformStartup();
        CCompositeDataBuilder builder;
        for (unsigned race = 0; race < RACES; ++race) {
            CompositeRaceImage& image = builder.AddRace(u"Race", RaceToken(race));
            if (race)
                image.variantRefRace = RaceToken(0);
            // Race 0 has every component; the others lack every fourth one.
            for (unsigned part = 0; part < COMPONENTS; ++part) {
                // Skips parts 0, 4, 8 and so on for every race but 0, which creates the misses
                // that must fall back to race 0. The part number stored in dyeFlags makes the
                // records of a race differ.
                if (race == 0 || part % 4)
                    builder.AddComponent(image, PartToken(part), static_cast<uint8_t>(part % 15)).dyeFlags = part;
            }
        }
        builder.Write(&bytes);
        // Since 13 * i and i leave the same remainder modulo 4, every fourth lookup names a part
        // that only race 0 has. For i = 4 that is race 8 and part 12, a miss that falls back; for
        // i = 1 it is race 7 and part 13, a direct hit. When i is a multiple of 20 the race is 0
        // itself, so 819 of the 4096 lookups need the fallback.
        for (unsigned i = 0; i < 4096; ++i)
            lookups.push_back({RaceToken((i * 7) % RACES), PartToken((i * 13) % COMPONENTS)});
    }
};

// Built on the first call and kept until the program ends, so the platform is started when a
// benchmark first needs the data and not during static initialisation.
const Data& TheData() {
    static const Data data;
    return data;
}

// Loading and unloading stay outside the timed loop. The image is unloaded at the end because the
// other benchmarks load their own into the same global composite data.
void LookupComposite(benchmark::State& state) {
    const Data& data = TheData();
    CompositeDataLoadImage(data.bytes.Data(), data.bytes.Count());
    for (auto _ : state) {
        for (const Lookup& lookup : data.lookups)
            benchmark::DoNotOptimize(CompositeFindComponent(false, lookup.race, lookup.component));
    }
    CompositeDataUnload();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(data.lookups.size()));
}

// The standard library has no hash for std::pair. Multiplying the race before the xor makes the
// order count: a bare xor would give (a, b) and (b, a) the same hash.
struct PairHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& key) const {
        return std::hash<uint64_t>()(key.first * 0x9E3779B97F4A7C15ull ^ key.second);
    }
};

void LookupUnorderedMap(benchmark::State& state) {
    const Data& data = TheData();
    CompositeDataLoadImage(data.bytes.Data(), data.bytes.Count());
    // The values point into the loaded composite data, so that data must stay loaded until the
    // timed loop has ended.
    std::unordered_map<std::pair<uint64_t, uint64_t>, const PackCompositeFileDataV18*, PairHash> map;
    std::unordered_map<uint64_t, uint64_t> reference;
    for (unsigned r = 0; r < CompositeGetRaceCount(); ++r) {
        const Token64 race = CompositeGetRaceToken(r);
        const PackCompositeRaceDataV18* entry = CompositeFindRaceData(race);
        // Keeps each race's reference race by token, so the fallback below needs only one more
        // small lookup and never goes back to the race records.
        reference[race.Bits()] = entry->variantRefRace;
        for (uint32_t c = 0; c < entry->fileDataCount; ++c)
            map[{race.Bits(), entry->fileData[c].name}] = &entry->fileData[c];
    }
    for (auto _ : state) {
        for (const Lookup& lookup : data.lookups) {
            auto found = map.find({lookup.race.Bits(), lookup.component.Bits()});
            // Second try under the reference race. The operator[] would insert a zero for an
            // unknown race, but the lookups name only races that were written into the image. If
            // this misses too, the result is null.
            if (found == map.end())
                found = map.find({reference[lookup.race.Bits()], lookup.component.Bits()});
            benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
        }
    }
    CompositeDataUnload();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(data.lookups.size()));
}

}  // namespace

BENCHMARK(LookupComposite)->Name("Composite/ComponentLookup/Vl");
BENCHMARK(LookupUnorderedMap)->Name("Composite/ComponentLookup/Peer");

// --- Painting a character ----------------------------------------------------

namespace {

const Token64 PAINT_RACE("vesskm");
// The files the asset callbacks serve, keyed by path. PaintData fills the map before any paint;
// afterwards the callbacks read from it, and the bytes must stay put while a decode callback runs
// over them.
std::map<std::u16string, std::vector<uint8_t>> s_files;

// Answers for the files in s_files and returns false for any other path, leaving the outputs
// untouched. Either output pointer may be null.
bool PaintInfo(const char16_t* path, uint64_t* size, bool* present) {
    const auto found = s_files.find(path);
    if (found == s_files.end())
        return false;
    if (size)
        *size = found->second.size();
    if (present)
        *present = false;
    return true;
}

// Serves a load entirely within the call: the decode callback has run and the handle is completed
// before this returns. The callback is called without a null check, so each load must bring one.
void PaintLoad(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
               CLoadHandle** handle, unsigned, FileDataCallback decode, void* param) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetGrTexture(), destination, offset, length, notify);
    // This reference belongs to the function and is dropped at its end, so the handle outlives
    // Complete even if the caller's reference goes away during it. The second one, taken only when
    // the caller asks for the handle, is the caller's to release.
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    const std::vector<uint8_t>& file = s_files[path];
    const uint32_t total = static_cast<uint32_t>(file.size());
    // The whole file goes over in one piece, hence offset 0, the full length and both the first
    // and last flags at once.
    decode(file.data(), total, 0, total, FILE_DATA_FIRST | FILE_DATA_LAST, param);
    load->Complete();
    load->Release();
}

// One component of the painted character: what PaintData writes into the composite data for it,
// and the texture types for which it makes source files.
struct Piece {
    const char* token;
    uint8_t type;
    std::vector<unsigned> textures;
    uint32_t hideFlags, skinFlags, meshOverlap;
};
// The order matters twice: both benchmarks paint in it, so later pieces land over earlier ones,
// and the index selects the file ids and the row of PaintData::sources.
const Piece PIECES[] = {
    {"skinbc", 0, {COMPOSITE_TEX_BASE, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_NORMAL}, 0, 0, 0},
    {"facea", 5, {COMPOSITE_TEX_BASE, COMPOSITE_TEX_CUT, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_NORMAL}, 0, 0, 0},
    {"hairshort", 6, {COMPOSITE_TEX_BASE, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_DYE1 + 1, COMPOSITE_TEX_NORMAL}, 0,
     1u << 9, 0},
    {"chesta", 8,
     {COMPOSITE_TEX_BASE, COMPOSITE_TEX_CUT, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_DYE1 + 1, COMPOSITE_TEX_NORMAL},
     1u << 11, 0, 7},
};

struct PaintData {
    TArray<uint8_t> bytes;
    // The floor's sources, decoded: [piece][texture type], null when absent.
    ImgBits sources[4][COMPOSITE_TEXTURE_TYPES] = {};

    // Starts the layers, installs the asset callbacks, then builds the composite image together
    // with its source files. Each texture is made once and used twice, as a file for the asset
    // layer and decoded for the floor, so both sides paint the same pixels.
    PaintData() {
        ExeThreadStartup();
        BenchPlatformStartup();
        ImgStartup();
        GrIdStartup();
        AssetSetBackend(&PaintInfo, &PaintLoad, nullptr, nullptr, nullptr);
        GrTex2dInit();
        CCompositeDataBuilder builder;
        CompositeBlitRectSetImage& set = builder.BlitRectSets().New();
        set.width = set.height = COMPOSITE_SIZE;
        // The first 16 rectangles tile the 1024 x 1024 atlas in a 4 x 4 grid of 256-pixel squares:
        // r = 6 gives x 512 to 768 and y 256 to 512. The last is a 16 x 16 corner that overlaps
        // tile 0.
        for (uint8_t r = 0; r < 17; ++r) {
            set.rectIndex.Add(r);
            set.rects.Add(r < 16 ? PackCompositeRectV18{(r % 4u) * 256, (r / 4u) * 256, (r % 4u + 1) * 256,
                                                        (r / 4u + 1) * 256}
                                 : PackCompositeRectV18{0, 0, 16, 16});
        }
        // Closes the index: 18 values for 17 rectangles, so that each value and the one after it
        // bracket a single rectangle, the last included.
        set.rectIndex.Add(17);
        CompositeRaceImage& race = builder.AddRace(u"Vessk Male", PAINT_RACE);
        for (unsigned p = 0; p < 4; ++p) {
            PackCompositeFileDataV18& data = builder.AddComponent(race, Token64(PIECES[p].token), PIECES[p].type);
            data.hideFlags = PIECES[p].hideFlags;
            data.skinFlags = PIECES[p].skinFlags;
            data.meshOverlap = PIECES[p].meshOverlap;
            for (unsigned type : PIECES[p].textures) {
                // Ids stay unique as long as texture types are below 10: piece 3 with type 1 gets
                // 2031, and the next piece would start at 2040.
                const uint32_t id = 2000 + 10 * p + type;
                TArray<uint8_t> dds;
                CompositeMakeSourceTexture(type, {COMPOSITE_SIZE, COMPOSITE_SIZE}, p, &dds);
                char16_t path[FILE_ID_PATH_CHARS + 16] = {};
                // The file is stored under the path made from its id, because the component record
                // holds only the id and the asset layer asks for files by path.
                FileConvertIdToPath(id, 0, path);
                s_files[path].assign(dds.begin(), dds.end());
                switch (type) {
                case COMPOSITE_TEX_BASE: data.textureBase = id; break;
                case COMPOSITE_TEX_CUT: data.maskCut = id; break;
                case COMPOSITE_TEX_NORMAL: data.textureNormal = id; break;
                // Everything that is not base, cut or normal is taken for a dye mask and indexed
                // from the first dye type, so a new kind of texture needs a case of its own.
                default: data.maskDye[type - COMPOSITE_TEX_DYE1] = id; break;
                }
                sources[p][type] = Decode(dds);
            }
        }
        builder.Write(&bytes);
    }
    // Decodes a complete file into newly allocated bits, which the caller owns. All input is
    // present from the start, so the decoder only has to be called again until it is done.
    static ImgBits Decode(const TArray<uint8_t>& file) {
        ImgDecoder d;
        ImgDecodeInit(&d);
        d.in = file.Data();
        d.inAvail = file.Count();
        d.fileSize = d.inAvail;
        d.platform = TARGET_PLATFORM_WIN32;
        ImgBits bits = nullptr;
        for (uint32_t r = ImgDecode(&d); r != IMG_DECODE_DONE; r = ImgDecode(&d)) {
            // Format and size are known only once the header has been read, so the output is
            // allocated here and handed to the decoder before the next call. Any result besides
            // header, progress and done ends the program.
            if (r == IMG_DECODE_HEADER)
                d.bits = bits = ImgMemAlloc(d.format, {d.width, d.height}, 1, MemCategoryGetGrImg());
            else if (r != IMG_DECODE_PROGRESS)
                std::abort();
        }
        ImgDecodeFree(&d);
        return bits;
    }
};

const PaintData& ThePaintData() {
    static const PaintData data;
    return data;
}

// Both paint benchmarks take their arguments from here, so their colours cannot drift apart. The
// first two dye channels are tinted and the other two stay neutral.
CompositePaintArgs Args(unsigned type) {
    CompositePaintArgs args = {};
    args.type = type;
    args.race = PAINT_RACE;
    args.skinColor = CompositeColor{0.1f, 1.0f, 0.0f, 1.0f, 1.0f};
    args.colors[0] = CompositeColor{0.0f, 1.0f, 2.0f, 1.0f, 1.0f};
    args.colors[1] = CompositeColor{0.0f, 1.0f, 4.0f, 1.0f, 1.0f};
    args.colors[2] = COMPOSITE_COLOR_NEUTRAL;
    args.colors[3] = COMPOSITE_COLOR_NEUTRAL;
    args.showOverlap = true;
    return args;
}

// Times the whole path: lookup, source loads, queueing and running the texture operations. Each
// iteration takes its pair of textures from the pool and gives it back.
void PaintCharacter(benchmark::State& state) {
    const PaintData& data = ThePaintData();
    CompositeDataLoadImage(data.bytes.Data(), data.bytes.Count());
    for (auto _ : state) {
        GrTexture* color = CompositePoolTexture(false, COMPOSITE_TEX_BASE);
        GrTexture* normal = CompositePoolTexture(false, COMPOSITE_TEX_NORMAL);
        for (const Piece& piece : PIECES) {
            CompositeTextureSet set;
            set.data = CompositeFindComponent(false, PAINT_RACE, Token64(piece.token));
            if (!CompositePaintComponent(&set, Args(piece.type), color, normal))
                state.SkipWithError("paint did not start");
        }
        // Painting only queues work, so the queue is run dry inside the timed loop. Without this
        // the benchmark would measure the queueing alone, and the textures would be released with
        // operations still waiting.
        while (GrTex2dGetOpTargetCount())
            GrTex2dAdvance();
        color->Release();
        normal->Release();
    }
    // The pool is shut down after the last iteration has released its textures, and the composite
    // data is unloaded last.
    CompositePoolShutdown();
    CompositeDataUnload();
}

// The paint's passes for one list of rectangles, straight to the block composite.
void CompositeList(uint8_t* dest, const ImgBits* sources, const CompositeRegionList& list, const ImgRect& origin,
                   unsigned passCount, const uint8_t* const* masks, const CompositeColor* const* colors,
                   const uint32_t* ops) {
    // Rectangles are in atlas coordinates, while a source starts at its piece's own corner, so
    // origin is subtracted for reading. With origin (256, 256), the atlas rectangle from (256,
    // 512) to (512, 768) reads the source from (0, 256) to (256, 512).
    for (const ImgRect& rect : list) {
        ImgCompositeArgs args = {};
        args.destBits = dest;
        args.destX = rect.x0;
        args.destY = rect.y0;
        args.destWidth = args.destHeight = COMPOSITE_SIZE;
        args.sourceBits = sources[COMPOSITE_TEX_BASE][0];
        args.sourceRect = {rect.x0 - origin.x0, rect.y0 - origin.y0, rect.x1 - origin.x0, rect.y1 - origin.y0};
        args.sourceWidth = args.sourceHeight = COMPOSITE_SIZE;
        unsigned kept = 0;
        for (unsigned p = 0; p < passCount; ++p) {
            // A pass without a mask is dropped unless its op has bit 0x40, as 80 and 200 do and 4
            // and 129 do not. The kept passes close up: with ops 200, 129, 129 and only the third
            // masked, the third pass moves to slot 1.
            if (!masks[p] && !(ops[p] & 0x40))
                continue;
            args.masks[kept] = masks[p];
            const CompositeColor c = colors[p] ? *colors[p] : COMPOSITE_COLOR_NEUTRAL;
            args.params[kept] = {c.brightness, c.contrast, c.hue, c.saturation, c.lightness};
            args.ops[kept++] = ops[p];
        }
        args.passCount = kept;
        if (kept)
            ImgCompositeBlocks(args);
    }
}

// Copies rectangles without conversion, as both sides share one format, and shifts by origin just
// as CompositeList does. The formats store 4 x 4 pixel blocks, so rectangle edges must be
// multiples of 4; the 256 and 16 pixel ones in the set are.
void CopyList(uint8_t* dest, uint32_t format, const uint8_t* source, const CompositeRegionList& list,
              const ImgRect& origin) {
    for (const ImgRect& rect : list) {
        uint8_t* d[1] = {dest};
        const uint8_t* s[1] = {source};
        ImgBltRect(d, format, {rect.x0, rect.y0}, {COMPOSITE_SIZE, COMPOSITE_SIZE}, nullptr, s, format,
                   {rect.x0 - origin.x0, rect.y0 - origin.y0, rect.x1 - origin.x0, rect.y1 - origin.y0},
                   {COMPOSITE_SIZE, COMPOSITE_SIZE}, nullptr, 1, 0, nullptr);
    }
}

void PaintCharacterFloor(benchmark::State& state) {
    const PaintData& data = ThePaintData();
    CompositeDataLoadImage(data.bytes.Data(), data.bytes.Count());
    const PackCompositeBlitRectSetV18* set = CompositeGetBlitRectSet(0);
    const Coord2u atlas = {COMPOSITE_SIZE, COMPOSITE_SIZE};
    // Allocated once and painted over by every iteration, so the floor's timing holds neither
    // allocation nor file decoding.
    ImgBits color = ImgMemAllocEx(GR_FORMAT_DXT5, atlas, 1, MemCategoryGetGrImg(), 1, true);
    ImgBits normal = ImgMemAllocEx(GR_FORMAT_3DC, atlas, 1, MemCategoryGetGrImg(), 1, true);
    for (auto _ : state) {
        for (unsigned p = 0; p < 4; ++p) {
            const Piece& piece = PIECES[p];
            const ImgBits* src = data.sources[p];
            const CompositePaintArgs args = Args(piece.type);
            const CompositeColor* c[4] = {&args.colors[0], &args.colors[1], &args.colors[2], &args.colors[3]};
            // Gives null for a texture the piece does not have, which is how CompositeList learns
            // to drop that dye or cut pass.
            auto mask = [&](unsigned type) -> const uint8_t* { return src[type] ? src[type][0] : nullptr; };
            CompositeRegionList a, b;
            if (piece.type == 8) {
                CompositeBuildRegionList(*set, 8, 0, piece.hideFlags, true, false, &a);
                CompositeBuildRegionList(*set, 8, piece.hideFlags, piece.hideFlags & ~piece.skinFlags, true, false,
                                         &b);
                // The origin comes from list a although only list b is painted: a gives the bounds
                // the source is laid out against, and b is the part of the atlas to fill. Taking
                // the bounds of b could shift the source.
                const ImgRect origin = CompositeRegionBounds(a, atlas);
                CopyList(color[0], GR_FORMAT_DXT5, src[COMPOSITE_TEX_BASE][0], b, origin);
                const uint8_t* masks[5] = {mask(1), mask(2), mask(3), mask(4), mask(5)};
                const CompositeColor* colors[5] = {nullptr, c[0], c[1], c[2], c[3]};
                const uint32_t ops[5] = {4, 129, 129, 129, 129};
                // Runs after the base copy because the masked passes work over what is already in
                // the atlas; the other order would overwrite them.
                CompositeList(color[0], src, b, origin, 5, masks, colors, ops);
                CopyList(normal[0], GR_FORMAT_3DC, src[COMPOSITE_TEX_NORMAL][0], b, origin);
            } else if (piece.type == 6) {
                CompositeBuildRegionList(*set, 6, 0, 0, false, false, &a);
                CompositeAddRegion(*set, 10, false, &b);
                CompositeAddRegion(*set, 11, false, &b);
                const ImgRect origin = CompositeRegionBounds(a, atlas);
                CopyList(color[0], GR_FORMAT_DXT5, src[COMPOSITE_TEX_BASE][0], b, origin);
                const uint8_t* masks[3] = {nullptr, mask(2), mask(3)};
                const CompositeColor* colors[3] = {nullptr, c[0], c[1]};
                const uint32_t ops[3] = {80, 129, 129};
                // Here the passes cover list a, while the plain base and normal copies touch only
                // the two regions in list b. The first pass has no mask and is kept by the 0x40
                // bit in 80.
                CompositeList(color[0], src, a, origin, 3, masks, colors, ops);
                CopyList(normal[0], GR_FORMAT_3DC, src[COMPOSITE_TEX_NORMAL][0], b, origin);
            } else {
                CompositeBuildRegionList(*set, piece.type, 0, 0, false, false, &a);
                const ImgRect origin = CompositeRegionBounds(a, atlas);
                const CompositeColor skin = args.skinColor;
                const uint8_t* masks[4] = {nullptr, nullptr, mask(2), mask(1)};
                // Type 0 takes the skin colour in its unmasked first pass and the other type
                // reaching this branch takes the first dye colour. There is no base copy here,
                // because that first pass already draws the base texture over the whole list.
                const CompositeColor* colors[4] = {piece.type == 0 ? &skin : c[0], c[1], c[2], nullptr};
                const uint32_t ops[4] = {200, 129, 129, 4};
                CompositeList(color[0], src, a, origin, 4, masks, colors, ops);
                CopyList(normal[0], GR_FORMAT_3DC, src[COMPOSITE_TEX_NORMAL][0], a, origin);
            }
        }
        benchmark::DoNotOptimize(color[0][0]);
    }
    ImgMemFree(normal);
    ImgMemFree(color);
    CompositeDataUnload();
}

}  // namespace

// The two names differ only in their last part, which pairs the full paint with its floor in the
// results.
BENCHMARK(PaintCharacter)->Name("Composite/PaintCharacterVsFloor/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(PaintCharacterFloor)->Name("Composite/PaintCharacterVsFloor/Peer")->Unit(benchmark::kMillisecond);
