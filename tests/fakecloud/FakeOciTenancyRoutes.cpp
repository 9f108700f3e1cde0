// The read routes of the fake tenancy and the JSON of its resources, with
// the live API's paths, query arguments and field names.
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>

#include "fakecloud/FakeOciTenancy.h"
#include "fakecloud/FakeOciTenancyInternal.h"

namespace fakecloud {

// ---- resource JSON ----

namespace {

// Writes the two-level tag object into an object the caller has already opened. Each outer key is
// a tag namespace and its value holds that namespace's tags, so a resource with the tag
// CostCenter=42 in Finance gives {"Finance": {"CostCenter": "42"}} under "definedTags". A resource
// without such tags still gets the member, with nothing inside.
void definedTags(JsonOut& out, const OciResource& r) {
    out.Begin("definedTags");
    for (const auto& ns : r.definedTags) out.Tags(ns.first, ns.second);
    out.End();
}

// Writes the opening members of most resource bodies. It neither opens nor closes the object: the
// caller calls Begin() before it and End() after its own members. compartmentId goes through
// StrOrNull because a platform image belongs to no compartment and holds an empty string there.
// Types whose JSON lacks one of these members, or needs another order, write their own instead of
// calling this.
void common(JsonOut& out, const OciResource& r) {
    out.Str("id", r.id)
        .StrOrNull("compartmentId", r.compartmentId)
        .Str("lifecycleState", r.lifecycleState)
        .Str("timeCreated", r.timeCreated)
        .Tags("freeformTags", r.freeformTags);
    definedTags(out, r);
}

// The instance's "region": short names for the two oldest regions.
std::string instanceRegion(const std::string& region) {
    if (region == "us-phoenix-1") return "phx";
    if (region == "us-ashburn-1") return "iad";
    // A region outside the two special cases keeps its full name, so "eu-frankfurt-1" goes out
    // unchanged.
    return region;
}

// Members that block and boot volumes have in common. The object stays open on return, because
// both callers still add their own "sourceDetails" before closing it. The size in MB is computed
// rather than stored, so it cannot disagree with the size in GB: 50 GB goes out as 51200 MB.
void volumeFields(JsonOut& out, const OciVolume& r) {
    common(out, r);
    out.Str("availabilityDomain", r.availabilityDomain)
        .Str("displayName", r.displayName)
        .Int("sizeInGBs", r.sizeInGBs)
        .Int("sizeInMBs", r.sizeInGBs * 1024)
        .Int("vpusPerGB", r.vpusPerGB)
        .Bool("isHydrated", true)
        .Null("kmsKeyId")
        .Null("volumeGroupId")
        .Bool("isAutoTuneEnabled", false);
}

}  // namespace

// The display name goes out as "name", the same value that the "name" filter of ListCompartments
// compares. compartmentId is the parent here, not the compartment itself. The defined tags are a
// fixed empty object, so tags set on the resource in that form do not show up in this body.
void WriteJson(JsonOut& out, const OciCompartment& r) {
    out.Begin()
        .Str("id", r.id)
        .Str("compartmentId", r.compartmentId)
        .Str("name", r.displayName)
        .Str("description", r.description)
        .Str("timeCreated", r.timeCreated)
        .Str("lifecycleState", r.lifecycleState)
        .Null("inactiveStatus")
        .Bool("isAccessible", true)
        .Tags("freeformTags", r.freeformTags)
        .Begin("definedTags")
        .End()
        .End();
}

// Every member the live service sends for an instance, in its order.
void WriteJson(JsonOut& out, const OciInstance& r) {
    // common() is not used for instances because its members would come out as one block, while
    // here they are spread between others: compartmentId stands before the display name, id after
    // the freeform tags, and timeCreated near the end.
    out.Begin();
    out.Begin("agentConfig")
        .Bool("areAllPluginsDisabled", false)
        .Bool("isManagementDisabled", false)
        .Bool("isMonitoringDisabled", false)
        .Null("pluginsConfig")
        .End()
        .Begin("availabilityConfig")
        .Null("isLiveMigrationPreferred")
        .Str("recoveryAction", "RESTORE_INSTANCE")
        .End()
        .Str("availabilityDomain", r.availabilityDomain)
        .Null("capacityReservationId")
        .StrOrNull("compartmentId", r.compartmentId)
        .Null("dedicatedVmHostId");
    // The chain of calls is broken here because definedTags() is a free function that takes the
    // writer. The instance object is still open and the next statement carries on in it.
    definedTags(out, r);
    // Some values below are derived. vcpus is two per OCPU, cut to a whole number, so 1.5 OCPUs
    // give 3. The image id is sent twice, at the top level and in sourceDetails, both from the
    // same field. Launch options, bandwidth and processor text are constants and do not follow the
    // shape.
    out.Str("displayName", r.displayName)
        .Begin("extendedMetadata")
        .End()
        .Str("faultDomain", r.faultDomain)
        .Tags("freeformTags", r.freeformTags)
        .Str("id", r.id)
        .Str("imageId", r.imageId)
        .Null("instanceConfigurationId")
        .Begin("instanceOptions")
        .Bool("areLegacyImdsEndpointsDisabled", false)
        .End()
        .Null("ipxeScript")
        .Bool("isCrossNumaNode", false)
        .Str("launchMode", r.launchMode)
        .Begin("launchOptions")
        .Str("bootVolumeType", "PARAVIRTUALIZED")
        .Str("firmware", "UEFI_64")
        .Bool("isConsistentVolumeNamingEnabled", true)
        .Bool("isPvEncryptionInTransitEnabled", false)
        .Str("networkType", "PARAVIRTUALIZED")
        .Str("remoteDataVolumeType", "PARAVIRTUALIZED")
        .End()
        .Str("lifecycleState", r.lifecycleState)
        .Tags("metadata", r.metadata)
        .Null("platformConfig")
        .Null("preemptibleInstanceConfig")
        .StrOrNull("region", instanceRegion(r.region))
        .Str("shape", r.shape)
        .Begin("shapeConfig")
        .Null("baselineOcpuUtilization")
        .Null("gpuDescription")
        .Int("gpus", 0)
        .Null("localDiskDescription")
        .Int("localDisks", 0)
        .Null("localDisksTotalSizeInGBs")
        .Int("maxVnicAttachments", 2)
        .Real("memoryInGBs", r.memoryInGBs)
        .Real("networkingBandwidthInGbps", 1.0)
        .Real("ocpus", r.ocpus)
        .Str("processorDescription", "2.0 GHz Intel Xeon Platinum 8167M (Skylake)")
        .Int("vcpus", static_cast<int64_t>(r.ocpus * 2))
        .End()
        .Begin("sourceDetails")
        .Int("bootVolumeSizeInGBs", r.bootVolumeSizeInGBs)
        .Null("bootVolumeVpusPerGB")
        .Str("imageId", r.imageId)
        .Null("kmsKeyId")
        .Str("sourceType", "image")
        .End()
        .Begin("systemTags")
        .Begin("orcl-cloud")
        .Str("free-tier-retained", "true")
        .End()
        .End()
        .Str("timeCreated", r.timeCreated)
        .Null("timeMaintenanceRebootDue")
        .End();
}

// The billable size depends on ownership: an image without a compartment is a platform image and
// bills 0, any other bills its size in whole GB, rounded down. A custom image of 47694 MB
// therefore reports 46.
void WriteJson(JsonOut& out, const OciImage& r) {
    out.Begin();
    common(out, r);
    out.StrOrNull("baseImageId", r.baseImageId)
        .Bool("createImageAllowed", r.createImageAllowed)
        .Str("displayName", r.displayName)
        .Str("launchMode", r.launchMode)
        .Begin("launchOptions")
        .Str("bootVolumeType", "PARAVIRTUALIZED")
        .Str("firmware", "UEFI_64")
        .End()
        .Str("operatingSystem", r.operatingSystem)
        .Str("operatingSystemVersion", r.operatingSystemVersion)
        .Int("sizeInMBs", r.sizeInMBs)
        .Int("billableSizeInGBs", r.compartmentId.empty() ? 0 : r.sizeInMBs / 1024)
        .Null("agentFeatures")
        .Str("listingType", "NONE")
        .End();
}

// Attachments are shown as subnet attachments only, so the VLAN members are constant. vnicId goes
// through StrOrNull, which lets an attachment be shown that has no VNIC id to report.
void WriteJson(JsonOut& out, const OciVnicAttachment& r) {
    out.Begin();
    common(out, r);
    out.Str("availabilityDomain", r.availabilityDomain)
        .Str("displayName", r.displayName)
        .Str("instanceId", r.instanceId)
        .Int("nicIndex", r.nicIndex)
        .Str("subnetId", r.subnetId)
        .Null("vlanId")
        .Int("vlanTag", 0)
        .StrOrNull("vnicId", r.vnicId)
        .End();
}

// Security groups and IPv6 addresses are constant empty lists, and the source/destination check is
// never reported as skipped. A test that needs other values has to extend both the resource and
// this function.
void WriteJson(JsonOut& out, const OciVnic& r) {
    out.Begin();
    common(out, r);
    out.Str("availabilityDomain", r.availabilityDomain)
        .Str("displayName", r.displayName)
        .Str("hostnameLabel", r.hostnameLabel)
        .Bool("isPrimary", r.isPrimary)
        .Str("macAddress", r.macAddress)
        .Strings("nsgIds", {})
        .Str("privateIp", r.privateIp)
        .StrOrNull("publicIp", r.publicIp)
        .Bool("skipSourceDestCheck", false)
        .Str("subnetId", r.subnetId)
        .Null("vlanId")
        .Strings("ipv6Addresses", {})
        .End();
}

// A block volume reports no source, whatever it was created from.
void WriteJson(JsonOut& out, const OciVolume& r) {
    out.Begin();
    volumeFields(out, r);
    out.Null("sourceDetails").End();
}

// Boot volumes need this overload of their own: a boot volume is also accepted where an OciVolume
// is expected, so without it the call would still compile and send a body that lacks imageId and
// has a null source.
void WriteJson(JsonOut& out, const OciBootVolume& r) {
    out.Begin();
    volumeFields(out, r);
    out.Str("imageId", r.imageId).Begin("sourceDetails").Str("type", "image").Str("id", r.imageId).End().End();
}

// The members up to volumeId are sent for every attachment type. What follows depends on
// attachmentType, so a client has to look at the type before it reads connection details.
void WriteJson(JsonOut& out, const OciVolumeAttachment& r) {
    out.Begin();
    common(out, r);
    out.Str("attachmentType", r.attachmentType)
        .Str("availabilityDomain", r.availabilityDomain)
        .StrOrNull("device", r.device)
        .Str("displayName", r.displayName)
        .Str("instanceId", r.instanceId)
        .Bool("isReadOnly", r.isReadOnly)
        .Bool("isShareable", false)
        .Bool("isPvEncryptionInTransitEnabled", false)
        .Bool("isMultipath", false)
        .Str("volumeId", r.volumeId);
    // Only an attachment whose type is exactly "iscsi" gets the connection members; for other
    // types they are absent, not null. The CHAP members are null here because the credentials are
    // not part of the attachment: FakeOciTenancyOps keeps them in a map of its own by attachment
    // id and builds its own attachment JSON.
    if (r.attachmentType == "iscsi") {
        out.Null("chapSecret")
            .Null("chapUsername")
            .Str("ipv4", r.ipv4)
            .Str("iqn", r.iqn)
            .Int("port", r.port)
            .Str("iscsiLoginState", "UNKNOWN")
            .Strings("multipathDevices", {});
    }
    out.End();
}

void WriteJson(JsonOut& out, const OciBootVolumeAttachment& r) {
    out.Begin();
    common(out, r);
    out.Str("availabilityDomain", r.availabilityDomain)
        .Str("bootVolumeId", r.bootVolumeId)
        .Str("displayName", r.displayName)
        .Str("instanceId", r.instanceId)
        .Bool("isPvEncryptionInTransitEnabled", false)
        .Str("encryptionInTransitType", "NONE")
        .End();
}

// The unique size is made up as half of the volume size, once in GB and once in MB. The GB figure
// loses the fraction and the MB figure keeps it: a 51 GB volume gives 25 GB but 26112 MB, which is
// 25.5 GB. Note that "uniqueSizeInMbs" is spelled unlike "sizeInMBs"; clients look members up by
// exact name. The request time is the creation time.
void WriteJson(JsonOut& out, const OciVolumeBackup& r) {
    out.Begin();
    common(out, r);
    out.Str("displayName", r.displayName)
        .Null("expirationTime")
        .Null("kmsKeyId")
        .Int("sizeInGBs", r.sizeInGBs)
        .Int("sizeInMBs", r.sizeInGBs * 1024)
        .Str("sourceType", r.sourceType)
        .Null("sourceVolumeBackupId")
        .Str("timeRequestReceived", r.timeCreated)
        .Str("type", r.type)
        .Int("uniqueSizeInGBs", r.sizeInGBs / 2)
        .Int("uniqueSizeInMbs", r.sizeInGBs * 512)
        .Str("volumeId", r.volumeId)
        .End();
}

// Uses the same half-size rule as volume backups, but has no members in MB. The source is named by
// bootVolumeId instead of volumeId, which is also the argument ListBootVolumeBackups filters on.
void WriteJson(JsonOut& out, const OciBootVolumeBackup& r) {
    out.Begin();
    common(out, r);
    out.Str("bootVolumeId", r.bootVolumeId)
        .Str("displayName", r.displayName)
        .Null("expirationTime")
        .StrOrNull("imageId", r.imageId)
        .Null("kmsKeyId")
        .Int("sizeInGBs", r.sizeInGBs)
        .Str("sourceType", r.sourceType)
        .Str("timeRequestReceived", r.timeCreated)
        .Str("type", r.type)
        .Int("uniqueSizeInGBs", r.sizeInGBs / 2)
        .End();
}

// A network has exactly one address block in this model, so "cidrBlocks" is built from cidrBlock
// and the two cannot differ. The default DHCP, route table and security list ids are null in every
// answer.
void WriteJson(JsonOut& out, const OciVcn& r) {
    out.Begin();
    common(out, r);
    out.Str("cidrBlock", r.cidrBlock)
        .Strings("cidrBlocks", {r.cidrBlock})
        .Str("displayName", r.displayName)
        .StrOrNull("dnsLabel", r.dnsLabel)
        .StrOrNull("vcnDomainName", r.vcnDomainName)
        .Null("defaultDhcpOptionsId")
        .Null("defaultRouteTableId")
        .Null("defaultSecurityListId")
        .End();
}

// availabilityDomain may be empty, since a regional subnet belongs to no single domain. Both
// "prohibit" members come from the one flag prohibitPublicIpOnVnic, so a subnet that forbids
// public addresses also reports that it forbids ingress from the internet.
void WriteJson(JsonOut& out, const OciSubnet& r) {
    out.Begin();
    common(out, r);
    out.StrOrNull("availabilityDomain", r.availabilityDomain)
        .Str("cidrBlock", r.cidrBlock)
        .Str("dhcpOptionsId", r.dhcpOptionsId)
        .Str("displayName", r.displayName)
        .StrOrNull("dnsLabel", r.dnsLabel)
        .Bool("prohibitInternetIngress", r.prohibitPublicIpOnVnic)
        .Bool("prohibitPublicIpOnVnic", r.prohibitPublicIpOnVnic)
        .Str("routeTableId", r.routeTableId)
        .Strings("securityListIds", r.securityListIds)
        .StrOrNull("subnetDomainName", r.subnetDomainName)
        .Str("vcnId", r.vcnId)
        .Str("virtualRouterIp", r.virtualRouterIp)
        .Str("virtualRouterMac", r.virtualRouterMac)
        .End();
}

// Cluster, SCAN, patch and lifecycle details go through StrOrNull because a system need not have
// them. The storage management option is the constant "ASM" and does not follow any field of the
// resource.
void WriteJson(JsonOut& out, const OciDbSystem& r) {
    out.Begin();
    common(out, r);
    out.Str("availabilityDomain", r.availabilityDomain)
        .StrOrNull("backupSubnetId", r.backupSubnetId)
        .StrOrNull("clusterName", r.clusterName)
        .Int("cpuCoreCount", r.cpuCoreCount)
        .Str("databaseEdition", r.databaseEdition)
        .Int("dataStoragePercentage", r.dataStoragePercentage)
        .Int("dataStorageSizeInGBs", r.dataStorageSizeInGBs)
        .Str("diskRedundancy", r.diskRedundancy)
        .Str("displayName", r.displayName)
        .Str("domain", r.domain)
        .Str("hostname", r.hostname)
        .StrOrNull("lastPatchHistoryEntryId", r.lastPatchHistoryEntryId)
        .Str("licenseModel", r.licenseModel)
        .StrOrNull("lifecycleDetails", r.lifecycleDetails)
        .Int("listenerPort", r.listenerPort)
        .Int("nodeCount", r.nodeCount)
        .Int("recoStorageSizeInGB", r.recoStorageSizeInGB)
        .StrOrNull("scanDnsRecordId", r.scanDnsRecordId)
        .Strings("scanIpIds", r.scanIpIds)
        .Str("shape", r.shape)
        .Strings("sshPublicKeys", r.sshPublicKeys)
        .Str("subnetId", r.subnetId)
        .Str("version", r.version)
        .Strings("vipIds", r.vipIds)
        .Begin("dbSystemOptions")
        .Str("storageManagement", "ASM")
        .End()
        .End();
}

void WriteJson(JsonOut& out, const OciDbHome& r) {
    out.Begin();
    common(out, r);
    out.Str("dbSystemId", r.dbSystemId)
        .Str("dbVersion", r.dbVersion)
        .Str("displayName", r.displayName)
        .StrOrNull("lastPatchHistoryEntryId", r.lastPatchHistoryEntryId)
        .Null("vmClusterId")
        .Null("lifecycleDetails")
        .End();
}

// A node's body has no compartmentId, display name or tags, which is why common() is not used. The
// resource itself still carries a compartment, and ListDbNodes selects by it.
void WriteJson(JsonOut& out, const OciDbNode& r) {
    out.Begin()
        .Str("id", r.id)
        .Str("dbSystemId", r.dbSystemId)
        .StrOrNull("backupVnicId", r.backupVnicId)
        .Str("hostname", r.hostname)
        .Str("faultDomain", "FAULT-DOMAIN-1")
        .Str("lifecycleState", r.lifecycleState)
        .Null("maintenanceType")
        .Int("softwareStorageSizeInGB", r.softwareStorageSizeInGB)
        .Str("timeCreated", r.timeCreated)
        .Str("vnicId", r.vnicId)
        .End();
}

// The connection string is put together from the unique name and a fixed domain and port:
// "ORCL_phx" gives "ORCL_phx.sub.vcn.oraclevcn.com:1521". It follows neither the domain nor the
// listenerPort of the DB system, so it is text to be compared, not an address derived from the
// network.
void WriteJson(JsonOut& out, const OciDatabase& r) {
    out.Begin();
    common(out, r);
    out.Str("characterSet", r.characterSet)
        .Begin("connectionStrings")
        .Str("cdbDefault", r.dbUniqueName + ".sub.vcn.oraclevcn.com:1521")
        .Begin("allConnectionStrings")
        .End()
        .End()
        .Begin("dbBackupConfig")
        .Bool("autoBackupEnabled", r.autoBackupEnabled)
        .Null("autoBackupWindow")
        .Null("recoveryWindowInDays")
        .Null("backupDestinationDetails")
        .End()
        .Str("dbHomeId", r.dbHomeId)
        .Str("dbName", r.dbName)
        .Str("dbSystemId", r.dbSystemId)
        .Str("dbUniqueName", r.dbUniqueName)
        .Str("dbWorkload", r.dbWorkload)
        .StrOrNull("lifecycleDetails", r.lifecycleDetails)
        .Str("ncharacterSet", r.ncharacterSet)
        .StrOrNull("pdbName", r.pdbName)
        .Null("vmClusterId")
        .End();
}

// A database backup has start and end times instead of timeCreated, and no tags, so it writes its
// members without common(). The edition is a constant and does not depend on the database that was
// backed up.
void WriteJson(JsonOut& out, const OciDbBackup& r) {
    out.Begin()
        .Str("id", r.id)
        .Str("availabilityDomain", r.availabilityDomain)
        .Str("compartmentId", r.compartmentId)
        .Str("databaseEdition", "ENTERPRISE_EDITION")
        .Str("databaseId", r.databaseId)
        .Real("databaseSizeInGBs", r.databaseSizeInGBs)
        .Str("displayName", r.displayName)
        .StrOrNull("lifecycleDetails", r.lifecycleDetails)
        .Str("lifecycleState", r.lifecycleState)
        .Str("timeEnded", r.timeEnded)
        .Str("timeStarted", r.timeStarted)
        .Str("type", r.type)
        .End();
}

// ---- building blocks of the routes ----

namespace {

using namespace tenancy_internal;

// A query filter that is absent (or sent empty) matches everything.
bool matches(const OciCall& call, const std::string& arg, const std::string& value) {
    // The comparison is exact and respects case: lifecycleState=RUNNING selects a running
    // instance, lifecycleState=running selects none. The test against end() has to come first,
    // because the two after it read the argument's value.
    auto it = call.args.find(arg);
    return it == call.args.end() || it->second.empty() || it->second == value;
}

// Query filters of a listing, each with the member it compares.
template <class T>
using Filters = std::vector<std::pair<const char*, std::string T::*>>;

// All filters must hold, and an empty filter list accepts every resource. A filter pairs a query
// argument with a pointer to a string member, for example "vcnId" with &OciSubnet::vcnId. Members
// inherited from OciResource, such as displayName, fit too, since a pointer to a base member
// converts to one of the derived type.
template <class T>
bool matchesAll(const OciCall& call, const T& r, const Filters<T>& filters) {
    for (const auto& f : filters)
        if (!matches(call, f.first, r.*f.second)) return false;
    return true;
}

// The test shared by both kinds of listing. The checks run from left to right, so keep() is never
// asked about a removed resource or one of another region and need not check for either itself.
template <class T, class Keep>
bool listed(const OciCall& call, const T& r, Keep& keep) {
    return !r.gone && call.InRegion(r) && keep(r);
}

// The region's live resources of a collection that keep() selects, one page.
template <class T, class Keep>
Reply listOf(OciCall& call, const std::vector<T>& items, Keep keep) {
    // The pointers refer into the state's own vector. They stay valid because nothing adds to or
    // removes from that vector between here and the reply. Nothing here calls Advance, so unlike
    // getOne this function does not move a lifecycle on.
    std::vector<const T*> selected;
    for (const auto& r : items)
        if (listed(call, r, keep)) selected.push_back(&r);
    return call.tenancy.PageOf(call, selected);
}

// List of a compartment; the compartment must exist. Only the compartment's
// own resources are looked at.
template <class T, class Keep>
Reply listInCompartment(OciCall& call, const std::vector<T>& items, Keep keep) {
    // An unknown compartment answers 404, not an empty page, so a test can tell a wrong id from a
    // compartment that holds nothing.
    const std::string compartment = call.Arg("compartmentId");
    if (!call.state.IsCompartment(compartment)) return FakeOciTenancy::NotFound();
    std::vector<const T*> selected;
    // InCompartment gives positions in items, not resources. A position says nothing about whether
    // the resource is live or in the call's region, so each one still passes through listed().
    for (size_t i : call.tenancy.InCompartment(items, compartment))
        if (listed(call, items[i], keep)) selected.push_back(&items[i]);
    return call.tenancy.PageOf(call, selected);
}

// Get of one regional resource; each read moves its lifecycle on.
template <class T>
Reply getOne(OciCall& call, std::vector<T>& items) {
    // captures[1] is the id segment of the path. An id that does not exist, one that was removed
    // and one that lives in another region all give the same null, and so the same 404.
    T* r = findHere(call, items, call.captures[1]);
    // Advance counts this read and may change the state, so it must run before the JSON is
    // written: the reply shows the state after the step. It returns false when the step removed
    // the resource, in which case this very read already answers 404. The null test in front keeps
    // it from being called without a resource.
    if (!r || !FakeOciTenancy::Advance(*r)) return FakeOciTenancy::NotFound();
    return FakeOciTenancy::Object(ToJson(*r));
}

// Takes a pointer to the member, not a reference to a vector, so the handler picks the collection
// from the state of the call it serves. The same template thus serves every collection of regional
// resources that has a ToJson.
template <class T>
OciRouteHandler getHandler(std::vector<T> OciTenancyState::*member) {
    return [member](OciCall& call) { return getOne(call, call.state.*member); };
}

// List of a compartment's resources that pass the filters.
template <class T>
OciRouteHandler listHandler(std::vector<T> OciTenancyState::*member, Filters<T> filters) {
    // The outer lambda copies the filters because the handler lives on in the route table long
    // after the installing function has returned. The inner one may capture by reference, since it
    // is used only while this call is being answered.
    return [member, filters](OciCall& call) {
        return listInCompartment(call, call.state.*member, [&](const T& r) { return matchesAll(call, r, filters); });
    };
}

// Sort arguments that many listings accept. The handlers here only declare them as allowed and do
// not read them themselves.
const std::vector<std::string> kSort = {"sortBy", "sortOrder"};

// The first list is taken by value, so it can be extended and returned without touching the
// caller's. The order is kept and duplicates are not removed.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- search ----

// A structured query, as far as the library uses the language:
//   query <type>[, <type>...] resources [where <attr> = '<value>' [&& ...]]
struct SearchQuery {
    // Kept in the order written, repeats included; search() only asks whether a type is in the
    // list, so a repeat has no effect.
    std::vector<std::string> types;  // lower case; "all" for every type
    // Attribute and value of each condition, all of which must hold. The attribute is in lower
    // case, the value exactly as quoted.
    std::vector<std::pair<std::string, std::string>> equals;
};

// Parses from left to right with one cursor, pos, that the small lambdas share. On failure it
// returns false with the reason in why, and q may then be partly filled, so the caller must not
// use it. For example "query Subnet resources where vcnId = 'v1'" gives the types {"subnet"} and
// the one condition {"vcnid", "v1"}.
bool parseSearch(const std::string& text, SearchQuery& q, std::string& why) {
    size_t pos = 0;
    // The cast to unsigned char is needed because isspace and isalnum are undefined for negative
    // values, which a plain char can have for bytes outside ASCII.
    auto skip = [&] {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    };
    // Returns the next run of letters, digits and underscores after any blanks. At the end of the
    // text, or in front of another character such as a comma or quote, the result is empty and the
    // cursor stays there; callers use the empty word to detect that something is missing.
    auto word = [&] {
        skip();
        size_t start = pos;
        while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_')) ++pos;
        return text.substr(start, pos - start);
    };
    // Compares without regard to case, so w must be given in lower case. The word is consumed even
    // when it does not match, so a mismatch cannot be retried with another keyword and has to end
    // the parse.
    auto expect = [&](const std::string& w) { return lowerText(word()) == w; };
    // This form of return uses the comma operator: it sets why first and then returns false.
    if (!expect("query")) return why = "The query must begin with 'query'", false;
    // Reads one or more types separated by commas. Keywords are not reserved: in "query vcn,
    // resources" the word after the comma is taken as a second type, and the parse then fails
    // because the keyword itself is missing.
    for (;;) {
        std::string type = lowerText(word());
        if (type.empty()) return why = "A resource type is expected", false;
        q.types.push_back(type);
        skip();
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            continue;
        }
        break;
    }
    if (!expect("resources")) return why = "'resources' is expected", false;
    skip();
    // Without a "where" part there are no conditions, and every resource of the wanted types
    // matches.
    if (pos == text.size()) return true;
    if (!expect("where")) return why = "'where' is expected", false;
    for (;;) {
        std::string attr = word();
        skip();
        // Equality is the only operator. With "!=" the cursor stands on the exclamation mark and
        // the query is refused here; with "==" the first sign is accepted and the second fails the
        // test for a quote below.
        if (attr.empty() || pos >= text.size() || text[pos] != '=') return why = "A condition is expected", false;
        ++pos;
        skip();
        if (pos >= text.size() || text[pos] != '\'') return why = "A quoted value is expected", false;
        // The value runs to the next single quote. There is no escape for a quote, so a value
        // cannot contain one. The search starts one past the opening quote, which makes '' a valid
        // empty value.
        size_t end = text.find('\'', pos + 1);
        if (end == std::string::npos) return why = "Unterminated value", false;
        // Both quotes are left out: with the opening one at 10 and the closing one at 14, the
        // three characters from 11 to 13 are taken. The attribute is lowered to match the keys of
        // Attributes, while the value keeps its case because it is compared exactly.
        q.equals.emplace_back(lowerText(attr), text.substr(pos + 1, end - pos - 1));
        pos = end + 1;
        skip();
        if (pos == text.size()) return true;
        // Conditions can only be joined with "&&"; "||" is refused. The cursor is before the end
        // of the text here, as compare() requires, and a lone "&" at the very end simply compares
        // unequal. After "&&" the loop demands another condition, so a trailing one is an error.
        if (text.compare(pos, 2, "&&") != 0) return why = "'&&' or the end of the query is expected", false;
        pos += 2;
    }
}

// The searchable attributes of one resource, by lower-case name.
using Attributes = std::map<std::string, std::string>;

// The attributes every searchable type has. The keys must be in lower case, since the parser
// lowers the names it reads, and the id is searched as "identifier". Attributes of a single type
// are added by search() itself.
Attributes attributesOf(const OciResource& r) {
    return {{"identifier", r.id},
            {"compartmentid", r.compartmentId},
            {"displayname", r.displayName},
            {"lifecyclestate", r.lifecycleState}};
}

// One resource that a search may return. The pointer refers into the state and owns nothing, so an
// item must not outlive the call. The availability domain is held separately because it is not
// reachable through an OciResource pointer.
struct SearchItem {
    std::string type;  // as the service names it: "Vcn", "Subnet"
    const OciResource* resource;
    std::string availabilityDomain;
    Attributes attributes;
};

// A search returns this short summary for every type instead of the type's own JSON, so a client
// that needs more, such as a subnet's address block, must fetch the resource by its identifier. A
// VCN is passed with an empty availability domain, as it spans the region. Only freeform tags
// carry real data; the other tag and context members are fixed.
std::string searchSummary(const SearchItem& item) {
    JsonOut out;
    out.Begin()
        .Str("resourceType", item.type)
        .Str("identifier", item.resource->id)
        .Str("compartmentId", item.resource->compartmentId)
        .Str("timeCreated", item.resource->timeCreated)
        .Str("displayName", item.resource->displayName)
        .StrOrNull("availabilityDomain", item.availabilityDomain)
        .Str("lifecycleState", item.resource->lifecycleState)
        .Tags("freeformTags", item.resource->freeformTags)
        .Begin("definedTags")
        .End()
        .Begin("systemTags")
        .End()
        .Null("searchContext")
        .Begin("identityContext")
        .End()
        .Begin("additionalDetails")
        .End()
        .End();
    return out.Text();
}

Reply search(OciCall& call) {
    rapidjson::Document body;
    // The checks that follow go from the outside in: the body's shape, the search type, unknown
    // members, the query text, the resource types, and last the attributes. The first one that
    // fails decides the error, so nothing is collected from the state for a malformed request.
    body.Parse(call.request.body.c_str(), call.request.body.size());
    // The order of these tests matters. RapidJSON asserts when a member is looked up in something
    // that is not an object, or when a missing member is accessed with [], so each test allows the
    // next one to run.
    if (body.HasParseError() || !body.IsObject() || !body.HasMember("type") || !body["type"].IsString() ||
        !body.HasMember("query") || !body["query"].IsString())
        return FakeOciTenancy::Error(400, "InvalidParameter", "A structured search needs \"type\" and \"query\"");
    if (std::string(body["type"].GetString()) != "Structured")
        return FakeOciTenancy::Error(400, "InvalidParameter", "Only structured searches are served");
    // Members outside the three known ones are refused, which makes a misspelt name show up as an
    // error. matchingContextType is accepted but has no influence on the result.
    for (auto it = body.MemberBegin(); it != body.MemberEnd(); ++it) {
        const std::string name = it->name.GetString();
        if (name != "type" && name != "query" && name != "matchingContextType")
            return FakeOciTenancy::Error(400, "InvalidParameter", "Unknown member " + name);
    }
    SearchQuery query;
    std::string why;
    if (!parseSearch(body["query"].GetString(), query, why))
        return FakeOciTenancy::Error(400, "CannotParseRequest", why);

    std::vector<SearchItem> candidates;
    // "all" stands for every type. The type's name is lowered because the parsed types are in
    // lower case.
    auto wants = [&](const std::string& type) {
        return std::find(query.types.begin(), query.types.end(), lowerText(type)) != query.types.end() ||
               std::find(query.types.begin(), query.types.end(), "all") != query.types.end();
    };
    // Every type in the list is checked, even when "all" is there too: "query all, instance
    // resources" is refused because of "instance". Supporting another type means extending this
    // test as well as adding a block that collects its candidates.
    for (const auto& t : query.types)
        if (t != "all" && t != "vcn" && t != "subnet")
            return FakeOciTenancy::Error(400, "CannotParseRequest", "Unknown resource type " + t);
    // Each collection is gone through at most once, so "query all, vcn resources" does not return
    // a VCN twice. VCNs come before subnets in the candidates, and that order carries over to the
    // items.
    if (wants("Vcn"))
        for (const auto& v : call.state.vcns)
            if (!v.gone && call.InRegion(v)) candidates.push_back({"Vcn", &v, "", attributesOf(v)});
    if (wants("Subnet"))
        for (const auto& s : call.state.subnets)
            if (!s.gone && call.InRegion(s)) {
                SearchItem item{"Subnet", &s, s.availabilityDomain, attributesOf(s)};
                // These two attributes exist for subnets only, so a condition on them can be
                // answered only for a Subnet candidate.
                item.attributes["vcnid"] = s.vcnId;
                item.attributes["availabilitydomain"] = s.availabilityDomain;
                candidates.push_back(item);
            }
    std::vector<std::string> items;
    for (const auto& c : candidates) {
        bool keep = true;
        // The loop goes on after a condition has failed, so that an unknown attribute in a later
        // condition is still reported.
        for (const auto& cond : query.equals) {
            auto a = c.attributes.find(cond.first);
            // The attribute must exist for each candidate, not just for one of the types. "query
            // all resources where vcnId = 'v1'" is therefore refused as soon as the region has a
            // VCN, since VCNs have no such attribute, while "query subnet resources where vcnId =
            // 'v1'" works.
            if (a == c.attributes.end())
                return FakeOciTenancy::Error(400, "CannotParseRequest", "Unknown attribute " + cond.first);
            keep = keep && a->second == cond.second;
        }
        if (keep) items.push_back(searchSummary(c));
    }
    return call.tenancy.Page(call, items, true);
}

// The bandwidth is the OCPU count used again as Gbps, so a shape with 4 OCPUs reports 4. Processor
// text, VNIC limit and billing type are the same for every shape.
std::string shapeJson(const OciShape& s) {
    JsonOut out;
    out.Begin()
        .Str("shape", s.name)
        .Real("ocpus", s.ocpus)
        .Real("memoryInGBs", s.memoryInGBs)
        .Str("processorDescription", "2.0 GHz Intel Xeon Platinum 8167M (Skylake)")
        .Real("networkingBandwidthInGbps", s.ocpus)
        .Int("maxVnicAttachments", 2)
        .Int("gpus", 0)
        .Int("localDisks", 0)
        .Bool("isFlexible", s.isFlexible)
        .Str("billingType", "PAID");
    // Only a flexible shape has a range of OCPUs, here 1 to 64 for all of them. A fixed shape
    // sends null, which lets a client tell the two apart without reading isFlexible.
    if (s.isFlexible)
        out.Begin("ocpuOptions").Real("min", 1).Real("max", 64).End();
    else
        out.Null("ocpuOptions");
    out.Null("memoryOptions").End();
    return out.Text();
}

}  // namespace

// ---- routes ----

void FakeOciTenancy::installReadRoutes() {
    // Compute and storage register under the same service name, "iaas"; the other groups each use
    // one of their own.
    installIdentityRoutes();
    installComputeRoutes();
    installStorageRoutes();
    installObjectStorageRoutes();
    installDatabaseRoutes();
    installSearchRoutes();
}

// Every entry lists the operation name, method, service, path pattern, required arguments,
// optional arguments, a flag and the handler. The flag is true for exactly those routes whose
// handler answers through Page or PageOf; a new listing that pages needs it set as well. The path
// is a pattern: kId captures one segment, and "/?" at the end allows a closing slash.
void FakeOciTenancy::installIdentityRoutes() {
    const std::string svc = "identity";
    // These three listings take no paging arguments in the live API, which
    // lets them pass and answers everything at once.
    const std::vector<std::string> ignoredPaging = {"limit", "page"};

    // Only the tenancy's own id is known; any other answers 404. The lambdas capture nothing:
    // state, captures and region come with the call, and NotFound, Object and Error are static
    // members of the class.
    AddRoute({"GetTenancy", "GET", svc, kApi + "/tenancies/" + kId, {}, {}, false, [](OciCall& call) {
                  const OciTenancyInfo& t = call.state.tenancy;
                  if (call.captures[1] != t.id) return NotFound();
                  JsonOut out;
                  out.Begin()
                      .Str("id", t.id)
                      .Str("name", t.name)
                      .Str("description", t.description)
                      .Str("homeRegionKey", t.homeRegionKey)
                      .Null("upiIdcsCompatibilityLayerEndpoint")
                      .Begin("freeformTags")
                      .End()
                      .Begin("definedTags")
                      .End()
                      .End();
                  return Object(out.Text());
              }});
    AddRoute({"ListRegions", "GET", svc, kApi + "/regions", {}, ignoredPaging, false, [](OciCall& call) {
                  JsonOut out;
                  out.BeginArray();
                  for (const auto& r : call.state.regions) out.Begin().Str("key", r.key).Str("name", r.name).End();
                  out.EndArray();
                  return Object(out.Text());
              }});
    AddRoute({"ListRegionSubscriptions",
              "GET",
              svc,
              kApi + "/tenancies/" + kId + "/regionSubscriptions",
              {},
              ignoredPaging,
              false,
              [](OciCall& call) {
                  if (call.captures[1] != call.state.tenancy.id) return NotFound();
                  JsonOut out;
                  out.BeginArray();
                  // Which subscription is the home region is worked out by comparing names with
                  // the tenancy's homeRegion. It is not stored per subscription, so changing the
                  // tenancy's home region moves the mark.
                  for (const auto& s : call.state.subscriptions)
                      out.Begin()
                          .Str("regionKey", s.regionKey)
                          .Str("regionName", s.regionName)
                          .Str("status", s.status)
                          .Bool("isHomeRegion", s.regionName == call.state.tenancy.homeRegion)
                          .End();
                  out.EndArray();
                  return Object(out.Text());
              }});
    AddRoute({"ListAvailabilityDomains",
              "GET",
              svc,
              kApi + "/availabilityDomains",
              {"compartmentId"},
              ignoredPaging,
              false,
              [](OciCall& call) {
                  if (!call.state.IsCompartment(call.Arg("compartmentId"))) return NotFound();
                  JsonOut out;
                  out.BeginArray();
                  // Only the domains of the region the call went to are listed. The compartment in
                  // the request is checked for existence but does not influence the result: each
                  // entry names the tenancy as its compartment, even when a child compartment was
                  // asked for.
                  for (const auto& ad : call.state.availabilityDomains)
                      if (ad.region == call.region)
                          out.Begin()
                              .Str("compartmentId", call.state.tenancy.id)
                              .Str("id", ad.id)
                              .Str("name", ad.name)
                              .End();
                  out.EndArray();
                  return Object(out.Text());
              }});
    AddRoute({"GetCompartment", "GET", svc, kApi + "/compartments/" + kId, {}, {}, false, [](OciCall& call) {
                  const OciTenancyInfo& t = call.state.tenancy;
                  // The tenancy is not looked up among state.compartments, so its id must be
                  // handled before the search below. Its body is written by hand with a null
                  // parent and a fixed creation time, and unlike other compartments it sends null
                  // for isAccessible.
                  if (call.captures[1] == t.id) {
                      // The root compartment is the tenancy and has no parent.
                      JsonOut out;
                      out.Begin()
                          .Str("id", t.id)
                          .Null("compartmentId")
                          .Str("name", t.name)
                          .Str("description", t.description)
                          .Str("timeCreated", "2020-01-01T00:00:00.000Z")
                          .Str("lifecycleState", "ACTIVE")
                          .Null("inactiveStatus")
                          .Null("isAccessible")
                          .Begin("freeformTags")
                          .End()
                          .Begin("definedTags")
                          .End()
                          .End();
                      return Object(out.Text());
                  }
                  // findLive and not findHere, because compartments belong to the whole tenancy: a
                  // compartment is found from every region.
                  OciCompartment* c = findLive(call.state.compartments, call.captures[1]);
                  if (!c || !Advance(*c)) return NotFound();
                  return Object(ToJson(*c));
              }});
    AddRoute({"ListCompartments",
              "GET",
              svc,
              kApi + "/compartments",
              {"compartmentId"},
              with({"accessLevel", "compartmentIdInSubtree", "name", "lifecycleState"}, kSort),
              true,
              [](OciCall& call) {
                  const std::string parent = call.Arg("compartmentId");
                  if (!call.state.IsCompartment(parent)) return NotFound();
                  // Only the exact text "true" turns this on; a missing argument or any other
                  // value lists direct children.
                  const bool subtree = call.Arg("compartmentIdInSubtree") == "true";
                  // A subtree can be asked for only at the root. That is what allows the selection
                  // below to take every live compartment without walking up the parents: under the
                  // tenancy, all of them belong to the subtree.
                  if (subtree && parent != call.state.tenancy.id)
                      return Error(400, "InvalidParameter", "compartmentIdInSubtree needs the tenancy");
                  const Filters<OciCompartment> filters = {{"name", &OciCompartment::displayName},
                                                           {"lifecycleState", &OciCompartment::lifecycleState}};
                  // Candidates come only from state.compartments, so the result has no entry made
                  // for the tenancy itself. There is no region check, for the same reason as in
                  // GetCompartment. accessLevel is accepted but not looked at here.
                  std::vector<const OciCompartment*> selected;
                  for (const auto& c : call.state.compartments)
                      if (!c.gone && (subtree || c.compartmentId == parent) && matchesAll(call, c, filters))
                          selected.push_back(&c);
                  return call.tenancy.PageOf(call, selected);
              }});
}

void FakeOciTenancy::installComputeRoutes() {
    const std::string svc = "iaas";
    AddRoute({"GetInstance",
              "GET",
              svc,
              kApi + "/instances/" + kId,
              {},
              {},
              false,
              getHandler(&OciTenancyState::instances)});
    // An argument may be allowed without being a filter. capacityReservationId and
    // computeClusterId are accepted so that a request with them is not refused, but the filters
    // compare only domain, name and state. The compartment is not among the filters because
    // listInCompartment selects by it.
    AddRoute({"ListInstances",
              "GET",
              svc,
              kApi + "/instances/?",
              {"compartmentId"},
              with({"availabilityDomain", "displayName", "lifecycleState", "capacityReservationId", "computeClusterId"},
                   kSort),
              true,
              listHandler(&OciTenancyState::instances, {{"availabilityDomain", &OciInstance::availabilityDomain},
                                                        {"displayName", &OciInstance::displayName},
                                                        {"lifecycleState", &OciInstance::lifecycleState}})});
    AddRoute({"GetInstanceInitialCredentials",
              "GET",
              svc,
              kApi + "/instances/" + kId + "/initialCredentials",
              {},
              {},
              false,
              [](OciCall& call) {
                  // Reading the credentials does not call Advance, so it does not move the
                  // instance's lifecycle on. An instance with an empty initial user answers 404,
                  // just like an instance that does not exist.
                  OciInstance* i = findHere(call, call.state.instances, call.captures[1]);
                  if (!i || i->initialUser.empty()) return NotFound();
                  JsonOut out;
                  out.Begin().Str("username", i->initialUser).Str("password", i->initialPassword).End();
                  return Object(out.Text());
              }});
    AddRoute({"GetImage", "GET", svc, kApi + "/images/" + kId, {}, {}, false, getHandler(&OciTenancyState::images)});
    // Platform images (no compartment) are listed for every compartment.
    AddRoute({"ListImages",
              "GET",
              svc,
              kApi + "/images/?",
              {"compartmentId"},
              with({"displayName", "operatingSystem", "operatingSystemVersion", "shape", "lifecycleState"}, kSort),
              true,
              [](OciCall& call) {
                  const std::string compartment = call.Arg("compartmentId");
                  if (!call.state.IsCompartment(compartment)) return NotFound();
                  const Filters<OciImage> filters = {{"displayName", &OciImage::displayName},
                                                     {"operatingSystem", &OciImage::operatingSystem},
                                                     {"operatingSystemVersion", &OciImage::operatingSystemVersion},
                                                     {"lifecycleState", &OciImage::lifecycleState}};
                  // listOf goes through all images of the region. listInCompartment would not do,
                  // as it looks only at the compartment's own resources and would miss the
                  // platform images. The "shape" argument is accepted but does not narrow the
                  // result.
                  return listOf(call, call.state.images, [&](const OciImage& i) {
                      return (i.compartmentId.empty() || i.compartmentId == compartment) &&
                             matchesAll(call, i, filters);
                  });
              }});
    // Without a domain each shape comes once per domain that offers it.
    AddRoute({"ListShapes",
              "GET",
              svc,
              kApi + "/shapes",
              {"compartmentId"},
              {"availabilityDomain", "imageId"},
              true,
              [](OciCall& call) {
                  if (!call.state.IsCompartment(call.Arg("compartmentId"))) return NotFound();
                  const std::string wantedAd = call.Arg("availabilityDomain"), image = call.Arg("imageId");
                  // An image is checked only when one was given, and it is looked up without
                  // regard to its region.
                  if (!image.empty() && !findLive(call.state.images, image)) return NotFound();
                  std::vector<std::string> items;
                  // Tells an unknown domain from a known one without matching shapes: the first
                  // ends in a 400, the second in an empty page. It starts as true when no domain
                  // was asked for, since then there is nothing that could be unknown.
                  bool adKnown = wantedAd.empty();
                  for (const auto& ad : call.state.availabilityDomains) {
                      // Domains of other regions are skipped before the name is compared, so
                      // naming a domain that belongs to another region counts as unknown here.
                      if (ad.region != call.region || (!wantedAd.empty() && ad.name != wantedAd)) continue;
                      adKnown = true;
                      for (const auto& s : call.state.shapes) {
                          // An empty list means no restriction. In a region with three domains, a
                          // shape with an empty domain list comes three times when no domain is
                          // asked for, and a shape that lists one of the three comes once. The
                          // image list follows the same rule, but is consulted only if an image
                          // was given.
                          auto offered = [&](const std::vector<std::string>& list, const std::string& v) {
                              return list.empty() || std::find(list.begin(), list.end(), v) != list.end();
                          };
                          if (offered(s.availabilityDomains, ad.name) && (image.empty() || offered(s.imageIds, image)))
                              items.push_back(shapeJson(s));
                      }
                  }
                  if (!adKnown) return Error(400, "InvalidParameter", "Unknown availability domain " + wantedAd);
                  return call.tenancy.Page(call, items);
              }});
    AddRoute({"GetVnicAttachment",
              "GET",
              svc,
              kApi + "/vnicAttachments/" + kId,
              {},
              {},
              false,
              getHandler(&OciTenancyState::vnicAttachments)});
    // All three filters are optional, and they combine: instanceId together with vnicId selects
    // only an attachment that has both.
    AddRoute(
        {"ListVnicAttachments",
         "GET",
         svc,
         kApi + "/vnicAttachments/?",
         {"compartmentId"},
         {"availabilityDomain", "instanceId", "vnicId"},
         true,
         listHandler(&OciTenancyState::vnicAttachments, {{"availabilityDomain", &OciVnicAttachment::availabilityDomain},
                                                         {"instanceId", &OciVnicAttachment::instanceId},
                                                         {"vnicId", &OciVnicAttachment::vnicId}})});
    AddRoute({"GetVnic", "GET", svc, kApi + "/vnics/" + kId, {}, {}, false, getHandler(&OciTenancyState::vnics)});
    AddRoute({"GetVcn", "GET", svc, kApi + "/vcns/" + kId, {}, {}, false, getHandler(&OciTenancyState::vcns)});
    AddRoute({"ListVcns",
              "GET",
              svc,
              kApi + "/vcns/?",
              {"compartmentId"},
              with({"displayName", "lifecycleState"}, kSort),
              true,
              listHandler(&OciTenancyState::vcns,
                          {{"displayName", &OciVcn::displayName}, {"lifecycleState", &OciVcn::lifecycleState}})});
    AddRoute({"GetSubnet", "GET", svc, kApi + "/subnets/" + kId, {}, {}, false, getHandler(&OciTenancyState::subnets)});
    AddRoute({"ListSubnets",
              "GET",
              svc,
              kApi + "/subnets/?",
              {"compartmentId"},
              with({"vcnId", "displayName", "lifecycleState"}, kSort),
              true,
              listHandler(&OciTenancyState::subnets, {{"vcnId", &OciSubnet::vcnId},
                                                      {"displayName", &OciSubnet::displayName},
                                                      {"lifecycleState", &OciSubnet::lifecycleState}})});
}

void FakeOciTenancy::installStorageRoutes() {
    const std::string svc = "iaas";
    // Block and boot volumes accept the same optional arguments. volumeGroupId is allowed but not
    // compared by either listing; the JSON of a volume reports a null group in any case.
    const std::vector<std::string> volumeFilters =
        with({"availabilityDomain", "displayName", "lifecycleState", "volumeGroupId"}, kSort);
    AddRoute({"GetVolume", "GET", svc, kApi + "/volumes/" + kId, {}, {}, false, getHandler(&OciTenancyState::volumes)});
    AddRoute({"ListVolumes",
              "GET",
              svc,
              kApi + "/volumes/?",
              {"compartmentId"},
              volumeFilters,
              true,
              listHandler(&OciTenancyState::volumes, {{"availabilityDomain", &OciVolume::availabilityDomain},
                                                      {"displayName", &OciVolume::displayName},
                                                      {"lifecycleState", &OciVolume::lifecycleState}})});
    AddRoute({"GetBootVolume",
              "GET",
              svc,
              kApi + "/bootVolumes/" + kId,
              {},
              {},
              false,
              getHandler(&OciTenancyState::bootVolumes)});
    AddRoute({"ListBootVolumes",
              "GET",
              svc,
              kApi + "/bootVolumes/?",
              {"compartmentId"},
              volumeFilters,
              true,
              listHandler(&OciTenancyState::bootVolumes, {{"availabilityDomain", &OciBootVolume::availabilityDomain},
                                                          {"displayName", &OciBootVolume::displayName},
                                                          {"lifecycleState", &OciBootVolume::lifecycleState}})});
    AddRoute({"GetVolumeAttachment",
              "GET",
              svc,
              kApi + "/volumeAttachments/" + kId,
              {},
              {},
              false,
              getHandler(&OciTenancyState::volumeAttachments)});
    AddRoute({"ListVolumeAttachments",
              "GET",
              svc,
              kApi + "/volumeAttachments/?",
              {"compartmentId"},
              {"availabilityDomain", "instanceId", "volumeId"},
              true,
              listHandler(&OciTenancyState::volumeAttachments,
                          {{"availabilityDomain", &OciVolumeAttachment::availabilityDomain},
                           {"instanceId", &OciVolumeAttachment::instanceId},
                           {"volumeId", &OciVolumeAttachment::volumeId}})});
    AddRoute({"GetBootVolumeAttachment",
              "GET",
              svc,
              kApi + "/bootVolumeAttachments/" + kId,
              {},
              {},
              false,
              getHandler(&OciTenancyState::bootVolumeAttachments)});
    // The domain is required here, so its filter always applies.
    AddRoute({"ListBootVolumeAttachments",
              "GET",
              svc,
              kApi + "/bootVolumeAttachments/?",
              {"availabilityDomain", "compartmentId"},
              {"instanceId", "bootVolumeId"},
              true,
              listHandler(&OciTenancyState::bootVolumeAttachments,
                          {{"availabilityDomain", &OciBootVolumeAttachment::availabilityDomain},
                           {"instanceId", &OciBootVolumeAttachment::instanceId},
                           {"bootVolumeId", &OciBootVolumeAttachment::bootVolumeId}})});
    AddRoute({"GetVolumeBackup",
              "GET",
              svc,
              kApi + "/volumeBackups/" + kId,
              {},
              {},
              false,
              getHandler(&OciTenancyState::volumeBackups)});
    // sourceVolumeBackupId is accepted without being compared, and the body of a volume backup
    // sends null for it.
    AddRoute({"ListVolumeBackups",
              "GET",
              svc,
              kApi + "/volumeBackups/?",
              {"compartmentId"},
              with({"volumeId", "displayName", "sourceVolumeBackupId", "lifecycleState"}, kSort),
              true,
              listHandler(&OciTenancyState::volumeBackups, {{"volumeId", &OciVolumeBackup::volumeId},
                                                            {"displayName", &OciVolumeBackup::displayName},
                                                            {"lifecycleState", &OciVolumeBackup::lifecycleState}})});
    AddRoute({"GetBootVolumeBackup",
              "GET",
              svc,
              kApi + "/bootVolumeBackups/" + kId,
              {},
              {},
              false,
              getHandler(&OciTenancyState::bootVolumeBackups)});
    // The volume filter is called bootVolumeId here, while volumeId is not a declared argument of
    // this route. sourceBootVolumeBackupId is accepted but does not narrow the list.
    AddRoute(
        {"ListBootVolumeBackups",
         "GET",
         svc,
         kApi + "/bootVolumeBackups/?",
         {"compartmentId"},
         with({"bootVolumeId", "displayName", "sourceBootVolumeBackupId", "lifecycleState"}, kSort),
         true,
         listHandler(&OciTenancyState::bootVolumeBackups, {{"bootVolumeId", &OciBootVolumeBackup::bootVolumeId},
                                                           {"displayName", &OciBootVolumeBackup::displayName},
                                                           {"lifecycleState", &OciBootVolumeBackup::lifecycleState}})});
}

void FakeOciTenancy::installObjectStorageRoutes() {
    const std::string svc = "objectstorage";
    // The namespace goes out as a bare JSON string.
    AddRoute({"GetNamespace", "GET", svc, "/n/?", {}, {"compartmentId"}, false, [](OciCall& call) {
                  JsonOut out;
                  // A one-element array is written and its brackets are then cut off, so that
                  // JsonOut does the quoting of the string. For the namespace abc, ["abc"] has 7
                  // characters, and the 5 from position 1 leave "abc" with its quotes. This relies
                  // on the text starting with the opening bracket and ending with the closing one.
                  out.BeginArray().Element(call.state.objectStorageNamespace).EndArray();
                  std::string array = out.Text();
                  return Object(array.substr(1, array.size() - 2));
              }});
    AddRoute({"ListBuckets", "GET", svc, "/n/" + kId + "/b/?", {"compartmentId"}, {"fields"}, true, [](OciCall& call) {
                  // A wrong namespace has an error code of its own and is checked before the
                  // compartment, so a request with both wrong reports the namespace.
                  if (call.captures[1] != call.state.objectStorageNamespace)
                      return Error(404, "NamespaceNotFound", "Namespace " + call.captures[1] + " not found");
                  const std::string compartment = call.Arg("compartmentId");
                  if (!call.state.IsCompartment(compartment)) return NotFound();
                  std::vector<std::string> items;
                  for (const auto& b : call.state.buckets) {
                      // A bucket's region comes from RegionOf, not from the InRegion test the
                      // other collections use, so buckets do not go through listInCompartment.
                      // Their JSON is built here and handed to Page as finished text.
                      if (b.compartmentId != compartment || call.state.RegionOf(b) != call.region) continue;
                      JsonOut out;
                      out.Begin()
                          .Str("namespace", call.state.objectStorageNamespace)
                          .Str("name", b.name)
                          .Str("compartmentId", b.compartmentId)
                          .Str("createdBy", b.createdBy)
                          .Str("timeCreated", b.timeCreated)
                          .Str("etag", b.etag)
                          .Null("freeformTags")
                          .Null("definedTags")
                          .End();
                      items.push_back(out.Text());
                  }
                  return call.tenancy.Page(call, items);
              }});
}

void FakeOciTenancy::installDatabaseRoutes() {
    const std::string svc = "database";
    AddRoute({"GetDbSystem",
              "GET",
              svc,
              kApi + "/dbSystems/" + kId,
              {},
              {},
              false,
              getHandler(&OciTenancyState::dbSystems)});
    // backupId is accepted but not compared, so a request with it gets the same systems as one
    // without.
    AddRoute({"ListDbSystems",
              "GET",
              svc,
              kApi + "/dbSystems/?",
              {"compartmentId"},
              with({"backupId", "availabilityDomain", "lifecycleState", "displayName"}, kSort),
              true,
              listHandler(&OciTenancyState::dbSystems, {{"availabilityDomain", &OciDbSystem::availabilityDomain},
                                                        {"displayName", &OciDbSystem::displayName},
                                                        {"lifecycleState", &OciDbSystem::lifecycleState}})});
    AddRoute({"GetDbHome", "GET", svc, kApi + "/dbHomes/" + kId, {}, {}, false, getHandler(&OciTenancyState::dbHomes)});
    // Homes are usually narrowed by dbSystemId. vmClusterId and backupId are accepted without
    // effect on the selection; a home's body has a null cluster.
    AddRoute({"ListDbHomes",
              "GET",
              svc,
              kApi + "/dbHomes/?",
              {"compartmentId"},
              with({"dbSystemId", "vmClusterId", "backupId", "displayName", "lifecycleState"}, kSort),
              true,
              listHandler(&OciTenancyState::dbHomes, {{"dbSystemId", &OciDbHome::dbSystemId},
                                                      {"displayName", &OciDbHome::displayName},
                                                      {"lifecycleState", &OciDbHome::lifecycleState}})});
    AddRoute({"GetDbNode", "GET", svc, kApi + "/dbNodes/" + kId, {}, {}, false, getHandler(&OciTenancyState::dbNodes)});
    AddRoute({"ListDbNodes",
              "GET",
              svc,
              kApi + "/dbNodes/?",
              {"compartmentId"},
              with({"dbSystemId", "vmClusterId", "lifecycleState"}, kSort),
              true,
              listHandler(&OciTenancyState::dbNodes,
                          {{"dbSystemId", &OciDbNode::dbSystemId}, {"lifecycleState", &OciDbNode::lifecycleState}})});
    AddRoute({"GetDatabase",
              "GET",
              svc,
              kApi + "/databases/" + kId,
              {},
              {},
              false,
              getHandler(&OciTenancyState::databases)});
    // One of dbHomeId and systemId must be given.
    AddRoute({"ListDatabases",
              "GET",
              svc,
              kApi + "/databases/?",
              {"compartmentId"},
              with({"dbHomeId", "systemId", "dbName", "lifecycleState"}, kSort),
              true,
              [list = listHandler(&OciTenancyState::databases, {{"dbHomeId", &OciDatabase::dbHomeId},
                                                                {"systemId", &OciDatabase::dbSystemId},
                                                                {"dbName", &OciDatabase::dbName},
                                                                {"lifecycleState", &OciDatabase::lifecycleState}})](
                  OciCall& call) {
                  // Neither argument can be listed as required, since one of them is enough, so
                  // the rule is checked here before the common listing runs. If both are given,
                  // both must match. The argument systemId is compared with the database's
                  // dbSystemId.
                  if (call.Arg("dbHomeId").empty() && call.Arg("systemId").empty())
                      return Error(400, "MissingParameter", "Either dbHomeId or systemId is required");
                  return list(call);
              }});
    AddRoute(
        {"GetBackup", "GET", svc, kApi + "/backups/" + kId, {}, {}, false, getHandler(&OciTenancyState::dbBackups)});
    // compartmentId or databaseId selects the backups.
    AddRoute(
        {"ListBackups", "GET", svc, kApi + "/backups/?", {}, {"compartmentId", "databaseId"}, true, [](OciCall& call) {
             const std::string compartment = call.Arg("compartmentId"), database = call.Arg("databaseId");
             if (compartment.empty() && database.empty())
                 return Error(400, "MissingParameter", "Either compartmentId or databaseId is required");
             // The compartment is checked only when given. A database id is not looked up at all,
             // so an unknown one gives an empty page and not a 404.
             if (!compartment.empty() && !call.state.IsCompartment(compartment)) return NotFound();
             const Filters<OciDbBackup> filters = {{"compartmentId", &OciDbBackup::compartmentId},
                                                   {"databaseId", &OciDbBackup::databaseId}};
             // listOf is used because a request may name only a database and then has no
             // compartment to select by. The compartment is an ordinary filter here, and an absent
             // one matches everything.
             return listOf(call, call.state.dbBackups,
                           [&](const OciDbBackup& b) { return matchesAll(call, b, filters); });
         }});
}

void FakeOciTenancy::installSearchRoutes() {
    // The query service has its own version in the path, so kApi is not used. The route is a POST
    // because the query travels in the body, although it changes nothing in the state. tenantId is
    // accepted, but search() does not read it.
    AddRoute({"SearchResources", "POST", "query", "/20180409/resources", {}, {"tenantId"}, true, search});
}

}  // namespace fakecloud
