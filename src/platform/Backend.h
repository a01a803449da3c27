// Everything a platform backend supplies, and nothing else: the contract
// between the portable platform classes and the system. Each backend folder
// (sdl/, win32/, web/) defines every function below for its system; nothing
// else of a backend is seen outside its folder.
//
// The rooms above use only the portable classes (TWindow, TWindowSystem,
// TAudioDevice, TPerformanceClock, TPicture, the program's files). Those are
// written once, over these entry points, and hold every rule: the bounded
// event queue and its one flood rule, the focus rule for keys and pads, the
// modifiers latched at a key press, the window size limit. A backend turns
// its system's events into TEventQueue::Push calls, answers what the system
// says, and shows pictures; it decides nothing.
//
// A backend may assume: everything runs on the main thread, except the sound
// refill (on a thread of the device's); the arguments have been checked
// above (no null window, no empty picture); a TWindowSystem is alive while a
// window is. Adding one: define these in a folder of its own (web/ is the
// smallest) and pick it in cmake/PlatformBackend.cmake.
#pragma once

#include "platform/AudioDevice.h"
#include "platform/BoundedRead.h"
#include "platform/Display.h"
#include "platform/Keyboard.h"
#include "platform/Picture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

struct TWindowOptions;
class TEventQueue;
class TEventSource;

// A backend's own window and sound device; opaque above it.
struct TNativeWindow;
struct TNativeAudio;

namespace Backend {

// ---- The window system --------------------------------------------------

// Starts the window system for TWindowSystem; false when it cannot (the
// window that follows then says why, through LastError).
bool StartWindowSystem();
void StopWindowSystem();
// Drops every input event the system still holds for any window. A request
// to end the program stays.
void DropPendingEvents();
// Why the last window-system call failed, as one line for the player.
const char* LastError();

// ---- A window -----------------------------------------------------------

// Opens a window of Options' client size in points, centred on the screen,
// and tells the window manager it may not outgrow MaxWindowSide a side where
// the system has a way to. Its events go into Queue, from ReadEvents or from
// wherever the system delivers them. Loop is the TWindow, whose
// RunningHandler a system that holds the program inside ReadEvents (Windows,
// while a border is dragged) calls in the meantime. Null when it cannot,
// with LastError saying why.
TNativeWindow* OpenWindow(const TWindowOptions& Options, TEventQueue& Queue,
                          const TEventSource& Loop);
void CloseWindow(TNativeWindow* Window); // null: nothing
// A request to end the program that a closing window's queue still held
// (typed in the same pass as the key that closed it): handed back to the
// system, so that whatever comes next still ends.
void KeepQuit();
// The window's icon from straight ARGB pixels (checked above); the pixels
// may be freed after the call.
void SetWindowIcon(TNativeWindow& Window, const std::uint32_t* Argb, int Width, int Height,
                   int Stride);

// Moves what the system holds for the window into its queue without waiting,
// at least until one event is queued or nothing is left, and brings the key
// state that KeyHeld reads up to date. Events of other windows are dropped.
void ReadEvents(TNativeWindow& Window);
// Waits until the system has something to read (it may be nothing of ours).
void WaitForEvents(TNativeWindow& Window);
// The connection to the window system broke (a Wayland compositor that
// ended): the window then reports a quit.
bool ConnectionLost(TNativeWindow& Window);

// The keyboard focus, and the keys and pads as the system has them now.
// The focus rule and the latched modifiers are applied above.
bool HasFocus(TNativeWindow& Window);
bool KeyHeld(TNativeWindow& Window, int VirtualKey);
TPadState PadsHeld(TNativeWindow& Window); // asked only where Options wanted pads

// The client size in points, and a new one (the size limit is kept above).
TSize WindowSize(TNativeWindow& Window);
void SetWindowSize(TNativeWindow& Window, TSize Points);
// The drawable size in pixels; 0 x 0 while minimised or while nothing can be shown.
TSize OutputSize(TNativeWindow& Window);
// As TDisplay::Visible: false while minimised, unmapped or wholly covered,
// as far as the system tells.
bool Visible(TNativeWindow& Window);
// As TDisplay::Present, with a picture and a destination that are not empty.
void Present(TNativeWindow& Window, const std::uint32_t* Pixels, int Stride, int Width, int Height,
             const TRect& Dest, const TPictureChanges& Changes);
// As TDisplay::SetFullscreen; the mouse pointer is hidden while fullscreen.
void SetFullscreen(TNativeWindow& Window, bool On);
bool IsFullscreen(TNativeWindow& Window);

// ---- Time ---------------------------------------------------------------

// A monotonic high-resolution counter, its constant rate, and a sleep of
// about Ms milliseconds (never less than 0).
std::int64_t ClockCounter();
std::int64_t ClockFrequency();
void Sleep(int Ms);

// ---- Sound --------------------------------------------------------------

// As TAudioDevice::Open: the default output started on Buffers, each filled
// by Refill before this returns; null, silently, when none opens.
TNativeAudio* OpenAudio(TAudioDevice::TBuffers& Buffers, TAudioDevice::TRefill Refill,
                        void* Context);
// While locked no refill runs; LockAudio waits for one that is running.
void LockAudio(TNativeAudio& Audio);
void UnlockAudio(TNativeAudio& Audio);
// Stops playback, waiting for a running refill, and closes the device.
void CloseAudio(TNativeAudio* Audio); // null: nothing

// ---- The program's files ------------------------------------------------

// The directory of the running program file; empty when the system cannot tell.
std::filesystem::path ProgramDirectory();
// Path opened for reading without waiting on it (a FIFO, a device); the
// result answers that it failed when it did.
std::unique_ptr<TOpenedFile> OpenFile(const std::filesystem::path& Path);
// The files built into the program (Resources.h) come from the build's own
// table (cmake/EmbedFile.cmake), or on Windows from the program's resources,
// where the backend defines FindProgramResource.

// ---- Pictures -----------------------------------------------------------

// The pixels of a PNG that has passed the program's own check (the decoder
// trusts it), made with TPicture(Width, Height, Alpha) and written through
// its View; the empty picture when the system cannot decode it.
TPicture DecodePng(std::span<const std::uint8_t> CheckedPng);
// Source scaled into Dest of Into, over what is there by its alpha; nothing
// lands outside Dest.
void DrawPicture(TPixelView Into, const TPicture& Source, TPictureRect Dest, TScaleFilter Filter);
// One antialiased line of UTF-8 text at the top of Box, centred across it
// and clipped to it, in an installed font.
void DrawTextLine(TPixelView Into, std::string_view Text, const TFontSpec& Font, TColor Color,
                  TPictureRect Box);
// False where the system has no files or the write fails.
bool WritePng(const TPicture& Picture, const std::filesystem::path& Path);
// Frees the caches text drawing fills, at the very end.
void ReleaseTextCaches();

} // namespace Backend
