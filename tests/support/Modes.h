#pragma once
// The chart window's editing modes at rest: no stored object, route, line or split under way
// and no tool box open. The window suites start each test from here.
namespace testsupport {

void ResetEditingModes();

}  // namespace testsupport
