#pragma once
// The catalogue's shared types: weather and cargo kinds, and a career level's
// record as the content describes it (scene builders fill the object refs).
#include <string>

#include "platform/scene/enum_names.h"
#include "platform/scene/handle.h"

ENG_ENUM(WeatherType, Sunny, SunnyWithClouds, Night, SunWithFog, Rain, RainWithFog, Snow, SnowWithFog)

ENG_ENUM(ItemName, CargoBoxes, CarTransport, CimenticPipes, ElectricSolarSupply, ForkLiftMachine, Fruits, Generator,
         HardwareMachine, IndustrialMachine, MilkTransport, OilDrums, Petroleum, PumpJackMachine, SimpleContainer,
         SteelHardware, TreeLogs, Vegetables, WaterContainer)

struct ItemInfo {
  ItemName item_name = ItemName::CargoBoxes;
  std::string item_icon;
  eng::ObjectRef starting_pos_truck;
  eng::ObjectRef starting_pos_trailer;
  eng::ObjectRef arrow_truck_to_trailer;
  eng::ObjectRef arrow_2d_truck_to_trailer;
  eng::ObjectRef arrow_2d_parking;
  eng::ObjectRef parking;
  eng::ObjectRef extra_visible_item;
  eng::ObjectRef delivery_flight;  // the camera's points round the rig parked in the bay
};

struct LevelsInfo {
  std::string company_name;
  int level_number = 0;
  int level_reward = 0;
  float time = 0.0f;
  WeatherType weather_type = WeatherType::Sunny;
  ItemInfo item_info;
  std::string objective;
};
