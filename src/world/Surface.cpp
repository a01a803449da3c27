// The ground query: the one place that knows how girders and lifts bear.
#include "world/World.h"

#include <cmath>

namespace {

// A body standing slightly off a girder's end still stands on it.
constexpr double EndReach = 6;
// A lift carries a little beyond each side of its platform.
constexpr double LiftReach = 4;

} // namespace

double TWorld::GirderYAt(const TGirder& Girder, double X) {
    const double Dx = Girder.X2 - Girder.X1;
    if (std::abs(Dx) < 0.001) return Girder.Y1;
    // Not clamped: beyond an end the slope continues, which the end reach uses.
    return Girder.Y1 + (Girder.Y2 - Girder.Y1) * ((X - Girder.X1) / Dx);
}

double TWorld::FindSurface(double X, double Y, double MaxDrop, int& Conveyor) const {
    Conveyor = 0;
    double Best = NoSurface;
    for (const TGirder& G : FGirders) {
        if (!G.Active || X < G.X1 - EndReach || X > G.X2 + EndReach) continue;
        if (G.GapLeft > 0 && G.GapLeft < X && X < G.GapRight) continue;
        const double S = GirderYAt(G, X);
        if (S < Y - SurfaceReachAbove || S > Y + MaxDrop) continue;
        // Strictly higher only: of two at the same height the lower slot wins.
        if (S < Best) {
            Best = S;
            Conveyor = G.Conveyor;
        }
    }
    for (const TElevator& E : FElevators) {
        if (!E.Active || std::abs(X - E.X) > E.Width * 0.5 + LiftReach) continue;
        if (E.Y < Y - SurfaceReachAbove || E.Y > Y + MaxDrop) continue;
        // A girder at the same height keeps its belt.
        if (E.Y < Best) {
            Best = E.Y;
            Conveyor = 0;
        }
    }
    return Best;
}
