#pragma once
// The termios form of a port definition (used by the tty port; a pseudo-terminal forces
// 8 data bits without parity, so the mapping is also checked on its own).
#include <termios.h>

#include "platform/serial/SerialPort.h"

namespace serial {
// Raw mode with the definition's rate, data bits, parity, stop bits and flow control.
// False for a rate termios does not know.
bool FillTermios(const PortSettings& settings, termios& t);
}  // namespace serial
