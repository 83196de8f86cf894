// vl2-cinema: writes one cinema scene (two cameras and a cut, a model with
// animation keys, two lights, a text, a sound and a letterbox framing) at
// scene versions 0, 17 and 36, plays each through the cinema context on the
// null device through the cinema renderer, and prints per frame the camera
// pose, the bars the renderer drew, the animation keys the model plays and
// the sound's volume. With --version N only that version plays; without,
// all three play and the tool fails when their frames differ.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Cinema/CinCamera.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Engine/Cinema/Content/CinContentRender.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestNullDevice.h"

namespace {

using namespace Cinema;

// At 0.125 s each, 48 frames cover 6 s. Frame 0 runs before Play, so 47 updates, 5.875 s, follow
// it, enough to pass the sequence length of 5.5 s.
constexpr unsigned FRAMES = 48;
// 125 ms is an eighth of a second, which a float holds exactly, so the step passed to Update
// carries no rounding.
constexpr uint32_t FRAME_MS = 125;

// Borrowed pointer to the text of the version now playing. PlayVersion must set it before the
// first Print, which dereferences it unchecked.
std::string* s_out;

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends to the current text without adding a newline, so one frame's line can be built from
// several calls, including those the Printer makes during the frame. One call adds at most 511
// characters; vsnprintf cuts off the rest.
void Print(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    *s_out += line;
}

// The contents draw through the cinema renderer; the models and sounds
// they hand it are printed here instead: the animation keys that reach the
// model and the sound's volume changes.
struct Printer final : IContentRender {
    explicit Printer(CRenderer* renderer) : real(renderer) {}
    CRenderer* real;
    // Only its address matters: ModelLoad returns it as a non-null handle, the same one for every
    // load.
    int model = 0;
    // Last volume printed. It starts below the scene's volume keys of 0.4 and 0.8, so the first
    // volume set is printed too.
    float volume = -1;
    void* ModelLoad(const char16_t*, uint64_t, uint32_t) override { return &model; }
    void ModelPlay(void*, const ModelAnimation& a) override {
        Print(" play(model animation %llx blend %.2f offset %.3f)", static_cast<unsigned long long>(a.name),
              static_cast<double>(a.blend), static_cast<double>(a.offset));
    }
    // The name itself serves as the handle, so SoundSetVolume can print which sound it was called
    // for without a lookup.
    uint64_t SoundCreate(uint64_t name) override { return name; }
    void SoundSetVolume(uint64_t sound, float value) override {
        // Repeated values stay out of the output. The one remembered volume is shared by all
        // handles, which is enough for the scene's single sound group.
        if (value != volume)
            Print(" volume(sound %llx %.2f)", static_cast<unsigned long long>(sound), static_cast<double>(value));
        volume = value;
    }
    // From here on the calls pass unchanged to the real renderer, whose own counts PlayVersion
    // reads for the bars.
    void QuadDraw(const ContentQuad& quad) override { real->QuadDraw(quad); }
    CGrFont* FontFind(uint64_t name, float* size) override { return real->FontFind(name, size); }
    void TextDraw(const TextLine& line) override { real->TextDraw(line); }
    void EnvironmentMapBind(const char16_t* path) override { real->EnvironmentMapBind(path); }
    void* TextureLoad(const char16_t* path) override { return real->TextureLoad(path); }
    bool TextureIsReady(void* texture) override { return real->TextureIsReady(texture); }
    void TextureRelease(void* texture) override { real->TextureRelease(texture); }
    void PassBegin(unsigned pass) override { real->PassBegin(pass); }
    void ShaderConstantSet(uint32_t token, const float value[4]) override { real->ShaderConstantSet(token, value); }
    void PostProcessSet(const float* values, unsigned count) override { real->PostProcessSet(values, count); }
    bool PostProcessHasFlags(uint32_t bits) override { return real->PostProcessHasFlags(bits); }
    void PostProcessSetFlags(uint32_t bits) override { real->PostProcessSetFlags(bits); }
    void PostProcessClearFlags(uint32_t bits) override { real->PostProcessClearFlags(bits); }
    void PostProcessFade(bool in, float seconds) override { real->PostProcessFade(in, seconds); }
    void PostProcessResetBlocks() override { real->PostProcessResetBlocks(); }
    void PostProcessAdvance(float seconds) override { real->PostProcessAdvance(seconds); }
};

// Holds the whole scene in fixed arrays joined by raw pointers into the same object. A copy would
// still point into the original, and the object must stay alive while CinSceneWrite reads it.
struct Scene {
    CinCurveKeyData xA[3] = {{0, -400, 0, 0}, {3, 0, 100, 50}, {6, 400, 0, 0}};
    CinCurveKeyData zA[2] = {{0, -120, 0, 0}, {6, -60, 0, 0}};
    CinCurveKeyData yawA[2] = {{0, 170, 0, 0}, {6, 200, 20, 0}};  // wraps past 180
    CinCurveKeyData pitchA[1] = {{0, -10, 0, 0}};
    CinCurveKeyData fovA[2] = {{0, 60, 0, 0}, {5, 90, 0, 0}};
    CinCurveKeyData yB[2] = {{0, 300, 0, 0}, {6, 100, 0, 0}};
    CinCurveKeyData rollB[1] = {{0, 15, 0, 0}};
    CinTriggerKeyData cuts[3] = {};
    CinTriggerKeyData animations[3] = {};
    CinCurveKeyData volume[2] = {{0, 0.4f, 0, 0}, {3, 0.8f, 0, 0}};
    CinTrackData cameraA[5] = {};
    CinTrackData cameraB[2] = {};
    CinTrackData cut[1] = {};
    CinTrackData model[1] = {};
    CinTrackData sound[1] = {};
    CinPropertyData framing[1] = {};
    CinPropertyData modelFile[1] = {};
    CinPropertyData soundEvent[1] = {};
    CinTrackGroupData groups[9] = {};
    CinSequenceData sequence = {};
    CinSceneData scene = {};

    // Keeps the pointer to the keys rather than copying them, so they must outlive the track. The
    // trigger fields stay zero.
    static CinTrackData Curve(uint8_t type, CinCurveKeyData* keys, uint32_t count) {
        CinTrackData t = {};
        t.type = type;
        t.curveKey = keys;
        t.curveKeyCount = count;
        return t;
    }
    static CinTrackData Triggers(uint8_t type, CinTriggerKeyData* keys, uint32_t count) {
        CinTrackData t = {};
        t.type = type;
        t.triggerKey = keys;
        t.triggerKeyCount = count;
        return t;
    }
    // Leaves the property fields zero; groups that have properties get them afterwards in the
    // constructor.
    static CinTrackGroupData Group(uint64_t name, uint8_t kind, CinTrackData* tracks, uint32_t count) {
        CinTrackGroupData g = {};
        g.name = name;
        g.type = kind;
        g.track = tracks;
        g.trackCount = count;
        return g;
    }

    // Links the scene from the bottom up: keys into tracks, tracks into groups, groups into the
    // sequence. The counts are written by hand and must match the array sizes declared above.
    Scene() {
        cameraA[0] = Curve(24, xA, 3);
        cameraA[1] = Curve(26, zA, 2);
        cameraA[2] = Curve(29, yawA, 2);
        cameraA[3] = Curve(27, pitchA, 1);
        cameraA[4] = Curve(13, fovA, 2);
        cameraB[0] = Curve(25, yB, 2);
        cameraB[1] = Curve(28, rollB, 1);
        // The cut goes from 0xCA to 0xCB at 2.5 and back at 4.5, all before the sequence ends at
        // 5.5. These values must equal the names of the two camera groups below.
        const float cutTimes[3] = {0, 2.5f, 4.5f};
        const uint64_t cutNames[3] = {0xCA, 0xCB, 0xCA};
        for (int i = 0; i < 3; ++i) {
            cuts[i].time = cutTimes[i];
            cuts[i].token1 = cutNames[i];
            // Gives times 1.0, 2.5 and 4.0 with value1 0.25, 0.5 and 0.75. The second key falls on
            // the same moment as the cut to 0xCB.
            animations[i].time = 1.0f + 1.5f * static_cast<float>(i);
            animations[i].value1 = 0.25f * static_cast<float>(i + 1);
            animations[i].flags1 = 1;
        }
        cut[0] = Triggers(6, cuts, 3);
        model[0] = Triggers(3, animations, 3);
        sound[0] = Curve(50, volume, 2);
        modelFile[0].type = 38;
        modelFile[0].value = 0x3D0;
        soundEvent[0].type = 69;
        soundEvent[0].value = 0x5D;
        framing[0].type = 20;
        framing[0].value = 1;
        groups[0] = Group(0xCA, CONTENT_CAMERA, cameraA, 5);
        groups[1] = Group(0xCB, CONTENT_CAMERA, cameraB, 2);
        groups[2] = Group(0xCC, CONTENT_CAMERA_CUT, cut, 1);
        groups[3] = Group(0xD0, CONTENT_MODEL, model, 1);
        // The lights and the text carry neither tracks nor properties, so a null pointer goes with
        // a zero count.
        groups[4] = Group(0xD1, CONTENT_DIRECTIONAL_LIGHT, nullptr, 0);
        groups[5] = Group(0xD2, CONTENT_POINT_LIGHT, nullptr, 0);
        groups[6] = Group(0xD3, CONTENT_TEXT, nullptr, 0);
        groups[7] = Group(0xD4, CONTENT_SOUND, sound, 1);
        groups[8] = Group(0xD5, CONTENT_FRAMING, nullptr, 0);
        groups[3].prop = modelFile;
        groups[3].propCount = 1;
        groups[7].prop = soundEvent;
        groups[7].propCount = 1;
        groups[8].prop = framing;
        groups[8].propCount = 1;
        sequence.name = 0x51;
        sequence.length = 5.5f;
        sequence.trackGroup = groups;
        sequence.trackGroupCount = 9;
        scene.sequence = &sequence;
        scene.sequenceCount = 1;
    }
};

// The frames of the scene written at the version; false when it did not play.
bool PlayVersion(unsigned version, std::string* out) {
    // Comes first because both this function and the Printer's callbacks write through it.
    s_out = out;
    Scene data;
    TArray<uint8_t> bytes;
    // A failed write returns before the renderer or the context is set up, so there is nothing to
    // undo.
    if (!CinSceneWrite(data.scene, version, &bytes)) {
        std::fprintf(stderr, "vl2-cinema: the scene does not fit version %u\n", version);
        return false;
    }
    CRenderer renderer;
    renderer.Install();
    // The printer wraps the renderer and is set before the scene is loaded, so content that asks
    // for a model or sound reaches the printer.
    Printer printer(&renderer);
    ContentSetRender(&printer);
    CContext* context = CinemaContextGet();
    context->Init();
    // Each version starts from the same fake time, so the clock cannot make their outputs differ.
    FileTime now = TIME_FILETIME_2001;
    CFakeClock::SetFileTime(now);
    CScene* scene = context->LoadSceneFromImage(bytes.Data(), bytes.Count(), nullptr);
    uint32_t size[2] = {};
    GrDeviceGetTargetSize(size);
    Print("picture %ux%u, letterbox mode 1\n", size[0], size[1]);
    bool played = false;
    for (unsigned frame = 0; frame < FRAMES; ++frame) {
        // Frame 0 updates and renders the loaded scene before it is played, so the output also
        // shows that state.
        if (frame == 1)
            scene->Play(0);
        // FileTime counts units of 100 ns, 10000 to the millisecond, so a frame adds 1,250,000.
        // The clock and the step given to Update must advance by the same amount.
        now += FileTime{FRAME_MS} * 10000;
        CFakeClock::SetFileTime(now);
        // Printed before Update, so a state change made by the update shows on the next frame's
        // line.
        Print("frame %2u state %u", frame, scene->GetState());
        context->Update(FRAME_MS / 1000.0f);
        // The counts are read after each of the three passes and added up, giving one figure per
        // frame.
        unsigned bars = 0;
        for (unsigned pass = 0; pass < 3; ++pass) {
            renderer.Render(pass);
            bars += renderer.GetCounts().bars;
        }
        Coord3f position;
        float yaw = 0, pitch = 0, roll = 0, fov = 0;
        // Without a camera pose the line keeps only the state and whatever the Printer added. One
        // frame with a pose is enough for the version to count as played.
        if (context->GetCameraAngles(&position, &yaw, &pitch, &roll, &fov)) {
            played = true;
            const ScreenFraming& f = context->GetScreen()->GetFraming();
            Print(" t %.3f camera (%.2f, %.2f, %.2f) yaw %.4f pitch %.4f roll %.4f fov %.4f bars %u (%.3f %.3f %.3f "
                  "%.3f)",
                  static_cast<double>(scene->GetTime()), static_cast<double>(position.x),
                  static_cast<double>(position.y), static_cast<double>(position.z), static_cast<double>(yaw),
                  static_cast<double>(pitch), static_cast<double>(roll), static_cast<double>(fov), bars,
                  static_cast<double>(f.top), static_cast<double>(f.bottom), static_cast<double>(f.left),
                  static_cast<double>(f.right));
        }
        Print("\n");
    }
    Print("finished %s\n", scene->GetState() == SCENE_STATE_FINISHED ? "yes" : "no");
    // Takes things down in reverse order of setup: the scene, then the context that loaded it,
    // then the renderer.
    scene->Release();
    context->Shutdown();
    renderer.Uninstall();
    return played;
}

}  // namespace

// Exits with 2 for bad arguments, 1 when the device does not open, a version does not play or the
// outputs differ, and 0 otherwise.
int main(int argc, char** argv) {
    int only = -1;
    for (int i = 1; i < argc; ++i) {
        // The option needs a value after it, which ++i consumes; as the last argument it falls
        // through to the usage text.
        if (!std::strcmp(argv[i], "--version") && i + 1 < argc) {
            only = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: vl2-cinema [--version 0..36]\n");
            return 2;
        }
    }
    // The cast keeps the comparison signed. Unsigned, the default of -1 would become a huge number
    // and be rejected.
    if (only > static_cast<int>(CIN_SCENE_VERSION)) {
        std::fprintf(stderr, "usage: vl2-cinema [--version 0..36]\n");
        return 2;
    }
    CGrDevice* device = TestNullDeviceStart(1280, 720);
    if (!device) {
        std::fprintf(stderr, "vl2-cinema: the null device did not open (no display? set SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    CFakeClock clock;
    const unsigned versions[3] = {0, 17, CIN_SCENE_VERSION};
    std::string outputs[3];
    int result = 0;
    for (unsigned i = 0; i < 3; ++i) {
        if (only >= 0 && static_cast<unsigned>(only) != versions[i])
            continue;
        // A version that fails still has its collected text printed, and the loop goes on to the
        // next.
        if (!PlayVersion(versions[i], &outputs[i]))
            result = 1;
        std::printf("version %u\n%s", versions[i], outputs[i].c_str());
    }
    // Comparing neighbours is enough to show all three equal. Three failed writes would leave
    // three equal empty texts, so the success message below also requires that result is still 0.
    if (only < 0 && (outputs[0] != outputs[1] || outputs[1] != outputs[2])) {
        std::fprintf(stderr, "vl2-cinema: the versions play differently\n");
        result = 1;
    } else if (only < 0 && !result) {
        std::printf("vl2-cinema: versions 0, 17 and 36 play alike\n");
    }
    GrDeviceRelease(device);
    return result;
}
