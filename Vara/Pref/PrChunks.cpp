// Every preference chunk of the client: its location, its versions and the
// declared size of each version's record. The table is registered at start-up
// in this order; the owners read and write their chunks through IPrefNotify
// and bring their upgrade functions with them.

#include <iterator>

#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/PrPack.h"

namespace {

// 'audo': the audio context.
constexpr PrefRecord s_audoRecords[] = {
    {"PrefPackAudio", 25}, {"PrefPackAudio", 30}, {"PrefPackAudio", 31}, {"PrefPackAudio", 30}};
constexpr PrefVersion s_audoVersions[] = {{&s_audoRecords[0], nullptr, 0},
                                          {&s_audoRecords[1], nullptr, 0},
                                          {&s_audoRecords[2], nullptr, 0},
                                          {&s_audoRecords[3], nullptr, 0}};
// 'gusu': the character context.
constexpr PrefRecord s_gusuRecords[] = {{"PrefPackGuestingSummary", 12}, {"PrefPackGuestingSummary", 8}};
constexpr PrefVersion s_gusuVersions[] = {{&s_gusuRecords[0], nullptr, 0}, {&s_gusuRecords[1], nullptr, 0}};
// 'plrs': the character context.
constexpr PrefRecord s_plrsRecords[] = {{"PrefPackPlayerSummary", 27},
                                        {"PrefPackPlayerSummary", 52},
                                        {"PrefPackPlayerSummary", 56},
                                        {"PrefPackPlayerSummary", 73}};
constexpr PrefVersion s_plrsVersions[] = {{&s_plrsRecords[0], nullptr, 0},
                                          {&s_plrsRecords[1], nullptr, 0},
                                          {&s_plrsRecords[2], nullptr, 0},
                                          {&s_plrsRecords[3], nullptr, 0}};
// 'chat': the chat context.
constexpr PrefRecord s_chatRecords[] = {{"PrefPackChat", 16}, {"PrefPackChat", 16}, {"PrefPackChat", 16},
                                        {"PrefPackChat", 21}, {"PrefPackChat", 21}, {"PrefPackChat", 21}};
constexpr PrefVersion s_chatVersions[] = {{&s_chatRecords[0], nullptr, 0}, {&s_chatRecords[1], nullptr, 0},
                                          {&s_chatRecords[2], nullptr, 0}, {&s_chatRecords[3], nullptr, 0},
                                          {&s_chatRecords[4], nullptr, 0}, {&s_chatRecords[5], nullptr, 0}};
// 'inpt': the input-binding context.
constexpr PrefRecord s_inptRecords[] = {{"PrefPackInputBinding", 8}, {"PrefPackInputBinding", 9}};
constexpr PrefVersion s_inptVersions[] = {{&s_inptRecords[0], nullptr, 0}, {&s_inptRecords[1], nullptr, 0}};
// 'core': the preference context.
constexpr PrefRecord s_coreRecords[] = {{"PackPrefCore", 4}};
constexpr PrefVersion s_coreVersions[] = {{&s_coreRecords[0], nullptr, 0}};
// 'sqwd': the squad context.
constexpr PrefRecord s_sqwdRecords[] = {{"PrefPackSquad", 4}};
constexpr PrefVersion s_sqwdVersions[] = {{&s_sqwdRecords[0], nullptr, 0}};
// 'uxlc': the interface context.
constexpr PrefRecord s_uxlcRecords[] = {{"PrefPackUxLocal", 17}, {"PrefPackUxLocal", 18}, {"PrefPackUxLocal", 22},
                                        {"PrefPackUxLocal", 24}, {"PrefPackUxLocal", 29}, {"PrefPackUxLocal", 30},
                                        {"PrefPackUxLocal", 38}};
constexpr PrefVersion s_uxlcVersions[] = {{&s_uxlcRecords[0], nullptr, 0}, {&s_uxlcRecords[1], nullptr, 0},
                                          {&s_uxlcRecords[2], nullptr, 0}, {&s_uxlcRecords[3], nullptr, 0},
                                          {&s_uxlcRecords[4], nullptr, 0}, {&s_uxlcRecords[5], nullptr, 0},
                                          {&s_uxlcRecords[6], nullptr, 0}};
// 'uxch': the interface context.
constexpr PrefRecord s_uxchRecords[] = {{"PrefPackUxChar", 18}, {"PrefPackUxChar", 19}};
constexpr PrefVersion s_uxchVersions[] = {{&s_uxchRecords[0], nullptr, 0}, {&s_uxchRecords[1], nullptr, 0}};
// 'uxac': the interface context.
constexpr PrefRecord s_uxacRecords[] = {{"PrefPackUxAccount", 13}, {"PrefPackUxAccount", 14}, {"PrefPackUxAccount", 22},
                                        {"PrefPackUxAccount", 26}, {"PrefPackUxAccount", 27}, {"PrefPackUxAccount", 28},
                                        {"PrefPackUxAccount", 29}, {"PrefPackUxAccount", 29}, {"PrefPackUxAccount", 31},
                                        {"PrefPackUxAccount", 33}, {"PrefPackUxAccount", 34}, {"PrefPackUxAccount", 34},
                                        {"PrefPackUxAccount", 35}};
constexpr PrefVersion s_uxacVersions[] = {
    {&s_uxacRecords[0], nullptr, 0}, {&s_uxacRecords[1], nullptr, 0},  {&s_uxacRecords[2], nullptr, 0},
    {&s_uxacRecords[3], nullptr, 0}, {&s_uxacRecords[4], nullptr, 0},  {&s_uxacRecords[5], nullptr, 0},
    {&s_uxacRecords[6], nullptr, 0}, {&s_uxacRecords[7], nullptr, 0},  {&s_uxacRecords[8], nullptr, 0},
    {&s_uxacRecords[9], nullptr, 0}, {&s_uxacRecords[10], nullptr, 0}, {&s_uxacRecords[11], nullptr, 0},
    {&s_uxacRecords[12], nullptr, 0}};
// 'dlog': the dialog manager.
constexpr PrefRecord s_dlogRecords[] = {{"PrefPackDialog", 8}};
constexpr PrefVersion s_dlogVersions[] = {{&s_dlogRecords[0], nullptr, 0}};
// 'umap': the compass manager.
constexpr PrefRecord s_umapRecords[] = {{"PrefPackCompassV0", 7}};
constexpr PrefVersion s_umapVersions[] = {{&s_umapRecords[0], nullptr, 0}};
// 'pvpl': the competitive-play filters.
constexpr PrefRecord s_pvplRecords[] = {{"PrefPackPvp", 16}, {"PrefPackPvp", 24}};
constexpr PrefVersion s_pvplVersions[] = {{&s_pvplRecords[0], nullptr, 0}, {&s_pvplRecords[1], nullptr, 0}};
// 'noti': the alert context.
constexpr PrefRecord s_notiRecords[] = {{"PrefPackNotificationsV0", 8}};
constexpr PrefVersion s_notiVersions[] = {{&s_notiRecords[0], nullptr, 0}};
// 'grfx': the graphics settings.
constexpr PrefRecord s_grfxRecords[] = {{"PrefPackGraphics", 28},
                                        {"PrefPackGraphics", 30},
                                        {"PrefPackGraphics", 32},
                                        {"PrefPackGraphics", 35},
                                        {"PrefPackGraphics", 35}};
constexpr PrefVersion s_grfxVersions[] = {{&s_grfxRecords[0], nullptr, 0},
                                          {&s_grfxRecords[1], nullptr, 0},
                                          {&s_grfxRecords[2], nullptr, 0},
                                          {&s_grfxRecords[3], nullptr, 0},
                                          {&s_grfxRecords[4], nullptr, 0}};
// 'pex': the competitive-play queue.
constexpr PrefRecord s_pexRecords[] = {{"PrefPackPvpExternal", 4}};
constexpr PrefVersion s_pexVersions[] = {{&s_pexRecords[0], nullptr, 0}};

struct PrefChunkEntry {
    EPrefLocation location;
    uint32_t chunkId;
    const PrefVersion* versions;
    uint32_t versionCount;
};

#define PREF_CHUNK(location, code, name) \
    { location, PrefFourCC(code), name, std::size(name) }

// 'core' is the context's own: every pack starts with it. The code of 'pex'
// is three letters and a zero byte.
constexpr PrefChunkEntry s_chunks[] = {
    PREF_CHUNK(PREF_LOCATION_LOCAL, "audo", s_audoVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "gusu", s_gusuVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "plrs", s_plrsVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "chat", s_chatVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "inpt", s_inptVersions),
    PREF_CHUNK(PREF_LOCATION_LOCAL, "core", s_coreVersions),
    PREF_CHUNK(PREF_LOCATION_CHARACTER, "core", s_coreVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "core", s_coreVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "sqwd", s_sqwdVersions),
    PREF_CHUNK(PREF_LOCATION_LOCAL, "uxlc", s_uxlcVersions),
    PREF_CHUNK(PREF_LOCATION_CHARACTER, "uxch", s_uxchVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "uxac", s_uxacVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "dlog", s_dlogVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "umap", s_umapVersions),
    PREF_CHUNK(PREF_LOCATION_LOCAL, "pvpl", s_pvplVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "noti", s_notiVersions),
    PREF_CHUNK(PREF_LOCATION_LOCAL, "grfx", s_grfxVersions),
    PREF_CHUNK(PREF_LOCATION_ACCOUNT, "pex\0", s_pexVersions),
};

#undef PREF_CHUNK

}  // namespace

void PrefRegisterClientChunks() {
    for (const PrefChunkEntry& entry : s_chunks)
        PrefRegisterChunks(entry.location, entry.chunkId, entry.versions, entry.versionCount);
}
