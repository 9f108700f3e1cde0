// Construction, the connection check, and the identity, network, block
// storage, object storage and database lookups.
#include "oci/OracleCloudInfrastructureQueries.h"

#include "host/JTString.h"
#include "host/NQPlatformInfo.h"
#include "internal/RequestText.h"
#include "host/internal/Settings.h"
#include "oci/internal/OciPaths.h"
#include "oci/internal/OracleCloudInfrastructureQueryEngine.h"

namespace OracleCloudSDKWrapper {

namespace {

// A database collection narrowed to a compartment and one parent resource.
bool DbChildListPath(const internal::Refusals& refusals, const internal::OciCollection& collection,
                     const std::string& compartment, const char* parentKey, const std::string& parent,
                     std::string& path) {
    if (!internal::CheckOciFilters(refusals, {{"compartmentId", compartment}, {parentKey, parent}})) return false;
    path =
        internal::OciInCompartment(collection.path, compartment) + "&" + parentKey + "=" + internal::QueryValue(parent);
    return true;
}

}  // namespace

// The base class keeps both pointers, and the page limit is settled here once, before the first
// listing can use it.
COracleCloudInfrastructureQueries::COracleCloudInfrastructureQueries(COracleCloudBaseConnection* connection,
                                                                     COracleCloudParser* parser)
    : COracleCloudBaseQueries(connection, parser), nPageLimit(0) {
    namespace settings = internal::settings;
    NQPlatformInfo config;
    nPageLimit = settings::Read(config, settings::kOciPageLimit);
    // Only a value above the maximum is changed, and the change is logged. With a maximum of 1000,
    // a configured 5000 becomes 1000, while 1000 itself passes without a log line because the
    // comparison is strict.
    if (nPageLimit > settings::kOciPageLimitMax) {
        oDebug.Error(__PRETTY_FUNCTION__, "%s %u is more than the largest page of %u: using %u",
                     settings::kOciPageLimit.key, nPageLimit, settings::kOciPageLimitMax, settings::kOciPageLimitMax);
        nPageLimit = settings::kOciPageLimitMax;
    }
}

COracleCloudInfrastructureQueries::~COracleCloudInfrastructureQueries() = default;

// The answer rests on one real request, so a false can come from a refused tenancy id as well as
// from a failed connection.
bool COracleCloudInfrastructureQueries::CheckConnection() { return _GetTenancy(); }

// Reads the tenancy named by the connection's identity domain and drops the body unparsed: only
// the success of the request counts. The path comes first in the && chain, so an id that
// OciResourcePath refuses ends the check before anything is sent.
bool COracleCloudInfrastructureQueries::_GetTenancy() {
    std::string path, response;
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciTenancies.prefix,
                                     pConnection->getIdentityDomain(), path) &&
           _connectAndRunQuery(path, ORACLE_SERVICE_IDENTITY, "", response);
}

// Identity: tenancy, regions, availability domains, compartments, hosts and data centres.

bool COracleCloudInfrastructureQueries::GetTenancy(const std::string& tenancyId, STenancyInfoLib& tenancy) {
    // Unlike _GetTenancy this takes the id from the caller and parses the reply into the record.
    // The same pattern returns in the other lookups by id: build the path, and send only if that
    // worked.
    std::string path;
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciTenancies.prefix, tenancyId,
                                     path) &&
           _GetSingleObject(path, ORACLE_SERVICE_IDENTITY, "", tenancy);
}

// The region catalogue belongs to no compartment, so the path is used as it stands, without a
// filter. The mask has no effect.
bool COracleCloudInfrastructureQueries::GetRegionInfoList(std::vector<SRegionInfoLib>& list, UINT64) {
    return _GetPaginatedList(internal::kOciRegions.path, ORACLE_SERVICE_IDENTITY, "", list);
}

bool COracleCloudInfrastructureQueries::GetSubscribedRegionInfoList(std::vector<SRegionInfoLib>& list, UINT64) {
    // The subscriptions hang below the tenancy, so kOciRegionSubscriptions is handed over as the
    // part that follows the tenancy id. This gives the regions the tenancy can use, where
    // GetRegionInfoList gives the general list.
    std::string path;
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciTenancies.prefix,
                                     pConnection->getIdentityDomain(), path, internal::kOciRegionSubscriptions) &&
           _GetPaginatedList(path, ORACLE_SERVICE_IDENTITY, "", list);
}

bool COracleCloudInfrastructureQueries::GetAvailabilityDomainList(std::vector<SAvailabilityDomainInfoLib>& list, UINT64,
                                                                  const std::string& compartment,
                                                                  const std::string& region) {
    return internal::CheckOciFilters({oDebug, __PRETTY_FUNCTION__, this}, {{"compartmentId", compartment}}) &&
           _GetPaginatedList(internal::OciInCompartment(internal::kOciAvailabilityDomains.path, compartment),
                             ORACLE_SERVICE_IDENTITY, region, list);
}

bool COracleCloudInfrastructureQueries::GetContainerInfo(const std::string&, const std::string& id,
                                                         SContainerInfoLib& container, UINT64,
                                                         const std::string& region) {
    std::string path;
    // Both failures leave before the name is touched, so the suffix below is only added to a
    // record that was read successfully.
    if (!internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciCompartments.prefix, id, path) ||
        !_GetSingleObject(path, ORACLE_SERVICE_IDENTITY, region, container))
        return false;
    // The root compartment of OCI is the tenancy itself, and its id carries ".tenancy." where a
    // compartment has ".compartment.". A tenancy named "acme" is thus reported as "acme (root)".
    // The suffix becomes part of strName and travels on into the host records, so that name must
    // not be used to look the compartment up again.
    if (id.find(".tenancy.") != std::string::npos) container.strName += " (root)";
    return true;
}

// The direct children of the listed compartment, then that compartment itself.
bool COracleCloudInfrastructureQueries::GetContainerInfoList(std::vector<SContainerInfoLib>& list,
                                                             const std::string& parent, UINT64 mask,
                                                             const std::string& region) {
    const std::string listed = parent.empty() ? pConnection->getIdentityDomain() : parent;
    if (!internal::CheckOciFilters({oDebug, __PRETTY_FUNCTION__, this}, {{"compartmentId", listed}}) ||
        !_GetPaginatedList(internal::OciInCompartment(internal::kOciCompartments.path, listed), ORACLE_SERVICE_IDENTITY,
                           region, list))
        return false;
    SContainerInfoLib root;
    if (!GetContainerInfo("", listed, root, mask, region)) {
        oDebug.Error(__PRETTY_FUNCTION__, "Failed to query root compartment info");
        return false;
    }
    list.push_back(root);
    return true;
}

bool COracleCloudInfrastructureQueries::GetHostInfo(const std::string&, const std::string& id, SHostInfoLib& host,
                                                    UINT64, const std::string& region) {
    // No id is not an error: the answer is true and host keeps whatever the caller had in it. A
    // true result therefore does not prove that a name was filled in.
    if (id.empty()) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Compartment Id is empty.  Compartment info will not be fetched");
        return true;
    }
    SContainerInfoLib compartment;
    if (!GetContainerInfo("", id, compartment, 0, region)) {
        oDebug.Error(__PRETTY_FUNCTION__, "Failed to get compartment info for ID: [%s]", id.c_str());
        return false;
    }
    // A compartment plays the part of a host here, and only its name and id are carried over; the
    // other host fields stay as they were.
    host.strName = compartment.strName;
    host.strId = compartment.strId;
    return true;
}

bool COracleCloudInfrastructureQueries::GetHostInfoList(std::vector<SHostInfoLib>& list, const std::string&, UINT64,
                                                        const std::string& region) {
    // The unnamed parent argument plays no part: the empty parent passed below makes the listing
    // start at the tenancy. With three compartments directly under it the call adds four hosts,
    // the tenancy being the last.
    std::vector<SContainerInfoLib> compartments;
    if (!GetContainerInfoList(compartments, "", 0, region)) {
        oDebug.Error(__PRETTY_FUNCTION__, "Failed to get compartment list");
        return false;
    }
    for (const SContainerInfoLib& compartment : compartments) {
        SHostInfoLib host;
        host.strName = compartment.strName;
        host.strId = compartment.strId;
        list.push_back(host);
    }
    return true;
}

bool COracleCloudInfrastructureQueries::GetDCInfoList(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64,
                                                      const std::string&) {
    // The subscribed regions are collected in a local list first, so a failed request leaves the
    // caller's list as it was.
    std::vector<SRegionInfoLib> regions;
    if (!GetSubscribedRegionInfoList(regions, mask)) {
        oDebug.Error(__PRETTY_FUNCTION__, "Failed to get the list of subscribed regions");
        return false;
    }
    for (const SRegionInfoLib& region : regions) {
        SDataCenterInfoLib dataCenter;
        // The id of a data centre is the region's short key and not its name; OCI pairs
        // us-ashburn-1 with IAD, for example. Code that needs a region name for a later query has
        // to take strName.
        dataCenter.strName = region.strRegionName;
        dataCenter.strId = region.strRegionKey;
        list.push_back(dataCenter);
    }
    return true;
}

// Network: VNICs, virtual cloud networks and subnets.

bool COracleCloudInfrastructureQueries::GetVnicAttachmentsInfoList(const std::string& compartment,
                                                                   const std::string& instance,
                                                                   std::vector<SVnicAttachmentInfoLib>& list,
                                                                   const std::string& region) {
    if (!internal::CheckOciFilters({oDebug, __PRETTY_FUNCTION__, this}, {{"compartmentId", compartment}})) return false;
    std::string url = internal::OciInCompartment(internal::kOciVnicAttachments.path, compartment);
    if (!instance.empty()) url += "&instanceId=" + internal::QueryValue(instance);
    return _GetPaginatedList(url, ORACLE_SERVICE_IAAS, region, list);
}

bool COracleCloudInfrastructureQueries::GetVNicInfolib(const std::string& vnicId, SVNicInfoLib& vnic,
                                                       const std::string& region) {
    std::string path;
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciVnics.prefix, vnicId, path) &&
           _GetSingleObject(path, ORACLE_SERVICE_IAAS, region, vnic);
}

bool COracleCloudInfrastructureQueries::GetNetworkList(std::vector<SNetworkInfoLib>& list,
                                                       const std::string& compartment,
                                                       const std::string& availabilityDomain,
                                                       const std::string& region) {
    // VCNs come from the search service with no condition in the query text, so the compartment
    // argument does not narrow them. The later loop depends on strId being filled from this
    // answer.
    if (!_ExecuteSearchServiceQuery("query Vcn resources", region, list)) {
        oDebug.Error(__PRETTY_FUNCTION__, "Failed to query VCNs");
        return false;
    }
    // Each network costs a subnet search of its own: three networks mean at least four searches in
    // all. The loop takes elements by reference, since the subnets are stored in the network
    // itself. The first failure ends the call, leaving earlier networks filled and later ones not
    // yet asked for.
    for (SNetworkInfoLib& network : list) {
        if (!_GetSubnetList(network.vecSubnets, 0, compartment, network.strId, availabilityDomain, region)) {
            oDebug.Error(__PRETTY_FUNCTION__, "Failed to get subnet list for network:[%s][%s]", network.strName.c_str(),
                         network.strId.c_str());
            return false;
        }
    }
    return true;
}

// Regional subnets (no availability domain) always stay.
bool COracleCloudInfrastructureQueries::_GetSubnetList(std::vector<SSubnetInfoLib>& list, UINT64, const std::string&,
                                                       const std::string& vcnId, const std::string& availabilityDomain,
                                                       const std::string& region) {
    // The id is pasted between single quotes in the query, where a stray quote would end the
    // literal early and change the condition. It must pass this check before the text is built;
    // when it does not, no search is sent.
    if (!internal::CheckSearchLiteral({oDebug, __PRETTY_FUNCTION__, this}, vcnId)) return false;
    const std::string query = "query Subnet resources where vcnId = '" + vcnId + "'";
    if (!_ExecuteSearchServiceQuery(query, region, list)) return false;
    // The search narrows by VCN only, so the availability domain is applied here to the answer. An
    // empty argument means no restriction and skips the pass.
    if (!availabilityDomain.empty()) {
        // remove_if moves the subnets to keep to the front in their old order, and erase cuts off
        // the leftover tail; without erase the list would keep its old length.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&availabilityDomain](const SSubnetInfoLib& subnet) {
                                      // A subnet goes only when it names a domain and that domain
                                      // does not match the wanted one. The empty test comes first
                                      // so that a regional subnet never reaches the comparison,
                                      // which it would fail.
                                      return !subnet.strAvailabilityDomain.empty() &&
                                             !JTString::FindString(subnet.strAvailabilityDomain, availabilityDomain,
                                                                   true);
                                  }),
                   list.end());
    }
    return true;
}

// Block storage: volumes, boot volumes, backups and attachments.

bool COracleCloudInfrastructureQueries::GetDiskInfo(const std::string& volumeId, SDiskInfoLib& disk, UINT64,
                                                    const std::string& region) {
    // The id itself decides which collection is asked: VolumesOf looks for the boot volume mark,
    // so callers can pass a boot or a block volume id without saying which it is.
    std::string path;
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this},
                                     internal::VolumesOf(volumeId, internal::kOciBootVolumeMark).prefix, volumeId,
                                     path) &&
           _GetSingleObject(path, ORACLE_SERVICE_IAAS, region, disk);
}

bool COracleCloudInfrastructureQueries::GetVolumeInfo(SDiskInfoLib& disk, UINT64) {
    // The record is both question and answer: strId has to be set by the caller, and the reply is
    // parsed into the same record. The path is complete before that happens, so overwriting strId
    // does no harm.
    std::string path;
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this},
                                     internal::VolumesOf(disk.strId, internal::kOciBootBackupMark).prefix, disk.strId,
                                     path) &&
           _GetSingleObject(path, ORACLE_SERVICE_IAAS, "", disk);
}

bool COracleCloudInfrastructureQueries::CheckIfDiskExists(const std::string& volume, bool& exists,
                                                          const std::string& region) {
    // When the path cannot be built the call is false and exists keeps the caller's value, so
    // exists means something only after a true result. The record type is spelled out because no
    // argument of _CheckIfResourceExists would let the compiler deduce it.
    std::string path;
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this},
                                     internal::VolumesOf(volume, internal::kOciBootVolumeMark).prefix, volume, path) &&
           _CheckIfResourceExists<SDiskInfoLib>(path, exists, ORACLE_SERVICE_IAAS, region);
}

bool COracleCloudInfrastructureQueries::GetSnapshotInfoForSnapshotName(const std::string& snapshot,
                                                                       SSnapshotInfoLib& info) {
    // Despite the method's name the argument is used as an id: it picks between volume and boot
    // volume backups and then becomes part of the path. A display name would not find anything.
    std::string path;
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this},
                                     internal::VolumeBackupsOf(snapshot, internal::kOciBootBackupMark).prefix, snapshot,
                                     path) &&
           _GetSingleObject(path, ORACLE_SERVICE_IAAS, "", info);
}

bool COracleCloudInfrastructureQueries::GetStorageAttachmentInfo(const std::string& compartment,
                                                                 const std::string& instance,
                                                                 std::vector<SStorageAttachmentInfoLib>& list, UINT64,
                                                                 const std::string& region) {
    if (!internal::CheckOciFilters({oDebug, __PRETTY_FUNCTION__, this}, {{"compartmentId", compartment}})) return false;
    std::string url = internal::OciInCompartment(internal::kOciVolumeAttachments.path, compartment);
    if (!instance.empty()) url += "&instanceId=" + internal::QueryValue(instance);
    return _GetPaginatedList(url, ORACLE_SERVICE_IAAS, region, list);
}

bool COracleCloudInfrastructureQueries::GetBootVolumeAttachmentForInstance(const std::string& instance,
                                                                           const std::string& availabilityDomain,
                                                                           const std::string& compartment,
                                                                           SStorageAttachmentInfoLib& attachment,
                                                                           const std::string& region) {
    // The first attachment listed is taken for the instance's: each filter must apply.
    if (!internal::CheckOciFilters(
            {oDebug, __PRETTY_FUNCTION__, this},
            {{"availabilityDomain", availabilityDomain}, {"compartmentId", compartment}, {"instanceId", instance}}))
        return false;
    const std::string url = std::string(internal::kOciBootVolumeAttachments.prefix) +
                            "?availabilityDomain=" + internal::QueryValue(availabilityDomain) +
                            "&compartmentId=" + internal::QueryValue(compartment) +
                            "&instanceId=" + internal::QueryValue(instance);
    std::vector<SStorageAttachmentInfoLib> list;
    if (!_GetPaginatedList(url, ORACLE_SERVICE_IAAS, region, list)) return false;
    if (list.empty()) {
        oDebug.Error(__PRETTY_FUNCTION__, "No resource found");
        return false;
    }
    attachment = list.front();
    return true;
}

// The instance is read in the connection's current region whatever the
// region argument says; only the attachment listing uses it. Unfiltered, the
// listing would name another volume's attachment, which the caller may
// then detach.
bool COracleCloudInfrastructureQueries::GetStorageAttachmentForDiskAndInstance(const std::string& volume,
                                                                               const std::string& instance,
                                                                               SStorageAttachmentInfoLib& attachment,
                                                                               bool& notAttached,
                                                                               const std::string& region) {
    const internal::Refusals refusals{oDebug, __PRETTY_FUNCTION__, this};
    if (!internal::CheckOciFilters(refusals, {{"volumeId", volume}}) ||
        !internal::CheckRegion(*pConnection, region, refusals))
        return false;
    SVMInfoLib vm;
    if (!GetVMInfo("", instance, vm, 0, "")) {
        oDebug.Error(__PRETTY_FUNCTION__, "Could not get instance information");
        return false;
    }
    if (!internal::CheckOciFilters(refusals, {{"compartmentId", vm.strUserAccount}})) return false;
    const std::string url = internal::OciInCompartment(internal::kOciVolumeAttachments.prefix, vm.strUserAccount) +
                            "&volumeId=" + internal::QueryValue(volume) +
                            "&instanceId=" + internal::QueryValue(instance);
    std::vector<SStorageAttachmentInfoLib> list;
    if (!_GetPaginatedList(url, ORACLE_SERVICE_IAAS, region, list)) return false;
    if (list.empty()) {
        oDebug.Error(__PRETTY_FUNCTION__, "Storage attachment not found");
        notAttached = true;
        return false;
    }
    if (!_GetFirstNonDeletedItemFromList(list, attachment, "DETACHED")) {
        oDebug.Error(__PRETTY_FUNCTION__, "Storage attachment not found in list");
        notAttached = true;
        return false;
    }
    return true;
}

// Object storage.

// The answer is a JSON string; only its two quotes are dropped.
bool COracleCloudInfrastructureQueries::GetNamespaceForTenant(std::string& ns) {
    // An empty cache means the namespace has not been read yet. No region is involved, since one
    // namespace serves the whole tenancy.
    if (!strNamespace.empty()) {
        ns = strNamespace;
        return true;
    }
    std::string response;
    if (!_connectAndRunQuery(internal::kOciNamespace, ORACLE_SERVICE_OBJECT_STORAGE, "", response)) return false;
    // Two characters are the bare quotes, so a usable answer has at least three. The test also
    // keeps size() - 2 below from wrapping round on a shorter answer.
    if (response.size() < 3) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Empty namespace returned for tenant");
        return false;
    }
    // A five-character answer, "abc" with its quotes, gives substr(1, 3) and so abc.
    ns = response.substr(1, response.size() - 2);
    // The cache is filled only at this point, so after a failed or empty answer the next call asks
    // again.
    strNamespace = ns;
    oDebug.Debug(__PRETTY_FUNCTION__, "Tenant's ObjectStorage Namespace: %s", ns.c_str());
    return true;
}

bool COracleCloudInfrastructureQueries::GetBucketListForCompartment(std::vector<SStorageBucketInfoLib>& list,
                                                                    const std::string& compartment, UINT64,
                                                                    const std::string& region) {
    const internal::Refusals refusals{oDebug, __PRETTY_FUNCTION__, this};
    if (!internal::CheckOciFilters(refusals, {{"compartmentId", compartment}}) ||
        !internal::CheckRegion(*pConnection, region, refusals))
        return false;
    std::string ns;
    if (!GetNamespaceForTenant(ns)) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Failed to get tenant namespace");
        return false;
    }
    std::string path;
    return internal::OciResourcePath(refusals, internal::kOciNamespacePrefix, ns, path,
                                     internal::OciInCompartment(internal::kOciBucketPrefix, compartment)) &&
           _GetPaginatedList(path, ORACLE_SERVICE_OBJECT_STORAGE, region, list);
}

// Database.

bool COracleCloudInfrastructureQueries::GetDbSystemList(std::vector<SOCIDbSystemInfoLib>& list,
                                                        const std::string& compartment) {
    return internal::CheckOciFilters({oDebug, __PRETTY_FUNCTION__, this}, {{"compartmentId", compartment}}) &&
           _GetPaginatedList(internal::OciInCompartment(internal::kOciDbSystems.path, compartment),
                             ORACLE_SERVICE_DATABASE, "", list);
}

bool COracleCloudInfrastructureQueries::GetDatabaseList(std::vector<SOCIDatabaseInfoLib>& list,
                                                        const std::string& compartment, const std::string& dbHome) {
    std::string path;
    return DbChildListPath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciDatabases, compartment, "dbHomeId",
                           dbHome, path) &&
           _GetPaginatedList(path, ORACLE_SERVICE_DATABASE, "", list);
}

bool COracleCloudInfrastructureQueries::GetDbBackupList(std::vector<SOCIDbBackupInfoLib>& list,
                                                        const std::string& compartment, const std::string& database) {
    std::string path;
    return DbChildListPath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciDbBackups, compartment, "databaseId",
                           database, path) &&
           _GetPaginatedList(path, ORACLE_SERVICE_DATABASE, "", list);
}

bool COracleCloudInfrastructureQueries::GetDbHomeList(std::vector<SOCIDbHomeInfoLib>& list,
                                                      const std::string& compartment, const std::string& dbSystem) {
    std::string path;
    return DbChildListPath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciDbHomes, compartment, "dbSystemId",
                           dbSystem, path) &&
           _GetPaginatedList(path, ORACLE_SERVICE_DATABASE, "", list);
}

bool COracleCloudInfrastructureQueries::GetDbNodeList(std::vector<SOCIDbNodeInfoLib>& list,
                                                      const std::string& compartment, const std::string& dbSystem) {
    std::string path;
    return DbChildListPath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciDbNodes, compartment, "dbSystemId",
                           dbSystem, path) &&
           _GetPaginatedList(path, ORACLE_SERVICE_DATABASE, "", list);
}

bool COracleCloudInfrastructureQueries::GetDatabaseInfo(SOCIDatabaseInfoLib& database, const std::string& id) {
    // The id argument alone selects the database. An id already in the record is not looked at,
    // unlike in GetVolumeInfo.
    std::string path;
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciDatabases.prefix, id, path) &&
           _GetSingleObject(path, ORACLE_SERVICE_DATABASE, "", database);
}

bool COracleCloudInfrastructureQueries::GetDbBackupInfo(SOCIDbBackupInfoLib& backup, const std::string& id) {
    // The id goes into the path behind the backup collection's prefix, so no compartment or
    // database is needed to read one backup.
    std::string path;
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciDbBackups.prefix, id, path) &&
           _GetSingleObject(path, ORACLE_SERVICE_DATABASE, "", backup);
}

}  // namespace OracleCloudSDKWrapper
