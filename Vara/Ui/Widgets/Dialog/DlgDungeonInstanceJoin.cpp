// The dungeon join dialog.

#include "Vara/Ui/Widgets/Dialog/DlgDungeonInstanceJoin.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceJoin.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Layout/MlSchema.h"

namespace DlgDungeonJoinFile {

using InstanceClient::InsEntryDef;
using InstanceClient::InstanceJoinable;

// Builds the page of an offered dungeon and turns its button clicks into a join, a group search or
// a close. OnCreate sorts the offer's entries into three mode definitions, copies the offer's
// values and ends in Rebuild, which makes or refreshes the children from those members and then
// lays them out. Clicks come back through OnFrameMsg and use the same definitions, so a mode whose
// id is 0 has neither a button nor a join. Data and requests from outside the page pass through
// s_sources, where an installed function replaces the default. Rebuild runs again on a level
// change and on DlgDungeonInstanceJoinRebuild.
constexpr uint32_t STYLES = 0x30;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr int32_t TITLE_FONT = 11, RECOMMENDATION_FONT = 3, FLAVOUR_FONT = 4;
constexpr uint32_t LEVEL_RESTRICTION = 20, ACCOUNT_FLAG_NO_EXTRA = 54;
// The contacts dialog's slot, opened at its group-finding page.
constexpr uint32_t SLOT_CONTACTS = 27;
constexpr uint32_t NUMBER_1 = TEXT_PARAM_NUMBER_FIRST, CODED_1 = TEXT_PARAM_CODED_FIRST;
// Layout: stacked down the column, centred.
constexpr uint32_t DOWN_CENTRED = 0x112, TOP = 0x10;

// Each member is tested for null on its own at the moment of use, so installing one function
// leaves the other defaults in place.
DlgDungeonJoinSources s_sources;

bool LevelRestricted() {
    return s_sources.levelRestricted ? s_sources.levelRestricted()
                                     : CharClient::CharClientControlledLevelRestricted(LEVEL_RESTRICTION);
}
bool AccountFlag54() {
    return s_sources.accountFlag54 ? s_sources.accountFlag54() : AccountCliTestConfigFlag(ACCOUNT_FLAG_NO_EXTRA);
}
uint32_t AccountValue() { return s_sources.accountValue ? s_sources.accountValue() : 0; }
// A result of 0 means no category, and Rebuild then makes no group-finding button.
uint32_t GroupFindingCategory(uint32_t entryId) {
    return s_sources.groupFindingCategory ? s_sources.groupFindingCategory(entryId) : 0;
}
uint32_t MapName(uint32_t mapId) {
    if (s_sources.mapName)
        return s_sources.mapName(mapId);
    const Content::CContext* content = ContentContext();
    const void* mapDef = content && mapId ? content->GetMapDef(mapId) : nullptr;
    return mapDef ? CharClient::CharCliContentWord(mapDef, MapLayoutSchema::MAP_DEF_NAME_TEXT) : 0;
}
bool Join(int group, uint32_t entryId) {
    if (s_sources.join)
        return s_sources.join(group, entryId);
    // The instance context is given a 16-bit id, so a larger one is refused before the cast: 65537
    // would otherwise be cut to 1 and name another entry.
    InstanceClient::CContext* instance = InstanceClientContext();
    return instance && entryId <= UINT16_MAX && instance->Join(group, static_cast<uint16_t>(entryId));
}
void FindGroup(uint32_t category) {
    if (s_sources.findGroup) {
        s_sources.findGroup(category);
        return;
    }
    ScnDialogArgs args;
    args.a = 1;
    args.b = category;
    Ui::DialogManagerGet()->Open(SLOT_CONTACTS, args);
}

TArray<char16_t> NumberText(uint32_t id, uint32_t number) {
    TArray<char16_t> coded;
    TextSetBufferStrWithParams(&coded, id, {TextParam::Number(NUMBER_1, number)});
    return coded;
}

class CDungeonJoin final : public CCtlController, public CDlgInstanceJoinRules, private CharClient::ICoreStatsNotify {
public:
    void OnCreate(void* param) override {
        const auto* join = static_cast<const ScnInstanceJoin*>(param);
        ASSERTMSG(join && join->offer, "msg.createParam");
        if (!join || !join->offer)
            return;
        const auto& offer = *static_cast<const InstanceJoinable*>(join->offer);
        // The last entry of each mode stands for it.
        for (const InstanceClient::InstanceJoinableEntry& entry : offer.entries) {
            InsEntryDef def;
            // An entry without a definition is skipped, and one of another kind matches none of
            // the tests below, so neither gets a button.
            if (!InstanceClient::InsFindEntryDef(entry.entryIndex, &def))
                continue;
            if (def.kind == InstanceClient::INSTANCE_ENTRY_DUNGEON_INFINITE)
                m_infinite = def;
            else if (def.kind == InstanceClient::INSTANCE_ENTRY_DUNGEON_REPEATABLE)
                m_repeatable = def;
            else if (def.kind == InstanceClient::INSTANCE_ENTRY_DUNGEON_STORY)
                m_story = def;
        }
        ASSERTMSG(m_infinite.id || m_repeatable.id || m_story.id, "m_dungeonInfinite || m_dungeonRepeatable || m_dungeonStory");
        static_assert(sizeof offer.owner == sizeof m_key);
        std::memcpy(m_key, &offer.owner, sizeof m_key);
        m_level = offer.value;
        // The extra value is kept only if the offer has one, account flag 54 is off and an
        // infinite mode was found. A byteValue of 3 then gives 3, but 0 when the flag is on.
        m_extra = offer.byteValue && !AccountFlag54() && m_infinite.id ? offer.byteValue : 0;
        // The first nonzero category wins, in the order infinite, repeatable, story. If the
        // infinite mode yields 0 and the repeatable one 7, m_category becomes 7 and the story mode
        // is not asked.
        for (const InsEntryDef* def : {&m_infinite, &m_repeatable, &m_story})
            if (def->id && !m_category)
                m_category = GroupFindingCategory(def->id);
        Listen(m_frameId, offer.instanceEntryGroupIndex);
        // Without a character m_coreStats stays null, which OnCharacterGone accepts. With one, the
        // registration made here has to be undone before the page goes.
        if (CharClient::CCharacter* character = Character())
            if ((m_coreStats = character->GetCoreStats()))
                m_coreStats->RegisterNotify(this);
        // Comes last because it reads the definitions, key, level and category set above.
        Rebuild();
    }

    void OnDestroy() override {
        OnCharacterGone();
        Unlisten();
    }
    // Also called from OnDestroy. Clearing the pointer makes a second call do nothing, so the
    // character may go first and the page later.
    void OnCharacterGone() override {
        if (m_coreStats)
            m_coreStats->UnregisterNotify(this);
        m_coreStats = nullptr;
    }

    // The children made, or brought up to date where they stand (the same
    // codes; the group-finding button comes and goes with the restriction).
    void Rebuild() {
        // The title's map and the flavour text come from one mode even when several are offered.
        const InsEntryDef& first = m_infinite.id ? m_infinite : (m_repeatable.id ? m_repeatable : m_story);
        TArray<char16_t> name = UiText(MapName(first.targetMap));
        // One nonzero word of the key is enough for the keyed title. It is built in a second array
        // because name is still being read as its parameter, and is moved over name afterwards.
        if (m_key[0] || m_key[1] || m_key[2] || m_key[3]) {
            TArray<char16_t> keyed;
            TextSetBufferStrWithParams(&keyed, DLG_DUNGEON_JOIN_TEXT_KEYED_TITLE, {TextParam::Coded(CODED_1, TextCoded{name.Data()})});
            name = static_cast<TArray<char16_t>&&>(keyed);
        }
        AddText(DLG_DUNGEON_JOIN_TITLE, name, TITLE_FONT);
        AddText(DLG_DUNGEON_JOIN_RECOMMENDATION,
                NumberText(DLG_DUNGEON_JOIN_TEXT_RECOMMENDATION, DLG_DUNGEON_JOIN_PARTY_SIZE), RECOMMENDATION_FONT);
        AddText(DLG_DUNGEON_JOIN_FLAVOUR, UiText(first.description), FLAVOUR_FONT);
        if (m_infinite.id) {
            AddText(DLG_DUNGEON_JOIN_LEVEL, NumberText(DLG_DUNGEON_JOIN_TEXT_LEVEL, m_level), 0);
            AddText(DLG_DUNGEON_JOIN_ACCOUNT_VALUE, NumberText(DLG_DUNGEON_JOIN_TEXT_ACCOUNT_VALUE, AccountValue()), 0);
            if (m_extra)
                AddText(DLG_DUNGEON_JOIN_EXTRA_VALUE, NumberText(0, m_extra), 0);
            AddButton(DLG_DUNGEON_JOIN_INFINITE, UiText(DLG_DUNGEON_JOIN_TEXT_INFINITE));
        }
        // The mode buttons show the instance map's id.
        if (m_story.id)
            AddButton(DLG_DUNGEON_JOIN_STORY,
                      NumberText(m_repeatable.id ? DLG_DUNGEON_JOIN_TEXT_STORY_TOO : DLG_DUNGEON_JOIN_TEXT_STORY, m_story.targetMap));
        if (m_repeatable.id)
            AddButton(DLG_DUNGEON_JOIN_REPEATABLE, NumberText(DLG_DUNGEON_JOIN_TEXT_REPEATABLE, m_repeatable.targetMap));
        AddButton(DLG_DUNGEON_JOIN_CLOSE, UiText(DLG_DUNGEON_JOIN_TEXT_CLOSE));
        // A restriction that sets in between two rebuilds removes the button, and one that is
        // lifted lets AddButton make it again.
        if (m_category && !LevelRestricted())
            AddButton(DLG_DUNGEON_JOIN_FIND_GROUP, UiText(DLG_DUNGEON_JOIN_TEXT_FIND_GROUP));
        else
            FrameDestroyIfValid(FrameGetChild(m_frameId, DLG_DUNGEON_JOIN_FIND_GROUP));
        // Runs after the children are made or removed, since BuildLayout places only those it
        // finds.
        BuildLayout(&m_layout);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->Clear();
        // Rebuild makes Close without a condition, so its absence means the children are not there
        // yet and the layout stays empty.
        if (!FrameGetChild(m_frameId, DLG_DUNGEON_JOIN_CLOSE))
            return;
        layout->BeginColumnSized(0, Coord2f{DLG_DUNGEON_JOIN_WIDTH, 0}, CTL_DIMS_FIXED);
        layout->AddSpace(5, TOP);
        // A line that was not made, such as the level without an infinite mode, is skipped
        // together with its spacing, so it leaves no gap.
        for (uint32_t code : {DLG_DUNGEON_JOIN_TITLE, DLG_DUNGEON_JOIN_FLAVOUR, DLG_DUNGEON_JOIN_RECOMMENDATION,
                              DLG_DUNGEON_JOIN_LEVEL, DLG_DUNGEON_JOIN_ACCOUNT_VALUE, DLG_DUNGEON_JOIN_EXTRA_VALUE})
            if (FrameGetChild(m_frameId, code)) {
                layout->AddFrame(code, DOWN_CENTRED);
                layout->AddSpace(5, TOP);
            }
        // The mode buttons all as wide as the widest.
        float widest = 0;
        // The buttons are measured first and the largest width is then given to them all: measured
        // widths of 120 and 180 make two buttons of 180. Close is not in MODES and keeps its own
        // width.
        for (uint32_t code : MODES)
            if (const uint32_t button = FrameGetChild(m_frameId, code))
                widest = std::max(widest, FrameMeasure(button, Coord2f{DLG_DUNGEON_JOIN_WIDTH, 0}).x);
        for (uint32_t code : MODES)
            if (FrameGetChild(m_frameId, code))
                layout->AddFrameSized(code, DOWN_CENTRED, Coord2f{widest, 0}, CTL_DIMS_FIXED);
        layout->AddFrame(DLG_DUNGEON_JOIN_CLOSE, DOWN_CENTRED);
        layout->End();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != 3)
            return;
        switch (record->childCode) {
        case DLG_DUNGEON_JOIN_CLOSE: FrameClose(m_frameId); break;
        case DLG_DUNGEON_JOIN_REPEATABLE: JoinMode(m_repeatable, "m_dungeonRepeatable"); break;
        case DLG_DUNGEON_JOIN_STORY: JoinMode(m_story, "m_dungeonStory"); break;
        case DLG_DUNGEON_JOIN_INFINITE: JoinMode(m_infinite, "m_dungeonInfinite"); break;
        case DLG_DUNGEON_JOIN_FIND_GROUP: FindGroup(m_category); break;
        default: break;
        }
    }

private:
    // The order of placement from top to bottom, which is not the order of the child codes. The
    // group-finding button is listed so that it shares the common width.
    static constexpr uint32_t MODES[] = {DLG_DUNGEON_JOIN_FIND_GROUP, DLG_DUNGEON_JOIN_INFINITE,
                                         DLG_DUNGEON_JOIN_REPEATABLE, DLG_DUNGEON_JOIN_STORY};

    void AddText(uint32_t code, const TArray<char16_t>& coded, int32_t font) {
        uint32_t text = FrameGetChild(m_frameId, code);
        // A child already being destroyed counts as absent, so a new frame is made under the same
        // code.
        if (text && !FrameIsDestroying(text)) {
            CtlTextSetCodedText(text, coded.Data());
            return;
        }
        if (!(text = FrameCreate(m_frameId, STYLES, code, CtlDialogTextProc, nullptr)))
            return;
        FrameSetMouseInput(text, 0);
        if (font)
            CtlTextSetFont(text, font);
        CtlTextSetCodedText(text, coded.Data());
    }
    void AddButton(uint32_t code, const TArray<char16_t>& coded) {
        // Unlike AddText, this leaves an existing button's label as it is. That works because the
        // labels depend only on fixed texts and the mode definitions, which do not change after
        // OnCreate.
        if (const uint32_t made = FrameGetChild(m_frameId, code); made && !FrameIsDestroying(made))
            return;
        const uint32_t button =
            FrameCreate(m_frameId, STYLES, code, CtlBtnNormalProc, const_cast<char16_t*>(coded.Data()));
        if (button)
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    }
    // The page closes whether or not Join reports success, so another try needs the page opened
    // again.
    void JoinMode(const InsEntryDef& mode, const char* what) {
        ASSERTMSG(mode.id, what);
        if (!mode.id)
            return;
        (void)Join(Group(), mode.id);
        FrameClose(m_frameId);
    }

    // m_level is not touched, since it is the offer's level and not the character's. The rebuild
    // matters because LevelRestricted may now answer differently.
    void OnLevelChanged(CharClient::CCharacter* character, uint32_t) override {
        ASSERTMSG(m_coreStats && character == m_coreStats->GetOwnerCharacter(), "character == m_coreStats->GetOwnerCharacter()");
        Rebuild();
    }

    InsEntryDef m_infinite, m_repeatable, m_story;
    uint32_t m_key[4] = {};
    uint32_t m_level = 0, m_extra = 0, m_category = 0;
    CharClient::CCoreStats* m_coreStats = nullptr;
};

}  // namespace DlgDungeonJoinFile

void DlgDungeonJoinSetSources(const DlgDungeonJoinSources& sources) { DlgDungeonJoinFile::s_sources = sources; }

void DlgDungeonInstanceJoinProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgDungeonJoinFile::CDungeonJoin>::Proc(hdr, in, out);
}

void DlgDungeonInstanceJoinRebuild(uint32_t pageFrame) {
    // The class test must come before the cast, or another page's instance would be used as a
    // CDungeonJoin.
    if (pageFrame && FrameHasClass(pageFrame, DlgDungeonInstanceJoinProc))
        static_cast<DlgDungeonJoinFile::CDungeonJoin*>(FrameGetInstance(pageFrame))->Rebuild();
}
