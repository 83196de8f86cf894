// The kinds of the reward-progress card.

#include "Vara/Ui/Widgets/Alert/AlKinds.h"

#include <iterator>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "Vara/Ui/Widgets/Alert/AlInt.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/World/Item/ItemConst.h"
#include "Vara/World/Poi/PoiSchema.h"

namespace Ui {

namespace {

// Supplies the parts of a reward card that depend on the alert type: header, name, title, icon and
// extras. Each row holds the type, its header text (0 for none), the icon scale and whether the
// name becomes the card's title instead of a line of its own. AlKindContent gets the type as its
// create value and its alert id through SetAlert, which has to come before Show and FillCard, as
// both look the alert up by that id. Record fields are read from the content arena by offset,
// through helpers that give 0 or null when the bytes cannot be had.
constexpr AlKindRow KIND_ROWS[] = {
    {AL_TYPE_ACHIEVEMENT, 0, 1.0f, true},
    {AL_TYPE_ACHIEVEMENT_UNLOCK, 0, 1.0f, true},
    {AL_TYPE_DYE_UNLOCK, 300340, 1.6f, false},
    {AL_TYPE_EVENT, 0, 1.0f, false},
    {AL_TYPE_FINISHER_UNLOCK, 302892, 0.8f, false},
    {AL_TYPE_GLIDER_SKIN_UNLOCK, 591419, 0.8f, false},
    {AL_TYPE_MAGIC_FIND, 0, 0.8f, false},
    {AL_TYPE_MAIL_CARRIER_UNLOCK, 313657, 0.8f, false},
    {AL_TYPE_MINIPET_UNLOCK, 302915, 0.8f, false},
    {AL_TYPE_OUTFIT_UNLOCK, 300334, 0.8f, false},
    {AL_TYPE_PVP_AWARD, 0, 0.5f, false},
    {AL_TYPE_POINT_OF_INTEREST, 0, 0.8f, true},
    {AL_TYPE_REWARD_TRACK_PROGRESS, AL_TEXT_TRACK_PROGRESS, 0.4f, false},
    {AL_TYPE_REWARD_TRACK_UNLOCK, 300415, 0.8f, false},
    {AL_TYPE_SKILL_CHALLENGE, 0, 0.8f, false},
    {AL_TYPE_SKIN_UNLOCK, 300335, 0.8f, false},
    {AL_TYPE_TASK, 0, 0.8f, true},
};

constexpr int32_t LINE_FONT = 5;
constexpr uint32_t ACHIEVEMENT_KIND_ITEM_SET = 1;
// The achievement flag bits that hold its experience for the card.
constexpr uint32_t ACHIEVEMENT_FLAGS_DEFERRED = 0x20 | 0x80;
// Participation levels run from 0 to 3.
constexpr uint32_t PARTICIPATION_LEVELS = 4;

// Turns the record's address back into an arena offset and asks for the field's four bytes there.
// A null record or a range outside the arena gives 0, which callers cannot tell from a stored 0.
uint32_t RecordU32(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

// Like RecordU32, for an offset already in hand; offset 0 stands for no reference.
uint32_t ArenaU32(uint32_t offset) {
    const uint8_t* field = offset ? ContentArenaRange(offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

// The byte count has to reach past the last field the caller will read, which is why icon lookups
// pass the field's offset plus 4.
const void* ArenaRecord(uint32_t offset, uint32_t bytes) { return offset ? ContentArenaRange(offset, bytes) : nullptr; }

constexpr Coord2f ICON_ART{128, 128}, UNLOCK_ICON_ART{64, 64}, DYE_SWATCH_ART{32, 32};
constexpr Rect2f UNLOCK_ICON_RECT{0, 0, 64, 64}, DYE_SWATCH_RECT{0, 0, 32, 32};

// The record's own name, or null.
const char16_t* UnlockRecordName(const void* record) {
    // Two steps: the field holds the offset of a slot, and the slot's value is what
    // ContentArenaText resolves.
    const uint32_t name = RecordU32(record, ContentSchema::RECORD_NAME);
    return name ? ContentArenaText(ArenaU32(name)) : nullptr;
}

// The record a minipet or a finisher refers to, or null.
const void* Referred(const void* record) {
    // Asks only for the header's bytes, so a field further in needs its own range check, as
    // RecordU32 makes.
    return ArenaRecord(RecordU32(record, ContentSchema::UNLOCK_REFERRED), ContentSchema::RECORD_HEADER_BYTES);
}

// The unlock kinds whose name line takes the rarity's colour: a minipet its
// item's, an outfit and a skin their own.
bool RarityNamed(uint32_t type) {
    return type == AL_TYPE_MINIPET_UNLOCK || type == AL_TYPE_OUTFIT_UNLOCK || type == AL_TYPE_SKIN_UNLOCK;
}

// The unlock kinds that show their record's own icon.
bool OwnIcon(uint32_t type) {
    switch (type) {
        case AL_TYPE_FINISHER_UNLOCK:
        case AL_TYPE_GLIDER_SKIN_UNLOCK:
        case AL_TYPE_MAIL_CARRIER_UNLOCK:
        case AL_TYPE_MINIPET_UNLOCK:
        case AL_TYPE_OUTFIT_UNLOCK:
        case AL_TYPE_SKIN_UNLOCK:
            return true;
        default:
            return false;
    }
}

struct FixedIcon {
    uint32_t type, file;
    Rect2f rect;
};
// Types whose icon does not depend on the record; each has one entry, so the loop in FillCard sets
// at most one icon.
constexpr FixedIcon FIXED_ICONS[] = {
    {AL_TYPE_MAGIC_FIND, AL_ICON_MAGIC_FIND, {0, 8, 128, 128}},
    {AL_TYPE_PVP_AWARD, AL_ICON_PVP_AWARD, {0, 0, 128, 128}},
    {AL_TYPE_SKILL_CHALLENGE, AL_ICON_SKILL_CHALLENGE, {0, 16, 128, 128}},
    {AL_TYPE_TASK, AL_ICON_TASK, {0, 0, 128, 128}},
};

// The icon of a reward track's last tier: its reward record's, or its
// content record's by that record's type; null for none. A track without
// tiers has none.
const char16_t* TrackIcon(const void* track) {
    const uint32_t count = RecordU32(track, CharRewardTrackSchema::TIER_COUNT);
    // Without this return a count of 0 would make count - 1 wrap round to the largest 32-bit
    // value.
    if (!DATA_CHECK_OK(count, "reward track %u: index < m_count", RecordU32(track, ContentSchema::RECORD_DATA_ID)))
        return nullptr;
    // The field holds the first tier's offset, so with 3 tiers the last begins two tier sizes
    // further on.
    const uint32_t tier = RecordU32(track, CharRewardTrackSchema::TIERS) + (count - 1) * CharRewardTrackSchema::TIER_BYTES;
    // The main reward goes first, then the alternative one; the content record is looked at only
    // when both are 0.
    uint32_t reward = ArenaU32(tier + AL_TRACK_TIER_REWARD);
    if (!reward)
        reward = ArenaU32(tier + AL_TRACK_TIER_REWARD_ALT);
    if (reward)
        return ItemConstRecordText(ArenaRecord(reward, ContentSchema::ITEM_ICON_FILE + 4), ContentSchema::ITEM_ICON_FILE);
    const uint32_t content = ArenaU32(tier + AL_TRACK_TIER_CONTENT);
    // A content offset of 0 is passed on as 0; adding the type field's offset to it would read an
    // unrelated place near the arena's start.
    switch (ArenaU32(content ? content + ContentSchema::RECORD_TYPE : 0)) {
        case AL_TRACK_CONTENT_A:
            return ItemConstRecordText(ArenaRecord(content, AL_TRACK_CONTENT_A_ICON + 4), AL_TRACK_CONTENT_A_ICON);
        case AL_TRACK_CONTENT_B:
            return ItemConstRecordText(ArenaRecord(content, AL_TRACK_CONTENT_B_ICON + 4), AL_TRACK_CONTENT_B_ICON);
        default:
            return nullptr;
    }
}

void SetLine(uint32_t kind, uint32_t child, const char16_t* coded) {
    // A line that was never made is skipped quietly.
    if (const uint32_t line = FrameGetChild(kind, child))
        CtlTextSetCodedText(line, coded);
}

// The experience reason of a point of interest by its type: 0, 1 and 3
// are shown (their reasons 10, 17, 18); type 2 is an unlock, which the
// alert context never announces as a point, and the others are unknown.
bool PoiReason(uint32_t poiType, uint32_t* reason) {
    // On false the caller's value is left as it was, so the caller has to set a default first, as
    // AlExperienceReasonOf does.
    switch (poiType) {
        case 0: *reason = 10; return true;
        case 1: *reason = 17; return true;
        case 3: *reason = 18; return true;
        default: return false;
    }
}

class AlKindContent final : public CtlInstanceBase, public IAlAlertKind {
public:
    void OnCreate(void*) override {
        // The create value is the alert type itself, not a pointer to it.
        m_type = static_cast<uint32_t>(m_createValue);
        m_row = AlKindRowOf(m_type);
        for (uint32_t child : {AL_KIND_CHILD_HEADER, AL_KIND_CHILD_NAME})
            if (const uint32_t line = FrameCreate(m_frameId, 0x30, child, CtlTextProc, nullptr)) {
                CtlTextSetFont(line, LINE_FONT);
                CtlTextSetColor(line, 0xFFFFFFFF);
            }
        // The fixed header goes in at once; Show and FillCard overwrite it for types whose header
        // depends on the alert.
        if (m_row && m_row->headerText) {
            TArray<char16_t> text;
            TextSetBufferStr(&text, m_row->headerText);
            SetLine(m_frameId, AL_KIND_CHILD_HEADER, text.Data());
        }
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(0);
        layout->AddFrame(AL_KIND_CHILD_HEADER, 0x114);
        layout->AddFrame(AL_KIND_CHILD_NAME, 0x114);
        // The coins child exists only after FillCard met an event alert with an amount; its place
        // in the column is reserved by number.
        layout->AddFrame(AL_KIND_CHILD_COINS, 0x114);
        layout->End();
    }

    void SetAlert(const Alert::CAlert& alert) override { m_alertId = alert.GetId(); }

    void Show() override {
        const Alert::CAlert* alert = AlFindAlert(m_alertId);
        // Other types need nothing from the alert at this point; their texts are settled in
        // OnCreate and FillCard.
        if (!alert || m_type != AL_TYPE_ACHIEVEMENT_UNLOCK)
            return;
        const bool itemSet = RecordU32(alert->GetRecord(), CharAchieveSchema::KIND) == ACHIEVEMENT_KIND_ITEM_SET;
        TArray<char16_t> text;
        TextSetBufferStr(&text, itemSet ? AL_TEXT_UNLOCK_ITEM_SET : AL_TEXT_UNLOCK_ACHIEVEMENT);
        SetLine(m_frameId, AL_KIND_CHILD_HEADER, text.Data());
    }

    void FillCard(AlAlertRewardBase* card) override {
        const Alert::CAlert* alert = AlFindAlert(m_alertId);
        // The alert went before the card could show it: the frame alone.
        if (!alert || !m_row)
            return;
        card->SetIconScale(m_row->scale);
        const void* record = alert->GetRecord();
        TArray<char16_t> name, text;
        // A minipet shows its item's name, a finisher the name of the record
        // it refers to (none when that is missing); the others the alert's own
        // text, else the name text it carries (a point of interest's).
        const bool named = record && (m_type == AL_TYPE_MINIPET_UNLOCK || m_type == AL_TYPE_FINISHER_UNLOCK);
        // When the referred record is missing this is null, UnlockRecordName then gives null and
        // AlLiteralText false, so the card goes without a name instead of taking the alert's text.
        const void* nameRecord = named ? Referred(record) : nullptr;
        const bool hasName =
            named ? AlLiteralText(UnlockRecordName(nameRecord), &name) : AlAlertText(*alert, &name);
        // The row decides the place: a task's name becomes the card's title, an outfit's goes to
        // the name line under its header.
        if (hasName && m_row->nameIsTitle)
            card->SetTitle(name.Data());
        else if (hasName)
            SetLine(m_frameId, AL_KIND_CHILD_NAME, name.Data());
        // A minipet's rarity is read from the item it refers to. That record cannot be null here,
        // because hasName would then be false.
        if (hasName && record && RarityNamed(m_type))
            if (const uint32_t line = FrameGetChild(m_frameId, AL_KIND_CHILD_NAME))
                CtlTextSetColor(line, ItemConstGetRarityColorByIndex(
                                          RecordU32(m_type == AL_TYPE_MINIPET_UNLOCK ? nameRecord : record,
                                                    ContentSchema::UNLOCK_RARITY),
                                          false));
        if (OwnIcon(m_type))
            if (const char16_t* icon = ItemConstRecordText(record, ContentSchema::UNLOCK_ICON_FILE))
                card->SetIconNamed(icon, UNLOCK_ICON_ART, UNLOCK_ICON_RECT);
        for (const FixedIcon& icon : FIXED_ICONS)
            if (icon.type == m_type)
                card->SetIcon(icon.file, ICON_ART, icon.rect);
        switch (m_type) {
            case AL_TYPE_ACHIEVEMENT_UNLOCK:
                if (const char16_t* icon = record ? AchievementUiManager()->GetAchievementIcon(record, nullptr) : nullptr)
                    card->SetIconNamed(icon, UNLOCK_ICON_ART, UNLOCK_ICON_RECT);
                break;
            case AL_TYPE_DYE_UNLOCK:
                // The swatch art by the dye's flags, tinted with its colour.
                if (record) {
                    // The flags choose the image and the dye's own colour tints it, so both calls
                    // are needed to tell dyes apart.
                    card->SetIcon(DyeGetFlagImage(RecordU32(record, ContentSchema::DYE_FLAGS)), DYE_SWATCH_ART,
                                  DYE_SWATCH_RECT);
                    card->SetIconColor(DyeGetSwatchColor(record));
                }
                break;
            case AL_TYPE_REWARD_TRACK_UNLOCK:
                if (const char16_t* icon = TrackIcon(alert->GetRecord()))
                    card->SetIconNamed(icon, UNLOCK_ICON_ART, UNLOCK_ICON_RECT);
                break;
            case AL_TYPE_REWARD_TRACK_PROGRESS:
                // Value 0 says what value 1 means. For another meaning the name line and the icon
                // stay as they are.
                if (alert->GetValue(0) == AL_TRACK_PROGRESS_AMOUNT) {
                    TextSetBufferStrWithParams(&text, AL_TEXT_TRACK_AMOUNT, {TextParam::Number(1, alert->GetValue(1))});
                    SetLine(m_frameId, AL_KIND_CHILD_NAME, text.Data());
                    card->SetIcon(AL_ICON_TRACK_PROGRESS, ICON_ART, Rect2f{0, 0, 128, 128});
                }
                break;
            case AL_TYPE_ACHIEVEMENT: {
                if (const char16_t* icon = record ? AchievementUiManager()->GetAchievementIcon(record, nullptr) : nullptr)
                    card->SetIconNamed(icon, UNLOCK_ICON_ART, UNLOCK_ICON_RECT);
                const uint32_t tiers = RecordU32(alert->GetRecord(), CharAchieveSchema::TIER_COUNT);
                // Done once value 0 reaches the tier count: with 5 tiers, 5 is done and 4 is not.
                // The test for zero keeps an unreadable record from counting as done, since 0 >= 0
                // would hold.
                if (tiers && alert->GetValue(0) >= tiers) {
                    TextSetBufferStr(&text, AL_TEXT_ACHIEVEMENT_DONE);
                    SetLine(m_frameId, AL_KIND_CHILD_HEADER, text.Data());
                }
                break;
            }
            case AL_TYPE_EVENT: {
                const uint32_t level = alert->GetValue(0);
                if (!DATA_CHECK_OK(level < PARTICIPATION_LEVELS,
                                   "No valid case for switch variable 'participationLevel' of value %u", level))
                    break;
                // Level 0 wins over the outcome. At levels 1 to 3 value 1 decides: level 2 with
                // value 1 set is a success, with 0 a failure.
                TextSetBufferStr(&text, level == 0              ? AL_TEXT_EVENT_NONE
                                        : alert->GetValue(1) != 0 ? AL_TEXT_EVENT_SUCCESS
                                                                  : AL_TEXT_EVENT_FAILURE);
                SetLine(m_frameId, AL_KIND_CHILD_HEADER, text.Data());
                // The coins the event gave, on a meter of their own.
                FrameDestroyIfValid(FrameGetChild(m_frameId, AL_KIND_CHILD_COINS));
                if (const uint32_t coins = alert->GetAmount())
                    if (const uint32_t meter = FrameCreate(m_frameId, 0x230, AL_KIND_CHILD_COINS, MoneyMeterProc, nullptr)) {
                        if (auto* money = static_cast<MoneyMeter*>(FrameGetInstance(meter)))
                            money->SetAmount(coins);
                        FrameSetDepth(meter, 1);
                    }
                break;
            }
            case AL_TYPE_MAGIC_FIND:
                TextSetBufferStrWithParams(&text, AL_TEXT_MAGIC_FIND, {TextParam::Number(1, alert->GetValue(0))});
                SetLine(m_frameId, AL_KIND_CHILD_HEADER, text.Data());
                break;
            case AL_TYPE_PVP_AWARD: {
                const uint32_t reason = alert->GetValue(0);
                // The reason indexes the title table directly, so it is checked first; a reason
                // out of range leaves the title unchanged.
                if (!DATA_CHECK_OK(reason < sizeof AL_PVP_TITLES / sizeof AL_PVP_TITLES[0],
                                   "No valid case for switch variable 'reason' of value %u", reason))
                    break;
                TextSetBufferStr(&text, AL_PVP_TITLES[reason]);
                card->SetTitle(text.Data());
                break;
            }
            case AL_TYPE_POINT_OF_INTEREST: {
                // Types 0, 1 and 3 have an icon each; an unlock (type 2)
                // and an unknown type have none.
                const uint32_t poiType = RecordU32(alert->GetRecord(), PoiSchema::POI_TYPE);
                // The icon table has no slot for type 2, so type 3 moves down to slot 2. The next
                // test therefore looks at poiType and not at this index, or an unlock would take
                // type 3's icon.
                const uint32_t at = poiType == 3 ? 2 : poiType;
                if (poiType == 2)
                    DataCheckFailed(__FILE__, __LINE__, "%s", "Unlock type not supported");
                else if (DATA_CHECK_OK(at < std::size(AL_ICON_POI), "No valid case for switch variable 'type' of value %u",
                                       poiType))
                    card->SetIcon(AL_ICON_POI[at], ICON_ART, Rect2f{16, 16, 112, 112});
                break;
            }
            case AL_TYPE_SKILL_CHALLENGE:
                TextSetBufferStr(&text, AL_TEXT_SKILL_CHALLENGE);
                card->SetTitle(text.Data());
                break;
            default:
                break;
        }
    }

private:
    uint32_t m_type = 0;
    // Points into the constant table, so it is not owned; null for a type without a row, in which
    // case FillCard does nothing.
    const AlKindRow* m_row = nullptr;
    // Kept as an id and looked up on each use, because the alert may be dismissed while the card
    // is still up.
    uint32_t m_alertId = 0;
};

void AlKindContentProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlKindContent>::Proc(hdr, in, out);
}

}  // namespace

const AlKindRow* AlKindRowOf(uint32_t type) {
    for (const AlKindRow& row : KIND_ROWS)
        if (row.type == type)
            return &row;
    return nullptr;
}

// A type without a row gets null, so adding a kind starts with its row in the table.
FrameProc AlKindProcOfType(uint32_t type) { return AlKindRowOf(type) ? AlKindContentProc : nullptr; }

IAlAlertKind* AlKindOfFrame(uint32_t frameId) {
    void* instance = FrameGetInstance(frameId);
    // Goes through AlKindContent because the interface is its second base: that cast lets the
    // compiler adjust the address, which a direct cast from void* would not. The frame has to be
    // one made with AlKindContentProc.
    return instance ? static_cast<AlKindContent*>(instance) : nullptr;
}

uint32_t AlExperienceReasonOf(const Alert::CAlert& alert) {
    switch (alert.GetType()) {
        case AL_TYPE_ACHIEVEMENT:
            // The mask is applied before the choice: flags holding 0x20 or 0x80 give reason 0,
            // while flags of 0x10 alone give AL_REASON_NONE.
            return RecordU32(alert.GetRecord(), CharAchieveSchema::FLAGS) & ACHIEVEMENT_FLAGS_DEFERRED ? 0
                                                                                                        : AL_REASON_NONE;
        case AL_TYPE_EVENT:
            // Value 2 only switches the reason on; its size does not matter, so 1 and 500 both
            // give 5.
            return alert.GetValue(2) ? 5 : AL_REASON_NONE;
        case AL_TYPE_POINT_OF_INTEREST: {
            // Set beforehand because PoiReason writes nothing for a type it does not list.
            uint32_t reason = AL_REASON_NONE;
            PoiReason(RecordU32(alert.GetRecord(), PoiSchema::POI_TYPE), &reason);
            return reason;
        }
        case AL_TYPE_SKILL_CHALLENGE:
            return 15;
        case AL_TYPE_TASK:
            return 16;
        default:
            return AL_REASON_NONE;
    }
}

}  // namespace Ui
