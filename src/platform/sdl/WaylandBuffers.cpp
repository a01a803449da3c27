#include "platform/sdl/WaylandBuffers.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(GORVALD_WAYLAND) && defined(SDL_VIDEO_DRIVER_WAYLAND)

#include "platform/sdl/NearestScaler.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

constexpr int BandRows = TNearestScaler::BandRows;

// Columns [Left, Right) of one band of rows; empty when Left >= Right.
struct TSpan {
    int Left = 0, Right = 0;
    bool Empty() const { return Left >= Right; }
    void Add(int ALeft, int ARight) {
        if (Empty()) {
            Left = ALeft;
            Right = ARight;
            return;
        }
        Left = std::min(Left, ALeft);
        Right = std::max(Right, ARight);
    }
};

struct TBuffer {
    wl_buffer* Buffer = nullptr;
    std::uint32_t* Pixels = nullptr;
    std::size_t Bytes = 0;
    bool Busy = false;        // the compositor's until it releases it
    bool Whole = true;        // what it holds is no picture: write it whole
    std::vector<TSpan> Stale; // each band: where it differs from the picture shown last
};

void Released(void* Data, wl_buffer*) {
    static_cast<TBuffer*>(Data)->Busy = false;
}
constexpr wl_buffer_listener BufferListener{Released};

} // namespace

struct TWaylandBuffers::TImpl {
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

    int Width = 0, Height = 0; // of every buffer
    std::array<TBuffer, 3> Buffers;
    int Made = 0;
    int LastShown = -1; // the buffer committed last
    TNearestScaler Scaler;
    // Where the picture may differ from the one shown last: the frames not
    // shown add theirs.
    std::vector<std::uint64_t> Pending;
    int ChunkWidth = 0;
    bool PendingWhole = true;
    int PictureWidth = 0, PictureHeight = 0;
    TRect Dest;

    ~TImpl();
    bool Dispatch();
    void DropBuffers();
    bool MakeBuffer(TBuffer& B);
    int FreeBuffer();
    void AddChanges(const TPictureChanges& Changes, int Rows);
    void CatchUp(TBuffer& B);
    void Damage(const TRect& R);
};

namespace {

void Format(void* Data, wl_shm*, std::uint32_t Format) {
    if (Format == WL_SHM_FORMAT_XRGB8888) static_cast<TWaylandBuffers::TImpl*>(Data)->Xrgb = true;
}
constexpr wl_shm_listener ShmListener{Format};

void Global(void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
            std::uint32_t) {
    auto& I = *static_cast<TWaylandBuffers::TImpl*>(Data);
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
    auto& I = *static_cast<TWaylandBuffers::TImpl*>(Data);
    wl_callback_destroy(Callback);
    I.Frame = nullptr;
}
constexpr wl_callback_listener FrameListener{FrameShown};

} // namespace

TWaylandBuffers::TImpl::~TImpl() {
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
bool TWaylandBuffers::TImpl::Dispatch() {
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

void TWaylandBuffers::TImpl::DropBuffers() {
    // The compositor keeps what it still shows: a buffer may go while it reads it.
    for (TBuffer& B : Buffers) {
        if (B.Buffer) wl_buffer_destroy(B.Buffer);
        if (B.Pixels) munmap(B.Pixels, B.Bytes);
        B.Buffer = nullptr;
        B.Pixels = nullptr;
        B.Busy = false;
        B.Whole = true;
    }
    Made = 0;
    LastShown = -1;
}

bool TWaylandBuffers::TImpl::MakeBuffer(TBuffer& B) {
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
    B.Busy = false;
    B.Whole = true;
    B.Stale.assign(static_cast<std::size_t>(Height / BandRows + 1), TSpan{});
    wl_buffer_add_listener(B.Buffer, &BufferListener, &B);
    return true;
}

// The buffer to write next: the one shown last when the compositor is done
// with it (nothing to catch up), else another it is done with, else a new
// one; -1 when every buffer is still the compositor's, -2 when none can be made.
int TWaylandBuffers::TImpl::FreeBuffer() {
    if (LastShown >= 0 && !Buffers[static_cast<std::size_t>(LastShown)].Busy) return LastShown;
    for (int N = 0; N < Made; ++N)
        if (!Buffers[static_cast<std::size_t>(N)].Busy) return N;
    if (Made == static_cast<int>(Buffers.size())) return -1;
    if (!MakeBuffer(Buffers[static_cast<std::size_t>(Made)])) return Made == 0 ? -2 : -1;
    return Made++;
}

void TWaylandBuffers::TImpl::AddChanges(const TPictureChanges& Changes, int Rows) {
    if (!Changes.Rows || Changes.ChunkWidth <= 0 || Changes.ChunkWidth != ChunkWidth ||
        Pending.size() != static_cast<std::size_t>(Rows)) {
        ChunkWidth = Changes.ChunkWidth;
        Pending.assign(static_cast<std::size_t>(Rows), 0); // only when a size changes
        PendingWhole = true;
        return;
    }
    for (std::size_t Y = 0; Y < Pending.size(); ++Y)
        Pending[Y] |= Changes.Rows[Y];
}

// Brings a buffer up to the picture shown last, from the buffer holding it.
void TWaylandBuffers::TImpl::CatchUp(TBuffer& B) {
    const TBuffer& Shown = Buffers[static_cast<std::size_t>(LastShown)];
    if (&B == &Shown) return;
    const int Stride = Width; // in pixels
    for (std::size_t Band = 0; Band < B.Stale.size(); ++Band) {
        const TSpan Span = B.Stale[Band];
        if (Span.Empty()) continue;
        const int Bottom = std::min(Height, static_cast<int>(Band + 1) * BandRows);
        for (int Y = static_cast<int>(Band) * BandRows; Y < Bottom; ++Y) {
            const std::size_t At = static_cast<std::size_t>(Y) * static_cast<std::size_t>(Stride) +
                                   static_cast<std::size_t>(Span.Left);
            std::memcpy(B.Pixels + At, Shown.Pixels + At,
                        static_cast<std::size_t>(Span.Right - Span.Left) * sizeof(std::uint32_t));
        }
    }
}

void TWaylandBuffers::TImpl::Damage(const TRect& R) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(Surface)) >= 4) {
        wl_surface_damage_buffer(Surface, R.Left, R.Top, R.Width(), R.Height());
        return;
    }
    // Before damage_buffer: in the surface's own coordinates, all of it.
    wl_surface_damage(Surface, 0, 0, INT32_MAX, INT32_MAX);
}

TWaylandBuffers::TWaylandBuffers(std::unique_ptr<TImpl> AImpl) : FImpl(std::move(AImpl)) {}
TWaylandBuffers::~TWaylandBuffers() = default;

bool WaylandConnectionLost(SDL_Window* Window) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    return Window && SDL_GetWindowWMInfo(Window, &Info) && Info.subsystem == SDL_SYSWM_WAYLAND &&
           Info.info.wl.display && wl_display_get_error(Info.info.wl.display) != 0;
}

std::unique_ptr<TWaylandBuffers> TWaylandBuffers::Create(SDL_Window* Window) {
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
    return std::unique_ptr<TWaylandBuffers>(new TWaylandBuffers(std::move(I)));
}

bool TWaylandBuffers::DirectRendering() const {
    return FImpl->GraphicsMemory;
}

bool TWaylandBuffers::Disconnected() const {
    return FImpl->Broken;
}

void TWaylandBuffers::ForgetShown() {
    FImpl->PendingWhole = true;
}

bool TWaylandBuffers::OutOfSight() {
    TImpl& I = *FImpl;
    // Far longer than any compositor takes to show a frame it can show.
    constexpr Uint64 LongestFrameMs = 250;
    if (!I.Frame || !I.Dispatch()) return false;
    return I.Frame && SDL_GetTicks64() - I.FrameAsked > LongestFrameMs;
}

TWaylandBuffers::TResult TWaylandBuffers::Present(const std::uint32_t* Pixels, int Stride,
                                                  int PictureWidth, int PictureHeight, int Width,
                                                  int Height, const TRect& Dest,
                                                  const TPictureChanges& Changes) {
    TImpl& I = *FImpl;
    if (!I.Dispatch()) return prFailed;
    if (Width != I.Width || Height != I.Height) {
        I.DropBuffers();
        I.Width = Width;
        I.Height = Height;
        // A window of W points is W x scale pixels: the buffer says which.
        int Points = 0;
        SDL_GetWindowSize(I.Window, &Points, nullptr);
        const int Scale = Points > 0 && Width % Points == 0 ? std::max(Width / Points, 1) : 1;
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(I.Surface)) >= 3)
            wl_surface_set_buffer_scale(I.Surface, Scale);
    }
    if (PictureWidth != I.PictureWidth || PictureHeight != I.PictureHeight || !(Dest == I.Dest)) {
        I.PictureWidth = PictureWidth;
        I.PictureHeight = PictureHeight;
        I.Dest = Dest;
        I.PendingWhole = true;
    }
    I.AddChanges(Changes, PictureHeight);

    const int Free = I.FreeBuffer();
    if (Free == -2) return prFailed;
    if (Free < 0) return prSkipped; // its changes stay pending
    TBuffer& B = I.Buffers[static_cast<std::size_t>(Free)];
    const bool Whole = I.PendingWhole || B.Whole || I.LastShown < 0;
    if (!Whole) I.CatchUp(B);
    I.Scaler.Scale(Pixels, Stride, PictureWidth, PictureHeight, B.Pixels, Width * 4, Width, Height,
                   Dest, 0,
                   Whole ? TPictureChanges{} : TPictureChanges{I.Pending.data(), I.ChunkWidth});
    std::fill(B.Stale.begin(), B.Stale.end(), TSpan{});
    B.Whole = false;
    std::fill(I.Pending.begin(), I.Pending.end(), 0);
    I.PendingWhole = false;
    const std::span<const TRect> Written = I.Scaler.Written();
    if (Written.empty()) return prShown; // it already shows this picture
    // Every other buffer now lags behind where this one was written.
    for (int N = 0; N < I.Made; ++N) {
        if (N == Free) continue;
        TBuffer& Other = I.Buffers[static_cast<std::size_t>(N)];
        for (const TRect& R : Written)
            for (int Band = R.Top / BandRows; Band <= (R.Bottom - 1) / BandRows; ++Band)
                Other.Stale[static_cast<std::size_t>(Band)].Add(R.Left, R.Right);
    }
    wl_surface_attach(I.Surface, B.Buffer, 0, 0);
    for (const TRect& R : Written)
        I.Damage(R);
    if (!I.Frame) {
        I.Frame = wl_surface_frame(I.QueuedSurface);
        if (I.Frame) wl_callback_add_listener(I.Frame, &FrameListener, &I);
        I.FrameAsked = SDL_GetTicks64();
    }
    wl_surface_commit(I.Surface);
    B.Busy = true;
    I.LastShown = Free;
    if (wl_display_flush(I.Display) < 0 && errno != EAGAIN) I.Broken = true;
    return I.Broken ? prFailed : prShown;
}

#else // no Wayland in this build

struct TWaylandBuffers::TImpl {};
bool WaylandConnectionLost(SDL_Window*) {
    return false;
}
TWaylandBuffers::TWaylandBuffers(std::unique_ptr<TImpl> AImpl) : FImpl(std::move(AImpl)) {}
TWaylandBuffers::~TWaylandBuffers() = default;
std::unique_ptr<TWaylandBuffers> TWaylandBuffers::Create(SDL_Window*) {
    return nullptr;
}
bool TWaylandBuffers::DirectRendering() const {
    return false;
}
bool TWaylandBuffers::Disconnected() const {
    return false;
}
void TWaylandBuffers::ForgetShown() {}
bool TWaylandBuffers::OutOfSight() {
    return false;
}
TWaylandBuffers::TResult TWaylandBuffers::Present(const std::uint32_t*, int, int, int, int, int,
                                                  const TRect&, const TPictureChanges&) {
    return prFailed;
}

#endif
