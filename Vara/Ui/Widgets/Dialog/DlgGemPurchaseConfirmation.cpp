// The gem purchase confirmation dialog.

#include "Vara/Ui/Widgets/Dialog/DlgGemPurchaseConfirmation.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/IconValueMeter.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace DlgGemPurchaseFile {

// Shows a purchase's description and price in a dialog page and reports the player's choice to the
// opener. OnCreate builds the children with the amount hidden and Confirm disabled, and SetPrice
// fills in the price and enables the button. Wallet changes arrive through OnCurrencyChanged,
// which makes the amount anew so that its colour follows the balance. Confirm or Cancel sends a
// notification and then closes the page. The wallet pointer is kept only while the page is
// registered with it, and both OnDestroy and OnCurrencyMgrDestroyed end that.
constexpr uint32_t STYLES = 0x30, CHILD_STYLES = 0x30;
constexpr uint32_t MOUSE_INPUT = 0x11F;
constexpr uint32_t COLUMN = 148, CHILD = 276, ROW = 265, BUTTON = 152;
constexpr uint32_t GEM_ART = 501735;
constexpr uint32_t BACKGROUND = 34, MASKS = 6, WIPE = 1;

// Takes the place of the controlled player's wallet when set. The page looks it up once, in
// OnCreate, so a later change does not move an open page to another wallet.
CharClient::CCurrencyMgr* s_wallet = nullptr;

CharClient::CCurrencyMgr* PlayerWallet() {
    if (s_wallet)
        return s_wallet;
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    return player ? &player->GetCurrencyMgr() : nullptr;
}

// Takes the result of FrameGetChild as it comes: a missing child is 0 and is left alone.
void Show(uint32_t frame, bool on) {
    if (frame)
        FrameShow(frame, on);
}
void Enable(uint32_t frame, bool on) {
    if (frame)
        FrameEnable(frame, on);
}

class CGemPurchase final : public CCtlController, private CharClient::ICurrencyMgrNotify {
public:
    void OnCreate(void* param) override {
        const auto* params = static_cast<const GemPurchaseParams*>(param);
        ASSERTMSG(params, "parameters");
        // A missing wallet is accepted: Balance then gives 0 and no currency notifications arrive.
        if ((m_wallet = PlayerWallet()))
            m_wallet->RegisterNotify(this);
        // Margins and background belong to the surrounding dialog, so they are set only when the
        // parent really is one.
        if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && FrameHasClass(dialog, CtlDialogProc)) {
            CtlDialogSetContentMargins(dialog, Rect2f{10, 10, 10, 10});
            CtlDialogSetBackgroundBase(dialog, BACKGROUND);
            CtlDialogSetBackgroundMask(dialog, MASKS);
            CtlDialogSetBackgroundMask2(dialog, MASKS);
            CtlDialogSetBackgroundWipe(dialog, WIPE);
        }
        if (auto* image = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, CHILD_STYLES, DLG_GEM_IMAGE, nullptr))
            image->SetImageWhole(CtlArtFileName(GEM_ART).chars, Coord2f{64, 64});
        for (uint32_t code : {DLG_GEM_DESCRIPTION, DLG_GEM_PRICE_LABEL})
            if (const uint32_t text = FrameCreate(m_frameId, CHILD_STYLES, code, CtlTextProc, nullptr))
                FrameSetMouseInput(text, 0);
        UiSetLiteralText(FrameGetChild(m_frameId, DLG_GEM_DESCRIPTION), params && params->description ? params->description : u"");
        UiSetLiteralText(FrameGetChild(m_frameId, DLG_GEM_PRICE_LABEL), u"Finding the price...");
        // The amount's frame exists from the start but stays hidden, so that the placeholder 0 is
        // not taken for a price.
        CreateAmount(0);
        Show(FrameGetChild(m_frameId, DLG_GEM_PRICE), false);
        Button(DLG_GEM_CONFIRM, u"Confirm");
        Enable(FrameGetChild(m_frameId, DLG_GEM_CONFIRM), false);
        Button(DLG_GEM_CANCEL, u"Cancel");
        // With GEM_PRICE_ASK, or without parameters, OnCreate ends in the waiting state: the
        // amount hidden and Confirm disabled.
        if (params && params->price != GEM_PRICE_ASK)
            SetPrice(params->price);
    }
    void OnDestroy() override {
        if (m_wallet)
            m_wallet->UnregisterNotify(this);
        m_wallet = nullptr;
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->Clear();
        // The image stands in the left column; the right one stacks the description, the price
        // line and the button row. Each Begin needs its own End, the innermost closed first.
        layout->BeginRow(0x112);
        layout->BeginColumn(COLUMN);
        layout->AddFrameSized(DLG_GEM_IMAGE, COLUMN, Coord2f{64, 64}, CTL_DIMS_FIXED);
        layout->AddSpace(10, 0x110);
        layout->End();
        layout->BeginColumn(COLUMN);
        layout->AddFrame(DLG_GEM_DESCRIPTION, CHILD);
        layout->AddSpace(10, 0x110);
        layout->BeginRow(CHILD);
        layout->AddFrame(DLG_GEM_PRICE_LABEL, COLUMN);
        layout->AddSpace(2, 0x4);
        layout->AddFrame(DLG_GEM_PRICE, COLUMN);
        layout->End();
        layout->BeginRow(ROW);
        layout->AddFrame(DLG_GEM_CANCEL, BUTTON);
        layout->AddFrame(DLG_GEM_CONFIRM, BUTTON);
        layout->End();
        layout->End();
        layout->End();
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // The base class measures first and its result is only ever raised to the minimum, so
        // larger content still makes the page larger.
        CCtlController::OnMeasure(record);
        record->nativeSize->x = std::max(record->nativeSize->x, DLG_GEM_MIN_WIDTH);
        record->nativeSize->y = std::max(record->nativeSize->y, DLG_GEM_MIN_HEIGHT);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->notifyId != 3 || !FrameGetChild(m_frameId, DLG_GEM_CONFIRM))
            return;
        // Only the two buttons decide; any other child's notification (the
        // amount display's, a tooltip's) leaves the dialog open.
        // The opener hears the dialog frame (the page's parent).
        const uint32_t self = m_frameId;
        const uint32_t dialog = FrameGetParent(m_frameId);
        // A page that does not sit in a dialog reports from its own frame instead.
        const uint32_t teller = dialog && FrameHasClass(dialog, CtlDialogProc) ? dialog : self;
        if (record->childCode == DLG_GEM_CONFIRM) {
            if (!FrameIsEnabled(FrameGetChild(m_frameId, DLG_GEM_CONFIRM)))
                return;
            record->handled = 1;
            // Disabled before the notification goes out, so that a second click arriving while the
            // opener handles the first fails the enabled test above and sends nothing.
            Enable(FrameGetChild(m_frameId, DLG_GEM_CONFIRM), false);
            // The opener gets a pointer to this member, so the price must be read while the page
            // still exists.
            m_decided = m_price;
            FrameNotify(teller, DLG_GEM_NOTIFY_CONFIRM, 0, &m_decided);
        } else if (record->childCode == DLG_GEM_CANCEL) {
            record->handled = 1;
            Enable(FrameGetChild(m_frameId, DLG_GEM_CONFIRM), false);
            FrameNotify(teller, DLG_GEM_NOTIFY_CANCEL, 0, nullptr);
        } else {
            return;
        }
        // The opener may already have closed the dialog while handling the notification. From
        // there on no member is used, only the local frame id, and it is tested before closing.
        if (FrameIsValid(self))
            FrameClose(self);
    }

    uint32_t m_price = 0;
    // m_known is separate from m_price because 0 can be a real price and cannot also stand for one
    // not yet set.
    bool m_known = false, m_red = false;

private:
    void Button(uint32_t code, const char16_t* label) {
        TArray<char16_t> coded;
        UiLiteral(&coded, label);
        if (const uint32_t button = FrameCreate(m_frameId, STYLES, code, CtlBtnNormalProc, coded.Data()))
            FrameSetMouseInput(button, MOUSE_INPUT);
    }
    // Replacing the meter also drops a red colour set on the old one. Visibility is not carried
    // over, so the callers set it afterwards.
    void CreateAmount(uint32_t amount) {
        FrameDestroyIfValid(FrameGetChild(m_frameId, DLG_GEM_PRICE));
        const uint32_t meter = FrameCreate(m_frameId, STYLES, DLG_GEM_PRICE, Ui::GemMeterProc, nullptr);
        // The amount travels in the pointer value itself, unlike the colour in Colour, which is
        // passed by address.
        if (meter)
            FrameSendMsg(meter, Ui::MONEY_METER_MSG_SET_AMOUNT, reinterpret_cast<void*>(uintptr_t{amount}), nullptr);
    }
    uint32_t Balance() const {
        return m_wallet ? m_wallet->GetConfiguredCurrencyAmount(CharClient::CURRENCY_CONFIG_PORTAL_WALLET) : 0;
    }
    // The price in red while the wallet holds less.
    void Colour() {
        // Strictly less: at a price of 800 a balance of 800 keeps the normal colour and 799 turns
        // red. Nothing here sets the normal colour back, so CreateAmount must run first.
        m_red = Balance() < m_price;
        if (!m_red)
            return;
        uint32_t red = DLG_GEM_PRICE_RED;
        FrameSendMsg(FrameGetChild(m_frameId, DLG_GEM_PRICE), Ui::MONEY_METER_MSG_SET_COLOR, &red, nullptr);
    }
    void SetPrice(uint32_t price) {
        m_price = price;
        m_known = true;
        UiSetLiteralText(FrameGetChild(m_frameId, DLG_GEM_PRICE_LABEL), u"Price:");
        CreateAmount(price);
        Colour();
        Show(FrameGetChild(m_frameId, DLG_GEM_PRICE), true);
        // Does not depend on the balance: a price above it is coloured, but Confirm is still
        // enabled.
        Enable(FrameGetChild(m_frameId, DLG_GEM_CONFIRM), true);
        RebuildLayout();
    }
    void RebuildLayout() {
        BuildLayout(&m_layout);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }
    // Every change of the gem wallet colours the price anew, a balance
    // that fell to 0 included.
    void OnCurrencyChanged(CharClient::CCurrencyMgr* wallet, uint32_t currencyId, uint32_t) override {
        ASSERTMSG(m_wallet == wallet, "m_currencyMgr == currencyMgr");
        if (m_wallet != wallet || !m_known ||
            !CharClient::CCurrencyMgr::IsConfiguredCurrency(CharClient::CURRENCY_CONFIG_PORTAL_WALLET, currencyId))
            return;
        // Remembered before CreateAmount destroys the old frame, because the new one has to be put
        // back into the same state.
        const bool shown = FrameIsShown(FrameGetChild(m_frameId, DLG_GEM_PRICE));
        CreateAmount(m_price);
        Colour();
        Show(FrameGetChild(m_frameId, DLG_GEM_PRICE), shown);
        RebuildLayout();
    }
    void OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr* wallet) override {
        ASSERTMSG(m_wallet == wallet, "m_currencyMgr == currencyMgr");
        // Clearing the pointer keeps OnDestroy from unregistering with a wallet that is gone, and
        // later balances read as 0.
        if (m_wallet)
            m_wallet->UnregisterNotify(this);
        m_wallet = nullptr;
    }

    CharClient::CCurrencyMgr* m_wallet = nullptr;
    uint32_t m_decided = 0;
};

}  // namespace DlgGemPurchaseFile

void DlgGemPurchaseSetWallet(CharClient::CCurrencyMgr* wallet) { DlgGemPurchaseFile::s_wallet = wallet; }

void DlgGemPurchaseConfirmationProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgGemPurchaseFile::CGemPurchase>::Proc(hdr, in, out);
}

uint32_t GemPurchaseConfirmCreate(uint32_t parentId, uint32_t childCode, uint32_t price, const char16_t* description) {
    // Lives only for this call. The page copies the price, passes the description on to its text
    // child and stores no pointer to either.
    GemPurchaseParams params{0, price, description};
    return CtlDialogCreate(parentId, 0x96, childCode, 0, DlgGemPurchaseConfirmationProc, &params);
}

bool DlgGemPurchaseGetState(uint32_t page, DlgGemPurchaseState* out) {
    // The class test guards the cast below, and out is written only when the function returns
    // true.
    if (!page || !FrameHasClass(page, DlgGemPurchaseConfirmationProc) || !out)
        return false;
    const auto* dialog = static_cast<const DlgGemPurchaseFile::CGemPurchase*>(FrameGetInstance(page));
    *out = DlgGemPurchaseState{dialog->m_price, dialog->m_red,
                               FrameIsEnabled(FrameGetChild(page, DLG_GEM_CONFIRM))};
    return true;
}
