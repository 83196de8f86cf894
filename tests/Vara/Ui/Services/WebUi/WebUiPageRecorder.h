#pragma once
// What a page hears from one script module: its properties by name and its
// events in order, each kept as the value the page would get.

#include <memory>
#include <string>
#include <vector>

#include "Core/Basics/String.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebJson.h"

namespace web_ui_test {

inline std::string WebJson(const TwWebValue* value) {
    if (!value)
        return "<none>";
    TString<char> text;
    TwWebWriteJson(value, &text);
    return text.Count() ? std::string(text.Str()) : std::string();
}

struct CPageRecorder {
    struct Event {
        std::string name;
        TRef<TwWebArray> args;
    };
    explicit CPageRecorder(const char16_t* module) {
        TwWebBackend backend;
        backend.user = this;
        backend.setProperty = [](void* user, const char16_t* name, TwWebValue* value) {
            auto* self = static_cast<CPageRecorder*>(user);
            self->properties.push_back({Narrow(name), TRef<TwWebValue>(value)});
        };
        backend.triggerEvent = [](void* user, const char16_t* name, TwWebArray* args) {
            // Events by their own name, without the module's.
            std::string full = Narrow(name);
            const size_t colons = full.rfind("::");
            static_cast<CPageRecorder*>(user)->events.push_back(
                {colons == std::string::npos ? full : full.substr(colons + 2), TRef<TwWebArray>(args)});
        };
        backend.unsetProperty = [](void*, const char16_t*) {};
        binder = std::make_unique<TwWebBinder>(backend, module);
    }
    static std::string Narrow(const char16_t* text) {
        std::string out;
        for (; text && *text; ++text)
            out += static_cast<char>(*text);
        return out;
    }
    // The last value set under the full name ("vl2/combat.combatants").
    TRef<TwWebValue> Property(const std::string& name) const {
        for (auto it = properties.rbegin(); it != properties.rend(); ++it)
            if (it->first == name)
                return it->second;
        return {};
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const Event& e : events)
            names.push_back(e.name);
        return names;
    }
    std::vector<std::pair<std::string, TRef<TwWebValue>>> properties;
    std::vector<Event> events;
    std::unique_ptr<TwWebBinder> binder;
};

// A call's outcome: "= <json>" when resolved, the rejection's text otherwise.
struct CPromiseRecorder final : IWebPromise {
    void Resolve(TwWebValue* value) override { answer = "= " + (value ? WebJson(value) : std::string("undefined")); }
    void Reject(TwWebValue* value) override {
        TString<char16_t> text;
        if (value && value->IsString())
            value->GetString(&text);
        answer = CPageRecorder::Narrow(text.Count() ? text.Str() : u"");
    }
    std::string answer = "<pending>";
};

}  // namespace web_ui_test
