/*
 * Declares data-only records for database, Java and MySQL services, their jobs, and backup or
 * restore options. Java and MySQL instances derive from one base holding their common fields, so
 * code that needs just those can take a base reference. The base has no virtual destructor: a
 * derived record must not be deleted through a base pointer, and copying one into a base object
 * drops the derived fields. Numbers arrive partly as integers and partly as text, so check the
 * field type before doing arithmetic.
 */
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "host/Export.h"

// Records of the Classic platform services (database, Java, MySQL).
// SOracleDBInstanceInfoLib also carries an OCI database system. Plain value
// types: every scalar starts zero or false. Passwords, pass phrases, keys and
// wallets held here are never logged.
namespace OracleCloudSDKWrapper {

// One record serves two kinds of source, so an empty string or a zero may only mean that the field
// does not apply to the source at hand.
struct OCSDK_EXPORT SOracleDBInstanceInfoLib {
    std::string strName;
    std::string strServiceName;
    std::string strVersion;
    std::string strStatus;
    std::string strDescription;
    std::string strIdentityDomain;
    time_t tCreationTime = 0;
    // As with tCreationTime, the default zero equals the start of 1970; test for it before
    // formatting or computing an age.
    time_t tLastModifiedTime = 0;
    std::string strCreatedBy;
    std::string strSmPluginVersion;
    std::string strToolsVersion;
    std::string strBackupSupportedVersion;
    std::string strServiceUri;
    std::string strDatabaseId;
    int32_t nNumNodes = 0;
    std::string strLevel;
    std::string strEdition;
    std::string strShape;
    std::string strSubscriptionType;
    std::string strCreationJobId;
    int32_t nNumIpReservations = 0;
    std::string strBackupDestination;
    std::string strCloudStorageContainer;
    bool bDisasterRecovery = false;
    bool bFailoverDatabase = false;
    bool bRacDatabase = false;
    bool bGoldenGate = false;
    std::string strCurrentVersion;
    std::string strSid;
    std::string strDemoPdb;
    int32_t nListenerPort = 0;
    std::string strTimezone;
    std::string strCharset;
    std::string strNcharset;
    bool bIsClone = false;
    std::string strCloneSupportedVersion;
    std::string strComputeSiteName;
    std::string strJaasInstancesUsingService;
    std::string strSSHKeyName;
    std::string strVmPublicKeyText;
    std::string strAdminPassword;
    int32_t nUsableStorage = 0;
    // Text, while nUsableStorage is an integer, so adding the two needs a conversion.
    std::string strAdditionalStorage;
    std::string strComponentInstanceName;
    std::string strUsage;
    std::string strCloudStorageUser;
    std::string strCloudStoragePwd;
    // A string rather than a bool, like strIbkupOnPremise: a value of "false" is not empty, so
    // test the text and not merely whether it is set.
    std::string strIbkup;
    std::string strIbkupCloudStorageContainer;
    std::string strIbkupCloudStoragePassword;
    std::string strIbkupCloudStorageUser;
    std::string strIbkupDatabaseID;
    std::string strIbkupDecryptionKey;
    std::string strIbkupOnPremise;
    std::string strIbkupServiceID;
    std::string strIbkupWalletFileContent;
};

struct OCSDK_EXPORT SOracleDBComputeNodeLib {
    std::string strConnectDescriptor;
    // Kept beside strConnectDescriptor, so the caller chooses between the two by where it connects
    // from.
    std::string strConnectDescriptorWithPublicIp;
    std::string strCreatedBy;
    std::string strCreationJobId;
    time_t tCreationTime = 0;
    std::string strHostname;
    bool bInitialPrimary = false;
    int32_t nListenerPort = 0;
    std::string strPdbName;
    std::string strReservedIP;
    std::string strShape;
    std::string strSid;
    std::string strStatus;
    // Signed, unlike the unsigned sizes in the compute records. Comparing it directly with a
    // uint64_t converts a negative value to a huge one: -1 becomes 18446744073709551615.
    int64_t llStorageAllocated = 0;
};

struct OCSDK_EXPORT SOracleSSHKeyLib {
    std::string strComputeKeyName;
    std::string strPublicKey;
    std::string strDescription;
    std::string strServiceName;
};

struct OCSDK_EXPORT SOracleJobInfoLib {
    std::vector<std::string> vecMessages;
    std::string strJobStatus;
    std::string strTag;
    std::string strResponse;
};

// A default-constructed record has each flag false and each string empty; the current Classic
// stack in the end-to-end tests passes exactly that for a backup. A restore point can be described
// by id, latest flag, SCN, tag or timestamp, and the struct does not stop a caller from setting
// several at once.
struct OCSDK_EXPORT SPaaSBackupRestoreOptionsLib {
    bool bKeepForever = false;
    bool bFull = false;
    std::string strBackupId;
    std::string strNotes;
    std::string strRestoreId;
    std::string strRestoreType;
    bool bLatest = false;
    std::string strScn;
    std::string strTag;
    std::string strTimestamp;
    std::string strDisplayName;
    bool bDatabaseIncluded = false;
    bool bForceScaleIn = false;
    bool bPauseOTD = false;
    bool bResetBinaries = false;
    bool bRestoreConfig = false;
};

// Common part of the Java and MySQL instance records. A field added here appears in both, and one
// with a name already used in a derived record is hidden there.
struct OCSDK_EXPORT SJavaMySQLInfoBaseLib {
    std::string strReserved1;
    std::string strAttributes;
    std::string strComponents;
    std::string strComputeSiteName;
    std::string strCreator;
    std::string strDomainName;
    std::string strEdition;
    std::string strEditionDisplayName;
    std::string strMetaVersion;
    std::string strMeteringFrequency;
    std::string strMeteringFrequencyDisplayName;
    std::string strServiceLevel;
    std::string strServiceLevelDisplayName;
    std::string strServiceName;
    std::string strServiceStateDisplayName;
    std::string strServiceType;
    std::string strServiceVersion;
    std::string strReserved2;
    std::string strReserved3;
    std::string strReleaseVersion;
    int32_t nServiceId = 0;
};

struct OCSDK_EXPORT SJavaInstanceInfoLib : public SJavaMySQLInfoBaseLib {
    std::string strAdminHostName;
    std::string strAllAssociations;
    // Hides the base member of the same name, as strReserved2 and strReserved3 below do. The
    // record holds both strings: through an SJavaMySQLInfoBaseLib reference the name means the
    // base one, so a value written here is not seen there.
    std::string strReserved1;
    std::string strCreationDate;
    std::string strFmwRoot;
    std::string strKeyComponentInstance;
    std::string strReserved2;
    std::string strPatching;
    std::string strReserved3;
    std::string strState;
    int32_t nTotalSSDStorage = 0;
    std::string strWlsRoot;
};

struct OCSDK_EXPORT SMySQLInstanceInfoLib : public SJavaMySQLInfoBaseLib {
    std::string strBackupDestination;
    std::string strCloudStorageContainer;
    std::string strDataVolumeSize;
    std::string strLocalBackupVolumeMount;
    std::string strLocalBackupVolumeSize;
    // Text, unlike the integer listener port of the database records; the volume sizes above are
    // text as well.
    std::string strMysqlPort;
    std::string strPatching;
    int32_t nTotalSharedStorage = 0;
};

// Covers both backups and recoveries, which is why it has a start and a completion date for each.
struct OCSDK_EXPORT SJavaMySQLJobInfoLib {
    std::string strBackupId;
    std::string strBackupStartDate;
    std::string strBackupCompleteDate;
    std::string strBackupDate;
    std::string strExpirationDate;
    std::string strInitiatedBy;
    std::string strJobId;
    std::string strRecoveryStartDate;
    std::string strRecoveryCompleteDate;
    std::string strSize;
    // Convert to a number before ordering by size: as strings, "900" sorts after "1000".
    std::string strSizeInBytes;
    std::string strTag;
    std::string strStatus;
    std::string strStatusDetails;
    std::string strStorageContainer;
    std::string strHref;
    std::string strJobHistory;
    std::string strFullInfo;
    bool bFull = false;
    bool bLocal = false;
    bool bLocalCopy = false;
    bool bDatabaseIncluded = false;
    bool bStaticDataIncluded = false;
    bool bConfigDataIncluded = false;
    bool bOtdIncluded = false;
};

}  // namespace OracleCloudSDKWrapper
