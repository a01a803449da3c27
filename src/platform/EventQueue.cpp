#include "platform/EventQueue.h"

namespace {

// Events that say only "something happened": one waiting says it all.
bool SaysNothingTwice(TWindowEventKind Kind) {
    return Kind == weExpose || Kind == weResize || Kind == weClose || Kind == weQuit;
}

} // namespace

void TEventQueue::Push(TWindowEvent Event, unsigned Modifiers, bool Repeat) {
    for (int I = 0; I < FCount; ++I) {
        const TQueued& Waiting = At(I);
        if (Waiting.Event.Kind != Event.Kind) continue;
        if (SaysNothingTwice(Event.Kind)) return;
        if (Event.Kind == weKeyPress && Repeat && Waiting.Event.Key == Event.Key) return;
    }
    const bool MustKeep = Event.Kind == weClose || Event.Kind == weQuit;
    if (FCount == Capacity) {
        if (!MustKeep) return;
        // In place of the newest input: the end of the program outweighs it.
        for (int I = FCount - 1; I >= 0; --I)
            if (At(I).Event.Kind != weClose && At(I).Event.Kind != weQuit) {
                for (int J = I; J + 1 < FCount; ++J)
                    At(J) = At(J + 1);
                --FCount;
                break;
            }
        if (FCount == Capacity) return; // both already waiting
    }
    At(FCount++) = {Event, static_cast<std::uint8_t>(Modifiers), Repeat};
}

bool TEventQueue::Pop(TWindowEvent& Event, unsigned& Modifiers) {
    if (FCount == 0) return false;
    const TQueued& Oldest = At(0);
    Event = Oldest.Event;
    Modifiers = Event.Kind == weKeyPress ? Oldest.Modifiers : 0;
    FHead = (FHead + 1) % Capacity;
    --FCount;
    return true;
}

bool TEventQueue::Holds(TWindowEventKind Kind) const {
    for (int I = 0; I < FCount; ++I)
        if (At(I).Event.Kind == Kind) return true;
    return false;
}
