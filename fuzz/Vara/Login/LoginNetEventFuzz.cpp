// Arbitrary network event payloads for the login context: the first byte
// picks the sub-type (and whether a login runs), the rest is the payload,
// as a hostile server could make the connection post it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Login/Login.h"
#include "Vara/Net/NetCli.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Posts one event per input to a login context that lives as long as the process, so state left by
// one input is met by the next. LLVMFuzzerInitialize creates the context and attaches s_reader
// before the first input; LLVMFuzzerTestOneInput then splits the selector from the payload and
// calls OnNetEvent, with CReader listening. Selectors index SUB_TYPES by position, so reordering
// the table changes what the seeds mean.
constexpr uint32_t SUB_TYPES[] = {
    LoginClient::LOGIN_EVENT_PROGRESS,       LoginClient::LOGIN_EVENT_AUTH_STATE,
    LoginClient::LOGIN_EVENT_PROMPTS,        LoginClient::LOGIN_EVENT_NO_PORTAL_LINK,
    LoginClient::LOGIN_EVENT_TRANSACTION,    LoginClient::LOGIN_EVENT_SERVER_FLAG,
    LoginClient::LOGIN_EVENT_GAME_LOST,      LoginClient::LOGIN_EVENT_PASSWORD_AGE,
    LoginClient::LOGIN_EVENT_PASSWORD_TOKEN, LoginClient::LOGIN_EVENT_LOGIN_STATE,
};
constexpr unsigned SUB_TYPE_COUNT = sizeof SUB_TYPES / sizeof SUB_TYPES[0];

// Listens to everything, so that every notification's arguments are read.
class CReader final : public LoginClient::INotify {
public:
    void OnAuthPrompts(const LoginClient::LoginPrompt* prompts, const char16_t* header, unsigned count) override {
        // Touches the first character of each string, so that a bad pointer or count shows up as a
        // bad read; m_sum only gives the reads a use.
        for (unsigned i = 0; i < count; ++i)
            m_sum += prompts[i].id[0] + prompts[i].text[0];
        m_sum += header[0];
    }
    void OnTransactionResult(const LoginClient::ErrorRecord& result, const char16_t* name) override {
        m_sum += result.error + name[0];
    }
    unsigned m_sum = 0;
};

LoginClient::CContext* s_context = nullptr;
CReader s_reader;

FuzzBytes Seed(uint8_t selector, const void* payload, size_t bytes) {
    FuzzBytes out(1, selector);
    const auto* p = static_cast<const uint8_t*>(payload);
    out.insert(out.end(), p, p + bytes);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        NetAccountLoginResult result = {};
        seeds.Add(Seed(0x80, &result, sizeof result));
        LoginClient::LoginPromptsEvent prompts = {};
        prompts.count = 2;
        seeds.Add(Seed(2, &prompts, sizeof prompts));
        NetLoginStateEvent state = {1, {}};
        seeds.Add(Seed(0x89, &state, sizeof state));
        // A token announcement: the record, then its sealed bytes.
        uint8_t token[sizeof(LoginClient::LoginPasswordTokenEvent) + 20] = {};
        // The 20 matches the bytes reserved after the record in token, which stay zero.
        const LoginClient::LoginPasswordTokenEvent event = {1, 20};
        std::memcpy(token, &event, sizeof event);
        seeds.Add(Seed(8, token, sizeof token));
    });
    s_context = MemNew<LoginClient::CContext>(MemCategoryGetVara());
    s_context->AddListener(&s_reader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > 0x10000)
        return 0;
    // The low seven bits pick the sub-type and the top bit asks for a login: 0x89 gives 9 % 10 =
    // 9, the login state event, with a login started first unless the context is busy.
    const uint32_t subType = SUB_TYPES[(data[0] & 0x7F) % SUB_TYPE_COUNT];
    if ((data[0] & 0x80) && !s_context->IsBusy())
        s_context->Login(u"fuzz", u"pw", 0);
    // A one-byte input posts a length of 0, and the pointer is then one past the data and must not
    // be read.
    s_context->OnNetEvent(subType, data + 1, static_cast<uint32_t>(size - 1));
    return 0;
}
