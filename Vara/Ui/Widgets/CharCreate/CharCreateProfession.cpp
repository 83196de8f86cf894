// The profession step: a grid of the nine professions' buttons, and the
// chosen profession's name and description under them. A new profession
// hands the backdrop over to its own sequence at the time the old one had
// reached.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreateStages.h"

// Carries a press on a profession up through three frames into the shared creation. The button
// lights itself and tells the grid, the grid unlights the former button and tells the stage, and
// the stage writes the creation, moves the backdrop over and refreshes the info panel. The chosen
// profession is held in the creation and read from there when needed, so the frames have no copy
// of the choice to keep in step. Showing runs the other way: the stage shows the grid and the
// panel, the grid lights the current button and the panel restarts its fade.
const uint32_t CHAR_CREATE_PROFESSION_ORDER[9] = {2, 4, 8, 1, 5, 6, 9, 3, 7};

namespace {

// Indexed by profession number. A 0 means there is no description, and CProfessionInfo::Refresh
// then leaves the panel as it is.
constexpr uint32_t DESCRIPTIONS[CHAR_PROFESSIONS] = {0,      48329, 48835, 47922, 48722, 47553,
                                                     49522, 47524, 49470, 419935, 0};
constexpr float BUTTON_SIZE = 128, CELL_PAD_X = 15, CELL_PAD_Y = 30;
// The grid must hold three cells each way. A button of 128 plus padding gives a cell of 143 by
// 158, so three take 429 by 474, just inside 430 by 478. A change to the button size or the
// padding has to be carried over here.
constexpr float GRID_WIDTH = 430, GRID_HEIGHT = 478;
constexpr uint32_t TEXT_DIM = 0xFFA0A0A0;
constexpr uint32_t ROWS = 3;

// Spoken on both links of the chain: the grid implements it for its buttons and the stage
// implements it for the grid. Each receiver gets the pointer as its notify target.
class IProfessionGridNotify {
public:
    virtual void OnProfessionClicked(uint32_t profession, bool doubleClick) = 0;
    virtual void ShowSelectedFigure() = 0;

protected:
    // Protected and not virtual, so nobody can delete a grid or stage through this interface.
    ~IProfessionGridNotify() = default;
};

uint32_t Profession() { return CharCreateCreation()->GetProfession(); }

// ---- a profession's button ----

class CProfessionButton final : public CtlInstanceBase {
public:
    void OnCreate(void*) override {
        const uint32_t name = CharCreateText(m_frameId, 0, 5, TEXT_DIM);
        CtlTextSetDrawFlags(name, 8);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }
    void SetProfession(uint32_t profession) {
        m_profession = profession;
        CharCreateSetText(FrameGetChild(m_frameId, 0), ConstCharProfessionTextId(profession), nullptr);
    }
    // The label changes colour at once, while m_glow only gets a new target here and eases towards
    // it in the update message. Calling it again with the same state is harmless, as it sets the
    // same values.
    void SetSelected(bool selected) {
        m_selected = selected;
        m_time = 0.025f;
        m_target = selected ? 1.0f : 0.0f;
        CtlTextSetColor(FrameGetChild(m_frameId, 0), selected ? CHAR_CREATE_TEXT_WHITE : TEXT_DIM);
        FrameInvalidate(m_frameId);
    }
    bool IsSelected() const { return m_selected; }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{BUTTON_SIZE, BUTTON_SIZE}; }
    // The name along the bottom of the cell.
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t name = FrameGetChild(m_frameId, 0);
        const Coord2f size = FrameMeasureOrZero(name, Coord2f{record->width, record->height});
        FrameSetPosSize(name, Coord2f{(record->width - size.x) / 2, 0}, size);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_MOUSE_DOWN: {
            const auto* mouse = static_cast<const FrameMouseRecord*>(in);
            // The button lights itself before the grid hears of the press. The grid therefore only
            // has to unlight the former button, and does not touch this one when it was chosen
            // already.
            SetSelected(true);
            // Without a notify target the press still lights the button and plays the sound, but
            // the creation does not change. A missing mouse record counts as a single click.
            if (auto* notify = static_cast<IProfessionGridNotify*>(m_notifyTarget))
                notify->OnProfessionClicked(m_profession, mouse && mouse->doubleClick);
            CtlUiPlaySound(SCN_CHAR_CREATE_SOUND_STEP);
            break;
        }
        case FRAME_MSG_ENABLE:
            // The state is read from the frame, not from the message data. A disabled button shows
            // its name at half opacity.
            FrameSetOpacity(FrameGetChild(m_frameId, 0), FrameIsEnabled(m_frameId) ? 1.0f : 0.5f);
            break;
        case FRAME_MSG_UPDATE: {
            const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
            m_total += dt;
            // Redraws are asked for only while the glow is still on its way to the target.
            if (m_glow != m_target) {
                CharCreateSmoothDamp(&m_glow, m_target, &m_velocity, m_time, dt);
                FrameInvalidate(m_frameId);
            }
            break;
        }
        default: break;
        }
    }

private:
    uint32_t m_profession = CHAR_CREATE_NO_PROFESSION;
    bool m_selected = false;
    float m_glow = 0, m_target = 0, m_velocity = 0, m_time = 1.0f, m_total = 0;
};

void ProfessionButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CProfessionButton>::Proc(hdr, in, out);
}

// The range check comes first because the profession may be unset, and a number outside 1 to 9 has
// no button. The cast relies on these child codes being used only for frames made with
// ProfessionButtonProc.
CProfessionButton* ButtonOf(uint32_t grid, uint32_t profession) {
    const uint32_t button = profession >= 1 && profession <= 9 ? FrameGetChild(grid, profession) : 0;
    return button ? static_cast<CProfessionButton*>(FrameGetInstance(button)) : nullptr;
}

// ---- the grid ----

class CProfessionGrid final : public CtlInstanceBase, private IProfessionGridNotify {
public:
    void OnCreate(void*) override {
        for (uint32_t profession = 1; profession <= 9; ++profession) {
            // The cast picks the interface part of the grid, which the button casts back to from
            // its notify target. Passing plain this could give another address, as the grid has
            // two bases.
            CtlCreateParam param{static_cast<IProfessionGridNotify*>(this), 0};
            // The profession number doubles as the child code, which is what lets ButtonOf and the
            // loops find a button without a table. Where the button stands on screen is decided
            // separately in OnArrange.
            const uint32_t button = FrameCreate(m_frameId, 0x130, profession, ProfessionButtonProc, &param);
            FrameEnable(button, true);
            if (auto* controller = static_cast<CProfessionButton*>(FrameGetInstance(button)))
                controller->SetProfession(profession);
            FrameSetMouseInput(button, 0x101);
            FrameSetDepth(button, static_cast<int>(profession));
        }
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{GRID_WIDTH, GRID_HEIGHT}; }
    // Three buttons a column from the top, the columns from the left.
    void OnArrange(FrameArrangeRecord* record) override {
        Coord2f largest{0, 0};
        for (uint32_t profession = 1; profession <= 9; ++profession)
            largest.x = std::max(largest.x, FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, profession)).x);
        // The cell is built from a square with the widest button's width, so the buttons' heights
        // play no part.
        largest.y = largest.x;
        const Coord2f cell = CharCreateProfessionCell(largest);
        for (uint32_t i = 0; i < 9; ++i) {
            // The order table lists professions by place, running down each column. Place 5 holds
            // profession 6 and lies in column 5 / 3 = 1, row 5 % 3 = 2.
            const uint32_t button = FrameGetChild(m_frameId, CHAR_CREATE_PROFESSION_ORDER[i]);
            const float x = static_cast<float>(i / ROWS) * cell.x;
            const float top = static_cast<float>(i % ROWS) * cell.y;
            // Heights count from the bottom, so the row offset is taken from the top edge. With a
            // height of 478 and cells of 143 by 158, place 5 lands at x 143 and y 478 - 316 - 158
            // = 4. The button gets the whole cell, padding included.
            FrameSetPosSize(button, Coord2f{x, record->height - top - cell.y}, cell);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // Message data that is null means the grid is being hidden, and then there is nothing to
        // do.
        if (msgId != FRAME_MSG_SHOW || !in)
            return;
        for (uint32_t profession = 1; profession <= 9; ++profession)
            FrameEnable(FrameGetChild(m_frameId, profession), true);
        ShowSelectedFigure();
        // Lights the button of the profession the creation holds already, which no click has lit
        // yet. If none is chosen, ButtonOf gives null and all buttons stay as they are.
        if (CProfessionButton* button = ButtonOf(m_frameId, Profession()))
            button->SetSelected(true);
    }

private:
    IProfessionGridNotify* Stage() const { return static_cast<IProfessionGridNotify*>(m_notifyTarget); }
    void OnProfessionClicked(uint32_t profession, bool doubleClick) override {
        // The chosen one clicked again goes to the stage as well: a double
        // click moves on, a single one keeps the choice.
        const uint32_t current = Profession();
        if (profession != current)
            if (CProfessionButton* old = ButtonOf(m_frameId, current))
                old->SetSelected(false);
        if (Stage())
            Stage()->OnProfessionClicked(profession, doubleClick);
    }
    void ShowSelectedFigure() override {
        if (Stage())
            Stage()->ShowSelectedFigure();
    }
};

void ProfessionGridProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CProfessionGrid>::Proc(hdr, in, out); }

// ---- the name and description ----

class CProfessionInfo final : public CCtlController {
public:
    void OnCreate(void*) override {
        CtlTextSetDrawFlags(CharCreateText(m_frameId, 0, 9, CHAR_CREATE_TEXT_WHITE), 64);
        FrameSetDepth(CharCreateText(m_frameId, 1, 5, CHAR_CREATE_TEXT_WHITE), 1);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        // Both text children have to exist by now, as Refresh fills them. Doing it here gives the
        // panel its text when a profession is already chosen at creation.
        Refresh();
    }
    void Refresh() {
        const uint32_t profession = Profession();
        // The bound is tested before the table is read, so an unset or too large number cannot
        // index past its end.
        if (profession >= CHAR_PROFESSIONS || !DESCRIPTIONS[profession])
            return;  // no profession chosen yet
        CharCreateSetText(FrameGetChild(m_frameId, 0), ConstCharProfessionTextId(profession), nullptr);
        CharCreateSetText(FrameGetChild(m_frameId, 1), DESCRIPTIONS[profession], nullptr);
        // Another description can have another height, so the panel has to be measured again.
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidate(m_frameId);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f name = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{0, 0});
        // The description is measured at the fixed panel width, while the name may be wider and
        // then widens the panel. The height is the sum of the two.
        const Coord2f description = FrameMeasureOrZero(FrameGetChild(m_frameId, 1), Coord2f{CHAR_CREATE_INFO_WIDTH, 0});
        *record->nativeSize = Coord2f{std::max(CHAR_CREATE_INFO_WIDTH, name.x), name.y + description.y};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t name = FrameGetChild(m_frameId, 0), description = FrameGetChild(m_frameId, 1);
        const Coord2f d = FrameGetNativeSizeOrZero(description), n = FrameGetNativeSizeOrZero(name);
        FrameSetPosSize(description, Coord2f{0, 0}, Coord2f{record->width, d.y});
        // The description lies at the bottom and the name rests on top of it: with a description
        // 60 high the name starts at y 60.
        FrameSetPosSize(name, Coord2f{0, d.y}, n);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_SHOW && in) {
            m_value = 0, m_velocity = 0, m_target = 1;
        } else if (msgId == FRAME_MSG_UPDATE && std::abs(m_target - m_value) > 0.1f) {
            CharCreateSmoothDamp(&m_value, m_target, &m_velocity, 0.1f, static_cast<const FrameUpdateRecord*>(in)->elapsed);
            if (std::abs(m_target - m_value) <= 0.1f)
                m_value = m_target = 1, m_velocity = 0;
            FrameSetOpacity(m_frameId, m_value);
        }
    }

private:
    float m_value = 0, m_target = 1, m_velocity = 0;
};

void ProfessionInfoProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CProfessionInfo>::Proc(hdr, in, out); }

// ---- the step ----

class CProfessionStage final : public CCtlController, private IProfessionGridNotify {
public:
    void OnCreate(void* param) override {
        m_host = static_cast<ICharCreateHost*>(param);
        CtlCreateParam grid{static_cast<IProfessionGridNotify*>(this), 0};
        FrameCreate(m_frameId, 0x130, CHAR_CREATE_PROFESSION_CHILD_GRID, ProfessionGridProc, &grid);
        FrameCreate(m_frameId, 0x30, CHAR_CREATE_PROFESSION_CHILD_INFO, ProfessionInfoProc, nullptr);
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight}; }
    // The panel bottom-centred; the grid top-centred in the right two
    // thirds, 150 below the top.
    void OnArrange(FrameArrangeRecord* record) override {
        const float w = record->width, h = record->height;
        const uint32_t info = FrameGetChild(m_frameId, CHAR_CREATE_PROFESSION_CHILD_INFO);
        // The panel is measured first because its own width is needed to centre it: 500 wide in a
        // frame of 1200 starts at x 350.
        const Coord2f i = FrameMeasureOrZero(info, Coord2f{w, h});
        FrameSetPosSize(info, Coord2f{(w - i.x) / 2, 0}, i);
        const uint32_t grid = FrameGetChild(m_frameId, CHAR_CREATE_PROFESSION_CHILD_GRID);
        const Coord2f g = FrameMeasureOrZero(grid, Coord2f{w, h});
        const float left = w * 0.3333f;
        // Centred in the part right of the first third. With w 1200, left is about 400, and a grid
        // 430 wide starts at about 400 + 185 = 585. With h 900 its lower edge is at 900 - 150 -
        // 478 = 272.
        FrameSetPosSize(grid, Coord2f{left + (w - left - g.x) / 2, h - 150 - g.y}, g);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_SHOW)
            return;
        // The children do their own work on their show messages, so the step's state is passed on
        // to both, for hiding as well as showing.
        FrameShow(FrameGetChild(m_frameId, CHAR_CREATE_PROFESSION_CHILD_GRID), in != nullptr);
        FrameShow(FrameGetChild(m_frameId, CHAR_CREATE_PROFESSION_CHILD_INFO), in != nullptr);
    }

private:
    uint32_t Code() const { return FrameGetChildCode(m_frameId); }
    void OnProfessionClicked(uint32_t profession, bool doubleClick) override {
        // A double click normally ends up here: its first press has made the choice, so the second
        // finds the profession already set. It only moves on, since the first press has told the
        // choice.
        if (profession == Profession()) {
            // A new creation starts on a random profession, so the one a
            // player clicks may be chosen already: the choice still counts
            // as made (and is told), though nothing changes.
            if (!doubleClick)
                CharCreateTellChoice(Code(), ConstCharProfessionName(profession));
            if (doubleClick && m_host)
                m_host->Advance(Code());
            return;
        }
        // The old sequence ends; the new one takes over at its time.
        const float time = m_host ? m_host->BackdropTime(Code()) : 0.0f;
        if (m_host)
            m_host->BackdropFire(Code(), u"End");
        CharCreateCreation()->SetProfession(profession);
        CharCreateTellChoice(Code(), ConstCharProfessionName(profession));
        if (m_host) {
            m_host->RefreshModel(CHAR_CREATE_REFRESH_PROFESSION);
            m_host->RequestPet();
            m_host->BackdropSeek(Code(), time);
        }
        // The figure code is set after the seek and before Begin, so it is in place when the new
        // sequence is started.
        ShowSelectedFigure();
        if (m_host) {
            m_host->BackdropFire(Code(), u"Begin");
            m_host->BackdropFire(Code(), u"Next");
        }
        // The panel reads the profession from the creation, so this has to come after
        // SetProfession.
        if (const uint32_t info = FrameGetChild(m_frameId, CHAR_CREATE_PROFESSION_CHILD_INFO))
            static_cast<CProfessionInfo*>(FrameGetInstance(info))->Refresh();
        // Covers a press that is flagged as double on a profession not chosen before: the change
        // is carried out in full first, then the step moves on.
        if (doubleClick && m_host)
            m_host->Advance(Code());
    }
    void ShowSelectedFigure() override {
        uint64_t code = 0;
        const CharCreate::CCharCreateContext* creation = CharCreateCreation();
        // The code is made from race and sex, not from the profession. If either is out of range
        // or no token can be made, the backdrop keeps the code it has.
        if (m_host && creation->GetRace() < CHAR_RACES && creation->GetSex() < 2 &&
            CharCreateMakeSceneToken(&code, creation->GetRace(), creation->GetSex(), true, false))
            m_host->BackdropSetCode(Code(), CHAR_CREATE_VAR_SELECTED, code);
    }

    ICharCreateHost* m_host = nullptr;
};

}  // namespace

void CharCreateProfessionProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CProfessionStage>::Proc(hdr, in, out);
}

// The grid's arrangement takes its cell from here, so the padding is defined in one place: a
// button of 128 by 128 gives 143 by 158.
Coord2f CharCreateProfessionCell(const Coord2f& buttonSize) {
    return Coord2f{CELL_PAD_X + buttonSize.x, CELL_PAD_Y + buttonSize.y};
}
