/*
 * Exercises a block allocator with size classes, an event with removable subscribers, and two
 * users of recycled memory: object references and callables held in std::function. The allocator
 * is reached through static functions, so its state carries over from test to test; the tests
 * therefore compare addresses and slab totals with earlier readings, not with fixed numbers. The
 * event tests pin down which handlers a walk calls when a handler adds, removes, invokes, throws
 * or destroys the event during that walk.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/object_storage.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/testing/test_engine.h"

using platform::Event;
using platform::ObjectStorage;

TEST(ObjectStorageTest, AReleasedBlockServesTheNextRequestOfItsSizeClassOnly) {
    void* a = ObjectStorage::Allocate(40);
    void* other = ObjectStorage::Allocate(200);
    ObjectStorage::Release(a, 40);
    void* b = ObjectStorage::Allocate(33);  // 33 and 40 share the 48-byte class
    EXPECT_EQ(b, a);
    // The block of a is in use again as b, so a second request of the class must get a different
    // one.
    void* c = ObjectStorage::Allocate(40);
    EXPECT_NE(c, a);
    // Puts a 208-byte block on offer before the small request, so that taking it would be noticed.
    ObjectStorage::Release(other, 200);
    void* d = ObjectStorage::Allocate(8);
    EXPECT_NE(d, other) << "a 16-byte request must not take a 208-byte block";
    for (void* p : {b, c, d}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % ObjectStorage::kAlignment, 0u);
    }
    // A block goes back with a size of its own class: b was asked for with 33 bytes, which names
    // the same class as the 40 first used for it.
    ObjectStorage::Release(b, 33);
    ObjectStorage::Release(c, 40);
    ObjectStorage::Release(d, 8);
}

TEST(ObjectStorageTest, SizeClassesAndLargeBlocks) {
    struct Case {
        std::size_t size, block;
    };
    // Zero bytes still take the smallest block. Classes rise by 16 near the bottom, the one after
    // 256 is 320, and 4096 is the last pooled size: 4097 comes back unrounded.
    for (Case c : {Case{0, 16}, Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{256, 256}, Case{257, 320},
                   Case{4096, 4096}, Case{4097, 4097}}) {
        EXPECT_EQ(ObjectStorage::BlockSize(c.size), c.block) << c.size;
    }
    // Blocks above the pooled sizes come from the heap and go back to it.
    const std::size_t slabs = ObjectStorage::SlabBytes();
    void* big = ObjectStorage::Allocate(100000);
    // Touches the last of the requested bytes, which must belong to the block.
    static_cast<unsigned char*>(big)[99999] = 1;
    ObjectStorage::Release(big, 100000);
    EXPECT_EQ(ObjectStorage::SlabBytes(), slabs);
}

TEST(ObjectStorageTest, BlocksStayDistinctAcrossSlabs) {
    std::vector<void*> blocks;
    for (int i = 0; i < 1000; ++i) {
        auto* p = static_cast<std::uint32_t*>(ObjectStorage::Allocate(64));
        *p = static_cast<std::uint32_t>(i);
        // Each block holds its own index while all 1000 are live, so two overlapping blocks would
        // make one of the values read back wrong.
        blocks.push_back(p);
    }
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(*static_cast<std::uint32_t*>(blocks[i]), static_cast<std::uint32_t>(i));
    // Read while all 1000 blocks are in use. The rounds below never hold more than that at once,
    // so they can be served without further slabs.
    const std::size_t slabs = ObjectStorage::SlabBytes();
    for (void* p : blocks) ObjectStorage::Release(p, 64);
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> again;
        for (int i = 0; i < 1000; ++i) again.push_back(ObjectStorage::Allocate(64));
        for (void* p : again) ObjectStorage::Release(p, 64);
    }
    EXPECT_EQ(ObjectStorage::SlabBytes(), slabs) << "released blocks are reused, no new slab is cut";
}

TEST(EventTest, InvokeCallsTheSubscribersPresentWhenItStarts) {
    Event<int> event;
    std::vector<std::string> calls;
    // Declared before the first handler, which captures it by reference and reads it during
    // Invoke, after the second Add has filled it in.
    Event<int>::Token second = 0;
    event.Add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.Remove(second);  // still called in this walk
        event.Add([&](int w) { calls.push_back("late " + std::to_string(w)); });
    });
    second = event.Add([&](int v) { calls.push_back("second " + std::to_string(v)); });
    event.Add({});  // an empty function is skipped
    event.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1"}));
    // The first, the empty and the late subscription: an empty function is skipped in the walk but
    // still counts.
    EXPECT_EQ(event.size(), 3u);
    calls.clear();
    // The first handler removes the same token again, which has no effect, and adds one more late
    // handler, so the size goes from 3 to 4.
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "late 2"})) << "the late one added in this walk waits";
    EXPECT_EQ(event.size(), 4u);
}

TEST(EventTest, OneSharedFunctionServesSeveralEventsInOrderWithTheirOwnTokens) {
    std::vector<std::string> calls;
    int landed = 0;
    // All subscriptions call this one function object, so the counter runs on across both events.
    const auto shared = Event<>::MakeShared([&] { calls.push_back("shared " + std::to_string(++landed)); });
    Event<> a, b;
    a.Add([&] { calls.push_back("a first"); });
    const Event<>::Token inA = a.AddShared(shared);
    const Event<>::Token inB = b.AddShared(shared);
    b.AddShared(shared);  // twice in one event: called twice
    a.Invoke();
    b.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a first", "shared 1", "shared 2", "shared 3"}));
    // Leaves a with its first handler alone and b with the second of its two shared subscriptions,
    // hence the single "shared 4" below.
    a.Remove(inA);
    b.Remove(inB);
    calls.clear();
    a.Invoke();
    b.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a first", "shared 4"})) << "a token removes one subscription only";
    EXPECT_FALSE(Event<>::MakeShared({})) << "an empty function shares as nothing";
}

TEST(EventTest, NestedInvokesAndAHandlerThatDestroysItsEvent) {
    Event<> event;
    std::vector<std::string> calls;
    int depth = 0;
    event.Add([&] {
        calls.push_back("a" + std::to_string(depth));
        // Only the first call nests. The inner walk logs a1 and b in full before the outer one
        // goes on to its own b.
        if (depth++ == 0) event.Invoke();
    });
    event.Add([&] { calls.push_back("b"); });
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "b", "b"}));

    auto owned = std::make_unique<Event<>>();
    calls.clear();
    owned->Add([&] {
        calls.push_back("destroy");
        // Destroys the event while it is being walked. The walk must keep its handlers alive by
        // itself, since "after" is still called.
        owned.reset();
    });
    owned->Add([&] { calls.push_back("after"); });
    owned->Invoke();
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"destroy", "after"}));

    // The same from inside a nested walk.
    owned = std::make_unique<Event<>>();
    calls.clear();
    int level = 0;
    owned->Add([&] {
        if (level++ == 0) {
            owned->Invoke();
        } else {
            owned.reset();
        }
        // Reached after the event is gone: the inner call resets it and logs, then the outer call
        // returns from Invoke and logs as well. The captures must still be valid at this point.
        calls.push_back("x");
    });
    owned->Invoke();
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"x", "x"}));
}

TEST(EventTest, AThrowingHandlerLeavesTheEventUsableAndCopiesAreIndependent) {
    Event<> event;
    int calls = 0;
    bool fail = true;
    event.Add([&] {
        ++calls;
        // Thrown after counting, so the failed call makes calls 1 and the next Invoke makes it 2.
        if (fail) throw std::runtime_error("no");
    });
    EXPECT_THROW(event.Invoke(), std::runtime_error);
    fail = false;
    event.Invoke();
    EXPECT_EQ(calls, 2);

    // The copy brings the existing handler along. Its own Invoke therefore adds 1 and 10, taking 3
    // to 14, while the original goes on adding 1.
    Event<> copy = event;
    const auto token = copy.Add([&] { calls += 10; });
    event.Invoke();
    EXPECT_EQ(calls, 3);
    copy.Invoke();
    EXPECT_EQ(calls, 14);
    copy.Remove(token);
    copy.Clear();
    event.Invoke();
    EXPECT_EQ(calls, 15);
}

TEST(ObjectStorageTest, ARefToADestroyedObjectStaysEmptyWhenItsMemoryIsReused) {
    platform::testing::TestEngine t;
    for (int i = 0; i < 3; ++i) {
        platform::SceneObject* a = t->CreateObject("a");
        platform::Ref<platform::SceneObject> ref(a);
        t->DestroyImmediate(a);
        platform::SceneObject* b = t->CreateObject("b");  // may take a's memory
        EXPECT_EQ(ref.get(), nullptr);
        // Must hold even if b sits at the address a had, so a comparison of addresses alone would
        // not do.
        EXPECT_FALSE(ref == b);
        platform::Ref<platform::SceneObject> other(b);
        EXPECT_EQ(other.get(), b);
        t->DestroyImmediate(b);
    }
}

TEST(ObjectStorageTest, AFunctionHoldingARecycledCallKeepsItsCaptureInRecycledStorage) {
    auto shared = std::make_shared<int>(0);
    // The captured shared_ptr makes live copies countable: its use_count tells how many closures
    // exist.
    auto call = platform::Recycled([shared, step = 2] { *shared += step; });
    using Call = decltype(call);
    void* block = nullptr;
    {
        std::function<void()> f = call;
        std::function<void()> copy = f;
        f();
        copy();
        EXPECT_EQ(*shared, 4);
        EXPECT_EQ(shared.use_count(), 4);  // here, in `call` and in both functions
        // A non-null target shows that the function holds the recycled callable itself, under its
        // exact type.
        ASSERT_NE(f.target<Call>(), nullptr);
        // Kept for comparing addresses; once the scope ends it points to released memory and must
        // not be read.
        block = f.target<Call>();
        EXPECT_NE(block, copy.target<Call>());
    }
    EXPECT_EQ(shared.use_count(), 2) << "destroying the functions destroys their captures";
#if !defined(__SANITIZE_ADDRESS__)
    // The freed block went back to its size class and serves the next request of that size.
    void* next = ObjectStorage::Allocate(sizeof(Call));
    // Locals are destroyed in reverse order, so copy gave its block back first and f last. The
    // block released last is the one handed out next.
    EXPECT_EQ(next, block);
    ObjectStorage::Release(next, sizeof(Call));
#endif
}
