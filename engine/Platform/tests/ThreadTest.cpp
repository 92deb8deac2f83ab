#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Platform/Mutex.h"
#include "engine/Platform/Thread.h"

namespace {

// Gives another thread ample chances to run without measuring time.
void YieldMany() {
    for (int i = 0; i < 20000; ++i) std::this_thread::yield();
}

TEST(MutexTest, SameThreadMayLockAgain) {
    Mutex m("test");
    m.Lock();
    m.Lock();
    m.Unlock();
    m.Unlock();
    MutexGuard outer(m);
    MutexGuard inner(m);
}

struct Gate {
    Mutex mutex{"gate"};
    std::atomic<bool> entered{false};
};

TEST(MutexTest, HeldLockKeepsOtherThreadOutUntilFullyReleased) {
    Gate gate;
    gate.mutex.Lock();
    gate.mutex.Lock();
    std::thread other([&] {
        MutexGuard hold(gate.mutex);
        gate.entered = true;
    });
    YieldMany();
    EXPECT_FALSE(gate.entered);
    gate.mutex.Unlock();  // still held once
    YieldMany();
    EXPECT_FALSE(gate.entered);
    gate.mutex.Unlock();
    other.join();
    EXPECT_TRUE(gate.entered);
}

TEST(MutexTest, ExcludesAcrossThreads) {
    Mutex m("counter");
    int counter = 0;  // deliberately not atomic: only the lock protects it
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::thread workers[kThreads];
    for (auto& w : workers) {
        w = std::thread([&] {
            for (int i = 0; i < kRounds; ++i) {
                MutexGuard hold(m);
                const int seen = counter;
                std::this_thread::yield();  // widen the window a missing lock would expose
                counter = seen + 1;
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(counter, kThreads * kRounds);
}

struct EntryRecord {
    Mutex release{"release"};
    std::atomic<Thread*> self{nullptr};
    std::atomic<void*> argument{nullptr};
    std::atomic<int> wasMain{-1};
    std::atomic<bool> sawRunning{false};
};

int RecordingEntry(Thread* self) {
    auto* record = static_cast<EntryRecord*>(self->Argument());
    record->self = self;
    record->argument = self->Argument();
    record->wasMain = Thread_IsMainThread() ? 1 : 0;
    record->sawRunning = self->IsRunning();
    MutexGuard wait(record->release);  // held by the test until it has looked at the record
    return 42;
}

TEST(ThreadTest, EntryGetsRecordAndArgumentAndRunningFlagFollowsIt) {
    Thread_MarkMainThread();
    ASSERT_TRUE(Thread_IsMainThread());
    for (int priority : {0, 1, 2, 7}) {
        SCOPED_TRACE(priority);
        EntryRecord record;
        Thread thread;
        record.release.Lock();
        ASSERT_TRUE(thread.Start(RecordingEntry, &record, "worker", priority));
        EXPECT_TRUE(thread.IsRunning());
        record.release.Unlock();
        thread.Join();
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(record.self.load(), &thread);
        EXPECT_EQ(record.argument.load(), &record);
        EXPECT_EQ(record.wasMain.load(), 0);
        EXPECT_TRUE(record.sawRunning);
        EXPECT_EQ(thread.EntryResult(), 42);
        EXPECT_TRUE(Thread_IsMainThread());  // the worker's marking stays on the worker
    }
}

int CountingEntry(Thread* self) {
    ++*static_cast<std::atomic<int>*>(self->Argument());
    return 0;
}

TEST(ThreadTest, RecordCanBeStartedAgainAndJoinedRepeatedly) {
    std::atomic<int> runs{0};
    Thread thread;
    thread.Join();  // nothing started yet
    ASSERT_TRUE(thread.Start(CountingEntry, &runs, "first", 1));
    ASSERT_TRUE(thread.Start(CountingEntry, &runs, "second", 1));
    thread.Join();
    thread.Join();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTest, DestructorJoinsARunningThread) {
    std::atomic<int> runs{0};
    {
        Thread thread;
        ASSERT_TRUE(thread.Start(CountingEntry, &runs, "short", 1));
    }
    EXPECT_EQ(runs.load(), 1);
}

}  // namespace
