// The weapon swap button beside the skill bar.

#include "Vara/Ui/Widgets/Skillbar/SbWeaponSwap.h"

#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Skillbar/SbSwapCooldown.h"
#include "Vara/World/Config/CfgTable.h"

namespace Ui {

namespace {

// Runs a button that asks for a swap to the character's other weapon set and shows whether that is
// possible. A message hands over the character; SetCharacter then registers with it, its
// inventory, core stats and skill bar, and their notifications lead back to Refresh. Refresh takes
// one SbSwapState from GetState and applies art, tooltip, enabling and visibility from it, so the
// rules live in GetState alone. A press goes to Swap, which only sends a request; the button
// changes when the notifications arrive. Listeners must be removed before the character pointer is
// dropped.
constexpr uint32_t SB_SWAP_ART_FILES[5][4] = {
    {0x304E9, 0x304E9, 0x304E9, 0x304E9},
    {0x304EF, 0x304EF, 0x304EF, 0x304EF},
    {0x304F0, 0x304F1, 0x304F2, 0x304E9},
    {0x11EDA, 0x304EA, 0x304EB, 0x304E9},
    {0x304EC, 0x304ED, 0x304EE, 0x304E9},
};
constexpr uint32_t SB_SWAP_TEXT_SPECIAL = 48496, SB_SWAP_TEXT_SET_2 = 46392, SB_SWAP_TEXT_SET_6 = 48376;
constexpr uint32_t SB_SWAP_TEXT_UNAVAILABLE = 46462, SB_SWAP_TEXT_READY = 48364;
constexpr uint32_t SB_SWAP_CONFIG_UNLOCK_AQUATIC = 623, SB_SWAP_CONFIG_UNLOCK_LAND = 624;
// The burst over the button when a level-up opens a second set: plain,
// for a second, above everything.
constexpr uint32_t SB_SWAP_ATTENTION_STYLE = ATTENTION_STYLE_PLAIN | ATTENTION_STYLE_DURATION_1;
constexpr int SB_SWAP_ATTENTION_DEPTH = 0x7FFFFFFF;

// The aquatic and land sets together are the eight that SbSwapOtherSet pairs up. Sets 2, 3 and 6
// and SB_WEAPON_SWAP_NO_SET are in neither group, and GetState answers for them before it asks.
bool SbSwapIsAquatic(uint32_t set) { return set == 0 || set == 1 || set == 7 || set == 8; }
bool SbSwapIsLand(uint32_t set) { return set == 4 || set == 5 || set == 9 || set == 10; }
// Professions 3 and 6 keep one weapon set.
bool SbSwapProfessionSwaps(uint32_t profession) { return profession != 3 && profession != 6; }

}  // namespace

// The mapping is symmetric: 4 gives 5 and 5 gives 4. A set without a partner gives
// SB_WEAPON_SWAP_NO_SET, which the slot functions below turn into 60, so it ends as "no weapons"
// without a special case.
uint32_t SbSwapOtherSet(uint32_t set) {
    switch (set) {
    case 0: return 1;
    case 1: return 0;
    case 4: return 5;
    case 5: return 4;
    case 7: return 8;
    case 8: return 7;
    case 9: return 10;
    case 10: return 9;
    default: return SB_WEAPON_SWAP_NO_SET;
    }
}

bool SbSwapIsSecondSet(uint32_t set) { return set == 1 || set == 5 || set == 8 || set == 10; }

uint32_t SbSwapUnlockLevel(bool aquatic) {
    const uint32_t config = aquatic ? SB_SWAP_CONFIG_UNLOCK_AQUATIC : SB_SWAP_CONFIG_UNLOCK_LAND;
    // A missing configuration value counts as level 0, which leaves the set open from the start,
    // since no unsigned level is below 0.
    const ContentValueCell* cell = CfgTableGetValue(config, Content::CONTENT_TYPE_INTEGER);
    const int32_t level = cell ? ContentValueGetInteger(*cell) : 0;
    // A negative level in the content opens the set at once.
    if (level < 0) {
        // One flag serves both configuration values, so at most one of them is logged per run;
        // this is called on every refresh of a paired set and would flood the log otherwise.
        // Without the return of 0, the cast would turn -1 into 4294967295, a level nobody reaches.
        static bool logged = false;
        if (!std::exchange(logged, true))
            LogPrintfA(LOG_ERROR, "weapon swap: configuration value %u is %d, read as 0", config, level);
        return 0;
    }
    return static_cast<uint32_t>(level);
}

uint32_t SbSwapMainHandSlot(uint32_t set) {
    switch (set) {
    case 0: return 24;
    case 1: return 25;
    case 4: return 29;
    case 5: return 31;
    case 7: return 48;
    case 8: return 49;
    case 9: return 50;
    case 10: return 52;
    default: return 60;
    }
}

// Only the land sets have an off hand slot; the aquatic sets 0, 1, 7 and 8 fall through to 60,
// meaning none.
uint32_t SbSwapOffHandSlot(uint32_t set) {
    switch (set) {
    case 4: return 30;
    case 5: return 32;
    case 9: return 51;
    case 10: return 53;
    default: return 60;
    }
}

bool CWeaponSwap::OtherSetHoldsWeapons() const {
    CharClient::CInventory* inventory = m_character ? m_character->GetInventory() : nullptr;
    if (!inventory)
        return false;
    // With set 4 active the other is 5, and slots 31 and 32 are looked at; one item in either is
    // enough. With set 2 active both slots are 60, the inventory is not asked and the result is
    // false.
    const uint32_t other = SbSwapOtherSet(inventory->GetActiveWeaponSet());
    const uint32_t main = SbSwapMainHandSlot(other), off = SbSwapOffHandSlot(other);
    return (main != 60 && inventory->GetEquippedItem(main)) || (off != 60 && inventory->GetEquippedItem(off));
}

// The tests run from the most specific to the general, and the first that fits decides. Without a
// character, inventory or skill bar the default state comes back, which hides and disables the
// button.
SbSwapState CWeaponSwap::GetState() const {
    SbSwapState state;
    CharClient::CInventory* inventory = m_character ? m_character->GetInventory() : nullptr;
    CharClient::CSkillbar* bar = m_character ? m_character->GetSkillbar() : nullptr;
    if (!inventory || !bar)
        return state;
    // Used once the other set is known to hold weapons: what remains is whether the server timer
    // has reached 1.
    const auto recharge = [&](SbSwapState s) {
        // While the swap recharges the button waits without a tooltip.
        if (bar->GetServerTimerProgress() < 1)
            return SbSwapState{SB_SWAP_ART_UNAVAILABLE, 0, true};
        return SbSwapState{SB_SWAP_ART_READY, SB_SWAP_TEXT_READY, s.shown};
    };
    const uint32_t set = inventory->GetActiveWeaponSet();
    state.shown = true;
    if (set == 3)
        return SbSwapState{SB_SWAP_ART_UNAVAILABLE, SB_SWAP_TEXT_SPECIAL, true};
    if (set == 2)
        return SbSwapState{SB_SWAP_ART_SET_2, SB_SWAP_TEXT_SET_2, true};
    if (set == 6)
        return SbSwapState{SB_SWAP_ART_SET_6, SB_SWAP_TEXT_SET_6, true};
    if (set == SB_WEAPON_SWAP_NO_SET)
        return SbSwapState{};
    if (SbSwapIsAquatic(set) || SbSwapIsLand(set)) {
        // Missing core stats do not stop the evaluation: the profession test is skipped and the
        // level counts as 0, so a set with an unlock level above 0 reads as not yet open.
        const CharClient::CCoreStats* stats = m_character->GetCoreStats();
        if (stats && !SbSwapProfessionSwaps(stats->GetProfession()))
            return SbSwapState{SB_SWAP_ART_UNAVAILABLE, SB_SWAP_TEXT_UNAVAILABLE, false};
        // The second set of a pair opens at the content's level; below it
        // the button names that level and stays hidden.
        const bool aquatic = SbSwapIsAquatic(set);
        const uint32_t unlock = SbSwapUnlockLevel(aquatic);
        const uint32_t level = stats ? stats->GetLevel() : 0;
        // This asks about the set being swapped to, not the active one. From set 4 the target is
        // 5, a second set, and the level matters; from 5 back to 4 it is false and the locked
        // state cannot arise.
        const bool second = SbSwapIsSecondSet(SbSwapOtherSet(set));
        const bool equipped = OtherSetHoldsWeapons();
        const SbSwapState locked{SB_SWAP_ART_LOCKED, SB_SWAP_TEXT_LOCKED, false, unlock};
        // The order differs between the two groups. Underwater the level is tested before the
        // weapons count, so with unlock level 7, level 5 and a weapon in slot 25, set 0 gives the
        // locked state. On land, weapons in the other set are enough, and the level is tested only
        // when that set is empty.
        if (aquatic && second && equipped && level < unlock)
            return locked;
        if (equipped)
            return recharge(state);
        if (!aquatic && second && level < unlock)
            return locked;
        // The other set is empty here. The button is shown greyed from the unlock level on and
        // hidden below it.
        return SbSwapState{SB_SWAP_ART_UNAVAILABLE, SB_SWAP_TEXT_UNAVAILABLE, level >= unlock};
    }
    // A weapon set the character model does not name (the inventory takes
    // none today): a button that cannot be pressed, rather than a swap
    // offered from a set nobody knows the other of.
    return SbSwapState{SB_SWAP_ART_UNAVAILABLE, 0, true};
}

void CWeaponSwap::Refresh() {
    // Without a button child there is nothing to update. SetCharacter calls this too, also on the
    // way out through OnDestroy.
    const uint32_t button = FrameGetChild(m_frameId, SB_WEAPON_SWAP_CHILD_BUTTON);
    if (!button)
        return;
    const SbSwapState state = GetState();
    // The art value is the row number, so the order of SbSwapArt and the rows of the table must
    // change together.
    const uint32_t* files = SB_SWAP_ART_FILES[state.art];
    const CtlArtName names[4] = {CtlArtFileName(files[0]), CtlArtFileName(files[1]), CtlArtFileName(files[2]),
                                 CtlArtFileName(files[3])};
    // The icon's part of its 64-pixel art, as the stance button beside it
    // takes it (an empty part would measure the button to nothing).
    CtlBtnIconSetIcons(button, CtlBtnIconSet{64, 64, 16, 16, 48, 57, names[0].chars, names[1].chars, names[2].chars,
                                             names[3].chars});
    // The encoded text is kept in a local so that its words last through the call below. A text id
    // of 0 takes the tooltip away instead of showing an encoded 0.
    const TextCoded tooltip =
        state.tooltip == SB_SWAP_TEXT_LOCKED
            ? TextEncodeStrWithParams(state.tooltip, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, state.level)})
            : TextEncodeStr(state.tooltip);
    CtlBtnIconSetToolTipText(button, state.tooltip ? tooltip.words : nullptr);
    // Sets 2 and 6 can be pressed although they have no partner, which matches the exemption in
    // Swap. A recharging swap has the unavailable art and is therefore disabled here.
    FrameEnable(button, state.art == SB_SWAP_ART_READY || state.art == SB_SWAP_ART_SET_2 ||
                            state.art == SB_SWAP_ART_SET_6);
    FrameShow(button, state.shown);
    AnchorPointSetFlags(SB_WEAPON_SWAP_ANCHOR, state.shown ? ANCHOR_POINT_FLAG_USABLE : 0);
}

void CWeaponSwap::OnLevelChanged(CharClient::CCharacter* character, uint32_t previous) {
    if (character != m_character || !m_coreStats)
        return;
    const uint32_t level = m_coreStats->GetLevel();
    if (SbSwapProfessionSwaps(m_coreStats->GetProfession()))
        for (const bool aquatic : {false, true}) {
            const uint32_t unlock = SbSwapUnlockLevel(aquatic);
            // Only the step across the unlock level counts. With unlock level 7, going from 6 to 7
            // or from 5 to 9 plays the animation, and 7 to 8 does not. An unlock level of 0 is
            // never crossed.
            if (previous < unlock && level >= unlock) {
                AttentionAnimationCreate(m_frameId, SB_WEAPON_SWAP_CHILD_ATTENTION, SB_SWAP_ATTENTION_STYLE,
                                         SB_SWAP_ATTENTION_DEPTH);
                // Placed at once from the button's present rectangle; later layouts move it
                // through OnArrange. The break keeps it to one animation when a level opens both
                // the land and the underwater set.
                PlaceAttention(FrameGetRect(FrameGetChild(m_frameId, SB_WEAPON_SWAP_CHILD_BUTTON)));
                break;
            }
        }
    Refresh();
}

void CWeaponSwap::ListenToCoreStats(CharClient::CCoreStats* stats) {
    // The early return keeps the same stats from being registered twice. Passing null only stops
    // listening, which is how OnCoreStatsUnreport uses it.
    if (stats == m_coreStats)
        return;
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = stats;
    if (m_coreStats)
        m_coreStats->RegisterNotify(this);
}

void CWeaponSwap::Swap() {
    if (!m_character || !m_character->IsControlled() || m_character->GetFlags() & 0x40000000)
        return;
    // A character whose inventory has not come yet has nothing to swap.
    CharClient::CInventory* inventory = m_character->GetInventory();
    if (!inventory)
        return;
    // The cancel comes before the set is examined, so a press that ends without a request still
    // cancels the activation input.
    if (CharClient::CSkillbar* bar = m_character->GetSkillbar())
        bar->CancelActivationInput();
    const uint32_t set = inventory->GetActiveWeaponSet();
    if (set == 3)
        return;
    // Sets 2 and 6 have no partner, so OtherSetHoldsWeapons is false for them; they are let
    // through without it.
    if (set != 2 && set != 6 && !OtherSetHoldsWeapons()) {
        // Nothing to swap to: the chat says so and nothing is sent.
        if (ChatClient::CContext* chat = ChatClientContext())
            chat->AddSystemLine(TextEncodeStr(SB_WEAPON_SWAP_TEXT_NO_WEAPONS));
        return;
    }
    // The active set is not changed here. OnActiveWeaponSetChanged refreshes the button once the
    // change is reported.
    m_character->GetOrders().RequestWeaponSwap();
}

void CWeaponSwap::OnCreate(void* createParam) {
    (void)createParam;
    const uint32_t button = FrameCreate(m_frameId, FRAME_STYLE_FILL_PARENT | FRAME_STYLE_PARENT_MEASURES,
                                        SB_WEAPON_SWAP_CHILD_BUTTON, CtlBtnIconProc, nullptr);
    CtlBtnIconSetKeyBinding(button, SB_WEAPON_SWAP_BINDING);
    // The swap's recharge darkens the button and counts down on it.
    const uint32_t kind = SB_SWAP_COOLDOWN_WEAPONS;
    const uint32_t overlay = FrameCreate(m_frameId, FRAME_STYLE_FILL_PARENT, SB_WEAPON_SWAP_CHILD_COOLDOWN,
                                         SbSwapCooldownProc, const_cast<uint32_t*>(&kind));
    FrameSetDepth(overlay, 1);
    // Until a character is handed over, this leaves the button hidden and disabled.
    Refresh();
}

void CWeaponSwap::OnDestroy() {
    // Takes this object off every notifier it registered with, which would otherwise go on calling
    // a destroyed listener. The anchor is cleared separately, since SetCharacter returns early
    // when no character is held.
    SetCharacter(nullptr);
    AnchorPointSetFlags(SB_WEAPON_SWAP_ANCHOR, 0);
    if (m_updating)
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

void CWeaponSwap::SetCharacter(CharClient::CCharacter* character) {
    if (character == m_character)
        return;
    // The old character is let go while m_character still points to it, because its skill bar is
    // reached through it. The inventory and core stats have pointers of their own, as they can
    // come or go while the character stays.
    if (m_character) {
        m_character->RemoveNotify(this);
        ListenToInventory(nullptr);
        ListenToCoreStats(nullptr);
        if (CharClient::CSkillbar* bar = m_character->GetSkillbar())
            bar->RemoveNotify(this);
    }
    m_character = character;
    if (m_character) {
        m_character->AddNotify(this);
        ListenToInventory(m_character->GetInventory());
        ListenToCoreStats(m_character->GetCoreStats());
        if (CharClient::CSkillbar* bar = m_character->GetSkillbar()) {
            bar->AddNotify(this);
            // A recharge already under way gave its start notification before this object
            // listened, so the handler is called directly to begin the updates.
            if (bar->GetServerTimerProgress() < 1)
                OnServerTimerStarted(m_character);
        }
    }
    Refresh();
}

// The inventory listened to is the one registered with: a character's
// inventory may come after the character (its messages 208 and 209).
void CWeaponSwap::ListenToInventory(CharClient::CInventory* inventory) {
    // OnInventoryReady may name the inventory SetCharacter already took up; the comparison
    // prevents a second registration.
    if (inventory == m_inventory)
        return;
    if (m_inventory)
        m_inventory->UnregisterNotify(this, u"SbWeaponSwap.cpp");
    m_inventory = inventory;
    if (m_inventory)
        m_inventory->RegisterNotify(this, u"SbWeaponSwap.cpp");
}

void CWeaponSwap::OnInventoryReady(CharClient::CCharacter* character) {
    if (character == m_character) {
        ListenToInventory(character->GetInventory());
        // GetState gives the hidden state while there is no inventory, so the button has to be
        // worked out again now.
        Refresh();
    }
}

void CWeaponSwap::OnServerTimerStarted(CharClient::CCharacter*) {
    // Updates run only while the swap recharges.
    if (!m_updating)
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    // The flag keeps the subscription single when another timer starts during the updates, and
    // tells OnDestroy whether there is one to end.
    m_updating = true;
    Refresh();
}

// The button alone decides the size; the cooldown overlay and the attention animation do not
// enlarge the widget.
void CWeaponSwap::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, SB_WEAPON_SWAP_CHILD_BUTTON),
                                             Coord2f{record->maxWidth, record->maxHeight});
}

void CWeaponSwap::OnArrange(FrameArrangeRecord* record) {
    FrameSetRect(FrameGetChild(m_frameId, SB_WEAPON_SWAP_CHILD_BUTTON), record->content);
    const Rect2f& r = record->content;
    // The anchor is the midpoint of the content: edges at 100 and 148 give 124.
    AnchorPointSetFromFrame(m_frameId, SB_WEAPON_SWAP_ANCHOR, Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
    PlaceAttention(r);
}

// The attention animation, at its own size, centred on the button.
void CWeaponSwap::PlaceAttention(const Rect2f& r) {
    // The child exists only once OnLevelChanged has made it, so usually there is nothing to place.
    // For edges 100 and 148 and an animation 96 wide, x is (248 - 96) / 2 = 76; it reaches to 172,
    // past the button on both sides but with the same centre, 124.
    if (const uint32_t attention = FrameGetChild(m_frameId, SB_WEAPON_SWAP_CHILD_ATTENTION)) {
        const Coord2f n = FrameMeasureOrZero(attention, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
        FrameSetPosSize(attention, Coord2f{(r.x0 + r.x1 - n.x) / 2, (r.y0 + r.y1 - n.y) / 2}, n);
    }
}

void CWeaponSwap::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    // A null pointer is valid here and detaches the button from its character.
    if (hdr->msgId == SB_WEAPON_SWAP_MSG_SET_CHARACTER)
        SetCharacter(static_cast<CharClient::CCharacter*>(in));
}

void CWeaponSwap::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_NOTIFY) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->childCode == SB_WEAPON_SWAP_CHILD_BUTTON && record->notifyId == 3)
            Swap();
        return;
    }
    if (msgId == FRAME_MSG_UPDATE && m_updating) {
        const CharClient::CSkillbar* bar = m_character ? m_character->GetSkillbar() : nullptr;
        FrameInvalidate(m_frameId);
        // A missing skill bar also ends the updates. SetCharacter leaves m_updating alone when the
        // character goes, so this is where such a subscription is closed. The Refresh after it
        // changes the greyed button to its ready look.
        if (!bar || const_cast<CharClient::CSkillbar*>(bar)->GetServerTimerProgress() >= 1) {
            FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
            m_updating = false;
            Refresh();
        }
    }
}

void SbWeaponSwapProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWeaponSwap>::Proc(hdr, in, out);
}

}  // namespace Ui
