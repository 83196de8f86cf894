// vl2-charplay's mail steps and the printer of the mailbox.

#include "tools/CharPlay/CharPlayMail.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Mail/Cli/MailCliMsg.h"
#include "Vara/Ui/Services/WebUi/WuBrowserBindings.h"
#include "Vara/World/Item/ItCliContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace MailClient;

// Plays scripted mailbox requests and prints what the mailbox reports about them. CharPlayMailCall
// matches a step by its name and its count of numbers, sends the request through the mail context
// and puts in *ok whether the step held. Changes to parcels and answers to transactions are
// printed by CMailPrinter, which hears them only once mail-watch has registered it. The page steps
// take a second route, through the browser bindings of a viewless store page, with promises that
// catch the answers. The page and the printer's registration last between steps, until
// CharPlayMailStop lets both go.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("mail", format, args);
    va_end(args);
}

class CMailPrinter final : public IContextNotify {
public:
    // Leaves the context on a reset and clears the flag, so that a later mail-watch registers the
    // printer again and CharPlayMailStop does not remove it a second time.
    void OnMailReset() override {
        Print("reset");
        MailClientContext()->RemoveNotify(this);
        m_watching = false;
    }
    void OnParcelAdded(CParcel* p) override {
        // The narrowed strings are temporaries that live to the end of this statement, so their
        // c_str pointers hold for the whole call.
        Print("parcel %u added: from \"%s\" \"%s\" \"%s\", %u coins, flags 0x%x, %u items", p->GetId(),
              CharPlayNarrow(p->GetSenderRaw()).c_str(), CharPlayNarrow(p->GetSubjectRaw()).c_str(), CharPlayNarrow(p->GetTextRaw()).c_str(),
              p->GetCoins(), p->GetFlags(), p->GetItemCount());
    }
    void OnParcelRemoved(CParcel* p, unsigned index) override { Print("parcel %u removed at %u", p->GetId(), index); }
    // The coins argument is the amount that went; what is left is read from the parcel itself. The
    // suffix appears when the parcel says it can't be returned.
    void OnParcelCoinsTaken(CParcel* p, uint32_t coins) override {
        Print("parcel %u: %u coins taken, %u left%s", p->GetId(), coins, p->GetCoins(),
              p->CanReturn() ? "" : ", no return");
    }
    void OnParcelExtraTaken(CParcel* p) override { Print("parcel %u: extra taken", p->GetId()); }
    void OnParcelItemTaken(CParcel* p, uint32_t itemId) override {
        Print("parcel %u: item %u taken, %u left%s", p->GetId(), itemId, p->GetItemCount(),
              p->CanReturn() ? "" : ", no return");
    }
    void OnParcelItemCount(CParcel* p, uint32_t itemId, uint32_t count) override {
        Print("parcel %u: item %u now x%u", p->GetId(), itemId, count);
    }
    void OnParcelRead(CParcel* p) override { Print("parcel %u read", p->GetId()); }
    void OnParcelDeleted(CParcel* p) override { Print("parcel %u deleted", p->GetId()); }
    void OnMailResponse(uint32_t trans, uint32_t response, uint32_t value) override {
        Print("answer to %u: %s (%u)", trans, MailConstResponseName(response), value);
    }
    void OnPickupChanged() override {
        // The callback carries no data, so the whole box is read again from the context. Each item
        // adds a leading space: item 5 with count 2 gives " 5x2".
        const CContext* mail = MailClientContext();
        std::string items;
        for (unsigned i = 0; i < mail->GetPickupItemCount(); ++i)
            if (const MailItem* item = mail->GetPickupItem(i))
                items += " " + std::to_string(item->itemId) + "x" + std::to_string(item->count);
        Print("pickup box: %u coins, items%s", mail->GetPickupCoins(), items.empty() ? " none" : items.c_str());
    }
    // True while the printer is registered. It keeps AddNotify and RemoveNotify paired across
    // mail-watch, a reset and the stop.
    bool m_watching = false;
};

CMailPrinter s_printer;

// Gives null for id 0, which is how a script leaves a slot empty, and also when there is no item
// context.
ItemClient::CItem* ItemOf(uint32_t itemId) {
    ItemClient::CContext* items = ItemClient::ItemClientContext();
    return items && itemId ? items->GetItem(itemId) : nullptr;
}

void PrintMailbox() {
    const CContext* mail = MailClientContext();
    for (unsigned i = 0; i < mail->GetParcelCount(); ++i) {
        const CParcel* p = mail->GetParcel(i);
        std::string items;
        // An item is written as id, content id in brackets, then count: item 5 with content id 9
        // and count 2 reads "5(9)x2". Null entries are skipped.
        for (unsigned k = 0; k < p->GetItemCount(); ++k)
            if (const MailItem* item = p->GetItem(k))
                items += " " + std::to_string(item->itemId) + "(" + std::to_string(item->contentId) + ")x" +
                         std::to_string(item->count);
        Print("%u: parcel %u, %u coins, flags 0x%x, items%s", i, p->GetId(), p->GetCoins(), p->GetFlags(),
              items.empty() ? " none" : items.c_str());
    }
    Print("%u parcels%s, %u waiting in the pickup box", mail->GetParcelCount(),
          mail->IsMailboxFull() ? " (full)" : "", mail->GetPickupItemCount());
}

// A store page over a view without a page: its sales go through the
// browser bindings to the mailbox, and their answers settle its promises.
class CStorePage final : public IWebBrowser {
public:
    // Builds the binder over callbacks that do nothing, so properties and events meant for a page
    // go nowhere. Calls in the other direction still work: the page steps make them with Invoke on
    // this binder.
    CStorePage() {
        TwWebBackend backend;
        backend.setProperty = [](void*, const char16_t*, TwWebValue*) {};
        backend.triggerEvent = [](void*, const char16_t*, TwWebArray*) {};
        backend.unsetProperty = [](void*, const char16_t*) {};
        m_binder = std::make_unique<TwWebBinder>(backend, u"");
    }
    bool LoadUrl(const char*) override { return true; }
    const char* GetUrl() override { return "https://dodorero-live.vorlane.example/v1/en/store.html"; }
    void Reload() override {}
    bool HasView() override { return true; }
    void RestoreView() override {}
    void SetMouseQueryEnabled(bool) override {}
    bool IsMouseOverEmpty() override { return false; }
    void Resize(unsigned, unsigned) override {}
    void MouseEvent(const TwKitMouse&) override {}
    void KeyEvent(const TwKitKey&) override {}
    void SendMessage(const TwWebValue*) override {}
    bool CopySurface(uint8_t*, unsigned, unsigned, unsigned) override { return false; }
    void KillProcess() override {}
    GrTexture* GetTexture() override { return nullptr; }
    TwWebBinder* GetBinder() override { return m_binder.get(); }
    TwModuleHandler* GetModules() override { return nullptr; }
    void SetNotify(IWebBrowserNotify*) override {}

private:
    std::unique_ptr<TwWebBinder> m_binder;
};

// Prints the answer to one page sale when it is settled. The item id is set before Invoke, so the
// line names the right item even if the answer comes during that call.
struct CPagePromise final : IWebPromise {
    void Resolve(TwWebValue* value) override { Settle("resolved", value); }
    void Reject(TwWebValue* value) override { Settle("rejected", value); }
    void Settle(const char* how, TwWebValue* value) {
        TString<char> json;
        TwWebWriteJson(value, &json);
        Print("page sale of item %u %s %s", itemId, how, json.Count() ? json.Str() : "");
    }
    uint32_t itemId = 0;
};

// Keeps the answer as text instead of printing it, for the caller to read after Invoke. It stays
// "unanswered" until the promise is settled, and a value that writes no JSON becomes "null".
struct CTabPromise final : IWebPromise {
    void Resolve(TwWebValue* value) override {
        TString<char> json;
        TwWebWriteJson(value, &json);
        answer = json.Count() ? json.Str() : "null";
    }
    void Reject(TwWebValue*) override { answer = "refused"; }
    std::string answer = "unanswered";
};

// The bindings are given the address of the view, so the view has to be declared first: members
// are built in this order and destroyed in reverse, which makes the view outlast the bindings.
struct CPage {
    CStorePage view;
    std::unique_ptr<VaraWeb::CBrowserBindings> bindings = std::make_unique<VaraWeb::CBrowserBindings>(&view);
};
// Made by the first page step and shared by the later ones, until CharPlayMailStop.
std::unique_ptr<CPage> s_page;

}  // namespace

void CharPlayMailStartup() { CMailContextSlot::Register(); }

void CharPlayMailMessages() { MailCliMsgStartup(); }

bool CharPlayMailCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    CContext* mail = MailClientContext();
    if (!mail)
        return false;
    // Looked up before the step is known. For steps whose first number is not a parcel id, such as
    // mail-send with its coins, the result is not used.
    CParcel* parcel = n.empty() ? nullptr : mail->FindParcel(n[0]);
    if (name == "mail-watch" && n.empty()) {
        // A repeated mail-watch must not register the printer twice, or each report would be
        // printed twice.
        if (!s_printer.m_watching)
            mail->AddNotify(&s_printer);
        s_printer.m_watching = true;
    } else if (name == "mailbox" && n.empty()) {
        PrintMailbox();
    } else if (name == "mail-read" && n.size() == 1) {
        *ok = parcel != nullptr;
        if (parcel)
            parcel->MarkRead();
    } else if (name == "mail-delete" && n.size() == 1) {
        *ok = parcel != nullptr;
        if (parcel)
            parcel->Delete();
    } else if (name == "mail-take-item" && n.size() == 2) {
        // Transaction 0 stands for a request that was not made; a parcel that isn't found gives it
        // without a call.
        const uint32_t trans = parcel ? parcel->TakeItem(n[1]) : 0;
        *ok = trans != 0;
        Print("take item %u of parcel %u: transaction %u", n[1], n[0], trans);
    } else if (name == "mail-action" && n.size() == 1) {
        // Passes the id straight to the context, so unlike the take and return steps it does not
        // depend on the parcel lookup above.
        const uint32_t trans = mail->ParcelAction(n[0]);
        *ok = trans != 0;
        Print("action on parcel %u: transaction %u", n[0], trans);
    } else if (name == "mail-return" && n.size() == 1) {
        const uint32_t trans = parcel ? parcel->ReturnToSender() : 0;
        *ok = trans != 0;
        Print("return parcel %u: transaction %u", n[0], trans);
    } else if (name == "mail-send" && n.size() == 1 + MAIL_ITEM_SLOTS) {
        // coins, then the item id in each slot (0: empty)
        ComposeRecord letter;
        letter.recipient = u"Ilsa";
        letter.subject = u"For the road";
        letter.text = u"Take these with you.";
        letter.option = 2;
        letter.coins = n[0];
        // The numbers after the coins fill the slots in order: n[1] goes to slot 0, n[2] to slot
        // 1. The step's size check guarantees one number for each slot.
        for (unsigned i = 0; i < MAIL_ITEM_SLOTS; ++i)
            letter.items[i] = ItemOf(n[1 + i]);
        const uint32_t trans = mail->SendMail(letter);
        *ok = trans != 0;
        Print("letter to Ilsa: transaction %u", trans);
    } else if (name == "mail-sell" && n.size() == 3) {
        uint32_t trans = 0;
        // Whether the listing was sent shows only in the printed line; *ok stays true either way.
        const bool sent = mail->SellItem(ItemOf(n[0]), n[1], n[2], &trans);
        Print("list item %u, %u at %u: %s, transaction %u", n[0], n[1], n[2], sent ? "sent" : "not sent", trans);
    } else if (name == "mail-sell-offers" && n.size() >= 3 && n.size() % 2 == 1) {
        // The item id comes first and pairs follow, which is why the count must be odd and at
        // least 3. The numbers 5, 1, 100, 2, 90 list item 5 with the offers {1, 100} and {2, 90}.
        // Pairs past the eighth are left out.
        SellOffer offers[8];
        unsigned count = 0;
        for (size_t i = 1; i + 1 < n.size() && count < 8; i += 2)
            offers[count++] = SellOffer{n[i], n[i + 1]};
        uint32_t trans = 0;
        const bool sent = mail->SellItemOffers(ItemOf(n[0]), offers, count, &trans);
        Print("list item %u with %u offers: %s, transaction %u", n[0], count, sent ? "sent" : "not sent", trans);
    } else if (name == "page-sell" && n.size() == 3) {
        // The store page's SellItem {id, count, price}.
        if (!s_page)
            s_page = std::make_unique<CPage>();
        // The arguments are an array holding one object. Item 5, count 2 and price 30 give
        // [{"id":5,"count":2,"price":30}].
        const std::string json = "[{\"id\":" + std::to_string(n[0]) + ",\"count\":" + std::to_string(n[1]) +
                                 ",\"price\":" + std::to_string(n[2]) + "}]";
        TRef<TwWebValue> args;
        TwWebDecodeMessage(json.data(), json.size(), &args);
        TRef<CPagePromise> promise(new CPagePromise);
        promise->itemId = n[0];
        Print("page sells item %u, %u at %u", n[0], n[1], n[2]);
        s_page->view.GetBinder()->Invoke(u"SellItem", args->GetArray().Get(), promise.Get());
    } else if (name == "page-pickup" && n.empty()) {
        // The store page's own check, then its PickupAllItems.
        if (!s_page)
            s_page = std::make_unique<CPage>();
        // Both calls below take no arguments, so they share this one empty array.
        TRef<TwWebValue> args;
        TwWebDecodeMessage("[]", 2, &args);
        TRef<CTabPromise> open(new CTabPromise);
        s_page->view.GetBinder()->Invoke(u"IsRudiruvUzezActive", args->GetArray().Get(), open.Get());
        TRef<CTabPromise> pickup(new CTabPromise);
        s_page->view.GetBinder()->Invoke(u"PickupAllItems", args->GetArray().Get(), pickup.Get());
        // The tab's answer is read only here, after both calls, and reads "unanswered" if its
        // promise is not settled by now. The pickup's own answer is not printed.
        Print("page store tab %s; the page picks everything up", open->answer.c_str());
    } else if (name == "mail-pickup" && n.empty()) {
        *ok = mail->PickupAll();
    } else {
        return false;
    }
    return true;
}

void CharPlayMailStop() {
    // The page goes whether or not the printer was watching, since the page steps do not need
    // mail-watch.
    s_page.reset();
    if (!s_printer.m_watching)
        return;
    MailClientContext()->RemoveNotify(&s_printer);
    s_printer.m_watching = false;
}
