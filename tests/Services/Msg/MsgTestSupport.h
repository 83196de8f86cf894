#pragma once
// Two ways to drive a message connection in tests.
//
// CMsgLocalConn: a connection without a socket, put into the encrypted mode
// with a server seed the test knows, so that the test enciphers the server's
// stream itself and feeds it in whatever pieces it likes.
//
// CMsgLoopbackConn: a connection over a real socket record to a loopback
// peer; socket events are queued on the socket threads and handled on the
// test's thread, as the network client does on its client context thread.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Services/IoSocket/IoSocket.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgConnInt.h"
#include "Services/TolmSocket/TolmSocket.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Support/TestPlatform.h"

// The stream records of a server's messages: one plain record.
inline std::string MsgTestRecord(const std::string& messages) {
    std::string record;
    record.push_back(0);
    record.push_back(0);
    record.push_back(static_cast<char>(messages.size()));
    record.push_back(static_cast<char>(messages.size() >> 8));
    return record + messages;
}

inline std::string MsgTestText(const MsgResult& result) { return result.code ? result.code : "ok"; }

class CMsgLocalConn {
public:
    explicit CMsgLocalConn(uint32_t protocol, MsgEncryptCallback encrypt = nullptr) {
        const std::string& params = MsgPeerKeyParams();
        const uint8_t seed[MSG_SEED_BYTES] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        m_conn = MsgConnCreate(nullptr, protocol, encrypt, static_cast<uint32_t>(params.size()), params.data(),
                               sizeof seed, seed);
        if (!m_conn)
            return;
        // With the client's half of the key zeroed the key is the server
        // seed alone, which the test chooses.
        std::memset(m_conn->seed, 0, sizeof m_conn->seed);
        uint8_t record[2 + MSG_SEED_BYTES] = {1, 22};
        for (uint32_t i = 0; i < MSG_SEED_BYTES; ++i)
            record[2 + i] = static_cast<uint8_t>(0xA0 + i);
        Rc4Init(&m_server, MSG_SEED_BYTES, record + 2);
        Rc4Init(&m_serverRecv, MSG_SEED_BYTES, record + 2);
        m_setup = MsgConnDispatch(m_conn, record, sizeof record, &m_value);
    }
    ~CMsgLocalConn() { MsgConnDestroy(m_conn, false, 0); }
    CMsgLocalConn(const CMsgLocalConn&) = delete;
    CMsgLocalConn& operator=(const CMsgLocalConn&) = delete;

    MsgConn* Get() const { return m_conn; }
    const MsgResult& Setup() const { return m_setup; }
    // Enciphers the server's bytes and hands them over in one call.
    MsgResult Feed(const std::string& bytes) {
        std::string enciphered = bytes;
        m_server.Process(enciphered.data(), enciphered.data(), enciphered.size());
        return MsgConnDispatch(m_conn, enciphered.data(), static_cast<uint32_t>(enciphered.size()), &m_value);
    }
    // Deciphers what the connection sent, as the server would.
    std::string Decipher(const std::string& bytes) {
        std::string plain = bytes;
        m_serverRecv.Process(plain.data(), plain.data(), plain.size());
        return plain;
    }
    MsgDispatchValue* Value() { return &m_value; }

    MsgDispatchValue m_value = nullptr;

private:
    MsgConn* m_conn = nullptr;
    MsgResult m_setup = MsgResult::Ok();
    CKeyRc4 m_server;
    CKeyRc4 m_serverRecv;
};

// Counts the writes of a socket and notes them in a shared order.
class CMsgCountingFilter final : public ITolmSocketFilter {
public:
    explicit CMsgCountingFilter(std::string name, std::vector<std::string>* order, std::mutex* lock)
        : m_name(std::move(name)), m_order(order), m_lock(lock) {}
    void Release() override {}
    void AddRef() override {}
    void Attach(ITolmSocket*, ITolmSocketNotify*, ISocket*) override {}
    bool Send(ISocket* platformSocket, unsigned count, const SocketBuffer* buffers) override {
        std::lock_guard<std::mutex> guard(*m_lock);
        uint32_t bytes = 0;
        for (unsigned i = 0; i < count; ++i)
            bytes += buffers[i].length;
        m_writes.push_back(bytes);
        m_order->push_back(m_name);
        return platformSocket->Write(count, buffers);
    }
    bool Receive(ITolmSocketNotify* notify, ITolmSocket* socket, uint32_t bytes, const uint8_t* data,
                 uint32_t* used) override {
        return notify->OnRead(socket, bytes, data, used);
    }
    void Closed(ITolmSocketNotify* notify, ITolmSocket* socket) override { notify->OnDisconnect(socket); }

    std::vector<uint32_t> Writes() {
        std::lock_guard<std::mutex> guard(*m_lock);
        return m_writes;
    }

private:
    std::string m_name;
    std::vector<std::string>* m_order;
    std::mutex* m_lock;
    std::vector<uint32_t> m_writes;
};

class CMsgLoopbackConn {
public:
    // Connects to the peer with the connect data; the message connection is
    // made when the socket connects.
    CMsgLoopbackConn(uint16_t port, uint32_t protocol, MsgEncryptCallback encrypt, const std::string& connectData)
        : m_protocol(protocol), m_encrypt(encrypt) {
        NetAddress address;
        AddressMakeIPv4(&address, 0x7F000001, port);
        uint32_t id = 0;
        m_started = IoSocketConnect(&id, address, &Notify, this, connectData.data(),
                                    static_cast<uint32_t>(connectData.size()));
    }
    ~CMsgLoopbackConn() {
        if (m_socket)
            IoSocketClose(m_socket);
        // The disconnect must have come before the record may go.
        TestWaitUntil([&] {
            std::lock_guard<std::mutex> guard(m_lock);
            return !m_socket || m_disconnected;
        });
        if (m_conn)
            MsgConnDestroy(m_conn, true, 0);
        else if (m_socket)
            IoSocketRelease(m_socket);
    }
    CMsgLoopbackConn(const CMsgLoopbackConn&) = delete;
    CMsgLoopbackConn& operator=(const CMsgLoopbackConn&) = delete;

    // Handles queued socket events until the condition holds.
    template <class F>
    bool PumpUntil(F condition, int limitMs = 20000) {
        return TestWaitUntil(
            [&] {
                Pump();
                return condition();
            },
            limitMs);
    }
    void Pump() {
        std::deque<Event> events;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            events.swap(m_events);
        }
        for (Event& event : events)
            Handle(event);
    }

    MsgConn* Conn() const { return m_conn; }
    IoSocket* Socket() const { return m_socket; }
    bool Started() const { return m_started; }
    bool Disconnected() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_disconnected;
    }
    const MsgResult& LastResult() const { return m_last; }
    MsgDispatchValue m_value = nullptr;

private:
    struct Event {
        unsigned code;
        std::string bytes;
    };

    static bool Notify(IoSocket* socket, unsigned code, IoSocketNotifyData* data, void*) {
        auto* self = static_cast<CMsgLoopbackConn*>(data->user);
        std::lock_guard<std::mutex> guard(self->m_lock);
        if (code == IO_SOCKET_CONNECTED) {
            IoSocketAddRef(socket);
            self->m_socket = socket;
        }
        if (code == IO_SOCKET_DISCONNECTED || code == IO_SOCKET_CONNECT_FAILED)
            self->m_disconnected = true;
        Event event = {code, {}};
        if (code == IO_SOCKET_DATA) {
            event.bytes.assign(reinterpret_cast<const char*>(data->data), data->bytes);
            data->consumed = data->bytes;
        }
        self->m_events.push_back(std::move(event));
        return true;
    }

    void Handle(const Event& event) {
        if (event.code == IO_SOCKET_CONNECTED) {
            uint32_t bytes = 0;
            const uint8_t* params = MsgGetKeyParams(&bytes);
            m_conn = MsgConnCreate(m_socket, m_protocol, m_encrypt, bytes, params, 0, nullptr);
        } else if (event.code == IO_SOCKET_DATA && m_conn) {
            m_last = MsgConnDispatch(m_conn, event.bytes.data(), static_cast<uint32_t>(event.bytes.size()), &m_value);
        }
    }

    uint32_t m_protocol;
    MsgEncryptCallback m_encrypt;
    bool m_started = false;
    std::mutex m_lock;
    std::deque<Event> m_events;
    IoSocket* m_socket = nullptr;
    bool m_disconnected = false;
    MsgConn* m_conn = nullptr;
    MsgResult m_last = MsgResult::Ok();
};
