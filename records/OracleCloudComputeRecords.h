/*
 * Defines value records for instances, disks, snapshots, networks and the objects around them,
 * plus four static ordering functions. Records nest by value: a host holds VMs, a VM holds disks
 * and a disk holds snapshots, so copying the outer record copies the whole tree and a change to
 * the copy does not reach the source. Each nested type is declared before the record that holds
 * it. The infrastructure header is included for SSubnetInfoLib, which SNetworkInfoLib stores. The
 * ordering functions are defined in OracleCloudRecords.cpp and have the signature std::sort takes
 * as a comparator.
 */
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "host/Export.h"
#include "records/OracleCloudInfrastructureRecords.h"

// Compute and storage records shared by both cloud generations. Plain value
// types: every scalar starts zero or false, except SSnapshotInfoLib::bCollocated.
// Members named Reserved are kept for the caller and copied with the record.
namespace OracleCloudSDKWrapper {

struct OCSDK_EXPORT SSnapshotInfoLib {
    std::string strName;
    std::string strId;
    std::string strFullName;
    std::string strReserved;
    // Zero is also a real time_t, the start of 1970, so an unset time cannot be told from that
    // instant.
    time_t tTimeCreated = 0;
    bool bReserved = false;
    std::string strStatus;
    // Sizes from the two generations must not be compared or summed directly: 2048 means 2048
    // bytes in one and 2048 megabytes in the other.
    uint64_t ullSize = 0;  // bytes on Classic, megabytes on OCI
    std::string strVolume;
    std::string strDescription;
    // Snapshots are collocated unless the caller asks otherwise.
    bool bCollocated = true;
};

struct OCSDK_EXPORT SDiskInfoLib {
    std::string strName;
    std::string strId;
    std::string strFullName;
    std::string strUserAccount;
    std::string strReserved1;
    std::string strReserved2;
    std::string strCompartmentId;
    std::string strDescription;
    std::string strStorageProperty;
    std::string strAvailabilityDomain;
    std::string strIscsiIpPort;
    std::string strIscsiIqn;
    // The consumer test gives its boot disk position 1 and expects 1 as the first free position of
    // a VM without disks, so the default 0 is not a position it hands out.
    int32_t nIndex = 0;
    uint64_t ullSizeInBytes = 0;
    bool bReserved = false;
    bool bBootable = false;
    std::string strStatus;
    std::vector<SSnapshotInfoLib> vecSnapshots;
};

// Refers to the volume and the instance by name, not by pointer. Address and port are separate
// strings here, while SDiskInfoLib has a single strIscsiIpPort.
struct OCSDK_EXPORT SStorageAttachmentInfoLib {
    int32_t nIndex = 0;
    std::string strVolumeName;
    std::string strInstanceName;
    std::string strState;
    std::string strName;
    std::string strId;
    std::string strAttachmentType;
    std::string strIpv4;
    std::string strIqn;
    std::string strPort;
};

struct OCSDK_EXPORT SVNicInfoLib {
    std::string strName;
    std::string strId;
    std::string strPrivateIp;
    std::string strSubnetId;
    std::string strPublicIp;
    std::string strMacAddress;
    // Independent of strPublicIp: nothing in the record keeps the flag and the address in step.
    bool bAssignPublicIp = false;
};

// The ordering reads strName only, so two groups with the same short name and different full names
// count as equivalent, and a std::set using it would keep just one of them.
struct OCSDK_EXPORT SSecurityGroupInfoLib {
    std::string strFullName;
    std::string strName;

    // Orders by short name, case folded.
    static bool SSecurityGroupInfoLibCompare(const SSecurityGroupInfoLib& a, const SSecurityGroupInfoLib& b);
};

struct OCSDK_EXPORT SKeyPairInfoLib {
    std::string strName;
    std::string strFullName;
    std::string strKey;

    // Orders by short name, case folded.
    static bool SKeyPairInfoLibCompare(const SKeyPairInfoLib& a, const SKeyPairInfoLib& b);
};

struct OCSDK_EXPORT SVMInfoLib {
    std::string strName;
    std::string strId;
    std::string strReserved1;
    std::string strUserAccount;
    std::string strReserved2;
    std::string strAvailabilityDomain;
    std::string strImageId;
    std::string strOperatingSystem;
    std::string strIpAddress;
    std::string strLaunchMode;
    std::string strRegion;
    int32_t nOcpus = 0;
    uint64_t ullMemoryInMB = 0;
    uint64_t ullReserved = 0;
    // A separate number, not derived from vecDisks; code that adds or removes a disk in the vector
    // does not change it.
    int32_t nAttachedVolumeCount = 0;
    int32_t nVnicAttachmentCount = 0;
    std::string strState;
    bool bReserved = false;
    std::string strFullName;
    bool bIsTemplate = false;
    // Restore validation depends on this field: in the consumer test a complete record passes, and
    // the same record with the shape cleared is refused, for both cloud types.
    std::string strShape;
    std::string strLifecycleState;
    // Copied with the record, so host and orchestration records that contain a VM carry the
    // password too.
    std::string strAdministratorPassword;  // never logged
    bool bEnableRdp = false;
    int32_t nBootVolumeSizeInGBs = 0;
    std::vector<SDiskInfoLib> vecDisks;
    std::vector<SSecurityGroupInfoLib> vecSecurityGroups;
    std::vector<SKeyPairInfoLib> vecKeyPairs;
    std::vector<SVNicInfoLib> vecVnics;
    std::string strVcableId;
};

struct OCSDK_EXPORT SNetworkInfoLib {
    std::string strName;
    std::string strId;
    bool bPublicNaptEnabled = false;
    std::string strIpAddressPrefix;
    // The subnet type comes from the infrastructure header, although the network record itself
    // serves both generations.
    std::vector<SSubnetInfoLib> vecSubnets;

    // Orders by name, case folded.
    static bool SNetworkInfoLibCompare(const SNetworkInfoLib& a, const SNetworkInfoLib& b);
};

struct OCSDK_EXPORT SIPAssociationLib {
    std::string strIp;
};

// The ordering looks at nCpus and nRamInMB only; shapes that differ just in name, URI or nIo are
// equivalent to it.
struct OCSDK_EXPORT SInstanceShapeInfoLib {
    std::string strName;
    std::string strUri;
    int32_t nCpus = 0;
    int32_t nRamInMB = 0;
    int32_t nIo = 0;

    // Fewer CPUs first, then less memory.
    static bool SInstanceShapeInfoLibComapre(const SInstanceShapeInfoLib& a, const SInstanceShapeInfoLib& b);
};

struct OCSDK_EXPORT SContainerInfoLib {
    std::string strName;
    std::string strId;
    std::string strClusterUuid;
    uint64_t ullMaxCapacity = 0;
    std::string strDescription;
    std::string strLifecycleState;
    std::string strCompartmentId;
};

// Top of the nesting: a copy duplicates each VM with its disks, snapshots and password. Key pairs
// and security groups here are separate copies from those inside the VMs, so an edit to one list
// leaves the other as it was.
struct OCSDK_EXPORT SHostInfoLib {
    std::string strName;
    std::string strId;
    std::string strReserved1;
    std::string strReserved2;
    int32_t nReserved1 = 0;
    int32_t nReserved2 = 0;
    int32_t nReserved3 = 0;
    int32_t nReserved4 = 0;
    uint64_t ullReserved1 = 0;
    uint64_t ullReserved2 = 0;
    int32_t nReserved5 = 0;
    std::string strReserved3;
    std::string strReserved4;
    std::vector<SVMInfoLib> vecVMs;
    std::vector<SContainerInfoLib> vecContainers;
    std::vector<SSecurityGroupInfoLib> vecSecurityGroups;
    std::vector<SKeyPairInfoLib> vecKeyPairs;
    std::vector<SNetworkInfoLib> vecNetworks;
};

struct OCSDK_EXPORT SDataCenterInfoLib {
    std::string strName;
    std::string strId;
    std::vector<SKeyPairInfoLib> vecKeyPairs;
    std::vector<SSecurityGroupInfoLib> vecSecurityGroups;
};

// Named by the cluster queries, which fill nothing.
struct OCSDK_EXPORT SClusterInfoLib {};

struct OCSDK_EXPORT SOrchestrationInfoLib {
    std::string strName;
    std::string strStatus;
    // Held by value, so it exists even when nothing has filled it; only its fields, such as an
    // empty strId, show that.
    SVMInfoLib oInstance;
};

struct OCSDK_EXPORT SRebootInstanceReqInfoLib {
    std::string strName;
    std::string strState;
};

struct OCSDK_EXPORT SMessageInfoLib {
    std::string strMessage;  // JSON text of the error body's "message"
};

}  // namespace OracleCloudSDKWrapper
