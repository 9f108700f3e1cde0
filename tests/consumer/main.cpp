// Builds against the installed package only, and uses exported classes of
// several layers so that a missing export fails to link.
#include <cstdio>
#include <vector>

#include "oci/OracleCloudInfrastructureQueries.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "records/OracleCloudRecords.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;

int main() {
    COracleCloudInfrastructureParser parser;
    std::vector<SVMInfoLib> vms;
    bool parsed = parser.ParseList(R"([{"id": "ocid1.instance.oc1..a", "displayName": "web1"}])", vms);
    COracleCloudInfrastructureConnection connection(&parser);
    COracleCloudInfrastructureQueries queries(&connection, &parser);
    std::printf("consumer parsed=%d vms=%zu name=%s\n", parsed, vms.size(), vms.empty() ? "" : vms[0].strName.c_str());
    return parsed && vms.size() == 1 && vms[0].strName == "web1" ? 0 : 1;
}
