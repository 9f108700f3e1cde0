#pragma once

// What the sources of the fake tenancy share: the API's path pieces,
// lookups of live resources and the services' text rules. Not for tests.

#include <string>
#include <vector>

#include "fakecloud/FakeOciTenancy.h"

namespace fakecloud {
namespace tenancy_internal {

// Version prefix of the core, identity and database paths.
inline const std::string kApi = "/20160918";
// One path segment, captured.
inline const std::string kId = "([^/]+)";

template <class T>
T* findLive(std::vector<T>& items, const std::string& id) {
    for (auto& r : items)
        if (!r.gone && r.id == id) return &r;
    return nullptr;
}

// A live resource of the call's region.
template <class T>
T* findHere(const OciCall& call, std::vector<T>& items, const std::string& id) {
    T* r = findLive(items, id);
    return r && call.InRegion(*r) ? r : nullptr;
}

std::string lowerText(std::string s);

// The short code of a region in identifiers ("phx"); the name itself when
// the realm does not know it.
std::string regionCode(const OciTenancyState& state, const std::string& region);

// One pass of percent-decoding; "+" becomes a blank only where asked (query
// components), not in path segments. False on a malformed escape.
bool percentDecode(const std::string& in, std::string& out, bool plusIsBlank);

std::string base64(const std::string& bytes);

}  // namespace tenancy_internal
}  // namespace fakecloud
