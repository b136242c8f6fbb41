#pragma once
// The program entry and the start-up settings read before the application object exists.
int OwlMain(int argc, char** argv);
bool LoadStartupSettings();
