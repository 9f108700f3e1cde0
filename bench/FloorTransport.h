#pragma once

// The floor clients' transport: one libcurl easy handle to the fake cloud
// (its test CA and connect-to routes from the settings, as the library
// reads them), each body's bytes kept in one reused buffer, and the value of
// one response header kept.

#include <curl/curl.h>
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/JTString.h"
#include "host/NQPlatformInfo.h"

namespace bench {

class FloorTransport {
public:
    // header: the response header whose value is kept ("name:"); with
    // pairOnly the value ends at its first ";", as a cookie's pair does.
    FloorTransport(const char* header, bool pairOnly) : m_header(header), m_pairOnly(pairOnly) {
        NQPlatformInfo config;
        std::string caFile, connectTo;
        config.getStringTrim("Hostbay", "sOracleCloudCAFile", caFile);
        config.getStringTrim("Hostbay", "sOracleCloudConnectTo", connectTo);
        std::vector<std::string> entries;
        JTString::Split(connectTo, ",", entries);
        for (const auto& e : entries)
            if (!e.empty()) m_connectTo = curl_slist_append(m_connectTo, e.c_str());

        m_body.reserve(1 << 20);
        m_curl = curl_easy_init();
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(m_curl, CURLOPT_TCP_KEEPALIVE, 1L);
        if (!caFile.empty()) curl_easy_setopt(m_curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(m_curl, CURLOPT_CONNECT_TO, m_connectTo);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &FloorTransport::onBody);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &FloorTransport::onHeader);
        curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    }
    ~FloorTransport() {
        curl_easy_cleanup(m_curl);
        curl_slist_free_all(m_connectTo);
    }
    FloorTransport(const FloorTransport&) = delete;
    FloorTransport& operator=(const FloorTransport&) = delete;

    CURL* Handle() const { return m_curl; }
    size_t Bytes() const { return m_bytes; }
    // The kept header's value; left as it was by an answer without one.
    std::string& HeaderValue() { return m_value; }

    // One request of url with the given header lines (empty ones left out),
    // its method and body as set on the handle; true when it answers expected.
    template <size_t N>
    bool Perform(const std::string& url, const std::string (&lines)[N], long expected) {
        curl_slist* headers = nullptr;
        for (const auto& l : lines)
            if (!l.empty()) headers = curl_slist_append(headers, l.c_str());
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
        m_body.clear();
        CURLcode rc = curl_easy_perform(m_curl);
        long status = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headers);
        if (rc != CURLE_OK || status != expected) {
            std::fprintf(stderr, "floor %s: %s, HTTP %ld\n", url.c_str(), curl_easy_strerror(rc), status);
            return false;
        }
        m_bytes += m_body.size();
        return true;
    }

private:
    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        static_cast<FloorTransport*>(self)->m_body.append(data, size * count);
        return size * count;
    }
    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        FloorTransport& self = *static_cast<FloorTransport*>(user);
        const size_t n = size * count, nameLength = self.m_header.size();
        if (n > nameLength && strncasecmp(data, self.m_header.c_str(), nameLength) == 0) {
            std::string value(data + nameLength, n - nameLength);
            if (self.m_pairOnly) value = value.substr(0, value.find(';'));
            JTString::Trim(value, " \t\r\n");
            self.m_value = value;
        }
        return n;
    }

    const std::string m_header;
    const bool m_pairOnly;
    curl_slist* m_connectTo = nullptr;
    CURL* m_curl = nullptr;
    std::string m_body;
    size_t m_bytes = 0;
    std::string m_value;
};

}  // namespace bench
