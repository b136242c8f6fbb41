// Linked into every test binary of an AddressSanitizer build: leak checking is on, with the
// project's suppressions of system libraries (see LeakSuppressions.supp). ASAN_OPTIONS and
// LSAN_OPTIONS set by hand still override these defaults.
extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __lsan_default_options() { return "suppressions=" FEROLUND_LSAN_SUPPRESSIONS; }
