// The death-penalty icon and the retro counters.

#include "Vara/Ui/Widgets/AgentStatus/AsDeathPenalty.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

namespace {

// Draws a death-penalty icon for one character and two small counters of fixed width, digits first
// and an icon after them. The icon widget holds a pointer to the character's penalty record for as
// long as it is registered there, and repaints when the record reports a change. The counters
// store no value: each update message invalidates them, and the content pass reads the number anew
// from an installed reader or else from the player's progress or inventory.
constexpr uint32_t ANCHOR_DEATH_PENALTY = 26;
constexpr uint32_t TEXT_TITLE = 49654, TEXT_BODY = 49655, TEXT_LIVES = 242551, TEXT_ORBS = 242550;

// Shared by all counters; null means the value comes from AsLivesValue or AsOrbsValue.
int64_t (*s_lives)() = nullptr;
int64_t (*s_orbs)() = nullptr;

// Copies the words as they lie in memory, not field by field, so Guid may be no larger than the
// four words.
Guid GuidOfWords(const uint32_t (&words)[4]) {
    Guid guid{};
    std::memcpy(&guid, words, sizeof guid);
    return guid;
}

void DrawCounter(uint32_t frameId, const Rect2f& rect, int64_t value, uint32_t count, uint32_t icon) {
    CtlArtBeginContent(frameId);
    // Three places are the most this can hold, so count must not exceed 3.
    uint32_t digits[3] = {};
    AsCounterDigits(value, count, digits);
    // The digits are raised to stand centred on the icon's height.
    const float rise = static_cast<float>(static_cast<int>(AS_COUNTER_ICON - AS_DIGIT_HEIGHT) / 2);
    for (uint32_t i = 0; i < count; ++i) {
        const float x = rect.x0 + AS_DIGIT_WIDTH * static_cast<float>(i);
        // The digit pictures have consecutive art ids, so 7 is AS_DIGIT_ART_FIRST + 7. The uv
        // leaves out 6 of 64 units on either side, which drops the picture's side margins.
        AsDrawArt(frameId, 0, Rect2f{x, rect.y0 + rise, x + AS_DIGIT_WIDTH, rect.y0 + rise + AS_DIGIT_HEIGHT},
                  Rect2f{6.0f / 64, 0, 58.0f / 64, 1}, 0xFFFFFFFF, AS_DIGIT_ART_FIRST + digits[i], Coord2f{64, 64});
    }
    const float x = rect.x0 + AS_DIGIT_WIDTH * static_cast<float>(count);
    AsDrawArtWhole(frameId, 0, Rect2f{x, rect.y0, x + AS_COUNTER_ICON, rect.y0 + AS_COUNTER_ICON}, 0xFFFFFFFF, icon,
                   Coord2f{64, 64});
}

// DIGITS sets the width and also chooses the counter: 2 means lives, any other count means orbs.
template <uint32_t DIGITS>
class CAsCounter final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnCreate(void*) override { FrameSetMouseInput(m_frameId, 0x100); }
    void OnDestroy() override { CtlArtForget(m_frameId); }
    // Has to match the layout in DrawCounter: one digit width per place, then the square icon.
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{AS_DIGIT_WIDTH * DIGITS + AS_COUNTER_ICON, AS_COUNTER_ICON};
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        const bool lives = DIGITS == 2;
        switch (msgId) {
        case FRAME_MSG_CONTENT: {
            int64_t (*read)() = lives ? s_lives : s_orbs;
            const int64_t value = read ? read() : lives ? AsLivesValue() : AsOrbsValue();
            DrawCounter(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, value, DIGITS,
                        lives ? AS_LIVES_ICON_ART : AS_ORBS_ICON_ART);
            break;
        }
        // Nothing reports a changed value to the counter, so it repaints on every update message.
        case FRAME_MSG_UPDATE: FrameInvalidate(m_frameId); break;
        case FRAME_MSG_MOUSE_OVER:
            if (CtlMsgUnsigned(in))
                CtlTooltipCreateText(m_frameId, 0,
                                     CtlTooltipText{TextEncodeStr(lives ? TEXT_LIVES : TEXT_ORBS).words, 0});
            break;
        default: break;
        }
    }
};

}  // namespace

// Levels 0 and 1 share cell 0, level 2 takes cell 1, and 3 or more take cell 2. Zero is caught
// first because level - 1 would wrap.
uint32_t AsDeathPenaltyCell(bool hasRecord, uint32_t level) {
    if (!hasRecord || level == 0)
        return 0;
    return level <= 2 ? level - 1 : 2;
}

// Values that do not fit are held at the nearest end: with three places 1234 gives 9, 9, 9 and -5
// gives 0, 0, 0. Short values get leading zeros, so 7 in two places is 0, 7. A count above 18
// would overflow limit.
void AsCounterDigits(int64_t value, uint32_t count, uint32_t* digits) {
    int64_t limit = 1;
    for (uint32_t i = 0; i < count; ++i)
        limit *= 10;
    int64_t v = std::clamp<int64_t>(value, 0, limit - 1);
    // Filled from the last place back, since v % 10 yields the lowest digit first.
    for (uint32_t i = count; i-- > 0;) {
        digits[i] = static_cast<uint32_t>(v % 10);
        v /= 10;
    }
}

const Guid AS_LIVES_PROGRESS_GUID = GuidOfWords({0x999EC6A3, 0x4EE136B5, 0xEA73C19D, 0x7E1391FE});
const Guid AS_ORBS_ITEM_GUID = GuidOfWords({0xD63B2B23, 0x4F1BEBA1, 0x95CEB48C, 0xD2C9F8C5});

// A missing context, player or progress entry reads as 0.
int64_t AsLivesValue() {
    const CharClient::CContext* context = CharClientContext();
    const CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    if (!player)
        return 0;
    const CharClient::CProgress* entry = player->GetProgressMgr().FindByGuid(AS_LIVES_PROGRESS_GUID);
    return entry ? entry->GetValue(AS_LIVES_PROGRESS_FIELD) : 0;
}

// Goes from the content record to the item id stored in it, from the id to the item definition,
// and then counts that definition in the inventory. A missing link anywhere gives 0.
int64_t AsOrbsValue() {
    const CharClient::CContext* context = CharClientContext();
    const CharClient::CCharacter* character = context ? context->GetControlledPlayerCharacter() : nullptr;
    const CharClient::CInventory* inventory = character ? character->GetInventory() : nullptr;
    const Content::CContext* content = ContentContext();
    // The inventory is tested here so that a definition found below implies an inventory to count
    // in.
    const void* record = content && inventory ? content->FindByGuid(AS_ORBS_ITEM_GUID) : nullptr;
    const uint8_t* id = record ? ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_DATA_ID, 4) : nullptr;
    CharClient::IItemContext* items = CharClient::CharCliGetItemContext();
    const CharClient::CInvItemDef* def = id && items ? items->FindItemDef(BytesLoadLe32(id)) : nullptr;
    return def ? inventory->CountItemDef(def) : 0;
}

// Replaces both readers at once; passing null brings back the game's own value for that counter.
// The new number shows at the next repaint.
void AsLivesOrbsSetReader(int64_t (*lives)(), int64_t (*orbs)()) {
    s_lives = lives;
    s_orbs = orbs;
}

// ---- the death penalty ----

void CAsDeathPenalty::OnCreate(void*) { FrameSetMouseInput(m_frameId, 0x100); }

// Unregisters before the widget goes, or the record would go on notifying a dead object.
void CAsDeathPenalty::OnDestroy() {
    if (m_dp)
        m_dp->UnregisterNotify(this);
    m_dp = nullptr;
    AnchorPointSetFlags(ANCHOR_DEATH_PENALTY, 0);
    CtlArtForget(m_frameId);
}

// Worked out on each call. The drawn cell cannot tell level 0 from level 1, but this can.
bool CAsDeathPenalty::IsActive() const { return m_dp && m_dp->GetValue() > 0 && !AsEnv().MapNonDefaultMode(); }

// The old record is left before the new one is joined, so passing the same character twice does
// not register twice. Null only detaches.
void CAsDeathPenalty::SetDeathPenalty(CharClient::CCharacter* character) {
    if (m_dp)
        m_dp->UnregisterNotify(this);
    m_dp = character ? &character->GetDeathPenalty() : nullptr;
    if (m_dp)
        m_dp->RegisterNotify(this);
    FrameInvalidate(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

// The new level is not kept: Draw reads it from the record. The size is fixed, so no new measure
// is needed.
void CAsDeathPenalty::OnDeathPenaltyChanged(CharClient::CDeathPenalty* deathPenalty, uint32_t) {
    ASSERTMSG(deathPenalty == m_dp, "deathPenalty == m_dp");
    FrameInvalidate(m_frameId);
}

// Clearing the pointer keeps Draw, IsActive and OnDestroy away from a record that is going.
void CAsDeathPenalty::OnDeathPenaltyDestroyed(CharClient::CDeathPenalty* deathPenalty) {
    ASSERTMSG(deathPenalty == m_dp, "deathPenalty == m_dp");
    m_dp->UnregisterNotify(this);
    m_dp = nullptr;
    FrameInvalidate(m_frameId);
}

void CAsDeathPenalty::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AS_DEATH_PENALTY_SIZE, AS_DEATH_PENALTY_SIZE};
}

void CAsDeathPenalty::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    Rect2f uv;
    // The art is a strip of four 32 by 32 cells, of which AsDeathPenaltyCell picks among the first
    // three. Level 5 takes cell 2, the third.
    UiMathGridCellUv(&uv, AsDeathPenaltyCell(m_dp != nullptr, m_dp ? m_dp->GetValue() : 0), Coord2f{128, 32},
                     Coord2f{32, 32});
    AsDrawArt(m_frameId, 0, rect, uv, 0xFFFFFFFF, AS_DEATH_PENALTY_ART, Coord2f{128, 32});
}

void CAsDeathPenalty::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_MOUSE_OVER:
        if (CtlMsgUnsigned(in))
            CtlTooltipCreateCustom(m_frameId, 0, TextEncodeStr(TEXT_TITLE).words, TextEncodeStr(TEXT_BODY).words, 0);
        break;
    // The anchor point follows the frame, with half its size as the offset to put it at the
    // centre.
    case FRAME_MSG_MOVED: {
        const Coord2f size = FrameGetSize(m_frameId);
        AnchorPointSetFromFrame(m_frameId, ANCHOR_DEATH_PENALTY, Coord2f{size.x / 2, size.y / 2});
        break;
    }
    // The anchor's flag is 1 only while the icon is visible; OnDestroy clears it as well.
    case FRAME_MSG_VISIBLE: AnchorPointSetFlags(ANCHOR_DEATH_PENALTY, FrameIsVisible(m_frameId) ? 1 : 0); break;
    default: break;
    }
}

void AsDeathPenaltyProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsDeathPenalty>::Proc(hdr, in, out);
}
// The 2 here and the 3 below must agree with the DIGITS == 2 test in CAsCounter, which decides
// what is read and drawn.
void AsLivesCounterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsCounter<2>>::Proc(hdr, in, out); }
void AsOrbsCounterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsCounter<3>>::Proc(hdr, in, out); }

}  // namespace Ui::AgentStatus
