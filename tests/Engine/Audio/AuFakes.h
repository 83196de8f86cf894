/*
 * Recording fakes that give the engine canned answers, and a fixture that runs the engine on them
 * under a clock the test moves. The fixture installs FakeHooks and the fake clock first, and Start
 * then launches the engine against both. The engine's calls land in FakeHooks, where MixerUpdate
 * counts frames; RunFrame advances the clock and waits for that count to change. Calls can arrive
 * on the audio thread while the test reads, so the recorded lists sit behind a mutex and the
 * counters are atomic.
 */
#pragma once
// Recording stand-ins for the audio modules that are not written yet, and the
// fixture that runs the whole engine on the manual null sink.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/Mix/AuMixDevice.h"

namespace AuTest {

// A script that is also its own variable container. Release only lowers the count and never
// deletes, so the test owns the object and can still read the count after the engine has let go.
class FakeScript final : public IAuScript, public IAuScriptContainer {
public:
    explicit FakeScript(uint32_t id) : m_id(id) {}
    void AddRef() override { m_refs.fetch_add(1); }
    void Release() override { m_refs.fetch_sub(1); }
    unsigned GetRefCount() const override { return m_refs.load(); }
    uint32_t GetId() const override { return m_id; }
    bool LoadFromFile(const char16_t*, uint32_t, IAuEmitter*) override { return true; }
    // A length of zero is the way to provoke a failed load; the data itself is not looked at.
    bool LoadFromMemory(const void*, uint32_t length, IAuEmitter*) override { return length > 0; }
    void Start() override { started = true; }
    void Stop() override { stopped = true; }
    void Step() override {}
    bool IsFinished() const override { return finished.load(); }
    void Cleanup() override {}
    const char16_t* GetFileName() const override { return u"x.txt"; }
    bool GetReloadMark() const override { return false; }
    void Reload(const char16_t*, bool) override {}
    void PostEvent(int kind, const uint32_t*, unsigned, float) override { lastEvent = kind; }
    // Pitch and volume go into plain floats, unlike the atomic flags, so a reader on another
    // thread needs its own ordering with this call.
    void PlaySound(uint32_t, uint32_t, float pitch, float volume, uint32_t) override {
        playedPitch = pitch;
        playedVolume = volume;
    }
    void DropDeviceObjects() override {}
    void RecreateDeviceObjects() override {}
    PropertySet* GetProperties() override { return nullptr; }
    IAuScriptContainer* GetVariables() override { return this; }
    // Its variables: a table with "num" = 2.5 and "list" = [7, 8].
    int GetKind() const override { return KIND_TABLE; }
    bool GetMember(Token64 name, Value* out) const override;
    bool GetItem(int, Value*) const override { return false; }
    void GetText(TString<char16_t>* out) const override { *out = u"{table}"; }

    // Starts at one for the creator's reference, so a balanced engine leaves it at one.
    std::atomic<unsigned> m_refs{1};
    std::atomic<bool> finished{false};
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    std::atomic<int> lastEvent{0};
    float playedPitch = 0.0f;
    float playedVolume = 0.0f;

private:
    uint32_t m_id;
};

// An array of numbers, or a table of named containers.
class FakeContainer final : public IAuScriptContainer {
public:
    // Only reported through GetKind. The lookups ignore it: GetMember searches members and GetItem
    // indexes items whatever the kind is.
    int kind = KIND_ARRAY;
    std::vector<float> items;
    std::vector<std::pair<Token64, IAuScriptContainer*>> members;
    int GetKind() const override { return kind; }
    bool GetMember(Token64 name, Value* out) const override {
        // The first match wins if a name was added twice. The container pointer is borrowed, so
        // the nested container must outlive this one.
        for (const auto& m : members)
            if (m.first == name) {
                out->kind = VALUE_CONTAINER;
                out->container = m.second;
                return true;
            }
        return false;
    }
    bool GetItem(int index, Value* out) const override {
        // With three items, 0 to 2 succeed; 3 and -1 return false and leave out untouched.
        if (index < 0 || static_cast<size_t>(index) >= items.size())
            return false;
        out->kind = VALUE_FLOAT;
        out->number = items[static_cast<size_t>(index)];
        return true;
    }
    void GetText(TString<char16_t>* out) const override { *out = u"[...]"; }
};

// The plain pointers, such as nextScript and globalArray, have no lock, so set them before the
// engine can ask for them.
class FakeHooks : public IAuEngineHooks {
public:
    // Takes m_mutex itself, and the mutex is not recursive, so it must not be called with the lock
    // held.
    void Record(const char* what) {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back(what);
    }
    bool Called(const std::string& what) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& c : calls)
            if (c == what)
                return true;
        return false;
    }
    // Hands back a copy, so the caller can walk it while the engine goes on adding paths.
    std::vector<std::u16string> PlaylistPaths() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return playlistPaths;
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return calls;
    }

    void VolumeGroupsInitialize() override { Record("VolumeGroupsInitialize"); }
    void DuckerInitialize() override { Record("DuckerInitialize"); }
    bool SettingsLoad(const char16_t* path) override {
        // Recorded before the lock is taken; the other way round Record would deadlock on m_mutex.
        Record("SettingsLoad");
        std::lock_guard<std::mutex> lock(m_mutex);
        settingsPath.assign(path, path + StrLen(path));
        return true;
    }
    // A valid categoryName is what makes the one category exist.
    unsigned SettingsGetCategoryCount() override { return categoryName.IsValid() ? 1 : 0; }
    AuCategoryInfo SettingsGetCategory(unsigned) override { return {categoryName, categoryAttenuation}; }
    uint32_t BankGetLanguages() override { return 0x15; }
    void VolumeGroupsUpdate() override { Record("VolumeGroupsUpdate"); }
    // RunFrame waits for this count to change. A derived class that overrides this must still
    // raise the fixture's counter, or RunFrame times out.
    void MixerUpdate() override { frames.fetch_add(1); }
    void MusicRebuildDevice() override { resets.fetch_add(1); }
    void CacheMemoryReport(TString<char16_t>* text) override { *text = u"one\rtwo\rthree"; }
    IAuScript* CreateScript() override { return nextScript; }
    IAuScriptContainer* GetGlobalArray(Token64 name) override { return name == Token64("arr") ? globalArray : nullptr; }
    IAuScriptContainer* GetGlobalTable(Token64 name) override { return name == Token64("tab") ? globalTable : nullptr; }
    void VolumeGroupsShutdown() override { Record("VolumeGroupsShutdown"); }
    unsigned SettingsGetMusicExternalCount() override { return 2; }
    // Index 0 is an external with a name, any other index one with a file name but an invalid
    // token, so both cases are covered.
    void SettingsGetMusicExternal(unsigned index, TString<char16_t>* fileName, Token64* name) override {
        *fileName = index ? u"unnamed" : u"mine";
        *name = index ? TOKEN64_INVALID : Token64("mine");
    }
    // Each call returns the same object and adds no reference, so refs counts only what the engine
    // takes, summed over all paths.
    IAuMusicPlaylist* CreatePlaylist(const char16_t* path, Token64) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        playlistPaths.emplace_back(path, path + StrLen(path));
        return &playlist;
    }
    // A playlist that counts its references.
    class Playlist final : public IAuMusicPlaylist {
    public:
        void AddRef() override { ++refs; }
        // Returns what is left, as an atomic step, and deletes nothing since the playlist is a
        // member of the hooks.
        unsigned Release() override { return --refs; }
        std::atomic<unsigned> refs{0};
    };
    Playlist playlist;
    std::vector<std::u16string> playlistPaths;

    std::atomic<unsigned> frames{0};
    std::atomic<unsigned> resets{0};
    Token64 categoryName;
    const CategoryAttenuation* categoryAttenuation = nullptr;
    IAuScript* nextScript = nullptr;
    IAuScriptContainer* globalArray = nullptr;
    IAuScriptContainer* globalTable = nullptr;
    std::u16string settingsPath;

private:
    std::mutex m_mutex;
    std::vector<std::string> calls;
};

// The console lines the game side writes.
class ConsoleLines final : public Audio::IAuConsoleSink {
public:
    void Write(const char16_t* text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.emplace_back(text, text + StrLen(text));
    }
    // Swaps the list out under the lock, so each call returns just the lines written since the
    // previous one.
    std::vector<std::u16string> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::u16string> out;
        out.swap(lines);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<std::u16string> lines;
};

// The engine's clock, which the fixture moves so that frames run on demand.
void FakeClockAdvance(uint32_t ms);
// Installed as the engine's time source, so engine time stands still until FakeClockAdvance is
// called.
uint32_t FakeClockNow();

// TearDown shuts the engine down before it removes the hooks, because the audio thread may call
// them until then.
class EngineFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the engine (SetUp does, with no options).
    void Start(const char16_t* options = nullptr, const char16_t* settings = nullptr);
    // Runs one more audio frame and waits until it has run.
    void RunFrame();

    // RunFrame watches the frame count of this object even when a derived fixture installs other
    // hooks, which must then forward their frames here.
    FakeHooks m_hooks;
    // Set by Start, so that TearDown shuts down only an engine that was started.
    bool m_started = false;
};

}  // namespace AuTest
