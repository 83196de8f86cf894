// vl2-charplay's account steps and their printer.

#include "tools/CharPlay/CharPlayAccount.h"

#include <cstdarg>
#include <cstdio>

#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/AssetEncryption/GaeCliContext.h"
#include "Vara/World/ServerStats/SsCliContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("account", format, args);
    va_end(args);
}

class CAccountPrinter final : public AccountClient::IAccountFeatureNotify,
                              public AssetEncryptionClient::IDecryptCompletion {
public:
    void OnFeatureChanged(const uint32_t& feature, const uint32_t& value, const uint32_t& value2) override {
        Print("feature %u is %u, %u", feature, value, value2);
    }
    void OnFeaturesChanged() override { Print("features refresh"); }
    void OnAuthConfigChanged() override { Print("login configuration bits changed"); }
    void OnConfigFlagsChanged() override {
        std::string on;
        for (uint32_t flag = 0; flag < AccountClient::CONFIG_FLAGS; ++flag)
            if (AccountCliTestConfigFlag(flag))
                on += " " + std::to_string(flag);
        Print("configuration flags on:%s", on.empty() ? " none" : on.c_str());
    }
    void OnDecrypted(uint32_t type, uint32_t id, void*, uint32_t bytes, uint32_t, bool success) override {
        Print("decipher %u bytes of type %u id %u: %s", bytes, type, id, success ? "done" : "key missing");
    }
    bool m_watching = false;
};

CAccountPrinter s_printer;

}  // namespace

void CharPlayAccountStartup() {
    AcctCliContextStartup();
    GaeCliContextStartup();
    SsCliContextStartup();
}

bool CharPlayAccountCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    AccountClient::CContext* account = AccountClientContext();
    AssetEncryptionClient::CContext* keys = AssetEncryptionClientContext();
    if (name == "account-watch" && n.empty()) {
        *ok = account != nullptr;
        if (*ok && !s_printer.m_watching) {
            account->RegisterFeatureNotify(&s_printer);
            s_printer.m_watching = true;
        }
    } else if (name == "account-flag" && n.size() == 1) {
        *ok = n[0] < AccountClient::CONFIG_FLAGS;
        if (*ok)
            Print("flag %u: %s", n[0], AccountCliTestConfigFlag(n[0]) ? "on" : "off");
    } else if (name == "account-feature" && n.size() == 1) {
        const AccountClient::AccountFeatureEntry* entry = account ? account->FindFeature(n[0]) : nullptr;
        if (entry)
            Print("feature %u holds %u, %u", n[0], entry->value, entry->value2);
        else
            Print("feature %u is not set", n[0]);
    } else if (name == "account-decipher" && n.size() == 2) {
        // Eight bytes of the content under (type, id).
        *ok = keys != nullptr;
        uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        if (*ok)
            keys->Decrypt(n[0], n[1], data, sizeof data, 0, &s_printer);
    } else if (name == "account-keys" && n.empty()) {
        *ok = keys != nullptr;
        if (*ok)
            Print("%u content keys held", keys->GetKeyCount());
    } else if (name == "account-stats" && n.empty()) {
        const ServerStatsClient::CContext* stats = ServerStatsClientContext();
        *ok = stats != nullptr;
        if (*ok)
            Print("server counts: %u characters, %u gadgets", stats->GetServerCharacterCount(),
                  stats->GetServerGadgetCount());
    } else {
        return false;
    }
    return true;
}

void CharPlayAccountStop() {
    if (s_printer.m_watching) {
        AccountCliUnregisterFeatureNotify(&s_printer);
        s_printer.m_watching = false;
    }
}
