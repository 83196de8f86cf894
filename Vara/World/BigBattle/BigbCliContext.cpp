// The big battle context: the worlds the client knows and the merge sets of
// the playlists, with their debug commands.

#include <cstring>

#include "Vara/World/BigBattle/BigbCliContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Frame/WldMsg.h"

namespace BigBattle {

namespace {

// Answers which world stands for which under a playlist, from the id pairs the server sends in
// message 74. The handler copies the ids out of the packed record and passes them to SetMergeSet,
// which refills the playlist's set; ResolveWorld and IsMergeTarget then read that set. The sets
// are owned by the context and freed by its destructor, while the worlds are borrowed pointers
// that have to be removed before they die. HandleCommand serves the debug commands, whose listing
// goes to the chat.
void BigbPrintLine(const char16_t* text) { WldChatAddLiteral(WLD_CHAT_CHANNEL_SYSTEM, 0, text); }

}  // namespace

bool CMergeSet::Add(const Guid& world, const Guid& target) {
    m_entries.Add(world, target);
    return true;
}

// The targets are the dictionary's values, so no key lookup helps and the entries are walked.
// ForEach cannot stop early; once found is set, the remaining compares are skipped.
bool CMergeSet::HasTarget(const Guid& target) const {
    bool found = false;
    ForEach([&](const Guid&, const Guid& value) { found = found || GuidEqual(value, target); });
    return found;
}

CContext::~CContext() {
    // SetMergeSet allocated the sets, so they are freed here; the worlds belong to others, and
    // only their entries are dropped.
    for (auto& entry : m_mergeSets)
        MemDelete(entry.value);
    m_mergeSets.Clear();
    m_worlds.Clear();
}

void CContext::AddWorld(IWorld* world) {
    ASSERTMSG(world, "world");
    if (world)
        m_worlds.Add(world->GetWorldGuid(), world);
}

void CContext::RemoveWorld(const Guid& id) { m_worlds.Remove(id); }

// Stores the pointer only under an id that is already known, so a refresh does not bring in a
// world that was not added or has been removed.
void CContext::RefreshWorld(IWorld* world) {
    ASSERTMSG(world, "world");
    if (world && m_worlds.Get(world->GetWorldGuid()))
        m_worlds.Add(world->GetWorldGuid(), world);
}

IWorld* CContext::FindWorld(const Guid& id) const {
    IWorld* const* world = m_worlds.Get(id);
    return world ? *world : nullptr;
}

const CMergeSet* CContext::FindMergeSet(const Guid& playlist) const {
    CMergeSet* const* set = m_mergeSets.Get(playlist);
    return set ? *set : nullptr;
}

// Follows one step only: with the pairs (A, B) and (B, C), A resolves to B, not to C. Without a
// set or an entry the world stands for itself.
void CContext::ResolveWorld(Guid* out, const Guid& playlist, const Guid& world) const {
    const CMergeSet* set = FindMergeSet(playlist);
    const Guid* target = set ? set->Find(world) : nullptr;
    *out = target ? *target : world;
}

// Only the target side counts: with the single pair (A, B), B gives true and A gives false.
bool CContext::IsMergeTarget(const Guid& playlist, const Guid& world) const {
    const CMergeSet* set = FindMergeSet(playlist);
    return set && set->HasTarget(world);
}

bool CContext::SetMergeSet(const Guid& playlist, unsigned count, const Guid* ids) {
    CMergeSet* set = nullptr;
    // A known playlist refills the set it has, so it can still be updated when 64 sets are kept;
    // only a new playlist is refused then.
    if (CMergeSet* const* found = m_mergeSets.Get(playlist)) {
        set = *found;
    } else {
        // Each playlist the server names keeps a set until the context
        // goes: a server naming ever new playlists must not grow it without end.
        DATA_CHECK(m_mergeSets.Count() < MERGE_SETS_MAX, false, "merge sets: a set for playlist %u past %u sets",
                   playlist.data1, MERGE_SETS_MAX);
        set = MemNew<CMergeSet>(WldMemCategory());
        m_mergeSets.Add(playlist, set);
    }
    // Cleared first, so pairs missing from the new list are gone. A count of 0 leaves an empty
    // set, under which worlds resolve to themselves.
    set->Clear();
    // Testing i + 1 keeps both halves of a pair in range: a count of 5 gives the pairs (0, 1) and
    // (2, 3) and leaves out index 4.
    for (unsigned i = 0; ids && i + 1 < count; i += 2)
        set->Add(ids[i], ids[i + 1]);
    return true;
}

void CContext::PrintMergeSets(bool names) const {
    for (const auto& entry : const_cast<CContext*>(this)->m_mergeSets) {
        char16_t id[40];
        GuidToStr(entry.key, id, 40);
        char16_t line[96];
        StrPrintf(line, 96, u"  Playlist %s", id);
        BigbPrintLine(line);
        entry.value->ForEach([&](const Guid& source, const Guid& target) {
            // Names are printed only when both worlds are known; if one is missing, both sides
            // appear as ids.
            const IWorld* from = names ? FindWorld(source) : nullptr;
            const IWorld* to = names ? FindWorld(target) : nullptr;
            char16_t text[256];
            if (from && to) {
                StrPrintf(text, 256, u"%s --> %s", from->GetWorldName(), to->GetWorldName());
            } else {
                char16_t a[40], b[40];
                GuidToStr(source, a, 40);
                GuidToStr(target, b, 40);
                StrPrintf(text, 256, u"%s --> %s", a, b);
            }
            BigbPrintLine(text);
        });
    }
}

bool CContext::HandleCommand(const char16_t* text) {
    if (!text)
        return false;
    if (StrCmpI(text, u"s") == 0) {
        if (MsgConn* conn = NetVaraClientGetVaraConn()) {
            const BigbMsgCli21 record = {BIGB_MSG_CLI_COMMAND, 2};
            MsgConnSend(conn, sizeof record, &record);
        }
        // True means that the text was a command, even if there was no connection to send it on.
        return true;
    }
    // Compares the first five characters only, so that "merge names" matches too; the option is
    // then looked for behind them.
    if (StrCmpI(text, u"merge", 5) == 0) {
        PrintMergeSets(StrStrI(text + 5, u"names") != nullptr);
        return true;
    }
    return false;
}

}  // namespace BigBattle

void BigbCliContextStartup() { CBigBattleContextSlot::Register(); }

namespace {

constinit MsgFieldDef s_def73[] = {MsgId(73), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def74[] = {MsgId(74), MsgField(MP_BYTE16),
                                   MsgField(MP_ARRAY_VAR_SMALL, BIGB_MERGE_IDS_MAX, g_msgElemByte16), MsgEnd()};
constinit MsgFieldDef s_cli21[] = {MsgId(BIGB_MSG_CLI_COMMAND), MsgField(MP_DWORD_PACKED), MsgEnd()};

void BigbRecvIgnored(const void*) {}

void BigbRecvMergeSet(const void* record) {
    const auto* msg = static_cast<const BigbMsgSrv74*>(record);
    BigBattle::CContext* context = BigBattleContextGet();
    if (!context || !WLD_MSG_CHECK(msg->ids || !msg->count, msg->msgId, "ids"))
        return;
    // The record is packed: its fields are copied out before they are read.
    const Guid playlist = msg->playlist;
    // The count is one byte, so 255 elements hold whatever it says.
    Guid ids[UINT8_MAX];
    const unsigned count = msg->ids ? msg->count : 0;
    if (count)
        std::memcpy(ids, msg->ids, count * sizeof(Guid));
    if (!context->SetMergeSet(playlist, count, count ? ids : nullptr))
        WldMsgDropAt(__FILE__, __LINE__, msg->msgId, "mergeSets < MERGE_SETS_MAX");
}

constexpr WldMsgEntry BIGB_MESSAGES[] = {
    {73, s_def73, sizeof(BigbMsgSrv73), &BigbRecvIgnored},
    {74, s_def74, sizeof(BigbMsgSrv74), &BigbRecvMergeSet},
};
MsgFieldDef* const BIGB_SENDS[] = {s_cli21};

}  // namespace

void BigbCliMsgStartup() {
    WldMsgRegister(BIGB_MSG_MODULE, BIGB_MESSAGES, sizeof BIGB_MESSAGES / sizeof *BIGB_MESSAGES, BIGB_SENDS, 1);
}
