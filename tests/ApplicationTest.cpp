/*
 * Tests the application's message listeners: which kinds are wanted, delivery order, references
 * held by the list, throws from listeners, and list changes during a publish. The last two tests
 * run helper programs from COREKIT_TEST_PROGRAM_DIR through popen and compare their printed output
 * and exit status.
 */
#include "modules/system/Application.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "RecordingListener.h"
#include "modules/system/Exception.h"

namespace {

TEST(Application, WithoutListenersNothingIsWanted) {
    for (std::int32_t kind = 0; kind <= 3; ++kind)
        EXPECT_FALSE(System::IsMessageWanted(kind));
    System::PublishMessage(2, System::String(u"nobody hears this"));
    // With no listeners, publishing is silent and a raise still throws.
    EXPECT_THROW(COREKIT_RAISE(System::Exception(1021)), System::Exception);
}

TEST(Application, IsMessageWantedStopsAtTheFirstYes) {
    auto* tracesOnly = new RecordingListener([](std::int32_t k) { return k == 3; });
    auto* everything = new RecordingListener;
    ScopedListener first(tracesOnly);
    ScopedListener second(everything);

    EXPECT_TRUE(System::IsMessageWanted(3));
    EXPECT_EQ(tracesOnly->wantsCalls, 1);
    // The walk asks each listener in list order and stops at the first that wants the kind, so
    // everything is not asked about kind 3.
    EXPECT_EQ(everything->wantsCalls, 0);  // not asked after a yes

    EXPECT_TRUE(System::IsMessageWanted(2));
    // For kind 2, tracesOnly says no, so everything is asked once.
    EXPECT_EQ(everything->wantsCalls, 1);
}

TEST(Application, KindThreeOnlyListener) {
    ScopedListener listener(new RecordingListener([](std::int32_t k) { return k == 3; }));
    EXPECT_TRUE(System::IsMessageWanted(3));
    EXPECT_FALSE(System::IsMessageWanted(2));
}

TEST(Application, PublishReachesListenersInOrderWithSharedText) {
    std::vector<int> order;
    auto* a = new RecordingListener;
    auto* b = new RecordingListener;
    a->onReceive = [&](std::int32_t) { order.push_back(1); };
    b->onReceive = [&](std::int32_t) { order.push_back(2); };
    ScopedListener first(a);
    ScopedListener second(b);
    System::PublishWarning(System::String(u"careful"));
    System::PublishTrace(System::String(u"detail"));
    // Each publish reaches every listener before the next publish starts, giving 1, 2, 1, 2.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(a->messages,
              (std::vector<RecordingListener::Message>{{2, u"careful"}, {3, u"detail"}}));
    EXPECT_EQ(b->messages, a->messages);
}

TEST(Application, TheListKeepsListenersAlive) {
    class Counted : public RecordingListener {
    public:
        explicit Counted(bool* destroyed) : destroyed_(destroyed) {}
        ~Counted() override { *destroyed_ = true; }

    private:
        bool* destroyed_;
    };
    bool destroyed = false;
    auto* listener = new Counted(&destroyed);
    System::AddMessageListener(listener);  // the list holds the only reference
    // A count of 1 means the list holds the only reference, so removing the listener destroys it;
    // a second removal reports false.
    EXPECT_EQ(listener->GetRefCount(), 1);
    System::PublishInformation(System::String(u"hi"));
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(System::RemoveMessageListener(listener));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(System::RemoveMessageListener(listener));
}

TEST(Application, NullListenerIsRefused) {
    const std::size_t before = System::Application::Instance().ListenerCount();
    EXPECT_THROW(System::AddMessageListener(nullptr), System::NullPointerException);
    EXPECT_EQ(System::Application::Instance().ListenerCount(), before);
}

TEST(Application, AThrowingListenerStopsTheWalkAndReachesThePublisher) {
    auto* thrower = new RecordingListener;
    thrower->onReceive = [](std::int32_t) { throw std::runtime_error("listener failed"); };
    auto* after = new RecordingListener;
    ScopedListener first(thrower);
    ScopedListener second(after);
    EXPECT_THROW(System::PublishWarning(System::String(u"x")), std::runtime_error);
    // after is never called once an earlier listener throws.
    EXPECT_TRUE(after->messages.empty());
}

TEST(Application, AListenerThatRaisesOnEveryMessageDoesNotRecurseForever) {
    auto* raiser = new RecordingListener;
    raiser->onReceive = [](std::int32_t) { COREKIT_RAISE(System::Exception(1021)); };
    ScopedListener listener(raiser);
    EXPECT_THROW(System::PublishWarning(System::String(u"x")), System::Exception);
    // The check only bounds how many messages the raising listener receives before the exception
    // escapes.
    EXPECT_LE(raiser->messages.size(), 17u);
}

TEST(Application, AListenerMayRemoveItselfWhileCalled) {
    auto* once = new RecordingListener;
    // keep holds a second reference, so once survives removing itself and its messages can still
    // be read afterwards.
    SmartPtr<RecordingListener> keep(once);
    once->onReceive = [&](std::int32_t) { System::RemoveMessageListener(once); };
    auto* after = new RecordingListener;
    System::AddMessageListener(once);
    ScopedListener second(after);
    System::PublishWarning(System::String(u"a"));
    System::PublishWarning(System::String(u"b"));
    // once removes itself during the first publish, so it sees only "a", while after sees both.
    EXPECT_EQ(once->messages.size(), 1u);
    EXPECT_EQ(after->messages.size(), 2u);
}

// A publish reaches the listeners that were in the list when it started,
// whatever a listener adds or removes while it is called.
TEST(Application, ListChangesDuringAPublishDoNotSkipOrAddListeners) {
    auto* a = new RecordingListener;
    auto* b = new RecordingListener;
    auto* c = new RecordingListener;
    auto* late = new RecordingListener;
    // keepA and keepLate keep a and late alive after they leave the list.
    SmartPtr<RecordingListener> keepA(a), keepLate(late);
    System::AddMessageListener(a);
    ScopedListener second(b);
    ScopedListener third(c);
    b->onReceive = [&](std::int32_t) {
        System::RemoveMessageListener(a);  // an earlier entry leaves
        System::AddMessageListener(late);  // a new one joins
    };
    System::PublishWarning(System::String(u"first"));
    EXPECT_EQ(a->messages.size(), 1u);
    EXPECT_EQ(b->messages.size(), 1u);
    EXPECT_EQ(c->messages.size(), 1u);
    // late joined during the publish, so it is not called until the next one.
    EXPECT_TRUE(late->messages.empty());

    // Cleared so that the second publish leaves the list unchanged.
    b->onReceive = nullptr;
    System::PublishWarning(System::String(u"second"));
    EXPECT_EQ(a->messages.size(), 1u);
    EXPECT_EQ(c->messages.size(), 2u);
    EXPECT_EQ(late->messages.size(), 1u);
    // late was added by hand, so it is removed by hand.
    System::RemoveMessageListener(late);
}

// Runs a test program and returns what it printed and its exit status.
std::pair<std::string, int> RunProgram(const std::string& program) {
    const std::string path = std::string(COREKIT_TEST_PROGRAM_DIR) + "/" + program;
    // popen runs the program through the shell and opens its standard output for reading.
    FILE* pipe = popen(path.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    const int status = pclose(pipe);
    // A program that did not exit normally, for example one ended by a signal, reports -1.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(Application, ClosingMessageNamesTheProgramWithItsFullPath) {
    const auto [out, status] = RunProgram("publish_at_exit");
    EXPECT_EQ(status, 0);
    const std::string path = std::string(COREKIT_TEST_PROGRAM_DIR) + "/publish_at_exit";
    // Two listeners, each printing; nothing after the closing message.
    const std::string closing = "0 Application '" + path + "' finished.\n";
    // Each of the two listeners prints every message, so each line appears twice.
    EXPECT_EQ(out, "1 Null pointer exception\n1 Null pointer exception\n" + closing + closing);
}

TEST(Application, LookupOfAMissingMessageEndsTheProcessWithCodeOne) {
    const auto [out, status] = RunProgram("lookup_missing_message");
    // The program ends with status 1, yet the closing message still appears once.
    EXPECT_EQ(status, 1);
    const std::string path = std::string(COREKIT_TEST_PROGRAM_DIR) + "/lookup_missing_message";
    // No message of its own; exit-time destruction still publishes the
    // closing message.
    EXPECT_EQ(out, "before\n0 Application '" + path + "' finished.\n");
}

}  // namespace
