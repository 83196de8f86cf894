/*
 * Plays both neighbours of the display context: the manager that receives its frames and the game
 * that supplies its values. The context connects through the operation table Bind returns and
 * hands over its callbacks; Notify and Press later call these as the real manager would. On the
 * other side it reads the fake world, whose fields a test may change between frames. The manager's
 * state is static and outlives a test, so Reset must run before each use, whereas a fake world
 * starts fresh with its owner.
 */
#pragma once
// The keyboard display under test: a display manager of the test's own bound
// through the manager's operation table, which keeps the frames it receives,
// and a game that reports a character, completion counts and a
// world-versus-world match, with images drawn for the pages.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Vara/World/Device/DvContext.h"
#include "Vara/World/Device/LcdApp.h"
#include "Vara/World/Device/LgDevice.h"
#include "tests/Vara/World/Device/DvTestImages.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Support/TestImage.h"

namespace DvTest {

using namespace Device;

// All members are static because the operations are plain functions without an object to work on.
// Arrays are indexed by display kind. Nothing here takes a lock, so a test that calls in from
// another thread must join it before reading on.
struct FakeManager {
    static inline bool installed = true;
    static inline bool present[2] = {true, true};
    static inline bool open[2] = {};
    static inline int inits = 0, deinits = 0, connects = 0, opens = 0;
    static inline LcdNotificationSink notify;
    static inline LcdSoftButtonSink sinks[2];
    static inline std::vector<std::vector<uint8_t>> frames[2];
    static inline std::vector<uint32_t> priorities[2];
    static inline bool foreground[2] = {};

    // Also drops the stored callbacks, which point into a context that may be gone.
    static void Reset() {
        installed = true;
        present[0] = present[1] = true;
        open[0] = open[1] = false;
        inits = deinits = connects = opens = 0;
        notify = {};
        sinks[0] = sinks[1] = {};
        frames[0].clear(), frames[1].clear();
        priorities[0].clear(), priorities[1].clear();
        foreground[0] = foreground[1] = false;
    }
    static const LcdManagerOps* Bind() {
        // The entries are filled in by position, so their order must match the fields of
        // LcdManagerOps.
        static const LcdManagerOps OPS = {
            [] { return ++inits, LCD_OK; },
            [] { return ++deinits, LCD_OK; },
            [](LcdConnectContext* context, int* connection) {
                ++connects;
                // Kept before the displays are announced, because the announcements below go
                // through it and so does Notify later.
                notify = context->notify;
                *connection = 7;
                // The attached displays are announced at once.
                for (uint32_t kind = 0; kind < 2; ++kind)
                    if (present[kind])
                        notify.callback(7, notify.context, LCD_NOTIFY_DEVICE_ARRIVAL, kind);
                return LCD_OK;
            },
            [](int) { return LCD_OK; },
            [](int device) {
                // A device handle is the kind plus one, so that 0 is never a valid handle; taking
                // one off gives the array index again.
                open[device - 1] = false;
                return LCD_OK;
            },
            [](int device, const LcdBitmapRecord* bitmap, uint32_t priority) {
                // An open display is required for a frame to be kept, so frame counts tell what an
                // attached device would have received.
                if (!open[device - 1])
                    return 1167u;  // the device is not attached
                // The pixels are copied, so the kept frame does not change when the caller draws
                // the next one into its buffer.
                frames[device - 1].emplace_back(bitmap->pixels, bitmap->pixels + bitmap->bytes);
                priorities[device - 1].push_back(priority);
                return LCD_OK;
            },
            [](int device, bool on) {
                foreground[device - 1] = on;
                return LCD_OK;
            },
            [](int, int kind, const LcdSoftButtonSink* sink, int* device) {
                if (!present[kind])
                    return 1167u;
                ++opens;
                open[kind] = true;
                // The callback is copied for Press, which can be used only after the display was
                // opened.
                sinks[kind] = *sink;
                *device = kind + 1;
                return LCD_OK;
            },
        };
        // A null table stands for a machine without the display manager.
        return installed ? &OPS : nullptr;
    }
    // What the manager's thread does.
    static void Notify(uint32_t code, uint32_t kind) { notify.callback(7, notify.context, code, kind); }
    // Runs the callback on the calling thread and passes the whole button state, not a change: 0
    // means that all buttons are up.
    static void Press(int kind, uint32_t buttons) { sinks[kind].callback(kind + 1, buttons, sinks[kind].context); }
    static size_t FrameCount(int kind) { return frames[kind].size(); }

    static TestImage LastFrame(int kind) {
        TestImage image;
        // The image keeps its default size here, which lets callers tell that no frame came.
        if (frames[kind].empty())
            return image;
        const std::vector<uint8_t>& pixels = frames[kind].back();
        image.width = kind == LCD_KIND_MONO ? LCD_MONO_WIDTH : LCD_COLOR_WIDTH;
        image.height = kind == LCD_KIND_MONO ? LCD_MONO_HEIGHT : LCD_COLOR_HEIGHT;
        for (int i = 0; i < image.width * image.height; ++i) {
            if (kind == LCD_KIND_MONO) {
                // A monochrome frame has one byte per pixel, with the limit between 128 and 129:
                // 128 turns black and 129 white.
                const uint8_t v = pixels[i] > 128 ? 255 : 0;
                image.rgb.insert(image.rgb.end(), {v, v, v});
            } else {
                // Colour frames have four bytes per pixel, blue first. The order is turned round
                // to red, green, blue and the fourth byte is left out.
                image.rgb.insert(image.rgb.end(), {pixels[i * 4 + 2], pixels[i * 4 + 1], pixels[i * 4]});
            }
        }
        return image;
    }
};

// A game reduced to fields that tests set directly. The defaults describe a loaded map without a
// character and outside WvW, so the splash pages come first.
struct FakeWorld final : IDvWorld {
    bool character = false;
    bool mapLoaded = true;
    bool wvw = false;
    uint32_t level = 12;
    uint32_t countdownMs = 185000;
    // Entry 0 is filler, so that team numbers 1 to 3 index the array directly.
    uint32_t scores[4] = {0, 310, 420, 150};  // by team 1 to 3
    bool teamWorld[4] = {false, true, true, true};
    uint32_t characterTeam = 2;
    uint32_t tierStart = 150, tierEnd = 600;
    // Its address alone identifies the completed tier. As it stays the same, the tier never seems
    // to change.
    int tierToken = 1;
    bool hasBonus = true;
    float bonusValue = 4.6f;
    // The first index is the completion, map or world, and the second the value. For the map the
    // sums are 21 done out of 38.
    uint32_t done[2][VALUE_TYPES] = {{3, 2, 11, 1, 4}, {120, 40, 300, 22, 80}};
    uint32_t totals[2][VALUE_TYPES] = {{8, 4, 15, 2, 9}, {400, 100, 900, 60, 200}};
    // Being listed is what counts, not the number stored: an entry with 0 also hides its image.
    // Erase the entry to let the image load.
    std::map<unsigned, int> missing;  // images not loaded yet
    std::vector<std::vector<uint8_t>> images;
    uint32_t sizes[DEVICE_IMAGES][2] = {};
    // Nothing in this struct clears the counts, so a fixture that wants them per frame has to do
    // so itself.
    std::map<unsigned, int> locksThisFrame;
    int locks = 0, unlocks = 0;

    FakeWorld() {
        images.resize(DEVICE_IMAGES);
        for (unsigned i = 0; i < DEVICE_IMAGES; ++i)
            images[i] = MakeImage(i, &sizes[i][0], &sizes[i][1]);
    }
    bool HasControlledCharacter() override { return character; }
    const char16_t* CharacterName() override { return u"Ilsa Marrowind"; }
    uint32_t CharacterLevel() override { return level; }
    TextCoded ProfessionName() override { return TextEncodeStr(901); }
    uint32_t CharacterForm() override { return 2; }
    TextCoded MapName() override { return TextEncodeStr(900); }
    uint32_t Attribute(unsigned index) override { return index == 1 ? 1016 : index == 2 ? 37 : 1208; }
    float Health() override { return 11644.2f; }
    void Completion(uint32_t completion, uint32_t value, uint32_t* d, uint32_t* t) override {
        *d = done[completion][value];
        *t = totals[completion][value];
    }
    bool IsMapLoaded() override { return mapLoaded; }
    bool IsOnWvwMap() override { return wvw; }
    uint32_t WvwCountdownMs() override { return countdownMs; }
    const void* LastCompletedTier() override { return &tierToken; }
    // Reports success even without a bonus name, so the caller has to notice the empty text
    // itself.
    bool ScoreTier(uint32_t* start, uint32_t* end, float* bonus, TextCoded* name) override {
        *start = tierStart;
        *end = tierEnd;
        *bonus = bonusValue;
        *name = hasBonus ? TextEncodeStr(920) : TextCoded();
        return true;
    }
    uint32_t CharacterWvwTeam() override { return characterTeam; }
    uint32_t TeamScore(uint32_t team) override { return scores[team]; }
    bool TeamHasWorld(uint32_t team) override { return teamWorld[team]; }
    // Teams 1 to 3 map to the strings 910 to 912, so team 2 is "Bluewater Reach".
    TextCoded TeamName(uint32_t team) override { return TextEncodeStr(909 + team); }
    const uint8_t* LockImage(unsigned image, uint32_t* bytes, uint32_t dims[2], uint32_t* pitch) override {
        // Returns before counting, so locks holds successful calls only and can be compared with
        // unlocks.
        if (missing.count(image))
            return nullptr;
        ++locks;
        ++locksThisFrame[image];
        // The pixels are four bytes each without padding. A 320 by 240 background has a pitch of
        // 1280 and 307200 bytes in all.
        dims[0] = sizes[image][0];
        dims[1] = sizes[image][1];
        *pitch = dims[0] * 4;
        *bytes = *pitch * dims[1];
        // The pointer stays valid after the unlock too, since the images are not changed once the
        // constructor has filled them.
        return images[image].data();
    }
    void UnlockImage(unsigned) override { ++unlocks; }
};

// The texts the context decodes.
inline void SetDeviceStrings(CTestStrings* strings) {
    // The ids must match those the context and the fake world ask for. Entries with %str1% or
    // %num1% take parameters: "Level %num1% %str1%" with 12 and "Warden" gives "Level 12 Warden".
    const std::pair<uint32_t, const char16_t*> texts[] = {
        {57214, u"%str1%"},       {49800, u"Unknown map"},
        {57215, u"World"},        {57216, u"Points of Interest"},
        {577460, u"Skill Points"}, {181477, u"Tasks"},
        {297273, u"Vistas"},      {317956, u"Waypoints"},
        {318218, u"Level %num1% %str1%"}, {318212, u"Critical Chance"},
        {318213, u"Defense"},     {318214, u"Health"},
        {318215, u"Power"},       {61022, u"Next bonus: %num1% %str1%"},
        {318447, u"World vs. World is not available on this map"}, {318217, u"Next tally: %str1%"},
        {49787, u"%str1%"},       {49780, u" %num1%"},
        {900, u"Harrow Vale"},    {901, u"Warden"},
        {910, u"Redfen Keep"},    {911, u"Bluewater Reach"},
        {912, u"Greenmoor"},      {920, u"Gatherer"}};
    // All go into language 0, the one the device fixtures select.
    for (const auto& [id, text] : texts)
        strings->Set(0, id, text);
}

inline std::string Narrow8(const std::u16string& text) { return Narrow(text); }

}  // namespace DvTest
