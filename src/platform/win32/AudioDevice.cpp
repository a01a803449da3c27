#include "platform/Backend.h"
#include "platform/win32/Win32.h"

#include <atomic>
#include <mmsystem.h>
#include <mutex>
#include <thread>

// waveOut with four headers over the owner's four buffers, header i always
// with buffer i. Windows forbids waveOut calls inside a waveOut callback
// function (it can deadlock), so the device signals an event instead
// (CALLBACK_EVENT) and a refill thread of ours does what the callback would:
// each header the device has handed back, in turn, gets its buffer refilled
// and is written again.
struct TNativeAudio {
    static constexpr int BufferCount = TAudioDevice::BufferCount;

    HWAVEOUT Wave = nullptr;
    HANDLE Wake = nullptr; // set by the device on open, each buffer done, close
    WAVEHDR Headers[BufferCount] = {};
    TAudioDevice::TBuffers* Buffers = nullptr;
    TAudioDevice::TRefill Refill = nullptr;
    void* Context = nullptr;
    int Next = 0; // the header that comes back next

    std::mutex Lock; // held for each refill and write
    // Set first when closing, under the lock: no refill or write after it.
    std::atomic<bool> Stopping{false};
    std::atomic<bool> Quit{false};
    std::thread Refiller;

    void RefillLoop() {
        while (!Quit.load()) {
            WaitForSingleObject(Wake, INFINITE);
            std::lock_guard Held(Lock);
            // The device returns buffers in the order they were written; an
            // early wake with nothing done does nothing.
            while (!Stopping.load() && (Headers[Next].dwFlags & WHDR_DONE) != 0) {
                WAVEHDR& Header = Headers[Next];
                if (!Refill(Context, (*Buffers)[Next])) {
                    Stopping.store(true);
                    break;
                }
                Header.dwFlags &= ~WHDR_DONE;
                waveOutWrite(Wave, &Header, sizeof Header);
                Next = (Next + 1) % BufferCount;
            }
        }
    }
};

namespace Backend {

TNativeAudio* OpenAudio(TAudioDevice::TBuffers& Buffers, TAudioDevice::TRefill Refill,
                        void* Context) {
    constexpr int SampleRate = TAudioDevice::SampleRate;
    WAVEFORMATEX Format{};
    Format.wFormatTag = WAVE_FORMAT_PCM;
    Format.nChannels = 1;
    Format.nSamplesPerSec = SampleRate;
    Format.nAvgBytesPerSec = SampleRate * 2;
    Format.nBlockAlign = 2;
    Format.wBitsPerSample = 16;
    Format.cbSize = 0;

    HANDLE Wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!Wake) return nullptr;
    HWAVEOUT Wave = nullptr;
    if (waveOutOpen(&Wave, WAVE_MAPPER, &Format, reinterpret_cast<DWORD_PTR>(Wake), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        // No device: silent, and never asked again.
        CloseHandle(Wake);
        return nullptr;
    }
    auto* Native = new TNativeAudio;
    TNativeAudio& I = *Native;
    I.Wake = Wake;
    I.Wave = Wave;
    I.Buffers = &Buffers;
    I.Refill = Refill;
    I.Context = Context;
    I.Refiller = std::thread([&I] { I.RefillLoop(); });

    // Priming under the lock, so a buffer that comes back before the last is
    // written waits its turn behind it: the order stays 0, 1, 2, 3, 0, ...
    std::lock_guard Held(I.Lock);
    for (int Index = 0; Index < TNativeAudio::BufferCount; ++Index) {
        WAVEHDR& Header = I.Headers[Index];
        Header = WAVEHDR{};
        Header.lpData = reinterpret_cast<LPSTR>(Buffers[Index]);
        Header.dwBufferLength = sizeof Buffers[Index];
        waveOutPrepareHeader(Wave, &Header, sizeof Header);
        if (I.Stopping.load() || !Refill(Context, Buffers[Index])) {
            I.Stopping.store(true);
            continue;
        }
        waveOutWrite(Wave, &Header, sizeof Header);
    }
    return Native;
}

void LockAudio(TNativeAudio& Audio) {
    Audio.Lock.lock();
}

void UnlockAudio(TNativeAudio& Audio) {
    Audio.Lock.unlock();
}

void CloseAudio(TNativeAudio* Audio) {
    if (!Audio) return;
    TNativeAudio& I = *Audio;
    HWAVEOUT Wave = I.Wave;
    {
        // First of all, so the buffers the reset hands back stay where they are.
        std::lock_guard Held(I.Lock);
        I.Stopping.store(true);
    }
    waveOutReset(Wave);
    I.Quit.store(true);
    SetEvent(I.Wake);
    I.Refiller.join();
    for (WAVEHDR& Header : I.Headers)
        waveOutUnprepareHeader(Wave, &Header, sizeof Header);
    waveOutClose(Wave);
    CloseHandle(I.Wake);
    delete Audio;
}

} // namespace Backend
