#include "facade/OracleCloudWrapper.h"

#include "classic/OracleCloudClassicOperations.h"
#include "classic/OracleCloudClassicQueries.h"
#include "facade/internal/LastError.h"
#include "facade/internal/WrapperParts.h"
#include "interfaces/OracleCloudBaseOperations.h"
#include "interfaces/OracleCloudBaseQueries.h"
#include "oci/OracleCloudInfrastructureOperations.h"
#include "oci/OracleCloudInfrastructureQueries.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudClassicConnection.h"
#include "transport/OracleCloudInfrastructureConnection.h"

namespace OracleCloudSDKWrapper {

using internal::KeepLastError;

namespace {

// Components are built in this order: parser, connection, queries, operations.
template <class Parser, class Connection, class Queries, class Operations>
void Build(COracleCloudParser*& parser, COracleCloudBaseConnection*& connection, COracleCloudBaseQueries*& queries,
           COracleCloudBaseOperations*& operations) {
    // The parser is the only part that needs nothing else, and the three constructors below all
    // take it, so it has to exist first. It is stored through a base pointer, so Parser must be
    // COracleCloudParser or derive from it.
    parser = new Parser();
    // The parser is passed as the base pointer, and the same pointer goes to the queries and
    // operations, so the three share one parser instance.
    connection = new Connection(parser);
    // Queries and operations get the same connection pointer, which is why a login made through
    // pConnection in Connect serves both of them.
    queries = new Queries(connection, parser);
    // Operations are not given the queries object; the two meet only in the facade. The parameters
    // are references to the facade's members, so the components are in place as soon as this
    // function returns.
    operations = new Operations(connection, parser);
}

}  // namespace

// The four pointers start as null and Build fills them through references, which is why the body
// assigns nothing itself. Logging in is left to Connect.
COracleCloudWrapper::COracleCloudWrapper(EOracleCloudType type)
    : pConnection(nullptr), pParser(nullptr), pQueries(nullptr), pOperations(nullptr), nCloudType(type) {
    // Only one value is tested, so an unexpected type is not rejected: 2 takes this branch, while
    // 0, 1 or 3 would all build the Classic components.
    if (type == ORACLE_CLOUD_TYPE_INFRASTRUCTURE) {
        // The four classes must be of the same generation. The constructors are called with base
        // pointers, so a mixed set, such as Classic queries on the OCI connection, would still
        // compile and the mistake would show only at run time.
        Build<COracleCloudInfrastructureParser, COracleCloudInfrastructureConnection, COracleCloudInfrastructureQueries,
              COracleCloudInfrastructureOperations>(pParser, pConnection, pQueries, pOperations);
    } else {
        // Classic uses COracleCloudParser itself, the very type pParser points to, whereas the OCI
        // branch supplies a parser class derived from it.
        Build<COracleCloudParser, COracleCloudClassicConnection, COracleCloudClassicQueries,
              COracleCloudClassicOperations>(pParser, pConnection, pQueries, pOperations);
    }
}

// Stores ready-made components instead of building them. Nothing checks that they fit the type, so
// the caller must pass parts of the generation that type names: SetWebProxy decides by nCloudType,
// not by looking at the connection. The parts must come from new and belong to nobody else,
// because the destructor deletes them.
COracleCloudWrapper::COracleCloudWrapper(EOracleCloudType type, COracleCloudParser* parser,
                                         COracleCloudBaseConnection* connection, COracleCloudBaseQueries* queries,
                                         COracleCloudBaseOperations* operations)
    : pConnection(connection), pParser(parser), pQueries(queries), pOperations(operations), nCloudType(type) {}

// Queries and operations point into the connection and the parser, so they go first.
COracleCloudWrapper::~COracleCloudWrapper() {
    // Deleting a null pointer does nothing, so a facade assembled with some parts left null can
    // still be destroyed. The objects are deleted through base pointers, so the base classes need
    // virtual destructors for the derived parts to be cleaned up.
    delete pOperations;
    delete pQueries;
    delete pParser;
    delete pConnection;
}

// Assembles a facade from given parts by way of the private constructor, which it may call because
// the class names WrapperParts as a friend. The returned pointer owns the facade and the facade
// owns the parts, so releasing that one pointer destroys all of them.
std::unique_ptr<COracleCloudWrapper> internal::WrapperParts::Make(EOracleCloudType type, COracleCloudParser* parser,
                                                                  COracleCloudBaseConnection* connection,
                                                                  COracleCloudBaseQueries* queries,
                                                                  COracleCloudBaseOperations* operations) {
    // A plain new is needed here: std::make_unique would call the constructor from inside the
    // standard library, which the friendship does not cover.
    return std::unique_ptr<COracleCloudWrapper>(new COracleCloudWrapper(type, parser, connection, queries, operations));
}

// ---- Start-up and accessors ----

bool COracleCloudWrapper::Connect(const std::string& server, const std::string& user, const std::string& password,
                                  EOracleServiceType serviceType) {
    // The connection did the work, so its error text is the one to keep. Returning at once
    // matters: going on to the check query after a failed login could replace the real reason with
    // a follow-up error.
    if (!KeepLastError(pConnection->connect(server, user, password, serviceType), *pConnection, strLastError))
        return false;
    // A successful login is not yet success for the caller. The check query has the last word, so
    // Connect can return false with an error text that comes from the queries rather than from the
    // connection.
    return CheckConnection();
}

// Connect ends with this same test, so a caller can repeat it later to see whether the session
// still works without passing the credentials again.
bool COracleCloudWrapper::CheckConnection() {
    // The query runs while the arguments are evaluated, so it has finished before KeepLastError
    // starts and the error text in *pQueries belongs to this call. The object passed second must
    // be the one called in the first argument; another component would supply the text of some
    // unrelated call. The other KeepLastError calls in this file rely on the same pairing.
    return KeepLastError(pQueries->CheckConnection(), *pQueries, strLastError);
}

bool COracleCloudWrapper::SetWebProxy(const std::string& host, const std::string& user, const std::string& password) {
    // On Classic this only adds a log line and does not end the method. The call below still takes
    // place, so a true result there does not mean that traffic goes through the proxy.
    if (nCloudType != ORACLE_CLOUD_TYPE_INFRASTRUCTURE)
        Debug(__PRETTY_FUNCTION__, "The Classic connection uses no web proxy; the setting is kept but not applied");
    // The connection's answer is returned as it is and strLastError is not touched, so
    // GetLastError does not explain a false from here.
    return pConnection->SetWebProxy(host, user, password);
}

bool COracleCloudWrapper::SetOperationTimeout(unsigned int seconds) {
    // The public constructor always creates the operations object, so null can occur only when the
    // parts were handed in through WrapperParts::Make.
    if (pOperations == nullptr) return false;
    // The limit goes to the operations object alone; the queries and the connection are not told.
    // WaitForBoot, which is a query, therefore takes its own timeout as an argument.
    pOperations->SetOperationTimeout(seconds);
    return true;
}

// Reads the region from the connection at the time of the call. It is the same current region that
// applies where a method of this class does not pass a region on.
std::string COracleCloudWrapper::GetDefaultRegion() { return pConnection->getRegion(); }

// The forwarders hand the components copies of their inputs (the
// std::string(...) and record temporaries below): an input may be a member
// of the record or list the component writes, or one of its output texts.

// ---- Queries that only forward; the instance and template ones keep the
// facade's last error as it was ----

bool COracleCloudWrapper::GetVMInfo(const std::string& name, const std::string& id, SVMInfoLib& vm, UINT64 mask,
                                    const std::string& region) {
    return pQueries->GetVMInfo(std::string(name), std::string(id), vm, mask, std::string(region));
}

bool COracleCloudWrapper::GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64 mask, const std::string& region) {
    return pQueries->GetVMInfoList(list, mask, std::string(region));
}

bool COracleCloudWrapper::GetVMInfoListForHost(std::vector<SVMInfoLib>& list, const std::string& hostId,
                                               const std::string& hostName, UINT64 mask, const std::string& region) {
    return pQueries->GetVMInfoListForHost(list, std::string(hostId), std::string(hostName), mask, std::string(region));
}

bool COracleCloudWrapper::GetTemplateInfoList(std::vector<SVMInfoLib>& list, const std::string& compartment,
                                              UINT64 mask, UINT64 mask2, const std::string& region) {
    return pQueries->GetTemplateInfoList(list, std::string(compartment), mask, mask2, std::string(region));
}

bool COracleCloudWrapper::GetTemplateInfoListFilterByName(std::vector<SVMInfoLib>& list, const std::string& name,
                                                          const std::string& compartment, UINT64 mask, UINT64 mask2,
                                                          const std::string& region) {
    return pQueries->GetTemplateInfoListFilterByName(list, std::string(name), std::string(compartment), mask, mask2,
                                                     std::string(region));
}

bool COracleCloudWrapper::GetTemplateInfo(const std::string& id, SVMInfoLib& record, const std::string& region) {
    return pQueries->GetTemplateInfo(std::string(id), record, std::string(region));
}

// The region is not passed on: the connection's current region applies.
bool COracleCloudWrapper::GetInstanceShapeListForImage(std::vector<SInstanceShapeInfoLib>& list,
                                                       const std::string& compartment, const std::string& image,
                                                       const std::string& availabilityDomain,
                                                       const std::string& /*region*/) {
    return pQueries->GetInstanceShapeListForImage(list, std::string(compartment), std::string(image),
                                                  std::string(availabilityDomain), std::string());
}

bool COracleCloudWrapper::WaitForBoot(SVMInfoLib& vm, int timeoutSeconds, bool waitForIP, const std::string& region) {
    return pQueries->WaitForBoot(vm, timeoutSeconds, waitForIP, std::string(region));
}

// ---- Queries that forward and copy the queries' last error ----

bool COracleCloudWrapper::GetDBInstanceInfo(const std::string& name, SOracleDBInstanceInfoLib& db) {
    return KeepLastError(pQueries->GetDBInstanceInfo(std::string(name), db), *pQueries, strLastError);
}

bool COracleCloudWrapper::GetDBInstanceList(std::vector<SOracleDBInstanceInfoLib>& list) {
    // The list is not cleared here, so what becomes of entries already in it is up to the queries
    // object. The same goes for the other list methods of this class that only forward.
    return KeepLastError(pQueries->GetDBInstanceList(list), *pQueries, strLastError);
}

bool COracleCloudWrapper::GetSSHKeysList(std::vector<SOracleSSHKeyLib>& list) {
    return KeepLastError(pQueries->GetSSHKeysList(list), *pQueries, strLastError);
}

bool COracleCloudWrapper::GetSSHKeyByName(const std::string& name, SOracleSSHKeyLib& key) {
    return KeepLastError(pQueries->GetSSHKeyByName(std::string(name), key), *pQueries, strLastError);
}

bool COracleCloudWrapper::GetComputeNodeList(const std::string& name, std::vector<SOracleDBComputeNodeLib>& list) {
    return KeepLastError(pQueries->GetComputeNodeList(std::string(name), list), *pQueries, strLastError);
}

bool COracleCloudWrapper::QueryBackupRestoreJobStatus(const std::string& url, SOracleJobInfoLib& job) {
    return KeepLastError(pQueries->QueryBackupRestoreJobStatus(std::string(url), job), *pQueries, strLastError);
}

bool COracleCloudWrapper::GetJavaInstanceList(std::vector<SJavaInstanceInfoLib>& list) {
    return KeepLastError(pQueries->GetJavaInstanceList(list), *pQueries, strLastError);
}

bool COracleCloudWrapper::GetMySQLInstanceList(std::vector<SMySQLInstanceInfoLib>& list) {
    return KeepLastError(pQueries->GetMySQLInstanceList(list), *pQueries, strLastError);
}

bool COracleCloudWrapper::QueryJavaMySQLBackupRestoreJobStatus(const std::string& url, SJavaMySQLJobInfoLib& job) {
    return KeepLastError(pQueries->QueryJavaMySQLBackupRestoreJobStatus(std::string(url), job), *pQueries,
                         strLastError);
}

bool COracleCloudWrapper::GetDbSystemList(std::vector<SOCIDbSystemInfoLib>& list, const std::string& compartment) {
    return KeepLastError(pQueries->GetDbSystemList(list, std::string(compartment)), *pQueries, strLastError);
}

bool COracleCloudWrapper::GetDatabaseList(std::vector<SOCIDatabaseInfoLib>& list, const std::string& compartment,
                                          const std::string& dbHome) {
    return KeepLastError(pQueries->GetDatabaseList(list, std::string(compartment), std::string(dbHome)), *pQueries,
                         strLastError);
}

bool COracleCloudWrapper::GetDbBackupList(std::vector<SOCIDbBackupInfoLib>& list, const std::string& compartment,
                                          const std::string& database) {
    return KeepLastError(pQueries->GetDbBackupList(list, std::string(compartment), std::string(database)), *pQueries,
                         strLastError);
}

bool COracleCloudWrapper::GetDbHomeList(std::vector<SOCIDbHomeInfoLib>& list, const std::string& compartment,
                                        const std::string& dbSystem) {
    return KeepLastError(pQueries->GetDbHomeList(list, std::string(compartment), std::string(dbSystem)), *pQueries,
                         strLastError);
}

bool COracleCloudWrapper::GetDbNodeList(std::vector<SOCIDbNodeInfoLib>& list, const std::string& compartment,
                                        const std::string& dbSystem) {
    return KeepLastError(pQueries->GetDbNodeList(list, std::string(compartment), std::string(dbSystem)), *pQueries,
                         strLastError);
}

bool COracleCloudWrapper::GetDatabaseInfo(SOCIDatabaseInfoLib& database, const std::string& id) {
    return KeepLastError(pQueries->GetDatabaseInfo(database, std::string(id)), *pQueries, strLastError);
}

bool COracleCloudWrapper::GetDbBackupInfo(SOCIDbBackupInfoLib& backup, const std::string& id) {
    return KeepLastError(pQueries->GetDbBackupInfo(backup, std::string(id)), *pQueries, strLastError);
}

// Regions, containers and availability domains are always listed without details.
bool COracleCloudWrapper::GetRegionList(std::vector<SRegionInfoLib>& list) {
    // The 0 is fixed here, so a caller of the facade cannot ask for more detail on a region.
    return KeepLastError(pQueries->GetRegionInfoList(list, 0), *pQueries, strLastError);
}

bool COracleCloudWrapper::GetSubscribedRegionList(std::vector<SRegionInfoLib>& list) {
    return KeepLastError(pQueries->GetSubscribedRegionInfoList(list, 0), *pQueries, strLastError);
}

bool COracleCloudWrapper::GetContainerInfoList(std::vector<SContainerInfoLib>& list, const std::string& parent,
                                               const std::string& region) {
    return KeepLastError(pQueries->GetContainerInfoList(list, std::string(parent), 0, std::string(region)), *pQueries,
                         strLastError);
}

bool COracleCloudWrapper::GetContainerInfo(const std::string& name, const std::string& id, SContainerInfoLib& container,
                                           const std::string& /*extra*/, const std::string& region) {
    return KeepLastError(
        pQueries->GetContainerInfo(std::string(name), std::string(id), container, 0, std::string(region)), *pQueries,
        strLastError);
}

bool COracleCloudWrapper::GetAvailabilityDomainList(std::vector<SAvailabilityDomainInfoLib>& list,
                                                    const std::string& compartment, const std::string& region) {
    return KeepLastError(pQueries->GetAvailabilityDomainList(list, 0, std::string(compartment), std::string(region)),
                         *pQueries, strLastError);
}

// These two always work in the connection's current region.
bool COracleCloudWrapper::GetBootVolumeAttachmentForInstance(const std::string& instance,
                                                             const std::string& availabilityDomain,
                                                             const std::string& compartment,
                                                             SStorageAttachmentInfoLib& attachment) {
    return KeepLastError(
        pQueries->GetBootVolumeAttachmentForInstance(std::string(instance), std::string(availabilityDomain),
                                                     std::string(compartment), attachment, std::string()),
        *pQueries, strLastError);
}

bool COracleCloudWrapper::CheckIfDiskExists(const std::string& volume, bool& exists) {
    // Two answers come back: the return value says whether the query worked, and exists says
    // whether the disk is there. A false return must not be read as a missing disk.
    return KeepLastError(pQueries->CheckIfDiskExists(volume, exists, std::string()), *pQueries, strLastError);
}

// The region is not passed on: the connection's current region applies.
bool COracleCloudWrapper::GetBucketListForCompartment(std::vector<SStorageBucketInfoLib>& list,
                                                      const std::string& compartment, UINT64 mask,
                                                      const std::string& /*region*/) {
    return KeepLastError(pQueries->GetBucketListForCompartment(list, std::string(compartment), mask, std::string()),
                         *pQueries, strLastError);
}

// ---- Operations that forward and copy the operations' last error ----

bool COracleCloudWrapper::DoesVolumeExist(const std::string& name, const std::string& owner) {
    // Only a bool comes back, with no separate flag for the answer as in CheckIfDiskExists.
    return KeepLastError(pOperations->DoesVolumeExist(name, owner), *pOperations, strLastError);
}

bool COracleCloudWrapper::DeleteDBInstance(const SOracleDBInstanceInfoLib& db) {
    // The record is const for this and the start, stop, restart and scale calls, so the caller's
    // copy does not change with the instance. Fetch it again with GetDBInstanceInfo to see the new
    // state.
    return KeepLastError(pOperations->DeleteDBInstance(db), *pOperations, strLastError);
}

bool COracleCloudWrapper::ScaleDBInstance(const SOracleDBInstanceInfoLib& db) {
    // There is no separate argument for the new size, so the caller has to put it into the record
    // before the call.
    return KeepLastError(pOperations->ScaleDBInstance(db), *pOperations, strLastError);
}

bool COracleCloudWrapper::StartDBInstance(const SOracleDBInstanceInfoLib& db) {
    return KeepLastError(pOperations->StartDBInstance(db), *pOperations, strLastError);
}

bool COracleCloudWrapper::StopDBInstance(const SOracleDBInstanceInfoLib& db) {
    return KeepLastError(pOperations->StopDBInstance(db), *pOperations, strLastError);
}

bool COracleCloudWrapper::RestartDBInstance(const SOracleDBInstanceInfoLib& db) {
    // Restart is one call of its own on the operations object, not StopDBInstance followed by
    // StartDBInstance, so there is a single result to check.
    return KeepLastError(pOperations->RestartDBInstance(db), *pOperations, strLastError);
}

bool COracleCloudWrapper::BackupDBInstance(const SOracleDBInstanceInfoLib& db,
                                           const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                           std::string& jobLocation) {
    return KeepLastError(pOperations->BackupDBInstance(SOracleDBInstanceInfoLib(db), options, response, jobLocation),
                         *pOperations, strLastError);
}

bool COracleCloudWrapper::RestoreDBInstance(const SOracleDBInstanceInfoLib& db,
                                            const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                            std::string& jobLocation) {
    return KeepLastError(pOperations->RestoreDBInstance(SOracleDBInstanceInfoLib(db), options, response, jobLocation),
                         *pOperations, strLastError);
}

bool COracleCloudWrapper::DeleteDBBackup(const SOracleDBInstanceInfoLib& db,
                                         const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                         std::string& jobLocation) {
    return KeepLastError(pOperations->DeleteDBBackup(SOracleDBInstanceInfoLib(db), options, response, jobLocation),
                         *pOperations, strLastError);
}

bool COracleCloudWrapper::BackupJavaInstance(const SJavaInstanceInfoLib& instance,
                                             const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                             std::string& jobLocation) {
    return KeepLastError(
        pOperations->BackupJavaInstance(SJavaInstanceInfoLib(instance), options, response, jobLocation), *pOperations,
        strLastError);
}

bool COracleCloudWrapper::RestoreJavaInstance(const SJavaInstanceInfoLib& instance,
                                              const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                              std::string& jobLocation) {
    return KeepLastError(
        pOperations->RestoreJavaInstance(SJavaInstanceInfoLib(instance), options, response, jobLocation), *pOperations,
        strLastError);
}

bool COracleCloudWrapper::DeleteJavaBackup(const SJavaInstanceInfoLib& instance,
                                           const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                           std::string& jobLocation) {
    return KeepLastError(pOperations->DeleteJavaBackup(SJavaInstanceInfoLib(instance), options, response, jobLocation),
                         *pOperations, strLastError);
}

bool COracleCloudWrapper::BackupMySQLInstance(const SMySQLInstanceInfoLib& instance,
                                              const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                              std::string& jobLocation) {
    return KeepLastError(
        pOperations->BackupMySQLInstance(SMySQLInstanceInfoLib(instance), options, response, jobLocation), *pOperations,
        strLastError);
}

bool COracleCloudWrapper::RestoreMySQLInstance(const SMySQLInstanceInfoLib& instance,
                                               const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                               std::string& jobLocation) {
    return KeepLastError(
        pOperations->RestoreMySQLInstance(SMySQLInstanceInfoLib(instance), options, response, jobLocation),
        *pOperations, strLastError);
}

bool COracleCloudWrapper::DeleteMySQLBackup(const SMySQLInstanceInfoLib& instance,
                                            const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                            std::string& jobLocation) {
    return KeepLastError(
        pOperations->DeleteMySQLBackup(SMySQLInstanceInfoLib(instance), options, response, jobLocation), *pOperations,
        strLastError);
}

bool COracleCloudWrapper::BackupDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                                           std::string& response) {
    // The OCI overload has no job location to return. Its database record is not const, so the
    // operations object may write to it and the caller cannot pass a temporary.
    return KeepLastError(pOperations->BackupDBInstance(database, options, response), *pOperations, strLastError);
}

bool COracleCloudWrapper::RestoreDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                                            std::string& response) {
    return KeepLastError(pOperations->RestoreDBInstance(database, options, response), *pOperations, strLastError);
}

bool COracleCloudWrapper::DeleteDBBackup(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                                         std::string& response) {
    return KeepLastError(pOperations->DeleteDBBackup(database, options, response), *pOperations, strLastError);
}

bool COracleCloudWrapper::DeployVMFromBootDisk(SVMInfoLib& vm, const std::string& bootVolume) {
    return KeepLastError(pOperations->DeployVMFromBootDisk(vm, std::string(bootVolume)), *pOperations, strLastError);
}

bool COracleCloudWrapper::DeleteImage(const std::string& image) {
    return KeepLastError(pOperations->DeleteImage(image), *pOperations, strLastError);
}

bool COracleCloudWrapper::AttachVnic(const SVMInfoLib& vm, const SVNicInfoLib& vnic) {
    return KeepLastError(pOperations->AttachVnic(vm, vnic), *pOperations, strLastError);
}

// ---- Operations on one named resource: an empty name is refused before
// anything is sent ----

bool COracleCloudWrapper::DeleteVolumeSnapshot(const std::string& snapshot) {
    // A refusal here is explained only in the log. strLastError keeps its former text, so after a
    // false from an empty name GetLastError may still describe an earlier failure.
    if (snapshot.empty()) {
        // __PRETTY_FUNCTION__ is an extension of GCC and Clang that expands to the full signature,
        // so the log line names the class and the parameter types as well as the method.
        Error(__PRETTY_FUNCTION__, "Cannot delete snapshot as snapshot URI is empty");
        return false;
    }
    return KeepLastError(pOperations->DeleteVolumeSnapshot(snapshot), *pOperations, strLastError);
}

bool COracleCloudWrapper::DeleteVolume(const std::string& volume) {
    if (volume.empty()) {
        // An empty volume name is logged at debug level, while the other four methods of this
        // group log an error; the caller sees the same false.
        Debug(__PRETTY_FUNCTION__, "Cannot delete volume as volume URI is empty");
        return false;
    }
    return KeepLastError(pOperations->DeleteVolume(volume), *pOperations, strLastError);
}

bool COracleCloudWrapper::RebootInstance(const std::string& instance) {
    if (instance.empty()) {
        Error(__PRETTY_FUNCTION__, "Cannot reboot instance as URI was empty");
        return false;
    }
    // Rebooting is a single request to the operations object and does not go through
    // PowerOffInstance and PowerOnInstance.
    return KeepLastError(pOperations->RebootInstance(instance), *pOperations, strLastError);
}

bool COracleCloudWrapper::PowerOnInstance(const std::string& instance) {
    if (instance.empty()) {
        Error(__PRETTY_FUNCTION__, "Cannot power on instance as URI was empty");
        return false;
    }
    return KeepLastError(pOperations->PowerOnInstance(instance), *pOperations, strLastError);
}

bool COracleCloudWrapper::PowerOffInstance(const std::string& instance) {
    if (instance.empty()) {
        Error(__PRETTY_FUNCTION__, "Cannot power off instance as URI was empty");
        return false;
    }
    return KeepLastError(pOperations->PowerOffInstance(instance), *pOperations, strLastError);
}

}  // namespace OracleCloudSDKWrapper
