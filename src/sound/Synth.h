// The synthesiser: six voices mixed sample by sample into 16-bit mono at
// 22050 Hz. The game starts a sound only through the Cue methods, each of which
// makes its few assignments inside the audio lock; FillAudio holds the same lock
// for a whole buffer. Whether the hammer tune plays is asked of a gate the owner
// supplies (it reads the game's atomic state fields), so sound knows nothing of
// the world.
#pragma once

#include "base/SampleRate.h"

#include <cstdint>
#include <mutex>

// Where the voices stand: the whole state of the sound, which the cues set and
// FillAudio advances. The synthesiser keeps one, the mixer works on a copy of
// it, and Voices() hands one out for tests and tools.
struct TSynthVoices {
    double JumpEnv = 0, JumpFreq = 0, JumpPhase = 0;
    double StepEnv = 0, StepFreq = 0, StepPhase = 0;
    // Score, hammer tune and fanfare all advance this one phase, so when they
    // overlap their pitches interfere; that is how the game sounds.
    double ScoreEnv = 0, ScoreFreq = 0, ScorePhase = 0;
    double ExplosionEnv = 0;
    // Playing time since the last hammer pickup; it only runs while the gate is open.
    double HammerMusicTimer = 0;
    double FanfareEnv = 0, FanfareTimer = 0;
    std::uint32_t NoiseSeed = 0x13579BDF;
};

class TSynth {
public:
    using THammerGate = bool (*)(const void* Context);

    static constexpr int SampleRate = AudioSampleRate;
    // Sample magnitude of the loudest possible output (0.95 clip x 28000 scale).
    static constexpr int PeakSample = 26600;

    // The gate is read once per sample while FillAudio runs; with none, the
    // hammer tune never plays.
    void SetHammerGate(THammerGate Gate, const void* Context);

    // Writes Count samples (nothing for Count <= 0), holding the lock throughout.
    void FillAudio(std::int16_t* Buffer, int Count);

    // The cue table.
    void CueJump();
    void CueStep(bool LowNote); // 260 Hz, or 320 Hz
    void CueScore();
    void CueExplosion();
    void CueHammerMusicRestart();
    void CueFanfare();

    // A copy taken under the lock.
    TSynthVoices Voices() const;

private:
    // Mutable so that a const snapshot can still take it.
    mutable std::mutex FAudioLock;

    THammerGate FHammerGate = nullptr;
    const void* FHammerGateContext = nullptr;

    TSynthVoices FVoices;
};
