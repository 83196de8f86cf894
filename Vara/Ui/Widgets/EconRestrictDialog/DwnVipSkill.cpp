// The VIP skill badge on the downed HUD.

#include "Vara/Ui/Widgets/EconRestrictDialog/DwnVipSkill.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Common/SimpleTime/SimpleTime.h"
#include "Vara/Ui/Widgets/ToolTip/TtVipSkill.h"

namespace DwnVipSkillFile {

using Ui::SimpleImage;
using Ui::SimpleTime;

constexpr uint32_t MOUSE_INPUT = 0x101;
// The numbers are those DwnVipSkillSources::characterState returns, which CharacterState passes on
// unchanged, so the two must stay in step.
constexpr uint32_t STATE_ALIVE = 0, STATE_DEFEATED = 1, STATE_DOWNED = 2, STATE_NONE = 3;

// Each source stands alone: one left null falls back to the controlled player while the others may
// be replaced.
DwnVipSkillSources s_sources;

// Looked up anew for each question, and null without a context or a controlled player, so callers
// must test it.
CharClient::CPlayer* Player() {
    const CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledPlayer() : nullptr;
}

bool HasPlayer() { return s_sources.hasPlayer ? s_sources.hasPlayer() : Player() != nullptr; }

// Without a player the answer is 0, the same as for a skill that has cooled down.
uint32_t CooldownSeconds() {
    if (s_sources.cooldownSeconds)
        return s_sources.cooldownSeconds();
    const CharClient::CPlayer* player = Player();
    return player ? player->GetAccountMgr().GetVipCooldownSeconds(DWN_VIP_SKILL) : 0;
}

uint32_t CharacterState() {
    if (s_sources.characterState)
        return s_sources.characterState();
    const CharClient::CPlayer* player = Player();
    const CharClient::CCharacter* character = player ? player->GetCharControlled() : nullptr;
    if (!character)
        return STATE_NONE;
    // Death is tested first, so a character that counts as both dead and downed is defeated.
    return character->IsDead() ? STATE_DEFEATED : character->IsDowned() ? STATE_DOWNED : STATE_ALIVE;
}

bool Use() {
    if (s_sources.use)
        return s_sources.use();
    CharClient::CPlayer* player = Player();
    return player && player->GetAccountMgr().UseVipSkill(DWN_VIP_SKILL);
}

// The badge holds no copy of the skill's state. Update reads the sources afresh and sets the
// children to match; it runs on creation, when the pointer enters or leaves, when the player tells
// of changed cool-downs, and through DwnVipSkillUpdate.
class CVipSkill final : public CtlInstanceBase, private CharClient::IPlayerNotify {
public:
    // OnDestroy has usually let the player go already; Forget does nothing the second time.
    ~CVipSkill() override { Forget(); }

    void OnCreate(void*) override {
        FrameSetMouseInput(m_frameId, MOUSE_INPUT);
        Image(DWN_VIP_SKILL_CHILD_BADGE, 0x20, DWN_VIP_SKILL_ART_BADGE, Coord2f{DWN_VIP_SKILL_SIZE, DWN_VIP_SKILL_SIZE},
              false);
        Image(DWN_VIP_SKILL_CHILD_HOVER, 0x10, DWN_VIP_SKILL_ART_HOVER, Coord2f{128, 128}, true);
        Image(DWN_VIP_SKILL_CHILD_PRESSED, 0x10, DWN_VIP_SKILL_ART_PRESSED, Coord2f{128, 128}, true);
        Image(DWN_VIP_SKILL_CHILD_CLOCK_FRAME, 0x30, DWN_VIP_SKILL_ART_CLOCK, Coord2f{26, 26}, false);
        // The clock, like the images, gives up its mouse input, which leaves the pointer to the
        // badge's own frame.
        if (SimpleTime* clock = CtlInstanceCreateChild<SimpleTime>(m_frameId, 0x30, DWN_VIP_SKILL_CHILD_CLOCK, nullptr)) {
            clock->SetDisplayType(Ui::SIMPLE_TIME_CLOCK_SHORT);
            FrameSetMouseInput(clock->m_frameId, 0);
        }
        for (uint32_t code : {DWN_VIP_SKILL_CHILD_HOVER, DWN_VIP_SKILL_CHILD_PRESSED})
            Show(code, false);
        // With a replaced cool-down source there is no player to listen to; whoever sets it must
        // call DwnVipSkillUpdate when the value changes.
        if (CharClient::CPlayer* player = s_sources.cooldownSeconds ? nullptr : Player()) {
            player->AddNotify(this);
            m_player = player;
        }
        // Comes last, because it shows, hides and colours the children made above.
        Update();
    }
    void OnDestroy() override { Forget(); }

    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{DWN_VIP_SKILL_SIZE, DWN_VIP_SKILL_SIZE};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // Runs over codes 0 to 4, so these must stay without gaps; the tooltip at 5 is not placed
        // here.
        for (uint32_t code = DWN_VIP_SKILL_CHILD_BADGE; code <= DWN_VIP_SKILL_CHILD_CLOCK; ++code)
            if (const uint32_t child = FrameGetChild(m_frameId, code)) {
                Rect2f area = record->content;
                FrameMarginsParams params{};
                FrameSetMargins(child, FRAME_MARGINS_PLACE_CENTER, &area, &params);
            }
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_MOUSE_DOWN:
            // Asked at the moment of the press rather than remembered, so a cool-down that has
            // begun since the last Update still blocks the use. The skill is used on the press,
            // not on the release.
            if (DwnVipSkillIsUsable()) {
                Show(DWN_VIP_SKILL_CHILD_PRESSED, true);
                (void)Use();
            }
            break;
        case FRAME_MSG_MOUSE_UP: Show(DWN_VIP_SKILL_CHILD_PRESSED, false); break;
        case FRAME_MSG_MOUSE_OVER:
            m_hovered = in != nullptr;  // 1 on entering, null on leaving
            if (m_hovered)
                Tooltip();
            // Needs the new m_hovered, on which the highlight depends.
            Update();
            break;
        default: break;
        }
    }

    void Update() {
        const uint32_t seconds = CooldownSeconds();
        for (uint32_t code : {DWN_VIP_SKILL_CHILD_CLOCK, DWN_VIP_SKILL_CHILD_CLOCK_FRAME})
            Show(code, seconds != 0);
        // The countdown starts over from the seconds just read: 90 gives 90000 ms. Widening before
        // the multiplication keeps more than 4294967 seconds from overflowing 32 bits.
        if (seconds)
            if (SimpleTime* clock = Ui::SimpleTimeGet(FrameGetChild(m_frameId, DWN_VIP_SKILL_CHILD_CLOCK)))
                clock->StartCountDown(static_cast<uint64_t>(seconds) * 1000);
        const bool usable = DwnVipSkillIsUsable();
        if (SimpleImage* badge = ImageAt(DWN_VIP_SKILL_CHILD_BADGE))
            badge->SetColor(usable ? DWN_VIP_SKILL_USABLE_COLOR : DWN_VIP_SKILL_GREY_COLOR);
        // The highlight needs both, so a grey badge does not light up under the pointer.
        Show(DWN_VIP_SKILL_CHILD_HOVER, m_hovered && usable);
    }

private:
    // The skill's tooltip with its timer; its text says what the skill does
    // for a defeated character or a downed one.
    void Tooltip() {
        const TArray<char16_t> title = UiText(DWN_VIP_SKILL_TEXT_TITLE);
        // Any state other than defeated gets the downed text.
        const TArray<char16_t> text = UiText(CharacterState() == STATE_DEFEATED ? DWN_VIP_SKILL_TEXT_DEFEATED
                                                                                    : DWN_VIP_SKILL_TEXT_DOWNED);
        // data points into the two local arrays and is itself local, so all three hold only until
        // this function returns.
        Ui::TtVipSkillData data{DWN_VIP_SKILL, 1, title.Data(), text.Data(), nullptr};
        CtlTooltipCreate(m_frameId, DWN_VIP_SKILL_CHILD_TOOLTIP, CtlTooltipContent{0, Ui::TtVipSkillProc, &data});
    }
    void Image(uint32_t code, uint32_t styles, uint32_t art, Coord2f dims, bool centre) {
        SimpleImage* image = CtlInstanceCreateChild<SimpleImage>(m_frameId, styles, code, nullptr);
        if (!image)
            return;
        image->SetImageWhole(CtlArtFileName(art).chars, dims);
        // Of 128 × 128 artwork only the middle 96 × 96 counts as content, leaving a border of 16
        // on each side.
        if (centre)
            image->SetArtworkContentRect(Rect2f{16, 16, 112, 112});
        FrameSetMouseInput(image->m_frameId, 0);
    }
    // A child that could not be made is passed over, so callers need not test for it.
    void Show(uint32_t code, bool on) const {
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameShow(child, on);
    }
    SimpleImage* ImageAt(uint32_t code) const {
        const uint32_t frame = FrameGetChild(m_frameId, code);
        // The cast is unchecked: code must be that of a child made by Image, not the clock or the
        // tooltip.
        return frame ? static_cast<SimpleImage*>(FrameGetInstance(frame)) : nullptr;
    }
    void OnVipCooldownsChanged(CharClient::CPlayer*) override { Update(); }
    // The player may go before the badge (the game's end): it is let go.
    void OnPlayerDeleted(CharClient::CPlayer* player) override {
        if (player == m_player)
            Forget();
    }
    // Clearing the pointer makes a repeated call harmless, as when OnDestroy is followed by the
    // destructor.
    void Forget() {
        if (m_player)
            m_player->RemoveNotify(this);
        m_player = nullptr;
    }

    // Not owned. It is set exactly while this badge is registered with the player.
    CharClient::CPlayer* m_player = nullptr;
    bool m_hovered = false;
};

}  // namespace DwnVipSkillFile

// Replaces the whole set, so an empty one brings back the defaults. A badge decides in OnCreate
// whether to listen to the player, so sources should be set before it is made.
void DwnVipSkillSetSources(const DwnVipSkillSources& sources) { DwnVipSkillFile::s_sources = sources; }

bool DwnVipSkillIsUsable() {
    using namespace DwnVipSkillFile;
    // The cool-down is asked for only when there is a player.
    if (HasPlayer() && CooldownSeconds())
        return false;
    const uint32_t state = CharacterState();
    return state == STATE_NONE || state == STATE_DEFEATED || state == STATE_DOWNED;
}

void DwnVipSkillProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DwnVipSkillFile::CVipSkill>::Proc(hdr, in, out);
}

// Gives 0 when the frame or its badge image is missing. The frame's class is not checked here, so
// frameId must be a badge's or 0.
uint32_t DwnVipSkillBadgeColor(uint32_t frameId) {
    const uint32_t badge = frameId ? FrameGetChild(frameId, DWN_VIP_SKILL_CHILD_BADGE) : 0;
    const auto* image = badge ? static_cast<const Ui::SimpleImage*>(FrameGetInstance(badge)) : nullptr;
    return image ? image->GetColor() : 0;
}

void DwnVipSkillUpdate(uint32_t frameId) {
    // The class check is what makes the cast below valid; other frames and 0 are ignored.
    if (!frameId || !FrameHasClass(frameId, DwnVipSkillProc))
        return;
    if (auto* badge = static_cast<DwnVipSkillFile::CVipSkill*>(FrameGetInstance(frameId)))
        badge->Update();
}
