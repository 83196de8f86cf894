// The cinema scenes. The loading variants are a frame with its widget
// layout and nothing else; the playing variant drives the cinematic's
// buttons and forwards the player's presses to it.

#include "Vara/Ui/Scenes/ScnCinema.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Scenes/ScnCinemaSequences.h"
#include "Vara/Ui/UiRoot.h"

namespace {

// One class serves both loading scenes: KIND is fixed when the template is instantiated, so the
// test in OnCreate holds for the character-create variant alone and the plain one loads nothing.
// KIND is also the view number the frame reports.
template <uint32_t KIND>
class CSimpleLayoutFrame : public CCtlController {
public:
    // The character-create loading screen loads the creation's sequences
    // while the view prepares the creation.
    void OnCreate(void*) override {
        if (KIND == UI_SCENE_CINEMA_CHAR_CREATE_LOAD)
            CharCreateLoadSequences();
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void* out) override {
        if (hdr->msgId == UI_SCENE_MSG_GET_VIEW)
            *static_cast<uint32_t*>(out) = KIND;
    }
};

// Every hook starts null and stays so until ScnCinemaSetHost copies a host in, which is why each
// use tests the pointer before calling it.
ScnCinemaHost s_cinemaHost = {};

constexpr uint32_t TEXT_TOP_BUTTON = 48368;
constexpr uint32_t TEXT_CORNER_ENDS_SEQUENCE = 86333;
constexpr uint32_t TEXT_CORNER_SKIPS = 47656;
constexpr uint32_t TEXT_CONTINUE = 49003;
constexpr uint32_t STYLES_BUTTON = 0x230;
constexpr uint32_t STYLES_CONTINUE = 0x430;
constexpr uint32_t STYLES_PERF = 0x10;
constexpr int DEPTH_PERF = 300013;
constexpr float EDGE = 15;
// The fade target is only ever 0 or 1, so comparing it with this threshold tells hidden from shown
// without testing floats for equality.
constexpr float FADE_SHOWN = 0.01f;
constexpr uint32_t NOTIFY_PRESSED = 3;
// The skip key: Escape, whatever the modifiers, while the skip button is
// there; before the focused button takes it.
constexpr uint32_t KEY_SKIP = 9;

// The label array dies when this function returns, so the text pointer is good only for the
// duration of the FrameCreate call.
uint32_t MakeButton(uint32_t parent, uint32_t styles, uint32_t code, uint32_t textId) {
    TArray<char16_t> label;
    TextSetBufferStr(&label, textId);
    return FrameCreate(parent, styles, code, CtlBtnNormalProc, label.Data());
}

Rect2f SafeRect(float width, float height) {
    return s_cinemaHost.safeRect ? s_cinemaHost.safeRect(width, height) : Rect2f{0, 0, width, height};
}

class CCinemaPlay final : public CCtlController, private IScnCinematicNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE, FRAME_MSG_POINTER_MOVED};

    void OnCreate(void*) override {
        FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
        const char16_t* noButtons =
            s_cinemaHost.commandLineString ? s_cinemaHost.commandLineString(SCN_CINEMA_NO_BUTTONS_STRING) : nullptr;
        // The cinematic is fetched once, here. A host set later, or a cinematic started later,
        // does not reach a scene that already exists.
        m_cinematic = s_cinemaHost.currentCinematic ? s_cinemaHost.currentCinematic() : nullptr;
        ASSERTMSG(m_cinematic, "m_cinematic");
        if (m_cinematic)
            m_cinematic->AddListener(this);
        // The overlay child is created even without a host procedure; it then runs
        // FrameDefaultProc.
        const uint32_t perf = FrameCreate(m_frameId, STYLES_PERF, SCN_CINEMA_CHILD_PERF,
                                          s_cinemaHost.perfOverlayProc ? s_cinemaHost.perfOverlayProc
                                                                       : FrameDefaultProc,
                                          nullptr);
        if (perf)
            FrameSetDepth(perf, DEPTH_PERF);
        // An absent instanceBarsButtons hook bars nothing, while an absent missionPlayerFlag4
        // counts as a clear flag. If the instance bars buttons and the flag is set, barred is
        // false and the buttons come.
        const bool barred = s_cinemaHost.instanceBarsButtons && s_cinemaHost.instanceBarsButtons() &&
                            !(s_cinemaHost.missionPlayerFlag4 && s_cinemaHost.missionPlayerFlag4());
        // The corner button and the skip key are set up together, so a scene without buttons does
        // not listen for the key. The continue button is not governed by this test: it comes
        // whenever the cinematic offers it.
        if ((!noButtons || !*noButtons) && m_cinematic && !m_cinematic->HidesButtons() && !barred) {
            if (m_cinematic->HasTopButton())
                MakeButton(m_frameId, STYLES_BUTTON, SCN_CINEMA_CHILD_TOP, TEXT_TOP_BUTTON);
            MakeButton(m_frameId, STYLES_BUTTON, SCN_CINEMA_CHILD_CORNER,
                       m_cinematic->CornerEndsSequence() ? TEXT_CORNER_ENDS_SEQUENCE : TEXT_CORNER_SKIPS);
            FrameRegisterKeyCode(m_frameId, KEY_SKIP, FRAME_KEY_PRIORITY | FRAME_KEY_ANY_MODIFIERS);
        }
        m_speed = 1;
        // The scene starts hidden: value and target are both 0, so the update steps leave the
        // buttons invisible until the pointer moves.
        m_value = m_target = m_velocity = m_idle = 0;
        FrameShowCursor(false);
        // Runs after the buttons are created, so that they take opacity 0 now and not at the first
        // update.
        ApplyFade();
    }

    void OnDestroy() override {
        // Unregisters first, so that the cinematic holds no pointer to this object once it is
        // destroyed.
        Forget();
        // A target of 0 means this scene's last cursor call hid the cursor, and that is undone
        // here. With a target of 1 the cursor is already showing.
        if (m_target < FADE_SHOWN)
            FrameShowCursor(true);
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void*, void* out) override {
        if (hdr->msgId == UI_SCENE_MSG_GET_VIEW)
            *static_cast<uint32_t*>(out) = UI_SCENE_CINEMA_PLAY;
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_UPDATE: Update(static_cast<const FrameUpdateRecord*>(in)->elapsed); break;
        case FRAME_MSG_POINTER_MOVED: OnPointerMoved(); break;
        case FRAME_MSG_MOUSE_DOWN:
            if (static_cast<const FrameMouseRecord*>(in)->button == 0 && m_cinematic)
                m_cinematic->Advance();
            break;
        case FRAME_MSG_NOTIFY: OnNotify(*static_cast<const FrameNotifyRecord*>(in)); break;
        case FRAME_MSG_KEYCODE_DOWN: OnKeyDown(*static_cast<const FrameKeyRecord*>(in)); break;
        default: break;
        }
    }

    // Places the buttons inside the safe rectangle at their native sizes. With a safe area from x
    // 0 to 1920, a corner button 100 wide gets its left edge at 1920 - 15 - 100 = 1805, and a top
    // button 200 wide at (0 + 1920 - 200) / 2 = 860. Both sit 15 below the safe top.
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f safe = SafeRect(record->width, record->height);
        if (const uint32_t corner = FrameGetChild(m_frameId, SCN_CINEMA_CHILD_CORNER)) {
            const Coord2f size = FrameGetNativeSize(corner);
            FrameSetPosSize(corner, Coord2f{0, 0}, size);
            FrameSetPosTopLeft(corner, Coord2f{safe.x1 - EDGE - size.x, safe.y0 + EDGE});
        }
        for (uint32_t code : {SCN_CINEMA_CHILD_TOP, SCN_CINEMA_CHILD_CONTINUE}) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            if (!child)
                continue;
            const Coord2f size = FrameGetNativeSize(child);
            FrameSetPosSize(child, Coord2f{0, 0}, size);
            FrameSetPosTopLeft(child, Coord2f{(safe.x0 + safe.x1 - size.x) / 2, safe.y0 + EDGE});
        }
    }

private:
    // A critically damped step of the fade value towards its target.
    void Update(float dt) {
        m_idle += dt;
        // The target test lets this branch run once per showing: it sets the target to 0, and only
        // a pointer movement raises it again. Speed 1 then makes the fade gradual.
        if (m_idle > SCN_CINEMA_IDLE_SECONDS && m_target > FADE_SHOWN) {
            m_speed = 1;
            m_value = 1;
            m_velocity = 0;
            m_target = 0;
            FrameShowCursor(false);
        }
        // m_speed is the smoothing time, and a smaller one settles faster. It must not be 0, as it
        // divides here; the code sets only 1 and 0.01.
        const float w = 2 / m_speed;
        const float x = w * dt;
        // The cubic is the start of the series for e^x, so k approximates e^-x. Fading from 1 to 0
        // at speed 1 with dt 0.1: w is 2, x is 0.2, k is about 0.819 and change is 0.2, so the
        // velocity becomes about -0.33 and the value about 0.98.
        const float k = 1 / (((x / 6 + 0.5f) * x + 1) * x + 1);
        // Must be computed before m_velocity is overwritten, since it needs the velocity from the
        // start of the step.
        const float change = ((m_value - m_target) * w + m_velocity) * dt;
        m_velocity = (m_velocity - change * w) * k;
        m_value = (change + (m_value - m_target)) * k + m_target;
        ApplyFade();
    }

    void OnPointerMoved() {
        // Any movement restarts the idle count, even while the buttons are already shown; the rest
        // is needed only when they are hidden.
        m_idle = 0;
        if (m_target >= FADE_SHOWN)
            return;
        // A small speed: the buttons are all but there at the next frame.
        m_speed = 0.01f;
        // Value and target both become 1 with no velocity, so the following steps have no distance
        // to cover and the buttons hold at full opacity until the idle time runs out.
        m_value = 1;
        m_velocity = 0;
        m_target = 1;
        FrameShowCursor(true);
        ApplyFade();
    }

    // The continue button is left out on purpose of the list: its opacity does not follow the
    // pointer. Buttons that were not created are passed over.
    void ApplyFade() {
        for (uint32_t code : {SCN_CINEMA_CHILD_CORNER, SCN_CINEMA_CHILD_TOP})
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                FrameSetOpacity(child, m_value);
    }

    void OnNotify(const FrameNotifyRecord& record) {
        if (record.notifyId != NOTIFY_PRESSED || !m_cinematic)
            return;
        switch (record.childCode) {
        case SCN_CINEMA_CHILD_TOP: m_cinematic->PressTop(); break;
        case SCN_CINEMA_CHILD_CONTINUE: m_cinematic->Advance(); break;
        case SCN_CINEMA_CHILD_CORNER: m_cinematic->PressCorner(); break;
        default: break;
        }
    }

    // The skip key does what the skip button does; a held key skips once.
    void OnKeyDown(const FrameKeyRecord& key) {
        if (key.code == KEY_SKIP && !key.repeat && m_cinematic && FrameGetChild(m_frameId, SCN_CINEMA_CHILD_CORNER))
            m_cinematic->PressCorner();
    }

    // Can be called repeatedly: the null pointer makes later calls do nothing, as when OnDestroy
    // follows OnEnded. Afterwards clicks, buttons and the skip key have no effect, though the
    // frame itself stays.
    void Forget() {
        if (m_cinematic)
            m_cinematic->RemoveListener(this);
        m_cinematic = nullptr;
    }

    void OnContinueWithdrawn() override { FrameDestroyIfValid(FrameGetChild(m_frameId, SCN_CINEMA_CHILD_CONTINUE)); }
    void OnEnded() override { Forget(); }
    void OnReleased() override { Forget(); }
    void OnContinueOffered() override {
        // A repeated offer keeps the button that is already there, so there is never a second
        // child with the same code.
        if (!FrameGetChild(m_frameId, SCN_CINEMA_CHILD_CONTINUE))
            MakeButton(m_frameId, STYLES_CONTINUE, SCN_CINEMA_CHILD_CONTINUE, TEXT_CONTINUE);
    }

    // Not owned. It is null when there was no cinematic at creation, or once the cinematic has
    // ended or been released.
    IScnCinematic* m_cinematic = nullptr;
    // The state of the fade: m_value is the opacity applied to the buttons, and m_velocity is its
    // change per second carried from one step to the next.
    float m_speed = 1, m_value = 0, m_target = 0, m_velocity = 0;
    // Seconds since the pointer last moved; it goes on growing while the buttons are hidden.
    float m_idle = 0;
};

}  // namespace

void ScnCinemaLoadProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSimpleLayoutFrame<UI_SCENE_CINEMA_LOAD>>::Proc(hdr, in, out);
}

void ScnCinemaCharCreateLoadProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSimpleLayoutFrame<UI_SCENE_CINEMA_CHAR_CREATE_LOAD>>::Proc(hdr, in, out);
}

void ScnCinemaPlayProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCinemaPlay>::Proc(hdr, in, out);
}

// Copies the hooks, so the caller's struct need not outlive the call. It has to run before a
// playing scene is created, because that scene asks for its cinematic only in OnCreate.
void ScnCinemaSetHost(const ScnCinemaHost& host) { s_cinemaHost = host; }
