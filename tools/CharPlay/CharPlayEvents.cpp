// vl2-charplay's special-event steps and the printers of the special-event
// context and its directive lists.

#include "tools/CharPlay/CharPlayEvents.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <map>

#include "Vara/Content/Content.h"
#include "Vara/World/SpecialEvent/SeCliContext.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/World/SpecialEvent/SeTestContent.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using SpecialEventClient::CDirectiveList;

// Writes a small content archive to a temporary folder and prints what the special-event context
// and its events' directive lists report. The printer joins the context on event-watch, joins an
// event's directive list when that event is ready, and leaves the list when the event is removed.
// CharPlayEventsStop detaches the printer before it resets the context; CharPlayEventsRelease then
// closes and deletes the archive, once nothing needs its definitions.
constexpr uint32_t EVENTS_FILE_ID = 7310;

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("event", format, args);
    va_end(args);
}

// Each UTF-16 unit outside 0x20 to 0x7E becomes one '?', so a surrogate pair gives two; null gives
// an empty string.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text >= 0x20 && *text < 0x7F ? static_cast<char>(*text) : '?');
    return out;
}

std::string Steps(const CDirectiveList& list) {
    std::string out;
    for (unsigned i = 0; i < list.GetCount(); ++i) {
        const SpecialEventClient::CDirective& directive = list.GetDirective(i);
        // Two directives, the first on at step 1 and the second off at step 0, give "0 on step 1,
        // 1 off step 0".
        out += (i ? ", " : "") + std::to_string(i) + (directive.IsEnabled() ? " on" : " off") + " step " +
               std::to_string(directive.GetStepIndex());
    }
    return out;
}

class CEventPrinter final : public SpecialEventClient::IContextNotify,
                            public SpecialEventClient::IEventDirectiveListNotify {
public:
    void Watch(SeCliContext* events) {
        // The first context given is kept until Leave, and null is ignored, so repeated calls
        // register once. m_events is set before AddNotify runs, so a callback raised from that
        // call can already use it.
        if (!m_events && events)
            (m_events = events)->AddNotify(this);
    }
    void Leave() {
        // Uses the stored list pointers, so this has to run while those lists still exist, before
        // the context is reset.
        for (auto& [id, list] : m_lists)
            list->RemoveNotify(this);
        m_lists.clear();
        if (m_events)
            m_events->RemoveNotify(this);
        m_events = nullptr;
    }
    void State(uint32_t eventId) {
        // Before event-watch m_events is null, so every id prints as "none".
        const SeCliEvent* event = m_events ? m_events->FindEvent(eventId) : nullptr;
        if (!event) {
            Print("event %u: none", eventId);
            return;
        }
        std::string objectives;
        // Each id brings its own leading space, which is why the format has none before the last
        // %s: ids 4 and 7 print "objectives 4 7".
        for (uint32_t i = 0; i < event->GetObjectiveCount(); ++i)
            objectives += " " + std::to_string(event->GetObjectiveId(i));
        Print("event %u: flags 0x%02x, value %u, text \"%s\", objectives%s", eventId, event->GetFlags(),
              event->GetValue(), Narrow(event->GetText()).c_str(), objectives.empty() ? " none" : objectives.c_str());
        if (const CDirectiveList* list = event->GetDirectives())
            Print("event %u directives: %s", eventId, Steps(*list).c_str());
        else
            Print("event %u: no directives", eventId);
    }

    void OnEventReady(uint32_t eventId) override {
        Print("event %u ready", eventId);
        const SeCliEvent* event = m_events->FindEvent(eventId);
        if (CDirectiveList* list = event ? event->GetDirectives() : nullptr) {
            list->AddNotify(this);
            // Kept by event id, so removal can find the list without asking the context for the
            // event.
            m_lists[eventId] = list;
        }
        State(eventId);
    }
    void OnEventTextChanged(uint32_t eventId) override {
        const SeCliEvent* event = m_events->FindEvent(eventId);
        Print("event %u text \"%s\"", eventId, event ? Narrow(event->GetText()).c_str() : "");
    }
    void OnEventRemoved(uint32_t eventId) override {
        Print("event %u removed", eventId);
        if (auto found = m_lists.find(eventId); found != m_lists.end()) {
            // The list must still be alive when the context reports the removal.
            found->second->RemoveNotify(this);
            m_lists.erase(found);
        }
    }
    void OnDirectiveChanged(CDirectiveList* list, unsigned index) override {
        const SpecialEventClient::CDirective& directive = list->GetDirective(index);
        Print("directive %u %s, step %d", index, directive.IsEnabled() ? "enabled" : "disabled",
              directive.GetStepIndex());
    }
    void OnDirectivesProgressed(CDirectiveList* list, uint32_t advanced, uint32_t finished) override {
        Print("directives advanced 0x%x, finished 0x%x: %s", advanced, finished, Steps(*list).c_str());
    }

private:
    SeCliContext* m_events = nullptr;
    // Lists this printer is registered with, by event id; the pointers are borrowed, not owned.
    std::map<uint32_t, CDirectiveList*> m_lists;
};

CEventPrinter s_printer;
CTestContentArchive s_archive;
// Empty until WriteContent has made a folder, which is how CharPlayEventsRelease knows whether
// there is anything to delete.
std::string s_folder;

// Progress flags 601 to 605; directive set 30: {601, 602}, {603}, {604}.
bool WriteContent() {
    // mkdtemp overwrites the trailing X characters in place, so this must be a writable array.
    char folder[] = "/tmp/vl-charplay-events-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    // Recorded before the archive is opened, so the folder is removed at release even if a later
    // step fails.
    s_folder = folder;
    if (!s_archive.Open(s_folder + "/Events.dat"))
        return false;
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(CharProgressSchema::CONTENT_TYPE_PROGRESS);
    setest::DeclareTypes(pack);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(4);
    for (uint32_t id = 601; id <= 605; ++id)
        setest::WriteProgressFlag(pack, id);
    uint32_t stepIds = 2000;
    setest::WriteDirectiveSet(pack, 30, {{601, 602}, {603}, {604}}, &stepIds);
    // The archive is loaded only if the write succeeded.
    return s_archive.Write(EVENTS_FILE_ID, pack) && s_archive.Load(EVENTS_FILE_ID);
}

}  // namespace

void CharPlayEventsStartup() { SeCliRegisterContext(); }

bool CharPlayEventsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    if (name == "event-content" && n.empty()) {
        *ok = WriteContent();
    } else if (name == "event-watch" && n.empty()) {
        // *ok stays true even when there is no context to watch.
        s_printer.Watch(SeCliContextGet());
    } else if (name == "event-state" && n.size() == 1) {
        s_printer.State(n[0]);
    } else {
        return false;
    }
    return true;
}

void CharPlayEventsStop() {
    // Leaving first means the reset prints nothing and no list goes away with the printer still
    // registered.
    s_printer.Leave();
    if (SeCliContext* events = SeCliContextGet())
        events->Reset();
}

void CharPlayEventsRelease() {
    if (s_folder.empty())
        return;
    // The order matters: the archive lets go of its file, the file is unlinked, and only then can
    // rmdir succeed, since it needs an empty folder.
    s_archive.Close();
    unlink((s_folder + "/Events.dat").c_str());
    rmdir(s_folder.c_str());
    // Makes a second call return at once.
    s_folder.clear();
}
