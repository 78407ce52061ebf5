/*
 * Runs the game in an SDL window. The constructor brings up video, OpenGL, the renderer,
 * controllers and sound in turn, and ok_ turns true only when the required parts succeed. run()
 * repeats step(), which polls SDL, settles the window size, works out dt, runs the world's frame
 * and swaps the buffers. Input becomes InputEvents applied through feed_, and a drive takes the
 * place of both the player's input and the measured dt. The destructor detaches from the world
 * before it frees the SDL objects.
 */
#include "platform/backend/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {

// SDL's "Left Shift" becomes "left shift". The cast to unsigned char is needed because tolower is
// undefined for negative values, which a UTF-8 byte in a char can be. Null gives an empty string.
std::string lower(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void audio_callback(void* user, Uint8* stream, int len) {
  auto* mixer = static_cast<AudioMixer*>(user);
  // len is in bytes and a stereo frame is two 4-byte floats, so 8192 bytes ask for 1024 frames.
  // SDL calls this on its own audio thread.
  mixer->render(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * 2));
}

// Null for an axis without a name here, which makes poll_events() drop the motion.
const char* axis_name(int a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return "gamepad leftx";
    case SDL_CONTROLLER_AXIS_LEFTY: return "gamepad lefty";
    case SDL_CONTROLLER_AXIS_RIGHTX: return "gamepad rightx";
    case SDL_CONTROLLER_AXIS_RIGHTY: return "gamepad righty";
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "gamepad lefttrigger";
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "gamepad righttrigger";
    default: return nullptr;
  }
}

}  // namespace

SdlBackend::SdlBackend(World& world, SdlBackendOptions options)
    : world_(world), opt_(std::move(options)), feed_(world) {
  if (opt_.offscreen) {
    opt_.fixed_step = true;
    // The hint has to be set before SDL_Init, which picks the video driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    error_ = std::string("SDL video: ") + SDL_GetError();
    world_.log().error("Window: " + error_);
    // Returning early leaves ok_ false: step() and run() then run no frame, and the destructor
    // still frees whatever was made so far.
    return;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  world_.device().set_url_opener([this](const std::string& url) {
    world_.log().info("Open URL " + url);
    if (!opt_.offscreen && SDL_OpenURL(url.c_str()) != 0) world_.log().warning("Open URL failed: " + std::string(SDL_GetError()));
  });
  world_.device().set_rumbler([this](float low, float high, int ms) {
    // Clamped to 0..1 before scaling to SDL's 16-bit strength, so 0.5 gives 32767 and a value
    // above 1 cannot wrap round.
    auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    for (void* c : controllers_)
      SDL_GameControllerRumble(static_cast<SDL_GameController*>(c), motor(low), motor(high), static_cast<Uint32>(std::max(ms, 0)));
  });
  SDL_InitSubSystem(SDL_INIT_SENSOR);
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as fingers
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // SDL applies these attributes to windows and contexts made afterwards, so they have to come
  // before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt_.offscreen) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* win = SDL_CreateWindow(opt_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, opt_.width), std::max(1, opt_.height), flags);
  if (!win) {
    error_ = std::string("SDL window: ") + SDL_GetError();
    world_.log().error("Window: " + error_);
    return;
  }
  window_ = win;
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    error_ = std::string("OpenGL 3.3 context: ") + SDL_GetError();
    world_.log().error("Window: " + error_);
    return;
  }
  gl_ = ctx;
  // Waiting for a display would only slow a run that shows nothing, so offscreen overrides the
  // vsync option.
  SDL_GL_SetSwapInterval(opt_.vsync && !opt_.offscreen ? 1 : 0);
  if (!renderer_.init(world_.log())) {
    error_ = "renderer set-up failed";
    return;
  }
  // Called while render_system_ is still null: it fills width_ and height_, which the render
  // system's constructor takes.
  sync_size();
  render_system_ = std::make_unique<RenderSystem>(renderer_, width_, height_);
  world_.add_system(render_system_.get());

  // Controllers present at start; more arrive as events.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i))
      if (SDL_GameController* gc = SDL_GameControllerOpen(i)) controllers_.push_back(gc);
  // The first accelerometer that opens is kept; one that fails to open leaves accel_ null and the
  // search goes on.
  for (int i = 0; i < SDL_NumSensors(); ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
      accel_ = SDL_SensorOpen(i);
      if (accel_) break;
    }
  find_accelerometer();

  if (opt_.audio) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = mixer_.sample_rate();
      want.format = AUDIO_F32SYS;
      want.channels = 2;
      want.samples = 1024;
      want.callback = audio_callback;
      want.userdata = &mixer_;
      // The last argument allows no changes to the requested format, so SDL converts where the
      // hardware differs and the callback can count on stereo floats at the mixer's rate.
      audio_dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (audio_dev_) {
      audio_system_ = std::make_unique<AudioSystem>(mixer_);
      world_.add_system(audio_system_.get());
      // SDL opens a device paused, so the callback starts pulling only here, after the audio
      // system has joined the world.
      SDL_PauseAudioDevice(audio_dev_, 0);
    } else {
      world_.log().warning(std::string("Audio: no sound device, running silent (") + SDL_GetError() + ")");
    }
  }
  last_url_ = world_.device().last_opened_url();
  // Taken at the end, so the time spent on set-up does not count in the first frame's dt.
  last_ticks_ = SDL_GetPerformanceCounter();
  ok_ = true;
}

// The device's callbacks capture this, so they are cleared first. The systems leave the world
// before their unique_ptrs free them, and closing the audio device ends the callback before mixer_
// is destroyed. The GL context goes before its window, and SDL_Quit comes last.
SdlBackend::~SdlBackend() {
  world_.device().set_url_opener({});
  world_.device().set_rumbler({});
  if (render_system_) world_.remove_system(render_system_.get());
  if (audio_system_) world_.remove_system(audio_system_.get());
  if (audio_dev_) SDL_CloseAudioDevice(audio_dev_);
  for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  if (accel_) SDL_SensorClose(static_cast<SDL_Sensor*>(accel_));
  if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_Quit();
}

// Picks the source of tilt and tells the device whether there is one. It runs at start and after a
// controller comes or goes; a pad is tried only while neither the device's own sensor nor another
// pad is in use. The event is sent only when the answer differs from what the device holds, and
// never under a drive.
void SdlBackend::find_accelerometer() {
  if (!accel_ && !pad_accel_)
    for (void* c : controllers_) {
      auto* gc = static_cast<SDL_GameController*>(c);
      if (SDL_GameControllerHasSensor(gc, SDL_SENSOR_ACCEL) &&
          SDL_GameControllerSetSensorEnabled(gc, SDL_SENSOR_ACCEL, SDL_TRUE) == 0) {
        pad_accel_ = gc;
        world_.log().info("Input: tilt comes from the accelerometer of " + std::string(SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "a game controller"));
        break;
      }
    }
  if (drive_) return;
  InputEvent e;
  e.kind = InputEvent::Kind::HasAccel;
  e.down = accel_ != nullptr || pad_accel_ != nullptr;
  if (e.down != world_.device().has_accelerometer()) feed_.apply(e);
}

// Reconciles the window's drawable, the device's screen size and the size last seen there
// (device_w_, device_h_). If the device no longer holds that last size, the game changed it and
// the window is asked to follow: with 1280x720 last seen and 800x600 now set, SDL_SetWindowSize
// gets 800x600. The drawable is then read back, and a Screen event reports it if the device or
// Input disagrees. A device_w_ of 0 skips the request to the window.
void SdlBackend::sync_size() {
  auto* win = static_cast<SDL_Window*>(window_);
  Device& dev = world_.device();
  // The game asked for another resolution through the device facts.
  if (device_w_ > 0 && (dev.screen_width() != device_w_ || dev.screen_height() != device_h_) &&
      dev.screen_width() > 0 && dev.screen_height() > 0) {
    SDL_SetWindowSize(win, dev.screen_width(), dev.screen_height());
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(win, &w, &h);
  width_ = std::max(1, w);
  height_ = std::max(1, h);
  // Stays in use when SDL cannot tell the display's dpi or reports zero.
  float dpi = 160.0f;
  float ddpi = 0;
  if (SDL_GetDisplayDPI(std::max(0, SDL_GetWindowDisplayIndex(win)), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    dpi = ddpi;
  if (!drive_ && (dev.screen_width() != width_ || dev.screen_height() != height_ || dev.screen_dpi() != dpi ||
                      Input::instance().screen_size() != Vec2(width_, height_))) {
    InputEvent e;
    e.kind = InputEvent::Kind::Screen;
    e.x = static_cast<float>(width_);
    e.y = static_cast<float>(height_);
    e.z = dpi;
    feed_.apply(e);
  }
  // Read back from the device, not from width_: under a drive no Screen event is sent here, and
  // the device may hold another size. Storing width_ would make the next call take that difference
  // for a request from the game.
  device_w_ = dev.screen_width();
  device_h_ = dev.screen_height();
  if (render_system_) render_system_->set_size(width_, height_);
}

// The pointer helpers take drawable pixels with y up, the space to_px produces.
void SdlBackend::pointer_down(int id, Vec2 p, bool mouse) {
  InputEvent e;
  e.kind = InputEvent::Kind::PointerDown;
  e.id = id;
  e.x = p.x;
  e.y = p.y;
  e.mouse = mouse;
  feed_.apply(e);
}
void SdlBackend::pointer_move(int id, Vec2 p) {
  InputEvent e;
  e.kind = InputEvent::Kind::PointerMove;
  e.id = id;
  e.x = p.x;
  e.y = p.y;
  feed_.apply(e);
}
void SdlBackend::pointer_up(int id, Vec2 p, bool cancel) {
  InputEvent e;
  e.kind = InputEvent::Kind::PointerUp;
  e.id = id;
  e.x = p.x;
  e.y = p.y;
  e.down = cancel;
  feed_.apply(e);
}

void SdlBackend::send_key(const std::string& name, bool down) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.name = name;
  e.down = down;
  feed_.apply(e);
}

void SdlBackend::send_mouse(Vec2 p) {
  // A mouse that has not moved makes no event, so button presses in one place do not fill a
  // recording with repeats.
  if (p == Input::instance().mouse_position()) return;
  InputEvent e;
  e.kind = InputEvent::Kind::Mouse;
  e.x = p.x;
  e.y = p.y;
  feed_.apply(e);
}

// Collects one frame's input. Without a drive, Input's frame is opened before any event is
// applied; then come SDL's queue, the accelerometer and the posted events, in that order.
void SdlBackend::poll_events() {
  Input& in = Input::instance();
  if (drive_) {
    // A replay: the recording is the input; the window only closes and resizes.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) world_.device().request_quit();
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) sync_size();
    }
    feed_.flush();
    return;
  }
  in.begin_frame();
  auto* win = static_cast<SDL_Window*>(window_);
  int ww = 1, wh = 1;
  SDL_GetWindowSize(win, &ww, &wh);
  // Window coordinates (y down) to drawable pixels (y up).
  auto to_px = [&](float x, float y) {
    // Window size and drawable differ on a high-DPI display. With a 640x360 window and a 1280x720
    // drawable, the point (100, 90) becomes (200, 540).
    return Vec2(x * static_cast<float>(width_) / static_cast<float>(std::max(1, ww)),
                static_cast<float>(height_) - y * static_cast<float>(height_) / static_cast<float>(std::max(1, wh)));
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: world_.device().request_quit(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          device_w_ = 0;  // the player resized: take the new size as it is
          sync_size();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped, so a held key gives one press and one release.
        if (!e.key.repeat) send_key(lower(SDL_GetKeyName(e.key.keysym.sym)), e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // A touch also arrives as finger events, so a mouse event made from it would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // The middle button and any extra ones share number 2.
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        InputEvent be;
        be.kind = InputEvent::Kind::MouseButton;
        be.id = b;
        be.down = down;
        feed_.apply(be);
        Vec2 p = to_px(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        send_mouse(p);
        if (b == 0) {
          if (down) pointer_down(Input::kMouseFinger, p, true);
          else pointer_up(Input::kMouseFinger, p, false);
        }
        break;
      }
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Vec2 p = to_px(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        send_mouse(p);
        // Only a drag with the left button held moves the mouse finger; plain hovering updates the
        // mouse position alone.
        if (in.mouse_button(0)) pointer_move(Input::kMouseFinger, p);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int id = static_cast<int>(e.tfinger.fingerId % 1000);
        // SDL gives a finger's place as a fraction of the window with y down: 0.25 from the top of
        // a 720-pixel drawable is y = 540.
        Vec2 p{e.tfinger.x * static_cast<float>(width_), (1.0f - e.tfinger.y) * static_cast<float>(height_)};
        if (e.type == SDL_FINGERDOWN) pointer_down(id, p, false);
        else if (e.type == SDL_FINGERMOTION) pointer_move(id, p);
        else pointer_up(id, p, false);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which)) {
          controllers_.push_back(gc);
          InputEvent ce;
          ce.kind = InputEvent::Kind::Controller;
          ce.name = SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "game controller";
          ce.down = true;
          feed_.apply(ce);
          find_accelerometer();
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        for (std::size_t i = 0; i < controllers_.size(); ++i) {
          auto* gc = static_cast<SDL_GameController*>(controllers_[i]);
          // A removal carries the controller's instance id, while the added event carries a device
          // index, so the open controller has to be found by comparing ids.
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)) != e.cdevice.which) continue;
          // Cleared before the close, so no later reading goes through a closed handle and
          // find_accelerometer() is free to pick another pad.
          if (pad_accel_ == gc) pad_accel_ = nullptr;
          InputEvent ce;
          ce.kind = InputEvent::Kind::Controller;
          ce.name = SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "game controller";
          // Sent while the controller is still open, since the name comes from it. down keeps its
          // default of false, which means removed.
          feed_.apply(ce);
          SDL_GameControllerClose(gc);
          controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
          find_accelerometer();
          break;
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (const char* n = axis_name(e.caxis.axis)) {
          InputEvent ae;
          ae.kind = InputEvent::Kind::Axis;
          ae.name = n;
          // SDL's range is -32768 to 32767, so one end gives exactly 1 and the other a touch below
          // -1.
          ae.x = static_cast<float>(e.caxis.value) / 32767.0f;
          feed_.apply(ae);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
        // Pad buttons travel as key events, with names such as "gamepad a".
        if (n) send_key(std::string("gamepad ") + lower(n), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      default: break;
    }
  }
  float v[3] = {0, 0, 0};
  bool read = false;
  // The device's own sensor goes before a pad's. A failed read sends nothing, so the last
  // acceleration stands.
  if (accel_) read = SDL_SensorGetData(static_cast<SDL_Sensor*>(accel_), v, 3) == 0;
  else if (pad_accel_)
    read = SDL_GameControllerGetSensorData(static_cast<SDL_GameController*>(pad_accel_), SDL_SENSOR_ACCEL, v, 3) == 0;
  // In g, like a phone's reading (m/s^2 from SDL).
  if (read) {
    glm::vec3 a{v[0] / SDL_STANDARD_GRAVITY, v[1] / SDL_STANDARD_GRAVITY, v[2] / SDL_STANDARD_GRAVITY};
    // An unchanged reading is not sent again, which keeps the event stream short while the device
    // lies still.
    if (a != last_accel_) {
      last_accel_ = a;
      InputEvent ae;
      ae.kind = InputEvent::Kind::Accel;
      ae.x = a.x;
      ae.y = a.y;
      ae.z = a.z;
      feed_.apply(ae);
    }
  }
  // Fingers a script or the touch autopilot put down last frame land now, after the window's own.
  feed_.flush();
}

// Events and size come before world_.frame(), so the frame works with current input and screen.
// False means set-up failed or quit was requested; a quit asked for during the frame lets that
// frame finish first.
bool SdlBackend::step() {
  if (!ok_) return false;
  if (world_.device().quit_requested()) return false;
  poll_events();
  sync_size();
  const std::string& url = world_.device().last_opened_url();
  if (url != last_url_) {
    last_url_ = url;
    if (!url.empty() && !opt_.offscreen) SDL_OpenURL(url.c_str());
  }
  std::uint64_t now = SDL_GetPerformanceCounter();
  float dt = static_cast<float>(static_cast<double>(now - last_ticks_) / static_cast<double>(SDL_GetPerformanceFrequency()));
  last_ticks_ = now;
  if (opt_.fixed_step) dt = kFixedFrame;
  // Keeps a stall from becoming one huge step: after a 2 s pause the default limit lets the world
  // advance 0.1 s. The 0.001 floor keeps the upper bound above the lower one, as std::clamp
  // requires, even if max_frame_time is zero or negative.
  dt = std::clamp(dt, 0.0f, std::max(0.001f, opt_.max_frame_time));
  // A drive's dt replaces the clamped value and is used as it is, so a replayed frame keeps its
  // own length.
  if (drive_) dt = drive_();
  world_.frame(dt);
  if (render_system_->drawing()) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  return !world_.device().quit_requested();
}

// Does nothing when set-up ended before the render system was made.
void SdlBackend::set_drawing(bool on) {
  if (render_system_) render_system_->set_drawing(on);
}

std::uint64_t SdlBackend::run(std::uint64_t max_frames, double max_seconds, const std::function<bool()>& stop) {
  std::uint64_t n = 0;
  // Time is counted from entry, so a second run() gets its full span. The small tolerance below
  // absorbs rounding in the summed dt, which could otherwise leave 60 frames of 1/60 s just short
  // of 1 s and add a frame.
  const double start = world_.time();
  while (ok_) {
    if (max_frames && n >= max_frames) break;
    // Game time, not the wall clock: a slow frame or a clamped dt does not shorten the run.
    if (max_seconds > 0 && world_.time() - start >= max_seconds - 1e-6) break;
    if (stop && stop()) break;
    const std::uint64_t before = world_.frame_count();
    const bool more = step();
    // Counted from the world's own counter, because step() can also return false without running a
    // frame.
    n += world_.frame_count() - before;  // the frame that asked to quit ran too
    if (!more) break;
  }
  return n;
}

// Draws the world again at the current size and reads the pixels back, without running a frame, so
// game time stands still. w and h are set even when the result is empty.
std::vector<std::uint8_t> SdlBackend::capture(int& w, int& h) {
  w = width_;
  h = height_;
  if (!ok_) return {};
  renderer_.render(world_, width_, height_);
  return renderer_.read_pixels(width_, height_);
}

bool SdlBackend::save_screenshot(const std::string& path) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px = capture(w, h);
  if (px.empty()) {
    world_.log().error("Screenshot: no window to take it from");
    return false;
  }
  if (!write_png(path, w, h, px)) {
    world_.log().error("Screenshot: cannot write " + path);
    return false;
  }
  world_.log().info("Screenshot: saved " + path);
  return true;
}

}  // namespace eng
