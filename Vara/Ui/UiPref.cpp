// The interface's three preference chunks: context values packed into chunk
// codes and back, and the defaults of a location without its chunk.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiInt.h"

namespace Ui {
namespace {

// A value and its code in a chunk, searched in order.
struct UiCode {
    // The setting as CContext holds it; code is what the chunk stores for it.
    uint8_t value;
    uint8_t code;
};
constexpr UiCode CLOCK_MODE[] = {{1, 1}, {2, 2}, {0, 0}};
// The codes run backwards, code = 6 - value, so a zero byte in the chunk means sensitivity 6,
// which is also the default.
constexpr UiCode DOLLY[] = {{6, 0}, {5, 1}, {4, 2}, {3, 3}, {2, 4}, {1, 5}, {0, 6}};
constexpr UiCode OCCLUSION[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}};
// Values 1 to 3 are rotated in the chunk: 1 is stored as 2, 2 as 3 and 3 as 1.
constexpr UiCode CONTENT_DIRECTION[] = {{0, 0}, {1, 2}, {2, 3}, {3, 1}};
constexpr UiCode GROUND_TARGETING[] = {{0, 0}, {1, 1}, {2, 2}};
// The two modes are swapped in the chunk, so a stored 0 reads back as mode 1.
constexpr UiCode TEAM_SCALE[] = {{0, 1}, {1, 0}};
constexpr UiCode STREAMING[] = {{0, 0}, {1, 1}, {2, 2}};
constexpr UiCode TEAM_COLOR[] = {{0, 0}, {1, 1}, {2, 2}};
constexpr UiCode UI_SCALE[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
constexpr UiCode WVW_FLOATER[] = {{2, 2}, {0, 0}, {1, 1}};

// A bit of a value and the bit it is packed at.
struct UiBit {
    uint8_t value;
    uint8_t packed;
};
// Bit 3 moves to bit 7, and bits 4 to 7 each move down by one. A filter of 0x18 is therefore
// stored as 0x88.
constexpr UiBit GUILD_ROSTER_BITS[] = {{0, 0}, {1, 1}, {2, 2}, {3, 7}, {4, 3}, {5, 4}, {6, 5}, {7, 6}};
constexpr UiBit PVP_SERVER_BITS[] = {{0, 0}, {1, 1}};
// Bit 2 moves to bit 6 and bits 3 to 6 each move down by one, so 0x0C is stored as 0x44.
constexpr UiBit WORLD_MAP_BITS[] = {{0, 0}, {1, 1}, {2, 6}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 7}};

// The eight bits that GUILD_ROSTER_BITS maps, used as the default filter.
constexpr unsigned GUILD_ROSTER_ALL = 0xFF;

// Finds the code for a value. A value missing from the table asserts and yields code 0, which need
// not mean value 0: in DOLLY it reads back as 6.
template <size_t N>
uint8_t Pack(const UiCode (&table)[N], uint32_t value) {
    for (const UiCode& pair : table)
        if (pair.value == value)
            return pair.code;
    ASSERTMSG(false, "Packing mismatch");
    return 0;
}

// The value of a stored code; fallback when the table lacks it.
template <size_t N>
uint32_t Unpack(const UiCode (&table)[N], uint32_t code, uint32_t fallback) {
    for (const UiCode& pair : table)
        if (pair.code == code)
            return pair.value;
    return fallback;
}

// Moves bits to their packed places. Bits the table does not list are dropped, so a new filter bit
// needs a table entry to be saved.
template <size_t N>
uint32_t PackBits(const UiBit (&table)[N], uint32_t value) {
    uint32_t packed = 0;
    for (const UiBit& pair : table)
        if (value & 1u << pair.value)
            packed |= 1u << pair.packed;
    return packed;
}

// The inverse of PackBits with the same table: packed 0x88 through GUILD_ROSTER_BITS gives 0x18
// again.
template <size_t N>
uint32_t UnpackBits(const UiBit (&table)[N], uint32_t packed) {
    uint32_t value = 0;
    for (const UiBit& pair : table)
        if (packed & 1u << pair.packed)
            value |= 1u << pair.value;
    return value;
}

// Gathers one location's flags from the shared 64-bit mask. Flag 1 of the account table, for
// example, lands at packed bit 25. Packed positions go past 31, so the shift must be done in 64
// bits.
template <size_t N>
uint64_t PackFlags(const UiFlagPack (&table)[N], uint64_t stored) {
    uint64_t packed = 0;
    for (const UiFlagPack& pair : table)
        if (stored & UiFlagBit(pair.flag))
            packed |= uint64_t{1} << pair.packed;
    return packed;
}

// Returns flags in the layout of m_flagsStored, limited to those the table lists; unknown packed
// bits are ignored.
template <size_t N>
uint64_t UnpackFlags(const UiFlagPack (&table)[N], uint64_t packed) {
    uint64_t flags = 0;
    for (const UiFlagPack& pair : table)
        if (packed & uint64_t{1} << pair.packed)
            flags |= UiFlagBit(pair.flag);
    return flags;
}

// The flags that belong to one location, used to clear them without touching those of the others.
template <size_t N>
uint64_t TableMask(const UiFlagPack (&table)[N]) {
    uint64_t mask = 0;
    for (const UiFlagPack& pair : table)
        mask |= UiFlagBit(pair.flag);
    return mask;
}

// Narrows a packed mask to a byte field. The tables used with it stay within packed bit 7; an
// entry above that would trip the assert.
uint8_t Byte(uint64_t packed) {
    ASSERTMSG(packed <= 0xFF, "packed <= MAX_BYTE");
    return static_cast<uint8_t>(packed);
}

// Rounded half up and clamped into the code's range.
uint32_t Scaled(float value, float base, float scale, uint32_t max) {
    // Worked example: a camera distance of 600 with base 100 and scale 131.072 gives 65536, which
    // is capped to 65535 and reads back as about 599.99.
    const float code = std::floor((value - base) * scale + 0.5f);
    // Written as a negated comparison so that NaN also ends here, before the cast to an integer,
    // which would be undefined for it.
    if (!(code > 0.0f))
        return 0;
    // Compares as float first, since casting a value beyond the integer's range is undefined too.
    return code >= static_cast<float>(max) ? max : static_cast<uint32_t>(code);
}

// Bounds must lie within 0 to 255, or the cast would change the result.
uint8_t Clamp(int32_t value, int32_t low, int32_t high) { return static_cast<uint8_t>(std::clamp(value, low, high)); }

// Indexed by EPrefLocation like the tables in ImportLocation, and used in log messages.
constexpr const char* CHUNK_NAMES[PREF_LOCATIONS] = {"uxac", "uxch", "uxlc"};

}  // namespace

// ---- Import ----

void CContext::ImportLocation(EPrefLocation location, IPackFile* store) {
    // These three tables are indexed by location and must keep the same order: account, character,
    // local.
    static constexpr uint32_t CODES[PREF_LOCATIONS] = {PREF_CHUNK_UX_ACCOUNT, PREF_CHUNK_UX_CHAR, PREF_CHUNK_UX_LOCAL};
    static constexpr unsigned VERSIONS[PREF_LOCATIONS] = {PREF_UX_ACCOUNT_VERSION, PREF_UX_CHAR_VERSION,
                                                          PREF_UX_LOCAL_VERSION};
    static constexpr uint32_t SIZES[PREF_LOCATIONS] = {sizeof(PrefPackUxAccount), sizeof(PrefPackUxChar),
                                                       sizeof(PrefPackUxLocal)};
    if (location >= PREF_LOCATIONS) {
        ASSERTMSG(false, "No valid case for switch variable 'EPrefLocation'");
        return;
    }
    // A null store, a chunk that cannot be locked and a chunk that is too short all end up with
    // the location's defaults.
    uint32_t bytes = 0;
    const void* record = store ? store->LockChunk(CODES[location], VERSIONS[location], &bytes) : nullptr;
    // A chunk longer than the record is accepted. A short one is unlocked here, because the
    // defaults path below returns without unlocking.
    if (record && !DATA_CHECK_OK(bytes >= SIZES[location], "%s: %u bytes", CHUNK_NAMES[location], bytes)) {
        store->UnlockChunk(CODES[location]);
        record = nullptr;
    }
    if (!record) {
        if (location == PREF_LOCATION_ACCOUNT)
            ApplyAccountDefaults();
        else if (location == PREF_LOCATION_CHARACTER)
            ApplyCharacterDefaults();
        else
            ApplyLocalDefaults();
        return;
    }
    if (location == PREF_LOCATION_ACCOUNT)
        ImportAccount(*static_cast<const PrefPackUxAccount*>(record));
    else if (location == PREF_LOCATION_CHARACTER)
        ImportCharacter(*static_cast<const PrefPackUxChar*>(record));
    else
        ImportLocal(*static_cast<const PrefPackUxLocal*>(record));
    // The import reads the record in place, so the lock is released after it is done.
    store->UnlockChunk(CODES[location]);
    // The setting is a percentage and the hook takes a factor, so 100 becomes 1.0. It is optional
    // and runs after an account chunk has been read.
    if (location == PREF_LOCATION_ACCOUNT && UiGetHooks().setCameraRotationFactor)
        UiGetHooks().setCameraRotationFactor(m_cameraRotation / 100.0f);
}

void CContext::ImportAccount(const PrefPackUxAccount& r) {
    constexpr EPrefLocation AT = PREF_LOCATION_ACCOUNT;
    // Merged with OR because this mask also holds the character and local flags, which must
    // survive.
    m_flagsStored |= UnpackFlags(UI_ACCOUNT_FLAGS, r.flags);
    Store(&m_clockMode, Unpack(CLOCK_MODE, r.clockMode, 0), AT, 0);
    // The inverse of the scaling in ExportAccount: 0.00762939453125 is 500 / 65536, so code 0 is
    // 100 and code 65535 just under 600.
    Store(&m_cameraDistance, r.cameraDistance * 0.00762939453125f + 100.0f, AT, 0);
    // Codes no table holds come from damaged or foreign data: logged, and
    // the option takes its default.
    if (!DATA_CHECK_OK(r.cameraDollySensitivity <= 6, "uxac: dolly sensitivity code %u", r.cameraDollySensitivity))
        Store(&m_cameraDollySensitivity, 6u, AT, 0);
    else
        Store(&m_cameraDollySensitivity, Unpack(DOLLY, r.cameraDollySensitivity, 6), AT, 0);
    // Limited to the same range as on export, so a stored value outside it cannot reach the camera
    // setting.
    Store(&m_cameraFov, static_cast<uint32_t>(std::clamp<int>(r.cameraFov, 25, 70)), AT, 0);
    // One step is 150 / 256, so a byte spans 50 to about 199.4. The default 100 is stored as 85
    // and returns as about 99.8.
    Store(&m_cameraRotation, r.cameraRotation * 0.5859375f + 50.0f, AT, 0);
    // Stored with an offset of 20 to keep it unsigned: codes 0 to 40 stand for -20 to 20, and
    // larger codes count as 40.
    Store(&m_cameraShift, static_cast<int32_t>(std::min<int>(r.cameraShift, 40)) - 20, AT, 0);
    Store(&m_cameraShiftVertical, static_cast<int32_t>(std::min<int>(r.cameraShiftVertical, 40)), AT, 0);
    Store(&m_cameraShiftVerticalNear, static_cast<int32_t>(std::min<int>(r.cameraShiftVerticalNear, 40)), AT, 0);
    if (!DATA_CHECK_OK(r.cameraOcclusionDetection <= 9, "uxac: occlusion code %u", r.cameraOcclusionDetection))
        Store(&m_cameraOcclusionDetection, 1u, AT, 0);
    else
        Store(&m_cameraOcclusionDetection, Unpack(OCCLUSION, r.cameraOcclusionDetection, 1), AT, 0);
    Store(&m_groundTargetingMode, Unpack(GROUND_TARGETING, r.groundTargetingMode, 0), AT, 0);
    Store(&m_guildRosterFilter, UnpackBits(GUILD_ROSTER_BITS, r.guildRosterFilter), AT, 1);
    Store(&m_pvpServerFilter, UnpackBits(PVP_SERVER_BITS, r.pvpServerFilter), AT, 1);
    Store(&m_worldMapFilterBits, UnpackBits(WORLD_MAP_BITS, r.worldMapFilterBits), AT, 1);
    // The fallback for an unknown code matches the value ApplyAccountDefaults sets; keep the two
    // in step.
    Store(&m_teamColorMode, Unpack(TEAM_COLOR, r.teamColorMode, 1), AT, 0);
    Store(&m_teamScaleMode, Unpack(TEAM_SCALE, r.teamScaleMode, 1), AT, 0);
    Store(&m_wvwSimpleFloaterMode, Unpack(WVW_FLOATER, r.wvwSimpleFloaterMode, 0), AT, 0);
    Store(&m_contentDirectionMode, Unpack(CONTENT_DIRECTION, r.contentDirectionMode, 0), AT, 0);
    // The chunk's arrays may sit at any address in the pack.
    const uint32_t stored = r.achievementCount;
    // A missing array counts as empty, and a count beyond the member's capacity is cut.
    const unsigned count = r.achievements ? std::min(stored, UI_ACHIEVEMENTS) : 0;
    // Runs over the whole member array, so slots past the stored count become 0 and no older ids
    // remain.
    for (unsigned i = 0; i < UI_ACHIEVEMENTS; ++i) {
        uint32_t id = 0;
        if (i < count)
            std::memcpy(&id, reinterpret_cast<const uint8_t*>(r.achievements) + i * sizeof id, sizeof id);
        Store(&m_achievements[i], id, AT, 1);
    }
}

void CContext::ImportCharacter(const PrefPackUxChar& r) {
    constexpr EPrefLocation AT = PREF_LOCATION_CHARACTER;
    // Adds the character flags to the mask shared with the other locations.
    m_flagsStored |= UnpackFlags(UI_CHAR_FLAGS, r.flags);
    Store(&m_inventoryBagState, uint32_t{r.inventoryBagState}, AT, 1);
    for (unsigned i = 0; i < UI_DYE_FAVORITES; ++i)
        Store(&m_dyeFavorites[i], uint32_t{r.dyeFavorites[i]}, AT, 1);
}


void CContext::ImportLocal(const PrefPackUxLocal& r) {
    constexpr EPrefLocation AT = PREF_LOCATION_LOCAL;
    m_flagsStored |= UnpackFlags(UI_LOCAL_FLAGS, r.flags);
    UiCopyText(&m_email, r.email);
    UiCopyText(&m_cligateName, r.cligateName);
    UiCopyText(&m_provider, r.provider);
    // A null pointer forces the length to 0, whatever count the chunk claims.
    m_passwordHash.Assign(r.passwordHash, r.passwordHash ? r.passwordHashCount : 0);
    m_encryptedPass.Assign(r.encryptedPass, r.encryptedPass ? r.encryptedPassCount : 0);
    Store(&m_varaDatacenter, uint32_t{r.varaDatacenter}, AT, 0);
    Store(&m_passwordVersion, uint32_t{r.passwordVersion}, AT, 1);
    Store(&m_languageText, uint32_t{r.languageText}, AT, 0);
    Store(&m_languageAudio, uint32_t{r.languageAudio}, AT, 0);
    Store(&m_territory, uint32_t{r.territory}, AT, 0);
    Store(&m_uiScale, Unpack(UI_SCALE, r.uiScale, 1), AT, 0);
    // Orders above 3 are replaced by 0, the default.
    Store(&m_achievementSortOrder, r.achievementSortOrder > 3 ? 0u : r.achievementSortOrder, AT, 0);
    Store(&m_achWatchListSortOrder, r.achWatchListSortOrder > 3 ? 0u : r.achWatchListSortOrder, AT, 0);
    Store(&m_streamingMode, Unpack(STREAMING, r.streamingMode, 1), AT, 0);
    // Sent last so that listeners find the imported fields in place. ApplyLocalDefaults sends the
    // same notice, so both paths are covered.
    Notify(&IUiManagerNotify::OnLocalImported);
}

// ---- Export ----

void CContext::ExportLocation(EPrefLocation location, IPackFile* writer, CTempHeap* heap) {
    // Each case starts from a zeroed record, so fields the export skips are written as 0 or null.
    // Pointers in the record must stay valid until WriteChunk has run.
    switch (location) {
    case PREF_LOCATION_ACCOUNT: {
        PrefPackUxAccount record = {};
        ExportAccount(&record, heap);
        writer->WriteChunk(PREF_CHUNK_UX_ACCOUNT, PREF_UX_ACCOUNT_VERSION, PREF_PACK_UX_ACCOUNT_V12, &record);
        break;
    }
    case PREF_LOCATION_CHARACTER: {
        PrefPackUxChar record = {};
        ExportCharacter(&record);
        writer->WriteChunk(PREF_CHUNK_UX_CHAR, PREF_UX_CHAR_VERSION, PREF_PACK_UX_CHAR_V1, &record);
        break;
    }
    case PREF_LOCATION_LOCAL: {
        PrefPackUxLocal record = {};
        ExportLocal(&record);
        writer->WriteChunk(PREF_CHUNK_UX_LOCAL, PREF_UX_LOCAL_VERSION, PREF_PACK_UX_LOCAL_V6, &record);
        break;
    }
    default:
        ASSERTMSG(false, "No valid case for switch variable 'EPrefLocation'");
    }
}

void CContext::ExportAccount(PrefPackUxAccount* r, CTempHeap* heap) const {
    r->flags = PackFlags(UI_ACCOUNT_FLAGS, m_flagsStored);
    r->clockMode = Pack(CLOCK_MODE, m_clockMode);
    r->cameraDistance = static_cast<uint16_t>(Scaled(m_cameraDistance, 100.0f, 131.072f, 0xFFFF));
    r->cameraDollySensitivity = Pack(DOLLY, m_cameraDollySensitivity);
    r->cameraFov = Clamp(static_cast<int32_t>(m_cameraFov), 25, 70);
    r->cameraRotation = static_cast<uint8_t>(Scaled(m_cameraRotation, 50.0f, 1.7066667f, 0xFF));
    // Undoes the offset of the import: -20 becomes 0, 0 becomes 20 and 20 becomes 40.
    r->cameraShift = Clamp(m_cameraShift + 20, 0, 40);
    r->cameraShiftVertical = Clamp(m_cameraShiftVertical, 0, 40);
    r->cameraShiftVerticalNear = Clamp(m_cameraShiftVerticalNear, 0, 40);
    r->cameraOcclusionDetection = Pack(OCCLUSION, m_cameraOcclusionDetection);
    r->guildRosterFilter = Byte(PackBits(GUILD_ROSTER_BITS, m_guildRosterFilter));
    r->pvpServerFilter = Byte(PackBits(PVP_SERVER_BITS, m_pvpServerFilter));
    r->teamColorMode = Pack(TEAM_COLOR, m_teamColorMode);
    r->teamScaleMode = Pack(TEAM_SCALE, m_teamScaleMode);
    r->worldMapFilterBits = Byte(PackBits(WORLD_MAP_BITS, m_worldMapFilterBits));
    // The list ends at the first 0, so ids 7, 9, 0, 4 are saved as 7, 9. Ids must therefore be
    // kept without gaps.
    unsigned count = 0;
    while (count < UI_ACHIEVEMENTS && m_achievements[count])
        ++count;
    r->achievementCount = count;
    // With no ids the pointer stays null from the zeroed record, which ImportAccount reads as an
    // empty list.
    if (count) {
        // The record refers to this block until the chunk is written, so the heap has to outlive
        // that call.
        r->achievements = static_cast<uint32_t*>(heap->Alloc(count * sizeof(uint32_t)));
        std::memcpy(r->achievements, m_achievements, count * sizeof(uint32_t));
    }
    r->groundTargetingMode = Pack(GROUND_TARGETING, m_groundTargetingMode);
    r->contentDirectionMode = Pack(CONTENT_DIRECTION, m_contentDirectionMode);
    r->wvwSimpleFloaterMode = Pack(WVW_FLOATER, m_wvwSimpleFloaterMode);
}

void CContext::ExportCharacter(PrefPackUxChar* r) const {
    r->flags = Byte(PackFlags(UI_CHAR_FLAGS, m_flagsStored));
    // The chunk field has 16 bits; a larger state would lose its upper bits in the cast below.
    ASSERTMSG(m_inventoryBagState <= 0xFFFF, "CFlags32(m_inventoryBagState).Get() <= MAX_WORD");
    r->inventoryBagState = static_cast<uint16_t>(m_inventoryBagState);
    for (unsigned i = 0; i < UI_DYE_FAVORITES; ++i) {
        ASSERTMSG(m_dyeFavorites[i] <= 0xFFFF, "m_dyeFavorites[i] <= MAX_WORD");
        r->dyeFavorites[i] = static_cast<uint16_t>(m_dyeFavorites[i]);
    }
}

// The remembered login leaves the machine only while the player asked to
// remember it: flag 16 for the account name, 17 for the sealed password.
void CContext::ExportLocal(PrefPackUxLocal* r) const {
    // Static because the record keeps a pointer to it after this method has returned.
    static constexpr char16_t EMPTY[1] = {};
    ASSERTMSG(m_passwordVersion <= 0xFF, "m_passwordVersion <= MAX_BYTE");
    r->flags = Byte(PackFlags(UI_LOCAL_FLAGS, m_flagsStored));
    r->cligateName = GetCligateName();
    r->varaDatacenter = static_cast<uint8_t>(m_varaDatacenter);
    r->passwordVersion = static_cast<uint8_t>(m_passwordVersion);
    // The record borrows the members' buffers, so they must not change before the chunk is
    // written. Without flag 17 counts and pointers stay zero, and a later import gets empty
    // arrays.
    if (IsUiFlagSet(17)) {
        r->passwordHashCount = m_passwordHash.Count();
        r->passwordHash = const_cast<uint8_t*>(m_passwordHash.Data());
        r->encryptedPassCount = m_encryptedPass.Count();
        r->encryptedPass = const_cast<uint8_t*>(m_encryptedPass.Data());
    }
    const bool rememberName = IsUiFlagSet(16);
    // Both texts need flag 16; otherwise they point to EMPTY instead of being null.
    r->email = rememberName && *GetEmail() ? GetEmail() : EMPTY;
    r->provider = rememberName && *GetProvider() ? GetProvider() : EMPTY;
    r->languageText = static_cast<uint8_t>(m_languageText);
    r->languageAudio = static_cast<uint8_t>(m_languageAudio);
    r->territory = static_cast<uint8_t>(m_territory);
    r->uiScale = Pack(UI_SCALE, m_uiScale);
    r->achievementSortOrder = static_cast<uint8_t>(m_achievementSortOrder);
    r->achWatchListSortOrder = static_cast<uint8_t>(m_achWatchListSortOrder);
    r->streamingMode = Pack(STREAMING, m_streamingMode);
}

// ---- Defaults ----

void CContext::ApplyAccountDefaults() {
    constexpr EPrefLocation AT = PREF_LOCATION_ACCOUNT;
    // Clears the account flags first, since the loop further down only sets bits. Flags of the
    // other locations are kept.
    m_flagsStored &= ~TableMask(UI_ACCOUNT_FLAGS);
    Store(&m_clockMode, 0u, AT, 0);
    // The upper end of what the chunk can express.
    Store(&m_cameraDistance, 600.0f, AT, 0);
    Store(&m_cameraFov, 50u, AT, 0);
    Store(&m_cameraRotation, 100.0f, AT, 0);
    Store(&m_cameraShift, 0, AT, 0);
    Store(&m_cameraShiftVertical, 20, AT, 0);
    Store(&m_cameraShiftVerticalNear, 24, AT, 0);
    Store(&m_cameraOcclusionDetection, 1u, AT, 0);
    Store(&m_cameraDollySensitivity, 6u, AT, 0);
    Store(&m_groundTargetingMode, 0u, AT, 0);
    Store(&m_guildClaim, 3u, AT, 1);
    Store(&m_guildRosterFilter, GUILD_ROSTER_ALL, AT, 1);
    Store(&m_buildTemplate[0], 4u, AT, 1);
    Store(&m_buildTemplate[1], 0u, AT, 1);
    Store(&m_pvpServerFilter, 0u, AT, 1);
    Store(&m_teamColorMode, 1u, AT, 0);
    Store(&m_teamScaleMode, 1u, AT, 0);
    Store(&m_worldMapFilterBits, 0u, AT, 1);
    Store(&m_wvwSimpleFloaterMode, 0u, AT, 0);
    Store(&m_contentDirectionMode, 0u, AT, 0);
    // Flag 7 starts on only under the Mac wrapper, which this client never runs in.
    for (unsigned flag : {4, 6, 8, 9, 10, 19, 26, 30, 31, 33, 35, 36, 43})
        m_flagsStored |= UiFlagBit(flag);
    // Dye favorites are character data but are reset here too, so a character chunk has to be
    // imported after these defaults for its favorites to last.
    for (uint32_t& dye : m_dyeFavorites)
        Store(&dye, 0u, PREF_LOCATION_CHARACTER, 1);
    std::fill(std::begin(m_achievements), std::end(m_achievements), 0u);
    // Colours come from the constant table, one per log type.
    for (unsigned type = 0; type < UI_COMBAT_LOG_TYPES; ++type) {
        UiColor color;
        UiConstCombatLogTypeColor(&color, type);
        Store(&m_combatLogColors[type], color, AT, 1);
    }
}

void CContext::ApplyCharacterDefaults() {
    // Sets all 16 bits, the largest state ExportCharacter accepts.
    Store(&m_inventoryBagState, 0xFFFFu, PREF_LOCATION_CHARACTER, 1);
    std::fill(std::begin(m_dyeFavorites), std::end(m_dyeFavorites), 0u);
    // Clears single bits because account and local flags live in the same mask.
    for (unsigned flag : {0, 45, 48, 49})
        m_flagsStored &= ~UiFlagBit(flag);
}

void CContext::ApplyLocalDefaults() {
    constexpr EPrefLocation AT = PREF_LOCATION_LOCAL;
    const UiHooks& hooks = UiGetHooks();
    // From here to the provider the remembered login is emptied, so nothing of an earlier one
    // stays in these members.
    Store(&m_passwordVersion, 0u, AT, 1);
    m_passwordHash.Clear();
    m_encryptedPass.Clear();
    m_email.Clear();
    m_provider.Clear();
    // Asked once, so text and audio start in the same language; without the hook both are 0.
    const uint32_t language = hooks.defaultLanguage ? hooks.defaultLanguage() : 0;
    Store(&m_languageAudio, language, AT, 0);
    Store(&m_languageText, language, AT, 0);
    Store(&m_territory, hooks.defaultTerritory ? hooks.defaultTerritory() : 0u, AT, 0);
    Store(&m_uiScale, 1u, AT, 0);
    Store(&m_achievementSortOrder, 0u, AT, 0);
    Store(&m_achWatchListSortOrder, 0u, AT, 0);
    Store(&m_streamingMode, 1u, AT, 0);
    // Sent after the fields are set, as at the end of ImportLocal.
    Notify(&IUiManagerNotify::OnLocalImported);
}

}  // namespace Ui
