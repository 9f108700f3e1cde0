#pragma once

// A small stateful OCI tenancy served behind the real service host names
// through FakeOciCloud, so every request's signature is still verified.
// The state is a plain struct that tests fill (or GenerateTenancy builds);
// the read routes of identity, compute, block storage, object storage,
// database and search are installed at construction, and further routes
// (e.g. mutating ones) are added with AddRoute.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fakecloud/FakeLifecycle.h"
#include "fakecloud/FakeOciCloud.h"

namespace fakecloud {

// ---- state model ----

// What most OCI resources share. Regional resources live in one region; an
// empty region stands for the tenancy's home region.
struct OciResource {
    // As an upcoming state: the resource is deleted when it reaches it, and
    // then answers 404 and leaves its listings.
    static constexpr const char* kGone = kLifecycleGone;

    std::string id;
    std::string compartmentId;
    std::string displayName;
    std::string lifecycleState;
    std::string timeCreated = "2023-06-01T10:00:00.000Z";
    std::string region;
    std::map<std::string, std::string> freeformTags;
    // Namespace, then key and value, as "definedTags" holds them.
    std::map<std::string, std::map<std::string, std::string>> definedTags;
    // Each read through a Get route first moves to the next of these states,
    // so a lifecycle advances once per poll. kGone removes the resource.
    std::deque<std::string> upcomingStates;
    bool gone = false;
};

struct OciTenancyInfo {
    std::string id = "ocid1.tenancy.oc1..aaaaaaaafaketenancy";
    std::string name = "fake-tenancy";
    std::string description = "Fake tenancy";
    std::string homeRegion = "us-phoenix-1";
    std::string homeRegionKey = "PHX";
};

struct OciRegion {
    std::string key;   // "PHX"
    std::string name;  // "us-phoenix-1"
};

struct OciRegionSubscription {
    std::string regionKey;
    std::string regionName;
    std::string status = "READY";
};

struct OciAvailabilityDomain {
    std::string id;
    std::string name;  // "Uocm:PHX-AD-1"
    std::string region;
};

// displayName is served as the compartment's "name"; compartmentId is the parent.
struct OciCompartment : OciResource {
    std::string description;
};

struct OciInstance : OciResource {
    std::string availabilityDomain;
    std::string faultDomain = "FAULT-DOMAIN-1";
    std::string shape = "VM.Standard2.1";
    double ocpus = 1;
    double memoryInGBs = 15;
    std::string imageId;
    std::string launchMode = "NATIVE";
    int bootVolumeSizeInGBs = 47;
    // What the instance was launched with (ssh_authorized_keys, user_data).
    std::map<std::string, std::string> metadata;
    // Answer of /initialCredentials; none (404) when the user is empty.
    std::string initialUser;
    std::string initialPassword;
};

// A platform image has an empty compartmentId (served as null).
struct OciImage : OciResource {
    std::string operatingSystem;
    std::string operatingSystemVersion;
    std::string baseImageId;
    std::string launchMode = "NATIVE";
    bool createImageAllowed = true;
    int64_t sizeInMBs = 47694;
};

struct OciShape {
    std::string name;
    double ocpus = 1;
    double memoryInGBs = 15;
    bool isFlexible = false;
    std::vector<std::string> availabilityDomains;  // names; empty: every domain of the region
    std::vector<std::string> imageIds;             // compatible images; empty: every image
};

struct OciVnicAttachment : OciResource {
    std::string availabilityDomain;
    std::string instanceId;
    std::string vnicId;
    std::string subnetId;
    int nicIndex = 0;
};

struct OciVnic : OciResource {
    std::string availabilityDomain;
    std::string hostnameLabel;
    std::string privateIp;
    std::string publicIp;  // empty: none (null)
    std::string subnetId;
    std::string macAddress;
    bool isPrimary = true;
};

struct OciVolume : OciResource {
    std::string availabilityDomain;
    int64_t sizeInGBs = 50;
    int vpusPerGB = 10;
};

struct OciBootVolume : OciVolume {
    std::string imageId;
};

struct OciVolumeAttachment : OciResource {
    std::string availabilityDomain;
    std::string instanceId;
    std::string volumeId;
    std::string attachmentType = "iscsi";  // "iscsi", "paravirtualized", "emulated"
    std::string device;
    bool isReadOnly = false;
    // iscsi only
    std::string ipv4 = "169.254.2.2";
    std::string iqn;
    int port = 3260;
};

struct OciBootVolumeAttachment : OciResource {
    std::string availabilityDomain;
    std::string instanceId;
    std::string bootVolumeId;
};

struct OciVolumeBackup : OciResource {
    std::string volumeId;
    int64_t sizeInGBs = 50;
    std::string type = "FULL";
    std::string sourceType = "MANUAL";
};

struct OciBootVolumeBackup : OciResource {
    std::string bootVolumeId;
    std::string imageId;
    int64_t sizeInGBs = 47;
    std::string type = "FULL";
    std::string sourceType = "MANUAL";
};

struct OciBucket {
    std::string name;
    std::string compartmentId;
    std::string region;
    std::string createdBy = "ocid1.user.oc1..aaaaaaaafakeuser";
    std::string timeCreated = "2023-06-01T10:00:00.000Z";
    std::string etag = "b5a1d1c2-0000-4000-8000-000000000001";
};

struct OciVcn : OciResource {
    std::string cidrBlock = "10.0.0.0/16";
    std::string dnsLabel;
    std::string vcnDomainName;
};

// An empty availabilityDomain makes a regional subnet (served as null).
struct OciSubnet : OciResource {
    std::string vcnId;
    std::string availabilityDomain;
    std::string cidrBlock = "10.0.0.0/24";
    std::string dnsLabel;
    std::string subnetDomainName;
    std::string routeTableId;
    std::string dhcpOptionsId;
    std::vector<std::string> securityListIds;
    bool prohibitPublicIpOnVnic = false;
    std::string virtualRouterIp = "10.0.0.1";
    std::string virtualRouterMac = "00:00:17:00:00:01";
};

struct OciDbSystem : OciResource {
    std::string availabilityDomain;
    std::string subnetId;
    std::string backupSubnetId;
    std::string shape = "VM.Standard2.2";
    int cpuCoreCount = 2;
    std::string databaseEdition = "ENTERPRISE_EDITION";
    int dataStoragePercentage = 80;
    int dataStorageSizeInGBs = 256;
    std::string diskRedundancy = "HIGH";
    std::string domain = "sub.vcn.oraclevcn.com";
    std::string hostname = "db";
    std::string clusterName;
    std::string licenseModel = "LICENSE_INCLUDED";
    int listenerPort = 1521;
    int nodeCount = 1;
    int recoStorageSizeInGB = 256;
    std::string version = "19.0.0.0";
    std::string lastPatchHistoryEntryId;
    std::string lifecycleDetails;
    std::string scanDnsRecordId;
    std::vector<std::string> scanIpIds;
    std::vector<std::string> vipIds;
    std::vector<std::string> sshPublicKeys;
};

struct OciDbHome : OciResource {
    std::string dbSystemId;
    std::string dbVersion = "19.0.0.0";
    std::string lastPatchHistoryEntryId;
};

// Listed by the compartment of its system; the reply has no compartmentId.
struct OciDbNode : OciResource {
    std::string dbSystemId;
    std::string hostname = "db1";
    std::string vnicId;
    std::string backupVnicId;
    int softwareStorageSizeInGB = 200;
};

struct OciDatabase : OciResource {
    std::string dbHomeId;
    std::string dbSystemId;
    std::string dbName = "ORCL";
    std::string dbUniqueName = "ORCL_phx1";
    std::string dbWorkload = "OLTP";
    std::string characterSet = "AL32UTF8";
    std::string ncharacterSet = "AL16UTF16";
    std::string pdbName = "PDB1";
    std::string lifecycleDetails;
    bool autoBackupEnabled = false;
};

struct OciDbBackup : OciResource {
    std::string databaseId;
    std::string availabilityDomain;
    std::string type = "FULL";
    std::string timeStarted = "2023-06-02T01:00:00.000Z";
    std::string timeEnded = "2023-06-02T01:20:00.000Z";
    std::string lifecycleDetails;
    double databaseSizeInGBs = 12.5;
};

struct OciTenancyState {
    OciTenancyInfo tenancy;
    std::string objectStorageNamespace = "fakenamespace";
    // Page size the services use when a listing sends no "limit=".
    int defaultPageLimit = 100;
    // Replies written as many JSON writers write them: every character
    // beyond ASCII as a \u escape (a surrogate pair above U+FFFF).
    bool escapeNonAscii = false;

    std::vector<OciRegion> regions;  // every region of the realm
    std::vector<OciRegionSubscription> subscriptions;
    std::vector<OciAvailabilityDomain> availabilityDomains;
    std::vector<OciCompartment> compartments;  // the tenancy itself is not among them

    std::vector<OciInstance> instances;
    std::vector<OciImage> images;
    std::vector<OciShape> shapes;
    std::vector<OciVnicAttachment> vnicAttachments;
    std::vector<OciVnic> vnics;

    std::vector<OciVolume> volumes;
    std::vector<OciBootVolume> bootVolumes;
    std::vector<OciVolumeAttachment> volumeAttachments;
    std::vector<OciBootVolumeAttachment> bootVolumeAttachments;
    std::vector<OciVolumeBackup> volumeBackups;
    std::vector<OciBootVolumeBackup> bootVolumeBackups;

    std::vector<OciBucket> buckets;

    std::vector<OciVcn> vcns;
    std::vector<OciSubnet> subnets;

    std::vector<OciDbSystem> dbSystems;
    std::vector<OciDbHome> dbHomes;
    std::vector<OciDbNode> dbNodes;
    std::vector<OciDatabase> databases;
    std::vector<OciDbBackup> dbBackups;

    // The tenancy alone, with the five regions of the test certificate, the
    // home region subscribed, three availability domains per region, a few
    // shapes and two platform images of the home region: Oracle Linux 8
    // (images[0]) and Windows Server 2019 (images[1]).
    static OciTenancyState Basic();

    // The home region when region is empty.
    const std::string& RegionOf(const OciResource& r) const { return r.region.empty() ? tenancy.homeRegion : r.region; }
    const std::string& RegionOf(const OciBucket& b) const { return b.region.empty() ? tenancy.homeRegion : b.region; }
    bool IsCompartment(const std::string& id) const;  // the tenancy or a live compartment
};

// ---- generated tenancies ----

struct OciGenerateOptions {
    std::vector<std::string> extraRegions;  // subscribed besides the home region
    int windowsEvery = 5;                   // every n-th instance runs Windows (0: none)
    int stoppedEvery = 7;                   // every n-th instance is STOPPED (0: none)
    int terminatedEvery = 10;               // every n-th instance is TERMINATED (0: none)
    int blockVolumesPerInstance = 1;
    bool networks = true;        // a VCN with a regional and an AD subnet per compartment
    bool buckets = true;         // two buckets per compartment
    bool databases = true;       // a DB system with home, node, database and backup per compartment
    bool nonAsciiNames = false;  // display names with letters beyond ASCII
};

// Basic() plus `compartments` child compartments of the tenancy, each with
// `instancesPerCompartment` instances and what hangs off them (boot volume,
// VNIC, block volumes with attachments and backups). Linear in the size;
// identifiers are unique and stable for the same arguments.
OciTenancyState GenerateTenancy(int compartments, int instancesPerCompartment,
                                const OciGenerateOptions& options = OciGenerateOptions());

// "ocid1.<type>.oc1.<regionCode>.<unique>"; regionCode empty for global resources.
std::string OciId(const std::string& type, const std::string& unique, const std::string& regionCode = "");

// A resource with the members that every one has; the rest keep their defaults.
template <class T>
T NewResource(const std::string& id, const std::string& compartmentId, const std::string& displayName,
              const std::string& lifecycleState) {
    T r;
    r.id = id;
    r.compartmentId = compartmentId;
    r.displayName = displayName;
    r.lifecycleState = lifecycleState;
    return r;
}

// ---- JSON of the replies ----

// Streaming JSON writer for reply bodies.
class JsonOut {
public:
    JsonOut();
    ~JsonOut();
    JsonOut(const JsonOut&) = delete;
    JsonOut& operator=(const JsonOut&) = delete;

    JsonOut& Begin();  // an object as an array element or the top level
    JsonOut& Begin(const std::string& key);
    JsonOut& End();
    JsonOut& BeginArray();
    JsonOut& BeginArray(const std::string& key);
    JsonOut& EndArray();
    JsonOut& Str(const std::string& key, const std::string& value);
    JsonOut& StrOrNull(const std::string& key, const std::string& value);  // null when empty
    JsonOut& Int(const std::string& key, int64_t value);
    JsonOut& Real(const std::string& key, double value);
    JsonOut& Bool(const std::string& key, bool value);
    JsonOut& Null(const std::string& key);
    JsonOut& Strings(const std::string& key, const std::vector<std::string>& values);
    JsonOut& Tags(const std::string& key, const std::map<std::string, std::string>& tags);
    JsonOut& Element(const std::string& value);  // a string element of an array
    JsonOut& Raw(const std::string& json);       // an element already serialized
    std::string Text() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Each resource as the live API renders it, unused fields included.
void WriteJson(JsonOut& out, const OciCompartment& r);
void WriteJson(JsonOut& out, const OciInstance& r);
void WriteJson(JsonOut& out, const OciImage& r);
void WriteJson(JsonOut& out, const OciVnicAttachment& r);
void WriteJson(JsonOut& out, const OciVnic& r);
void WriteJson(JsonOut& out, const OciVolume& r);
void WriteJson(JsonOut& out, const OciBootVolume& r);
void WriteJson(JsonOut& out, const OciVolumeAttachment& r);
void WriteJson(JsonOut& out, const OciBootVolumeAttachment& r);
void WriteJson(JsonOut& out, const OciVolumeBackup& r);
void WriteJson(JsonOut& out, const OciBootVolumeBackup& r);
void WriteJson(JsonOut& out, const OciVcn& r);
void WriteJson(JsonOut& out, const OciSubnet& r);
void WriteJson(JsonOut& out, const OciDbSystem& r);
void WriteJson(JsonOut& out, const OciDbHome& r);
void WriteJson(JsonOut& out, const OciDbNode& r);
void WriteJson(JsonOut& out, const OciDatabase& r);
void WriteJson(JsonOut& out, const OciDbBackup& r);

template <class T>
std::string ToJson(const T& resource) {
    JsonOut out;
    WriteJson(out, resource);
    return out.Text();
}

// The text with every UTF-8 character beyond ASCII written as a JSON \u
// escape; JSON outside its strings is ASCII, so only strings change.
std::string EscapeNonAscii(const std::string& json);

// Gives instances without a region the home region, which their "region"
// field names.
void FillInstanceRegions(OciTenancyState& state);

// ---- the served tenancy ----

using QueryArgs = std::map<std::string, std::string>;

class FakeOciTenancy;

// One request as a route sees it. The state is locked for the call.
struct OciCall {
    const RecordedRequest& request;
    const Captures& captures;  // of the route's path pattern
    std::string operation;
    std::string service;  // "iaas", "identity", "database", "objectstorage", "query"
    std::string region;   // of the Host
    QueryArgs args;       // decoded
    OciTenancyState& state;
    FakeOciTenancy& tenancy;

    std::string Arg(const std::string& name) const;  // "" when absent
    bool Has(const std::string& name) const { return args.count(name) > 0; }
    bool InRegion(const OciResource& r) const { return state.RegionOf(r) == region; }
};

using OciRouteHandler = std::function<Reply(OciCall&)>;

struct OciRoute {
    std::string operation;              // "ListInstances": counted and failed by this name
    std::string method;                 // "GET", "POST", "PUT", "DELETE"
    std::string service;                // host prefix, as OciCall::service
    std::string pathPattern;            // regular expression over the whole undecoded path
    std::vector<std::string> required;  // query arguments that must be present
    std::vector<std::string> optional;  // further accepted ones
    bool paged = false;                 // also accepts "limit" and "page"
    OciRouteHandler handler;
};

// One request that reached the tenancy, in arrival order.
struct OciServed {
    std::string operation;  // empty when no route matched
    std::string method;
    std::string service;
    std::string region;
    std::string target;  // undecoded path and query
    std::string body;
    int status = 0;
};

class FakeOciTenancy {
public:
    // Installs the read routes on the cloud. The cloud keeps routing to this
    // object, so it must not serve requests after it is gone (unless a later
    // tenancy has been installed on it).
    explicit FakeOciTenancy(FakeOciCloud& cloud, OciTenancyState state = OciTenancyState::Basic());
    ~FakeOciTenancy();
    FakeOciTenancy(const FakeOciTenancy&) = delete;
    FakeOciTenancy& operator=(const FakeOciTenancy&) = delete;

    FakeOciCloud& Cloud() { return m_cloud; }

    // A route added later wins over earlier ones for the same method and path.
    void AddRoute(OciRoute route);

    // Runs f on the locked state; tests and routes change the tenancy here.
    template <class F>
    auto WithState(F&& f) -> decltype(f(std::declval<OciTenancyState&>())) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        struct Changed {
            FakeOciTenancy& tenancy;
            ~Changed() { tenancy.stateChanged(); }
        } changed{*this};
        return f(m_state);
    }
    OciTenancyState Snapshot() const;

    // The nth request (from 1) of the operation, and the times-1 after it,
    // get this answer instead of the route's.
    void FailRequest(const std::string& operation, int nth, Reply reply, int times = 1);
    void FailRequest(const std::string& operation, int nth, int status, const std::string& code,
                     const std::string& message, int times = 1);

    // Requests of the operation so far, failed ones included.
    int Count(const std::string& operation) const;
    std::vector<OciServed> Served() const;
    // Operations in arrival order, for compact assertions.
    std::vector<std::string> Operations() const;
    // Forgets counts, served requests and pending failures.
    void Reset();

    // Canned reads, for measuring a client rather than this server: a GET
    // answered with 200 is kept, and the same GET later (service, region and
    // target alike) gets a copy at once under a fresh request id, without the
    // state being read again. Signatures are verified as ever.
    void SetCannedReads(bool on);

    // Positions, in order, of the resources of a collection of the state that
    // belong to one compartment, gone ones included; a listing then costs its
    // compartment, not the region. For routes, which hold the state: the index
    // lasts until the state may have changed (WithState, any request but a GET).
    template <class T>
    const std::vector<size_t>& InCompartment(const std::vector<T>& items, const std::string& compartment) const {
        CompartmentIndex& index = m_byCompartment[&items];
        if (!index.built || index.size != items.size()) {
            index.positions.clear();
            for (size_t i = 0; i < items.size(); ++i) index.positions[items[i].compartmentId].push_back(i);
            index.size = items.size();
            index.built = true;
        }
        static const std::vector<size_t> kNone;
        auto it = index.positions.find(compartment);
        return it == index.positions.end() ? kNone : it->second;
    }

    // ---- replies for routes ----
    static Reply Error(int status, const std::string& code, const std::string& message);
    static Reply NotFound();
    static Reply Object(const std::string& json);
    // The page of items that the call's "limit" and "page" select, as a top-level
    // array (or, for search, inside {"items": ...}); "opc-next-page" when more follow.
    Reply Page(const OciCall& call, const std::vector<std::string>& items, bool searchCollection = false) const;
    // As Page, serializing only the items of the page.
    template <class T>
    Reply PageOf(const OciCall& call, const std::vector<const T*>& items, bool searchCollection = false) const {
        return pageWith(call, items.size(), searchCollection,
                        [&items](JsonOut& out, size_t i) { WriteJson(out, *items[i]); });
    }
    // The opaque page token of an offset in an operation's listing.
    static std::string PageToken(const std::string& operation, size_t offset);

    // Moves a resource read by a Get route one state on; false when it is gone.
    static bool Advance(OciResource& r);

private:
    struct CompiledRoute;
    struct FailRule {
        std::string operation;
        int first, last;
        Reply reply;
    };

    struct CompartmentIndex {
        bool built = false;
        size_t size = 0;
        std::unordered_map<std::string, std::vector<size_t>> positions;
    };
    struct CannedReply {
        std::string operation;
        Reply reply;
    };

    Reply dispatch(const RecordedRequest& request);
    // After anything that may have changed the state; under m_stateMutex.
    void stateChanged();
    // Items [begin, end) of a listing of total items and the token of the
    // next page, or the error reply for a bad "limit" or "page".
    bool pageWindow(const OciCall& call, size_t total, size_t& begin, size_t& end, std::string& next,
                    Reply& error) const;
    template <class Write>
    Reply pageWith(const OciCall& call, size_t total, bool searchCollection, Write write) const {
        size_t begin = 0, end = 0;
        std::string next;
        Reply error;
        if (!pageWindow(call, total, begin, end, next, error)) return error;
        JsonOut out;
        if (searchCollection)
            out.Begin().BeginArray("items");
        else
            out.BeginArray();
        for (size_t i = begin; i < end; ++i) write(out, i);
        out.EndArray();
        if (searchCollection) out.End();
        Reply reply = Reply::Json(200, out.Text());
        if (!next.empty()) reply.Header("opc-next-page", next);
        return reply;
    }
    void installReadRoutes();
    void installIdentityRoutes();
    void installComputeRoutes();
    void installStorageRoutes();
    void installObjectStorageRoutes();
    void installDatabaseRoutes();
    void installSearchRoutes();

    FakeOciCloud& m_cloud;

    mutable std::mutex m_stateMutex;  // held while a route runs
    OciTenancyState m_state;
    // Collection (its address in m_state) -> its compartment index.
    mutable std::map<const void*, CompartmentIndex> m_byCompartment;

    mutable std::mutex m_mutex;  // routes, counts, failures, log
    std::vector<std::shared_ptr<CompiledRoute>> m_routes;
    std::map<std::string, int> m_counts;
    std::vector<FailRule> m_failures;
    std::vector<OciServed> m_served;
    bool m_cannedReads = false;
    std::map<std::string, CannedReply> m_canned;  // "service region target"
};

// Requests grouped by Host: the TLS connections that carried them.
std::map<std::string, std::set<int>> ConnectionsPerHost(const std::vector<RecordedRequest>& requests);

}  // namespace fakecloud
