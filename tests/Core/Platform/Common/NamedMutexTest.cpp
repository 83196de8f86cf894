// Named mutexes between real processes: a holder excludes others, a bounded
// wait times out, and a holder that dies (killed, never releasing) leaves
// the mutex to the waiter.

#include "Core/Platform/Common/NamedMutex.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Platform/Common/Process.h"
#include "tests/Support/TestChild.h"
#include "tests/Support/TestText.h"

namespace {

// Takes the mutex named by the first argument, writes one byte to the
// descriptor named by the second and waits until its input ends.
TEST_CHILD(HoldsNamedMutex) {
    CNamedMutex mutex;
    bool heldElsewhere = true;
    if (!mutex.Create(TestWide(argv[1]).c_str(), &heldElsewhere) || heldElsewhere)
        return 1;
    const char byte = 1;
    if (write(atoi(argv[2]), &byte, 1) != 1)
        return 2;
    for (;;)
        pause();
}

TEST(NamedMutex, AHolderInAnotherProcessExcludesUntilItDies) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    CFd readEnd(ends[0]), writeEnd(ends[1]);
    const std::vector<std::string> args =
        TestChildArguments("HoldsNamedMutex", {"TL-Mutex-Test-1", std::to_string(writeEnd.Get())});
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const int keep = writeEnd.Get();
    CProcess holder;
    ASSERT_TRUE(ProcessSpawn(argv[0], argv.data(), &keep, 1, &holder));
    writeEnd.Reset();
    char byte = 0;
    ASSERT_EQ(read(readEnd.Get(), &byte, 1), 1);

    CNamedMutex mutex;
    bool heldElsewhere = false;
    ASSERT_TRUE(mutex.Create(u"TL-Mutex-Test-1", &heldElsewhere));
    EXPECT_TRUE(heldElsewhere);
    EXPECT_FALSE(mutex.IsOwned());
    EXPECT_FALSE(mutex.Wait(30));
    EXPECT_FALSE(mutex.Release());
    EXPECT_EQ(mutex.FindHolder(), static_cast<uint32_t>(holder.GetId()));

    // The holder ends without releasing anything: the waiter gets it.
    kill(holder.GetId(), SIGKILL);
    EXPECT_TRUE(mutex.Wait(NAMED_MUTEX_WAIT_INFINITE));
    EXPECT_TRUE(mutex.IsOwned());
    EXPECT_EQ(mutex.FindHolder(), static_cast<uint32_t>(getpid()));

    // A second holder in this process is excluded as well, until release.
    CNamedMutex other;
    ASSERT_TRUE(other.Create(u"TL-Mutex-Test-1", &heldElsewhere));
    EXPECT_TRUE(heldElsewhere);
    EXPECT_TRUE(mutex.Release());
    EXPECT_TRUE(other.Wait(1000));
    int code = 0;
    holder.Wait(PROCESS_WAIT_INFINITE, &code);
}

TEST(NamedMutex, NamesThatAreNoFileNameAreRefused) {
    CNamedMutex mutex;
    bool heldElsewhere = true;
    EXPECT_FALSE(mutex.Create(u"../escape", &heldElsewhere));
    EXPECT_FALSE(mutex.Create(u"", &heldElsewhere));
    char16_t path[4096];
    ASSERT_TRUE(NamedMutexGetPath(u"TL-Mutex-Install-111", 4096, path));
    EXPECT_EQ(TestNarrow(path), std::string(getenv("XDG_RUNTIME_DIR")) + "/TL-Mutex-Install-111.lock");
}

// Listens on the bell named by the first argument, writes one byte to the
// descriptor named by the second once it listens and one more for every
// ring it takes, until its input ends.
TEST_CHILD(AnswersNamedMutexBell) {
    CNamedMutexBell bell;
    if (!bell.Listen(TestWide(argv[1]).c_str()))
        return 1;
    const char byte = 1;
    if (write(atoi(argv[2]), &byte, 1) != 1)
        return 2;
    for (;;) {
        const int fd = bell.GetFd();
        if (FdWaitReadable(&fd, 1, 1000))
            for (unsigned rings = bell.Take(); rings; --rings)
                if (write(atoi(argv[2]), &byte, 1) != 1)
                    return 3;
    }
}

std::string BellPath(const char16_t* name) {
    char16_t lock[4096];
    EXPECT_TRUE(NamedMutexGetPath(name, 4096, lock));
    std::string path = TestNarrow(lock);
    return path.substr(0, path.size() - 5) + ".bell";
}

TEST(NamedMutexBell, ARingReachesTheListenerInAnotherProcessAndNoOneAfterItDies) {
    const char16_t* name = u"TL-Mutex-Bell-1";
    EXPECT_FALSE(NamedMutexRing(name));
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    CFd readEnd(ends[0]), writeEnd(ends[1]);
    const std::vector<std::string> args =
        TestChildArguments("AnswersNamedMutexBell", {"TL-Mutex-Bell-1", std::to_string(writeEnd.Get())});
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const int keep = writeEnd.Get();
    CProcess listener;
    ASSERT_TRUE(ProcessSpawn(argv[0], argv.data(), &keep, 1, &listener));
    writeEnd.Reset();
    char byte = 0;
    ASSERT_EQ(read(readEnd.Get(), &byte, 1), 1);

    // The bell is the user's alone.
    struct stat bell = {};
    ASSERT_EQ(lstat(BellPath(name).c_str(), &bell), 0);
    EXPECT_TRUE(S_ISSOCK(bell.st_mode));
    EXPECT_EQ(bell.st_mode & 0777, 0600u);
    EXPECT_EQ(bell.st_uid, geteuid());

    EXPECT_TRUE(NamedMutexRing(name));
    EXPECT_TRUE(NamedMutexRing(name));
    EXPECT_EQ(read(readEnd.Get(), &byte, 1), 1);
    EXPECT_EQ(read(readEnd.Get(), &byte, 1), 1);

    // Killed, the listener leaves its bell behind; nobody answers it, and
    // the next listener replaces it.
    kill(listener.GetId(), SIGKILL);
    int code = 0;
    listener.Wait(PROCESS_WAIT_INFINITE, &code);
    EXPECT_EQ(lstat(BellPath(name).c_str(), &bell), 0);
    EXPECT_FALSE(NamedMutexRing(name));
    CNamedMutexBell next;
    ASSERT_TRUE(next.Listen(name));
    EXPECT_EQ(next.Take(), 0u);
    EXPECT_TRUE(NamedMutexRing(name));
    EXPECT_EQ(next.Take(), 1u);
    // Only a socket is replaced.
    next.Close();
    EXPECT_NE(lstat(BellPath(name).c_str(), &bell), 0);
    {
        CFd file(open(BellPath(name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        ASSERT_TRUE(file);
    }
    EXPECT_FALSE(next.Listen(name));
    unlink(BellPath(name).c_str());
}

TEST(NamedMutex, ALockFileWiderThanTheUsersIsNarrowed) {
    char16_t lock[4096];
    ASSERT_TRUE(NamedMutexGetPath(u"TL-Mutex-Mode-1", 4096, lock));
    const std::string path = TestNarrow(lock);
    {
        CFd file(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        ASSERT_TRUE(file);
        ASSERT_EQ(fchmod(file.Get(), 0666), 0);
    }
    CNamedMutex mutex;
    bool heldElsewhere = true;
    ASSERT_TRUE(mutex.Create(u"TL-Mutex-Mode-1", &heldElsewhere));
    struct stat file = {};
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

}  // namespace
