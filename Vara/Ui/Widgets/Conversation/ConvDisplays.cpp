// The conversation's timer bar, cost display and karma display.

#include "Vara/Ui/Widgets/Conversation/ConvDisplays.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/Meter/KarmaMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Conversation/ConvInt.h"

namespace Ui {

namespace {

// Draws and feeds three conversation displays: a bar that shortens with the time left, a coin
// price beside the coin owned, and the player's karma and coin. Values arrive as frame messages in
// OnMsgEx, which stores them or passes them to a child, and the frames concerned are then
// measured, arranged or drawn again. The timer hands its value down to the fill, whose width in
// turn decides where the cap sits. The two money displays measure and arrange from the same row
// tables, so the two passes have to agree. The karma display also registers with a currency
// manager, and that registration must end before the display does.
constexpr uint32_t TIMER_CHILD_FILL = 0, TIMER_CHILD_CAP = 1;
constexpr float TIMER_CAP_OVERLAP = 16;
constexpr uint32_t COST_CHILD_OWNED = 0, COST_CHILD_COST = 1, COST_CHILD_OWNED_TEXT = 2, COST_CHILD_COST_TEXT = 3;
constexpr uint32_t TEXT_COST_OWNED = 49481, TEXT_COST_ASKED = 46612;
constexpr uint32_t KARMA_CHILD_KARMA = 0, KARMA_CHILD_COIN = 1, KARMA_CHILD_TEXT = 2;
constexpr uint32_t TEXT_KARMA_TOOLTIP = 46797, TEXT_COIN_TOOLTIP = 47135, TEXT_AVAILABLE = 46595;
constexpr uint32_t COIN_METER_STYLE = 560;
// Left, vertically centred, consuming the width.
constexpr uint32_t ROW_PLACE = 0x86, ROW_PLACE_LAST = 6;

// Call it from the FRAME_MSG_CONTENT handler alone, because in is read as that message's
// FrameContentRecord. Without a texture rectangle the parameters keep their own default. Each
// class that draws through here calls CtlArtForget in its OnDestroy.
void FileQuad(uint32_t frameId, const void* in, uint32_t file, Coord2f dims, const Rect2f* texture = nullptr) {
    CtlArtBeginContent(frameId);
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(static_cast<const FrameContentRecord*>(in)->rect);
    params.materialDims = dims;
    if (texture)
        params.SetTextureRects(*texture);
    CtlArtAddQuad(frameId, &params, 2, &file, 1);
}

// The label ignores the mouse and starts with font 4. The new frame's id is returned so that a
// caller can change it further, as the karma display does with the font.
uint32_t Text(uint32_t parent, uint32_t code, uint32_t textId, int depth) {
    const uint32_t text = FrameCreate(parent, 0x30, code, CtlTextProc, nullptr);
    FrameSetDepth(text, depth);
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, 4);
    CtlTextSetDrawFlags(text, 16);
    CtlTextSetCodedText(text, TextEncodeStr(textId).words);
    return text;
}

// A row of children, each followed by its gap: the width they take and the
// largest height.
Coord2f MeasureRow(uint32_t frameId, const uint32_t* codes, const float* gaps, unsigned count, Coord2f limits) {
    Coord2f size{0, 0};
    for (unsigned i = 0; i < count; ++i) {
        const Coord2f child = FrameMeasureOrZero(FrameGetChild(frameId, codes[i]), limits);
        // The gap counts even when the child is missing, just as ArrangeRow skips over it, so both
        // passes give the same row. Children 60, 80 and 50 wide with gaps 5, 0 and 0 make 195.
        size.x += child.x + gaps[i];
        size.y = std::max(size.y, child.y);
    }
    return size;
}

// The area is a copy, so using it up from the left leaves the caller's record as it was.
void ArrangeRow(uint32_t frameId, const uint32_t* codes, const float* gaps, unsigned count, Rect2f area) {
    for (unsigned i = 0; i < count; ++i) {
        if (const uint32_t child = FrameGetChild(frameId, codes[i])) {
            // The last child takes the flags that differ from the others, as no child after it
            // needs what remains of the area.
            ConvSetMargins(child, i + 1 < count ? ROW_PLACE : ROW_PLACE_LAST, &area);
        }
        // The left edge stops at the right one, so a row too narrow for its gaps never gets an
        // inverted area: from 98 with a gap of 5 and a right edge at 100 it moves to 100, not 103.
        area.x0 = std::min(area.x1, area.x0 + gaps[i]);
    }
}

}  // namespace

// ---- timer bar ----

void ConvTimer::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    const uint32_t fill = FrameCreate(m_frameId, 0x10, TIMER_CHILD_FILL, ConvTimerFillProc, nullptr);
    FrameSetDepth(fill, 1);
    const uint32_t cap = FrameCreate(m_frameId, 0x10, TIMER_CHILD_CAP, ConvTimerCapProc, nullptr);
    FrameSetDepth(cap, 2);
}

// Gives up the art that FileQuad set up under this frame's id.
void ConvTimer::OnDestroy() { CtlArtForget(m_frameId); }

void ConvTimer::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{512, 32}; }

void ConvTimer::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    // The fill goes first: the cap is placed from the same rectangle after the fill has been, so
    // swapping the two calls would lose the link between them.
    ConvSetMargins(FrameGetChild(m_frameId, TIMER_CHILD_FILL), 0x94, &area);
    // Moves the left edge back by 16, half of the cap's width of 32, so that the cap straddles the
    // end of the fill.
    area.x0 -= TIMER_CAP_OVERLAP;
    ConvSetMargins(FrameGetChild(m_frameId, TIMER_CHILD_CAP), 0x94, &area);
}

void ConvTimer::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONV_TIMER_MSG_FILL:
        // The pointer is passed on unread; the fill checks it for null and clamps the number.
        ConvSend(FrameGetChild(m_frameId, TIMER_CHILD_FILL), CONV_TIMER_MSG_FILL, in, nullptr);
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvTimer::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT)
        FileQuad(m_frameId, in, CONV_TIMER_ART, Coord2f{512, 32});
}

void ConvTimerFill::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void ConvTimerFill::OnDestroy() { CtlArtForget(m_frameId); }

// Limits the value to 0 through 1, so 1.5 becomes 1 and -0.2 becomes 0. OnMeasure and the texture
// cut both rely on that range.
void ConvTimerFill::SetFill(float fill) {
    // Not a number counts as empty.
    m_fill = fill >= 0 ? std::min(fill, 1.0f) : 0.0f;
    FrameInvalidate(m_frameId);
    FrameInvalidateMeasure(m_frameId);
    // The parent has to arrange again because it places the cap by the fill, whose width has just
    // changed.
    FrameInvalidateArrange(FrameGetParent(m_frameId));
}

void ConvTimerFill::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{CONV_TIMER_FILL_MIN + CONV_TIMER_FILL_SPAN * m_fill, 32};
}

void ConvTimerFill::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONV_TIMER_MSG_FILL:
        ASSERTMSG(in, "in");
        if (in)
            SetFill(*static_cast<const float*>(in));
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvTimerFill::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    // The art is cut, not squeezed, as the bar shortens.
    const Rect2f texture{0, 0, 0.125f + 0.777f * m_fill, 1};
    // The cut follows the measured width, so the art keeps its scale. At fill 0.5 the frame is 64
    // + 398 * 0.5 = 263 wide and the texture ends at 0.5135, which is about 263 of the 512 units.
    FileQuad(m_frameId, in, CONV_TIMER_FILL_ART, Coord2f{512, 32}, &texture);
}

void ConvTimerCap::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void ConvTimerCap::OnDestroy() { CtlArtForget(m_frameId); }

void ConvTimerCap::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{32, 32}; }

void ConvTimerCap::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT)
        FileQuad(m_frameId, in, CONV_TIMER_CAP_ART, Coord2f{32, 32});
}

void ConvTimerProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<ConvTimer>::Proc(hdr, in, out); }
void ConvTimerFillProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvTimerFill>::Proc(hdr, in, out);
}
void ConvTimerCapProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvTimerCap>::Proc(hdr, in, out);
}

// ---- cost ----

namespace {
// Left to right: each label stands before its meter, the owned coin before the price. COST_GAPS
// runs parallel, each gap following the child at the same index.
constexpr uint32_t COST_ROW[4] = {COST_CHILD_OWNED_TEXT, COST_CHILD_OWNED, COST_CHILD_COST_TEXT, COST_CHILD_COST};
constexpr float COST_GAPS[4] = {5, 10, 5, 0};
}  // namespace

// Rebuilds the display from nothing on each call. The amount and type are kept even when they are
// refused, so the getters report what was last asked for, not what is visible.
void ConvCost::Set(uint32_t amount, uint32_t costType) {
    m_amount = amount;
    m_costType = costType;
    // The old children must go first, since the new ones are created under the same child codes.
    FrameDestroyChildren(m_frameId);
    if (costType == CONV_COST_KARMA) {
        // Nothing shows a karma cost: the display stays empty.
        ConvLogRefused("a karma cost for the cost display", amount);
    } else if (costType == CONV_COST_COIN) {
        // The meter takes its starting amount through the creation parameter, here the address of
        // a local that lives until Set returns.
        const uint32_t cost = FrameCreate(m_frameId, COIN_METER_STYLE, COST_CHILD_COST, MoneyMeterProc, &amount);
        FrameSetMouseInput(cost, 0);
        uint32_t owned = 0;
        // The owned coin is read once, here; a later change of the wallet shows only after another
        // Set. Without a controlled player it shows 0.
        if (!ConvWalletAmount(CONV_COST_COIN, &owned))
            owned = 0;
        const uint32_t mine = FrameCreate(m_frameId, COIN_METER_STYLE, COST_CHILD_OWNED, MoneyMeterProc, &owned);
        FrameSetMouseInput(mine, 0);
        Text(m_frameId, COST_CHILD_OWNED_TEXT, TEXT_COST_OWNED, 0);
        Text(m_frameId, COST_CHILD_COST_TEXT, TEXT_COST_ASKED, 0);
    } else if (costType != CONV_COST_NONE) {
        ConvLogRefused("a cost type out of range for the cost display", costType);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void ConvCost::OnMeasure(FrameMeasureRecord* record) {
    // The price meter exists only for a coin cost. Without this test an empty display would still
    // measure 20 wide, the sum of its gaps (5 + 10 + 5 + 0).
    if (!FrameGetChild(m_frameId, COST_CHILD_COST)) {
        *record->nativeSize = Coord2f{0, 0};
        return;
    }
    *record->nativeSize = MeasureRow(m_frameId, COST_ROW, COST_GAPS, 4, Coord2f{record->maxWidth, record->maxHeight});
}

void ConvCost::OnArrange(FrameArrangeRecord* record) { ArrangeRow(m_frameId, COST_ROW, COST_GAPS, 4, record->content); }

void ConvCost::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    // Message numbers are shared between the displays: 77 carries a ConvCostValue here but a float
    // for the timer and a player for the karma display, so the sender must know which kind of
    // frame it addresses.
    if (hdr->msgId == CONV_COST_MSG_SET && in) {
        const auto* value = static_cast<const ConvCostValue*>(in);
        Set(value->amount, value->costType);
    }
    // Other messages (the controlled player among them) change nothing.
}

void ConvCostProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<ConvCost>::Proc(hdr, in, out); }

// ---- karma and coin ----

namespace {
constexpr uint32_t KARMA_ROW[3] = {KARMA_CHILD_KARMA, KARMA_CHILD_COIN, KARMA_CHILD_TEXT};
constexpr float KARMA_GAPS[3] = {5, 0, 0};
}  // namespace

// The manager holds a pointer to this object while registered, so the registration may not outlive
// it.
ConvKarmaAvailable::~ConvKarmaAvailable() { Unregister(); }

void ConvKarmaAvailable::OnCreate(void* createParam) {
    (void)createParam;
    // Both meters start without an amount; SetPlayer supplies it. Unlike the meters of the cost
    // display, they keep the mouse input they were created with, as tooltips are set on them.
    const uint32_t karma = FrameCreate(m_frameId, 0x30, KARMA_CHILD_KARMA, KarmaMeterProc, nullptr);
    FrameSetDepth(karma, 2);
    ConvSend(karma, MONEY_METER_MSG_SET_TOOLTIP, const_cast<char16_t*>(TextEncodeStr(TEXT_KARMA_TOOLTIP).words),
                 nullptr);
    const uint32_t coin = FrameCreate(m_frameId, COIN_METER_STYLE, KARMA_CHILD_COIN, MoneyMeterProc, nullptr);
    FrameSetDepth(coin, 2);
    ConvSend(coin, MONEY_METER_MSG_SET_TOOLTIP, const_cast<char16_t*>(TextEncodeStr(TEXT_COIN_TOOLTIP).words),
                 nullptr);
    const uint32_t text = Text(m_frameId, KARMA_CHILD_TEXT, TEXT_AVAILABLE, 2);
    CtlTextSetFont(text, 0);
}

// Clearing the pointer makes a second call do nothing, so the destructor may run after the manager
// has already gone.
void ConvKarmaAvailable::Unregister() {
    if (m_registeredCurrencyMgr)
        m_registeredCurrencyMgr->UnregisterNotify(this);
    m_registeredCurrencyMgr = nullptr;
}

// Moves the registration to the new player's manager, leaving the old one first so that its news
// no longer arrives. A null player is allowed and shows 0 for both.
void ConvKarmaAvailable::SetPlayer(CharClient::CPlayer* player) {
    Unregister();
    if (player) {
        m_registeredCurrencyMgr = &player->GetCurrencyMgr();
        m_registeredCurrencyMgr->RegisterNotify(this);
    }
    // Both meters read the registered manager, so they are refreshed only after it has been
    // replaced.
    ShowKarma();
    ShowCoin();
}

void ConvKarmaAvailable::ShowKarma() {
    const uint32_t currency = ConvKarmaCurrency();
    const uint32_t amount = m_registeredCurrencyMgr && currency ? m_registeredCurrencyMgr->GetCurrencyAmount(currency) : 0;
    // The amount itself travels in the pointer argument, not the address of a variable.
    ConvSend(FrameGetChild(m_frameId, KARMA_CHILD_KARMA), MONEY_METER_MSG_SET_AMOUNT,
                 reinterpret_cast<void*>(uintptr_t{amount}), nullptr);
}

void ConvKarmaAvailable::ShowCoin() {
    const uint32_t currency = ConvCoinCurrency();
    const uint32_t amount = m_registeredCurrencyMgr && currency ? m_registeredCurrencyMgr->GetCurrencyAmount(currency) : 0;
    ConvSend(FrameGetChild(m_frameId, KARMA_CHILD_COIN), MONEY_METER_MSG_SET_AMOUNT,
                 reinterpret_cast<void*>(uintptr_t{amount}), nullptr);
}

// Refreshes just the meter whose currency changed, reading the new amount from the manager. Id 0
// is turned away first because the lookups use 0 for no currency, which would otherwise count as a
// match.
void ConvKarmaAvailable::OnCurrencyChanged(CharClient::CCurrencyMgr* mgr, uint32_t currencyId, uint32_t previous) {
    (void)previous;
    ASSERTMSG(m_registeredCurrencyMgr == mgr, "m_registeredCurrencyMgr == currencyMgr");
    if (mgr != m_registeredCurrencyMgr || !currencyId)
        return;
    if (currencyId == ConvCoinCurrency())
        ShowCoin();
    else if (currencyId == ConvKarmaCurrency())
        ShowKarma();
}

// Forgets the manager before it disappears, so that no later refresh or Unregister reaches it. The
// meters are not refreshed here.
void ConvKarmaAvailable::OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr* mgr) {
    ASSERTMSG(m_registeredCurrencyMgr == mgr, "m_registeredCurrencyMgr == currencyMgr");
    if (mgr == m_registeredCurrencyMgr)
        Unregister();
}

void ConvKarmaAvailable::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize =
        MeasureRow(m_frameId, KARMA_ROW, KARMA_GAPS, 3, Coord2f{record->maxWidth, record->maxHeight});
}

void ConvKarmaAvailable::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    for (unsigned i = 0; i < 3; ++i) {
        if (const uint32_t child = FrameGetChild(m_frameId, KARMA_ROW[i])) {
            ConvSetMargins(child, ROW_PLACE, &area);
        }
        area.x0 = std::min(area.x1, area.x0 + KARMA_GAPS[i]);
    }
}

void ConvKarmaAvailable::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONV_KARMA_MSG_SET_PLAYER:
        // A null player is valid here and empties both meters.
        SetPlayer(static_cast<CharClient::CPlayer*>(in));
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvKarmaAvailableProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvKarmaAvailable>::Proc(hdr, in, out);
}

}  // namespace Ui
