// The settings in the local preferences: the 'grfx' record (value maps,
// flag map, gamma and coordinate encodings) and the preference
// notifications that pack it on export and unpack it on import.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Vara/GraphicSettings/GsInt.h"
#include "Vara/Pref/PrChunks.h"

using namespace GraphicSettings;

namespace {

// A short table of (value, packed byte) pairs searched in order both ways.
struct PrefValueMap {
    struct Entry {
        uint32_t value;
        uint32_t packed;
    };
    const Entry* entries;
    uint32_t count;

    // Searches from the front, so the first matching entry wins: with TEXTURE a value of 0 packs
    // as 3, not as the later 0. A miss returns false and leaves *out as it was.
    bool Pack(uint32_t value, uint32_t* out) const {
        for (uint32_t i = 0; i < count; ++i) {
            if (entries[i].value == value)
                return *out = entries[i].packed, true;
        }
        return false;
    }
    // The same search by stored byte. A miss leaves *out alone, so the caller has to bring its own
    // fall-back.
    bool Unpack(uint32_t packed, uint32_t* out) const {
        for (uint32_t i = 0; i < count; ++i) {
            if (entries[i].packed == packed)
                return *out = entries[i].value, true;
        }
        return false;
    }
};

// One table serves three maps, which differ in how many leading entries they admit: MAP_0_2 takes
// three and so covers 0, 1 and 2, while a 3 misses.
constexpr PrefValueMap::Entry IDENTITY[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
constexpr PrefValueMap MAP_0_2 = {IDENTITY, 3};
constexpr PrefValueMap MAP_0_3 = {IDENTITY, 4};
constexpr PrefValueMap MAP_0_4 = {IDENTITY, 5};
// Stored inverted: a value of 1 is packed as 0, so a zeroed byte unpacks as 1.
constexpr PrefValueMap::Entry CINEMA[] = {{1, 0}, {0, 1}};
constexpr PrefValueMap MAP_CINEMA = {CINEMA, 2};
// Texture detail counts downwards; a stored 0 reads as high too.
constexpr PrefValueMap::Entry TEXTURE[] = {{2, 1}, {1, 2}, {0, 3}, {0, 0}};
constexpr PrefValueMap MAP_TEXTURE = {TEXTURE, 4};

// Graphics flag n is packed bit PACKED_FLAG_BITS[n].
constexpr uint32_t PACKED_FLAG_BITS[FLAGS] = {3, 6, 5, 8, 0, 10, 11, 7, 9, 2, 4, 1};

// The scales are inverses, 256/3 and 3/256, and give the byte a range of 0.5 to about 3.488. The
// round trip is not exact: 1.0 packs to 42.67, rounds to 43 and comes back as 1.0039.
constexpr float GAMMA_PACK_SCALE = 85.333336f;
constexpr float GAMMA_UNPACK_SCALE = 0.01171875f;
constexpr uint32_t MAX_BYTE = 0xFF;
constexpr int32_t MAX_WORD = 0xFFFF;

// A value the map lacks is asserted on; where execution goes on, 0 is stored, and what that reads
// back as depends on the map.
uint8_t PackByte(const PrefValueMap& map, uint32_t value) {
    uint32_t packed = 0;
    const bool found = map.Pack(value, &packed);
    ASSERTMSG(found, "Packing mismatch");
    ASSERTMSG(packed <= MAX_BYTE, "packed <= MAX_BYTE");
    return static_cast<uint8_t>(found && packed <= MAX_BYTE ? packed : 0);
}

uint32_t UnpackByte(const PrefValueMap& map, uint8_t packed, uint32_t fallback) {
    uint32_t value = 0;
    return map.Unpack(packed, &value) ? value : fallback;
}

// Negative sizes become 0 and large ones 65535. A bare cast would wrap, turning -1 into 65535 and
// 70000 into 4464.
uint16_t PackWord(int32_t value) {
    ASSERTMSG(value <= MAX_WORD, "unpacked.x <= MAX_WORD");
    return static_cast<uint16_t>(value < 0 ? 0 : value > MAX_WORD ? MAX_WORD : value);
}

// Window positions may be negative, so the 16 bits carry a signed value: -8 is stored as 65528,
// and the int16_t cast in GsUnpackGraphics turns it back into -8.
uint16_t PackShort(int32_t value) {
    ASSERTMSG(INT16_MIN <= value && value <= INT16_MAX, "MIN_SHORT <= unpacked.x && unpacked.x <= MAX_SHORT");
    const int32_t clamped = value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value;
    return static_cast<uint16_t>(clamped);
}

uint8_t PackGamma(float gamma) {
    float packed = (gamma - 0.5f) * GAMMA_PACK_SCALE;
    // Written as a negated test so that a NaN, which fails every comparison, also ends up as 0 and
    // does not reach lround.
    if (!(packed > 0.0f))
        packed = 0.0f;
    if (packed > 255.0f)
        packed = 255.0f;
    return static_cast<uint8_t>(std::lround(packed));
}

// Moves flag n to its stored bit: flags 0 and 2 (value 5) go to bits 3 and 5, giving 0x28. Bits at
// FLAGS and above are dropped.
uint32_t PackFlags(uint32_t flags) {
    uint32_t packed = 0;
    for (uint32_t flag = 0; flag < FLAGS; ++flag) {
        if (flags >> flag & 1)
            packed |= 1u << PACKED_FLAG_BITS[flag];
    }
    return packed;
}

// Inverse of PackFlags through the same table, so 0x28 gives 5 again. Stored bits that no flag
// maps to are ignored.
uint32_t UnpackFlags(uint32_t packed) {
    uint32_t flags = 0;
    for (uint32_t flag = 0; flag < FLAGS; ++flag) {
        if (packed >> PACKED_FLAG_BITS[flag] & 1)
            flags |= 1u << flag;
    }
    return flags;
}

// A size of 0 x 0 cannot be shown: a damaged record gets the default.
Pair UnpackSize(const PrefPackGraphicsCoord2u& size) {
    // Both sides must be 0 to get the default; a size with a single 0, such as 0 x 600, passes
    // unchanged.
    if (!size.x && !size.y)
        return {DEFAULT_WIDTH, DEFAULT_HEIGHT};
    return {size.x, size.y};
}

}  // namespace

// OnPrefImport takes over a decoded record when this says it differs, so a field added to Options
// must be compared here too, or a change in that field alone is lost on import. Gamma is compared
// exactly.
bool GsOptionsEqual(const Options& a, const Options& b) {
    return a.animation == b.animation && a.antiAliasing == b.antiAliasing && a.charModelLimit == b.charModelLimit &&
           a.charModelQuality == b.charModelQuality && a.cinema == b.cinema && a.environment == b.environment &&
           a.flags == b.flags && a.frameLimit == b.frameLimit && a.fullscreenSize == b.fullscreenSize &&
           a.gamma == b.gamma && a.lodDistance == b.lodDistance && a.postProc == b.postProc &&
           a.reflections == b.reflections && a.refresh == b.refresh && a.sampling == b.sampling &&
           a.screenMode == b.screenMode && a.shaders == b.shaders && a.shadows == b.shadows &&
           a.textureDetail == b.textureDetail && a.windowPos == b.windowPos && a.windowSize == b.windowSize;
}

// The record is cleared first, so a member without an assignment below is written as 0 rather than
// as leftover memory.
void GsPackGraphics(const Options& o, PrefPackGraphics* out) {
    *out = PrefPackGraphics{};
    out->animations = PackByte(MAP_0_2, o.animation);
    out->antialiasing = PackByte(MAP_0_3, o.antiAliasing);
    out->cinema = PackByte(MAP_CINEMA, o.cinema);
    out->environment = PackByte(MAP_0_2, o.environment);
    out->flags = PackFlags(o.flags);
    out->fullscreenSize = {PackWord(o.fullscreenSize.x), PackWord(o.fullscreenSize.y)};
    out->gamma = PackGamma(o.gamma);
    out->postProc = PackByte(MAP_0_2, o.postProc);
    out->reflection = PackByte(MAP_0_2, o.reflections);
    // The byte holds rates up to 255 Hz; a faster one is stored as the
    // device's default rate rather than cut to a rate the display lacks.
    out->refresh = static_cast<uint8_t>(o.refresh <= MAX_BYTE ? o.refresh : 0);
    out->sampling = PackByte(MAP_0_2, o.sampling);
    out->screenMode = PackByte(MAP_0_2, o.screenMode);
    out->shader = PackByte(MAP_0_4, o.shaders);
    out->shadow = PackByte(MAP_0_4, o.shadows);
    // Texture detail goes into the byte named terrain, counted the other way round: 2 is stored as
    // 1, 1 as 2 and 0 as 3.
    out->terrain = PackByte(MAP_TEXTURE, o.textureDetail);
    out->windowPos = {PackShort(o.windowPos.x), PackShort(o.windowPos.y)};
    out->windowSize = {PackWord(o.windowSize.x), PackWord(o.windowSize.y)};
    out->frameLimit = PackByte(MAP_0_2, o.frameLimit);
    out->lodDistance = PackByte(MAP_0_3, o.lodDistance);
    out->charLimit = PackByte(MAP_0_4, o.charModelLimit);
    out->charQuality = PackByte(MAP_0_4, o.charModelQuality);
}

// The last argument of UnpackByte is the value taken for a byte outside the map: a stored shadow
// of 9, for example, reads as 2.
void GsUnpackGraphics(const PrefPackGraphics& r, Options* out) {
    Options& o = *out;
    o.animation = UnpackByte(MAP_0_2, r.animations, 1);
    o.antiAliasing = UnpackByte(MAP_0_3, r.antialiasing, 0);
    o.cinema = UnpackByte(MAP_CINEMA, r.cinema, 0);
    o.environment = UnpackByte(MAP_0_2, r.environment, 1);
    o.flags = UnpackFlags(r.flags);
    o.frameLimit = UnpackByte(MAP_0_2, r.frameLimit, 0);
    o.fullscreenSize = UnpackSize(r.fullscreenSize);
    o.gamma = static_cast<float>(r.gamma) * GAMMA_UNPACK_SCALE + 0.5f;
    o.lodDistance = UnpackByte(MAP_0_3, r.lodDistance, 1);
    o.postProc = UnpackByte(MAP_0_2, r.postProc, 1);
    o.reflections = UnpackByte(MAP_0_2, r.reflection, 1);
    // Taken as it is, without a map; a 0 stands for the device's default rate, as on packing.
    o.refresh = r.refresh;
    o.sampling = UnpackByte(MAP_0_2, r.sampling, 1);
    o.screenMode = UnpackByte(MAP_0_2, r.screenMode, SCREEN_MODE_FULLSCREEN);
    o.shaders = UnpackByte(MAP_0_4, r.shader, 2);
    o.shadows = UnpackByte(MAP_0_4, r.shadow, 2);
    o.textureDetail = UnpackByte(MAP_TEXTURE, r.terrain, 1);
    o.windowPos = {static_cast<int16_t>(r.windowPos.x), static_cast<int16_t>(r.windowPos.y)};
    o.windowSize = UnpackSize(r.windowSize);
    o.charModelLimit = UnpackByte(MAP_0_4, r.charLimit, 2);
    o.charModelQuality = UnpackByte(MAP_0_4, r.charQuality, 2);
}

namespace GraphicSettings {

// Replaces m_options from the local record, or with the defaults when there is no usable record.
// Other preference locations are ignored.
void CContext::OnPrefImport(EPrefLocation location, IPackFile* pack) {
    if (location != PREF_LOCATION_LOCAL)
        return;
    uint32_t bytes = 0;
    const void* data = nullptr;
    // With the modifier chord held the record is not even looked up, data stays null and the
    // defaults below are taken.
    if (!GsGetHooks().modifierChordHeld() && pack)
        data = pack->LockChunk(PREF_CHUNK_GRAPHICS, PREF_GRAPHICS_VERSION, &bytes);
    // The size is checked before the cast, since a shorter chunk would be read past its end.
    if (data && bytes >= sizeof(PrefPackGraphics)) {
        Options decoded = {};
        GsUnpackGraphics(*static_cast<const PrefPackGraphics*>(data), &decoded);
        // Settings that come back equal leave the preferences clean, so an import alone does not
        // cause a write.
        if (!GsOptionsEqual(decoded, m_options)) {
            m_options = decoded;
            SetPrefsDirty();
        }
    } else {
        ResetDefaults();
    }
    // Depends on data and not on the size test, so a chunk that was too short is released as well.
    // It comes after decoding, which reads the locked memory.
    if (data)
        pack->UnlockChunk(PREF_CHUNK_GRAPHICS);
    // Runs on both paths, once m_options holds either the record or the defaults.
    ImportGfe();
}

// Preferences last written by a build older than OLDEST_GRAPHICS_BUILD are given up here, which
// undoes what OnPrefImport has just taken from them.
void CContext::OnPrefImportDone(EPrefLocation location, uint32_t build) {
    if (location == PREF_LOCATION_LOCAL && build < OLDEST_GRAPHICS_BUILD)
        ResetDefaults();
}

// The mirror of OnPrefImport: m_options is packed into a local record and written under the chunk
// id and version the import asks for.
void CContext::OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap*) {
    if (location != PREF_LOCATION_LOCAL)
        return;
    PrefPackGraphics record;
    GsPackGraphics(m_options, &record);
    writer->WriteChunk(PREF_CHUNK_GRAPHICS, PREF_GRAPHICS_VERSION, PREF_PACK_GRAPHICS_V4, &record);
    OnPrefExportGfeOverride();
}

}  // namespace GraphicSettings
