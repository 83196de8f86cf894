#pragma once
// What pages may call: functions bound by name on a view's own binder, and
// script modules ("vl2/party", "web/perf") that a page imports and then
// calls as module name, "::", function name. Each call gets a promise that
// the binding settles now or later. Page-side mistakes reject the promise
// with a fixed text; programming mistakes are assertions.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/TolmWeb/TwWebFiles.h"
#include "Engine/TolmWeb/TwWebObjects.h"

// One pending page call. Settling twice, or after the view went, sends nothing.
class IWebPromise : public TwWebShared {
public:
    virtual void Resolve(TwWebValue* value) = 0;
    virtual void Reject(TwWebValue* value) = 0;
    // Rejects with a string value of the text.
    void RejectText(const char16_t* text);
};

class IWebBinding : public TwWebShared {
public:
    virtual void Invoke(TwWebArray* args, IWebPromise* promise) = 0;
};

// How a binder reaches its view.
struct TwWebBackend {
    void* user = nullptr;
    void (*setProperty)(void* user, const char16_t* fullName, TwWebValue* value) = nullptr;
    void (*triggerEvent)(void* user, const char16_t* fullName, TwWebArray* args) = nullptr;
    void (*unsetProperty)(void* user, const char16_t* fullName) = nullptr;
};

class TwWebBinder {
public:
    using CallbackFn = void (*)(void* user, TwWebArray* args);
    using PromiseFn = void (*)(void* user, TwWebArray* args, IWebPromise* promise);

    TwWebBinder(const TwWebBackend& backend, const char16_t* moduleName);
    ~TwWebBinder();
    TwWebBinder(const TwWebBinder&) = delete;
    TwWebBinder& operator=(const TwWebBinder&) = delete;

    void Bind(const char16_t* name, IWebBinding* binding, int32_t version = 1);
    // The function settles the promise itself.
    void BindPromise(const char16_t* name, PromiseFn function, void* user, int32_t version = 1);
    // The promise is resolved with null once the function returns.
    void BindCallback(const char16_t* name, CallbackFn function, void* user, int32_t version = 1);
    void SetProperty(const char16_t* name, TwWebValue* value);
    void UnsetProperty(const char16_t* name);
    void TriggerEvent(const char16_t* name, TwWebArray* args = nullptr);

    // "Invalid binding name: %s" for a name nothing is bound under.
    void Invoke(const char16_t* name, TwWebArray* args, IWebPromise* promise);
    // Every binding's version (properties' values) under its full name.
    void ExportFunctions(TwWebObject* out) const;
    void ExportProperties(TwWebObject* out) const;
    const char16_t* ModuleName() const { return m_module.Count() ? m_module.Str() : u""; }

private:
    // Few names a binder: kept in order of binding, looked up in turn.
    struct Bound {
        TString<char16_t> name;
        IWebBinding* binding;
        int32_t version;
    };
    struct Property {
        TString<char16_t> name;
        TwWebValue* value;
    };
    void FullName(const char16_t* name, TString<char16_t>* out) const;
    Bound* FindBinding(const char16_t* name);
    Property* FindProperty(const char16_t* name);

    TwWebBackend m_backend;
    TArray<Bound> m_bindings;
    TArray<Property> m_properties;
    TString<char16_t> m_module;
};

class IWebModule : public TwWebShared {
public:
    // Once per view, at a page's first import; the module keeps the binder
    // to raise events until Unbind.
    virtual void Bind(TwWebBinder* binder) = 0;
    virtual void Unbind(TwWebBinder* binder) = 0;
};

class TwModuleHandler {
public:
    explicit TwModuleHandler(const TwWebBackend& backend) : m_backend(backend) {}
    ~TwModuleHandler();
    TwModuleHandler(const TwModuleHandler&) = delete;
    TwModuleHandler& operator=(const TwModuleHandler&) = delete;

    // A second registration under the name replaces the first.
    void RegisterModule(const char16_t* name, IWebModule* module);
    // False for a name without "::" (the view's own binder takes it).
    bool Call(const char16_t* name, TwWebArray* args, IWebPromise* promise);
    // "internal_import": an array of module names; resolves with one entry
    // each: {functions, properties}, or null for an unknown name.
    void Import(TwWebArray* args, IWebPromise* promise);
    // The page went: every loaded module is unbound; they stay registered.
    void UnloadAll();

private:
    struct Entry {
        TString<char16_t> name;
        IWebModule* module;
        TwWebBinder* binder;  // null while not loaded
    };
    Entry* Find(const char16_t* name, unsigned length);

    TwWebBackend m_backend;
    TArray<Entry> m_modules;
};
