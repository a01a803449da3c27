#include "platform/sdl/Video.h"

#include "platform/sdl/wayland/Faults.h"
#include "platform/sdl/wayland/Probe.h"

#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool Same(const std::string& Name, const char* Driver) {
    return SDL_strcasecmp(Name.c_str(), Driver) == 0;
}

// The drivers nobody sees windows of: tried only when asked for by name.
bool Invisible(const char* Driver) {
    return SDL_strcasecmp(Driver, "offscreen") == 0 || SDL_strcasecmp(Driver, "dummy") == 0 ||
           SDL_strcasecmp(Driver, "evdev") == 0;
}

// The drivers to try, in turn: the comma-separated list asked for, else
// SDL's own order without its invisible drivers.
std::vector<std::string> DriversToTry(const char* Asked) {
    std::vector<std::string> Drivers;
    if (Asked && *Asked) {
        for (const char* At = Asked; *At;) {
            const char* End = std::strchr(At, ',');
            Drivers.emplace_back(At, End ? static_cast<std::size_t>(End - At) : std::strlen(At));
            if (!End) break;
            At = End + 1;
        }
        return Drivers;
    }
    for (int N = 0; N < SDL_GetNumVideoDrivers(); ++N)
        if (!Invisible(SDL_GetVideoDriver(N))) Drivers.emplace_back(SDL_GetVideoDriver(N));
    return Drivers;
}

const char* Environment(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value && *Value ? Value : nullptr;
}

// Why the X11 driver found no display.
std::string NoX11Display() {
    const char* Display = Environment("DISPLAY");
    if (!Display) return "DISPLAY is unset";
    return std::string("no X server at DISPLAY ") + Display;
}

// Why the Wayland driver is not tried; empty when nobody pointed the game at
// a compositor and none is where one would be.
std::string NoWaylandDisplay(TWaylandAnswer Answer) {
    const char* Named = Environment("WAYLAND_DISPLAY");
    const std::string Socket = Named ? Named : "wayland-0";
    switch (Answer) {
    case waNoSocket:
        return Named ? "nothing to connect to at WAYLAND_DISPLAY " + Socket : std::string();
    case waNoCompositor:
        return "WAYLAND_DISPLAY " + Socket + " is no Wayland compositor";
    case waNoSeat: {
        SDL_version Version;
        SDL_GetVersion(&Version);
        return "WAYLAND_DISPLAY " + Socket +
               " offers no seat (keyboard or pointer), without which SDL " +
               std::to_string(Version.major) + "." + std::to_string(Version.minor) +
               " cannot start";
    }
    case waSilent:
        return "WAYLAND_DISPLAY " + Socket + " did not answer within " +
               std::to_string(WaylandAnswerMs / 1000) + " s";
    case waCompositor:
        break;
    }
    return {};
}

// A window needs this many descriptors free as it opens: SDL's X11 driver
// keeps two connections to the server and reads the authority file while it
// makes the second; on Wayland the connection, the keyboard's map the
// compositor sends and the memory of a buffer are open at once. Fewer (a
// low ulimit -n) and every window system fails, in ways that look like a
// missing display, with libX11's complaint of a refused connection on stderr.
constexpr int WindowDescriptors = 3;

bool OutOfDescriptors() {
    int Ends[2];
    if (pipe2(Ends, O_CLOEXEC) != 0) return errno == EMFILE || errno == ENFILE;
    const int Third = fcntl(Ends[0], F_DUPFD_CLOEXEC, 0);
    const bool Out = Third < 0 && (errno == EMFILE || errno == ENFILE);
    static_assert(WindowDescriptors == 3, "a pipe and a copy of one of its ends");
    if (Third >= 0) close(Third);
    close(Ends[0]);
    close(Ends[1]);
    return Out;
}

std::string DescriptorLimit() {
    rlimit Limit{};
    if (getrlimit(RLIMIT_NOFILE, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY)
        return "out of file descriptors";
    return "out of file descriptors (ulimit -n is " + std::to_string(Limit.rlim_cur) +
           "; a window needs " + std::to_string(WindowDescriptors) + " free)";
}

bool TryDriver(const std::string& Driver) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, Driver.c_str(), SDL_HINT_OVERRIDE);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// SDL connects to the session's message bus as it starts any part of itself.
// Where the session has none (a virtual X server, a remote shell), libdbus
// would start one for the display, dbus-launch and a dbus-daemon that
// outlives the game, only for SDL to find nothing on it. So where nothing
// names a bus and none waits in the usual place, the bus is said to be
// disabled: SDL goes on without it at once.
void NoBusToStart() {
#if defined(__unix__)
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    if (const char* Runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const std::string Bus = std::string(Runtime) + "/bus";
        struct stat Status;
        if (stat(Bus.c_str(), &Status) == 0 && S_ISSOCK(Status.st_mode)) return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
#endif
}

} // namespace

bool StartVideo() {
    // A message written on a pipe whose reader has gone (stderr into a pager
    // that was closed) would end the program by SIGPIPE: the write fails
    // instead, and a message that cannot be read is no reason to stop.
    std::signal(SIGPIPE, SIG_IGN);
    if (SDL_WasInit(SDL_INIT_VIDEO)) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    NoBusToStart();
    // Only Windows reads this; it must be set before video starts.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    AvoidWaylandFaults();

    // SDL's own walk through its drivers, one at a time: so a Wayland socket
    // can be asked first whether a compositor is there, and SDL's offscreen
    // driver, whose windows nobody can see or type into (it is SDL's last
    // resort without a display), is never taken unless asked for.
    const char* Asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool AskedByName = Asked && *Asked;
    std::vector<std::string> Drivers = DriversToTry(Asked);
    if (OutOfDescriptors()) {
        SDL_SetError("%s", DescriptorLimit().c_str());
        return false;
    }
    std::vector<std::string> Reasons;
    bool Started = false;
    for (std::size_t N = 0; N < Drivers.size() && !Started; ++N) {
        const std::string Driver = Drivers[N];
        if (Same(Driver, "wayland")) {
            TWaylandAnswer Answer = AskWaylandCompositor();
            if (Answer == waNoSeat && WaylandStartsWithoutSeat()) Answer = waCompositor;
            if (Answer != waCompositor) {
                if (std::string Why = NoWaylandDisplay(Answer); !Why.empty())
                    Reasons.push_back(std::move(Why));
                // Asked for Wayland, with none there: an X window is better than none.
                bool X11Listed = false;
                for (const std::string& D : Drivers)
                    X11Listed = X11Listed || Same(D, "x11");
                if (!X11Listed) Drivers.insert(Drivers.begin() + static_cast<long>(N) + 1, "x11");
                continue;
            }
        }
        Started = TryDriver(Driver);
        if (Started) break;
        if (Same(Driver, "x11"))
            Reasons.push_back(NoX11Display());
        else if (AskedByName || Same(Driver, "wayland"))
            Reasons.emplace_back(SDL_GetError());
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER); // the environment's again
    if (Started) return true;

    std::string Why = "no display";
    if (!Reasons.empty()) {
        Why += " (";
        for (std::size_t N = 0; N < Reasons.size(); ++N)
            Why += (N ? "; " : "") + Reasons[N];
        Why += ")";
    }
    SDL_SetError("%s", Why.c_str());
    return false;
}

void StopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DriverShowsWindows() {
    const char* Driver = SDL_GetCurrentVideoDriver();
    return Driver && !Invisible(Driver);
}
