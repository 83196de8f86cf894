/*
 * Builds one page of party, notice, hint or quick-launch interface at a time from made-up facts. A
 * build first fills the file's static facts and text buffers, then installs hooks that copy those
 * facts out to the widgets, then creates the frames under the root and places them. The statics
 * are shared by all states, so one scene must be destroyed before the next is built. The string
 * table and the content records are separate inputs, which the caller loads before the first
 * build.
 */
#include "tools/UiDump/UiDumpTrayScene.h"

#include <iterator>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Hint/HintImage.h"
#include "Vara/Ui/Widgets/Hint/HintTray.h"
#include "Vara/Ui/Widgets/Hud/HudTrayHost.h"
#include "Vara/Ui/Widgets/PopupNotice/PopupNotice.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtonParty.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartyPopup.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartySquadPanel.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlSquadIconCell.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Frame/WldCharHooks.h"
#include "Vara/World/Input/IbContext.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

constexpr uint32_t TRAY_SCENE_CODE = 41;
// The page is 480 units wide as well; that width stands as a literal in the placement sums below,
// so a change of page size has to touch both.
constexpr float TRAY_PAGE_HEIGHT = 320;

constexpr UiTrayText TRAY_TEXTS[] = {
    {UI_TEXT_LITERAL_LINE, u"%str1%"},
    {Ui::QL_PARTY_TOOLTIP, u"Party"},
    {Ui::QL_POPUP_TEXT_INVITE, u"Invite"},
    {Ui::QL_POPUP_TEXT_JOIN, u"Join"},
    {Ui::QL_POPUP_TEXT_LEAVE, u"Leave party"},
    {Ui::QL_POPUP_TEXT_MENTOR, u"Mentor"},
    {Ui::QL_POPUP_TEXT_NAME_HINT, u"Name of a player"},
    {Ui::QL_SQUAD_TEXT_TITLE_NONE, u"Squad"},
    {Ui::QL_SQUAD_TEXT_TITLE_MEMBER, u"Squad: %str1%"},
    {Ui::QL_SQUAD_TEXT_TITLE_COMMANDER, u"You command this squad"},
    {Ui::QL_SQUAD_TEXT_CREATE, u"Create squad"},
    {Ui::QL_SQUAD_TEXT_LEAVE, u"Leave squad"},
    {Ui::QL_SQUAD_TEXT_DISPLAY, u"Show subgroups"},
    {Ui::QL_SQUAD_TEXT_SIZE_LARGE, u"Squad of 50"},
    {Ui::QL_SQUAD_TEXT_SIZE_SMALL, u"Squad of 10"},
    {Ui::QL_SQUAD_TEXT_MODES[0], u"Open to all"},
    {Ui::QL_SQUAD_TEXT_MODES[1], u"By invitation"},
    {Ui::QL_SQUAD_TEXT_MODES[2], u"Closed"},
    {Ui::QL_SQUAD_TEXT_OPTION_A, u"Members may mark"},
    {Ui::QL_SQUAD_TEXT_OPTION_15, u"Lock every subgroup"},
    {Ui::QL_SQUAD_TEXT_ROLE_COMMANDER_OFF, u"Ready check"},
    {Ui::QL_POPUP_MENTOR_TIPS[0], u"Nothing to mentor here"},
    {Ui::POPUP_NOTICE_TEXT_BUTTON, u"Yes"},
    {Ui::QL_PARTY_NOTICE_TEXT, u"The party is full: ask its leader to make room, or invite the player into a squad."},
    {CONTENT_SET_TEXT_HINT_MOVEMENT, u"Walk forward with %str1% and back with %str3%; turn with %str2% and %str4%."},
    {Ui::HINT_TEXT_NO_KEY, u"(no key)"},
};

// The fact hooks are lambdas without captures, so what they hand out has to live at file scope.
// They copy on each call, so a change here shows the next time a widget asks.
Ui::QlPartyFacts s_party;
Ui::QlSquadFacts s_squad;
// These buffers own the characters that the notice and s_hint are given by pointer. Refilling one
// while a frame still uses the old pointer could leave it dangling.
TArray<char16_t> s_notice;
TArray<char16_t> s_hintTitle, s_hintBody;
HintClient::HintDef s_hint;
Ui::QlTrayFacts s_tray;

}  // namespace

const UiTrayText* UiTrayTexts(size_t* count) {
    *count = sizeof TRAY_TEXTS / sizeof TRAY_TEXTS[0];
    return TRAY_TEXTS;
}

// Writes two linked records: the icon record names the marker by its id, 800, and the marker names
// the flare picture's file. All three links must agree for the icon to be drawn.
void UiTrayFillContent(CContentPackBuilder* pack, uint32_t global) {
    namespace MD = MarkerDefSchema;
    constexpr uint32_t MARKER = 800, ICON = 900;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_MARKER);
    pack->SetStandardTypeInfo(Ui::QL_SQUAD_CONTENT_TYPE_ICON);
    // The record's size counts the standard header plus the schema's own bytes, and field offsets
    // start after that header, so each write below adds RECORD_HEADER_BYTES first.
    const uint32_t marker = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_MARKER, global, nullptr, MARKER, 0, nullptr, nullptr,
        ContentSchema::RECORD_HEADER_BYTES + MD::BYTES));
    pack->SetU32(marker + ContentSchema::RECORD_HEADER_BYTES + MD::ICON_FILE_ID, CONTENT_SET_ICON_FLARE);
    // The icon record carries the GUID parsed from the squad section's default icon string; the
    // marker needs none, as it is referred to by id.
    Guid guid{};
    GuidFromStr(Ui::QL_SQUAD_DEFAULT_ICON, &guid);
    const uint32_t icon = pack->RecordOffset(pack->AddStandardRecord(
        Ui::QL_SQUAD_CONTENT_TYPE_ICON, global, &guid, ICON, 0, u"Squads.Icons.Commander", nullptr,
        ContentSchema::RECORD_HEADER_BYTES + Ui::QL_SQUAD_ICON_BYTES));
    // Stores the marker's id, not the offset held in the local of nearly the same name.
    pack->SetU32(icon + ContentSchema::RECORD_HEADER_BYTES + Ui::QL_SQUAD_ICON_MARKER, MARKER);
}

// The default also answers for UI_TRAY_STATES, the value an unbuilt UiTrayScene holds.
const char* UiTrayStateName(UiTrayState state) {
    switch (state) {
    case UI_TRAY_PARTY_ALONE: return "party-alone";
    case UI_TRAY_PARTY_INVITED: return "party-invited";
    case UI_TRAY_PARTY_COMMANDER: return "party-commander";
    case UI_TRAY_NOTICE: return "notice";
    case UI_TRAY_HINT: return "hint";
    case UI_TRAY_ROW_ALL: return "row-all";
    case UI_TRAY_ROW_LEVEL: return "row-level";
    case UI_TRAY_HINT_KEYS: return "hint-keys";
    default: return "?";
    }
}

const char* UiTrayStateCaption(UiTrayState state) {
    switch (state) {
    case UI_TRAY_PARTY_ALONE: return "the party popup of a player in no party, over the squad section's Create";
    case UI_TRAY_PARTY_INVITED: return "the party popup of a player only invited: invite and join off";
    case UI_TRAY_PARTY_COMMANDER: return "the party popup of a squad's commander: the squad's settings";
    case UI_TRAY_NOTICE: return "the popup notice with a text that wraps";
    case UI_TRAY_HINT: return "a floating hint with its title, its text and the close button";
    case UI_TRAY_ROW_ALL: return "the quick-launch row of the gameplay view: all eleven buttons over the backdrop (contacts dim: no "
               "portal user here)";
    case UI_TRAY_ROW_LEVEL:
        return "the row of a hero below every button's level: guild, WvW and dailies disabled, no hints button, "
               "PvP enabled by the player's PvP progress";
    case UI_TRAY_HINT_KEYS:
        return "the movement hint: its text names the keys, the keys' overlay over its picture";
    default: return "?";
    }
}

// The notice, hint and row states each return from their own branch; the three party states fall
// through to the button at the end. The caller must still run frame updates before texts and
// layout settle.
UiTrayScene UiTraySceneBuild(UiTrayState state) {
    UiTrayScene scene;
    scene.state = state;
    // Both fact sets start afresh so that nothing carries over from the state built before. The
    // party-alone state adds nothing beyond hasUser.
    s_party = Ui::QlPartyFacts{};
    s_party.hasUser = true;
    s_squad = Ui::QlSquadFacts{};
    if (state == UI_TRAY_PARTY_INVITED) {
        s_party.hasParty = true;
        s_party.partyRole = PORTAL_CHANNEL_ROLE_INVITED;
    } else if (state == UI_TRAY_PARTY_COMMANDER) {
        s_party.hasParty = s_party.inSquad = true;
        // The party role is plain member even for the commander; command is told by the squad
        // facts alone.
        s_party.partyRole = PORTAL_CHANNEL_ROLE_MEMBER;
        s_squad.inSquad = s_squad.commands = s_squad.hasCommander = true;
        StrCopy(s_squad.commanderName, u"Tamsin", 72);
        s_squad.members = 1;
        s_squad.squadType = PORTAL_CHANNEL_TYPE_SQUAD2;
        s_squad.accountFlag32 = true;
        s_squad.joinMode = 1;
        s_squad.option15 = true;
        s_squad.unlockStore = true;  // a controlled player: his commander icon beside the title
    }
    // Installed before any frame is created, so a widget that asks for facts during its creation
    // already gets this scene's.
    Ui::QlPartySetFactsHook([](Ui::QlPartyFacts* facts) { *facts = s_party; });
    Ui::QlSquadSetFactsHook([](Ui::QlSquadFacts* facts) { *facts = s_squad; });
    if (state == UI_TRAY_NOTICE) {
        TextSetBufferStr(&s_notice, Ui::QL_PARTY_NOTICE_TEXT);
        scene.frame = Ui::PopupNoticeCreate(FrameGetRootId(), TRAY_SCENE_CODE, 0, s_notice.Data());
        // The page's size is the limit for measuring, and the result is centred: a notice of 300 x
        // 100 would land at (90, 110).
        const Coord2f size = FrameMeasure(scene.frame, Coord2f{480, TRAY_PAGE_HEIGHT});
        FrameSetPosSize(scene.frame, Coord2f{(480 - size.x) / 2, (TRAY_PAGE_HEIGHT - size.y) / 2}, size);
        return scene;
    }
    if (state == UI_TRAY_HINT || state == UI_TRAY_HINT_KEYS) {
        const bool keys = state == UI_TRAY_HINT_KEYS;
        UiLiteral(&s_hintTitle, u"Dodging");
        if (keys)
            TextSetBufferStr(&s_hintBody, CONTENT_SET_TEXT_HINT_MOVEMENT);
        else
            UiLiteral(&s_hintBody, u"Press the dodge key twice to roll out of the way of a heavy blow.");
        // The reset also empties furtherActionCount, which the loop below uses as its write index.
        s_hint = HintClient::HintDef{};
        s_hint.id = 1;
        s_hint.kind = 1;
        // The keys state leaves the title flag off, although the title pointer is set for both.
        s_hint.flags = keys ? 0 : HintClient::HINT_FLAG_TITLE;
        s_hint.title = s_hintTitle.Data();
        s_hint.text = s_hintBody.Data();
        if (keys) {
            // The default bindings name the keys.
            if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
                bindings->ReloadActions();
            s_hint.image = CONTENT_SET_PICTURE_HINT_MOVEMENT;
            s_hint.firstAction = CONTENT_SET_MOVEMENT_ACTIONS[0];
            // Action 0 went to firstAction, so the rest shift down by one: action 1 lands in
            // furtherActions[0], action 2 in furtherActions[1].
            for (uint32_t i = 1; i < std::size(CONTENT_SET_MOVEMENT_ACTIONS); ++i)
                s_hint.furtherActions[s_hint.furtherActionCount++] = CONTENT_SET_MOVEMENT_ACTIONS[i];
        }
        CtlCreateParam param{nullptr, 0};
        scene.frame = FrameCreate(FrameGetRootId(), 0x130, TRAY_SCENE_CODE, Ui::HintFloatingProc, &param);
        if (auto* popup = static_cast<Ui::CHintPopup*>(FrameGetInstance(scene.frame))) {
            // The hint and its overlay are set before measuring, so that the size is taken from
            // the filled popup.
            popup->SetHint(&s_hint);
            if (keys)
                popup->ToggleOverlay(Ui::HintMovementOverlayProc);
            const Coord2f size =
                FrameMeasure(scene.frame, Coord2f{Ui::HINT_POPUP_MAX_WIDTH, Ui::HINT_POPUP_MAX_HEIGHT});
            FrameSetPosSize(scene.frame, Coord2f{(480 - size.x) / 2, (TRAY_PAGE_HEIGHT - size.y) / 2}, size);
        }
        return scene;
    }
    if (state == UI_TRAY_ROW_ALL || state == UI_TRAY_ROW_LEVEL) {
        s_tray = Ui::QlTrayFacts{};
        s_tray.view = View::VIEW_GAMEPLAY;
        s_tray.hasCharacter = true;
        if (state == UI_TRAY_ROW_LEVEL) {
            // Each restriction is a bit number in a 64-bit mask: number 3 would set 0x8. The
            // 64-bit one keeps the shift valid for numbers above 31.
            for (const uint32_t restriction : {Ui::QL_RESTRICTION_DAILIES, Ui::QL_RESTRICTION_PVP, Ui::QL_RESTRICTION_WVW,
                                               Ui::QL_RESTRICTION_GUILD, Ui::QL_RESTRICTION_HINTS})
                s_tray.restricted |= uint64_t{1} << restriction;
            s_tray.pvpProgress = true;
        }
        Ui::QlTraySetFactsHook([](Ui::QlTrayFacts* facts) { *facts = s_tray; });
        scene.frame = FrameCreate(FrameGetRootId(), 0, TRAY_SCENE_CODE, Ui::HudTrayHostProc, nullptr);
        // A row of 400 x 48 centred on the page: 40 units are left on either side, and y is (320 -
        // 48) / 2 = 136.
        FrameSetPosSize(scene.frame, Coord2f{40, (TRAY_PAGE_HEIGHT - 48) / 2}, Coord2f{400, 48});
        return scene;
    }
    scene.frame = FrameCreate(FrameGetRootId(), 0x30, TRAY_SCENE_CODE, Ui::QlButtonPartyProc, nullptr);
    FrameSetPosSize(scene.frame, Coord2f{8, TRAY_PAGE_HEIGHT - 8 - Ui::QL_PARTY_HEIGHT},
                    Coord2f{Ui::QL_PARTY_WIDTH, Ui::QL_PARTY_HEIGHT});
    // The frame made above is only the button; the popup with its squad section comes from this
    // toggle, after the button has its place.
    if (Ui::CQlButtonParty* button = Ui::QlButtonPartyGet(scene.frame))
        button->Toggle();
    return scene;
}

// The frames go first and an update of zero time runs while the hooks are still in place, so frame
// code running in it still reads this scene's facts. Only then are all three hooks cleared,
// whichever state was built. The statics keep their contents until the next build.
void UiTraySceneDestroy(UiTrayScene* scene) {
    FrameDestroyIfValid(scene->frame);
    scene->frame = 0;
    FrameUpdate(0, 0, 0);
    Ui::QlPartySetFactsHook(nullptr);
    Ui::QlSquadSetFactsHook(nullptr);
    Ui::QlTraySetFactsHook(nullptr);
}
