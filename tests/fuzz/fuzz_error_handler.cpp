// The last-error holder with any response body, over the Classic parser,
// the OCI parser and no parser. An empty body keeps the earlier text; any
// other body sets the JSON text of its "message" member (a string with its
// quotes), or "" when the body is not a JSON object, "message" is null or
// missing, or there is no parser to read it. Nothing throws, and no log line
// mentions a password.

#include "FuzzSupport.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "json/json_spirit.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "parsing/OracleCloudParser.h"

using namespace OracleCloudSDKWrapper;

namespace {

const char kEarlier[] = "earlier error";

std::string ExpectedMessage(const std::string& body) {
    json_spirit::mValue top;
    if (!json_spirit::read(body, top) || top.type() != json_spirit::obj_type) return std::string();
    auto it = top.get_obj().find("message");
    if (it == top.get_obj().end() || it->second.is_null()) return std::string();
    return json_spirit::write(it->second);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CaptureLog(fuzz::CheckNoPasswordLine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static COracleCloudParser classic;
    static COracleCloudInfrastructureParser oci;
    const std::string body = fuzz::Text(data, size);
    const std::string expected = body.empty() ? kEarlier : ExpectedMessage(body);
    try {
        for (COracleCloudParser* parser :
             {static_cast<COracleCloudParser*>(&classic), static_cast<COracleCloudParser*>(&oci)}) {
            COracleCloudErrorHandler holder(parser);
            holder.SetLastError(kEarlier);
            holder.SetLastErrorFromResponse(body);
            FUZZ_CHECK(holder.GetLastError() == expected);
        }
        COracleCloudErrorHandler alone;
        alone.SetLastError(kEarlier);
        alone.SetLastErrorFromResponse(body);
        FUZZ_CHECK(alone.GetLastError() == (body.empty() ? kEarlier : ""));
    } catch (...) {
        FUZZ_CHECK(!"the last-error holder let an exception through");
    }
    return 0;
}
