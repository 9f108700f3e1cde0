/*
 * Gives facade methods for instances, volumes, snapshots and database creation bodies that ignore
 * their arguments and return false. They call no component, write no log line and leave output
 * parameters and strLastError as they were. The same methods have full bodies in
 * OracleCloudWrapperInstances.cpp and OracleCloudWrapperVolumes.cpp, so one program can link
 * either this set or those two, since a second definition breaks the one-definition rule. A
 * changed signature has to be changed in both places.
 */
#include "facade/OracleCloudWrapper.h"

namespace OracleCloudSDKWrapper {

bool COracleCloudWrapper::DeleteVM(const std::string&, const std::string&, bool, bool) { return false; }
bool COracleCloudWrapper::DeployVM(SVMInfoLib&, const std::string&, const std::string&) { return false; }
bool COracleCloudWrapper::ValidateInstanceInfoForRestore(const SVMInfoLib&) { return false; }
bool COracleCloudWrapper::LaunchInstance(SVMInfoLib&) { return false; }
bool COracleCloudWrapper::DeployVMFromOrchestration(SVMInfoLib&) { return false; }
bool COracleCloudWrapper::ReConfigureVM(SVMInfoLib&) { return false; }
bool COracleCloudWrapper::GetInstanceConfigurations(const std::string&, std::map<std::string, std::string>&) { return false; }
bool COracleCloudWrapper::ReadInstanceOrchestration(const std::string&, SVMInfoLib&) { return false; }
bool COracleCloudWrapper::ReadInstanceConfig(const std::string&, SVMInfoLib&) { return false; }
bool COracleCloudWrapper::CreateVolumeSnapshot(const std::string&, const std::string&, const std::string&, std::string&) { return false; }
bool COracleCloudWrapper::CreateIntegritySnapshot(const std::string&, const std::string&, const std::string&, std::string&) { return false; }
bool COracleCloudWrapper::RevertToIntegritySnapshot(const std::string&, const std::string&, std::string&) { return false; }
bool COracleCloudWrapper::CreateVolumeFromSnapshot(const std::string&, const std::string&, std::string&) { return false; }
bool COracleCloudWrapper::CreateVolume(SDiskInfoLib&, const std::string&) { return false; }
// The flag is not written, so a caller that began with false sees a plain failure and not a lack
// of free positions.
bool COracleCloudWrapper::AttachVolume(const std::string&, const std::string&, bool&) { return false; }
bool COracleCloudWrapper::AttachVolume(const std::string&, const std::string&, bool&, SStorageAttachmentInfoLib&) { return false; }
bool COracleCloudWrapper::DetachVolumes(const std::vector<std::string>&, const std::string&) { return false; }
bool COracleCloudWrapper::DetachVolume(const std::string&, const std::string&) { return false; }
bool COracleCloudWrapper::GetSnapshotStatus(const std::string&, std::string&) { return false; }
bool COracleCloudWrapper::GetVolumeStatus(const std::string&, std::string&) { return false; }
bool COracleCloudWrapper::MakeVolumeBootable(const std::string&) { return false; }
bool COracleCloudWrapper::ClearDescriptionForVolume(const std::string&) { return false; }
bool COracleCloudWrapper::CreateDBInstance(SOracleDBInstanceInfoLib&) { return false; }

}  // namespace OracleCloudSDKWrapper
