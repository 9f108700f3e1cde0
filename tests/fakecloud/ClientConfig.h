#pragma once

#include <string>
#include <vector>

// Points the library's HTTP client at a local fake cloud: the cloud's real
// host names are routed to 127.0.0.1 while names, SNI and certificates are
// checked as usual.
namespace fakecloud {

// Concrete host names for the names of a server certificate: a wildcard
// "*.<region>.oraclecloud.com" stands for every OCI service host of the region.
std::vector<std::string> RoutedHostNames(const std::vector<std::string>& certificateNames);

// "sOracleCloudConnectTo" value sending each host, on any port, to 127.0.0.1:port.
std::string ConnectToSetting(const std::vector<std::string>& hosts, int port);

// Sets "sOracleCloudCAFile" and "sOracleCloudConnectTo" in the in-memory configuration.
void ConfigureClient(const std::string& caFile, const std::vector<std::string>& hosts, int port);

// The same two settings as the text of a configuration file (section [Hostbay]).
std::string ClientConfigIni(const std::string& caFile, const std::vector<std::string>& hosts, int port);

}  // namespace fakecloud
