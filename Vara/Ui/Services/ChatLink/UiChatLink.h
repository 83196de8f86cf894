#pragma once
// Game objects put into chat as link codes: an item (with its skin and
// upgrades), a skill, a trait, a point of interest, a recipe, a wardrobe
// skin, an outfit or an objective. Insert offers the code to the chat input;
// send hands the bracketed link ("[&" code "]") to the chat's active send
// target. Failures are silent: a null record, a count of 0, no send target
// or a code the encoder refuses leave chat as it was. The helpers that open
// a web address in the user's browser sit here too.

#include <cstdint>

namespace ItemClient {
class CItem;
}

namespace Ui {

// The chat side. Without one installed the links go to the chat context of
// the calling thread: an inserted code to its listeners (the chat input
// line takes it), a sent link to the selected tab's target while it can be
// sent to.
class IUiChatLinkTarget {
public:
    // The code (without brackets) and its length with the terminator.
    virtual void InsertLinkCode(const char16_t* code, unsigned chars) = 0;
    // Whether a send target is active, and the text sent to it.
    virtual bool HasSendTarget() = 0;
    virtual void SendLinkText(const char16_t* text) = 0;

protected:
    ~IUiChatLinkTarget() = default;
};
// Null puts back the chat context's side.
void UiChatLinkSetTarget(IUiChatLinkTarget* target);
// The installed chat side, null for none (the chat context's).
IUiChatLinkTarget* UiChatLinkGetTarget();

// A sent link text is at most this many characters with its terminator.
constexpr unsigned UI_CHAT_LINK_SEND_CHARS = 200;

// The 32-bit id a content record carries (0 for null).
uint32_t UiChatLinkRecordId(const void* record);

void UiChatLinkInsertItemIds(uint32_t count, uint32_t itemId, uint32_t skinId, uint32_t upgrade1, uint32_t upgrade2);
void UiChatLinkInsertItem(uint32_t count, const void* itemDef, const void* skin, const void* upgrade1,
                          const void* upgrade2);
void UiChatLinkInsertItemObject(const ItemClient::CItem* item);
void UiChatLinkInsertRecipe(const void* recipe);
void UiChatLinkInsertOutfit(const void* outfit);
void UiChatLinkInsertPoiId(uint32_t poiId);
void UiChatLinkInsertPoi(const void* poi);
void UiChatLinkInsertSkillId(uint32_t skillId);
void UiChatLinkInsertSkill(const void* skill);
void UiChatLinkInsertSkinId(uint32_t skinId);
void UiChatLinkInsertSkin(const void* skin);
void UiChatLinkInsertTraitId(uint32_t traitId);
void UiChatLinkInsertTrait(const void* trait);
void UiChatLinkInsertObjectiveIds(uint32_t objectiveId, uint32_t mapId);
void UiChatLinkInsertObjective(const void* objective, const void* map);

void UiChatLinkSendItemIds(uint32_t count, uint32_t itemId, uint32_t skinId, uint32_t upgrade1, uint32_t upgrade2);
void UiChatLinkSendItem(uint32_t count, const void* itemDef, const void* skin, const void* upgrade1,
                        const void* upgrade2);
void UiChatLinkSendItemObject(const ItemClient::CItem* item);
void UiChatLinkSendRecipe(const void* recipe);
void UiChatLinkSendOutfit(const void* outfit);
void UiChatLinkSendPoiId(uint32_t poiId);
void UiChatLinkSendPoi(const void* poi);
void UiChatLinkSendSkillId(uint32_t skillId);
void UiChatLinkSendSkill(const void* skill);
void UiChatLinkSendSkinId(uint32_t skinId);
void UiChatLinkSendSkin(const void* skin);
void UiChatLinkSendTraitId(uint32_t traitId);
void UiChatLinkSendTrait(const void* trait);
void UiChatLinkSendObjectiveIds(uint32_t objectiveId, uint32_t mapId);
void UiChatLinkSendObjective(const void* objective, const void* map);

// A web address in the user's browser (the graphics device lets go of the
// screen first); false when it is no web address or the opener failed.
bool UiOpenUrlById(unsigned urlId);
bool UiOpenUrlA(const char* url);
bool UiOpenUrl(const char16_t* url);

}  // namespace Ui
