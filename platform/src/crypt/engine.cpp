// OpenSSL's gost engine, loaded once: GOST R 34.10-2012 keys, GOST R 34.11
// digests and their CMS support come from it. The engine interface is the
// only one OpenSSL 3 offers for it.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include <openssl/engine.h>
#include <openssl/err.h>

#include "crypt_internal.h"

namespace zplatform::crypt {

void EnsureGostEngine() {
  static std::once_flag once;
  std::call_once(once, [] {
    ENGINE* engine = ENGINE_by_id("gost");
    if (engine == nullptr) {
      ERR_clear_error();
      return;
    }
    // In OpenSSL's list, so that other code of the process that asks for the
    // engine by id gets this instance rather than loading a second one.
    ENGINE_add(engine);
    if (ENGINE_init(engine) == 1) {
      // Only the engine's own algorithms change hands: it has no others.
      ENGINE_set_default(engine, ENGINE_METHOD_ALL & ~ENGINE_METHOD_RAND);
      ENGINE_finish(engine);
    }
    ENGINE_free(engine);
    ERR_clear_error();
  });
}

}  // namespace zplatform::crypt
