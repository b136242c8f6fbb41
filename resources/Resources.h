#pragma once
// The program's resources: the string table, the tool-bar glyphs (101..139, and their dark
// forms 141..179 for the evening and night schemes), the program icon 20001 and the cursors.
namespace resources {
// Registers every resource with the window layer; called once at start.
void RegisterAll();
// The dialog templates (also called by RegisterAll).
void RegisterDialogTemplates();
}  // namespace resources
