// The message loop: pending events first, one at a time; the idle handler
// when none is pending; a wait only after the handler said it is done.
#include "platform/EventLoop.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>

namespace {

class TScriptedEvents final : public TEventSource {
public:
    std::deque<TWindowEvent> Pending;
    std::deque<TWindowEvent> ArriveOnWait; // one of these turns up per wait
    std::string& Log;

    explicit TScriptedEvents(std::string& ALog) : Log(ALog) {}

    bool PollEvent(TWindowEvent& Event) override {
        if (Pending.empty()) return false;
        Event = Pending.front();
        Pending.pop_front();
        return true;
    }
    void WaitForEvent() override {
        Log += "wait ";
        ASSERT_FALSE(ArriveOnWait.empty()) << "the loop waited with nothing left to come";
        Pending.push_back(ArriveOnWait.front());
        ArriveOnWait.pop_front();
    }
};

class TLoggingHandler final : public TWindowHandler {
public:
    std::string& Log;
    int IdleCalls = 0;
    int CloseAfterIdles = -1; // close inside that idle call
    bool DoneAnswer = false;
    bool Closing = false;

    explicit TLoggingHandler(std::string& ALog) : Log(ALog) {}

    void Idle(bool& Done) override {
        Log += "idle ";
        Done = DoneAnswer;
        if (++IdleCalls == CloseAfterIdles) Closing = true;
    }
    void Paint() override { Log += "paint "; }
    void Resize() override { Log += "resize "; }
    void CloseRequest() override {
        Log += "close ";
        Closing = true;
    }
    void KeyPress(int VirtualKey) override { Log += "key" + std::to_string(VirtualKey) + " "; }
    void KeyRelease(int VirtualKey) override { Log += "up" + std::to_string(VirtualKey) + " "; }
    void Click() override { Log += "click "; }
    bool Closed() const override { return Closing; }
};

TEST(EventLoop, HandlesEveryPendingEventBeforeIdlingAndNeverWaitsWhileNotDone) {
    std::string Log;
    TScriptedEvents Events(Log);
    TLoggingHandler Handler(Log);
    Events.Pending = {{weExpose},
                      {weResize},
                      {weKeyPress, vkReturn},
                      {weKeyPress, vkF11},
                      {weKeyRelease, vkF11},
                      {weKeyRelease, vkReturn},
                      {weClick}};
    Handler.CloseAfterIdles = 3;
    RunEventLoop(Events, Handler);
    EXPECT_EQ(Log, "paint resize key13 key122 up122 up13 click idle idle idle ");
}

TEST(EventLoop, WaitsForTheNextEventOnlyAfterTheHandlerIsDone) {
    std::string Log;
    TScriptedEvents Events(Log);
    TLoggingHandler Handler(Log);
    Handler.DoneAnswer = true;
    Events.ArriveOnWait = {{weExpose}, {weClose}};
    RunEventLoop(Events, Handler);
    EXPECT_EQ(Log, "idle wait paint idle wait close ");
}

TEST(EventLoop, StopsAtOnceWhenTheHandlerCloses) {
    std::string Log;
    TScriptedEvents Events(Log);
    TLoggingHandler Handler(Log);
    Events.Pending = {{weClose}, {weExpose}};
    RunEventLoop(Events, Handler);
    EXPECT_EQ(Log, "close ");

    std::string IdleLog;
    TScriptedEvents Quiet(IdleLog);
    TLoggingHandler Closer(IdleLog);
    Closer.DoneAnswer = true;
    Closer.CloseAfterIdles = 1;
    RunEventLoop(Quiet, Closer);
    EXPECT_EQ(IdleLog, "idle ") << "closed while idle: no wait follows";
}

TEST(EventLoop, AFloodOfEventsCannotStarveTheIdleHandler) {
    std::string Log;
    TScriptedEvents Events(Log);
    TLoggingHandler Handler(Log);
    Handler.DoneAnswer = true; // even a handler that is done gets no wait while more are known
    Events.Pending.assign(2 * MaxEventsPerPass + 1, {weKeyPress, 'X'});
    Events.ArriveOnWait = {{weClose}};
    RunEventLoop(Events, Handler);
    std::string Keys;
    for (int I = 0; I < MaxEventsPerPass; ++I)
        Keys += "key88 ";
    EXPECT_EQ(Log, Keys + "idle " + Keys + "idle key88 idle wait close ");
}

TEST(EventLoop, AQuitIsACloseUnlessTheHandlerTellsThemApart) {
    std::string Log;
    TScriptedEvents Events(Log);
    TLoggingHandler Handler(Log);
    Events.Pending = {{weQuit}};
    RunEventLoop(Events, Handler);
    EXPECT_EQ(Log, "close ");

    struct TQuitter final : TWindowHandler {
        int Quits = 0, Closes = 0;
        void CloseRequest() override { ++Closes; }
        void QuitRequest() override { ++Quits; }
        bool Closed() const override { return Quits + Closes == 2; }
    } Quitter;
    Events.Pending = {{weQuit}, {weClose}};
    RunEventLoop(Events, Quitter);
    EXPECT_EQ(Quitter.Quits, 1);
    EXPECT_EQ(Quitter.Closes, 1);
}

// Notes whether the source names it as the running handler each time the
// loop asks whether it is closed (before every step); in its first idle call
// it may run a loop of another handler on the same source.
struct TWatcher final : TWindowHandler {
    TEventSource& Events;
    TWindowHandler* Nested = nullptr;
    mutable std::string Seen;
    bool Closing = false;

    explicit TWatcher(TEventSource& AEvents) : Events(AEvents) {}
    void Idle(bool& Done) override {
        Done = false;
        if (Nested) RunEventLoop(Events, *Nested);
        Closing = true;
    }
    bool Closed() const override {
        Seen += Events.RunningHandler() == this ? "me " : "other ";
        return Closing;
    }
};

TEST(EventLoop, TheSourceKnowsTheHandlerOfTheLoopRunningOnIt) {
    std::string Log;
    TScriptedEvents Events(Log);
    TWatcher Outer(Events), Inner(Events);
    EXPECT_EQ(Events.RunningHandler(), nullptr);
    RunEventLoop(Events, Inner);
    EXPECT_EQ(Inner.Seen, "me me ");
    EXPECT_EQ(Events.RunningHandler(), nullptr);

    // A loop run inside a handler's call gives the outer loop's back as it ends.
    Inner.Closing = false;
    Inner.Seen.clear();
    Outer.Nested = &Inner;
    RunEventLoop(Events, Outer);
    EXPECT_EQ(Inner.Seen, "me me ");
    EXPECT_EQ(Outer.Seen, "me me ");
    EXPECT_EQ(Events.RunningHandler(), nullptr);
}

} // namespace
