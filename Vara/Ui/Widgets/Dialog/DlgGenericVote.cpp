// The vote dialog.

#include "Vara/Ui/Widgets/Dialog/DlgGenericVote.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Vote/VoteCli.h"
#include "Vara/World/Vote/VoteConst.h"

namespace DlgGenericVoteFile {

using VoteClient::CVote;
using namespace VoteConst;

constexpr uint32_t STYLES = 0x30, BUTTONS_STYLES = 0x30, LIST_STYLES = 0x30, ICON_STYLES = 0x130;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr int32_t HEADER_FONT = 0, NAME_FONT = 3, TIME_FONT = 4;
constexpr int32_t TITLE_ICON = 145;
constexpr uint32_t BACKGROUND_BASE = 14, BACKGROUND_MASK = 3, BACKGROUND_MASK_2 = 1;
constexpr uint32_t DIVIDER_FLAGS = 16;
constexpr float MIN_WIDTH = 400, MAX_WIDTH = 500, TOP_INSET = 10, HEADER_GAP = 10, BUTTON_GAP = 5;
constexpr float ICON_COLUMN = 32, ROW_MIN_HEIGHT = 32, COUNTDOWN_ICON = 64, COUNTDOWN_SCALE = 0.6f;
constexpr float BAR_RIGHT_GAP = 32;
constexpr Coord2f DIVIDER_SIZE{512, 16};
// Layout flags: stacked down a column (centred, left), along a row.
constexpr uint32_t DOWN_CENTRED = 0x112, DOWN_LEFT = 0x114, DOWN_FULL = 0x130;
constexpr uint32_t ALONG = 0x86, TOP = 0x10, LEFT = 0x4;

// LocalPlayerId calls this on each use and keeps no id. A source set while a dialog is open
// therefore affects its next refresh or click, but the buttons SetVote already created stay as
// they are.
uint32_t (*s_localPlayer)() = nullptr;

// The local player, whose answers the vote sends.
uint32_t LocalPlayerId() { return s_localPlayer ? s_localPlayer() : MissionCliGetPlayerId(); }

// The words must be coded text, so raw text such as a player's name goes through UiLiteral first.
// Null leaves the text unset for a later CtlTextSetCodedText. Returns 0 when the frame could not
// be created.
uint32_t CreateText(uint32_t parent, uint32_t code, const char16_t* coded, int32_t font) {
    const uint32_t text = FrameCreate(parent, STYLES, code, CtlDialogTextProc, nullptr);
    if (!text)
        return 0;
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, font);
    if (coded)
        CtlTextSetCodedText(text, coded);
    return text;
}

// Returns null when the child could not be created, so callers test the result before they set a
// picture.
Ui::SimpleImage* CreateImage(uint32_t parent, uint32_t code, uint32_t styles) {
    auto* image = CtlInstanceCreateChild<Ui::SimpleImage>(parent, styles, code, nullptr);
    if (image)
        FrameSetMouseInput(image->m_frameId, 0);
    return image;
}

// One listed voter: the icon of their answer and their name, once the
// character context has the voter's player.
class CVoterRow final : public CCtlController,
                        private CharClient::IContextNotify,
                        private CharClient::IPlayerNotify {
public:
    // The context or the player holds a pointer to this row while it is registered, so the
    // registration has to end before the controller goes.
    void OnDestroy() override { Forget(); }

    // Works once per row: a second call, a null vote or player id 0 is refused and changes
    // nothing. The name text is created first because Adopt writes into it.
    void SetVotePlayerId(CVote* vote, uint32_t playerId) {
        ASSERTMSG(!m_vote && vote && !m_playerId && playerId, "!m_dungeonVote && dungeonVote && !m_playerId && playerId");
        if (m_vote || !vote || m_playerId || !playerId)
            return;
        m_vote = vote;
        m_playerId = playerId;
        CreateText(m_frameId, DLG_GENERIC_VOTE_ROW_NAME, nullptr, NAME_FONT);
        CharClient::CContext* characters = CharClientContext();
        // The row is registered with one source at a time: with the player if the context already
        // has it, otherwise with the context until OnPlayerAdded brings it. Without a context the
        // row stays nameless.
        if (CharClient::CPlayer* player = characters ? characters->PlayerFind(playerId) : nullptr)
            Adopt(player);
        else if ((m_characters = characters))
            m_characters->AddNotify(static_cast<CharClient::IContextNotify*>(this));
        // The icon comes before the layout, since BuildLayout adds the icon only if its frame
        // exists.
        RefreshIcon();
        // A layout built before the player id was set is empty, because BuildLayout returns early,
        // so it is built again here.
        m_layout.Clear();
        BuildLayout(&m_layout);
        FrameInvalidateMeasure(m_frameId);
    }

    void BuildLayout(CtlWidgetLayout* layout) override {
        if (!m_playerId)
            return;
        layout->BeginRowSized(0, Coord2f{0, ROW_MIN_HEIGHT}, CTL_DIMS_MIN);
        // The column keeps its 32 units with or without an icon, so the names in all rows start at
        // the same place, 32 + 4 = 36 units in.
        layout->BeginColumnSized(ALONG, Coord2f{ICON_COLUMN, 0}, CTL_DIMS_FIXED);
        if (FrameGetChild(m_frameId, DLG_GENERIC_VOTE_ROW_ICON))
            layout->AddFramePlaced(DLG_GENERIC_VOTE_ROW_ICON, 2, 2, false);
        layout->End();
        layout->AddSpace(4, LEFT);
        layout->AddFrame(DLG_GENERIC_VOTE_ROW_NAME, ALONG);
        layout->End();
    }

    void RefreshIcon() {
        if (!m_vote)
            return;
        char16_t file[3];
        uint32_t dims[2];
        // Selections above VOTE_SELECTION_NONE are treated as that value before the lookup. If the
        // lookup fails, an icon already shown stays.
        if (!ConstVoteGetSelectionIcon(std::min(m_vote->GetVoterSelection(m_playerId), VOTE_SELECTION_NONE), file, dims))
            return;
        // The icon frame is reused when the answer changes, so a row has at most one and only its
        // picture is replaced.
        Ui::SimpleImage* icon = Ui::SimpleImageGet(FrameGetChild(m_frameId, DLG_GENERIC_VOTE_ROW_ICON));
        if (!icon)
            icon = CreateImage(m_frameId, DLG_GENERIC_VOTE_ROW_ICON, ICON_STYLES);
        if (icon)
            icon->SetImageWhole(file, Coord2f{static_cast<float>(dims[0]), static_cast<float>(dims[1])});
        FrameInvalidateMeasure(m_frameId);
    }

    // The vote goes before the row: the row keeps no pointer to it.
    void VoteGone() { m_vote = nullptr; }
    uint32_t PlayerId() const { return m_playerId; }
    const CharClient::CPlayer* Player() const { return m_player; }

private:
    // Moves the registration from the context to the player. When SetVotePlayerId finds the player
    // at once, m_characters is null and there is nothing to remove. The coded name is held in a
    // local array so that it outlives the call that sets it.
    void Adopt(CharClient::CPlayer* player) {
        if (m_characters)
            m_characters->RemoveNotify(static_cast<CharClient::IContextNotify*>(this));
        m_characters = nullptr;
        m_player = player;
        m_player->AddNotify(static_cast<CharClient::IPlayerNotify*>(this));
        TArray<char16_t> name = UiLiteral(player->GetName());
        CtlTextSetCodedText(FrameGetChild(m_frameId, DLG_GENERIC_VOTE_ROW_NAME), name.Data());
        FrameInvalidateMeasure(m_frameId);
    }
    void OnPlayerAdded(CharClient::CPlayer* player) override {
        // The context reports other players too, so the id is compared, and a row that already has
        // its player ignores further reports.
        if (player && player->GetPlayerId() == m_playerId && !m_player)
            Adopt(player);
    }
    // Ends the registration and drops the pointer before the player goes. The text child keeps the
    // name Adopt wrote.
    void OnPlayerDeleted(CharClient::CPlayer* player) override {
        ASSERTMSG(player == m_player, "m_player == player");
        if (player != m_player)
            return;
        m_player->RemoveNotify(static_cast<CharClient::IPlayerNotify*>(this));
        m_player = nullptr;
    }
    // Can run in any state and more than once: each registration is undone only while its pointer
    // is set, and the pointers are cleared afterwards.
    void Forget() {
        if (m_characters)
            m_characters->RemoveNotify(static_cast<CharClient::IContextNotify*>(this));
        m_characters = nullptr;
        if (m_player)
            m_player->RemoveNotify(static_cast<CharClient::IPlayerNotify*>(this));
        m_player = nullptr;
        m_vote = nullptr;
    }

    CVote* m_vote = nullptr;
    // Set only while the row waits for its player; non-null means it is registered with the
    // context.
    CharClient::CContext* m_characters = nullptr;
    // Set only while the row is registered with this player.
    CharClient::CPlayer* m_player = nullptr;
    // Zero until SetVotePlayerId. The same id is the row's child code in the list, which is how
    // AddRow finds duplicates.
    uint32_t m_playerId = 0;
};

// The voters' rows, one under the other.
class CVoterList final : public CCtlController {
public:
    // The layout refers to rows by child code, so it must be built again after rows are added or
    // destroyed. RebuildVoters calls this once, when the list is complete.
    void Rebuilt() {
        m_layout.Clear();
        BuildLayout(&m_layout);
        FrameInvalidateMeasure(m_frameId);
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(0);
        // A row whose destruction has begun can still be linked as a child, so such rows are left
        // out of the layout.
        for (uint32_t row = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); row;
             row = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, row))
            if (!FrameIsDestroying(row))
                layout->AddFrame(FrameGetChildCode(row), DOWN_LEFT);
        layout->End();
    }
};

// The local player's answer buttons and the owner's cancel.
class CVoteButtons final : public CCtlController {
public:
    // Works once. It creates the buttons this player may use, then sets their enabled state from
    // the vote. An owner who is not a voter gets the cancel button alone.
    void SetVote(CVote* vote) {
        ASSERTMSG(!m_vote && vote, "!m_vote && vote");
        if (m_vote || !vote)
            return;
        m_vote = vote;
        const uint32_t type = vote->GetVoteType();
        const uint32_t local = LocalPlayerId();
        if (vote->IsVoter(local)) {
            uint32_t cursor = 0;
            // The cursor carries the position from one call to the next. The first value that is
            // not below 2 ends the loop, so only answers 0 and 1 can become buttons, each with its
            // answer as child code.
            for (uint32_t answer = ConstVoteNextSelection(type, &cursor); answer < DLG_GENERIC_VOTE_BUTTONS_TERM;
                 answer = ConstVoteNextSelection(type, &cursor))
                CreateButton(answer, ConstVoteGetSelectionTextId(type, answer));
        }
        // The test for a non-zero local id matters: with no local player known, 0 would equal the
        // owner id of a vote without an owner.
        if (local && vote->GetOwnerPlayerId() == local &&
            (ConstVoteGetVoteOptionFlags(type) & VOTE_OPTION_FLAG_ALLOW_OWNER_CANCEL))
            CreateButton(DLG_GENERIC_VOTE_BUTTON_CANCEL, DLG_GENERIC_VOTE_TEXT_CANCEL);
        Refresh();
    }

    // Answer button i is usable unless i is the local player's answer.
    void Refresh() {
        if (!m_vote)
            return;
        // With answer 1, button 0 is enabled and button 1 disabled. A selection that is neither 0
        // nor 1 leaves both enabled, so the player can still choose. The cancel button's code, 3,
        // lies outside the loop and is not touched.
        const uint32_t answer = m_vote->GetVoterSelection(LocalPlayerId());
        for (uint32_t code = 0; code < DLG_GENERIC_VOTE_BUTTONS_TERM; ++code)
            if (const uint32_t button = FrameGetChild(m_frameId, code))
                FrameEnable(button, answer != code);
    }
    void VoteGone() { m_vote = nullptr; }

    // The buttons take the widest one's width, side by side; the measure
    // counts 5 between them.
    void OnMeasure(FrameMeasureRecord* record) override {
        unsigned count = 0;
        Coord2f widest{0, 0};
        // The codes run through 3 to include the cancel button; code 2 is never created and is
        // skipped. Buttons 80 and 100 wide give 100 * 2 + 5 * 1 = 205. With no button the size is
        // zero, which also keeps the unsigned count - 1 from wrapping.
        for (uint32_t code = 0; code <= DLG_GENERIC_VOTE_BUTTON_CANCEL; ++code)
            if (const uint32_t button = FrameGetChild(m_frameId, code)) {
                const Coord2f size = FrameMeasure(button, Coord2f{record->maxWidth, record->maxHeight});
                widest.x = std::max(widest.x, size.x);
                widest.y = std::max(widest.y, size.y);
                ++count;
            }
        *record->nativeSize = count ? Coord2f{widest.x * count + BUTTON_GAP * (count - 1), widest.y} : Coord2f{0, 0};
    }
    // Works from the buttons' native sizes and finds the widest again, so it must follow the same
    // rule as OnMeasure. With buttons 80 and 100 wide and content starting at 0, both become 100
    // wide and stand at 0 and 105.
    void OnArrange(FrameArrangeRecord* record) override {
        float widest = 0;
        for (uint32_t code = 0; code <= DLG_GENERIC_VOTE_BUTTON_CANCEL; ++code)
            if (const uint32_t button = FrameGetChild(m_frameId, code))
                widest = std::max(widest, FrameGetNativeSizeOrZero(button).x);
        float x = record->content.x0;
        for (uint32_t code = 0; code <= DLG_GENERIC_VOTE_BUTTON_CANCEL; ++code)
            if (const uint32_t button = FrameGetChild(m_frameId, code)) {
                const float height = FrameGetNativeSizeOrZero(button).y;
                // Each button keeps its own height and is centred: a 20 high button in 30 units of
                // content starts 5 below the top.
                const float y = (record->content.y0 + record->content.y1 - height) / 2;
                FrameSetPosSize(button, Coord2f{x, y}, Coord2f{widest, height});
                x += widest + BUTTON_GAP;
            }
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // Once the vote is gone, clicks do nothing.
        if (msgId != FRAME_MSG_NOTIFY || !m_vote)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        // An answer button's child code is the answer itself, so it goes to the vote unchanged.
        if (record->childCode < DLG_GENERIC_VOTE_BUTTONS_TERM) {
            m_vote->CastVote(record->childCode);
            // Refresh reads the selection back from the vote and does not assume that the click
            // took effect. VoterSelectionChanged calls it again when the vote reports a change.
            Refresh();
        } else if (record->childCode == DLG_GENERIC_VOTE_BUTTON_CANCEL) {
            // The dialog is not closed here; that happens when the vote reports its end through
            // VoteDestroyed.
            m_vote->CancelVote();
        }
    }

private:
    void CreateButton(uint32_t code, uint32_t textId) {
        // The words live only until this method returns, so the create parameter is valid for the
        // creation alone.
        const TArray<char16_t> text = UiText(textId);
        const uint32_t button =
            FrameCreate(m_frameId, STYLES, code, CtlBtnNormalProc, const_cast<char16_t*>(text.Data()));
        if (button)
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    }

    // Borrowed, not owned. The page clears it through VoteGone when it stops listening to the
    // vote.
    CVote* m_vote = nullptr;
};

// The content page: it alone listens to the vote and hands its changes to
// the buttons and the rows.
class CGenericVote final : public CCtlController, private VoteClient::IVoteNotify {
public:
    // Only sets the look of the surrounding dialog, and only if the parent is one. The page has no
    // children until SetVote brings the vote.
    void OnCreate(void*) override {
        const uint32_t dialog = FrameGetParent(m_frameId);
        if (dialog && FrameHasClass(dialog, CtlDialogProc)) {
            CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
            CtlDialogSetBackgroundMask(dialog, BACKGROUND_MASK);
            CtlDialogSetBackgroundMask2(dialog, BACKGROUND_MASK_2);
        }
    }
    void OnDestroy() override { Unlisten(); }

    // Fills the page, once. The vote is stored first because the steps after it read m_vote, the
    // children come next, and the layout comes last because it looks the children up.
    void SetVote(uint32_t voteId) {
        ASSERTMSG(!m_vote, "!m_vote");
        if (m_vote)
            return;
        VoteClient::CContext* votes = VoteClientContext();
        CVote* vote = votes ? votes->FindVote(voteId) : nullptr;
        if (!vote || vote->IsEnded() || !ConstVoteIsValidType(vote->GetVoteType())) {
            // The vote ended or never was: the dialog has nothing to show.
            LogPrintfA(LOG_ERROR, "vote dialog: vote %u is not running", voteId);
            // m_vote is still null here, so the layout stays empty and OnDestroy has no vote to
            // leave.
            FrameClose(DialogFrame());
            return;
        }
        m_vote = vote;
        vote->AddVoteNotify(this);
        const uint32_t type = vote->GetVoteType();
        const uint32_t dialog = DialogFrame();
        // The type's subtitle goes into the dialog's title bar, while its title text becomes the
        // header inside the page. A page without a surrounding dialog has no bar to set.
        if (const uint32_t title = ConstVoteGetSubtitleTextId(type); title && dialog != m_frameId)
            CtlDialogSetTitle(dialog, TextEncodeStr(title), TITLE_ICON);
        // A duration of 0 means no countdown: its children are not created and no update messages
        // are requested.
        if (const uint32_t duration = ConstVoteGetDurationMs(type)) {
            if (auto* icon = CreateImage(m_frameId, DLG_GENERIC_VOTE_CHILD_COUNTDOWN_ICON, STYLES)) {
                char16_t file[FILE_ID_PATH_CHARS];
                FileConvertIdToPath(DLG_GENERIC_VOTE_ART_COUNTDOWN, 0, file);
                icon->SetImage(file, Coord2f{COUNTDOWN_ICON, COUNTDOWN_ICON}, Rect2f{14, 9, 50, 55});
            }
            CreateText(m_frameId, DLG_GENERIC_VOTE_CHILD_COUNTDOWN_TEXT, nullptr, TIME_FONT);
            FrameCreate(m_frameId, STYLES, DLG_GENERIC_VOTE_CHILD_COUNTDOWN_BAR, CtlProgressProc, nullptr);
            // Must be set before ShowRemaining, which passes it to the bar as the full value. If
            // the time is already up, the first update message ends the subscription.
            m_duration = duration;
            ShowRemaining();
            FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
            m_subscribed = true;
        }
        CreateText(m_frameId, DLG_GENERIC_VOTE_CHILD_HEADER, UiText(ConstVoteGetTitleTextId(type)).Data(), HEADER_FONT);
        if (auto* divider = CreateImage(m_frameId, DLG_GENERIC_VOTE_CHILD_DIVIDER, STYLES)) {
            char16_t file[FILE_ID_PATH_CHARS];
            FileConvertIdToPath(DLG_GENERIC_VOTE_ART_DIVIDER, 0, file);
            divider->SetImageWhole(file, DIVIDER_SIZE);
            divider->SetFlags(DIVIDER_FLAGS);
        }
        FrameCreate(m_frameId, LIST_STYLES, DLG_GENERIC_VOTE_CHILD_VOTERS, TCtlInstance<CVoterList>::Proc, nullptr);
        FrameCreate(m_frameId, BUTTONS_STYLES, DLG_GENERIC_VOTE_CHILD_BUTTONS, TCtlInstance<CVoteButtons>::Proc,
                    nullptr);
        if (CVoteButtons* buttons = Buttons())
            buttons->SetVote(vote);
        // Needs the list frame created above; without it RebuildVoters returns at once.
        RebuildVoters();
        m_layout.Clear();
        BuildLayout(&m_layout);
        FrameInvalidateMeasure(m_frameId);
    }

    void BuildLayout(CtlWidgetLayout* layout) override {
        if (!m_vote)
            return;
        layout->BeginColumn(0);
        layout->AddSpace(TOP_INSET, TOP);
        layout->AddFrame(DLG_GENERIC_VOTE_CHILD_HEADER, DOWN_CENTRED);
        layout->AddSpace(HEADER_GAP, TOP);
        // The bar stands for the whole countdown block: SetVote creates icon, text and bar
        // together or not at all.
        if (FrameGetChild(m_frameId, DLG_GENERIC_VOTE_CHILD_COUNTDOWN_BAR)) {
            layout->BeginRow(DOWN_FULL);
            layout->BeginColumn(ALONG);
            // The 64 unit icon is laid out at 0.6 of its size, 38.4 units square.
            layout->AddFrameSized(DLG_GENERIC_VOTE_CHILD_COUNTDOWN_ICON, DOWN_CENTRED,
                                  Coord2f{COUNTDOWN_ICON * COUNTDOWN_SCALE, COUNTDOWN_ICON * COUNTDOWN_SCALE},
                                  CTL_DIMS_FIXED);
            layout->AddFrame(DLG_GENERIC_VOTE_CHILD_COUNTDOWN_TEXT, DOWN_CENTRED);
            layout->End();
            layout->AddSpace(6, LEFT);
            layout->AddFrameSized(DLG_GENERIC_VOTE_CHILD_COUNTDOWN_BAR, ALONG, Coord2f{0, 16}, CTL_DIMS_FIXED);
            layout->AddSpace(BAR_RIGHT_GAP, LEFT);
            layout->End();
        }
        layout->AddFrame(DLG_GENERIC_VOTE_CHILD_DIVIDER, DOWN_CENTRED);
        layout->AddFrame(DLG_GENERIC_VOTE_CHILD_VOTERS, DOWN_LEFT);
        layout->AddFrame(DLG_GENERIC_VOTE_CHILD_BUTTONS, DOWN_CENTRED);
        layout->End();
    }

    // At least 400 wide; the children are measured within 500.
    void OnMeasure(FrameMeasureRecord* record) override {
        // There are no nodes before SetVote, and the record is then left as it came.
        if (!m_layout.NodeCount())
            return;
        // A maximum width of 0 or less counts as no limit. A limit of 900 measures the children
        // within 500, and one of 300 measures them within 300, though the page still reports 400.
        const float width = record->maxWidth > 0 ? std::min(record->maxWidth, MAX_WIDTH) : MAX_WIDTH;
        Coord2f size = m_layout.Measure(Coord2f{width, record->maxHeight});
        size.x = std::max(size.x, MIN_WIDTH);
        *record->nativeSize = size;
    }

    void OnFrameMsg(uint32_t msgId, void*, void*) override {
        if (msgId == FRAME_MSG_UPDATE && m_vote)
            ShowRemaining();
    }

    // The voters: with option flag 2 the owner first, as having answered
    // 0; then the voters in their order. The server may name an owner or a
    // voter whose player the character context does not have yet: the
    // owner's row waits for the player (the list is built again when it
    // comes), a voter's row shows no name until then.
    void RebuildVoters() {
        ASSERTMSG(m_vote, "m_vote");
        const uint32_t list = FrameGetChild(m_frameId, DLG_GENERIC_VOTE_CHILD_VOTERS);
        if (!m_vote || !list)
            return;
        // The next row is fetched before this one is destroyed, since the walk cannot rely on a
        // destroyed row for its sibling.
        for (uint32_t row = FrameGetRelated(list, FRAME_REL_FIRST_CHILD, 0); row;) {
            const uint32_t next = FrameGetRelated(list, FRAME_REL_NEXT_CHILD, row);
            FrameDestroy(row);
            row = next;
        }
        const bool ownerFirst = (ConstVoteGetVoteOptionFlags(m_vote->GetVoteType()) & VOTE_OPTION_FLAG_OWNER_SELECTS_FIRST) != 0;
        const uint32_t owner = m_vote->GetOwnerPlayerId();
        // An earlier wait ends before a new one may start, so repeated rebuilds never register the
        // listener twice.
        StopWaitingForOwner();
        if (ownerFirst && owner) {
            CharClient::CContext* characters = CharClientContext();
            if (characters && characters->PlayerFind(owner)) {
                AddRow(list, owner);
            } else {
                LogPrintfA(LOG_ERROR, "vote dialog: vote %u names owner %u, whose player is not known yet",
                           m_vote->GetVoteId(), owner);
                // With no character context Listen stores null, and nothing waits.
                m_ownerWait.Listen(this, characters);
            }
        }
        for (uint32_t i = 0; i < m_vote->GetVoterCount(); ++i) {
            const uint32_t voter = m_vote->GetVoterPlayerId(i);
            // The owner is skipped here even while their own row is still waiting. With owner 7
            // and voters 5, 7, 9 the rows are 7, 5, 9, or just 5 and 9 until player 7 is known.
            // Without the option flag they are 5, 7, 9.
            if (ownerFirst && voter == owner)
                continue;
            // Player id 0 means no player, and SetVotePlayerId would refuse it.
            if (!voter) {
                LogPrintfA(LOG_ERROR, "vote dialog: vote %u lists a voter without a player id", m_vote->GetVoteId());
                continue;
            }
            AddRow(list, voter);
        }
        if (auto* controller = static_cast<CVoterList*>(FrameGetInstance(list)))
            controller->Rebuilt();
        FrameInvalidateMeasure(m_frameId);
    }

    // Called for each player the context adds during the wait, so the id is compared first. The
    // rebuild ends the wait, and starts it again only if the owner still cannot be found.
    void OwnerArrived(uint32_t playerId) {
        if (m_vote && playerId == m_vote->GetOwnerPlayerId())
            RebuildVoters();
    }

    CVote* Vote() const { return m_vote; }

private:
    // Waits on the character context for the vote's owner.
    struct COwnerWait final : CharClient::IContextNotify {
        // Does not end an earlier registration, so Stop has to come first, as in RebuildVoters.
        void Listen(CGenericVote* dialog, CharClient::CContext* characters) {
            m_dialog = dialog;
            if ((m_characters = characters))
                m_characters->AddNotify(this);
        }
        // Can be called when nothing is waiting, since m_characters is set only while registered.
        void Stop() {
            if (m_characters)
                m_characters->RemoveNotify(this);
            m_characters = nullptr;
        }
        void OnPlayerAdded(CharClient::CPlayer* player) override {
            if (player && m_dialog)
                m_dialog->OwnerArrived(player->GetPlayerId());
        }
        CGenericVote* m_dialog = nullptr;
        CharClient::CContext* m_characters = nullptr;
    };

    // Falls back to the page's own frame when the parent is not a dialog, so closing and
    // destroying then act on the page alone. SetVote compares the result with m_frameId to tell
    // the two cases apart.
    uint32_t DialogFrame() const {
        const uint32_t dialog = FrameGetParent(m_frameId);
        return dialog && FrameHasClass(dialog, CtlDialogProc) ? dialog : m_frameId;
    }
    // The cast depends on SetVote creating this child with the CVoteButtons procedure. Null before
    // that, or once the child is gone.
    CVoteButtons* Buttons() const {
        const uint32_t frame = FrameGetChild(m_frameId, DLG_GENERIC_VOTE_CHILD_BUTTONS);
        return frame ? static_cast<CVoteButtons*>(FrameGetInstance(frame)) : nullptr;
    }
    // The player id serves as the row's child code, so a player listed twice is found here and
    // gets one row.
    void AddRow(uint32_t list, uint32_t playerId) {
        if (FrameGetChild(list, playerId))
            return;  // listed once
        const uint32_t row = FrameCreate(list, STYLES, playerId, TCtlInstance<CVoterRow>::Proc, nullptr);
        if (auto* controller = row ? static_cast<CVoterRow*>(FrameGetInstance(row)) : nullptr)
            controller->SetVotePlayerId(m_vote, playerId);
    }
    template <class F>
    void ForEachRow(F f) {
        // The next row is read after f has run, so f must not destroy the row it is given. A
        // missing list or a row without a controller is passed over.
        const uint32_t list = FrameGetChild(m_frameId, DLG_GENERIC_VOTE_CHILD_VOTERS);
        for (uint32_t row = list ? FrameGetRelated(list, FRAME_REL_FIRST_CHILD, 0) : 0; row;
             row = FrameGetRelated(list, FRAME_REL_NEXT_CHILD, row))
            if (auto* controller = static_cast<CVoterRow*>(FrameGetInstance(row)))
                f(*controller);
    }
    void StopWaitingForOwner() { m_ownerWait.Stop(); }

    // Needs m_vote; both callers make sure of it.
    void ShowRemaining() {
        const uint32_t remaining = m_vote->GetTimeRemainingMs();
        // At zero the updates stop, but the rest still runs, so the bar and text get the final
        // value.
        if (!remaining && m_subscribed) {
            FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
            m_subscribed = false;
        }
        if (const uint32_t bar = FrameGetChild(m_frameId, DLG_GENERIC_VOTE_CHILD_COUNTDOWN_BAR))
            CtlProgressSetValue(bar, remaining, m_duration);
        if (const uint32_t text = FrameGetChild(m_frameId, DLG_GENERIC_VOTE_CHILD_COUNTDOWN_TEXT)) {
            // Milliseconds are cut to whole seconds: 59999 shows as 59, and anything below 1000 as
            // 0. If no words come back, the previous text stays.
            const TextCoded unit = ConstTimeFormatDurationUnit(remaining / 1000, true);
            if (unit.words)
                CtlTextSetCodedText(text, unit.words);
        }
    }

    // Updates the voter's icon in place without rebuilding the list. The buttons depend only on
    // the local player's answer, so they are refreshed for that player alone.
    void VoterSelectionChanged(CVote* vote, uint32_t playerId, uint32_t) override {
        ASSERTMSG(vote == m_vote, "m_vote == vote");
        if (vote != m_vote)
            return;
        ForEachRow([playerId](CVoterRow& row) {
            if (row.PlayerId() == playerId)
                row.RefreshIcon();
        });
        if (playerId == LocalPlayerId())
            if (CVoteButtons* buttons = Buttons())
                buttons->Refresh();
    }
    // Builds the whole list again from the vote, so the order of the rows is decided in one place.
    void VoterRemoved(CVote* vote, uint32_t) override {
        ASSERTMSG(vote == m_vote, "m_vote == vote");
        if (vote == m_vote)
            RebuildVoters();
    }
    void VoteDestroyed(CVote* vote) override {
        ASSERTMSG(vote == m_vote, "m_vote == vote");
        if (vote != m_vote)
            return;
        // Letting go of the vote first makes the rows and buttons drop their pointers, and leaves
        // OnDestroy no vote to unregister from. Destroying the frame comes last because it takes
        // this page with it.
        Unlisten();
        FrameDestroyIfValid(DialogFrame());
    }
    // Reached from both VoteDestroyed and OnDestroy; the second call finds m_vote null and
    // returns. Rows and buttons that are already gone are skipped.
    void Unlisten() {
        StopWaitingForOwner();
        if (!m_vote)
            return;
        m_vote->RemoveVoteNotify(this);
        m_vote = nullptr;
        ForEachRow([](CVoterRow& row) { row.VoteGone(); });
        if (CVoteButtons* buttons = Buttons())
            buttons->VoteGone();
    }

    // Set only while this page is registered with the vote; the rows and buttons copy the pointer
    // and must be told when it goes.
    CVote* m_vote = nullptr;
    COwnerWait m_ownerWait;
    uint32_t m_duration = 0;
    // True while update messages are requested, so that ShowRemaining unsubscribes just once.
    bool m_subscribed = false;
};

// The class is checked before the cast, so a frame that is not a vote page gives null.
CGenericVote* Controller(uint32_t pageFrame) {
    if (!pageFrame || !FrameHasClass(pageFrame, DlgGenericVoteProc))
        return nullptr;
    return static_cast<CGenericVote*>(FrameGetInstance(pageFrame));
}

}  // namespace DlgGenericVoteFile

// Controller recognises a vote page by this function, so pages have to be created with it and not
// with the template's Proc directly.
void DlgGenericVoteProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgGenericVoteFile::CGenericVote>::Proc(hdr, in, out);
}

// Other operations and frames that are not vote pages are ignored. The result is 0 in every case,
// so it does not tell whether the vote was found.
uint64_t DlgGenericVotePageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t) {
    if (op == 1)
        if (auto* dialog = DlgGenericVoteFile::Controller(pageFrame))
            dialog->SetVote(static_cast<uint32_t>(a));
    return 0;
}

void DlgGenericVoteSetLocalPlayerSource(uint32_t (*source)()) { DlgGenericVoteFile::s_localPlayer = source; }
