#pragma once

#include <cstdint>
#include <string>

#include "host/Export.h"
#include "json/json_spirit.h"
#include "parsing/OracleCloudParser.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

// Conversions of the camelCase JSON of the Infrastructure (OCI) services.
// Every override answers true: a missing key leaves the empty text, 0 or
// false, and members without a key keep the record's earlier value.
class OCSDK_EXPORT COracleCloudInfrastructureParser : public COracleCloudParser {
public:
    COracleCloudInfrastructureParser();
    ~COracleCloudInfrastructureParser() override;

    using COracleCloudParser::Convert;
    using COracleCloudParser::ConvertQueryItem;

    bool Convert(const json_spirit::mObject& obj, SVMInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SContainerInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SInstanceShapeInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SNetworkInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SDiskInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SSnapshotInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SStorageAttachmentInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SOracleDBInstanceInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SImageInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SSubnetInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SRegionInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SAvailabilityDomainInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SInstanceCredentialsInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, STenancyInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SVnicAttachmentInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SVNicInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SBootVolumeAttachmentInfo& rec) override;
    bool Convert(const json_spirit::mObject& obj, SStorageBucketInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SAPIErrorInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SOCIDbBackupConfigLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SOCIDbBackupInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SOCIDbHomeInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SOCIDbSystemInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SOCIDatabaseInfoLib& rec) override;
    bool Convert(const json_spirit::mObject& obj, SOCIDbNodeInfoLib& rec) override;

    bool ConvertQueryItem(const json_spirit::mObject& obj, SNetworkInfoLib& rec) override;
    bool ConvertQueryItem(const json_spirit::mObject& obj, SSubnetInfoLib& rec) override;
};

}  // namespace OracleCloudSDKWrapper

// The OCI shape listing gives only names; CPU count and memory (in GB) come
// from the name. Both answer 0 for a name they do not know.
OCSDK_EXPORT int32_t getNumCPUFromOCIShape(const std::string& shape);
OCSDK_EXPORT int32_t getMemoryInGBsFromOCIShape(const std::string& shape);
