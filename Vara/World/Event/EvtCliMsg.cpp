// The world-event messages: each finds the event by key and hands the
// change to the calling thread's world-event context.

#include "Vara/World/Event/EvtCliMsg.h"

#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Event/EvtCliContext.h"

namespace {

using CWorldEvent = EventClient::CEvent;
using EventClient::CEventRewards;
using EventClient::IEventBroadcastNotify;

// Element layouts for the two arrays of message 587. They carry no message id because they are not
// messages themselves, and they must stand before s_def587, which refers to them.
constinit MsgFieldDef s_defCurrency[] = {MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defItem[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};

// The three macros paste the id into both the array name and MsgId, so EVT_KEY_DEF(585) yields
// s_def585 describing message 585 and the two cannot drift apart. This one describes a message
// with a key alone.
#define EVT_KEY_DEF(id) constinit MsgFieldDef s_def##id[] = {MsgId(id), MsgField(MP_DWORD_PACKED), MsgEnd()}
// A key and a second packed number.
#define EVT_KEY_VALUE_DEF(id)                                                                                   \
    constinit MsgFieldDef s_def##id[] = {MsgId(id), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), \
                                         MsgEnd()}
// A key and one byte.
#define EVT_KEY_BYTE_DEF(id) \
    constinit MsgFieldDef s_def##id[] = {MsgId(id), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()}

EVT_KEY_VALUE_DEF(584);
EVT_KEY_DEF(585);
EVT_KEY_VALUE_DEF(586);
// Both arrays vary in length, up to EVT_MSG_REWARDS_MAX elements each, and take their element
// layout from s_defCurrency and s_defItem.
constinit MsgFieldDef s_def587[] = {MsgId(587),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_ARRAY_VAR_SMALL, EVT_MSG_REWARDS_MAX, s_defCurrency),
                                    MsgField(MP_ARRAY_VAR_SMALL, EVT_MSG_REWARDS_MAX, s_defItem),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE),
                                    MsgEnd()};
constinit MsgFieldDef s_def588[] = {MsgId(588), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE),
                                    MsgEnd()};
EVT_KEY_DEF(589);
EVT_KEY_DEF(590);
constinit MsgFieldDef s_def591[] = {MsgId(591),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_STRING, EVT_MSG_NAME_CHARS),
                                    MsgField(MP_STRING, EVT_MSG_NAME_CHARS),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_WORD),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgEnd()};
EVT_KEY_DEF(592);
EVT_KEY_DEF(593);
EVT_KEY_BYTE_DEF(594);
EVT_KEY_DEF(595);
EVT_KEY_BYTE_DEF(596);
constinit MsgFieldDef s_def597[] = {MsgId(597), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, EVT_MSG_SHORT_CHARS),
                                    MsgEnd()};
constinit MsgFieldDef s_def598[] = {MsgId(598), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE),
                                    MsgField(MP_STRING, EVT_MSG_SHORT_CHARS), MsgEnd()};
// The same layout as EVT_KEY_VALUE_DEF gives, which is why its handler reads the record as
// EvtMsgKeyValue.
constinit MsgFieldDef s_def599[] = {MsgId(599), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
EVT_KEY_DEF(600);
EVT_KEY_BYTE_DEF(601);
// Messages 602 and 603 have no key field: they change the context itself, not one event.
constinit MsgFieldDef s_def602[] = {MsgId(602), MsgField(MP_STRING, EVT_MSG_SHORT_CHARS), MsgEnd()};
constinit MsgFieldDef s_def603[] = {MsgId(603), MsgField(MP_BYTE), MsgEnd()};
EVT_KEY_BYTE_DEF(604);

// Asked for anew at each use, so a handler works on the context of the thread it runs on.
EventClient::CContext* Events() { return EventClientContext(); }

// The event of the key; a missing one is logged as a dropped message.
CWorldEvent* RequireEvent(uint16_t msgId, uint32_t key) {
    // Handlers that may quietly ignore an unknown key call FindEvent themselves instead of coming
    // through here.
    CWorldEvent* event = Events()->FindEvent(key);
    return WLD_MSG_CHECK(event, msgId, "eventKey") ? event : nullptr;
}

// An unchecked cast: M must be the struct whose size the message's entry in EVENT_MESSAGES gives.
template <class M>
const M* As(const void* record) {
    return static_cast<const M*>(record);
}

// Server text that the text engine will encode with must be valid coded
// text; an empty one stands for none.
bool CodedOrEmpty(const char16_t* text) { return !text || !*text || TextValidateCoded(text); }

// The value is the effect id. While the event's effects are playing, a repeated message changes
// nothing.
void RecvPlayEffects(const void* record) {
    const auto* msg = As<EvtMsgKeyValue>(record);
    if (CWorldEvent* event = RequireEvent(msg->msgId, msg->key))
        event->PlayEffects(msg->value);
}

void RecvStopEffects(const void* record) {
    const auto* msg = As<EvtMsgKey>(record);
    if (CWorldEvent* event = RequireEvent(msg->msgId, msg->key))
        event->StopEffects();
}

void RecvActivate(const void* record) {
    const auto* msg = As<EvtMsgKeyValue>(record);
    if (CWorldEvent* event = RequireEvent(msg->msgId, msg->key)) {
        // The event changes before the notification, so a listener that looks it up finds it
        // active. The braces pass a copy of the key instead of a reference into the record.
        event->Activate(msg->value);
        Events()->Notify(&IEventBroadcastNotify::OnEventActivated, uint32_t{msg->key});
    }
}

void RecvRewards(const void* record) {
    const auto* msg = As<EvtMsgSrv587>(record);
    // A null array is accepted only with a count of 0; a count of 3 with a null pointer drops the
    // message before the loops could read through it.
    if (!WLD_MSG_CHECK((msg->currencies || !msg->currencyCount) && (msg->items || !msg->itemCount), msg->msgId,
                       "rewards"))
        return;
    // Rewards for an unknown event are dropped without a log entry.
    if (!Events()->FindEvent(msg->key))
        return;
    // Lives on the stack until the handler returns, hence the rule that listeners copy what they
    // keep.
    CEventRewards rewards;
    for (unsigned i = 0; i < msg->currencyCount; ++i) {
        const EvtMsgCurrency& currency = msg->currencies[i];
        // The id travels beside the definition, so a listener can still tell which currency was
        // meant when the lookup finds none.
        rewards.currencies.Add(
            {ContentContext()->GetCurrencyDef(currency.currencyId), currency.currencyId, currency.amount});
    }
    for (unsigned i = 0; i < msg->itemCount; ++i) {
        const EvtMsgItem& item = msg->items[i];
        rewards.items.Add({item.count, ContentContext()->GetItemDef(item.itemId), item.itemId});
    }
    rewards.value = msg->value;
    rewards.byteA = msg->byteA;
    rewards.byteB = msg->byteB;
    Events()->Notify(&IEventBroadcastNotify::OnEventRewards, uint32_t{msg->key}, rewards);
}

// Ends the event and, if the message asks for it, removes it. Without removal the event stays in
// the context, inactive, and message 586 can activate it again.
void RecvEnd(const void* record) {
    const auto* msg = As<EvtMsgSrv588>(record);
    CWorldEvent* event = RequireEvent(msg->msgId, msg->key);
    if (!event)
        return;
    event->End();
    // Sent before the removal, so listeners can still find the event by its key. If End changed
    // the flag byte, they have already heard of that change.
    Events()->Notify(&IEventBroadcastNotify::OnEventEnded, uint32_t{msg->key}, uint8_t{msg->result});
    if (msg->remove)
        Events()->RemoveEvent(msg->key);
}

void RecvSetFlag08(const void* record) {
    const auto* msg = As<EvtMsgKey>(record);
    if (CWorldEvent* event = RequireEvent(msg->msgId, msg->key)) {
        // This also sets the flag byte to 1, so OnEventFlagByteChanged comes before
        // OnEventFlag8Set unless the byte was 1 already.
        event->SetFlag08();
        Events()->Notify(&IEventBroadcastNotify::OnEventFlag8Set, uint32_t{msg->key});
    }
}

void RecvSetFlag10(const void* record) {
    const auto* msg = As<EvtMsgKey>(record);
    if (CWorldEvent* event = RequireEvent(msg->msgId, msg->key)) {
        // Only the bit changes; unlike flag 08, this one does not touch the flag byte.
        event->SetFlags(EventClient::EVENT_FLAG_10);
        Events()->Notify(&IEventBroadcastNotify::OnEventFlag10Set, uint32_t{msg->key});
    }
}

void RecvAdd(const void* record) {
    const auto* msg = As<EvtMsgSrv591>(record);
    // The template is what RenderDisplayName later encodes from, so a malformed one refuses the
    // whole event. An event without a name passes.
    if (!WLD_MSG_CHECK(CodedOrEmpty(msg->nameTemplate), msg->msgId, "nameTemplate"))
        return;
    Events()->AddEvent(msg->key, msg->nameTemplate, msg->secondText, msg->serverByte, msg->creationFlags,
                       msg->iconFileId);
}

// The key goes on without a lookup here; the context deals with it.
void RecvIndexSubEvents(const void* record) { Events()->IndexSubEvents(As<EvtMsgKey>(record)->key); }

// An unknown key is ignored without a log entry, and listeners are not told of the change.
void RecvSetFlag100(const void* record) {
    if (CWorldEvent* event = Events()->FindEvent(As<EvtMsgKey>(record)->key))
        event->SetFlags(EventClient::EVENT_FLAG_100);
}

void RecvClearFlag08(const void* record) {
    const auto* msg = As<EvtMsgKeyByte>(record);
    CWorldEvent* event = RequireEvent(msg->msgId, msg->key);
    if (!event)
        return;
    event->ClearFlag08();
    // As in RecvEnd, listeners hear of the change while the event can still be found; a value
    // other than 0 then removes it.
    Events()->Notify(&IEventBroadcastNotify::OnEventFlag8Cleared, uint32_t{msg->key});
    if (msg->value)
        Events()->RemoveEvent(msg->key);
}

// Setting this flag notifies the listeners, but clearing it does not.
void RecvClearFlag10(const void* record) {
    const auto* msg = As<EvtMsgKey>(record);
    if (CWorldEvent* event = RequireEvent(msg->msgId, msg->key))
        event->ClearFlags(EventClient::EVENT_FLAG_10);
}

// Changes the byte of one event; message 603 sets the separate byte of the context.
void RecvServerByte(const void* record) {
    const auto* msg = As<EvtMsgKeyByte>(record);
    if (CWorldEvent* event = RequireEvent(msg->msgId, msg->key)) {
        event->SetServerByte(msg->value);
        Events()->Notify(&IEventBroadcastNotify::OnEventServerByte, uint32_t{msg->key});
    }
}

void RecvShortText(const void* record) {
    const auto* msg = As<EvtMsgSrv597>(record);
    if (CWorldEvent* event = RequireEvent(msg->msgId, msg->key)) {
        // The event cuts the text to its own limit, so listeners should read it from the event.
        event->SetShortText(msg->text);
        Events()->Notify(&IEventBroadcastNotify::OnEventShortText, uint32_t{msg->key});
    }
}

void RecvTextParam(const void* record) {
    const auto* msg = As<EvtMsgSrv598>(record);
    CWorldEvent* event = RequireEvent(msg->msgId, msg->key);
    // The order matters: a missing event ends the test first, then the index must be 0 to 5, and
    // only then is the text validated. Empty text passes and takes the parameter out of the name.
    if (!event || !WLD_MSG_CHECK(msg->index < CWorldEvent::TEXT_PARAMS, msg->msgId, "index < m_count") ||
        !WLD_MSG_CHECK(CodedOrEmpty(msg->text), msg->msgId, "text"))
        return;
    // This renders the name again, so a listener that reads GetDisplayName in the notification
    // below gets the new one.
    event->SetTextParam(msg->index, msg->text);
    Events()->Notify(&IEventBroadcastNotify::OnEventTextParam, uint32_t{msg->key});
}

void RecvAddObjective(const void* record) {
    const auto* msg = As<EvtMsgKeyValue>(record);
    if (CWorldEvent* event = RequireEvent(msg->msgId, msg->key)) {
        // The value is the objective id. Listeners are told even if the host does not know the
        // objective yet.
        event->AddObjective(msg->value);
        Events()->Notify(&IEventBroadcastNotify::OnEventObjectiveAdded, uint32_t{msg->key}, uint32_t{msg->value});
    }
}

void RecvRaiseFlagByte(const void* record) {
    const auto* msg = As<EvtMsgKey>(record);
    // Serves only as the test that the event exists; the change itself goes through the context by
    // key.
    if (RequireEvent(msg->msgId, msg->key)) {
        Events()->SetEventFlagByte(msg->key, 1);
        // Sent on each such message for a known event, even when the byte was already 1.
        Events()->Notify(&IEventBroadcastNotify::OnEventFlagByteRaised, uint32_t{msg->key});
    }
}

// Stores the byte and, unless it is 0, writes a line to the chat log. An unknown key is ignored
// without a log entry.
void RecvChatNotice(const void* record) {
    const auto* msg = As<EvtMsgKeyByte>(record);
    CWorldEvent* event = Events()->FindEvent(msg->key);
    if (!event)
        return;
    event->SetChatNoticeByte(msg->value);
    if (msg->value) {
        const char16_t* name = event->GetDisplayName();
        // A named event goes in as the first coded parameter, with the parameters of its own name
        // already applied. A nameless one uses the notice text without any parameter.
        const TextCoded line = *name ? TextEncodeStrWithParams(EVT_CHAT_NOTICE_TEXT,
                                                               {TextParam::Coded(TEXT_PARAM_CODED_FIRST,
                                                                                 TextCoded(name))})
                                     : TextEncodeStr(EVT_CHAT_NOTICE_TEXT);
        Events()->GetHost()->AddChatLine(line, EVT_CHAT_NOTICE_CATEGORY);
    }
    // Sent for 0 as well, so listeners also learn that the notice was taken back to 0.
    Events()->Notify(&IEventBroadcastNotify::OnEventChatNotice, uint32_t{msg->key}, uint8_t{msg->value});
}

void RecvMapText(const void* record) { Events()->SetMapText(As<EvtMsgSrv602>(record)->text); }

// The byte belongs to the whole context, which keeps the low 8 bits.
void RecvServerByteOfContext(const void* record) { Events()->SetServerByte(As<EvtMsgSrv603>(record)->serverByte); }

// Unlike RecvRaiseFlagByte, this passes on any byte value, makes no check of the key here and
// sends no notification of its own.
void RecvSetFlagByte(const void* record) {
    const auto* msg = As<EvtMsgKeyByte>(record);
    Events()->SetEventFlagByte(msg->key, msg->value);
}

// Ties each id from 584 to 604 to its field layout, record size and handler. The size must be that
// of the struct the handler casts to with As, so a change of struct has to be made in both places.
constexpr WldMsgEntry EVENT_MESSAGES[] = {
    {584, s_def584, sizeof(EvtMsgKeyValue), &RecvPlayEffects},
    {585, s_def585, sizeof(EvtMsgKey), &RecvStopEffects},
    {586, s_def586, sizeof(EvtMsgKeyValue), &RecvActivate},
    {587, s_def587, sizeof(EvtMsgSrv587), &RecvRewards},
    {588, s_def588, sizeof(EvtMsgSrv588), &RecvEnd},
    {589, s_def589, sizeof(EvtMsgKey), &RecvSetFlag08},
    {590, s_def590, sizeof(EvtMsgKey), &RecvSetFlag10},
    {591, s_def591, sizeof(EvtMsgSrv591), &RecvAdd},
    {592, s_def592, sizeof(EvtMsgKey), &RecvIndexSubEvents},
    {593, s_def593, sizeof(EvtMsgKey), &RecvSetFlag100},
    {594, s_def594, sizeof(EvtMsgKeyByte), &RecvClearFlag08},
    {595, s_def595, sizeof(EvtMsgKey), &RecvClearFlag10},
    {596, s_def596, sizeof(EvtMsgKeyByte), &RecvServerByte},
    {597, s_def597, sizeof(EvtMsgSrv597), &RecvShortText},
    {598, s_def598, sizeof(EvtMsgSrv598), &RecvTextParam},
    {599, s_def599, sizeof(EvtMsgKeyValue), &RecvAddObjective},
    {600, s_def600, sizeof(EvtMsgKey), &RecvRaiseFlagByte},
    {601, s_def601, sizeof(EvtMsgKeyByte), &RecvChatNotice},
    {602, s_def602, sizeof(EvtMsgSrv602), &RecvMapText},
    {603, s_def603, sizeof(EvtMsgSrv603), &RecvServerByteOfContext},
    {604, s_def604, sizeof(EvtMsgKeyByte), &RecvSetFlagByte},
};

}  // namespace

// The count comes from the table, so a new entry is registered without a change here. The table
// has static storage, so pointers into it stay valid after the call.
void EvtCliMsgStartup() { WldMsgRegister(EVT_MSG_MODULE, EVENT_MESSAGES, sizeof EVENT_MESSAGES / sizeof *EVENT_MESSAGES); }
