#include "platform/sdl/wayland/OwnSurface.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(GORVALD_WAYLAND) && defined(SDL_VIDEO_DRIVER_WAYLAND)

#include "platform/sdl/wayland/BufferRing.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// The compositor's side of one of the ring's buffers: the memory is the
// ring's to write.
struct TBuffer {
    TWaylandOwnSurface::TImpl* Owner = nullptr;
    int Index = 0;
    wl_buffer* Buffer = nullptr;
    std::uint32_t* Pixels = nullptr;
    std::size_t Bytes = 0;
};

} // namespace

struct TWaylandOwnSurface::TImpl {
    SDL_Window* Window = nullptr;
    wl_display* Display = nullptr;
    wl_surface* Surface = nullptr; // SDL's
    wl_event_queue* Queue = nullptr;
    wl_surface* QueuedSurface = nullptr; // the surface's wrapper on Queue, for its frame callbacks
    wl_display* QueuedDisplay = nullptr; // the display's wrapper on Queue
    wl_registry* Registry = nullptr;
    wl_shm* Shm = nullptr;
    bool Xrgb = false, GraphicsMemory = false;
    bool Broken = false;
    // The compositor says when it has shown a picture; one that sees no
    // reason to (the window on a workspace out of sight, minimised, wholly
    // covered) stops saying so. At most one callback is awaited at a time.
    wl_callback* Frame = nullptr;
    Uint64 FrameAsked = 0; // SDL's ticks when it was asked for

    TBufferRing Ring;
    std::array<TBuffer, TBufferRing::MostBuffers> Buffers;

    ~TImpl();
    bool Dispatch();
    void DropBuffers();
    bool MakeBuffer(TBuffer& B);
    void Damage(const TRect& R);
};

namespace {

void Released(void* Data, wl_buffer*) {
    const TBuffer& B = *static_cast<TBuffer*>(Data);
    B.Owner->Ring.Release(B.Index);
}
constexpr wl_buffer_listener BufferListener{Released};

void Format(void* Data, wl_shm*, std::uint32_t Format) {
    if (Format == WL_SHM_FORMAT_XRGB8888)
        static_cast<TWaylandOwnSurface::TImpl*>(Data)->Xrgb = true;
}
constexpr wl_shm_listener ShmListener{Format};

void Global(void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
            std::uint32_t) {
    auto& I = *static_cast<TWaylandOwnSurface::TImpl*>(Data);
    const std::string_view Named(Interface);
    if (Named == "wl_shm" && !I.Shm) {
        I.Shm = static_cast<wl_shm*>(wl_registry_bind(Registry, Name, &wl_shm_interface, 1));
        wl_shm_add_listener(I.Shm, &ShmListener, &I);
    } else if (Named == "zwp_linux_dmabuf_v1" || Named == "wl_drm") {
        I.GraphicsMemory = true;
    }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener RegistryListener{Global, GlobalRemove};

void FrameShown(void* Data, wl_callback* Callback, std::uint32_t) {
    auto& I = *static_cast<TWaylandOwnSurface::TImpl*>(Data);
    wl_callback_destroy(Callback);
    I.Frame = nullptr;
}
constexpr wl_callback_listener FrameListener{FrameShown};

} // namespace

TWaylandOwnSurface::TImpl::~TImpl() {
    if (Frame) wl_callback_destroy(Frame);
    if (QueuedSurface) wl_proxy_wrapper_destroy(QueuedSurface);
    DropBuffers();
    if (Shm) wl_shm_destroy(Shm);
    if (Registry) wl_registry_destroy(Registry);
    if (QueuedDisplay) wl_proxy_wrapper_destroy(QueuedDisplay);
    if (Queue) wl_event_queue_destroy(Queue);
}

// Handles what the compositor sent for our objects, reading the connection
// if something waits there but never waiting for it. SDL reads the same
// connection: what it reads for Queue waits there until this runs.
bool TWaylandOwnSurface::TImpl::Dispatch() {
    if (Broken) return false;
    while (wl_display_prepare_read_queue(Display, Queue) != 0)
        if (wl_display_dispatch_queue_pending(Display, Queue) < 0) return !(Broken = true);
    if (wl_display_flush(Display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(Display);
        return !(Broken = true);
    }
    pollfd Fd{wl_display_get_fd(Display), POLLIN, 0};
    if (poll(&Fd, 1, 0) > 0) {
        if (wl_display_read_events(Display) < 0) return !(Broken = true);
    } else {
        wl_display_cancel_read(Display);
    }
    if (wl_display_dispatch_queue_pending(Display, Queue) < 0 || wl_display_get_error(Display))
        Broken = true;
    return !Broken;
}

void TWaylandOwnSurface::TImpl::DropBuffers() {
    // The compositor keeps what it still shows: a buffer may go while it reads it.
    for (TBuffer& B : Buffers) {
        if (B.Buffer) wl_buffer_destroy(B.Buffer);
        if (B.Pixels) munmap(B.Pixels, B.Bytes);
        B.Buffer = nullptr;
        B.Pixels = nullptr;
    }
}

bool TWaylandOwnSurface::TImpl::MakeBuffer(TBuffer& B) {
    const int Width = Ring.Width(), Height = Ring.Height();
    const int Stride = Width * 4;
    const std::size_t Bytes = static_cast<std::size_t>(Stride) * static_cast<std::size_t>(Height);
    const int Fd = memfd_create("gorvald-frame", MFD_CLOEXEC);
    if (Fd < 0) return false;
    void* Pixels = MAP_FAILED;
    if (ftruncate(Fd, static_cast<off_t>(Bytes)) == 0)
        Pixels = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
    if (Pixels == MAP_FAILED) {
        close(Fd);
        return false;
    }
    wl_shm_pool* Pool = wl_shm_create_pool(Shm, Fd, static_cast<std::int32_t>(Bytes));
    B.Buffer = wl_shm_pool_create_buffer(Pool, 0, Width, Height, Stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(Pool); // the buffer keeps the memory
    close(Fd);
    B.Pixels = static_cast<std::uint32_t*>(Pixels);
    B.Bytes = Bytes;
    B.Owner = this;
    B.Index = static_cast<int>(&B - Buffers.data());
    wl_buffer_add_listener(B.Buffer, &BufferListener, &B);
    return true;
}

void TWaylandOwnSurface::TImpl::Damage(const TRect& R) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(Surface)) >= 4) {
        wl_surface_damage_buffer(Surface, R.Left, R.Top, R.Width(), R.Height());
        return;
    }
    // Before damage_buffer: in the surface's own coordinates, all of it.
    wl_surface_damage(Surface, 0, 0, INT32_MAX, INT32_MAX);
}

TWaylandOwnSurface::TWaylandOwnSurface(std::unique_ptr<TImpl> AImpl) : FImpl(std::move(AImpl)) {}
TWaylandOwnSurface::~TWaylandOwnSurface() = default;

std::unique_ptr<TWaylandOwnSurface> TWaylandOwnSurface::Create(SDL_Window* Window) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (!SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_WAYLAND ||
        !Info.info.wl.display || !Info.info.wl.surface)
        return nullptr;
    auto I = std::make_unique<TImpl>();
    I->Window = Window;
    I->Display = Info.info.wl.display;
    I->Surface = Info.info.wl.surface;
    I->Queue = wl_display_create_queue(I->Display);
    I->QueuedDisplay = static_cast<wl_display*>(wl_proxy_create_wrapper(I->Display));
    if (!I->Queue || !I->QueuedDisplay) return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(I->QueuedDisplay), I->Queue);
    I->QueuedSurface = static_cast<wl_surface*>(wl_proxy_create_wrapper(I->Surface));
    if (!I->QueuedSurface) return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(I->QueuedSurface), I->Queue);
    I->Registry = wl_display_get_registry(I->QueuedDisplay);
    wl_registry_add_listener(I->Registry, &RegistryListener, I.get());
    // Once, with the window: the globals, then the formats of wl_shm.
    if (wl_display_roundtrip_queue(I->Display, I->Queue) < 0 || !I->Shm ||
        wl_display_roundtrip_queue(I->Display, I->Queue) < 0 || !I->Xrgb)
        return nullptr;
    return std::unique_ptr<TWaylandOwnSurface>(new TWaylandOwnSurface(std::move(I)));
}

bool TWaylandOwnSurface::DirectRendering() const {
    return FImpl->GraphicsMemory;
}

bool TWaylandOwnSurface::Disconnected() const {
    return FImpl->Broken;
}

void TWaylandOwnSurface::SendWholeNext() {
    FImpl->Ring.SendWholeNext();
}

bool TWaylandOwnSurface::OutOfSight() {
    TImpl& I = *FImpl;
    // Far longer than any compositor takes to show a frame it can show.
    constexpr Uint64 LongestFrameMs = 250;
    if (!I.Frame || !I.Dispatch()) return false;
    return I.Frame && SDL_GetTicks64() - I.FrameAsked > LongestFrameMs;
}

TWaylandOwnSurface::TResult TWaylandOwnSurface::Present(const std::uint32_t* Pixels, int Stride,
                                                        int PictureWidth, int PictureHeight,
                                                        int Width, int Height, const TRect& Dest,
                                                        const TPictureChanges& Changes) {
    TImpl& I = *FImpl;
    if (!I.Dispatch()) return prFailed;
    if (Width != I.Ring.Width() || Height != I.Ring.Height()) {
        I.DropBuffers();
        I.Ring.Resize(Width, Height);
        // A window of W points is W x scale pixels: the buffer says which.
        int Points = 0;
        SDL_GetWindowSize(I.Window, &Points, nullptr);
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(I.Surface)) >= 3)
            wl_surface_set_buffer_scale(I.Surface, BufferScale(Width, Points));
    }
    I.Ring.Note(PictureWidth, PictureHeight, Dest, Changes);

    const int Free = I.Ring.Next();
    if (Free == TBufferRing::AllBusy) return prSkipped; // its changes stay pending
    if (Free == I.Ring.Count()) {
        TBuffer& New = I.Buffers[static_cast<std::size_t>(Free)];
        if (!I.MakeBuffer(New)) return Free == 0 ? prFailed : prSkipped;
        I.Ring.Add(New.Pixels);
    }
    const std::span<const TRect> Written = I.Ring.Write(Free, Pixels, Stride);
    if (Written.empty()) return prShown; // it already shows this picture
    wl_surface_attach(I.Surface, I.Buffers[static_cast<std::size_t>(Free)].Buffer, 0, 0);
    for (const TRect& R : Written)
        I.Damage(R);
    if (!I.Frame) {
        I.Frame = wl_surface_frame(I.QueuedSurface);
        if (I.Frame) wl_callback_add_listener(I.Frame, &FrameListener, &I);
        I.FrameAsked = SDL_GetTicks64();
    }
    wl_surface_commit(I.Surface);
    if (wl_display_flush(I.Display) < 0 && errno != EAGAIN) I.Broken = true;
    return I.Broken ? prFailed : prShown;
}

#else // no Wayland in this build

struct TWaylandOwnSurface::TImpl {};
TWaylandOwnSurface::TWaylandOwnSurface(std::unique_ptr<TImpl> AImpl) : FImpl(std::move(AImpl)) {}
TWaylandOwnSurface::~TWaylandOwnSurface() = default;
std::unique_ptr<TWaylandOwnSurface> TWaylandOwnSurface::Create(SDL_Window*) {
    return nullptr;
}
bool TWaylandOwnSurface::DirectRendering() const {
    return false;
}
bool TWaylandOwnSurface::Disconnected() const {
    return false;
}
void TWaylandOwnSurface::SendWholeNext() {}
bool TWaylandOwnSurface::OutOfSight() {
    return false;
}
TWaylandOwnSurface::TResult TWaylandOwnSurface::Present(const std::uint32_t*, int, int, int, int,
                                                        int, const TRect&, const TPictureChanges&) {
    return prFailed;
}

#endif
