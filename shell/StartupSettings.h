#pragma once
// The start-up settings read from FEROLV.INI before the application object exists.

// Reads FEROLV.INI from the current directory into the settings globals, makes the data
// and log folders, claims the window title, names the database files, links the companion
// libraries, creates the serial stop event and opens the configured ports. False refuses
// the start (its box has been shown).
bool LoadStartupSettings();

// The port definitions read at start (Comport1..Comport6), kept for opening them again.
extern char CommPortDefinitions[6][20];

// Stops every serial thread, closes every port and the stop event. Harmless when repeated.
void CloseSerialPorts();
// Creates the stop event again and opens the configured ports as at start.
void ReopenSerialPorts();

// The vessel outline from the four distances (also used when they change).
void ComputeVesselOutline();
