/*
 * Shows the emulated screen in an SDL window and feeds the window's keys to the emulated keyboard.
 * Opening it starts SDL video and text input and hands the window to a presenter, which closes
 * both when destroyed. Each show scales a picture into the window surface, while pump drains the
 * events; closing the window raises SIGINT, just as Ctrl-C does.
 */
#include "platform/window_presenter.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/keyboard.h"
#include "platform/settings.h"

namespace platform {
namespace {

// Keys that yield no text event. The numeric codes have the BIOS form, scan code in the high byte
// and zero in the low one: F1 is 3B00h.
constexpr std::array<std::pair<SDL_Keycode, uint16_t>, 25> kKeys = {{
    {SDLK_RETURN, KEY_ENTER}, {SDLK_KP_ENTER, KEY_ENTER}, {SDLK_ESCAPE, KEY_ESC}, {SDLK_BACKSPACE, KEY_BACKSPACE},
    {SDLK_TAB, KEY_TAB}, {SDLK_F1, 0x3B00}, {SDLK_F2, 0x3C00}, {SDLK_F3, 0x3D00}, {SDLK_F4, 0x3E00},
    {SDLK_F5, 0x3F00}, {SDLK_F6, 0x4000}, {SDLK_F7, 0x4100}, {SDLK_F8, 0x4200}, {SDLK_F9, 0x4300},
    {SDLK_F10, 0x4400}, {SDLK_UP, 0x4800}, {SDLK_DOWN, 0x5000}, {SDLK_LEFT, 0x4B00}, {SDLK_RIGHT, 0x4D00},
    {SDLK_HOME, 0x4700}, {SDLK_END, 0x4F00}, {SDLK_PAGEUP, 0x4900}, {SDLK_PAGEDOWN, 0x5100}, {SDLK_INSERT, 0x5200},
    {SDLK_DELETE, 0x5300},
}};

class WindowPresenter : public Presenter {
 public:
  // Takes ownership of the window and of the video subsystem start that came with it.
  explicit WindowPresenter(SDL_Window* window) : window_(window) {}
  ~WindowPresenter() override {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void show(const ScreenPicture& p, const TextScreen*) override {
    if (p.width == 0 || p.height == 0) return;
    int scale = scale_for(p);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Resizes just on a change of picture size or scale. The surface is fetched afterwards because
    // a resize makes the earlier one invalid.
    if (w != p.width * scale || h != p.height * scale) SDL_SetWindowSize(window_, p.width * scale, p.height * scale);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    SDL_LockSurface(surface);
    // Bounded by the surface as well, since the window may not have the size asked for.
    for (int y = 0; y < std::min(surface->h, p.height * scale); ++y) {
      // Steps by pitch, as surface rows can carry padding.
      auto* line = reinterpret_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
      // Dividing by the scale repeats source pixels: at scale 2, window rows 0 and 1 both show
      // picture row 0.
      const uint8_t* src = p.rgb.data() + size_t{static_cast<size_t>(y / scale)} * p.width * 3;
      for (int x = 0; x < std::min(surface->w, p.width * scale); ++x) {
        const uint8_t* px = src + (x / scale) * 3;
        Uint32 value = SDL_MapRGB(surface->format, px[0], px[1], px[2]);
        std::memcpy(line + x * surface->format->BytesPerPixel, &value, surface->format->BytesPerPixel);
      }
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
  }

  void pump() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) raise(SIGINT);
      if (e.type == SDL_KEYDOWN) key_down(e.key.keysym);
      // Text arrives as UTF-8 with layout and shift applied. Just a single ASCII byte is passed
      // on; an accented letter takes two or more bytes and is dropped.
      if (e.type == SDL_TEXTINPUT && static_cast<uint8_t>(e.text.text[0]) < 0x80 && e.text.text[1] == '\0')
        keyboard_push_key(static_cast<uint8_t>(e.text.text[0]));
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(window_);
    }
  }

 private:
  static void key_down(const SDL_Keysym& k) {
    if ((k.mod & KMOD_CTRL) != 0 && k.sym == SDLK_c) raise(SIGINT);
    for (auto [code, key] : kKeys)
      if (code == k.sym) keyboard_push_key(key);
  }

  // A SCALE of 1 to 8 is used as given; any other value picks the largest whole scale that fits
  // the display, from 1 to 4. On 1280x1024, 320x200 gives min(4, 5) = 4 and 640x480 gives 2. The
  // lower limit keeps show from dividing by zero. The picture must not be empty, which show checks
  // first.
  static int scale_for(const ScreenPicture& p) {
    int64_t wanted = setting_number("SCALE", 0);
    if (wanted >= 1 && wanted <= 8) return static_cast<int>(wanted);
    SDL_Rect bounds{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &bounds);
    return std::clamp(std::min(bounds.w / p.width, bounds.h / p.height), 1, 4);
  }

  SDL_Window* window_;
};

}  // namespace

std::unique_ptr<Presenter> open_window_presenter() {
  // With neither an X nor a Wayland display named, returns null before SDL is started.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return nullptr;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C keeps the program's own clean-up
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  SDL_Window* window = SDL_CreateWindow("imgpc", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 400, 0);
  if (window == nullptr) {
    // Balances the successful start above, since no presenter exists to do it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Makes SDL send the text events pump reads for printable keys.
  SDL_StartTextInput();
  return std::make_unique<WindowPresenter>(window);
}

}  // namespace platform
