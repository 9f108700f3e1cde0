/*
 * Answers listing and lookup requests by running a query and then adding what that query alone
 * does not give: details for each record, a sort order, a filter by name or the removal of
 * duplicates. Hosts and data centres are fetched first and then passed to fill methods, where mask
 * bits decide which further queries are sent. Storage and image requests first ask the query
 * component for the tenancy's namespace and then hand it to the operations component. Failures
 * passed through KeepLastError are kept in strLastError, which the methods share; several others
 * show only in the return value or the log.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "facade/OracleCloudWrapper.h"
#include "facade/internal/LastError.h"
#include "interfaces/OracleCloudBaseOperations.h"
#include "interfaces/OracleCloudBaseQueries.h"

namespace OracleCloudSDKWrapper {

using internal::KeepLastError;

namespace {

// Runs fill on each record in order; the first failure ends the loop.
template <class T, class Fill>
bool FillEach(std::vector<T>& list, Fill fill) {
    // If the second of three records fails, the first stays filled, the third remains as the
    // listing gave it, and the list still holds all three. An empty list gives true.
    for (T& record : list)
        if (!fill(record)) return false;
    return true;
}

// Sorts only what a successful query gave.
template <class T, class Compare>
bool SortedOnSuccess(bool ok, std::vector<T>& list, Compare compare) {
    // The sort is not stable, so records that compare as equal may change places between calls.
    // The comparison has to be a strict weak ordering, or std::sort has undefined behaviour.
    if (ok) std::sort(list.begin(), list.end(), compare);
    return ok;
}

}  // namespace

// ---- Hosts ----

bool COracleCloudWrapper::GetHostInfo(const std::string& name, const std::string& id,
                                      const std::string& availabilityDomain, SHostInfoLib& host, UINT64 mask,
                                      const std::string& region) {
    // The base record has to come first: the detail step uses the host's id and name for its own
    // queries.
    if (!pQueries->GetHostInfo(name, id, host, mask, region)) return false;
    return FillHostInfoDetails(host, availabilityDomain, mask, region);
}

bool COracleCloudWrapper::GetHostInfoList(std::vector<SHostInfoLib>& list, const std::string& scope, UINT64 mask,
                                          const std::string& region) {
    if (!pQueries->GetHostInfoList(list, scope, mask, region)) return false;
    return FillHostInfoListDetails(list, mask, region);
}

bool COracleCloudWrapper::FillHostInfoListDetails(std::vector<SHostInfoLib>& list, UINT64 mask,
                                                  const std::string& region) {
    // GetHostInfo hands on its caller's availability domain, but the list form has none to give,
    // so the network query gets an empty one.
    return FillEach(list, [&](SHostInfoLib& host) { return FillHostInfoDetails(host, std::string(), mask, region); });
}

bool COracleCloudWrapper::FillHostInfoDetails(SHostInfoLib& host, const std::string& availabilityDomain, UINT64 mask,
                                              const std::string& region) {
    // The two mask bits work independently, and with neither set no query is sent and the result
    // is true. The instance list is asked for first, and if that fails the networks are not asked
    // for.
    if ((mask & VM_PROP_HOST_VM_LIST) &&
        !pQueries->GetVMInfoListForHost(host.vecVMs, host.strId, host.strName, mask, region))
        return false;
    // A network list already filled is not asked for again.
    if ((mask & VM_PROP_HOST_NW_LIST) && host.vecNetworks.empty())
        return GetNetworkList(host.vecNetworks, host.strId, availabilityDomain, region);
    return true;
}

// ---- Instances ----

bool COracleCloudWrapper::DoesVMExist(const std::string& name, std::vector<SVMInfoLib>& matches,
                                      const std::string& host, const std::string& region, bool& exists) {
    std::vector<SVMInfoLib> listed;
    // Mask 0 asks for no extra details, as only the names are needed for the comparison.
    const bool ok =
        host.empty() ? GetVMInfoList(listed, 0, region) : GetVMInfoListForHost(listed, host, host, 0, region);
    // The search runs over whatever was listed, also after a failed listing.
    for (SVMInfoLib& vm : listed) {
        if (vm.strName != name) continue;
        // The flag is only ever raised here, so the caller must set it to false beforehand.
        // Matches are appended to what the vector already holds, and several instances may share
        // the name. It is possible to get exists as true together with a false result when the
        // listing failed part way.
        exists = true;
        matches.push_back(std::move(vm));
    }
    return ok;
}

bool COracleCloudWrapper::FillVMInfoListDetails(std::vector<SVMInfoLib>& list, UINT64 mask, const std::string& region) {
    return FillEach(list, [&](SVMInfoLib& vm) { return FillVMInfoDetails(vm, mask, region); });
}

// Refreshes a record in place from its own name and id. Mask 0 asks for nothing, so it succeeds
// without a query.
bool COracleCloudWrapper::FillVMInfoDetails(SVMInfoLib& vm, UINT64 mask, const std::string& region) {
    if (mask == 0) return true;
    if (!(mask & VM_PROP_VM_DISK_LIST)) return pQueries->GetVMInfo(vm.strName, vm.strId, vm, mask, region);

    // The lookup appends the disks it finds to the record's, so a refresh
    // starts from an empty list; a failed one gives the earlier disks back.
    std::vector<SDiskInfoLib> earlierDisks;
    // Swapping puts the earlier disks aside without copying them and leaves the record with the
    // empty list the lookup needs.
    earlierDisks.swap(vm.vecDisks);
    // The count belongs to the disk list, so the two are saved and restored together. Other fields
    // that a failed lookup has already changed are not put back.
    const int32_t earlierCount = vm.nAttachedVolumeCount;
    if (pQueries->GetVMInfo(vm.strName, vm.strId, vm, mask, region)) return true;
    vm.vecDisks.swap(earlierDisks);
    vm.nAttachedVolumeCount = earlierCount;
    return false;
}

// ---- Data centres ----

bool COracleCloudWrapper::GetDCInfoList(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                                        const std::string& region) {
    if (!pQueries->GetDCInfoList(list, mask, mask2, region)) return false;
    return FillDCInfoListDetails(list, mask, mask2, region);
}

bool COracleCloudWrapper::FillDCInfoListDetails(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                                                const std::string& region) {
    return FillEach(list, [&](SDataCenterInfoLib& dc) { return FillDCInfoDetails(dc, mask, mask2, region); });
}

bool COracleCloudWrapper::FillDCInfoDetails(SDataCenterInfoLib& dc, UINT64 mask, UINT64 /*mask2*/,
                                            const std::string& region) {
    // The host network bit also decides whether a data centre gets its key pairs and security
    // groups; without it the record passes unchanged. Both lists come through the facade's own
    // methods and are therefore sorted.
    if (!(mask & VM_PROP_HOST_NW_LIST)) return true;
    if (!GetKeyPairList(dc.vecKeyPairs)) return false;
    return GetSecurityGroupList(dc.vecSecurityGroups, region);
}

// ---- Sorted listings ----

bool COracleCloudWrapper::GetKeyPairList(std::vector<SKeyPairInfoLib>& list) {
    return SortedOnSuccess(pQueries->GetKeyPairList(list), list, SKeyPairInfoLib::SKeyPairInfoLibCompare);
}

// The query interface takes no region.
bool COracleCloudWrapper::GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>& list,
                                               const std::string& /*region*/) {
    return SortedOnSuccess(pQueries->GetSecurityGroupList(list), list,
                           SSecurityGroupInfoLib::SSecurityGroupInfoLibCompare);
}

// FillHostInfoDetails obtains a host's networks through this method too, so they arrive in the
// same order as in a direct listing.
bool COracleCloudWrapper::GetNetworkList(std::vector<SNetworkInfoLib>& list, const std::string& compartment,
                                         const std::string& availabilityDomain, const std::string& region) {
    return SortedOnSuccess(pQueries->GetNetworkList(list, compartment, availabilityDomain, region), list,
                           SNetworkInfoLib::SNetworkInfoLibCompare);
}

// The region is not passed on: the connection's current region applies.
bool COracleCloudWrapper::GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                                               const std::string& /*region*/) {
    return SortedOnSuccess(pQueries->GetInstanceShapeList(list, compartment, std::string()), list,
                           SInstanceShapeInfoLib::SInstanceShapeInfoLibComapre);
}

// ---- Keys and availability domains ----

bool COracleCloudWrapper::GetPublicKeyForKeyName(const std::string& keyName, std::string& publicKey) {
    if (keyName.empty()) {
        Debug(__PRETTY_FUNCTION__, "Cannot fetch public key as an empty key name was provided");
        return false;
    }
    SKeyPairInfoLib key;
    // A key that is found but has no text counts as a failure, so true means publicKey holds
    // something. On failure the caller's string is left alone.
    if (!pQueries->GetKeyInfoForKeyName(keyName, key) || key.strKey.empty()) {
        Debug(__PRETTY_FUNCTION__, "Failed to fetch public key for key [%s]", keyName.c_str());
        return false;
    }
    publicKey = key.strKey;
    return true;
}

// Availability domains belong to the tenancy, so every compartment lists the
// same ones: each name is kept once, with the first compartment that gave it.
bool COracleCloudWrapper::GetAvailabilityDomainListForTenancy(std::vector<SAvailabilityDomainInfoLib>& list,
                                                              const std::string& parent, const std::string& region) {
    std::vector<SContainerInfoLib> compartments;
    if (!KeepLastError(pQueries->GetContainerInfoList(compartments, parent, 0, region), *pQueries, strLastError))
        return false;

    // The set starts with the names already in the caller's list, so a domain the caller holds is
    // not appended again.
    std::set<std::string> seen;
    for (const SAvailabilityDomainInfoLib& domain : list) seen.insert(domain.strName);
    for (const SContainerInfoLib& compartment : compartments) {
        std::vector<SAvailabilityDomainInfoLib> domains;
        // One failing compartment ends the whole call, but domains appended from earlier
        // compartments stay in the list.
        if (!KeepLastError(pQueries->GetAvailabilityDomainList(domains, 0, compartment.strId, region), *pQueries,
                           strLastError)) {
            return false;
        }
        // If the first compartment gives AD-1 and AD-2 and the second gives the same two, insert
        // reports false for the latter pair and the list grows by two, not four. The set keeps its
        // own copy of the name, so moving the record out afterwards does not disturb it.
        for (SAvailabilityDomainInfoLib& domain : domains)
            if (seen.insert(domain.strName).second) list.push_back(std::move(domain));
    }
    return true;
}

// ---- Object storage and images ----

namespace {

// Every object-storage path names the tenancy's namespace.
bool TenantNamespace(COracleCloudBaseQueries& queries, const OtDebug& log, const char* func, std::string& ns) {
    // The caller passes its own signature as func, so the log names the upload, image or deletion
    // method and not this helper.
    if (queries.GetNamespaceForTenant(ns)) return true;
    log.Error(func, "Could not obtain storage namespace for the tenant");
    return false;
}

}  // namespace

bool COracleCloudWrapper::UploadToObjectStorage(const std::string& bucket, const std::string& object,
                                                const std::string& data) {
    // The namespace is asked for on each call and not kept, so each of these storage methods costs
    // one query before its operation. If that query fails, the operation is not sent.
    std::string ns;
    if (!TenantNamespace(*pQueries, *this, __PRETTY_FUNCTION__, ns)) return false;
    return KeepLastError(pOperations->UploadToObjectStorage(ns, bucket, object, data), *pOperations, strLastError);
}

bool COracleCloudWrapper::CreateImage(const std::string& bucket, const std::string& object, SImageInfoLib& image) {
    std::string ns;
    if (!TenantNamespace(*pQueries, *this, __PRETTY_FUNCTION__, ns)) return false;
    return KeepLastError(pOperations->CreateImage(ns, bucket, object, image), *pOperations, strLastError);
}

bool COracleCloudWrapper::DeleteStorageObject(const std::string& bucket, const std::string& object) {
    std::string ns;
    if (!TenantNamespace(*pQueries, *this, __PRETTY_FUNCTION__, ns)) return false;
    return KeepLastError(pOperations->DeleteStorageObject(ns, bucket, object), *pOperations, strLastError);
}

bool COracleCloudWrapper::IsImageImportOperationCompleted(const std::string& image, bool& completed,
                                                          const std::string& region) {
    // On other cloud types the call fails without touching completed.
    if (nCloudType != ORACLE_CLOUD_TYPE_INFRASTRUCTURE) {
        Error(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
        return false;
    }
    SVMInfoLib record;
    if (!KeepLastError(pQueries->GetTemplateInfo(image, record, region), *pQueries, strLastError)) return false;
    const std::string& state = record.strLifecycleState;
    // There are three outcomes: AVAILABLE gives true with completed set, IMPORTING gives true with
    // completed cleared, and another state gives false and leaves completed as it was. A caller
    // that polls should continue only on true with completed cleared.
    if (state == "AVAILABLE" || state == "IMPORTING") {
        completed = state == "AVAILABLE";
        return true;
    }
    // The query itself succeeded, so there is no component error to keep and the message is built
    // from the image and its state.
    strLastError = "Image [" + image + "] went into erroneous state [" + state + "] while importing.";
    return false;
}

}  // namespace OracleCloudSDKWrapper
