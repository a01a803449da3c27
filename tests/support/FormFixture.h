// A main window with no window at all: fake clock, keyboard and display, and
// the sound stream on SDL's dummy driver (silent, but the stream really runs);
// on Windows on the default waveOut device, which under Wine with no sound
// card is none: then the game is silent, as the tests equally accept.
// Frame(Seconds) lets that much time pass and runs one idle pass.
#pragma once

#include "app/MainWindow.h"
#include "support/FakePlatform.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Set before the form opens its stream, so tests never look for a sound card.
struct TDummyAudioDriver {
    TDummyAudioDriver() {
#ifndef _WIN32
        setenv("SDL_AUDIODRIVER", "dummy", 1);
#endif
    }
};

class TFormFixture : public ::testing::Test {
protected:
    TDummyAudioDriver AudioDriver;
    TFakeClock Clock;
    TFakeKeyboard Keys;
    TFakeDisplay Display;
    TForm1 Form{Clock, Keys, Display};
    TWorld& W = Form.World();

    TFormFixture() { W.FRandom.Seed(7); }

    void Frame(double Seconds) {
        Clock.Advance(Seconds);
        bool Done = true;
        Form.AppIdle(Done);
        EXPECT_FALSE(Done);
    }

    void Frames(int Count, double Seconds) {
        for (int I = 0; I < Count; ++I)
            Frame(Seconds);
    }
};
