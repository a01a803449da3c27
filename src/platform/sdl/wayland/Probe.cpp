#include "platform/sdl/wayland/Probe.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(GORVALD_WAYLAND)

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string_view>
#include <wayland-client.h>

namespace {

void Ignore(const char*, va_list) {}
// libwayland's own handler, which cannot be asked for: the same words on stderr.
void Print(const char* Format, va_list Args) {
    std::vfprintf(stderr, Format, Args);
}

struct TAnswer {
    bool Compositor = false, Shm = false, Seat = false, Done = false;
};

void Global(void* Data, wl_registry*, std::uint32_t, const char* Interface, std::uint32_t) {
    auto& A = *static_cast<TAnswer*>(Data);
    const std::string_view Named(Interface);
    if (Named == "wl_compositor") A.Compositor = true;
    if (Named == "wl_shm") A.Shm = true;
    if (Named == "wl_seat") A.Seat = true;
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener RegistryListener{Global, GlobalRemove};

void SyncDone(void* Data, wl_callback*, std::uint32_t) {
    static_cast<TAnswer*>(Data)->Done = true;
}
constexpr wl_callback_listener SyncListener{SyncDone};

// Reads the answers until the sync comes back, the connection breaks or
// the time is up; false for the last two.
bool WaitForSync(wl_display* Display, const TAnswer& Answer, int TimeoutMs) {
    using namespace std::chrono;
    const auto Deadline = steady_clock::now() + milliseconds(TimeoutMs);
    while (!Answer.Done) {
        while (wl_display_prepare_read(Display) != 0)
            if (wl_display_dispatch_pending(Display) < 0) return false;
        if (Answer.Done) {
            wl_display_cancel_read(Display);
            break;
        }
        if (wl_display_flush(Display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(Display);
            return false;
        }
        const auto Left = duration_cast<milliseconds>(Deadline - steady_clock::now()).count();
        pollfd Fd{wl_display_get_fd(Display), POLLIN, 0};
        const int Ready = Left > 0 ? poll(&Fd, 1, static_cast<int>(Left)) : 0;
        if (Ready <= 0 && !(Ready < 0 && errno == EINTR)) {
            wl_display_cancel_read(Display);
            return false;
        }
        if (Ready < 0) {
            wl_display_cancel_read(Display);
            continue;
        }
        if (wl_display_read_events(Display) < 0 || wl_display_dispatch_pending(Display) < 0)
            return false;
    }
    return wl_display_get_error(Display) == 0;
}

} // namespace

TWaylandAnswer AskWaylandCompositor(int TimeoutMs) {
    if (std::getenv("WAYLAND_SOCKET")) return waCompositor;
    wl_log_set_handler_client(&Ignore);
    wl_display* Display = wl_display_connect(nullptr);
    TWaylandAnswer Result = waNoSocket;
    if (Display) {
        TAnswer Answer;
        wl_registry* Registry = wl_display_get_registry(Display);
        wl_registry_add_listener(Registry, &RegistryListener, &Answer);
        wl_callback* Sync = wl_display_sync(Display);
        wl_callback_add_listener(Sync, &SyncListener, &Answer);
        const bool Answered = WaitForSync(Display, Answer, TimeoutMs);
        if (!Answered)
            Result = wl_display_get_error(Display) != 0 ? waNoCompositor : waSilent;
        else if (!Answer.Compositor || !Answer.Shm)
            Result = waNoCompositor;
        else
            Result = Answer.Seat ? waCompositor : waNoSeat;
        wl_callback_destroy(Sync);
        wl_registry_destroy(Registry);
        wl_display_disconnect(Display);
    }
    wl_log_set_handler_client(&Print);
    return Result;
}

#else // no Wayland in this build: SDL's driver, if it has one, is taken as it is

TWaylandAnswer AskWaylandCompositor(int) {
    return waCompositor;
}

#endif

#if defined(GORVALD_WAYLAND) && defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <wayland-client.h>

bool WaylandConnectionLost(SDL_Window* Window) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    return Window && SDL_GetWindowWMInfo(Window, &Info) && Info.subsystem == SDL_SYSWM_WAYLAND &&
           Info.info.wl.display && wl_display_get_error(Info.info.wl.display) != 0;
}

#else

bool WaylandConnectionLost(SDL_Window*) {
    return false;
}

#endif
