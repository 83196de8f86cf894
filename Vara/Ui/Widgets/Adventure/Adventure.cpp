// The adventure prompt and its page.

#include "Vara/Ui/Widgets/Adventure/Adventure.h"

#include <algorithm>
#include <string>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Leaderboard/LbInt.h"
#include "Vara/Ui/Widgets/Leaderboard/LbRewards.h"
#include "Vara/World/Leaderboard/LbCliContext.h"

namespace Ui {

namespace {

// Opens the adventure prompt and runs the page inside it. AdvPromptOpen creates the prompt,
// installs AdvPage as its content, hands it a leaderboard definition and adds the buttons of the
// mode. The page hosts the leaderboard as its owner and supplies a tab of its own for boards with
// masteries. Button results return to the page, which turns them into requests to the controlled
// player's adventure manager, while frame updates drive the timed mode's countdown. The client
// context or the player can be absent, so lookups of the manager are tested for null.
CharClient::CAdventureMgr* ControlledAdventures() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    return player ? &player->GetAdventureMgr() : nullptr;
}

// A scratch result kept past the next encoding.
std::u16string Kept(TextCoded coded) { return coded.words ? std::u16string(coded.words) : std::u16string(); }

// Null without a context or a controlled player; AdvBoardMasteries accepts that and then counts
// none as done.
CharClient::CPlayer* AdvControlledPlayer() {
    CharClient::CContext* context = CharClientContext();
    return context ? context->GetControlledPlayer() : nullptr;
}

// The current adventure's leaderboard definition, or null.
const void* AdvCurrentDefinition() {
    CharClient::CAdventureMgr* adventures = ControlledAdventures();
    Content::CContext* content = ContentContext();
    // An id of 0 stands for no leaderboard and skips the content lookup.
    const uint32_t id = adventures ? adventures->GetLeaderboard() : 0;
    return id && content ? content->FindByDataId(ContentSchema::CONTENT_TYPE_LEADERBOARD, id) : nullptr;
}

}  // namespace

// The 64-bit argument carries the address of a leaderboard definition, and the kind passes
// straight through as the prompt's mode. No name is given, so the title comes from the definition
// or from AdvPromptOpen's fallbacks.
uint32_t AdvPromptOpenDialog(uint32_t sceneFrame, uint32_t childCode, uint32_t kind, uint64_t argument) {
    const void* def = reinterpret_cast<const void*>(static_cast<uintptr_t>(argument));
    return AdvPromptOpen(sceneFrame, childCode, kind, nullptr, def);
}

// Walks from the board's tiers to their reward definitions and on to the achievements these link.
// Counting is per link: two tiers that link 2 and 1 masteries, one of them done, add up to 3 with
// 1 done, and a mastery linked by both tiers counts twice. A null player leaves the done count
// untouched.
AdvMasteryCount AdvBoardMasteries(const uint8_t* board, const CharClient::CPlayer* player) {
    namespace RS = CharClient::CharRewardSchema;
    namespace AS = CharAchieveSchema;
    AdvMasteryCount count;
    Content::CContext* content = ContentContext();
    for (unsigned t = 0, n = LbTierCount(board); content && t < n; ++t) {
        const uint8_t* tier = LbTier(board, t);
        // Only a reward definition has links to follow, and the id below is looked up as that
        // type.
        if (LbPartU32(tier, ContentSchema::LEADERBOARD_TIER_REWARD_TYPE) != LB_REWARD_DEF)
            continue;
        const void* reward =
            content->FindByDataId(LB_REWARD_DEF, LbPartU32(tier, ContentSchema::LEADERBOARD_TIER_REWARD_ID));
        // A reward that isn't found gives 0 links, so the inner loop is skipped.
        for (unsigned i = 0, links = reward ? CharClient::ProgressContentCount(reward, RS::REWARD_DEF_LINKED_COUNT) : 0;
             i < links; ++i) {
            const void* slot = CharClient::ProgressContentElement(reward, RS::REWARD_DEF_LINKED, i, 4);
            const void* linked = slot ? CharClient::ProgressContentSlot(slot, 0, AS::RECORD_BYTES) : nullptr;
            // The record's type is tested first, because the kind and flags read next are offsets
            // in the achievement layout.
            if (!linked || CharClient::ProgressContentU32(linked, ContentSchema::RECORD_TYPE) != 0)
                continue;
            if (CharClient::ProgressContentU32(linked, AS::KIND) != 0 ||
                !(CharClient::ProgressContentU32(linked, AS::FLAGS) & AS::FLAG_MASTERY))
                continue;
            ++count.count;
            if (player && player->GetAchievementMgr().IsDone(linked))
                ++count.done;
        }
    }
    return count;
}

// Can run again for another board: the old children go first, which frees their child codes, and
// the layout is rebuilt at the end.
void AdvLeaderboardTab::SetTab(const uint8_t* board) {
    for (uint32_t code : {ADV_TAB_CHILD_NAME, ADV_TAB_CHILD_ICON, ADV_TAB_CHILD_COUNT})
        FrameDestroyIfValid(FrameGetChild(m_frameId, code));
    m_count = AdvBoardMasteries(board, AdvControlledPlayer());
    DATA_CHECK_OK(m_count.count != 0,
                  "If this window has no masteries achievements, use the default tab type, instead.");
    const auto text = [&](uint32_t code, const char16_t* coded) {
        const uint32_t frame = FrameCreate(m_frameId, 304 & ~FRAME_STYLE_INSTANCE_PRESET, code, CtlTextProc, nullptr);
        if (!frame)
            return;
        FrameSetMouseInput(frame, 0);
        CtlTextSetFont(frame, 5);
        CtlTextSetDrawFlags(frame, 64);
        CtlTextSetCodedText(frame, coded);
        FrameSetDepth(frame, 1);
    };
    // The kept string is a temporary that lasts until the call returns, long enough for the text
    // to be set from it.
    text(ADV_TAB_CHILD_NAME, Kept(TextEncodeStr(LbBoardU32(board, ContentSchema::LEADERBOARD_ENTRY_NAME))).c_str());
    if (auto* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, 304, ADV_TAB_CHILD_ICON, nullptr)) {
        icon->SetImage(CtlArtFileName(ADV_MASTERY_ICON).chars, Coord2f{32, 32}, Rect2f{5, 5, 27, 27});
        FrameSetDepth(icon->m_frameId, 1);
        FrameSetMouseInput(icon->m_frameId, 0);
    }
    // Builds "done/total" in three steps, such as 1, then 1/, then 1/3. Each step is copied out,
    // because the next encoding may overwrite the scratch result it extends.
    std::u16string count = Kept(TextEncodeStrWithParams(ADV_TEXT_NUMBER, {TextParam::Number(1, m_count.done)}));
    count = Kept(TextAppendStrWithParams(TextCoded{count.c_str()}, ADV_TEXT_LITERAL,
                                         {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{u"/"})}));
    count = Kept(TextAppendStrWithParams(TextCoded{count.c_str()}, ADV_TEXT_NUMBER,
                                         {TextParam::Number(1, m_count.count)}));
    text(ADV_TAB_CHILD_COUNT, count.c_str());
    // Clearing first keeps a second SetTab from adding its nodes to the old tree.
    m_layout.Clear();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
}

// A fixed 100 by 50 box around a column that holds the name and then a row with the icon and the
// count. Each Begin needs its own End.
void AdvLeaderboardTab::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginColumnPlaced(1, 1, true)->SetDims(Coord2f{100, 50}, CTL_DIMS_FIXED);
    layout->BeginColumnPlaced(1, 1, true);
    layout->AddFramePlaced(ADV_TAB_CHILD_NAME, 1, 0, true);
    layout->BeginRowPlaced(1, 0, true);
    layout->AddFramePlaced(ADV_TAB_CHILD_ICON, 0, 1, true);
    layout->AddFramePlaced(ADV_TAB_CHILD_COUNT, 2, 1, true);
    layout->End();
    layout->End();
    layout->End();
}

// Draws the backing on layer 0; the name, icon and count sit at depth 1.
void AdvLeaderboardTab::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT || !in)
        return;
    // The backing fills whatever rectangle the tab is given.
    CtlArtBeginContent(m_frameId);
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(static_cast<const FrameContentRecord*>(in)->rect);
    params.materialDims = Coord2f{128, 64};
    const uint32_t file = ADV_MASTERY_TAB_ART;
    CtlArtAddQuad(m_frameId, &params, 2, &file, 1);
}

void AdvLeaderboardTabProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AdvLeaderboardTab>::Proc(hdr, in, out);
}

// Replaces whatever stands at the child code and returns the new prompt's frame, or 0 if it could
// not be created. A null name or definition is filled in from the current adventure, except in
// dialog mode, which shows only what it was given.
uint32_t AdvPromptOpen(uint32_t parentId, uint32_t childCode, uint32_t mode, const char16_t* name, const void* def) {
    FrameDestroyIfValid(FrameGetChild(parentId, childCode));
    CtlPrompt* prompt = CtlPromptCreateStyle132(parentId, childCode, nullptr);
    if (!prompt)
        return 0;
    const uint32_t frame = prompt->m_frameId;
    prompt->SetColor(ADV_PROMPT_COLOR);
    prompt->SetIcon(CtlArtFileName(ADV_ART).chars);
    prompt->SetCornerImage(CtlArtFileName(ADV_TITLE_ART).chars);
    if (!def && mode != ADV_MODE_DIALOG)
        def = AdvCurrentDefinition();
    // The title is taken from the caller's name, then the definition's, then the adventure
    // manager's; the first one that isn't null wins.
    if (!name && def)
        name = LbRecordName(def);
    if (!name && mode != ADV_MODE_DIALOG)
        if (CharClient::CAdventureMgr* adventures = ControlledAdventures())
            name = adventures->GetAdventureName();
    // An empty or absent name becomes a single space, so the title is never an empty string.
    prompt->SetTitle(UiLiteral(name && name[0] ? name : u" ").Data());
    prompt->SetContentProc(AdvPageProc);
    // The content procedure has to be set before this: the cast below relies on the content
    // frame's instance being an AdvPage.
    const uint32_t content = prompt->GetContentFrame();
    auto* page = content ? static_cast<AdvPage*>(FrameGetInstance(content)) : nullptr;
    if (page)
        page->SetAdventure(def);
    const auto button = [&](uint32_t text, uint32_t result, uint32_t style) {
        prompt->AddButtonEx(Kept(TextEncodeStr(text)).c_str(), result, true, style);
    };
    switch (mode) {
        case ADV_MODE_OFFER:
            // Closing an offer sends no request, whereas closing the timed prompt below gives the
            // leave result, which does.
            button(ADV_TEXT_CLOSE, ADV_RESULT_NONE, ADV_STYLE_CLOSE);
            button(ADV_TEXT_JOIN, ADV_RESULT_JOIN, ADV_STYLE_JOIN);
            break;
        case ADV_MODE_TIMED:
            button(ADV_TEXT_CLOSE, ADV_RESULT_LEAVE, ADV_STYLE_CLOSE);
            button(ADV_TEXT_ACCEPT, ADV_RESULT_ACCEPT, 0);
            if (page)
                page->StartCountdown();
            break;
        default:
            button(ADV_TEXT_CLOSE, ADV_RESULT_NONE, ADV_STYLE_CLOSE);
            break;
    }
    // The page becomes the receiver of the button results. The cast selects its prompt-notify
    // base, whose address may differ from that of the page object itself.
    if (page)
        FrameSetNotifyTarget(frame, static_cast<ICtlPromptNotify*>(page));
    return frame;
}

// The manager is remembered so that unregistering later reaches the same object, even if another
// player is controlled by then.
void AdvPage::OnCreate(void*) {
    if ((m_adventures = ControlledAdventures()))
        m_adventures->RegisterNotify(this);
    // Updates run only during a countdown.
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

void AdvPage::OnDestroy() {
    if (m_adventures)
        m_adventures->UnregisterNotify(this);
    // Cleared together with the registration, so a page that is going away neither unregisters
    // twice nor goes on counting.
    m_adventures = nullptr;
    m_counting = false;
}

// The prompt lays its body and buttons over the last 210 units of its
// content (the content's margins): the leaderboard stands above them.
constexpr float ADV_PAGE_PROMPT_OVERLAP = 210;

// Adds the room the prompt covers to the leaderboard's own size: a leaderboard 400 high makes the
// page ask for 610.
void AdvPage::OnMeasure(FrameMeasureRecord* record) {
    // Without a leaderboard the page takes no room.
    if (m_layout.NodeCount() && FrameGetChild(m_frameId, ADV_PAGE_CHILD_LEADERBOARD)) {
        const Coord2f size = m_layout.Measure(Coord2f{record->maxWidth, record->maxHeight});
        *record->nativeSize = Coord2f{size.x, size.y + ADV_PAGE_PROMPT_OVERLAP};
    } else {
        *record->nativeSize = Coord2f{0, 0};
    }
}

void AdvPage::OnArrange(FrameArrangeRecord* record) {
    Rect2f rect = record->content;
    // Takes the covered strip off the low-y end, the bottom: content from 0 to 610 leaves 210 to
    // 610, the 400 that were measured. In content lower than 210 the rectangle shrinks to no
    // height instead of turning inside out.
    rect.y0 = std::min(rect.y1, rect.y0 + ADV_PAGE_PROMPT_OVERLAP);
    m_layout.Arrange(rect);
}

void AdvPage::SetAdventure(const void* def) {
    LbClient::CContext* boards = LbClient::LbClientContext();
    // The board is requested before anything is destroyed, so a null definition or a failed
    // request leaves the page as it was.
    LbClient::CLeaderboard* leaderboard = def && boards ? boards->RequestBoardDefault(def) : nullptr;
    if (!leaderboard)
        return;
    FrameDestroyIfValid(FrameGetChild(m_frameId, ADV_PAGE_CHILD_LEADERBOARD));
    // Hands the leaderboard page its owner, through which it asks for the description colour and
    // the tabs below.
    CtlCreateParam param{static_cast<ILbPageOwner*>(this), 0};
    const uint32_t page =
        FrameCreate(m_frameId, 48 | FRAME_STYLE_INSTANCE_PRESET, ADV_PAGE_CHILD_LEADERBOARD, LbPageProc, &param);
    if (LbPage* board = LbPageGet(page))
        board->SetLeaderboard(leaderboard);
    m_layout.Clear();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
}

void AdvPage::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginColumnPlaced(0, 0, true);
    layout->AddFramePlaced(ADV_PAGE_CHILD_LEADERBOARD, 0, 0, true);
    layout->End();
}

bool AdvPage::GetDescriptionColor(uint32_t* color) {
    *color = ADV_TAB_COLOR;
    return true;
}

// Only the total matters here, so no player is passed. Null means the board has no masteries and
// keeps the default tab.
FrameProc AdvPage::GetTabFrameProc(const uint8_t* board) {
    return AdvBoardMasteries(board, nullptr).count ? AdvLeaderboardTabProc : nullptr;
}

// The cast holds only for content made with AdvLeaderboardTabProc, so this has to be called just
// for tabs GetTabFrameProc chose.
void AdvPage::SetupTab(uint32_t tabContent, const uint8_t* board) {
    if (auto* tab = tabContent ? static_cast<AdvLeaderboardTab*>(FrameGetInstance(tabContent)) : nullptr)
        tab->SetTab(board);
}

void AdvPage::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE && in)
        Step(static_cast<const FrameUpdateRecord*>(in)->elapsed);
}

// The request number for a button result, 0 for results that ask nothing of the manager. It
// touches no game state, so the mapping can be checked by itself.
uint32_t AdvPromptRequest(uint32_t result) {
    switch (result) {
        case ADV_RESULT_LEAVE: return 29;
        case ADV_RESULT_ACCEPT: return 30;
        case ADV_RESULT_JOIN: return 27;
        default: return 0;
    }
}

void AdvPage::OnPromptResult(uint32_t result) {
    // Looked up anew instead of using m_adventures, so the request goes to the player controlled
    // now; without one the result is dropped.
    CharClient::CAdventureMgr* adventures = ControlledAdventures();
    if (!adventures)
        return;
    switch (AdvPromptRequest(result)) {
        case 27: adventures->RequestAdventure27(); break;
        case 29: adventures->RequestAdventure29(); break;
        case 30: adventures->RequestAdventure30(); break;
        default: break;
    }
}

// Relies on the page being a direct child of the prompt frame. The button is found on each call,
// so no handle to it can go stale.
uint32_t AdvPage::AcceptButton() const {
    const uint32_t promptFrame = FrameGetParent(m_frameId);
    auto* prompt = promptFrame ? static_cast<CtlPrompt*>(FrameGetInstance(promptFrame)) : nullptr;
    return prompt ? prompt->GetButtonFrame(ADV_RESULT_ACCEPT) : 0;
}

void AdvPage::StartCountdown() {
    m_remainingMs = ADV_COUNTDOWN_MS;
    // No countdown can reach this value, as 32-bit milliseconds divided by 1000 stay far below it;
    // the first update therefore sets the label. Until then the button keeps its plain text.
    m_shownSeconds = UINT32_MAX;
    m_counting = true;
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

// Seconds are rounded down: 9,999 ms shows 9, and the last 999 ms show 0.
void AdvPage::ShowRemaining() {
    const uint32_t button = AcceptButton();
    // The label is decoded anew whenever it is set: only a new second sets it.
    const uint32_t seconds = m_remainingMs / 1000;
    if (!button || seconds == m_shownSeconds)
        return;
    // Recorded only once a button was found, so a missing button is tried again on the next
    // update.
    m_shownSeconds = seconds;
    // Both parts are copied and stay in named locals, because the parameters below only point at
    // their characters while the combined text is encoded.
    const std::u16string accept = Kept(TextEncodeStr(ADV_TEXT_ACCEPT));
    const std::u16string clock = Kept(ConstTimeFormatClock(seconds));
    CtlBtnSetText(button, TextEncodeStrWithParams(ADV_TEXT_COUNTDOWN,
                                                  {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{accept.c_str()}),
                                                   TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded{clock.c_str()})}));
}

void AdvPage::Step(float dt) {
    if (!m_counting)
        return;
    // Seconds to whole milliseconds, rounded to the nearest: 0.0166 gives 17. A negative step
    // counts as 0.
    const uint32_t elapsed = static_cast<uint32_t>(std::max(0.0f, dt) * 1000.0f + 0.5f);
    // Stops at 0 rather than wrapping: with 10 ms left, a step of 17 ends the countdown.
    m_remainingMs = elapsed >= m_remainingMs ? 0 : m_remainingMs - elapsed;
    if (m_remainingMs) {
        ShowRemaining();
        return;
    }
    // Time is up: the accept keeps its plain label, disabled.
    m_counting = false;
    // Undoes the subscription made in StartCountdown. Running out sends no request and leaves the
    // prompt open; only the accept button is disabled.
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    if (const uint32_t button = AcceptButton()) {
        CtlBtnSetText(button, TextEncodeStr(ADV_TEXT_ACCEPT));
        FrameEnable(button, false);
    }
}

// Only the value 1 closes the prompt. One that is already being destroyed is left alone, and the
// close comes last because the page goes with its prompt.
void AdvPage::OnAdventureEnded(uint8_t value) {
    if (value != 1)
        return;
    if (const uint32_t prompt = FrameGetParent(m_frameId); prompt && !FrameIsDestroying(prompt))
        FrameClose(prompt);
}

// Dropping the pointer here keeps OnDestroy from calling a manager that no longer exists.
void AdvPage::OnAdventureMgrDestroyed() {
    if (m_adventures)
        m_adventures->UnregisterNotify(this);
    m_adventures = nullptr;
}

void AdvPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<AdvPage>::Proc(hdr, in, out); }

}  // namespace Ui
