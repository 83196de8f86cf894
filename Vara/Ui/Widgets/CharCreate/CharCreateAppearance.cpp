// The appearance step: the appearance editor in creation mode, its values
// kept in the creation, with three buttons that toggle the outfit preview,
// the lighting and the close-up.

#include <cstdio>

#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreateStages.h"

#include "Engine/Text/TextApi.h"

namespace {

// Sits between the appearance editor and the character's creation. The stage creates the editor as
// a child and passes itself in as the owner, so the editor's reads and writes arrive at the owner
// methods, which go to the creation and ask the host to refresh the model. Clicks on the toggles
// run through the same owner setters. The outfit and lighting states are kept in the stage, while
// the close-up state lives in the editor and is read from there. The free functions at the end
// turn a frame id into the stage and ignore a frame of another class.
constexpr uint32_t NOTIFY_CLICKED = 3;
constexpr float TOGGLE_ICON_SIZE = 32;
// Tooltips: the outfit preview off and on, the close-up off and on (the
// toggles' art and the lighting's tip are the editor's).
constexpr uint32_t OUTFIT_TIPS[2] = {49457, 48352};
constexpr uint32_t CLOSE_UP_TIPS[2] = {179558, 179609};
// The close-up button starts with this tip; the first SetCloseUp replaces it with one of
// CLOSE_UP_TIPS.
constexpr uint32_t CLOSE_UP_FIRST_TIP = 48409;

void SetArt(uint32_t button, const uint32_t (&art)[2]) {
    // The setters pass the result of FrameGetChild straight in, so a missing button is caught
    // here.
    if (!button)
        return;
    // The names stay in locals because the icon set holds pointers to their characters, which must
    // last until CtlBtnIconSetIcons has run.
    const CtlArtName normal = CtlArtFileName(art[0]), hover = CtlArtFileName(art[1]);
    const CtlBtnIconSet icons{TOGGLE_ICON_SIZE, TOGGLE_ICON_SIZE, 0, 0, TOGGLE_ICON_SIZE, TOGGLE_ICON_SIZE,
                              normal.chars, hover.chars, nullptr, nullptr};
    CtlBtnIconSetIcons(button, icons);
}

void SetTip(uint32_t button, uint32_t textId) {
    if (!button)
        return;
    TArray<char16_t> text;
    TextSetBufferStr(&text, textId);
    CtlBtnIconSetToolTipText(button, text.Data());
}

class CAppearanceStage final : public CCtlController, private ICharAppearanceOwner {
public:
    void OnCreate(void* param) override {
        m_host = static_cast<ICharCreateHost*>(param);
        // The stage has two bases, so the cast picks the address of its ICharAppearanceOwner part,
        // which need not be the address of the stage itself.
        if (CCharAppearance* editor = CtlInstanceCreateChild<CCharAppearance>(
                m_frameId, 0x110, CHAR_CREATE_APPEARANCE_CHILD_EDITOR, static_cast<ICharAppearanceOwner*>(this))) {
            // OnArrange lays the buttons over the editor, so their depths must differ from its
            // own: 0 here, 1 and 2 for them.
            FrameSetDepth(editor->m_frameId, 0);
            editor->Init(CHAR_APPEARANCE_MODE_CREATE);
        }
        const uint32_t outfit = Button(CHAR_CREATE_APPEARANCE_CHILD_OUTFIT, 1);
        SetArt(outfit, CHAR_APPEARANCE_OUTFIT_ART[0]);
        SetTip(outfit, OUTFIT_TIPS[1]);
        const uint32_t lighting = Button(CHAR_CREATE_APPEARANCE_CHILD_LIGHTING, 2);
        // Entry 1 matches the initial m_lighting of 1.
        SetArt(lighting, CHAR_APPEARANCE_LIGHTING_ART[1]);
        SetTip(lighting, CHAR_APPEARANCE_LIGHTING_TIP);
        const uint32_t closeUp = Button(CHAR_CREATE_APPEARANCE_CHILD_CLOSE_UP, 2);
        SetArt(closeUp, CHAR_APPEARANCE_CLOSE_UP_ART[0]);
        SetTip(closeUp, CLOSE_UP_FIRST_TIP);
    }
    // Takes the whole space offered, since OnArrange places the children by fractions and edges of
    // the full step.
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight}; }
    // The editor in the left third, centred; the buttons in a row 80 below
    // its top, 60 in from its left.
    void OnArrange(FrameArrangeRecord* record) override {
        const float w = record->width, h = record->height;
        const uint32_t editor = FrameGetChild(m_frameId, CHAR_CREATE_APPEARANCE_CHILD_EDITOR);
        const Coord2f e = FrameMeasureOrZero(editor, Coord2f{w * 0.33333f, h});
        // Positions count upwards from the lower edge. With h 900 and an editor 600 high, the
        // editor's bottom is at 150 and its top at 750, so the buttons stand at 750 - 80 - 32 =
        // 638.
        const float top = (h + e.y) / 2;
        FrameSetPosSize(editor, Coord2f{0, (h - e.y) / 2}, e);
        float x = 60;
        // The order of this list is the order on screen: the buttons start at x 60, 92 and 124.
        for (uint32_t code : {CHAR_CREATE_APPEARANCE_CHILD_CLOSE_UP, CHAR_CREATE_APPEARANCE_CHILD_OUTFIT,
                              CHAR_CREATE_APPEARANCE_CHILD_LIGHTING}) {
            FrameSetPosSize(FrameGetChild(m_frameId, code), Coord2f{x, top - 80 - TOGGLE_ICON_SIZE}, Coord2f{TOGGLE_ICON_SIZE, TOGGLE_ICON_SIZE});
            x += TOGGLE_ICON_SIZE;
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // A non-null in marks showing. Hiding falls through to the notify test and is dropped
        // there.
        if (msgId == FRAME_MSG_SHOW && in) {
            // The editor stands where the scene's doll-turning handle lies:
            // the step lets the pointer through wherever it has no control.
            FrameSetMouseInput(m_frameId, 0);
            FrameSetDepth(m_frameId, 3);
            // The creation is shared with the other steps and may have changed while this one was
            // hidden.
            RebuildEditor();
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->notifyId != NOTIFY_CLICKED)
            return;
        switch (record->childCode) {
        case CHAR_CREATE_APPEARANCE_CHILD_OUTFIT: SetDyePreview(!m_outfitPreview); break;
        case CHAR_CREATE_APPEARANCE_CHILD_LIGHTING: ResetPreviewOption(m_lighting ? 0 : 1); break;
        case CHAR_CREATE_APPEARANCE_CHILD_CLOSE_UP: SetCloseUp(!GetCloseUp()); break;
        // Leaves before handled is set, so a notification from another child stays unhandled.
        default: return;
        }
        record->handled = 1;
    }

    void RebuildEditor() {
        // Counts requests, even when no editor exists to carry them out; GetState reports the
        // number.
        ++m_rebuilds;
        if (CCharAppearance* editor = Editor())
            editor->Rebuild();
    }
    bool GetCloseUp() const {
        const CCharAppearance* editor = Editor();
        return editor && editor->IsCloseUp();
    }
    // The key is stored just to notice a change: a repeated profession costs no rebuild of the
    // editor.
    void SetProfessionKey(uint32_t profession) {
        if (profession == m_profession)
            return;
        m_profession = profession;
        RebuildEditor();
    }
    // One changed key of the pair is enough: after (5, 7), a second (5, 7) does nothing and (5, 8)
    // rebuilds. Both start at 0, so a first (0, 0) does nothing either.
    void SetModelKeys(uint32_t a, uint32_t b) {
        if (a == m_keyA && b == m_keyB)
            return;
        m_keyA = a, m_keyB = b;
        RebuildEditor();
    }
    void GetState(CharCreateAppearanceState* state) const {
        *state = CharCreateAppearanceState{m_outfitPreview, m_lighting, GetCloseUp(), m_rebuilds};
    }

private:
    uint32_t Button(uint32_t code, int depth) {
        const uint32_t button = FrameCreate(m_frameId, 0x10, code, CtlBtnIconProc, nullptr);
        FrameSetDepth(button, depth);
        // OnFrameMsg turns the step's own mouse input off, so the buttons need theirs set
        // explicitly.
        FrameSetMouseInput(button, 0x11F);
        return button;
    }
    // Looked up by child code at each call, so no pointer to the editor is held; callers must
    // expect null.
    CCharAppearance* Editor() const {
        const uint32_t editor = FrameGetChild(m_frameId, CHAR_CREATE_APPEARANCE_CHILD_EDITOR);
        return editor ? CharAppearanceGet(editor) : nullptr;
    }

    // ICharAppearanceOwner: the creation holds every value.
    uint32_t GetRace() override { return CharCreateCreation()->GetRace(); }
    uint32_t GetSex() override { return CharCreateCreation()->GetSex(); }
    void GetAppearanceData(uint8_t out[CHAR_APPEARANCES]) override { CharCreateCreation()->CopyAppearance(out); }
    // The creation is asked for its one current set of values, whatever sex is passed.
    void GetAppearanceDataForSex(uint8_t out[CHAR_APPEARANCES], uint32_t) override { GetAppearanceData(out); }
    void GetDyeTargets(TArray<uint64_t>* out) override { CharCreateCreation()->GetEquipTokens(out); }
    uint32_t GetDyeColor(uint32_t equipSlot, uint32_t colorSlot) override {
        return CharCreateCreation()->GetArmorColorId(equipSlot, colorSlot);
    }
    // The doll is dressed anew in the dye.
    void SetDyeColor(uint32_t colorDataId, uint32_t equipSlot, uint32_t colorSlot) override {
        // The colour is stored even without a host; the doll is refreshed when SetArmorColor
        // reports true.
        if (CharCreateCreation()->SetArmorColor(colorDataId, equipSlot, colorSlot) && m_host)
            m_host->RefreshModel(SCN_CHAR_CREATE_REFRESH_DYES);
    }
    // Does not stop when the value is unchanged, because Refresh calls it with the current state
    // to apply it again to the host and the button.
    void SetDyePreview(bool on) override {
        m_outfitPreview = on;
        if (m_host)
            m_host->SetModelSwitchA(on ? 1 : 0);
        const uint32_t button = FrameGetChild(m_frameId, CHAR_CREATE_APPEARANCE_CHILD_OUTFIT);
        SetArt(button, CHAR_APPEARANCE_OUTFIT_ART[on ? 1 : 0]);
        SetTip(button, OUTFIT_TIPS[on ? 1 : 0]);
    }
    void EnableDyePreviewToggle(bool on) override {
        if (const uint32_t button = FrameGetChild(m_frameId, CHAR_CREATE_APPEARANCE_CHILD_OUTFIT))
            FrameEnable(button, on);
    }
    // Sets the lighting. The value is stored as given, with nonzero meaning daylight, and reduced
    // to 0 or 1 for the art, so that a 2 cannot index past the two entries.
    void ResetPreviewOption(uint32_t value) override {
        m_lighting = value;
        if (m_host)
            m_host->SetDaylight(value != 0);
        SetArt(FrameGetChild(m_frameId, CHAR_CREATE_APPEARANCE_CHILD_LIGHTING), CHAR_APPEARANCE_LIGHTING_ART[value ? 1 : 0]);
    }
    void SetDyeMode(bool on) override {
        if (m_host)
            m_host->SetModelSwitchB(on ? 1 : 0);
    }
    // Race and sex come through the same call as the appearance bytes, under two reserved indices.
    // The creation is written first, so the host's refresh finds the new value.
    void SetAppearanceValue(uint32_t index, uint8_t value) override {
        CharCreate::CCharCreateContext* creation = CharCreateCreation();
        if (index == CHAR_APPEARANCE_INDEX_SEX)
            creation->SetSex(value);
        else if (index == CHAR_APPEARANCE_INDEX_RACE)
            creation->SetRace(value);
        else
            creation->SetAppearance(index, value);
        // The longest text, with a ten-digit index and the value 255, takes 37 characters and the
        // terminator.
        char text[48];
        std::snprintf(text, sizeof text, "appearance byte %u set to %u", index, unsigned{value});
        CharCreateTellChoice(SCN_CHAR_CREATE_STEP_APPEARANCE, text);
        if (m_host)
            m_host->RefreshModel(index);
    }
    // The state goes to the editor, and the stage keeps no copy of it.
    void SetCloseUp(bool on) override {
        if (CCharAppearance* editor = Editor())
            editor->SetCloseUp(on);
        const uint32_t button = FrameGetChild(m_frameId, CHAR_CREATE_APPEARANCE_CHILD_CLOSE_UP);
        SetArt(button, CHAR_APPEARANCE_CLOSE_UP_ART[on ? 1 : 0]);
        SetTip(button, CLOSE_UP_TIPS[on ? 1 : 0]);
    }
    void Refresh() override {
        SetDyePreview(m_outfitPreview);
        SetCloseUp(GetCloseUp());
        ResetPreviewOption(m_lighting);
    }

    // Null until OnCreate and possibly after it, so each use is guarded.
    ICharCreateHost* m_host = nullptr;
    uint32_t m_lighting = 1;
    uint32_t m_profession = CHAR_CREATE_NO_PROFESSION;
    uint32_t m_keyA = 0, m_keyB = 0;
    bool m_outfitPreview = true;
    uint32_t m_rebuilds = 0;
};

// The class test must come before the cast: the id comes from callers and may name a frame with a
// different controller.
CAppearanceStage* Stage(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, CharCreateAppearanceProc)
               ? static_cast<CAppearanceStage*>(FrameGetInstance(frameId))
               : nullptr;
}

}  // namespace

void CharCreateAppearanceProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAppearanceStage>::Proc(hdr, in, out);
}

// On false the caller's state is left untouched.
bool CharCreateAppearanceGetState(uint32_t frameId, CharCreateAppearanceState* state) {
    const CAppearanceStage* stage = Stage(frameId);
    if (stage)
        stage->GetState(state);
    return stage != nullptr;
}

void CharCreateAppearanceSetProfessionKey(uint32_t frameId, uint32_t profession) {
    if (CAppearanceStage* stage = Stage(frameId))
        stage->SetProfessionKey(profession);
}

void CharCreateAppearanceSetModelKeys(uint32_t frameId, uint32_t a, uint32_t b) {
    if (CAppearanceStage* stage = Stage(frameId))
        stage->SetModelKeys(a, b);
}

// False also stands for a frame that is not this step, or a step without an editor.
bool CharCreateAppearanceGetCloseUp(uint32_t frameId) {
    const CAppearanceStage* stage = Stage(frameId);
    return stage && stage->GetCloseUp();
}
