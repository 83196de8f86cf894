// One achievement's cell in the achievement lists.

#include "Vara/Ui/Widgets/Achievements/AchEntry.h"

#include <algorithm>

#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Leaderboard/LbInt.h"

namespace Ui {

namespace AS = CharAchieveSchema;
using CharClient::ProgressContentElement;
using CharClient::ProgressContentU32;

namespace {

// Builds the cell's child frames once, then on each refresh copies the achievement's numbers into
// a plain input record, lets AchEntryDecide choose what shows, and applies the answer to the
// children. The children are found by child code rather than through kept handles, so creation,
// refresh and arrangement have to agree on the codes. OnCreate attaches to the achievement manager
// before the first Refresh, which reads the manager through that hold. Later changes arrive
// through the two notification handlers, which refresh only for this cell's id.
constexpr uint32_t AE_TEXT_STYLES = 0x30;
// A style bit of the cell's own frame, so whoever creates the cell decides it; the achievement
// record has no say.
constexpr uint32_t AE_STYLE_HIDDEN_KIND = 512;
constexpr uint32_t AE_COLOR_BACKGROUND = 0xB0182028;
constexpr float AE_ICON = 64, AE_PAD = 8, AE_LINE = 22;
constexpr int32_t AE_FONT_NAME = 18, AE_FONT_TEXT = 6, AE_FONT_COMPLETED = 14;
constexpr uint32_t AE_COLOR_IN_PROGRESS = 0xFFE8C060, AE_COLOR_COMPLETED = 0xFF9CE07A, AE_COLOR_TEXT = 0xFFE0E0E0;
constexpr uint32_t AE_MOUSE_INPUT = 257;

// Reads one 32-bit field, at the given byte offset, of one element of the record's tier array. The
// tier has to be a valid index: Refresh clamps it first.
uint32_t TierWord(const void* achievement, uint32_t tier, uint32_t offset) {
    return ProgressContentU32(ProgressContentElement(achievement, AS::TIERS, tier, AS::TIER_BYTES), offset);
}

// Depth 6 puts the text past the icon (5) and the backing strip (0). Mouse input is 0 here because
// the cell itself takes the clicks.
uint32_t MakeText(uint32_t parent, uint32_t code, int32_t font, uint32_t color) {
    const uint32_t text = FrameCreate(parent, AE_TEXT_STYLES, code, CtlTextProc, nullptr);
    CtlTextSetFont(text, font);
    CtlTextSetColor(text, color);
    FrameSetDepth(text, 6);
    FrameSetMouseInput(text, 0);
    return text;
}

// With two false, b is ignored and the text gets a single parameter. The encoded words are used
// within the same expression, before another encoding can replace them.
void SetNumbers(uint32_t text, uint32_t textId, uint32_t a, uint32_t b, bool two) {
    CtlTextSetCodedText(text, two ? TextEncodeStrWithParams(textId, {TextParam::Number(1, a), TextParam::Number(2, b)}).words
                                  : TextEncodeStrWithParams(textId, {TextParam::Number(1, a)}).words);
}

}  // namespace

// Works on the inputs alone, without frames or manager, so each display rule can be checked with
// plain numbers.
AchEntryLook AchEntryDecide(const AchEntryInputs& in) {
    AchEntryLook look;
    // The first test matters at 0 tiers: 0 done of 0 would otherwise count as complete.
    look.complete = in.tierTotal && in.tiersDone == in.tierTotal;
    look.background = !look.complete;
    look.inProgress = in.progress > 0 && !look.complete;
    // Earned points once complete (or of a hidden kind), else the next
    // tier's, no more than the cap leaves.
    if (look.complete || in.hiddenKind) {
        look.pointsValue = in.pointsDone;
    } else {
        uint32_t next = in.nextPoints;
        // With a cap of 50, 45 points done and a next tier of 10, the value is 5; at 50 done it is
        // 0, which hides the points below. Testing for the cap first also keeps the unsigned
        // subtraction from wrapping.
        if (in.pointsCap)
            next = in.pointsDone >= in.pointsCap ? 0 : std::min(next, in.pointsCap - in.pointsDone);
        look.pointsValue = next;
    }
    look.points = !in.locked && !look.complete && look.pointsValue != 0;
    look.completedLabel = look.complete && !in.locked;
    look.progress = !in.locked && !look.complete && !in.hiddenKind;
    // True when progress times threshold passes 100,000,000. 20,000 of 10,000,000 gives 2,000 and
    // takes two lines; 50 of 1,000 gives 0.0005 and stays on one. The division in double comes
    // first, so the product can't overflow 32 bits.
    look.progressTotal = look.progress && static_cast<double>(in.progress) / 100000000.0 * in.nextThreshold > 1.0;
    return look;
}

void AchEntryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAchEntry>::Proc(hdr, in, out); }

// The key that the manager's notifications are compared with and that a click selects by.
uint32_t CAchEntry::Id() const { return ProgressContentU32(m_achievementDef, ContentSchema::RECORD_DATA_ID); }

void CAchEntry::OnCreate(void* createParam) {
    m_achievementDef = createParam;
    DATA_CHECK_VOID(m_achievementDef, "achievement entry: m_achievementDef");
    m_achMgr.Attach(this);
    const uint32_t name = MakeText(m_frameId, ACH_ENTRY_CHILD_NAME, AE_FONT_NAME, 0xFFFFFFFF);
    // The name is set only here; Refresh leaves it alone. It is raw text, unlike the coded labels
    // below.
    if (const char16_t* text = LbRecordName(m_achievementDef))
        CtlTextSetRawText(name, text);
    MakeText(m_frameId, ACH_ENTRY_CHILD_IN_PROGRESS, AE_FONT_TEXT, AE_COLOR_IN_PROGRESS);
    CtlTextSetCodedText(FrameGetChild(m_frameId, ACH_ENTRY_CHILD_IN_PROGRESS),
                        TextEncodeStr(ACH_ENTRY_TEXT_IN_PROGRESS).words);
    MakeText(m_frameId, ACH_ENTRY_CHILD_PROGRESS, AE_FONT_TEXT, AE_COLOR_TEXT);
    MakeText(m_frameId, ACH_ENTRY_CHILD_PROGRESS_TOTAL, AE_FONT_TEXT, AE_COLOR_TEXT);
    MakeText(m_frameId, ACH_ENTRY_CHILD_POINTS, AE_FONT_NAME, AE_COLOR_IN_PROGRESS);
    MakeText(m_frameId, ACH_ENTRY_CHILD_COMPLETED, AE_FONT_COMPLETED, AE_COLOR_COMPLETED);
    CtlTextSetCodedText(FrameGetChild(m_frameId, ACH_ENTRY_CHILD_COMPLETED), TextEncodeStr(ACH_ENTRY_TEXT_COMPLETED).words);
    if (SimpleImage* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0x130, ACH_ENTRY_CHILD_ICON, nullptr)) {
        if (const char16_t* file = AchievementUiManager()->GetAchievementIcon(m_achievementDef, nullptr))
            icon->SetImageWhole(file, Coord2f{AE_ICON, AE_ICON});
        FrameSetDepth(icon->m_frameId, 5);
        FrameSetMouseInput(icon->m_frameId, 0);
    }
    if (SimpleImage* strip = CtlInstanceCreateChild<SimpleImage>(m_frameId, 48, ACH_ENTRY_CHILD_BACKGROUND, nullptr)) {
        strip->SetFill();
        strip->SetColor(AE_COLOR_BACKGROUND);
        FrameSetDepth(strip->m_frameId, 0);
        FrameSetMouseInput(strip->m_frameId, 0);
    }
    FrameSetMouseInput(m_frameId, AE_MOUSE_INPUT);
    // Comes last because Refresh looks up the children made above.
    Refresh();
}

// Ends the hold that was given this cell as its listener.
void CAchEntry::OnDestroy() {
    m_achMgr.Detach();
}

void CAchEntry::Refresh() {
    if (!m_achievementDef)
        return;
    const CharClient::CAchievementMgr* achMgr = m_achMgr.Get();
    DATA_CHECK_VOID(achMgr, "achievement entry: achievementMgr");
    CharClient::AchievementStats stats;
    achMgr->GetStats(m_achievementDef, &stats);
    DATA_CHECK_VOID(stats.m_tierTotal, "achievement %u: stats.m_tierTotal", Id());
    AchEntryInputs in;
    in.locked = achMgr->IsLocked(m_achievementDef);
    in.hiddenKind = FrameTestStyles(m_frameId, AE_STYLE_HIDDEN_KIND) != 0;
    in.tierTotal = stats.m_tierTotal;
    in.tiersDone = stats.tiersDone;
    in.progress = stats.currentProgress;
    in.pointsDone = stats.pointsDone;
    // The tier being worked on, or the last one when all are done: of 3 tiers, 2 done gives index
    // 2, and so does 3 done. The check for 0 tiers above has to come first, since 0 - 1 would
    // wrap.
    const uint32_t tier = std::min(stats.tiersDone, stats.m_tierTotal - 1);
    in.nextPoints = TierWord(m_achievementDef, tier, AS::TIER_POINTS);
    in.nextThreshold = TierWord(m_achievementDef, tier, AS::TIER_THRESHOLD);
    in.pointsCap = ProgressContentU32(m_achievementDef, AS::MAX_POINTS);
    const AchEntryLook look = AchEntryDecide(in);
    m_state = look.complete ? ACH_ENTRY_STATE_COMPLETE : 0;

    const auto show = [&](uint32_t child, bool shown) { FrameShow(FrameGetChild(m_frameId, child), shown); };
    show(ACH_ENTRY_CHILD_BACKGROUND, look.background);
    show(ACH_ENTRY_CHILD_IN_PROGRESS, look.inProgress);
    SetNumbers(FrameGetChild(m_frameId, ACH_ENTRY_CHILD_POINTS), ACH_ENTRY_TEXT_NUMBER, look.pointsValue, 0, false);
    show(ACH_ENTRY_CHILD_POINTS, look.points);
    show(ACH_ENTRY_CHILD_COMPLETED, look.completedLabel);
    const uint32_t progress = FrameGetChild(m_frameId, ACH_ENTRY_CHILD_PROGRESS);
    // In the two-line form the progress text gets the current number alone and the threshold goes
    // to its own child; otherwise one text carries both.
    if (look.progressTotal) {
        SetNumbers(progress, ACH_ENTRY_TEXT_PROGRESS, in.progress, 0, false);
        SetNumbers(FrameGetChild(m_frameId, ACH_ENTRY_CHILD_PROGRESS_TOTAL), ACH_ENTRY_TEXT_NUMBER, in.nextThreshold, 0,
                   false);
    } else {
        SetNumbers(progress, ACH_ENTRY_TEXT_PROGRESS, in.progress, in.nextThreshold, true);
    }
    show(ACH_ENTRY_CHILD_PROGRESS, look.progress);
    show(ACH_ENTRY_CHILD_PROGRESS_TOTAL, look.progressTotal);
    // Arranging again is enough, as the measured size never depends on the content.
    FrameInvalidateArrange(m_frameId);
}

void CAchEntry::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{ACH_ENTRY_WIDTH, ACH_ENTRY_HEIGHT}; }

void CAchEntry::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r = record->content;
    const float width = r.x1 - r.x0, height = r.y1 - r.y0;
    // Takes distances from the top edge, while y grows upwards. In a cell 97 high with y0 at 0,
    // the name (8 from the top, 26 high) gets y = 97 - 8 - 26 = 63. Negative widths become 0 in a
    // narrow cell.
    const auto place = [&](uint32_t child, float x, float yTop, float w, float h) {
        if (const uint32_t frame = FrameGetChild(m_frameId, child))
            FrameSetPosSize(frame, Coord2f{r.x0 + x, r.y1 - yTop - h}, Coord2f{std::max(w, 0.0f), h});
    };
    place(ACH_ENTRY_CHILD_BACKGROUND, 0, 0, width, height);
    place(ACH_ENTRY_CHILD_ICON, AE_PAD, (height - AE_ICON) / 2, AE_ICON, AE_ICON);
    // Text starts at 80 (8 + 64 + 8); with the 90 units kept at the right, a cell 327 wide leaves
    // 157 for it.
    const float textX = AE_PAD * 2 + AE_ICON, right = 90;
    place(ACH_ENTRY_CHILD_NAME, textX, AE_PAD, width - textX - right, AE_LINE + 4);
    place(ACH_ENTRY_CHILD_PROGRESS, textX, AE_PAD + AE_LINE + 8, width - textX - right, AE_LINE);
    place(ACH_ENTRY_CHILD_PROGRESS_TOTAL, textX, AE_PAD + 2 * AE_LINE + 8, width - textX - right, AE_LINE);
    // Shares the progress line's place: the label needs a complete achievement and the progress an
    // incomplete one, so they never show together.
    place(ACH_ENTRY_CHILD_COMPLETED, textX, AE_PAD + AE_LINE + 8, width - textX - right, AE_LINE);
    place(ACH_ENTRY_CHILD_IN_PROGRESS, width - right, AE_PAD, right - AE_PAD, AE_LINE);
    place(ACH_ENTRY_CHILD_POINTS, width - right, height - AE_PAD - AE_LINE - 6, right - AE_PAD, AE_LINE + 6);
}

void CAchEntry::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_MOUSE_UP || !in || !m_achievementDef)
        return;
    const auto* mouse = static_cast<const FrameMouseRecord*>(in);
    // A click counts only if button 0 is released while still over the cell.
    if (mouse->button != 0 || !mouse->over)
        return;
    // The selection is made before the owner hears of the click, so its handler can already rely
    // on it.
    AchievementUiManager()->SelectAchievementById(Id());
    FrameNotify(m_frameId, ACH_ENTRY_NOTIFY_CLICKED, 0, nullptr);
}

void CAchEntry::OnAchievementEvent(uint32_t id) {
    if (id == Id())
        Refresh();
}

// The second value is not needed, since Refresh reads all the numbers anew.
void CAchEntry::OnTierChanged(uint32_t id, uint32_t) {
    if (id == Id())
        Refresh();
}

}  // namespace Ui
