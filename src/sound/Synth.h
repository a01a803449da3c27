// The synthesiser: six voices mixed sample by sample into 16-bit mono at
// 22050 Hz. The game starts a sound only through the Cue methods, each of which
// makes its few assignments inside the audio lock; FillAudio holds the same lock
// for a whole buffer. Whether the hammer tune plays is asked of a gate the owner
// supplies (it reads the game's atomic state fields), so sound knows nothing of
// the world.
#pragma once

#include <cstdint>
#include <mutex>

class TSynth {
public:
    using THammerGate = bool (*)(const void* Context);

    static constexpr int SampleRate = 22050;

    // The gate is read once per sample while FillAudio runs; with none, the
    // hammer tune never plays.
    void SetHammerGate(THammerGate Gate, const void* Context);

    // Writes Count samples (nothing for Count <= 0), holding the lock throughout.
    void FillAudio(std::int16_t* Buffer, int Count);

    // The cue table.
    void CueJump();
    void CueStep(bool WalkAnimWholeOdd); // 260 Hz when odd, 320 Hz when even
    void CueScore();
    void CueExplosion();
    void CueHammerMusicRestart();
    void CueFanfare();
};
