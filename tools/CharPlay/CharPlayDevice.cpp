// vl2-charplay's keyboard display steps.

#include "tools/CharPlay/CharPlayDevice.h"

#include <cstdarg>
#include <cstdlib>
#include <map>

#include "Core/Collections/Array.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextSource.h"
#include "Vara/World/Device/DvGameWorld.h"
#include "Vara/World/Device/LcdApp.h"
#include "Vara/World/Device/LgDevice.h"
#include "Vara/World/Frame/WldChat.h"
#include "tests/Support/TestImage.h"
#include "tests/Vara/World/Device/DvTestImages.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace Device;

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("device", format, args);
    va_end(args);
}

// Null gives an empty string. Each UTF-16 unit from 0x80 up becomes one '?', so a character stored
// as a surrogate pair prints two.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// The display manager: both displays attached; the frames it is sent.
struct Manager {
    // The members are static because the operations below are lambdas without captures and have no
    // object to reach.
    static inline LcdNotificationSink notify;
    static inline LcdSoftButtonSink sinks[2];
    static inline std::vector<uint8_t> last[2];
    // These statics are not part of State, so the frame counts and last frames carry over a stop
    // and a new device-start.
    static inline unsigned frames[2];

    static const LcdManagerOps* Bind() {
        static const LcdManagerOps OPS = {
            [] { return LCD_OK; },
            [] { return LCD_OK; },
            [](LcdConnectContext* context, int* connection) {
                // The sink is copied, then called before the connect operation returns: both
                // displays are announced as arrived, kinds 0 and 1, on connection 1.
                notify = context->notify;
                *connection = 1;
                for (uint32_t kind = 0; kind < 2; ++kind)
                    notify.callback(1, notify.context, LCD_NOTIFY_DEVICE_ARRIVAL, kind);
                return LCD_OK;
            },
            [](int) { return LCD_OK; },
            [](int) { return LCD_OK; },
            [](int device, const LcdBitmapRecord* bitmap, uint32_t) {
                // The open operation below numbers devices as kind + 1, so device - 1 is the kind
                // again. The pixels are copied, since WriteFrames reads them in a later step.
                last[device - 1].assign(bitmap->pixels, bitmap->pixels + bitmap->bytes);
                ++frames[device - 1];
                return LCD_OK;
            },
            [](int, bool) { return LCD_OK; },
            [](int, int kind, const LcdSoftButtonSink* sink, int* device) {
                // The button sink is kept by kind so that device-press can call it as the display
                // would. Monochrome becomes device 1 and colour device 2.
                sinks[kind] = *sink;
                *device = kind + 1;
                return LCD_OK;
            },
        };
        return &OPS;
    }
};

// The pages' images.
std::vector<uint8_t> s_images[DEVICE_IMAGES];
uint32_t s_sizes[DEVICE_IMAGES][2];

// Each image is made at its first request and then kept. The vectors are not changed afterwards,
// so the returned pointer stays good. A pixel takes four bytes: a row of 100 pixels has a pitch of
// 400.
const uint8_t* Image(unsigned image, uint32_t* bytes, uint32_t dims[2], uint32_t* pitch) {
    if (s_images[image].empty())
        s_images[image] = DvTest::MakeImage(image, &s_sizes[image][0], &s_sizes[image][1]);
    dims[0] = s_sizes[image][0];
    dims[1] = s_sizes[image][1];
    *pitch = dims[0] * 4;
    *bytes = *pitch * dims[1];
    return s_images[image].data();
}

// The texts the device shows, in English.
class CStrings {
public:
    // Works in two passes. The first encodes each text and finds the highest id; the second points
    // a table at the records. The table can be filled only when the encoding is done, as it holds
    // bare pointers into them.
    void Install() {
        const std::pair<uint32_t, const char16_t*> texts[] = {
            {57214, u"%str1%"},         {49800, u"this map"},      {57215, u"World"},
            {57216, u"Points of Interest"}, {577460, u"Skill Points"}, {181477, u"Tasks"},
            {297273, u"Vistas"},        {317956, u"Waypoints"},    {318218, u"Level %num1% %str1%"},
            {48914, u"Warden"},         {1020, u"Harbour Reach"},
            {318212, u"Critical Chance"}, {318213, u"Defense"},   {318214, u"Health"},
            {318215, u"Power"},         {318447, u"World vs. World is not available on this map"},
            {318217, u"Next tally: %str1%"}, {49787, u"%str1%"},  {49780, u" %num1%"}};
        uint32_t count = 0;
        for (const auto& [id, text] : texts) {
            TArray<uint8_t>& record = m_records[id];
            TextWriteRecord(text, static_cast<unsigned>(std::u16string(text).size()), 0, &record);
            // The table is indexed directly by text id, so it must reach one past the highest:
            // 577460 here gives 577461 entries.
            count = std::max(count, id + 1);
        }
        // Ids without a text stay null in the table.
        m_table.assign(count, nullptr);
        for (auto& [id, record] : m_records)
            m_table[id] = record.Data();
        m_source.SetLanguage(0, count, m_table.data());
        // The source in use is remembered before it is replaced, so Remove can put it back.
        m_previous = TextGetSource();
        TextSetSource(&m_source);
        TextSetLanguage(0);
    }
    // Must run before this object is deleted, because until then the text system points at
    // m_source, whose table and records live here too.
    void Remove() { TextSetSource(m_previous); }

private:
    std::map<uint32_t, TArray<uint8_t>> m_records;
    std::vector<const uint8_t*> m_table;
    CTextMemorySource m_source;
    ITextSource* m_previous = nullptr;
};

// The world's chat lines (the match's among them) reach the device.
class CChat final : public IWldChat {
public:
    void AddCoded(uint32_t channel, uint32_t, TextCoded coded, const char16_t*) override {
        // A line that comes while no device context exists is dropped and uses up no key.
        if (DvContext* context = DvContextGet())
            context->OnChatLine(channel, ++m_key, 0, coded);
    }

private:
    // Raised before use, so the first line gets key 1 and each later line its own key.
    uint32_t m_key = 0;
};

// The game's world, on a world-versus-world map when the script says so
// (the tool travels to no map).
class CWorld final : public IDvWorld {
public:
    // Every question but IsOnWvwMap is passed on to this object; device-start gives it the image
    // source and the loaded map.
    DvGameWorld game;
    bool onWvwMap = false;

    bool HasControlledCharacter() override { return game.HasControlledCharacter(); }
    const char16_t* CharacterName() override { return game.CharacterName(); }
    uint32_t CharacterLevel() override { return game.CharacterLevel(); }
    TextCoded ProfessionName() override { return game.ProfessionName(); }
    uint32_t CharacterForm() override { return game.CharacterForm(); }
    TextCoded MapName() override { return game.MapName(); }
    uint32_t Attribute(unsigned index) override { return game.Attribute(index); }
    float Health() override { return game.Health(); }
    void Completion(uint32_t c, uint32_t v, uint32_t* done, uint32_t* total) override {
        game.Completion(c, v, done, total);
    }
    bool IsMapLoaded() override { return game.IsMapLoaded(); }
    bool IsOnWvwMap() override { return onWvwMap; }
    uint32_t WvwCountdownMs() override { return game.WvwCountdownMs(); }
    const void* LastCompletedTier() override { return game.LastCompletedTier(); }
    bool ScoreTier(uint32_t* start, uint32_t* end, float* bonus, TextCoded* name) override {
        return game.ScoreTier(start, end, bonus, name);
    }
    uint32_t CharacterWvwTeam() override { return game.CharacterWvwTeam(); }
    uint32_t TeamScore(uint32_t team) override { return game.TeamScore(team); }
    bool TeamHasWorld(uint32_t team) override { return game.TeamHasWorld(team); }
    TextCoded TeamName(uint32_t team) override { return game.TeamName(team); }
    const uint8_t* LockImage(unsigned image, uint32_t* bytes, uint32_t dims[2], uint32_t* pitch) override {
        return game.LockImage(image, bytes, dims, pitch);
    }
    void UnlockImage(unsigned image) override { game.UnlockImage(image); }
};

// Made by device-start and deleted by CharPlayDeviceStop. The device context, the chat and the
// text system hold pointers into it in between, so it lives on the heap at one address.
struct State {
    CWorld world;
    CStrings strings;
    CChat chat;
    bool running = false;
};
State* s_state = nullptr;

// Each frame moves the texts and then the device context by the same 16, and closes the text frame
// last, after the device has had its turn to use the texts.
void Advance(unsigned frames) {
    for (unsigned i = 0; i < frames; ++i) {
        TextAdvance(16);
        DvContextAdvance(16);
        TextFrameEnd();
    }
}

void WriteFrames(uint32_t number) {
    // The variable names the folder for the PNG files. Unset or empty, no files are written, but
    // the lines are still printed.
    const char* folder = std::getenv("VL_CHARPLAY_DEVICE_OUT");
    LgDevice* device = DvContextGet()->Device();
    for (int kind : {LCD_KIND_MONO, LCD_KIND_COLOR}) {
        const char* name = kind == LCD_KIND_MONO ? "mono" : "color";
        TestImage image;
        image.width = kind == LCD_KIND_MONO ? LCD_MONO_WIDTH : LCD_COLOR_WIDTH;
        image.height = kind == LCD_KIND_MONO ? LCD_MONO_HEIGHT : LCD_COLOR_HEIGHT;
        // The last frame received is used, not a new one drawn; a script advances the device first
        // to see a change.
        const std::vector<uint8_t>& pixels = Manager::last[kind];
        unsigned lit = 0;
        // A display that has received nothing has no pixels: the loop is skipped, the line reports
        // 0 bright pixels and no file is written.
        for (int i = 0; i < image.width * image.height && !pixels.empty(); ++i) {
            const bool mono = kind == LCD_KIND_MONO;
            // Monochrome has one byte per pixel, used for all three channels. Colour has four, in
            // the order blue, green, red and one ignored: pixel 10 starts at byte 40 and its red
            // is byte 42.
            const uint8_t r = mono ? pixels[i] : pixels[i * 4 + 2];
            const uint8_t g = mono ? pixels[i] : pixels[i * 4 + 1];
            const uint8_t b = mono ? pixels[i] : pixels[i * 4];
            image.rgb.insert(image.rgb.end(), {r, g, b});
            // A pixel adds 1 when at least one channel is above 128; exactly 128 does not count.
            // This gives a script a rough check of the picture without opening the file.
            lit += r > 128 || g > 128 || b > 128;
        }
        Print("frame %u: %s page %d, %u frames received, %u bright pixels", number, name,
              LgDeviceShownPage(device, kind), Manager::frames[kind], lit);
        if (folder && *folder && !pixels.empty()) {
            // The script's number tells the steps apart: frame 3 gives device-3-mono.png and
            // device-3-color.png. The same number used again names the same files.
            const std::string path = std::string(folder) + "/device-" + std::to_string(number) + "-" + name + ".png";
            TestWritePng(path, image);
        }
    }
}

void PrintTexts() {
    DvContext* context = DvContextGet();
    Print("character \"%s\", \"%s\", %u chat lines", Narrow(context->GetCharacterName()).c_str(),
          Narrow(context->GetCharacterTypeText()).c_str(), [&] {
              // The count comes back through the pointer, so a small lambda turns it into a value
              // for the print. The lines themselves are read further down.
              unsigned lines = 0;
              context->GetChatLines(&lines);
              return lines;
          }());
    // The match texts are read only when the context itself reports being in the match; otherwise
    // the text for an unavailable match is printed.
    if (context->IsInWvw())
        Print("wvw: %s; %s; %s; %s; own team %u; progress %u/%u", Narrow(context->GetWvwTimerText()).c_str(),
              Narrow(context->GetTeamScoreText(0)).c_str(), Narrow(context->GetTeamScoreText(1)).c_str(),
              Narrow(context->GetTeamScoreText(2)).c_str(), context->GetOwnWvwTeam(), context->GetWvwProgress(),
              context->GetWvwProgressMax());
    else
        Print("not in wvw: %s", Narrow(context->GetWvwUnavailableText()).c_str());
    unsigned count = 0;
    const DvChatLine* lines = context->GetChatLines(&count);
    for (unsigned i = 0; i < count; ++i)
        Print("chat line %u: %s", lines[i].keyLow, Narrow(lines[i].text.c_str()).c_str());
}

// The completion of the map and of the world, as the pages read it.
void PrintCompletion() {
    DvContext* context = DvContextGet();
    // Prints one line for the map and one for the world, each with a rounded percentage and then
    // every value type as done/total. A fraction of 0.256 prints as 26%.
    for (uint32_t completion : {DV_COMPLETION_MAP, DV_COMPLETION_WORLD}) {
        std::string counts;
        for (uint32_t value = 0; value < VALUE_TYPES; ++value)
            counts += (value ? ", " : "") + Narrow(context->GetValueName(value)) + " " +
                      std::to_string(context->GetCompletionDone(completion, value)) + "/" +
                      std::to_string(context->GetCompletionTotal(completion, value));
        Print("%s: %.0f%%; %s", Narrow(context->GetCompletionName(completion)).c_str(),
              static_cast<double>(context->GetCompletionFraction(completion) * 100.0f), counts.c_str());
    }
}

}  // namespace

bool CharPlayDeviceCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    // Every name with this prefix is claimed from here on, so a misspelt device- step returns true
    // with *ok false instead of being passed on as unknown.
    if (name.rfind("device-", 0) != 0)
        return false;
    *ok = true;
    if (name == "device-start" && n.empty()) {
        // A second start changes nothing and still holds.
        if (s_state)
            return true;
        s_state = new State;
        // The texts, the display manager, the images and the loaded map are all in place before
        // DvContextCreate, so the context can use them from its first moment. The chat is set
        // last, when there is a context to take its lines.
        s_state->strings.Install();
        LcdSetManagerBinder(&Manager::Bind);
        s_state->world.game.SetImageSource(&Image);
        s_state->world.game.SetMapLoaded(true);
        DvContextCreate(&s_state->world);
        WldSetChat(&s_state->chat);
        // Asked straight after creation, with no frame advanced in between.
        Print("the display manager is bound: %s", DvContextGet()->Device()->HasApp() ? "both displays" : "none");
        return true;
    }
    // All other steps need the context that device-start makes, so before it they fail here and
    // the code below may use s_state freely.
    if (!s_state) {
        *ok = false;
        return true;
    }
    if (name == "device-advance" && n.size() == 1) {
        Advance(n[0]);
    } else if (name == "device-press" && n.size() == 2) {
        // Display kind n[0] (0 monochrome, 1 colour), buttons n[1].
        *ok = n[0] < 2 && Manager::sinks[n[0]].callback;
        // The display kind is checked before it indexes the sinks. The callback is null until the
        // device has registered for that display's buttons, and the step then fails.
        if (*ok) {
            // A press is two calls with a frame after each: the button bits, then 0 for all
            // buttons released. The frame between them lets the device see the buttons down. Kind
            // 1 is reported as device 2, as the open operation numbered it.
            Manager::sinks[n[0]].callback(static_cast<int>(n[0]) + 1, n[1], Manager::sinks[n[0]].context);
            Advance(1);
            Manager::sinks[n[0]].callback(static_cast<int>(n[0]) + 1, 0, Manager::sinks[n[0]].context);
            Advance(1);
        }
    } else if (name == "device-wvw-map" && n.size() == 1) {
        // Any number but 0 means being on such a map. The flag is read when the device next asks.
        s_state->world.onWvwMap = n[0] != 0;
    } else if (name == "device-frame" && n.size() == 1) {
        WriteFrames(n[0]);
    } else if (name == "device-texts" && n.empty()) {
        PrintTexts();
    } else if (name == "device-completion" && n.empty()) {
        PrintCompletion();
    } else {
        *ok = false;
    }
    return true;
}

void CharPlayDeviceStop() {
    if (!s_state)
        return;
    // Undoes device-start from the outside in. The chat goes first so no line arrives during the
    // teardown, then the context, which holds a pointer to the world in s_state, and then the
    // binder.
    WldSetChat(nullptr);
    DvContextDestroy();
    LcdSetManagerBinder(nullptr);
    // The former text source returns before the delete below frees the one in s_state.
    s_state->strings.Remove();
    delete s_state;
    // Null again, so a second stop does nothing and device-start can build everything anew.
    s_state = nullptr;
}
