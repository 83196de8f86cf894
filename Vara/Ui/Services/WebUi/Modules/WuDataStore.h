#pragma once
// "vl2/datastore": one key-value store per process that pages share. A
// page stores any page value under a text key; entries stored with
// {persist: true} are written, as one JSON object, to local archive file 19
// whenever a page lets the module go, and are read back the first time a
// page imports the module in a later run. Every page that imports the
// module sees every entry as a property of the module and hears "changed"
// and "removed" for the stores and removals of any page.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/TolmWeb/TwWebBinder.h"

class CLoadHandle;
struct EvtArgs;

namespace Ui {

// The store file: local archive file 19, stream 0.
constexpr uint32_t WEB_UI_DATA_STORE_FILE_ID = 19;
// The file is outside input: larger files and deeper values are refused
// when read, and not written.
constexpr uint32_t WEB_UI_DATA_STORE_MAX_BYTES = 1u << 20;
constexpr unsigned WEB_UI_DATA_STORE_MAX_DEPTH = 64;

class IStoreNotify {
public:
    virtual void OnStoreChanged(const char16_t* key) = 0;
    virtual void OnStoreLoaded() = 0;
    virtual void OnStoreRemoved(const char16_t* key) = 0;

protected:
    ~IStoreNotify() = default;
};

// The store file's text into an object of its members (a repeated key
// keeps its last value). False, with the reason and the member it stopped
// at, for anything but one JSON object within the limits above.
bool WuDataStoreParse(const char* text, uint32_t length, TRef<TwWebObject>* out, TString<char>* error,
                      unsigned* member);

class WuDataStore {
public:
    struct Entry {
        TRef<TwWebValue> value;
        bool persist = false;
    };
    struct KeyTraits {
        static uint32_t Hash(const TString<char16_t>& key);
        static bool Equal(const TString<char16_t>& a, const TString<char16_t>& b);
    };
    using Table = TDictionary<TString<char16_t>, Entry, KeyTraits>;

    // The process's store, made at first use.
    static WuDataStore* Get();
    // Drops the store without writing it (the process ends; in tests, the
    // next Get is a new run).
    static void Destroy();

    void Store(const char16_t* key, TwWebValue* value, bool persist);
    // Every listener hears of the removal, whether or not the key is held.
    void Remove(const char16_t* key);
    const Entry* Find(const char16_t* key) const;
    Table& Entries() { return m_entries; }

    void AddListener(IStoreNotify* listener);
    void RemoveListener(IStoreNotify* listener);

    // Starts reading the store file, once per store.
    void StartLoad();
    bool IsLoaded() const { return m_loaded; }
    // Takes the file's entries once its read has ended (each frame).
    void Poll();
    // The persistent entries as the store file's text; false (out empty)
    // when they do not make a file the store could read back.
    bool Format(TString<char>* out) const;
    // Writes the persistent entries to the store file. A read still under
    // way is finished first, so that the file's entries are kept.
    void Write();
    // The client's shutdown (event 7): the entries go, and no later write
    // touches the file.
    void Shutdown();

private:
    WuDataStore();
    ~WuDataStore();
    void FinishLoad(const void* data, uint32_t size);
    static void OnFrame(EvtArgs& args, const void* data);
    static void OnQuit(EvtArgs& args, const void* data);

    Table m_entries;
    TArray<IStoreNotify*> m_listeners;
    TArray<uint8_t> m_buffer;
    CLoadHandle* m_load = nullptr;
    bool m_loadStarted = false;
    bool m_loaded = false;
    bool m_events = false;
    bool m_shutDown = false;
};

class WuModuleDataStore final : public IWebModule, private IStoreNotify {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

private:
    ~WuModuleDataStore() override;

    void OnStoreChanged(const char16_t* key) override;
    void OnStoreLoaded() override;
    void OnStoreRemoved(const char16_t* key) override;
    // The module's functions are bound under these names; an entry of the
    // same name cannot be a property too and stays unpublished.
    static bool IsFunctionName(const char16_t* key);
    void Publish(const char16_t* key, TwWebValue* value);
    void RaiseKey(const char16_t* event, const char16_t* key);

    static void DoStore(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoPrepare(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoRemove(void* user, TwWebArray* args, IWebPromise* promise);

    TwWebBinder* m_binder = nullptr;
    bool m_listening = false;
    TArray<TRef<IWebPromise>> m_prepares;
};

}  // namespace Ui
