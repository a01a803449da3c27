#include "platform/AudioDevice.h"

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
struct TAudioDevice::TImpl {
    HWAVEOUT Wave = nullptr; // null when closed
    HANDLE Wake = nullptr;   // set by the device on open, each buffer done, close
    WAVEHDR Headers[BufferCount] = {};
    TBuffers* Buffers = nullptr;
    TRefill Refill = nullptr;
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

TAudioDevice::TAudioDevice() : FImpl(std::make_unique<TImpl>()) {}

TAudioDevice::~TAudioDevice() {
    Close();
}

bool TAudioDevice::Open(TBuffers& Buffers, TRefill Refill, void* Context) {
    Close();
    TImpl& I = *FImpl;
    WAVEFORMATEX Format{};
    Format.wFormatTag = WAVE_FORMAT_PCM;
    Format.nChannels = 1;
    Format.nSamplesPerSec = SampleRate;
    Format.nAvgBytesPerSec = SampleRate * 2;
    Format.nBlockAlign = 2;
    Format.wBitsPerSample = 16;
    Format.cbSize = 0;

    I.Wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!I.Wake) return false;
    HWAVEOUT Wave = nullptr;
    if (waveOutOpen(&Wave, WAVE_MAPPER, &Format, reinterpret_cast<DWORD_PTR>(I.Wake), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        // No device: silent, and never asked again.
        CloseHandle(I.Wake);
        I.Wake = nullptr;
        return false;
    }
    I.Wave = Wave;
    I.Buffers = &Buffers;
    I.Refill = Refill;
    I.Context = Context;
    I.Next = 0;
    I.Stopping.store(false);
    I.Quit.store(false);
    I.Refiller = std::thread([&I] { I.RefillLoop(); });

    // Priming under the lock, so a buffer that comes back before the last is
    // written waits its turn behind it: the order stays 0, 1, 2, 3, 0, ...
    std::lock_guard Held(I.Lock);
    for (int Index = 0; Index < BufferCount; ++Index) {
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
    return true;
}

bool TAudioDevice::IsOpen() const {
    return FImpl->Wave != nullptr;
}

void TAudioDevice::Lock() {
    if (FImpl->Wave) FImpl->Lock.lock();
}

void TAudioDevice::Unlock() {
    if (FImpl->Wave) FImpl->Lock.unlock();
}

void TAudioDevice::Close() {
    TImpl& I = *FImpl;
    if (!I.Wave) return;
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
    I.Wake = nullptr;
    I.Wave = nullptr;
}
