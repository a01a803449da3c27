#include "platform/AudioDevice.h"

#include "platform/Backend.h"

#include <utility>

TAudioDevice::~TAudioDevice() {
    Close();
}

bool TAudioDevice::Open(TBuffers& Buffers, TRefill Refill, void* Context) {
    Close();
    FNative = Backend::OpenAudio(Buffers, Refill, Context);
    return FNative != nullptr;
}

void TAudioDevice::Lock() {
    if (FNative) Backend::LockAudio(*FNative);
}

void TAudioDevice::Unlock() {
    if (FNative) Backend::UnlockAudio(*FNative);
}

void TAudioDevice::Close() {
    Backend::CloseAudio(std::exchange(FNative, nullptr));
}
