#pragma once

// Functions that stand in for platform calls keep C linkage and are the only
// visible symbols of libzplatform.so.
#if defined(ZPLATFORM_BUILDING)
#define ZPLATFORM_API __attribute__((visibility("default")))
#else
#define ZPLATFORM_API
#endif

#ifdef __cplusplus
#define ZPLATFORM_EXTERN_C extern "C"
#else
#define ZPLATFORM_EXTERN_C
#endif

#define WINAPI
#define STDAPICALLTYPE
#define STDMETHODCALLTYPE
