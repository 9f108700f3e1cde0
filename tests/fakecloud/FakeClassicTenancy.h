#pragma once

// A small stateful Classic account served through FakeClassicCloud, so every
// request still passes the login, cookie, credential and tenant checks.
//
// Compute Classic: the collections below their roots ("/instance",
// "/storage/volume", ...), named by full paths "/Compute-<domain>/<user>/...".
// A GET of a container path (ending in "/") answers its child names under the
// directory media type and a "result" list of its objects under the plain
// one; a GET without the final "/" answers one object. The plain list of
// "<object>/" holds that object, as the service's name match does. Query
// filters compare one member each, with one trailing "/" of the value
// ignored; "tags" matches an object that carries the tag. Only the account's own domain is reachable
// ("/Compute-<domain>/" and the users in ClassicTenancyState::users); "/oracle/public/" images are readable too.
// Everything else answers 404 with {"message": ...}; a wrong media type 406, an unsupported method 405, a refused body
// 400.
//
// Platform services: the database service below
// "/paas/service/dbcs/api/v1.1/instances/<domain>" (listed under
// "services", compute nodes as a top-level array), and the SSH credentials
// ("items"), Java and MySQL services (under "services" and "result") below
// "/paas/api/v1.1/instancemgmt/<domain>"; one trailing "/" is ignored on
// every path. Backups, restores and deletions
// answer 202 with an absolute "Location" of their job document (restores
// also a "target_uri").
//
// Objects move through their lifecycles as they are read: each GET that
// shows an object moves it one step (pollsPerStep reads per step). A deleted
// object reads deletePolls more times, then answers 404.
//
// Use:
//   ClassicTenancyState s = ClassicTenancyState::Basic(cloud.account());
//   ClassicVolume v;  v.name = s.Name("vol1");  s.volumes.push_back(v);  // seed
//   FakeClassicTenancy tenancy(cloud, s);                                 // serve
//   tenancy.FailRequest("GetStorageVolume", 2, 503, "Service unavailable");
//   tenancy.SetOptions(...);         // polls per step; "error" end states
//   tenancy.WithState([](ClassicTenancyState& s) { ...; return 0; });    // change
//   tenancy.ServedOf("CreateStorageVolume")[0].json;  // what was sent, canonical
//   tenancy.Count("GetStorageVolume"), tenancy.CountPath("GET", path), tenancy.Gets();
// Operations are named after the collection: List<Singular>Names (directory
// listing), List<Plural>, Get/Create/Update/Delete<Singular>, CreateLaunchPlan;
// on the platform services ListDbInstances, CreateDbInstance, GetDbInstance,
// ScaleDbInstance, DbInstancePower, DeleteDbInstance, ListDbComputeNodes,
// BackupDbInstance, RestoreDbInstance, GetDbJob, ListSshCredentials,
// List/Get<Java|MySQL>Instance(s), Backup/Restore<Java|MySQL>Instance,
// Delete<Java|MySQL>Backup, GetPaasJob.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fakecloud/FakeClassicCloud.h"

namespace fakecloud {

// ---- state model ----

// The lifecycle every object of the tenancy has.
struct ClassicLifecycle {
    // As an upcoming state: the object is deleted when it reaches it.
    static const char* const kGone;

    std::string state;  // what the service shows as "state" or "status"
    std::deque<std::string> upcoming;
    bool gone = false;
};

// A Compute object; name is its full name ("/Compute-<domain>/<user>/vol1").
struct ClassicObject : ClassicLifecycle {
    std::string name;
};

struct ClassicNic {
    std::vector<std::string> seclists;  // full names
    std::string nat;                    // "ippool:/oracle/public/ippool"
    std::string ipnetwork;              // full name
    std::string ip;
    std::string vnic;
};

// name: "/Compute-<domain>/<user>/<label>/<id>"; state "running", "starting",
// "stopping", "shutdown", "error".
struct ClassicInstance : ClassicObject {
    ClassicInstance() { state = "running"; }

    std::string id;
    std::string label;
    std::string shape = "oc3";
    std::string imagelist;
    std::string platform = "linux";
    std::string ip;  // private address; null while not assigned
    std::string vcableId;
    std::vector<std::string> sshkeys;
    std::map<std::string, ClassicNic> networking;  // by interface, "eth0"
    std::vector<int> bootOrder;
    bool hasUserdata = false;
    bool enableRdp = false;
    std::string administratorPassword;
    std::string desiredState = "running";
    // Filled into ip, with a public IP association when eth0 takes its
    // address from a NAT pool, after ipReadsLeft more reads of the instance
    // while it runs.
    std::string pendingIp;
    int ipReadsLeft = 0;
};

// A machine image, and the image list of the same name.
struct ClassicImage : ClassicObject {
    ClassicImage() { state = "available"; }

    std::string platform = "linux";
    int64_t sizeBytes = 12884901888;
    std::string description;
};

// name is the bare shape name, "oc3".
struct ClassicShape : ClassicObject {
    double cpus = 1;
    int ramMb = 7680;
    int io = 200;
};

struct ClassicSshKey : ClassicObject {
    std::string key;
    bool enabled = true;
};

struct ClassicSecList : ClassicObject {
    std::string description;
    std::string policyIn = "DENY";
    std::string policyOut = "PERMIT";
};

struct ClassicIpNetwork : ClassicObject {
    std::string ipAddressPrefix = "192.168.0.0/24";
    bool publicNaptEnabled = false;
    std::string description;
};

struct ClassicIpAssociation : ClassicObject {
    std::string vcable;
    std::string ip;
    std::string parentpool = "ippool:/oracle/public/ippool";
};

// status "Initializing", "Online", "Deleting", "error".
struct ClassicVolume : ClassicObject {
    ClassicVolume() { state = "Online"; }

    int64_t sizeBytes = 10737418240;
    std::vector<std::string> properties{"/oracle/public/storage/default"};
    std::string description;
    bool bootable = false;
    std::string imagelist;
    std::string snapshot;  // full name of the snapshot it was made from
    std::vector<std::string> tags;
};

// name: "<volume full name>/<snapshot name>"; status "creating", "completed",
// "deleting", "error".
struct ClassicSnapshot : ClassicObject {
    ClassicSnapshot() { state = "completed"; }

    std::string volume;
    int64_t sizeBytes = 10737418240;
    std::string description;
    std::string property;
    std::string snapshotId;
    std::string startTimestamp = "2023-06-01T10:00:00Z";
    bool parentVolumeBootable = false;  // "parent_volume_bootable", "true" or "false"
};

// name: "<instance full name>/<id>"; state "attaching", "attached",
// "detaching", "error".
struct ClassicAttachment : ClassicObject {
    ClassicAttachment() { state = "attached"; }

    int index = 1;
    std::string instanceName;
    std::string storageVolumeName;
};

struct ClassicOrchestrationObject {
    std::string label;
    std::string type = "Instance";
    std::string templateJson = "{}";  // the template as sent
    std::string instanceName;         // the instance it launched
};

// status "activating", "active", "inactive", "error".
struct ClassicOrchestration : ClassicObject {
    ClassicOrchestration() { state = "active"; }

    std::string description;
    std::string desiredState = "active";
    std::vector<ClassicOrchestrationObject> objects;
};

// state "queued", "processing", "complete", "error".
struct ClassicRebootRequest : ClassicObject {
    ClassicRebootRequest() { state = "complete"; }

    std::string instance;
    bool hard = false;
};

// ---- platform services ----

struct ClassicDbNode {
    std::string hostname = "db1-1";
    std::string status = "Running";
    std::string shape = "oc3";
    std::string sid = "ORCL";
    std::string pdbName = "PDB1";
    int listenerPort = 1521;
    int storageAllocated = 97280;
    std::string reservedIP = "129.144.10.11";
    std::string creationTime = "2023-06-01T10:00:00Z";
    bool initialPrimary = true;
};

// state is the service's "status": "In Progress", "Running", "Maintenance",
// "Stopped", "Terminating".
struct ClassicDbInstance : ClassicLifecycle {
    ClassicDbInstance() { state = "Running"; }

    std::string serviceName;
    std::string version = "12.2.0.1";
    std::string description;
    std::string edition = "EE";
    std::string level = "PAAS";
    std::string shape = "oc3";
    std::string subscriptionType = "HOURLY";
    std::string backupDestination = "NONE";
    std::string cloudStorageContainer;
    std::string sid = "ORCL";
    std::string pdbName = "PDB1";
    std::string charset = "AL32UTF8";
    std::string ncharset = "AL16UTF16";
    std::string timezone = "UTC";
    int listenerPort = 1521;
    int usableStorage = 25;
    std::string computeSiteName = "US002_Z11";
    std::string creationTime = "2023-06-01T10:00:00Z";
    std::string createdBy;
    std::string creationJobId;
    bool racDatabase = false;
    bool failoverDatabase = false;
    std::vector<ClassicDbNode> nodes{ClassicDbNode()};
    std::vector<std::string> backupTags;  // of completed backups, oldest first
};

// A job of the database service; state is "job_status": "InProgress",
// "Succeeded", "Failed".
struct ClassicDbJob : ClassicLifecycle {
    ClassicDbJob() { state = "Succeeded"; }

    std::string id;
    std::string operation;  // "create", "backup", "recovery", "delete", "scale", "start", "stop", "restart"
    std::string serviceName;
    std::string tag;  // of the backup it makes
    std::vector<std::string> messages;
};

// An SSH credential of the database service.
struct ClassicSshCredential {
    std::string computeKeyName;
    std::string publicKey;
    std::string description;
    std::string serviceName;
};

struct ClassicPaasBackup {
    std::string backupId;
    std::string status = "COMPLETED";
    std::string notes;
    bool full = true;
    bool keepForever = false;
    bool databaseIncluded = false;
    std::string backupStartDate = "2023-06-02T01:00:00Z";
    std::string backupCompleteDate = "2023-06-02T01:10:00Z";
};

// A Java ("jaas") or MySQL ("MySQLCS") service instance; state is its
// "state" ("READY").
struct ClassicPaasService : ClassicLifecycle {
    ClassicPaasService() { state = "READY"; }

    static constexpr const char* kJava = "jaas";
    static constexpr const char* kMySQL = "MySQLCS";

    std::string kind = kJava;
    std::string serviceName;
    int serviceId = 1;
    std::string creator;
    std::string edition = "EE";
    std::string serviceLevel = "PAAS";
    std::string serviceVersion = "12cRelease212";
    std::string releaseVersion = "12.2.1.2";
    std::string computeSiteName = "US002_Z11";
    std::string creationDate = "2023-06-01T10:00:00Z";
    std::vector<ClassicPaasBackup> backups;
};

// A backup, restore or backup deletion of a Java or MySQL service; state is
// its "status": "IN_PROGRESS", "COMPLETED", "FAILED".
struct ClassicPaasJob : ClassicLifecycle {
    ClassicPaasJob() { state = "COMPLETED"; }

    std::string jobId;
    std::string operation;  // "backup", "restore", "deleteBackup"
    std::string kind;       // as ClassicPaasService::kind
    std::string serviceName;
    std::string backupId;
    std::string restoreId;
    std::string notes;
    bool full = false;
    bool keepForever = false;
    bool databaseIncluded = false;
    std::string startDate = "2023-06-02T01:00:00Z";
};

struct ClassicTenancyState {
    std::string identityDomain;
    // Users of the domain whose containers the account reaches; the account's
    // own user first.
    std::vector<std::string> users;

    std::vector<ClassicInstance> instances;
    std::vector<ClassicImage> images;  // also served as image lists
    std::vector<ClassicShape> shapes;
    std::vector<ClassicSshKey> sshKeys;
    std::vector<ClassicSecList> secLists;
    std::vector<ClassicIpNetwork> ipNetworks;
    std::vector<ClassicIpAssociation> ipAssociations;
    std::vector<ClassicVolume> volumes;
    std::vector<ClassicSnapshot> snapshots;
    std::vector<ClassicAttachment> attachments;
    std::vector<ClassicOrchestration> orchestrations;
    std::vector<ClassicRebootRequest> rebootRequests;

    std::vector<ClassicDbInstance> dbInstances;
    std::vector<ClassicDbJob> dbJobs;
    std::vector<ClassicSshCredential> sshCredentials;
    std::vector<ClassicPaasService> paasServices;
    std::vector<ClassicPaasJob> paasJobs;

    // Credentials the database service takes for its cloud-storage
    // container; empty: the account's own.
    std::string storageUser, storagePassword;

    // The account's domain and user, the shapes oc3, oc4 and oc5, the public
    // images "/oracle/public/OL_7.2_UEKR4_x86_64" (images[0]) and
    // "/oracle/public/Win2012R2_x86_64" (images[1]), and the security list
    // "default".
    static ClassicTenancyState Basic(const ClassicAccount& account = ClassicAccount());

    // "/Compute-<domain>/<user>"; the account's own user when user is empty.
    std::string Container(const std::string& user = std::string()) const;
    // Container(user) + "/" + relative.
    std::string Name(const std::string& relative, const std::string& user = std::string()) const;
    bool IsUser(const std::string& user) const;
};

// Basic() plus instancesPerUser instances for each of `users` users (the
// account's own first), each with a boot volume, a data volume, their
// attachments, a snapshot of the data volume and a public IP; a database, a
// Java and a MySQL service. Names are stable for the same arguments.
ClassicTenancyState GenerateClassicTenancy(const ClassicAccount& account, int users, int instancesPerUser);

// ---- lifecycle options ----

struct ClassicLifecycleOptions {
    int pollsPerStep = 1;  // reads per lifecycle step (at least 1)
    int deletePolls = 2;   // reads that still show a deleted object
    int ipPolls = 1;       // reads of a running instance before its IP is filled
    // Where a new object ends; another value ("error", "terminal_error")
    // makes the creation fail in the cloud after it was accepted. A volume
    // fails as "Error", the service's own spelling.
    std::string instanceEndState = "running";
    std::string volumeEndState = "Online";
    std::string snapshotEndState = "completed";
    std::string attachmentEndState = "attached";
    std::string orchestrationEndState = "active";
    std::string rebootEndState = "complete";
    std::string dbEndState = "Running";
    std::string dbJobEndState = "Succeeded";    // or "Failed"
    std::string paasJobEndState = "COMPLETED";  // or "FAILED"
};

// ---- what was received ----

// One request that reached the tenancy, in arrival order.
struct ClassicServed {
    std::string operation;  // "GetStorageVolume", "CreateDbInstance", ...; empty when nothing matched
    std::string service;    // "compute" or "paas"
    std::string method;
    std::string target;  // path and query, undecoded
    std::string path;
    std::string query;
    std::string accept;
    std::string body;  // as received
    std::string json;  // the body in canonical form (see CanonicalJson); empty when not JSON
    int status = 0;
};

// ---- the served tenancy ----

class FakeClassicTenancy {
public:
    // Serves the state on the cloud until destroyed; an empty state (no
    // domain, no users) serves ClassicTenancyState::Basic(cloud.account()).
    explicit FakeClassicTenancy(FakeClassicCloud& cloud, ClassicTenancyState state = ClassicTenancyState(),
                                ClassicLifecycleOptions options = ClassicLifecycleOptions());
    ~FakeClassicTenancy();
    FakeClassicTenancy(const FakeClassicTenancy&) = delete;
    FakeClassicTenancy& operator=(const FakeClassicTenancy&) = delete;

    FakeClassicCloud& Cloud() { return m_cloud; }

    // Runs f on the locked state; tests change the tenancy here.
    template <class F>
    auto WithState(F&& f) -> decltype(f(std::declval<ClassicTenancyState&>())) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        return f(m_state);
    }
    ClassicTenancyState Snapshot() const;
    ClassicLifecycleOptions Options() const;
    void SetOptions(const ClassicLifecycleOptions& options);

    // The nth request (from 1) of the operation, and the times-1 after it,
    // get this answer instead of the route's. Nothing changes in the state.
    void FailRequest(const std::string& operation, int nth, Reply reply, int times = 1);
    void FailRequest(const std::string& operation, int nth, int status, const std::string& message, int times = 1);

    // Requests of the operation so far, failed ones included.
    int Count(const std::string& operation) const;
    // Requests with this method and path (as sent, without the query).
    int CountPath(const std::string& method, const std::string& path) const;
    // GET requests of both services.
    int Gets() const;
    std::vector<ClassicServed> Served() const;
    std::vector<ClassicServed> ServedOf(const std::string& operation) const;
    // Operations in arrival order.
    std::vector<std::string> Operations() const;
    // Forgets counts, served requests and pending failures.
    void Reset();
    // Canned reads, for measuring a client rather than this server: a GET
    // answered 200 before (same service, media type and target) is answered
    // with a copy of that answer at once, after the cloud's login, cookie and
    // credential checks; the state does not move. Off by default; switching
    // forgets the copies.
    void SetCannedReads(bool on);

    // The service's error body {"message": <message>}.
    static Reply Error(int status, const std::string& message);
    // JSON text with object members sorted by name and no blanks, so that
    // two bodies compare as parsed JSON; empty when the text is not JSON.
    static std::string CanonicalJson(const std::string& text);
    // Replaces the upcoming states: each step is reached after pollsPerStep
    // reads. A step of ClassicLifecycle::kGone removes the object.
    static void Schedule(ClassicLifecycle& object, const std::vector<std::string>& steps, int pollsPerStep);

    // The account's values, for tests that build names or bodies.
    const ClassicAccount& Account() const { return m_cloud.account(); }

    struct Call;

private:
    struct FailRule {
        std::string operation;
        int first, last;
        Reply reply;
    };

    Reply serve(const RecordedRequest& request, bool paas);
    // Counts the operation and answers a pending failure of it; status 0 when none.
    Reply scriptedFailure(const std::string& operation);

    FakeClassicCloud& m_cloud;

    mutable std::mutex m_stateMutex;  // held while a request is served
    ClassicTenancyState m_state;
    ClassicLifecycleOptions m_options;
    uint64_t m_serial = 0;

    mutable std::mutex m_mutex;  // counts, failures, log
    std::map<std::string, int> m_counts;
    std::vector<FailRule> m_failures;
    std::vector<ClassicServed> m_served;
    bool m_cannedReads = false;
    std::map<std::string, std::pair<std::string, Reply>> m_canned;  // "service accept target": operation, reply
};

}  // namespace fakecloud
