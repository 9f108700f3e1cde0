#pragma once

// Symbols of the shared library are hidden unless marked.
#if defined(OCSDK_STATIC)
#define OCSDK_EXPORT
#else
#define OCSDK_EXPORT __attribute__((visibility("default")))
#endif
