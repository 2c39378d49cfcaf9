#include "platform/screen/window_presenter.h"

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/screen/keyboard.h"
#include "platform/host/settings.h"

namespace platform {
namespace {

// SDL is loaded only when a window is asked for, so the programs that never
// open one do not map it and the many libraries it brings.
#define SDL_CALLS_USED(X)   \
  X(CreateWindow)           \
  X(DestroyWindow)          \
  X(GetDisplayUsableBounds) \
  X(GetWindowBordersSize)   \
  X(GetWindowDisplayIndex)  \
  X(GetWindowID)            \
  X(GetWindowPosition)      \
  X(GetWindowSize)          \
  X(GetWindowSurface)       \
  X(InitSubSystem)          \
  X(LockSurface)            \
  X(MapRGB)                 \
  X(PollEvent)              \
  X(QuitSubSystem)          \
  X(SetHint)                \
  X(SetWindowPosition)      \
  X(SetWindowSize)          \
  X(StartTextInput)         \
  X(UnlockSurface)          \
  X(UpdateWindowSurface)
struct SdlCalls {
#define SDL_CALL_FIELD(name) decltype(&SDL_##name) name;
  SDL_CALLS_USED(SDL_CALL_FIELD)
#undef SDL_CALL_FIELD
};

// Null when the library or one of its calls is not there.
const SdlCalls* load_sdl() {
  static const SdlCalls* loaded = []() -> const SdlCalls* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static SdlCalls calls;
    bool complete = true;
#define SDL_CALL_LOOK_UP(name)                                                       \
  calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(library, "SDL_" #name)); \
  complete = complete && calls.name != nullptr;
    SDL_CALLS_USED(SDL_CALL_LOOK_UP)
#undef SDL_CALL_LOOK_UP
    return complete ? &calls : nullptr;
  }();
  return loaded;
}

const SdlCalls* sdl = nullptr;  // set once a window opens

constexpr std::array<std::pair<SDL_Keycode, uint16_t>, 25> kKeys = {{
    {SDLK_RETURN, KEY_ENTER}, {SDLK_KP_ENTER, KEY_ENTER}, {SDLK_ESCAPE, KEY_ESC},  {SDLK_BACKSPACE, KEY_BACKSPACE},
    {SDLK_TAB, KEY_TAB},      {SDLK_F1, 0x3B00},          {SDLK_F2, 0x3C00},       {SDLK_F3, 0x3D00},
    {SDLK_F4, 0x3E00},        {SDLK_F5, 0x3F00},          {SDLK_F6, 0x4000},       {SDLK_F7, 0x4100},
    {SDLK_F8, 0x4200},        {SDLK_F9, 0x4300},          {SDLK_F10, 0x4400},      {SDLK_UP, 0x4800},
    {SDLK_DOWN, 0x5000},      {SDLK_LEFT, 0x4B00},        {SDLK_RIGHT, 0x4D00},    {SDLK_HOME, 0x4700},
    {SDLK_END, 0x4F00},       {SDLK_PAGEUP, 0x4900},      {SDLK_PAGEDOWN, 0x5100}, {SDLK_INSERT, 0x5200},
    {SDLK_DELETE, 0x5300},
}};

// The part of the window's display that the window itself may take: the
// display less its panels, less the window's frame when a window manager
// draws one.
SDL_Rect usable_area(SDL_Window* window) {
  SDL_Rect area{0, 0, 1280, 1024};
  int display = sdl->GetWindowDisplayIndex(window);
  sdl->GetDisplayUsableBounds(std::max(display, 0), &area);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (sdl->GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
    area.x += left;
    area.y += top;
    area.w -= left + right;
    area.h -= top + bottom;
  }
  return area;
}

// IMGPC_SCALE, else 4; lowered to the largest at which the picture fits the
// area, and never below 1.
int scale_for(const ScreenPicture& p, const SDL_Rect& area) {
  int64_t wanted = setting_number("SCALE", 0);
  int scale = wanted >= 1 && wanted <= 8 ? static_cast<int>(wanted) : 4;
  return std::clamp(std::min(area.w / p.width, area.h / p.height), 1, scale);
}

// One SDL window showing one picture at an integer scale.
class PictureWindow {
 public:
  explicit PictureWindow(SDL_Window* window) : window_(window) {}
  ~PictureWindow() { sdl->DestroyWindow(window_); }
  PictureWindow(const PictureWindow&) = delete;
  PictureWindow& operator=(const PictureWindow&) = delete;

  void draw(const ScreenPicture& p) {
    if (p.width == 0 || p.height == 0) return;
    SDL_Rect area = usable_area(window_);
    int scale = scale_for(p, area);
    int w = 0, h = 0;
    sdl->GetWindowSize(window_, &w, &h);
    bool resized = !placed_ || w != p.width * scale || h != p.height * scale;
    if (resized) sdl->SetWindowSize(window_, p.width * scale, p.height * scale);
    SDL_Surface* surface = sdl->GetWindowSurface(window_);
    if (resized) {  // after the surface, whose making puts a resized window back where it stood
      place_inside(area, p.width * scale, p.height * scale);
      placed_ = true;
    }
    if (surface == nullptr) return;
    sdl->LockSurface(surface);
    for (int y = 0; y < std::min(surface->h, p.height * scale); ++y) {
      auto* line = reinterpret_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
      const uint8_t* src = p.rgb.data() + size_t{static_cast<size_t>(y / scale)} * p.width * 3;
      for (int x = 0; x < std::min(surface->w, p.width * scale); ++x) {
        const uint8_t* px = src + (x / scale) * 3;
        Uint32 value = sdl->MapRGB(surface->format, px[0], px[1], px[2]);
        std::memcpy(line + x * surface->format->BytesPerPixel, &value, surface->format->BytesPerPixel);
      }
    }
    sdl->UnlockSurface(surface);
    sdl->UpdateWindowSurface(window_);
  }

  // Where a window beside this one, to its right, goes.
  SDL_Point beside() const {
    int x = 0, y = 0, w = 0, h = 0;
    sdl->GetWindowPosition(window_, &x, &y);
    sdl->GetWindowSize(window_, &w, &h);
    return {x + w + 8, y};
  }

  void expose(Uint32 id) {
    if (id == sdl->GetWindowID(window_)) sdl->UpdateWindowSurface(window_);
  }

 private:
  // Moves the window, w x h, the least way that puts it wholly inside the
  // area (its top-left corner there when it is larger). Without a window
  // manager nothing else would: a window that grows keeps its corner.
  void place_inside(const SDL_Rect& area, int w, int h) {
    int x = 0, y = 0;
    sdl->GetWindowPosition(window_, &x, &y);
    int inside_x = std::clamp(x, area.x, std::max(area.x, area.x + area.w - w));
    int inside_y = std::clamp(y, area.y, std::max(area.y, area.y + area.h - h));
    if (inside_x != x || inside_y != y) sdl->SetWindowPosition(window_, inside_x, inside_y);
  }

  SDL_Window* window_;
  bool placed_ = false;  // sized and moved inside the display for its first picture
};

SDL_Window* create_window(const char* title, SDL_Point at = {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED}) {
  return sdl->CreateWindow(title, at.x, at.y, 640, 400, 0);
}

// The adapter's window, and the board's own beside it once a program starts the board.
class WindowPresenter : public Presenter {
 public:
  explicit WindowPresenter(SDL_Window* window) : screen_(std::make_unique<PictureWindow>(window)) {}
  ~WindowPresenter() override {
    screen_.reset();
    board_.reset();
    sdl->QuitSubSystem(SDL_INIT_VIDEO);
  }

  void show(const ScreenPicture& p, const TextScreen*, const ScreenPicture* board) override {
    screen_->draw(p);
    if (board == nullptr) return;
    if (!board_) {
      SDL_Window* window = create_window("imgpc-targa", screen_->beside());
      if (window == nullptr) return;
      board_ = std::make_unique<PictureWindow>(window);
    }
    board_->draw(*board);
  }

  void pump() override {
    SDL_Event e;
    while (sdl->PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) raise(SIGINT);
      if (e.type == SDL_KEYDOWN) key_down(e.key.keysym);
      if (e.type == SDL_TEXTINPUT && static_cast<uint8_t>(e.text.text[0]) < 0x80 && e.text.text[1] == '\0')
        keyboard_push_key(static_cast<uint8_t>(e.text.text[0]));
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        screen_->expose(e.window.windowID);
        if (board_) board_->expose(e.window.windowID);
      }
    }
  }

 private:
  static void key_down(const SDL_Keysym& k) {
    if ((k.mod & KMOD_CTRL) != 0 && k.sym == SDLK_c) raise(SIGINT);
    for (auto [code, key] : kKeys)
      if (code == k.sym) keyboard_push_key(key);
  }

  std::unique_ptr<PictureWindow> screen_;
  std::unique_ptr<PictureWindow> board_;
};

}  // namespace

std::unique_ptr<Presenter> open_window_presenter() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return nullptr;
  sdl = load_sdl();
  if (sdl == nullptr) return nullptr;
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C keeps the program's own clean-up
  if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  SDL_Window* window = create_window("imgpc");
  if (window == nullptr) {
    sdl->QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  sdl->StartTextInput();
  return std::make_unique<WindowPresenter>(window);
}

}  // namespace platform
