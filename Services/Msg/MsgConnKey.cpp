// The key exchange of message connections, their RC4 keying, the set-up
// record handlers and the random-byte source.

#include <sodium.h>

#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Services/BigNum/BigNum.h"
#include "Services/Crypt/CptSha256.h"
#include "Services/IoSocket/IoSocket.h"
#include "Services/Msg/MsgConnInt.h"
#include "Services/TolmSocket/TolmSocket.h"

namespace {

// Agrees on a connection key with the server and turns it into the two RC4 states of a message
// connection. The connection's seed carries the work: MsgConnSetSeed fills it, MsgConnKeyExchange
// makes an exponent from it and replaces it with the shared secret, and ClientRecvEncrypt mixes
// that with the server's record, keys both directions and wipes it. The calls must come in that
// order, because each step consumes what the one before left in the seed. The key parameter block
// and the random source are process-wide state, published through atomics.
constexpr uint32_t KEY_VERSION = 1;
constexpr uint32_t KEY_NUMBER_BYTES = 64;
constexpr uint32_t KEY_EXPONENT_BYTES = 64;
constexpr uint8_t SETUP_CLIENT_KEY = 0;
// The 2 counts the type and length bytes that open a set-up record; the length byte covers them as
// well.
constexpr uint32_t SEED_RECORD_BYTES = 2 + MSG_SEED_BYTES;
constexpr uint32_t ERROR_RECORD_MIN_BYTES = 2 + sizeof(NetErrorInfo);

// The encrypted mode's status for the owner: error 0 of the framework.
constexpr NetErrorInfo ENCRYPT_READY = {0, 48, 7000, 2950};

// The count stays 0 until MsgSetKeyParams has accepted a block.
constinit uint8_t s_keyParams[MSG_KEY_PARAMS_BYTES] = {};
constinit std::atomic<uint32_t> s_keyParamBytes{0};
constinit std::atomic<MsgRandomSource> s_randomSource{nullptr};

// The private exponent: 512 bits expanded from the seed with SHA-256, so
// that a given seed always makes the same exchange and every bit of the seed
// reaches the exponent.
void DeriveExponent(const uint8_t (&seed)[MSG_SEED_BYTES], uint8_t (&out)[KEY_EXPONENT_BYTES]) {
    // Two digests of 32 bytes fill the 64: the seed hashed with block number 0, then with 1.
    // Without the number both halves would be equal.
    for (uint8_t block = 0; block < KEY_EXPONENT_BYTES / CRYPT_SHA256_DIGEST_BYTES; ++block) {
        const void* parts[2] = {seed, &block};
        const size_t sizes[2] = {sizeof seed, 1};
        CryptSha256(out + block * CRYPT_SHA256_DIGEST_BYTES, 2, parts, sizes);
    }
}

// The checks a peer cannot notice: a group and a server value that give the
// key any chance of being secret.
bool CheckGroup(const CBigNum& p, uint32_t g, const CBigNum& b) {
    CBigNum pMinusOne;
    // More than 32 bits also puts p above every possible g, so the generator needs no upper bound
    // of its own.
    if (!DATA_CHECK_OK(p.BitCount() > 32 && (p.Word(0) & 1), "key parameters: modulus of %u bits, not odd and large",
                       p.BitCount()))
        return false;
    CBigNum::Sub(&pMinusOne, p, CBigNum(1));
    if (!DATA_CHECK_OK(g > 1, "key parameters: generator %u", g))
        return false;
    // With b equal to 0, 1 or p - 1, the power b^x could only be 0, 1 or p - 1, whatever the
    // exponent.
    return DATA_CHECK_OK(CBigNum::CompareWord(b, 1) > 0 && CBigNum::Compare(b, pMinusOne) < 0,
                         "key parameters: the server value is outside (1, p - 1)");
}

// The caller passes its own line, so the result points at the check that failed. Before the first
// message both ids are -1 and are reported as 0xFFFFFFFF.
MsgResult RawFail(const MsgConn* conn, const char* code, const char* function, unsigned line) {
    return MsgResult::Fail(code, function, __FILE__, line, static_cast<uint32_t>(conn->lastMsgId),
                           static_cast<uint32_t>(conn->prevMsgId));
}

}  // namespace

bool RandomBytes(uint32_t bytes, void* buffer) {
    ASSERT(buffer || !bytes);
    if (const MsgRandomSource source = s_randomSource.load(std::memory_order_acquire))
        return source(bytes, buffer);
    // Zeroed first, so that the old contents of the buffer have no part in the result.
    std::memset(buffer, 0, bytes);
    return TolmRandomXor(bytes, buffer);
}

// On failure the value is left untouched; callers must test the result.
bool RandomDword(uint32_t* value) {
    uint8_t bytes[4];
    if (!RandomBytes(sizeof bytes, bytes))
        return false;
    *value = BytesLoadLe32(bytes);
    return true;
}

// Null brings back the platform source for later RandomBytes calls.
void MsgRandomSetSourceForTests(MsgRandomSource source) { s_randomSource.store(source, std::memory_order_release); }

// The pointer is to static storage and is never null, so the count alone tells whether a block is
// there.
const uint8_t* MsgGetKeyParams(uint32_t* outBytes) {
    ASSERT(outBytes);
    *outBytes = s_keyParamBytes.load(std::memory_order_acquire);
    return s_keyParams;
}

bool MsgSetKeyParams(uint32_t bytes, const void* params) {
    // The size and null tests come first because the version is read from the block itself.
    if (bytes != MSG_KEY_PARAMS_BYTES || !params || BytesLoadLe32(static_cast<const uint8_t*>(params)) != KEY_VERSION)
        return false;
    std::memcpy(s_keyParams, params, MSG_KEY_PARAMS_BYTES);
    // Stored after the copy with release order: a reader that gets the first non-zero count
    // through the acquire load also sees the bytes.
    s_keyParamBytes.store(MSG_KEY_PARAMS_BYTES, std::memory_order_release);
    return true;
}

void Rc4Init(CKeyRc4* state, uint32_t keyBytes, const void* key) {
    ASSERTMSG(keyBytes <= MSG_SEED_BYTES, "init");
    // A shorter key is padded with zeros to the full seed length, since the derivation is always
    // given MSG_SEED_BYTES.
    uint8_t block[MSG_SEED_BYTES] = {};
    std::memcpy(block, key, keyBytes < MSG_SEED_BYTES ? keyBytes : MSG_SEED_BYTES);
    TArray<uint8_t> mixed;
    CryptDeriveRc4Key(MSG_SEED_BYTES, block, &mixed);
    state->SetKey(mixed.Count(), mixed.Data());
    // The key material is wiped once the state holds it; sodium_memzero is used because a plain
    // memset of dying memory may be dropped.
    sodium_memzero(mixed.Data(), mixed.Count());
    sodium_memzero(block, sizeof block);
}

// Zero bytes asks for a random seed, and only that path can fail. A given seed is zero-padded when
// short and cut when long.
bool MsgConnSetSeed(MsgConn* conn, uint32_t bytes, const void* data) {
    if (!bytes)
        return RandomBytes(MSG_SEED_BYTES, conn->seed);
    ASSERT((bytes % sizeof(uint32_t)) == 0);
    std::memset(conn->seed, 0, sizeof conn->seed);
    std::memcpy(conn->seed, data, bytes < MSG_SEED_BYTES ? bytes : MSG_SEED_BYTES);
    return true;
}

bool MsgConnKeyExchange(MsgConn* conn, uint32_t paramBytes, const void* params) {
    const auto* block = static_cast<const uint8_t*>(params);
    if (!DATA_CHECK_OK(paramBytes == MSG_KEY_PARAMS_BYTES && block && BytesLoadLe32(block) == KEY_VERSION,
                       "key parameters: %u bytes, not a version-1 block of %u", paramBytes, MSG_KEY_PARAMS_BYTES))
        return false;
    // The block holds the version at 0, the generator at 4, the modulus at 8 and the server value
    // at 72, which is 8 + 64.
    const uint32_t g = BytesLoadLe32(block + 4);
    const CBigNum p(KEY_NUMBER_BYTES, block + 8);
    const CBigNum b(KEY_NUMBER_BYTES, block + 8 + KEY_NUMBER_BYTES);
    if (!CheckGroup(p, g, b))
        return false;

    uint8_t exponent[KEY_EXPONENT_BYTES];
    DeriveExponent(conn->seed, exponent);
    CBigNum x(sizeof exponent, exponent);
    sodium_memzero(exponent, sizeof exponent);
    CBigNum k;
    CBigNum a;
    // k = b^x mod p is the shared secret and a = g^x mod p the value the server needs to reach the
    // same k.
    CBigNum::ModExp(&k, b, x, p);
    CBigNum::ModExpWord(&a, g, x, p);
    x.Clear();
    // A server value inside the range can still yield a power of 1, so the results are tested too.
    if (!DATA_CHECK_OK(CBigNum::CompareWord(k, 1) > 0 && CBigNum::CompareWord(a, 1) > 0,
                       "key exchange: degenerate shared secret")) {
        k.Clear();
        return false;
    }

    uint32_t keyBytes = 0;
    const uint8_t* keyData = k.GetBytes(&keyBytes);
    // From here the seed holds the shared secret instead of the exponent's source. It is zeroed
    // first so that a short k leaves no old seed bytes behind it.
    std::memset(conn->seed, 0, sizeof conn->seed);
    std::memcpy(conn->seed, keyData, keyBytes < MSG_SEED_BYTES ? keyBytes : MSG_SEED_BYTES);
    k.Clear();

    // Without a socket the exchange still completes, but nothing is sent.
    if (conn->socket) {
        uint32_t bytes = 0;
        const uint8_t* value = a.GetBytes(&bytes);
        ASSERT(bytes <= KEY_NUMBER_BYTES);
        ASSERT((bytes % sizeof(uint32_t)) == 0);
        uint8_t record[2 + KEY_NUMBER_BYTES];
        record[0] = SETUP_CLIENT_KEY;
        // The length includes the two header bytes: a 64-byte value gives 66.
        record[1] = static_cast<uint8_t>(bytes + 2);
        std::memcpy(record + 2, value, bytes);
        IoSocketSend(conn->socket, record, bytes + 2);
    }
    return true;
}

MsgResult Msg::Raw::ClientRecvEncrypt(MsgConn* conn, MsgDispatchValue* dispatchValue, const uint8_t* record) {
    constexpr const char FUNCTION[] = "Msg::Raw::ClientRecvEncrypt";
    if (conn->mode != MSGCONN_MODE_CLIENT_START)
        return RawFail(conn, "!MSGCONN_MODE_CLIENT_START", FUNCTION, __LINE__);
    // DispatchSetup has already checked that record[1] bytes are present, so an exact length makes
    // the reads below stay inside the record.
    if (!DATA_CHECK_OK(record[1] == SEED_RECORD_BYTES, "seed record of %u bytes", record[1]))
        return RawFail(conn, "Connect packet too small", FUNCTION, __LINE__);
    uint8_t key[MSG_SEED_BYTES];
    for (uint32_t i = 0; i < MSG_SEED_BYTES; ++i)
        key[i] = conn->seed[i] ^ record[2 + i];
    // MsgConnDispatch looks at the mode again after this record, so bytes behind it in the same
    // read are already deciphered with recvRc4.
    conn->mode = MSGCONN_MODE_ENCRYPTED;
    // Both directions start from the same state and then run on their own.
    Rc4Init(&conn->recvRc4, sizeof key, key);
    Rc4Init(&conn->sendRc4, sizeof key, key);
    sodium_memzero(key, sizeof key);
    sodium_memzero(conn->seed, sizeof conn->seed);
    // The callback is optional; when set, its result becomes the handler's, and a refusal fails
    // the set-up dispatch.
    if (!conn->encrypt)
        return MsgResult::Ok();
    return conn->encrypt(dispatchValue, &ENCRYPT_READY);
}

MsgResult Msg::Raw::ClientRecvError(MsgConn* conn, MsgDispatchValue* dispatchValue, const uint8_t* record) {
    constexpr const char FUNCTION[] = "Msg::Raw::ClientRecvError";
    if (conn->mode != MSGCONN_MODE_CLIENT_START)
        return RawFail(conn, "!MSGCONN_MODE_CLIENT_START", FUNCTION, __LINE__);
    // A minimum only: a longer record is accepted and its extra bytes are ignored.
    if (!DATA_CHECK_OK(record[1] >= ERROR_RECORD_MIN_BYTES, "error record of %u bytes", record[1]))
        return RawFail(conn, "Connect packet too small", FUNCTION, __LINE__);
    NetErrorInfo status;
    status.error = BytesLoadLe16(record + 2);
    status.product = BytesLoadLe16(record + 4);
    status.module = BytesLoadLe16(record + 6);
    status.line = BytesLoadLe16(record + 8);
    if (conn->encrypt)
        conn->encrypt(dispatchValue, &status);
    // Fails even after the owner was told, and whatever the callback returned, so that
    // MsgConnDispatch stops here.
    return RawFail(conn, "ClientRecvError", FUNCTION, __LINE__);
}
