#include "app/MainWindow.h"

#include "app/Presentation.h"
#include "platform/Clock.h"
#include "presentation/PixelCanvas.h"
#include "render/Scene.h"

#include <utility>

TWindowOptions TForm1::WindowOptions() {
    TWindowOptions Options;
    Options.Title = "Gorvald";
    Options.Width = PictureWidth;
    Options.Height = PictureHeight;
    Options.Resizable = true;
    Options.GamePads = true;
    Options.PlayKeys = PlayKeyList;
    return Options;
}

TForm1::TForm1(TClock& AClock, TKeyboard& AKeyboard, TDisplay& ADisplay)
    : FClock(AClock), FKeyboard(AKeyboard), FDisplay(ADisplay), FGame(FWorld, FSynth) {
    // The lock already exists: it was made with FSynth. The world starts as at
    // program start (attract screen, high score 12000, loop 1, stage 0).
    FWorld.FRandom.Randomize();
    // Made black, so a repaint before the first frame shows a black window.
    FBackBuffer = std::make_unique<TPixelCanvas>(PictureWidth, PictureHeight);
    FFreq = FClock.Frequency();
    FLastTick = FClock.Counter();
    // The sound stream opens once the first picture is out (see AppIdle).
}

TForm1::~TForm1() {
    FAudio.DoneAudio();
    // reset() clears the field before freeing, so a late paint finds nothing.
    FBackBuffer.reset();
    // The lock goes with FSynth, after everything that could take it.
}

void TForm1::AppIdle(bool& Done) {
    const std::int64_t Now = FClock.Counter();
    double Dt = static_cast<double>(Now - FLastTick) / static_cast<double>(FFreq);
    FLastTick = Now;
    // Written so that NaN (no frequency) also takes the cap. A counter that
    // ran backwards would run every timer backwards: treat it as no time.
    if (!(Dt <= MaxFrameTime)) Dt = MaxFrameTime;
    if (Dt < 0) Dt = 0;
    FWorld.FGameTime += Dt;

    PollInput();
    FGame.UpdateGame(Dt);
    // Nobody sees a minimised or covered window: the world and its sound go
    // on, the drawing waits until the window can be seen again.
    const bool Seen = FDisplay.Visible();
    if (Seen) {
        RenderFrame(*FBackBuffer, FWorld);
        FUndrawn = false;
        ++FFramesDrawn;
        PresentFrame();
    } else {
        FUndrawn = true;
        FUnsent = true;
    }
    // Opening a sound device can take a tenth of a second (ALSA looking for
    // a card): after the first picture, so the new window is not left
    // standing empty meanwhile. A cue started before waits in the synthesiser.
    if (FFrameCount == 0) FAudio.InitAudio(FSynth);
    FClock.Sleep(Seen ? 1 : UnseenSleepMs);
    ++FFrameCount;
    Done = false;
}

void TForm1::KeyPress(int VirtualKey) {
    const bool AltEnter = VirtualKey == vkReturn && FKeyboard.KeyDown(vkMenu);
    if (AltEnter) FEnterForFullscreen = true;
    if ((VirtualKey != vkF11 && !AltEnter) || FFullscreenKeyHeld) return;
    FFullscreenKeyHeld = true;
    FDisplay.SetFullscreen(!FDisplay.IsFullscreen());
}

void TForm1::KeyRelease(int /*VirtualKey*/) {
    // Let go between two frames: a chord typed again before the next frame
    // toggles once more.
    ForgetReleasedFullscreenKeys();
}

void TForm1::ForgetReleasedFullscreenKeys() {
    // A fullscreen key counts again once it is let go.
    const bool EnterDown = FKeyboard.KeyDown(vkReturn);
    if (!EnterDown) FEnterForFullscreen = false;
    if (!EnterDown && !FKeyboard.KeyDown(vkF11)) FFullscreenKeyHeld = false;
}

void TForm1::PollInput() {
    ForgetReleasedFullscreenKeys();
    const bool EnterDown = FKeyboard.KeyDown(PlayKeys.Start);
    if (!FKeyboard.HasFocus()) {
        FGame.DropControls();
        return;
    }
    if (FKeyboard.KeyDown(PlayKeys.Leave)) {
        Close();
        return;
    }
    const auto Either = [this](const int(&Keys)[2]) {
        return FKeyboard.KeyDown(Keys[0]) || FKeyboard.KeyDown(Keys[1]);
    };
    // The pads and the keys together: each control is held by either.
    const TPadState Pad = FKeyboard.PadState();
    TControls Controls;
    Controls.Left = Either(PlayKeys.Left) || Pad.Left;
    Controls.Right = Either(PlayKeys.Right) || Pad.Right;
    Controls.Up = Either(PlayKeys.Up) || Pad.Up;
    Controls.Down = Either(PlayKeys.Down) || Pad.Down;
    Controls.Jump = Either(PlayKeys.Jump) || Pad.Jump;
    // Enter with Alt held is the fullscreen chord even before its key press
    // has come through the queue (the held keys can run ahead of the events).
    const bool ChordEnter = FEnterForFullscreen || FKeyboard.KeyDown(vkMenu);
    Controls.Start = (EnterDown && !ChordEnter) || Pad.Start;
    FGame.TakeControls(Controls);
}

void TForm1::PresentFrame() {
    if (!FBackBuffer) return;
    if (!FDisplay.Visible()) {
        FUnsent = true;
        return;
    }
    const TSize Size = FDisplay.OutputSize();
    const std::optional<TRect> Dest = LetterboxRect(Size.Width, Size.Height);
    if (!Dest) return; // the changes wait for the next picture
    // Uncovered before the next frame: the world as it is now, not as it
    // was when the window went out of sight.
    if (FUndrawn) {
        RenderFrame(*FBackBuffer, FWorld);
        FUndrawn = false;
        ++FFramesDrawn;
    }
    const std::uint32_t* Pixels = FBackBuffer->Data();
    if (!Pixels) return;
    TPictureChanges Changes = FBackBuffer->Changes();
    if (std::exchange(FUnsent, false)) Changes.Rows = nullptr; // the whole picture
    FDisplay.Present(Pixels, FBackBuffer->Stride(), FBackBuffer->Width(), FBackBuffer->Height(),
                     *Dest, Changes);
    FBackBuffer->ForgetChanges();
}
