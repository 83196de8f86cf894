#pragma once
// The interact prompt in the game screen: a context button that names what
// the interact key would do to the interaction target (a character, a
// gadget, an item on the ground, a lootable), shows the key bound to the
// interact action and does it when clicked. It wipes in when an offer comes
// up and out when it goes; while it wipes out past 0.6 it is no longer
// there to use. The gameplay scene makes it as its child 9; the scene's
// interact key goes through it (message 77 uses, 78 releases, each writing
// 1 when it acted).
//
// What the target offers comes from the server (loot types, gadget and
// resource-node records): a loot type outside 0 to 5, a gadget, node or
// container without its record, or an agent of another kind offers
// nothing.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui {

enum : uint32_t {
    INTERACT_CHILD_TEXT = 0,
    INTERACT_MSG_USE = 77,      // out: uint32_t 1 when it acted
    INTERACT_MSG_RELEASE = 78,  // out: uint32_t 1 when it acted
    INTERACT_ANCHOR = 36,
    INTERACT_ACTION = 98,
    INTERACT_KIND_CHARACTER = 0,
    INTERACT_KIND_GADGET = 10,
    INTERACT_KIND_ITEM = 15,
    INTERACT_GADGET_CONTAINER = 3,
    INTERACT_GADGET_RESOURCE_NODE = 15,
    INTERACT_LOOT_TYPES = 6,
};
constexpr float INTERACT_WIDTH = 243, INTERACT_HEIGHT = 71;

// What the prompt knows of the target and the player.
struct InteractFacts {
    bool available = false;       // a character and a player, not blocked
    bool pendingRequest = false;  // the player has a request to answer
    uint32_t target = 0;          // 0: none
    uint32_t kind = INTERACT_KIND_CHARACTER;
    // A lootable on the target with loot.
    bool lootable = false;
    bool lootCurrent = false;     // the loot context's current lootable
    uint32_t lootType = 0;
    // Characters: the selection's and interaction's tests, the target tests.
    bool helpable = false, helpNow = false;
    bool finishable = false, finishNow = false;
    bool attackable = false;
    bool named = false;           // it passes its second target test: its name is shown
    const char16_t* name = nullptr;  // plain
    // Gadgets.
    bool gadgetKnown = false;
    bool ownGadget = false;
    uint32_t gadgetKind = 0;
    bool hasNode = false;
    uint32_t nodeType = 0;
    bool hasContainer = false;
    bool requiresItem = false, holdsItem = false;
    const char16_t* gadgetName = nullptr;    // coded, or null
    const char16_t* requiredItem = nullptr;  // coded
    // Items on the ground.
    bool itemRefused = false;
    const char16_t* itemName = nullptr;  // plain
};
using InteractReader = bool (*)(InteractFacts* out);
// Installs the reader (null: the game's, through the interaction service).
void InteractButtonSetReader(InteractReader reader);

// What the prompt offers: its art (hovered or not), its text (an id with
// an optional coded or plain parameter) and whether it is the loot offer
// and in its automatic form.
struct InteractOffer {
    uint32_t art = 0;
    uint32_t textId = 0;
    const char16_t* coded = nullptr;  // the text's coded parameter
    const char16_t* plain = nullptr;  // a plain text in place of the id
    bool loot = false, automatic = false;
};
// False: nothing to offer.
bool InteractChooseOffer(const InteractFacts& facts, bool hovered, bool autoLoot, InteractOffer* out);

void InteractButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class CInteractButton final : public CtlInstanceBase, private IWipeTransitionNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    const InteractOffer& GetOffer() const { return m_offer; }
    bool HasOffer() const { return m_offer.art != 0; }
    uint32_t GetWipeState() const { return m_wipe.GetWipeState(); }
    bool IsAvailable() const;
    // The interaction the key or a click asks for; true when it acted.
    bool Use();
    void Refresh();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnWipeStateChanged(uint32_t prevState) override;
    void OnWipeTweensChanged(float, float) override { TextOpacity(); }
    void TextOpacity();
    void Draw(const Rect2f& rect);

    CWipeTransition m_wipe;
    InteractFacts m_facts;
    InteractOffer m_offer;
    float m_opacity = 1, m_opacityVelocity = 0;
};

}  // namespace Ui
