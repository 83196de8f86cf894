/*
 * Stands in for the launcher's window and page, keeping what it is told in public members that a
 * test reads back. Tests script it through startSucceeds and quit, which decide what Start and
 * Pump answer; RaiseEvent fills the list that Names and Last search.
 */
#pragma once
// A launcher view that records what the launcher shows: events and page
// functions with their arguments, the status line and the window's state.

#include <string>
#include <vector>

#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Launcher/Launcher.h"

class CLauncherRecordingView final : public ILauncherView {
public:
    struct Event {
        std::string name;
        TRef<TwWebObject> args;
    };

    bool Start() override {
        ++starts;
        ready = startSucceeds;
        return startSucceeds;
    }
    bool IsReady() const override { return ready; }
    // The reference keeps the arguments alive after the call, for as long as the event stays in
    // the list.
    void RaiseEvent(const char* name, TwWebObject* args) override { events.push_back({name, TRef<TwWebObject>(args)}); }
    void CallFunction(const char* name, TwWebArray* args) override {
        functions.push_back(name);
        functionArgs.push_back(TRef<TwWebArray>(args));
    }
    bool Pump() override { return !quit; }
    void SetStatusLine(const char16_t* text) override { status = text; }
    void Show(bool visible) override { shown = visible; }
    void Minimise() override { minimised = true; }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Event& event : events)
            names.push_back(event.name);
        return names;
    }
    // The last event of that name, or null.
    TwWebObject* Last(const char* name) const {
        // Searches from the newest event backwards. The pointer returned is borrowed from that
        // event, so read it before clearing events.
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->name == name)
                return it->args.Get();
        }
        return nullptr;
    }

    bool startSucceeds = true;
    bool ready = false;
    bool quit = false;
    bool shown = true;
    bool minimised = false;
    int starts = 0;
    std::u16string status;
    std::vector<Event> events;
    std::vector<std::string> functions;
    // Entry i belongs to functions[i].
    std::vector<TRef<TwWebArray>> functionArgs;
};
