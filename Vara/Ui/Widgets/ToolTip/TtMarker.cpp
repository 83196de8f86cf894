// The marker tooltip, its entry rows and the game's side of the map
// tooltips.

#include "Vara/Ui/Widgets/ToolTip/TtMarker.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/ToolTip/TtItemInt.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiObserver.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmLabel.h"

namespace Ui {

namespace {

// Turns a map marker into tooltip child frames, lays them out, and answers the map tooltips'
// questions about the running game. The create parameter first settles the marker's text in a
// buffer it owns; OnCreate then makes either a row per definition entry, or a text with an
// optional map label. Measuring and arranging look the children up by code instead of keeping
// their ids, so one that was not made takes no room, and the two passes must agree on order and
// gaps. Game reads go through TtMapEnv(), which gives the installed environment or else the static
// one here.
constexpr uint32_t MK_TEXT_STYLE = 48;
constexpr int32_t MK_FONT_TEXT = 22;
constexpr uint32_t MK_TEXT_LITERAL = 49787;
constexpr uint32_t MK_CHARACTER_FLAG_REFUSED = 0x20;
// The currency configuration entry of the coins (the waypoint dialog's).
constexpr uint32_t MK_CURRENCY_CONFIG_COIN = CharClient::CURRENCY_CONFIG_COIN;

// A character that may not travel now: its flag 0x20 set while it is not
// dead.
bool Refused(const CharClient::CCharacter* character) {
    // A null character counts as not refused, so callers can pass a failed lookup straight in.
    // With flags 0x21 a living character is refused and a dead one is not.
    return character && (character->GetFlags() & MK_CHARACTER_FLAG_REFUSED) &&
           character->GetLifeState() != CharClient::CHAR_LIFE_DEAD;
}

class CGameMapEnv final : public ITtMapEnv {
public:
    uint32_t AgentSex(uint32_t agentId) override {
        const CharClient::CContext* characters = CharClientContext();
        const CharClient::CCharacter* character = characters ? characters->CharacterGet(agentId) : nullptr;
        const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
        // A missing context, character or stats record and an out-of-range sex all come out as
        // CHAR_SEX_NONE, so callers have one value to test for.
        return stats && stats->GetSex() < CHAR_SEX_NONE ? stats->GetSex() : CHAR_SEX_NONE;
    }
    bool MarkerOnCurrentMap(const MarkerClient::CMarker* marker) override {
        // The flag can only rule a marker out, so a current map must exist as well before the
        // answer is yes.
        return marker && !(marker->GetFlags() & MarkerClient::MARKER_FLAG_OTHER_MAP) && MissionCliGetMapDef();
    }
    bool PoiOnCurrentMap(const void* poiDef) override {
        const void* mapDef = MissionCliGetMapDef();
        // The null test comes first so that a point without a map definition cannot match a
        // missing current map.
        return mapDef && PointOfInterestClient::PoiDefGetMapDef(poiDef) == mapDef;
    }
    TextCoded CurrentMapName() override {
        const MissionClient::CContext* mission = MissionClientContext();
        const WmmContext* model = WorldMapModelGet();
        // Map id 0 is treated as being on no map, so no label is searched for it.
        if (!mission || !model || !mission->GetMapId())
            return TextCoded();
        unsigned index = 0;
        while (WmmModel* item = model->EnumModels(&index)) {
            if (item->GetModelType() != WORLD_MAP_MODEL_TYPE_LABEL)
                continue;
            // The cast relies on the model type test just above. A matching label without a name
            // text id is passed over and the search goes on to later models.
            const auto* label = static_cast<const WmmLabel*>(item);
            if (label->GetLabelType() == WORLD_MAP_LABEL_TYPE_MAP && label->GetDesc().map.mapId == mission->GetMapId() &&
                label->GetNameTextId())
                return TextEncodeStr(label->GetNameTextId());
        }
        return TextCoded();
    }
    TextCoded PoiName(const void* poiDef) override {
        const PointOfInterestClient::CContext* pois = PoiClientContext();
        return pois ? pois->GetPointOfInterestName(poiDef) : TextCoded();
    }
    bool PoiShrine(const void* poiDef, bool* available) override {
        const PointOfInterestClient::CContext* pois = PoiClientContext();
        const PointOfInterestClient::CPointOfInterest* poi =
            pois ? pois->FindPointOfInterest(PointOfInterestClient::PoiDefGetDataId(poiDef)) : nullptr;
        // On false the output is left unwritten, so the caller must not read it then.
        if (!poi || !poi->GetResShrine())
            return false;
        *available = poi->GetResShrine()->IsAvailable();
        return true;
    }
    const void* ShrineMarkerPoi(const MarkerClient::CMarker* marker) override {
        const PointOfInterestClient::CContext* pois = PoiClientContext();
        // A linear search through the observers that skips empty places; the context is tested in
        // the loop condition, so without one the result is null.
        for (unsigned i = 0; pois && i < pois->GetObserverCount(); ++i)
            if (const PointOfInterestClient::CResShrineObserver* observer = pois->GetObserver(i);
                observer && observer->GetMarker() == marker)
                return observer->GetResShrinePoiDef();
        return nullptr;
    }
    uint32_t TravelCost(const void* poiDef) override {
        const PointOfInterestClient::CContext* pois = PoiClientContext();
        if (!pois)
            return 0;
        PointOfInterestClient::Traveller traveller;
        const CharClient::CContext* characters = CharClientContext();
        if (const CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr) {
            // Without a controlled character or its stats the level keeps the default of
            // Traveller.
            if (const CharClient::CCoreStats* stats = character->GetCoreStats())
                traveller.level = stats->GetLevel();
        }
        uint64_t coins = 0;
        // With no controlled player the balance is passed as the largest value, so an unknown
        // purse is not taken for an empty one.
        traveller.coinBalance = Coins(&coins) ? coins : UINT64_MAX;
        return pois->GetTravelCost(PointOfInterestClient::PoiDefGetDataId(poiDef), false, traveller);
    }
    bool Coins(uint64_t* coins) override {
        const CharClient::CContext* characters = CharClientContext();
        CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
        if (!player)
            return false;
        *coins = player->GetCurrencyMgr().GetConfiguredCurrencyAmount(MK_CURRENCY_CONFIG_COIN);
        return true;
    }
    bool ControlledRefused() override {
        const CharClient::CContext* characters = CharClientContext();
        return characters && Refused(characters->GetControlledCharacter());
    }
    bool CurrentMapSharesRefusal() override {
        const void* mapDef = MissionCliGetMapDef();
        // Only bit 0 decides: flags 3 give true, flags 2 give false.
        return mapDef && (MissionMapDefGetFlags(mapDef) & 1);
    }
    bool AnyPlayerRefused() override {
        const CharClient::CContext* characters = CharClientContext();
        unsigned cursor = 0;
        // The cursor is advanced by PlayerIterate and null ends the loop, at once when there is no
        // context. A player without a character passes null to Refused and is skipped.
        while (const CharClient::CPlayer* player = characters ? characters->PlayerIterate(&cursor) : nullptr)
            if (Refused(player->GetCharOwned()))
                return true;
        return false;
    }
};

// Holds no state and fetches the contexts anew on each call, so one static instance serves all
// tooltips.
CGameMapEnv s_gameMapEnv;
// Borrowed and not deleted here: whoever installs an environment keeps it alive until another or
// null replaces it.
ITtMapEnv* s_mapEnv = nullptr;

// Makes, updates or removes the text child of a code. Empty text destroys an existing child and
// returns 0, so the layout finds nothing under that code and leaves no gap for it.
uint32_t MapText(uint32_t parent, uint32_t code, TextCoded text, int32_t font) {
    uint32_t frame = FrameGetChild(parent, code);
    if (text.IsEmpty()) {
        FrameDestroyIfValid(frame);
        return 0;
    }
    frame = TtTextChild(parent, code, font);
    CtlTextSetCodedText(frame, text.words);
    return frame;
}

}  // namespace

void TtMapSetEnv(ITtMapEnv* env) { s_mapEnv = env; }
ITtMapEnv& TtMapEnv() { return s_mapEnv ? *s_mapEnv : s_gameMapEnv; }

// Shared with the waypoint tooltip.
uint32_t TtMapMakeText(uint32_t parent, uint32_t code, TextCoded text, int32_t font) {
    return MapText(parent, code, text, font);
}

// ---- create parameter ----

MarkerToolTipCreateParams::MarkerToolTipCreateParams(const MarkerClient::CMarker* shown) : marker(shown) {
    if (!shown)
        return;
    TextCoded text;
    // The marker's own text wins whenever it is not empty; the definition's name is tried only
    // when it is null or empty. Text that does not validate as coded goes in as a literal
    // parameter instead of being read as codes.
    if (const char16_t* own = shown->GetText(); own && own[0])
        text = TextValidateCoded(own) ? TextCoded(own)
                                      : TextEncodeStrWithParams(MK_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                                                                  TextLiteral(own))});
    else if (const MarkerClient::MarkerDef* def = shown->GetMarkerDef(); def && def->nameTextId)
        text = TextEncodeStr(def->nameTextId);
    if (text.IsEmpty())
        return;
    // The words are copied because the local text ends with this constructor, while the tooltip
    // reads them later through codedText.
    for (const char16_t* w = text.words; *w; ++w)
        m_text.Add(*w);
    m_text.Add(0);
    // Taken after the last Add, since a growing array may move its storage. The pointer is good
    // only while this object keeps that buffer.
    codedText = m_text.Data();
}

// ---- entry ----

void TtMarkerEntryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TtMarkerEntry>::Proc(hdr, in, out); }

// Creates only the parts the entry has. Without an icon the text still starts at the same indent,
// so the rows of one tooltip line up.
void TtMarkerEntry::SetEntry(const MarkerClient::MarkerDefEntry& entry) {
    if (entry.iconFile && entry.iconFile[0]) {
        if (SimpleImage* image = CtlInstanceCreateChild<SimpleImage>(m_frameId, MK_TEXT_STYLE, TT_MARKER_ENTRY_CHILD_IMAGE,
                                                                    nullptr))
            image->SetImageWhole(entry.iconFile, Coord2f{TT_MARKER_ICON_SIZE, TT_MARKER_ICON_SIZE});
    }
    if (entry.codedText && entry.codedText[0])
        MapText(m_frameId, TT_MARKER_ENTRY_CHILD_TEXT, TextCoded(entry.codedText), MK_FONT_TEXT);
    // The children were added after the row's frame was created, so its size has to be measured
    // again.
    FrameInvalidateMeasure(m_frameId);
}

void TtMarkerEntry::OnMeasure(FrameMeasureRecord* record) {
    // The inset is 32 + 5 = 37. With a width of 200 the text may use 163; a text of 100 x 18 then
    // gives a row of 137 x 32, and one of 100 x 40 gives 137 x 40. Below a width of 37 the text's
    // limit is held at 0.
    const float inset = TT_MARKER_ICON_SIZE + TT_MARKER_GAP;
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, TT_MARKER_ENTRY_CHILD_TEXT),
                                            Coord2f{std::max(0.0f, record->maxWidth - inset), record->maxHeight});
    *record->nativeSize = Coord2f{inset + text.x, std::max(TT_MARKER_ICON_SIZE, text.y)};
}

void TtMarkerEntry::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    if (const uint32_t image = FrameGetChild(m_frameId, TT_MARKER_ENTRY_CHILD_IMAGE)) {
        // The icon is placed in a copy, so the area used for the text stays whole for the inset
        // below.
        Rect2f box = area;
        FrameMarginsParams params{FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_FIXED,
                                  TT_MARKER_ICON_SIZE, TT_MARKER_ICON_SIZE};
        FrameSetMargins(image, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT, &box, &params);
    }
    // Applied with or without an icon, as OnMeasure reserves the same width in both cases.
    FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &area, TT_MARKER_ICON_SIZE + TT_MARKER_GAP);
    if (const uint32_t text = FrameGetChild(m_frameId, TT_MARKER_ENTRY_CHILD_TEXT)) {
        FrameMarginsParams params{};
        FrameSetMargins(text, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &area, &params);
    }
}

// ---- marker tooltip ----

void TtMarkerProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TtMarker>::Proc(hdr, in, out); }

void TtMarker::OnCreate(void* createParam) {
    ASSERTMSG(createParam, "msg.createParam != NULL");
    // Done before the null check, so the tooltip takes no mouse input even when it stays empty.
    FrameSetMouseInput(m_frameId, 0);
    if (!createParam)
        return;
    const auto& params = *static_cast<const MarkerToolTipCreateParams*>(createParam);
    m_marker = params.marker;
    ITtMapEnv& env = TtMapEnv();
    const MarkerClient::MarkerDef* def = m_marker ? m_marker->GetMarkerDef() : nullptr;
    ASSERTMSG(!m_marker || def, "markerDef");
    // Entries replace everything else: once the rows are made, neither the text nor the map label
    // is created.
    if (def && def->entryCount && def->entries) {
        for (unsigned i = 0; i < def->entryCount; ++i) {
            // Codes run on without a gap, so three entries get 4, 5 and 6. Measuring and arranging
            // walk up from 4 and stop at the first missing code, so a hole would hide the rows
            // after it.
            const uint32_t entry = FrameCreate(m_frameId, MK_TEXT_STYLE, TT_MARKER_CHILD_ENTRY_FIRST + i, TtMarkerEntryProc, nullptr);
            if (auto* widget = static_cast<TtMarkerEntry*>(FrameGetInstance(entry)))
                widget->SetEntry(def->entries[i]);
        }
        return;
    }
    // A marker without a text of its own shows only what else it has.
    TextCoded text(params.codedText);
    if (m_marker && !text.IsEmpty()) {
        // Agent id 0 skips the lookup. Sex 1 or 0 wraps the text as the coded parameter of another
        // text; any other value leaves it as it is.
        const uint32_t sex = m_marker->GetAgentId() ? env.AgentSex(m_marker->GetAgentId()) : CHAR_SEX_NONE;
        if (sex == 1)
            text = TextEncodeStrWithParams(TT_MARKER_TEXT_MALE, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, text)});
        else if (sex == 0)
            text = TextEncodeStrWithParams(TT_MARKER_TEXT_FEMALE, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, text)});
    }
    // Also reached without a marker, so a parameter that carries only a coded text still shows it.
    MapText(m_frameId, TT_MARKER_CHILD_TEXT, text, MK_FONT_TEXT);
    if (!m_marker)
        return;
    // The task's title and objective have no widgets in this client yet:
    // a task marker shows its text alone.
    if (env.MarkerOnCurrentMap(m_marker))
        MapText(m_frameId, TT_MARKER_CHILD_MAP_LABEL, env.CurrentMapName(), MK_FONT_TEXT);
}

// The text and the task title share the first row, title on the right; objective, entries and map
// label are stacked under it.
void TtMarker::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f limit{record->maxWidth, record->maxHeight};
    const Coord2f title = FrameMeasureOrZero(FrameGetChild(m_frameId, TT_MARKER_CHILD_TASK_TITLE), limit);
    // The title is measured first and the text gets what is left: with a limit of 300 and a title
    // 80 wide, 300 - 80 - 5 = 215. Without a title the text has the full width and no gap is
    // counted.
    const float rest = title.x > 0 ? std::max(0.0f, limit.x - title.x - TT_MARKER_GAP) : limit.x;
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, TT_MARKER_CHILD_TEXT), Coord2f{rest, limit.y});
    Coord2f size{text.x + (title.x > 0 ? TT_MARKER_GAP + title.x : 0), std::max(text.y, title.y)};
    // Stacks a child under what is measured so far: the width becomes the larger of the two, the
    // height grows by child and gap. A missing child adds neither.
    const auto below = [&](uint32_t code, float gap) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child)
            return;
        const Coord2f s = FrameMeasureOrZero(child, limit);
        size.x = std::max(size.x, s.x);
        size.y += s.y + gap;
    };
    below(TT_MARKER_CHILD_TASK_OBJECTIVE, 0);
    for (uint32_t code = TT_MARKER_CHILD_ENTRY_FIRST; FrameGetChild(m_frameId, code); ++code)
        below(code, 0);
    // Only the label has a gap above it: a first row of 185 x 20 with a label of 120 x 16 gives
    // 185 x 41.
    below(TT_MARKER_CHILD_MAP_LABEL, TT_MARKER_GAP);
    *record->nativeSize = size;
}

// The order of placement matters, because placed children take their share out of the one area and
// later ones get the remainder.
void TtMarker::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    // Returns whether the child exists, so that a gap is cut from the area only where OnMeasure
    // counted one.
    const auto place = [&](uint32_t code, uint32_t flags) {
        if (const uint32_t child = FrameGetChild(m_frameId, code)) {
            FrameMarginsParams params{};
            FrameSetMargins(child, flags, &area, &params);
            return true;
        }
        return false;
    };
    const uint32_t up = FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_VERTICAL;
    const uint32_t down = FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_VERTICAL;
    // The label goes first to land at the very bottom; the objective, also placed from below, then
    // sits above it.
    if (place(TT_MARKER_CHILD_MAP_LABEL, up))
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &area, TT_MARKER_GAP);
    place(TT_MARKER_CHILD_TASK_OBJECTIVE, up);
    // Rows are placed from the top in code order, each taking its height so that the next lands
    // under it.
    for (uint32_t code = TT_MARKER_CHILD_ENTRY_FIRST; FrameGetChild(m_frameId, code); ++code)
        place(code, down);
    // The title takes its width from the right edge before the text is placed, matching the shared
    // row in OnMeasure.
    if (place(TT_MARKER_CHILD_TASK_TITLE,
              FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_CENTER | FRAME_MARGINS_CONSUME_HORIZONTAL))
        FrameMarginsInset(FRAME_MARGINS_PLACE_RIGHT, &area, TT_MARKER_GAP);
    // Last, as it takes nothing from the area and simply sits in what the others have left.
    place(TT_MARKER_CHILD_TEXT, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER);
}

}  // namespace Ui
