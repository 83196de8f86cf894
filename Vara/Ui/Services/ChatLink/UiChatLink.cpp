// Link codes into chat, and web addresses into the browser.

#include "Vara/Ui/Services/ChatLink/UiChatLink.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Services/Url/Url.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/World/Item/ItCliItem.h"

namespace Ui {

namespace {

// Turns game objects into link codes and hands them to chat, either bare for the input line or
// bracketed as a sent message. The public functions come from one macro; they reduce records to
// ids and all end in Hand, which picks the chat side, has the code encoded and delivers it. The
// pointer below is the one piece of changeable state: null means the chat context's own side is
// used. The browser functions at the end only forward to the Url service and share nothing with
// the links.
IUiChatLinkTarget* s_target = nullptr;

// The chat side of the program: the chat context of the calling thread,
// whose listeners (the chat input) take inserted codes, and the selected
// tab's target that sent links go to.
class CChatContextTarget final : public IUiChatLinkTarget {
public:
    void InsertLinkCode(const char16_t* code, unsigned chars) override {
        if (ChatClient::CContext* chat = ChatClientContext())
            chat->InsertLink(code, chars);
    }
    bool HasSendTarget() override { return SendTarget() != nullptr; }
    void SendLinkText(const char16_t* text) override {
        if (ChatClient::CChannel* target = SendTarget())
            target->Send(text);
    }

private:
    // One null result covers both a missing chat context and a missing target. The lookup runs
    // again for the check and for the send, so a target gone in between drops the text instead of
    // being dereferenced.
    static ChatClient::CChannel* SendTarget() {
        ChatClient::CContext* chat = ChatClientContext();
        return chat ? chat->GetSendTarget() : nullptr;
    }
};
CChatContextTarget s_chatTarget;

// Never null, so Hand calls through the result without a check.
IUiChatLinkTarget* Target() { return s_target ? s_target : &s_chatTarget; }

// How a built code reaches chat.
enum class EHand { INSERT, SEND };

// The common path of every link. Encode is called with an empty DataLinkText and returns false to
// refuse, which ends the call without a message.
template <class Encode>
void Hand(EHand hand, Encode encode) {
    // Read once, so the check and the delivery go to the same chat side.
    IUiChatLinkTarget* const target = Target();
    // Nothing is encoded without a target to send to.
    if (hand == EHand::SEND && !target->HasSendTarget())
        return;
    // The count includes the terminator, so a count of 1 is an empty code and is dropped even if
    // the encoder reports success.
    DataLinkText code;
    if (!encode(&code) || code.Count() < 2)
        return;
    if (hand == EHand::INSERT) {
        target->InsertLinkCode(code.Data(), code.Count());
        return;
    }
    // Only the sent form needs brackets, so the text is put together in a fixed buffer here while
    // the inserted code was passed on as it is.
    char16_t text[UI_CHAT_LINK_SEND_CHARS];
    unsigned n = 0;
    auto put = [&](char16_t c) {
        // One slot stays free for the terminator: with 200 characters n stops at 199 and later
        // characters are dropped.
        if (n + 1 < UI_CHAT_LINK_SEND_CHARS)
            text[n++] = c;
    };
    put(u'[');
    put(u'&');
    // Stops at the terminator instead of running to Count, or a zero would land before the closing
    // bracket. The code "AgH" gives "[&AgH]", with n at 6 when the terminator is written.
    for (const char16_t* c = code.Data(); *c; ++c)
        put(*c);
    put(u']');
    text[n] = 0;
    target->SendLinkText(text);
}

void ItemIds(EHand hand, uint32_t count, uint32_t itemId, uint32_t skinId, uint32_t upgrade1, uint32_t upgrade2) {
    if (!count)
        return;
    Hand(hand, [&](DataLinkText* out) { return DataLinkEncodeItem(out, count, itemId, skinId, upgrade1, upgrade2); });
}

// Only the item record is required. A null skin or upgrade becomes id 0 through UiChatLinkRecordId
// and still yields a link.
void Item(EHand hand, uint32_t count, const void* itemDef, const void* skin, const void* upgrade1,
          const void* upgrade2) {
    if (!itemDef || !count)
        return;
    ItemIds(hand, count, UiChatLinkRecordId(itemDef), UiChatLinkRecordId(skin), UiChatLinkRecordId(upgrade1),
            UiChatLinkRecordId(upgrade2));
}

void ItemObject(EHand hand, const ItemClient::CItem* item) {
    if (!item || !item->GetDefRecord())
        return;
    // A skin other than the definition's own; the upgrades of positions 1
    // and 0 are the link's first and second.
    const void* skin = item->GetSkinDef();
    // The default skin goes out as id 0, the same as having no skin record.
    if (skin == item->GetDefaultSkinDef())
        skin = nullptr;
    // An item may have no upgradeable part; both upgrade ids are then 0.
    const ItemClient::CUpgradeable* upgrades = item->GetUpgradeable();
    // The stack quantity becomes the link's count, so a stack of 0 gives no link.
    Item(hand, item->GetStackQuantity(), item->GetDefRecord(), skin,
         upgrades ? upgrades->GetSuffixUpgrade(false) : nullptr, upgrades ? upgrades->GetSuffixUpgrade(true) : nullptr);
}

// The encoder is a template argument, so one body serves each kind of link that carries a single
// id. An id of 0 is not filtered here; the encoder decides on it.
template <bool (*Encode)(DataLinkText*, uint32_t)>
void Id(EHand hand, uint32_t id) {
    Hand(hand, [&](DataLinkText* out) { return Encode(out, id); });
}

// Null has to stop here, since UiChatLinkRecordId would turn it into id 0 and pass that on to the
// encoder.
template <bool (*Encode)(DataLinkText*, uint32_t)>
void Record(EHand hand, const void* record) {
    if (record)
        Id<Encode>(hand, UiChatLinkRecordId(record));
}

void ObjectiveIds(EHand hand, uint32_t objectiveId, uint32_t mapId) {
    Hand(hand, [&](DataLinkText* out) { return DataLinkEncodeMarker(out, objectiveId, mapId); });
}

}  // namespace

// The pointer is kept but not owned: a target must outlive its installation, and its owner puts
// back null or another target before destroying it.
void UiChatLinkSetTarget(IUiChatLinkTarget* target) { s_target = target; }
// Gives the raw pointer and not Target(), so a caller can tell that nothing is installed and can
// later restore what it found.
IUiChatLinkTarget* UiChatLinkGetTarget() { return s_target; }

// The record is untyped and nothing checks it, so it must be a content record with its id at
// RECORD_DATA_ID. Copying the bytes puts no alignment demand on that address.
uint32_t UiChatLinkRecordId(const void* record) {
    uint32_t id = 0;
    if (record)
        std::memcpy(&id, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID, sizeof id);
    return id;
}

// Defines the whole family for one hand, which keeps the insert and send forms alike. With Form as
// Send, the Skill line becomes UiChatLinkSendSkill and passes EHand::SEND. A new kind of link
// needs its line here and both declarations in the header.
#define UI_CHAT_LINK_FORMS(Form, hand)                                                                         \
    void UiChatLink##Form##ItemIds(uint32_t count, uint32_t itemId, uint32_t skinId, uint32_t upgrade1,         \
                                   uint32_t upgrade2) {                                                         \
        ItemIds(hand, count, itemId, skinId, upgrade1, upgrade2);                                               \
    }                                                                                                           \
    void UiChatLink##Form##Item(uint32_t count, const void* itemDef, const void* skin, const void* upgrade1,    \
                                const void* upgrade2) {                                                         \
        Item(hand, count, itemDef, skin, upgrade1, upgrade2);                                                   \
    }                                                                                                           \
    void UiChatLink##Form##ItemObject(const ItemClient::CItem* item) { ItemObject(hand, item); }               \
    void UiChatLink##Form##Recipe(const void* recipe) { Record<DataLinkEncodeRecipe>(hand, recipe); }           \
    void UiChatLink##Form##Outfit(const void* outfit) { Record<DataLinkEncodeOutfit>(hand, outfit); }           \
    void UiChatLink##Form##PoiId(uint32_t poiId) { Id<DataLinkEncodePoi>(hand, poiId); }                        \
    void UiChatLink##Form##Poi(const void* poi) { Record<DataLinkEncodePoi>(hand, poi); }                       \
    void UiChatLink##Form##SkillId(uint32_t skillId) { Id<DataLinkEncodeSkill>(hand, skillId); }                \
    void UiChatLink##Form##Skill(const void* skill) { Record<DataLinkEncodeSkill>(hand, skill); }               \
    void UiChatLink##Form##SkinId(uint32_t skinId) { Id<DataLinkEncodeSkin>(hand, skinId); }                    \
    void UiChatLink##Form##Skin(const void* skin) { Record<DataLinkEncodeSkin>(hand, skin); }                   \
    void UiChatLink##Form##TraitId(uint32_t traitId) { Id<DataLinkEncodeTrait>(hand, traitId); }                \
    void UiChatLink##Form##Trait(const void* trait) { Record<DataLinkEncodeTrait>(hand, trait); }               \
    void UiChatLink##Form##ObjectiveIds(uint32_t objectiveId, uint32_t mapId) {                                 \
        ObjectiveIds(hand, objectiveId, mapId);                                                                 \
    }                                                                                                           \
    void UiChatLink##Form##Objective(const void* objective, const void* map) {                                  \
        if (objective && map)                                                                                   \
            ObjectiveIds(hand, UiChatLinkRecordId(objective), UiChatLinkRecordId(map));                         \
    }
UI_CHAT_LINK_FORMS(Insert, EHand::INSERT)
UI_CHAT_LINK_FORMS(Send, EHand::SEND)
#undef UI_CHAT_LINK_FORMS

bool UiOpenUrlById(unsigned urlId) { return UrlOpen(urlId); }
bool UiOpenUrlA(const char* url) { return UrlOpenA(url); }
bool UiOpenUrl(const char16_t* url) { return UrlOpenW(url); }

}  // namespace Ui
