/*
 * Declares the common interface through which callers change cloud resources without knowing which
 * generation serves them. Success is told by the bool result, while details come back through
 * non-const reference parameters and failure messages through the error handler base. Derived
 * classes override the operations they support and share the protected connection, parser, log
 * object and wait limits. The wait limits can be read from outside, so a caller can wait for
 * started work as long as the object itself would.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Export.h"
#include "host/OtDebug.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

// Forward declarations are enough because this header only holds pointers; a source file that
// calls through them must include the full class.
class COracleCloudBaseConnection;
class COracleCloudParser;

// Changing operations of either cloud generation, with the delete that both
// share. Every operation refuses here (false) unless a generation overrides
// it; SetOperationTimeout does nothing. A derived class that overrides one
// form of an overloaded operation brings the other in with a using
// declaration.
class OCSDK_EXPORT COracleCloudBaseOperations : public COracleCloudErrorHandler {
public:
    // Neither pointer is owned.
    COracleCloudBaseOperations(COracleCloudBaseConnection* connection, COracleCloudParser* parser);
    // Virtual, so deleting a derived object through a pointer to this class runs the derived
    // destructor first.
    virtual ~COracleCloudBaseOperations();

    // The record is passed by non-const reference, so an override can write results back into it;
    // callers should not assume it is unchanged.
    virtual bool DeployVM(SVMInfoLib& vm, const std::string& image);
    // The two strings and the two flags are adjacent and of the same type, so swapped arguments
    // compile without a warning: name comes before id, and wait before preserveBootVolume.
    virtual bool DeleteVM(const std::string& name, const std::string& id, bool wait, bool preserveBootVolume);
    virtual bool PowerOffInstance(const std::string& instance);
    virtual bool PowerOnInstance(const std::string& instance);
    // limitExceeded reports separately from the result, which lets a caller tell a reached limit
    // from other failures. Set it to false before the call, since the default does not write it.
    virtual bool CreateVolumeAttachmentToInstance(const SDiskInfoLib& disk, const SVMInfoLib& vm, bool& limitExceeded,
                                                  SStorageAttachmentInfoLib& attachment);
    virtual bool CreateVolume(SDiskInfoLib& disk, const std::string& owner);
    // The description comes before the name, and both are plain strings, so the order needs care
    // at each call.
    virtual bool CreateSnapshotForVolume(const std::string& volume, const std::string& description,
                                         const std::string& name, SSnapshotInfoLib& snapshot);
    virtual bool CreateVolumeFromSnapshot(const SSnapshotInfoLib& snapshot, SDiskInfoLib& disk);
    virtual bool DeleteVolumeSnapshot(const std::string& snapshot);
    virtual bool DeleteVolume(const std::string& volume);
    virtual bool DeleteStorageAttachment(const SStorageAttachmentInfoLib& attachment, bool wait);
    virtual bool AreAllAttachmentsDeleted(const std::vector<std::string>& attachments);
    virtual bool MakeVolumeBootable(const SDiskInfoLib& disk);
    virtual bool ClearDescriptionForVolume(const SDiskInfoLib& disk);
    virtual bool DoesVolumeExist(const std::string& name, const std::string& owner);
    virtual bool DeployVMFromOrchestration(SVMInfoLib& vm, SOrchestrationInfoLib& orchestration);
    virtual bool DeployVMFromLaunchPlan(const std::string& launchPlan, std::string& instanceId);
    virtual bool LaunchInstance(SVMInfoLib& vm);
    virtual bool RebootInstance(const std::string& instance);
    virtual bool CreateDBInstance(SOracleDBInstanceInfoLib& db);
    virtual bool DeleteDBInstance(const SOracleDBInstanceInfoLib& db);
    virtual bool ScaleDBInstance(const SOracleDBInstanceInfoLib& db);
    virtual bool StartDBInstance(const SOracleDBInstanceInfoLib& db);
    virtual bool StopDBInstance(const SOracleDBInstanceInfoLib& db);
    virtual bool RestartDBInstance(const SOracleDBInstanceInfoLib& db);
    // This form and the one taking SOCIDatabaseInfoLib are separate virtual functions, so
    // overriding one leaves the other at its refusing default.
    virtual bool BackupDBInstance(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib& options,
                                  std::string& response, std::string& jobLocation);
    virtual bool RestoreDBInstance(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib& options,
                                   std::string& response, std::string& jobLocation);
    virtual bool DeleteDBBackup(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib& options,
                                std::string& response, std::string& jobLocation);
    virtual bool BackupJavaInstance(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                                    std::string& response, std::string& jobLocation);
    virtual bool RestoreJavaInstance(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                                     std::string& response, std::string& jobLocation);
    virtual bool DeleteJavaBackup(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                                  std::string& response, std::string& jobLocation);
    virtual bool BackupMySQLInstance(const SMySQLInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                                     std::string& response, std::string& jobLocation);
    virtual bool RestoreMySQLInstance(const SMySQLInstanceInfoLib& instance,
                                      const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                      std::string& jobLocation);
    virtual bool DeleteMySQLBackup(const SMySQLInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                                   std::string& response, std::string& jobLocation);
    // An override must repeat the non-const database reference exactly. With a const reference it
    // would be a new function, and calls through the base would still reach the default; the
    // override keyword makes the compiler catch this.
    virtual bool BackupDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                                  std::string& response);
    virtual bool RestoreDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                                   std::string& response);
    virtual bool DeleteDBBackup(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                                std::string& response);
    // An override has to store the value in nOperationTimeout if GetOperationTimeout is to report
    // it.
    virtual void SetOperationTimeout(unsigned int seconds);
    // Namespace, bucket and object come in the same order here as in CreateImage and
    // DeleteStorageObject; data is the content itself, and as a std::string it may hold zero
    // bytes.
    virtual bool UploadToObjectStorage(const std::string& ns, const std::string& bucket, const std::string& object,
                                       const std::string& data);
    virtual bool CreateImage(const std::string& ns, const std::string& bucket, const std::string& object,
                             SImageInfoLib& image);
    virtual bool DeployVMFromBootDisk(SVMInfoLib& vm, const std::string& bootVolume);
    virtual bool DeleteStorageObject(const std::string& ns, const std::string& bucket, const std::string& object);
    virtual bool DeleteImage(const std::string& image);
    virtual bool AttachVnic(const SVMInfoLib& vm, const SVNicInfoLib& vnic);
    // Unlike the other operations this one has a working default, so a derived class needs to
    // override it only to delete differently.
    virtual bool DeleteObjectFromLink(const std::string& link);

    // The connection's account path and identity domain.
    std::string getUser();
    // Neither this nor getUser is const, so they cannot be called through a const reference,
    // unlike the two limit getters below.
    std::string getDomain();
    // The limits of this object's wait loops, for callers that wait on what
    // an operation started.
    uint32_t GetOperationTimeout() const { return nOperationTimeout; }
    // Reads the current field without a lock, so changing the limits while another thread reads
    // them needs outside synchronisation.
    uint32_t GetOperationWaitTime() const { return nOperationWaitTime; }

protected:
    // Shared with derived classes so that their lines go through the same object; its logging
    // methods are const, so const methods can use it too.
    OtDebug oDebug;
    // Must stay valid for as long as operations are called, because this class does not extend its
    // lifetime.
    COracleCloudBaseConnection* pConnection;
    // The same parser the error handler base was given; reassigning this pointer would not change
    // the one passed to that constructor.
    COracleCloudParser* pParser;
    // Limits of the wait loops, in seconds; the derived constructors set both.
    uint32_t nOperationTimeout;
    uint32_t nOperationWaitTime;
};

}  // namespace OracleCloudSDKWrapper
