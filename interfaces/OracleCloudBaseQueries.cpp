/*
 * Supplies fallback bodies for the query interface, so a derived class overrides just the queries
 * it can answer and the rest still link. The fallbacks ignore their arguments: output records,
 * lists and flags keep whatever the caller put in them. They do not set the last error either, so
 * after such a false the text from GetLastError may belong to an earlier call. Some of them also
 * write a NOT IMPLEMENTED line through oDebug. Only getUser works through the connection, while
 * the parser is handed on to the error handler base, which reads error bodies with it.
 */
#include "interfaces/OracleCloudBaseQueries.h"

#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

// The parser is stored twice, once in the error handler base and once in this class's own pParser.
// Neither pointer is dereferenced here, so a null connection does no harm until something such as
// getUser uses it.
COracleCloudBaseQueries::COracleCloudBaseQueries(COracleCloudBaseConnection* connection, COracleCloudParser* parser)
    : COracleCloudErrorHandler(parser), oDebug(nullptr), pConnection(connection), pParser(parser) {}

// Drops this class's copies of the pointers and deletes nothing. A derived destructor body runs
// before this one and still sees both; the base's separate pParser is cleared afterwards by its
// own destructor.
COracleCloudBaseQueries::~COracleCloudBaseQueries() {
    pConnection = nullptr;
    pParser = nullptr;
}

// Needs a non-null connection that is still alive, because the pointer is followed without a
// check. The text is returned by value, so the caller's copy does not depend on the connection
// afterwards.
std::string COracleCloudBaseQueries::getUser() { return pConnection->getUser(); }

// Answers true without touching pConnection, so the result says nothing about whether the service
// can be reached. A class that needs a real check has to override it.
bool COracleCloudBaseQueries::CheckConnection() { return true; }
bool COracleCloudBaseQueries::GetClusterInfo(const std::string&, const std::string&, SClusterInfoLib&, UINT64) {
    return false;
}
// The list is neither cleared nor extended: one that held three clusters before the call still
// holds three after the false. Callers that reuse a list must test the result before reading it.
bool COracleCloudBaseQueries::GetClusterInfoList(std::vector<SClusterInfoLib>&, const std::string&, UINT64) {
    return false;
}
bool COracleCloudBaseQueries::GetHostInfo(const std::string&, const std::string&, SHostInfoLib&, UINT64,
                                          const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetHostInfoList(std::vector<SHostInfoLib>&, const std::string&, UINT64,
                                              const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetVMInfo(const std::string&, const std::string&, SVMInfoLib&, UINT64,
                                        const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetVMInfoList(std::vector<SVMInfoLib>&, UINT64, const std::string&) { return false; }
bool COracleCloudBaseQueries::GetVMInfoListForHost(std::vector<SVMInfoLib>&, const std::string&, const std::string&,
                                                   UINT64, const std::string&) {
    // GCC and Clang expand __PRETTY_FUNCTION__ to the whole signature with its class, so the log
    // shows that this fallback ran and not an override. The text goes to the log alone, not to the
    // last error.
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
bool COracleCloudBaseQueries::GetInstanceConfigJson(const std::string&, std::string&) { return false; }
bool COracleCloudBaseQueries::GetTemplateInfoList(std::vector<SVMInfoLib>&, const std::string&, UINT64, UINT64,
                                                  const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetTemplateInfoListFilterByName(std::vector<SVMInfoLib>&, const std::string&,
                                                              const std::string&, UINT64, UINT64, const std::string&) {
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
bool COracleCloudBaseQueries::GetTemplateInfo(const std::string&, SVMInfoLib&, const std::string&) { return false; }
bool COracleCloudBaseQueries::GetStorageAttachmentForDisk(const std::string&, SStorageAttachmentInfoLib&,
                                                          const std::string&) {
    return false;
}
// The flag is left as it was, so false here means neither attached nor detached. A caller that
// reads the flag without testing the result sees its own initial value.
bool COracleCloudBaseQueries::GetStorageAttachmentForDiskAndInstance(const std::string&, const std::string&,
                                                                     SStorageAttachmentInfoLib&, bool&,
                                                                     const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetContainerInfo(const std::string&, const std::string&, SContainerInfoLib&, UINT64,
                                               const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetContainerInfoList(std::vector<SContainerInfoLib>&, const std::string&, UINT64,
                                                   const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetSnapshotInfoForSnapshotName(const std::string&, SSnapshotInfoLib&) { return false; }
bool COracleCloudBaseQueries::GetKeyPairList(std::vector<SKeyPairInfoLib>&) { return false; }
bool COracleCloudBaseQueries::GetKeyInfoForKeyName(const std::string&, SKeyPairInfoLib&) { return false; }
bool COracleCloudBaseQueries::GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>&) { return false; }
bool COracleCloudBaseQueries::GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>&, const std::string&,
                                                   const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetInstanceShapeListForImage(std::vector<SInstanceShapeInfoLib>&, const std::string&,
                                                           const std::string&, const std::string&, const std::string&) {
    // The log line is the one difference from the plain shape list above, which refuses silently;
    // the caller sees the same false and the same untouched list from both.
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
bool COracleCloudBaseQueries::GetNetworkList(std::vector<SNetworkInfoLib>&, const std::string&, const std::string&,
                                             const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetIPAssocation(std::string&, std::vector<SIPAssociationLib>&, UINT64) { return false; }
bool COracleCloudBaseQueries::GetStorageAttachmentInfo(const std::string&, const std::string&,
                                                       std::vector<SStorageAttachmentInfoLib>&, UINT64,
                                                       const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetVolumeInfo(SDiskInfoLib&, UINT64) { return false; }
bool COracleCloudBaseQueries::GetSnapshotInfo(std::vector<SDiskInfoLib>&) { return false; }
// The user names are taken by value, so passing an existing vector copies it even though this body
// does not read it. An override must keep the by-value parameter to match.
bool COracleCloudBaseQueries::GetAllSnapshotsInfoForUsers(std::vector<SSnapshotInfoLib>&, std::vector<std::string>) {
    return false;
}
bool COracleCloudBaseQueries::GetOrchestrationForVM(const std::string&, const std::string&, std::string&) {
    return false;
}
// The return type leaves no room for a separate failure value: a caller cannot tell this 0 from an
// override that worked out index 0.
int COracleCloudBaseQueries::GetAvailableDiskIndexForVM(const std::string&) { return 0; }
bool COracleCloudBaseQueries::GetOrchestrationInfo(const std::string&, SOrchestrationInfoLib&) { return false; }
// The VM record is not examined, so the answer is 0 whatever the record holds.
int COracleCloudBaseQueries::GetAvailableIndexPos(const SVMInfoLib&) { return 0; }
bool COracleCloudBaseQueries::GetDBInstanceInfo(const std::string&, SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudBaseQueries::GetDBInstanceList(std::vector<SOracleDBInstanceInfoLib>&) { return false; }
bool COracleCloudBaseQueries::GetComputeNodeList(const std::string&, std::vector<SOracleDBComputeNodeLib>&) {
    return false;
}
bool COracleCloudBaseQueries::GetSSHKeysList(std::vector<SOracleSSHKeyLib>&) { return false; }
bool COracleCloudBaseQueries::GetSSHKeyByName(const std::string&, SOracleSSHKeyLib&) { return false; }
// Leaves all three output strings alone, so a status kept from an earlier poll survives the call.
// In a polling loop the return value has to be tested first, or the old status would look current.
bool COracleCloudBaseQueries::QueryBackupRestoreJobStatus(std::string, std::string&, std::string&, std::string&) {
    return false;
}
// Returns at once: the timeout is not read and nothing is polled. With a timeout of 600 seconds
// the caller still gets false immediately, which therefore does not show that the time ran out.
bool COracleCloudBaseQueries::WaitForBoot(SVMInfoLib&, int, bool, const std::string&) { return false; }
bool COracleCloudBaseQueries::QueryBackupRestoreJobStatus(const std::string&, SOracleJobInfoLib&) { return false; }
bool COracleCloudBaseQueries::GetJavaInstanceList(std::vector<SJavaInstanceInfoLib>&) { return false; }
bool COracleCloudBaseQueries::GetMySQLInstanceList(std::vector<SMySQLInstanceInfoLib>&) { return false; }
bool COracleCloudBaseQueries::QueryJavaMySQLBackupRestoreJobStatus(const std::string&, SJavaMySQLJobInfoLib&) {
    return false;
}
bool COracleCloudBaseQueries::GetRegionInfoList(std::vector<SRegionInfoLib>&, UINT64) { return false; }
bool COracleCloudBaseQueries::GetSubscribedRegionInfoList(std::vector<SRegionInfoLib>&, UINT64) { return false; }
bool COracleCloudBaseQueries::GetAvailabilityDomainList(std::vector<SAvailabilityDomainInfoLib>&, UINT64,
                                                        const std::string&, const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetDCInfoList(std::vector<SDataCenterInfoLib>&, UINT64, UINT64, const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetBootVolumeAttachmentForInstance(const std::string&, const std::string&,
                                                                 const std::string&, SStorageAttachmentInfoLib&,
                                                                 const std::string&) {
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
// False means that the question was not answered, not that the disk is absent. The answer belongs
// in the flag, which stays untouched here, so it counts only after a true result.
bool COracleCloudBaseQueries::CheckIfDiskExists(const std::string&, bool&, const std::string&) {
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
bool COracleCloudBaseQueries::GetBucketListForCompartment(std::vector<SStorageBucketInfoLib>&, const std::string&,
                                                          UINT64, const std::string&) {
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
// The output string keeps its former content, so a caller must not build further requests from it
// after a false.
bool COracleCloudBaseQueries::GetNamespaceForTenant(std::string&) {
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
bool COracleCloudBaseQueries::GetDbSystemList(std::vector<SOCIDbSystemInfoLib>&, const std::string&) { return false; }
bool COracleCloudBaseQueries::GetDatabaseList(std::vector<SOCIDatabaseInfoLib>&, const std::string&,
                                              const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetDbBackupList(std::vector<SOCIDbBackupInfoLib>&, const std::string&,
                                              const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetDbHomeList(std::vector<SOCIDbHomeInfoLib>&, const std::string&, const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetDbNodeList(std::vector<SOCIDbNodeInfoLib>&, const std::string&, const std::string&) {
    return false;
}
bool COracleCloudBaseQueries::GetDatabaseInfo(SOCIDatabaseInfoLib&, const std::string&) { return false; }
bool COracleCloudBaseQueries::GetDbBackupInfo(SOCIDbBackupInfoLib&, const std::string&) { return false; }
// This overload and the next differ only in the element type of the vector, so the caller's list
// decides which one runs: strings here, SSH key records there.
bool COracleCloudBaseQueries::GetListFromLink(const std::string&, std::vector<std::string>&) { return false; }
bool COracleCloudBaseQueries::GetListFromLink(const std::string&, std::vector<SOracleSSHKeyLib>&) { return false; }
// No link is followed and the level count is not read, so names collected by earlier calls remain
// in the list unchanged.
bool COracleCloudBaseQueries::GetResourceNamesFromURITraversal(const std::string&, int, std::vector<std::string>&) {
    return false;
}
}  // namespace OracleCloudSDKWrapper
