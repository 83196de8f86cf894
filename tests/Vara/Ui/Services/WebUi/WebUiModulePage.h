/*
 * Gives a module a backend whose callbacks write into the owning object, and binds it in the
 * constructor, so what the module publishes while binding is already recorded when a test gets the
 * page. A property's JSON text replaces the earlier one under its name, while events pile up until
 * a test clears them. Calls go the other way, through the public binder. Closing unbinds the
 * module but leaves the binder and the records readable.
 */
#pragma once
// A page's side of one script module, for the module tests: the module's
// properties (as JSON texts, by their unqualified names) and the events
// (name and JSON arguments) in the order the module raised them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebJson.h"

namespace web_ui_module_page {

inline std::string PageNarrow(const char16_t* text) {
    std::string out;
    // A null text gives an empty string, and each unit from 0x80 up becomes one question mark.
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

inline std::string PageJson(const TwWebValue* value) {
    TString<char> text;
    TwWebWriteJson(value, &text);
    return text.Length() ? text.Str() : "";
}

class CModulePage {
public:
    CModulePage(const char16_t* moduleName, IWebModule* module) : m_prefix(PageNarrow(moduleName) + "::") {
        TwWebBackend backend;
        backend.user = this;
        backend.setProperty = [](void* user, const char16_t* name, TwWebValue* value) {
            auto* page = static_cast<CModulePage*>(user);
            page->properties[page->Name(name)] = PageJson(value);
        };
        backend.unsetProperty = [](void* user, const char16_t* name) {
            auto* page = static_cast<CModulePage*>(user);
            page->properties.erase(page->Name(name));
        };
        backend.triggerEvent = [](void* user, const char16_t* name, TwWebArray* args) {
            auto* page = static_cast<CModulePage*>(user);
            std::string event = page->Name(name);
            if (args && args->Count()) {
                TRef<TwWebValue> value = TwWebNewArrayValue(args);
                event += PageJson(value.Get());
            }
            page->events.push_back(event);
        };
        binder = std::make_unique<TwWebBinder>(backend, moduleName);
        m_module = TRef<IWebModule>(module);
        m_module->Bind(binder.get());
    }
    ~CModulePage() { Close(); }
    // The backend holds this object's address as its user pointer, so a copy's binder would still
    // write into the original.
    CModulePage(const CModulePage&) = delete;
    CModulePage& operator=(const CModulePage&) = delete;
    void Close() {
        // The reset below makes a second Close do nothing, so a test may close early and the
        // destructor can still run.
        if (m_module)
            m_module->Unbind(binder.get());
        m_module.Reset();
    }
    std::string Property(const std::string& name) const {
        auto found = properties.find(name);
        return found == properties.end() ? "<unset>" : found->second;
    }

    std::map<std::string, std::string> properties;
    std::vector<std::string> events;
    std::unique_ptr<TwWebBinder> binder;

private:
    std::string Name(const char16_t* full) const {
        const std::string name = PageNarrow(full);
        // Searching backwards from position 0 is a prefix test: "vl2/input::changed" becomes
        // "changed", and a name without the prefix stays whole.
        return name.rfind(m_prefix, 0) == 0 ? name.substr(m_prefix.size()) : name;
    }
    std::string m_prefix;
    TRef<IWebModule> m_module;
};

}  // namespace web_ui_module_page
