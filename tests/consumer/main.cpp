// Builds against the installed package only, and uses exported classes of
// several layers so that a missing export fails to link. Sends nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "facade/OracleCloudWrapper.h"
#include "legacy/OracleCloudConnection.h"
#include "legacy/OracleCloudOperations.h"
#include "legacy/OracleCloudQueries.h"
#include "oci/OracleCloudInfrastructureQueries.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "records/OracleCloudRecords.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;

namespace {

// One facade of each generation checks a restore record, which needs no
// connection: a complete one passes, one without a shape does not.
bool facadeChecks(EOracleCloudType type) {
    COracleCloudWrapper cloud(type);
    SVMInfoLib vm;
    vm.strName = "web1";
    vm.strUserAccount = "owner";
    vm.strShape = "VM.Standard2.1";
    SDiskInfoLib boot;
    boot.strFullName = "boot1";
    boot.nIndex = 1;
    boot.bBootable = true;
    vm.vecDisks.push_back(boot);
    const bool complete = cloud.ValidateInstanceInfoForRestore(vm);
    vm.strShape.clear();
    const bool withoutShape = cloud.ValidateInstanceInfoForRestore(vm);
    const std::string region = cloud.GetDefaultRegion();
    std::printf("consumer facade type=%d complete=%d without-shape=%d region=%s\n", static_cast<int>(type), complete,
                withoutShape, region.c_str());
    return complete && !withoutShape;
}

}  // namespace

int main() {
    COracleCloudInfrastructureParser parser;
    std::vector<SVMInfoLib> vms;
    bool parsed = parser.ParseList(R"([{"id": "ocid1.instance.oc1..a", "displayName": "web1"}])", vms);
    COracleCloudInfrastructureConnection connection(&parser);
    COracleCloudInfrastructureQueries queries(&connection, &parser);
    std::printf("consumer parsed=%d vms=%zu name=%s\n", parsed, vms.size(), vms.empty() ? "" : vms[0].strName.c_str());
    const bool facades = facadeChecks(ORACLE_CLOUD_TYPE_INFRASTRUCTURE) && facadeChecks(ORACLE_CLOUD_TYPE_CLASSIC);

    // The legacy Classic stack: nothing is sent before connect.
    COracleCloudConnection legacyConnection;
    COracleCloudQueries legacyQueries(&legacyConnection, &parser);
    COracleCloudOperations legacyOperations(&legacyConnection, &parser);
    legacyOperations.SetOperationTimeout(60);
    const int slot = legacyQueries.GetAvailableIndexPos(SVMInfoLib());
    std::printf("consumer legacy slot=%d connected=%d\n", slot, legacyConnection.checkConnection());
    return parsed && vms.size() == 1 && vms[0].strName == "web1" && facades && slot == 1 ? 0 : 1;
}
