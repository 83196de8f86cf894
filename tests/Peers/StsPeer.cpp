// The STS/1.0 test server: one thread accepts, one thread per connection
// reads and answers.

#include "tests/Peers/StsPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

// send may take part of the bytes, so the loop goes on from where it stopped. MSG_NOSIGNAL turns a
// write to a closed connection into a false result instead of a SIGPIPE that would end the
// process.
bool StsPeerSendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

// A missing header and an empty one look the same to the caller.
std::string StsPeerHeader(const StsPeerMessage& message, const std::string& name) {
    const auto found = message.headers.find(name);
    return found == message.headers.end() ? std::string() : found->second;
}

// The id of the "s" header: its leading digits.
uint32_t StsPeerTxnId(const StsPeerMessage& message) {
    // strtoul stops at the first other character, so "12R3" gives 12. Without the header the id is
    // 0.
    return static_cast<uint32_t>(std::strtoul(StsPeerHeader(message, "s").c_str(), nullptr, 10));
}

// Parses one message from the front of the buffer; false when incomplete.
bool StsPeerParse(std::string* buffer, StsPeerMessage* message) {
    // The buffer stays untouched until head and body are both there, so the caller can append more
    // bytes and try again.
    const size_t headEnd = buffer->find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return false;
    // Filled from scratch and moved out at the end, so a message object the caller uses again
    // keeps no headers or fragments of the one before.
    StsPeerMessage parsed;
    size_t at = 0;
    size_t lineEnd = buffer->find("\r\n");
    parsed.startLine = buffer->substr(0, lineEnd);
    at = lineEnd + 2;
    // The line break at headEnd still ends the last header line, hence the + 2. With no headers at
    // all, at equals headEnd + 2 already and the loop does not run.
    while (at < headEnd + 2) {
        lineEnd = buffer->find("\r\n", at);
        const std::string line = buffer->substr(at, lineEnd - at);
        const size_t colon = line.find(':');
        // A line without a colon is skipped. When a name comes twice, the later value replaces the
        // earlier one.
        if (colon != std::string::npos) {
            size_t value = colon + 1;
            while (value < line.size() && line[value] == ' ')
                ++value;
            parsed.headers[line.substr(0, colon)] = line.substr(value);
        }
        at = lineEnd + 2;
    }
    // The compact length name is tried first, then the long one. With neither, strtoul reads an
    // empty string as 0 and the message has no body.
    std::string length = StsPeerHeader(parsed, "l");
    if (length.empty())
        length = StsPeerHeader(parsed, "Content-Length");
    const size_t bodyBytes = std::strtoul(length.c_str(), nullptr, 10);
    if (buffer->size() < headEnd + 4 + bodyBytes)
        return false;
    parsed.body = buffer->substr(headEnd + 4, bodyBytes);
    // Just this message is removed. What follows it in the buffer is the start of the next one.
    buffer->erase(0, headEnd + 4 + bodyBytes);
    // "P /Service/Command STS/1.0"
    if (parsed.startLine.rfind("STS/", 0) != 0) {
        // In "P /Test/Echo STS/1.0" the slashes are at 2 and 7 and the blank at 12, which gives
        // "Test" and "Echo". In "P /Test STS/1.0" the second slash found is the one in "STS/1.0",
        // behind the blank, so service and command stay empty.
        const size_t slash = parsed.startLine.find('/');
        const size_t second = parsed.startLine.find('/', slash + 1);
        const size_t blank = parsed.startLine.find(' ', slash);
        if (slash != std::string::npos && second != std::string::npos && second < blank) {
            parsed.service = parsed.startLine.substr(slash + 1, second - slash - 1);
            parsed.command = parsed.startLine.substr(second + 1, blank - second - 1);
        }
    }
    *message = std::move(parsed);
    return true;
}

}  // namespace

// The accept thread starts last, when the listener and m_port are ready. If bind or listen fails,
// the port stays 0 and no thread runs; Stop still closes the socket.
CStsPeer::CStsPeer(const std::string& address) : m_address(address) {
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound = {};
    bound.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &bound.sin_addr);
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || listen(m_listenFd, 16) != 0)
        return;
    socklen_t length = sizeof bound;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = ntohs(bound.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

CStsPeer::~CStsPeer() { Stop(); }

// May be called more than once: the first call sets m_listenFd to -1, and the destructor's call
// then returns before the joins. It must not run on a serving thread, which would join itself.
void CStsPeer::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock AcceptLoop tests it under. A connection is therefore either in m_open
        // already and shut down here, or closed by AcceptLoop without being served.
        m_stopping = true;
        for (int fd : m_open)
            shutdown(fd, SHUT_RDWR);
    }
    if (m_listenFd < 0)
        return;
    // Shutting the listener down makes the blocked accept4 fail, which ends AcceptLoop. The joins
    // run without m_lock, because a serving thread takes it on its way out.
    shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // The accept thread is gone: nothing adds threads any more.
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
    close(m_listenFd);
    m_listenFd = -1;
}

void CStsPeer::AcceptLoop() {
    for (;;) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_stopping) {
            close(fd);
            return;
        }
        // The descriptor is listed before its thread exists and under the same lock, so Serve
        // finds it there when it removes it at the end.
        m_open.push_back(fd);
        ++m_connections;
        m_threads.emplace_back([this, fd] { Serve(fd); });
        m_changed.notify_all();
    }
}

long CStsPeer::Read(int fd, char* data, size_t bytes) {
    for (;;) {
        // The layer is looked up anew on each pass, so one set by a handler applies from the next
        // read on. The shared pointer keeps it alive while the lock is released for the wait.
        std::shared_ptr<IStsPeerLayer> layer;
        {
            std::lock_guard<std::mutex> lock(m_sendLock);
            const auto found = m_layers.find(fd);
            if (found != m_layers.end())
                layer = found->second;
            // Bytes the layer holds have already left the socket, so poll would not report them
            // and the wait below could last although data is there.
            if (layer && layer->Pending())
                return layer->Read(data, bytes);
        }
        if (!layer)
            return static_cast<long>(recv(fd, data, bytes, 0));
        // A layered read waits outside the lock, so that sends from other
        // threads (events) go on meanwhile.
        pollfd wait = {fd, POLLIN, 0};
        if (poll(&wait, 1, 1000) < 0)
            return -1;
        // Nothing came within the second: start over, looking the layer up again.
        if (!wait.revents)
            continue;
        std::lock_guard<std::mutex> lock(m_sendLock);
        return layer->Read(data, bytes);
    }
}

void CStsPeer::SetLayer(int fd, std::shared_ptr<IStsPeerLayer> layer) {
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_layers[fd] = std::move(layer);
}

void CStsPeer::WithLayersHeld(const std::function<void()>& work) {
    // The mutex is not recursive, so the work must not call Send or SetLayer, which take it too.
    std::lock_guard<std::mutex> lock(m_sendLock);
    work();
}

// One connection's whole life, on its own thread. Reads are gathered in buffer, because a message
// may span several reads and one read may hold several messages. Whole requests go to Handle as
// they are; pieces are collected in partial until their bytes add up to the total.
void CStsPeer::Serve(int fd) {
    std::string buffer;
    bool first = true;
    std::map<std::string, StsPeerMessage> partial;
    std::map<std::string, size_t> received;
    for (;;) {
        char chunk[65536];
        const long got = Read(fd, chunk, sizeof chunk);
        if (got <= 0)
            break;
        buffer.append(chunk, static_cast<size_t>(got));
        // A connection-type byte may stand before the first request line.
        if (first && !buffer.empty() && buffer[0] != 'P') {
            // The byte is taken off before parsing, as it would otherwise become part of the start
            // line. It may arrive alone: the buffer is then empty again and the next read starts
            // with the 'P'.
            std::lock_guard<std::mutex> lock(m_lock);
            m_prefixes += buffer[0];
            buffer.erase(0, 1);
        }
        StsPeerMessage message;
        while (StsPeerParse(&buffer, &message)) {
            first = false;
            const std::string range = StsPeerHeader(message, "n");
            if (range.empty()) {
                Handle(fd, message);
                continue;
            }
            // "bytes first-last/total", keyed by the transaction or sequence.
            std::string key = StsPeerHeader(message, "s");
            // The "q" in front keeps the two kinds of number apart: sequence 5 is kept under "q5",
            // transaction 5 under its "s" value.
            if (key.empty())
                key = "q" + StsPeerHeader(message, "q");
            const size_t slash = range.find('/');
            // The 6 skips "bytes ". From "bytes 65536-69999/70000" start becomes 65536, as strtoul
            // stops at the dash, and total becomes 70000.
            const size_t start = std::strtoul(range.c_str() + 6, nullptr, 10);
            const size_t total = std::strtoul(range.c_str() + slash + 1, nullptr, 10);
            StsPeerMessage& whole = partial[key];
            // A new map entry has no fragments yet. Whichever piece arrives first supplies the
            // start line and the headers.
            if (!whole.fragments) {
                whole = message;
                // "n" and "q" describe a single piece and are dropped. "l" stays and still gives
                // the length of the first piece to arrive, so the body's own size is the one to
                // use.
                whole.headers.erase("n");
                whole.headers.erase("q");
                // The body gets its full size at once, so each piece can be written at its offset
                // in whatever order the pieces come.
                whole.body.assign(total, '\0');
            }
            whole.body.replace(start, message.body.size(), message.body);
            whole.ranges.push_back(range);
            received[key] += message.body.size();
            ++whole.fragments;
            // Bytes are counted, not pieces. Of 70000 bytes, a last piece of 4464 arriving first
            // leaves the message waiting; the 65536 before it complete it.
            if (received[key] >= total) {
                received.erase(key);
                // whole refers into the map, so the message is moved out before its entry is
                // erased. Erasing before Handle leaves the key free for a later request.
                StsPeerMessage done = std::move(whole);
                partial.erase(key);
                Handle(fd, done);
            }
        }
    }
    {
        // The layer goes while the descriptor is still open, so a new connection given the same
        // number cannot meet it. This lock is released before m_lock is taken, because SendAll
        // takes the two in the opposite order.
        std::lock_guard<std::mutex> lock(m_sendLock);
        m_layers.erase(fd);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // Removing and closing happen under one lock, so SendAll and DropAll, which hold it too, do
    // not touch a number that is already closed.
    m_open.erase(std::remove(m_open.begin(), m_open.end(), fd), m_open.end());
    close(fd);
    ++m_closed;
    m_changed.notify_all();
}

bool CStsPeer::Send(int fd, const std::string& bytes) {
    // Held for the whole message, so that messages from different threads do not mix on the wire.
    // A layer, once set, takes the bytes instead of the socket.
    std::lock_guard<std::mutex> lock(m_sendLock);
    const auto found = m_layers.find(fd);
    if (found != m_layers.end())
        return found->second->Write(bytes);
    return StsPeerSendAll(fd, bytes);
}

void CStsPeer::Handle(int fd, StsPeerMessage& message) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Recorded before it is answered, so WaitFor may return before the reply is sent. The lock
        // ends with this block: a handler may then call methods that take m_lock.
        m_messages.push_back(message);
        m_changed.notify_all();
    }
    const uint32_t id = StsPeerTxnId(message);
    // Other commands of this service are recorded and get no answer.
    if (message.service == "Sts") {
        if (message.command == "Stopping")
            Send(fd, Reply(id, true, 0, ""));
        return;
    }
    if (message.service != "Test") {
        if (m_handler)
            m_handler(fd, message);
        return;
    }
    // A command that matches none of the branches gets no reply, which is how "Silent" works.
    const std::string& command = message.command;
    if (command == "Echo") {
        if (message.body.size() <= 65536) {
            Send(fd, Reply(id, true, 0, message.body));
            return;
        }
        // In pieces of 64 KiB, the last first.
        const size_t total = message.body.size();
        std::vector<std::string> pieces;
        // A body of 150000 bytes gives pieces at 0, 65536 and 131072; the last has 18928 bytes and
        // the range "bytes 131072-149999/150000". All carry the same id and the final mark.
        for (size_t start = 0; start < total; start += 65536) {
            const size_t count = std::min<size_t>(65536, total - start);
            const std::string range =
                "n:bytes " + std::to_string(start) + "-" + std::to_string(start + count - 1) + "/" +
                std::to_string(total) + "\r\n";
            pieces.push_back(Reply(id, true, 0, message.body.substr(start, count), 200, range));
        }
        for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
            Send(fd, *piece);
    } else if (command == "Many") {
        // Two replies go out in one Send, so the client may find both in a single read and has to
        // split them by their lengths.
        Send(fd, Reply(id, false, 2, "two") + Reply(id, true, 3, "three"));
        Send(fd, Reply(id, false, 1, "one"));
    } else if (command == "Twice") {
        Send(fd, Reply(id, false, 2, "a") + Reply(id, false, 2, "b"));
    } else if (command == "Fail") {
        Send(fd, Reply(id, true, 0, "<Error code=\"7\" server=\"3\" module=\"12\" line=\"5\" text=\"boom\"/>\n",
                                 400));
    } else if (command == "NotFound") {
        Send(fd, Reply(id, true, 0, "", 404));
    } else if (command == "Addressed" || command == "Misaddressed") {
        // A server answers to the request's reply address; the other form
        // answers to the address its body names.
        const auto replyTo = message.headers.find("p");
        // An empty address, whether from a missing "p" header or an empty body, leaves the "t"
        // header out.
        const std::string to =
            command == "Misaddressed" ? message.body : replyTo != message.headers.end() ? replyTo->second : "";
        Send(fd, Reply(id, true, 0, message.body, 200, to.empty() ? "" : "t:" + to + "\r\n"));
    }
}

// Reply(5, false, 2, "two") gives the lines "STS/1.0 200 OK", "s:5r2" and "l:3", an empty line and
// "two". Sequence 0 is not written. Extra headers go in as they are, so each must bring its own
// line end.
std::string CStsPeer::Reply(uint32_t id, bool final, uint32_t sequence, const std::string& body, unsigned status,
                            const std::string& extraHeaders) {
    std::string text = "STS/1.0 " + std::to_string(status) + (status < 400 ? " OK" : " Error") + "\r\ns:" +
                       std::to_string(id) + (final ? "R" : "r");
    if (sequence)
        text += std::to_string(sequence);
    text += "\r\n" + extraHeaders + "l:" + std::to_string(body.size()) + "\r\n\r\n" + body;
    return text;
}

std::string CStsPeer::Request(const std::string& service, const std::string& command, uint32_t id,
                              const std::string& body, const std::string& extraHeaders) {
    std::string text = "P /" + service + "/" + command + " STS/1.0\r\n";
    // Id 0 stands for a message without a transaction and leaves the "s" header out.
    if (id)
        text += "s:" + std::to_string(id) + "\r\n";
    return text + extraHeaders + "l:" + std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool CStsPeer::WaitFor(const std::string& command, StsPeerMessage* out, unsigned nth, int limitMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The whole record is searched each time, so a message that came before the call counts as
    // well. seen rises on matches alone: with nth 1 the second one is copied out, under the lock.
    return m_changed.wait_for(lock, std::chrono::milliseconds(limitMs), [&] {
        unsigned seen = 0;
        for (const StsPeerMessage& message : m_messages) {
            if (message.command == command && seen++ == nth) {
                if (out)
                    *out = message;
                return true;
            }
        }
        return false;
    });
}

std::string CStsPeer::Prefixes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_prefixes;
}

unsigned CStsPeer::Connections() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connections;
}

bool CStsPeer::WaitClosed(unsigned count, int limitMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    // m_closed never falls, so connections that ended before the call count too.
    return m_changed.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return m_closed >= count; });
}

void CStsPeer::SendAll(const std::string& bytes) {
    // Held so that no connection closes (and its number is reused) meanwhile.
    std::lock_guard<std::mutex> lock(m_lock);
    // Send takes m_sendLock inside m_lock. Code that holds m_sendLock must therefore not take
    // m_lock, or two threads could wait for each other.
    for (int fd : m_open)
        Send(fd, bytes);
}

void CStsPeer::DropAll() {
    // The connections are only shut down here. Each serving thread then reads the end of its
    // stream, closes the descriptor and counts it, which WaitClosed can wait for.
    std::lock_guard<std::mutex> lock(m_lock);
    for (int fd : m_open)
        shutdown(fd, SHUT_RDWR);
}
