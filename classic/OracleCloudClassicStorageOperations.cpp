// Compute Classic storage: volumes, snapshots and attachments.
#include "classic/OracleCloudClassicOperations.h"
#include "classic/internal/ClassicStorage.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

namespace classic = internal::classic;
namespace paths = internal::classic_paths;

// disk goes on by non-const reference, so the shared routine works on the caller's own record and
// not on a copy.
bool COracleCloudClassicOperations::CreateVolume(SDiskInfoLib& disk, const std::string& owner) {
    // __PRETTY_FUNCTION__ has to be expanded in each method itself. The name travels in the call
    // object and errors are logged under it, so moving the macro into a helper would log the
    // helper's name instead.
    return classic::CreateVolume(_Call(__PRETTY_FUNCTION__), disk, owner);
}

bool COracleCloudClassicOperations::CreateSnapshotForVolume(const std::string& volume, const std::string& description,
                                                            const std::string& name, SSnapshotInfoLib& snapshot) {
    return classic::CreateSnapshot(_Call(__PRETTY_FUNCTION__), volume, description, name, snapshot);
}

bool COracleCloudClassicOperations::CreateVolumeFromSnapshot(const SSnapshotInfoLib& snapshot, SDiskInfoLib& disk) {
    return classic::CreateVolumeFromSnapshot(_Call(__PRETTY_FUNCTION__), snapshot, disk);
}

// Classic reports no attachment limit: limitExceeded is left alone.
bool COracleCloudClassicOperations::CreateVolumeAttachmentToInstance(const SDiskInfoLib& disk, const SVMInfoLib& vm,
                                                                     bool&, SStorageAttachmentInfoLib& attachment) {
    return classic::AttachVolume(_Call(__PRETTY_FUNCTION__), disk, vm, attachment);
}

bool COracleCloudClassicOperations::DeleteVolumeSnapshot(const std::string& snapshot) {
    // The true is the wait flag, which DeleteStorageAttachment passes as false. The lambda sends
    // the delete through this object's DeleteObjectFromLink; it captures this, so it must not
    // outlive the object.
    return classic::DeleteStorageObject(_Call(__PRETTY_FUNCTION__), paths::kStorageSnapshot, snapshot, true,
                                        [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

bool COracleCloudClassicOperations::DeleteVolume(const std::string& volume) {
    // The path constant selects the kind of object and must match the name beside it: a volume
    // name under kStorageSnapshot would address something else.
    return classic::DeleteStorageObject(_Call(__PRETTY_FUNCTION__), paths::kStorageVolume, volume, true,
                                        [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

// Never waits, whatever wait says: callers that must see the attachment
// gone use AreAllAttachmentsDeleted.
bool COracleCloudClassicOperations::DeleteStorageAttachment(const SStorageAttachmentInfoLib& attachment, bool) {
    // Only strName is read from the record, so a caller that knows just the attachment's name can
    // fill in that one field.
    return classic::DeleteStorageObject(_Call(__PRETTY_FUNCTION__), paths::kStorageAttachment, attachment.strName,
                                        false, [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

bool COracleCloudClassicOperations::AreAllAttachmentsDeleted(const std::vector<std::string>& attachments) {
    return classic::AreAllAttachmentsDeleted(_Call(__PRETTY_FUNCTION__), attachments);
}

// disk is const, so bBootable in the caller's record is not updated here. InstanceObject reads
// that field to find the boot disk, so a launch from the same record needs it set by the caller.
bool COracleCloudClassicOperations::MakeVolumeBootable(const SDiskInfoLib& disk) {
    return classic::MakeVolumeBootable(_Call(__PRETTY_FUNCTION__), disk);
}

bool COracleCloudClassicOperations::ClearDescriptionForVolume(const SDiskInfoLib& disk) {
    return classic::ClearVolumeDescription(_Call(__PRETTY_FUNCTION__), disk);
}

bool COracleCloudClassicOperations::DoesVolumeExist(const std::string& name, const std::string& owner) {
    return classic::DoesVolumeExist(_Call(__PRETTY_FUNCTION__), name, owner);
}

}  // namespace OracleCloudSDKWrapper
