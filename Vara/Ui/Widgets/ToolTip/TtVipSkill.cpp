// The VIP skill tooltip: its lines made once from the record, placed by its
// layout.

#include "Vara/Ui/Widgets/ToolTip/TtVipSkill.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/ToolTip/TtItemInt.h"

namespace Ui {

namespace {

// Fills a tooltip from a record that is read once, in OnCreate, which makes the text, icon and
// timer children; BuildLayout later arranges them by child code. Line creates the text children
// and reports whether a text was given, and only the note's answer is kept, in m_hasNote, because
// the layout needs it for its gap. The time left comes from CooldownLeft at creation, and nothing
// here refreshes it afterwards.
constexpr uint32_t ICON_STYLE = 304;
constexpr float VIP_ICON_SIZE = 16;
constexpr int TIMER_UNITS = 2;
constexpr uint32_t FLAGS_COLUMN = 0x130, FLAGS_ICON = 0x98, FLAGS_TITLE = 0x94, FLAGS_LINE = 0x114,
                   FLAGS_GAP = 0x10;

// Shared by all tooltips of this kind; while it is null, CooldownLeft asks the controlled player's
// account instead.
uint32_t (*s_cooldown)(uint32_t skill) = nullptr;

uint32_t CooldownLeft(uint32_t skill) {
    if (s_cooldown)
        return s_cooldown(skill);
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    return player ? player->GetAccountMgr().GetVipCooldownSeconds(skill) : 0;
}

class CTtVipSkill final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override {
        const auto* data = static_cast<const TtVipSkillData*>(createParam);
        ASSERTMSG(data, "data");
        // Without a record no children are made and m_hasNote stays false.
        if (!data)
            return;
        m_hasNote = Line(TT_VIP_SKILL_CHILD_NOTE, TT_FONT_TEXT, data->note, TT_VIP_SKILL_NOTE_COLOR);
        Line(TT_VIP_SKILL_CHILD_TITLE, TT_FONT_NAME, data->title, 0);
        Line(TT_VIP_SKILL_CHILD_TEXT, TT_FONT_TEXT, data->text, 0);
        const bool timer = data->showTimer != 0;
        // Icon and timer are created even when no timer is asked for and are then only hidden, so
        // BuildLayout can name the same children in both cases.
        if (SimpleImage* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, ICON_STYLE, TT_VIP_SKILL_CHILD_ICON,
                                                                     nullptr)) {
            icon->SetImageWhole(CtlArtFileName(TT_VIP_SKILL_ICON_FILE).chars, Coord2f{VIP_ICON_SIZE, VIP_ICON_SIZE});
            FrameSetMouseInput(icon->m_frameId, 0);
            FrameShow(icon->m_frameId, timer);
        }
        const uint32_t left = TtTextChild(m_frameId, TT_VIP_SKILL_CHILD_TIMER, TT_FONT_TEXT);
        // The cool-down is asked for only when it will be shown.
        if (timer)
            CtlTextSetCodedText(left, ConstTimeFormatDuration(CooldownLeft(data->skill), TIMER_UNITS, false).words);
        FrameShow(left, timer);
        FrameSetMouseInput(m_frameId, 0);
    }

    // Icon and timer stand at the right of the title; the text under them,
    // the note last after a gap.
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(FLAGS_COLUMN);
        layout->BeginRow(FLAGS_COLUMN);
        layout->AddFrame(TT_VIP_SKILL_CHILD_ICON, FLAGS_ICON);
        layout->AddFrame(TT_VIP_SKILL_CHILD_TIMER, FLAGS_ICON);
        layout->AddFrame(TT_VIP_SKILL_CHILD_TITLE, FLAGS_TITLE);
        layout->End();
        layout->AddSpace(TT_VIP_SKILL_GAP, FLAGS_GAP);
        layout->AddFrame(TT_VIP_SKILL_CHILD_TEXT, FLAGS_LINE);
        // The gap belongs to the note: without one, the tooltip would end in an empty strip of
        // TT_VIP_SKILL_GAP.
        if (m_hasNote)
            layout->AddSpace(TT_VIP_SKILL_GAP, FLAGS_GAP);
        layout->AddFrame(TT_VIP_SKILL_CHILD_NOTE, FLAGS_LINE);
        layout->End();
    }

private:
    // A text line, shown only when it has a text; 0: the text's own colour.
    bool Line(uint32_t code, int32_t font, const char16_t* text, uint32_t color) {
        const uint32_t frame = TtTextChild(m_frameId, code, font);
        // A null pointer and a text that starts with its terminator both count as not given; the
        // child then exists but stays hidden.
        const bool given = text && text[0];
        if (given)
            CtlTextSetCodedText(frame, text);
        // Because 0 means "leave the colour alone", it cannot be passed as a colour of its own.
        if (color)
            CtlTextSetColor(frame, color);
        FrameShow(frame, given);
        return given;
    }

    bool m_hasNote = false;
};

}  // namespace

void TtVipSkillSetCooldownSource(uint32_t (*secondsLeft)(uint32_t skill)) { s_cooldown = secondsLeft; }

void TtVipSkillProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CTtVipSkill>::Proc(hdr, in, out); }

}  // namespace Ui
