#pragma once

// The read logic of the Classic queries, written once over a queries object,
// its connection and its parser, so that every Classic queries class answers
// alike. A queries object (Self) offers the operations named below; where one
// of them is called, the call goes through Self, so a class whose operations
// are virtual keeps them overridable.

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "classic/internal/ClassicInstances.h"
#include "classic/internal/ClassicPaths.h"
#include "classic/internal/ClassicServer.h"
#include "host/JTString.h"
#include "host/OtDebug.h"
#include "internal/RequestText.h"
#include "parsing/OracleCloudParser.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {
namespace internal {

// The link of a list request with "/" appended unless its last "/" ends it;
// a link without "/", or one ending in a query value, gets one too.
std::string ClassicListPath(const std::string& link);
// Key of the array in a list reply: "services" for the database platform
// service, "result" otherwise.
const char* ClassicListKey(EOracleServiceType service);
// The account path split at every "/", the empty piece before a leading "/"
// counted: "/Compute-dom/user" gives "", "Compute-dom", "user".
std::vector<std::string> AccountPieces(const std::string& account);
// One above the largest attachment index, 0 without any; -1 from 10 up,
// where no slot is left.
int NextAttachmentIndex(const std::vector<SStorageAttachmentInfoLib>& attachments);
// Lowest disk slot 1 to 10 that no disk holds, 0 when all are held.
int LowestFreeDiskSlot(const std::vector<SDiskInfoLib>& disks);
// The request path of a job-status URL, on the server the connection puts
// in front: a relative one unchanged; one with a leading "/", or an absolute
// one whose scheme, host and port are the server's, by its path below the
// server's own path. Trailing line-end characters are dropped. Any other
// URL is refused.
bool ClassicJobPath(const Refusals& at, const std::string& server, const std::string& url, std::string& path);
// The identity domain of a platform-service path: one non-empty segment,
// so that it can neither climb out of the service's tree nor, empty, list
// the collection root of every domain.
bool CheckServiceDomain(const Refusals& at, const std::string& domain);
// A collection of the domain in the platform services' instance management
// API; false (refused) for a domain CheckServiceDomain refuses.
bool ClassicManagementPath(const Refusals& at, const std::string& domain, const char* collection, std::string& path);
// False, with the level Error, below 2 levels.
bool ValidTraversalLevels(const Refusals& at, int levels);
// Base path of a traversal: root with "/" appended unless it ends with one.
std::string TraversalBase(const std::string& root);
// base + name, a leading "/" of the name dropped; a name from a listing
// that would leave the container is refused.
bool TraversalPath(const Refusals& at, const std::string& base, const std::string& name, std::string& path);

// The containers one directory walk has asked for, by request path. A
// container named twice (by one listing or by several, with or without its
// final "/") is asked for once; past
// kMaxListingRequests requests the walk stops and fails.
class ClassicWalk {
public:
    enum class Step { kNew, kSeen, kStop };

    explicit ClassicWalk(const Refusals& at) : m_at(at) {}
    // kStop is refused (Error line, last error) and sends nothing.
    Step Visit(const std::string& path);

private:
    const Refusals& m_at;
    std::unordered_set<std::string> m_seen;
};

// A reply buffer that the list fetches of one walk on this thread share, so
// that each reply is read into the memory of the one before (the HTTP client
// hands its buffer over and takes the caller's back) instead of a fresh
// allocation per container. Held only while the outermost walk runs.
class WalkReplyBuffer {
public:
    WalkReplyBuffer();
    ~WalkReplyBuffer();
    WalkReplyBuffer(const WalkReplyBuffer&) = delete;
    WalkReplyBuffer& operator=(const WalkReplyBuffer&) = delete;

    // The buffer of the walk running on this thread, or null.
    static std::string* Current();

private:
    std::string m_text;
    bool m_outermost;
};

// One call of a Classic query: the queries object whose operations are
// called, its connection and parser, and where it reports (its log, the
// calling function and its last-error holder).
template <typename Self, typename Connection>
struct ClassicCall {
    Self& self;
    Connection& connection;
    COracleCloudParser& parser;
    Refusals at;

    // Every GET of the queries logs its failure; one that got no answer
    // leaves its reason as the last error.
    bool Get(const std::string& path, std::string& response, bool directory = false) const {
        if (connection.get(path, response, directory, true)) return true;
        if (at.lastError) at.lastError->SetLastErrorFromTransportFailure();
        return false;
    }
    std::string Domain() const { return connection.getIdentityDomain(); }
    std::string Account() const { return connection.getUser(); }
    void Error(const char* fmt, const std::string& value) const { at.log.Error(at.func, fmt, value.c_str()); }
};

// List fetch: GET of the list path, then parse(response).
template <typename Call, typename Parse>
bool ReadClassicList(const Call& call, const std::string& link, bool directory, Parse parse) {
    std::string own;
    std::string* shared = WalkReplyBuffer::Current();
    std::string& response = shared ? *shared : own;
    response.clear();
    if (!call.Get(ClassicListPath(link), response, directory)) return false;
    return parse(response);
}

// The records under the list key, appended.
template <typename Call, typename T>
bool FetchClassicList(const Call& call, const std::string& link, std::vector<T>& list, bool directory) {
    return ReadClassicList(call, link, directory, [&](const std::string& response) {
        return call.parser.ParseList(response, ClassicListKey(call.connection.getService()), list);
    });
}

// The names of a directory listing, appended.
template <typename Call>
bool FetchClassicNames(const Call& call, const std::string& link, std::vector<std::string>& names) {
    return ReadClassicList(call, link, true, [&](const std::string& response) {
        return call.parser.ParseListAsStrings(response, "result", names);
    });
}

// The database service's SSH credentials, appended.
template <typename Call>
bool FetchClassicSshKeys(const Call& call, const std::string& link, std::vector<SOracleSSHKeyLib>& keys) {
    return ReadClassicList(call, link, false,
                           [&](const std::string& response) { return call.parser.ParseList(response, "items", keys); });
}

// The one object at link, which is sent unchanged.
template <typename Call, typename T>
bool FetchClassicObject(const Call& call, const std::string& link, T& record) {
    std::string response;
    if (!call.Get(link, response)) return false;
    return call.parser.ParseObject(response, record);
}

// Clears list, lists levels - 1 levels of containers below root through
// Self's names listing and reads the objects of the last level through
// Self's list fetch. The first failure ends the walk; what was read stays.
template <typename T, typename Call>
bool TraverseClassicObjects(const Call& call, const std::string& root, int levels, std::vector<T>& list) {
    if (!ValidTraversalLevels(call.at, levels) || !CheckNames(call.at, NameRule::kClassicName, {root})) return false;
    const std::string base = TraversalBase(root);
    list.clear();
    ClassicWalk walk(call.at);
    const WalkReplyBuffer buffer;
    std::vector<std::string> current(1), next;
    for (;;) {
        for (const std::string& name : current) {
            std::string path;
            if (!TraversalPath(call.at, base, name, path)) return false;
            const ClassicWalk::Step step = walk.Visit(ClassicListPath(path));
            if (step == ClassicWalk::Step::kStop) return false;
            if (step == ClassicWalk::Step::kSeen) continue;
            if (levels == 1) {
                if (!call.self.template GetListFromLink<T>(path, list, false)) {
                    call.Error("failed to retreive objects for [%s] ", path);
                    return false;
                }
            } else if (!call.self.GetListFromLink(path, next)) {
                call.Error("failed to traverse children for [%s] ", path);
                return false;
            }
        }
        if (--levels == 0) return true;
        current.swap(next);
        next.clear();
    }
}

// The names levels listings below root, appended to names; the names a pass
// lists are the containers of the next. A failed listing is logged and the
// pass goes on. Names already in the list on entry are listed in the second
// pass, as if the first had found them. The walk's bound ends it with false.
template <typename Call>
bool TraverseClassicNames(const Call& call, const std::string& root, int levels, std::vector<std::string>& names) {
    if (!ValidTraversalLevels(call.at, levels) || !CheckNames(call.at, NameRule::kClassicName, {root})) return false;
    const std::string base = TraversalBase(root);
    ClassicWalk walk(call.at);
    const WalkReplyBuffer buffer;
    std::vector<std::string> current(1);
    for (;;) {
        for (const std::string& name : current) {
            std::string path;
            if (!TraversalPath(call.at.LogOnly(), base, name, path)) continue;
            const ClassicWalk::Step step = walk.Visit(ClassicListPath(path));
            if (step == ClassicWalk::Step::kStop) return false;
            if (step == ClassicWalk::Step::kSeen) continue;
            if (!call.self.GetListFromLink(path, names)) call.Error("failed to traverse children for [%s] ", path);
        }
        if (--levels == 0) return true;
        current.swap(names);
        names.clear();
    }
}

enum class Lookup { kFailed, kNotFound, kFound };

// An instance or image by id: an id holding "/" is its full name, read
// directly below the collection; any other id is compared with the short
// ids of every object of the collection. id may be a member of vm: it is not
// read after vm is written.
template <typename Call>
Lookup FindClassicMachine(const Call& call, const char* collection, const std::string& id, SVMInfoLib& vm) {
    if (id.find('/') != std::string::npos) {
        std::string path;
        if (!BuildPath(call.at, collection, id, NameRule::kClassicFullName, path)) return Lookup::kFailed;
        std::vector<SVMInfoLib> found;
        if (!call.self.template GetListFromLink<SVMInfoLib>(path, found, false)) return Lookup::kFailed;
        if (found.empty()) return Lookup::kNotFound;
        vm = std::move(found.front());
        return Lookup::kFound;
    }
    std::vector<SVMInfoLib> all;
    if (!call.self.template GetListFromURITraversal<SVMInfoLib>(collection, 3, all)) return Lookup::kFailed;
    for (SVMInfoLib& candidate : all) {
        if (candidate.strId == id) {
            vm = std::move(candidate);
            return Lookup::kFound;
        }
    }
    return Lookup::kNotFound;
}

// The IP address, and by mask the disks with their snapshots. False when the
// attachments cannot be read or the snapshot step fails; a volume that
// cannot be read is logged and its disk kept as the attachment names it. An
// instance without a usable vcable skips its address step. Neither refusal
// becomes the last error: the call goes on.
template <typename Call>
bool FillClassicInstanceDetails(const Call& call, SVMInfoLib& vm, UINT64 mask) {
    std::vector<SIPAssociationLib> ips;
    if ((mask == 0 || CheckNames(call.at.LogOnly(), NameRule::kClassicName, {vm.strVcableId}, true)) &&
        call.self.GetIPAssocation(vm.strVcableId, ips, mask) && !ips.empty())
        vm.strIpAddress = ips.front().strIp;
    if (!(mask & VM_PROP_VM_DISK_LIST)) return true;
    vm.vecDisks.clear();
    std::vector<SStorageAttachmentInfoLib> attachments;
    if (!call.self.GetStorageAttachmentInfo(vm.strName, vm.strFullName, attachments, mask)) return false;
    vm.nAttachedVolumeCount = static_cast<int32_t>(attachments.size());
    for (const SStorageAttachmentInfoLib& attachment : attachments) {
        SDiskInfoLib disk;
        disk.strName = attachment.strVolumeName;
        // A volume name the lookup would refuse is skipped as one it cannot find.
        if (!CheckNames(call.at.LogOnly(), NameRule::kClassicFullName, {disk.strName}, true) ||
            !call.self.GetVolumeInfo(disk, mask))
            call.Error("Cannot find volume [%s]", attachment.strVolumeName);
        disk.nIndex = attachment.nIndex;
        vm.vecDisks.push_back(std::move(disk));
    }
    if (mask & VM_PROP_VM_SNAPSHOT_LIST) return call.self.GetSnapshotInfo(vm.vecDisks);
    return true;
}

// GetVMInfo: the lookup, then the details of an instance record. The details
// are read whenever the record holds an instance, also one the caller passed
// in when nothing was found.
template <typename Call>
bool ReadClassicInstance(const Call& call, const std::string& id, SVMInfoLib& vm, UINT64 mask) {
    const Lookup lookup = FindClassicMachine(call, classic_paths::kInstance, id, vm);
    if (lookup == Lookup::kFailed) return false;
    const bool found = lookup == Lookup::kFound;
    if (vm.bIsTemplate || vm.strId.empty()) return found;
    const bool detailed = FillClassicInstanceDetails(call, vm, mask);
    return found && detailed;
}

template <typename Call>
bool ReadClassicImage(const Call& call, const std::string& id, SVMInfoLib& record) {
    return FindClassicMachine(call, classic_paths::kMachineImage, id, record) == Lookup::kFound;
}

// The instances of one user of the account's identity domain, appended.
template <typename Call>
bool ListClassicUserInstances(const Call& call, const std::string& user, std::vector<SVMInfoLib>& list) {
    // The domain's container would list every user's instances.
    if (user.empty()) return call.at.Refuse("Cannot fetch Instances with empty username");
    if (!CheckNames(call.at, NameRule::kClassicName, {user})) return false;
    const std::string path =
        JTString::Format("%s/%s/%s", classic_paths::kInstance, call.Domain().c_str(), user.c_str());
    return call.self.template GetListFromLink<SVMInfoLib>(path, list, false);
}

// The plain GET of an instance object; json gets the reply, also on failure.
template <typename Call>
bool ReadClassicInstanceText(const Call& call, const std::string& instance, std::string& json) {
    std::string path;
    return classic::InstancePath(call.at, instance, path) && call.Get(path, json);
}

// One host per user container below the account's identity-domain container.
template <typename Call>
bool ListClassicHosts(const Call& call, std::vector<SHostInfoLib>& list) {
    const std::vector<std::string> pieces = AccountPieces(call.Account());
    if (pieces.size() < 2) return true;
    return call.self.template GetListFromLink<SHostInfoLib>(std::string(classic_paths::kInstance) + "/" + pieces[1],
                                                            list, true);
}

// One container per identity-domain container listed below "instance", named
// after its last segment.
template <typename Call>
bool ListClassicContainers(const Call& call, std::vector<SContainerInfoLib>& list) {
    std::vector<SHostInfoLib> named;
    if (!call.self.template GetListFromLink<SHostInfoLib>(classic_paths::kInstance, named, true)) return false;
    for (const SHostInfoLib& entry : named) {
        SContainerInfoLib container;
        container.strName = entry.strName;
        container.strId = entry.strId;
        list.push_back(std::move(container));
    }
    return true;
}

template <typename Call>
bool ListClassicNetworks(const Call& call, std::vector<SNetworkInfoLib>& list) {
    return call.self.template GetListFromLink<SNetworkInfoLib>(
        JTString::Format("%s/%s/", classic_paths::kIpNetwork, call.Domain().c_str()), list, false);
}

// One object named by its full name below a collection.
template <typename Call, typename T>
bool ReadClassicNamedObject(const Call& call, const char* collection, const std::string& name, T& record) {
    std::string path;
    if (!BuildPath(call.at, collection, name, NameRule::kClassicFullName, path)) return false;
    return call.self.GetObjectFromLink(path, record);
}

// The attachments whose query argument name equals value, appended.
template <typename Call>
bool ListClassicAttachments(const Call& call, const std::string& path, const std::string& value,
                            std::vector<SStorageAttachmentInfoLib>& list) {
    if (!CheckNames(call.at, NameRule::kClassicName, {value}, true)) return false;
    return call.self.template GetListFromLink<SStorageAttachmentInfoLib>(path + ClassicQueryValue(value), list, false);
}

template <typename Call>
bool ReadClassicAttachmentForVolume(const Call& call, const std::string& volume,
                                    SStorageAttachmentInfoLib& attachment) {
    std::vector<SStorageAttachmentInfoLib> found;
    const std::string path =
        JTString::Format("%s/%s/?storage_volume_name=", classic_paths::kStorageAttachment, call.Domain().c_str());
    if (!ListClassicAttachments(call, path, volume, found)) return false;
    if (found.empty()) {
        call.Error("volume [%s] is not attached to any instance", volume);
        return true;
    }
    if (found.size() > 1) {
        call.Error("More than 1 matching storage attachements were found for volume [%s]", volume);
        return false;
    }
    attachment = std::move(found.front());
    return true;
}

template <typename Call>
bool ListClassicInstanceAttachments(const Call& call, const std::string& instance,
                                    std::vector<SStorageAttachmentInfoLib>& list, UINT64 mask) {
    if (mask == 0) return true;
    const std::string path =
        JTString::Format("%s/%s/?instance_name=", classic_paths::kStorageAttachment, call.Domain().c_str());
    return ListClassicAttachments(call, path, instance, list);
}

template <typename Call>
int NextClassicDiskIndex(const Call& call, const std::string& instance) {
    std::vector<SStorageAttachmentInfoLib> found;
    const std::string path = std::string(classic_paths::kStorageAttachment) + call.Account() + "/?instance_name=";
    if (!ListClassicAttachments(call, path, instance, found)) return -1;
    return NextAttachmentIndex(found);
}

template <typename Call>
bool ListClassicIpAssociations(const Call& call, const std::string& vcable, std::vector<SIPAssociationLib>& list,
                               UINT64 mask) {
    if (mask == 0) return true;
    if (!CheckNames(call.at, NameRule::kClassicName, {vcable}, true)) return false;
    const std::string path =
        std::string(classic_paths::kIpAssociation) + call.Account() + "/?vcable=" + ClassicQueryValue(vcable);
    return call.self.template GetListFromLink<SIPAssociationLib>(path, list, false);
}

// The first volume listed under disk.strName replaces the whole record.
template <typename Call>
bool ReadClassicVolume(const Call& call, SDiskInfoLib& disk, UINT64 mask) {
    if (mask == 0) return true;
    std::string path;
    if (!BuildPath(call.at, classic_paths::kStorageVolume, disk.strName, NameRule::kClassicFullName, path))
        return false;
    std::vector<SDiskInfoLib> found;
    if (!call.self.template GetListFromLink<SDiskInfoLib>(path, found, false)) return false;
    if (!found.empty()) disk = std::move(found.front());
    return true;
}

// The snapshots of every user account the disks belong to, each appended to
// the disks of its volume.
template <typename Call>
bool AttachClassicSnapshots(const Call& call, std::vector<SDiskInfoLib>& disks) {
    std::vector<std::string> accounts;
    // A disk that could not be read names no account, and no snapshot names it.
    for (const SDiskInfoLib& disk : disks)
        if (!disk.strUserAccount.empty() &&
            std::find(accounts.begin(), accounts.end(), disk.strUserAccount) == accounts.end())
            accounts.push_back(disk.strUserAccount);
    if (accounts.empty() && !disks.empty()) return true;
    std::vector<SSnapshotInfoLib> snapshots;
    const bool listed = call.self.GetAllSnapshotsInfoForUsers(snapshots, accounts);
    if (!listed || snapshots.empty()) return listed;
    for (SDiskInfoLib& disk : disks)
        for (const SSnapshotInfoLib& snapshot : snapshots)
            if (snapshot.strVolume == disk.strFullName) disk.vecSnapshots.push_back(snapshot);
    return true;
}

template <typename Call>
bool ListClassicSnapshots(const Call& call, std::vector<SSnapshotInfoLib>& list,
                          const std::vector<std::string>& users) {
    if (users.empty())
        return call.self.template GetListFromLink<SSnapshotInfoLib>(
            std::string(classic_paths::kStorageSnapshot) + call.Account(), list, false);
    for (const std::string& user : users) {
        // An empty user would list the snapshots of the whole domain.
        if (!CheckNames(call.at, NameRule::kClassicName, {user}, true)) return false;
        std::vector<SSnapshotInfoLib> found;
        const std::string path =
            JTString::Format("%s/%s/%s", classic_paths::kStorageSnapshot, call.Domain().c_str(), user.c_str());
        if (!call.self.template GetListFromLink<SSnapshotInfoLib>(path, found, false)) {
            call.Error("Failed to get snapshot infor for user [%s]", user);
            return false;
        }
        list.insert(list.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return true;
}

// The JSON text of the one orchestration named instancePath + "_" + kind.
template <typename Call>
bool ReadClassicOrchestrationText(const Call& call, const std::string& instancePath, const std::string& kind,
                                  std::string& orchestration) {
    std::string path;
    if (!BuildPath(call.at, classic_paths::kOrchestration, instancePath + "_" + kind, NameRule::kClassicFullName, path))
        return false;
    std::vector<std::string> found;
    if (!call.self.template GetListFromLink<std::string>(path, found, false) || found.size() != 1) return false;
    orchestration = std::move(found.front());
    return true;
}

// A path of the database service: its instances collection, the domain and
// the pieces given, joined with "/".
template <typename Call>
bool ClassicDbPath(const Call& call, const std::string& name, const char* suffix, std::string& path) {
    const std::string domain = call.Domain();
    return CheckServiceDomain(call.at, domain) &&
           BuildPath(call.at, JTString::Format("%s/%s/", classic_paths::kDbInstances, domain.c_str()), name,
                     NameRule::kClassicName, path, suffix);
}

template <typename Call>
bool ListClassicDbInstances(const Call& call, std::vector<SOracleDBInstanceInfoLib>& list) {
    const std::string domain = call.Domain();
    return CheckServiceDomain(call.at, domain) &&
           call.self.template GetListFromLink<SOracleDBInstanceInfoLib>(
               JTString::Format("%s/%s", classic_paths::kDbInstances, domain.c_str()), list, false);
}

template <typename Call>
bool ReadClassicDbInstance(const Call& call, const std::string& name, SOracleDBInstanceInfoLib& db) {
    std::string path;
    return ClassicDbPath(call, name, "", path) && call.self.GetObjectFromLink(path, db);
}

template <typename Call>
bool ListClassicComputeNodes(const Call& call, const std::string& name, std::vector<SOracleDBComputeNodeLib>& list) {
    std::string path;
    return ClassicDbPath(call, name, "/servers", path) &&
           call.self.template GetListFromLink<SOracleDBComputeNodeLib>(path, list, false);
}

template <typename Call>
bool ListClassicDbSshKeys(const Call& call, std::vector<SOracleSSHKeyLib>& keys) {
    std::string path;
    return ClassicManagementPath(call.at, call.Domain(), classic_paths::kDbSshCredentials, path) &&
           call.self.GetListFromLink(path, keys);
}

template <typename Call>
bool FindClassicSshKey(const Call& call, const std::string& name, SOracleSSHKeyLib& key) {
    std::vector<SOracleSSHKeyLib> keys;
    if (!call.self.GetSSHKeysList(keys)) return false;
    for (const SOracleSSHKeyLib& candidate : keys) {
        if (candidate.strComputeKeyName == name) {
            key = candidate;
            return true;
        }
    }
    return false;
}

// The reply of a job-status URL into response: path is the request path, a
// relative URL as given or an absolute one on the connection's own server.
// Any other URL is refused unsent.
template <typename Call>
bool ReadClassicJobReply(const Call& call, const std::string& url, std::string& path, std::string& response) {
    return ClassicJobPath(call.at, ServerOf(call.connection), url, path) && call.Get(path, response);
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper

// The generic fetches of a Classic queries class over ClassicCall, and
// their instances for the records both stacks read. MakeCall builds the
// ClassicCall inside each member function.
#define OCSDK_DEFINE_CLASSIC_FETCHES(Class, MakeCall)                                                   \
    template <typename T>                                                                               \
    bool Class::GetListFromLink(const std::string& link, std::vector<T>& list, bool directory) {        \
        return ::OracleCloudSDKWrapper::internal::FetchClassicList(MakeCall, link, list, directory);    \
    }                                                                                                   \
    template <typename T>                                                                               \
    bool Class::GetObjectFromLink(const std::string& link, T& record) {                                 \
        return ::OracleCloudSDKWrapper::internal::FetchClassicObject(MakeCall, link, record);           \
    }                                                                                                   \
    template <typename T>                                                                               \
    bool Class::GetListFromURITraversal(const std::string& root, int levels, std::vector<T>& list) {    \
        return ::OracleCloudSDKWrapper::internal::TraverseClassicObjects(MakeCall, root, levels, list); \
    }                                                                                                   \
    bool Class::GetListFromLink(const std::string& link, std::vector<std::string>& names) {             \
        return ::OracleCloudSDKWrapper::internal::FetchClassicNames(MakeCall, link, names);             \
    }                                                                                                   \
    bool Class::GetListFromLink(const std::string& link, std::vector<SOracleSSHKeyLib>& keys) {         \
        return ::OracleCloudSDKWrapper::internal::FetchClassicSshKeys(MakeCall, link, keys);            \
    }                                                                                                   \
    bool Class::GetResourceNamesFromURITraversal(const std::string& root, int levels,                   \
                                                 std::vector<std::string>& names) {                     \
        return ::OracleCloudSDKWrapper::internal::TraverseClassicNames(MakeCall, root, levels, names);  \
    }                                                                                                   \
    OCSDK_CLASSIC_LIST_RECORDS(OCSDK_INSTANTIATE_CLASSIC_LIST, Class)                                   \
    OCSDK_CLASSIC_OBJECT_RECORDS(OCSDK_INSTANTIATE_CLASSIC_OBJECT, Class)                               \
    OCSDK_CLASSIC_TRAVERSAL_RECORDS(OCSDK_INSTANTIATE_CLASSIC_TRAVERSAL, Class)

#define OCSDK_CLASSIC_LIST_RECORDS(X, Class)                                                                        \
    X(Class, SHostInfoLib)                                                                                          \
    X(Class, SIPAssociationLib)                                                                                     \
    X(Class, SStorageAttachmentInfoLib) X(Class, SDiskInfoLib) X(Class, SVMInfoLib) X(Class, SSnapshotInfoLib)      \
        X(Class, SInstanceShapeInfoLib) X(Class, SNetworkInfoLib) X(Class, SContainerInfoLib) X(Class, std::string) \
            X(Class, SOracleDBInstanceInfoLib) X(Class, SOracleDBComputeNodeLib) X(Class, SKeyPairInfoLib)          \
                X(Class, SSecurityGroupInfoLib)
#define OCSDK_CLASSIC_OBJECT_RECORDS(X, Class) \
    X(Class, SSnapshotInfoLib)                 \
    X(Class, SOrchestrationInfoLib) X(Class, SOracleDBInstanceInfoLib) X(Class, SKeyPairInfoLib)
#define OCSDK_CLASSIC_TRAVERSAL_RECORDS(X, Class) \
    X(Class, SVMInfoLib) X(Class, SKeyPairInfoLib) X(Class, SSecurityGroupInfoLib)

#define OCSDK_INSTANTIATE_CLASSIC_LIST(Class, T) \
    template bool Class::GetListFromLink(const std::string&, std::vector<T>&, bool);
#define OCSDK_INSTANTIATE_CLASSIC_OBJECT(Class, T) template bool Class::GetObjectFromLink(const std::string&, T&);
#define OCSDK_INSTANTIATE_CLASSIC_TRAVERSAL(Class, T) \
    template bool Class::GetListFromURITraversal(const std::string&, int, std::vector<T>&);
