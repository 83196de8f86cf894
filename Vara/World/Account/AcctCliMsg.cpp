// The account messages: configuration words and features.

#include "Vara/World/Account/AcctCliMsg.h"

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Config/CfgContext.h"

namespace {

// Flag 47 set keeps the configuration context's account bit clear.
constexpr uint32_t ACCOUNT_FLAG_NO_CONFIG_BIT = 47;

constinit MsgFieldDef s_accountSrv11_word[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The array limit equals the size of the local buffer in RecvAccountConfigFlags; the two share
// CONFIG_WORDS and must change together.
constinit MsgFieldDef s_accountSrv11[] = {MsgId(11), MsgField(MP_ARRAY_VAR_LARGE, AccountClient::CONFIG_WORDS, s_accountSrv11_word),
                                      MsgEnd()};
constinit MsgFieldDef s_accountSrv13[] = {MsgId(13), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED),
                                      MsgField(MP_DWORD_PACKED), MsgEnd()};

// Stores the words first, then derives the configuration context's bit from them, so the order
// matters. A message with no words passes the checks: it changes no flag, yet the bit is set again
// and the listeners are told.
void RecvAccountConfigFlags(const void* record) {
    const auto* msg = static_cast<const AcctMsgSrv11*>(record);
    const unsigned count = msg->wordsCount;
    // A null array is accepted only with a count of 0. The count check keeps the copy below inside
    // its five-word buffer.
    if (!WLD_MSG_CHECK(msg->words || !count, msg->msgId, "message.words") ||
        !WLD_MSG_CHECK(count <= AccountClient::CONFIG_WORDS, msg->msgId, "wordsCount"))
        return;
    AccountClient::CContext* account = AccountClientContext();
    if (!WLD_MSG_CHECK(account, msg->msgId, "AccountClientContext"))
        return;
    static_assert(sizeof(AcctMsgSrv11_word) == sizeof(uint32_t));
    uint32_t words[AccountClient::CONFIG_WORDS];
    for (unsigned i = 0; i < count; ++i)
        words[i] = msg->words[i].word;
    account->StoreConfigWords(words, count);
    if (ConfigClient::CContext* config = ConfigClientContext()) {
        // The bit is cleared first and put back unless flag 47 is set. Flag 47 is bit 17 of word
        // 1; while that word has not been sent the flag reads false and the bit is set.
        const uint32_t flags = config->GetFlags() & ~ConfigClient::CContext::FLAG_1;
        config->SetFlags(account->TestConfigFlag(ACCOUNT_FLAG_NO_CONFIG_BIT) ? flags
                                                                             : flags | ConfigClient::CContext::FLAG_1);
    }
    if (CharClient::CContext* characters = CharClientContext())
        characters->OnAccountSettingsChanged();
    // The listeners hear of the change after the other contexts took it.
    account->NotifyConfigFlagsChanged();
}

// The feature is a byte, so it is at most 255 and its place is found through the feature mask,
// without a search.
void RecvAccountFeature(const void* record) {
    const auto* msg = static_cast<const AcctMsgSrv13*>(record);
    AccountCliSetFeature(msg->feature, msg->value, msg->value2);
}

// The id in the first column must match the MsgId of its definition, and the size and handler must
// belong to the same record type, because the handlers cast the record unchecked.
constexpr WldMsgEntry ACCOUNT_MESSAGES[] = {
    {11, s_accountSrv11, sizeof(AcctMsgSrv11), &RecvAccountConfigFlags},
    {13, s_accountSrv13, sizeof(AcctMsgSrv13), &RecvAccountFeature},
};

}  // namespace

void AcctCliMsgStartup() {
    WldMsgRegister(ACCOUNT_MSG_MODULE, ACCOUNT_MESSAGES, sizeof ACCOUNT_MESSAGES / sizeof *ACCOUNT_MESSAGES);
}
