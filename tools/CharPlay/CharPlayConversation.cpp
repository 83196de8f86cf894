// vl2-charplay's conversation steps.

#include "tools/CharPlay/CharPlayConversation.h"

#include <cstdarg>
#include <cstdio>

#include "Vara/World/Conversation/ConvCliContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using ConvClient::CConversation;

// The format attribute lets the compiler check every call's arguments against the format string.
// Its positions count from 1, as this is a free function with no hidden object argument.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("conversation", format, args);
    va_end(args);
}

// One object listens at both levels: the context tells it of a conversation's start and end, and
// it joins each conversation at its start to hear the speech, page, option and selection changes.
class CConversationPrinter final : public ConvClient::IContextNotify, public ConvClient::IConversationNotify {
public:
    void OnConversationStarted(CConversation* conversation) override {
        Print("%u started: speaker %u, page %u, kind %u, \"%s\"", conversation->GetId(), conversation->GetSpeaker(),
              conversation->GetPage(), conversation->GetKind(), CharPlayNarrow(conversation->GetTitle()).c_str());
        conversation->AddListener(this);
    }
    void OnConversationEnded(CConversation* conversation) override {
        // Pairs with the AddListener in OnConversationStarted, so an ended conversation keeps no
        // pointer to the printer.
        conversation->RemoveListener(this);
        Print("%u ended", conversation->GetId());
    }
    void OnSpeechChanged(CConversation* conversation, uint32_t value) override {
        // The speech may be null; the line is then printed with an empty text.
        const ConvClient::ConvOption* speech = conversation->GetSpeech();
        Print("%u speech %u: \"%s\"", conversation->GetId(), value,
              speech ? CharPlayNarrow(speech->GetText()).c_str() : "");
    }
    void OnPageFinished(CConversation* conversation) override {
        Print("%u page %u finished, countdown %u of %u ms", conversation->GetId(), conversation->GetPage(),
              conversation->GetTimerLeft(), conversation->GetTimerTotal());
        // The options are listed when the page finishes, not when the conversation starts.
        Options(conversation);
    }
    void OnClosing(CConversation* conversation) override { Print("%u closing", conversation->GetId()); }
    void OnOptionUpdated(CConversation* conversation, uint32_t optionId, uint32_t value) override {
        Print("%u option %u updated to %u", conversation->GetId(), optionId, value);
    }
    void OnSelectionChanged(CConversation* conversation, int32_t value) override {
        Print("%u selected %d", conversation->GetId(), value);
    }

    // Static, so conversation-show can list the options even when nothing is being watched.
    static void Options(const CConversation* conversation) {
        for (const ConvClient::ConvOption* option : conversation->GetOptions())
            Print("  option %u: \"%s\"", option->optionId, CharPlayNarrow(option->GetText()).c_str());
    }
};

CConversationPrinter s_printer;
bool s_watching = false;

void Unwatch() {
    ConvClient::CContext* context = ConvCliContextGet();
    if (!s_watching || !context)
        return;
    // The printer leaves a conversation by itself only when that conversation ends, so one still
    // current or pending may hold it here. Either pointer may be null.
    for (CConversation* conversation : {context->GetCurrentConversation(), context->GetPendingConversation()}) {
        if (conversation)
            conversation->RemoveListener(&s_printer);
    }
    context->RemoveListener(&s_printer);
    s_watching = false;
}

}  // namespace

void CharPlayConversationStartup() { ConvCliContextStartup(); }

// A step is matched by its name and its count of numbers together: conversation-choose without a
// number falls through to the last branch and returns false, like an unknown name.
bool CharPlayConversationCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    ConvClient::CContext* context = ConvCliContextGet();
    if (name == "conversation-watch" && n.empty()) {
        // The comma expression stores false in *ok and returns true: the name is a step, but the
        // step did not hold.
        if (!context)
            return *ok = false, true;
        // The flag keeps a repeated conversation-watch from adding the listener a second time.
        if (!s_watching)
            context->AddListener(&s_printer);
        s_watching = true;
    } else if (name == "conversation-show" && n.empty()) {
        // What the window holds: the current conversation and the one waiting.
        CConversation* current = context ? context->GetCurrentConversation() : nullptr;
        CConversation* pending = context ? context->GetPendingConversation() : nullptr;
        // An id of 0 is printed where there is no such conversation.
        Print("current %u, pending %u", current ? current->GetId() : 0, pending ? pending->GetId() : 0);
        if (current) {
            Print("%u page %u, countdown %u of %u ms, selected %d", current->GetId(), current->GetPage(),
                  current->GetTimerLeft(), current->GetTimerTotal(), current->GetSelected());
            CConversationPrinter::Options(current);
        }
    } else if (name == "conversation-activate" && n.empty()) {
        // The window closed the previous conversation: the pending one opens.
        if (context)
            context->ActivatePending();
    } else if (name == "conversation-choose" && n.size() == 1) {
        // Without a context or a current conversation the test below stops before SelectOption,
        // and the step fails. Otherwise the step holds exactly when SelectOption accepts the
        // option id.
        CConversation* current = context ? context->GetCurrentConversation() : nullptr;
        *ok = current && current->SelectOption(n[0]);
    } else if (name == "conversation-countdown" && n.size() == 1) {
        CConversation* current = context ? context->GetCurrentConversation() : nullptr;
        if (!current)
            return *ok = false, true;
        // The timer moves before the line is printed, so the countdown shown is the one after this
        // step. The number in brackets is AdvanceTimer's own result.
        const float left = current->AdvanceTimer(n[0]);
        Print("%u countdown %u of %u ms (%.2f)", current->GetId(), current->GetTimerLeft(), current->GetTimerTotal(),
              left);
    } else {
        return false;
    }
    return true;
}

void CharPlayConversationStop() { Unwatch(); }
