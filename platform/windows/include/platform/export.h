#pragma once

// The SDK defines the calling conventions; what only we declare is plain
// C++ with C linkage where the Linux build exports it.

#define ZPLATFORM_API

#ifdef __cplusplus
#define ZPLATFORM_EXTERN_C extern "C"
#else
#define ZPLATFORM_EXTERN_C
#endif
