// The splash screen shown once at start-up, before the main window exists: the
// project's picture scaled into a borderless, always-on-top 960 x 540 window,
// with the title line near its foot. It closes when its time is up, on a click
// anywhere, or on Enter, Escape or Space. TSplashForm is the splash without a
// window (its picture, its timer and its three handlers), so a test can feed
// it time, clicks and keys; ShowSplash gives it a real window and returns once
// it has closed. The program's icon, built in beside the splash picture, is
// handed to the main window from here too.
#pragma once

#include "platform/EventLoop.h"
#include "platform/Picture.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TClock;
class TDisplay;
class TWindow;

constexpr int SplashWidth = 960;
constexpr int SplashHeight = 540;
// The title line's box: 20 px in from either side, its top at 90.5 % of the
// height (488.7, rounded).
constexpr TPictureRect SplashTitleBox{20, 489, SplashWidth - 40, 36};
constexpr TColor SplashTitleColor = 0x00FFF55A;
// 15 pt bold at 96 dpi; without Segoe UI the system's sans-serif stands in.
constexpr TFontSpec SplashTitleFont{"Segoe UI", 15.0 * 96 / 72, true};

// Where the splash picture may come from. The real program passes its
// built-in "SPLASH_IMG" and a reader of "splash.png" beside the program file.
struct TSplashSources {
    // The picture built into the program; empty when it holds none.
    std::span<const std::uint8_t> Resource;
    // Reads the picture file; nothing when there is no such file.
    std::function<std::optional<std::vector<std::uint8_t>>()> ReadFile;
};

// The built-in picture when there is one (the file is then never opened),
// else the file's. A picture that cannot be decoded counts as none: the
// result is then empty.
TPicture LoadSplashPicture(const TSplashSources& Sources);

// "TITLE  -  vVERSION": the title in capitals, the version as given.
std::string SplashCaption(std::string_view AGameTitle, std::string_view AVersion);

// The 960 x 540 splash as shown: black, the picture fitted into it from the
// top left corner, the caption over it in its box.
TPicture ComposeSplash(const TPicture& Image, std::string_view Caption);

class TSplashForm {
public:
    // Loads and composes the picture; the countdown of ADurationMs starts at
    // the very end, when the splash is about to be shown. AClock must outlive
    // the form.
    static TSplashForm CreateSplash(std::string_view AGameTitle, std::string_view AVersion,
                                    std::uint32_t ADurationMs, const TSplashSources& ASources,
                                    TClock& AClock);

    // Fires the timer's handler once the duration has passed.
    void Tick();

    void HandleTimer();
    void HandleClick();
    // Closes for Enter, Escape and Space (virtual-key codes); any other key
    // does nothing.
    void HandleKeyDown(int Key);
    // The window system asked the window to close (Alt+F4 and the like): the
    // splash ends as by its handlers, and the game still follows.
    void Close();

    bool Closed() const { return FClosed; }
    const TPicture& Picture() const { return FPicture; }
    const std::string& Caption() const { return FCaption; }

private:
    struct TTimer {
        bool Enabled = false;
        std::uint32_t IntervalMs = 0;
        std::int64_t StartCounter = 0;
    };

    TSplashForm(std::string ACaption, TPicture APicture, TClock& AClock);

    std::string FCaption;
    TPicture FPicture;
    TClock* FClock;
    TTimer FTimer;
    // The modal result: set once, by whichever handler acts first.
    bool FClosed = false;
};

// The splash form on a display, as the message loop drives it: each event
// goes to the form's handler and is followed by a look at the timer, so no
// stream of events can hold the splash open; with none pending it sleeps
// 10 ms and looks again. The form, display and clock must outlive it.
class TSplashWindow final : public TWindowHandler {
public:
    TSplashWindow(TSplashForm& AForm, TDisplay& ADisplay, TClock& AClock);

    void Idle(bool& Done) override;
    // Shows the picture, fitted to the display's pixels.
    void Paint() override;
    void Resize() override { Paint(); }
    // Closing the window (Alt+F4) ends the splash and the game follows;
    // being asked to end the program (SIGTERM, Ctrl+C) ends it with no game.
    void CloseRequest() override;
    void QuitRequest() override;
    void KeyPress(int VirtualKey) override;
    void Click() override;
    bool Closed() const override { return FForm.Closed(); }
    bool QuitAsked() const { return FQuitAsked; }

private:
    TSplashForm& FForm;
    TDisplay& FDisplay;
    TClock& FClock;
    bool FQuitAsked = false;
};

// Shows the splash in its own window until it closes, then takes the window
// down and drops every input event left over, so the key that closed the
// splash does not reach the game. The window carries the program's icon.
// Without a display it returns at once. Quit when the program was asked to
// end meanwhile, DisplayLost when the window system went away: then no game
// is to follow.
enum TSplashEnd : unsigned char { seGoOn, seQuit, seDisplayLost };
TSplashEnd ShowSplash(std::string_view AGameTitle, std::string_view AVersion,
                      std::uint32_t ADurationMs);

// Gives the window the program's built-in icon; a program built without one
// leaves the window system's default.
void SetProgramIcon(TWindow& Window);
