#include "cameras/camera_control.h"

void CameraControl::LevelCompleteView() { level_complete_view = true; }
