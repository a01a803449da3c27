/*
 * Follows the splash from its picture bytes to its closed window. LoadSplashPicture picks and
 * decodes a source, ComposeSplash scales the result and adds the title, TSplashForm keeps it until
 * a key, a click or its time ends it, and TSplashWindow puts the form on RunEventLoop. Composed
 * pictures are judged by counting pixels inside and outside the title box, so no reference image
 * is needed. Form, window and event source share one fake clock that moves only when a test or a
 * fake advances it, which makes the time limits exact to the millisecond.
 */
#include "app/Splash.h"

#include "platform/Keyboard.h"
#include "platform/Resources.h"
#include "support/FakePlatform.h"
#include "support/PngBuilder.h"
#include "support/TextCaches.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using PngBuilder::TBytes;

constexpr TColor Red = MakeColor(255, 0, 0);
constexpr TColor Blue = MakeColor(0, 0, 255);

// How a composed splash looks: per pixel outside the title box, whether it
// is black; inside the box, how many pixels have the title's colour.
struct TSplashLook {
    // Any pixel that is not black counts here, so a single stray one from a badly decoded picture
    // is noticed.
    int LitOutsideTitle = 0;
    int TitleColoured = 0;
    // Stays at zero as long as the title keeps within its box.
    int TitleColouredOutsideBox = 0;
};

// Scans every pixel once, using the box only to decide which counter a pixel belongs to. The
// picture must really have 32-bit pixels, as its memory is read directly.
TSplashLook Look(const TPicture& Splash) {
    // The picture's own pixel layout, 0x00RRGGBB, so that a whole splash is
    // scanned quickly even in a debug build.
    constexpr std::uint32_t Title =
        RedOf(SplashTitleColor) << 16 | GreenOf(SplashTitleColor) << 8 | BlueOf(SplashTitleColor);
    const TPictureRect& B = SplashTitleBox;
    TSplashLook Result;
    const auto* Base = reinterpret_cast<const unsigned char*>(Splash.Data());
    const int Width = Splash.Width(), Height = Splash.Height(), Stride = Splash.Stride();
    for (int Y = 0; Y < Height; ++Y) {
        // The stride is in bytes, so the row is found on the byte pointer before the cast to
        // pixels.
        const auto* Row = reinterpret_cast<const std::uint32_t*>(Base + Y * Stride);
        // The far edges of the box are sums of position and size and lie just outside it. Testing
        // the row once here spares that test for each pixel.
        const bool RowCrossesBox = Y >= B.Top && Y < B.Top + B.Height;
        for (int X = 0; X < Width; ++X) {
            // The top byte is no part of the colour; left in, it could make a black pixel look
            // lit.
            const std::uint32_t Pixel = Row[X] & 0xFFFFFF;
            const bool Inside = RowCrossesBox && X >= B.Left && X < B.Left + B.Width;
            if (Pixel == Title) ++(Inside ? Result.TitleColoured : Result.TitleColouredOutsideBox);
            if (!Inside && Pixel != 0) ++Result.LitOutsideTitle;
        }
    }
    return Result;
}

// Black wherever the picture would be, and the title line in its colour.
void ExpectBlackSplashWithTitle(const TPicture& Splash) {
    // An ASSERT returns from this function only, so a caller that loops over many pictures goes on
    // to the next one.
    ASSERT_EQ(Splash.Width(), SplashWidth);
    ASSERT_EQ(Splash.Height(), SplashHeight);
    const TSplashLook L = Look(Splash);
    EXPECT_EQ(L.LitOutsideTitle, 0);
    // A lower bound and not an exact count, because the number of pixels in the full title colour
    // depends on how the letters are drawn.
    EXPECT_GT(L.TitleColoured, 50);
}

// Stands in for "splash.png" beside the program, and counts the openings.
struct TFakeFile {
    // No value is a file that cannot be read, while an empty vector is a file of zero bytes. Both
    // must end in no picture.
    std::optional<TBytes> Bytes;
    int Opens = 0;

    // The returned function keeps a pointer to this object, which must therefore outlive it and
    // stay in place. An opening counts even if there are no bytes to give.
    std::function<std::optional<std::vector<std::uint8_t>>()> Reader() {
        return [this] {
            ++Opens;
            return Bytes;
        };
    }
};

TEST(SplashCaption, TitleInCapitalsVersionAsGiven) {
    EXPECT_EQ(SplashCaption("Gorvald", "0.1.5"), "GORVALD  -  v0.1.5");
    // Only the name is put in capitals; the R and the small letters of the version stay as given.
    EXPECT_EQ(SplashCaption("gorvald 2", "1.0-beta.Rc"), "GORVALD 2  -  v1.0-beta.Rc");
    EXPECT_EQ(SplashCaption("", ""), "  -  v");
}

TEST(SplashSource, ChoosesTheBuiltInPictureThenTheFile) {
    const TBytes RedPng = PngBuilder::SolidRgbPng(4, 4, {255, 0, 0});
    const TBytes BluePng = PngBuilder::SolidRgbPng(8, 2, {0, 0, 255});
    // Half of a true PNG: the signature is right but the data breaks off.
    const TBytes Broken(RedPng.begin(), RedPng.begin() + RedPng.size() / 2);
    struct TCase {
        const char* Name;
        std::optional<TBytes> Resource;
        std::optional<TBytes> File;
        int ExpectedWidth; // 0: no picture
        TColor ExpectedColor;
        int ExpectedOpens;
    };
    // A resource that has bytes ends the search even when it cannot be decoded. So the broken
    // resource expects no picture and no opening, although a good file is at hand.
    const TCase Cases[] = {
        {"resource only", RedPng, std::nullopt, 4, Red, 0},
        {"file only", std::nullopt, BluePng, 8, Blue, 1},
        {"both: the file is never opened", RedPng, BluePng, 4, Red, 0},
        {"neither", std::nullopt, std::nullopt, 0, clBlack, 1},
        {"broken file", std::nullopt, Broken, 0, clBlack, 1},
        {"empty file", std::nullopt, TBytes{}, 0, clBlack, 1},
        {"broken resource: still no file", Broken, BluePng, 0, clBlack, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TFakeFile File{C.File};
        TSplashSources Sources;
        if (C.Resource) Sources.Resource = *C.Resource;
        Sources.ReadFile = File.Reader();
        const TPicture Picture = LoadSplashPicture(Sources);
        EXPECT_EQ(Picture.Width(), C.ExpectedWidth);
        // An empty picture answers black for a pixel it does not have, so the rows without a
        // picture can use the same check.
        EXPECT_EQ(Picture.ReadPixel(0, 0), C.ExpectedColor);
        EXPECT_EQ(File.Opens, C.ExpectedOpens);
    }
}

TEST(SplashCompose, TheSuppliedSizeFillsTheWholeSplash) {
    // 1672 x 941 is not quite 16:9: at 540 high it would be about 959.49 wide. The points at X =
    // 959 therefore check that no black column is left at the right edge.
    TPicture Image(1672, 941);
    Image.Fill(Blue);
    const TPicture Splash = ComposeSplash(Image, "GORVALD  -  v0.1.5");
    ASSERT_EQ(Splash.Width(), 960);
    ASSERT_EQ(Splash.Height(), 540);
    for (auto [X, Y] : {std::pair{0, 0}, {959, 0}, {0, 539}, {959, 539}, {480, 270}, {959, 270}})
        EXPECT_EQ(Splash.ReadPixel(X, Y), Blue) << X << ", " << Y;
    const TSplashLook L = Look(Splash);
    EXPECT_GT(L.TitleColoured, 50);
    EXPECT_EQ(L.TitleColouredOutsideBox, 0);
}

TEST(SplashCompose, AnUprightPictureKeepsItsShapeAtTheLeft) {
    const TPicture Image = TPicture::DecodePng(PngBuilder::SolidRgbPng(100, 200, {255, 0, 0}));
    const TPicture Splash = ComposeSplash(Image, "");
    // 540 high, so 270 wide, from the left edge; the rest is the form's black.
    EXPECT_EQ(Splash.ReadPixel(0, 0), Red);
    // Columns 269 and 270 lie on either side of the picture's edge, so an error of one pixel in
    // the width shows.
    EXPECT_EQ(Splash.ReadPixel(269, 539), Red);
    EXPECT_EQ(Splash.ReadPixel(270, 0), clBlack);
    EXPECT_EQ(Splash.ReadPixel(959, 539), clBlack);
}

TEST(SplashCompose, WithoutAPictureOnlyTheTitleShows) {
    ExpectBlackSplashWithTitle(ComposeSplash(TPicture(), SplashCaption("Gorvald", "0.1.5")));
}

TEST(SplashCompose, ABrokenPictureLeavesTheBlackSplashWithItsTitle) {
    // A picture that exists but cannot be decoded is as good as none. The
    // corpus: the built-in picture cut short and with bytes flipped, a small
    // whole picture cut at every length, a header stating a false size, and
    // an empty file.
    std::vector<TBytes> Corpus;
    const std::span<const std::uint8_t> BuiltIn = FindProgramResource("SPLASH_IMG");
    // A program built without the splash picture still tests the small pictures below.
    if (!BuiltIn.empty()) {
        // In a PNG the signature takes 8 bytes and the header chunk another 25, so the first two
        // cuts end exactly after each. The end chunk has 12 bytes, so cutting 13 also takes the
        // last byte of the chunk before it.
        for (std::size_t Cut :
             {std::size_t{8}, std::size_t{33}, std::size_t{100}, BuiltIn.size() / 3,
              BuiltIn.size() / 2, BuiltIn.size() - 13, BuiltIn.size() - 1})
            Corpus.emplace_back(BuiltIn.begin(), BuiltIn.begin() + Cut);
        // Offset 0 lies in the signature, 13 in the type of the header chunk and 20 in the height.
        // Five bytes from the end is the last letter of the end chunk's type.
        for (std::size_t At : {std::size_t{0}, std::size_t{13}, std::size_t{20}, std::size_t{40},
                               BuiltIn.size() / 2, BuiltIn.size() - 30, BuiltIn.size() - 5}) {
            TBytes Flipped(BuiltIn.begin(), BuiltIn.end());
            // An exclusive or with a value other than zero always changes the byte, whatever it
            // was.
            Flipped[At] ^= 0x5A;
            Corpus.push_back(std::move(Flipped));
        }
    }
    const TBytes Small = PngBuilder::SolidRgbPng(32, 18, {200, 200, 200});
    // The step is just over a fortieth of the file, so there are at most 40 cuts. The first leaves
    // no bytes, and the whole file is never among them.
    for (std::size_t Cut = 0; Cut < Small.size(); Cut += Small.size() / 40 + 1)
        Corpus.emplace_back(Small.begin(), Small.begin() + Cut);
    const TBytes Pixels(32 * 18 * 3, 200);
    // The rows are made for 32 x 18, but the last two arguments state another size. A stated width
    // of 64 needs 193 bytes a row, a filter byte and 64 x 3, where only 97 are there; a height of
    // 36 needs twice the rows.
    Corpus.push_back(PngBuilder::EncodePng(32, 18, 3, Pixels, 64, 18));
    Corpus.push_back(PngBuilder::EncodePng(32, 18, 3, Pixels, 32, 36));
    Corpus.push_back(PngBuilder::EncodePng(32, 18, 3, Pixels, 20000, 20000));
    Corpus.push_back({});

    for (std::size_t I = 0; I < Corpus.size(); ++I) {
        SCOPED_TRACE("corpus entry " + std::to_string(I) + ", " + std::to_string(Corpus[I].size()) +
                     " bytes");
        // The resource is left empty below, so each entry takes the path of a file.
        TFakeFile File{Corpus[I]};
        ExpectBlackSplashWithTitle(ComposeSplash(LoadSplashPicture({{}, File.Reader()}),
                                                 SplashCaption("Gorvald", "0.1.5")));
    }
}

TEST(SplashCompose, TheBuiltInPictureDecodesAtItsSuppliedSize) {
    const std::span<const std::uint8_t> BuiltIn = FindProgramResource("SPLASH_IMG");
    if (BuiltIn.empty()) GTEST_SKIP() << "built without the splash picture";
    const TPicture Picture = TPicture::DecodePng(BuiltIn);
    EXPECT_EQ(Picture.Width(), 1672);
    EXPECT_EQ(Picture.Height(), 941);
    EXPECT_FALSE(Picture.HasAlpha());
}

TEST(ProgramResources, HoldTheIconAndNothingUnderOtherNames) {
    const TPicture Icon = TPicture::DecodePng(FindProgramResource("MAINICON"));
    EXPECT_EQ(Icon.Width(), 64);
    EXPECT_EQ(Icon.Height(), 64);
    EXPECT_EQ(Icon.StraightArgb().size(), 64u * 64u);
    EXPECT_TRUE(FindProgramResource("splash_img").empty()); // names are exact
    EXPECT_TRUE(FindProgramResource("").empty());
}

class SplashForm : public testing::Test {
protected:
    TFakeClock Clock;

    // Png lives only until this returns, so the form must have finished with its bytes by then.
    TSplashForm Create(std::uint32_t DurationMs = 3000) {
        const TBytes Png = PngBuilder::SolidRgbPng(16, 9, {255, 0, 0});
        return TSplashForm::CreateSplash("Gorvald", "0.1.5", DurationMs, {Png, {}}, Clock);
    }
    // Multiplying before dividing, in 64 bits, keeps whole ticks: at a rate of 10,000,000 a
    // millisecond would be 10,000 ticks. Dividing first would lose the remainder of rates that are
    // no multiple of 1000.
    void AdvanceMs(int Ms) { Clock.Now += static_cast<std::int64_t>(Ms) * Clock.Rate / 1000; }
};

TEST_F(SplashForm, ShowsThePictureAndTheCaption) {
    const TSplashForm Form = Create();
    EXPECT_EQ(Form.Caption(), "GORVALD  -  v0.1.5");
    EXPECT_EQ(Form.Picture().Width(), 960);
    EXPECT_EQ(Form.Picture().Height(), 540);
    // 16 x 9 scaled by 60 fills 960 x 540 exactly, so there is no black border to hit.
    EXPECT_EQ(Form.Picture().ReadPixel(480, 100), Red);
    EXPECT_FALSE(Form.Closed());
}

TEST_F(SplashForm, LeftAloneClosesWhenItsDurationHasPassed) {
    TSplashForm Form = Create(3000);
    // One millisecond short stays open and the full 3000 closes, so the limit itself counts as
    // passed. The form notices this in Tick, not when the clock moves.
    AdvanceMs(2999);
    Form.Tick();
    EXPECT_FALSE(Form.Closed());
    AdvanceMs(1);
    Form.Tick();
    EXPECT_TRUE(Form.Closed());
}

TEST_F(SplashForm, TheCountdownStartsWhenConstructionEnds) {
    // Reading the picture file takes half a second of the clock.
    TFakeFile File{PngBuilder::SolidRgbPng(16, 9, {0, 0, 255})};
    // The reader moves the clock before it gives its bytes. If the countdown began ahead of the
    // reading, the first Tick below would come at 3499 ms and find the time already over.
    TSplashSources Sources{{}, [&] {
                               AdvanceMs(500);
                               return File.Reader()();
                           }};
    TSplashForm Form = TSplashForm::CreateSplash("Gorvald", "0.1.5", 3000, Sources, Clock);
    EXPECT_EQ(File.Opens, 1);
    AdvanceMs(2999);
    Form.Tick();
    EXPECT_FALSE(Form.Closed());
    AdvanceMs(1);
    Form.Tick();
    EXPECT_TRUE(Form.Closed());
}

TEST_F(SplashForm, AClickClosesItAtOnce) {
    TSplashForm Form = Create();
    Form.HandleClick();
    EXPECT_TRUE(Form.Closed());
}

TEST_F(SplashForm, EnterEscapeAndSpaceCloseIt) {
    // Each key gets a new form, since a closed one could not show what the next key does.
    for (int Key : {vkReturn, vkEscape, vkSpace}) {
        TSplashForm Form = Create();
        Form.HandleKeyDown(Key);
        EXPECT_TRUE(Form.Closed()) << "key " << Key;
    }
}

TEST_F(SplashForm, NoOtherKeyClosesIt) {
    TSplashForm Form = Create(3000);
    for (int Key : std::initializer_list<int>{
             vkLeft, vkRight, vkUp, vkDown, VirtualKeyOf('a'), VirtualKeyOf('w'), VirtualKeyOf('Q'),
             '0', vkControl, vkShift, vkMenu, vkTab, vkBack, vkF1, vkF1 + 3, vkNone})
        Form.HandleKeyDown(Key);
    // No time has passed yet, so a form found closed here could only have been closed by one of
    // the keys.
    Form.Tick();
    EXPECT_FALSE(Form.Closed());
    // and the timer still runs
    AdvanceMs(3000);
    Form.Tick();
    EXPECT_TRUE(Form.Closed());
}

// The splash on the message loop: a source that hands out a fixed event
// (or none) at every poll, each poll taking Ms of the clock, and ends the run
// with a close request after Limit polls so that a fault cannot hang the test.
class TStreamingEvents final : public TEventSource {
public:
    // The same clock as the form's and the window's, so time spent in a poll counts against the
    // splash.
    TFakeClock& Clock;
    std::optional<TWindowEvent> Each; // nothing: no event is ever pending
    int Ms = 1;
    int Limit = 100000;
    int Polls = 0;
    int Waits = 0;

    explicit TStreamingEvents(TFakeClock& AClock) : Clock(AClock) {}

    bool PollEvent(TWindowEvent& Event) override {
        // Time moves ahead of the event, so the clock advances even in a loop that finds an event
        // at every poll and never sleeps.
        Clock.Now += static_cast<std::int64_t>(Ms) * Clock.Rate / 1000;
        // The count is compared before Each is looked at, so the limit also ends a run in which no
        // event is ever pending.
        if (++Polls >= Limit) {
            Event = {weClose, vkNone};
            return true;
        }
        if (!Each) return false;
        Event = *Each;
        return true;
    }
    // Returns at once and only counts, so a loop that waits by mistake fails a check and does not
    // block the test.
    void WaitForEvent() override { ++Waits; }
};

class SplashWindow : public SplashForm {
protected:
    TFakeDisplay Display;
    // Bound to the base class's Clock, which is built before this member.
    TStreamingEvents Events{Clock};
};

TEST_F(SplashWindow, AStreamOfEventsCannotHoldItOpenPastItsTime) {
    // Each event costs 1 ms: the timer ends the splash at the 100th.
    for (const TWindowEvent Event : {TWindowEvent{weExpose, vkNone}, TWindowEvent{weResize, vkNone},
                                     TWindowEvent{weKeyPress, vkLeft}}) {
        SCOPED_TRACE(static_cast<int>(Event.Kind));
        TSplashForm Form = Create(100);
        TSplashWindow Splash(Form, Display, Clock);
        Events.Each = Event;
        Events.Polls = 0;
        // With an event always pending the loop never goes idle. If the timer were looked at only
        // when idle, the run would last until the event source's own limit and not stop at 100
        // polls.
        RunEventLoop(Events, Splash);
        EXPECT_TRUE(Form.Closed());
        EXPECT_EQ(Events.Polls, 100);
    }
}

TEST_F(SplashWindow, LeftAloneItSleepsTenMillisecondsAtATimeUntilItsTime) {
    TSplashForm Form = Create(100);
    TSplashWindow Splash(Form, Display, Clock);
    Events.Each.reset();
    Events.Ms = 10; // a poll with its sleep, as the fake clock does not move when asleep
    RunEventLoop(Events, Splash);
    EXPECT_TRUE(Form.Closed());
    // Every empty poll is followed by one sleep, the tenth included. Ten polls of 10 ms bring the
    // clock to 100, and ten sleeps of 10 ms make the same sum in SleptMs.
    EXPECT_EQ(Events.Polls, 10);
    EXPECT_EQ(Clock.Sleeps, 10);
    EXPECT_EQ(Clock.SleptMs, 100);
    EXPECT_EQ(Events.Waits, 0); // never waits for an event that may not come
}

TEST_F(SplashWindow, TheClosingInputsEndItAndExposureShowsThePicture) {
    const TWindowEvent Closing[] = {{weClick, vkNone}, {weClose, vkNone}, {weKeyPress, vkReturn}};
    for (const TWindowEvent& Event : Closing) {
        SCOPED_TRACE(static_cast<int>(Event.Kind));
        TSplashForm Form = Create(3000);
        TSplashWindow Splash(Form, Display, Clock);
        Events.Each = Event;
        // The count runs on from one run to the next, so it is set back to let every row expect
        // exactly one poll.
        Events.Polls = 0;
        RunEventLoop(Events, Splash);
        EXPECT_TRUE(Form.Closed());
        // The source would hand out the same event again, so a count of one shows that the loop
        // stops as soon as the form is closed.
        EXPECT_EQ(Events.Polls, 1);
    }

    TSplashForm Form = Create(3000);
    TSplashWindow Splash(Form, Display, Clock);
    // Exactly twice 960 x 540, so the picture covers the window with no bars.
    Display.Size = {1920, 1080};
    Display.Shown.clear();
    Splash.Paint();
    ASSERT_EQ(Display.Shown.size(), 1u);
    EXPECT_EQ(Display.Shown[0].Width, 960);
    EXPECT_EQ(Display.Shown[0].Height, 540);
    EXPECT_EQ(Display.Shown[0].Dest, (TRect{0, 0, 1920, 1080}));
    EXPECT_FALSE(Display.Shown[0].AllBlack);
}

// Alt+F4 on the splash still leads to the game; a signal to end the program
// ends it there.
TEST_F(SplashWindow, AQuitEndsTheProgramWhereAClosedWindowGoesOnToTheGame) {
    // Each pair is an event kind and whether QuitAsked should be true after it.
    for (const auto& [Kind, Quits] : {std::pair{weClose, false}, std::pair{weQuit, true}}) {
        SCOPED_TRACE(static_cast<int>(Kind));
        TSplashForm Form = Create(3000);
        TSplashWindow Splash(Form, Display, Clock);
        Events.Each = TWindowEvent{Kind, vkNone};
        Events.Polls = 0;
        RunEventLoop(Events, Splash);
        EXPECT_TRUE(Form.Closed());
        EXPECT_EQ(Events.Polls, 1);
        // Both events close the form after a single poll, so this answer is all that tells the
        // caller which of the two it was.
        EXPECT_EQ(Splash.QuitAsked(), Quits);
    }
}

} // namespace
