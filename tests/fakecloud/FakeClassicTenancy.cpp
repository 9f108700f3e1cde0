// Request handling of the fake Classic tenancy: the state it starts from,
// matching requests to operations, scripted failures and the record of what
// was received.
#include "fakecloud/FakeClassicTenancy.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "fakecloud/FakeLifecycle.h"
#include "fakecloud/FakeClassicTenancyInternal.h"
#include "fakecloud/FakeOciTenancyInternal.h"
#include "host/Clock.h"

namespace fakecloud {

// Starting states are built here as plain values, and the tenancy registers itself on the cloud as
// the handler of both services. Every request goes through serve, which resolves it to an
// operation, counts it, lets a scripted failure take the place of the route, and otherwise runs
// the route on the shared state. Two mutexes split the data: m_stateMutex covers the state and
// options, m_mutex covers counts, failure rules, the log and canned replies. Where both are held,
// m_stateMutex is taken first, so code holding m_mutex must not reach for the state. The
// classic_internal helpers build replies, split requests and move object lifecycles.
const char* const ClassicLifecycle::kGone = kLifecycleGone;

// ---- state ----

ClassicTenancyState ClassicTenancyState::Basic(const ClassicAccount& account) {
    ClassicTenancyState s;
    // Domain and users must be set before the security list below, because Name builds the full
    // path from them.
    s.identityDomain = account.identityDomain;
    s.users = {account.user};
    auto shape = [](const std::string& name, double cpus, int ram, int io) {
        ClassicShape r;
        r.name = name;
        r.cpus = cpus;
        r.ramMb = ram;
        r.io = io;
        return r;
    };
    s.shapes = {shape("oc3", 2, 7680, 200), shape("oc4", 4, 15360, 400), shape("oc5", 8, 30720, 600)};
    ClassicImage linux;
    linux.name = "/oracle/public/OL_7.2_UEKR4_x86_64";
    linux.state = "available";
    linux.description = "Oracle Linux 7.2 UEK4";
    // Copied from linux so that it starts with the same "available" state. The order of s.images
    // matters: GenerateClassicTenancy takes index 0 as Linux and index 1 as Windows.
    ClassicImage windows = linux;
    windows.name = "/oracle/public/Win2012R2_x86_64";
    windows.platform = "windows";
    windows.sizeBytes = 32212254720;
    windows.description = "Windows Server 2012 R2";
    s.images = {linux, windows};
    ClassicSecList seclist;
    seclist.name = s.Name("default");
    seclist.description = "The default security list";
    s.secLists = {seclist};
    return s;
}

// With domain "dom" and first user "a@x", an empty user gives "/Compute-dom/a@x". The user is not
// checked against users; that is what IsUser is for. With no users at all the result ends in a
// bare "/".
std::string ClassicTenancyState::Container(const std::string& user) const {
    return "/Compute-" + identityDomain + "/" + (user.empty() && !users.empty() ? users.front() : user);
}

// The parts are joined as they are, so relative must not begin with "/" or the name gets a double
// slash that matches no object.
std::string ClassicTenancyState::Name(const std::string& relative, const std::string& user) const {
    return Container(user) + "/" + relative;
}

// An empty user is refused here, although Container reads it as the account's own user.
bool ClassicTenancyState::IsUser(const std::string& user) const {
    return !user.empty() && std::find(users.begin(), users.end(), user) != users.end();
}

ClassicTenancyState GenerateClassicTenancy(const ClassicAccount& account, int users, int instancesPerUser) {
    ClassicTenancyState s = ClassicTenancyState::Basic(account);
    char buf[64];
    // Starts at 1 because Basic already put the account's own user at index 0: users = 3 gives
    // that user, user01 and user02. Values below 1 still leave the account's own user.
    for (int u = 1; u < users; ++u) {
        std::snprintf(buf, sizeof buf, "user%02d@example.com", u);
        s.users.push_back(buf);
    }
    int serial = 0;
    // One serial feeds ids, addresses and snapshot numbers, which keeps them stable for the same
    // arguments. Adding, removing or moving a call shifts every value after it. The lambda also
    // overwrites buf, so text in buf must be copied out before the call.
    auto uuid = [&serial, &buf]() {
        ++serial;
        std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012x", 0xc1a55000u + serial, serial);
        return std::string(buf);
    };
    ClassicSshKey key;
    key.name = s.Name("admin-key");
    key.key = "ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQCfake admin@example.com";
    s.sshKeys.push_back(key);
    ClassicIpNetwork net;
    net.name = s.Name("net1");
    net.description = "Private network";
    s.ipNetworks.push_back(net);
    // The loop holds a reference into s.users, so nothing inside it may add users.
    for (const std::string& user : s.users) {
        for (int i = 1; i <= instancesPerUser; ++i) {
            std::snprintf(buf, sizeof buf, "vm%03d", i);
            const std::string label = buf;
            // Every fifth instance runs Windows and every seventh is shut down, so vm005 is a
            // Windows machine, vm007 is stopped and vm035 is both.
            const bool windows = i % 5 == 0;
            ClassicVolume boot;
            boot.name = s.Name(label + "-boot", user);
            boot.state = "Online";
            boot.bootable = true;
            boot.sizeBytes = windows ? 32212254720 : 12884901888;
            boot.imagelist = s.images[windows ? 1 : 0].name;
            ClassicVolume data;
            data.name = s.Name(label + "-data", user);
            data.state = "Online";
            data.description = "Data of " + label;
            ClassicInstance vm;
            vm.id = uuid();
            vm.label = label;
            vm.name = s.Name(label + "/" + vm.id, user);
            vm.state = i % 7 == 0 ? "shutdown" : "running";
            vm.desiredState = vm.state;
            vm.platform = windows ? "windows" : "linux";
            vm.ip = "10.0." + std::to_string(serial / 250) + "." + std::to_string(serial % 250 + 2);
            vm.vcableId = s.Name(uuid(), user);
            // All instances, those of other users too, share the one key in the account's own
            // container.
            vm.sshkeys = {key.name};
            vm.networking["eth0"].seclists = {s.secLists[0].name};
            vm.networking["eth0"].nat = "ippool:/oracle/public/ippool";
            vm.bootOrder = {1};
            ClassicAttachment a1;
            a1.name = vm.name + "/" + uuid();
            a1.state = "attached";
            a1.index = 1;
            a1.instanceName = vm.name;
            a1.storageVolumeName = boot.name;
            // Copies the state and instance name of the boot attachment; only the id, index and
            // volume differ. The boot volume keeps index 1, the one listed in bootOrder.
            ClassicAttachment a2 = a1;
            a2.name = vm.name + "/" + uuid();
            a2.index = 2;
            a2.storageVolumeName = data.name;
            ClassicSnapshot snap;
            snap.name = data.name + "/daily";
            snap.state = "completed";
            snap.volume = data.name;
            snap.sizeBytes = data.sizeBytes;
            // Four ids have been drawn by now for the first instance, so its snapshot id is
            // "1004".
            snap.snapshotId = std::to_string(1000 + serial);
            snap.description = "Daily snapshot";
            ClassicIpAssociation ip;
            ip.name = s.Name(uuid(), user);
            ip.vcable = vm.vcableId;
            ip.ip = "129.144." + std::to_string(serial / 250) + "." + std::to_string(serial % 250 + 2);
            s.instances.push_back(vm);
            s.volumes.push_back(boot);
            s.volumes.push_back(data);
            s.attachments.push_back(a1);
            s.attachments.push_back(a2);
            s.snapshots.push_back(snap);
            s.ipAssociations.push_back(ip);
        }
    }
    ClassicDbInstance db;
    db.serviceName = "db1";
    db.state = "Running";
    db.description = "Sales database";
    db.createdBy = account.user;
    db.backupDestination = "BOTH";
    db.cloudStorageContainer = "Storage-" + account.identityDomain + "/db1-backups";
    db.backupTags = {"TAG20230601T020000"};
    s.dbInstances.push_back(db);
    ClassicSshCredential cred;
    cred.computeKeyName = "db1-key";
    cred.publicKey = key.key;
    cred.description = "Key of db1";
    cred.serviceName = "db1";
    s.sshCredentials.push_back(cred);
    ClassicPaasService java;
    java.serviceName = "jcs1";
    java.state = "READY";
    java.creator = account.user;
    ClassicPaasBackup backup;
    backup.backupId = "1001";
    java.backups.push_back(backup);
    // The copy is made after the backup was added, so mysql.backups[0] exists when it is
    // renumbered below.
    ClassicPaasService mysql = java;
    mysql.kind = ClassicPaasService::kMySQL;
    mysql.serviceName = "mysql1";
    mysql.serviceId = 2;
    mysql.serviceVersion = "5.7";
    mysql.releaseVersion = "5.7.19";
    mysql.backups[0].backupId = "2001";
    s.paasServices = {java, mysql};
    return s;
}

// ---- Call ----

std::string FakeClassicTenancy::Call::NextUuid() {
    // Serial 1 gives "5eed0001-0001-4001-8007-000000000001". The full serial in the last group
    // keeps ids distinct when the shorter groups wrap.
    ++serial;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-8%03x-%012llx", static_cast<unsigned>(0x5eed0000u + serial),
                  static_cast<unsigned>(serial & 0xffff), static_cast<unsigned>(serial % 0xfff),
                  static_cast<unsigned>((serial * 7) % 0xfff), static_cast<unsigned long long>(serial));
    return buf;
}

// Draws from the same counter as NextUuid, so the numbers have gaps: from 0, this gives "10001",
// and after one uuid the next number is "10003".
std::string FakeClassicTenancy::Call::NextNumber() { return std::to_string(10000 + ++serial); }

// ---- shared pieces ----

namespace classic_internal {

Reply NoContent() {
    Reply r;
    r.status = 204;
    // A 204 has no body, so it must not announce a content type either.
    r.contentType.clear();
    return r;
}

// The location is sent exactly as passed, so a caller has to complete it first, for example with
// PaasUrl.
Reply Accepted(const std::string& location, const std::string& body) {
    Reply r = Reply::Json(202, body);
    r.Header("Location", location);
    return r;
}

std::string ComputeUrl(const std::string& path) { return FakeClassicCloud::ComputeEndpoint() + path; }
std::string PaasUrl(const std::string& path) { return FakeClassicCloud::PaasEndpoint() + path; }

std::string Timestamp() {
    // Time comes from the SDK's clock rather than from the system directly, and is written in UTC
    // to match the "Z".
    time_t now = ocsdk::clock::Now();
    struct tm tm;
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Clears gone as well, so an object that was already removed becomes readable again. Schedule, in
// contrast, continues from the current state and leaves gone alone.
void Start(ClassicLifecycle& object, const std::string& state, const std::vector<std::string>& steps,
           int pollsPerStep) {
    object.state = state;
    object.gone = false;
    ScheduleLifecycle(object.upcoming, state, steps, pollsPerStep);
}

void StartDeletion(ClassicLifecycle& object, const std::string& state, int deletePolls) {
    object.state = state;
    // Replaces any steps still pending, so a deletion cuts short an unfinished creation. With
    // deletePolls 2 the queue is state, state, kGone: two reads still show the object and the
    // third finds it gone. Zero or less makes the first read miss; the clamp keeps a negative
    // count from turning into a huge size.
    object.upcoming.assign(static_cast<size_t>(std::max(deletePolls, 0)), state);
    object.upcoming.push_back(ClassicLifecycle::kGone);
}

// Moves the object one step, so call it once per request that shows the object, and before its
// state is written out. After false the object stays gone, and state keeps its last value.
bool Read(ClassicLifecycle& object) {
    if (object.gone) return false;
    if (!AdvanceLifecycle(object.state, object.upcoming)) object.gone = true;
    return !object.gone;
}

// Looks ahead in the queue without moving it, so it is true from the moment deletion is scheduled,
// while reads still show the object.
bool IsDeleting(const ClassicLifecycle& object) {
    return object.gone || std::find(object.upcoming.begin(), object.upcoming.end(),
                                    std::string(ClassicLifecycle::kGone)) != object.upcoming.end();
}

// Splits before decoding, so an encoded "&" or "=" stays inside its name or value. "a=b=c&&d"
// gives (a, "b=c") and (d, ""); order and duplicates are kept. On false, args still holds the
// pairs before the bad one.
bool ParseQuery(const std::string& query, std::vector<std::pair<std::string, std::string>>& args) {
    args.clear();
    size_t pos = 0;
    // pos may equal the size after a final "&"; substr then yields an empty piece, which is
    // skipped, and the loop ends.
    while (!query.empty() && pos <= query.size()) {
        size_t amp = query.find('&', pos);
        std::string piece = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            std::string key, value;
            if (!tenancy_internal::percentDecode(piece.substr(0, eq), key, true) ||
                !tenancy_internal::percentDecode(eq == std::string::npos ? std::string() : piece.substr(eq + 1), value,
                                                 true))
                return false;
            args.emplace_back(key, value);
        }
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return true;
}

// Empty segments are dropped: "/a//b/" gives a and b, and "/" gives nothing. The final "/" that
// tells a container from an object is lost, so that has to be checked on the path itself.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        if (slash > pos) out.push_back(path.substr(pos, slash - pos));
        pos = slash + 1;
    }
    return out;
}

// refused is written only when the result is false, and the caller then has to return it. An empty
// text from CheckJsonBody means the body was accepted.
bool ReadBody(const Call& call, const std::vector<BodyField>& fields, rapidjson::Document& doc, Reply& refused) {
    std::string why = CheckJsonBody(call.request.body, fields, doc);
    if (why.empty()) return true;
    refused = BadRequest(why);
    return false;
}

std::string Serialize(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace classic_internal

// ---- FakeClassicTenancy ----

FakeClassicTenancy::FakeClassicTenancy(FakeClassicCloud& cloud, ClassicTenancyState state,
                                       ClassicLifecycleOptions options)
    : m_cloud(cloud), m_state(std::move(state)), m_options(std::move(options)) {
    // Both must be empty for the default to apply; seeded objects in a state without domain and
    // users are dropped with it.
    if (m_state.identityDomain.empty() && m_state.users.empty()) m_state = ClassicTenancyState::Basic(cloud.account());
    // Registered last, when state and options are in place, since requests may arrive from here
    // on. The handlers hold this and the destructor uses m_cloud again, so the cloud must outlive
    // the tenancy.
    m_cloud.ServeCompute([this](const RecordedRequest& r, const Captures&) { return serve(r, false); });
    m_cloud.ServePaaS([this](const RecordedRequest& r, const Captures&) { return serve(r, true); });
}

FakeClassicTenancy::~FakeClassicTenancy() {
    m_cloud.ServeCompute(Handler());
    m_cloud.ServePaaS(Handler());
}

ClassicTenancyState FakeClassicTenancy::Snapshot() const {
    // The mutex is not recursive, so this, Options and SetOptions must not be called from inside a
    // WithState callback.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_state;
}

ClassicLifecycleOptions FakeClassicTenancy::Options() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_options;
}

void FakeClassicTenancy::SetOptions(const ClassicLifecycleOptions& options) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // Steps already queued in an object's upcoming are not rebuilt; schedule the object again to
    // change them.
    m_options = options;
}

void FakeClassicTenancy::FailRequest(const std::string& operation, int nth, Reply reply, int times) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The range is inclusive: nth 2 with times 3 fails requests 2, 3 and 4. nth counts from
    // construction or the last Reset, not from this call, so a number already passed never
    // matches. Rules are not used up, and where ranges overlap the one added first wins.
    m_failures.push_back(FailRule{operation, nth, nth + times - 1, std::move(reply)});
}

void FakeClassicTenancy::FailRequest(const std::string& operation, int nth, int status, const std::string& message,
                                     int times) {
    FailRequest(operation, nth, Error(status, message), times);
}

int FakeClassicTenancy::Count(const std::string& operation) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_counts.find(operation);
    return it == m_counts.end() ? 0 : it->second;
}

int FakeClassicTenancy::CountPath(const std::string& method, const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count_if(m_served.begin(), m_served.end(), [&](const ClassicServed& s) {
        // The path must match exactly, so "/instance/x" and "/instance/x/" are counted apart.
        return s.path == path && strcasecmp(s.method.c_str(), method.c_str()) == 0;
    }));
}

int FakeClassicTenancy::Gets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_served.begin(), m_served.end(), [](const ClassicServed& s) { return s.method == "GET"; }));
}

std::vector<ClassicServed> FakeClassicTenancy::Served() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_served;
}

std::vector<ClassicServed> FakeClassicTenancy::ServedOf(const std::string& operation) const {
    std::vector<ClassicServed> out;
    // Works on the copy from Served, which takes m_mutex itself; locking here as well would
    // deadlock.
    for (const auto& s : Served())
        if (s.operation == operation) out.push_back(s);
    return out;
}

std::vector<std::string> FakeClassicTenancy::Operations() const {
    std::vector<std::string> out;
    // Requests that matched no operation appear as empty strings, so positions line up with
    // Served.
    for (const auto& s : Served()) out.push_back(s.operation);
    return out;
}

// Request numbers for FailRequest start again at 1. The tenancy's objects, its serial and the
// canned replies are kept.
void FakeClassicTenancy::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counts.clear();
    m_failures.clear();
    m_served.clear();
}

void FakeClassicTenancy::SetCannedReads(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cannedReads = on;
    m_canned.clear();
}

Reply FakeClassicTenancy::Error(int status, const std::string& message) {
    return FakeClassicCloud::ClassicError(status, message);
}

namespace {

// Copies v with the members of every object sorted by name.
void sortedCopy(const rapidjson::Value& v, rapidjson::Value& out, rapidjson::Document::AllocatorType& alloc) {
    if (v.IsObject()) {
        std::vector<const rapidjson::Value::Member*> members;
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) members.push_back(&*it);
        // The sort is stable so that repeated names keep their order: b:1, a:2, a:3 becomes a:2,
        // a:3, b:1. Pointers are sorted because v is const.
        std::stable_sort(members.begin(), members.end(),
                         [](const rapidjson::Value::Member* a, const rapidjson::Value::Member* b) {
                             return std::string(a->name.GetString(), a->name.GetStringLength()) <
                                    std::string(b->name.GetString(), b->name.GetStringLength());
                         });
        out.SetObject();
        for (const auto* m : members) {
            // The name is copied into alloc, so the result does not depend on the source document.
            rapidjson::Value key(m->name, alloc), value;
            sortedCopy(m->value, value, alloc);
            out.AddMember(key, value, alloc);
        }
    } else if (v.IsArray()) {
        // Array order carries meaning in JSON, so elements keep their places and only objects
        // inside them are sorted.
        out.SetArray();
        for (const auto& e : v.GetArray()) {
            rapidjson::Value value;
            sortedCopy(e, value, alloc);
            out.PushBack(value, alloc);
        }
    } else {
        out.CopyFrom(v, alloc);
    }
}

}  // namespace

// {"b": 1, "a": [2]} becomes {"a":[2],"b":1}. Numbers keep their type, so 1 and 1.0 still compare
// as different.
std::string FakeClassicTenancy::CanonicalJson(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) return std::string();
    rapidjson::Document sorted;
    sortedCopy(doc, sorted, sorted.GetAllocator());
    return classic_internal::Serialize(sorted);
}

void FakeClassicTenancy::Schedule(ClassicLifecycle& object, const std::vector<std::string>& steps, int pollsPerStep) {
    ScheduleLifecycle(object.upcoming, object.state, steps, pollsPerStep);
}

Reply FakeClassicTenancy::scriptedFailure(const std::string& operation) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted before the rules are checked, so the first request is number 1 and failed requests
    // count too. serve calls this with m_stateMutex held.
    int n = ++m_counts[operation];
    for (const auto& f : m_failures)
        if (f.operation == operation && n >= f.first && n <= f.last) return f.reply;
    Reply none;
    // Status 0 marks "no failure" for serve, so a scripted reply needs a nonzero status to take
    // effect.
    none.status = 0;
    return none;
}

Reply FakeClassicTenancy::serve(const RecordedRequest& request, bool paas) {
    ClassicServed served;
    served.service = paas ? "paas" : "compute";
    served.method = request.method;
    served.target = request.target;
    served.path = request.path;
    served.query = request.query;
    served.accept = request.Header("Accept");
    served.body = request.body;
    served.json = request.body.empty() ? std::string() : CanonicalJson(request.body);

    std::string cannedKey;
    if (strcasecmp(request.method.c_str(), "GET") == 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_cannedReads) {
            // The media type belongs in the key because the same path answers child names under
            // one type and objects under another.
            cannedKey = served.service + " " + served.accept + " " + request.target;
            auto it = m_canned.find(cannedKey);
            if (it != m_canned.end()) {
                served.operation = it->second.first;
                // A canned answer is counted and logged but never reaches scriptedFailure, so a
                // pending failure is passed over while its request number still goes by.
                ++m_counts[served.operation];
                served.status = it->second.second.status;
                m_served.push_back(std::move(served));
                return it->second.second;
            }
        }
    }

    Reply reply;
    {
        // Held through resolving and running, so requests see the state one at a time and a
        // WithState change never lands in the middle of one.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        Call call{request, m_state, m_options, m_cloud.account(), m_serial, Captures()};
        classic_internal::Resolved resolved =
            paas ? classic_internal::ResolvePaaS(call) : classic_internal::ResolveCompute(call);
        served.operation = resolved.operation;
        // Nothing matched: the resolver's own reply goes out, the operation stays empty in the
        // log, and no count changes, so FailRequest cannot target such a request.
        if (resolved.operation.empty()) {
            reply = resolved.reply;
        } else {
            Reply scripted = scriptedFailure(resolved.operation);
            // A scripted failure replaces the run, so a refused create adds no object and a
            // refused read moves no lifecycle.
            reply = scripted.status ? scripted : resolved.run(call);
        }
    }
    served.status = reply.status;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only 200 answers are kept, so an error is resolved afresh next time. The key is empty for
    // other methods and while canned reads are off; emplace keeps the first copy if two equal
    // reads got here together.
    if (!cannedKey.empty() && reply.status == 200) m_canned.emplace(cannedKey, std::make_pair(served.operation, reply));
    m_served.push_back(std::move(served));
    return reply;
}

}  // namespace fakecloud
