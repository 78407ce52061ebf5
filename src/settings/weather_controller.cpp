/*
 * Translates a weather type into settings of the sky package. Hour, clock, fog and clouds are set
 * at once, while the preset follows in a routine that passes through preset 0. Row supplies the
 * values, and the direct commands bypass it.
 */
#include "settings/weather_controller.h"

#include <array>

eng::OperationTable WeatherController::describe_operations() {
  return eng::OperationTable()
      .add("WeatherUpdate", &WeatherController::WeatherUpdate)
      .add("TimeOfDay", &WeatherController::TimeOfDay)
      .range(0, 24)
      .add("WeatherPreset", &WeatherController::WeatherPreset)
      .range(0, 7);
}

const WeatherController::Entry* WeatherController::Row(WeatherType type) {
  // Rows are found by the numeric value of WeatherType, so a new type needs its row at the same
  // position. Columns follow the field order of Entry.
  static const std::array<Entry, 8> table = {{{12, true, 0, 2, false, false},
                                              {13, true, 2, 2, false, true},
                                              {17, true, 0, 2, false, false},
                                              {10, true, 2, 2, true, false},
                                              {14, false, 4, 120, false, true},
                                              {14, false, 4, 120, true, true},
                                              {8, false, 7, 90, false, false},
                                              {6, false, 7, 150, true, true}}};
  const int i = static_cast<int>(type);
  return i >= 0 && i < static_cast<int>(table.size()) ? &table[static_cast<std::size_t>(i)] : nullptr;
}

void WeatherController::WeatherUpdate(WeatherType type) {
  eng::SkyWeather* s = sky.get();
  const Entry* e = Row(type);
  if (s) {
    if (e) {
      s->hour = e->hour;
      // The clock is only ever switched on here; a row with false leaves it as it was.
      if (e->run) s->running = true;
      start_routine(SwitchAfter(e->preset, e->delay));
    }
    s->dense_fog = e && e->fog;
    s->clouds_rendered = e && e->clouds;
    s->Apply();
  }
  // Recorded even without a sky or a matching row.
  current_weather_type = type;
  world().log().info("Weather: " + std::string(eng::enum_name(type)));
}

// The waits add up: for Rain, preset 0 comes after 1 s and preset 4 after 121 s. The sky is looked
// up again after each wait, as it may be gone by then.
eng::Routine WeatherController::SwitchAfter(int preset, float delay) {
  co_await eng::wait_seconds(1.0f);
  if (eng::SkyWeather* s = sky.get()) s->SwitchPreset(0);
  co_await eng::wait_seconds(delay);
  if (eng::SkyWeather* s = sky.get()) s->SwitchPreset(preset);
}

void WeatherController::TimeOfDay(float hour) {
  if (eng::SkyWeather* s = sky.get()) s->SetHour(hour);
}

void WeatherController::WeatherPreset(int index) {
  if (eng::SkyWeather* s = sky.get()) {
    s->clouds_rendered = true;
    s->SwitchPreset(index);
    s->Apply();
  }
}
