// Feeds an arbitrary server stream to a message connection in its
// encrypted mode: stream records (plain and LZ4), messages cut across them,
// ids without handlers, malformed fields. Input: 1 byte giving the size of
// the pieces the enciphered bytes arrive in, then the plain stream.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Services/BigNum/BigNum.h"
#include "Services/Msg/MsgConnInt.h"

namespace {

constexpr uint32_t FUZZ_PROTOCOL = 61;

bool Accept(void*, const void*) { return true; }

constinit MsgFieldDef s_entry[] = {MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_text[] = {MsgId(2), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 128), MsgEnd()};
constinit MsgFieldDef s_list[] = {MsgId(8), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16),
                                  MsgField(MP_ARRAY_VAR_SMALL, 50, s_entry), MsgField(MP_BUFFER_FIXED, 32),
                                  MsgEnd()};
constinit MsgFieldDef s_blob[] = {MsgId(10), MsgField(MP_DWORD_PACKED), MsgField(MP_BUFFER_VAR_LARGE, 4096),
                                  MsgEnd()};

std::string KeyParams() {
    uint8_t block[MSG_KEY_PARAMS_BYTES] = {1, 0, 0, 0, 2};
    // 2^511 + 111 is not prime; the exchange only needs an odd modulus and
    // a server value inside (1, p - 1).
    block[8] = 111;
    block[71] = 0x80;
    const CBigNum p(64, block + 8);
    CBigNum server;
    CBigNum::ModExpWord(&server, 2, CBigNum(12345), p);
    uint32_t bytes = 0;
    const uint8_t* value = server.GetBytes(&bytes);
    std::memcpy(block + 72, value, bytes);
    return std::string(reinterpret_cast<char*>(block), sizeof block);
}

}  // namespace

// The channel lives for the process: registered before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const MsgRecvDef recvs[] = {{s_text, &Accept}, {s_list, &Accept}, {s_blob, &Accept}};
    MsgChannelRegister(FUZZ_PROTOCOL, 0, 0, nullptr, 3, recvs, 1);
    std::atexit(MsgChannelDestroyAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const std::string params = KeyParams();
    const uint8_t seed[MSG_SEED_BYTES] = {1};
    MsgConn* conn = MsgConnCreate(nullptr, FUZZ_PROTOCOL, nullptr, static_cast<uint32_t>(params.size()),
                                  params.data(), sizeof seed, seed);
    if (!conn)
        return 0;
    std::memset(conn->seed, 0, sizeof conn->seed);
    uint8_t record[2 + MSG_SEED_BYTES] = {1, 22, 9};
    CKeyRc4 server;
    Rc4Init(&server, MSG_SEED_BYTES, record + 2);
    MsgDispatchValue value = nullptr;
    MsgConnDispatch(conn, record, sizeof record, &value);

    const size_t piece = 1 + data[0];
    std::vector<uint8_t> cipher(data + 1, data + size);
    server.Process(cipher.data(), cipher.data(), cipher.size());
    for (size_t at = 0; at < cipher.size(); at += piece) {
        // Each piece in an exact-size copy of its own.
        const std::vector<uint8_t> bytes(cipher.begin() + static_cast<long>(at),
                                         cipher.begin() + static_cast<long>(std::min(cipher.size(), at + piece)));
        if (!MsgConnDispatch(conn, bytes.data(), static_cast<uint32_t>(bytes.size()), &value).IsSuccess())
            break;
    }
    MsgConnDestroy(conn, false, 0);
    return 0;
}
