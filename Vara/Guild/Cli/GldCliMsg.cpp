// The guild messages of the game server and the guild requests.

#include "Vara/Guild/Cli/GldCliMsg.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldContent.h"
#include "Vara/World/Mission/MsCliRequest.h"

// The table's names stay in their own namespace: the library is also built
// as merged units.
namespace GuildClient::MsgTable {

// These one-letter definitions are the scalar building blocks of the tables below. A table lists
// its fields in the order the matching record declares them, and the two are tied only by
// position, so adding, removing or moving a field means changing the table and the record struct
// together.
constexpr MsgFieldDef P = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef B = MsgField(MP_BYTE);
constexpr MsgFieldDef W = MsgField(MP_WORD);
constexpr MsgFieldDef Q = MsgField(MP_QWORD);
constexpr MsgFieldDef G = MsgField(MP_BYTE16);
// The limit is given in characters without the terminator and the field gets one more for it, so a
// limit of 20 makes a field of 21. Fits compares against the same limit without the extra one.
constexpr MsgFieldDef Text(unsigned chars) { return MsgField(MP_STRING, chars + 1); }

// The mission types the server names in 663.
constexpr uint32_t MISSION_TYPES = 17;

// ---- Element definitions ----
constinit MsgFieldDef s_elemWord[] = {W, MsgEnd()};
// constinit has the tables initialised at compile time while leaving them writable, which fits the
// non-const pointers in GUILD_REQUESTS. No other static initialiser can find them half built.
constinit MsgFieldDef s_elemByte[] = {B, MsgEnd()};
constinit MsgFieldDef s_elemPacked[] = {P, MsgEnd()};
// Two 32-bit values, key first. RecvKeyedValues hands an array of these on as a flat run of words
// and asserts that the record's pair has exactly that size.
constinit MsgFieldDef s_elemPair[] = {P, P, MsgEnd()};
// An array inside an array element: an offered mission's operation id, its own counted list of
// target ids, and a flag byte. RecvMissionSlots walks it with two nested loops.
constinit MsgFieldDef s_elemSlot[] = {P, MsgField(MP_ARRAY_VAR_SMALL, GLD_MSG_MISSION_TARGETS, s_elemPacked), B,
                                      MsgEnd()};
constinit MsgFieldDef s_elemRankName[] = {Text(GUILD_ROLE_NAME_CHARS), MsgEnd()};

// ---- Server messages ----
constinit MsgFieldDef s_def640[] = {MsgId(640), P, P, B, G, P, P, B, P, P, MsgEnd()};
constinit MsgFieldDef s_def641[] = {MsgId(641), B, MsgEnd()};
constinit MsgFieldDef s_def642[] = {MsgId(642), MsgEnd()};
constinit MsgFieldDef s_def643[] = {MsgId(643), P, P, Text(GLD_MSG_BAG_NAME_CHARS), P, MsgEnd()};
constinit MsgFieldDef s_def644[] = {MsgId(644), P, Q, MsgEnd()};
constinit MsgFieldDef s_def645[] = {MsgId(645), P, B, P, W, MsgEnd()};
constinit MsgFieldDef s_def646[] = {MsgId(646), P, Text(GLD_MSG_BAG_NOTE_CHARS), MsgEnd()};
constinit MsgFieldDef s_def647[] = {MsgId(647), W, MsgEnd()};
constinit MsgFieldDef s_def648[] = {MsgId(648), MsgEnd()};
constinit MsgFieldDef s_def649[] = {MsgId(649), P, Q, MsgEnd()};
constinit MsgFieldDef s_def650[] = {MsgId(650), G, Text(GLD_MSG_NAME_CHARS), Text(GLD_MSG_TAG_CHARS), MsgEnd()};
constinit MsgFieldDef s_def651[] = {MsgId(651), MsgEnd()};
// A fixed array brings no count, so the record holds just a pointer and the handler reads exactly
// three elements. The variable arrays in other messages come with a count beside the pointer. The
// 3 here must agree with the three colours RecvEmblem copies.
constinit MsgFieldDef s_def652[] = {MsgId(652), G, W, W, MsgField(MP_ARRAY_FIXED, 3, s_elemWord), B, MsgEnd()};
constinit MsgFieldDef s_def653[] = {MsgId(653), G, B, MsgEnd()};
constinit MsgFieldDef s_def654[] = {MsgId(654), G, MsgField(MP_ARRAY_VAR_SMALL, GLD_MSG_UNLOCK_WORDS, s_elemPacked),
                                    MsgField(MP_ARRAY_VAR_SMALL, GLD_MSG_UNLOCK_WORDS, s_elemPacked), MsgEnd()};
// 655, 657 and 672 have the same layout, a guild and nothing else, and share the record
// GldMsgSrvGuild. Giving one of them another field means giving it a record of its own.
constinit MsgFieldDef s_def655[] = {MsgId(655), G, MsgEnd()};
constinit MsgFieldDef s_def656[] = {MsgId(656), G, MsgField(MP_ARRAY_FIXED, 3, s_elemByte), MsgEnd()};
constinit MsgFieldDef s_def657[] = {MsgId(657), G, MsgEnd()};
constinit MsgFieldDef s_def658[] = {MsgId(658), G, B, B, W, P, MsgEnd()};
constinit MsgFieldDef s_def659[] = {MsgId(659), G, P, MsgEnd()};
constinit MsgFieldDef s_def660[] = {MsgId(660), G, B, MsgField(MP_ARRAY_VAR_SMALL, GLD_MSG_KEYED_PAIRS, s_elemPair),
                                    MsgEnd()};
constinit MsgFieldDef s_def661[] = {MsgId(661), G, P, MsgEnd()};
constinit MsgFieldDef s_def662[] = {MsgId(662), W, MsgEnd()};
constinit MsgFieldDef s_def663[] = {MsgId(663), G, B, P, MsgEnd()};
constinit MsgFieldDef s_def664[] = {MsgId(664), G, Q, B, B,
                                    MsgField(MP_ARRAY_VAR_SMALL, GLD_MSG_MISSION_BYTES, s_elemByte), MsgEnd()};
constinit MsgFieldDef s_def665[] = {MsgId(665), Q, B, B, MsgField(MP_ARRAY_VAR_SMALL, GLD_MSG_MISSION_SLOTS, s_elemSlot),
                                    MsgEnd()};
constinit MsgFieldDef s_def666[] = {MsgId(666), P, MsgEnd()};
constinit MsgFieldDef s_def667[] = {MsgId(667), P, MsgEnd()};
constinit MsgFieldDef s_def668[] = {MsgId(668), G, B, MsgEnd()};
constinit MsgFieldDef s_def669[] = {MsgId(669), G, P, Text(GLD_MSG_TEAM_TEXT_CHARS), MsgEnd()};
constinit MsgFieldDef s_def670[] = {MsgId(670), G, W, P, MsgEnd()};
constinit MsgFieldDef s_def671[] = {MsgId(671), G, W, MsgEnd()};
constinit MsgFieldDef s_def672[] = {MsgId(672), G, MsgEnd()};
constinit MsgFieldDef s_def673[] = {MsgId(673), G, P, B, MsgEnd()};

// ---- Requests ----
constinit MsgFieldDef s_req186[] = {MsgId(186), B, P, P, MsgEnd()};
constinit MsgFieldDef s_req187[] = {MsgId(187), B, B, P, B, MsgEnd()};
constinit MsgFieldDef s_req188[] = {MsgId(188), MsgEnd()};
// Each text limit in the request tables is the constant the senders pass to Fits, so a text that
// passes there also fits its field with the terminator. Change a limit in both places.
constinit MsgFieldDef s_req189[] = {MsgId(189), P, Text(BANK_BAG_NOTE_MAX_LENGTH), MsgEnd()};
constinit MsgFieldDef s_req190[] = {MsgId(190), P, P, P, P, B, P, B, MsgEnd()};
constinit MsgFieldDef s_req191[] = {MsgId(191), P, P, P, B, P, B, MsgEnd()};
constinit MsgFieldDef s_req192[] = {MsgId(192), P, P, B, MsgEnd()};
constinit MsgFieldDef s_req193[] = {MsgId(193), P, P, P, B, B, B, MsgEnd()};
// 194, 208 and 209 share this layout, as 205 and 206 share theirs and 202 to 204 another. Requests
// that share a layout are sent through one record type and differ just in the id they carry.
constinit MsgFieldDef s_req194[] = {MsgId(194), G, P, W, MsgEnd()};
constinit MsgFieldDef s_req195[] = {MsgId(195), G, MsgEnd()};
constinit MsgFieldDef s_req196[] = {MsgId(196), G, P, B, MsgEnd()};
constinit MsgFieldDef s_req197[] = {MsgId(197), G, B, MsgEnd()};
constinit MsgFieldDef s_req205[] = {MsgId(205), G, P, W, B, MsgEnd()};
constinit MsgFieldDef s_req206[] = {MsgId(206), G, P, W, B, MsgEnd()};
constinit MsgFieldDef s_req207[] = {MsgId(207), G, W, W, MsgField(MP_ARRAY_FIXED, 3, s_elemWord), B, MsgEnd()};
constinit MsgFieldDef s_req208[] = {MsgId(208), G, P, W, MsgEnd()};
constinit MsgFieldDef s_req209[] = {MsgId(209), G, P, W, MsgEnd()};
constinit MsgFieldDef s_req210[] = {MsgId(210), MsgEnd()};
constinit MsgFieldDef s_req217[] = {MsgId(217), G, P, B, MsgField(MP_ARRAY_VAR_SMALL, GUILD_QUEUE_ENTRIES_MAX, s_elemWord),
                                    MsgEnd()};
constinit MsgFieldDef s_req218[] = {MsgId(218), G, MsgEnd()};
constinit MsgFieldDef s_req199[] = {MsgId(199), P, Text(GLD_MSG_CREATE_NAME_CHARS), Text(GLD_MSG_CREATE_TAG_CHARS),
                                    MsgField(MP_ARRAY_FIXED, 3, s_elemRankName), MsgEnd()};
constinit MsgFieldDef s_req201[] = {MsgId(201), G, MsgEnd()};
constinit MsgFieldDef s_req202[] = {MsgId(202), G, B, MsgEnd()};
constinit MsgFieldDef s_req203[] = {MsgId(203), G, B, MsgEnd()};
constinit MsgFieldDef s_req204[] = {MsgId(204), G, B, MsgEnd()};
constinit MsgFieldDef s_req211[] = {MsgId(211), G, P, B, Text(GUILD_ROLE_NAME_CHARS), Text(GUILD_ROLE_NAME_CHARS),
                                    MsgEnd()};
constinit MsgFieldDef s_req212[] = {MsgId(212), G, P, B, P, Text(GUILD_ROLE_NAME_CHARS), MsgEnd()};
constinit MsgFieldDef s_req213[] = {MsgId(213), G, P, Text(GLD_MSG_MOTD_CHARS), MsgEnd()};
constinit MsgFieldDef s_req214[] = {MsgId(214), G, Text(GUILD_TEAM_NAME_CHARS), B, MsgEnd()};
constinit MsgFieldDef s_req215[] = {MsgId(215), G, P, MsgEnd()};
constinit MsgFieldDef s_req216[] = {MsgId(216), G, B, G, P, MsgEnd()};
constinit MsgFieldDef s_req219[] = {MsgId(219), G, B, B, W, MsgEnd()};
// GldCliMsgStartup registers the requests from this list, so a new definition has to be added here
// as well. The list runs by id, while the definitions above do not.
MsgFieldDef* const GUILD_REQUESTS[] = {
    s_req186, s_req187, s_req188, s_req189, s_req190, s_req191, s_req192, s_req193, s_req194, s_req195, s_req196,
    s_req197, s_req199, s_req201, s_req202, s_req203, s_req204, s_req205, s_req206, s_req207, s_req208, s_req209,
    s_req210, s_req211, s_req212, s_req213, s_req214, s_req215, s_req216, s_req217, s_req218, s_req219};

// The guild (and the user) of a record laid out as the message packs it:
// read at any address, never bound to a reference there.
template <class Record>
Guid GuildOf(const Record* record) {
    // The bytes are copied into an aligned local. Taking the member's address through the record's
    // type could form a misaligned pointer, so the offset is added to a byte pointer instead. This
    // works for a record type whose member is called guild.
    Guid guid;
    std::memcpy(&guid, reinterpret_cast<const unsigned char*>(record) + offsetof(Record, guild), sizeof guid);
    return guid;
}
template <class Record>
Guid UserOf(const Record* record) {
    // The same copy for a member called user, which bank event 640 carries in place of a guild.
    Guid guid;
    std::memcpy(&guid, reinterpret_cast<const unsigned char*>(record) + offsetof(Record, user), sizeof guid);
    return guid;
}

// The check's result is not used to stop here: a missing context comes back as null, and the
// handlers test for that before doing anything else with it.
CContext* Context(uint16_t msgId) {
    CContext* context = GuildClientContext();
    WLD_MSG_CHECK(context, msgId, "context");
    return context;
}

// ---- The bank session ----
// The open session for a bank message; dropped without one.
CBankSession* Session(uint16_t msgId) {
    // The session is checked just when there is a context. A missing context has already failed
    // its own check in Context, and a second failure for the same message would blame the session
    // for it.
    CContext* context = Context(msgId);
    CBankSession* session = context ? context->GetOpenBankSession() : nullptr;
    if (context)
        WLD_MSG_CHECK(session, msgId, "bankSession");
    return session;
}

// The event type is held below BANK_EVENT_TYPES before the session sees it, so a type equal to
// that constant is already too large and the event is dropped. The four numbers travel as two
// pairs, one on each side of the flag.
void RecvBankEvent(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv640*>(record);
    CBankSession* session = Session(msg->msgId);
    if (!session || !WLD_MSG_CHECK(msg->type < BANK_EVENT_TYPES, msg->msgId, "bankEvent"))
        return;
    session->AddEvent(msg->age, msg->eventId, msg->type, UserOf(msg), msg->values[0], msg->values[1], msg->flag,
                      msg->more[0], msg->more[1]);
}

// This handler goes through Context and not Session, because here an open session is the error. A
// second 641 is dropped and the session already open stays as it is. The other bank messages that
// change a session need this one to have come first.
void RecvBankOpen(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv641*>(record);
    CContext* context = Context(msg->msgId);
    if (!context || !WLD_MSG_CHECK(!context->GetOpenBankSession(), msg->msgId, "!m_clientActiveBankSession"))
        return;
    context->OpenBankSession(msg->whitelisted != 0);
}

void RecvBankClearLog(const void* record) {
    // 642 carries nothing but its id and is registered with a record size of 0, so the 16-bit id
    // at the start of the record is all that may be read.
    if (CBankSession* session = Session(*static_cast<const uint16_t*>(record)))
        session->ClearEvents();
}

void RecvBankBag(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv643*>(record);
    CBankSession* session = Session(msg->msgId);
    if (!session)
        return;
    // An upgrade id of zero means the bag is taken away. That case has to be settled before the
    // lookup, which would otherwise report a missing upgrade. Removing a bag the session does not
    // have fails the check but changes nothing more here.
    if (!msg->upgradeId) {
        WLD_MSG_CHECK(session->RemoveBag(msg->bag), msg->msgId, "bag");
        return;
    }
    const IGuildContent* content = GldGetContent();
    const UpgradeDef* upgrade = content ? content->FindUpgrade(msg->upgradeId) : nullptr;
    // The order matters: hasBankBag can be read only once the upgrade is known to exist, and
    // missing content shows up as a missing upgrade. A bag index already in use is refused and not
    // replaced, so changing a bag takes a removal first and then a new 643.
    if (!WLD_MSG_CHECK(upgrade, msg->msgId, "guildUpgradeDef") ||
        !WLD_MSG_CHECK(upgrade->hasBankBag, msg->msgId, "guildUpgradeBankBag") ||
        !WLD_MSG_CHECK(!session->HasBag(msg->bag), msg->msgId, "!m_bags.Find(bagSlotIndex)"))
        return;
    session->AddBag(msg->bag, &upgrade->bankBag, msg->name, msg->flags);
}

void RecvBankCoins(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv644*>(record);
    CBankSession* session = Session(msg->msgId);
    // Coins are set only on a bag the session already holds, so the bag's 643 has to arrive before
    // its 644. Items in 645 follow the same rule.
    if (session && WLD_MSG_CHECK(session->HasBag(msg->bag), msg->msgId, "bag"))
        session->SetBagCoins(msg->bag, msg->coins);
}

void RecvBankItem(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv645*>(record);
    CBankSession* session = Session(msg->msgId);
    if (!session)
        return;
    // Item id and quantity must both be zero or both be non-zero. Item 12 with quantity 0 is
    // dropped, and so is item 0 with quantity 5, while 0 and 0 goes on to SetItem as an empty
    // slot. The two branches differ so that the failed check names the right condition.
    if (msg->itemId ? !WLD_MSG_CHECK(msg->quantity, msg->msgId, "message.itemQuantity")
                    : !WLD_MSG_CHECK(!msg->quantity, msg->msgId, "!message.itemQuantity"))
        return;
    if (WLD_MSG_CHECK(session->HasBag(msg->bag), msg->msgId, "bag"))
        session->SetItem(msg->bag, msg->slot, msg->itemId, msg->quantity);
}

void RecvBankNote(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv646*>(record);
    if (CBankSession* session = Session(msg->msgId))
        session->SetNote(msg->bag, msg->note);
}

// The session is looked up only as a guard, since the work is done by the context. Without an open
// session the message is dropped and the context is not asked to finish anything.
void RecvBankFinalize(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv647*>(record);
    CContext* context = Context(msg->msgId);
    if (context && Session(msg->msgId))
        context->FinalizeBankSession(msg->kind);
}

void RecvBankClose(const void* record) {
    const uint16_t msgId = *static_cast<const uint16_t*>(record);
    CContext* context = Context(msgId);
    // Closing needs an open session, so a 648 that comes twice, or before 641, fails the session
    // check and does not reach CloseBankSession.
    if (context && Session(msgId))
        context->CloseBankSession();
}

// A bank notice of the server's (649): no panel shows it yet.
void RecvBankNotice(const void* record) {
    // Nothing after the id is read. The check is made to fail on purpose, so the message is
    // reported as one the client does not act on, and no state changes.
    const uint16_t msgId = *static_cast<const uint16_t*>(record);
    if (Context(msgId))
        WLD_MSG_CHECK(false, msgId, "bank notice");
}

// 651 asks for the economy restriction prompt, 672 for the guild's
// donation dialog.
void RecvDialog(const void* record) {
    const uint16_t msgId = *static_cast<const uint16_t*>(record);
    CContext* context = Context(msgId);
    if (!context)
        return;
    GuildDialogRequest request;
    // The id decides what the record holds. 651 has no fields and is registered with size 0, so
    // the guild may be read only in the 672 branch; reading it for 651 would go past the message.
    if (msgId == 672) {
        request.kind = GUILD_OPEN_DONATION;
        // The record may stand at any address: its guid is copied out.
        std::memcpy(&request.guild, static_cast<const unsigned char*>(record) + offsetof(GldMsgSrvGuild, guild),
                    sizeof request.guild);
    } else {
        request.kind = GUILD_OPEN_ECONOMY_PROMPT;
    }
    context->RequestDialog(request);
}

// 673 asks for the guild hall's upgrade dialog of a known upgrade.
void RecvUpgradeDialog(const void* record) {
    // A copy of the packed record; its guid is copied out on its own, as
    // it may stand at any address.
    GldMsgSrv673 msg;
    std::memcpy(&msg, record, sizeof msg);
    CContext* context = Context(msg.msgId);
    const IGuildContent* content = GldGetContent();
    const UpgradeDef* upgrade = content ? content->FindUpgrade(msg.upgradeId) : nullptr;
    // The lookup has already run by now, but its result is used only after both tests. Content
    // that is not there and an upgrade it does not know give the same null, and either one drops
    // the request.
    if (!context || !WLD_MSG_CHECK(upgrade, msg.msgId, "upgradeDef"))
        return;
    GuildDialogRequest request;
    request.kind = GUILD_OPEN_HALL_UPGRADE;
    std::memcpy(&request.guild, static_cast<const unsigned char*>(record) + offsetof(GldMsgSrv673, guild),
                sizeof request.guild);
    request.upgrade = upgrade;
    request.flags = msg.value;
    context->RequestDialog(request);
}

// ---- The guild ----
void RecvNameAndTag(const void* record) {
    // Name and tag are accepted or refused together: one text that fails validation drops both. A
    // null text counts as valid and is passed on as empty. The check covers the texts alone, so
    // whether the guild is known is left to SetGuildNameAndTag.
    const auto* msg = static_cast<const GldMsgSrv650*>(record);
    // The name and tag are shown and quoted as plain text.
    if (!WLD_MSG_CHECK((!msg->name || TextValidateLiteral(msg->name)) && (!msg->tag || TextValidateLiteral(msg->tag)),
                       msg->msgId, "name"))
        return;
    if (CContext* context = Context(msg->msgId))
        context->SetGuildNameAndTag(GuildOf(msg), msg->name ? msg->name : u"", msg->tag ? msg->tag : u"");
}

void RecvEmblem(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv652*>(record);
    CContext* context = Context(msg->msgId);
    if (!context || !WLD_MSG_CHECK(msg->colours, msg->msgId, "message.colours"))
        return;
    // The 16-bit colours sit in one-member elements, so they are widened one by one into the plain
    // array SetEmblem takes. The pointer was tested above because a fixed array has no count to
    // show that it is missing.
    const int32_t colours[3] = {msg->colours[0].colour, msg->colours[1].colour, msg->colours[2].colour};
    context->SetEmblem(GuildOf(msg), msg->background, msg->foreground, colours, msg->flags);
}

void RecvResult(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv653*>(record);
    CContext* context = Context(msg->msgId);
    // A result is reported only for a guild the context has, and an unknown guild fails the check.
    // Some handlers below drop an unknown guild quietly instead.
    if (!context || !WLD_MSG_CHECK(context->FindGuild(GuildOf(msg)), msg->msgId, "guild"))
        return;
    context->ReportResult(GuildOf(msg), msg->code);
}

void RecvUnlockBits(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv654*>(record);
    CContext* context = Context(msg->msgId);
    // A guild the context does not have is an ordinary case here and passes without a failed
    // check. Only the message's own shape is checked after it.
    if (!context || !context->FindGuild(GuildOf(msg)))
        return;
    // A null array is accepted when its count is zero. A null pointer with a count above zero
    // would have SetUnlockBits read from nowhere, so it drops the whole message, including the
    // other list.
    if (!WLD_MSG_CHECK((msg->wordsA || !msg->wordsACount) && (msg->wordsB || !msg->wordsBCount), msg->msgId,
                       "message.words"))
        return;
    // With an element exactly as large as its word, the address of the first word serves as the
    // start of a plain uint32_t array. If the element grew, the count would still match but the
    // words read would be wrong.
    static_assert(sizeof(GldMsgWord) == sizeof(uint32_t));
    context->SetUnlockBits(GuildOf(msg), msg->wordsA ? &msg->wordsA->word : nullptr, msg->wordsACount,
                           msg->wordsB ? &msg->wordsB->word : nullptr, msg->wordsBCount);
}

// Upgrade queue updates come as a sequence: 655 begins one, 658 brings one entry each, and 657
// ends it. The begin hands any guild to the context, while the entries and the end insist on a
// guild the context can find.
void RecvQueueBegin(const void* record) {
    const auto* msg = static_cast<const GldMsgSrvGuild*>(record);
    if (CContext* context = Context(msg->msgId))
        context->BeginUpgradeQueueUpdate(GuildOf(msg));
}

void RecvQueueEnd(const void* record) {
    const auto* msg = static_cast<const GldMsgSrvGuild*>(record);
    CContext* context = Context(msg->msgId);
    if (!context || !WLD_MSG_CHECK(context->FindGuild(GuildOf(msg)), msg->msgId, "guild"))
        return;
    context->EndUpgradeQueueUpdate(GuildOf(msg));
}

void RecvQueueItem(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv658*>(record);
    CContext* context = Context(msg->msgId);
    const IGuildContent* content = GldGetContent();
    // The entry's upgrade must be in the content and its guild in the context. The test of content
    // comes first in the expression, so FindUpgrade is not called on null.
    if (!context || !WLD_MSG_CHECK(content && content->FindUpgrade(msg->upgradeId), msg->msgId, "guildUpgradeDef") ||
        !WLD_MSG_CHECK(context->FindGuild(GuildOf(msg)), msg->msgId, "guild"))
        return;
    context->UpdateUpgradeQueueItem(GuildOf(msg), msg->uniqueId, msg->position, msg->upgradeId, msg->seconds);
}

void RecvUpgradeValues(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv656*>(record);
    CContext* context = Context(msg->msgId);
    CGuild* guild = context ? context->FindGuild(GuildOf(msg)) : nullptr;
    if (!guild || !WLD_MSG_CHECK(msg->values, msg->msgId, "message.values"))
        return;
    // The three bytes are widened into a local array that lives just for this call. As with the
    // emblem's colours, the number three comes from the table's fixed array and not from the
    // message.
    const uint32_t values[3] = {msg->values[0].value, msg->values[1].value, msg->values[2].value};
    guild->GetUpgrades().SetValues(values);
}

// The value is widened to 64 bits so that -1 can stand apart from each real time. An elapsed time
// of 90 stays 90, and even 4294967294 stays positive; only 4294967295 turns into -1.
void RecvCooldown(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv659*>(record);
    // The server's "no wait yet" is all bits set.
    if (CContext* context = Context(msg->msgId))
        context->SetCooldown(GuildOf(msg), msg->elapsed == UINT32_MAX ? int64_t{-1} : int64_t{msg->elapsed});
}

void RecvKeyedValues(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv660*>(record);
    CContext* context = Context(msg->msgId);
    // An unknown guild is dropped quietly, as in RecvUnlockBits. No pairs at all is valid, so a
    // message can carry the clear flag alone.
    if (!context || !context->FindGuild(GuildOf(msg)) ||
        !WLD_MSG_CHECK(msg->pairs || !msg->pairCount, msg->msgId, "message.pairs"))
        return;
    static_assert(sizeof(GldMsgKeyedPair) == 2 * sizeof(uint32_t));
    // The count is in pairs and not in words: with a count of 3, SetKeyedValues has six 32-bit
    // values behind the pointer, key and value in turn. The assertion above makes that flat view
    // valid.
    context->SetKeyedValues(GuildOf(msg), msg->clear != 0, msg->pairs ? &msg->pairs->key : nullptr, msg->pairCount);
}

void RecvKeyedValueRemoved(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv661*>(record);
    if (CContext* context = Context(msg->msgId))
        context->RemoveKeyedValue(GuildOf(msg), msg->key);
}

// This value belongs to the context as a whole, so there is no guild to look up. The two times in
// 666 and 667 are handled the same way.
void RecvThreshold(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv662*>(record);
    if (CContext* context = Context(msg->msgId))
        context->SetThresholdValue(msg->value);
}

// A mission type's time, for a guild the context has.
void RecvMissionTime(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv663*>(record);
    CContext* context = Context(msg->msgId);
    CGuild* guild = context ? context->FindGuild(GuildOf(msg)) : nullptr;
    // Valid types run from 0 to 16. The bound is tested before the type reaches SetTypeTime, and
    // an unknown guild ends the handler without failing a check.
    if (!guild || !WLD_MSG_CHECK(msg->missionType < MISSION_TYPES, msg->msgId, "missionType"))
        return;
    guild->GetMissions().SetTypeTime(msg->missionType, msg->seconds);
}

// The mission targets: the slots' access bits, the category, a second value
// and the generation key; the guild is made when the context has none.
void RecvMissionTargets(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv664*>(record);
    CContext* context = Context(msg->msgId);
    CGuild* guild = context ? context->FindOrCreateGuild(GuildOf(msg)) : nullptr;
    // The context is tested outside the check, since Context has already reported a missing one.
    // The guild check is then left to mean just that none could be found or made.
    if (!context || !WLD_MSG_CHECK(guild, msg->msgId, "guild"))
        return;
    // The buffer is sized by the constant that caps the byte array in s_def664, and the loop fills
    // it up to the message's count. The two must stay equal if either is changed.
    uint8_t access[GLD_MSG_MISSION_BYTES];
    const unsigned count = msg->byteCount;
    for (unsigned i = 0; i < count; ++i)
        access[i] = msg->bytes[i].value;
    // The 64-bit key is passed as two halves, the low one first. A stamp of 0x0000000200000001
    // arrives as 1 and then 2. RecvMissionSlots splits its stamp in the same order, so the two can
    // be compared half by half.
    const uint64_t stamp = msg->stamp;
    guild->GetMissions().SetMissionTargets(access, count, msg->first, msg->second, static_cast<uint32_t>(stamp),
                                           static_cast<uint32_t>(stamp >> 32));
}

// The offered missions of a category: every operation and target must be
// in the content, else the whole message is dropped.
void RecvMissionSlots(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv665*>(record);
    CContext* context = Context(msg->msgId);
    const IGuildContent* content = GldGetContent();
    if (!context || !WLD_MSG_CHECK(content, msg->msgId, "content"))
        return;
    // The slots are collected in a local list and handed over only after the last lookup has
    // succeeded. An early return just discards the list, so the context keeps its earlier
    // missions.
    TArray<MissionSlot> slots;
    for (unsigned i = 0; i < msg->slotCount; ++i) {
        const GldMsgMissionSlot entry = msg->slots[i];
        // The reference points into the list and is used until the end of this pass. Nothing may
        // be added to slots within the pass, as growing the list could move the element; the inner
        // loop adds only to the slot's own lists.
        MissionSlot& slot = slots.New();
        slot.flag = entry.flag;
        if (!WLD_MSG_CHECK(content->FindMissionOp(entry.missionOpId, &slot.missionOp), msg->msgId, "missionOpDef"))
            return;
        for (unsigned t = 0; t < entry.targetCount; ++t) {
            const uint32_t targetId = entry.targets[t].targetId;
            Guid target;
            if (!WLD_MSG_CHECK(content->FindMissionTarget(targetId, &target), msg->msgId, "target"))
                return;
            // Targets and target ids are added in step, so the same index in both lists means the
            // same target. An entry added to one list alone would shift the rest.
            slot.targets.Add(target);
            slot.targetIds.Add(targetId);
        }
    }
    const uint64_t stamp = msg->stamp;
    // The list is moved into the call and is not to be used afterwards. A false result means the
    // category was refused, which is reported but needs no undoing here.
    WLD_MSG_CHECK(context->SetMissionSlots(std::move(slots), static_cast<uint32_t>(stamp),
                                           static_cast<uint32_t>(stamp >> 32), msg->category, msg->state),
                  msg->msgId, "categoryId < m_missionSlots.Count()");
}

void RecvResetTime(const void* record) {
    const auto* msg = static_cast<const GldMsgSrvSeconds*>(record);
    if (CContext* context = Context(msg->msgId))
        context->SetResetTime(msg->seconds);
}

void RecvEventTime(const void* record) {
    const auto* msg = static_cast<const GldMsgSrvSeconds*>(record);
    if (CContext* context = Context(msg->msgId))
        context->SetEventTime(msg->seconds);
}

void RecvGuildFlag(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv668*>(record);
    if (CContext* context = Context(msg->msgId))
        context->SetGuildFlag(GuildOf(msg), msg->value != 0);
}

// The team's name until the team names itself.
void RecvTeamText(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv669*>(record);
    CContext* context = Context(msg->msgId);
    // The guild must be known and team 0 is refused, so the fallback name is set just for a
    // numbered team.
    if (!context || !WLD_MSG_CHECK(context->FindGuild(GuildOf(msg)), msg->msgId, "guild") ||
        !WLD_MSG_CHECK(msg->team != 0, msg->msgId, "team"))
        return;
    context->SetTeamFallbackName(GuildOf(msg), msg->team, msg->text);
}

void RecvBoostStarted(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv670*>(record);
    CContext* context = Context(msg->msgId);
    const IGuildContent* content = GldGetContent();
    // An upgrade the content lacks fails the check, while a guild the context lacks is passed over
    // quietly below. The upgrade is tested first, so a bad upgrade id is reported whichever guild
    // the message names. RecvBoostEnded follows the same order.
    if (!context || !WLD_MSG_CHECK(content && content->FindUpgrade(msg->upgradeId), msg->msgId, "upgradeDef"))
        return;
    if (CGuild* guild = context->FindGuild(GuildOf(msg)))
        guild->GetUpgrades().OnBoostStarted(msg->upgradeId, msg->seconds);
}

void RecvBoostEnded(const void* record) {
    const auto* msg = static_cast<const GldMsgSrv671*>(record);
    CContext* context = Context(msg->msgId);
    const IGuildContent* content = GldGetContent();
    if (!context || !WLD_MSG_CHECK(content && content->FindUpgrade(msg->upgradeId), msg->msgId, "upgradeDef"))
        return;
    if (CGuild* guild = context->FindGuild(GuildOf(msg)))
        guild->GetUpgrades().OnBoostEnded(msg->upgradeId);
}

// Each row joins an id, its field table, the size of the unpacked record and the handler. The
// handler casts a bare pointer, so the size must be that of the record it casts to; the compiler
// cannot check this. Messages with nothing but an id give size 0. The rows are not sorted by id.
constexpr WldMsgEntry GUILD_MESSAGES[] = {
    {640, s_def640, sizeof(GldMsgSrv640), &RecvBankEvent},
    {641, s_def641, sizeof(GldMsgSrv641), &RecvBankOpen},
    {642, s_def642, 0, &RecvBankClearLog},
    {643, s_def643, sizeof(GldMsgSrv643), &RecvBankBag},
    {644, s_def644, sizeof(GldMsgSrv644), &RecvBankCoins},
    {645, s_def645, sizeof(GldMsgSrv645), &RecvBankItem},
    {646, s_def646, sizeof(GldMsgSrv646), &RecvBankNote},
    {647, s_def647, sizeof(GldMsgSrv647), &RecvBankFinalize},
    {648, s_def648, 0, &RecvBankClose},
    {649, s_def649, sizeof(GldMsgSrv649), &RecvBankNotice},
    {652, s_def652, sizeof(GldMsgSrv652), &RecvEmblem},
    {650, s_def650, sizeof(GldMsgSrv650), &RecvNameAndTag},
    {651, s_def651, 0, &RecvDialog},
    {653, s_def653, sizeof(GldMsgSrv653), &RecvResult},
    {654, s_def654, sizeof(GldMsgSrv654), &RecvUnlockBits},
    {655, s_def655, sizeof(GldMsgSrvGuild), &RecvQueueBegin},
    {657, s_def657, sizeof(GldMsgSrvGuild), &RecvQueueEnd},
    {659, s_def659, sizeof(GldMsgSrv659), &RecvCooldown},
    {662, s_def662, sizeof(GldMsgSrv662), &RecvThreshold},
    {660, s_def660, sizeof(GldMsgSrv660), &RecvKeyedValues},
    {661, s_def661, sizeof(GldMsgSrv661), &RecvKeyedValueRemoved},
    {664, s_def664, sizeof(GldMsgSrv664), &RecvMissionTargets},
    {665, s_def665, sizeof(GldMsgSrv665), &RecvMissionSlots},
    {666, s_def666, sizeof(GldMsgSrvSeconds), &RecvResetTime},
    {667, s_def667, sizeof(GldMsgSrvSeconds), &RecvEventTime},
    {668, s_def668, sizeof(GldMsgSrv668), &RecvGuildFlag},
    {669, s_def669, sizeof(GldMsgSrv669), &RecvTeamText},
    {670, s_def670, sizeof(GldMsgSrv670), &RecvBoostStarted},
    {671, s_def671, sizeof(GldMsgSrv671), &RecvBoostEnded},
    {656, s_def656, sizeof(GldMsgSrv656), &RecvUpgradeValues},
    {658, s_def658, sizeof(GldMsgSrv658), &RecvQueueItem},
    {663, s_def663, sizeof(GldMsgSrv663), &RecvMissionTime},
    {672, s_def672, sizeof(GldMsgSrvGuild), &RecvDialog},
    {673, s_def673, sizeof(GldMsgSrv673), &RecvUpgradeDialog},
};
// One row for each id from 640 to 673 makes 34. The count catches a row that was left out or
// added, but not an id entered twice in place of another.
static_assert(sizeof GUILD_MESSAGES / sizeof *GUILD_MESSAGES == 34);

// A text fits its field; a missing one goes as empty.
bool Fits(const char16_t*& text, unsigned chars, uint16_t id, const char* what) {
    // The pointer is taken by reference, so the caller's own variable becomes the empty text and
    // is what goes into the record. A caller for whom a missing text is an error has to test for
    // null before calling.
    if (!text)
        text = u"";
    const size_t length = std::char_traits<char16_t>::length(text);
    // The length is counted in 16-bit units, so a character made of a surrogate pair counts as
    // two. A text exactly at the limit passes. One that is longer is refused and not cut, and the
    // failed check returns false to the sender.
    DATA_CHECK(length <= chars, false, "guild request %u not sent: the %s has %zu characters, at most %u fit", id,
               what, length, chars);
    return true;
}

// This goes before a cast to a byte: 255 passes and 256 is refused. Without it the cast would turn
// 256 into 0 and a different request would be sent.
bool Narrow8(uint32_t value, uint16_t id) {
    DATA_CHECK(value <= UINT8_MAX, false, "guild request %u not sent: %u does not fit a byte", id, value);
    return true;
}

// The same guard for 16-bit fields: 65535 passes, while 65536 would be cast to 0.
bool Narrow16(uint32_t value, uint16_t id) {
    DATA_CHECK(value <= UINT16_MAX, false, "guild request %u not sent: %u does not fit 16 bits", id, value);
    return true;
}

}  // namespace GuildClient::MsgTable

// Turns the general request into the record its id calls for and sends it. Each field is checked
// before the record is built, so a request that does not fit returns false with nothing sent.
// Otherwise the result is that of MissionCliSend.
bool GldCliMsgSendRequest(const GuildClient::GuildRequest& request) {
    using namespace GuildClient;
    using namespace GuildClient::MsgTable;
    // These are copies of the pointers, because Fits may replace a null one and the request is
    // const. Five are needed by the create request: name, tag and three rank names.
    const char16_t* texts[5] = {request.texts[0], request.texts[1], request.texts[2], request.texts[3],
                                request.texts[4]};
    switch (request.id) {
    case GUILD_REQUEST_CREATE: {
        if (!Fits(texts[0], GLD_MSG_CREATE_NAME_CHARS, request.id, "name") ||
            !Fits(texts[1], GLD_MSG_CREATE_TAG_CHARS, request.id, "tag"))
            return false;
        GldMsgCliRankName ranks[3];
        for (unsigned i = 0; i < 3; ++i) {
            if (!Fits(texts[2 + i], GUILD_ROLE_NAME_CHARS, request.id, "rank name"))
                return false;
            // The pointer is stored after Fits, so a missing rank name goes out as an empty text
            // and not as null. The array is a local that the record refers to, so the send has to
            // stay inside this block.
            ranks[i].name = texts[2 + i];
        }
        return MissionCliSend(GldMsgCli199{request.id, request.requestId, texts[0], texts[1], ranks});
    }
    case GUILD_REQUEST_REPRESENT:
        return MissionCliSend(GldMsgCli201{request.id, request.groupId});
    case GUILD_REQUEST_MISSION_START:
    case GUILD_REQUEST_MISSION_STOP:
    case GUILD_REQUEST_MISSION_SELECT:
        if (!Narrow8(request.slot, request.id))
            return false;
        return MissionCliSend(GldMsgCliMissionSlot{request.id, request.groupId, static_cast<uint8_t>(request.slot)});
    case GUILD_REQUEST_ROLE:
        // A role name or key may be missing and is then sent as empty. The permission, message of
        // the day and team requests below refuse a missing text instead.
        if (!Narrow8(request.icon, request.id) || !Fits(texts[0], GUILD_ROLE_NAME_CHARS, request.id, "role name") ||
            !Fits(texts[1], GUILD_ROLE_NAME_CHARS, request.id, "role key"))
            return false;
        return MissionCliSend(
            GldMsgCli211{request.id, request.groupId, request.requestId, request.icon, texts[0], texts[1]});
    case GUILD_REQUEST_ROLE_PERMISSION:
        // The null test must come before Fits, which would turn a missing role into an empty one.
        // A text that is present but empty still passes. The next two requests with a text keep
        // the same order.
        DATA_CHECK(request.texts[0], false, "guild request 212 not sent: no role");
        if (!Fits(texts[0], GUILD_ROLE_NAME_CHARS, request.id, "role name"))
            return false;
        return MissionCliSend(GldMsgCli212{request.id, request.groupId, request.requestId, request.enable,
                                           request.permissionIndex, texts[0]});
    case GUILD_REQUEST_MOTD:
        DATA_CHECK(request.texts[0], false, "guild request 213 not sent: no text");
        if (!Fits(texts[0], GLD_MSG_MOTD_CHARS, request.id, "message of the day"))
            return false;
        return MissionCliSend(GldMsgCli213{request.id, request.groupId, request.requestId, texts[0]});
    case GUILD_REQUEST_TEAM_CREATE:
        DATA_CHECK(request.texts[0], false, "guild request 214 not sent: no name");
        if (!Fits(texts[0], GUILD_TEAM_NAME_CHARS, request.id, "team name") || !Narrow8(request.enable, request.id))
            return false;
        return MissionCliSend(GldMsgCli214{request.id, request.groupId, texts[0], request.enable});
    case GUILD_REQUEST_ACTIVATE_TECH_ITEM:
    case GUILD_REQUEST_CRAFT_UPGRADE:
    case GUILD_REQUEST_BUY_UPGRADE:
        // These three requests share one layout with a 16-bit value, so the wider value of the
        // request is checked once for all of them and the id tells them apart.
        if (!Narrow16(request.value, request.id))
            return false;
        return MissionCliSend(GldMsgCliGuildIdValue16{request.id, request.groupId, request.requestId,
                                                      static_cast<uint16_t>(request.value)});
    case GUILD_REQUEST_195:
    case GUILD_REQUEST_218:
        return MissionCliSend(GldMsgCliGuildOnly{request.id, request.groupId});
    case GUILD_REQUEST_BOOST_UPGRADE:
        if (!Narrow8(request.value, request.id))
            return false;
        return MissionCliSend(
            GldMsgCli196{request.id, request.groupId, request.requestId, static_cast<uint8_t>(request.value)});
    case GUILD_REQUEST_197:
        if (!Narrow8(request.value, request.id))
            return false;
        return MissionCliSend(GldMsgCli197{request.id, request.groupId, static_cast<uint8_t>(request.value)});
    case GUILD_REQUEST_205:
    case GUILD_REQUEST_206:
        if (!Narrow16(request.value, request.id) || !Narrow8(request.small, request.id))
            return false;
        return MissionCliSend(GldMsgCliDestination{request.id, request.groupId, request.destination,
                                                   static_cast<uint16_t>(request.value),
                                                   static_cast<uint8_t>(request.small)});
    case GUILD_REQUEST_EMBLEM: {
        // All parts must fit 16 bits, and the last is then checked again for its byte. Parts 0 and
        // 1 go out as words, 2 to 4 as the three colours and 5 as the final byte, so a last part
        // of 300 passes this loop and fails the next check.
        for (uint32_t part : request.emblem) {
            if (!Narrow16(part, request.id))
                return false;
        }
        if (!Narrow8(request.emblem[5], request.id))
            return false;
        const GldMsgCliColour colours[3] = {{static_cast<uint16_t>(request.emblem[2])},
                                            {static_cast<uint16_t>(request.emblem[3])},
                                            {static_cast<uint16_t>(request.emblem[4])}};
        return MissionCliSend(GldMsgCli207{request.id, request.groupId, static_cast<uint16_t>(request.emblem[0]),
                                           static_cast<uint16_t>(request.emblem[1]), colours,
                                           static_cast<uint8_t>(request.emblem[5])});
    }
    case GUILD_REQUEST_210:
        return MissionCliSend(GldMsgCli210{request.id});
    case GUILD_REQUEST_UPGRADE_QUEUE: {
        // The count is checked before the loop because the local array has room for
        // GUILD_QUEUE_ENTRIES_MAX entries and no more. A null list is accepted with a count of
        // zero, which sends an empty queue.
        DATA_CHECK(request.entryCount <= GUILD_QUEUE_ENTRIES_MAX && (request.entries || !request.entryCount), false,
                   "guild request 217 not sent: %u queue entries", request.entryCount);
        if (!Narrow8(request.enable, request.id))
            return false;
        GldMsgCliQueueEntry entries[GUILD_QUEUE_ENTRIES_MAX];
        for (unsigned i = 0; i < request.entryCount; ++i) {
            const GuildQueueEntry& entry = request.entries[i];
            if (!Narrow8(entry.queueIndex, request.id) || !Narrow8(entry.queueId, request.id))
                return false;
            // The index takes the high byte and the id the low one: index 2 and id 5 give 0x0205,
            // or 517. Both had to fit a byte first, as an id of 256 or more would spill into the
            // index.
            entries[i].entry = static_cast<uint16_t>(entry.queueIndex << 8 | entry.queueId);
        }
        return MissionCliSend(GldMsgCli217{request.id, request.groupId, request.requestId, request.enable,
                                           static_cast<uint8_t>(request.entryCount), entries});
    }
    case GUILD_REQUEST_ESCROW_CONTRIBUTE:
        // The count is refused when it does not fit, since a cast would wrap it: 70000 would be
        // sent as 4464.
        DATA_CHECK(request.count <= UINT16_MAX, false, "guild request 219 not sent: %u does not fit 16 bits",
                   request.count);
        if (!Narrow8(request.slot, request.id))
            return false;
        return MissionCliSend(GldMsgCli219{request.id, request.groupId, request.enable,
                                           static_cast<uint8_t>(request.slot), static_cast<uint16_t>(request.count)});
    case GUILD_REQUEST_TEAM_DELETE:
        return MissionCliSend(GldMsgCli215{request.id, request.groupId, request.teamNumber});
    case GUILD_REQUEST_TEAM_ROLE:
        return MissionCliSend(
            GldMsgCli216{request.id, request.groupId, request.enable, request.userId, request.teamNumber});
    default:
        // An id without a case above ends here with false and nothing sent. A new request needs a
        // case here as well as a definition in GUILD_REQUESTS.
        DATA_CHECK(false, false, "guild request %u is not one the client sends", request.id);
    }
    return false;
}

// The bank's counterpart to the sender above, with all narrowing checks made up front and not in
// the cases. It returns false when a field does not fit or the id is unknown, and otherwise what
// MissionCliSend returns.
bool GldCliMsgSendBankRequest(const GuildClient::BankRequest& request) {
    using namespace GuildClient;
    using namespace GuildClient::MsgTable;
    const uint16_t id = request.id;
    // The four requests named here send no slots, so whatever their slot fields hold cannot stop
    // them. For the other ids both slots must fit a byte. A new request without slots has to join
    // this list.
    if (id != BANK_REQUEST_END_SESSION && id != BANK_REQUEST_SET_NOTE && id != BANK_REQUEST_DEPOSIT_COINS &&
        id != BANK_REQUEST_WITHDRAW_COINS &&
        (!Narrow8(request.sourceSlot, id) || !Narrow8(request.destinationSlot, id)))
        return false;
    // This field is checked for each id, even for those that do not send it, so a caller has to
    // keep it at 255 or below in the requests that ignore it too.
    if (!Narrow8(request.currencyOrLocation, id))
        return false;
    // A bare cast that drops the high bits. It may be used only on the slots and
    // currencyOrLocation, which the checks above have covered for the ids that send them.
    const auto b = [](uint32_t value) { return static_cast<uint8_t>(value); };
    switch (id) {
    case BANK_REQUEST_DEPOSIT_COINS:
        // The amount comes before the bag here, while the withdrawal below puts the bag first.
        // Both are packed 32-bit fields, so swapping them would still compile and would send the
        // wrong numbers.
        return MissionCliSend(GldMsgCli186{id, b(request.currencyOrLocation), request.amount, request.destinationBag});
    case BANK_REQUEST_DEPOSIT_ITEM:
        return MissionCliSend(GldMsgCli187{id, b(request.currencyOrLocation), b(request.sourceSlot),
                                           request.destinationBag, b(request.destinationSlot)});
    case BANK_REQUEST_END_SESSION:
        return MissionCliSend(GldMsgCli188{id});
    case BANK_REQUEST_SET_NOTE: {
        const char16_t* note = request.note;
        // Fits works on the local copy of the pointer, so a null note is sent as an empty text and
        // the request itself is not changed.
        if (!Fits(note, BANK_BAG_NOTE_MAX_LENGTH, id, "note"))
            return false;
        return MissionCliSend(GldMsgCli189{id, request.sourceBag, note});
    }
    case BANK_REQUEST_SPLIT:
        // The split amount leads, followed by the item id and its quantity. The swap has the same
        // order without the amount, so the two records are alike from the item id onwards.
        return MissionCliSend(GldMsgCli190{id, request.amount, request.itemId, request.quantity, request.sourceBag,
                                           b(request.sourceSlot), request.destinationBag, b(request.destinationSlot)});
    case BANK_REQUEST_SWAP:
        return MissionCliSend(GldMsgCli191{id, request.itemId, request.quantity, request.sourceBag,
                                           b(request.sourceSlot), request.destinationBag, b(request.destinationSlot)});
    case BANK_REQUEST_WITHDRAW_COINS:
        return MissionCliSend(GldMsgCli192{id, request.sourceBag, request.amount, b(request.currencyOrLocation)});
    case BANK_REQUEST_WITHDRAW_ITEM:
        // The location byte stands between the two slots: the item leaves a slot of a bag and goes
        // to a slot of that location. The deposit mirrors this, with the location and its slot
        // ahead of the bag.
        return MissionCliSend(GldMsgCli193{id, request.itemId, request.quantity, request.sourceBag,
                                           b(request.sourceSlot), b(request.currencyOrLocation),
                                           b(request.destinationSlot)});
    default:
        DATA_CHECK(false, false, "bank request %u is not one the client sends", id);
    }
    return false;
}

void GldCliMsgStartup() {
    using namespace GuildClient::MsgTable;
    // The tables are registered before the two senders are installed, so a request made through a
    // sender finds its definition in place. The counts are taken from the arrays, so new rows are
    // picked up without a change here.
    WldMsgRegister(GLD_MSG_MODULE, GUILD_MESSAGES, sizeof GUILD_MESSAGES / sizeof *GUILD_MESSAGES, GUILD_REQUESTS,
                   sizeof GUILD_REQUESTS / sizeof *GUILD_REQUESTS);
    GuildClient::GldSetRequestSender(&GldCliMsgSendRequest);
    GuildClient::GldSetBankRequestSender(&GldCliMsgSendBankRequest);
}
