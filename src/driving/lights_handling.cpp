#include "driving/lights_handling.h"

eng::OperationTable LightsHandling::describe_operations() {
  return eng::OperationTable()
      .add("HeadLights", &LightsHandling::HeadLights)
      .add("LeftIndicator", &LightsHandling::LeftIndicator)
      .add("RightIndicator", &LightsHandling::RightIndicator)
      .add("Alert", &LightsHandling::Alert);
}
