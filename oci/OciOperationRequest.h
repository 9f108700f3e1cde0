#pragma once

// The request steps that the OCI operations share, each logged under the
// calling operation's name. Included by the library's own sources only.

#include <initializer_list>
#include <string>

#include "host/OtDebug.h"
#include "interfaces/OracleCloudBaseOperations.h"
#include "json/NqJson.h"
#include "json/json_spirit.h"
#include "internal/RequestText.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

using internal::CheckPathSegments;

namespace oci_ops {

struct Request {
    COracleCloudBaseOperations& ops;
    COracleCloudBaseConnection& conn;
    const OtDebug& log;
    const char* func;

    bool Segments(std::initializer_list<std::string> ids) const { return CheckPathSegments(log, func, ids); }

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

}  // namespace oci_ops

}  // namespace OracleCloudSDKWrapper
