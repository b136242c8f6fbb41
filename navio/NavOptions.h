#pragma once
// The navigator's options that the NMEA parser and composer read on the serial threads. They
// are carried in the settings record, which loads and saves them with the others.
#include <atomic>
#include <cstdint>

extern std::atomic<int> MagneticVariation;   // whole degrees, west positive
// The autopilot is steered from the gyro heading.
extern std::atomic<uint8_t> GyroAutopilot;
// Minimum depth, maximum depth, contour interval, 3D depth factor, transducer depth (cm),
// transducer correction (cm, signed), colour choice, relief colour choice.
extern std::atomic<int> View3DSettings[8];
enum : int {
  kView3DMinDepth, kView3DMaxDepth, kView3DContourInterval, kView3DDepthFactor,
  kView3DTransducerDepth, kView3DTransducerCorrection, kView3DColour, kView3DReliefColour,
};
