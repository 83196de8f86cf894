// The instance entry vote dialog.

#include "Vara/Ui/Widgets/Dialog/DlgInstancePending.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Vote/VoteCli.h"
#include "Vara/World/Vote/VoteConst.h"

namespace DlgInstancePendingFile {

using CharClient::CPlayer;
using VoteClient::CVote;

constexpr uint32_t STYLES = 0x30, ICON_STYLES = 0x130;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr int32_t REQUEST_FONT = 0, SMALL_FONT = 4, NAME_FONT = 3;
// The string parameters are numbered across both kinds: the first, the
// second and the third, literal or coded.
constexpr uint32_t CODED_1 = TEXT_PARAM_CODED_FIRST, CODED_2 = TEXT_PARAM_CODED_FIRST + 1;
constexpr uint32_t CODED_3 = TEXT_PARAM_CODED_FIRST + 2;
constexpr uint32_t LITERAL_1 = TEXT_PARAM_LITERAL_FIRST, LITERAL_2 = TEXT_PARAM_LITERAL_FIRST + 1;
// The child widths are WIDTH less each child's indent in OnArrange: 500 - 30 = 470 for the request
// (15 either side), 500 - 32 = 468 for the owner line and 500 - 64 = 436 for the members. Change
// an indent and its width together, or the height found in OnMeasure no longer matches the
// wrapping used in OnArrange.
constexpr float WIDTH = 500, REQUEST_WIDTH = 470, OWNER_WIDTH = 468, MEMBERS_WIDTH = 436;
// ICON_COLUMN equals the largest side DlgInstancePendingSelectionArt gives out, so names start at
// the same x whichever answer icon a row shows.
constexpr float CLOCK_SCALE = 0.6f, ICON_COLUMN = 32;

// Replacement source for the level, set through DlgInstancePendingSetCharacterLevel; while it is
// null CharacterLevel asks the controlled character.
uint32_t (*s_characterLevel)() = nullptr;

// Gives 0 when there is no context, no controlled character or no core stats. Build then colours
// every level from 1 up as above the character, since 1 > 0.
uint32_t CharacterLevel() {
    if (s_characterLevel)
        return s_characterLevel();
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    return character && character->GetCoreStats() ? character->GetCoreStats()->GetLevel() : 0;
}

// The votes know the local player by the session's player id.
uint32_t LocalPlayerId() { return MissionCliGetPlayerId(); }

// Player id 0 counts as no player and is not looked up, so callers have a single null result to
// handle for an unknown voter or owner.
CPlayer* FindPlayer(uint32_t playerId) {
    const CharClient::CContext* characters = CharClientContext();
    return characters && playerId ? characters->PlayerFind(playerId) : nullptr;
}

// The text must already be coded: plain strings such as player names go through UiLiteral or a
// text parameter first. Returns 0 if the frame could not be created, and layout then treats the
// child as having no size.
uint32_t CreateText(uint32_t parent, uint32_t code, int32_t font, const char16_t* coded) {
    const uint32_t text = FrameCreate(parent, STYLES, code, CtlDialogTextProc, nullptr);
    if (text) {
        FrameSetMouseInput(text, 0);
        CtlTextSetFont(text, font);
        CtlTextSetCodedText(text, coded);
    }
    return text;
}

// With a texture rectangle only that part of the art is shown at the given size; with null the
// whole image is. The art id is turned into a path first because SimpleImage is given a file, not
// an id.
Ui::SimpleImage* CreateImage(uint32_t parent, uint32_t code, uint32_t art, Coord2f size, const Rect2f* texture) {
    auto* image = CtlInstanceCreateChild<Ui::SimpleImage>(parent, ICON_STYLES, code, nullptr);
    if (!image)
        return nullptr;
    char16_t file[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(art, 0, file);
    if (texture)
        image->SetImage(file, size, *texture);
    else
        image->SetImageWhole(file, size);
    FrameSetMouseInput(image->m_frameId, 0);
    return image;
}

// A child that does not exist measures 0 by 0. The layout relies on this, since the owner's dialog
// has no accept or decline button and the others have no cancel button. The default width of 4096
// leaves a text practically unlimited room, so pass a width wherever it has to wrap.
Coord2f Measure(uint32_t parent, uint32_t code, float width = 4096) {
    const uint32_t child = FrameGetChild(parent, code);
    return child ? FrameMeasure(child, Coord2f{width, 4096}) : Coord2f{0, 0};
}

// One voter: the icon of their answer and their name.
class CMember final : public CtlInstanceBase, private CharClient::IPlayerNotify, private VoteClient::IVoteNotify {
public:
    // Call once, right after the row is created, with both pointers set. The row registers with
    // the player and the vote itself, apart from the dialog's own registrations, and Unlisten
    // undoes both. The first icon comes from the answer the vote already holds; later ones come
    // through VoterSelectionChanged.
    void SetVotePlayer(CVote* vote, CPlayer* player) {
        m_vote = vote;
        m_player = player;
        m_player->AddNotify(this);
        m_vote->AddVoteNotify(this);
        const TArray<char16_t> name = UiLiteral(player->GetName());
        CreateText(m_frameId, DLG_INSTANCE_PENDING_MEMBER_NAME, NAME_FONT, name.Data());
        ShowSelection(vote->GetVoterSelection(player->GetPlayerId()));
    }
    uint32_t PlayerId() const { return m_player ? m_player->GetPlayerId() : 0; }

    void OnDestroy() override { Unlisten(); }

    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f icon = Measure(m_frameId, DLG_INSTANCE_PENDING_MEMBER_ICON);
        const Coord2f name = Measure(m_frameId, DLG_INSTANCE_PENDING_MEMBER_NAME);
        *record->nativeSize = Coord2f{ICON_COLUMN + name.x, std::max(icon.y, name.y)};
    }
    // The icon is centred in its column and the name starts at its right edge: a 32 wide icon sits
    // at x = 0, a 16 wide one at (32 - 16) / 2 = 8, and the name at 32 in both cases.
    void OnArrange(FrameArrangeRecord* record) override {
        const Coord2f icon = Measure(m_frameId, DLG_INSTANCE_PENDING_MEMBER_ICON);
        const Coord2f name = Measure(m_frameId, DLG_INSTANCE_PENDING_MEMBER_NAME);
        if (const uint32_t frame = FrameGetChild(m_frameId, DLG_INSTANCE_PENDING_MEMBER_ICON))
            FrameSetPosSize(frame, Coord2f{(ICON_COLUMN - icon.x) / 2, (record->height - icon.y) / 2}, icon);
        if (const uint32_t frame = FrameGetChild(m_frameId, DLG_INSTANCE_PENDING_MEMBER_NAME))
            FrameSetPosSize(frame, Coord2f{ICON_COLUMN, (record->height - name.y) / 2}, name);
    }

private:
    // The old icon has to go before the new one is created, because both use the same child code
    // and the layout finds the icon by that code. The measure is invalidated as well as the
    // arrangement, since the icon's side can change between 16 and 32.
    void ShowSelection(uint32_t selection) {
        FrameDestroyIfValid(FrameGetChild(m_frameId, DLG_INSTANCE_PENDING_MEMBER_ICON));
        float side = 0;
        const uint32_t art = DlgInstancePendingSelectionArt(selection, &side);
        CreateImage(m_frameId, DLG_INSTANCE_PENDING_MEMBER_ICON, art, Coord2f{side, side}, nullptr);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    // Each pointer is cleared before its listener is removed, so a second call does nothing. That
    // happens in normal use: Remove calls this and then destroys the frame, whose OnDestroy calls
    // it again.
    void Unlisten() {
        if (CPlayer* player = std::exchange(m_player, nullptr))
            player->RemoveNotify(this);
        if (CVote* vote = std::exchange(m_vote, nullptr))
            vote->RemoveVoteNotify(this);
    }
    void Remove() {
        Unlisten();
        FrameDestroy(m_frameId);
    }

    // The row stops listening to both objects here, not just the player, so the vote cannot call
    // back into a row whose frame is being destroyed.
    void OnPlayerDeleted(CPlayer* player) override {
        ASSERTMSG(player == m_player, "m_player == player");
        Remove();
    }
    // Every row hears of every voter in the vote, so each compares the id with its own player's:
    // with five voters one change reaches five rows and redraws one.
    void VoterSelectionChanged(CVote* vote, uint32_t playerId, uint32_t selection) override {
        ASSERTMSG(vote == m_vote, "m_vote == vote");
        if (m_player && playerId == m_player->GetPlayerId())
            ShowSelection(selection);
    }
    void VoterRemoved(CVote* vote, uint32_t playerId) override {
        ASSERTMSG(vote == m_vote, "m_vote == vote");
        if (m_player && playerId == m_player->GetPlayerId())
            Remove();
    }
    // Rows remove themselves when the vote ends, without waiting for the dialog, so that none
    // keeps a pointer to it.
    void VoteDestroyed(CVote* vote) override {
        ASSERTMSG(vote == m_vote, "m_vote == vote");
        Remove();
    }

    CPlayer* m_player = nullptr;
    CVote* m_vote = nullptr;
};

// The voters' rows, one under the other in the order they were added.
class CMemberList final : public CtlInstanceBase {
public:
    void OnMeasure(FrameMeasureRecord* record) override {
        float width = 0, height = 0;
        ForEachRow([&](uint32_t, Coord2f size) {
            width = std::max(width, size.x);
            height += size.y;
        });
        *record->nativeSize = Coord2f{width, height};
    }
    // Since y grows upward, the first row is placed by stepping down from the full height. With a
    // height of 48 and rows of 32 and 16, the first goes to y = 16 and the second to y = 0.
    void OnArrange(FrameArrangeRecord* record) override {
        float top = record->height;
        ForEachRow([&](uint32_t row, Coord2f size) {
            top -= size.y;
            FrameSetPosSize(row, Coord2f{0, top}, size);
        });
    }
    // The code for the next row, and so the upper bound of the walk in ForEachRow. It only goes
    // up: the code of a removed row is not used again, which keeps the rows in the order they were
    // added.
    uint32_t m_nextCode = 0;

private:
    template <class F>
    void ForEachRow(F f) {
        // Codes may have gaps, from rows that were removed or could not be created. A row being
        // destroyed can still be found by its code, so it is skipped too; otherwise it would go on
        // taking up space in the list.
        for (uint32_t code = 0; code < m_nextCode; ++code)
            if (const uint32_t row = FrameGetChild(m_frameId, code); row && !FrameIsDestroying(row))
                f(row, FrameMeasure(row, Coord2f{MEMBERS_WIDTH, 4096}));
    }
};

// The dialog's page. OnCreate takes the pending map, vote and owner from the instance context,
// listens to the vote and the owner, and builds the children; from then on the update message
// drives the countdown. It closes when time runs out, the player declines, or the vote or the
// owner goes away. A null m_vote means there is nothing to act on, and both the message handler
// and Update check for it.
class CInstancePending final : public CCtlController, private CharClient::IPlayerNotify, private VoteClient::IVoteNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void*) override {
        // The page can sit several frames below its dialog window, so the walk goes up until it
        // meets the window that names this frame as its page. If there is none, the background is
        // left as it is.
        for (uint32_t window = FrameGetParent(m_frameId); window; window = FrameGetParent(window))
            if (CtlDialogGetPageFrame(window) == m_frameId) {
                CtlDialogSetBackgroundBase(window, 1);
                break;
            }
        InstanceClient::CContext* instance = InstanceClientContext();
        const uint32_t mapId = instance ? instance->GetPendingMapId() : 0;
        m_mapName = mapId ? DlgInstanceMapNameText(mapId) : 0;
        m_vote = instance ? instance->GetPendingVoteObject() : nullptr;
        const uint32_t level = instance ? instance->GetPendingLevel() : 0;
        // The server names the map, the vote and its owner; without any of
        // them there is nothing to ask.
        m_owner = m_vote ? FindPlayer(m_vote->GetOwnerPlayerId()) : nullptr;
        // Nothing is registered yet at this point, so both pointers are cleared before closing:
        // Unlisten in OnDestroy then has nothing to remove, and an update that arrives before the
        // frame is gone does nothing.
        if (!m_mapName || !m_vote || !m_owner) {
            LogPrintfA(LOG_ERROR, "instance entry vote: no %s known, nothing asked",
                       !m_mapName ? "map" : !m_vote ? "vote" : "owner");
            m_vote = nullptr;
            m_owner = nullptr;
            FrameClose(m_frameId);
            return;
        }
        // Register before Build: Build ends in Update, which may already close the frame, and
        // Unlisten expects non-null pointers to be registered ones.
        m_vote->AddVoteNotify(this);
        m_owner->AddNotify(this);
        // Decides the form of the dialog in Build: the vote's owner gets their own wording and a
        // cancel button, the other voters get accept and decline.
        m_local = m_owner->GetPlayerId() == LocalPlayerId();
        Build(level);
    }

    void OnDestroy() override { Unlisten(); }

    // The sum has to take the same steps as OnArrange, including the gap of 8 under the countdown
    // row. With a request of 40, a countdown of 40, an owner line of 20, members of 64 and buttons
    // of 30 it gives 40 + 40 + 8 + 20 + 64 + 30 = 202.
    void OnMeasure(FrameMeasureRecord* record) override {
        const float height = Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_REQUEST, REQUEST_WIDTH).y + CountdownHeight() +
                             8 + Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_OWNER, OWNER_WIDTH).y +
                             Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_MEMBERS, MEMBERS_WIDTH).y + TallestButton();
        *record->nativeSize = Coord2f{WIDTH, height};
    }

    // From the top down (y grows upward): the request, the countdown row,
    // the owner line, the members, the buttons either side of the centre.
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f& r = record->content;
        // The corners of the content rectangle are taken in either order, so the code below can
        // count on left <= right and bottom <= top.
        const float left = std::min(r.x0, r.x1), right = std::max(r.x0, r.x1);
        // From here on top is the upper edge of the space still free; each block is placed under
        // it and then lowers it by its own height.
        float top = std::max(r.y0, r.y1);
        const float bottom = std::min(r.y0, r.y1);
        // The emblem's lower-left corner 70 left of the content and 25 under
        // its top: it stands out over the top-left corner.
        Place(DLG_INSTANCE_PENDING_CHILD_EMBLEM, Coord2f{left - 70, top - 25});
        // At the native width of 500 this is 470, the same as REQUEST_WIDTH in OnMeasure, so the
        // text wraps into the same number of lines.
        const Coord2f request = Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_REQUEST, right - left - 30);
        Place(DLG_INSTANCE_PENDING_CHILD_REQUEST, Coord2f{left + 15, top - request.y}, request);
        top -= request.y;
        const float row = CountdownHeight();
        const Coord2f clockNative = Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_CLOCK_ICON);
        const Coord2f clock{clockNative.x * CLOCK_SCALE, clockNative.y * CLOCK_SCALE};
        Place(DLG_INSTANCE_PENDING_CHILD_CLOCK_ICON, Coord2f{left, top - clock.y}, clock);
        const Coord2f time = Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_TIME);
        Place(DLG_INSTANCE_PENDING_CHILD_TIME, Coord2f{left, top - clock.y - time.y}, time);
        const float column = std::max(clock.x, time.x);
        const Coord2f bar = Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_BAR);
        const float barLeft = left + column + 10;
        // Centres the bar in the countdown row: with a row of 40 and a bar of 20 its lower edge is
        // 30 below the top, leaving 10 above and 10 below. Its width is whatever remains up to 32
        // from the right edge, held at 0 in a narrow frame.
        Place(DLG_INSTANCE_PENDING_CHILD_BAR, Coord2f{barLeft, top - (row + bar.y) / 2},
              Coord2f{std::max(0.0f, right - 32 - barLeft), bar.y});
        top -= row + 8;
        const Coord2f owner = Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_OWNER, OWNER_WIDTH);
        Place(DLG_INSTANCE_PENDING_CHILD_OWNER, Coord2f{left + 32, top - owner.y}, owner);
        top -= owner.y;
        const Coord2f members = Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_MEMBERS, MEMBERS_WIDTH);
        Place(DLG_INSTANCE_PENDING_CHILD_MEMBERS, Coord2f{left + 64, top - members.y},
              Coord2f{right - left - 64, members.y});
        top -= members.y;
        // The buttons are centred in the height left under the members. Accept ends at the centre
        // line and the other two start there; decline and cancel can share a place because Build
        // creates only one of them.
        const float centre = (left + right) / 2;
        const Coord2f accept = Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_ACCEPT);
        Place(DLG_INSTANCE_PENDING_CHILD_ACCEPT, Coord2f{centre - accept.x, (top + bottom - accept.y) / 2}, accept);
        for (uint32_t code : {DLG_INSTANCE_PENDING_CHILD_DECLINE, DLG_INSTANCE_PENDING_CHILD_CANCEL}) {
            const Coord2f size = Measure(m_frameId, code);
            Place(code, Coord2f{centre, (top + bottom - size.y) / 2}, size);
        }
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE) {
            Update();
            return;
        }
        // The vote is null once Unlisten has run, and a closing frame may still deliver a click,
        // so this check has to come before the vote is used below.
        if (msgId != FRAME_MSG_NOTIFY || !m_vote)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != 3)
            return;
        // The server names the vote whatever its type: an answer or a
        // cancel its type does not allow is not sent (and logged).
        const uint32_t type = m_vote->GetVoteType();
        switch (record->childCode) {
        case DLG_INSTANCE_PENDING_CHILD_CANCEL:
            if (VoteConst::ConstVoteGetVoteOptionFlags(type) & VoteConst::VOTE_OPTION_FLAG_ALLOW_OWNER_CANCEL)
                m_vote->CancelVote();
            else
                LogPrintfA(LOG_ERROR, "instance entry vote %u: type %u takes no cancel", m_vote->GetVoteId(), type);
            break;
        // Declining closes the dialog at once, even if Cast refused the answer, and so returns
        // before the button states are refreshed. Accepting leaves the dialog open, so the player
        // can watch the others' answers and still decline.
        case DLG_INSTANCE_PENDING_CHILD_DECLINE:
            Cast(1);
            FrameClose(m_frameId);
            return;
        case DLG_INSTANCE_PENDING_CHILD_ACCEPT: Cast(0); break;
        default: return;
        }
        if (const uint32_t cancel = FrameGetChild(m_frameId, DLG_INSTANCE_PENDING_CHILD_CANCEL))
            FrameEnable(cancel, true);
        // The buttons follow the answer the vote holds, not the button just pressed: the one
        // matching the current answer is disabled and the other stays usable. With selection 0
        // accept is off and decline on; with any value other than 0 and 1 both are on.
        const uint32_t selection = m_vote->GetVoterSelection(LocalPlayerId());
        if (const uint32_t decline = FrameGetChild(m_frameId, DLG_INSTANCE_PENDING_CHILD_DECLINE))
            FrameEnable(decline, selection != 1);
        if (const uint32_t accept = FrameGetChild(m_frameId, DLG_INSTANCE_PENDING_CHILD_ACCEPT))
            FrameEnable(accept, selection != 0);
    }

private:
    // Selection 0 accepts and 1 declines, the same values DlgInstancePendingSelectionArt draws.
    // Needs a non-null m_vote, which OnFrameMsg has checked.
    void Cast(uint32_t selection) {
        if (VoteConst::ConstVoteValidateSelection(m_vote->GetVoteType(), selection))
            m_vote->CastVote(selection);
        else
            LogPrintfA(LOG_ERROR, "instance entry vote %u: type %u takes no answer %u", m_vote->GetVoteId(),
                       m_vote->GetVoteType(), selection);
    }

    // Runs once from OnCreate, after the map name, the vote, the owner and m_local are set, all of
    // which it uses unchecked. The level text is composed first because it goes into the request
    // as a coded parameter.
    void Build(uint32_t level) {
        TArray<char16_t> map, owner, levelText, request;
        TextSetBufferStr(&map, m_mapName);
        // Both buffers fit their longest text: "#rrggbb" is 7 characters and the terminator, and
        // the largest 32-bit level, 4294967295, is 10 digits and the terminator.
        char colour[8], number[12];
        const uint32_t rgb = DlgInstancePendingLevelColor(level, CharacterLevel());
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
        std::snprintf(number, sizeof number, "%u", level);
        // The wide copies start zeroed and the loops stop before the terminator, so they stay
        // terminated. Widening one character at a time is enough because the hex colour and the
        // decimal number are plain ASCII.
        char16_t colour16[8] = {}, number16[12] = {};
        for (unsigned i = 0; colour[i]; ++i)
            colour16[i] = static_cast<char16_t>(colour[i]);
        for (unsigned i = 0; number[i]; ++i)
            number16[i] = static_cast<char16_t>(number[i]);
        TextSetBufferStrWithParams(&levelText, DLG_INSTANCE_PENDING_TEXT_LEVEL,
                                   {TextParam::Literal(LITERAL_1, TextLiteral{colour16}),
                                    TextParam::Literal(LITERAL_2, TextLiteral{number16})});
        // The owner's own wording leaves out the name, so the level moves from the third parameter
        // to the second. The parameter numbers have to match the text: in the other wording the
        // name is literal 2 and the level is coded 3, not coded 2.
        if (m_local)
            TextSetBufferStrWithParams(&request, DLG_INSTANCE_PENDING_TEXT_REQUEST_OWN,
                                       {TextParam::Coded(CODED_1, TextCoded{map.Data()}),
                                        TextParam::Coded(CODED_2, TextCoded{levelText.Data()})});
        else
            TextSetBufferStrWithParams(&request, DLG_INSTANCE_PENDING_TEXT_REQUEST,
                                       {TextParam::Coded(CODED_1, TextCoded{map.Data()}),
                                        TextParam::Literal(LITERAL_2, TextLiteral{m_owner->GetName()}),
                                        TextParam::Coded(CODED_3, TextCoded{levelText.Data()})});
        // The emblem first: the texts it stands behind draw over it.
        const Rect2f clockTexture{14, 9, 50, 55}, emblemTexture{22, 50, 103, 116};
        CreateImage(m_frameId, DLG_INSTANCE_PENDING_CHILD_EMBLEM, DLG_INSTANCE_PENDING_ART_EMBLEM, Coord2f{128, 128},
                    &emblemTexture);
        CreateText(m_frameId, DLG_INSTANCE_PENDING_CHILD_REQUEST, REQUEST_FONT, request.Data());
        CreateImage(m_frameId, DLG_INSTANCE_PENDING_CHILD_CLOCK_ICON, DLG_INSTANCE_PENDING_ART_CLOCK, Coord2f{64, 64},
                    &clockTexture);
        TextSetBufferStrWithParams(&owner, DLG_INSTANCE_PENDING_TEXT_OWNER,
                                   {TextParam::Literal(LITERAL_1, TextLiteral{m_owner->GetName()})});
        CreateText(m_frameId, DLG_INSTANCE_PENDING_CHILD_OWNER, SMALL_FONT, owner.Data());
        if (auto* list = CtlInstanceCreateChild<CMemberList>(m_frameId, STYLES, DLG_INSTANCE_PENDING_CHILD_MEMBERS, nullptr)) {
            FrameSetMouseInput(list->m_frameId, 0);
            for (uint32_t i = 0; i < m_vote->GetVoterCount(); ++i) {
                // A voter the character context does not know gets no row and uses up no code. No
                // row is added for them later, as rows are only created here.
                CPlayer* player = FindPlayer(m_vote->GetVoterPlayerId(i));
                if (!player)
                    continue;
                if (auto* row = CtlInstanceCreateChild<CMember>(list->m_frameId, STYLES, list->m_nextCode++, nullptr))
                    row->SetVotePlayer(m_vote, player);
            }
        }
        CreateText(m_frameId, DLG_INSTANCE_PENDING_CHILD_TIME, SMALL_FONT, u"");
        FrameCreate(m_frameId, STYLES, DLG_INSTANCE_PENDING_CHILD_BAR, CtlProgressProc, nullptr);
        if (m_local) {
            CreateButton(DLG_INSTANCE_PENDING_CHILD_CANCEL, DLG_INSTANCE_PENDING_TEXT_CANCEL);
        } else {
            CreateButton(DLG_INSTANCE_PENDING_CHILD_ACCEPT, DLG_INSTANCE_PENDING_TEXT_ACCEPT);
            CreateButton(DLG_INSTANCE_PENDING_CHILD_DECLINE, DLG_INSTANCE_PENDING_TEXT_DECLINE);
        }
        // Has to come after the bar and the time text are created, because Update fills both;
        // without it they would have no value until the first update message.
        Update();
    }

    void CreateButton(uint32_t code, uint32_t textId) {
        // The coded text is kept in a local because the button receives a bare pointer into it,
        // which must stay valid while FrameCreate runs.
        const TArray<char16_t> coded = UiText(textId);
        if (const uint32_t button = FrameCreate(m_frameId, STYLES, code, CtlBtnNormalProc, const_cast<char16_t*>(coded.Data())))
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    }

    // Runs at the end of Build and on every update message. When no time remains it closes the
    // dialog without casting an answer.
    void Update() {
        if (!m_vote)
            return;
        const uint32_t remaining = m_vote->GetTimeRemainingMs();
        if (!remaining) {
            FrameClose(m_frameId);
            return;
        }
        if (const uint32_t bar = FrameGetChild(m_frameId, DLG_INSTANCE_PENDING_CHILD_BAR))
            CtlProgressSetValue(bar, remaining, VoteConst::ConstVoteGetDurationMs(m_vote->GetVoteType()));
        const uint32_t seconds = remaining / 1000;
        // The bar moves on every update, but the text is only set when the whole second changes.
        // Seconds are rounded down: 9500 ms and 9000 ms both show 9, 8999 ms shows 8, and the last
        // 999 ms show 0 while the dialog is still open.
        if (seconds != m_shownSeconds) {
            m_shownSeconds = seconds;
            if (const uint32_t time = FrameGetChild(m_frameId, DLG_INSTANCE_PENDING_CHILD_TIME))
                CtlTextSetCodedText(time, ConstTimeFormatDurationUnit(seconds, true).words);
        }
    }

    // Used by both OnMeasure and OnArrange, so the height asked for and the step taken past the
    // row agree. The clock counts at its drawn size: a native height of 64 becomes 64 * 0.6 =
    // 38.4.
    float CountdownHeight() const {
        const float clock = Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_CLOCK_ICON).y * CLOCK_SCALE;
        const float time = Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_TIME).y;
        return std::max(std::max(time, clock), Measure(m_frameId, DLG_INSTANCE_PENDING_CHILD_BAR).y);
    }
    // Asks for all three codes although only one set exists; the missing ones measure 0 and do not
    // affect the maximum.
    float TallestButton() const {
        float tallest = 0;
        for (uint32_t code : {DLG_INSTANCE_PENDING_CHILD_CANCEL, DLG_INSTANCE_PENDING_CHILD_DECLINE,
                              DLG_INSTANCE_PENDING_CHILD_ACCEPT})
            tallest = std::max(tallest, Measure(m_frameId, code).y);
        return tallest;
    }
    void Place(uint32_t code, Coord2f at, Coord2f size) {
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameSetPosSize(child, at, size);
    }
    void Place(uint32_t code, Coord2f at) { Place(code, at, Measure(m_frameId, code)); }

    // Clears each pointer before removing the listener, so it can run from a callback and again
    // from OnDestroy. It also leaves m_vote null, which stops Update and the click handling while
    // the frame closes.
    void Unlisten() {
        if (CPlayer* owner = std::exchange(m_owner, nullptr))
            owner->RemoveNotify(this);
        if (CVote* vote = std::exchange(m_vote, nullptr))
            vote->RemoveVoteNotify(this);
    }
    // The vote may live on without its owner, but the dialog does not: it drops both registrations
    // before closing, so neither object calls it again.
    void OnPlayerDeleted(CPlayer* player) override {
        ASSERTMSG(player == m_owner, "m_ownerPlayer == player");
        Unlisten();
        FrameClose(m_frameId);
    }
    void VoteDestroyed(CVote* vote) override {
        ASSERTMSG(vote == m_vote, "m_vote == vote");
        Unlisten();
        FrameClose(m_frameId);
    }

    uint32_t m_mapName = 0;
    CPlayer* m_owner = nullptr;
    CVote* m_vote = nullptr;
    bool m_local = false;
    // Starts at a value no countdown can reach, since a 32-bit millisecond count divided by 1000
    // is at most 4294967, so the first Update always sets the time text.
    uint32_t m_shownSeconds = UINT32_MAX;
};

}  // namespace DlgInstancePendingFile

// Returns the art for an answer and writes the side of its square icon to side, which must not be
// null. Any value other than 0 (accepted) and 1 (declined) counts as no answer yet and gets the
// smaller icon.
uint32_t DlgInstancePendingSelectionArt(uint32_t selection, float* side) {
    switch (selection) {
    case 0: *side = 32; return DLG_INSTANCE_PENDING_ART_ACCEPTED;
    case 1: *side = 32; return DLG_INSTANCE_PENDING_ART_DECLINED;
    default: *side = 16; return DLG_INSTANCE_PENDING_ART_NO_ANSWER;
    }
}

// An equal level still counts as within reach: level 80 for a level 80 character gives the WITHIN
// colour, level 81 the ABOVE one. The result is read as 0xRRGGBB by Build.
uint32_t DlgInstancePendingLevelColor(uint32_t level, uint32_t characterLevel) {
    return level > characterLevel ? DLG_INSTANCE_PENDING_LEVEL_ABOVE : DLG_INSTANCE_PENDING_LEVEL_WITHIN;
}

// Passing null goes back to the controlled character's level. The level is read once, in Build, so
// a dialog that is already open keeps its colour.
void DlgInstancePendingSetCharacterLevel(uint32_t (*characterLevel)()) {
    DlgInstancePendingFile::s_characterLevel = characterLevel;
}

void DlgInstancePendingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgInstancePendingFile::CInstancePending>::Proc(hdr, in, out);
}
