// MemNew/MemDelete, TMemOwner, CFd, TRef and the scoped unlock.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"

namespace {

uint32_t BlocksOf(int category) { return MemCategoryRegistryGet()->Get(category)->Stats()->Blocks(); }

struct CBase {
    virtual ~CBase() = default;
    int base = 1;
};
struct CSide {
    virtual ~CSide() = default;
    int side = 2;
};
// The CSide subobject sits at a nonzero offset: deleting through it must free
// the block that MemNew returned.
struct CJoined : CBase, CSide {
    CJoined(int* destroyed, int value) : m_destroyed(destroyed), m_value(value) {}
    // The counter lives in the test, so it can still be read once the object is gone.
    ~CJoined() override { ++*m_destroyed; }
    int* m_destroyed;
    int m_value;
};

// Starts with the creator's own reference. Release never destroys, so the object can stand on the
// stack and the count shows exactly what TRef did.
struct CCounted {
    void AddRef() { ++refs; }
    void Release() { --refs; }
    int refs = 1;
};

// F_GETFD fails on a closed descriptor. A number that has been reused counts as open too.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

}  // namespace

TEST(Ownership, MemNewChargesItsCategoryAndMemDeleteRunsTheDestructorThroughAnyBase) {
    const int category = MemCategoryGetGrUmbra();
    const uint32_t before = BlocksOf(category);
    int destroyed = 0;
    CJoined* joined = MemNew<CJoined>(category, &destroyed, 42);
    EXPECT_EQ(joined->m_value, 42);
    EXPECT_EQ(MemGetCategory(joined), category);
    EXPECT_EQ(BlocksOf(category), before + 1);
    CSide* side = joined;
    // Proves that the two pointers differ; otherwise MemDelete(side) would not show that the start
    // of the block is recovered.
    ASSERT_NE(static_cast<void*>(side), static_cast<void*>(joined));
    MemDelete(side);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(BlocksOf(category), before);
    // nullptr carries no type to deduce, so the type is spelled out; deleting it does nothing.
    MemDelete<CJoined>(nullptr);
}

TEST(Ownership, MemNewExtraGivesTheTailAndTheOwnerFreesOnScopeExit) {
    const int category = MemCategoryGetGrUmbra();
    const uint32_t before = BlocksOf(category);
    int destroyed = 0;
    {
        TMemOwner<CJoined> owner(MemNewExtra<CJoined>(category, 100, &destroyed, 7));
        EXPECT_GE(MemSize(owner.Get()), sizeof(CJoined) + 100);
        TMemOwner<CJoined> moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(moved->m_value, 7);
        // Reset destroys the held object with value 7, which makes the first count. The object
        // with value 8 leaves through Release and is deleted by hand, so the scope's end adds
        // nothing and the total stays 2.
        moved.Reset(MemNew<CJoined>(category, &destroyed, 8));
        EXPECT_EQ(destroyed, 1);
        CJoined* kept = moved.Release();
        MemDelete(kept);
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(BlocksOf(category), before);
}

TEST(Ownership, FdClosesOnScopeExitResetAndMoveButNotAfterRelease) {
    int first = -1;
    int released = -1;
    {
        CFd fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd);
        first = fd.Get();
        CFd moved(std::move(fd));
        EXPECT_FALSE(fd.IsValid());
        EXPECT_TRUE(IsOpen(first));
        moved.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
        // The new file is opened while the old descriptor is still held, so the numbers differ and
        // the check comes down to the old one being closed.
        EXPECT_FALSE(IsOpen(first) && moved.Get() != first);
        // Passes the descriptor through a temporary holder, which is empty when destroyed and so
        // closes nothing.
        released = CFd(moved.Release()).Release();
        EXPECT_TRUE(IsOpen(released));
    }
    EXPECT_TRUE(IsOpen(released));
    close(released);
    CFd none;
    none.Reset();  // closing "none" is harmless
}

TEST(Ownership, RefTakesAndGivesBackReferences) {
    CCounted object;
    {
        TRef<CCounted> a(&object);
        EXPECT_EQ(object.refs, 2);
        TRef<CCounted> b = a;
        EXPECT_EQ(object.refs, 3);
        TRef<CCounted> c(std::move(b));
        EXPECT_EQ(object.refs, 3);
        b = c;
        EXPECT_EQ(object.refs, 4);
        // Adopt takes over a reference without adding one, and none was added for it here. Detach
        // must therefore empty the holder, or the scope would end with 0 instead of 1.
        TRef<CCounted> adopted = TRef<CCounted>::Adopt(&object);
        EXPECT_EQ(object.refs, 4);
        EXPECT_EQ(adopted.Detach(), &object);
    }
    EXPECT_EQ(object.refs, 1);
}

TEST(Ownership, UnscopeLeavesTheSectionForItsScope) {
    CCriticalSection section;
    CCriticalSectionScope scope(section);
    {
        CCriticalSectionUnscope unscope(section);
        bool taken = false;
        // The probe runs in another thread because the section is recursive: its holder could
        // enter in any case. The join comes before the result is read.
        std::thread other([&] {
            taken = section.TryEnter();
            if (taken)
                section.Leave();
        });
        other.join();
        EXPECT_TRUE(taken);
    }
    bool takenAfter = true;
    std::thread other([&] {
        takenAfter = section.TryEnter();
        if (takenAfter)
            section.Leave();
    });
    other.join();
    EXPECT_FALSE(takenAfter);
}

TEST(Ownership, TryScopeEntersOnlyWithoutWaitingAndLeavesOnlyWhatItEntered) {
    CCriticalSection section;
    bool enteredElsewhere = true;
    {
        CCriticalSectionScope scope(section);
        std::thread other([&] {
            // The failed attempt must not leave the section on destruction, since this thread
            // never entered it.
            CCriticalSectionTryScope attempt(section);
            enteredElsewhere = attempt.Entered();
        });
        other.join();
        // The holder may enter again: the section is recursive.
        CCriticalSectionTryScope again(section);
        EXPECT_TRUE(again.Entered());
    }
    EXPECT_FALSE(enteredElsewhere);
    // Every entry was left: another thread takes the section now.
    bool takenAfter = false;
    std::thread other([&] {
        takenAfter = section.TryEnter();
        if (takenAfter)
            section.Leave();
    });
    other.join();
    EXPECT_TRUE(takenAfter);
}

TEST(Ownership, FdCloseClosesAtOnceAndEmptiesTheHolder) {
    CFd fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int number = fd.Get();
    EXPECT_TRUE(fd.Close());
    EXPECT_FALSE(fd);
    // Nothing opens a file in between, so the number cannot have been reused by this test.
    EXPECT_FALSE(IsOpen(number));
    EXPECT_TRUE(fd.Close());  // nothing held: nothing to fail
}
