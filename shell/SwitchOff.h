#pragma once
// Switching the machine off and ending the program in order: the user data saved first, the
// serial ports closed before the power-off and opened again when it is refused.

// Stops the serial threads, closes the stop event and asks for the power-off. Returns
// non-zero when it was accepted. When refused, says so and opens the ports again so that
// the plotter goes on working.
int ShutdownWindows();

// SIGTERM and SIGINT end the program in the order the switch-off dialog's save path does.
void InstallTerminationHandling();
// What a termination request does on the GUI thread.
void EndProgramInOrder();
