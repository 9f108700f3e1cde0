// Volumes, snapshots and attachments: the facade's steps that take more than
// one component call or check something of their own.
#include <string>
#include <vector>

#include "facade/OracleCloudWrapper.h"
#include "facade/internal/LastError.h"
#include "facade/internal/Refusal.h"
#include "host/Clock.h"
#include "host/JTString.h"
#include "interfaces/OracleCloudBaseOperations.h"
#include "interfaces/OracleCloudBaseQueries.h"
#include "internal/PollLoop.h"

namespace OracleCloudSDKWrapper {

using internal::KeepLastError;
using internal::PollStep;
using internal::Refuse;
using internal::UsableName;

namespace {

// The name the operation wrote back goes to the caller, also when a later
// step of the operation failed: the resource may exist all the same.
bool WriteBack(bool ok, const std::string& name, std::string& out) {
    // On success the name is copied even if it is empty. On failure without a name, out keeps what
    // the caller had in it.
    if (ok || !name.empty()) out = name;
    return ok;
}

bool Snapshot(COracleCloudBaseOperations& operations, const std::string& volume, const std::string& description,
              const std::string& name, bool collocated, std::string& snapshot) {
    SSnapshotInfoLib record;
    record.bCollocated = collocated;
    // WriteBack takes the name by reference and reads it in its body, so it sees what the
    // operation wrote into record whichever argument is evaluated first. Passing the name by value
    // would lose that.
    return WriteBack(operations.CreateSnapshotForVolume(volume, description, name, record), record.strFullName,
                     snapshot);
}

bool FindSnapshot(COracleCloudBaseQueries& queries, const OtDebug& log, const char* func, const std::string& name,
                  SSnapshotInfoLib& snapshot) {
    // The log line carries the calling method's signature. The record is usable only after a true
    // result.
    if (queries.GetSnapshotInfoForSnapshotName(name, snapshot)) return true;
    log.Error(func, "Cannot find snapshot [%s]", name.c_str());
    return false;
}

// The volume by its name (and its identifier too when byId), with details.
bool ReadVolume(COracleCloudBaseQueries& queries, const OtDebug& log, const char* func, const std::string& volume,
                bool byId, SDiskInfoLib& disk) {
    // Status reads and polling set both name and identifier to the same text, while the bootable
    // and description steps set the name only. The query then fills the same record, which those
    // two steps pass on to their operation.
    disk.strName = volume;
    if (byId) disk.strId = volume;
    if (queries.GetVolumeInfo(disk, 1)) return true;
    log.Error(func, "Cannot get volume details for [%s]", volume.c_str());
    return false;
}

// A new volume named newName from the snapshot, placed like the snapshot's
// own volume.
bool VolumeFromSnapshot(COracleCloudBaseQueries& queries, COracleCloudBaseOperations& operations, const OtDebug& log,
                        const char* func, const SSnapshotInfoLib& snapshot, const std::string& newName,
                        std::string& newVolume) {
    // Two records are kept apart: source is read from the cloud, while created holds only what the
    // new volume should take over.
    SDiskInfoLib created;
    created.strName = newName;
    SDiskInfoLib source;
    source.strName = snapshot.strVolume;
    source.strId = snapshot.strVolume;
    if (!queries.GetVolumeInfo(source, 1)) {
        log.Error(func, "Cannot find volume [%s]", source.strName.c_str());
        return false;
    }
    // Storage property, availability domain and compartment are the fields carried over from the
    // source volume. They must be copied before the creation call, which reads them from created.
    created.strStorageProperty = source.strStorageProperty;
    created.strAvailabilityDomain = source.strAvailabilityDomain;
    created.strCompartmentId = source.strCompartmentId;
    return WriteBack(operations.CreateVolumeFromSnapshot(snapshot, created), created.strFullName, newVolume);
}

// Polls the volume until it can be used, for as long as the operations wait
// on their own resources. OCI volumes restored from a backup report
// "AVAILABLE", Classic ones "Online".
bool AwaitUsableVolume(COracleCloudBaseQueries& queries, const COracleCloudBaseOperations& operations, bool oci,
                       const OtDebug& log, const char* func, const std::string& volume) {
    const char* usable = oci ? "AVAILABLE" : "Online";
    auto broken = [oci](const std::string& state) {
        if (!oci) return JTString::EqualsNoCase(state, "error");
        return state == "FAULTY" || state == "TERMINATING" || state == "TERMINATED";
    };
    auto poll = [&]() {
        SDiskInfoLib disk;
        if (!ReadVolume(queries, log, func, volume, true, disk)) return PollStep::kFailed;
        // Classic states are the service's words in any letter case, as its waits read them.
        if (oci ? disk.strStatus == usable : JTString::EqualsNoCase(disk.strStatus, usable)) return PollStep::kReached;
        if (broken(disk.strStatus)) {
            log.Error(func, "Volume [%s] is in state [%s]", volume.c_str(), disk.strStatus.c_str());
            return PollStep::kFailed;
        }
        log.Debug(func, "Volume [%s] is in state [%s], waiting for [%s]", volume.c_str(), disk.strStatus.c_str(),
                  usable);
        return PollStep::kPending;
    };
    auto timeout = [&]() { log.Error(func, "Timeout waiting for volume [%s] to become usable", volume.c_str()); };
    return internal::PollUntil({operations.GetOperationWaitTime(), operations.GetOperationTimeout()}, poll, timeout);
}

// The attachment lookups match on the volume: an empty one would match
// any attachment of the instance, and the one then deleted need not be the
// caller's. OCI volume ids are single segments, Classic names full paths.
bool UsableVolume(const OtDebug& log, const char* func, const std::string& volume, EOracleCloudType type,
                  std::string& lastError) {
    return UsableName(
        log, func, volume, lastError,
        type == ORACLE_CLOUD_TYPE_INFRASTRUCTURE ? internal::NameRule::kSegment : internal::NameRule::kClassicName);
}

}  // namespace

// ---- Snapshots ----

bool COracleCloudWrapper::CreateVolumeSnapshot(const std::string& volume, const std::string& description,
                                               const std::string& name, std::string& snapshot) {
    // Only the volume is checked here; description and name go to the operation as given.
    if (volume.empty()) {
        Error(__PRETTY_FUNCTION__, "Cannot create snapshot as Volume uri was empty");
        return false;
    }
    return Snapshot(*pOperations, volume, description, name, true, snapshot);
}

bool COracleCloudWrapper::CreateIntegritySnapshot(const std::string& volume, const std::string& description,
                                                  const std::string& name, std::string& snapshot) {
    if (volume.empty()) {
        Error(__PRETTY_FUNCTION__, "Cannot create integrity snapshot as Volume uri was empty");
        return false;
    }
    // The false for collocated is what sets an integrity snapshot apart from the one
    // CreateVolumeSnapshot makes, which passes true.
    return Snapshot(*pOperations, volume, description, name, false, snapshot);
}

// The old volume goes only once the new one, made from a snapshot of that
// very volume, can be used: no path deletes the only copy of the data.
bool COracleCloudWrapper::RevertToIntegritySnapshot(const std::string& volumeArg, const std::string& snapshotArg,
                                                    std::string& newVolume) {
    const char* const func = __PRETTY_FUNCTION__;
    // Copies: a caller updating its record in place passes that record as
    // newVolume too, and the old volume must still be the one deleted.
    const std::string volume = volumeArg;
    const std::string snapshot = snapshotArg;
    if (volume.empty()) {
        Error(func, "Cannot revert to integrity snapshot as Volume uri was empty");
        return false;
    }
    if (snapshot.empty()) {
        Error(func, "Cannot revert to integrity snapshot as snapshot uri was empty");
        return false;
    }
    std::vector<std::string> parts;
    JTString::Split(volume, "/", parts, 0);
    if (parts.empty()) {
        Error(func, "Cannot perform revert operation. Volume URI is incorrect [%s]", volume.c_str());
        return false;
    }
    const std::string newName = parts.back() + "_" + std::to_string(static_cast<long long>(ocsdk::clock::Now()));

    SSnapshotInfoLib record;
    const bool found = FindSnapshot(*pQueries, *this, func, snapshot, record);
    if (found && record.strVolume != volume)
        return Refuse(*this, func,
                      JTString::Format("Snapshot [%s] was not taken of volume [%s] but of [%s]; nothing reverted",
                                       snapshot.c_str(), volume.c_str(), record.strVolume.c_str()),
                      strLastError);
    if (!found || !VolumeFromSnapshot(*pQueries, *pOperations, *this, func, record, newName, newVolume)) {
        strLastError = pOperations->GetLastError();
        Error(func, "Could not create volume from integrity snapshot  [%s]: [%s]", snapshot.c_str(),
              strLastError.c_str());
        return false;
    }

    if (!AwaitUsableVolume(*pQueries, *pOperations, nCloudType == ORACLE_CLOUD_TYPE_INFRASTRUCTURE, *this, func,
                           newVolume))
        return Refuse(*this, func,
                      JTString::Format("Volume [%s] from snapshot [%s] is not usable; volume [%s] is kept",
                                       newVolume.c_str(), snapshot.c_str(), volume.c_str()),
                      strLastError);

    if (!DeleteVolume(volume)) {
        strLastError = pOperations->GetLastError();
        Error(func, "Could not delete volume  [%s]: [%s]", volume.c_str(), strLastError.c_str());
    }
    return true;
}

// ---- Volumes ----

bool COracleCloudWrapper::CreateVolumeFromSnapshot(const std::string& snapshot, const std::string& newNameArg,
                                                   std::string& newVolume) {
    const std::string newName = newNameArg;
    SSnapshotInfoLib record;
    return FindSnapshot(*pQueries, *this, __PRETTY_FUNCTION__, snapshot, record) &&
           VolumeFromSnapshot(*pQueries, *pOperations, *this, __PRETTY_FUNCTION__, record, newName, newVolume);
}

bool COracleCloudWrapper::CreateVolume(SDiskInfoLib& disk, const std::string& ownerArg) {
    // The owner may be a member of the record that the operation fills.
    const std::string owner = ownerArg;
    if (disk.strName.empty()) {
        Error(__PRETTY_FUNCTION__, "Cannot create volume with an empty name");
        return false;
    }
    if (disk.ullSizeInBytes == 0) {
        Error(__PRETTY_FUNCTION__, "Cannot create volume [%s] with incorrect disk size [%llu]", disk.strName.c_str(),
              static_cast<unsigned long long>(disk.ullSizeInBytes));
        return false;
    }
    if (pOperations->CreateVolume(disk, owner)) return true;
    Error(__PRETTY_FUNCTION__, "Failed to create volume [%s]", disk.strName.c_str());
    return false;
}

bool COracleCloudWrapper::GetVolumeStatus(const std::string& volume, std::string& status) {
    SDiskInfoLib disk;
    if (!ReadVolume(*pQueries, *this, __PRETTY_FUNCTION__, volume, true, disk)) return false;
    // The status is handed over as the cloud words it, so the text for a usable volume differs
    // between Classic and OCI. On failure the caller's string is unchanged.
    status = disk.strStatus;
    return true;
}

// The volume is read first because the operation takes a filled record and not just a name. If the
// read fails, nothing is changed on the volume.
bool COracleCloudWrapper::MakeVolumeBootable(const std::string& volume) {
    SDiskInfoLib disk;
    if (!ReadVolume(*pQueries, *this, __PRETTY_FUNCTION__, volume, false, disk)) return false;
    return KeepLastError(pOperations->MakeVolumeBootable(disk), *pOperations, strLastError);
}

bool COracleCloudWrapper::ClearDescriptionForVolume(const std::string& volume) {
    SDiskInfoLib disk;
    if (!ReadVolume(*pQueries, *this, __PRETTY_FUNCTION__, volume, false, disk)) return false;
    return KeepLastError(pOperations->ClearDescriptionForVolume(disk), *pOperations, strLastError);
}

bool COracleCloudWrapper::GetSnapshotStatus(const std::string& snapshot, std::string& status) {
    SSnapshotInfoLib record;
    if (!pQueries->GetSnapshotInfoForSnapshotName(snapshot, record)) {
        Error(__PRETTY_FUNCTION__, "Cannot get snapshot details for [%s]", snapshot.c_str());
        return false;
    }
    // As with volumes, the text is passed on unchanged, and it is written only after a successful
    // lookup.
    status = record.strStatus;
    return true;
}

// ---- Attachments ----

bool COracleCloudWrapper::AttachVolume(const std::string& volume, const std::string& instance, bool& noFreeIndex) {
    const char* const func = __PRETTY_FUNCTION__;
    if (!UsableName(*this, func, instance, strLastError)) return false;
    SVMInfoLib vm;
    // The disk list is requested because the Classic index search below works on this record.
    if (!GetVMInfo(std::string(), instance, vm, VM_PROP_VM_DISK_LIST, std::string())) {
        Error(func, "Failed to get Instance info.");
        return false;
    }
    SDiskInfoLib disk;
    if (nCloudType == ORACLE_CLOUD_TYPE_CLASSIC) {
        const int index = pQueries->GetAvailableIndexPos(vm);
        // The index query gives 0 when no position is free. Only this test separates a full
        // instance from other failures before the operation is called.
        if (index == 0) {
            Error(func, "No free index to attach volume.");
            noFreeIndex = true;
            return false;
        }
        Debug(func, "Attaching volume [%s] at Index [%d].", volume.c_str(), index);
        disk.nIndex = index;
    }
    // The flag is cleared just before the operation, which may raise it again. Failures further up
    // leave it as the caller set it, which is why ReConfigureVM starts it at false.
    noFreeIndex = false;
    disk.strId = volume;
    // The attachment details are dropped here; the overload with four parameters hands them to its
    // caller.
    SStorageAttachmentInfoLib attachment;
    return KeepLastError(pOperations->CreateVolumeAttachmentToInstance(disk, vm, noFreeIndex, attachment), *pOperations,
                         strLastError);
}

bool COracleCloudWrapper::AttachVolume(const std::string& volume, const std::string& instance, bool& limitExceeded,
                                       SStorageAttachmentInfoLib& attachment) {
    const char* const func = __PRETTY_FUNCTION__;
    if (nCloudType != ORACLE_CLOUD_TYPE_INFRASTRUCTURE) {
        Error(func, "Not Implemented");
        return false;
    }
    if (!UsableName(*this, func, instance, strLastError)) return false;
    SVMInfoLib vm;
    // No disk list is asked for, since no index is chosen on this path.
    if (!GetVMInfo(std::string(), instance, vm, 0, std::string())) {
        Error(func, "Failed to get Instance info.");
        return false;
    }
    SDiskInfoLib disk;
    disk.strId = volume;
    // The value of limitExceeded is not reset here before it goes to the operation, so the caller
    // should start it at false.
    return KeepLastError(pOperations->CreateVolumeAttachmentToInstance(disk, vm, limitExceeded, attachment),
                         *pOperations, strLastError);
}

// Every detach request goes out first; one wait then covers them all.
bool COracleCloudWrapper::DetachVolumes(const std::vector<std::string>& volumes, const std::string& instance) {
    const char* const func = __PRETTY_FUNCTION__;
    if (!UsableName(*this, func, instance, strLastError)) return false;
    for (const std::string& volume : volumes)
        if (!UsableVolume(*this, func, volume, nCloudType, strLastError)) return false;
    const bool classic = nCloudType == ORACLE_CLOUD_TYPE_CLASSIC;
    std::vector<std::string> pending;
    bool allFound = true;
    for (const std::string& volume : volumes) {
        Debug(func, "Detaching volume [%s] from Instance [%s].", volume.c_str(), instance.c_str());
        SStorageAttachmentInfoLib attachment;
        if (classic) {
            if (!pQueries->GetStorageAttachmentForDisk(volume, attachment, std::string())) {
                allFound = false;
                continue;
            }
            if (attachment.strInstanceName != instance) {
                Error(func, "The volume [%s] is not attached to the instance [%s]!, proceeding to next volume",
                      volume.c_str(), instance.c_str());
                continue;
            }
        } else {
            bool notAttached = false;
            if (!pQueries->GetStorageAttachmentForDiskAndInstance(volume, instance, attachment, notAttached,
                                                                  std::string())) {
                if (notAttached) {
                    Debug(func, "Volume [%s] is not attached to instance[%s]. Skipping detachment.", volume.c_str(),
                          instance.c_str());
                    continue;
                }
                Error(func, "Failed to find storage attachment for volumeID: %s instanceID: %s", volume.c_str(),
                      instance.c_str());
                allFound = false;
                continue;
            }
        }
        // Classic attachments are deleted and awaited by name, OCI ones by id.
        const std::string& reference = classic ? attachment.strName : attachment.strId;
        if (!UsableName(*this, func, reference, strLastError) ||
            !pOperations->DeleteStorageAttachment(attachment, false)) {
            Error(func, "Could not remove attachment for volume [%s] from [%s]", volume.c_str(), instance.c_str());
            allFound = false;
            continue;
        }
        pending.push_back(reference);
    }
    if (pending.size() < volumes.size())
        Error(func, "Only %d/%d volumes could be put on detach request", static_cast<int>(pending.size()),
              static_cast<int>(volumes.size()));
    Debug(func, "Waiting for deletion of [%d] attachments ", static_cast<int>(pending.size()));
    return pOperations->AreAllAttachmentsDeleted(pending) && allFound;
}

bool COracleCloudWrapper::DetachVolume(const std::string& volume, const std::string& instance) {
    const char* const func = __PRETTY_FUNCTION__;
    if (!UsableName(*this, func, instance, strLastError) ||
        !UsableVolume(*this, func, volume, nCloudType, strLastError))
        return false;
    SStorageAttachmentInfoLib attachment;
    bool notAttached = false;
    if (!pQueries->GetStorageAttachmentForDiskAndInstance(volume, instance, attachment, notAttached, std::string())) {
        if (notAttached) {
            Debug(func, "Volume [%s] is not attached to instance[%s]. Skipping detachment.", volume.c_str(),
                  instance.c_str());
            return true;
        }
        Error(func, "Failed to find storage attachment for volumeID: %s instanceID: %s", volume.c_str(),
              instance.c_str());
        return false;
    }
    if (UsableName(*this, func, attachment.strId, strLastError) &&
        pOperations->DeleteStorageAttachment(attachment, true))
        return true;
    Error(func, "Could not detach volume [%s] from [%s]", volume.c_str(), instance.c_str());
    return false;
}

}  // namespace OracleCloudSDKWrapper
