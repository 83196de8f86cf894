// The commander, pet, item-definition, crafting and subgroup menus.

#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Squad/SquadCli.h"

namespace Ui {

namespace {

// Opens small menus on a commander, a pet, an item definition, crafting and a subgroup, and
// carries out what is chosen. They follow two patterns. The commander and subgroup menus create
// their entries directly and are themselves the notify target. The pet, item and crafting menus
// wrap an embedded entry list and act on the choice notification it sends. The open functions
// replace the old child, create the menu, fill it and only then place it, because placing uses the
// native size. The commander menu also depends on the services stored here, which must be set
// beforehand for it to refuse or request anything.
CmCommanderServices s_commander;

// A fresh coded text of the id (the scratch buffer does not last).
struct CmText {
    explicit CmText(uint32_t id) { TextSetBufferStr(&buffer, id); }
    const char16_t* Get() const { return buffer.Data(); }
    TArray<char16_t> buffer;
};

// The old child is destroyed before the new one is created, so opening a menu twice under one code
// leaves one menu. The parameter may point to a local of the caller; a menu's OnCreate must copy
// what it wants to keep.
uint32_t CmReplaceChild(uint32_t parentId, uint32_t styles, uint32_t childCode, FrameProc proc, void* param) {
    if (const uint32_t old = FrameGetChild(parentId, childCode))
        FrameDestroy(old);
    return FrameCreate(parentId, styles, childCode, proc, param);
}

// Places the child's embedded list centred in the wrapper and answers the
// wrapper's size with the list's.
void CmArrangeList(uint32_t frameId, const FrameArrangeRecord* record) {
    const uint32_t list = FrameGetChild(frameId, CM_ITEM_CHILD_LIST);
    if (!list)
        return;
    const Coord2f size = FrameGetNativeSize(list);
    const Rect2f r = record->content;
    // Half the spare room goes to each side: a 125-wide list in content from x 0 to 145 starts at
    // 10. At the wrapper's native size there is no spare room and the list fills it.
    FrameSetPosSize(list, Coord2f{r.x0 + (r.x1 - r.x0 - size.x) / 2, r.y0 + (r.y1 - r.y0 - size.y) / 2}, size);
}
// Without a list the lookup gives 0 and the wrapper measures zero.
void CmMeasureList(uint32_t frameId, FrameMeasureRecord* record) {
    *record->nativeSize = FrameGetNativeSizeOrZero(FrameGetChild(frameId, CM_ITEM_CHILD_LIST));
}

// The client is in a squad, by the portal's record of its user.
bool CmClientInSquad() {
    const PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
    return client && client->GetExclusive(PortalClient::PLACE_SQUAD);
}

// The base of a wrapper menu (item definition, crafting): the embedded
// list as child 0; the list's destruction takes the wrapper with it, a
// choice runs the wrapper's action.
class CCmListWrapper : public CtlInstanceBase {
public:
    // OnFrameMsg refits the wrapper on this message, as the list changes size once its texts have
    // decoded.
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnMeasure(FrameMeasureRecord* record) override { CmMeasureList(m_frameId, record); }
    void OnArrange(FrameArrangeRecord* record) override { CmArrangeList(m_frameId, record); }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        if (msgId == FRAME_MSG_UPDATE)
            ContextMenuRefit(m_frameId);
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        // Notifications from other children are not the menu's business; the ids below have their
        // meaning only for the list.
        if (notice->childCode != CM_ITEM_CHILD_LIST)
            return;
        if (notice->notifyId == FRAME_NOTIFY_DESTROYING) {
            // The list may be going away because the wrapper is being destroyed itself, and then
            // it must not be destroyed a second time.
            if (!FrameIsDestroying(m_frameId))
                FrameDestroy(m_frameId);
        } else if (notice->notifyId == CONTEXT_MENU_NOTIFY_CHOSEN) {
            // This runs inside the list's own click handling. An action may destroy the wrapper
            // here; if it does not, the list destroys itself right afterwards and the branch above
            // closes the wrapper.
            OnChosen(notice->value);
        }
    }
    uint32_t List() const { return FrameGetChild(m_frameId, CM_ITEM_CHILD_LIST); }

protected:
    // Gets the id the entry was added with, not its position in the menu.
    virtual void OnChosen(uint32_t entryId) = 0;
};

}  // namespace

// ---- commander ----

void CmCommanderSetServices(const CmCommanderServices& services) { s_commander = services; }

// Fills the menu for one agent, whose id is kept for the click. The join entry is created only
// while the client is not in a squad, so afterwards the menu may be without entries.
void CmCommander::SetCommander(uint32_t agentId) {
    ASSERTMSG(agentId != 0, "commanderAgentId");
    m_agentId = agentId;
    const bool show = !CmClientInSquad();
    // With no refusal service set, the entry is enabled.
    const bool disabled = s_commander.refuses && s_commander.refuses(agentId);
    uint32_t entry = 0;
    if (show) {
        const CmText text(CM_COMMANDER_TEXT);
        entry = ContextMenuCreateEntry(m_frameId, 0, this, text.Get(), disabled);
    }
    FrameSetMouseInput(m_frameId, CM_MENU_MOUSE_INPUT);
    // The tooltip goes only with a greyed entry, and entry is still 0 when none was created.
    if (entry && disabled) {
        const CmText tooltip(CM_COMMANDER_TOOLTIP);
        ContextMenuEntrySetToolTip(entry, tooltip.Get());
    }
    FrameInvalidateMeasure(m_frameId);
}

void CmCommander::OnEntryClick(uint32_t entryId) {
    if (entryId != 0)
        return;
    // Without a join service the click changes nothing but is reported by the data check; the menu
    // closes either way.
    if (s_commander.joinSquad)
        s_commander.joinSquad(m_agentId);
    else
        (void)DATA_CHECK_OK(false, "commander menu: no squad request for agent %u", m_agentId);
    FrameClose(m_frameId);
}

void CmCommander::OnDestroy() { CtlArtForget(m_frameId); }

void CmCommander::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT)
        ContextMenuDrawBackground(m_frameId, in);
    else if (msgId == FRAME_MSG_UPDATE)
        ContextMenuRefit(m_frameId);
}

void CmCommanderProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CmCommander>::Proc(hdr, in, out);
}

// Null for id 0 and for frames of another class, so CmCommanderOpen can pass the result of a
// failed creation.
CmCommander* CmCommanderGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, CmCommanderProc) ? static_cast<CmCommander*>(FrameGetInstance(frameId))
                                                               : nullptr;
}

uint32_t CmCommanderOpen(uint32_t parentId, uint32_t childCode, uint32_t agentId, Coord2f point) {
    // The preset style is taken off because the parameter is null: no notify target is handed
    // over.
    const uint32_t menu = CmReplaceChild(parentId, CM_COMMANDER_STYLE & ~FRAME_STYLE_INSTANCE_PRESET, childCode,
                                       CmCommanderProc, nullptr);
    CmCommander* commander = CmCommanderGet(menu);
    if (!commander)
        return 0;
    commander->SetCommander(agentId);
    // Comes after SetCommander because ContextMenuPlaceAt reads the native size, which depends on
    // the entries.
    ContextMenuPlaceAt(menu, point);
    return menu;
}

// ---- pet ----

namespace {

class CmRangerPet final : public CCmListWrapper {
public:
    static constexpr FrameProc FRAME_PROC = CmRangerPetProc;

    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        // The flag word is read here and not kept, since it is a local of CmRangerPetOpen.
        const uint32_t word = *static_cast<const uint32_t*>(createParam);
        const uint32_t list = ContextMenuCreateEmbedded(m_frameId, CM_ITEM_CHILD_LIST);
        if (word & CM_PET_SHOW) {
            const CmText text(CM_PET_TEXT);
            // The conditional takes the whole masked test: the entry is greyed when the disabled
            // bit is set in the word.
            ContextMenuAddEntry(list, 0, text.Get(), word & CM_PET_DISABLED ? CM_ENTRY_FLAG_DISABLED : 0);
        }
    }

protected:
    void OnChosen(uint32_t entryId) override {
        if (entryId != 0)
            return;
        // The kennel's open request does nothing while the kennel is open.
        CDialogManager* dialogs = DialogManagerGet();
        // Without a dialog manager, or with the dialog already open, the choice only closes the
        // menu.
        if (dialogs && !dialogs->IsDialogOpen(CM_PET_KENNEL_DIALOG))
            dialogs->Open(CM_PET_KENNEL_SLOT);
        // Destroys the wrapper at once. The list then finds its own frame gone and skips its own
        // FrameDestroy.
        FrameDestroy(m_frameId);
    }
};

}  // namespace

void CmRangerPetProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CmRangerPet>::Proc(hdr, in, out);
}

uint32_t CmRangerPetOpen(uint32_t parentId, uint32_t childCode, Coord2f point) {
    uint32_t word = CM_PET_SHOW;
    const uint32_t menu = CmReplaceChild(parentId, CONTEXT_MENU_STYLE, childCode, CmRangerPetProc, &word);
    if (menu)
        ContextMenuPlaceAt(menu, point);
    return menu;
}

// ---- item definition ----

namespace {

// Carries the create parameters from CmItemDefOpen to OnCreate; it lives on the opener's stack
// only while the menu is being created.
struct CmItemDefParam {
    const void* definition;
    uint32_t contentType;
};

class CmItemDef final : public CCmListWrapper {
public:
    static constexpr FrameProc FRAME_PROC = CmItemDefProc;

    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        const auto* param = static_cast<const CmItemDefParam*>(createParam);
        // Only the pointer is copied, and it is handed on when the entry is chosen, so the
        // definition must outlive the menu.
        m_definition = param->definition;
        m_contentType = param->contentType;
        ASSERTMSG(m_definition, "m_contentDef");
        // The list is created even if no entry follows; CmItemDefOpen looks for that empty list to
        // tell that there is nothing to offer.
        const uint32_t list = ContextMenuCreateEmbedded(m_frameId, CM_ITEM_CHILD_LIST);
        // Only the two types the preview knows get the entry.
        if (m_contentType == CM_ITEM_DEF_TYPE_ITEM || m_contentType == CM_ITEM_DEF_TYPE_OTHER) {
            const CmText text(CM_ITEM_DEF_TEXT);
            ContextMenuAddEntry(list, 0, text.Get(), 0);
        } else {
            (void)DATA_CHECK_OK(false, "item menu: no preview for content type %u", m_contentType);
        }
    }

protected:
    // The dialog manager's previews: an item definition (slot 59) or a
    // skin (slot 57) in the item preview window. Without the window nothing
    // opens; the choice is logged.
    void OnChosen(uint32_t entryId) override {
        if (entryId != 0)
            return;
        CDialogManager* dialogs = DialogManagerGet();
        ScnDialogArgs args;
        // The definition travels as an integer in the dialog's first argument, whichever slot is
        // opened.
        args.a = reinterpret_cast<uintptr_t>(m_definition);
        // OnCreate adds an entry for just two types, so a type that is not the item type here is
        // the other one and goes to the skin slot.
        const uint32_t slot = m_contentType == CM_ITEM_DEF_TYPE_ITEM ? CM_ITEM_DEF_SLOT_ITEM : CM_ITEM_DEF_SLOT_SKIN;
        if (!dialogs || !dialogs->Open(slot, args))
            LogPrintfA(LOG_DEBUG, "item menu: no item preview window for the definition (type %u)", m_contentType);
    }

private:
    const void* m_definition = nullptr;
    uint32_t m_contentType = 0;
};

}  // namespace

void CmItemDefProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CmItemDef>::Proc(hdr, in, out); }

uint32_t CmItemDefOpen(uint32_t parentId, uint32_t childCode, Coord2f point, const void* definition,
                       uint32_t contentType) {
    CmItemDefParam param{definition, contentType};
    const uint32_t menu = CmReplaceChild(parentId, CONTEXT_MENU_STYLE, childCode, CmItemDefProc, &param);
    if (!menu)
        return 0;
    // An unsupported type leaves the list without children. The menu is then destroyed before it
    // is placed, and the caller gets 0 as if it had not been created.
    if (!FrameGetRelated(FrameGetChild(menu, CM_ITEM_CHILD_LIST), FRAME_REL_FIRST_CHILD, 0)) {
        FrameDestroy(menu);
        return 0;
    }
    ContextMenuPlaceAt(menu, point);
    return menu;
}

// ---- crafting ----

namespace {

class CmCrafting final : public CCmListWrapper {
public:
    static constexpr FrameProc FRAME_PROC = CmCraftingProc;

    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        const auto* facts = static_cast<const CmCraftingFacts*>(createParam);
        const uint32_t list = ContextMenuCreateEmbedded(m_frameId, CM_ITEM_CHILD_LIST);
        ASSERTMSG(list, "frameId");
        // Each entry has its own condition, so any mix can appear, or none. Entries are added in
        // the order 1, 2, 0, but the ids decide what is reported: the entry with id 0 gives
        // notification 3 though it is added last.
        if (facts->definitionCraftable && facts->levelAllows) {
            const CmText text(CM_CRAFTING_TEXT_1);
            ContextMenuAddEntry(list, 1, text.Get(), 0);
        }
        if (facts->usable) {
            const CmText text(CM_CRAFTING_TEXT_2);
            ContextMenuAddEntry(list, 2, text.Get(), 0);
        }
        if (facts->withEntry0) {
            const CmText text(CM_CRAFTING_TEXT_0);
            ContextMenuAddEntry(list, 0, text.Get(), 0);
        }
    }

protected:
    // Entry 0 → 3, 1 → 4, 2 → 5, from the menu's own frame.
    void OnChosen(uint32_t entryId) override {
        // Does not close the menu itself: the list destroys itself after the choice, and the base
        // class then takes the wrapper along.
        if (entryId <= 2)
            FrameNotify(m_frameId, 3 + entryId, 0, nullptr);
    }
};

}  // namespace

void CmCraftingProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CmCrafting>::Proc(hdr, in, out); }

uint32_t CmCraftingOpen(uint32_t parentId, uint32_t childCode, Coord2f point, const CmCraftingFacts& facts) {
    // A create parameter is not const, so a local copy is passed and the caller's facts stay
    // untouched.
    CmCraftingFacts copy = facts;
    const uint32_t menu = CmReplaceChild(parentId, CONTEXT_MENU_STYLE, childCode, CmCraftingProc, &copy);
    if (menu)
        ContextMenuPlaceAt(menu, point);
    return menu;
}

// ---- subgroup ----

uint32_t CmSubgroupEntries(bool base, int32_t subgroup, bool subgroupFlag, bool allFlag) {
    if (!base)
        return 0;
    uint32_t entries = 0;
    // With -1 there is no single subgroup, and only the whole-squad pair remains.
    if (subgroup != -1)
        entries |= subgroupFlag ? 0x2 : 0x1;
    entries |= allFlag ? 0x8 : 0x4;
    return entries;
}

// Works out the entries from the current squad state and rebuilds them. The states are read once,
// so an open menu does not follow later lock changes.
void CmSubgroup::SetSubgroup(int32_t subgroup) {
    m_subgroup = subgroup;
    const PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CChannel* squad = portal ? portal->GetClientSquad() : nullptr;
    // All three conditions are needed: a squad, of this channel type, and the account flag. If one
    // fails, the mask is 0.
    const bool base = squad && squad->GetType() == PORTAL_CHANNEL_TYPE_SQUAD2 &&
                      AccountCliTestConfigFlag(CM_SUBGROUP_ACCOUNT_FLAG);
    const SquadClient::CContext* context = SquadClientContext();
    // The sign is tested before the cast, because a negative subgroup would become a huge unsigned
    // index.
    const bool a = context && subgroup >= 0 && context->IsSubgroupLocked(static_cast<uint32_t>(subgroup));
    const bool b = context && context->IsSubgroupLocked(CM_SUBGROUP_ALL);
    const uint32_t entries = CmSubgroupEntries(base, subgroup, a, b);
    if (!entries) {
        // With nothing to offer the menu removes itself. The return must follow at once, and a
        // caller must check that the frame still exists before using it.
        FrameDestroy(m_frameId);
        return;
    }
    // All four codes are cleared, not just those about to be filled, so a second call leaves no
    // entry from an earlier state.
    for (uint32_t code = 0; code < 4; ++code)
        if (const uint32_t old = FrameGetChild(m_frameId, code))
            FrameDestroy(old);
    for (uint32_t code = 0; code < 4; ++code) {
        if (!(entries & (1u << code)))
            continue;
        const CmText text(CM_SUBGROUP_TEXTS[code]);
        ContextMenuCreateEntry(m_frameId, code, this, text.Get(), false);
    }
    FrameSetMouseInput(m_frameId, CM_MENU_MOUSE_INPUT);
    FrameInvalidateMeasure(m_frameId);
}

void CmSubgroup::OnEntryClick(uint32_t entryId) {
    ASSERTMSG(entryId <= 3, "No valid case for switch variable 'childCode'");
    const uint32_t frameId = m_frameId;
    // Ids 2 and 3 mean the whole squad, and the even ids lock. So 1 unlocks the stored subgroup,
    // and 2 locks everyone.
    const bool all = entryId >= 2;
    if (SquadClient::CContext* squad = SquadClientContext()) {
        // For a single subgroup the stored number must not be negative, as it is cast to unsigned;
        // the whole-squad entries do not use it.
        if (all || m_subgroup >= 0)
            squad->SetSubgroupLocked(all ? CM_SUBGROUP_ALL : static_cast<uint32_t>(m_subgroup),
                                     entryId == 0 || entryId == 2);
    }
    // Changing the lock may already have closed the menu, so the copied id is checked instead of
    // touching the object.
    if (FrameIsValid(frameId) && !FrameIsDestroying(frameId))
        FrameDestroy(frameId);
}

void CmSubgroup::OnDestroy() { CtlArtForget(m_frameId); }

void CmSubgroup::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT)
        ContextMenuDrawBackground(m_frameId, in);
    else if (msgId == FRAME_MSG_UPDATE)
        ContextMenuRefit(m_frameId);
}

void CmSubgroupProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CmSubgroup>::Proc(hdr, in, out); }

CmSubgroup* CmSubgroupGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, CmSubgroupProc) ? static_cast<CmSubgroup*>(FrameGetInstance(frameId))
                                                              : nullptr;
}

}  // namespace Ui
