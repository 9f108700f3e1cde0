#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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

// The lookups append to the lists they fill, so a fill empties them first
// and two fills give the same record; a failed lookup gets the earlier
// lists back.
template <class... Lists>
class EmptiedLists {
public:
    explicit EmptiedLists(Lists&... lists) : m_lists(lists...) { Swap(std::index_sequence_for<Lists...>()); }
    bool Keep(bool ok) {
        if (!ok) Swap(std::index_sequence_for<Lists...>());
        return ok;
    }

private:
    template <size_t... I>
    void Swap(std::index_sequence<I...>) {
        (void)std::initializer_list<int>{(std::get<I>(m_lists).swap(std::get<I>(m_earlier)), 0)...};
    }
    std::tuple<Lists&...> m_lists;
    std::tuple<Lists...> m_earlier;
};

template <class... Lists>
EmptiedLists<Lists...> EmptyFirst(Lists&... lists) {
    return EmptiedLists<Lists...>(lists...);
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

// The texts are copied first: any of them may be a member of the record or
// the list that the call fills.

bool COracleCloudWrapper::GetHostInfo(const std::string& nameArg, const std::string& idArg,
                                      const std::string& availabilityDomainArg, SHostInfoLib& host, UINT64 mask,
                                      const std::string& regionArg) {
    const std::string name = nameArg, id = idArg, availabilityDomain = availabilityDomainArg, region = regionArg;
    if (!pQueries->GetHostInfo(name, id, host, mask, region)) return false;
    return FillHostInfoDetails(host, availabilityDomain, mask, region);
}

bool COracleCloudWrapper::GetHostInfoList(std::vector<SHostInfoLib>& list, const std::string& scopeArg, UINT64 mask,
                                          const std::string& regionArg) {
    const std::string scope = scopeArg, region = regionArg;
    if (!pQueries->GetHostInfoList(list, scope, mask, region)) return false;
    return FillHostInfoListDetails(list, mask, region);
}

bool COracleCloudWrapper::FillHostInfoListDetails(std::vector<SHostInfoLib>& list, UINT64 mask,
                                                  const std::string& regionArg) {
    const std::string region = regionArg;
    return FillEach(list, [&](SHostInfoLib& host) { return FillHostInfoDetails(host, std::string(), mask, region); });
}

bool COracleCloudWrapper::FillHostInfoDetails(SHostInfoLib& host, const std::string& availabilityDomainArg, UINT64 mask,
                                              const std::string& regionArg) {
    const std::string availabilityDomain = availabilityDomainArg, region = regionArg;
    if (mask & VM_PROP_HOST_VM_LIST) {
        auto emptied = EmptyFirst(host.vecVMs);
        if (!emptied.Keep(pQueries->GetVMInfoListForHost(host.vecVMs, host.strId, host.strName, mask, region)))
            return false;
    }
    // A network list already filled is not asked for again.
    if ((mask & VM_PROP_HOST_NW_LIST) && host.vecNetworks.empty())
        return GetNetworkList(host.vecNetworks, host.strId, availabilityDomain, region);
    return true;
}

// ---- Instances ----

bool COracleCloudWrapper::DoesVMExist(const std::string& nameArg, std::vector<SVMInfoLib>& matches,
                                      const std::string& hostArg, const std::string& regionArg, bool& exists) {
    // matches grows while name is compared.
    const std::string name = nameArg, host = hostArg, region = regionArg;
    std::vector<SVMInfoLib> listed;
    const bool ok =
        host.empty() ? GetVMInfoList(listed, 0, region) : GetVMInfoListForHost(listed, host, host, 0, region);
    // The search runs over whatever was listed, also after a failed listing.
    for (SVMInfoLib& vm : listed) {
        if (vm.strName != name) continue;
        exists = true;
        matches.push_back(std::move(vm));
    }
    return ok;
}

bool COracleCloudWrapper::FillVMInfoListDetails(std::vector<SVMInfoLib>& list, UINT64 mask,
                                                const std::string& regionArg) {
    const std::string region = regionArg;
    return FillEach(list, [&](SVMInfoLib& vm) { return FillVMInfoDetails(vm, mask, region); });
}

// The OCI lookup appends the primary interface of every reading of the
// instance, and with the disk bit the disks it finds, to the record's lists;
// the Classic one replaces the record. Those lists start empty either way,
// and the disks stay as they are when the mask does not ask for them.
bool COracleCloudWrapper::FillVMInfoDetails(SVMInfoLib& vm, UINT64 mask, const std::string& regionArg) {
    if (mask == 0) return true;
    const std::string name = vm.strName, id = vm.strId, region = regionArg;
    const int32_t earlierCount = vm.nAttachedVolumeCount;
    std::vector<SDiskInfoLib> unused;
    auto emptied = EmptyFirst(vm.vecVnics, (mask & VM_PROP_VM_DISK_LIST) ? vm.vecDisks : unused);
    if (emptied.Keep(pQueries->GetVMInfo(name, id, vm, mask, region))) return true;
    vm.nAttachedVolumeCount = earlierCount;
    return false;
}

// ---- Data centres ----

bool COracleCloudWrapper::GetDCInfoList(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                                        const std::string& regionArg) {
    const std::string region = regionArg;
    if (!pQueries->GetDCInfoList(list, mask, mask2, region)) return false;
    return FillDCInfoListDetails(list, mask, mask2, region);
}

bool COracleCloudWrapper::FillDCInfoListDetails(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                                                const std::string& regionArg) {
    const std::string region = regionArg;
    return FillEach(list, [&](SDataCenterInfoLib& dc) { return FillDCInfoDetails(dc, mask, mask2, region); });
}

bool COracleCloudWrapper::FillDCInfoDetails(SDataCenterInfoLib& dc, UINT64 mask, UINT64 /*mask2*/,
                                            const std::string& regionArg) {
    if (!(mask & VM_PROP_HOST_NW_LIST)) return true;
    const std::string region = regionArg;
    auto emptied = EmptyFirst(dc.vecKeyPairs, dc.vecSecurityGroups);
    return emptied.Keep(GetKeyPairList(dc.vecKeyPairs) && GetSecurityGroupList(dc.vecSecurityGroups, region));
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
                                                              const std::string& parentArg,
                                                              const std::string& regionArg) {
    const std::string parent = parentArg, region = regionArg;
    std::vector<SContainerInfoLib> compartments;
    if (!KeepLastError(pQueries->GetContainerInfoList(compartments, parent, 0, region), *pQueries, strLastError))
        return false;

    std::set<std::string> seen;
    for (const SAvailabilityDomainInfoLib& domain : list) seen.insert(domain.strName);
    for (const SContainerInfoLib& compartment : compartments) {
        std::vector<SAvailabilityDomainInfoLib> domains;
        if (!KeepLastError(pQueries->GetAvailabilityDomainList(domains, 0, compartment.strId, region), *pQueries,
                           strLastError)) {
            return false;
        }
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

bool COracleCloudWrapper::CreateImage(const std::string& bucketArg, const std::string& objectArg,
                                      SImageInfoLib& image) {
    // The names may be members of the image record the import fills.
    const std::string bucket = bucketArg, object = objectArg;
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
