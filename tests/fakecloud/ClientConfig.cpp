/*
 * Turns the names in a server certificate into concrete host names and writes the client settings
 * that send those hosts to a local port. RoutedHostNames supplies the list, ConnectToSetting
 * formats it, and the last two functions deliver the same pair of settings, either in memory or as
 * file text.
 */
#include "fakecloud/ClientConfig.h"

#include <algorithm>

#include "host/NQPlatformInfo.h"

namespace fakecloud {

namespace {
const char* const kServicePrefixes[] = {"iaas", "database", "audit", "identity", "objectstorage", "query"};
}

std::vector<std::string> RoutedHostNames(const std::vector<std::string>& certificateNames) {
    std::vector<std::string> hosts;
    for (const auto& name : certificateNames) {
        if (name.compare(0, 2, "*.") != 0) {
            hosts.push_back(name);
            continue;
        }
        // "*.oraclecloud.com" names no region: nothing to route for it.
        std::string domain = name.substr(1);
        // The domain keeps its leading dot: ".us-phoenix-1.oraclecloud.com" has three dots and
        // passes, ".oraclecloud.com" has two and is skipped.
        if (std::count(domain.begin(), domain.end(), '.') < 3) continue;
        for (const char* prefix : kServicePrefixes) hosts.push_back(prefix + domain);
    }
    return hosts;
}

std::string ConnectToSetting(const std::vector<std::string>& hosts, int port) {
    std::string setting;
    for (const auto& h : hosts) {
        if (!setting.empty()) setting += ",";
        // The format is libcurl's connect-to entry, host:port:target:port; the empty second field
        // matches any port.
        setting += h + "::127.0.0.1:" + std::to_string(port);
    }
    return setting;
}

void ConfigureClient(const std::string& caFile, const std::vector<std::string>& hosts, int port) {
    NQPlatformInfo::SetValue("Hostbay", "sOracleCloudCAFile", caFile);
    NQPlatformInfo::SetValue("Hostbay", "sOracleCloudConnectTo", ConnectToSetting(hosts, port));
}

std::string ClientConfigIni(const std::string& caFile, const std::vector<std::string>& hosts, int port) {
    return "[Hostbay]\nsOracleCloudCAFile=" + caFile + "\nsOracleCloudConnectTo=" + ConnectToSetting(hosts, port) +
           "\n";
}

}  // namespace fakecloud
