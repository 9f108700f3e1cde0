#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Export.h"
#include "interfaces/OracleCloudBaseQueries.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

// Read side of OCI: paged listings, search-service queries, single lookups
// with a per-call region, and the instance detail fill by detail mask. Calls
// between the operations of this class go through its virtual operations,
// so a derived class that overrides one changes the combined ones too.
class OCSDK_EXPORT COracleCloudInfrastructureQueries : public COracleCloudBaseQueries {
public:
    // Neither pointer is owned. The page size comes from "nOCIPageLimit",
    // at most 1000.
    COracleCloudInfrastructureQueries(COracleCloudBaseConnection* connection, COracleCloudParser* parser);
    // Has nothing to release by hand: the connection and parser belong to the caller and must
    // outlive this object.
    ~COracleCloudInfrastructureQueries() override;

    // True when the tenancy of the connection can be read.
    bool CheckConnection() override;
    // The id is that of a compartment; name and mask are not used.
    bool GetHostInfo(const std::string& name, const std::string& id, SHostInfoLib& host, UINT64 mask,
                     const std::string& region) override;
    // Hosts are added behind whatever the list already holds.
    bool GetHostInfoList(std::vector<SHostInfoLib>& list, const std::string& parent, UINT64 mask,
                         const std::string& region) override;
    bool GetVMInfo(const std::string& name, const std::string& id, SVMInfoLib& vm, UINT64 mask,
                   const std::string& region) override;
    bool GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64 mask, const std::string& region) override;
    bool GetVMInfoListForHost(std::vector<SVMInfoLib>& list, const std::string& hostId, const std::string& hostName,
                              UINT64 mask, const std::string& region) override;
    bool GetInstanceConfigJson(const std::string& instance, std::string& json) override;
    bool GetTemplateInfoList(std::vector<SVMInfoLib>& list, const std::string& compartment, UINT64 mask, UINT64 mask2,
                             const std::string& region) override;
    bool GetTemplateInfoListFilterByName(std::vector<SVMInfoLib>& list, const std::string& name,
                                         const std::string& compartment, UINT64 mask, UINT64 mask2,
                                         const std::string& region) override;
    bool GetTemplateInfo(const std::string& id, SVMInfoLib& record, const std::string& region) override;
    // The region applies to the attachment listing only, so instance and volume should be in the
    // connection's current region for both reads to agree.
    bool GetStorageAttachmentForDiskAndInstance(const std::string& volume, const std::string& instance,
                                                SStorageAttachmentInfoLib& attachment, bool& notAttached,
                                                const std::string& region) override;
    // Only id and region select the compartment; name and mask are ignored. A tenancy id is
    // accepted too.
    bool GetContainerInfo(const std::string& name, const std::string& id, SContainerInfoLib& container, UINT64 mask,
                          const std::string& region) override;
    // Not recursive: for a whole tree the caller has to repeat the call with each child's id as
    // parent.
    bool GetContainerInfoList(std::vector<SContainerInfoLib>& list, const std::string& parent, UINT64 mask,
                              const std::string& region) override;
    bool GetSnapshotInfoForSnapshotName(const std::string& snapshot, SSnapshotInfoLib& info) override;
    bool GetKeyPairList(std::vector<SKeyPairInfoLib>& list) override;
    bool GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>& list) override;
    bool GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                              const std::string& region) override;
    bool GetInstanceShapeListForImage(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                                      const std::string& image, const std::string& availabilityDomain,
                                      const std::string& region) override;
    // The domain filter touches the subnets only: a network whose subnets are all filtered out
    // stays in the list with none.
    bool GetNetworkList(std::vector<SNetworkInfoLib>& list, const std::string& compartment,
                        const std::string& availabilityDomain, const std::string& region) override;
    // Shares its name with the single lookup on the write side, but fills a list and takes a
    // compartment plus an optional instance.
    bool GetStorageAttachmentInfo(const std::string& compartment, const std::string& instance,
                                  std::vector<SStorageAttachmentInfoLib>& list, UINT64 mask,
                                  const std::string& region) override;
    bool GetVolumeInfo(SDiskInfoLib& disk, UINT64 mask) override;
    // Nothing is polled: reads the initial credentials when it can and answers true.
    bool WaitForBoot(SVMInfoLib& vm, int timeoutSeconds, bool waitForIP, const std::string& region) override;
    // Does not say whether the tenancy may use a region; GetSubscribedRegionInfoList answers that.
    bool GetRegionInfoList(std::vector<SRegionInfoLib>& list, UINT64 mask) override;
    bool GetSubscribedRegionInfoList(std::vector<SRegionInfoLib>& list, UINT64 mask) override;
    bool GetAvailabilityDomainList(std::vector<SAvailabilityDomainInfoLib>& list, UINT64 mask,
                                   const std::string& compartment, const std::string& region) override;
    // Both masks and the region have no influence on the result.
    bool GetDCInfoList(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                       const std::string& region) override;
    // All three ids belong together: the domain and compartment must be those of the instance, or
    // the listing comes back empty and the call fails.
    bool GetBootVolumeAttachmentForInstance(const std::string& instance, const std::string& availabilityDomain,
                                            const std::string& compartment, SStorageAttachmentInfoLib& attachment,
                                            const std::string& region) override;
    // A given region stays set on the connection afterwards. A region the
    // connection refuses fails this and every other query, with nothing sent.
    bool CheckIfDiskExists(const std::string& volume, bool& exists, const std::string& region) override;
    // Can fail before any bucket is asked for, when the namespace cannot be read.
    bool GetBucketListForCompartment(std::vector<SStorageBucketInfoLib>& list, const std::string& compartment,
                                     UINT64 mask, const std::string& region) override;
    // Read once, then answered from the cache.
    bool GetNamespaceForTenant(std::string& ns) override;
    // The database calls take no region and so run in the connection's current one. Walk them from
    // the top: systems, then homes or nodes of a system, databases of a home, backups of a
    // database.
    bool GetDbSystemList(std::vector<SOCIDbSystemInfoLib>& list, const std::string& compartment) override;
    bool GetDatabaseList(std::vector<SOCIDatabaseInfoLib>& list, const std::string& compartment,
                         const std::string& dbHome) override;
    bool GetDbBackupList(std::vector<SOCIDbBackupInfoLib>& list, const std::string& compartment,
                         const std::string& database) override;
    bool GetDbHomeList(std::vector<SOCIDbHomeInfoLib>& list, const std::string& compartment,
                       const std::string& dbSystem) override;
    bool GetDbNodeList(std::vector<SOCIDbNodeInfoLib>& list, const std::string& compartment,
                       const std::string& dbSystem) override;
    // Use this when the id is known; it spares the walk through system and home.
    bool GetDatabaseInfo(SOCIDatabaseInfoLib& database, const std::string& id) override;
    bool GetDbBackupInfo(SOCIDbBackupInfoLib& backup, const std::string& id) override;

    // Works for boot and block volumes alike. The mask has no effect.
    bool GetDiskInfo(const std::string& volumeId, SDiskInfoLib& disk, UINT64 mask, const std::string& region);
    bool GetWindowsInstanceInitialCredentials(const std::string& instanceId, std::string& user, std::string& password,
                                              const std::string& region);
    bool GetTenancy(const std::string& tenancyId, STenancyInfoLib& tenancy);
    bool GetVNicInfolib(const std::string& vnicId, SVNicInfoLib& vnic, const std::string& region);
    // Gives the link between instance and VNIC; GetVNicInfolib reads the VNIC itself by its id.
    bool GetVnicAttachmentsInfoList(const std::string& compartment, const std::string& instance,
                                    std::vector<SVnicAttachmentInfoLib>& list, const std::string& region);

private:
    // Differs from the public GetTenancy in that it returns no record; it serves CheckConnection.
    bool _GetTenancy();
    std::string _GetNextPageTokenFromHeader(const std::string& header);
    std::string _GetPageUrl(const std::string& url, const std::string& pageToken);
    // Gives back the raw body, for callers such as GetNamespaceForTenant whose answer is not a
    // record. An empty region means the connection's current one.
    bool _connectAndRunQuery(const std::string& url, const EOracleServiceType& service, const std::string& region,
                             std::string& response);

    // _connectAndRunQuery, then the answer parsed into out.
    template <typename T>
    bool _GetSingleObject(const std::string& url, const EOracleServiceType& service, const std::string& region, T& out);
    template <typename T>
    bool _GetPaginatedList(const std::string& url, const EOracleServiceType& service, const std::string& region,
                           std::vector<T>& list);
    // The same, keeping of each page only the records for which keep(record) is true.
    template <typename T, typename Keep>
    bool _GetPaginatedList(const std::string& url, const EOracleServiceType& service, const std::string& region,
                           std::vector<T>& list, Keep keep);
    template <typename T>
    bool _ExecuteSearchServiceQuery(const std::string& query, const std::string& region, std::vector<T>& list);
    // Page loop of both listings: fetch(pageUrl, response) sends one page,
    // parse(response, items) reads it, keep(record) says which of its records
    // stay; func is the caller's text for the log.
    template <typename T, typename Fetch, typename Parse, typename Keep>
    bool _ReadAllPages(const char* func, const std::string& url, std::vector<T>& list, Fetch fetch, Parse parse,
                       Keep keep);
    template <typename T>
    bool _CheckIfResourceExists(const std::string& url, bool& exists, EOracleServiceType service,
                                const std::string& region);
    template <template <typename, typename...> class Container, typename T, typename... Rest>
    void _FilterDeletedItems(Container<T, Rest...>& list, const std::string& deletedState);
    template <template <typename, typename...> class Container, typename T, typename... Rest>
    bool _GetFirstNonDeletedItemFromList(const Container<T, Rest...>& list, T& item, const std::string& deletedState);

    bool _FillAdditionalVMDetails(SVMInfoLib& vm, UINT64 mask, const std::string& region);
    std::string _GetGuestOperatingSystem(const std::string& imageId, const std::string& region);
    bool _GetImageList(std::vector<SImageInfoLib>& list, UINT64 mask, const std::string& compartment,
                       const std::string& displayName, const std::string& region);
    // Mask and compartment are ignored; vcnId alone drives the search, and an empty
    // availabilityDomain keeps every subnet found.
    bool _GetSubnetList(std::vector<SSubnetInfoLib>& list, UINT64 mask, const std::string& compartment,
                        const std::string& vcnId, const std::string& availabilityDomain, const std::string& region);

    // Object storage namespace of the tenancy, stored without its JSON quotes; empty until the
    // first successful read.
    std::string strNamespace;
    // Set in the constructor from configuration and already capped there, so readers need no check
    // against the maximum.
    uint32_t nPageLimit;
};

}  // namespace OracleCloudSDKWrapper
