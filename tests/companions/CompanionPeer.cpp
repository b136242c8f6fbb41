// A second process for the companion tests, loading the libraries by name as the program
// does:
//   companion_peer zarbek-dump        prints the 31 record words and the status words A B C
//   companion_peer zarbek-or W BITS   sets bits in status word W (0..2) as the 3D side does
//   companion_peer pindu-mark X Y     sets the place-name mark, prints active and the limits
//   companion_peer hold WHICH         takes the lock of mailbox WHICH ("view3d" or
//                                     "placenames"), prints "locked" and hangs (10 s at most)
//   companion_peer link-echo          returns the first navigation record received, with
//                                     byte 0 raised by one, then ends (10 s at most)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "companions/MailboxLayout.h"
#include "platform/os/Library.h"
#include "platform/os/Thread.h"

namespace {
// Unloads at every return, so that the peer ends clean under the leak checker too.
struct Loaded {
  os::Library* lib;
  explicit Loaded(const char* name) : lib(os::LoadLibrary(name)) {}
  ~Loaded() { os::FreeLibrary(lib); }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode.rfind("zarbek", 0) == 0) {
    Loaded loaded("Zarbek.DLL");
    os::Library* lib = loaded.lib;
    if (!lib) return 3;
    if (mode == "zarbek-dump") {
      int32_t rec[31] = {};
      lib->Entry<void (*)(void*, int)>("_tGetRec")(rec, 124);
      for (int32_t w : rec) std::printf("%d ", w);
      std::printf("| %d %d %d\n", lib->Entry<int (*)()>("_tGetStatA")(), lib->Entry<int (*)()>("_tGetStatB")(),
                  lib->Entry<int (*)()>("_tGetStatC")());
      return 0;
    }
    if (mode == "zarbek-or" && argc == 4) {
      lib->Entry<int (*)(int, int)>("_tOrStat")(std::atoi(argv[2]), std::atoi(argv[3]));
      return 0;
    }
    return 2;
  }
  if (mode == "pindu-mark" && argc == 4) {
    Loaded loaded("Pindu.DLL");
    os::Library* lib = loaded.lib;
    if (!lib) return 3;
    lib->Entry<void (*)(int, int)>("_TPutMark")(std::atoi(argv[2]), std::atoi(argv[3]));
    std::printf("%d\n", lib->Entry<int (*)()>("_TGetActive")());
    return 0;
  }
  if (mode == "hold" && argc == 3) {
    // Both layouts begin with magic, size and the lock.
    const std::string which = argv[2];
    const uint32_t size = which == "view3d" ? sizeof(companions::View3DMailbox) : sizeof(companions::PlaceNameMailbox);
    auto* box = static_cast<companions::View3DMailbox*>(
        companions::MapMailbox(companions::MailboxName(which.c_str()), size));
    if (!box) return 3;
    pthread_mutex_lock(&box->lock);
    std::printf("locked\n");
    std::fflush(stdout);
    os::Sleep(10000);
    return 0;
  }
  if (mode == "link-echo") {
    Loaded loaded("Vomrel7.DLL");
    os::Library* lib = loaded.lib;
    if (!lib) return 3;
    auto put = lib->Entry<void (*)(int, const void*, int)>("_BLPutRx");
    auto get = lib->Entry<int (*)(void*)>("_DLGetRx");
    unsigned char rec[125];
    get(rec);  // binds this station's socket
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < 1000; ++i) {
      if (get(rec)) {
        rec[0] = static_cast<unsigned char>(rec[0] + 1);
        put(7, rec, 125);
        return 0;
      }
      os::Sleep(10);
    }
    return 4;
  }
  return 2;
}
