// The one queue of every backend: what says nothing new is merged, a flood
// is cut at the queue's size, and the end of the program always gets through.
#include "platform/EventQueue.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Drain(TEventQueue& Queue) {
    std::string Log;
    TWindowEvent Event;
    unsigned Modifiers = 0;
    while (Queue.Pop(Event, Modifiers)) {
        static constexpr const char* Names[] = {"close", "quit",  "expose", "resize",
                                                "key",   "click", "up"};
        Log += Names[Event.Kind];
        if (Event.Key != vkNone) Log += std::to_string(Event.Key);
        if (Modifiers) {
            Log += '+';
            Log += std::to_string(Modifiers);
        }
        Log += ' ';
    }
    return Log;
}

TEST(EventQueue, MergesWhatSaysNothingNewAndKeepsEveryPressInOrder) {
    struct TCase {
        const char* Name;
        std::vector<TWindowEvent> Pushed;
        std::vector<bool> Repeat;
        const char* Handed;
    };
    const TCase Cases[] = {
        {"paints and sizes once each",
         {{weExpose}, {weResize}, {weExpose}, {weResize}},
         {},
         "expose resize "},
        {"close and quit once each", {{weClose}, {weQuit}, {weClose}, {weQuit}}, {}, "close quit "},
        {"a repeat of a waiting press goes",
         {{weKeyPress, vkLeft}, {weKeyPress, vkLeft}, {weKeyPress, vkLeft}},
         {false, true, true},
         "key37 "},
        {"a repeat of another key stays",
         {{weKeyPress, vkLeft}, {weKeyPress, vkRight}},
         {false, true},
         "key37 key39 "},
        {"a new press of the same key stays",
         {{weKeyPress, vkSpace}, {weKeyRelease, vkSpace}, {weKeyPress, vkSpace}},
         {false, false, false},
         "key32 up32 key32 "},
        {"clicks are never merged", {{weClick}, {weClick}}, {}, "click click "},
    };
    for (const TCase& Case : Cases) {
        TEventQueue Queue;
        for (std::size_t I = 0; I < Case.Pushed.size(); ++I)
            Queue.Push(Case.Pushed[I], 0, I < Case.Repeat.size() && Case.Repeat[I]);
        EXPECT_EQ(Drain(Queue), Case.Handed) << Case.Name;
    }
}

TEST(EventQueue, HandsOutTheModifiersOfAPressOnly) {
    TEventQueue Queue;
    Queue.Push({weKeyPress, vkReturn}, mdAlt | mdShift);
    Queue.Push({weKeyRelease, vkReturn}, mdAlt);
    Queue.Push({weClick}, mdControl);
    EXPECT_EQ(Drain(Queue), "key13+5 up13 click ");
    EXPECT_EQ(ModifierOf(vkMenu), unsigned{mdAlt});
    EXPECT_EQ(ModifierOf(vkControl), unsigned{mdControl});
    EXPECT_EQ(ModifierOf(vkShift), unsigned{mdShift});
    EXPECT_EQ(ModifierOf(vkReturn), 0u);
}

TEST(EventQueue, AFloodIsCutAtItsSizeButACloseOrQuitAlwaysGetsThrough) {
    TEventQueue Queue;
    for (int I = 0; I < 1000; ++I)
        Queue.Push({I % 2 ? weKeyRelease : weKeyPress, VirtualKeyOf('A')});
    EXPECT_EQ(Queue.Count(), TEventQueue::Capacity);
    Queue.Push({weQuit});
    Queue.Push({weClose});
    Queue.Push({weKeyPress, vkSpace}); // still no room
    EXPECT_EQ(Queue.Count(), TEventQueue::Capacity);

    std::string Log = Drain(Queue);
    // The oldest input kept in its order, the end of the program last.
    EXPECT_EQ(Log.rfind("key65 up65 key65 ", 0), 0u) << Log;
    EXPECT_NE(Log.find("up65 quit close "), std::string::npos) << Log;
    EXPECT_EQ(Log.find("key32"), std::string::npos) << Log;
}

TEST(EventQueue, WrapsAroundItsRingWithoutLosingOrder) {
    TEventQueue Queue;
    // Five at a time, so that the ring's end falls inside a batch.
    for (int Round = 0; Round < TEventQueue::Capacity; ++Round) {
        for (int I = 0; I < 5; ++I)
            Queue.Push({weKeyPress, vkF1 + I});
        EXPECT_EQ(Drain(Queue), "key112 key113 key114 key115 key116 ") << "round " << Round;
    }
}

} // namespace
