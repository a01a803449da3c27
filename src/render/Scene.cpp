#include "render/Scene.h"

#include "presentation/Canvas.h"
#include "render/Font.h"
#include "render/Round.h"
#include "render/Sprites.h"
#include "render/Strokes.h"
#include "world/World.h"

#include <array>
#include <cmath>
#include <string_view>

namespace {
// A line of text built in place, so the numbers of the status line cost no
// allocation. Long enough for every text of the screens with any Integer.
class TTextLine {
public:
    TTextLine& Add(std::u16string_view Text) {
        for (char16_t C : Text)
            Put(C);
        return *this;
    }

    // A decimal number of at least MinDigits digits, zeros in front ("%.2d").
    TTextLine& Add(int Value, int MinDigits = 1) {
        long long Magnitude = Value; // wide enough for the most negative int
        // The sign is written before the padding and does not count towards MinDigits: -7 with
        // MinDigits 2 gives "-07".
        if (Magnitude < 0) {
            Put(u'-');
            Magnitude = -Magnitude;
        }
        char16_t Digits[20];
        int Count = 0;
        // The body runs once even for 0, which therefore prints as "0" and not as nothing.
        do {
            Digits[Count++] = static_cast<char16_t>(u'0' + Magnitude % 10);
            Magnitude /= 10;
        } while (Magnitude > 0);
        for (int I = Count; I < MinDigits; ++I)
            Put(u'0');
        // Digits were collected from the lowest up, so they are read backwards: 120 is stored as
        // 0, 2, 1.
        while (Count > 0)
            Put(Digits[--Count]);
        return *this;
    }

    // Points into this object. On a temporary it is valid to the end of the full expression, long
    // enough for a drawing call's argument but not for a variable kept afterwards.
    std::u16string_view View() const { return {FChars.data(), static_cast<std::size_t>(FLength)}; }

private:
    // Characters beyond Capacity are dropped silently, so an overlong line is cut off and the
    // buffer is not overrun.
    void Put(char16_t C) {
        if (FLength < Capacity) FChars[FLength++] = C;
    }

    static constexpr int Capacity = 48;
    std::array<char16_t, Capacity> FChars{};
    int FLength = 0;
};

// Prompts blink with a period of 0.625 s: hidden for its first 0.1875 s.
bool PromptShown(double GameTime) {
    // 1.6 periods pass per second: at 1.0 s the fraction is 0.6 and the prompt shows, at 1.3 s it
    // is 0.08 and the prompt is hidden. A negative time would keep it hidden, as Frac keeps the
    // sign.
    return Frac(GameTime * 1.6) > 0.3;
}

// Swings between half and full brightness of a pale blue, period 2 pi / 3 s.
TColor PulseColor(double GameTime) {
    // P stays between 0.5 and 1, so no channel passes 255; the blue one runs from about 128 to
    // 255.
    const double P = 0.75 + 0.25 * std::sin(3 * GameTime);
    return MakeColor(Rnd(190 * P), Rnd(230 * P), Rnd(255 * P));
}

constexpr std::u16string_view CreditLine = u"\u00A9 2026 THE GORVALD TEAM";
constexpr double CreditEntryTime = 1.4; // the credit line's entry, then the title screen

void DrawStatusLine(TCanvas& Canvas, const TWorld& W) {
    DrawTextShadow(Canvas, TTextLine().Add(W.FScore, 2).View(), 36, 18, 15, 0x0014148C, 0x005F5FFF);
    DrawTextCentered(Canvas, TTextLine().Add(u"HIGH ").Add(W.FHighScore, 2).View(), 18, 12,
                     0x00FAC896);
    DrawText(Canvas,
             TTextLine().Add(u"L=").Add(W.FLoop).Add(u"  ").Add(W.StageMeters()).Add(u"M").View(),
             814, 18, 12, 0x00FFE66E);

    // Read once, so both tests judge the same state. The title and game over screens stop here,
    // without lives or bonus.
    const TGorvaldGameState State = W.FState;
    if (State == gsAttract || State == gsGameOver) return;
    DrawText(Canvas, TTextLine().Add(u"1UP ").Add(W.FLives < 0 ? 0 : W.FLives).View(), 36, 56, 11,
             0x004BDCFF);
    // The frame leaves room for the label: at size 10 the text is 20 px high and fills 56 to 76,
    // between the edges at 48 and 82.
    DrawFrameRect(Canvas, 809, 48, 984, 82, 0x00915F0F, 0x00FFEB5F, 1);
    DrawText(Canvas, TTextLine().Add(u"BONUS ").Add(W.FBonusTimer).View(), 821, 56, 10, 0x006EEBFF);
}

void DrawAttract(TCanvas& Canvas, double GameTime) {
    const TColor Pulse = PulseColor(GameTime);
    if (GameTime < CreditEntryTime) {
        // Shrinks while it falls, slowly at first and faster towards the end.
        const double T = 1 - GameTime / CreditEntryTime;
        // T runs from 1 to 0, so the line falls from 370 to 690 while its size shrinks from 23.5
        // to 11.5. Halfway, at 0.7 s, it is at 450 with size 17.5. The final size matches the
        // title screen's credit line.
        DrawTextCentered(Canvas, CreditLine, 370 + 320 * (1 - T) * (1 - T), 11.5 + 12 * T, Pulse);
        return;
    }
    DrawTextShadowCentered(Canvas, u"GORVALD", 215, 26, 0x001919A0, 0x00465AFF);
    DrawTextCentered(Canvas, u"JAPAN ARCADE EDITION  25M-50M-75M-100M", 295, 11, 0x00FFE16E);
    if (PromptShown(GameTime)) DrawTextCentered(Canvas, u"PRESS ENTER OR SPACE", 430, 14, clWhite);
    DrawTextCentered(Canvas, u"ARROWS - MOVE/CLIMB   SPACE - JUMP", 645, 11, 0x00F0C896);
    DrawTextCentered(Canvas, CreditLine, 712, 11.5, Pulse);
}

// Text only: the stage is built when the intro's timer runs out, so the objects in the world are
// not yet those of the coming stage.
void DrawStageIntro(TCanvas& Canvas, const TWorld& W) {
    DrawTextShadowCentered(Canvas, u"HOW HIGH CAN YOU GET", 310, 15, 0x00965F0F, 0x00FFEB6E);
    DrawTextShadowCentered(Canvas, TTextLine().Add(W.StageMeters()).Add(u" M").View(), 370, 24,
                           0x000F6EA0, 0x0050E6FF);
}

void DrawGameOver(TCanvas& Canvas, double GameTime) {
    DrawTextShadowCentered(Canvas, u"GAME OVER", 310, 24, 0x00141496, 0x005555FF);
    if (PromptShown(GameTime))
        DrawTextCentered(Canvas, u"PRESS ENTER TO PLAY AGAIN", 390, 14, clWhite);
}

void DrawLadders(TCanvas& Canvas, const TWorld& W) {
    for (const TLadder& L : W.FLadders)
        if (L.Active) DrawLadder(Canvas, L.X, L.CurTop, L.Bottom);
}

void DrawGirders(TCanvas& Canvas, const TWorld& W) {
    const bool Blue = W.StageTraits().Girders == gtBlue;
    for (const TGirder& G : W.FGirders) {
        if (!G.Active) continue;
        TColor Edge = 0x00231996, Core = 0x005F55FF;
        // A conveyor keeps its own colours even on a blue stage, so this test has to come first.
        if (G.Conveyor != 0) {
            Edge = 0x008C1482;
            Core = 0x00FF5FEB;
        } else if (Blue) {
            Edge = 0x009B5F0F;
            Core = 0x00FFD755;
        }
        // Zero or less means the girder is whole. Otherwise the left piece lies at Y1 and the
        // right one at Y2.
        if (G.GapLeft > 0) {
            // A pulled rivet's hole: two level pieces, whatever the girder's slope.
            DrawGirder(Canvas, G.X1, G.Y1, G.GapLeft, G.Y1, Edge, Core);
            DrawGirder(Canvas, G.GapRight, G.Y2, G.X2, G.Y2, Edge, Core);
        } else {
            DrawGirder(Canvas, G.X1, G.Y1, G.X2, G.Y2, Edge, Core);
        }
    }
}

void DrawLifts(TCanvas& Canvas, const TWorld& W) {
    for (const TElevator& E : W.FElevators) {
        if (!E.Active) continue;
        // The line of travel goes down first, so the platform covers it. E.X is the platform's
        // centre and E.Y its top edge.
        DrawStroke(Canvas, E.X, E.YTop, E.X, E.YBottom, 0x00502D14, 0x00AF6E32, 1);
        DrawFrameRect(Canvas, E.X - E.Width / 2, E.Y, E.X + E.Width / 2, E.Y + 10, 0x000F5F96,
                      0x0041D2FF, 2);
    }
}

void DrawRivets(TCanvas& Canvas, const TWorld& W) {
    for (const TRivet& R : W.FRivets)
        if (R.Active && !R.Removed)
            DrawFrameRect(Canvas, R.X - 6, R.Y - 2, R.X + 6, R.Y + 12, 0x000A82A0, 0x004BF0FF, 2);
}

void DrawHammers(TCanvas& Canvas, const TWorld& W) {
    for (const TItem& I : W.FItems)
        if (I.Active) DrawHammer(Canvas, I.X, I.Y);
}

void DrawHazards(TCanvas& Canvas, const TWorld& W) {
    for (const THazard& H : W.FHazards) {
        if (!H.Active) continue;
        switch (H.Kind) {
        case hkBarrel:
        case hkBlueBarrel:
            DrawBarrel(Canvas, H.Kind == hkBlueBarrel, H.X, H.Y, H.Spin, H.OnLadder);
            break;
        case hkTray:
            DrawFrameRect(Canvas, H.X - 13, H.Y - 14, H.X + 13, H.Y - 2, 0x008C8282, 0x00F5EBE6, 2);
            break;
        case hkFireball:
            DrawFireball(Canvas, H.X, H.Y, H.Spin);
            break;
        case hkSpring:
            // The two strokes share the point (X + 8, Y - 14) and form a sideways V; move one and
            // the other must follow.
            DrawStroke(Canvas, H.X - 8, H.Y - 22, H.X + 8, H.Y - 14, 0x008C198C, 0x00FF6EFF, 2);
            DrawStroke(Canvas, H.X + 8, H.Y - 14, H.X - 8, H.Y - 4, 0x008C198C, 0x00FF6EFF, 2);
            break;
        default:
            break;
        }
    }
}

void DrawParticles(TCanvas& Canvas, const TWorld& W) {
    for (const TParticle& P : W.FParticles) {
        if (!P.Active) continue;
        // Rounded once, so the two pixels are always neighbours in one row. Rnd's limit also keeps
        // X + 1 from overflowing.
        const int X = Rnd(P.X), Y = Rnd(P.Y);
        Canvas.SetPixel(X, Y, P.Color);
        Canvas.SetPixel(X + 1, Y, P.Color);
    }
}

// Back to front: the stage, then the figures, the hazards over them, the player over the hazards,
// and the particles over everything.
void DrawPlayField(TCanvas& Canvas, const TWorld& W) {
    DrawLadders(Canvas, W);
    DrawGirders(Canvas, W);
    const TStageTraits& Stage = W.StageTraits();
    if (Stage.OilDrum) DrawOilDrum(Canvas, Stage.OilDrumX, Stage.OilDrumY, W.FGameTime);
    DrawLifts(Canvas, W);
    DrawRivets(Canvas, W);
    DrawHammers(Canvas, W);
    DrawVelka(Canvas, W.FVelkaX, W.FVelkaY, W.FGameTime);
    // The fall offset grows during the stage clear pause and is added only here, so the ape's own
    // position stays as it was.
    DrawGorvald(Canvas, W.FGorvaldX, W.FGorvaldY + W.FGorvaldFallY, W.FGorvaldFalling, W.FGameTime);
    DrawHazards(Canvas, W);
    // A dead player is not drawn; the burst of particles spawned at his death takes his place. The
    // values below must follow the field order of TPlayerPose, since two swapped doubles would
    // still compile.
    if (W.FPAlive)
        DrawPlayer(Canvas,
                   {W.FPX, W.FPY, W.FPFacing, W.FPClimbing, W.FPOnGround, W.FWalkAnim,
                    W.FHammerTimer, W.FPVX},
                   W.FGameTime);
    DrawParticles(Canvas, W);
}
} // namespace

void RenderFrame(TCanvas& Canvas, const TWorld& World) {
    // Solid whatever the last frame left: a rolling barrel leaves the brush clear.
    Canvas.SetBrushColor(clBlack);
    Canvas.SetBrushStyle(bsSolid);
    Canvas.FillRect(0, 0, PictureWidth, PictureHeight);

    DrawStatusLine(Canvas, World);

    switch (static_cast<TGorvaldGameState>(World.FState)) {
    case gsAttract:
        DrawAttract(Canvas, World.FGameTime);
        break;
    case gsStageIntro:
        DrawStageIntro(Canvas, World);
        break;
    case gsPlaying:
    // The field stays up during the clear pause, which is what makes the ape's fall visible.
    case gsStageClear:
        DrawPlayField(Canvas, World);
        break;
    case gsGameOver:
        DrawGameOver(Canvas, World.FGameTime);
        break;
    }
}
