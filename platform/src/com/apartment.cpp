// Apartments cost nothing here: every object of the layer is free-threaded.
// The calls keep the platform's answers (S_OK the first time on a thread,
// S_FALSE after, RPC_E_CHANGED_MODE for a different model) so that callers
// pair them as they would on the platform; nothing requires them.

#include "platform/objbase.h"

namespace {

struct ThreadApartment {
  unsigned count = 0;
  DWORD model = 0;
};

thread_local ThreadApartment t_apartment;

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
  const DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
  if (t_apartment.count > 0) {
    if (t_apartment.model != model) return RPC_E_CHANGED_MODE;
    ++t_apartment.count;
    return S_FALSE;
  }
  t_apartment.model = model;
  t_apartment.count = 1;
  return S_OK;
}

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  if (t_apartment.count > 0) --t_apartment.count;
}
