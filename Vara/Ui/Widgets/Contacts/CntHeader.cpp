// The contacts header: the status selector, the player's card and the
// add-by-name input.

#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Contacts/CntHeader.h"

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"

namespace Ui {

namespace {

// Builds the strip from child frames and opens them to callers through free functions that check a
// frame's class first. A status the player picks travels from the drop list's notification to the
// portal, and a status the portal reports comes back as a selection, with a flag to keep the two
// directions apart. Typed text goes to the owner at once, while a submit becomes a portal request
// whose id holds back the next submit until its reply. The bound selector and the input register
// with the portal context on creation and unregister on destruction, unless the context is
// destroyed first.
constexpr uint32_t STATUS_SELECTOR_STYLES = 0x210;
constexpr uint32_t USER_CARD_STYLES = 0;
constexpr uint32_t ADD_INPUT_STYLES = 0x10;
constexpr uint32_t STATUS_LIST_STYLES = 0x30;
constexpr uint32_t ADD_EDIT_STYLES = 0x2030;
constexpr uint32_t ADD_BUTTON_STYLES = 0x30;
constexpr float STATUS_SELECTOR_WIDTH = 200, HEADER_ROW_HEIGHT = 28, ADD_BUTTON_WIDTH = 90, HEADER_GAP = 5, HEADER_RIGHT_KEEP = 15;
constexpr int32_t USER_CARD_FONT = 5;

// The text control takes coded text, so the plain string is wrapped as a literal first. The array
// lives until the end of the call, which keeps the pointer valid while the control reads it.
void CntSetText(uint32_t text, const char16_t* literal) {
    TArray<char16_t> coded;
    UiLiteral(&coded, literal);
    CtlTextSetCodedText(text, coded.Data());
}

// ---- the status selector ----

class CCntStatusSelector final : public CCtlController, private PortalClient::IContextNotify {
public:
    void OnCreate(void*) override {
        const uint32_t list = FrameCreate(m_frameId, STATUS_LIST_STYLES, CNT_STATUS_CHILD_LIST, CtlDropListStdProc, nullptr);
        // A name's index is the value stored with its entry, and OnFrameMsg later casts that value
        // to EPortalStatus. The order here must therefore follow the status numbers from 0.
        static constexpr const char16_t* NAMES[] = {u"Invisible", u"Away", u"Online"};
        for (int32_t status = 0; status < 3; ++status) {
            TArray<char16_t> coded;
            UiLiteral(&coded, NAMES[status]);
            CtlDropListAddText(list, status, TextCoded(coded.Data()));
        }
        // The header's selector is created with 0x210, which contains the bound bit 0x200. Without
        // that bit m_portal stays null, so the selector starts at online, hears no status changes
        // and sends none.
        m_bound = FrameTestStyles(m_frameId, CNT_STATUS_STYLE_BOUND) != 0;
        m_portal = m_bound ? PortalClientContextGet() : nullptr;
        const PortalClient::CUser* client = m_portal ? m_portal->GetClientUser() : nullptr;
        Select(static_cast<int32_t>(client ? client->GetStatus() : PORTAL_STATUS_ONLINE));
        if (m_portal)
            m_portal->RegisterContextNotify(this);
    }
    void OnDestroy() override {
        if (m_portal)
            m_portal->UnregisterContextNotify(this);
        m_portal = nullptr;
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{STATUS_SELECTOR_WIDTH, HEADER_ROW_HEIGHT}; }
    void OnArrange(FrameArrangeRecord* record) override {
        FrameSetPosSize(List(), Coord2f{0, 0}, Coord2f{record->width, record->height});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        // The player's choice in the popup (not a selection set from here);
        // invisible (0) is one of the choices.
        if (notice->childCode != CNT_STATUS_CHILD_LIST || notice->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION ||
            !notice->value || m_selecting)
            return;
        const int32_t status = CtlDropListGetSelectedValue(List());
        // Only values from 0 up to, but not including, PORTAL_STATUS_LFG may be cast and sent. A
        // negative value from the list is dropped here.
        if (m_bound && m_portal && status >= 0 && status < static_cast<int32_t>(PORTAL_STATUS_LFG))
            (void)m_portal->SetStatus(static_cast<EPortalStatus>(status));
    }
    // Looking for group shows as online; it is never offered.
    void Select(int32_t status) {
        if (status == static_cast<int32_t>(PORTAL_STATUS_LFG))
            status = PORTAL_STATUS_ONLINE;
        // A status with no entry in the list leaves the earlier selection standing. Only the three
        // values added in OnCreate can be selected.
        if (!CtlDropListHasEntry(List(), status))
            return;
        // The flag must be up before the selection is set. OnFrameMsg ignores a selection notice
        // that arrives while it is up, so a status coming from the portal is not sent back as if
        // the player had chosen it.
        m_selecting = true;
        CtlDropListSetSelection(List(), status);
        m_selecting = false;
    }
    int32_t Selected() const { return CtlDropListGetSelectedValue(List()); }

private:
    uint32_t List() const { return FrameGetChild(m_frameId, CNT_STATUS_CHILD_LIST); }
    void OnUserStatusChanged(PortalClient::CUser* user) override {
        // The notification can concern another user, so the pointer is compared with the client's
        // own user before the selection moves.
        if (user && m_portal && user == m_portal->GetClientUser())
            Select(static_cast<int32_t>(user->GetStatus()));
    }
    // Clearing the pointer makes OnDestroy skip the unregister call, which would otherwise go to a
    // context that no longer exists.
    void OnContextDestroying() override { m_portal = nullptr; }

    PortalClient::CContext* m_portal = nullptr;
    bool m_bound = false;
    bool m_selecting = false;
};

// ---- the add-by-name input ----

class CCntAddByName final : public CCtlController, private PortalClient::IContextNotify {
public:
    void OnCreate(void* param) override {
        // The cast from void* is unchecked, so the creator must pass a pointer already converted
        // to ICntAddByNameOwner*. A pointer to the derived class may hold a different address. The
        // pointer is kept without ownership, so the owner has to outlive the notices this input
        // sends.
        m_owner = static_cast<ICntAddByNameOwner*>(param);
        const uint32_t edit = FrameCreate(m_frameId, ADD_EDIT_STYLES, CNT_ADD_CHILD_EDIT, CtlEditBoxProc, nullptr);
        CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, CNT_ADD_NAME_CHARS);
        const uint32_t button = FrameCreate(m_frameId, ADD_BUTTON_STYLES, CNT_ADD_CHILD_BUTTON, CtlBtnNormalProc, nullptr);
        FrameEnable(button, false);
        // This has to follow the creation of both children, because it sets the button's text and
        // the box's hint through their frames.
        SetBlockMode(false);
        if ((m_portal = PortalClientContextGet()))
            m_portal->RegisterContextNotify(this);
    }
    void OnDestroy() override {
        if (m_portal)
            m_portal->UnregisterContextNotify(this);
        m_portal = nullptr;
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{record->maxWidth, HEADER_ROW_HEIGHT}; }
    void OnArrange(FrameArrangeRecord* record) override {
        // The button keeps its 90 units and the box takes what remains after the gap. At a width
        // of 885 the box gets 885 - 90 - 5 = 790 and the button starts at 795. At 95 or less the
        // box shrinks to 0 rather than going negative.
        const float editWidth = record->width > ADD_BUTTON_WIDTH + HEADER_GAP ? record->width - ADD_BUTTON_WIDTH - HEADER_GAP : 0;
        FrameSetPosSize(Edit(), Coord2f{0, 0}, Coord2f{editWidth, record->height});
        FrameSetPosSize(Button(), Coord2f{editWidth + HEADER_GAP, 0}, Coord2f{ADD_BUTTON_WIDTH, record->height});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        if (notice->childCode == CNT_ADD_CHILD_EDIT && notice->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            // The extra element holds the terminator after the 64 characters the box accepts.
            char16_t text[CNT_ADD_NAME_CHARS + 1] = {};
            CtlEditGetText(Edit(), CNT_ADD_NAME_CHARS + 1, text);
            if (m_owner)
                m_owner->OnAddByNameText(text);
            // Text typed while a request is in flight still reaches the owner, but the button
            // stays disabled until the reply.
            FrameEnable(Button(), text[0] != 0 && !m_pending);
        } else if (notice->childCode == CNT_ADD_CHILD_EDIT && notice->notifyId == CTL_EDIT_NOTIFY_ENTER) {
            // The name goes; the keys go back to the game.
            Submit();
            ReleaseKeys();
        } else if (notice->childCode == CNT_ADD_CHILD_EDIT && notice->notifyId == CTL_EDIT_NOTIFY_ESCAPE) {
            ReleaseKeys();
        } else if (notice->childCode == CNT_ADD_CHILD_BUTTON && notice->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Submit();
        }
    }

    // A click of the button, or Enter in the box.
    void Submit() {
        // Enter in the box gets here even while the button is disabled, so the limit of one
        // request at a time has to be enforced here too.
        if (m_pending)
            return;
        char16_t text[CNT_ADD_NAME_CHARS + 1] = {};
        CtlEditGetText(Edit(), CNT_ADD_NAME_CHARS + 1, text);
        // The text was copied out above, so the box can be emptied before the request is made. The
        // owner is then told of the empty text, so that a filter fed by this input does not stay
        // on the submitted name.
        CtlEditSetText(Edit(), u"");
        if (m_owner)
            m_owner->OnAddByNameText(u"");
        FrameEnable(Button(), false);
        if (!text[0] || !m_portal)
            return;
        // The relation is chosen from the mode at this moment, so switching between add and block
        // afterwards does not alter a request already made. The returned id is both the busy mark
        // and the key by which OnTransactionReply knows its answer. A zero id leaves the input
        // free for another submit.
        m_pending = m_portal->ContactRequestByName(text, m_block ? CNT_RELATION_BLOCK : CNT_RELATION_FOLLOW);
        // A name the portal cannot resolve is told by the error context.
        if (m_pending)
            (void)ErrorContextGet()->RegisterPortalTransaction(m_pending);
    }
    void SetBlockMode(bool block) {
        m_block = block;
        TArray<char16_t> coded;
        UiLiteral(&coded, block ? u"Block" : u"Add");
        CtlBtnSetText(Button(), TextCoded(coded.Data()));
        // The hint is coded; the box keeps its own copy.
        UiLiteral(&m_hint, block ? u"Name to block" : u"Name to add, or words to find");
        CtlEditSendValue(Edit(), CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(m_hint.Data()));
    }
    bool IsBlockMode() const { return m_block; }
    uint32_t Pending() const { return m_pending; }

private:
    uint32_t Edit() const { return FrameGetChild(m_frameId, CNT_ADD_CHILD_EDIT); }
    // The box (or its inner edit) lets the keyboard focus go.
    void ReleaseKeys() { FrameKillFocus(Edit()); }
    uint32_t Button() const { return FrameGetChild(m_frameId, CNT_ADD_CHILD_BUTTON); }
    void OnTransactionReply(uint32_t transactionId, const NetErrorInfo&) override {
        // Replies to other transactions can arrive here as well. Only the one with the stored id
        // ends the wait.
        if (!m_pending || transactionId != m_pending)
            return;
        m_pending = 0;
        FrameEnable(Button(), true);
    }
    void OnContextDestroying() override { m_portal = nullptr; }

    ICntAddByNameOwner* m_owner = nullptr;
    PortalClient::CContext* m_portal = nullptr;
    uint32_t m_pending = 0;
    bool m_block = false;
    TArray<char16_t> m_hint;
};

// ---- the header ----

class CCntHeader final : public CCtlController {
public:
    void OnCreate(void* param) override {
        FrameCreate(m_frameId, STATUS_SELECTOR_STYLES, CNT_HEADER_CHILD_STATUS, CntStatusSelectorProc, nullptr);
        const uint32_t card = FrameCreate(m_frameId, USER_CARD_STYLES, CNT_HEADER_CHILD_CARD, CtlTextProc, nullptr);
        CtlTextSetFont(card, USER_CARD_FONT);
        const PortalClient::CContext* portal = PortalClientContextGet();
        const PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
        // With no portal context or no client user the card gets an empty text.
        CntSetText(card, client ? client->GetDisplayName() : u"");
        // The header passes its own create parameter on untouched, so the pointer rule in
        // CCntAddByName::OnCreate binds whoever creates the header.
        FrameCreate(m_frameId, ADD_INPUT_STYLES, CNT_HEADER_CHILD_ADD, CntAddByNameProc, param);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{CNT_HEADER_WIDTH, CNT_HEADER_HEIGHT};
    }
    // From the top down (y grows upward): the selector and the card side
    // by side, then the input across below them.
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t selector = FrameGetChild(m_frameId, CNT_HEADER_CHILD_STATUS);
        const uint32_t card = FrameGetChild(m_frameId, CNT_HEADER_CHILD_CARD);
        const Coord2f max{record->width, record->height};
        const Coord2f selectorSize = FrameMeasure(selector, max);
        const Coord2f cardSize = FrameMeasure(card, max);
        // The taller of the two children sets the height of the upper row. The card is given that
        // full height, while the selector keeps its own and sits against the top edge.
        const float band = selectorSize.y > cardSize.y ? selectorSize.y : cardSize.y;
        float top = record->height;
        FrameSetPosSize(selector, Coord2f{0, top - selectorSize.y}, selectorSize);
        FrameSetPosSize(card, Coord2f{selectorSize.x + 10, top - band}, Coord2f{cardSize.x, band});
        top -= band + HEADER_GAP;
        const float width = record->width > HEADER_RIGHT_KEEP ? record->width - HEADER_RIGHT_KEEP : 0;
        // The input takes up to 28 units of what is left below the row, and never less than 0.
        // With a height of 60 and a row of 28, top becomes 60 - 28 - 5 = 27, so the input is 27
        // high and its lower edge lies at 0.
        const float height = top > HEADER_ROW_HEIGHT ? HEADER_ROW_HEIGHT : (top > 0 ? top : 0);
        FrameSetPosSize(FrameGetChild(m_frameId, CNT_HEADER_CHILD_ADD), Coord2f{0, top - height},
                        Coord2f{width, height});
    }
};

// The class check is what makes the cast valid, so C must be the controller that proc instantiates
// through TCtlInstance. A zero frame or one of another class gives null, which each caller turns
// into a neutral result.
template <class C>
C* CntGet(uint32_t frame, FrameProc proc) {
    return frame && FrameHasClass(frame, proc) ? static_cast<C*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace

void CntHeaderProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCntHeader>::Proc(hdr, in, out); }
void CntStatusSelectorProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCntStatusSelector>::Proc(hdr, in, out);
}
void CntAddByNameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCntAddByName>::Proc(hdr, in, out);
}

void CntHeaderSetAddMode(uint32_t header, bool block) {
    if (header && FrameHasClass(header, CntHeaderProc))
        CntAddByNameSetBlockMode(FrameGetChild(header, CNT_HEADER_CHILD_ADD), block);
}
void CntAddByNameSetBlockMode(uint32_t input, bool block) {
    if (auto* add = CntGet<CCntAddByName>(input, CntAddByNameProc))
        add->SetBlockMode(block);
}
bool CntAddByNameIsBlockMode(uint32_t input) {
    const auto* add = CntGet<CCntAddByName>(input, CntAddByNameProc);
    return add && add->IsBlockMode();
}
uint32_t CntAddByNamePending(uint32_t input) {
    const auto* add = CntGet<CCntAddByName>(input, CntAddByNameProc);
    return add ? add->Pending() : 0;
}
// A frame that is not a status selector gives -1, which is distinct from invisible at 0.
int32_t CntStatusSelectorGetSelected(uint32_t selector) {
    const auto* s = CntGet<CCntStatusSelector>(selector, CntStatusSelectorProc);
    return s ? s->Selected() : -1;
}

}  // namespace Ui
