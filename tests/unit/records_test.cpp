/*
 * Checks the record structs of the SDK wrapper by listing the members of each once and then
 * handling that list generically. The list becomes a pair of overloads, Members for references and
 * MemberNames for text; Walker pairs them up to fill a record with predictable values, or to check
 * it and report the path of a wrong member. The typed tests run the same steps for each type in
 * AllRecords, and FieldCount holds the lists against what the compiler accepts. A check passes
 * only with the start number that the fill used. The last tests cover comparators, the URI cache
 * and the property masks with hand-written values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/OracleCloudRecords.h"

using namespace OracleCloudSDKWrapper;

namespace {

// Every member of every record, in declaration order. The field-count test
// below fails when a record gains a member that is not listed here.
#define RECORD_MEMBERS(T, ...)  \
    template <class V>          \
    void Members(T& r, V&& v) { \
        v(__VA_ARGS__);         \
    }                           \
    [[maybe_unused]] const char* MemberNames(const T*) { return #__VA_ARGS__; }

// Entries must be spelled with the parameter name r, because the macro pastes them into a function
// whose record is called r. The same text is also turned into a string, so references and names
// have one common order.
RECORD_MEMBERS(SImageInfoLib, r.strBaseImageId, r.strCompartmentId, r.strDisplayName, r.strId, r.strLifecycleState,
               r.strOperatingSystem, r.strOperatingSystemVersion, r.bCreateImageAllowed, r.strTimeCreated,
               r.strLaunchMode)
RECORD_MEMBERS(SSubnetInfoLib, r.strAvailabilityDomain, r.strCidrBlock, r.strCompartmentId, r.strDhcpOptionsId,
               r.strDisplayName, r.strDnsLabel, r.strId, r.strLifecycleState, r.bProhibitPublicIpOnVnic,
               r.strRouteTableId, r.vecSecurityListIds, r.strSubnetDomainName, r.strVcnId, r.strVirtualRouterIp,
               r.strVirtualRouterMac, r.strTimeCreated)
RECORD_MEMBERS(SVnicAttachmentInfoLib, r.strId, r.strDisplayName, r.strAvailabilityDomain, r.strCompartmentId,
               r.strInstanceId, r.strVnicId, r.strLifecycleState)
RECORD_MEMBERS(SRegionInfoLib, r.strRegionKey, r.strRegionName, r.strStatus, r.bIsHomeRegion)
RECORD_MEMBERS(SAvailabilityDomainInfoLib, r.strName, r.strCompartmentId)
RECORD_MEMBERS(STenancyInfoLib, r.strId, r.strName, r.strDescription, r.strHomeRegionKey, r.strFreeformTags)
RECORD_MEMBERS(SStorageBucketInfoLib, r.strName, r.strCompartmentId)
RECORD_MEMBERS(SInstanceCredentialsInfoLib, r.strUserName, r.strPassword)
RECORD_MEMBERS(SBootVolumeAttachmentInfo, r.strId, r.strDisplayName, r.strInstanceId, r.strBootVolumeId,
               r.strLifecycleState)
RECORD_MEMBERS(SAPIErrorInfoLib, r.strCode, r.strMessage)
RECORD_MEMBERS(SOCIDbSystemInfoLib, r.strAvailabilityDomain, r.strBackupSubnetId, r.strClusterName, r.strCompartmentId,
               r.strDatabaseEdition, r.strDiskRedundancy, r.strDisplayName, r.strDomain, r.strHostname, r.strId,
               r.strLastPatchHistoryEntryId, r.strLicenseModel, r.strLifecycleDetails, r.strLifecycleState,
               r.strScanDnsRecordId, r.strShape, r.strSubnetId, r.strTimeCreated, r.strVersion, r.vecScanIpIds,
               r.vecSshPublicKeys, r.vecVipIds, r.nCpuCoreCount, r.nDataStoragePercentage, r.nDataStorageSizeInGBs,
               r.nListenerPort, r.nNodeCount, r.nRecoStorageSizeInGB)
RECORD_MEMBERS(SOCIDbHomeInfoLib, r.strCompartmentId, r.strDbSystemId, r.strDbVersion, r.strDisplayName, r.strId,
               r.strLastPatchHistoryEntryId, r.strLifecycleState, r.strTimeCreated)
RECORD_MEMBERS(SOCIDbNodeInfoLib, r.strBackupVnicId, r.strDbSystemId, r.strHostname, r.strId, r.strLifecycleState,
               r.strTimeCreated, r.strVnicId, r.nSoftwareStorageSizeInGB)
RECORD_MEMBERS(SOCIDbBackupConfigLib, r.bDbBackupConfig)
RECORD_MEMBERS(SOCIDbBackupInfoLib, r.strAvailabilityDomain, r.strCompartmentId, r.strDatabaseId, r.strDisplayName,
               r.strId, r.strLifecycleDetails, r.strLifecycleState, r.strTimeEnded, r.strTimeStarted, r.strType)
RECORD_MEMBERS(SOCIDatabaseInfoLib, r.strCharacterSet, r.strCompartmentId, r.strDbHomeId, r.strDbName,
               r.strDbUniqueName, r.strDbWorkload, r.strId, r.strLifecycleDetails, r.strLifecycleState,
               r.strNcharacterSet, r.strPdbName, r.strTimeCreated, r.oDbBackupConfig, r.oLastBackup)

RECORD_MEMBERS(SSnapshotInfoLib, r.strName, r.strId, r.strFullName, r.strReserved, r.tTimeCreated, r.bReserved,
               r.strStatus, r.ullSize, r.strVolume, r.strDescription, r.bCollocated)
RECORD_MEMBERS(SDiskInfoLib, r.strName, r.strId, r.strFullName, r.strUserAccount, r.strReserved1, r.strReserved2,
               r.strCompartmentId, r.strDescription, r.strStorageProperty, r.strAvailabilityDomain, r.strIscsiIpPort,
               r.strIscsiIqn, r.nIndex, r.ullSizeInBytes, r.bReserved, r.bBootable, r.strStatus, r.vecSnapshots)
RECORD_MEMBERS(SStorageAttachmentInfoLib, r.nIndex, r.strVolumeName, r.strInstanceName, r.strState, r.strName, r.strId,
               r.strAttachmentType, r.strIpv4, r.strIqn, r.strPort)
RECORD_MEMBERS(SVNicInfoLib, r.strName, r.strId, r.strPrivateIp, r.strSubnetId, r.strPublicIp, r.strMacAddress,
               r.bAssignPublicIp)
RECORD_MEMBERS(SSecurityGroupInfoLib, r.strFullName, r.strName)
RECORD_MEMBERS(SKeyPairInfoLib, r.strName, r.strFullName, r.strKey)
RECORD_MEMBERS(SVMInfoLib, r.strName, r.strId, r.strReserved1, r.strUserAccount, r.strReserved2,
               r.strAvailabilityDomain, r.strImageId, r.strOperatingSystem, r.strIpAddress, r.strLaunchMode,
               r.strRegion, r.nOcpus, r.ullMemoryInMB, r.ullReserved, r.nAttachedVolumeCount, r.nVnicAttachmentCount,
               r.strState, r.bReserved, r.strFullName, r.bIsTemplate, r.strShape, r.strLifecycleState,
               r.strAdministratorPassword, r.bEnableRdp, r.nBootVolumeSizeInGBs, r.vecDisks, r.vecSecurityGroups,
               r.vecKeyPairs, r.vecVnics, r.strVcableId)
RECORD_MEMBERS(SNetworkInfoLib, r.strName, r.strId, r.bPublicNaptEnabled, r.strIpAddressPrefix, r.vecSubnets)
RECORD_MEMBERS(SIPAssociationLib, r.strIp)
RECORD_MEMBERS(SInstanceShapeInfoLib, r.strName, r.strUri, r.nCpus, r.nRamInMB, r.nIo)
RECORD_MEMBERS(SContainerInfoLib, r.strName, r.strId, r.strClusterUuid, r.ullMaxCapacity, r.strDescription,
               r.strLifecycleState, r.strCompartmentId)
RECORD_MEMBERS(SHostInfoLib, r.strName, r.strId, r.strReserved1, r.strReserved2, r.nReserved1, r.nReserved2,
               r.nReserved3, r.nReserved4, r.ullReserved1, r.ullReserved2, r.nReserved5, r.strReserved3, r.strReserved4,
               r.vecVMs, r.vecContainers, r.vecSecurityGroups, r.vecKeyPairs, r.vecNetworks)
RECORD_MEMBERS(SDataCenterInfoLib, r.strName, r.strId, r.vecKeyPairs, r.vecSecurityGroups)
RECORD_MEMBERS(SOrchestrationInfoLib, r.strName, r.strStatus, r.oInstance)
RECORD_MEMBERS(SRebootInstanceReqInfoLib, r.strName, r.strState)
RECORD_MEMBERS(SMessageInfoLib, r.strMessage)

template <class V>
void Members(SClusterInfoLib&, V&& v) {
    // With no members the visitor is called with an empty pack: the listed count becomes 0 and a
    // walk over the record touches nothing.
    v();
}
[[maybe_unused]] const char* MemberNames(const SClusterInfoLib*) { return ""; }

RECORD_MEMBERS(SOracleDBInstanceInfoLib, r.strName, r.strServiceName, r.strVersion, r.strStatus, r.strDescription,
               r.strIdentityDomain, r.tCreationTime, r.tLastModifiedTime, r.strCreatedBy, r.strSmPluginVersion,
               r.strToolsVersion, r.strBackupSupportedVersion, r.strServiceUri, r.strDatabaseId, r.nNumNodes,
               r.strLevel, r.strEdition, r.strShape, r.strSubscriptionType, r.strCreationJobId, r.nNumIpReservations,
               r.strBackupDestination, r.strCloudStorageContainer, r.bDisasterRecovery, r.bFailoverDatabase,
               r.bRacDatabase, r.bGoldenGate, r.strCurrentVersion, r.strSid, r.strDemoPdb, r.nListenerPort,
               r.strTimezone, r.strCharset, r.strNcharset, r.bIsClone, r.strCloneSupportedVersion, r.strComputeSiteName,
               r.strJaasInstancesUsingService, r.strSSHKeyName, r.strVmPublicKeyText, r.strAdminPassword,
               r.nUsableStorage, r.strAdditionalStorage, r.strComponentInstanceName, r.strUsage, r.strCloudStorageUser,
               r.strCloudStoragePwd, r.strIbkup, r.strIbkupCloudStorageContainer, r.strIbkupCloudStoragePassword,
               r.strIbkupCloudStorageUser, r.strIbkupDatabaseID, r.strIbkupDecryptionKey, r.strIbkupOnPremise,
               r.strIbkupServiceID, r.strIbkupWalletFileContent)
RECORD_MEMBERS(SOracleDBComputeNodeLib, r.strConnectDescriptor, r.strConnectDescriptorWithPublicIp, r.strCreatedBy,
               r.strCreationJobId, r.tCreationTime, r.strHostname, r.bInitialPrimary, r.nListenerPort, r.strPdbName,
               r.strReservedIP, r.strShape, r.strSid, r.strStatus, r.llStorageAllocated)
RECORD_MEMBERS(SOracleSSHKeyLib, r.strComputeKeyName, r.strPublicKey, r.strDescription, r.strServiceName)
RECORD_MEMBERS(SOracleJobInfoLib, r.vecMessages, r.strJobStatus, r.strTag, r.strResponse)
RECORD_MEMBERS(SPaaSBackupRestoreOptionsLib, r.bKeepForever, r.bFull, r.strBackupId, r.strNotes, r.strRestoreId,
               r.strRestoreType, r.bLatest, r.strScn, r.strTag, r.strTimestamp, r.strDisplayName, r.bDatabaseIncluded,
               r.bForceScaleIn, r.bPauseOTD, r.bResetBinaries, r.bRestoreConfig)
RECORD_MEMBERS(SJavaMySQLInfoBaseLib, r.strReserved1, r.strAttributes, r.strComponents, r.strComputeSiteName,
               r.strCreator, r.strDomainName, r.strEdition, r.strEditionDisplayName, r.strMetaVersion,
               r.strMeteringFrequency, r.strMeteringFrequencyDisplayName, r.strServiceLevel,
               r.strServiceLevelDisplayName, r.strServiceName, r.strServiceStateDisplayName, r.strServiceType,
               r.strServiceVersion, r.strReserved2, r.strReserved3, r.strReleaseVersion, r.nServiceId)
RECORD_MEMBERS(SJavaInstanceInfoLib, static_cast<SJavaMySQLInfoBaseLib&>(r), r.strAdminHostName, r.strAllAssociations,
               r.strReserved1, r.strCreationDate, r.strFmwRoot, r.strKeyComponentInstance, r.strReserved2,
               r.strPatching, r.strReserved3, r.strState, r.nTotalSSDStorage, r.strWlsRoot)
RECORD_MEMBERS(SMySQLInstanceInfoLib, static_cast<SJavaMySQLInfoBaseLib&>(r), r.strBackupDestination,
               r.strCloudStorageContainer, r.strDataVolumeSize, r.strLocalBackupVolumeMount, r.strLocalBackupVolumeSize,
               r.strMysqlPort, r.strPatching, r.nTotalSharedStorage)
RECORD_MEMBERS(SJavaMySQLJobInfoLib, r.strBackupId, r.strBackupStartDate, r.strBackupCompleteDate, r.strBackupDate,
               r.strExpirationDate, r.strInitiatedBy, r.strJobId, r.strRecoveryStartDate, r.strRecoveryCompleteDate,
               r.strSize, r.strSizeInBytes, r.strTag, r.strStatus, r.strStatusDetails, r.strStorageContainer, r.strHref,
               r.strJobHistory, r.strFullInfo, r.bFull, r.bLocal, r.bLocalCopy, r.bDatabaseIncluded,
               r.bStaticDataIncluded, r.bConfigDataIncluded, r.bOtdIncluded)

#undef RECORD_MEMBERS

// Member names from the listed expressions: "r.strName" gives "strName".
std::vector<std::string> SplitNames(const char* names) {
    // Blanks are dropped and each comma ends an entry, so "r.strName, r.strId" gives {"strName",
    // "strId"}. An entry must not hold a comma of its own, or there would be more names than
    // members.
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; an "r." further on in the text stays.
        if (cur.rfind("r.", 0) == 0) cur.erase(0, 2);
        // The derived records list their base class as a cast expression, which has no member
        // name. It shows up as "base" in failure paths, which keeps a base member apart from an
        // own member of the same name.
        if (cur.rfind("static_cast", 0) == 0) cur = "base";
        out.push_back(cur);
        cur.clear();
    };
    for (const char* p = names; *p; ++p) {
        if (*p == ',')
            flush();
        else if (*p != ' ' && *p != '\n')
            cur += *p;
    }
    // The last entry has no comma after it, so it is stored here. The guard keeps an empty list
    // from yielding one blank name.
    if (!cur.empty()) flush();
    return out;
}

// Number of members a record can be brace-initialised with: the compiler's
// own count of its fields (a base class counts as one).
struct AnyField {
    // Stands in for a value of whatever type a field needs. It is declared without a body because
    // it appears only inside decltype, where nothing is run.
    template <class T>
    operator T() const;
};

// Fallback, chosen when the braces with that many values do not compile.
template <class T, class Seq, class = void>
struct BraceableWith : std::false_type {};
template <class T, size_t... I>
struct BraceableWith<T, std::index_sequence<I...>, std::void_t<decltype(T{(void(I), AnyField{})...})>>
    : std::true_type {};

// Tries one more value at a time until the braces are refused. A record with two fields accepts 1
// and 2 values, refuses 3, and so yields 2. This counts fields only while the record is an
// aggregate; with a user-written constructor the braces would match its parameters instead.
template <class T, size_t N = 0>
constexpr size_t FieldCount() {
    // Must be "if constexpr": a plain "if" would instantiate the recursive call even after a
    // refusal, and the recursion would never end.
    if constexpr (BraceableWith<T, std::make_index_sequence<N + 1>>::value)
        return FieldCount<T, N + 1>();
    else
        return N;
}

// Walks a record's members recursively. kDefault expects the default state;
// kFill writes a distinct value into every scalar and string and two elements
// into every vector; kVerify expects what kFill with the same start wrote.
class Walker {
public:
    // In kDefault the counter is not used, so the start number has no meaning there.
    enum Mode { kDefault, kFill, kVerify };
    // The start is the number before the first value, since each leaf raises the counter before
    // using it: start 0 begins with 1, start 5000 with 5001.
    Walker(Mode mode, int start = 0) : m_mode(mode), m_n(start) {}

    void operator()(std::string& s, const std::string& path) {
        if (m_mode == kDefault) {
            EXPECT_TRUE(s.empty()) << path;
            return;
        }
        // The counter moves in both kFill and kVerify, so the same member gets the same number in
        // each. From start 0 the first two strings are "v1" and "v2".
        std::string want = "v" + std::to_string(++m_n);
        if (m_mode == kFill)
            s = want;
        else
            EXPECT_EQ(s, want) << path;
    }

    // Takes bool, integer and floating-point members. An enum or pointer member would fit none of
    // the overloads, so adding one to a record stops the build until an overload is written for
    // it.
    template <class T>
    std::enable_if_t<std::is_arithmetic_v<T>> operator()(T& x, const std::string& path) {
        if (m_mode == kDefault) {
            EXPECT_EQ(x, T{}) << path;
            return;
        }
        ++m_n;
        T want;
        // A bool can only follow the parity of the counter: odd is true, even is false. Eight-byte
        // values start above 2^40, so a copy that went through 32 bits would be noticed; counter 7
        // gives 1099511627783, whose low half alone is 7.
        if constexpr (std::is_same_v<T, bool>)
            want = (m_n & 1) != 0;
        else if constexpr (sizeof(T) == 8)
            want = static_cast<T>((1ULL << 40) + static_cast<unsigned>(m_n));
        else
            want = static_cast<T>(m_n);
        if (m_mode == kFill)
            x = want;
        else
            EXPECT_EQ(x, want) << path;
    }

    template <class T>
    void operator()(std::vector<T>& v, const std::string& path) {
        if (m_mode == kDefault) {
            EXPECT_TRUE(v.empty()) << path;
            return;
        }
        // Only a fill sets the size. A check has to find the two elements already there, which is
        // how a lost or doubled vector shows up.
        if (m_mode == kFill) v.resize(2);
        // On a wrong size this call returns without advancing the counter for the elements, so
        // members after the vector are then compared with shifted numbers. The first failure
        // reported is the one to look at.
        ASSERT_EQ(v.size(), 2u) << path;
        // Each element goes back through the overloads, so vectors of records nest: two disks with
        // two snapshots each give four snapshots, with paths that end like
        // vecDisks[1].vecSnapshots[0].strId.
        for (size_t i = 0; i < v.size(); ++i) (*this)(v[i], path + "[" + std::to_string(i) + "]");
    }

    // Strings and vectors are classes too, but they do not land here: the string overload is no
    // template and the vector overload is more specialised, so both are preferred.
    template <class R>
    std::enable_if_t<std::is_class_v<R>> operator()(R& r, const std::string& path) {
        // The overload is picked by the record's type. For a derived record its own list is a
        // closer match than that of the base, which is reached through the cast entry.
        const std::vector<std::string> names = SplitNames(MemberNames(&r));
        Members(r, [&](auto&... m) {
            // The comma fold below runs strictly left to right, so i stays in step with the
            // members and the counter gives the same numbers on each walk. Passing the calls as
            // function arguments would not guarantee that order.
            size_t i = 0;
            ((*this)(m, path + "." + names[i++]), ...);
        });
    }

private:
    Mode m_mode;
    // Last number given out. It runs on through nested records and vector elements, so a string in
    // one element never equals a string in another.
    int m_n;
};

// Each call starts a fresh Walker, so the values depend only on the record type, its list and the
// start.
template <class R>
void Fill(R& r, int start) {
    Walker(Walker::kFill, start)(r, "");
}
// Takes a non-const reference because Members hands out non-const references; in kVerify nothing
// is written.
template <class R>
void Verify(R& r, int start, const char* what) {
    // Adds the step's name to every failure raised during the walk, as one test checks several
    // copies of the same record.
    SCOPED_TRACE(what);
    Walker(Walker::kVerify, start)(r, "");
}

// Holds no state; each test builds its own records. A new record needs both a member list above
// and a place in AllRecords: without the list the tests do not compile, without the place it is
// reached only through records that contain it.
template <class R>
class RecordTest : public ::testing::Test {};

using AllRecords =
    ::testing::Types<SImageInfoLib, SSubnetInfoLib, SVnicAttachmentInfoLib, SRegionInfoLib, SAvailabilityDomainInfoLib,
                     STenancyInfoLib, SStorageBucketInfoLib, SInstanceCredentialsInfoLib, SBootVolumeAttachmentInfo,
                     SAPIErrorInfoLib, SOCIDbSystemInfoLib, SOCIDbHomeInfoLib, SOCIDbNodeInfoLib, SOCIDbBackupConfigLib,
                     SOCIDbBackupInfoLib, SOCIDatabaseInfoLib, SSnapshotInfoLib, SDiskInfoLib,
                     SStorageAttachmentInfoLib, SVNicInfoLib, SSecurityGroupInfoLib, SKeyPairInfoLib, SVMInfoLib,
                     SNetworkInfoLib, SIPAssociationLib, SInstanceShapeInfoLib, SContainerInfoLib, SHostInfoLib,
                     SDataCenterInfoLib, SClusterInfoLib, SOrchestrationInfoLib, SRebootInstanceReqInfoLib,
                     SMessageInfoLib, SOracleDBInstanceInfoLib, SOracleDBComputeNodeLib, SOracleSSHKeyLib,
                     SOracleJobInfoLib, SPaaSBackupRestoreOptionsLib, SJavaMySQLInfoBaseLib, SJavaInstanceInfoLib,
                     SMySQLInstanceInfoLib, SJavaMySQLJobInfoLib>;
// Has to come before the typed tests, each of which then runs once for every type in the list.
TYPED_TEST_SUITE(RecordTest, AllRecords);

// Three counts have to agree: the fields the compiler accepts, the references passed by Members
// and the names. A field added to a record but not to its list puts the first count one above the
// others.
TYPED_TEST(RecordTest, EveryMemberIsListed) {
    TypeParam r;
    size_t listed = 0;
    // Only the length of the pack is used, so the members' values are not read here.
    Members(r, [&](auto&... m) { listed = sizeof...(m); });
    EXPECT_EQ(FieldCount<TypeParam>(), listed);
    // Walker indexes the names without a bounds check, so a shorter name list would send it past
    // the end.
    EXPECT_EQ(SplitNames(MemberNames(&r)).size(), listed);

    // Declaration order follows the list: member addresses only grow.
    const std::vector<std::string> names = SplitNames(MemberNames(&r));
    Members(r, [&](auto&... m) {
        // The leading null keeps the array from having zero length for a record without members.
        // It also shifts the indexes: addrs[i] belongs to names[i - 1]. The cast gives members of
        // different types one comparable pointer type.
        const void* addrs[] = {nullptr, static_cast<const void*>(&m)...};
        // Starts at 2 to skip the null, so three members are compared as 1 with 2 and 2 with 3.
        // The order matters to code that fills a record by position in braces, as the security
        // group test below does.
        for (size_t i = 2; i < sizeof...(m) + 1; ++i)
            EXPECT_LT(addrs[i - 1], addrs[i]) << names[i - 1] << " is not declared after " << names[i - 2];
    });
}

// Default-initialisation (no value-initialisation) over dirty memory shows any
// scalar that lacks an initialiser.
TYPED_TEST(RecordTest, DefaultsOnDirtyMemory) {
    // A byte array alone has an alignment of 1, and placement new needs storage aligned for the
    // record.
    alignas(TypeParam) unsigned char buf[sizeof(TypeParam)];
    // Any non-zero pattern would serve: a 32-bit integer left without an initialiser then reads as
    // 0xA5A5A5A5, not as a zero that happened to be in memory.
    std::memset(buf, 0xA5, sizeof buf);
    // Without parentheses on purpose: TypeParam() would zero the members of such a record first
    // and hide a missing initialiser.
    TypeParam* r = new (buf) TypeParam;
    // This record's bCollocated starts as true, whereas the walk expects false for every bool. It
    // is checked here and then cleared. Records that hold snapshots need no such step, because
    // their vectors start empty.
    if constexpr (std::is_same_v<TypeParam, SSnapshotInfoLib>) {
        EXPECT_TRUE(r->bCollocated);
        r->bCollocated = false;
    }
    Walker(Walker::kDefault)(*r, "");
    // Placement new has no matching delete, so the strings and vectors inside are released by
    // calling the destructor; the buffer itself is on the stack.
    r->~TypeParam();
}

TYPED_TEST(RecordTest, CopyAndMoveKeepEveryMember) {
    TypeParam src;
    Fill(src, 0);

    TypeParam copied(src);
    Verify(copied, 0, "copy construction");

    TypeParam assigned;
    // The target starts with other values, so a string that the assignment skipped would still
    // read "v5001" where "v1" is expected.
    Fill(assigned, 5000);
    assigned = src;
    Verify(assigned, 0, "copy assignment over other values");

    // From here on copied is moved-from and must not be checked until it is assigned again below.
    TypeParam moved(std::move(copied));
    Verify(moved, 0, "move construction");
    TypeParam moveAssigned;
    moveAssigned = std::move(assigned);
    Verify(moveAssigned, 0, "move assignment");

    // Moved-from records stay usable.
    copied = src;
    Verify(copied, 0, "assignment to a moved-from record");

    // Changing a copy, nested vectors included, leaves the source alone.
    Fill(moved, 9000);
    // The filled record descends from src through a copy and a move. If an element were shared
    // along the way, src would now show numbers from the 9000 range.
    Verify(src, 0, "source after changing a copy");

    // Every bool once true and once false: shift the sequence by one.
    TypeParam odd;
    // A bool that was the first leaf had number 1 and was true; now it has number 2 and is false.
    // A bool lost in copying, and so stuck at one value, fails in one of the two runs.
    Fill(odd, 1);
    TypeParam oddCopy(odd);
    Verify(oddCopy, 1, "copy with shifted values");
}

// The derived record declares a strReserved1 that hides the base's member of the same name. The
// unqualified name reaches the derived one, and the base's needs the class prefix. Both have to
// survive a copy.
TEST(RecordsTest, JavaRecordKeepsBaseAndOwnReservedApart) {
    SJavaInstanceInfoLib java;
    java.SJavaMySQLInfoBaseLib::strReserved1 = "base";
    java.strReserved1 = "own";
    SJavaInstanceInfoLib copy = java;
    EXPECT_EQ(copy.SJavaMySQLInfoBaseLib::strReserved1, "base");
    EXPECT_EQ(copy.strReserved1, "own");
}

// Sorts its own copy and returns only names, so different record types can be held against one
// expected list. std::sort does not keep the order of equivalent items, so inputs must differ in
// what the comparator looks at.
template <class R, class Cmp>
std::vector<std::string> SortedNames(std::vector<R> items, Cmp cmp) {
    std::sort(items.begin(), items.end(), cmp);
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.strName);
    return names;
}

TEST(RecordComparatorTest, NamesSortWithoutRegardToCase) {
    // With case ignored, "Alpha" is a prefix of "alpha2" and goes first; both come before "beta".
    const std::vector<std::string> want = {"Alpha", "alpha2", "beta"};

    std::vector<SKeyPairInfoLib> keys(3);
    keys[0].strName = "beta";
    keys[1].strName = "Alpha";
    keys[2].strName = "alpha2";
    EXPECT_EQ(SortedNames(keys, SKeyPairInfoLib::SKeyPairInfoLibCompare), want);

    std::vector<SNetworkInfoLib> nets(3);
    nets[0].strName = "beta";
    nets[1].strName = "Alpha";
    nets[2].strName = "alpha2";
    EXPECT_EQ(SortedNames(nets, SNetworkInfoLib::SNetworkInfoLibCompare), want);

    // Short names decide, even where the full names order the other way.
    std::vector<SSecurityGroupInfoLib> groups(3);
    // The braces fill strFullName first and then strName. By full name the order would be beta,
    // alpha2, Alpha.
    groups[0] = {"/Compute-a/u/a-list", "beta"};
    groups[1] = {"/Compute-a/u/z-list", "Alpha"};
    groups[2] = {"/Compute-a/u/m-list", "alpha2"};
    EXPECT_EQ(SortedNames(groups, SSecurityGroupInfoLib::SSecurityGroupInfoLibCompare), want);

    // Names equal but for case are equivalent: neither is less.
    SKeyPairInfoLib upper, lower;
    upper.strName = "KEY";
    lower.strName = "key";
    // A byte-wise comparison would put "KEY" before "key". Both directions have to be false for a
    // sort to treat them as equivalent.
    EXPECT_FALSE(SKeyPairInfoLib::SKeyPairInfoLibCompare(upper, lower));
    EXPECT_FALSE(SKeyPairInfoLib::SKeyPairInfoLibCompare(lower, upper));
}

TEST(RecordComparatorTest, ShapesSortByCpusThenMemory) {
    auto shape = [](const char* name, int cpus, int ram, int io) {
        SInstanceShapeInfoLib s;
        s.strName = name;
        s.nCpus = cpus;
        s.nRamInMB = ram;
        s.nIo = io;
        return s;
    };
    // "odd" goes first because -1 is compared as a signed number, in spite of its large memory.
    // "small" follows with one CPU, and the two shapes with 2 CPUs are settled by memory, 15360
    // before 30720.
    std::vector<SInstanceShapeInfoLib> shapes = {shape("big", 2, 30720, 1), shape("small", 1, 15360, 9),
                                                 shape("mid", 2, 15360, 5), shape("odd", -1, 99999, 0)};
    EXPECT_EQ(SortedNames(shapes, SInstanceShapeInfoLib::SInstanceShapeInfoLibComapre),
              (std::vector<std::string>{"odd", "small", "mid", "big"}));

    // Names and I/O take no part.
    SInstanceShapeInfoLib a = shape("a", 4, 1024, 1), b = shape("b", 4, 1024, 2);
    EXPECT_FALSE(SInstanceShapeInfoLib::SInstanceShapeInfoLibComapre(a, b));
    EXPECT_FALSE(SInstanceShapeInfoLib::SInstanceShapeInfoLibComapre(b, a));
}

TEST(GuidCacheTest, FirstUriWinsAndMissesLeaveOutputAlone) {
    COracleCloudGuidCache cache;
    std::string uri = "keep";
    EXPECT_FALSE(cache.GetURIFromCache("a", uri));
    EXPECT_EQ(uri, "keep");

    cache.AddURItoCache("a", "u1");
    // A second add under a known key changes nothing: the lookup below still returns "u1".
    cache.AddURItoCache("a", "u2");
    cache.AddURItoCache("b", "u3");
    EXPECT_TRUE(cache.GetURIFromCache("a", uri));
    EXPECT_EQ(uri, "u1");
    EXPECT_TRUE(cache.GetURIFromCache("b", uri));
    EXPECT_EQ(uri, "u3");

    // Keys are matched with case, unlike the names in the comparators above: "A" misses although
    // "a" is stored.
    uri = "keep";
    EXPECT_FALSE(cache.GetURIFromCache("A", uri));
    EXPECT_EQ(uri, "keep");
}

// Each single-property mask is one bit inside its group; no two collide.
TEST(DetailMaskTest, PropertiesAreDistinctBitsOfTheirGroup) {
    // The masks are listed by hand, so a new property is checked only once it is added to its
    // group here.
    const struct {
        UINT64 group;
        std::vector<UINT64> props;
    } groups[] = {
        {VM_PROP_ALL_VM,
         {VM_PROP_VM_HOST_INFO, VM_PROP_VM_GUEST_INFO, VM_PROP_VM_CFG_FILE, VM_PROP_VM_SNAPSHOT_LIST,
          VM_PROP_VM_DISK_LIST, VM_PROP_VM_NW_LIST, VM_PROP_VM_HOSTDATACENTER, VM_PROP_VM_REPLICATION_INFO,
          VM_PROP_VM_DISK_LIST_ADVANCED, VM_PROP_VM_STUB_STATE, VM_PROP_VM_DS_FILE_LIST, VM_PROP_VM_POWER_OFF_TIME,
          VM_PROP_VM_OWNER_INFO, VM_PROP_VM_ATTRIBUTES}},
        {VM_PROP_ALL_HOST,
         {VM_PROP_HOST_KEY_PAIR_LIST, VM_PROP_HOST_RP_VM_LIST, VM_PROP_HOST_DS_LIST, VM_PROP_HOST_NW_LIST,
          VM_PROP_HOST_ADAP_INFO, VM_PROP_HOST_RSC_POOL_INFO, VM_PROP_HOST_VM_LIST, VM_PROP_HOST_REPLICATION_INFO,
          VM_PROP_HOST_NW_ADAP_INFO}},
        {VM_PROP_ALL_DS, {VM_PROP_DS_EXTENT_LIST, VM_PROP_DS_ALL_VMS, VM_PROP_DS_VM_LIST}},
        {VM_PROP_ALL_OTHER,
         {VM_PROP_VAPP_VM_LIST, VM_PROP_DATACENTER_CLUSTER_LIST, VM_PROP_DATACENTER_DS_LIST, VM_PROP_CLUSTER_VM_LIST,
          VM_PROP_CLUSTER_HOST_LIST}},
        {VM_PROP_ALL_SPECIAL, {VM_PROP_INCLUDE_QJ_BACKUP, VM_PROP_INCLUDE_PUBLIC_TEMPLATES}},
    };
    UINT64 seenGroups = 0, seenProps = 0;
    for (const auto& g : groups) {
        // Compared before the group is added to the seen bits; the other way round each group
        // would collide with itself.
        EXPECT_EQ(seenGroups & g.group, 0u);
        seenGroups |= g.group;
        for (UINT64 p : g.props) {
            // p & (p - 1) clears the lowest set bit, so a single bit leaves 0: 8 & 7 is 0, while 6
            // & 5 leaves 4.
            EXPECT_EQ(p & (p - 1), 0u) << std::hex << p;
            EXPECT_EQ(p & ~g.group, 0u) << std::hex << p;
            // The seen bits are kept across groups, so two properties from different groups may
            // not share a bit either.
            EXPECT_EQ(seenProps & p, 0u) << std::hex << p;
            seenProps |= p;
        }
    }
    // VM_PROP_ALL has to contain every group, but it may have further bits.
    EXPECT_EQ(VM_PROP_ALL & seenGroups, seenGroups);
    EXPECT_EQ(MIN_VM_PROPS, 0u);
}

}  // namespace
