// Sends one GET through the library's HTTP client and prints the answer.
// The host is the cloud's real name; OCSDK_CONFIG may name a configuration
// file whose [Hostbay] settings route it elsewhere (sOracleCloudConnectTo)
// and name the CA bundle to trust (sOracleCloudCAFile).
#include <cstdio>
#include <string>

#include "host/NQLibCurl.h"

int main(int argc, char** argv) {
    std::string url = argc > 1 ? argv[1] : "https://identity.us-phoenix-1.oraclecloud.com/20160918/ping";
    NQLibCurl client;
    if (!client.NQLibCurlInit("Content-Type: application/json", true, true)) {
        std::fprintf(stderr, "cannot initialise the HTTP client\n");
        return 1;
    }
    client.NQLibCurlFreeHttpHeaderList();
    client.NQLibCurlAppendHeader(HTTP_HDR_LINE, "Accept: application/json");
    bool ok = client.NQLibCurlSendHttpReqLog(HTTP_REQ_GET, url, nullptr, 0, false, true);
    size_t length = 0;
    const char* body = client.GetHttpResponse(length);
    std::printf("status %lld\n%.*s\n", static_cast<long long>(client.GetHttpErrorCode()), static_cast<int>(length),
                body ? body : "");
    return ok ? 0 : 1;
}
