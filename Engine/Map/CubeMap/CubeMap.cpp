// The CubeMap map module: probes, the probe search, the day and night
// blend with its cross-fade queue, and the texture the frame binds.

#include "Engine/Map/CubeMap/CubeMap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatCube.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapPrefs.h"
#include "Services/Asset/Asset.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Process-wide, client thread only: probe ids and the face a moving blend
// writes next.
uint32_t s_cubeMapIdCounter = 0;
unsigned s_cubeMapFace = 0;

// Zero is excluded first, since v - 1 would wrap. For the rest, v & (v - 1) clears the lowest set
// bit, so a power of two leaves nothing: 64 & 63 is 0, while 48 & 47 leaves 32.
bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// Rounds down: 64 gives 6 and 100 gives 6 too. Both 0 and 1 give 0. For a power-of-two side the
// result is also the index of its 1 x 1 level.
unsigned Log2(uint32_t v) {
    unsigned n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

// Decodes a whole cube image file into sample; false with a reason.
bool DecodeCubeFile(const uint8_t* data, uint32_t size, CubeMapSample* sample, const char** why) {
    ImgBits* faces = nullptr;
    uint32_t format = 0;
    Coord2u dims{};
    unsigned levels = 0;
    if (!GrImageDecodeCube(size, data, &faces, &format, &dims, &levels, MemCategoryGetMapTex())) {
        *why = "it is no cube image the client reads";
        return false;
    }
    // The first rule that fails supplies the reason. The sample is written only after all of them
    // hold, so a rejected file leaves its fields as they were. Later code depends on these rules:
    // CubeMapLerp finds levels through Log2 of the side and counts four bytes a texel.
    if (dims.x != dims.y)
        *why = "its faces are not square";
    else if (!IsPowerOfTwo(dims.x))
        *why = "its face size is not a power of two";
    else if (format != GR_FORMAT_ARGB_8888 && format != GR_FORMAT_XRGB_8888)
        *why = "its texels are not 32-bit ARGB";
    else if (!levels)
        *why = "it has no levels";
    else {
        sample->bits = faces;
        sample->format = format;
        sample->size = dims.x;
        // A chain ends at its 1 x 1 level, so the count is capped there: a side of 64 allows 6 + 1
        // = 7 levels, whatever the decoder reports.
        sample->levels = std::min(levels, Log2(dims.x) + 1);
        return true;
    }
    // The sample did not take the faces over, so they are still owned here and must be freed
    // before the failure is reported.
    GrImageFree(faces);
    return false;
}

// Weights of a two-way blend in eighths of a byte: the image weighted by t
// and the other. They never sum above 256, so a blend stays within a byte.
void TwoWayWeights(float t, uint32_t* wp, uint32_t* wq) {
    *wp = static_cast<uint32_t>(std::nearbyint(t * 256.0f));
    *wq = static_cast<uint32_t>(std::nearbyint((1.0f - t) * 256.0f));
    // The two weights are rounded separately, so this cap is what guarantees the sum. At 256 the
    // largest weighted sum of two bytes is 255 * 256 = 65280, which still fits the unsigned 16-bit
    // lanes of BlendTwo. For t = 0.25 the weights are 64 and 192.
    if (*wp + *wq > 256)
        *wq = 256 - *wp;
}

// The weights sum to at most 256, so every sum fits 16 bits: the loop runs
// in 16-bit lanes, sixteen bytes a step (every level but a 1 x 1 one is a
// whole number of steps).
void BlendTwo(uint8_t* __restrict out, const uint8_t* __restrict p, const uint8_t* __restrict q, uint32_t bytes,
              uint32_t wp, uint32_t wq) {
    const __m128i a = _mm_set1_epi16(static_cast<short>(wp)), b = _mm_set1_epi16(static_cast<short>(wq));
    const __m128i zero = _mm_setzero_si128();
    uint32_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        // Each byte is widened to 16 bits, weighted, summed and divided by 256: 200 and 100 with
        // weights 64 and 192 give 12800 + 19200 = 32000, and 32000 >> 8 = 125. The shift has to be
        // the logical one, because sums above 32767 would count as negative in an arithmetic
        // shift.
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), a),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), b)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), a),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), b)),
                                          8);
        // Both halves hold values of at most 255 by now, so the saturating pack only narrows them
        // back to bytes in their old order.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    // Handles what is left after the 16-byte steps, such as the 4 bytes of a 1 x 1 level. The
    // arithmetic matches the lanes above, so a texel's result does not depend on which loop wrote
    // it.
    for (; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(static_cast<uint16_t>(p[i] * wp + q[i] * wq) >> 8);
}

// Mixes day and night within each pair by b, then the two pairs by a. With a = b = 0.5, source
// bytes 200 and 100 give 150, target bytes 100 and 0 give 50, and the output is 100. CubeMapLerp
// needs this slower path only when both weights are fractional.
void BlendFour(uint8_t* out, const uint8_t* sd, const uint8_t* sn, const uint8_t* td, const uint8_t* tn,
               uint32_t bytes, float a, float b) {
    constexpr float SCALE = 1.0f / 255.0f;
    for (uint32_t i = 0; i < bytes; ++i) {
        const float source = (sd[i] * SCALE) * b + (sn[i] * SCALE) * (1.0f - b);
        const float target = (td[i] * SCALE) * b + (tn[i] * SCALE) * (1.0f - b);
        // The clamp keeps floating-point error from carrying the value outside 0 to 1, where the
        // conversion to a byte would no longer fit.
        const float v = std::clamp(source * a + target * (1.0f - a), 0.0f, 1.0f);
        out[i] = static_cast<uint8_t>(std::nearbyint(v * 255.0f));
    }
}

// The level of an image whose side is `side`.
unsigned LevelOffset(const CubeMapSample& sample, uint32_t side) { return Log2(sample.size) - Log2(side); }

// The winding number of (x, y) against a closed polygon; non-zero inside.
int WindingNumber(float x, float y, const Coord2f* points, unsigned count) {
    int winding = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Coord2f& p = points[i];
        // The modulo joins the last point to the first, so callers pass the polygon without
        // repeating its starting point.
        const Coord2f& q = points[(i + 1) % count];
        // Positive when the point lies to the left of the edge from p to q, negative when it lies
        // to the right.
        const float cross = (q.x - p.x) * (y - p.y) - (x - p.x) * (q.y - p.y);
        // An edge counts upward when p.y <= y < q.y and downward when q.y <= y < p.y. With these
        // half-open ranges a vertex shared by two edges is not counted twice, and a horizontal
        // edge is not counted at all. For the square (0,0), (4,0), (4,4), (0,4) and the point
        // (1,1), only the right edge counts, with cross = 12, so the result is 1. The reverse
        // point order gives -1, which is why the caller tests for non-zero.
        if (p.y <= y) {
            if (q.y > y && cross > 0)
                ++winding;
        } else if (q.y <= y && cross < 0) {
            --winding;
        }
    }
    return winding;
}

// The pool's copy of a name from a chunk, where it may start at an odd
// address (read unit by unit); null for none or an empty name.
const char16_t* InternPackedName(const char16_t* packed) {
    if (!packed)
        return nullptr;
    TArray<char16_t> copy;
    // The loop stops after copying the terminator, so the name must be terminated. The copy then
    // holds at least one unit, which makes the copy[0] test below valid even for an empty name.
    for (const char* at = reinterpret_cast<const char*>(packed);; at += sizeof(char16_t)) {
        char16_t c;
        std::memcpy(&c, at, sizeof(c));
        copy.Add(c);
        if (!c)
            break;
    }
    return copy[0] ? MapFileNameIntern(copy.Data()) : nullptr;
}

// The update's performance marker.
class CCubeMapMarker {
public:
    CCubeMapMarker() {
        if (MapHooksGet().perfBegin)
            MapHooksGet().perfBegin("MapCubeMapAdvance");
    }
    // Closing the marker in the destructor ends it on each way out of Update, including its two
    // early returns.
    ~CCubeMapMarker() {
        if (MapHooksGet().perfEnd)
            MapHooksGet().perfEnd("MapCubeMapAdvance");
    }
    CCubeMapMarker(const CCubeMapMarker&) = delete;
    CCubeMapMarker& operator=(const CCubeMapMarker&) = delete;
};

}  // namespace

// --- Samples and probes ----------------------------------------------------------------------

void CubeMapSampleFree(CubeMapSample* sample) {
    if (sample->asset) {
        // A load still queued is cancelled; one in progress finishes first,
        // as it writes into the buffer freed below.
        if (!sample->asset->Cancel())
            sample->asset->CancelOrWait(false);
        sample->asset->Release();
        sample->asset = nullptr;
    }
    if (sample->buffer)
        MEM_FREE(sample->buffer);
    sample->buffer = nullptr;
    sample->bufferBytes = 0;
    ImgMemFree(sample->bits);
    sample->bits = nullptr;
    sample->format = CUBE_MAP_FORMAT_FROM_FILE;
    sample->size = 0;
    sample->levels = 0;
    // The failed flag is deliberately absent from this reset: a file found unusable stays marked
    // after its memory is gone.
    sample->ready = false;
}

CCubeMapInst::CCubeMapInst(const CubeMapProbeDesc& desc, uint32_t id)
    : m_id(id), m_position{desc.position[0], desc.position[1], desc.position[2]}, m_envID(desc.envID) {
    // The names are interned here because the descriptor may point into a locked chunk. Load
    // unlocks that chunk after adding its probes, while these names are needed later, when the
    // images are first asked for.
    for (unsigned i = 0; i < CUBE_MAP_SAMPLE_COUNT; ++i)
        m_filenames[i] = InternPackedName(desc.filenames[i]);
}

CCubeMapInst::~CCubeMapInst() {
    // The current probe, the preload probe and each queued transition hold a reference, so the
    // manager has to drop those before it deletes a probe. Clear does it in that order.
    ASSERTMSG(m_refCount == 0, "m_refCount == 0");
    for (CubeMapSample& sample : m_samples)
        CubeMapSampleFree(&sample);
}

// Reaching 0 drops the decoded images but not the probe, which belongs to the manager's list. A
// CubeMapSample pointer stays valid as long as the probe exists, but its bits become null here, so
// whoever reads the bits must hold a reference.
void CCubeMapInst::Release() {
    ASSERTMSG(m_refCount > 0, "m_refCount > 0");
    if (--m_refCount == 0)
        for (unsigned i = 0; i < CUBE_MAP_SAMPLE_COUNT; ++i)
            FreeSamples(i);
}

bool CCubeMapInst::HasSample(unsigned type) const {
    ASSERTMSG(type < CUBE_MAP_SAMPLE_COUNT, "type < arrsize(m_data.filenames)");
    // A name alone is enough, so true says nothing about whether the file can be used. That is
    // what the failed flag records.
    return m_filenames[type] != nullptr || m_samples[type].bits != nullptr;
}

// Only the decoded image goes: a load in flight goes on, so a probe that
// nobody holds between frames while it loads does not start over.
void CCubeMapInst::FreeSamples(unsigned type) {
    ASSERTMSG(type < CUBE_MAP_SAMPLE_COUNT, "type < arrsize(m_samples)");
    CubeMapSample& sample = m_samples[type];
    ImgMemFree(sample.bits);
    sample.bits = nullptr;
    sample.format = CUBE_MAP_FORMAT_FROM_FILE;
    sample.size = 0;
    sample.levels = 0;
    // A load in flight keeps its handle and buffer, and a later GetSample picks it up from there.
    // The failed flag is kept as well.
    sample.ready = false;
}

unsigned CCubeMapInst::SampleType(float timeOfDay) const {
    // A script image that cannot be used leaves the probe on its default one.
    const auto scripted = [this](unsigned type) { return m_script && HasSample(type) && !m_samples[type].failed; };
    // Exactly 0.5 counts as night. Day and night fall back separately: with the script flag set
    // and only a day script image named, the probe pairs that image with its default night image.
    if (timeOfDay > 0.5f)
        return scripted(CUBE_MAP_DAY_SCRIPT) ? CUBE_MAP_DAY_SCRIPT : CUBE_MAP_DAY_DEFAULT;
    return scripted(CUBE_MAP_NIGHT_SCRIPT) ? CUBE_MAP_NIGHT_SCRIPT : CUBE_MAP_NIGHT_DEFAULT;
}

// Expects a load that has gone idle. Success or failure, it uses up the file buffer and the load
// handle, so afterwards the sample holds either a decoded image or the failed mark.
bool CCubeMapInst::Decode(CubeMapSample* sample, unsigned type) {
    const char* why = "it is corrupt";
    // The test for a ready load comes first and short-circuits, so the buffer of a cancelled load
    // is not decoded.
    const bool ok = sample->asset->IsReady() && DecodeCubeFile(sample->buffer, sample->bufferBytes, sample, &why);
    if (!sample->asset->IsReady())
        why = "its load was cancelled";
    MEM_FREE(sample->buffer);
    sample->buffer = nullptr;
    sample->bufferBytes = 0;
    sample->asset->Release();
    sample->asset = nullptr;
    if (!ok) {
        LogPrintfA(LOG_ERROR, "cube map: %S left out: %s", m_filenames[type], why);
        sample->failed = true;
    }
    return ok;
}

// Moves a sample one stage on with each call: start the load, wait while it is busy, decode it
// once idle, then hand out the finished image. A null result means failure, while a sample with
// ready false means to ask again later. When a script image fails, this call returns null and the
// next one gets the default image, since SampleType skips failed script images.
CubeMapSample* CCubeMapInst::GetSample(float timeOfDay) {
    const unsigned type = SampleType(timeOfDay);
    ASSERTMSG(type < CUBE_MAP_SAMPLE_COUNT, "type < CUBE_MAP_SAMPLE_COUNT");
    CubeMapSample& sample = m_samples[type];
    if (sample.failed)
        return nullptr;
    if (!sample.bits) {
        const char16_t* name = m_filenames[type];
        // Only a default slot can get here without a name, because SampleType picks a script slot
        // only when HasSample holds. Marking it failed makes IsBroken true for the probe.
        if (!name) {
            sample.failed = true;
            return nullptr;
        }
        // A handle that is already set belongs to a load begun by an earlier call, so no second
        // one is started.
        if (!sample.asset) {
            uint64_t size = 0;
            bool present = false;
            const bool known = AssetGetInfo(name, &size, &present);
            // The size is checked before the allocation, so an empty or oversized file costs no
            // memory and no load.
            if (!known || !size || size > IMG_DECODE_MAX_BYTES) {
                LogPrintfA(LOG_ERROR, "cube map: %S left out: %s", name, known ? "its size is not usable" : "no such file");
                sample.failed = true;
                return nullptr;
            }
            sample.bufferBytes = static_cast<uint32_t>(size);
            sample.buffer = static_cast<uint8_t*>(MEM_ALLOC(sample.bufferBytes, MemCategoryGetMapTex()));
            AssetLoad(name, sample.bufferBytes, sample.buffer, nullptr, &sample.asset, LOAD_PRIORITY_NORMAL, nullptr,
                      nullptr);
            if (!sample.asset) {
                LogPrintfA(LOG_ERROR, "cube map: %S left out: its load did not start", name);
                MEM_FREE(sample.buffer);
                sample.buffer = nullptr;
                sample.bufferBytes = 0;
                sample.failed = true;
                return nullptr;
            }
        }
        // A load started just above is tested here as well, so one that is already idle gets
        // decoded in the same call.
        if (!sample.asset->IsIdle())
            return &sample;
        if (!Decode(&sample, type))
            return nullptr;
    }
    sample.ready = true;
    return &sample;
}

bool CCubeMapInst::GetDayNight(CubeMapSample** day, CubeMapSample** night) {
    *night = GetSample(0.0f);
    *day = GetSample(1.0f);
    if (!*day || !*night)
        return false;
    return (*day)->ready && (*night)->ready;
}

// --- The blend -------------------------------------------------------------------------------

uint32_t CubeMapLerp(CubeMapSample* result, const CubeMapSample& sourceDay, const CubeMapSample& sourceNight,
                     const CubeMapSample& targetDay, const CubeMapSample& targetNight, float a, float b) {
    ASSERTMSG(result != nullptr, "sampleResult != NULL");
    ASSERTMSG(result->bits != nullptr, "sampleResult->bits != NULL");
    ASSERTMSG(sourceDay.bits != nullptr, "sampleSourceDay.bits != NULL");
    ASSERTMSG(sourceNight.bits != nullptr, "sampleSourceNight.bits != NULL");
    ASSERTMSG(targetDay.bits != nullptr, "sampleTargetDay.bits != NULL");
    ASSERTMSG(targetNight.bits != nullptr, "sampleTargetNight.bits != NULL");
    // The NaN test is separate because std::clamp would let a NaN through. The comparisons that
    // build the variant would then all be false and match no case.
    a = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
    b = std::isnan(b) ? 0.0f : std::clamp(b, 0.0f, 1.0f);
    unsigned firstFace = 0, lastFace = CUBE_MAP_FACES;
    uint32_t mask = CUBE_MAP_ALL_FACES;
    if ((a > 0 && a < 1) || (b > 0 && b < 1)) {
        // The counter advances before it is used and wraps from 5 to 0, so six fractional blends
        // in a row cover the whole cube. It is shared by all managers, so a caller must go by the
        // returned mask to know which face was written.
        s_cubeMapFace = (s_cubeMapFace + 1) % CUBE_MAP_FACES;
        firstFace = s_cubeMapFace;
        lastFace = firstFace + 1;
        mask = 1u << firstFace;
    }
    // Packs the four comparisons into one number: 8 for source used, 4 for target used, 2 for
    // night used, 1 for day used. With a = 0 and b = 0.25 it is 4 + 2 + 1 = 7, a mix of the
    // target's day and night. With a = b = 1 it is 8 + 1 = 9, a plain copy of the source's day.
    // After the clamps each pair has at least one bit set, so the nine cases below cover all
    // outcomes.
    const unsigned variant = (a > 0) * 8 + (a < 1) * 4 + (b < 1) * 2 + (b > 0);

    const CubeMapSample* images[5] = {result, &sourceDay, &sourceNight, &targetDay, &targetNight};
    uint32_t side = result->size;
    for (const CubeMapSample* image : images)
        side = std::min(side, image->size);
    ASSERTMSG(side > 0, "cubeDims");
    if (side != result->size)
        LogPrintfA(LOG_ERROR, "CubeMapLerp: Mismatched cube maps dims");
    // Each image is read from its level of the blend's side, so an image
    // larger than the result still lines up texel for texel.
    unsigned offsets[5];
    unsigned levels = UINT_MAX;
    for (unsigned i = 0; i < 5; ++i) {
        // For a blend side of 64, an image of side 256 starts at level 8 - 6 = 2, whose side is
        // 256 >> 2 = 64.
        offsets[i] = LevelOffset(*images[i], side);
        // Counts the levels left below the starting one. The inner min keeps the unsigned
        // subtraction from wrapping when an image has fewer levels than its offset.
        levels = std::min(levels, images[i]->levels - std::min(images[i]->levels, offsets[i]));
    }
    ASSERTMSG(levels > 0 && levels != UINT_MAX, "cubeLevels");
    if (levels != result->levels)
        LogPrintfA(LOG_ERROR, "CubeMapLerp: Mismatched cube maps levels");

    uint32_t wp = 0, wq = 0;
    // Cases 7 and 11 mix day with night, so day is weighted by b. Cases 13 and 14 mix source with
    // target, so the source is weighted by a. The first image passed to BlendTwo takes wp, which
    // fixes the argument order in those calls. The remaining cases do not use these weights.
    const float t = variant == 7 || variant == 11 ? b : a;
    TwoWayWeights(t, &wp, &wq);
    for (unsigned face = firstFace; face < lastFace; ++face) {
        for (unsigned level = 0; level < levels; ++level) {
            const uint32_t s = std::max(side >> level, 1u);
            const uint32_t bytes = s * s * 4;
            uint8_t* out = result->bits[face][offsets[0] + level];
            const uint8_t* sd = sourceDay.bits[face][offsets[1] + level];
            const uint8_t* sn = sourceNight.bits[face][offsets[2] + level];
            const uint8_t* td = targetDay.bits[face][offsets[3] + level];
            const uint8_t* tn = targetNight.bits[face][offsets[4] + level];
            switch (variant) {
            case 5:
                std::memcpy(out, td, bytes);
                break;
            case 6:
                std::memcpy(out, tn, bytes);
                break;
            case 7:
                BlendTwo(out, td, tn, bytes, wp, wq);
                break;
            case 9:
                std::memcpy(out, sd, bytes);
                break;
            case 10:
                std::memcpy(out, sn, bytes);
                break;
            case 11:
                BlendTwo(out, sd, sn, bytes, wp, wq);
                break;
            case 13:
                BlendTwo(out, sd, td, bytes, wp, wq);
                break;
            case 14:
                BlendTwo(out, sn, tn, bytes, wp, wq);
                break;
            case 15:
                BlendFour(out, sd, sn, td, tn, bytes, a, b);
                break;
            default:
                ASSERTMSG(false, "lerpObject != NULL");
                break;
            }
        }
    }
    return mask;
}

// --- The manager -----------------------------------------------------------------------------

CCubeMapManager::CCubeMapManager(CMap* map)
    : m_map(map), m_transitions(2), m_cubeMapDict(8), m_cells(8), m_searchedCell{INT_MAX, INT_MAX} {
    m_result.bits = ImgMemAllocCube(GR_FORMAT_ARGB_8888, {CUBE_MAP_RESULT_SIZE, CUBE_MAP_RESULT_SIZE},
                                    CUBE_MAP_RESULT_LEVELS, MemCategoryGetMapTex());
    if (m_result.bits) {
        // The levels have sides 64, 32, 16 and 8. They are zeroed because the first blend may
        // write a single face while the first upload hands over the whole cube, so the other five
        // faces must hold defined texels.
        for (unsigned face = 0; face < CUBE_MAP_FACES; ++face)
            for (unsigned level = 0; level < CUBE_MAP_RESULT_LEVELS; ++level) {
                const uint32_t s = CUBE_MAP_RESULT_SIZE >> level;
                std::memset(m_result.bits[face][level], 0, size_t{s} * s * 4);
            }
        m_result.format = GR_FORMAT_ARGB_8888;
        m_result.size = CUBE_MAP_RESULT_SIZE;
        m_result.levels = CUBE_MAP_RESULT_LEVELS;
        m_result.ready = true;
    }
    const MapHooks& hooks = MapHooksGet();
    if (hooks.cubeTextureSolid)
        m_defaultTexture = hooks.cubeTextureSolid(CUBE_MAP_DEFAULT_COLOUR);
}

CCubeMapManager::~CCubeMapManager() {
    const MapHooks& hooks = MapHooksGet();
    if (hooks.cubeTextureRelease) {
        if (m_defaultTexture)
            hooks.cubeTextureRelease(m_defaultTexture);
        if (m_resultTexture)
            hooks.cubeTextureRelease(m_resultTexture);
    }
    CubeMapSampleFree(&m_result);
    // Has to run before the arrays are freed, as it walks them to drop the references and delete
    // the probes and cell lists.
    Clear();
    m_candidates.Free();
    m_transitions.Free();
    m_probes.Free();
}

uint64_t CCubeMapManager::CellKey(int32_t x, int32_t y) {
    // Each coordinate passes through uint32_t so that a negative y does not sign-extend over the x
    // half. Cell (-1, 2) becomes 0xFFFFFFFF00000002.
    return uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(y);
}

int32_t CCubeMapManager::CellOf(float v) {
    // Truncation goes toward zero, so cell 0 reaches from -9216 to 9216 and is twice as wide as
    // the others: -5000 falls in cell 0 and 10000 in cell 1. Probes and searches must both use
    // this function, or their cells would not match.
    const float cell = std::trunc(v / CUBE_MAP_CELL_SIZE);
    if (!(cell > -2147483520.0f))  // NaN too
        return INT_MIN + 1;
    // The bounds keep the cast within the int32_t range and the results short of INT_MAX, which
    // m_searchedCell uses to mean that no cell has been searched.
    return cell < 2147483520.0f ? static_cast<int32_t>(cell) : INT_MAX - 1;
}

bool CCubeMapManager::ManyCells(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    // Both ends are inclusive, hence the + 1. Around the origin a radius of 10000 spans cells -1
    // to 1 on each axis, so 9 cells, far below the 1024 at which walking the probes is considered.
    const int64_t covered = (x1 - x0 + 1) * (y1 - y0 + 1);
    return covered > 1024 && covered > int64_t{m_cells.Count()};
}

// Keeps the first `from` entries and gives back the reference each later one holds. The min
// matters when the queue is shorter than `from`: its count must not grow.
void CCubeMapManager::ReleaseTransitions(unsigned from) {
    for (unsigned i = from; i < m_transitions.Count(); ++i)
        m_transitions[i].probe->Release();
    m_transitions.SetCount(std::min(from, m_transitions.Count()));
}

// Needed whenever the set of probes changes, since the cached candidates would otherwise miss a
// new probe or keep a deleted one. It also drops the current probe and the queue, so the next
// probe Update accepts is shown without a fade. The preload reference is left to Clear.
void CCubeMapManager::InvalidateSelection() {
    m_searchedCell[0] = m_searchedCell[1] = INT_MAX;
    m_candidates.Clear();
    ReleaseTransitions(0);
    if (m_current)
        m_current->Release();
    m_current = nullptr;
    m_currentDay = m_currentNight = nullptr;
}

void CCubeMapManager::Clear() {
    if (m_preload)
        m_preload->Release();
    m_preload = nullptr;
    InvalidateSelection();
    // The probes are owned through m_probes alone. The id dictionary, the cell lists and the
    // candidates hold plain pointers, so deleting through this one list frees each probe once.
    for (CCubeMapInst* probe : m_probes)
        MemDelete(probe);
    m_probes.Clear();
    for (auto& entry : m_cells)
        MemDelete(entry.value);
    m_cells.Free();
    m_cubeMapDict.Free();
}

uint32_t CCubeMapManager::Add(const CubeMapProbeDesc& desc, uint32_t id) {
    // Counter ids begin at 1. An id supplied by the caller does not move the counter, so the check
    // below also has to cover ids taken from it.
    if (id == CUBE_MAP_NO_ID)
        id = ++s_cubeMapIdCounter;
    if (!DATA_CHECK_OK(!m_cubeMapDict.Get(id) && id != CUBE_MAP_NO_ID, "cube map: probe id %u is taken; probe left out",
                       id))
        return CUBE_MAP_NO_ID;
    auto* probe = MemNew<CCubeMapInst>(MemCategoryGetMap(), desc, id);
    m_cubeMapDict.Add(id, probe);
    m_probes.Add(probe);
    const uint64_t key = CellKey(CellOf(probe->Position().x), CellOf(probe->Position().y));
    // A new key yields a null list that is filled in at once through the reference, so
    // GatherCandidates and SetScript can follow any stored cell pointer without a null test.
    TArray<CCubeMapInst*>*& cell = m_cells[key];
    if (!cell)
        cell = MemNew<TArray<CCubeMapInst*>>(MemCategoryGetMap(), 64u);
    cell->Add(probe);
    InvalidateSelection();
    return id;
}

// Adds no reference, unlike FindNearest, so the result must not be released by the caller.
CCubeMapInst* CCubeMapManager::FindProbe(uint32_t id) const {
    CCubeMapInst* const* probe = m_cubeMapDict.Get(id);
    return probe ? *probe : nullptr;
}

bool CCubeMapManager::Load(IPackFile* pack) {
    const auto* chunk =
        pack ? static_cast<const PackMapCubeMap*>(MapLockChunk(pack, MAP_CHUNK_CUBE, MAP_CUBE_VERSION, sizeof(PackMapCubeMap)))
             : nullptr;
    if (!chunk)
        return true;
    Matrix43 placement;
    placement.SetIdentity();
    if (m_map)
        placement = m_map->GetTransform();
    for (uint32_t i = 0; i < chunk->sampleCount; ++i) {
        PackMapCubeMapSample sample;
        // The record is copied out before its fields are read, so the code does not rely on how it
        // is aligned inside the chunk.
        std::memcpy(&sample, &chunk->sampleArray[i], sizeof(sample));
        Coord3f at;
        std::memcpy(&at, sample.position, sizeof(at));
        if (!DATA_CHECK_OK(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z),
                           "cube map: probe %u has no place; left out", i))
            continue;
        // The chunk's positions are relative to the map. Cells and distances work in world space,
        // so the placement has to be applied before Add files the probe under its cell.
        at = MathTransformPoint(placement, at);
        CubeMapProbeDesc desc = {{sample.filenameDayDefault, sample.filenameDayScript, sample.filenameNightDefault,
                                  sample.filenameNightScript},
                                 0,
                                 {at.x, at.y, at.z},
                                 sample.envID};
        Add(desc, CUBE_MAP_NO_ID);
    }
    // The unlock comes after the last Add, because the descriptors still point at names inside the
    // chunk until the probe's constructor has interned them.
    pack->UnlockChunk(MAP_CHUNK_CUBE);
    return true;
}

void CCubeMapManager::GatherCandidates(const Coord3f& position, float radius) {
    const int32_t cx = CellOf(position.x), cy = CellOf(position.y);
    // The list is keyed by the cell alone. Later calls from the same cell reuse it whatever their
    // radius, until the position enters another cell or InvalidateSelection resets the marker.
    if (cx == m_searchedCell[0] && cy == m_searchedCell[1])
        return;
    m_searchedCell[0] = cx;
    m_searchedCell[1] = cy;
    m_candidates.Clear();
    const int64_t x0 = CellOf(position.x - radius), x1 = CellOf(position.x + radius);
    const int64_t y0 = CellOf(position.y - radius), y1 = CellOf(position.y + radius);
    // A huge radius walks the probes' cells instead of every cell it covers.
    if (ManyCells(x0, y0, x1, y1)) {
        for (CCubeMapInst* probe : m_probes) {
            const int32_t px = CellOf(probe->Position().x), py = CellOf(probe->Position().y);
            if (px >= x0 && px <= x1 && py >= y0 && py <= y1)
                m_candidates.Add(probe);
        }
    } else {
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x)
                if (TArray<CCubeMapInst*>* const* cell =
                        m_cells.Get(CellKey(static_cast<int32_t>(x), static_cast<int32_t>(y))))
                    for (CCubeMapInst* probe : **cell)
                        m_candidates.Add(probe);
    }
    // With no probe in the covered cells all probes become candidates, so a remote position can
    // still get one. The radius therefore only narrows the search and is not a limit on distance.
    if (!m_candidates.Count())
        for (CCubeMapInst* probe : m_probes)
            m_candidates.Add(probe);
}

CCubeMapInst* CCubeMapManager::FindNearest(const Coord3f& position, float radius) {
    uint64_t envId = 0;
    // Without a map or an environment module the id stays 0, and the search then considers only
    // probes that belong to no environment.
    if (const auto* env = m_map && m_map->HasModule(MAP_MODULE_ENVIRONMENT)
                              ? dynamic_cast<const EnvContext*>(m_map->GetModule(MAP_MODULE_ENVIRONMENT))
                              : nullptr)
        envId = env->CurrentEnvironment();
    return FindNearest(position, radius, envId);
}

CCubeMapInst* CCubeMapManager::FindNearest(const Coord3f& position, float radius, uint64_t envId) {
    GatherCandidates(position, radius);
    unsigned matches = 0;
    CCubeMapInst* best = nullptr;
    float bestDist = 3.4028235e38f;
    for (CCubeMapInst* probe : m_candidates) {
        // Skips probes lacking either default image, as well as those with a default image that
        // failed, so the search moves on to the next best one.
        if (!probe->HasSample(CUBE_MAP_DAY_DEFAULT) || !probe->HasSample(CUBE_MAP_NIGHT_DEFAULT) || probe->IsBroken())
            continue;
        const Coord3f d = probe->Position() - position;
        const float dist = d.x * d.x + d.y * d.y + d.z * d.z;
        if (envId != 0 && probe->EnvId() == envId) {
            ++matches;
            // The first match replaces the best so far regardless of distance, and from then on
            // only nearer matches do. A neutral probe at squared distance 100 thus loses to a
            // match at 400, and a later neutral one at 25 is ignored. Probes of some other
            // environment fit neither branch.
            if (matches == 1 || dist < bestDist) {
                best = probe;
                bestDist = dist;
            }
        } else if (probe->EnvId() == 0 && matches == 0 && dist < bestDist) {
            best = probe;
            bestDist = dist;
        }
    }
    if (best)
        best->AddRef();
    return best;
}

void CCubeMapManager::SetCurrent(CCubeMapInst* probe, CubeMapSample* day, CubeMapSample* night) {
    // The new reference is taken before the old one is dropped. If both are the same probe, its
    // count would otherwise touch 0 and free the images about to be used.
    probe->AddRef();
    if (m_current)
        m_current->Release();
    m_current = probe;
    m_currentDay = day;
    m_currentNight = night;
    m_currentScript = probe->ScriptFlag();
}

void CCubeMapManager::Bind(void* texture) {
    m_bound = texture;
    if (MapHooksGet().cubeTextureBind)
        MapHooksGet().cubeTextureBind(CUBE_MAP_TEXTURE_STAGE, texture);
}

void CCubeMapManager::Upload(uint32_t mask) {
    const MapHooks& hooks = MapHooksGet();
    if (!m_result.bits) {
        if (m_resultTexture && hooks.cubeTextureRelease)
            hooks.cubeTextureRelease(m_resultTexture);
        m_resultTexture = nullptr;
        return;
    }
    // The first upload creates the texture from the whole result, and the mask plays no part.
    // Later ones pass the mask of the faces just rewritten.
    if (m_resultTexture) {
        if (hooks.cubeTextureUpdate)
            hooks.cubeTextureUpdate(m_resultTexture, m_result.bits, m_result.format, m_result.size, m_result.levels,
                                    mask);
    } else if (hooks.cubeTextureCreate) {
        m_resultTexture = hooks.cubeTextureCreate(m_result.bits, m_result.format, m_result.size, m_result.levels);
    }
}

void CCubeMapManager::Blend(const CubeMapSample& targetDay, const CubeMapSample& targetNight, float a, float b) {
    if (!m_result.bits)
        return;
    const uint32_t mask = CubeMapLerp(&m_result, *m_currentDay, *m_currentNight, targetDay, targetNight, a, b);
    // Only the faces written by this call stop being stale. Update keeps blending on later frames
    // until none are left.
    m_staleFaces &= ~mask;
    m_lastDayFactor = b;
    ++m_blends;
    Upload(mask);
}

void CCubeMapManager::Update(const Coord3f& position, float radius, float dt, float dayFactor) {
    CCubeMapMarker marker;
    // Adopt takes over the reference that FindNearest added, so it is given back on each return.
    // Anything that must outlive this call, such as the current probe or a queue entry, adds its
    // own.
    const TRef<CCubeMapInst> best = TRef<CCubeMapInst>::Adopt(FindNearest(position, radius));
    if (!best) {
        Bind(m_defaultTexture);
        return;
    }
    CubeMapSample *day = nullptr, *night = nullptr;
    // While the chosen probe's images are still loading, the previous result stays bound and a
    // running fade stands still, as neither the queue nor its time is touched.
    if (!best->GetDayNight(&day, &night)) {
        if (m_resultTexture)
            Bind(m_resultTexture);
        return;
    }
    // Has to be read before SetCurrent below, since it decides whether all faces need writing for
    // a newly adopted probe.
    const bool hadCurrent = m_current != nullptr;
    if (!m_current) {
        SetCurrent(best.Get(), day, night);
    } else if (best.Get() != m_current || best->ScriptFlag() != m_currentScript) {
        // A changed script flag starts a fade even when the probe stays the same, because its
        // images may differ. Comparing with the newest entry keeps the same target from being
        // queued again on each frame.
        const bool queued = m_transitions.Count() && m_transitions.Top().probe == best.Get() &&
                            m_transitions.Top().day == day && m_transitions.Top().night == night;
        if (!queued) {
            // The fade in progress is left to finish and whatever waits behind it is replaced by
            // the newest choice, so the queue holds at most two entries. The waiting entry's time
            // does not run until it reaches the front.
            ReleaseTransitions(1);
            best->AddRef();
            m_transitions.Add({best.Get(), day, night, CUBE_MAP_FADE_SECONDS});
        }
    }
    if (!m_transitions.Count()) {
        // A day factor within 1e-4 of the last blend's changes nothing, once
        // every face has been written for it.
        if (!hadCurrent || std::fabs(m_lastDayFactor - dayFactor) > 1e-4f)
            m_staleFaces = CUBE_MAP_ALL_FACES;
        // Weight 0 for the source means only the current pair, passed as the target, is read. At a
        // day factor of 0.5 each update clears one bit of 0x3F, so it takes six or more updates to
        // settle. At exactly 0 or 1 a single blend writes all six faces.
        if (m_staleFaces)
            Blend(*m_currentDay, *m_currentNight, 0.0f, dayFactor);
    } else {
        Transition& entry = m_transitions[0];
        // The weight belongs to the outgoing probe and falls from 1 to 0: with 7.5 seconds left it
        // is 0.75. Time is taken off after the blend, so the first frame of a fade still shows the
        // old probe alone.
        const float a = std::clamp(entry.time / CUBE_MAP_FADE_SECONDS, 0.0f, 1.0f);
        // The inputs change during a fade, so no face counts as settled. Once it ends, the faces
        // the last blend did not reach are still marked and get rewritten by the branch above.
        m_staleFaces = CUBE_MAP_ALL_FACES;
        Blend(*entry.day, *entry.night, a, dayFactor);
        if (a == 0.0f) {
            CCubeMapInst* next = entry.probe;
            SetCurrent(next, entry.day, entry.night);
            // Gives back the queue entry's reference, after SetCurrent has taken its own, so the
            // count does not touch 0 and the images stay.
            next->Release();
            m_transitions.RemoveAt(0);
        } else {
            entry.time -= dt;
        }
    }
    if (m_resultTexture)
        Bind(m_resultTexture);
}

void CCubeMapManager::PrepareFrame(const MapViewRecord& view) {
    const Coord3f at = {view.position[0], view.position[1], view.position[2]};
    CCubeMapInst* probe = FindNearest(at, CUBE_MAP_SEARCH_RADIUS);
    // The new preload probe is already referenced at this point, so finding the same probe again
    // does not free its images.
    if (m_preload)
        m_preload->Release();
    m_preload = probe;
    // A step of 20 seconds exceeds the 10-second fade: one that starts here is left with -10
    // seconds, and the next update clamps its weight to 0 and completes it. The day factor 0
    // selects the night images.
    Update(at, CUBE_MAP_SEARCH_RADIUS, 20.0f, 0.0f);
}

float CCubeMapManager::GetLoadProgress() {
    if (!m_preload)
        return 1.0f;
    const CubeMapSample& day = m_preload->Sample(CUBE_MAP_DAY_DEFAULT);
    const CubeMapSample& night = m_preload->Sample(CUBE_MAP_NIGHT_DEFAULT);
    // Decode drops the handle when it is done, so a missing handle is counted as nothing to wait
    // for. The progress is either 0 or 1, with no steps between.
    if (!day.asset || !night.asset)
        return 1.0f;
    return day.asset->IsIdle() && night.asset->IsIdle() ? 1.0f : 0.0f;
}

void* CCubeMapManager::GetTexture() {
    if (m_resultTexture && MapHooksGet().cubeTextureAddRef)
        MapHooksGet().cubeTextureAddRef(m_resultTexture);
    return m_resultTexture;
}

// Works in two stages: the cells under the rectangle (min x, min y, max x, max y) give a coarse
// set of probes, and `inside` then tests each position exactly. Nothing is invalidated here,
// because Update notices the new flag by comparing it with the one stored for the current probe.
template <class Test>
void CCubeMapManager::SetScript(const float rect[4], uint32_t value, Test inside) {
    for (const float v : {rect[0], rect[1], rect[2], rect[3]})
        if (!std::isfinite(v))
            return;
    const int64_t x0 = CellOf(rect[0]), y0 = CellOf(rect[1]), x1 = CellOf(rect[2]), y1 = CellOf(rect[3]);
    const auto apply = [&](CCubeMapInst* probe) {
        if (inside(probe->Position()))
            probe->SetScriptFlag(value);
    };
    if (ManyCells(x0, y0, x1, y1)) {
        for (CCubeMapInst* probe : m_probes) {
            const int32_t px = CellOf(probe->Position().x), py = CellOf(probe->Position().y);
            if (px >= x0 && px <= x1 && py >= y0 && py <= y1)
                apply(probe);
        }
        return;
    }
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x)
            if (TArray<CCubeMapInst*>* const* cell = m_cells.Get(CellKey(static_cast<int32_t>(x), static_cast<int32_t>(y))))
                for (CCubeMapInst* probe : **cell)
                    apply(probe);
}

void CCubeMapManager::SetScriptSphere(const Coord3f& centre, float radius, uint32_t value) {
    const float rect[4] = {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
    SetScript(rect, value, [&](const Coord3f& p) {
        const Coord3f d = p - centre;
        return d.x * d.x + d.y * d.y + d.z * d.z <= radius * radius;
    });
}

void CCubeMapManager::SetScriptCylinder(const Coord3f& centre, float radius, float height, uint32_t value) {
    const float rect[4] = {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
    SetScript(rect, value, [&](const Coord3f& p) {
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        // The height is split about the centre: a height of 200 around z = 50 covers z from -50 to
        // 150, both ends included.
        return dx * dx + dy * dy <= radius * radius && std::fabs(p.z - centre.z) <= height * 0.5f;
    });
}

void CCubeMapManager::SetScriptPrism(const Coord2f* polygon, unsigned count, const float zRange[2], uint32_t value) {
    if (!polygon || count < 3)
        return;
    // The box starts from the first point rather than from zero, so a polygon that lies far from
    // the origin does not get a box stretched to reach it.
    float rect[4] = {polygon[0].x, polygon[0].y, polygon[0].x, polygon[0].y};
    for (unsigned i = 1; i < count; ++i) {
        rect[0] = std::min(rect[0], polygon[i].x);
        rect[1] = std::min(rect[1], polygon[i].y);
        rect[2] = std::max(rect[2], polygon[i].x);
        rect[3] = std::max(rect[3], polygon[i].y);
    }
    SetScript(rect, value, [&](const Coord3f& p) {
        return p.z >= zRange[0] && p.z <= zRange[1] && WindingNumber(p.x, p.y, polygon, count) != 0;
    });
}

// Looks without advancing, so repeated calls agree until Add draws an id from the counter.
uint32_t CubeMapPeekNextId() { return s_cubeMapIdCounter + 1; }

IMapModule* CubeMapCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    auto* module = MemNew<CCubeMapManager>(MemCategoryGetMap(), map);
    if (pack && !module->Load(pack)) {
        MemDelete(module);
        return nullptr;
    }
    return module;
}

bool CubeMapStrip(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    // For this record value nothing is written to the destination, and that still counts as
    // success. A null record goes on to the copy.
    if (copyRecord && copyRecord[0] == 2)
        return true;
    const auto* chunk =
        static_cast<const PackMapCubeMap*>(MapLockChunk(source, MAP_CHUNK_CUBE, MAP_CUBE_VERSION, sizeof(PackMapCubeMap)));
    if (!chunk)
        return false;
    PackMapCubeMap copy;
    std::memcpy(&copy, chunk, sizeof(copy));
    copy.paramsCount = 0;
    copy.paramsArray = nullptr;
    // The copied header still points at the probe records inside the source chunk, so the write
    // has to come before the unlock. The parameters were cleared in the copy alone, which leaves
    // the source as it was.
    destination->WriteChunk(MAP_CHUNK_CUBE, MAP_CUBE_VERSION, PACK_MAP_CUBE_MAP, &copy);
    source->UnlockChunk(MAP_CHUNK_CUBE);
    return true;
}
