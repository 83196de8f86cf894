// The sound page: the output device, the seven volumes, playing in the
// background, the output quality, the music interval and the defaults,
// each written to the game's audio context the moment it changes.

#include "Core/Basics/StrGuid.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Audio/AuContext.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Ui/Widgets/OptionDialog/OptionDialog.h"

namespace OptSound {

// Each hook stands in for one audio context call and is tested at the moment of use, so a hook
// left null falls through to the real context and one can be replaced without the other.
OptionSoundHooks s_hooks;

unsigned ListDevices(TArray<AudioDriverInfo>* out) {
    if (s_hooks.listDevices)
        return s_hooks.listDevices(out);
    return AudioContext().GetDrivers(out);
}

// A null listener means stop watching. A hook receives that null unchanged, so it has to handle
// both starting and stopping.
void WatchDevices(Audio::IAuDeviceListListener* listener) {
    if (s_hooks.watchDevices) {
        s_hooks.watchDevices(listener);
        return;
    }
    if (listener)
        AudioContext().SetDeviceListListener(listener);
    else
        AudioContext().ClearDeviceListListener();
}

// These codes identify the page's children: the same number creates a control, finds it again
// through FrameGetChild and is matched against childCode in OnNotify. They must stay unique within
// the page, and 2 to 15 are already taken by the VOLUMES table.
enum Code : uint32_t {
    LABEL_DEVICE = 0,
    LIST_DEVICE = 1,
    BOX_MUTE_IN_BACKGROUND = 16,
    LABEL_QUALITY = 17,
    SLIDER_QUALITY = 20,
    LABEL_INTERVAL = 21,
    SLIDER_INTERVAL = 24,
    BUTTON_RESTORE = 25,
};
// Device entries carry their array index, which starts at 0, so -1 can't collide with one.
constexpr int32_t DEVICE_DEFAULT = -1;

// One row drives a slider's creation, its notification and its rereading, so a new channel needs
// only a row here with two codes that neither the table nor Code uses.
struct Volume {
    uint32_t labelCode, sliderCode;
    EAuVolumeChannel channel;
    const char16_t* label;
    const char* name;
};
// In the column's order.
constexpr Volume VOLUMES[] = {
    {14, 15, AU_VOLUME_CHANNEL_MASTER, u"Master volume", "master"},
    {2, 3, AU_VOLUME_CHANNEL_MUSIC, u"Music volume", "music"},
    {4, 5, AU_VOLUME_CHANNEL_ENVIRONMENT, u"Environment volume", "environment"},
    {6, 7, AU_VOLUME_CHANNEL_EFFECT, u"Effects volume", "effect"},
    {8, 9, AU_VOLUME_CHANNEL_DIALOG, u"Voice volume", "dialog"},
    {10, 11, AU_VOLUME_CHANNEL_INTERFACE, u"Interface volume", "interface"},
    {12, 13, AU_VOLUME_CHANNEL_PLAYER_INSTRUMENT, u"Player instruments volume", "playerInstrument"},
};

// Adding a half before the cast rounds to the nearest whole percent, where the cast alone would
// cut down: 0.126 becomes 13, not 12. This holds for values of zero and above.
int32_t Percent(float v) { return static_cast<int32_t>(v * 100.0f + 0.5f); }

// Values travel in a circle: OnCreate reads them from the audio context into the controls,
// OnNotify writes a changed one back, and Reread copies them all to the controls again after a
// reset. The page is also the device list listener, so its lifetime and its registration are tied
// together.
class COptionSoundPage final : public CCtlController, public Audio::IAuDeviceListListener {
public:
    // OnCreate registers a plain pointer to this page, which would dangle if the registration
    // outlived it.
    ~COptionSoundPage() { WatchDevices(nullptr); }

    // Without an audio context the page still builds, with fallback values in the controls.
    void OnCreate(void*) override {
        const Au::CVaraContext* audio = Au::AuVaraContextGet();
        for (const Volume& v : VOLUMES)
            OptionCreateSlider(m_frameId, &m_rows, v.labelCode, v.sliderCode, v.label, CtlSliderRange{0, 100},
                               audio ? Percent(audio->GetVolume(v.channel)) : 100, nullptr);
        const uint32_t list = OptionCreateDropList(m_frameId, &m_rows, LABEL_DEVICE, LIST_DEVICE, u"Sound output");
        (void)list;
        // Quality is a whole-number level passed through as it is, unlike the volumes and the
        // interval, which are fractions shown as percentages.
        OptionCreateSlider(m_frameId, &m_rows, LABEL_QUALITY, SLIDER_QUALITY, u"Sound quality",
                           CtlSliderRange{0, AU_VARA_QUALITY_MAX}, audio ? audio->GetQuality() : AU_VARA_QUALITY_DEFAULT,
                           nullptr);
        // The interval is a factor that may exceed one: the slider's 200 stands for 2.0, and 100
        // for 1.0.
        OptionCreateSlider(m_frameId, &m_rows, LABEL_INTERVAL, SLIDER_INTERVAL, u"Music interval",
                           CtlSliderRange{0, 200}, audio ? Percent(audio->GetMusicInterval()) : 100, nullptr);
        // The box shows the opposite of the stored flag, so it is checked when playing in the
        // background is off. With no context it starts unchecked.
        OptionCreateCheckBox(m_frameId, &m_rows, BOX_MUTE_IN_BACKGROUND, audio && !audio->GetPlayInBackground(),
                             u"Mute in the background", nullptr);
        OptionCreateButton(m_frameId, &m_rows, BUTTON_RESTORE, u"Restore defaults");
        // FillDevices looks the drop list up by its code, so it has to follow the list's creation.
        // Registering last means a change notice finds the list already built.
        FillDevices();
        WatchDevices(this);
    }

    // The engine found other output devices: the list is filled again.
    void OnDeviceListChanged(uint32_t) override { FillDevices(); }

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = m_rows.Measure(); }
    void OnArrange(FrameArrangeRecord* record) override { m_rows.Arrange(m_frameId, record->width, record->height); }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_NOTIFY)
            OnNotify(*static_cast<FrameNotifyRecord*>(in));
    }

    // The output devices the engine reports, after the default entry; the
    // entry of the device in use is selected, the default one when the
    // device is no longer offered.
    void FillDevices() {
        const uint32_t list = FrameGetChild(m_frameId, LIST_DEVICE);
        ListDevices(&m_devices);
        CtlDropListClear(list);
        OptionDropListAdd(list, DEVICE_DEFAULT, u"Default device");
        const Au::CVaraContext* audio = Au::AuVaraContextGet();
        int32_t selected = DEVICE_DEFAULT;
        // Each entry's value is its index in m_devices, which is how ChooseDevice gets from a
        // selection back to a GUID. The array and the list must therefore be refilled together.
        for (unsigned i = 0; i < m_devices.Count(); ++i) {
            OptionDropListAdd(list, static_cast<int32_t>(i), m_devices[i].name.Str());
            if (audio && !GuidIsZero(audio->GetDeviceId()) && GuidEqual(m_devices[i].guid, audio->GetDeviceId()))
                selected = static_cast<int32_t>(i);
        }
        OptionDropListSelect(list, selected);
    }

private:
    void OnNotify(FrameNotifyRecord& record) {
        // With no context there is nothing to write to, and the notification stays unhandled.
        Au::CVaraContext* audio = Au::AuVaraContextGet();
        if (!audio)
            return;
        const uint32_t code = record.childCode;
        for (const Volume& v : VOLUMES) {
            // Volumes follow the slider while it moves. Any other notice from a volume slider
            // matches no row and ends in the switch's default.
            if (v.sliderCode != code || record.notifyId != CTL_SLIDER_NOTIFY_CHANGED)
                continue;
            record.handled = 1;
            const float volume = static_cast<float>(static_cast<int32_t>(record.value)) / 100.0f;
            audio->SetVolume(v.channel, volume);
            OptionReport("sound: %s volume %d", v.name, static_cast<int32_t>(record.value));
            return;
        }
        switch (code) {
        case SLIDER_QUALITY:
            // Quality and interval wait for the release, so the positions passed during a drag are
            // not applied one by one.
            if (record.notifyId != CTL_SLIDER_NOTIFY_RELEASED)
                return;
            record.handled = 1;
            audio->SetQuality(static_cast<int32_t>(record.value));
            OptionReport("sound: quality %d", static_cast<int32_t>(record.value));
            return;
        case SLIDER_INTERVAL:
            if (record.notifyId != CTL_SLIDER_NOTIFY_RELEASED)
                return;
            record.handled = 1;
            audio->SetMusicInterval(static_cast<float>(static_cast<int32_t>(record.value)) / 100.0f);
            OptionReport("sound: music interval %d", static_cast<int32_t>(record.value));
            return;
        case BOX_MUTE_IN_BACKGROUND:
            if (record.notifyId != CTL_BTN_NOTIFY_CHECKED && record.notifyId != CTL_BTN_NOTIFY_UNCHECKED)
                return;
            record.handled = 1;
            // Unchecking the mute box turns background playing on, hence the comparison with the
            // unchecked notice.
            audio->SetPlayInBackground(record.notifyId == CTL_BTN_NOTIFY_UNCHECKED);
            OptionReport("sound: play in background %d", record.notifyId == CTL_BTN_NOTIFY_UNCHECKED ? 1 : 0);
            return;
        case LIST_DEVICE:
            if (record.notifyId != CTL_DROP_LIST_NOTIFY_SELECTION || !record.value)
                return;
            record.handled = 1;
            // The entry is read from the list itself; the record's value only decides whether the
            // notice counts.
            ChooseDevice(*audio, CtlDropListGetSelectedValue(FrameGetChild(m_frameId, LIST_DEVICE)));
            return;
        case BUTTON_RESTORE:
            if (record.notifyId != CTL_BTN_NOTIFY_CLICKED)
                return;
            record.handled = 1;
            // The reset must come before Reread, which takes the new values from the context.
            audio->ResetOptions();
            OptionReport("sound: defaults restored");
            Reread(*audio);
            return;
        default: return;
        }
    }

    void ChooseDevice(Au::CVaraContext& audio, int32_t entry) {
        // Both the default entry and an index past the array lead to the default device: with
        // three devices, 0 to 2 pick one, while -1 or 3 do not.
        if (entry < 0 || static_cast<unsigned>(entry) >= m_devices.Count()) {
            audio.SetDeviceId(Guid{});
            OptionReport("sound: the default device");
            return;
        }
        audio.SetDeviceId(m_devices[static_cast<unsigned>(entry)].guid);
        TString<char> name;
        // The report's format takes narrow text, so the wide device name is converted first.
        name.AssignToUtf8(m_devices[static_cast<unsigned>(entry)].name.Str());
        OptionReport("sound: device %s", name.Str());
    }

    void Reread(const Au::CVaraContext& audio) {
        for (const Volume& v : VOLUMES)
            OptionSliderSet(FrameGetChild(m_frameId, v.sliderCode), Percent(audio.GetVolume(v.channel)));
        OptionSliderSet(FrameGetChild(m_frameId, SLIDER_QUALITY), audio.GetQuality());
        OptionSliderSet(FrameGetChild(m_frameId, SLIDER_INTERVAL), Percent(audio.GetMusicInterval()));
        CtlBtnSetChecked(FrameGetChild(m_frameId, BOX_MUTE_IN_BACKGROUND), !audio.GetPlayInBackground());
        FillDevices();
    }

    COptionRows m_rows;
    TArray<AudioDriverInfo> m_devices;
};

}  // namespace OptSound

// The hooks are copied and take effect at the next call. A page unregisters through whatever hooks
// are set when it is destroyed, so changing them while a page lives sends the start and the stop
// to different places.
void OptionSoundSetHooks(const OptionSoundHooks& hooks) { OptSound::s_hooks = hooks; }

void OptionSoundPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<OptSound::COptionSoundPage>::Proc(hdr, in, out);
}
