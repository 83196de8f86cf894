// The gadget messages.

#include "Vara/World/Gadget/GdCliMsg.h"

#include <cstddef>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliKinds.h"
#include "Vara/World/Wvw/WvwConst.h"

namespace GadgetClient {
namespace {

// Turns the gadget messages into calls on the gadgets they name. GdCliMsgStartup registers a table
// that pairs a message id with its field list, its packed record size and its handler; the
// handlers cast the raw record to that struct, look the gadget up in the client context and call a
// setter on it or on its kind. Two messages work in sequence through module-wide lists: 614
// collects corners until 615 takes them as a polygon, and 633 collects effects until 634 takes
// them as a phase. Messages 626 to 632 touch no gadget and only print state evaluation traces to
// the system chat channel.
constexpr unsigned GD_NAME_CHARS = 244;
constexpr unsigned GD_TEXT_CHARS = 128;

#pragma pack(push, 1)
// The packed structs must match their field lists below in order and width, as the handlers read
// the record through them. With packing the gadget id sits at offset 2, directly after the 16-bit
// message id, so this record is 6 bytes rather than 8.
struct GdMsgGadget {
    uint16_t msgId;
    uint32_t gadgetId;
};
// Shared by the messages that carry a gadget and one byte. The handler decides whether the byte is
// a truth value (606, 619), an attitude (607), a phase (634) or a team (639).
struct GdMsgByte {
    uint16_t msgId;
    uint32_t gadgetId;
    uint8_t value;
};
// RecvViewWords copies from a to the end of the struct as one run, so a, b and c must stay
// adjacent and in this order, with nothing added between or after them unless the word count in
// the table changes too.
struct GdMsg608 {
    uint16_t msgId;
    uint32_t gadgetId;
    uint32_t a[2], b[2];
    uint32_t c;
};
struct GdMsg609 {
    uint16_t msgId;
    uint32_t gadgetId;
    uint32_t a[2], b[2], c[2];
};
// Laid out like the record of 608, but its field list reads the last word as G32 where 608 uses
// GP, so the two lists are not interchangeable.
struct GdMsg610 {
    uint16_t msgId;
    uint32_t gadgetId;
    uint32_t a[2], b[2];
    uint32_t c;
};
struct GdMsg611 {
    uint16_t msgId;
    uint32_t gadgetId;
    uint32_t value;
    uint8_t state;
    uint32_t skillId;
};
// The radius and heights are kept as raw 32-bit words and become floats only through WldMsgFloat.
// One G64 field fills both heights.
struct GdMsg613 {
    uint16_t msgId;
    uint32_t gadgetId;
    uint32_t radius;
    uint32_t heights[2];
};
// Carries no gadget id: a corner belongs to whichever 615 comes next, so the order of the messages
// is what ties them together.
struct GdMsg614 {
    uint16_t msgId;
    uint32_t point[2];
};
// The unused byte still has to be declared, since the field list has a GB there; without it both
// heights would be read one byte early.
struct GdMsg615 {
    uint16_t msgId;
    uint32_t gadgetId;
    uint8_t unused;
    uint32_t heights[2];
};
struct GdMsgGuid {
    uint16_t msgId;
    uint32_t gadgetId;
    uint8_t guid[16];
};
struct GdMsg618 {
    uint16_t msgId;
    uint32_t gadgetId;
    uint32_t valueA;
    uint32_t valueB;
    uint32_t skillId;
    uint32_t agentA;
    uint32_t agentB;
    uint16_t c;
    uint16_t d;
};
struct GdMsg622 {
    uint16_t msgId;
    uint32_t gadgetId;
    uint32_t token[2];
};
struct GdMsg625 {
    uint16_t msgId;
    uint32_t gadgetId;
    uint32_t tokens[4][2];
};
struct GdMsg626 {
    uint16_t msgId;
    uint32_t unused;
    const char16_t* name;
    uint8_t result;
};
struct GdMsg627 {
    uint16_t msgId;
    uint32_t unused;
    uint8_t result;
};
// Also the record of 631, whose field list has the same fields.
struct GdMsg628 {
    uint16_t msgId;
    uint32_t unused;
    const char16_t* name;
    uint32_t priority;
};
struct GdMsg629 {
    uint16_t msgId;
    uint32_t unused;
    const char16_t* name;
    uint32_t priority;
    uint8_t index;
};
struct GdMsg630 {
    uint16_t msgId;
    uint32_t unused;
};
struct GdMsg632 {
    uint16_t msgId;
    uint32_t unused;
    const char16_t* name;
    uint32_t priority;
    uint8_t index;
    uint32_t cooldown;
    uint32_t cooldownTotal;
};
// Like 614 this names no gadget. The first word after the message id is already data, and the
// effect waits for the next 634.
struct GdMsg633 {
    uint16_t msgId;
    uint32_t a;
    uint32_t effectId;
    uint8_t b;
    uint32_t c;
};
struct GdMsg635 {
    uint16_t msgId;
    uint32_t gadgetId;
    uint8_t attitude;
    const char16_t* name;
    uint32_t offsetA[3];
    uint32_t offsetB[3];
    uint8_t level;
    const char16_t* description;
    const char16_t* thirdText;
};
struct GdMsgText {
    uint16_t msgId;
    uint32_t gadgetId;
    const char16_t* text;
};
#pragma pack(pop)

// Short names for the field kinds, to keep the lists below readable. In the records GP and G32
// both take a whole uint32_t, GW a uint16_t, G64 two words and G96 three; GNAME and GTEXT take a
// pointer to the text.
constexpr MsgFieldDef GP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef GB = MsgField(MP_BYTE);
constexpr MsgFieldDef GW = MsgField(MP_WORD);
constexpr MsgFieldDef G32 = MsgField(MP_DWORD);
constexpr MsgFieldDef G64 = MsgField(MP_DWORD2);
constexpr MsgFieldDef G96 = MsgField(MP_DWORD3);
constexpr MsgFieldDef GNAME = MsgField(MP_STRING, GD_NAME_CHARS);
constexpr MsgFieldDef GTEXT = MsgField(MP_STRING, GD_TEXT_CHARS);

// One list per message: the id, the fields in struct order, then the end mark. A change to a
// struct needs the same change here. constinit guarantees the lists are initialised at compile
// time, so no start-up order between source files can expose them half built.
constinit MsgFieldDef s_def605[] = {MsgId(605), GP, MsgEnd()};
constinit MsgFieldDef s_def606[] = {MsgId(606), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def607[] = {MsgId(607), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def608[] = {MsgId(608), GP, G64, G64, GP, MsgEnd()};
constinit MsgFieldDef s_def609[] = {MsgId(609), GP, G64, G64, G64, MsgEnd()};
constinit MsgFieldDef s_def610[] = {MsgId(610), GP, G64, G64, G32, MsgEnd()};
constinit MsgFieldDef s_def611[] = {MsgId(611), GP, G32, GB, GP, MsgEnd()};
constinit MsgFieldDef s_def613[] = {MsgId(613), GP, G32, G64, MsgEnd()};
constinit MsgFieldDef s_def614[] = {MsgId(614), G64, MsgEnd()};
constinit MsgFieldDef s_def615[] = {MsgId(615), GP, GB, G64, MsgEnd()};
constinit MsgFieldDef s_def616[] = {MsgId(616), GP, MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_def617[] = {MsgId(617), GP, MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_def618[] = {MsgId(618), GP, G32, G32, GP, GP, GP, GW, GW, MsgEnd()};
constinit MsgFieldDef s_def619[] = {MsgId(619), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def620[] = {MsgId(620), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def621[] = {MsgId(621), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def622[] = {MsgId(622), GP, G64, MsgEnd()};
constinit MsgFieldDef s_def623[] = {MsgId(623), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def624[] = {MsgId(624), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def625[] = {MsgId(625), GP, G64, G64, G64, G64, MsgEnd()};
constinit MsgFieldDef s_def626[] = {MsgId(626), GP, GNAME, GB, MsgEnd()};
constinit MsgFieldDef s_def627[] = {MsgId(627), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def628[] = {MsgId(628), GP, GNAME, GP, MsgEnd()};
constinit MsgFieldDef s_def629[] = {MsgId(629), GP, GNAME, GP, GB, MsgEnd()};
constinit MsgFieldDef s_def630[] = {MsgId(630), GP, MsgEnd()};
constinit MsgFieldDef s_def631[] = {MsgId(631), GP, GNAME, GP, MsgEnd()};
constinit MsgFieldDef s_def632[] = {MsgId(632), GP, GNAME, GP, GB, GP, GP, MsgEnd()};
constinit MsgFieldDef s_def633[] = {MsgId(633), GP, GP, GB, GP, MsgEnd()};
constinit MsgFieldDef s_def634[] = {MsgId(634), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def635[] = {MsgId(635), GP, GB, GTEXT, G96, G96, GB, GTEXT, GTEXT, MsgEnd()};
constinit MsgFieldDef s_def636[] = {MsgId(636), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def637[] = {MsgId(637), GP, GB, MsgEnd()};
constinit MsgFieldDef s_def638[] = {MsgId(638), GP, GTEXT, MsgEnd()};
constinit MsgFieldDef s_def639[] = {MsgId(639), GP, GB, MsgEnd()};

// The lists two messages build for a third; module-wide.
TArray<CapturePointF2> s_corners(32);
// Filled by 633 and emptied by 634, as s_corners is by 614 and 615. The contents outlive a single
// message, so a handler that takes a list must also leave a fresh one behind.
TArray<PhaseEffect> s_effects(32);

// The gadget the message names; a dropped message (logged) for none.
CGadget* GdTarget(uint16_t msgId, uint32_t gadgetId) {
    // Without a context the gadget is null as well, so a message that arrives before the context
    // exists ends in the same failed check as an unknown id.
    CContext* context = GadgetClientContext();
    CGadget* gadget = context ? context->GetGadget(gadgetId) : nullptr;
    return WLD_MSG_CHECK(gadget, msgId, "gadget") ? gadget : nullptr;
}

// The same, silently: these messages may reach a gadget that went.
CGadget* GdQuietTarget(uint32_t gadgetId) {
    CContext* context = GadgetClientContext();
    return context ? context->GetGadget(gadgetId) : nullptr;
}

// Two words of a packed record, read by copy (the record keeps no alignment).
uint64_t GdWords(const void* words) {
    // The first word is the low half: the words 1 and 2 give 0x0000000200000001. The second word
    // is widened to 64 bits before the shift, because shifting a 32-bit value by 32 is undefined.
    uint32_t w[2];
    std::memcpy(w, words, sizeof w);
    return uint64_t{w[0]} | (uint64_t{w[1]} << 32);
}

// The arguments are taken by reference, and a reference must not point at a misaligned field. The
// callers therefore copy numbers out of the packed record into locals before they pass them.
template <class... A>
void GdTrace(const char16_t* format, const A&... args) {
    // Room for the longest name plus 128 characters for the fixed words and numbers, 372 in all.
    // The size passed on is counted in characters, not bytes.
    char16_t line[GD_NAME_CHARS + 128];
    StrPrintf(line, sizeof line / sizeof *line, format, args...);
    WldChatAddLiteral(WLD_CHAT_CHANNEL_SYSTEM, 0, line);
}

// Keeps a null name from reaching a %s in the trace formats.
const char16_t* GdText(const char16_t* text) { return text ? text : u""; }
const char16_t* GdTruth(uint8_t result) { return result ? u"True" : u"False"; }

void Recv605(const void* record) {
    if (CGadget* gadget = GdQuietTarget(static_cast<const GdMsgGadget*>(record)->gadgetId))
        gadget->SetAnimFilter(nullptr);
}

void Recv606(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    if (CGadget* gadget = GdQuietTarget(msg->gadgetId))
        gadget->SetFilterState(msg->value != 0);
}

void Recv607(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    if (CGadget* gadget = GdQuietTarget(msg->gadgetId))
        gadget->SetAttitude(msg->value);
}

// The words of 608 (view operation 33), 610 (34) and 609 (35) go to the
// gadget agent's view, when it has one, in the order they came.
void GdViewWords(uint32_t gadgetId, uint32_t operation, const uint32_t* words, unsigned count) {
    // The gadget id doubles as the agent id for the view lookup. The gadget is looked up first, so
    // words for an id that is no longer a gadget are dropped even if a view with that id exists.
    if (!GdQuietTarget(gadgetId))
        return;
    AgentView::CContext* views = AgentView::AgentViewContextGet();
    // Either the view context or the agent's view may be missing; in both cases the words are
    // dropped without a log line.
    if (AgentView::IAvAgent* view = views ? views->GetManager().GetById(gadgetId) : nullptr)
        view->OnServerWords(operation, words, count);
}

// The message's words after the gadget id, as they came (the record keeps
// no alignment).
template <class M, unsigned COUNT, uint32_t OPERATION>
void RecvViewWords(const void* record) {
    // COUNT must equal the words from a to the end of the record. For 608 the record is 26 bytes
    // and a is at offset 6, leaving 20 bytes or 5 words; for 609 it is 30 bytes, leaving 24 or 6
    // words. A larger COUNT would read past the record.
    uint32_t words[COUNT];
    std::memcpy(words, static_cast<const uint8_t*>(record) + offsetof(M, a), sizeof words);
    GdViewWords(static_cast<const M*>(record)->gadgetId, OPERATION, words, COUNT);
}

void Recv611(const void* record) {
    const auto* msg = static_cast<const GdMsg611*>(record);
    if (CGadget* gadget = GdQuietTarget(msg->gadgetId))
        (void)gadget->CreateBreakBar(WldMsgFloat(msg->value), msg->state, msg->skillId, true);
}

// Two separate checks, so the log tells an unknown gadget from a known one that is not a capture
// point.
void Recv613(const void* record) {
    const auto* msg = static_cast<const GdMsg613*>(record);
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    if (!gadget)
        return;
    CCapturePoint* point = gadget->AsCapturePoint();
    if (WLD_MSG_CHECK(point, msg->msgId, "capturePoint"))
        point->SetCircle(WldMsgFloat(msg->radius), WldMsgFloat(msg->heights[0]), WldMsgFloat(msg->heights[1]));
}

// Corners are kept in order of arrival, which becomes the order of the polygon's corners. Once
// GD_MSG_PENDING_MAX are waiting, further ones are dropped and logged while the earlier ones stay,
// so a run of 614 without a 615 cannot grow the list without bound.
void Recv614(const void* record) {
    const auto* msg = static_cast<const GdMsg614*>(record);
    if (WLD_MSG_CHECK(s_corners.Count() < GD_MSG_PENDING_MAX, msg->msgId, "corner points"))
        s_corners.Add(CapturePointF2{WldMsgFloat(msg->point[0]), WldMsgFloat(msg->point[1])});
}

void Recv615(const void* record) {
    const auto* msg = static_cast<const GdMsg615*>(record);
    // The corners are taken before the gadget is looked up. If the lookup came first, a 615 for an
    // unknown gadget would return early and leave its corners to be joined to the next polygon.
    TArray<CapturePointF2> corners(std::move(s_corners));
    // A moved-from list is not relied on to be empty or to keep its room; the next 614 starts from
    // a new one.
    s_corners = TArray<CapturePointF2>(32);
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    if (!gadget)
        return;
    CCapturePoint* point = gadget->AsCapturePoint();
    // Three 614 messages before this one give a triangle. With two or fewer, SetPolygon refuses
    // the corners and returns false, which is ignored here; the corners are gone either way.
    if (WLD_MSG_CHECK(point, msg->msgId, "capturePoint"))
        (void)point->SetPolygon(corners, WldMsgFloat(msg->heights[0]), WldMsgFloat(msg->heights[1]));
}

void Recv616(const void* record) {
    const auto* msg = static_cast<const GdMsgGuid*>(record);
    Guid mask;
    // Copied byte by byte since the guid in the packed record may be misaligned for Guid.
    std::memcpy(&mask, msg->guid, sizeof mask);
    const Guid zero{};
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    // The gadget is tested first, so an unknown gadget is logged once and the mask check is not
    // reached. An all-zero mask is refused and the gadget keeps what it had.
    if (gadget && WLD_MSG_CHECK(std::memcmp(&mask, &zero, sizeof mask) != 0, msg->msgId,
                                "!m_skillChallengeMaskBit.IsZero()"))
        gadget->SetSkillChallengeMask(mask);
}

// Unlike the mask of 616, a zero guild is passed on to the gadget like any other.
void Recv617(const void* record) {
    const auto* msg = static_cast<const GdMsgGuid*>(record);
    Guid guild;
    std::memcpy(&guild, msg->guid, sizeof guild);
    if (CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId))
        gadget->SetOwnerGuild(guild);
}

void Recv618(const void* record) {
    const auto* msg = static_cast<const GdMsg618*>(record);
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    // The order matters: GetHealth may only be asked once the gadget is known to exist. A gadget
    // without a health meter drops the message with a log line of its own.
    if (!gadget || !WLD_MSG_CHECK(gadget->GetHealth(), msg->msgId, "m_healthMeter"))
        return;
    const uint16_t c = msg->c, d = msg->d;
    gadget->GetHealth()->NotifyHealthEvent(WldMsgFloat(msg->valueA), WldMsgFloat(msg->valueB), nullptr,
                                           AgentGet(msg->agentA), AgentGet(msg->agentB), c, d);
}

void Recv619(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    if (CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId))
        gadget->SetInteractionGate(msg->value != 0);
}

// Shared by 620 and 621. The type is checked before the conversion, so a gadget of another type is
// logged rather than skipped silently; callers must still test the result for null.
CMissionGiver* GdMissionGiver(const GdMsgByte* msg) {
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    if (!gadget || !WLD_MSG_CHECK(gadget->GetType() == GADGET_TYPE_MISSION_GIVER, msg->msgId,
                                  "gadget->GetType() == Content::GADGET_TYPE_MISSION_GIVER"))
        return nullptr;
    return gadget->AsMissionGiver();
}

// Sets or clears bit 0 of the giver's kind flags, the bit its IsInteractive answers from. The
// flagged bit that 621 changes is separate, so the two messages can come in either order.
void Recv620(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    if (CMissionGiver* giver = GdMissionGiver(msg))
        giver->SetAvailable(msg->value != 0);
}

void Recv621(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    if (CMissionGiver* giver = GdMissionGiver(msg))
        giver->SetFlagged(msg->value != 0);
}

// Returns the base type because 623 and 624 only need CGadget calls. The type check here is what
// 622 relies on for its downcast.
CGadget* GdPlayerSpecific(uint16_t msgId, uint32_t gadgetId) {
    CGadget* gadget = GdTarget(msgId, gadgetId);
    if (!gadget || !WLD_MSG_CHECK(gadget->GetType() == GADGET_TYPE_PLAYER_SPECIFIC, msgId,
                                  "gadget->GetType() == Content::GADGET_TYPE_PLAYER_SPECIFIC"))
        return nullptr;
    return gadget;
}

void Recv622(const void* record) {
    const auto* msg = static_cast<const GdMsg622*>(record);
    // The static_cast has no run-time check. It holds because GdPlayerSpecific let only
    // GADGET_TYPE_PLAYER_SPECIFIC through and GadgetCreate builds the kind that belongs to the
    // type; loosening either would make this call write into the wrong object.
    if (CGadget* gadget = GdPlayerSpecific(msg->msgId, msg->gadgetId))
        static_cast<CPlayerSpecific*>(gadget)->SetToken(GdWords(msg->token));
}

void Recv623(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    if (CGadget* gadget = GdPlayerSpecific(msg->msgId, msg->gadgetId))
        gadget->SetFlagBits(0x200, msg->value != 0);
}

void Recv624(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    if (CGadget* gadget = GdPlayerSpecific(msg->msgId, msg->gadgetId))
        gadget->SetFlagBits(GADGET_FLAG_INTERACTIVE, msg->value != 0);
}

void Recv625(const void* record) {
    const auto* msg = static_cast<const GdMsg625*>(record);
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    // A missing gadget is logged by GdTarget, but one that is not a prop boss is passed over
    // silently, unlike the capture point messages. 634 and 636 to 638 behave the same way for
    // their kinds.
    if (CPropBoss* boss = gadget ? gadget->AsPropBoss() : nullptr) {
        uint64_t tokens[4];
        for (unsigned i = 0; i < 4; ++i)
            tokens[i] = GdWords(msg->tokens[i]);
        // The four tokens go over together, but a zero one leaves the stored token of that place
        // unchanged, so the message can update a single token.
        boss->SetTokens(tokens);
    }
}

// The leading spaces in the trace texts show nesting: a condition's result is indented by twelve,
// the result of its block by eight.
void Recv626(const void* record) {
    const auto* msg = static_cast<const GdMsg626*>(record);
    const char16_t* name = GdText(msg->name);
    const uint8_t result = msg->result;
    GdTrace(u"            %s evaluated %s", name, GdTruth(result));
}

void Recv627(const void* record) {
    const uint8_t result = static_cast<const GdMsg627*>(record)->result;
    GdTrace(u"        Condition block evaluated %s", GdTruth(result));
}

void Recv628(const void* record) {
    const auto* msg = static_cast<const GdMsg628*>(record);
    const char16_t* name = GdText(msg->name);
    // The word is unsigned in the record but printed as signed, so 0xFFFFFFFF shows as priority
    // -1.
    const int priority = static_cast<int>(msg->priority);
    GdTrace(u"Entered %s - priority %d", name, priority);
}

void Recv629(const void* record) {
    const auto* msg = static_cast<const GdMsg629*>(record);
    const char16_t* name = GdText(msg->name);
    const int priority = static_cast<int>(msg->priority);
    const int index = msg->index;
    // Index 255 stands for the idle substate, and then name and priority are left out. Index 2
    // with priority 5 prints "index 2, priority 5" after the name.
    if (index == 255)
        GdTrace(u"Entered idle substate");
    else
        GdTrace(u"Entered %s - index %d, priority %d", name, index, priority);
}

void Recv630(const void*) { GdTrace(u"=== Beginning state evaluation ==="); }

void Recv631(const void* record) {
    // 631 has no struct of its own; it reads the one of 628, and its table entry gives that
    // struct's size. If the fields of either message change, they need separate structs.
    const auto* msg = static_cast<const GdMsg628*>(record);
    const char16_t* name = GdText(msg->name);
    const int priority = static_cast<int>(msg->priority);
    GdTrace(u"Tried %s - priority %d", name, priority);
}

void Recv632(const void* record) {
    const auto* msg = static_cast<const GdMsg632*>(record);
    const char16_t* name = GdText(msg->name);
    const int priority = static_cast<int>(msg->priority);
    const int index = msg->index;
    const int cooldown = static_cast<int>(msg->cooldown);
    const int total = static_cast<int>(msg->cooldownTotal);
    // As in 629, index 255 is the idle substate; its cooldown values are not shown.
    if (index == 255)
        GdTrace(u"Tried idle substate");
    else
        GdTrace(u"    Tried %s - index %d, priority %d, cooldown %d / %d", name, index, priority, cooldown, total);
}

void Recv633(const void* record) {
    const auto* msg = static_cast<const GdMsg633*>(record);
    // The same bound as for corners: effects past the limit are logged and dropped, and those
    // already waiting are kept for the next 634.
    if (WLD_MSG_CHECK(s_effects.Count() < GD_MSG_PENDING_MAX, msg->msgId, "phase effects"))
        s_effects.Add(PhaseEffect{msg->a, msg->effectId, msg->b, msg->c});
}

void Recv634(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    // Taken before the lookup for the same reason as the corners in 615: effects meant for a
    // gadget that is missing or no boss must not end up in the next boss's phase. With no 633
    // before it, the phase is passed on with an empty list.
    TArray<PhaseEffect> effects(std::move(s_effects));
    s_effects = TArray<PhaseEffect>(32);
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    if (CPropBoss* boss = gadget ? gadget->AsPropBoss() : nullptr)
        boss->AddPhaseEffects(msg->value, effects);
}

void Recv635(const void* record) {
    const auto* msg = static_cast<const GdMsg635*>(record);
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    if (!gadget)
        return;
    float offsetA[3], offsetB[3];
    // The offsets arrive as raw words and are converted one by one into aligned float arrays,
    // which SetDetails can take by pointer.
    for (unsigned i = 0; i < 3; ++i) {
        offsetA[i] = WldMsgFloat(msg->offsetA[i]);
        offsetB[i] = WldMsgFloat(msg->offsetB[i]);
    }
    gadget->SetDetails(msg->attitude, msg->name, offsetA, offsetB, msg->level, msg->description, msg->thirdText);
}

void Recv636(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    // 636 drives bit 0 of the node and 637 bit 1; each leaves the other's bit to its own message.
    if (CResourceNode* node = gadget ? gadget->AsResourceNode() : nullptr)
        node->SetNodeBit(0, msg->value != 0);
}

void Recv637(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    if (CResourceNode* node = gadget ? gadget->AsResourceNode() : nullptr)
        node->SetNodeBit(1, msg->value != 0);
}

void Recv638(const void* record) {
    const auto* msg = static_cast<const GdMsgText*>(record);
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    if (CTurret* turret = gadget ? gadget->AsTurret() : nullptr)
        turret->SetText(msg->text);
}

void Recv639(const void* record) {
    const auto* msg = static_cast<const GdMsgByte*>(record);
    CGadget* gadget = GdTarget(msg->msgId, msg->gadgetId);
    const uint32_t team = msg->value;
    // The byte is widened to 32 bits and must name a player team; another value is logged and the
    // gadget keeps its team. An unknown gadget stops before this check, so it is logged only once.
    if (gadget && WLD_MSG_CHECK(ConstWvwTeamIsPlayerTeam(team), msg->msgId, "ConstWvwTeamIsPlayerTeam(wvwTeamId)"))
        gadget->SetWvwTeam(team);
}

// The size in an entry must be that of the struct its handler casts to, and the field list must
// fill exactly that struct. For the view messages the template arguments are the word count and
// the view operation; note that 609 takes operation 35 and 610 takes 34. There is no entry for
// 612.
constexpr WldMsgEntry GADGET_MESSAGES[] = {
    {605, s_def605, sizeof(GdMsgGadget), &Recv605},  {606, s_def606, sizeof(GdMsgByte), &Recv606},
    {607, s_def607, sizeof(GdMsgByte), &Recv607},
    {608, s_def608, sizeof(GdMsg608), &RecvViewWords<GdMsg608, 5, 33>},
    {609, s_def609, sizeof(GdMsg609), &RecvViewWords<GdMsg609, 6, 35>},
    {610, s_def610, sizeof(GdMsg610), &RecvViewWords<GdMsg610, 5, 34>},
    {611, s_def611, sizeof(GdMsg611), &Recv611},     {613, s_def613, sizeof(GdMsg613), &Recv613},
    {614, s_def614, sizeof(GdMsg614), &Recv614},     {615, s_def615, sizeof(GdMsg615), &Recv615},
    {616, s_def616, sizeof(GdMsgGuid), &Recv616},    {617, s_def617, sizeof(GdMsgGuid), &Recv617},
    {618, s_def618, sizeof(GdMsg618), &Recv618},     {619, s_def619, sizeof(GdMsgByte), &Recv619},
    {620, s_def620, sizeof(GdMsgByte), &Recv620},    {621, s_def621, sizeof(GdMsgByte), &Recv621},
    {622, s_def622, sizeof(GdMsg622), &Recv622},     {623, s_def623, sizeof(GdMsgByte), &Recv623},
    {624, s_def624, sizeof(GdMsgByte), &Recv624},    {625, s_def625, sizeof(GdMsg625), &Recv625},
    {626, s_def626, sizeof(GdMsg626), &Recv626},     {627, s_def627, sizeof(GdMsg627), &Recv627},
    {628, s_def628, sizeof(GdMsg628), &Recv628},     {629, s_def629, sizeof(GdMsg629), &Recv629},
    {630, s_def630, sizeof(GdMsg630), &Recv630},     {631, s_def631, sizeof(GdMsg628), &Recv631},
    {632, s_def632, sizeof(GdMsg632), &Recv632},     {633, s_def633, sizeof(GdMsg633), &Recv633},
    {634, s_def634, sizeof(GdMsgByte), &Recv634},    {635, s_def635, sizeof(GdMsg635), &Recv635},
    {636, s_def636, sizeof(GdMsgByte), &Recv636},    {637, s_def637, sizeof(GdMsgByte), &Recv637},
    {638, s_def638, sizeof(GdMsgText), &Recv638},    {639, s_def639, sizeof(GdMsgByte), &Recv639},
};

}  // namespace
}  // namespace GadgetClient

using GadgetClient::s_corners;
using GadgetClient::s_effects;

// The number of corners still waiting for a 615; it returns to zero once one arrives, even if that
// message is dropped.
unsigned GdCliMsgPendingCorners() { return s_corners.Count(); }
unsigned GdCliMsgPendingEffects() { return s_effects.Count(); }

void GdCliMsgStartup() {
    // Both lists are cleared before the handlers are registered, so leftovers from an earlier run
    // cannot join the first polygon or phase that follows.
    s_corners.Clear();
    s_effects.Clear();
    // The entry count is worked out from the table, so a new entry is registered without a change
    // here.
    WldMsgRegister(GD_MSG_MODULE, GadgetClient::GADGET_MESSAGES,
                   sizeof GadgetClient::GADGET_MESSAGES / sizeof *GadgetClient::GADGET_MESSAGES);
}
