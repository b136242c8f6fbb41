#pragma once
// The program entry: start-up settings, the 3D generator, the application object and its
// message loop, the end of the child programs, and the last line of defence against
// exceptions. Returns the loop's result, -1 when the start is refused or a message
// exception ends the run, 1 for any other exception.
int OwlMain(int argc, char** argv);
