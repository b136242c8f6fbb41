// Under AddressSanitizer these window tests check memory errors but not leaks: windows do
// not own their child windows (a frame leaves its client and bars to whoever made them),
// so every test that builds a window tree leaves it behind, and Qt keeps its font and
// platform caches until exit. Without this every test would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
