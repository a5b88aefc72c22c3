#pragma once

// The loop of a late-bound property get: the member's DISPID looked up once,
// then one IDispatch::Invoke per iteration, the result cleared each time.

#include <benchmark/benchmark.h>

#include "platform/atl/atlbase.h"

namespace bench {

inline void LateBoundGet(benchmark::State& state, IDispatch* dispatch, const char16_t* member) {
  LPOLESTR name = const_cast<LPOLESTR>(member);
  DISPID id = DISPID_UNKNOWN;
  if (dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id) != S_OK) {
    state.SkipWithError("GetIDsOfNames failed");
    return;
  }
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  for (auto _ : state) {
    VARIANT result;
    VariantInit(&result);
    dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    benchmark::DoNotOptimize(result);
    VariantClear(&result);
  }
}

}  // namespace bench
