/*
 * Turns a sequence's tracks and properties into calls on the renderer, the audio and the screen,
 * with one class for a content kind and ContentKindFactory choosing the class. In general Prepare
 * reads fixed properties and obtains handles, Apply samples numbered tracks on an update, Render
 * submits quads or text lines, and Unload gives the handles back. Handles are zeroed once
 * released, so Unload followed by the destructor releases them once. Some contents depend on
 * others: a text hands its voice to a model, framing and post-processing give way to overriding
 * contents, and the control track pauses, seeks and resumes whole sequences.
 */
#include "Engine/Cinema/Content/CinContentKinds.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/CinScreen.h"
#include "Engine/Cinema/CinTextWrap.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Video/Video.h"
#include "Services/Packfile/Packfile.h"

namespace Cinema {

namespace {


constexpr uint32_t FILTER_MATERIAL = 2544;

// Packs four values on the 0 to 255 scale, alpha in the top byte: (255, 255, 0, 0) gives
// 0xffff0000. The bytes are widened to uint32_t before the shift, because a byte promotes to
// signed int and 255 << 24 does not fit in one.
uint32_t Argb(float a, float r, float g, float b) {
    return uint32_t{ContentByte(a)} << 24 | uint32_t{ContentByte(r)} << 16 | uint32_t{ContentByte(g)} << 8 |
           ContentByte(b);
}

// Track 0 is the visibility flag. Disabling or hiding the content suppresses drawing even while
// that flag is on.
bool Drawn(const CContent& content) { return content.GetValue(0) != 0 && !content.IsDisabled() && content.IsShown(); }

// Colour (kind 0): its colour, track 15 and track 16 for the models that
// name it.
class CColor final : public CLightHolder {
public:
    using CLightHolder::CLightHolder;
    void Apply(float, float) override {
        TakeColour();
        m_angles[0] = GetValue(16);
    }
};

class CDirectionalLight final : public CLightHolder {
public:
    using CLightHolder::CLightHolder;
    void Apply(float, float) override {
        TakeColour();
        // Degrees to radians with the sign turned: a track value of 90 gives -pi/2.
        m_angles[0] = -GetValue(27) / 180.0f * MATH_PI;
        // The yaw is measured from 90 degrees and runs the other way: 0 on the track gives pi/2,
        // 90 gives 0 and 180 gives -pi/2.
        m_angles[1] = (90.0f - GetValue(29)) / 180.0f * MATH_PI;
    }
};

class CPointLight final : public CLightHolder {
public:
    CPointLight(CSequence* sequence, const CinTrackGroupData* data) : CLightHolder(sequence, data) {
        // Replaces the 0.5 that the base class starts with.
        m_intensity = 1.0f;
    }
    bool Prepare() override {
        // Properties 74 to 77 fill m_params[0] to m_params[3]. Where the returned property is not
        // of the type asked for, the base's default stays, for example 45 in m_params[1] for
        // property 75.
        for (uint8_t p = 74; p <= 77; ++p)
            if (GetProperty(p).type == p)
                m_params[p - 74] = static_cast<float>(GetProperty(p).value);
        return true;
    }
    void Apply(float, float) override {
        TakeColour();
    }
};

class CSound final : public CContent {
public:
    using CContent::CContent;
    ~CSound() override { Unload(); }
    bool Prepare() override {
        const uint64_t name = GetProperty(69).value;
        // Preparing again keeps the sound already made; a second SoundCreate would overwrite the
        // only copy of the first handle.
        if (name && !m_sound)
            m_sound = ContentRender()->SoundCreate(name);
        return true;
    }
    void Unload() override {
        if (m_sound)
            ContentRender()->SoundRelease(m_sound);
        m_sound = 0;
    }
    void Apply(float, float) override {
        if (m_sound)
            ContentRender()->SoundSetVolume(m_sound, GetValue(50));
    }

private:
    uint64_t m_sound = 0;
};

// Music (kind 1): a stream of the file property 5 names, made by whichever
// of preparing, starting or refreshing comes first.
class CMusic final : public CContent {
public:
    using CContent::CContent;
    ~CMusic() override { Unload(); }
    bool Prepare() override {
        Create();
        return true;
    }
    void Unload() override {
        if (m_music)
            ContentRender()->MusicRelease(m_music);
        m_music = 0;
    }
    void Start() override {
        // Stop releases the stream, so a start after a stop has to make a new one here. While a
        // stream exists, Create changes nothing.
        Create();
        if (!m_music)
            return;
        // A stream that was paused is continued instead of being played again.
        if (ContentRender()->MusicIsPaused(m_music))
            ContentRender()->MusicPause(m_music, false);
        else
            ContentRender()->MusicPlay(m_music);
    }
    void Pause() override {
        if (m_music)
            ContentRender()->MusicPause(m_music, true);
    }
    void Resume() override {
        if (m_music)
            ContentRender()->MusicPause(m_music, false);
    }
    void Stop() override { Unload(); }
    void Refresh() override { Create(); }
    void Trigger(unsigned trackType, const CinTriggerKeyData& key) override {
        if (trackType == 4 && m_music)
            ContentRender()->MusicSetParameter(m_music, key.token1, key.value1, 1);
    }
    // Having no stream counts as ready, so a content without a usable file does not hold up
    // whoever waits for it.
    bool IsReady() override { return !m_music || ContentRender()->MusicIsReady(m_music); }

private:
    void Create() {
        const char16_t* file = GetPropertyPath(5);
        if (m_music || !file)
            return;
        m_music = ContentRender()->MusicCreate(file);
        if (m_music && IsDisabled())
            ContentRender()->MusicSetMuted(m_music, true);
    }
    uint64_t m_music = 0;
};

// Framing (kind 7): the screen draws the bars; the content decides their
// mode and colour. An override content (property 54) wins over the
// framing of the current sequence.
class CFraming final : public CContent {
public:
    using CContent::CContent;
    void Render(unsigned pass) override {
        (void)pass;
        CScreen* screen = CinemaContextGet()->GetScreen();
        CSequence* sequence = GetSequence();
        if (!screen || !sequence)
            return;
        const bool overrides = GetProperty(54).value != 0;
        // A framing without the override flag draws only for the current sequence, and only if no
        // framing in the scene has the flag. The flag is tested first, so SceneHasOverride is
        // searched just for contents that lack it and can never find the caller itself.
        if (!overrides && (sequence->GetScene()->GetCurrentSequence() != sequence || SceneHasOverride()))
            return;
        screen->SetLetterboxMode(static_cast<uint32_t>(GetProperty(20).value));
        // Opaque black unless property 19 asks for the colour tracks. Track 22 is a percentage: 40
        // becomes 40 / 100 * 255 = 102 as the alpha byte.
        uint32_t argb = 0xff000000;
        if (GetProperty(19).value)
            argb = Argb(GetValue(22) / 100.0f * 255.0f, GetValue(7), GetValue(8), GetValue(9));
        // A disabled framing keeps its colour but has its alpha replaced by 102, which is 40
        // percent of 255.
        if (IsDisabled())
            argb = (argb & 0x00ffffff) | 102u << 24;
        screen->DrawFraming(argb);
    }

private:
    // Looks through every sequence of the scene, not just the current one, and asks only whether
    // an overriding framing exists, not whether it is visible.
    bool SceneHasOverride() const {
        for (CSequence* sequence : GetSequence()->GetScene()->GetSequences())
            for (CContent* content : sequence->GetContents())
                if (content->GetKind() == CONTENT_FRAMING && content->GetProperty(54).value)
                    return true;
        return false;
    }
};

// Covers the whole frame with one quad, coloured by tracks 7, 8 and 9. Property 7, read once in
// Prepare, chooses between the fixed filter material and plain blending; it is separate from track
// 7, which is the red value.
class CColorFilter final : public CContent {
public:
    using CContent::CContent;
    bool Prepare() override {
        m_builtIn = GetProperty(7).value != 0;
        return true;
    }
    void Render(unsigned pass) override {
        if (!Drawn(*this))
            return;
        ContentQuad quad = {};
        quad.material = m_builtIn ? FILTER_MATERIAL : 0;
        quad.task = "CinColorFilter";
        quad.fullFrame = true;
        quad.sx = quad.sy = 1;
        quad.pass = pass;
        // The built-in material gets full alpha, so track 22 and the opacity have no effect on it.
        // Otherwise they multiply: 50 percent at opacity 0.4 gives 0.5 * 0.4 * 255 = 51.
        const float alpha = m_builtIn ? 255.0f : GetValue(22) / 100.0f * GetOpacity() * 255.0f;
        quad.argb = Argb(alpha, GetValue(7), GetValue(8), GetValue(9));
        quad.brightness = 1;
        ContentRender()->QuadDraw(quad);
    }

private:
    bool m_builtIn = false;
};

// Post-processing (kind 10): track 10 turns the cinematic's post-processing
// mode on; the values go to the renderer's parameter blocks. Leaving the
// mode fades the post-processing out and entering it fades it back in,
// unless the screen leaves post-processing alone.
unsigned s_globalPostProcess;

// The features a content clears when it goes, and the flags it clears or
// sets while it drives post-processing.
constexpr uint32_t POST_FEATURES[3] = {2048, 4, 128};
// The three POST_FEATURES bits together: 2048 + 4 + 128 = 2180. Keep the two in step when a
// feature is added.
constexpr uint32_t POST_CINEMA_CLEARS = 2180;
constexpr uint32_t POST_LEVEL_FLAG = 8;
constexpr float POST_FADE_SECONDS = 0.25f;

// Several of these can exist at once but share one screen mode and one set of renderer parameters,
// so Apply first decides whether this content is the one in charge. Prepare and Unload must stay
// paired for the shared override count to hold.
class CPostProcess final : public CContent {
public:
    using CContent::CContent;
    ~CPostProcess() override { Unload(); }
    bool Prepare() override {
        CScreen* screen = CinemaContextGet()->GetScreen();
        m_changes = !screen || screen->GetPostProcessReset();
        // The m_global test lets a repeated Prepare count this content once, matching the single
        // decrement in Unload.
        if (!m_global && GetProperty(54).value) {
            m_global = true;
            ++s_globalPostProcess;
        }
        for (unsigned i = 0; i < 3; ++i)
            m_features[i] = ContentRender()->PostProcessHasFlags(POST_FEATURES[i]);
        return true;
    }
    void Apply(float previous, float current) override {
        CScreen* screen = CinemaContextGet()->GetScreen();
        CSequence* sequence = GetSequence();
        if (!screen || !sequence)
            return;
        // A global content drives post-processing alone; else the current
        // sequence's does.
        if (!m_global && (s_globalPostProcess || sequence->GetScene()->GetCurrentSequence() != sequence))
            return;
        const bool mode = GetValue(10) == 1;
        screen->SetPostProcessMode(mode);
        // The two are equal only when the mode has just changed against the last fade. With
        // m_fadedOut false, mode off fades out and sets it to true; further updates with mode off
        // differ and do nothing; mode on then matches, fades in and clears it.
        if (m_changes && mode == m_fadedOut) {
            ContentRender()->PostProcessFade(mode, POST_FADE_SECONDS);
            m_fadedOut = !mode;
        }
        // The mode and the fade above are handled even for a disabled or invisible content; only
        // the flags and parameter values are held back.
        if (IsDisabled() || GetValue(0) != 1)
            return;
        ContentRender()->PostProcessClearFlags(POST_CINEMA_CLEARS);
        if (std::trunc(GetValue(53)) != 0)
            ContentRender()->PostProcessSetFlags(POST_LEVEL_FLAG);
        else
            ContentRender()->PostProcessClearFlags(POST_LEVEL_FLAG);
        // Effect time is accumulated instead of computed from the current time, so a change of
        // rate on track 12 alters the speed without a jump. At rate 2, an update of 0.5 adds 1.
        m_time += GetValue(12) * (current - previous);
        // The renderer receives these by position, so the order is part of the contract with
        // PostProcessSet. The count is taken from the array and follows it when entries are added.
        const float values[] = {GetValue(11) * 0.1f, m_time,       GetValue(5),  GetValue(7),
                                GetValue(8),         GetValue(9),  GetValue(37), GetValue(38),
                                GetValue(39),        GetValue(46), GetValue(47), GetValue(48),
                                std::trunc(GetValue(53)), GetValue(51), GetValue(52)};
        ContentRender()->PostProcessSet(values, sizeof(values) / sizeof(values[0]));
    }
    void Unload() override {
        if (CScreen* screen = CinemaContextGet()->GetScreen())
            screen->SetPostProcessMode(false);
        // Clearing m_global right after the decrement matters because the destructor calls Unload
        // again: a second decrement would wrap the unsigned count and shut out the contents
        // without the override.
        if (m_global)
            --s_globalPostProcess;
        m_global = false;
        // Fades back in if this content had faded post-processing out, since no later Apply would
        // do it.
        if (m_fadedOut)
            ContentRender()->PostProcessFade(true, POST_FADE_SECONDS);
        m_fadedOut = false;
        for (unsigned i = 0; i < 3; ++i)
            if (m_features[i])
                ContentRender()->PostProcessClearFlags(POST_FEATURES[i]);
        m_features[0] = m_features[1] = m_features[2] = false;
    }

private:
    float m_time = 0;
    bool m_global = false;
    bool m_changes = true;
    bool m_fadedOut = false;
    bool m_features[3] = {};
};

// Its instances have the signature of ContentFactory, which lets ContentKindFactory return them as
// plain function pointers. The objects are allocated in the cinema memory category.
template <class T>
CContent* Make(CSequence* sequence, const CinTrackGroupData* data) {
    return MemNew<T>(MemCategoryGetCinema(), sequence, data);
}

}  // namespace

// Adds up the spans that begin at a key of value 0 and end at the next key or at t. With keys 1 at
// 0, 0 at 2 and 1 at 5, t = 4 gives -2 and t = 6 gives -3. Keys must be in time order, since the
// loop ends at the first one not before t; time before the first key counts as visible.
float VideoHeldTime(const CinTrackData* visibility, float t) {
    if (!visibility || !visibility->flagKey)
        return 0;
    float hidden = 0;
    for (uint32_t i = 0; i < visibility->flagKeyCount && visibility->flagKey[i].time < t; ++i) {
        if (visibility->flagKey[i].value != 0)
            continue;
        const float end = i + 1 < visibility->flagKeyCount ? std::fmin(visibility->flagKey[i + 1].time, t) : t;
        hidden += end - visibility->flagKey[i].time;
    }
    return -hidden;
}

// Video.

CVideoContent::~CVideoContent() { Unload(); }

bool CVideoContent::Prepare() {
    const char16_t* file = GetPropertyPath(68);
    // A video already held is kept, which is why Refresh has to unload before it prepares.
    if (m_video || !file)
        return true;
    m_video = VideoCreate();
    if (!m_video->Open(file, CinemaContextGet()->GetLanguage(), &m_planes[0], &m_planes[1], &m_planes[2],
                       &m_planes[3], VIDEO_FLAG_LOOP)) {
        // Without the video the sequence plays on.
        m_video->Release();
        m_video = nullptr;
        return true;
    }
    m_video->SetVolume(ContentRender()->AudioVolume());
    uint32_t w = 1, h = 1;
    m_video->GetBufferSize(&w, &h);
    CScreen* screen = CinemaContextGet()->GetScreen();
    const float displayAspect =
        screen && screen->GetHeight() ? static_cast<float>(screen->GetWidth()) / screen->GetHeight() : 1.0f;
    // Height of the quad relative to the frame when the video fills its width. A 1280 by 720 video
    // gives 720 / 1280 * 16 / 9 = 1 on a 16:9 screen and 0.75 on a 4:3 one. A width of 0 falls
    // back to 1, avoiding the division.
    m_h = w ? static_cast<float>(h) / static_cast<float>(w) * displayAspect : 1.0f;
    return true;
}

void CVideoContent::Unload() {
    if (!m_video)
        return;
    m_video->Close();
    m_video->Release();
    m_video = nullptr;
    // The stream gave a reference to each of its planes.
    for (GrTexture*& plane : m_planes) {
        if (plane)
            plane->Release();
        plane = nullptr;
    }
}

void CVideoContent::Refresh() {
    Unload();
    Prepare();
}

void CVideoContent::Seek(float time) {
    if (!m_video)
        return;
    // The held time is negative or 0, so this turns sequence time into video time: seeking to 6
    // after 3 seconds hidden lands at 3 in the video.
    m_video->Seek(time + VideoHeldTime(GetTrack(0), time));
    m_seekPending = true;
}

void CVideoContent::Apply(float, float) {
    if (!m_video)
        return;
    // A pending seek overrides both the script's pause and the visibility track, so that the video
    // can run until Advance reports success. From the next update on the pause applies again,
    // leaving a paused video at its new position.
    m_video->Pause(!m_seekPending && (m_pausedByScript || GetValue(0) == 0));
    m_video->SetVolume(ContentRender()->AudioVolume());
    if (m_video->Advance())
        m_seekPending = false;
}

void CVideoContent::Render(unsigned pass) {
    if (!m_video || !Drawn(*this))
        return;
    ContentQuad quad = {};
    quad.material = CIN_VIDEO_MATERIAL_FILE;
    quad.task = "CinVideoRender";
    // Without an alpha plane the fourth sampler is given plane 1 so that no slot is empty; the low
    // bit of the preset below tells the two cases apart.
    void* textures[4] = {m_planes[0], m_planes[1], m_planes[2], m_planes[3] ? m_planes[3] : m_planes[1]};
    quad.textures = textures;
    quad.textureCount = 4;
    quad.argb = 0xffffffff;
    quad.brightness = 1;
    quad.fullFrame = true;
    quad.sx = 1, quad.sy = m_h;
    quad.pass = pass;
    // Selects one of four presets: bit 0 for an alpha plane, bit 1 for the video's own preset
    // flag. A flagged video with alpha uses 2 + 1 = 3.
    quad.preset = ((m_video->GetFlags() & VIDEO_FLAG_PRESET) ? 2u : 0u) + (m_planes[3] ? 1u : 0u);
    ContentRender()->QuadDraw(quad);
}

bool CVideoContent::IsReady() { return !m_video || m_video->IsOpen(); }

// Text.

CTextContent::~CTextContent() {
    CinTextWrapFree(&m_lines);
    // The speaker goes with the sequence too: it is not told.
    if (m_voice)
        ContentRender()->VoiceRelease(m_voice);
    m_voice = 0;
}

bool CTextContent::Prepare() {
    const uint64_t speaker = GetProperty(50).value;
    CContent* found = speaker && GetSequence() ? GetSequence()->FindContent(speaker) : nullptr;
    // Only a model is accepted as speaker. The casts of m_speaker to CModel in ReleaseVoice and
    // Speak are unchecked and rely on this.
    m_speaker = found && found->GetKind() == CONTENT_MODEL ? found : nullptr;
    if (CScreen* screen = CinemaContextGet()->GetScreen())
        m_screenW = screen->GetWidth(), m_screenH = screen->GetHeight();
    return true;
}

// Render draws nothing while there are no lines, so the text disappears here.
void CTextContent::Stop() { CinTextWrapFree(&m_lines); }

void CTextContent::Pause() {
    if (m_voice)
        ContentRender()->VoicePause(m_voice, true);
}

void CTextContent::Resume() {
    if (m_voice)
        ContentRender()->VoicePause(m_voice, false);
}

void CTextContent::Trigger(unsigned trackType, const CinTriggerKeyData& key) {
    // A key reached in playback both lays out its text and speaks it; the layouts that Render asks
    // for pass false and stay silent.
    if (trackType == 40)
        Layout(key, true);
}

void CTextContent::ReleaseVoice() {
    if (!m_voice)
        return;
    // The model may have been given another text's voice since, so it is cleared only if it still
    // holds this one. It has to forget the voice before the release, or it would keep a dead
    // handle.
    if (auto* speaker = static_cast<CModel*>(m_speaker); speaker && speaker->GetVoice() == m_voice)
        speaker->TakeVoice(0);
    ContentRender()->VoiceRelease(m_voice);
    m_voice = 0;
}

void CTextContent::Speak(const CinTextResourceData& resource) {
    CScene* scene = GetSequence()->GetScene();
    ISceneNotify* host = scene->Notify();
    const auto* speaker = static_cast<const CModel*>(m_speaker);
    SceneVoice voice;
    // A host that provides texts is asked by its own text id, which Layout fetches before calling
    // here. Otherwise the voice is looked up by resource index and speaker identity, 0 standing
    // for no speaker.
    const bool found = host->ProvidesTexts(scene)
                           ? host->GetTextVoice(scene, m_textId, &voice)
                           : host->GetResourceVoice(scene, resource.index, speaker ? speaker->GetIdentity() : 0, &voice);
    // The previous line's voice ends here even when the new text has none of its own.
    ReleaseVoice();
    // A sequence paused part-way lays its text out without a voice.
    CSequence* sequence = GetSequence();
    if (!found || !voice.voiceId || (sequence->GetClock().Rate() == 0 && sequence->GetTime() != 0))
        return;
    m_voice = ContentRender()->VoiceCreate(voice.voiceId, voice.preferredId, voice.speaker);
    if (!m_voice)
        return;
    // With a speaker the model decides when to start the voice, while this content still owns and
    // releases it. Without one it starts at once.
    if (auto* model = static_cast<CModel*>(m_speaker))
        model->TakeVoice(m_voice);
    else
        ContentRender()->VoiceStart(m_voice);
}

// Replaces the current lines with those of one key: takes its alignment, size and font, finds the
// text, optionally speaks it, then wraps a private copy. Old lines are freed first, so a key whose
// text is not found leaves nothing on screen.
void CTextContent::Layout(const CinTriggerKeyData& key, bool fromKey) {
    CinTextWrapFree(&m_lines);
    m_anchor = key.flags1, m_alignH = key.flags2, m_alignV = key.flags3;
    // The size is a fraction of the picture width: 0 means the default 0.9, and anything else
    // below 0.1 is raised to it, so 0.05 becomes 0.1 while 0.5 stays.
    m_size = key.value1 == 0 ? 0.9f : (key.value1 <= 0.1f ? 0.1f : key.value1);
    // The font is looked up again only for a new name or when the last lookup found none.
    if (key.token2 != m_fontName || !m_font) {
        m_fontName = key.token2;
        m_font = ContentRender()->FontFind(key.token2, &m_fontSize);
    }
    // The text resource's entry in language 0, or the host's text by name.
    CScene* scene = GetSequence() ? GetSequence()->GetScene() : nullptr;
    const CinSceneData* data = scene ? scene->GetData() : nullptr;
    const char16_t* text = nullptr;
    const CinTextResourceData* laidOut = nullptr;
    for (uint32_t i = 0; data && i < data->resources.textResourceCount && !text; ++i) {
        const CinTextResourceData& resource = data->resources.textResource[i];
        if (resource.name != key.token1)
            continue;
        laidOut = &resource;
        ISceneNotify* host = scene->Notify();
        if (host->ProvidesTexts(scene)) {
            if (!m_textId)
                m_textId = host->GetTextId(scene, key.token1);
            text = scene->GetString(1, m_textId);
        } else if (resource.index) {
            text = scene->GetString(1, resource.index);
        } else {
            text = host->GetTextByName(scene, key.token1);
        }
        // The scene file's own entry is used only if the host or string table gave no text.
        for (uint32_t e = 0; !text && e < resource.textEntryCount; ++e)
            if (resource.textEntry[e].language == 0)
                text = resource.textEntry[e].text;
    }
    // Comes before the check for text, so a resource with a voice but no text is still heard.
    if (fromKey && laidOut)
        Speak(*laidOut);
    if (!text)
        return;
    // A text entry of the scene file may start at any byte: the lines are
    // made from an aligned copy.
    const size_t length = PackTextLength(text);
    auto* line = static_cast<char16_t*>(MEM_ALLOC((length + 1) * sizeof(char16_t), MemCategoryGetCinema()));
    PackTextCopy(text, line, length + 1);
    CScreen* screen = CinemaContextGet()->GetScreen();
    if (m_font) {
        const float pictureWidth = screen ? screen->GetFraming().pictureWidth * screen->GetWidth() : 0;
        // The wrap width never builds on less than 800: at size 0.9 a 1920 wide picture gives
        // 1728, and a 640 wide one gives 720 instead of 576.
        CinTextWrap(line, m_font, m_size * std::fmax(pictureWidth, 800.0f), m_fontSize, &m_lines);
        MEM_FREE(line);
    } else {
        // Without a font the copy itself becomes the only line. The array then owns it, so it must
        // not be freed here as it is after wrapping.
        m_lines.Add(line);
    }
}

void CTextContent::Render(unsigned pass) {
    (void)pass;
    CScreen* screen = CinemaContextGet()->GetScreen();
    const bool enabled = !IsDisabled();
    // Lines depend on the screen size, so a resize, a refresh or a change of the enabled state
    // lays out the key at the current time again. If there is no such key, the old lines stay.
    if (screen && GetSequence() &&
        (m_relayout || enabled != m_enabled || screen->GetWidth() != m_screenW || screen->GetHeight() != m_screenH)) {
        m_relayout = false, m_enabled = enabled;
        m_screenW = screen->GetWidth(), m_screenH = screen->GetHeight();
        if (const CinTriggerKeyData* key = FindKey(static_cast<float>(GetSequence()->GetTime()), 40))
            Layout(*key, false);
    }
    if (!Drawn(*this) || m_lines.Count() == 0)
        return;
    const float textScale = screen ? std::fmin(screen->GetTextScale(), 1.0f) : 1.0f;
    const float spacing = m_fontSize * 0.2f * textScale;
    const float alpha = GetValue(22) / 100.0f * GetOpacity() * 255.0f;
    for (uint32_t i = 0; i < m_lines.Count(); ++i) {
        TextLine line = {};
        line.text = m_lines[i];
        line.font = m_font;
        line.x = GetValue(24);
        // Lines are one font height plus the spacing apart. With a font size of 30 and a text
        // scale of 1 the spacing is 6, so the third line sits 72 below the first.
        line.y = GetValue(25) + static_cast<float>(i) * (m_fontSize + spacing);
        line.scaleX = GetValue(31) * textScale, line.scaleY = GetValue(32) * textScale;
        line.rotation = GetValue(1) / 180.0f * MATH_PI;
        line.argb = Argb(alpha, GetValue(7), GetValue(8), GetValue(9));
        line.anchor = m_anchor, line.alignH = m_alignH, line.alignV = m_alignV;
        ContentRender()->TextDraw(line);
    }
}

// Control.

bool CControl::Prepare() {
    m_wait = 0;
    return true;
}

// The key's flags1 picks the action and token1 names its target: a script for 0, a sequence for 2,
// 4, 5 and 6. Actions 1 and 3 work on the owning sequence instead. The lookup runs for every
// action and may find nothing, which the cases using it check.
void CControl::Trigger(unsigned trackType, const CinTriggerKeyData& key) {
    CSequence* owner = GetSequence();
    if (trackType != 34 || !owner)
        return;
    CScene* scene = owner->GetScene();
    CSequence* named = scene->FindSequence(key.token1);
    switch (key.flags1) {
        case 0:
            (void)owner->RunScript(key.token1);
            break;
        case 1:
            owner->Seek(key.value1);
            break;
        case 2:
            (void)scene->PlaySequence(key.token1, key.flags2, key.flags3 != 0);
            break;
        case 3:
            owner->Pause();
            break;
        case 4:
            if (named)
                named->Pause();
            break;
        case 5:
            if (named)
                named->Stop();
            break;
        case 6:
            // The wait does not follow the text's voice: it is the extra
            // delay alone.
            if (named)
                named->Pause();
            // The name is stored, not the pointer, so a sequence that no longer exists when the
            // wait ends is simply not found. There is room for one wait; a later key of this kind
            // replaces it.
            m_resume = key.token1;
            m_remaining = key.value1;
            m_wait = 2;
            break;
        default:
            break;
    }
}

void CControl::Apply(float, float) {
    if (m_wait != 2)
        return;
    // Counts down by frame time, not by the sequence times passed in. A delay of 0.5 with frames
    // of 0.2 leaves 0.3, then 0.1, then -0.1, so the sequence resumes on the third update.
    m_remaining -= CinemaContextGet()->GetLastFrameTime();
    if (m_remaining > 0)
        return;
    // Cleared before resuming, so one wait resumes its sequence once.
    m_wait = 0;
    if (CSequence* sequence = GetSequence()->GetScene()->FindSequence(m_resume))
        sequence->Resume();
}

// A new content class needs a case here before the default table can create it; a kind without one
// falls through to null.
ContentFactory ContentKindFactory(unsigned kind) {
    switch (kind) {
        case CONTENT_COLOR:
            return &Make<CColor>;
        case CONTENT_MUSIC:
            return &Make<CMusic>;
        case CONTENT_COLOR_FILTER:
            return &Make<CColorFilter>;
        case CONTENT_DIRECTIONAL_LIGHT:
            return &Make<CDirectionalLight>;
        case CONTENT_FRAMING:
            return &Make<CFraming>;
        case CONTENT_OVERLAY:
            return &Make<COverlay>;
        case CONTENT_MODEL:
            return &Make<CModel>;
        case CONTENT_POST_PROCESS:
            return &Make<CPostProcess>;
        case CONTENT_CONTROL:
            return &Make<CControl>;
        case CONTENT_TEXT:
            return &Make<CTextContent>;
        case CONTENT_VIDEO:
            return &Make<CVideoContent>;
        case CONTENT_SOUND:
            return &Make<CSound>;
        case CONTENT_POINT_LIGHT:
            return &Make<CPointLight>;
        default:
            return nullptr;
    }
}

}  // namespace Cinema
