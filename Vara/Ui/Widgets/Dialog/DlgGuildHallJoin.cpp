// The guild hall join dialog.

#include "Vara/Ui/Widgets/Dialog/DlgGuildHallJoin.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Content/Content.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceJoin.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Layout/MlSchema.h"

namespace DlgGuildHallJoinFile {

using InstanceClient::InstanceJoinable;
using InstanceClient::InstanceJoinableEntry;

// Lets the player enter one of the guild halls in an instance offer. OnCreate filters the offer's
// entries, copies those it shows into m_choices and builds either a drop list or a single label,
// with the buttons below. After that Selection() turns the state of the child frames into an index
// into m_choices, and both SelectionChanged and the Join button work from that index. Guild names,
// map names and the join itself go through s_sources, where an unset callback falls back to the
// client contexts.
constexpr uint32_t STYLES = 0x30, LABEL_STYLES = 0x30;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr uint32_t CODED_1 = TEXT_PARAM_CODED_FIRST, CODED_2 = TEXT_PARAM_CODED_FIRST + 1;
// Layout: down the column centred; along the buttons' row.
constexpr uint32_t DOWN_CENTRED = 0x112, ALONG = 0x86, TOP = 0x10, LEFT = 0x4;
// LABEL_MOST goes with CTL_DIMS_MAX, so it only bounds the label's width; the other two go with
// CTL_DIMS_FIXED.
constexpr float LABEL_MOST = 800, LIST_WIDTH = 260, INFO_WIDTH = 300;

// Each callback is tested on its own, so one may be installed while the others keep reading the
// client contexts. Installing a default-constructed struct brings all the defaults back.
DlgGuildHallJoinSources s_sources;

// When the default path returns false it leaves out unwritten, so the caller has to fill it.
bool OwnGuild(Guid* out) {
    if (s_sources.ownGuild)
        return s_sources.ownGuild(out);
    const GuildClient::CContext* guilds = GuildClientContext();
    const GuildClient::CGuild* guild = guilds ? guilds->GetLocalCheckedGuild() : nullptr;
    if (!guild)
        return false;
    *out = guild->GetGroupId();
    return true;
}
// The array is cleared first, so a guild that is not found gives an empty name and not one left
// from an earlier call.
void GuildName(const Guid& key, TArray<char16_t>* coded) {
    coded->Clear();
    if (s_sources.guildName) {
        s_sources.guildName(key, coded);
        return;
    }
    const GuildClient::CContext* guilds = GuildClientContext();
    if (const GuildClient::CGuild* guild = guilds ? guilds->FindGuild(key) : nullptr)
        (void)guild->GetNameText(coded);
}
// Gives 0 when there is no content context, the map id is 0 or the map has no definition.
uint32_t MapName(uint32_t mapId) {
    if (s_sources.mapName)
        return s_sources.mapName(mapId);
    const Content::CContext* content = ContentContext();
    const void* mapDef = content && mapId ? content->GetMapDef(mapId) : nullptr;
    return mapDef ? CharClient::CharCliContentWord(mapDef, MapLayoutSchema::MAP_DEF_NAME_TEXT) : 0;
}
bool Join(int group, uint32_t entryId, uint32_t value, uint8_t byte, const Guid& key) {
    if (s_sources.join)
        return s_sources.join(group, entryId, value, byte, key);
    InstanceClient::CContext* instance = InstanceClientContext();
    // JoinWithGuid takes a 16-bit entry id, so a larger one is refused here: the cast would turn
    // 65537 into 1 and name another entry. An installed join callback gets the full 32 bits.
    return instance && entryId <= UINT16_MAX && instance->JoinWithGuid(group, static_cast<uint16_t>(entryId), value, byte, key);
}

bool Same(const Guid& a, const Guid& b) { return !std::memcmp(&a, &b, sizeof a); }
bool Zero(const Guid& key) { return Same(key, Guid{}); }

// One hall the player may pick.
struct Choice {
    TArray<char16_t> text;  // coded
    // Copied from the entry, because the dialog does not keep the offer after OnCreate while a
    // click on Join needs these values later.
    uint32_t entryId = 0, value = 0;
    uint8_t byte = 0;
    Guid key{};
    uint32_t state = 0;
};

// m_choices is filled in OnCreate and then left alone until OnDestroy, so an index from
// Selection() stays good for the dialog's life.
class CGuildHallJoin final : public CCtlController, public CDlgInstanceJoinRules {
public:
    void OnCreate(void* param) override {
        const auto* join = static_cast<const ScnInstanceJoin*>(param);
        ASSERTMSG(join && join->offer, "msg.createParam");
        if (!join || !join->offer)
            return;
        const auto& offer = *static_cast<const InstanceJoinable*>(join->offer);
        Guid own;
        // The fill must not be zero: an entry without a guild has a zero key and would then pass
        // for the player's own hall.
        if (!OwnGuild(&own))
            std::memset(&own, 0xFF, sizeof own);
        const auto closed = [](const InstanceJoinableEntry& e) { return e.byteB == DLG_GUILD_HALL_JOIN_STATE_CLOSED; };

        // The listings that cannot be entered stand only for guilds without
        // a hall that can.
        TArray<Guid> unusable;
        for (const InstanceJoinableEntry& e : offer.entries)
            if (closed(e))
                unusable.Add(e.guid);
        // A guild with an enterable entry loses all its copies in unusable. After a removal k
        // steps back to look at the element that moved up; at k = 0 it wraps and the loop's ++k
        // brings it to 0 again.
        for (const InstanceJoinableEntry& e : offer.entries)
            if (!closed(e))
                for (unsigned k = 0; k < unusable.Count(); ++k)
                    if (Same(unusable[k], e.guid))
                        unusable.RemoveAt(k--);
        // These point into offer.entries and are used only within OnCreate.
        TArray<const InstanceJoinableEntry*> usable;
        const InstanceJoinableEntry* firstKeyed = nullptr;
        unsigned keyed = 0;
        // With entries A closed, A open and B closed, unusable has shrunk to B, so A's open entry
        // and B's closed one are listed and A's closed one is skipped.
        for (const InstanceJoinableEntry& e : offer.entries) {
            bool listed = !closed(e);
            for (const Guid& key : unusable)
                listed = listed || Same(key, e.guid);
            if (!listed)
                continue;
            usable.Add(&e);
            // The count stops at 2, since the code below asks only whether there are at least two;
            // firstKeyed keeps the first in offer order.
            if (!Zero(e.guid) && keyed < 2) {
                if (!keyed)
                    firstKeyed = &e;
                ++keyed;
            }
        }
        // Only entries with a guild key count towards the list, but once it is chosen every entry
        // in usable goes into it, keyless ones too.
        const bool list = offer.entries.Count() >= 2 && keyed >= 2;

        if (list) {
            const uint32_t drop = FrameCreate(m_frameId, STYLES, DLG_GUILD_HALL_JOIN_LIST, CtlDropListStdProc, nullptr);
            int32_t selection = 0;
            for (const InstanceJoinableEntry* e : usable) {
                Choice& choice = AddChoice(*e);
                InstanceClient::InsEntryDef def;
                (void)InstanceClient::InsFindEntryDef(e->entryIndex, &def);
                TArray<char16_t> guild, map = UiText(MapName(def.targetMap)), item;
                GuildName(e->guid, &guild);
                if (!guild.Count())
                    guild = UiLiteral(u"");
                TextSetBufferStrWithParams(&item, DLG_GUILD_HALL_JOIN_TEXT_ITEM,
                                           {TextParam::Coded(CODED_1, TextCoded{guild.Data()}),
                                            TextParam::Coded(CODED_2, TextCoded{map.Data()})});
                // The item's value is its index in m_choices plus one, as AddChoice has already
                // run: the third hall gets value 3 and sits at m_choices[2]. Selection() takes the
                // one off again.
                if (drop)
                    CtlDropListAddText(drop, static_cast<int32_t>(m_choices.Count()), TextCoded{item.Data()});
                // If several entries belong to the player's guild, the last of them ends up
                // selected; with none, the first item stays selected.
                if (Same(choice.key, own))
                    selection = static_cast<int32_t>(m_choices.Count() - 1);
            }
            if (drop)
                CtlDropListSetSelection(drop, selection + 1);
            AddLabel(UiText(DLG_GUILD_HALL_JOIN_TEXT_LIST), false);
        } else {
            // Without a listed entry that has a guild key, the offer's first entry is shown
            // whatever its state; an empty offer builds nothing.
            const InstanceJoinableEntry* e =
                firstKeyed ? firstKeyed : (offer.entries.Count() ? &offer.entries[0] : nullptr);
            if (!e)
                return;
            const Choice& choice = AddChoice(*e);
            AddLabel(choice.text, true);
            // The label already carries the entry's own text, so a closed hall needs only the
            // Close button.
            if (choice.state == DLG_GUILD_HALL_JOIN_STATE_CLOSED) {
                AddButton(DLG_GUILD_HALL_JOIN_CLOSE, DLG_GUILD_HALL_JOIN_TEXT_CLOSE);
                Listen(m_frameId, offer.instanceEntryGroupIndex);
                return;
            }
        }
        AddButton(DLG_GUILD_HALL_JOIN_JOIN, DLG_GUILD_HALL_JOIN_TEXT_JOIN);
        AddButton(DLG_GUILD_HALL_JOIN_CANCEL, DLG_GUILD_HALL_JOIN_TEXT_CANCEL);
        // Has to follow the buttons: it finds Join among the children to enable or disable it, and
        // it builds the first layout.
        SelectionChanged();
        Listen(m_frameId, offer.instanceEntryGroupIndex);
    }

    void OnDestroy() override {
        Unlisten();
        m_choices.Clear();
    }

    int32_t Selection() const {
        const uint32_t drop = FrameGetChild(m_frameId, DLG_GUILD_HALL_JOIN_LIST);
        // Without a list the single hall counts as chosen, so Join works with index 0.
        if (!drop)
            return m_choices.Count() ? 0 : -1;
        int32_t value = 0;
        // Item values start at 1, so 0 or less means that nothing is chosen.
        if (!CtlDropListGetSelection(drop, &value) || value <= 0)
            return -1;
        ASSERTMSG(static_cast<uint32_t>(value) <= m_choices.Count(), "selection <= m_instanceChoices.Count()");
        return static_cast<uint32_t>(value) <= m_choices.Count() ? value - 1 : -1;
    }

    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->Clear();
        // The label is the one child every layout needs; without it the layout stays empty.
        if (!FrameGetChild(m_frameId, DLG_GUILD_HALL_JOIN_LABEL))
            return;
        layout->BeginColumn(0);
        layout->AddSpace(4, TOP);
        layout->AddFrameSized(DLG_GUILD_HALL_JOIN_LABEL, DOWN_CENTRED, Coord2f{LABEL_MOST, 0}, CTL_DIMS_MAX);
        if (FrameGetChild(m_frameId, DLG_GUILD_HALL_JOIN_LIST)) {
            layout->AddSpace(4, TOP);
            layout->AddFrameSized(DLG_GUILD_HALL_JOIN_LIST, DOWN_CENTRED, Coord2f{LIST_WIDTH, 0}, CTL_DIMS_FIXED);
            if (FrameGetChild(m_frameId, DLG_GUILD_HALL_JOIN_INFO)) {
                layout->AddSpace(4, TOP);
                layout->AddFrameSized(DLG_GUILD_HALL_JOIN_INFO, DOWN_CENTRED, Coord2f{INFO_WIDTH, 0}, CTL_DIMS_FIXED);
            }
        }
        layout->AddSpace(5, TOP);
        layout->BeginRow(DOWN_CENTRED);
        // OnCreate makes either Close or the pair of Join and Cancel, so the presence of Close
        // decides the row.
        if (FrameGetChild(m_frameId, DLG_GUILD_HALL_JOIN_CLOSE)) {
            layout->AddFrame(DLG_GUILD_HALL_JOIN_CLOSE, ALONG);
        } else {
            layout->AddFrame(DLG_GUILD_HALL_JOIN_JOIN, ALONG);
            layout->AddSpace(5, LEFT);
            layout->AddFrame(DLG_GUILD_HALL_JOIN_CANCEL, ALONG);
        }
        layout->End();
        layout->End();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != 3)
            return;
        switch (record->childCode) {
        case DLG_GUILD_HALL_JOIN_LIST: SelectionChanged(); break;
        case DLG_GUILD_HALL_JOIN_JOIN: {
            const int32_t selection = Selection();
            // A negative selection sends nothing, yet the dialog closes all the same.
            if (selection >= 0) {
                const Choice& choice = m_choices[static_cast<uint32_t>(selection)];
                (void)Join(Group(), choice.entryId, choice.value, choice.byte, choice.key);
            }
            FrameClose(m_frameId);
            break;
        }
        case DLG_GUILD_HALL_JOIN_CANCEL:
        case DLG_GUILD_HALL_JOIN_CLOSE: FrameClose(m_frameId); break;
        default: break;
        }
    }

private:
    Choice& AddChoice(const InstanceJoinableEntry& e) {
        // The reference points into m_choices, so it should not be used past the next AddChoice,
        // which may move the elements.
        Choice& choice = m_choices[m_choices.Add(Choice{})];
        choice.text = UiLiteral(e.name);
        choice.entryId = e.entryIndex;
        choice.value = e.value;
        choice.byte = e.byteA;
        choice.key = e.guid;
        choice.state = e.byteB;
        return choice;
    }
    void AddLabel(const TArray<char16_t>& coded, bool single) {
        const uint32_t label = FrameCreate(m_frameId, single ? LABEL_STYLES : STYLES, DLG_GUILD_HALL_JOIN_LABEL,
                                           single ? CtlTextProc : CtlDialogTextProc, nullptr);
        if (!label)
            return;
        FrameSetMouseInput(label, 0);
        CtlTextSetCodedText(label, coded.Data());
    }
    void AddButton(uint32_t code, uint32_t textId) {
        const TArray<char16_t> text = UiText(textId);
        if (const uint32_t button = FrameCreate(m_frameId, STYLES, code, CtlBtnNormalProc, const_cast<char16_t*>(text.Data())))
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    }
    // Join follows the chosen hall; a hall that cannot be entered says why
    // under the list.
    void SelectionChanged() {
        const int32_t selection = Selection();
        const Choice* choice = selection >= 0 ? &m_choices[static_cast<uint32_t>(selection)] : nullptr;
        const bool closed = choice && choice->state == DLG_GUILD_HALL_JOIN_STATE_CLOSED;
        if (const uint32_t join = FrameGetChild(m_frameId, DLG_GUILD_HALL_JOIN_JOIN))
            FrameEnable(join, choice && !closed);
        // The old reason goes first in every case, so moving from one closed hall to another
        // replaces the text and moving to an open one removes it.
        FrameDestroyIfValid(FrameGetChild(m_frameId, DLG_GUILD_HALL_JOIN_INFO));
        if (closed && FrameGetChild(m_frameId, DLG_GUILD_HALL_JOIN_LIST)) {
            if (const uint32_t info = FrameCreate(m_frameId, STYLES, DLG_GUILD_HALL_JOIN_INFO, CtlTextProc, nullptr)) {
                FrameSetMouseInput(info, 0);
                CtlTextSetCodedText(info, choice->text.Data());
                CtlTextSetColor(info, DLG_GUILD_HALL_JOIN_INFO_COLOR);
            }
        }
        // BuildLayout adds only children that exist, so it must run again after the info text is
        // made or destroyed.
        BuildLayout(&m_layout);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    TArray<Choice> m_choices{4};
};

}  // namespace DlgGuildHallJoinFile

void DlgGuildHallJoinSetSources(const DlgGuildHallJoinSources& sources) { DlgGuildHallJoinFile::s_sources = sources; }

void DlgGuildHallJoinProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgGuildHallJoinFile::CGuildHallJoin>::Proc(hdr, in, out);
}

int32_t DlgGuildHallJoinGetSelection(uint32_t pageFrame) {
    // The class check comes before the cast below, so a frame of another kind gives -1. A page
    // with a single hall gives -1 as well, although its own Selection() would return 0.
    if (!pageFrame || !FrameHasClass(pageFrame, DlgGuildHallJoinProc) ||
        !FrameGetChild(pageFrame, DLG_GUILD_HALL_JOIN_LIST))
        return -1;
    return static_cast<const DlgGuildHallJoinFile::CGuildHallJoin*>(FrameGetInstance(pageFrame))->Selection();
}
