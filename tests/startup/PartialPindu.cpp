// A place-name library without _TPutActive, which F3 needs.
#include <cstdint>
extern "C" {
int putWPosCalls = 0;
void _TPutLimit(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void _TPut_Cursor(int32_t, int32_t) {}
void _TPutWPos(int, int) { ++putWPosCalls; }
void _TGetMark(int*, int*) {}
int _TGetActive() { return 0; }
}
