// The waypoint travel confirmation.

#include "Vara/Ui/Widgets/Dialog/DlgWaypointConfirmation.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiCliContext.h"

namespace DlgWaypointFile {

constexpr uint32_t STYLES = 0x30;
constexpr uint32_t COST_STYLES = 0x230;
// The first coded parameter of the cost line and of the hall target's
// text (%str1%), and the second (%str2%, the hall's guild).
constexpr uint32_t PARAM_NAME = TEXT_PARAM_CODED_FIRST, PARAM_GUILD = TEXT_PARAM_CODED_FIRST + 1;
// The wallet's coin entry of the currency configuration.
constexpr uint32_t CURRENCY_CONFIG_COIN = CharClient::CURRENCY_CONFIG_COIN;
// The frame message that shows or hides the world map: it goes.
constexpr uint32_t MSG_WORLD_MAP = 0x1000001B;

// Each accessor below asks its own member first and falls back to the client contexts when that
// member is empty, so a partly filled set mixes both. Two members reach further: coins also feeds
// the default travel cost, and travel decides in Go whether a controlled character is needed.
DlgWaypointSources s_sources;

// Gathers the facts SetPoi compares: the definition pointer tells whether two maps are the same,
// type and flags choose the warning and the hall branch, and the id finds the guilds.
DlgWaypointMap Map(const void* mapDef, uint32_t mapId) {
    DlgWaypointMap map;
    map.def = mapDef;
    map.id = mapId;
    map.type = MissionMapDefGetType(mapDef);
    map.flags = MissionMapDefGetFlags(mapDef);
    return map;
}

// A point source fills in the whole record itself. By default the id and the map come from the
// definition, and the name keeps its initial value when there is no point-of-interest context.
DlgWaypointPoint Point(const void* poiDef) {
    DlgWaypointPoint point;
    if (s_sources.point) {
        s_sources.point(poiDef, &point);
    } else {
        point.id = PointOfInterestClient::PoiDefGetDataId(poiDef);
        if (const PointOfInterestClient::CContext* pois = PoiClientContext())
            point.name = pois->GetPointOfInterestName(poiDef);
        point.map = Map(PointOfInterestClient::PoiDefGetMapDef(poiDef), PointOfInterestClient::PoiDefGetMapId(poiDef));
    }
    return point;
}

// The id falls back to 0 without a mission context.
DlgWaypointMap CurrentMap() {
    DlgWaypointMap map;
    if (s_sources.currentMap) {
        s_sources.currentMap(&map);
        return map;
    }
    const MissionClient::CContext* mission = MissionClientContext();
    return Map(MissionCliGetMapDef(), mission ? mission->GetMapId() : 0);
}

// A missing context, player or character counts as not alive, so SetPoi then asks for the revive
// price and shows the revive wording.
bool Alive() {
    if (s_sources.alive)
        return s_sources.alive();
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    const CharClient::CCharacter* owned = player ? player->GetCharOwned() : nullptr;
    return owned && owned->IsAlive();
}

// Without a point-of-interest context the cost is 0, which SetPoi shows as free.
uint32_t TravelCost(uint32_t poiId, bool revive) {
    if (s_sources.travelCost)
        return s_sources.travelCost(poiId, revive);
    const PointOfInterestClient::CContext* pois = PoiClientContext();
    if (!pois)
        return 0;
    PointOfInterestClient::Traveller traveller;
    // With no coin source the balance is set to the largest value, so no price can exceed it here.
    // What the player really holds is compared with m_cost later, through Coins().
    traveller.coinBalance = s_sources.coins ? s_sources.coins() : UINT64_MAX;
    return pois->GetTravelCost(poiId, revive, traveller);
}

// No player means 0 coins, which leaves the travel button enabled only for a free journey.
uint64_t Coins() {
    if (s_sources.coins)
        return s_sources.coins();
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    return player ? player->GetCurrencyMgr().GetConfiguredCurrencyAmount(CURRENCY_CONFIG_COIN) : 0;
}

// The guild names the default source hands out live in this buffer until
// the next point is set.
TArray<char16_t> s_guildName;

// Steps through the local guilds whose hall is this map. The caller starts the cursor at 0 and
// passes it back unchanged: if the second and third of three guilds match, the calls give the
// second, the third, then false. The default source reuses one buffer for the names, so a name
// must be copied before the next call.
bool NextGuildForMap(uint32_t mapId, uint32_t* cursor, DlgWaypointGuild* out) {
    if (s_sources.nextGuildForMap)
        return s_sources.nextGuildForMap(mapId, cursor, out);
    const GuildClient::CContext* guilds = GuildClientContext();
    if (!guilds)
        return false;
    unsigned at = *cursor;
    while (const GuildClient::CGuild* guild = guilds->EnumLocalGuilds(&at)) {
        if (!guild->IsGuildHallMap(mapId))
            continue;
        *cursor = at;
        out->id = guild->GetGroupId();
        out->name = guild->GetNameText(&s_guildName).words;
        return true;
    }
    *cursor = at;
    return false;
}

// On false the output is left untouched, so the caller must look at the result and not at the id.
bool RepresentedGuild(Guid* out) {
    if (s_sources.representedGuild)
        return s_sources.representedGuild(out);
    const GuildClient::CContext* guilds = GuildClientContext();
    const GuildClient::CGuild* guild = guilds ? guilds->GetLocalCheckedGuild() : nullptr;
    if (!guild)
        return false;
    *out = guild->GetGroupId();
    return true;
}

// False when there is no controlled character to make the request for.
bool Travel(uint32_t poiId) {
    if (s_sources.travel)
        return s_sources.travel(poiId);
    const CharClient::CCharacter* character = CharClientControlled();
    return character && CharClient::CharRequestPointOfInterest(*character, poiId);
}

// Several guilds can have their hall on the same map, so the point alone does not say which hall
// is meant; the guild id goes along with it.
bool TravelToHall(uint32_t poiId, const Guid& guild) {
    if (s_sources.travelToHall)
        return s_sources.travelToHall(poiId, guild);
    const CharClient::CCharacter* character = CharClientControlled();
    return character && CharClient::CharRequestPointOfInterestValue(*character, poiId, guild);
}

// Null and empty words become a coded empty literal, so the result can go into a coded text
// parameter without a test. The terminator is copied too.
TArray<char16_t> Copy(const char16_t* coded) {
    TArray<char16_t> copy;
    if (coded && *coded)
        copy.Append(coded, StrLen(coded) + 1);
    else
        TextSetBufferStrWithParams(&copy, UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{u""})});
    return copy;
}

// The page is created empty and filled by one later call of SetPoi, which makes the children,
// stores price and guilds, and builds the layout. From then on the notifications drive it: a
// choice in the hall list updates the travel button, Travel runs Go, and Cancel closes the frame.
class CWaypointConfirmation final : public CCtlController {
public:
    void OnCreate(void*) override { m_hand.Bind(m_frameId); }
    void OnDestroy() override {
        m_guildChoices.Clear();
        m_hand.Clear();
    }

    // Works once per page. A second point, or a null one, is ignored, since the children are made
    // under fixed codes and the guild choices are appended.
    void SetPoi(const void* poiDef) {
        ASSERTMSG(!m_poiDef, "!m_poiDef");
        ASSERTMSG(poiDef, "poiDef");
        if (m_poiDef || !poiDef)
            return;
        m_poiDef = poiDef;
        const DlgWaypointMap current = CurrentMap();
        const DlgWaypointPoint point = Point(poiDef);
        const void* cur = current.def;
        const void* dst = point.map.def;
        const uint32_t poiId = point.id;
        const uint32_t dstMapId = point.map.id;
        const uint32_t curFlags = current.flags, dstFlags = point.map.flags;

        // The warning.
        uint32_t warning = 0;
        // At most one warning is shown, and the flag goes first: it warns when the player leaves a
        // map with the flag for a known map without it. The second warns on leaving an instance
        // that is not a guild hall, unless the target is the same map. An unknown target (dst
        // null) can raise the second warning but not the first.
        if (cur && (curFlags & DLG_WAYPOINT_MAP_FLAG_0) && dst && !(dstFlags & DLG_WAYPOINT_MAP_FLAG_0))
            warning = DLG_WAYPOINT_TEXT_WARN_FLAG_0;
        else if (cur && current.type == DLG_WAYPOINT_MAP_TYPE_INSTANCE && !(curFlags & DLG_WAYPOINT_MAP_FLAG_HALL) &&
                 (point.map.type != DLG_WAYPOINT_MAP_TYPE_INSTANCE || dst != cur))
            warning = DLG_WAYPOINT_TEXT_WARN_INSTANCE;

        // A copy, so that Data() is valid coded text even for a point without a name.
        const TArray<char16_t> name = Copy(point.name.words);
        TArray<char16_t> target;
        bool canTravel = true;

        // Whose guild hall, for a hall on another map.
        bool halls = false;
        // A point inside the hall the player already stands in skips this branch, so it travels
        // like an ordinary point, with no guild asked for.
        if (dst && (dstFlags & DLG_WAYPOINT_MAP_FLAG_HALL) && dst != cur) {
            TArray<DlgWaypointGuild> guilds;
            TArray<TArray<char16_t>> names;
            uint32_t cursor = 0;
            DlgWaypointGuild guild{};
            // The two arrays stay parallel: names[i] belongs to guilds[i]. The name is copied at
            // once because the next step may overwrite it.
            while (NextGuildForMap(dstMapId, &cursor, &guild)) {
                guilds.Add(guild);
                names.Add(Copy(guild.name));
            }
            // A single guild needs no list: its name goes into the target text and its id is the
            // one choice, which Go uses when it finds no list.
            if (guilds.Count() == 1) {
                m_guildChoices.Add(guilds[0].id);
                TextSetBufferStrWithParams(&target, DLG_WAYPOINT_TEXT_HALL_TARGET,
                                           {TextParam::Coded(PARAM_NAME, TextCoded{name.Data()}),
                                            TextParam::Coded(PARAM_GUILD, TextCoded{names[0].Data()})});
            } else if (!guilds.Count()) {
                // With no guild to visit, the page gets this line and no travel button; the cost
                // line and Cancel are still made.
                CreateText(DLG_WAYPOINT_CHILD_NO_HALL, UiText(DLG_WAYPOINT_TEXT_NO_HALL).Data(), DLG_WAYPOINT_NO_HALL_COLOR);
                canTravel = false;
            } else {
                halls = true;
                const uint32_t list = FrameCreate(m_frameId, STYLES, DLG_WAYPOINT_CHILD_HALLS, CtlDropListStdProc, nullptr);
                Guid represented{};
                const bool hasRepresented = RepresentedGuild(&represented);
                for (unsigned i = 0; i < guilds.Count(); ++i) {
                    // The entry's value is the count before the id is added, so it is the index of
                    // that id: 0 for the first, 1 for the second. GetSelection and Go depend on
                    // this match.
                    CtlDropListAddText(list, static_cast<int32_t>(m_guildChoices.Count()), TextCoded{names[i].Data()});
                    m_guildChoices.Add(guilds[i].id);
                }
                // A second pass, once the list is complete. The array was empty before, so i is
                // both the entry's place and its value. If the represented guild is not among
                // them, nothing is preselected here and Travel waits for a choice.
                for (unsigned i = 0; i < guilds.Count(); ++i)
                    if (hasRepresented && GuidEqual(guilds[i].id, represented))
                        CtlDropListSetSelection(list, static_cast<int32_t>(i));
            }
        }

        // The cost.
        const bool normal = Alive();
        // The second argument asks for the revive price, so it is the opposite of being alive.
        m_cost = TravelCost(poiId, !normal);
        // Price and state pick one of four lines: a cost of 0 for a dead character gives the free
        // revive line, a cost of 50 for a living one the plain cost line.
        const uint32_t line = m_cost ? (normal ? DLG_WAYPOINT_TEXT_COST : DLG_WAYPOINT_TEXT_COST_REVIVE)
                                     : (normal ? DLG_WAYPOINT_TEXT_FREE : DLG_WAYPOINT_TEXT_FREE_REVIVE);
        TArray<char16_t> cost;
        // The target text is filled only for a hall with a single guild; in the other cases the
        // line names the point itself.
        TextSetBufferStrWithParams(&cost, line,
                                   {TextParam::Coded(PARAM_NAME, TextCoded{target.Count() ? target.Data() : name.Data()})});
        CreateText(DLG_WAYPOINT_CHILD_COST_TEXT, cost.Data(), 0);
        if (m_cost) {
            // The meter gets the address of a local copy, which holds for the length of the create
            // call. A free journey has no meter.
            uint32_t amount = m_cost;
            const uint32_t meter = FrameCreate(m_frameId, COST_STYLES, DLG_WAYPOINT_CHILD_COST, Ui::MoneyMeterProc, &amount);
            FrameSetMouseInput(meter, 0);
        }
        if (warning)
            CreateText(DLG_WAYPOINT_CHILD_WARNING, UiText(warning).Data(), DLG_WAYPOINT_WARNING_COLOR);

        // The text is a temporary that lasts until the end of this statement, which covers the
        // create call. The cast is needed because the create parameter is a non-const pointer.
        FrameCreate(m_frameId, STYLES, DLG_WAYPOINT_CHILD_CANCEL, CtlBtnNormalProc,
                    const_cast<char16_t*>(UiText(DLG_WAYPOINT_TEXT_CANCEL).Data()));
        if (canTravel) {
            // The price must be covered in full, and equal is enough: with a cost of 120, 120
            // coins enable the button and 119 do not.
            const uint32_t travel = FrameCreate(m_frameId, STYLES, DLG_WAYPOINT_CHILD_TRAVEL, CtlBtnNormalProc,
                                                const_cast<char16_t*>(UiText(DLG_WAYPOINT_TEXT_TRAVEL).Data()));
            // With several halls nothing travels before one is chosen.
            FrameEnable(travel, Coins() >= m_cost && (!halls || GetSelection() != -1));
        }
        // Comes after all children are made, because the layout looks up which of the optional
        // ones exist.
        BuildHandLayout();
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    // The value is an index into m_guildChoices. -1 stands both for a page without a list and for
    // a list with nothing chosen, so a caller that must tell them apart has to look for the list
    // itself, as Go does.
    int32_t GetSelection() const {
        const uint32_t list = FrameGetChild(m_frameId, DLG_WAYPOINT_CHILD_HALLS);
        int32_t value = -1;
        if (!list || !CtlDropListGetSelection(list, &value))
            return -1;
        return value;
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        // Before SetPoi the layout has no nodes, and the size in the record is left as it came.
        if (m_hand.NodeCount())
            *record->nativeSize = m_hand.Measure(Coord2f{record->maxWidth, record->maxHeight});
    }
    void OnArrange(FrameArrangeRecord* record) override { m_hand.Arrange(record->content); }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        // The list and both buttons are heard through the same notification number; the child code
        // tells them apart.
        if (record->notifyId != 3)
            return;
        switch (record->childCode) {
        case DLG_WAYPOINT_CHILD_CANCEL: FrameClose(m_frameId); break;
        case DLG_WAYPOINT_CHILD_HALLS:
            // The same test as when the button was made, with the coins read afresh. The button
            // may be missing, so it is looked up first. A change of the coins alone does not bring
            // the page here.
            if (const uint32_t travel = FrameGetChild(m_frameId, DLG_WAYPOINT_CHILD_TRAVEL))
                FrameEnable(travel, GetSelection() != -1 && Coins() >= m_cost);
            break;
        case DLG_WAYPOINT_CHILD_TRAVEL: Go(); break;
        default: break;
        }
    }

private:
    // Colour 0 means that the control keeps its own. The text takes no mouse input.
    void CreateText(uint32_t code, const char16_t* coded, uint32_t color) {
        const uint32_t text = FrameCreate(m_frameId, STYLES, code, CtlDialogTextProc, nullptr);
        if (!text)
            return;
        FrameSetMouseInput(text, 0);
        CtlTextSetCodedText(text, coded);
        if (color)
            CtlTextSetColor(text, color);
    }

    // Hall list, warning and no-hall line are placed, with the space before them, only if they
    // exist, so an absent one leaves no gap. The cost meter and the travel button are named
    // without a lookup although either can be missing. Each Begin has its End: four of each, and
    // the last two close the column and the outer row.
    void BuildHandLayout() {
        m_hand.Clear();
        m_hand.BeginRow(0);
        m_hand.BeginColumnSized(148, Coord2f{400, 0}, CTL_DIMS_FIXED);
        m_hand.AddSpace(8, 16);
        m_hand.BeginRow(274);
        m_hand.AddFrame(DLG_WAYPOINT_CHILD_COST_TEXT, 134);
        m_hand.AddSpace(4, 4);
        m_hand.AddFrame(DLG_WAYPOINT_CHILD_COST, 134);
        m_hand.End();
        if (FrameGetChild(m_frameId, DLG_WAYPOINT_CHILD_HALLS)) {
            m_hand.AddSpace(8, 16);
            m_hand.AddFrameSized(DLG_WAYPOINT_CHILD_HALLS, 274, Coord2f{260, 0}, CTL_DIMS_FIXED);
        }
        if (FrameGetChild(m_frameId, DLG_WAYPOINT_CHILD_WARNING)) {
            m_hand.AddSpace(4, 16);
            m_hand.AddFrame(DLG_WAYPOINT_CHILD_WARNING, 274);
        }
        if (FrameGetChild(m_frameId, DLG_WAYPOINT_CHILD_NO_HALL)) {
            m_hand.AddSpace(4, 16);
            m_hand.AddFrame(DLG_WAYPOINT_CHILD_NO_HALL, 274);
        }
        m_hand.AddSpace(10, 16);
        m_hand.BeginRow(274);
        m_hand.AddFrame(DLG_WAYPOINT_CHILD_TRAVEL, 134);
        m_hand.AddSpace(4, 4);
        m_hand.AddFrame(DLG_WAYPOINT_CHILD_CANCEL, 134);
        m_hand.End();
        m_hand.AddSpace(4, 16);
        m_hand.End();
        m_hand.End();
    }

    // Hides the world map, sends one travel request and closes the page, in that order. The guild
    // choices made in SetPoi decide which request it is.
    void Go() {
        ASSERTMSG(m_poiDef, "m_poiDef");
        if (!m_poiDef)
            return;
        // A travel source stands in for the character, so none is needed then and the broadcast
        // carries agent id 0. A source for hall travel alone does not lift the need for a
        // character.
        CharClient::CCharacter* character = s_sources.travel ? nullptr : CharClientControlled();
        if (!s_sources.travel && !character)
            return;
        // The world map goes away with the travel.
        uint32_t hide[2] = {0, character ? character->GetAgentId() : 0};
        FrameBroadcastMsg(MSG_WORLD_MAP, hide, nullptr);
        // The id is read from the definition again, so the definition must stay alive as long as
        // the page does.
        const uint32_t poiId = Point(m_poiDef).id;
        // Three ways: a list means several guilds, and the chosen one is sent; one stored guild
        // without a list is sent directly; no guild is an ordinary journey. The list must be
        // tested first, and with nothing chosen in it no request goes out.
        if (FrameGetChild(m_frameId, DLG_WAYPOINT_CHILD_HALLS)) {
            const int32_t selection = GetSelection();
            if (selection != -1) {
                // The values were handed out as indexes while the array was filled, so a chosen
                // one lies between 0 and the count less one.
                ASSERTMSG(static_cast<uint32_t>(selection) < m_guildChoices.Count(), "selection < m_guildChoices.Count()");
                if (static_cast<uint32_t>(selection) < m_guildChoices.Count())
                    (void)TravelToHall(poiId, m_guildChoices[static_cast<uint32_t>(selection)]);
            }
        } else if (m_guildChoices.Count() == 1) {
            (void)TravelToHall(poiId, m_guildChoices[0]);
        } else {
            (void)Travel(poiId);
        }
        // The page closes whatever the request returned; it does not wait for the journey.
        FrameClose(m_frameId);
    }

    // Not owned. Set once, it also marks the page as filled.
    const void* m_poiDef = nullptr;
    CtlLayout m_hand;
    // The guilds whose hall can be visited, in the order of the list's values. Empty for an
    // ordinary point and for a hall without a matching guild.
    TArray<Guid> m_guildChoices{16};
    // The price as SetPoi found it. It is not asked for again, so the button is tested against the
    // price the player was shown.
    uint32_t m_cost = 0;
};

// The class is checked before the cast, so a frame of another kind gives null. The public
// functions then do nothing or answer -1.
CWaypointConfirmation* Controller(uint32_t pageFrame) {
    if (!pageFrame || !FrameHasClass(pageFrame, DlgWaypointConfirmationProc))
        return nullptr;
    return static_cast<CWaypointConfirmation*>(FrameGetInstance(pageFrame));
}

}  // namespace DlgWaypointFile

// Replaces the whole set; members left empty return to the client contexts.
void DlgWaypointSetSources(const DlgWaypointSources& sources) { DlgWaypointFile::s_sources = sources; }

void DlgWaypointConfirmationProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgWaypointFile::CWaypointConfirmation>::Proc(hdr, in, out);
}

void DlgWaypointConfirmationSetPoi(uint32_t pageFrame, const void* poiDef) {
    if (auto* dialog = DlgWaypointFile::Controller(pageFrame))
        dialog->SetPoi(poiDef);
}

// -1 also covers a frame that is not this page.
int32_t DlgWaypointConfirmationGetSelection(uint32_t pageFrame) {
    const auto* dialog = DlgWaypointFile::Controller(pageFrame);
    return dialog ? dialog->GetSelection() : -1;
}

// Operation 1 takes the point's definition pointer in a; other operations do nothing. The result
// is 0 in each case, so it does not tell whether the point was taken.
uint64_t DlgWaypointConfirmationPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t) {
    if (op == 1)
        DlgWaypointConfirmationSetPoi(pageFrame, reinterpret_cast<const void*>(static_cast<uintptr_t>(a)));
    return 0;
}
