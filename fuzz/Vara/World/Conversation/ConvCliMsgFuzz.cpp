// Arbitrary runs of conversation messages (548-556) through the world
// dispatcher: the context holds one reference to each of its current and
// pending conversations and no more, they are never the same one, each
// conversation's listener hears closing once and only after it started, and
// every getter the window calls answers within its bounds.

#include <cstdlib>
#include <set>
#include <string>

#include "Core/Basics/Str.h"
#include "Vara/World/Conversation/ConvCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace ConvFuzz {
namespace {

using ConvClient::CConversation;

WldFuzz::CFamily s_family;

// One object serves as listener on the context and on every conversation it hears start, so both
// kinds of callback work on the same set.
class CWatch final : public ConvClient::IContextNotify, public ConvClient::IConversationNotify {
public:
    // Conversations that have started and not yet ended. The pointers are keys for matching a
    // start with its end.
    std::set<CConversation*> open;
    void OnConversationStarted(CConversation* c) override {
        if (!open.insert(c).second)
            std::abort();
        // Listening begins only after the insert proved this start is new, so a repeated start
        // aborts before the watch could be added twice.
        c->AddListener(this);
    }
    void OnConversationEnded(CConversation* c) override { open.erase(c); }
    void OnClosing(CConversation* c) override {
        if (!open.count(c))
            return;  // a pending one that never started has no listener of ours
        // Only the listener goes here; the entry stays in the set until OnConversationEnded erases
        // it.
        c->RemoveListener(this);
    }
    // Each change callback reads the whole conversation again, so a bound broken in the middle of
    // a run aborts there, even if a later message would have hidden it.
    void OnSpeechChanged(CConversation* c, uint32_t) override { Read(c); }
    void OnOptionUpdated(CConversation* c, uint32_t, uint32_t) override { Read(c); }
    void OnSelectionChanged(CConversation* c, int32_t) override { Read(c); }
    void OnPageFinished(CConversation* c) override {
        if (!c->IsPageFinished())
            std::abort();
    }

    // Calls the getters and aborts on any result out of bounds. The title and the texts may be
    // null, which is accepted and skips their length checks. Static, so Check can use it without
    // the watch.
    static void Read(CConversation* c) {
        if (c->GetTitle() && StrLen(c->GetTitle()) > ConvClient::CONV_TITLE_CHARS)
            std::abort();
        if (const ConvClient::ConvTexts* texts = c->GetTexts())
            if (StrLen(texts->text.Data()) > ConvClient::CONV_TEXT_CHARS ||
                StrLen(texts->text2.Data()) > ConvClient::CONV_TEXT2_CHARS ||
                StrLen(texts->text3.Data()) > ConvClient::CONV_TEXT3_CHARS)
                std::abort();
        for (unsigned i = 0; i < c->GetOptions().Count(); ++i)
            if (StrLen(c->GetOptions()[i]->GetText()) > ConvClient::CONV_TEXT_CHARS)
                std::abort();
        if (c->GetTimerLeft() > c->GetTimerTotal())
            std::abort();
        (void)c->AnyOptionHasValue7();
    }
};

CWatch s_watch;

// Runs once the messages are through, while the current and pending conversations are still held.
// Either may be null.
void Check() {
    ConvClient::CContext* context = ConvCliContextGet();
    CConversation* current = context->GetCurrentConversation();
    CConversation* pending = context->GetPendingConversation();
    // With no pending conversation the comparison with null is false, so only the reference count
    // decides.
    if (current && (current == pending || current->GetRefCount() != 1))
        std::abort();
    if (pending && pending->GetRefCount() != 1)
        std::abort();
    if (current) {
        CWatch::Read(current);
        // Comes after Read, so the bounds are checked on the state the messages left, before the
        // timer moves it on.
        current->AdvanceTimer(100);
    }
}

// A message body as the server writes it (no id): variable-length
// integers, bytes, raw words and 16-bit texts with their terminator.
class CBody {
public:
    // Writes seven bits a byte, lowest first, with the top bit set on all but the last. 1000
    // (0x3E8) gives 0xE8, then 7; zero still gives one byte, and a 32-bit value takes at most
    // five.
    CBody& Packed(uint32_t value) {
        for (; value >= 0x80; value >>= 7)
            m_bytes.push_back(static_cast<uint8_t>(value | 0x80));
        m_bytes.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    CBody& Byte(uint8_t value) {
        m_bytes.push_back(value);
        return *this;
    }
    // Shifts put the lowest byte first whatever the byte order of the machine.
    CBody& Dword(uint32_t value) {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    // Each unit goes out low byte first, then two zero bytes end the text: "Smith" takes 12 bytes.
    CBody& String(const std::u16string& text) {
        for (char16_t unit : text)
            Byte(static_cast<uint8_t>(unit)).Byte(static_cast<uint8_t>(unit >> 8));
        return Byte(0).Byte(0);
    }
    // Lets a chain of calls be passed straight to Step as the body; the bytes are copied out of
    // the temporary builder.
    operator FuzzBytes() const { return m_bytes; }

private:
    FuzzBytes m_bytes;
};

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    const auto start = [&](uint32_t id, uint32_t page) {
        return Step(f.Selector(550), CBody().Packed(40).Packed(id).Packed(page).Byte(1).String(u"Smith"));
    };
    const FuzzBytes page = Step(f.Selector(552), CBody()
                                                     .Packed(1).Packed(100).Packed(1000).Dword(0).Byte(3)
                                                     .Packed(0).Packed(1).Packed(2).Packed(3).Byte(4)
                                                     .Packed(0).Packed(5).String(u"Welcome").String(u"b")
                                                     .String(u""));
    // The third number, 5, is named again by the 555 step below, so the two must stay the same.
    const FuzzBytes option = Step(f.Selector(548), CBody()
                                                       .Packed(1).Packed(100).Packed(5).Packed(0).Packed(1)
                                                       .Packed(2).Packed(3).Byte(4).String(u"Buy"));
    const FuzzBytes option549 =
        Step(f.Selector(549), CBody().Packed(1).Packed(100).Packed(6).Packed(0).Packed(1).Byte(1).String(u"Go"));
    const FuzzBytes speech = Step(f.Selector(551), CBody()
                                                       .Packed(1).Packed(100).Packed(1).Packed(2).Packed(3)
                                                       .Packed(4).String(u"Hail"));
    const FuzzBytes finish = Step(f.Selector(553), CBody().Packed(1).Packed(100));
    const FuzzBytes update = Step(f.Selector(555), CBody().Packed(1).Packed(100).Packed(5).Packed(9));
    const FuzzBytes select = Step(f.Selector(556), CBody().Packed(1).Packed(100).Packed(2));
    const FuzzBytes end = Step(f.Selector(554), CBody().Packed(1));
    // The start comes first and the end last, and the steps between repeat its numbers 1 and 100,
    // so they refer to the conversation just started.
    seeds.Add(WldFuzz::Concat({start(1, 100), page, option, option549, speech, finish, update, select, end}));
    // Three starts without an end between them exercise a start that arrives while earlier ones
    // are still unfinished.
    seeds.Add(WldFuzz::Concat({start(1, 100), start(2, 100), start(3, 100), page, end}));
}

}  // namespace
}  // namespace ConvFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Must precede the seeds, which look up their selectors in this family.
    WldFuzz::StartFamily(&ConvFuzz::s_family, 548, 556);
    // Added before the first input so that no start is missed; the watch is static and stays
    // registered for all runs.
    ConvCliContextGet()->AddListener(&ConvFuzz::s_watch);
    FuzzSeedsIfAsked(ConvFuzz::MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(ConvFuzz::s_family, data, size);
    ConvFuzz::Check();
    // Ends what the input left open, so the next input does not inherit it. Check has to come
    // before this, as it looks at the live conversations.
    ConvCliContextGet()->EndAll();
    // Anything left here started but never reported its end.
    if (!ConvFuzz::s_watch.open.empty())
        std::abort();
    return 0;
}
