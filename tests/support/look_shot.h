#pragma once
// Pictures for the look tests, read back from the window after `frames` more frames; kept as
// NAME.png in the folder LONGHAUL_SHOTS names, when it is set (an empty name is not kept).
#include <cstdlib>
#include <string>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/packages/sky_weather.h"
#include "platform/scene/world.h"
#include "support/captured_frame.h"

namespace testing_support {

template <class Frame = CapturedFrame>
Frame TakeShot(eng::SdlBackend& backend, const std::string& name, int frames = 1) {
  for (int i = 0; i < frames; ++i) backend.step();
  Frame f;
  f.px = backend.capture(f.w, f.h);
  if (const char* dir = std::getenv("LONGHAUL_SHOTS"); dir && !name.empty())
    backend.save_screenshot(std::string(dir) + "/" + name + ".png");
  return f;
}

// The gameplay scene in clear air, whatever fog the level's weather or quality asked for.
template <class Frame = CapturedFrame>
Frame TakeClearShot(eng::World& world, eng::SdlBackend& backend, const std::string& name) {
  if (eng::GameObject* o = world.find("Sky"))
    if (auto* sky = o->get<eng::SkyWeather>()) {
      sky->dense_fog = false;
      sky->Apply();
    }
  return TakeShot<Frame>(backend, name, 3);
}

}  // namespace testing_support
