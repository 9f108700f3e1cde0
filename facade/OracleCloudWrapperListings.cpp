#include "facade/OracleCloudWrapper.h"

namespace OracleCloudSDKWrapper {

bool COracleCloudWrapper::GetHostInfo(const std::string&, const std::string&, const std::string&, SHostInfoLib&, UINT64, const std::string&) { return false; }
bool COracleCloudWrapper::GetHostInfoList(std::vector<SHostInfoLib>&, const std::string&, UINT64, const std::string&) { return false; }
bool COracleCloudWrapper::FillHostInfoListDetails(std::vector<SHostInfoLib>&, UINT64, const std::string&) { return false; }
bool COracleCloudWrapper::FillHostInfoDetails(SHostInfoLib&, const std::string&, UINT64, const std::string&) { return false; }
bool COracleCloudWrapper::DoesVMExist(const std::string&, std::vector<SVMInfoLib>&, const std::string&, const std::string&, bool&) { return false; }
bool COracleCloudWrapper::FillVMInfoListDetails(std::vector<SVMInfoLib>&, UINT64, const std::string&) { return false; }
bool COracleCloudWrapper::FillVMInfoDetails(SVMInfoLib&, UINT64, const std::string&) { return false; }
bool COracleCloudWrapper::GetDCInfoList(std::vector<SDataCenterInfoLib>&, UINT64, UINT64, const std::string&) { return false; }
bool COracleCloudWrapper::FillDCInfoListDetails(std::vector<SDataCenterInfoLib>&, UINT64, UINT64, const std::string&) { return false; }
bool COracleCloudWrapper::FillDCInfoDetails(SDataCenterInfoLib&, UINT64, UINT64, const std::string&) { return false; }
bool COracleCloudWrapper::GetKeyPairList(std::vector<SKeyPairInfoLib>&) { return false; }
bool COracleCloudWrapper::GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>&, const std::string&) { return false; }
bool COracleCloudWrapper::GetNetworkList(std::vector<SNetworkInfoLib>&, const std::string&, const std::string&, const std::string&) { return false; }
bool COracleCloudWrapper::GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>&, const std::string&, const std::string&) { return false; }
bool COracleCloudWrapper::GetPublicKeyForKeyName(const std::string&, std::string&) { return false; }
bool COracleCloudWrapper::GetAvailabilityDomainListForTenancy(std::vector<SAvailabilityDomainInfoLib>&, const std::string&, const std::string&) { return false; }
bool COracleCloudWrapper::UploadToObjectStorage(const std::string&, const std::string&, const std::string&) { return false; }
bool COracleCloudWrapper::CreateImage(const std::string&, const std::string&, SImageInfoLib&) { return false; }
bool COracleCloudWrapper::DeleteStorageObject(const std::string&, const std::string&) { return false; }
bool COracleCloudWrapper::IsImageImportOperationCompleted(const std::string&, bool&, const std::string&) { return false; }

}  // namespace OracleCloudSDKWrapper
