#pragma once
// Owning holders for operating-system handles and counted references, so that
// a function with several early exits releases nothing by hand.

#include <cstddef>
#include <cstdint>
#include <utility>

// Closes a file descriptor (any kind: file, socket, pipe, eventfd). Never
// retried: after close returns, the number may already belong to another
// thread's open. Negative numbers are ignored. Safe in a crash handler.
void FdClose(int fd);
// Writes every byte, going on after interruptions. False when the file
// refuses, with errno set (ENOSPC when it takes no more bytes). Allocates
// nothing, so the crash path may use it.
bool FdWriteAll(int fd, const void* data, size_t bytes);
// One read of at most `bytes` bytes, repeated after an interruption: the
// bytes read, 0 at the end, -1 when the read failed (errno set).
ptrdiff_t FdRead(int fd, void* data, size_t bytes);

// A wake signal that a wait on descriptors sees (an eventfd): any thread
// raises it; the waiting thread finds its descriptor readable and clears it.
// -1 when the system has none to give.
int FdWakeOpen();
void FdWakeRaise(int fd);
void FdWakeClear(int fd);
// Waits until one of the descriptors (at most 32) can be read, or the
// milliseconds pass; a signal cuts the wait short. The ready descriptors as
// a mask, bit i for fds[i]; 0 when none is.
uint32_t FdWaitReadable(const int* fds, unsigned count, uint32_t timeoutMs);

// Owns one file descriptor; closes it on scope exit. -1 is "none".
class CFd {
public:
    constexpr CFd() = default;
    constexpr explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() { FdClose(m_fd); }
    CFd(CFd&& other) noexcept : m_fd(other.Release()) {}
    CFd& operator=(CFd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    explicit operator bool() const { return m_fd >= 0; }

    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(m_fd, -1); }
    // Closes the held descriptor now; false when the system reported an
    // error (a write that failed late, on some file systems, shows only
    // here). Empty afterwards either way.
    bool Close();
    // Closes the held descriptor and holds fd instead.
    void Reset(int fd = -1) { FdClose(std::exchange(m_fd, fd)); }

private:
    int m_fd = -1;
};

// Holds one counted reference to an object with AddRef() and Release().
// Constructing from a pointer takes a new reference; Adopt takes over one the
// caller already holds.
template <class T>
class TRef {
public:
    TRef() = default;
    TRef(T* object) : m_object(object) {  // NOLINT: converts like a pointer
        if (m_object)
            m_object->AddRef();
    }
    static TRef Adopt(T* object) {
        TRef ref;
        ref.m_object = object;
        return ref;
    }
    ~TRef() { Reset(); }
    TRef(const TRef& other) : TRef(other.m_object) {}
    TRef(TRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    TRef& operator=(const TRef& other) {
        TRef(other).Swap(*this);
        return *this;
    }
    TRef& operator=(TRef&& other) noexcept {
        TRef(std::move(other)).Swap(*this);
        return *this;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Gives the reference up to the caller without releasing it.
    T* Detach() { return std::exchange(m_object, nullptr); }
    void Reset() {
        if (T* object = std::exchange(m_object, nullptr))
            object->Release();
    }
    void Swap(TRef& other) { std::swap(m_object, other.m_object); }

private:
    T* m_object = nullptr;
};
