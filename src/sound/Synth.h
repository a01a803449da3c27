// The synthesiser: six voices mixed sample by sample into 16-bit mono at
// 22050 Hz. The game starts a sound only through the Cue methods, each of which
// makes its few assignments inside the audio lock; FillAudio holds the same lock
// for a whole buffer. Whether the hammer tune plays is asked of a gate the owner
// supplies (it reads the game's atomic state fields), so sound knows nothing of
// the world.
#pragma once

#include <cstdint>
#include <mutex>

// A copy of the cue fields taken under the lock, for tests and tools that want
// to see where the voices stand.
struct TSynthCues {
    double JumpEnv, JumpFreq, JumpPhase;
    double StepEnv, StepFreq, StepPhase;
    double ScoreEnv, ScoreFreq, ScorePhase;
    double ExplosionEnv;
    double HammerMusicTimer;
    double FanfareEnv, FanfareTimer;
    std::uint32_t NoiseSeed;
};

class TSynth {
public:
    using THammerGate = bool (*)(const void* Context);

    static constexpr int SampleRate = 22050;
    // Sample magnitude of the loudest possible output (0.95 clip x 28000 scale).
    static constexpr int PeakSample = 26600;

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

    TSynthCues Cues() const;

private:
    // Mutable so that a const snapshot can still take it.
    mutable std::mutex FAudioLock;

    THammerGate FHammerGate = nullptr;
    const void* FHammerGateContext = nullptr;

    double FJumpEnv = 0, FJumpFreq = 0, FJumpPhase = 0;
    double FStepEnv = 0, FStepFreq = 0, FStepPhase = 0;
    // Score, hammer tune and fanfare all advance this one phase, so when they
    // overlap their pitches interfere; that is how the game sounds.
    double FScoreEnv = 0, FScoreFreq = 0, FScorePhase = 0;
    double FExplosionEnv = 0;
    // Playing time since the last hammer pickup; it only runs while the gate is open.
    double FHammerMusicTimer = 0;
    double FFanfareEnv = 0, FFanfareTimer = 0;
    std::uint32_t FNoiseSeed = 0x13579BDF;
};
