// Every preference chunk of the client: its location and its version table.
// The table is registered at start-up in this order; the owners read and
// write their chunks through IPrefNotify.
//
// The current version of each chunk has its full record schema
// (PrChunks.h). The older versions are known here only by their declared
// sizes: their layouts belong to the owners, who replace these opaque
// records with their schemas when they bring the upgrade functions. An
// opaque version is still checked against its size when a pack is
// validated, but its values are never handed on as zeros: a chunk stored at
// such a version reaches its owner only through an upgrade function.

#include "Vara/Pref/PrChunks.h"

#include <iterator>

#include "Vara/Pref/PrChat.h"
#include "Vara/Pref/PrGraphics.h"
#include "Vara/Pref/PrGuesting.h"
#include "Vara/Pref/PrInputBinding.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/PrUx.h"

namespace {

// The one field of an opaque record; recognised by its address.
constexpr char PREF_OPAQUE_FIELD[] = "opaque";

#define PREF_OPAQUE(id, text, size)                                                       \
    constexpr PackFieldDef id[] = {                                                       \
        PackFieldRef(PACK_FIELD_FIXED_ARRAY, PREF_OPAQUE_FIELD, PACK_SCHEMA_BYTE, size), \
        PackFieldEnd(text, size),                                                         \
    };

// 'audo': the audio context.
PREF_OPAQUE(s_audoV0, "PrefPackAudio", 25)
PREF_OPAQUE(s_audoV1, "PrefPackAudio", 30)
PREF_OPAQUE(s_audoV2, "PrefPackAudio", 31)
constexpr PrefVersion s_audoVersions[] = {
    {s_audoV0, nullptr, 0}, {s_audoV1, nullptr, 0}, {s_audoV2, nullptr, 0}, {PREF_PACK_AUDIO_V3, nullptr, 0}};
// 'gusu': the character context (version 0 and its upgrade in PrGuesting.h).
constexpr PrefVersion s_gusuVersions[] = {{PREF_PACK_GUESTING_SUMMARY_V0, nullptr, 0},
                                          {PREF_PACK_GUESTING_SUMMARY_V1, PrefGuestingSummaryUpgrade1, 0}};
// 'plrs': the character context (layouts in PrChunks.h); the conversion
// carries the fields over by name, new ones zero.
constexpr PackFieldDef s_plrsV1[] = {
    PREF_PLAYER_SUMMARY_V1_FIELDS,
    PackFieldEnd("PrefPackPlayerSummary", 52),
};
constexpr PackFieldDef s_plrsV2[] = {
    PREF_PLAYER_SUMMARY_V1_FIELDS,
    PackField(PACK_FIELD_DWORD, "achUnlockedRewardBits"),
    PackFieldEnd("PrefPackPlayerSummary", 56),
};
constexpr PrefVersion s_plrsVersions[] = {{PREF_PACK_PLAYER_SUMMARY_V0, nullptr, 0},
                                          {s_plrsV1, nullptr, 0},
                                          {s_plrsV2, nullptr, 0},
                                          {PREF_PACK_PLAYER_SUMMARY_V3, nullptr, 0}};
// 'chat': the chat context (layouts and upgrades in PrChat.h); versions 3
// and 4 have version 5's layout.
constexpr PrefVersion s_chatVersions[] = {{PREF_PACK_CHAT_V0, nullptr, 0},
                                          {PREF_PACK_CHAT_V1, PrefChatUpgrade1, 0},
                                          {PREF_PACK_CHAT_V1, PrefChatUpgrade2, 0, 1},
                                          {PREF_PACK_CHAT_V5, PrefChatUpgrade3, 0},
                                          {PREF_PACK_CHAT_V5, PrefChatUpgrade4, 0, 1},
                                          {PREF_PACK_CHAT_V5, PrefChatUpgrade5, 0, 1}};
// 'inpt': the input-binding context (version 0 and its upgrade in
// PrInputBinding.h).
constexpr PrefVersion s_inptVersions[] = {{PREF_PACK_INPUT_BINDING_V0, nullptr, 0},
                                          {PREF_PACK_INPUT_BINDING_V1, PrefInputBindingUpgrade1, 0}};
// 'core': the preference context.
constexpr PrefVersion s_coreVersions[] = {{PACK_PREF_CORE_V0, nullptr, 0}};
// 'sqwd': the squad context.
constexpr PrefVersion s_sqwdVersions[] = {{PREF_PACK_SQUAD_V0, nullptr, 0}};
// 'uxlc', 'uxch', 'uxac': the interface context (older layouts and their
// upgrades in PrUx.h).
constexpr PrefVersion s_uxlcVersions[] = {{PREF_PACK_UX_LOCAL_V0, nullptr, 0},
                                          {PREF_PACK_UX_LOCAL_V1, PrefUxLocalUpgrade1, 0},
                                          {PREF_PACK_UX_LOCAL_V2, nullptr, 0},
                                          {PREF_PACK_UX_LOCAL_V3, PrefUxLocalUpgrade3, 0},
                                          {PREF_PACK_UX_LOCAL_V4, PrefUxLocalUpgrade4, 0},
                                          {PREF_PACK_UX_LOCAL_V5, PrefUxLocalUpgrade5, 0},
                                          {PREF_PACK_UX_LOCAL_V6, nullptr, 0}};
constexpr PrefVersion s_uxchVersions[] = {{PREF_PACK_UX_CHAR_V0, nullptr, 0},
                                          {PREF_PACK_UX_CHAR_V1, PrefUxCharUpgrade1, 0}};
constexpr PrefVersion s_uxacVersions[] = {{PREF_PACK_UX_ACCOUNT_V0, nullptr, 0},
                                          {PREF_PACK_UX_ACCOUNT_V1, PrefUxAccountUpgrade1, 0},
                                          {PREF_PACK_UX_ACCOUNT_V2, nullptr, 0},
                                          {PREF_PACK_UX_ACCOUNT_V3, PrefUxAccountUpgrade3, 0},
                                          {PREF_PACK_UX_ACCOUNT_V4, nullptr, 0},
                                          {PREF_PACK_UX_ACCOUNT_V5, nullptr, 0},
                                          {PREF_PACK_UX_ACCOUNT_V6, nullptr, 0},
                                          {PREF_PACK_UX_ACCOUNT_V6, PrefUxAccountUpgrade7, 0},
                                          {PREF_PACK_UX_ACCOUNT_V8, nullptr, 0},
                                          {PREF_PACK_UX_ACCOUNT_V9, PrefUxAccountUpgrade9, 0},
                                          {PREF_PACK_UX_ACCOUNT_V10, PrefUxAccountUpgrade10, 0},
                                          {PREF_PACK_UX_ACCOUNT_V10, PrefUxAccountUpgrade11, 0},
                                          {PREF_PACK_UX_ACCOUNT_V12, nullptr, 0}};
// 'dlog': the dialog manager.
constexpr PrefVersion s_dlogVersions[] = {{PREF_PACK_DIALOG_V0, nullptr, 0}};
// 'umap': the compass manager.
constexpr PrefVersion s_umapVersions[] = {{PREF_PACK_COMPASS_V0, nullptr, 0}};
// 'pvpl': the competitive-play filters.
PREF_OPAQUE(s_pvplV0, "PrefPackPvp", 16)
constexpr PrefVersion s_pvplVersions[] = {{s_pvplV0, nullptr, 0}, {PREF_PACK_PVP_V1, nullptr, 0}};
// 'noti': the alert context.
constexpr PrefVersion s_notiVersions[] = {{PREF_PACK_NOTIFICATIONS_V0, nullptr, 0}};
// 'grfx': the graphics settings (older versions and upgrades in PrGraphics.h).
constexpr PrefVersion s_grfxVersions[] = {{PREF_PACK_GRAPHICS_V0, nullptr, 0},
                                          {PREF_PACK_GRAPHICS_V1, PrefGraphicsUpgrade1, 0},
                                          {PREF_PACK_GRAPHICS_V2, PrefGraphicsUpgrade2, 0},
                                          {PREF_PACK_GRAPHICS_V3, PrefGraphicsUpgrade3, 0},
                                          {PREF_PACK_GRAPHICS_V4, PrefGraphicsUpgrade4, 0}};
// 'pex': the competitive-play queue.
constexpr PrefVersion s_pexVersions[] = {{PREF_PACK_PVP_EXTERNAL_V0, nullptr, 0}};

#undef PREF_OPAQUE

struct PrefChunkEntry {
    EPrefLocation location;
    uint32_t chunkId;
    const PrefVersion* versions;
    uint32_t versionCount;
};

#define PREF_CHUNK(location, code, table) \
    { location, code, table, std::size(table) }

// 'core' is the context's own: every pack starts with it.
constexpr PrefChunkEntry s_chunks[] = {
    PREF_CHUNK(PREF_LOCATION_LOCAL, PREF_CHUNK_AUDIO, s_audoVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_GUESTING_SUMMARY, s_gusuVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_PLAYER_SUMMARY, s_plrsVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_CHAT, s_chatVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_INPUT_BINDING, s_inptVersions),
    PREF_CHUNK(PREF_LOCATION_LOCAL, PREF_CHUNK_CORE, s_coreVersions),
    PREF_CHUNK(PREF_LOCATION_CHARACTER, PREF_CHUNK_CORE, s_coreVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_CORE, s_coreVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_SQUAD, s_sqwdVersions),
    PREF_CHUNK(PREF_LOCATION_LOCAL, PREF_CHUNK_UX_LOCAL, s_uxlcVersions),
    PREF_CHUNK(PREF_LOCATION_CHARACTER, PREF_CHUNK_UX_CHAR, s_uxchVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_UX_ACCOUNT, s_uxacVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_DIALOG, s_dlogVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_COMPASS, s_umapVersions),
    PREF_CHUNK(PREF_LOCATION_LOCAL, PREF_CHUNK_PVP, s_pvplVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_NOTIFICATIONS, s_notiVersions),
    PREF_CHUNK(PREF_LOCATION_LOCAL, PREF_CHUNK_GRAPHICS, s_grfxVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, PREF_CHUNK_PVP_EXTERNAL, s_pexVersions),
};

#undef PREF_CHUNK

// The current version of every chunk is the one PrChunks.h names.
constexpr bool PrefCurrentVersionsMatch() {
    const struct {
        const PrefVersion* versions;
        uint32_t count;
        unsigned current;
        const PackFieldDef* schema;
    } expected[] = {
        {s_audoVersions, std::size(s_audoVersions), PREF_AUDIO_VERSION, PREF_PACK_AUDIO_V3},
        {s_gusuVersions, std::size(s_gusuVersions), PREF_GUESTING_SUMMARY_VERSION, PREF_PACK_GUESTING_SUMMARY_V1},
        {s_plrsVersions, std::size(s_plrsVersions), PREF_PLAYER_SUMMARY_VERSION, PREF_PACK_PLAYER_SUMMARY_V3},
        {s_chatVersions, std::size(s_chatVersions), PREF_CHAT_VERSION, PREF_PACK_CHAT_V5},
        {s_inptVersions, std::size(s_inptVersions), PREF_INPUT_BINDING_VERSION, PREF_PACK_INPUT_BINDING_V1},
        {s_coreVersions, std::size(s_coreVersions), PREF_CORE_VERSION, PACK_PREF_CORE_V0},
        {s_sqwdVersions, std::size(s_sqwdVersions), PREF_SQUAD_VERSION, PREF_PACK_SQUAD_V0},
        {s_uxlcVersions, std::size(s_uxlcVersions), PREF_UX_LOCAL_VERSION, PREF_PACK_UX_LOCAL_V6},
        {s_uxchVersions, std::size(s_uxchVersions), PREF_UX_CHAR_VERSION, PREF_PACK_UX_CHAR_V1},
        {s_uxacVersions, std::size(s_uxacVersions), PREF_UX_ACCOUNT_VERSION, PREF_PACK_UX_ACCOUNT_V12},
        {s_dlogVersions, std::size(s_dlogVersions), PREF_DIALOG_VERSION, PREF_PACK_DIALOG_V0},
        {s_umapVersions, std::size(s_umapVersions), PREF_COMPASS_VERSION, PREF_PACK_COMPASS_V0},
        {s_pvplVersions, std::size(s_pvplVersions), PREF_PVP_VERSION, PREF_PACK_PVP_V1},
        {s_notiVersions, std::size(s_notiVersions), PREF_NOTIFICATIONS_VERSION, PREF_PACK_NOTIFICATIONS_V0},
        {s_grfxVersions, std::size(s_grfxVersions), PREF_GRAPHICS_VERSION, PREF_PACK_GRAPHICS_V4},
        {s_pexVersions, std::size(s_pexVersions), PREF_PVP_EXTERNAL_VERSION, PREF_PACK_PVP_EXTERNAL_V0},
    };
    for (const auto& e : expected) {
        if (e.count != e.current + 1 || e.versions[e.current].rootType != e.schema)
            return false;
    }
    return true;
}
static_assert(PrefCurrentVersionsMatch(), "a chunk's current version differs from PrChunks.h");

bool PrefIsOpaque(const PackFieldDef* schema) { return schema && schema->name == PREF_OPAQUE_FIELD; }

}  // namespace

bool PrefCanUpgrade(const PrefRegistration& registration, unsigned version) {
    for (unsigned v = version; v + 1 < registration.versionCount; ++v) {
        if (PrefIsOpaque(registration.versions[v].rootType) && !registration.versions[v + 1].filterFunc)
            return false;
    }
    return true;
}

void PrefRegisterClientChunks() {
    for (const PrefChunkEntry& entry : s_chunks)
        PrefRegisterChunks(entry.location, entry.chunkId, entry.versions, entry.versionCount);
}
