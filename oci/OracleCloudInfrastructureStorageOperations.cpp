// OCI volumes, volume attachments, volume backups, database backups and
// restores, database systems, image imports and object-storage objects.
#include <string>
#include <vector>

#include "host/JTString.h"
#include "oci/OciOperationRequest.h"
#include "internal/RequestText.h"
#include "oci/OracleCloudInfrastructureOperations.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

using internal::QueryValue;

using json_spirit::mObject;
using oci_ops::Request;

namespace {

// Each of these paths that ends in a slash serves two uses: as it stands it is the collection a
// create call posts to, and with an id appended it names one resource. Dropping the final slash
// would fuse the collection name and the id.
const char* const kVolumes = "/20160918/volumes/";
const char* const kBootVolumes = "/20160918/bootVolumes/";
const char* const kVolumeAttachments = "/20160918/volumeAttachments/";
const char* const kVolumeBackups = "/20160918/volumeBackups/";
const char* const kBootVolumeBackups = "/20160918/bootVolumeBackups/";
const char* const kDbBackups = "/20160918/backups/";
const char* const kDatabases = "/20160918/databases/";
const char* const kDbSystems = "/20160918/dbSystems/";
// No trailing slash here, unlike the paths above: the import posts to it unchanged, and
// DeleteImage puts the "/" in before the image id.
const char* const kImages = "/20160918/images";

// Boot or block is told by the identifier alone; volume ids carry
// ".bootvolume.", backup ids "bootvolume".
bool IsBootVolumeId(const std::string& volumeId) { return JTString::FindString(volumeId, ".bootvolume."); }
// The two tests are not interchangeable. An id that starts "ocid1.bootvolumebackup." contains
// "bootvolume" but not ".bootvolume.", because "backup" follows directly where the volume test
// wants a dot. Testing a backup id with the volume rule would therefore send a boot backup down
// the block volume path.
bool IsBootVolumeBackupId(const std::string& backupId) { return JTString::FindString(backupId, "bootvolume"); }

// Whole GB, rounded up so that no volume comes out smaller than asked.
unsigned long long WholeGBRoundedUp(uint64_t bytes) {
    const uint64_t kGB = uint64_t(1) << 30;
    // Dividing first and adding one for a remainder cannot overflow, while adding kGB - 1 before
    // the division could for sizes near the top of the range. 1610612736 bytes give 1 with
    // 536870912 left over, so 2; 2147483648 bytes divide evenly and stay 2; 0 stays 0. The result
    // type matches the "%llu" that CreateVolume formats it with.
    return static_cast<unsigned long long>(bytes / kGB + (bytes % kGB != 0 ? 1 : 0));
}

// Object names may hold any character; each name stays one path segment.
bool ObjectPath(const internal::Refusals& refusals, const std::string& ns, const std::string& bucket,
                const std::string& object, std::string& path) {
    using internal::BuildPath;
    const internal::NameRule rule = internal::NameRule::kEncodedSegment;
    std::string nsPath, bucketPath;
    // Each step takes the path built so far as its prefix and adds one name and the next
    // separator. With "ns1", "bk" and "disk.vmdk" the results are "/n/ns1/b/", then
    // "/n/ns1/b/bk/o/", then "/n/ns1/b/bk/o/disk.vmdk". The && stops at the first refused name, so
    // path may be used only when the result is true.
    return BuildPath(refusals, "/n/", ns, rule, nsPath, "/b/") &&
           BuildPath(refusals, nsPath, bucket, rule, bucketPath, "/o/") &&
           BuildPath(refusals, bucketPath, object, rule, path);
}

// A new volume of either kind from a backup; no size is sent and there is
// no wait.
bool CreateFromBackup(const Request& req, COracleCloudParser& parser, const char* path, const char* sourceType,
                      const SSnapshotInfoLib& snapshot, SDiskInfoLib& disk) {
    // disk is both input and output: its availability domain, compartment and name are read into
    // the body first, and the reply is parsed over it at the end. The compartment is sent as
    // given, without the owner fallback that CreateVolume has, so the caller must have filled it
    // in.
    mObject source;
    source["type"] = sourceType;
    source["id"] = snapshot.strId;
    mObject body;
    body["availabilityDomain"] = disk.strAvailabilityDomain;
    body["compartmentId"] = disk.strCompartmentId;
    body["displayName"] = disk.strName;
    // Assigning an mObject stores a copy, so source has to be complete before this point; a field
    // added to it later would not reach the request.
    body["sourceDetails"] = source;
    std::string reply;
    if (!req.PostJson(ORACLE_SERVICE_IAAS, path, body,
                      "The Request json could not be formed for creatign volume instance", reply))
        return false;
    // False from here means the request was accepted but its reply could not be read, which the
    // caller cannot tell from a refused request by the result alone.
    return parser.ParseObject(reply, disk);
}

}  // namespace

// ---- volumes ----

bool COracleCloudInfrastructureOperations::CreateVolume(SDiskInfoLib& disk, const std::string& owner) {
    // Posts the request, reads the reply into a separate object, hands the new id to the caller
    // and then waits. owner supplies the compartment only when disk names none. A false result
    // does not prove that no volume was made, so the caller should look at disk.strId before
    // trying again.
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    mObject body;
    body["availabilityDomain"] = disk.strAvailabilityDomain;
    body["compartmentId"] = disk.strCompartmentId.empty() ? owner : disk.strCompartmentId;
    body["displayName"] = disk.strName;
    // The service takes the size as a text.
    body["sizeInGBs"] = JTString::Format("%llu", WholeGBRoundedUp(disk.ullSizeInBytes));
    std::string reply;
    if (!req.PostJson(ORACLE_SERVICE_IAAS, kVolumes, body,
                      "The Request json could not be formed for creating volume instance", reply))
        return false;
    SDiskInfoLib created;
    if (!req.Parse(*pParser, reply, created, "Error while parsing json response")) return false;
    // The volume exists from here on: the caller learns its id whatever the
    // wait then says.
    if (!created.strId.empty()) {
        // Both fields take the same id; nothing else in disk is changed. The wait below works on
        // created, so the state it picks up does not reach the caller.
        disk.strId = created.strId;
        disk.strFullName = created.strId;
    }
    std::string path;
    // The id comes from the reply and not from the caller, so it is checked as it is made into a
    // path, and a refusal ends the call before the wait.
    if (!_ResourcePath(__PRETTY_FUNCTION__, kVolumes, created.strId, path)) return false;
    return WaitForObjectToReachEndState(path, created, "AVAILABLE", "TERMINATED");
}

bool COracleCloudInfrastructureOperations::CreateVolumeFromSnapshot(const SSnapshotInfoLib& snapshot,
                                                                    SDiskInfoLib& disk) {
    // The backup id decides the kind, so callers can pass either sort of backup here. The request
    // type, "volumeBackup" or "bootVolumeBackup", and the collection posted to must belong to the
    // same kind, which is why the whole call is handed over and not just the path switched.
    if (IsBootVolumeBackupId(snapshot.strId)) return CreateBootVolumeFromSnapshot(snapshot, disk);
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    return CreateFromBackup(req, *pParser, kVolumes, "volumeBackup", snapshot, disk);
}

bool COracleCloudInfrastructureOperations::CreateBootVolumeFromSnapshot(const SSnapshotInfoLib& snapshot,
                                                                        SDiskInfoLib& disk) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    return CreateFromBackup(req, *pParser, kBootVolumes, "bootVolumeBackup", snapshot, disk);
}

bool COracleCloudInfrastructureOperations::DeleteVolume(const std::string& volumeId) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    // The id is appended to the path as it is, so it has to pass Segments first; a refused id
    // sends no request. The same check comes before the raw concatenations in the other methods
    // that read or delete by id.
    if (!req.Segments({volumeId})) return false;
    return req.Delete(ORACLE_SERVICE_IAAS, (IsBootVolumeId(volumeId) ? kBootVolumes : kVolumes) + volumeId,
                      "Failed to sent delete volume request");
}

// ---- volume attachments ----

bool COracleCloudInfrastructureOperations::CreateVolumeAttachmentToInstance(const SDiskInfoLib& disk,
                                                                            const SVMInfoLib& vm, bool& limitExceeded,
                                                                            SStorageAttachmentInfoLib& attachment) {
    // limitExceeded is only ever set to true here and never cleared, so the caller must set it to
    // false beforehand. The default type is written into the caller's attachment and stays there
    // even when the call later fails.
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    if (attachment.strAttachmentType.empty()) {
        oDebug.Debug(__PRETTY_FUNCTION__,
                     "Volume attachment type is not specified. Assuming attachment type \"iscsi\" ");
        attachment.strAttachmentType = "iscsi";
    }
    mObject body;
    body["instanceId"] = vm.strId;
    if (!disk.strName.empty()) body["displayName"] = disk.strName;
    body["volumeId"] = disk.strId;
    body["type"] = attachment.strAttachmentType;
    std::string text;
    // Forming the text and posting it are kept apart so that a body that could not be formed
    // returns at once. Only after a failed post is there a reply worth searching for an error
    // code.
    if (!req.Form(body, "The Request json could not be formed for attaching volume", text)) return false;
    std::string reply;
    if (!req.Post(ORACLE_SERVICE_IAAS, kVolumeAttachments, text, reply)) {
        // The caller tells a full instance from other refusals by the code.
        SAPIErrorInfoLib error;
        // A reply that does not parse is only logged: limitExceeded then depends on whatever
        // error.strCode holds, and the method returns false either way.
        if (!pParser->ParseObject(reply, error)) oDebug.Debug(__PRETTY_FUNCTION__, "Failed to parse error response");
        if (error.strCode == "LimitExceeded") limitExceeded = true;
        return false;
    }
    SStorageAttachmentInfoLib created;
    if (!req.Parse(*pParser, reply, created, "Error parsing response json")) return false;
    // The attachment exists from here on: the caller can detach it whatever
    // the wait or the second read then say.
    if (!created.strId.empty()) {
        attachment.strId = created.strId;
        attachment.strName = created.strName;
        attachment.strInstanceName = created.strInstanceName;
        attachment.strVolumeName = created.strVolumeName;
    }
    std::string path;
    if (!_ResourcePath(__PRETTY_FUNCTION__, kVolumeAttachments, created.strId, path)) return false;
    // The order matters from here on. The wait must reach ATTACHED before the second read, or that
    // read could return an attachment whose iSCSI target is not yet filled in. The caller's object
    // is replaced as a whole only after both succeed; until then it holds just the id and names
    // copied above.
    if (!WaitForObjectToReachEndState(path, created, "ATTACHED", "")) return false;
    // The wait copies only the state; the iSCSI target comes with a fresh read.
    if (created.strAttachmentType == "iscsi" && !GetStorageAttachmentInfo(created.strId, created)) return false;
    attachment = created;
    return true;
}

bool COracleCloudInfrastructureOperations::GetStorageAttachmentInfo(const std::string& attachmentId,
                                                                    SStorageAttachmentInfoLib& attachment) {
    // CreateVolumeAttachmentToInstance passes created.strId and created together, so attachmentId
    // can refer to a field of the very object being filled. That works because the id is last used
    // to build the request path, before Parse writes to attachment. Do not use attachmentId after
    // the parse.
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    if (!req.Segments({attachmentId})) return false;
    // get takes no service argument, so the connection has to be pointed at the right service
    // first; Post and Delete on a Request are given theirs as a parameter.
    pConnection->setService(ORACLE_SERVICE_IAAS);
    std::string reply;
    if (!pConnection->get(kVolumeAttachments + attachmentId, reply)) {
        SetLastErrorFromResponse(reply);
        return false;
    }
    return req.Parse(*pParser, reply, attachment, "Error while parsing json response");
}

bool COracleCloudInfrastructureOperations::DeleteStorageAttachment(const SStorageAttachmentInfoLib& attachment,
                                                                   bool wait) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    if (!req.Segments({attachment.strId})) return false;
    const std::string path = kVolumeAttachments + attachment.strId;
    if (!req.Delete(ORACLE_SERVICE_IAAS, path)) return false;
    // Without wait, true means only that the delete request was accepted; the attachment may still
    // be detaching.
    if (!wait) return true;
    std::string reply;
    // A 404 straight after the delete means the attachment is already gone, which is success; any
    // other failed read leaves the outcome unknown and gives false. The code belongs to the last
    // request on the connection, so it has to be read before another one is sent.
    if (!pConnection->get(path, reply)) return pConnection->getLastHTTPErrorCode() == 404;
    SStorageAttachmentInfoLib current;
    if (!req.Parse(*pParser, reply, current, "Could not parse JSON ")) return false;
    if (WaitForObjectToReachEndState(path, current, "DETACHED", "")) return true;
    // The wait also ends when the attachment is already gone.
    if (pConnection->get(path, reply)) return true;
    return pConnection->getLastHTTPErrorCode() == 404;
}

bool COracleCloudInfrastructureOperations::AreAllAttachmentsDeleted(const std::vector<std::string>& attachmentIds) {
    // An empty list counts as all deleted and sends nothing. Otherwise every id is checked before
    // the first poll, so one refused id makes the whole call false without asking about the
    // others; false therefore does not prove that an attachment still exists.
    if (attachmentIds.empty()) return true;
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::vector<std::string> paths;
    for (const std::string& id : attachmentIds) {
        if (!req.Segments({id})) return false;
        paths.push_back(kVolumeAttachments + id);
    }
    pConnection->setService(ORACLE_SERVICE_IAAS);
    return WaitForAllItemsToBeDeleted<SStorageAttachmentInfoLib>(paths, "DETACHED");
}

// ---- volume backups ----

bool COracleCloudInfrastructureOperations::CreateSnapshotForVolume(const std::string& volumeId,
                                                                   const std::string& /*description*/,
                                                                   const std::string& name,
                                                                   SSnapshotInfoLib& snapshot) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    // One flag picks both the key in the body and the collection, and the two have to agree. An id
    // such as "ocid1.bootvolume.oc1.x" goes out as "bootVolumeId" to the boot volume backups;
    // other ids go out as "volumeId" to the block volume backups.
    const bool boot = IsBootVolumeId(volumeId);
    mObject body;
    body[boot ? "bootVolumeId" : "volumeId"] = volumeId;
    body["displayName"] = name;
    std::string reply;
    if (!req.PostJson(ORACLE_SERVICE_IAAS, boot ? kBootVolumeBackups : kVolumeBackups, body,
                      "The Request json could not be formed for creating volume backup", reply))
        return false;
    // snapshot holds what the first reply says; no wait follows, so the backup may still be in
    // progress when this returns true.
    return pParser->ParseObject(reply, snapshot);
}

bool COracleCloudInfrastructureOperations::DeleteVolumeSnapshot(const std::string& backupId) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    if (!req.Segments({backupId})) return false;
    return req.Delete(ORACLE_SERVICE_IAAS,
                      (IsBootVolumeBackupId(backupId) ? kBootVolumeBackups : kVolumeBackups) + backupId,
                      "Failed to sent delete volume request");
}

// ---- database backups and restores ----

bool COracleCloudInfrastructureOperations::BackupDBInstance(SOCIDatabaseInfoLib& database,
                                                            const SPaaSBackupRestoreOptionsLib& options,
                                                            std::string& response) {
    // response receives the service's reply text, while the parsed backup goes into
    // database.oLastBackup. DeleteDBBackup later takes its id from that same field, so the two
    // calls work as a pair on one database object.
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    mObject body;
    body["databaseId"] = database.strId;
    body["displayName"] = options.strDisplayName;
    if (!req.PostJson(ORACLE_SERVICE_DATABASE, kDbBackups, body,
                      "The Request json could not be formed for creating db backup", response))
        return false;
    // Parsing into a local first keeps the previous oLastBackup intact when the reply cannot be
    // read.
    SOCIDbBackupInfoLib backup;
    if (!pParser->ParseObject(response, backup)) return false;
    database.oLastBackup = backup;
    return true;
}

bool COracleCloudInfrastructureOperations::RestoreDBInstance(SOCIDatabaseInfoLib& database,
                                                             const SPaaSBackupRestoreOptionsLib& options,
                                                             std::string& response) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    if (!req.Segments({database.strId})) return false;
    // One restore point: latest, then SCN, then time; none restores as the
    // service defaults.
    mObject body;
    if (options.bLatest)
        body["latest"] = "true";
    else if (!options.strScn.empty())
        body["databaseSCN"] = options.strScn;
    else if (!options.strTimestamp.empty())
        body["timestamp"] = options.strTimestamp;
    if (!req.PostJson(ORACLE_SERVICE_DATABASE, kDatabases + database.strId + "/actions/restore/", body,
                      "The Request json could not be formed for restoring db backup", response))
        return false;
    SOCIDatabaseInfoLib restored;
    if (!pParser->ParseObject(response, restored)) return false;
    // The whole object is replaced, not merged: a field the parser did not fill from the reply
    // loses the value the caller had in it. A refused request or an unreadable reply returns
    // earlier and leaves database as it was.
    database = restored;
    return true;
}

bool COracleCloudInfrastructureOperations::DeleteDBBackup(SOCIDatabaseInfoLib& database,
                                                          const SPaaSBackupRestoreOptionsLib& /*options*/,
                                                          std::string& response) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    const std::string& backupId = database.oLastBackup.strId;
    // Without an id the path would name the backups collection itself.
    if (backupId.empty()) {
        oDebug.Error(__PRETTY_FUNCTION__, "No backup of database [%s] to delete", database.strId.c_str());
        return false;
    }
    if (!req.Segments({backupId})) return false;
    pConnection->setService(ORACLE_SERVICE_DATABASE);
    // Goes to the connection directly because the caller wants the reply text in response; the
    // Delete of a Request hands none back. The error therefore has to be recorded here as well.
    if (pConnection->del(kDbBackups + backupId + "/", std::string(), response)) return true;
    SetLastErrorFromResponse(response);
    return false;
}

// ---- database systems ----

bool COracleCloudInfrastructureOperations::CreateDBInstance(SOracleDBInstanceInfoLib& dbSystem) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    // Built from the inside out, as database goes into dbHome and dbHome into body by copy. Each
    // level must be complete before it is assigned to the next.
    mObject database;
    database["adminPassword"] = dbSystem.strAdminPassword;
    database["characterSet"] = dbSystem.strCharset;
    database["dbName"] = dbSystem.strServiceName;
    database["ncharacterSet"] = dbSystem.strNcharset;
    database["pdbName"] = dbSystem.strDemoPdb;
    mObject dbHome;
    dbHome["database"] = database;
    dbHome["dbVersion"] = dbSystem.strVersion;
    mObject body;
    // Several fields carry something other than their names suggest: strComputeSiteName is sent as
    // the availability domain, strCloudStorageContainer as the compartment,
    // strComponentInstanceName as the subnet, strServiceName as the database name and nNumNodes as
    // the CPU core count. A caller has to fill them in that sense.
    body["availabilityDomain"] = dbSystem.strComputeSiteName;
    body["compartmentId"] = dbSystem.strCloudStorageContainer;
    body["cpuCoreCount"] = dbSystem.nNumNodes;
    body["databaseEdition"] = dbSystem.strEdition;
    body["dbHome"] = dbHome;
    body["hostname"] = dbSystem.strName;
    body["shape"] = dbSystem.strShape;
    body["sshPublicKeys"] = dbSystem.strVmPublicKeyText;
    body["subnetId"] = dbSystem.strComponentInstanceName;
    // The body carries the administrator password: it is never logged here.
    std::string reply;
    if (!req.PostJson(ORACLE_SERVICE_DATABASE, kDbSystems, body,
                      "The Request json could not be formed for create db instance", reply))
        return false;
    SOracleDBInstanceInfoLib created;
    if (!pParser->ParseObject(reply, created)) return false;
    // The id is stored before the wait so that DeleteDBInstance, which reads the same field, can
    // remove the system later. An empty id in the reply does not overwrite one already present.
    if (!created.strDatabaseId.empty()) dbSystem.strDatabaseId = created.strDatabaseId;
    // A reply without an id names no system to wait for.
    std::string path;
    if (!_ResourcePath(__PRETTY_FUNCTION__, kDbSystems, created.strDatabaseId, path)) return false;
    // The system exists once accepted; a slow provisioning does not undo that.
    WaitForObjectToReachEndState(path, dbSystem, "AVAILABLE", "");
    return true;
}

bool COracleCloudInfrastructureOperations::DeleteDBInstance(const SOracleDBInstanceInfoLib& dbSystem) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    // strDatabaseId is the id of the database system, as CreateDBInstance stored it, and not that
    // of a single database inside it.
    if (!req.Segments({dbSystem.strDatabaseId})) return false;
    return req.Delete(ORACLE_SERVICE_DATABASE, kDbSystems + dbSystem.strDatabaseId);
}

// ---- images ----

bool COracleCloudInfrastructureOperations::CreateImage(const std::string& ns, const std::string& bucket,
                                                       const std::string& object, SImageInfoLib& image) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    mObject source;
    // The source is an object already in storage, named by namespace, bucket and object. The image
    // type is fixed to VMDK, so the object has to be in that format.
    source["sourceType"] = "objectStorageTuple";
    source["namespaceName"] = ns;
    source["bucketName"] = bucket;
    source["objectName"] = object;
    source["sourceImageType"] = "VMDK";
    mObject body;
    body["compartmentId"] = image.strCompartmentId;
    body["displayName"] = image.strDisplayName;
    body["launchMode"] = image.strLaunchMode;
    body["imageSourceDetails"] = source;
    std::string reply;
    if (!req.PostJson(ORACLE_SERVICE_IAAS, kImages, body, "The Request json could not be formed for importing image",
                      reply))
        return false;
    SImageInfoLib created;
    if (!req.Parse(*pParser, reply, created, "Could not parse HTTP response")) return false;
    // image is replaced as a whole by the parsed reply, and only once it has been read
    // successfully. No wait follows, so the import may still be running when true is returned.
    image = created;
    return true;
}

bool COracleCloudInfrastructureOperations::DeleteImage(const std::string& imageId) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    if (!req.Segments({imageId})) return false;
    // The std::string conversion is needed because two plain character pointers cannot be joined
    // with +.
    return req.Delete(ORACLE_SERVICE_IAAS, std::string(kImages) + "/" + imageId, "Failed to sent delete image request");
}

// ---- object storage ----

// The content is the caller's data: it is sent unchanged and never logged.
bool COracleCloudInfrastructureOperations::UploadToObjectStorage(const std::string& ns, const std::string& bucket,
                                                                 const std::string& object,
                                                                 const std::string& content) {
    std::string path;
    if (!ObjectPath({oDebug, __PRETTY_FUNCTION__, this}, ns, bucket, object, path)) return false;
    pConnection->setService(ORACLE_SERVICE_OBJECT_STORAGE);
    std::string reply;
    // reply matters only on failure, when it supplies the last error; on success it is dropped.
    if (pConnection->put(path, content, reply)) return true;
    SetLastErrorFromResponse(reply);
    return false;
}

bool COracleCloudInfrastructureOperations::DeleteStorageObject(const std::string& ns, const std::string& bucket,
                                                               const std::string& object) {
    const Request req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    // Uses the same path builder as UploadToObjectStorage, so equal names reach the same object. A
    // name that were encoded in one of the two but not in the other would make the delete miss
    // what was uploaded.
    if (!ObjectPath({oDebug, __PRETTY_FUNCTION__, this}, ns, bucket, object, path)) return false;
    return req.Delete(ORACLE_SERVICE_OBJECT_STORAGE, path, "Failed to sent delete storage object request", true);
}

}  // namespace OracleCloudSDKWrapper
