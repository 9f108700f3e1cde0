#pragma once

// Where a platform-service job is read. The service names a job by a URL
// (the "location" header of a backup or restore, or a "target_uri" member);
// every request carries the account's credentials, so a job is only read
// from the connection's own server.

#include <string>

#include "host/Export.h"
#include "internal/RequestText.h"

namespace OracleCloudSDKWrapper {
namespace internal {

// The value of a response header line as the connection gives it
// ("Location: <value>\r\n"): the text after "<name>:" and its blanks,
// trimmed. Empty when the line is not a header of that name.
OCSDK_EXPORT std::string HeaderValue(const std::string& line, const std::string& name);

// The request path, relative to server (the connection's getServer()), of a
// job location. A relative location is taken without its leading "/"; an
// absolute URL ("scheme://host[:port]/path" or "//host/path") only when its
// scheme and host equal the server's (the server's scheme is https, as the
// connection sends), by its path. Anything else, an empty location, or a
// path that the Classic name rule refuses, is refused: Error line, last
// error, false, path untouched.
OCSDK_EXPORT bool JobLocationPath(const Refusals& refusals, const std::string& server, const std::string& location,
                                  std::string& path);

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
