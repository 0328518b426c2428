// Entry point of Zorv.dll. Loading and unloading have no effect of their own:
// every notification (process and thread attach and detach) succeeds.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
