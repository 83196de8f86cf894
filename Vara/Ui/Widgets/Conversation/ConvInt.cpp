// What the conversation widgets share.

#include "Vara/Ui/Widgets/Conversation/ConvInt.h"

#include <atomic>

#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliPlayer.h"

namespace Ui {

namespace {

// Turns the conversation data from the client into the plain values its widgets show, and gives
// those widgets common helpers for frames, texts, sound and the wallet. Options and pages are
// copied field by field into view structures, whose ranges can then be checked. Server text is
// sorted into coded, literal or refused before it reaches a text frame. Refusals go through one
// function that logs and counts them, and the frame helpers accept id 0 so that callers need not
// test for a child.
constexpr uint32_t ICON_FILES[CONV_ICONS] = {197455, 197453, 197457, 197463, 197473, 197474, 197458, 197454, 197465,
                                             197464, 197476, 197477, 197452, 197456, 197459, 197460, 197461, 197462,
                                             197468, 197469, 197471, 197472, 197475, 197478, 197479, 197481, 776707};
// The wallet's coin and karma: the currencies of these configuration entries.
constexpr uint32_t CURRENCY_CONFIG_COIN = CharClient::CURRENCY_CONFIG_COIN, CURRENCY_CONFIG_KARMA = 113;

// Relaxed order is enough: the number stands alone and no other data is published through it.
std::atomic<uint32_t> s_refused{0};

}  // namespace

// The NONE values of icon and kind are accepted. The cost type matters only when there is a cost:
// with cost 0 an out-of-range type passes, with cost 5 the same type fails.
bool ConvResponseInfoValid(const ConvResponseInfo& info) {
    if (info.icon > CONV_ICON_NONE || info.kind > CONV_KIND_NONE)
        return false;
    return info.cost == 0 || info.costType <= CONV_COST_NONE;
}

// Folds the kinds into four groups; 9 and above all land in group 3, so an unexpected kind still
// gets a usable result.
uint32_t ConvKindAspect(uint32_t kind) {
    switch (kind) {
    case 0:
    case 2:
    case 3:
        return 0;
    case 4:
    case 7:
    case 8:
        return 1;
    case 1:
    case 5:
    case 6:
        return 2;
    default:
        return 3;
    }
}

// Returns 0 for an index past the table, which covers icon values that have no file.
uint32_t ConvIconFile(uint32_t icon) { return icon < CONV_ICONS ? ICON_FILES[icon] : 0; }

// The option record's values in the order of its getters: 1 cost, 2 cost
// type, 3 shared, 4 role, 5 kind, 6 available, 7 karma, 8 category,
// 9 icon; its update value is the answer's vote count.
ConvResponseInfo ConvInfoFromOption(const ConvClient::ConvOption& option) {
    ConvResponseInfo info{};
    info.text = option.GetText();
    info.id = option.optionId;
    info.content = option.content;
    info.icon = option.value9;
    info.available = option.value6;
    info.karma = option.value7;
    info.kind = option.value5;
    info.category = option.value8;
    info.cost = option.value1;
    info.costType = option.value2;
    info.shared = option.value3;
    info.role = option.value4;
    return info;
}

// Keeps the plain values of an earlier option but drops both pointers, so readers must expect a
// null text and content.
ConvResponseInfo ConvInfoFromPrevious(const ConvClient::ConvOption& previous) {
    ConvResponseInfo info = ConvInfoFromOption(previous);
    info.text = nullptr;
    info.content = nullptr;
    return info;
}

// The page's values: 1 role, 2 shared, 3 available, 4 cost, 5 cost type,
// 6 the speaker's agent.
ConvLineView ConvReadLine(const ConvClient::CConversation& c) {
    ConvLineView view{};
    view.role = c.GetPageValue1();
    view.shared = c.GetPageValue2();
    view.cost = c.GetPageValue4();
    view.costType = c.GetPageValue5();
    view.speaker = c.GetPageValue6();
    const TArray<ConvClient::ConvOption*>& options = c.GetOptions();
    // Availability is taken from the first option alone, and is 0 when the page has no options.
    view.available = options.Count() ? options[0]->value6 : 0;
    view.currency = c.GetKind() != 0;
    view.noText = c.GetFlag1();
    view.noTimer = c.GetFlag2();
    view.noClose = c.GetFlag3();
    return view;
}

bool ConvHasDisplayText(const ConvClient::ConvOption& option) {
    if (option.text.Count() < 2)
        return false;
    // The second unit counts only when the array holds more than two. The pair is then read as one
    // number, first unit low: {65, 0} gives 65 and fails, {5, 1, 0} gives 65541 and passes.
    const uint32_t second = option.text.Count() > 2 ? option.text[1] : 0;
    return (static_cast<uint32_t>(option.text[0]) | second << 16) > 256;
}

// Returns false and leaves param untouched for empty or refused text; only the refused kind is
// logged. A text that fails the coded check still gets a try as a literal.
bool ConvServerParam(uint32_t codedKind, const char16_t* text, TextParam* param) {
    if (!text || !text[0])
        return false;
    if (text[0] > 0x100 && TextValidateCoded(text)) {
        *param = TextParam::Coded(codedKind, TextCoded(text));
        return true;
    }
    // The coded and literal kinds run in parallel, so the distance between their first values
    // converts one to the other: the coded kind at first + 2 becomes the literal kind at first +
    // 2. The caller therefore always passes a coded kind.
    if (TextValidateLiteral(text)) {
        *param = TextParam::Literal(codedKind - (TEXT_PARAM_CODED_FIRST - TEXT_PARAM_LITERAL_FIRST), TextLiteral(text));
        return true;
    }
    ConvLogRefused("a text that is neither coded nor plain", text[0]);
    return false;
}

// Sorts the text as ConvServerParam does, but blanks the frame for empty or refused text so that
// the previous line does not stay on show.
void ConvSetServerText(uint32_t textFrame, const char16_t* text) {
    if (!textFrame)
        return;
    if (!text || !text[0]) {
        CtlTextSetRawText(textFrame, u"");
        return;
    }
    if (text[0] > 0x100 && TextValidateCoded(text)) {
        CtlTextSetCodedText(textFrame, text);
    } else if (TextValidateLiteral(text)) {
        CtlTextSetRawText(textFrame, text);
    } else {
        ConvLogRefused("a text that is neither coded nor plain", text[0]);
        CtlTextSetRawText(textFrame, u"");
    }
}

// A frame id of 0 is skipped, so the result of FrameGetChild can be passed in directly.
void ConvSend(uint32_t frameId, uint32_t msgId, void* in, void* out) {
    if (frameId)
        FrameSendMsg(frameId, msgId, in, out);
}
void ConvShow(uint32_t frameId, bool show) {
    if (frameId)
        FrameShow(frameId, show);
}
void ConvSetOpacity(uint32_t frameId, float opacity) {
    if (frameId)
        FrameSetOpacity(frameId, opacity);
}
void ConvEnable(uint32_t frameId, bool enable) {
    if (frameId)
        FrameEnable(frameId, enable);
}

void ConvSetMargins(uint32_t frameId, uint32_t flags, Rect2f* area) {
    // An inverted area collapses to zero size at its left or top edge: x0 120 with x1 100 gives x1
    // 120. This happens in the caller's rectangle, even when there is no frame to place.
    area->x1 = area->x1 < area->x0 ? area->x0 : area->x1;
    area->y1 = area->y1 < area->y0 ? area->y0 : area->y1;
    if (!frameId)
        return;
    FrameMarginsParams params{};
    FrameSetMargins(frameId, flags, area, &params);
}

void ConvPlaySound(uint32_t sound) {
    if (auto* audio = Au::AuVaraContextGet())
        audio->PlayUiCue(sound);
}

CharClient::CPlayer* ConvControlledPlayer() {
    CharClient::CContext* context = CharClientContext();
    return context ? context->GetControlledPlayer() : nullptr;
}

uint32_t ConvControlledAgentId() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    return character ? character->GetAgentId() : 0;
}

// On false the amount is not written, so the caller must supply its own default.
bool ConvWalletAmount(uint32_t costType, uint32_t* amount) {
    CharClient::CPlayer* player = ConvControlledPlayer();
    if (!player || costType > CONV_COST_KARMA)
        return false;
    // Whatever is not coin is read as karma, which is right only because larger types were turned
    // away above.
    const uint32_t entry = costType == CONV_COST_COIN ? CURRENCY_CONFIG_COIN : CURRENCY_CONFIG_KARMA;
    *amount = player->GetCurrencyMgr().GetConfiguredCurrencyAmount(entry);
    return true;
}

// Callers treat a result of 0 as no such currency and show an amount of 0.
uint32_t ConvCoinCurrency() { return CharClient::CCurrencyMgr::GetConfiguredCurrency(CURRENCY_CONFIG_COIN); }
uint32_t ConvKarmaCurrency() { return CharClient::CCurrencyMgr::GetConfiguredCurrency(CURRENCY_CONFIG_KARMA); }

// The words in what complete the logged sentence, so pass a noun phrase such as "a karma cost for
// the cost display".
void ConvLogRefused(const char* what, uint32_t value) {
    s_refused.fetch_add(1, std::memory_order_relaxed);
    LogPrintfA(LOG_ERROR, "conversation: the server's answer has %s (%u): refused", what, value);
}

uint32_t ConvRefusedCount() { return s_refused.load(std::memory_order_relaxed); }

}  // namespace Ui
