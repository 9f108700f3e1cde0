#pragma once

// The request steps that the OCI operations share, each logged under the
// calling operation's name, with the operation's last-error holder.

#include <string>

#include "host/OtDebug.h"
#include "interfaces/OracleCloudBaseOperations.h"
#include "internal/RequestText.h"
#include "json/NqJson.h"
#include "json/json_spirit.h"
#include "oci/internal/OciPaths.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {
namespace internal {

struct OciRequest {
    COracleCloudBaseOperations& ops;
    COracleCloudBaseConnection& conn;
    const OtDebug& log;
    const char* func;

    // Refusals set the operation's last error.
    Refusals Refusing() const { return Refusals{log, func, &ops}; }

    // prefix, the id as one path segment, suffix; an empty or unsafe id is
    // refused and nothing may be sent.
    bool Path(const std::string& prefix, const std::string& id, std::string& path,
              const std::string& suffix = std::string()) const {
        return OciResourcePath(Refusing(), prefix, id, path, suffix);
    }

    // The text of body; an empty text means nothing was formed and nothing
    // may be sent.
    bool Form(const json_spirit::mObject& body, const char* notFormed, std::string& text) const {
        text = NqJson::Serialize(body);
        if (!text.empty()) return true;
        log.Error(func, "%s", notFormed);
        return false;
    }

    // A refusal keeps the service's message as the last error.
    bool Post(EOracleServiceType service, const std::string& path, const std::string& text, std::string& reply) const {
        conn.setService(service);
        if (conn.post(path, text, reply)) return true;
        ops.SetLastErrorFromResponse(reply);
        return false;
    }

    bool PostJson(EOracleServiceType service, const std::string& path, const json_spirit::mObject& body,
                  const char* notFormed, std::string& reply) const {
        std::string text;
        return Form(body, notFormed, text) && Post(service, path, text, reply);
    }

    // The shared delete; failure is one line at Error, or Debug when asked.
    bool Delete(EOracleServiceType service, const std::string& path, const char* failure = nullptr,
                bool failureAtDebug = false) const {
        conn.setService(service);
        if (ops.DeleteObjectFromLink(path)) return true;
        if (failure && failureAtDebug)
            log.Debug(func, "%s", failure);
        else if (failure)
            log.Error(func, "%s", failure);
        return false;
    }

    // The record of a reply; a reply that does not parse is logged at Error.
    template <typename T>
    bool Parse(COracleCloudParser& parser, const std::string& reply, T& record, const char* notParsed) const {
        if (parser.ParseObject(reply, record)) return true;
        log.Error(func, "%s", notParsed);
        return false;
    }
};

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
