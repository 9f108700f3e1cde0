#pragma once

// How often this thread has decoded a PEM private key (NqcRSA::setPriKeyPEM,
// whether or not the key could be had): the work NqcRSAKeyCache saves, made
// countable without timing.

#include <cstdint>

#include "host/Export.h"

namespace ocsdk {
namespace crypto {

OCSDK_EXPORT uint64_t KeyImportsOnThisThread();

}  // namespace crypto
}  // namespace ocsdk
