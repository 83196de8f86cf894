// The general page: the interface switches the UI context keeps as
// numbered flags, and the camera section with its sliders and reset. Every
// control writes its setting the moment the player changes it.

#include <numbers>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/OptionDialog/OptionDialog.h"

namespace OptGeneral {

// One check box of the page. code is the box's child code, flag the number IsUiFlagSet and
// SetUiFlag take; the two are unrelated, so code 14 drives flag 1. FindFlag returns the first
// match over the three tables, so a code must be unique across them and must not reuse a number of
// the Code enum.
struct FlagRow {
    uint32_t code;
    uint32_t flag;
    const char16_t* text;
    // The box shows the opposite of the flag. Flags applies this when it reads and OnNotify when
    // it writes, so both have to use the same rule.
    bool inverted;
    bool restricted;  // absent while the account's configuration forces it
};
// In the column's order.
constexpr FlagRow INTERFACE_FLAGS[] = {
    {14, 1, u"Show the names of allies", false, false},
    {15, 2, u"Show the names of enemies", false, false},
    {18, 20, u"Show the skill recharge numbers", false, false},
    {19, 21, u"Show the damage numbers", false, false},
    {20, 19, u"Show the healing numbers", false, false},
    {21, 22, u"Show the boon durations", false, false},
    {17, 18, u"Show the target's buffs", false, false},
    {22, 8, u"Show the tooltips", true, false},
    {23, 25, u"Show the mini-map rotated", false, false},
    {25, 29, u"Show the achievement notices", false, false},
    {26, 51, u"Show the squad markers", false, false},
    {24, 24, u"Show the performance overlay", false, false},
};
// Refresh rereads this table and neither of the other two, so a flag whose box has to follow a
// camera reset belongs here.
constexpr FlagRow CAMERA_FLAGS[] = {
    {36, 15, u"Invert the camera's vertical axis", false, false},
    {37, 4, u"Camera collision", false, false},
    {38, 5, u"Camera follows the character", false, false},
    {41, 43, u"Camera turns with the character", false, true},
    {48, 42, u"First-person camera", false, true},
};
constexpr FlagRow CHAT_FLAGS[] = {
    {53, 33, u"Show the chat timestamps", false, false},
    {54, 32, u"Fade the chat", false, false},
    {55, 9, u"Show the chat bubbles", false, false},
    {56, 10, u"Filter the language", false, false},
    {57, 31, u"Show the player names in chat", false, false},
    {58, 30, u"Show the guild tags", false, false},
};

// Child codes of the controls that are not flag boxes. They share one number space with the codes
// of the flag tables, and OnNotify tells the controls apart by these numbers alone.
enum Code : uint32_t {
    HEADER_LANGUAGE = 0,
    LIST_TEXT_LANGUAGE = 1,
    LABEL_TEXT_LANGUAGE = 2,
    LIST_VOICE_LANGUAGE = 3,
    LABEL_VOICE_LANGUAGE = 4,
    LANGUAGE_NOTICE = 76,
    HEADER_INTERFACE = 7,
    HEADER_CAMERA = 27,
    LABEL_ROTATION = 28,
    SLIDER_ROTATION = 29,
    LABEL_SHIFT = 30,
    SLIDER_SHIFT = 31,
    LABEL_SHIFT_NEAR = 32,
    SLIDER_SHIFT_NEAR = 33,
    LABEL_SHIFT_FAR = 34,
    SLIDER_SHIFT_FAR = 35,
    LABEL_OCCLUSION = 42,
    SLIDER_OCCLUSION = 43,
    LABEL_DOLLY = 44,
    SLIDER_DOLLY = 45,
    LABEL_FOV = 46,
    SLIDER_FOV = 47,
    BUTTON_RESET_CAMERA = 49,
    HEADER_CHAT = 50,
};

// The voice list's value for following the text. It lies outside 0 to 5, so it cannot be taken for
// a language index.
constexpr int32_t LANGUAGE_FOLLOW = 0xFFFF;
// Bounds every index into LANGUAGE_NAMES; a language's number is its position in that table.
constexpr int LANGUAGES = 6;
// A flag without a check box: ChooseVoice writes it, while ChooseText and FillLanguages read it.
// It is a flag number and has nothing to do with the box whose code is 14.
constexpr uint32_t FLAG_VOICE_FOLLOWS_TEXT = 14;
constexpr const char16_t* LANGUAGE_NAMES[LANGUAGES] = {u"English", u"Korean", u"French",
                                                        u"German",  u"Spanish", u"Chinese"};

// Without the hook the account counts as unrestricted. OnCreate asks once, so a later change of
// the configuration does not add or remove rows on an open page.
bool Restricted() {
    const Ui::UiHooks& hooks = Ui::UiGetHooks();
    return hooks.accountConfigFlag31 && hooks.accountConfigFlag31();
}

class COptionGeneralPage final : public CCtlController {
public:
    // Builds the controls first and gives them values afterwards: FillLanguages and Refresh look
    // the controls up by child code, so each has to run after the ones it fills exist. Without a
    // UI context the page stays empty.
    void OnCreate(void*) override {
        Ui::CContext* ui = UiContextGet();
        if (!ui)
            return;
        const bool restricted = Restricted();
        OptionCreateHeader(m_frameId, &m_rows, HEADER_LANGUAGE, u"Language");
        OptionCreateDropList(m_frameId, &m_rows, LABEL_TEXT_LANGUAGE, LIST_TEXT_LANGUAGE, u"Text language");
        OptionCreateDropList(m_frameId, &m_rows, LABEL_VOICE_LANGUAGE, LIST_VOICE_LANGUAGE, u"Voice language");
        // Created without text; Refused writes the reason into it when a language is not taken.
        OptionCreateSubHeader(m_frameId, &m_rows, LANGUAGE_NOTICE, nullptr);
        FillLanguages(*ui);
        OptionCreateHeader(m_frameId, &m_rows, HEADER_INTERFACE, u"Interface");
        Flags(*ui, INTERFACE_FLAGS, restricted);
        OptionCreateHeader(m_frameId, &m_rows, HEADER_CAMERA, u"Camera");
        // The 0 after the range is a placeholder for the value, here even outside 50 to 200.
        // Refresh at the end of OnCreate puts the real setting in, for this slider and the ones
        // below.
        OptionCreateSlider(m_frameId, &m_rows, LABEL_ROTATION, SLIDER_ROTATION, u"Camera rotation speed",
                           CtlSliderRange{50, 200}, 0, nullptr);
        OptionCreateSlider(m_frameId, &m_rows, LABEL_SHIFT, SLIDER_SHIFT, u"Horizontal camera position",
                           CtlSliderRange{-20, 20}, 0, nullptr);
        // These five sliders are absent for a restricted account. Refresh copes with that because
        // it skips child codes that have no frame.
        if (!restricted) {
            OptionCreateSlider(m_frameId, &m_rows, LABEL_SHIFT_NEAR, SLIDER_SHIFT_NEAR, u"Near camera height",
                               CtlSliderRange{0, 40}, 0, nullptr);
            OptionCreateSlider(m_frameId, &m_rows, LABEL_SHIFT_FAR, SLIDER_SHIFT_FAR, u"Far camera height",
                               CtlSliderRange{0, 40}, 0, nullptr);
            OptionCreateSlider(m_frameId, &m_rows, LABEL_OCCLUSION, SLIDER_OCCLUSION, u"Occlusion detection",
                               CtlSliderRange{0, 9}, 0, nullptr);
            OptionCreateSlider(m_frameId, &m_rows, LABEL_DOLLY, SLIDER_DOLLY, u"Zoom sensitivity",
                               CtlSliderRange{0, 6}, 0, nullptr);
            OptionCreateSlider(m_frameId, &m_rows, LABEL_FOV, SLIDER_FOV, u"Field of view", CtlSliderRange{25, 70}, 0,
                               nullptr);
        }
        Flags(*ui, CAMERA_FLAGS, restricted);
        if (!restricted)
            OptionCreateButton(m_frameId, &m_rows, BUTTON_RESET_CAMERA, u"Reset the camera");
        OptionCreateHeader(m_frameId, &m_rows, HEADER_CHAT, u"Chat");
        Flags(*ui, CHAT_FLAGS, restricted);
        Refresh(*ui);
    }

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = m_rows.Measure(); }
    void OnArrange(FrameArrangeRecord* record) override { m_rows.Arrange(m_frameId, record->width, record->height); }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_NOTIFY)
            OnNotify(*static_cast<FrameNotifyRecord*>(in));
    }

private:
    // Takes the table by reference to an array, so the row count comes from its type. A row is
    // dropped only when it is marked restricted and the account is restricted too.
    template <size_t N>
    void Flags(const Ui::CContext& ui, const FlagRow (&rows)[N], bool restricted) {
        // The box is checked when flag and inverted differ. For the tooltips row, flag 8 set gives
        // true != true, so the box is clear; flag 8 unset gives false != true, so it is checked.
        for (const FlagRow& row : rows)
            if (!(row.restricted && restricted))
                OptionCreateCheckBox(m_frameId, &m_rows, row.code, ui.IsUiFlagSet(row.flag) != row.inverted,
                                     row.text, nullptr);
    }

    // Null means that the code is no flag box, and OnNotify then goes on to the reset button and
    // the sliders. The returned row lies in a constant table, so the pointer stays valid.
    static const FlagRow* FindFlag(uint32_t code) {
        for (const FlagRow& row : INTERFACE_FLAGS)
            if (row.code == code)
                return &row;
        for (const FlagRow& row : CAMERA_FLAGS)
            if (row.code == code)
                return &row;
        for (const FlagRow& row : CHAT_FLAGS)
            if (row.code == code)
                return &row;
        return nullptr;
    }

    // The current language first, then every other one the use has; the
    // voice list begins with following the text.
    void FillLanguages(const Ui::CContext& ui) {
        // Both lists are rebuilt even when one was changed, because a new text language can move
        // the voice along with it.
        for (const unsigned use : {LANGUAGE_USE_TEXT, LANGUAGE_USE_VOICE}) {
            const uint32_t list = FrameGetChild(m_frameId, use == LANGUAGE_USE_TEXT ? LIST_TEXT_LANGUAGE : LIST_VOICE_LANGUAGE);
            CtlDropListClear(list);
            if (use == LANGUAGE_USE_VOICE)
                OptionDropListAdd(list, LANGUAGE_FOLLOW, u"As the text");
            const int current = LanguageGetSelected(use);
            // Guards the index into LANGUAGE_NAMES. The language in use gets its row without being
            // asked for availability; the loop below skips it so that it does not appear twice.
            if (current >= 0 && current < LANGUAGES)
                OptionDropListAdd(list, current, LANGUAGE_NAMES[current]);
            for (int language = 0; language < LANGUAGES; ++language)
                if (language != current && LanguageIsAvailable(language, use))
                    OptionDropListAdd(list, language, LANGUAGE_NAMES[language]);
            // While the voice follows the text, the list shows that choice and not the row of the
            // language it currently resolves to.
            const bool follows = use == LANGUAGE_USE_VOICE && ui.IsUiFlagSet(FLAG_VOICE_FOLLOWS_TEXT);
            OptionDropListSelect(list, follows ? LANGUAGE_FOLLOW : current);
        }
    }

    // A refused language is said, and the list shows the language in use.
    void Refused(Ui::CContext& ui, int language, int reason) {
        char16_t text[96];
        // Callers pass a language from 0 to 5, as it indexes the name table here. Every reason
        // other than unavailable is worded as not offered.
        StrPrintf(text, 96, u"%s cannot be chosen (%s).", LANGUAGE_NAMES[language],
                  reason == LANGUAGE_REASON_UNAVAILABLE ? u"not installed" : u"not offered");
        // The text control takes coded text, so the plain string goes through UiLiteral first.
        TArray<char16_t> coded;
        UiLiteral(&coded, text);
        CtlTextSetCodedText(FrameGetChild(m_frameId, LANGUAGE_NOTICE), coded.Data());
        OptionReport("general: language %d refused (%d)", language, reason);
        // The drop list already stands on the refused row; refilling it selects the language still
        // in use.
        FillLanguages(ui);
    }

    // The text language is tried first and the voice is moved only after it was taken, so a
    // refused text language leaves both as they were.
    void ChooseText(Ui::CContext& ui, int language) {
        int reason = LANGUAGE_REASON_NONE;
        if (!LanguageTrySet(language, LANGUAGE_USE_TEXT, &reason)) {
            Refused(ui, language, reason);
            return;
        }
        OptionReport("general: text language %d", language);
        if (ui.IsUiFlagSet(FLAG_VOICE_FOLLOWS_TEXT) && LanguageTrySet(language, LANGUAGE_USE_VOICE, &reason))
            OptionReport("general: voice language %d", language);
        FillLanguages(ui);
    }

    // value is a language index or LANGUAGE_FOLLOW. Following is resolved to the present text
    // language, so the voice is set to a real language in either case.
    void ChooseVoice(Ui::CContext& ui, int32_t value) {
        const bool follow = value == LANGUAGE_FOLLOW;
        const int language = follow ? LanguageGetSelected(LANGUAGE_USE_TEXT) : value;
        const bool wasFollowing = ui.IsUiFlagSet(FLAG_VOICE_FOLLOWS_TEXT);
        if (language < 0 || language >= LANGUAGES)
            return;
        // Both parts must be unchanged to stop here. With text and voice both French (2) and the
        // voice following, picking French itself gives the same language but follow is false, so
        // the flag still has to be cleared.
        if (language == LanguageGetSelected(LANGUAGE_USE_VOICE) && follow == wasFollowing)
            return;
        // Written before the language is tried and put back on refusal. The old value must be
        // restored before Refused runs, since that refills the lists from this flag.
        ui.SetUiFlag(FLAG_VOICE_FOLLOWS_TEXT, follow);
        int reason = LANGUAGE_REASON_NONE;
        if (!LanguageTrySet(language, LANGUAGE_USE_VOICE, &reason)) {
            ui.SetUiFlag(FLAG_VOICE_FOLLOWS_TEXT, wasFollowing);
            Refused(ui, language, reason);
            return;
        }
        OptionReport("general: voice language %d%s", language, follow ? " (as the text)" : "");
        FillLanguages(ui);
    }

    // Copies the context's camera settings into the controls, after creation and after a reset.
    // Rotation is a float; adding 0.5 before the truncating cast rounds it, so 99.6 shows as 100.
    void Refresh(const Ui::CContext& ui) {
        // A missing slider has child frame 0 and is skipped, which is the normal case for the rows
        // a restricted account does not get.
        const auto set = [this](uint32_t code, int32_t value) {
            if (const uint32_t slider = FrameGetChild(m_frameId, code))
                OptionSliderSet(slider, value);
        };
        set(SLIDER_ROTATION, static_cast<int32_t>(ui.GetCameraRotation() + 0.5f));
        set(SLIDER_SHIFT, ui.GetCameraShift());
        set(SLIDER_SHIFT_NEAR, ui.GetCameraShiftVerticalNear());
        set(SLIDER_SHIFT_FAR, ui.GetCameraShiftVertical());
        set(SLIDER_OCCLUSION, static_cast<int32_t>(ui.GetCameraOcclusionDetection()));
        set(SLIDER_DOLLY, static_cast<int32_t>(ui.GetCameraDollySensitivity()));
        set(SLIDER_FOV, static_cast<int32_t>(ui.GetCameraFov()));
        for (const FlagRow& row : CAMERA_FLAGS)
            if (const uint32_t box = FrameGetChild(m_frameId, row.code))
                CtlBtnSetChecked(box, ui.IsUiFlagSet(row.flag) != row.inverted);
    }

    // Sorts by child code: language lists, flag boxes, the reset button, then the sliders. handled
    // is set only once both the code and the kind of notification are recognised, so other
    // notifications go by unclaimed.
    void OnNotify(FrameNotifyRecord& record) {
        Ui::CContext* ui = UiContextGet();
        if (!ui)
            return;
        const uint32_t code = record.childCode;
        if (code == LIST_TEXT_LANGUAGE || code == LIST_VOICE_LANGUAGE) {
            if (record.notifyId != CTL_DROP_LIST_NOTIFY_SELECTION || !record.value)
                return;
            record.handled = 1;
            const int32_t value = CtlDropListGetSelectedValue(FrameGetChild(m_frameId, code));
            if (code == LIST_TEXT_LANGUAGE)
                ChooseText(*ui, value);
            else
                ChooseVoice(*ui, value);
            return;
        }
        if (const FlagRow* row = FindFlag(code)) {
            if (record.notifyId != CTL_BTN_NOTIFY_CHECKED && record.notifyId != CTL_BTN_NOTIFY_UNCHECKED)
                return;
            record.handled = 1;
            // The reverse of the rule in Flags: checking the inverted tooltips box gives true !=
            // true, so flag 8 is cleared.
            const bool value = (record.notifyId == CTL_BTN_NOTIFY_CHECKED) != row->inverted;
            ui->SetUiFlag(row->flag, value);
            OptionReport("general: flag %u %d", row->flag, value ? 1 : 0);
            return;
        }
        if (code == BUTTON_RESET_CAMERA) {
            if (record.notifyId != CTL_BTN_NOTIFY_CLICKED)
                return;
            record.handled = 1;
            ui->ResetCameraOptions();
            OptionReport("general: the camera reset");
            // The reset changes the context behind the controls, so they are read anew.
            Refresh(*ui);
            return;
        }
        // What is left can only be a slider; the switch below sorts out which.
        if (record.notifyId != CTL_SLIDER_NOTIFY_CHANGED)
            return;
        const int32_t value = static_cast<int32_t>(record.value);
        const Ui::UiHooks& hooks = Ui::UiGetHooks();
        switch (code) {
        case SLIDER_ROTATION:
            // The setting is kept in percent and the hook takes a factor: 150 is stored as 150 and
            // passed on as 1.5, so the slider's range gives 0.5 to 2.0.
            ui->SetCameraRotation(static_cast<float>(value));
            if (hooks.setCameraRotationFactor)
                hooks.setCameraRotationFactor(static_cast<float>(value) / 100.0f);
            break;
        case SLIDER_SHIFT: ui->SetCameraShift(value); break;
        case SLIDER_SHIFT_NEAR: ui->SetCameraShiftVerticalNear(value); break;
        case SLIDER_SHIFT_FAR: ui->SetCameraShiftVertical(value); break;
        case SLIDER_OCCLUSION: ui->SetCameraOcclusionDetection(static_cast<uint32_t>(value)); break;
        case SLIDER_DOLLY: ui->SetCameraDollySensitivity(static_cast<uint32_t>(value)); break;
        case SLIDER_FOV:
            // The context keeps degrees and the hook takes radians: 60 becomes about 1.047.
            ui->SetCameraFov(static_cast<uint32_t>(value));
            if (hooks.setCameraFov)
                hooks.setCameraFov(static_cast<float>(value) * std::numbers::pi_v<float> / 180.0f);
            break;
        // Leaves before handled is set, so a slider code not listed here stays unclaimed.
        default: return;
        }
        record.handled = 1;
        OptionReport("general: camera %u %d", code, value);
    }

    // The OptionCreate calls of OnCreate add the rows; OnMeasure and OnArrange lay the page out
    // from them.
    COptionRows m_rows;
};

}  // namespace OptGeneral

void OptionGeneralPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<OptGeneral::COptionGeneralPage>::Proc(hdr, in, out);
}
