/*
 * Shows a picture with a caption drawn on it until time runs out, a click or key dismisses it, or
 * the window or program is asked to close. ShowSplash builds the form, which loads and composes
 * the picture and starts its timer, then runs the event loop with a TSplashWindow that passes
 * events on to the form. The form only records that it is closed. The timer sends no event of its
 * own, so it fires only when Tick looks at the clock.
 */
#include "app/Splash.h"

#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/PngCheck.h"
#include "platform/ProgramFiles.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/WindowSystem.h"

#include <utility>

// The file is read only when there is no resource; a resource that fails to decode does not fall
// back to it. With neither source the result is an empty picture.
TPicture LoadSplashPicture(const TSplashSources& Sources) {
    if (!Sources.Resource.empty()) return TPicture::DecodePng(Sources.Resource);
    if (!Sources.ReadFile) return {};
    const std::optional<std::vector<std::uint8_t>> Bytes = Sources.ReadFile();
    if (!Bytes) return {};
    return TPicture::DecodePng(*Bytes);
}

std::string SplashCaption(std::string_view AGameTitle, std::string_view AVersion) {
    // Only a to z change case, whatever the system's locale.
    std::string Caption;
    // The 6 is the length of the separator with its v: "Gorvald" and "1.2" give the 16 characters
    // of "GORVALD  -  v1.2".
    Caption.reserve(AGameTitle.size() + AVersion.size() + 6);
    for (char C : AGameTitle)
        Caption += C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
    Caption += "  -  v";
    Caption += AVersion;
    return Caption;
}

TPicture ComposeSplash(const TPicture& Image, std::string_view Caption) {
    TPicture Splash(SplashWidth, SplashHeight);
    Splash.DrawPicture(Image,
                       FitProportional(Image.Width(), Image.Height(), SplashWidth, SplashHeight));
    // Drawn after the picture, which would otherwise cover it.
    Splash.DrawTextLine(Caption, SplashTitleFont, SplashTitleColor, SplashTitleBox);
    return Splash;
}

TSplashForm::TSplashForm(std::string ACaption, TPicture APicture, TClock& AClock)
    : FCaption(std::move(ACaption)), FPicture(std::move(APicture)), FClock(&AClock) {}

TSplashForm TSplashForm::CreateSplash(std::string_view AGameTitle, std::string_view AVersion,
                                      std::uint32_t ADurationMs, const TSplashSources& ASources,
                                      TClock& AClock) {
    std::string Caption = SplashCaption(AGameTitle, AVersion);
    TPicture Picture = ComposeSplash(LoadSplashPicture(ASources), Caption);
    TSplashForm Form(std::move(Caption), std::move(Picture), AClock);
    // Started last, so the time spent decoding and composing does not shorten the showing.
    Form.FTimer = {true, ADurationMs, AClock.Counter()};
    return Form;
}

void TSplashForm::Tick() {
    if (!FTimer.Enabled) return;
    // Compared in ticks, so no rounding of milliseconds can fire it early.
    const std::int64_t Elapsed = FClock->Counter() - FTimer.StartCounter;
    // Both sides are multiplied out instead of divided: 3000 ms at 10000000 ticks a second fires
    // at 30000000 ticks, not one sooner.
    if (Elapsed * 1000 >= static_cast<std::int64_t>(FTimer.IntervalMs) * FClock->Frequency())
        HandleTimer();
}

void TSplashForm::HandleTimer() {
    Close();
}

void TSplashForm::HandleClick() {
    Close();
}

void TSplashForm::HandleKeyDown(int Key) {
    if (Key == vkReturn || Key == vkEscape || Key == vkSpace) Close();
}

// Turning the timer off makes later Ticks return at once, so the handlers may call Tick after
// closing.
void TSplashForm::Close() {
    FTimer.Enabled = false;
    FClosed = true;
}

TSplashWindow::TSplashWindow(TSplashForm& AForm, TDisplay& ADisplay, TClock& AClock)
    : FForm(AForm), FDisplay(ADisplay), FClock(AClock) {}

void TSplashWindow::Idle(bool& Done) {
    // Keeps the loop from spinning, at the price of noticing the timeout some 10 ms late.
    FClock.Sleep(10);
    FForm.Tick();
    Done = false; // the timer needs looking at even when no event comes
}

void TSplashWindow::Paint() {
    // A high-DPI screen gets the picture enlarged to the window's pixels.
    const TPicture& Picture = FForm.Picture();
    const TSize Output = FDisplay.OutputSize();
    FDisplay.Present(Picture.Data(), Picture.Stride(), Picture.Width(), Picture.Height(),
                     TRect{0, 0, Output.Width, Output.Height}, TPictureChanges{});
    FForm.Tick();
}

void TSplashWindow::CloseRequest() {
    FForm.Close();
}

// Closes the form as CloseRequest does, but the flag makes ShowSplash tell its caller to end
// rather than go on to the main window.
void TSplashWindow::QuitRequest() {
    FQuitAsked = true;
    FForm.Close();
}

void TSplashWindow::KeyPress(int VirtualKey) {
    FForm.HandleKeyDown(VirtualKey);
    FForm.Tick();
}

void TSplashWindow::Click() {
    FForm.HandleClick();
    FForm.Tick();
}

TSplashEnd ShowSplash(std::string_view AGameTitle, std::string_view AVersion,
                      std::uint32_t ADurationMs) {
    // Declared before the form, which keeps a pointer to it.
    TPerformanceClock Clock;
    const TSplashSources Sources{
        FindProgramResource("SPLASH_IMG"),
        [] { return ReadRegularFile(ProgramDirectory() / "splash.png", MaxPictureFileBytes); },
    };
    TSplashForm Form = TSplashForm::CreateSplash(AGameTitle, AVersion, ADurationMs, Sources, Clock);

    TWindowOptions Options;
    Options.Width = SplashWidth;
    Options.Height = SplashHeight;
    Options.Borderless = true;
    Options.AlwaysOnTop = true;
    Options.SkipTaskbar = true;
    TSplashEnd End = seGoOn;
    {
        // The inner block destroys the window before the pending events are dropped.
        // ConnectionLost has to be asked inside it.
        TWindow Window(Options);
        if (!Window.IsOpen()) return seGoOn; // the main window will say why
        SetProgramIcon(Window);
        TSplashWindow Splash(Form, Window, Clock);
        Splash.Paint();
        RunEventLoop(Window, Splash);
        if (Splash.QuitAsked()) End = Window.ConnectionLost() ? seDisplayLost : seQuit;
    }
    // The rest of the closing key press, a second click: all of it was meant
    // for the splash.
    TWindowSystem::DropPendingEvents();
    return End;
}

void SetProgramIcon(TWindow& Window) {
    const TPicture Icon = TPicture::DecodePng(FindProgramResource("MAINICON"));
    if (Icon.Empty()) return;
    const std::vector<std::uint32_t> Argb = Icon.StraightArgb();
    // The last argument is the length of a row in bytes, four to a pixel: 128 for an icon 32 wide.
    Window.SetIcon(Argb.data(), Icon.Width(), Icon.Height(), Icon.Width() * 4);
}
