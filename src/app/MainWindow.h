// The main window, TForm1: the whole game. It owns every piece of state (the
// world, the synthesiser with its lock, the rules, the play picture, the clock
// readings, the key flags inside the world, the sound stream) for as long as it
// lives, and runs one frame per idle pass of the message loop: measure the
// time, poll the keyboard, advance the game, draw, present, yield.
//
// The clock, the keyboard and the display come in from outside, so the real
// program passes its window and performance counter while a test passes fakes
// and runs frames with the times and keys it chooses. The random generator is
// the world's; a test may seed it after construction.
#pragma once

#include "platform/EventLoop.h"
#include "platform/Window.h"
#include "rules/Game.h"
#include "sound/AudioStream.h"
#include "sound/Synth.h"
#include "world/World.h"

#include <cstdint>
#include <memory>

class TPixelCanvas;
class TClock;

// The keys the game plays with: two for each control, one to start and one
// to leave.
struct TPlayKeys {
    int Left[2] = {vkLeft, VirtualKeyOf('A')};
    int Right[2] = {vkRight, VirtualKeyOf('D')};
    int Up[2] = {vkUp, VirtualKeyOf('W')};
    int Down[2] = {vkDown, VirtualKeyOf('S')};
    int Jump[2] = {vkSpace, vkControl};
    int Start = vkReturn;
    int Leave = vkEscape;
};
constexpr TPlayKeys PlayKeys;
// The same keys in one list, for the window.
constexpr int PlayKeyList[] = {
    PlayKeys.Left[0], PlayKeys.Left[1], PlayKeys.Right[0], PlayKeys.Right[1],
    PlayKeys.Up[0],   PlayKeys.Up[1],   PlayKeys.Down[0],  PlayKeys.Down[1],
    PlayKeys.Jump[0], PlayKeys.Jump[1], PlayKeys.Start,    PlayKeys.Leave,
};
static_assert(sizeof(TPlayKeys) == sizeof PlayKeyList, "every play key is in the list");

class TForm1 final : public TWindowHandler {
public:
    // The longest step a single frame may advance the game, in seconds.
    static constexpr double MaxFrameTime = 0.05;
    // The yield of each pass while nobody can see the window: the world still
    // steps about a hundred times a second, well inside MaxFrameTime, so it
    // keeps its pace, while drawing and presenting wait.
    static constexpr int UnseenSleepMs = 10;

    // The window the form wants: caption, client size, centred, resizable.
    static TWindowOptions WindowOptions();

    // FormCreate, but for the sound stream, which the first frame opens once
    // its picture is out. The three sources must outlive the form.
    TForm1(TClock& AClock, TKeyboard& AKeyboard, TDisplay& ADisplay);
    // FormDestroy.
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // One frame; always leaves Done False so the next pass comes at once.
    void AppIdle(bool& Done);
    // Samples the keys into the world's flags; may start a game or close.
    void PollInput();
    // Scales the play picture into the display, black bars around it.
    void PresentFrame();
    void FormPaint() { PresentFrame(); }
    void FormResize() { PresentFrame(); }
    // Closes the window, which ends the program once the frame is over.
    void Close() { FClosing = true; }
    // F11 and Alt+Enter toggle fullscreen, once per press (not per repeat);
    // where the window tells releases, also for presses between two frames.
    void KeyPress(int VirtualKey) override;
    void KeyRelease(int VirtualKey) override;

    // The message loop's view of the form.
    void Idle(bool& Done) override { AppIdle(Done); }
    void Paint() override { FormPaint(); }
    void Resize() override { FormResize(); }
    void CloseRequest() override { Close(); }
    bool Closed() const override { return FClosing; }

    // For tests and tools: the game as it stands.
    TWorld& World() { return FWorld; }
    const TWorld& World() const { return FWorld; }
    bool AudioOpen() const { return FAudio.IsOpen(); }
    // Frames run since the form was made, for measuring the frame rate, and
    // of them those drawn (the others ran while nobody could see the window).
    std::uint64_t FrameCount() const { return FFrameCount; }
    std::uint64_t FramesDrawn() const { return FFramesDrawn; }

private:
    // Takes back what a fullscreen key held decided once the key is up.
    void ForgetReleasedFullscreenKeys();

    TClock& FClock;
    TKeyboard& FKeyboard;
    TDisplay& FDisplay;

    TWorld FWorld;
    TSynth FSynth; // holds the audio lock, so it is made before the stream and goes after it
    TGame FGame;
    std::unique_ptr<TPixelCanvas> FBackBuffer;
    std::int64_t FFreq = 0;     // counter ticks per second
    std::int64_t FLastTick = 0; // counter at the previous frame (at creation for the first)
    bool FClosing = false;
    std::uint64_t FFrameCount = 0;
    std::uint64_t FFramesDrawn = 0;
    // Frames went by undrawn while the window could not be seen: the play
    // picture is behind the world.
    bool FUndrawn = false;
    // A picture was held back unseen: what the display shows is no longer
    // known, so the next goes out whole.
    bool FUnsent = false;
    // The fullscreen key now held has toggled already: its repeats do not.
    bool FFullscreenKeyHeld = false;
    // The Enter now held came with Alt: it is the fullscreen chord, not a start.
    bool FEnterForFullscreen = false;
    TAudioStream FAudio;
};
