// vl2-charplay's alert steps.

#include "tools/CharPlay/CharPlayAlerts.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Vara/World/Alert/AlertContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

// Runs the client's alert context from script steps and prints what it announces. "alerts-on"
// initializes the context once, registers the one static printer and activates it; the printer
// then turns each alert added or dismissed into a single line. "alerts-off" and the final stop
// share one function that undoes this, so the stop may follow an "alerts-off" or come without any
// "alerts-on".
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("alert", format, args);
    va_end(args);
}

// What the alert trays would show: type and group, the text, the values,
// whether a record came with it, its coded texts and lines.
class CAlertPrinter final : public Alert::IAlertNotify {
public:
    void OnAlertAdded(const Alert::CAlert* alert) override { Line("added", alert); }
    void OnAlertDismissed(const Alert::CAlert* alert) override { Line("dismissed", alert); }

private:
    static void Line(const char* what, const Alert::CAlert* alert) {
        std::string rest;
        if (alert->GetRecord())
            rest += ", a record";
        for (unsigned i = 0; i < alert->GetCodedTextCount(); ++i)
            rest += ", text " + std::to_string(alert->GetCodedText(i));
        for (unsigned i = 0; i < alert->GetLineCount(); ++i)
            rest += ", line \"" + CharPlayNarrow(alert->GetLine(i)) + "\"";
        Print("%s type %u, group %u, \"%s\", values %u %u %u%s", what, alert->GetType(), alert->GetGroup(),
              CharPlayNarrow(alert->GetText()).c_str(), alert->GetValue(0), alert->GetValue(1), alert->GetValue(2),
              rest.c_str());
    }
};

CAlertPrinter s_printer;

// Does nothing on a context that is not initialized, so it can run twice. The printer is still
// registered during Deactivate, so what that announces is printed, and it is removed before
// Shutdown.
void Off() {
    Alert::CContext* alerts = Alert::AlertContextGet();
    if (!alerts->IsInitialized())
        return;
    alerts->Deactivate();
    alerts->RemoveNotify(&s_printer);
    alerts->Shutdown();
}

}  // namespace

bool CharPlayAlertsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    Alert::CContext* alerts = Alert::AlertContextGet();
    if (name == "alerts-on" && n.empty()) {
        // As the view does at its start and at the game's entry.
        if (!alerts->IsInitialized()) {
            alerts->Initialize();
            alerts->AddNotify(&s_printer);
        }
        // Outside the check above: a repeated "alerts-on" activates the context again without
        // registering the printer twice.
        alerts->Activate();
    } else if (name == "alerts-off" && n.empty()) {
        Off();
    } else {
        return false;
    }
    return true;
}

void CharPlayAlertsStop() { Off(); }
