/*
 * Connects page calls by name to native functions, and sends properties and events the other way
 * through the backend. A module is first registered, then bound to a new binder when a page first
 * imports it; only after that does Call reach its bindings. Call splits the full name at the first
 * "::", finds the module and lets its binder look up the rest. Binders and the handler hold their
 * own references to bindings, values and modules, and release them on replacement or destruction.
 */
#include "Engine/TolmWeb/TwWebBinder.h"

#include "Core/Basics/Str.h"

namespace {

// Answers for a function that has no result of its own: the promise is resolved with null as soon
// as the function returns.
class CCallbackBinding final : public IWebBinding {
public:
    CCallbackBinding(TwWebBinder::CallbackFn function, void* user) : m_function(function), m_user(user) {}
    void Invoke(TwWebArray* args, IWebPromise* promise) override {
        m_function(m_user, args);
        promise->Resolve(nullptr);
    }

private:
    TwWebBinder::CallbackFn m_function;
    void* m_user;
};

// Hands the promise on to the function, which has to settle it; nothing is resolved here
// afterwards.
class CPromiseBinding final : public IWebBinding {
public:
    CPromiseBinding(TwWebBinder::PromiseFn function, void* user) : m_function(function), m_user(user) {}
    void Invoke(TwWebArray* args, IWebPromise* promise) override { m_function(m_user, args, promise); }

private:
    TwWebBinder::PromiseFn m_function;
    void* m_user;
};

// An empty string is compared as u"", without relying on what Str() gives for it.
bool Same(const TString<char16_t>& a, const char16_t* b) { return StrCmp(a.Count() ? a.Str() : u"", b) == 0; }

}  // namespace

// The temporary reference keeps the string alive until Reject returns.
void IWebPromise::RejectText(const char16_t* text) { Reject(TwWebNewString(text).Get()); }

// ---- The binder ----

TwWebBinder::TwWebBinder(const TwWebBackend& backend, const char16_t* moduleName) : m_backend(backend) {
    // Without a name the binder is global: FullName leaves names bare, and SetProperty refuses to
    // work.
    if (moduleName && moduleName[0])
        m_module = moduleName;
}

// Drops the references only; the backend is not told to unset the properties.
TwWebBinder::~TwWebBinder() {
    for (Bound& bound : m_bindings)
        bound.binding->Release();
    for (Property& property : m_properties)
        property.value->Release();
}

// In module "game" the name "Start" becomes "game::Start", the form that TwModuleHandler::Call
// takes apart again.
void TwWebBinder::FullName(const char16_t* name, TString<char16_t>* out) const {
    if (m_module.IsEmpty())
        *out = name;
    else
        out->Printf(u"%s::%s", m_module.Str(), name);
}

// The pointer leads into the array, so it holds only until a binding is added or removed.
TwWebBinder::Bound* TwWebBinder::FindBinding(const char16_t* name) {
    for (Bound& bound : m_bindings)
        if (Same(bound.name, name))
            return &bound;
    return nullptr;
}

TwWebBinder::Property* TwWebBinder::FindProperty(const char16_t* name) {
    for (Property& property : m_properties)
        if (Same(property.name, name))
            return &property;
    return nullptr;
}

// Bindings and properties share one set of names. A name already taken is refused and its first
// owner stays; the tests are repeated below for when execution goes on past an assertion.
void TwWebBinder::Bind(const char16_t* name, IWebBinding* binding, int32_t version) {
    ASSERTMSG(!FindBinding(name), "!m_bindingMap.Contains(name)");
    ASSERTMSG(!FindProperty(name), "!m_properties.Contains(name)");
    ASSERT(binding);
    if (FindBinding(name) || FindProperty(name) || !binding)
        return;
    // This reference is the binder's own, given back in the destructor; the caller keeps its own.
    binding->AddRef();
    m_bindings.Add(Bound{TString<char16_t>(name), binding, version});
}

void TwWebBinder::BindPromise(const char16_t* name, PromiseFn function, void* user, int32_t version) {
    ASSERTMSG(function, "m_callbackPromise != NULL");
    // The local reference covers the new object during Bind, so it does not leak when Bind refuses
    // the name.
    TRef<IWebBinding> binding(new CPromiseBinding(function, user));
    Bind(name, binding.Get(), version);
}

void TwWebBinder::BindCallback(const char16_t* name, CallbackFn function, void* user, int32_t version) {
    ASSERTMSG(function, "m_callback != NULL");
    TRef<IWebBinding> binding(new CCallbackBinding(function, user));
    Bind(name, binding.Get(), version);
}

void TwWebBinder::SetProperty(const char16_t* name, TwWebValue* value) {
    ASSERTMSG(m_backend.setProperty, "m_backend.setProperty");
    ASSERTMSG(!FindBinding(name), "names between properties and bindings must be unique");
    ASSERTMSG(!m_module.IsEmpty(), "global properties are not supported");
    if (!m_backend.setProperty || FindBinding(name) || m_module.IsEmpty())
        return;
    // The new value is referenced before the old one is released, so setting the same object again
    // cannot free it. Null is stored as a web null value.
    TRef<TwWebValue> stored = value ? TRef<TwWebValue>(value) : TwWebNewNull();
    if (Property* property = FindProperty(name)) {
        property->value->Release();
        property->value = stored.Detach();
    } else {
        m_properties.Add(Property{TString<char16_t>(name), stored.Detach()});
    }
    TString<char16_t> full;
    FullName(name, &full);
    // The property is looked up again because stored was detached above and now holds nothing.
    m_backend.setProperty(m_backend.user, full.Str(), FindProperty(name)->value);
}

// The local entry goes first, even when the backend cannot unset properties. The backend is told
// also when the name was not found here.
void TwWebBinder::UnsetProperty(const char16_t* name) {
    for (unsigned i = 0; i < m_properties.Count(); ++i) {
        if (Same(m_properties[i].name, name)) {
            m_properties[i].value->Release();
            m_properties.RemoveAt(i);
            break;
        }
    }
    ASSERTMSG(m_backend.unsetProperty, "m_backend.unsetProperty");
    if (!m_backend.unsetProperty)
        return;
    TString<char16_t> full;
    FullName(name, &full);
    m_backend.unsetProperty(m_backend.user, full.Str());
}

void TwWebBinder::TriggerEvent(const char16_t* name, TwWebArray* args) {
    ASSERTMSG(m_backend.triggerEvent, "m_backend.triggerEvent");
    if (!m_backend.triggerEvent)
        return;
    // The backend gets an empty array in place of null arguments.
    TRef<TwWebArray> empty = args ? TRef<TwWebArray>(args) : TwWebNewArray();
    TString<char16_t> full;
    FullName(name, &full);
    m_backend.triggerEvent(m_backend.user, full.Str(), empty.Get());
}

void TwWebBinder::Invoke(const char16_t* name, TwWebArray* args, IWebPromise* promise) {
    Bound* bound = FindBinding(name);
    if (!bound) {
        TString<char16_t> text;
        text.Printf(u"Invalid binding name: %s", name);
        promise->RejectText(text.Str());
        return;
    }
    // The binding may unbind itself (or the whole binder) while it runs.
    TRef<IWebBinding> binding(bound->binding);
    // The binding gets an array even when the caller passed null, and the reference keeps it alive
    // through the call.
    TRef<TwWebArray> keep = args ? TRef<TwWebArray>(args) : TwWebNewArray();
    binding->Invoke(keep.Get(), promise);
}

// Each function appears under its full name with its version as the value, such as "game::Start":
// 1.
void TwWebBinder::ExportFunctions(TwWebObject* out) const {
    TString<char16_t> full;
    for (const Bound& bound : m_bindings) {
        FullName(bound.name.Str(), &full);
        out->SetInt(full.Str(), bound.version);
    }
}

void TwWebBinder::ExportProperties(TwWebObject* out) const {
    TString<char16_t> full;
    for (const Property& property : m_properties) {
        FullName(property.name.Str(), &full);
        out->Set(full.Str(), TRef<TwWebValue>(property.value));
    }
}

// ---- The module handler ----

TwModuleHandler::~TwModuleHandler() {
    // Unbinding calls into the modules, so it has to come before their references are released.
    UnloadAll();
    for (Entry& entry : m_modules)
        entry.module->Release();
}

// Takes a length so that Call can pass the front part of a full name without copying it. Lengths
// must be equal, so "game" does not match a module named "games".
TwModuleHandler::Entry* TwModuleHandler::Find(const char16_t* name, unsigned length) {
    for (Entry& entry : m_modules)
        if (entry.name.Length() == length && StrCmp(entry.name.Str(), name, length) == 0)
            return &entry;
    return nullptr;
}

void TwModuleHandler::RegisterModule(const char16_t* name, IWebModule* module) {
    ASSERTMSG(name && name[0], "name && name[0]");
    ASSERTMSG(module, "module");
    if (!name || !name[0] || !module)
        return;
    // Referenced before the old module is released, so registering the same object again does not
    // destroy it.
    module->AddRef();
    if (Entry* old = Find(name, StrLen(name))) {
        // The old module has to unbind while its binder still exists. The new one starts without a
        // binder and is bound at the next Import.
        if (old->binder) {
            old->module->Unbind(old->binder);
            delete old->binder;
            old->binder = nullptr;
        }
        old->module->Release();
        old->module = module;
        return;
    }
    m_modules.Add(Entry{TString<char16_t>(name), module, nullptr});
}

// False means that the name has no "::" and the promise was left alone, so the caller still has to
// settle it. True means that the call was taken, even if it ended in a rejection.
bool TwModuleHandler::Call(const char16_t* name, TwWebArray* args, IWebPromise* promise) {
    const char16_t* separator = nullptr;
    for (const char16_t* at = name; at[0]; ++at) {
        if (at[0] == u':' && at[1] == u':') {
            separator = at;
            break;
        }
    }
    if (!separator)
        return false;
    // For "game::Start" the length is 4 and the binder gets "Start". Only the first "::" splits,
    // so "game::a::b" asks for "a::b".
    Entry* entry = Find(name, static_cast<unsigned>(separator - name));
    if (!entry)
        promise->RejectText(u"Invalid function name");
    else if (!entry->binder)
        promise->RejectText(u"Module not yet loaded");
    else
        entry->binder->Invoke(separator + 2, args, promise);
    return true;
}

void TwModuleHandler::Import(TwWebArray* args, IWebPromise* promise) {
    TRef<TwWebArray> result = TwWebNewArray();
    // One parameter: the array of names. Anything else imports nothing.
    TRef<TwWebArray> names;
    if (args && args->Count() == 1)
        args->GetArray(0, &names);
    for (unsigned i = 0; names && i < names->Count(); ++i) {
        TRef<TwWebValue> element = names->Get(i);
        Entry* entry = element && element->IsString() ? Find(element->GetStringPtr(), StrLen(element->GetStringPtr()))
                                                      : nullptr;
        if (!entry) {
            // The null keeps the answers in step with the names: for "game" and an unknown "nope"
            // the result is one object, then null.
            result->InsertNull(TW_WEB_END);
            continue;
        }
        // Binding happens once per load; a repeated import reuses the binder and only exports its
        // current contents again.
        if (!entry->binder) {
            entry->binder = new TwWebBinder(m_backend, entry->name.Str());
            entry->module->Bind(entry->binder);
        }
        TRef<TwWebObject> functions = TwWebNewObject(), properties = TwWebNewObject(), answer = TwWebNewObject();
        entry->binder->ExportFunctions(functions.Get());
        entry->binder->ExportProperties(properties.Get());
        answer->SetObject(u"functions", functions.Get());
        answer->SetObject(u"properties", properties.Get());
        result->InsertObject(answer.Get(), TW_WEB_END);
    }
    // The promise is resolved even when nothing was imported, then with an empty array.
    promise->Resolve(TwWebNewArrayValue(result.Get()).Get());
}

// The modules stay registered, so a later Import binds them afresh.
void TwModuleHandler::UnloadAll() {
    for (Entry& entry : m_modules) {
        if (!entry.binder)
            continue;
        TwWebBinder* binder = entry.binder;
        // Cleared before Unbind runs, so a Call made from inside it is rejected as not yet loaded
        // and does not reach a binder about to be deleted.
        entry.binder = nullptr;
        entry.module->Unbind(binder);
        delete binder;
    }
}
