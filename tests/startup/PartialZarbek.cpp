// A mailbox library without _tGetStatC.
extern "C" {
void _tPutRec(void*, int) {}
void _tGetRec(void*, int) {}
void _tPutStatA(int) {}
void _tPutStatB(int) {}
void _tPutStatC(int) {}
int _tGetStatA() { return 0; }
int _tGetStatB() { return 0; }
}
