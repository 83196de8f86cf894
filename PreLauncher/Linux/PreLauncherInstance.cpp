// One running pre-launcher per user: the lock "VL2PRELAUNCHER" in the
// runtime folder (a named mutex) says one runs; beside it the socket
// "VL2PRELAUNCHER.sock", which the holder listens on, carries a second
// start's request to bring the window up. The runtime folder is the user's
// own (0700), so no other user can ask nor listen.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/NamedMutex.h"
#include "PreLauncher/PreLauncher.h"

struct CPreLauncherInstance::Impl {
    CNamedMutex mutex;
    CFd listener;
};

namespace {

constexpr char RAISE_REQUEST = 'R';

// The socket's address beside the lock file; false when it does not fit.
bool SocketAddress(sockaddr_un* address) {
    char16_t lock[1024];
    if (!NamedMutexGetPath(PRE_LAUNCHER_INSTANCE_NAME, 1024, lock))
        return false;
    char16_t* dot = StrRChr(lock, u'.');
    if (!dot)
        return false;
    StrCopy(dot, u".sock", static_cast<unsigned>(1024 - (dot - lock)));
    *address = {};
    address->sun_family = AF_UNIX;
    const unsigned bytes = StrCalcUtf8Bytes(lock) + 1;
    if (bytes > sizeof address->sun_path)
        return false;
    StrConvertWideToUtf8(address->sun_path, lock, sizeof address->sun_path);
    return true;
}

}  // namespace

CPreLauncherInstance::~CPreLauncherInstance() {
    // The holder's socket goes with it, while the lock still says it is ours.
    sockaddr_un address;
    if (m_impl && m_impl->listener && SocketAddress(&address))
        unlink(address.sun_path);
    MemDelete(m_impl);
}

bool CPreLauncherInstance::Create(bool* heldElsewhere) {
    *heldElsewhere = false;
    if (!m_impl)
        m_impl = MemNew<Impl>(MemCategoryGetUncategorized());
    if (!m_impl->mutex.Create(PRE_LAUNCHER_INSTANCE_NAME, heldElsewhere) || *heldElsewhere)
        return false;
    // The holder of the lock owns the socket's name: one left by a holder
    // that died goes first.
    sockaddr_un address;
    if (!SocketAddress(&address))
        return true;
    unlink(address.sun_path);
    m_impl->listener.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_impl->listener || bind(m_impl->listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_impl->listener.Get(), 4) != 0)
        m_impl->listener.Reset();
    return true;
}

bool CPreLauncherInstance::TakeRaise(uint32_t waitMs) {
    if (!m_impl || !m_impl->listener)
        return false;
    pollfd ready = {m_impl->listener.Get(), POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(waitMs)) <= 0)
        return false;
    bool raise = false;
    for (;;) {
        CFd peer(accept4(m_impl->listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer)
            return raise;
        // The request is one byte; a peer that sends nothing asks nothing.
        pollfd sent = {peer.Get(), POLLIN, 0};
        char request = 0;
        if (poll(&sent, 1, 1000) > 0 && read(peer.Get(), &request, 1) == 1 && request == RAISE_REQUEST)
            raise = true;
    }
}

bool PreLauncherInstanceAskRaise() {
    sockaddr_un address;
    if (!SocketAddress(&address))
        return false;
    CFd peer(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return peer && connect(peer.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           write(peer.Get(), &RAISE_REQUEST, 1) == 1;
}
