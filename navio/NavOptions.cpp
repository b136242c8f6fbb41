/*
 * Defines the option values shared between threads, all zero at start.
 */
#include "navio/NavOptions.h"

std::atomic<int> MagneticVariation{0};
std::atomic<uint8_t> GyroAutopilot{0};
std::atomic<int> View3DSettings[8];
