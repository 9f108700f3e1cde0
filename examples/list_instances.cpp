// Lists the compartments and instances of an OCI tenancy and shows one
// instance in detail.
//   list_instances [account-file]
// The account file (default: $OCSDK_ACCOUNT_FILE) is the account.ini that the
// local fake cloud writes; see OciAccountFile.h for its keys.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "examples/OciAccountFile.h"
#include "oci/OracleCloudInfrastructureQueries.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "records/OracleCloudRecords.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;

namespace {

const size_t kShown = 5;

int fail(const char* what, const COracleCloudErrorHandler& source) {
    const std::string reason = source.GetLastError();
    std::fprintf(stderr, "%s failed%s%s\n", what, reason.empty() ? "" : ": ", reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* fromEnv = std::getenv("OCSDK_ACCOUNT_FILE");
    const std::string accountFile = argc > 1 ? argv[1] : (fromEnv ? fromEnv : "");
    if (argc > 2 || accountFile.empty()) {
        std::fprintf(stderr, "usage: list_instances <account-file>   (or set OCSDK_ACCOUNT_FILE)\n");
        return 2;
    }
    SOciAccount account;
    std::string error;
    if (!ReadOciAccountFile(accountFile, account, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Before the connection is made: it reads its settings when constructed.
    UseOciAccountConfig(account);

    COracleCloudInfrastructureParser parser;
    COracleCloudInfrastructureConnection connection(&parser);
    if (!connection.connect(account.tenancy, account.user, account.passPhrase, ORACLE_SERVICE_IAAS))
        return fail("Connect", connection);
    COracleCloudInfrastructureQueries queries(&connection, &parser);
    if (!queries.CheckConnection()) return fail("CheckConnection", queries);
    std::printf("Connected to tenancy %s in region %s\n", account.tenancy.c_str(), connection.getRegion().c_str());

    std::vector<SContainerInfoLib> compartments;
    if (!queries.GetContainerInfoList(compartments, "", 0, "")) return fail("GetContainerInfoList", queries);
    std::printf("%zu compartments:\n", compartments.size());
    for (const auto& c : compartments) std::printf("  %-24s %s\n", c.strName.c_str(), c.strId.c_str());

    std::vector<SVMInfoLib> instances;
    if (!queries.GetVMInfoList(instances, 0, "")) return fail("GetVMInfoList", queries);
    std::printf("%zu instances (terminated ones left out), the first %zu:\n", instances.size(),
                instances.size() < kShown ? instances.size() : kShown);
    for (size_t i = 0; i < instances.size() && i < kShown; ++i) {
        const SVMInfoLib& vm = instances[i];
        std::printf("  %-16s %-8s %-15s %s\n", vm.strName.c_str(), vm.strLifecycleState.c_str(), vm.strShape.c_str(),
                    vm.strAvailabilityDomain.c_str());
    }
    if (instances.empty()) return 0;

    // The guest, network and disk details cost a few requests per instance,
    // so they are fetched for one instance only.
    SVMInfoLib vm;
    const UINT64 mask = VM_PROP_VM_GUEST_INFO | VM_PROP_VM_NW_LIST | VM_PROP_VM_DISK_LIST;
    if (!queries.GetVMInfo("", instances.front().strId, vm, mask, "")) return fail("GetVMInfo", queries);
    std::printf("Instance %s\n", vm.strName.c_str());
    std::printf("  id             %s\n", vm.strId.c_str());
    std::printf("  state          %s\n", vm.strLifecycleState.c_str());
    std::printf("  shape          %s (%d OCPUs, %llu MB)\n", vm.strShape.c_str(), vm.nOcpus,
                static_cast<unsigned long long>(vm.ullMemoryInMB));
    std::printf("  guest OS       %s\n", vm.strOperatingSystem.c_str());
    std::printf("  public IP      %s\n", vm.strIpAddress.empty() ? "(none)" : vm.strIpAddress.c_str());
    // Shown only as present: the initial password is a secret.
    if (!vm.strAdministratorPassword.empty()) std::printf("  initial password is set\n");
    for (const auto& nic : vm.vecVnics)
        std::printf("  VNIC           %s private %s\n", nic.strName.c_str(), nic.strPrivateIp.c_str());
    for (const auto& disk : vm.vecDisks)
        std::printf("  disk           %s %llu GB%s\n", disk.strName.c_str(),
                    static_cast<unsigned long long>(disk.ullSizeInBytes >> 30), disk.bBootable ? " (boot)" : "");
    return 0;
}
