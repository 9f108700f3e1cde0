/*
 * Holds the data of OCI objects in structs without methods. Records mostly refer to each other by
 * id: a backup names its database, a database its home and a home its database system, so
 * following a link takes another lookup. The exception is SOCIDatabaseInfoLib, which contains its
 * backup configuration and last backup by value and therefore comes after both types. The compute
 * records header includes this one, so including that header here would form a cycle in which one
 * side's types are not yet declared.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Export.h"

// Records of objects that only the Infrastructure (OCI) generation knows.
// Plain value types: every scalar starts zero or false.
namespace OracleCloudSDKWrapper {

struct OCSDK_EXPORT SImageInfoLib {
    std::string strBaseImageId;
    std::string strCompartmentId;
    std::string strDisplayName;
    std::string strId;
    std::string strLifecycleState;
    std::string strOperatingSystem;
    std::string strOperatingSystemVersion;
    bool bCreateImageAllowed = false;
    // Kept as text, unlike the time_t in SSnapshotInfoLib, so the two need parsing before they can
    // be compared.
    std::string strTimeCreated;
    std::string strLaunchMode;
};

struct OCSDK_EXPORT SSubnetInfoLib {
    std::string strAvailabilityDomain;
    std::string strCidrBlock;
    std::string strCompartmentId;
    std::string strDhcpOptionsId;
    std::string strDisplayName;
    std::string strDnsLabel;
    std::string strId;
    std::string strLifecycleState;
    // The flag is negative: its default, false, means public addresses are not prohibited, so a
    // record nobody filled reads as permissive.
    bool bProhibitPublicIpOnVnic = false;
    std::string strRouteTableId;
    std::vector<std::string> vecSecurityListIds;
    std::string strSubnetDomainName;
    std::string strVcnId;
    std::string strVirtualRouterIp;
    std::string strVirtualRouterMac;
    std::string strTimeCreated;
};

// Joins an instance to a VNIC. strId identifies the attachment itself and strVnicId the VNIC;
// mixing them up addresses the wrong object. The addresses are not here but in SVNicInfoLib.
struct OCSDK_EXPORT SVnicAttachmentInfoLib {
    std::string strId;
    std::string strDisplayName;
    std::string strAvailabilityDomain;
    std::string strCompartmentId;
    std::string strInstanceId;
    std::string strVnicId;
    std::string strLifecycleState;
};

// Carries both a short key and a full name, such as PHX and us-phoenix-1. STenancyInfoLib stores
// its home region by key, so match that against strRegionKey, not strRegionName.
struct OCSDK_EXPORT SRegionInfoLib {
    std::string strRegionKey;
    std::string strRegionName;
    std::string strStatus;
    bool bIsHomeRegion = false;
};

struct OCSDK_EXPORT SAvailabilityDomainInfoLib {
    std::string strName;
    std::string strCompartmentId;
};

struct OCSDK_EXPORT STenancyInfoLib {
    std::string strId;
    std::string strName;
    std::string strDescription;
    std::string strHomeRegionKey;
    // One string for the whole set of tags; reading a single tag means parsing it first.
    std::string strFreeformTags;
};

struct OCSDK_EXPORT SStorageBucketInfoLib {
    std::string strName;
    std::string strCompartmentId;
};

struct OCSDK_EXPORT SInstanceCredentialsInfoLib {
    std::string strUserName;
    std::string strPassword;  // never logged
};

// Joins an instance to its boot volume by id. strId is the attachment's own id, distinct from
// strBootVolumeId.
struct OCSDK_EXPORT SBootVolumeAttachmentInfo {
    std::string strId;
    std::string strDisplayName;
    std::string strInstanceId;
    std::string strBootVolumeId;
    std::string strLifecycleState;
};

struct OCSDK_EXPORT SAPIErrorInfoLib {
    std::string strCode;
    std::string strMessage;
};

struct OCSDK_EXPORT SOCIDbSystemInfoLib {
    std::string strAvailabilityDomain;
    std::string strBackupSubnetId;
    std::string strClusterName;
    std::string strCompartmentId;
    std::string strDatabaseEdition;
    std::string strDiskRedundancy;
    std::string strDisplayName;
    std::string strDomain;
    std::string strHostname;
    std::string strId;
    std::string strLastPatchHistoryEntryId;
    std::string strLicenseModel;
    std::string strLifecycleDetails;
    std::string strLifecycleState;
    std::string strScanDnsRecordId;
    std::string strShape;
    std::string strSubnetId;
    std::string strTimeCreated;
    std::string strVersion;
    // These are ids, as in vecVipIds, not addresses that can be connected to.
    std::vector<std::string> vecScanIpIds;
    std::vector<std::string> vecSshPublicKeys;
    std::vector<std::string> vecVipIds;
    int32_t nCpuCoreCount = 0;
    int32_t nDataStoragePercentage = 0;
    int32_t nDataStorageSizeInGBs = 0;
    // Zero is the default and not a usable port, so check it before building a connect string.
    int32_t nListenerPort = 0;
    int32_t nNodeCount = 0;
    int32_t nRecoStorageSizeInGB = 0;
};

// Middle of the database chain: strDbSystemId leads up to the system, and databases point here
// through their strDbHomeId.
struct OCSDK_EXPORT SOCIDbHomeInfoLib {
    std::string strCompartmentId;
    std::string strDbSystemId;
    std::string strDbVersion;
    std::string strDisplayName;
    std::string strId;
    std::string strLastPatchHistoryEntryId;
    std::string strLifecycleState;
    std::string strTimeCreated;
};

struct OCSDK_EXPORT SOCIDbNodeInfoLib {
    std::string strBackupVnicId;
    std::string strDbSystemId;
    std::string strHostname;
    std::string strId;
    std::string strLifecycleState;
    std::string strTimeCreated;
    // Only the id of the VNIC; the node's addresses are not part of this record.
    std::string strVnicId;
    int32_t nSoftwareStorageSizeInGB = 0;
};

struct OCSDK_EXPORT SOCIDbBackupConfigLib {
    bool bDbBackupConfig = false;
};

struct OCSDK_EXPORT SOCIDbBackupInfoLib {
    std::string strAvailabilityDomain;
    std::string strCompartmentId;
    std::string strDatabaseId;
    std::string strDisplayName;
    std::string strId;
    std::string strLifecycleDetails;
    std::string strLifecycleState;
    std::string strTimeEnded;
    std::string strTimeStarted;
    std::string strType;
};

// oLastBackup has an empty id in a fresh record, so deleting a backup needs the record that the
// backup request used, or a copy taken after that request.
struct OCSDK_EXPORT SOCIDatabaseInfoLib {
    std::string strCharacterSet;
    std::string strCompartmentId;
    std::string strDbHomeId;
    std::string strDbName;
    std::string strDbUniqueName;
    std::string strDbWorkload;
    std::string strId;
    std::string strLifecycleDetails;
    std::string strLifecycleState;
    std::string strNcharacterSet;
    std::string strPdbName;
    std::string strTimeCreated;
    SOCIDbBackupConfigLib oDbBackupConfig;
    // Backup made by the last backup request through this record; the
    // backup deletion removes it by id. No database parse fills it.
    SOCIDbBackupInfoLib oLastBackup;
};

}  // namespace OracleCloudSDKWrapper
