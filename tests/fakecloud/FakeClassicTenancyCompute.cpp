// Compute Classic in the fake tenancy: the collections with their live
// paths, media types, member names, query filters and lifecycles.
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "fakecloud/FakeBodyCheck.h"
#include "fakecloud/FakeClassicTenancyInternal.h"

namespace fakecloud {
namespace classic_internal {

namespace {

// Requests are matched against these two strings character for character: every handler but
// listNames wants an Accept of exactly kPlainType, and a GET of a container turns into a directory
// listing when Accept is exactly kDirectoryType. computeReply puts the same strings on its
// replies.
const char kPlainType[] = "application/oracle-compute-v3+json";
const char kDirectoryType[] = "application/oracle-compute-v3+directory+json";
// The one nat value that makes fillIp create an IP association. The reservation forms that
// planNetworking also accepts are stored on the interface and shown, but bring no association with
// them.
const char kNatPool[] = "ippool:/oracle/public/ippool";
const std::set<std::string> kVolumeProperties = {"/oracle/public/storage/default", "/oracle/public/storage/latency",
                                                 "/oracle/public/storage/ssd/gpl"};
const std::set<std::string> kSnapshotProperties = {"/oracle/private/storage/snapshot/collocated",
                                                   "/oracle/public/storage/snapshot/default"};
// The refusals in planInstance and createAttachment spell out "1 to 10" in their text, so a change
// here has to be made there too.
const int kMaxAttachmentIndex = 10;
const int64_t kGiB = int64_t(1) << 30;

bool startsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal rather than throwing, because position 0 is
    // valid even in an empty string.
    return text.compare(0, prefix.size(), prefix) == 0;
}

Reply computeReply(int status, const std::string& body, bool directory = false) {
    Reply r = Reply::Json(status, body);
    r.contentType = directory ? kDirectoryType : kPlainType;
    return r;
}

// The part after the last slash, so an instance "/Compute-d/u/web1/<uuid>" gives its uuid. A name
// without a slash comes back whole, and one that ends in a slash gives an empty string.
std::string lastSegment(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string domainContainer(const Call& call) { return "Compute-" + call.state.identityDomain; }

// "/Compute-<domain>/<user>" of a full name.
std::string containerOf(const std::string& name) {
    // The result has no trailing slash, unlike the container strings handed to the create
    // handlers, so callers here add "/" themselves before they append a name.
    std::vector<std::string> segs = SplitPath(name);
    return segs.size() < 2 ? std::string() : "/" + segs[0] + "/" + segs[1];
}

// A name as the service reads it from a body: a relative name is taken in
// the container the request was posted to (empty: none).
bool resolveName(const std::string& container, const std::string& value, std::string& full) {
    // The container arrives with its trailing slash, as ResolveCompute passes it on, so
    // "/Compute-d/u/" and "web1" join to "/Compute-d/u/web1" without a separator. full may already
    // be written when the result is false, so use it only after a true.
    if (value.empty()) return false;
    if (value[0] == '/')
        full = value;
    else if (!container.empty())
        full = container + value;
    else
        return false;
    // Stored names hold neither empty segments nor a trailing slash; lookups compare whole
    // strings, and a second spelling of the same name would miss. full cannot be empty here, since
    // value was not, so back() is valid.
    return full.find("//") == std::string::npos && full.back() != '/';
}

// A name of an object the account may create: "/Compute-<domain>/<user>/<name>".
bool ownName(const Call& call, const std::string& full) {
    // Three segments are the minimum, not the exact number: "/Compute-d/u/a/b" passes as well. The
    // user in the second segment must be one the tenancy knows.
    std::vector<std::string> segs = SplitPath(full);
    return segs.size() >= 3 && segs[0] == domainContainer(call) && call.state.IsUser(segs[1]);
}

bool integral(double v) { return std::floor(v) == v; }

// A size as the service takes it: a number with an optional unit B, K, M, G
// or T (either case); bytes without one.
bool parseSize(const std::string& text, int64_t& bytes) {
    // The leading digit is demanded because strtoll would also take blanks and a sign, so "-5G" or
    // " 5G" ends here.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    size_t digits = text.find_first_not_of("0123456789");
    std::string unit = digits == std::string::npos ? std::string() : text.substr(digits);
    // At most 15 digits keeps strtoll far from overflow, and a unit is a single letter, so "10GB"
    // is refused. "10G" leaves two digits and the unit "G".
    if (text.size() - unit.size() > 15 || unit.size() > 1) return false;
    int64_t n = std::strtoll(text.substr(0, text.size() - unit.size()).c_str(), nullptr, 10);
    int shift = 0;
    // Each unit becomes a power of two as a shift, so K is 1024 and not 1000. "10G" is 10 shifted
    // by 30, which is 10737418240 bytes.
    switch (unit.empty() ? 'b' : std::tolower(static_cast<unsigned char>(unit[0]))) {
    case 'b':
        shift = 0;
        break;
    case 'k':
        shift = 10;
        break;
    case 'm':
        shift = 20;
        break;
    case 'g':
        shift = 30;
        break;
    case 't':
        shift = 40;
        break;
    default:
        return false;
    }
    // Checked before shifting, so that n << shift stays at or below 2^62 and cannot overflow. For
    // T the shift is 40, so n may be at most 2^22. bytes is left untouched on every refusal.
    if (n > (int64_t(1) << (62 - shift))) return false;
    bytes = n << shift;
    return true;
}

// Volumes take 1 GB to 2 TB in whole gigabytes.
bool validVolumeSize(int64_t bytes) { return bytes % kGiB == 0 && bytes >= kGiB && bytes <= 2048 * kGiB; }

// Objects that have ended stay in their vector with gone set, so a lookup must skip them; a name
// can then occur again in a later live object. The pointer is into the vector and lasts until that
// vector grows. Nothing is read here in the sense of Read, so a lookup uses up no poll.
template <class T>
T* findLive(std::vector<T>& items, const std::string& name) {
    for (auto& r : items)
        if (!r.gone && r.name == name) return &r;
    return nullptr;
}

// The live object a body names, relative names taken in the container;
// nullptr when there is none or it is being deleted. full takes the name.
template <class T>
T* named(std::vector<T>& items, const std::string& container, const std::string& value, std::string& full) {
    // When the name resolves but nothing usable has it, full still holds the resolved name.
    // Callers write full straight into the object they are building and give that object up on
    // nullptr.
    T* x = resolveName(container, value, full) ? findLive(items, full) : nullptr;
    return x && !IsDeleting(*x) ? x : nullptr;
}

// The attachment's state is not looked at: one that is still attaching or already detaching counts
// as holding the volume, until it is gone. That is what keeps a volume from being deleted or
// attached elsewhere in the meantime.
ClassicAttachment* attachmentOfVolume(Call& call, const std::string& volume) {
    for (auto& a : call.state.attachments)
        if (!a.gone && a.storageVolumeName == volume) return &a;
    return nullptr;
}

// The last octet runs from 2 to 251 and the third from 0 to 249, so n = 503 gives a third octet of
// 2 (503 / 250) and a last one of 5 (503 % 250 + 2). Values repeat after 62500. publicIp counts
// the same way.
std::string privateIp(uint64_t n) {
    return "10.16." + std::to_string((n / 250) % 250) + "." + std::to_string(n % 250 + 2);
}
std::string publicIp(uint64_t n) {
    return "129.144." + std::to_string((n / 250) % 250) + "." + std::to_string(n % 250 + 2);
}

// ---- the JSON of the objects ----

void common(JsonOut& out, const Call& call, const std::string& root, const std::string& name,
            const std::vector<std::string>& tags = {}) {
    // Root and name are joined without a separator, which works because names in containers begin
    // with a slash. Shapes have bare names and build their uri on their own. The caller must have
    // opened the JSON object already.
    out.Str("account", "/" + domainContainer(call) + "/default")
        .Str("name", name)
        .Str("uri", ComputeUrl(root + name))
        .Strings("tags", tags);
}

// An interface takes one of two forms, chosen by whether it has an ipnetwork. planNetworking
// refuses an interface with both an ipnetwork and security lists, so neither form hides anything
// the other would have shown.
void writeNetworking(JsonOut& out, const ClassicInstance& vm) {
    out.Begin("networking");
    for (const auto& nic : vm.networking) {
        out.Begin(nic.first);
        if (!nic.second.ipnetwork.empty()) {
            out.Str("ipnetwork", nic.second.ipnetwork)
                .StrOrNull("ip", nic.second.ip)
                .StrOrNull("vnic", nic.second.vnic)
                .Null("address")
                .Strings("vnicsets", {})
                .Bool("is_default_gateway", nic.first == "eth0");
            // On an IP network nat is an array or null, while on the shared network below it is a
            // plain string or null. A client has to cope with both, so keep the two apart.
            if (nic.second.nat.empty())
                out.Null("nat");
            else
                out.Strings("nat", {nic.second.nat});
        } else {
            out.Str("model", "")
                .Strings("seclists", nic.second.seclists)
                .Str("vethernet", "/oracle/public/default")
                .Strings("dns", {vm.label + ".compute.oraclecloud.internal."})
                .StrOrNull("nat", nic.second.nat);
        }
        out.End();
    }
    out.End();
}

// Writes one complete object, so it can be used for a single reply, as an element of a list and,
// through instanceJson, inside other documents. Much of it is fixed text; what changes over time
// is the state, the addresses and the attachments.
void writeInstance(const Call& call, JsonOut& out, const ClassicInstance& vm) {
    out.Begin();
    common(out, call, "/instance", vm.name);
    out.Str("id", vm.id)
        .Str("label", vm.label)
        .Str("state", vm.state)
        .Str("desired_state", vm.desiredState)
        .Str("shape", vm.shape)
        .StrOrNull("imagelist", vm.imagelist)
        .Str("platform", vm.platform)
        .StrOrNull("ip", vm.ip)
        .Str("vcable_id", vm.vcableId)
        .Str("hostname", vm.label + "." + call.state.identityDomain + ".oraclecloud.internal.")
        .Str("domain", call.state.identityDomain + ".oraclecloud.internal.")
        .Str("availability_domain", "/uscom-central-1a")
        .Strings("placement_requirements", {"/system/compute/placement/default", "/system/compute/allow_instances"})
        .Str("image_format", "raw")
        .Str("priority", "/oracle/public/default")
        .Str("quota", "/" + domainContainer(call))
        .Strings("sshkeys", vm.sshkeys)
        .Str("error_reason", vm.state == "error" ? "Placement failed" : "")
        .Bool("reverse_dns", true)
        .Int("entry", 1)
        .Begin("hypervisor")
        .Str("mode", "hvm")
        .End();
    writeNetworking(out, vm);
    out.BeginArray("boot_order");
    // The numbers are written as raw JSON elements, in the order the request gave them, since that
    // order is the boot order.
    for (int index : vm.bootOrder) out.Raw(std::to_string(index));
    out.EndArray().BeginArray("storage_attachments");
    // The list is worked out from the tenancy's attachments at every write and not kept on the
    // instance, so an attachment made or dropped later shows here without touching the instance.
    // Attachments still in transition are included.
    for (const auto& a : call.state.attachments) {
        if (a.gone || a.instanceName != vm.name) continue;
        out.Begin().Int("index", a.index).Str("storage_volume_name", a.storageVolumeName).Str("name", a.name).End();
    }
    out.EndArray().Begin("attributes");
    // userdata appears when the request had it, even if it was an empty object. enable_rdp is
    // written only when true, so a false that was sent does not read back.
    if (vm.hasUserdata) {
        out.Begin("userdata");
        if (vm.enableRdp) out.Bool("enable_rdp", true);
        if (!vm.administratorPassword.empty()) out.Str("administrator_password", vm.administratorPassword);
        out.End();
    }
    // Closes, in this order, the empty network object, attributes and the instance itself. Every
    // Begin above must have its End by then, or these close the wrong level.
    out.Begin("network").End().End().End();
}

void writeImage(const Call& call, JsonOut& out, const ClassicImage& image) {
    out.Begin();
    common(out, call, "/machineimage", image.name);
    // An image without a state, as one put in place with no lifecycle would be, reads as
    // available.
    out.Str("state", image.state.empty() ? "available" : image.state)
        .Str("platform", image.platform)
        .Str("description", image.description)
        .Str("image_format", "raw")
        .Bool("no_upload", true)
        .Null("quota")
        .Null("file")
        .Str("error_reason", "")
        .Begin("attributes")
        .End()
        .Begin("hypervisor")
        .Str("mode", "hvm")
        .End()
        .Begin("sizes")
        .Int("uploaded", image.sizeBytes / 4)
        .Int("total", image.sizeBytes)
        .Int("decompressed", image.sizeBytes)
        .End()
        .End();
}

// There is no separate image list object: every image is also shown as a list of the same name
// with a single entry, version 1, that points back at it. This is why a request's imagelist is
// looked up among the images.
void writeImageList(const Call& call, JsonOut& out, const ClassicImage& image) {
    out.Begin();
    common(out, call, "/imagelist", image.name);
    out.Str("description", image.description).Int("default", 1).BeginArray("entries");
    out.Begin()
        .Str("imagelist", image.name)
        .Int("version", 1)
        .Strings("machineimages", {image.name})
        .Str("uri", ComputeUrl("/imagelist" + image.name + "/entry/1"))
        .Begin("attributes")
        .End()
        .End();
    out.EndArray().End();
}

// A shape's name is bare, such as "oc3", so the slash before it has to be written here; there is
// no account member either, which is why common is not used.
void writeShape(const Call&, JsonOut& out, const ClassicShape& shape) {
    out.Begin()
        .Str("name", shape.name)
        .Str("uri", ComputeUrl("/shape/" + shape.name))
        .Real("cpus", shape.cpus)
        .Int("ram", shape.ramMb)
        .Int("io", shape.io)
        .Int("gpus", 0)
        .Int("root_disk_size", 0)
        .Int("ssd_data_size", 0)
        .Int("nds_iops_limit", 0)
        .Bool("is_root_ssd", false)
        .Strings("placement_requirements", {})
        .End();
}

void writeSshKey(const Call& call, JsonOut& out, const ClassicSshKey& key) {
    out.Begin().Str("name", key.name).Str("uri", ComputeUrl("/sshkey" + key.name)).Str("key", key.key);
    out.Bool("enabled", key.enabled).End();
    (void)call;
}

void writeSecList(const Call& call, JsonOut& out, const ClassicSecList& seclist) {
    out.Begin();
    common(out, call, "/seclist", seclist.name);
    out.Str("description", seclist.description)
        .Str("policy", seclist.policyIn)
        .Str("outbound_cidr_policy", seclist.policyOut)
        .Str("group_id", "1004")
        .Null("proxyuri")
        .End();
}

void writeIpNetwork(const Call& call, JsonOut& out, const ClassicIpNetwork& net) {
    out.Begin().Str("name", net.name).Str("uri", ComputeUrl("/network/v1/ipnetwork" + net.name));
    out.Str("description", net.description)
        .Strings("tags", {})
        .Str("ipAddressPrefix", net.ipAddressPrefix)
        .Null("ipNetworkExchange")
        .Bool("publicNaptEnabledFlag", net.publicNaptEnabled)
        .End();
    (void)call;
}

void writeIpAssociation(const Call& call, JsonOut& out, const ClassicIpAssociation& a) {
    out.Begin();
    common(out, call, "/ip/association", a.name);
    out.Str("vcable", a.vcable).Str("ip", a.ip).Str("parentpool", a.parentpool).Str("reservation", a.name).End();
}

void writeVolume(const Call& call, JsonOut& out, const ClassicVolume& v) {
    out.Begin();
    common(out, call, "/storage/volume", v.name, v.tags);
    // The size goes out as a string of bytes, whatever unit the request used: a volume made with
    // "10G" reads back "10737418240".
    out.Str("status", v.state)
        .Str("size", std::to_string(v.sizeBytes))
        .Strings("properties", v.properties)
        .Str("description", v.description)
        .Bool("bootable", v.bootable)
        .StrOrNull("imagelist", v.imagelist)
        .Int("imagelist_entry", v.imagelist.empty() ? -1 : 1)
        .StrOrNull("snapshot", v.snapshot)
        .Null("snapshot_id")
        .Null("snapshot_account")
        .Null("machineimage_name")
        .Str("platform", v.bootable ? "linux" : "")
        .Str("status_detail", v.state == "Error" ? "Volume creation failed" : "")
        .Str("status_timestamp", "2023-06-01T10:00:00Z")
        .Str("storage_pool", "/uscom-central-1/chi1-opc-c10r310-zfs-1-v1/storagepool/iscsi")
        .Bool("managed", true)
        .Bool("shared", false)
        .Bool("writecache", false)
        .Null("hypervisor")
        .Null("quota")
        .End();
}

void writeSnapshot(const Call& call, JsonOut& out, const ClassicSnapshot& s) {
    out.Begin();
    common(out, call, "/storage/snapshot", s.name);
    out.Str("volume", s.volume)
        .Str("status", s.state)
        .Str("size", std::to_string(s.sizeBytes))
        .Str("description", s.description)
        .StrOrNull("property", s.property)
        .Str("parent_volume_bootable", s.parentVolumeBootable ? "true" : "false")
        .Str("snapshot_id", s.snapshotId)
        .Str("start_timestamp", s.startTimestamp)
        .Str("snapshot_timestamp", s.startTimestamp)
        .Str("status_timestamp", s.startTimestamp)
        .Str("status_detail", "")
        .Null("machineimage_name")
        .Null("platform")
        .End();
}

void writeAttachment(const Call& call, JsonOut& out, const ClassicAttachment& a) {
    out.Begin().Null("account").Str("name", a.name).Str("uri", ComputeUrl("/storage/attachment" + a.name));
    out.Int("index", a.index)
        .Str("instance_name", a.instanceName)
        .Str("storage_volume_name", a.storageVolumeName)
        .Str("state", a.state)
        .Bool("readonly", false)
        .Null("hypervisor")
        .End();
    (void)call;
}

std::string instanceJson(const Call& call, const ClassicInstance& vm) {
    JsonOut out;
    writeInstance(call, out, vm);
    return out.Text();
}

// One element of an orchestration's "objects": the template as it was sent
// and, in "health", the instance it launched as it is now.
std::string orchestrationObjectJson(Call& call, const ClassicOrchestration& o, const ClassicOrchestrationObject& x) {
    // Every value below is built with d's allocator, and text copies its string into it, so
    // nothing in the document points at x, o or a temporary. AddMember takes the value over and
    // leaves the variable it came from null, so none of them can be used a second time.
    rapidjson::Document d;
    auto& alloc = d.GetAllocator();
    auto text = [&alloc](const std::string& s) { return rapidjson::Value(s.c_str(), alloc); };
    d.SetObject();
    d.AddMember("label", text(x.label), alloc);
    d.AddMember("type", text(x.type), alloc);
    // The object's name is the orchestration's full name with the label added, so
    // "/Compute-d/u/orch" and "vm" give "/Compute-d/u/orch/vm". A name sent with the object is
    // accepted in the body but not used.
    d.AddMember("name", text(o.name + "/" + x.label), alloc);
    d.AddMember("orchestration", text(o.name), alloc);
    d.AddMember("persistent", false, alloc);
    d.AddMember("version", 1, alloc);
    rapidjson::Document templ(&alloc);
    templ.Parse(x.templateJson.c_str());
    rapidjson::Value templateValue(rapidjson::kObjectType);
    // If the stored text does not parse, the template shows as an empty object rather than
    // spoiling the whole reply.
    if (!templ.HasParseError()) templateValue.CopyFrom(templ, alloc);
    d.AddMember("template", templateValue, alloc);
    rapidjson::Value health(rapidjson::kObjectType);
    // There is no instance while the orchestration has launched none, or once the instance is
    // gone; health then has a status but no object. The instance is only looked up, so reading an
    // orchestration does not move its instances on.
    const ClassicInstance* vm = x.instanceName.empty() ? nullptr : findLive(call.state.instances, x.instanceName);
    // The orchestration's state decides this, not the instance's. Whatever is neither active nor
    // error reads as inactive, so "activating" does too.
    health.AddMember("status", text(o.state == "active" ? "active" : o.state == "error" ? "error" : "inactive"), alloc);
    if (vm) {
        rapidjson::Document inst(&alloc);
        std::string json = instanceJson(call, *vm);
        inst.Parse(json.c_str());
        rapidjson::Value object;
        object.CopyFrom(inst, alloc);
        health.AddMember("object", object, alloc);
    }
    d.AddMember("health", health, alloc);
    return Serialize(d);
}

void writeOrchestration(Call& call, JsonOut& out, const ClassicOrchestration& o) {
    out.Begin();
    common(out, call, "/platform/v1/orchestration", o.name);
    out.Str("user", containerOf(o.name))
        .Str("description", o.description)
        .Str("desired_state", o.desiredState)
        .Str("status", o.state)
        .Int("version", 1)
        .Str("time_created", "2023-06-01T10:00:00Z")
        .Str("time_updated", "2023-06-01T10:00:00Z")
        .Null("time_audited")
        .BeginArray("relationships")
        .EndArray()
        .Begin("schedule")
        .Str("start_time", "2023-06-01T10:00:00Z")
        .Null("stop_time")
        .End()
        .BeginArray("objects");
    // Each element is finished JSON text, so it goes in raw; as a string it would be quoted and
    // escaped.
    for (const auto& x : o.objects) out.Raw(orchestrationObjectJson(call, o, x));
    out.EndArray().End();
}

void writeRebootRequest(const Call& call, JsonOut& out, const ClassicRebootRequest& r) {
    out.Begin().Str("name", r.name).Str("uri", ComputeUrl("/rebootinstancerequest" + r.name));
    out.Str("instance", r.instance)
        .Str("instance_id", lastSegment(r.instance))
        .Bool("hard", r.hard)
        .Str("state", r.state)
        .Str("creation_time", "2023-06-01T10:00:00Z")
        .Str("error_reason", "")
        .End();
    (void)call;
}

// Adds a new object and answers 201 with it as the service shows it.
template <class T, class Write>
Reply created(Call& call, std::vector<T>& items, const T& object, Write write) {
    items.push_back(object);
    JsonOut out;
    // Written without going through the collection's read, so the creation reply uses up none of
    // the polls that move the object to its next state.
    write(call, out, items.back());
    return computeReply(201, out.Text());
}

// ---- lifecycles ----

void dropInstance(Call& call, const ClassicInstance& vm) {
    for (auto& a : call.state.attachments)
        if (a.instanceName == vm.name) a.gone = true;
    for (auto& ip : call.state.ipAssociations)
        if (ip.vcable == vm.vcableId) ip.gone = true;
}

// The instance's address arrives a while after it runs, and with it the
// public IP of a NAT pool interface.
void fillIp(Call& call, ClassicInstance& vm) {
    // Clearing pendingIp is what makes this happen once: readInstance calls it only while an
    // address is pending, so a later stop and start neither changes the address nor adds a second
    // association.
    vm.ip = vm.pendingIp;
    vm.pendingIp.clear();
    auto eth0 = vm.networking.find("eth0");
    // The association depends on eth0 alone and on the pool itself; an instance without eth0, or
    // with a reservation there, still gets its private address and nothing more.
    if (eth0 == vm.networking.end() || eth0->second.nat != kNatPool) return;
    ClassicIpAssociation a;
    a.name = containerOf(vm.name) + "/" + call.NextUuid();
    // The vcable ties the association to the instance: clients can filter associations by it, and
    // dropInstance finds the ones to drop through it.
    a.vcable = vm.vcableId;
    a.ip = publicIp(call.serial);
    call.state.ipAssociations.push_back(a);
}

// This is the instance collection's read hook. A false result tells getObject and listObjects to
// treat the instance as absent.
bool readInstance(Call& call, ClassicInstance& vm) {
    if (!Read(vm)) {
        dropInstance(call, vm);
        return false;
    }
    // Checked after Read, so the read that first finds the instance running already counts. With
    // ipPolls at 2, two running reads show no address and the third shows it; with 0 the first one
    // does. Reads in other states do not count.
    if (vm.state == "running" && !vm.pendingIp.empty()) {
        if (vm.ipReadsLeft > 0)
            --vm.ipReadsLeft;
        else
            fillIp(call, vm);
    }
    return true;
}

// ---- the collections ----

struct Collection {
    std::string root;             // "/storage/volume"
    std::string singular;         // "StorageVolume": operations GetStorageVolume, CreateStorageVolume, ...
    std::string plural;           // "StorageVolumes": ListStorageVolumes
    // Decides how a path becomes a name: the rest of the path as it is, or without its leading
    // slash for bare names. Collections with bare names also have no directory listing and no
    // check of who may see what.
    bool containerised = true;    // names below "/Compute-<domain>/<user>/"; else bare ("oc3")
    bool publicReadable = false;  // "/oracle/public/" readable too
    // False makes GET answer that the method is not allowed, for collections that can only be
    // posted to.
    bool readable = true;
    // The query keys a list accepts; others are refused. A key added here also needs a branch in
    // field, because the field functions return their last member for a key they do not name.
    std::set<std::string> filters;
    std::function<std::vector<ClassicObject*>(ClassicTenancyState&)> items;
    std::function<void(Call&, JsonOut&, ClassicObject&)> write;
    std::function<std::string(const ClassicObject&, const std::string&)> field;
    // Whether the object carries a tag, for the "tags" filter.
    std::function<bool(const ClassicObject&, const std::string&)> tagged;
    // Moves the object's lifecycle on by one read. False means it has ended and must not be
    // written.
    std::function<bool(Call&, ClassicObject&)> read;
    // POST to the root or to one of the account's containers (given, else empty).
    std::string createOperation;
    // The container comes with its trailing slash, or empty for a POST to the root, where relative
    // names cannot be resolved and are refused.
    std::function<Reply(Call&, const std::string& container)> create;
    std::function<Reply(Call&, ClassicObject&)> update;
    std::function<Reply(Call&, ClassicObject&)> remove;
};

// Builds a row that can be read and nothing else: no filters, no create, update or remove. The
// table then adds what a collection has beyond that.
template <class T>
Collection collection(const std::string& root, const std::string& singular, const std::string& plural,
                      std::vector<T> ClassicTenancyState::*member, void (*write)(Call&, JsonOut&, const T&)) {
    Collection c;
    c.root = root;
    c.singular = singular;
    c.plural = plural;
    // The vector is named by a member pointer and not by reference, because the table is shared
    // while the state comes with each call. The pointers returned are good only until that vector
    // grows.
    c.items = [member](ClassicTenancyState& s) {
        std::vector<ClassicObject*> out;
        for (auto& x : s.*member) out.push_back(&x);
        return out;
    };
    c.write = [write](Call& call, JsonOut& out, ClassicObject& x) { write(call, out, static_cast<const T&>(x)); };
    c.field = [](const ClassicObject&, const std::string&) { return std::string(); };
    c.read = [](Call&, ClassicObject& x) { return Read(x); };
    return c;
}

// Writers with a const Call, adapted.
template <class T, void (*W)(const Call&, JsonOut&, const T&)>
void writer(Call& call, JsonOut& out, const T& x) {
    W(call, out, x);
}

// ---- request bodies ----

const std::vector<BodyField>& nicFields() {
    // Built at the first call and shared from then on. The table says what a body may hold, not
    // what is kept: planNetworking reads seclists, nat, ipnetwork, ip and vnic, and the rest is
    // accepted and dropped.
    static const std::vector<BodyField> fields = {
        Optional("seclists", BodyKind::TextArray),
        Optional("nat", BodyKind::Texts),
        Optional("ipnetwork", BodyKind::Text),
        Optional("ip", BodyKind::Text),
        Optional("vnic", BodyKind::Text),
        Optional("vnicsets", BodyKind::TextArray),
        Optional("is_default_gateway", BodyKind::Flag),
        Optional("dns", BodyKind::TextArray),
        Optional("name_servers", BodyKind::TextArray),
        Optional("search_domains", BodyKind::TextArray),
        Optional("model", BodyKind::Text),
        Optional("address", BodyKind::TextArray),
        Optional("vethernet", BodyKind::Text),
    };
    return fields;
}

const std::vector<BodyField>& instanceFields() {
    // As with the interfaces, some members are accepted without effect. tags, hostname,
    // placement_requirements, reverse_dns, desired_state and entry are not read by planInstance,
    // and the hostname shown later comes from the label.
    static const std::vector<BodyField> fields = {
        Required("shape", BodyKind::Text),
        Required("name", BodyKind::Text),
        Optional("label", BodyKind::Text),
        Optional("imagelist", BodyKind::Text),
        Optional("sshkeys", BodyKind::TextArray),
        Optional("networking", BodyKind::AnyObject),
        Optional("attributes", BodyKind::AnyObject),
        Optional("storage_attachments", BodyKind::Objects,
                 {Required("index", BodyKind::Number), Required("volume", BodyKind::Text)}),
        Optional("boot_order", BodyKind::Numbers),
        Optional("tags", BodyKind::TextArray),
        Optional("hostname", BodyKind::Text),
        Optional("placement_requirements", BodyKind::TextArray),
        Optional("reverse_dns", BodyKind::Flag),
        Optional("desired_state", BodyKind::Text),
        Optional("entry", BodyKind::Number),
    };
    return fields;
}

// Carries what planInstance worked out until launch puts it into the tenancy. Keeping the two
// steps apart is what lets a request with several instances be refused without leaving some of
// them behind.
struct InstancePlan {
    ClassicInstance vm;
    std::vector<ClassicAttachment> attachments;
};

// Returns false so that a check can store its reply and leave in one statement. refused has no
// meaning after a planning function returned true.
bool refuse(Reply& refused, Reply reply) {
    refused = std::move(reply);
    return false;
}

// Fills vm.networking with full names in place of the relative ones sent. An interface is added
// once its own checks have passed; on a refusal vm may hold earlier ones, which is harmless as the
// plan is then thrown away.
bool planNetworking(Call& call, const rapidjson::Value& networking, const std::string& container, ClassicInstance& vm,
                    Reply& refused) {
    for (auto it = networking.MemberBegin(); it != networking.MemberEnd(); ++it) {
        const std::string nicName(it->name.GetString(), it->name.GetStringLength());
        // Exactly "eth" and one digit from 0 to 7, so "eth8", "eth10" and "ETH0" are refused. The
        // length is tested first, which makes nicName[3] a valid index.
        if (nicName.size() != 4 || nicName.compare(0, 3, "eth") != 0 || nicName[3] < '0' || nicName[3] > '7')
            return refuse(refused, BadRequest("Invalid interface name networking." + nicName));
        if (!it->value.IsObject()) return refuse(refused, BadRequest("networking." + nicName + " must be an object"));
        // The instance's field table leaves the content of networking open, because the member
        // names are interface names; the members of each interface are therefore checked here. The
        // prefix makes a message name the full path, such as "networking.eth0.".
        std::string why = CheckBodyMembers(it->value, nicFields(), "networking." + nicName + ".");
        if (!why.empty()) return refuse(refused, BadRequest(why));
        ClassicNic nic;
        for (const auto& s : BodyTexts(it->value, "seclists")) {
            std::string full;
            if (!named(call.state.secLists, container, s, full))
                return refuse(refused, BadRequest("Security list " + s + " does not exist"));
            nic.seclists.push_back(full);
        }
        const std::string network = BodyText(it->value, "ipnetwork");
        if (!network.empty()) {
            if (!named(call.state.ipNetworks, container, network, nic.ipnetwork))
                return refuse(refused, BadRequest("IP network " + network + " does not exist"));
        }
        // nat may be one text or several. All are checked, and since the interface holds a single
        // string the last one stays.
        for (const auto& nat : BodyTexts(it->value, "nat")) {
            if (nat != kNatPool && !startsWith(nat, "ipreservation:") && !startsWith(nat, "network/v1/ipreservation:"))
                return refuse(refused, BadRequest("Invalid nat " + nat + " of networking." + nicName));
            nic.nat = nat;
        }
        // Compared after both were resolved, so a request naming an unknown security list or
        // network hears about that first.
        if (!nic.ipnetwork.empty() && !nic.seclists.empty())
            return refuse(refused, BadRequest("networking." + nicName + " takes seclists or an ipnetwork, not both"));
        nic.ip = BodyText(it->value, "ip");
        nic.vnic = BodyText(it->value, "vnic");
        vm.networking[nicName] = nic;
    }
    return true;
}

bool planAttributes(const rapidjson::Value& attributes, ClassicInstance& vm, Reply& refused) {
    const rapidjson::Value* userdata = BodyMember(attributes, "userdata");
    if (!userdata) return true;
    if (!userdata->IsObject()) return refuse(refused, BadRequest("attributes.userdata must be an object"));
    // Set by the presence of userdata, not by its content, so an empty object is remembered as
    // well. Without userdata the function has already returned and the instance shows none.
    vm.hasUserdata = true;
    if (const rapidjson::Value* rdp = BodyMember(*userdata, "enable_rdp")) {
        if (!rdp->IsBool()) return refuse(refused, BadRequest("attributes.userdata.enable_rdp must be a boolean"));
        vm.enableRdp = rdp->GetBool();
    }
    if (const rapidjson::Value* password = BodyMember(*userdata, "administrator_password")) {
        if (!password->IsString())
            return refuse(refused, BadRequest("attributes.userdata.administrator_password must be a string"));
        vm.administratorPassword = password->GetString();
    }
    return true;
}

// One instance of a launch plan or an orchestration, checked against the
// tenancy; nothing is created yet.
bool planInstance(Call& call, const rapidjson::Value& given, const std::string& container, InstancePlan& plan,
                  Reply& refused) {
    // The checks run in a fixed order, and the first that fails decides the reply. Everything
    // found goes into plan, while the tenancy's collections stay as they are; the pointers taken
    // into them below rely on that.
    std::string why = CheckBodyMembers(given, instanceFields());
    if (!why.empty()) return refuse(refused, BadRequest(why));
    ClassicInstance& vm = plan.vm;
    const std::string name = BodyText(given, "name");
    std::string full;
    if (!resolveName(container, name, full) || !ownName(call, full))
        return refuse(refused, BadRequest("Invalid instance name " + name));
    vm.shape = BodyText(given, "shape");
    bool shapeFound = false;
    for (const auto& s : call.state.shapes) shapeFound = shapeFound || (!s.gone && s.name == vm.shape);
    if (!shapeFound) return refuse(refused, BadRequest("Shape " + vm.shape + " does not exist"));
    const std::string imagelist = BodyText(given, "imagelist");
    if (!imagelist.empty()) {
        // The image's full name lands in vm.imagelist even if the request gave a relative one.
        if (!named(call.state.images, container, imagelist, vm.imagelist))
            return refuse(refused, BadRequest("Image list " + imagelist + " does not exist"));
        // findLive cannot come back empty here, since named has just found a live image under this
        // very name.
        vm.platform = findLive(call.state.images, vm.imagelist)->platform;
    }
    // Taken from the name before the uuid is added, so "/Compute-d/u/web1" gets the label "web1".
    // Afterwards the last segment would be the uuid.
    vm.label = BodyMember(given, "label") ? BodyText(given, "label") : lastSegment(full);
    for (const auto& key : BodyTexts(given, "sshkeys")) {
        std::string keyName;
        if (!named(call.state.sshKeys, container, key, keyName))
            return refuse(refused, BadRequest("SSH key " + key + " does not exist"));
        vm.sshkeys.push_back(keyName);
    }
    if (const rapidjson::Value* networking = BodyMember(given, "networking"))
        if (!planNetworking(call, *networking, container, vm, refused)) return false;
    if (const rapidjson::Value* attributes = BodyMember(given, "attributes"))
        if (!planAttributes(*attributes, vm, refused)) return false;

    // Keyed by index, which makes a repeated index easy to spot, lets boot_order find its volumes
    // and puts the attachments in index order. The pointers stay valid because planning adds no
    // volumes.
    std::map<int, const ClassicVolume*> byIndex;
    if (const rapidjson::Value* storage = BodyMember(given, "storage_attachments")) {
        for (const auto& a : storage->GetArray()) {
            double index = BodyNumber(a, "index", 0);
            const std::string volume = BodyText(a, "volume");
            std::string volumeName;
            // The range has to be checked before the casts to int below: converting a double that
            // does not fit into an int is undefined behaviour.
            if (!integral(index) || index < 1 || index > kMaxAttachmentIndex)
                return refuse(refused, BadRequest("storage_attachments index must be from 1 to 10"));
            if (byIndex.count(static_cast<int>(index)))
                return refuse(refused,
                              BadRequest("storage_attachments index " + std::to_string(int(index)) + " is repeated"));
            const ClassicVolume* v = named(call.state.volumes, container, volume, volumeName);
            if (!v) return refuse(refused, BadRequest("Storage volume " + volume + " does not exist"));
            if (v->state != "Online")
                return refuse(refused, Conflict("Storage volume " + volumeName + " is not Online"));
            if (attachmentOfVolume(call, volumeName))
                return refuse(refused, Conflict("Storage volume " + volumeName + " is already attached"));
            // Two spellings of one volume, relative and full, lead to the same object, so
            // comparing pointers catches both.
            for (const auto& other : byIndex)
                if (other.second == v)
                    return refuse(refused, BadRequest("Storage volume " + volumeName + " is repeated"));
            byIndex[static_cast<int>(index)] = v;
        }
    }
    if (const rapidjson::Value* bootOrder = BodyMember(given, "boot_order")) {
        for (const auto& b : bootOrder->GetArray()) {
            double index = b.GetDouble();
            auto it = integral(index) ? byIndex.find(static_cast<int>(index)) : byIndex.end();
            // boot_order refers to the indexes of this request's storage_attachments. With volumes
            // at 1 and 2 of which only 1 is bootable, [1] passes, while [2] and [3] are both
            // refused.
            if (it == byIndex.end() || !it->second->bootable)
                return refuse(refused, BadRequest("boot_order names no bootable storage attachment"));
            vm.bootOrder.push_back(static_cast<int>(index));
            if (vm.imagelist.empty()) vm.platform = it->second->imagelist.empty() ? vm.platform : "linux";
        }
    }
    // Comes after boot_order has been read, because a bootable volume listed there makes up for a
    // missing imagelist. Attaching such a volume without listing it is not enough.
    if (vm.imagelist.empty() && vm.bootOrder.empty())
        return refuse(refused, BadRequest("An instance needs an imagelist or a bootable storage volume in boot_order"));

    vm.id = call.NextUuid();
    // The name sent is only the first part: "/Compute-d/u/web1" becomes
    // "/Compute-d/u/web1/<uuid>". Two launches with the same name therefore do not collide, and no
    // check for an existing name is needed.
    vm.name = full + "/" + vm.id;
    vm.vcableId = containerOf(full) + "/" + call.NextUuid();
    for (const auto& entry : byIndex) {
        ClassicAttachment a;
        a.name = vm.name + "/" + call.NextUuid();
        // Disks given at launch are attached from the start and have no lifecycle to go through,
        // unlike those made by createAttachment, which begin as "attaching".
        a.state = "attached";
        a.index = entry.first;
        a.instanceName = vm.name;
        a.storageVolumeName = entry.second->name;
        plan.attachments.push_back(a);
    }
    return true;
}

// The reference returned points into the instances vector and is void after the next launch, so
// both callers use it up within the same expression.
ClassicInstance& launch(Call& call, InstancePlan& plan) {
    ClassicInstance& vm = plan.vm;
    const std::string& end = call.options.instanceEndState;
    Start(vm, "starting", {end}, call.options.pollsPerStep);
    // An instance meant to end in another state, such as an error, never gets a pending address
    // and so shows a null ip throughout.
    if (end == "running") {
        vm.pendingIp = privateIp(call.serial);
        vm.ipReadsLeft = call.options.ipPolls;
    }
    // These must be in the tenancy before the caller writes the instance, because writeInstance
    // collects storage_attachments from there.
    for (auto& a : plan.attachments) call.state.attachments.push_back(a);
    call.state.instances.push_back(vm);
    return call.state.instances.back();
}

// POST of a launch plan: {"instances": [...]}; all are checked before any
// is launched.
Reply createLaunchPlan(Call& call, const std::string& container) {
    rapidjson::Document body;
    Reply refused;
    static const std::vector<BodyField> fields = {
        Required("instances", BodyKind::Objects, instanceFields()),
        Optional("relationships", BodyKind::Objects,
                 {Required("type", BodyKind::Text), Required("instances", BodyKind::TextArray)}),
    };
    // ReadBody has checked the required members, which is why body["instances"] can be used
    // without looking whether it exists.
    if (!ReadBody(call, fields, body, refused)) return refused;
    const auto& specs = body["instances"].GetArray();
    if (specs.Empty()) return BadRequest("instances must not be empty");
    std::vector<InstancePlan> plans(specs.Size());
    // A refusal of the last instance leaves the earlier ones unlaunched, because launching waits
    // for the second loop.
    for (rapidjson::SizeType i = 0; i < specs.Size(); ++i)
        if (!planInstance(call, specs[i], container, plans[i], refused)) return refused;
    JsonOut out;
    // relationships in a request are checked for their form and not used; the reply holds an empty
    // list in any case.
    out.Begin().BeginArray("relationships").EndArray().BeginArray("instances");
    for (auto& plan : plans) out.Raw(instanceJson(call, launch(call, plan)));
    out.EndArray().End();
    return computeReply(201, out.Text());
}

// A DELETE: the object reads in `state` a few more times, then answers 404.
Reply deleteWithState(Call& call, ClassicObject& object, const char* state) {
    if (!IsDeleting(object)) StartDeletion(object, state, call.options.deletePolls);
    return NoContent();
}

// The body is judged before the instance's state, so an invalid desired_state is a bad request
// even for an instance that is being deleted. tags are accepted and not stored.
Reply updateInstance(Call& call, ClassicObject& object) {
    auto& vm = static_cast<ClassicInstance&>(object);
    rapidjson::Document body;
    Reply refused;
    static const std::vector<BodyField> fields = {Required("desired_state", BodyKind::Text),
                                                  Optional("tags", BodyKind::TextArray)};
    if (!ReadBody(call, fields, body, refused)) return refused;
    const std::string desired = BodyText(body, "desired_state");
    if (desired != "running" && desired != "shutdown") return BadRequest("Invalid desired_state " + desired);
    if (IsDeleting(vm)) return Conflict("Instance " + vm.name + " is being deleted");
    if (vm.state == "error") return Conflict("Instance " + vm.name + " is in state error");
    // Compared with the state last asked for, not the one the instance is in. A repeated PUT
    // during "stopping" thus changes nothing and still answers with the instance, instead of
    // starting the transition over.
    if (desired != vm.desiredState) {
        vm.desiredState = desired;
        if (desired == "shutdown")
            Start(vm, "stopping", {"shutdown"}, call.options.pollsPerStep);
        else
            Start(vm, "starting", {"running"}, call.options.pollsPerStep);
    }
    return computeReply(200, instanceJson(call, vm));
}

// ---- volumes, snapshots, attachments ----

// A PUT takes the members of a POST but those naming a snapshot.
const std::vector<BodyField>& volumeFields(bool update) {
    static const std::vector<BodyField> change = {
        Required("size", BodyKind::Text),
        Required("properties", BodyKind::TextArray),
        Required("name", BodyKind::Text),
        Optional("description", BodyKind::Text),
        Optional("bootable", BodyKind::Flag),
        Optional("imagelist", BodyKind::Text),
        Optional("imagelist_entry", BodyKind::Number),
        Optional("tags", BodyKind::TextArray),
    };
    // Built from change by a function called on the spot, so a member added there is taken in both
    // requests. change has to stay above it, since it must exist when this one is initialised.
    static const std::vector<BodyField> create = [] {
        std::vector<BodyField> fields = change;
        for (const char* name : {"snapshot", "snapshot_id", "snapshot_account"})
            fields.push_back(Optional(name, BodyKind::Text));
        return fields;
    }();
    return update ? change : create;
}

// Both outputs may be written before a refusal, so a caller must not pass the fields of a volume
// that already exists; updateVolume uses locals for this reason.
bool readVolumeSizeAndProperties(const rapidjson::Value& body, int64_t& bytes, std::vector<std::string>& properties,
                                 Reply& refused) {
    const std::string size = BodyText(body, "size");
    // "10G" and "2T" are fine. "1500M" is not a whole number of gigabytes, "3T" is too large, and
    // "10GB" does not parse at all.
    if (!parseSize(size, bytes) || !validVolumeSize(bytes))
        return refuse(refused, BadRequest("Invalid size " + size + ": a volume takes 1G to 2048G in whole gigabytes"));
    properties = BodyTexts(body, "properties");
    if (properties.size() != 1 || !kVolumeProperties.count(properties[0]))
        return refuse(refused, BadRequest("properties must name one storage property"));
    return true;
}

Reply createVolume(Call& call, const std::string& container) {
    rapidjson::Document body;
    Reply refused;
    if (!ReadBody(call, volumeFields(false), body, refused)) return refused;
    ClassicVolume v;
    const std::string name = BodyText(body, "name");
    if (!resolveName(container, name, v.name) || !ownName(call, v.name)) return BadRequest("Invalid name " + name);
    // findLive and not named: a volume that is still being deleted keeps its name taken, and the
    // name is free again once it is gone.
    if (findLive(call.state.volumes, v.name)) return Conflict("Storage volume " + v.name + " already exists");
    if (!readVolumeSizeAndProperties(body, v.sizeBytes, v.properties, refused)) return refused;
    v.description = BodyText(body, "description");
    v.bootable = BodyFlag(body, "bootable", false);
    v.tags = BodyTexts(body, "tags");
    const std::string snapshot = BodyText(body, "snapshot");
    if (!snapshot.empty()) {
        const ClassicSnapshot* s = named(call.state.snapshots, container, snapshot, v.snapshot);
        if (!s) return BadRequest("Storage snapshot " + snapshot + " does not exist");
        if (s->state != "completed") return Conflict("Storage snapshot " + v.snapshot + " is not completed");
        // Compared with the size recorded in the snapshot, not with the current size of the volume
        // it came from, which may have grown since. An equal size is allowed.
        if (v.sizeBytes < s->sizeBytes) return BadRequest("size must be at least the snapshot's size");
    }
    const std::string imagelist = BodyText(body, "imagelist");
    if (!imagelist.empty()) {
        if (!named(call.state.images, container, imagelist, v.imagelist))
            return BadRequest("Image list " + imagelist + " does not exist");
        // A volume made from an image is bootable even if the request said bootable false, so this
        // has to come after the flag was read.
        v.bootable = true;
    }
    // The service writes a failed volume's status capitalised.
    const std::string end = call.options.volumeEndState == "error" ? "Error" : call.options.volumeEndState;
    Start(v, "Initializing", {end}, call.options.pollsPerStep);
    return created(call, call.state.volumes, v, writeVolume);
}

Reply updateVolume(Call& call, ClassicObject& object) {
    auto& v = static_cast<ClassicVolume&>(object);
    rapidjson::Document body;
    Reply refused;
    if (!ReadBody(call, volumeFields(true), body, refused)) return refused;
    // The full name is wanted: a PUT passes no container, so "vol1" does not match
    // "/Compute-d/u/vol1". This also rules out renaming.
    if (BodyText(body, "name") != v.name) return BadRequest("name must be the volume's own name " + v.name);
    int64_t bytes = 0;
    std::vector<std::string> properties;
    if (!readVolumeSizeAndProperties(body, bytes, properties, refused)) return refused;
    // The same size passes, which lets a client change the description or the bootable flag by
    // sending the current size again.
    if (bytes < v.sizeBytes) return BadRequest("The size of a storage volume cannot be reduced");
    if (IsDeleting(v) || v.state != "Online") return Conflict("Storage volume " + v.name + " is not Online");
    // Reached only when every check has passed, so a refused PUT leaves the volume as it was. No
    // lifecycle starts: the volume stays Online and the new size shows at once, also while it is
    // attached.
    v.sizeBytes = bytes;
    v.properties = properties;
    // A description left out is cleared, while bootable left out keeps its value. imagelist and
    // tags are accepted here without effect.
    v.description = BodyText(body, "description");
    v.bootable = BodyFlag(body, "bootable", v.bootable);
    JsonOut out;
    writeVolume(call, out, v);
    return computeReply(200, out.Text());
}

Reply deleteVolume(Call& call, ClassicObject& object) {
    // An attachment on its way out still blocks the deletion, so a client has to wait until it has
    // gone and not just until its own DELETE was answered.
    if (const ClassicAttachment* a = attachmentOfVolume(call, object.name))
        return Conflict("Storage volume " + object.name + " is attached to instance " + a->instanceName);
    return deleteWithState(call, object, "Deleting");
}

// The service keeps an instance's boot disk attached for as long as the
// instance lives.
Reply deleteAttachment(Call& call, ClassicObject& object) {
    const auto& a = static_cast<const ClassicAttachment&>(object);
    const ClassicInstance* vm = findLive(call.state.instances, a.instanceName);
    // With a bootOrder of {1}, the attachment at index 1 is refused and one at index 2 may go. If
    // the instance is being deleted, or is no longer there, the boot disk can be detached like any
    // other.
    if (vm && !IsDeleting(*vm) && std::count(vm->bootOrder.begin(), vm->bootOrder.end(), a.index))
        return Conflict("Storage attachment " + a.name + " holds the boot disk of instance " + vm->name);
    return deleteWithState(call, object, "detaching");
}

Reply createSnapshot(Call& call, const std::string& container) {
    rapidjson::Document body;
    Reply refused;
    static const std::vector<BodyField> fields = {
        Required("volume", BodyKind::Text),
        Optional("name", BodyKind::Text),
        Optional("description", BodyKind::Text),
        Optional("property", BodyKind::Text),
        Optional("tags", BodyKind::TextArray),
        Optional("machineimage_name", BodyKind::Text),
        Optional("parent_volume_bootable", BodyKind::FlagOrText),
    };
    if (!ReadBody(call, fields, body, refused)) return refused;
    ClassicSnapshot s;
    const std::string volume = BodyText(body, "volume");
    // The volume's full name goes into s.volume at this point, and the checks of the snapshot's
    // name below build on it.
    const ClassicVolume* v = named(call.state.volumes, container, volume, s.volume);
    if (!v || !ownName(call, s.volume)) return BadRequest("Storage volume " + volume + " does not exist");
    if (v->state != "Online") return Conflict("Storage volume " + s.volume + " is not Online");
    // A snapshot's name is its volume's, "/" and one more segment.
    const std::string name = BodyText(body, "name");
    // Asks whether name was sent at all, not whether it is empty: a missing name is made up, an
    // empty one is an error.
    if (!BodyMember(body, "name")) {
        s.name = s.volume + "/" + call.NextUuid();
    } else if (!resolveName(container, name, s.name) || !startsWith(s.name, s.volume + "/") ||
               s.name.find('/', s.volume.size() + 1) != std::string::npos) {
        return BadRequest("Invalid snapshot name " + name + ": it must be the volume's name, a slash and a name");
    }
    if (findLive(call.state.snapshots, s.name)) return Conflict("Storage snapshot " + s.name + " already exists");
    s.property = BodyText(body, "property");
    // The set is consulted only for a property that was sent. One left out stays empty and reads
    // as null.
    if (BodyMember(body, "property") && !kSnapshotProperties.count(s.property))
        return BadRequest("Invalid property " + s.property);
    s.description = BodyText(body, "description");
    s.parentVolumeBootable = BodyFlag(body, "parent_volume_bootable", v->bootable);
    // The size is fixed now. If the volume grows later, the snapshot keeps this value, and
    // createVolume measures new volumes against it.
    s.sizeBytes = v->sizeBytes;
    s.snapshotId = call.NextNumber();
    s.startTimestamp = Timestamp();
    Start(s, "creating", {call.options.snapshotEndState}, call.options.pollsPerStep);
    return created(call, call.state.snapshots, s, writeSnapshot);
}

Reply createAttachment(Call& call, const std::string& container) {
    rapidjson::Document body;
    Reply refused;
    static const std::vector<BodyField> fields = {
        Required("index", BodyKind::Number),
        Required("storage_volume_name", BodyKind::Text),
        Required("instance_name", BodyKind::Text),
        Optional("readonly", BodyKind::Flag),
    };
    if (!ReadBody(call, fields, body, refused)) return refused;
    ClassicAttachment a;
    const double index = BodyNumber(body, "index", 0);
    // Must come before the cast in the next step, for the same reason as in planInstance.
    if (!integral(index) || index < 1 || index > kMaxAttachmentIndex) return BadRequest("index must be from 1 to 10");
    a.index = static_cast<int>(index);
    const std::string instance = BodyText(body, "instance_name"), volume = BodyText(body, "storage_volume_name");
    // Any instance that is not being deleted will do; whether it runs makes no difference.
    const ClassicInstance* vm = named(call.state.instances, container, instance, a.instanceName);
    if (!vm) return BadRequest("Instance " + instance + " does not exist");
    const ClassicVolume* v = named(call.state.volumes, container, volume, a.storageVolumeName);
    if (!v) return BadRequest("Storage volume " + volume + " does not exist");
    if (v->state != "Online") return Conflict("Storage volume " + a.storageVolumeName + " is not Online");
    if (const ClassicAttachment* other = attachmentOfVolume(call, a.storageVolumeName))
        return Conflict("Storage volume " + a.storageVolumeName + " is already attached to " + other->instanceName);
    // An index counts per instance, so two instances may both use 1. As with volumes, an
    // attachment still detaching keeps its index until it is gone.
    for (const auto& other : call.state.attachments)
        if (!other.gone && other.instanceName == a.instanceName && other.index == a.index)
            return Conflict("Index " + std::to_string(a.index) + " of instance " + a.instanceName + " is in use");
    // Named below the instance, so a list of the container "<instance name>/" in this collection
    // returns the disks of that instance.
    a.name = a.instanceName + "/" + call.NextUuid();
    Start(a, "attaching", {call.options.attachmentEndState}, call.options.pollsPerStep);
    return created(call, call.state.attachments, a, writeAttachment);
}

// ---- orchestrations and reboots ----

Reply createOrchestration(Call& call, const std::string& container) {
    rapidjson::Document body;
    Reply refused;
    static const std::vector<BodyField> fields = {
        Required("name", BodyKind::Text),
        Required("objects", BodyKind::Objects,
                 {Required("label", BodyKind::Text), Required("type", BodyKind::Text),
                  Required("template", BodyKind::AnyObject), Optional("orchestration", BodyKind::Text),
                  Optional("persistent", BodyKind::Flag), Optional("description", BodyKind::Text),
                  Optional("name", BodyKind::Text), Optional("version", BodyKind::Number)}),
        Optional("desired_state", BodyKind::Text),
        Optional("description", BodyKind::Text),
        Optional("tags", BodyKind::TextArray),
        Optional("schedule", BodyKind::AnyObject),
        Optional("version", BodyKind::Number),
    };
    if (!ReadBody(call, fields, body, refused)) return refused;
    ClassicOrchestration o;
    const std::string name = BodyText(body, "name");
    if (!resolveName(container, name, o.name) || !ownName(call, o.name)) return BadRequest("Invalid name " + name);
    if (findLive(call.state.orchestrations, o.name)) return Conflict("Orchestration " + o.name + " already exists");
    // A missing desired_state means that the orchestration is stored and nothing is launched.
    o.desiredState = BodyMember(body, "desired_state") ? BodyText(body, "desired_state") : "inactive";
    if (o.desiredState != "active" && o.desiredState != "inactive" && o.desiredState != "suspend")
        return BadRequest("Invalid desired_state " + o.desiredState);
    o.description = BodyText(body, "description");
    std::vector<InstancePlan> plans;
    // Templates are planned in full even when nothing will be launched, so a faulty one is refused
    // at creation in either case. As in a launch plan, no instance exists until all of them have
    // passed.
    for (const auto& x : body["objects"].GetArray()) {
        ClassicOrchestrationObject object;
        object.label = BodyText(x, "label");
        object.type = BodyText(x, "type");
        if (object.type != "Instance") return BadRequest("Unsupported object type " + object.type);
        // The text of the template is kept as it was sent, because reads show it again, with its
        // relative names, rather than what the plan made of it.
        object.templateJson = Serialize(x["template"]);
        plans.emplace_back();
        if (!planInstance(call, x["template"], container, plans.back(), refused)) return refused;
        // plans and o.objects grow together, one entry each per turn, so that the index in the
        // launch loop below means the same object in both.
        o.objects.push_back(object);
    }
    if (o.desiredState == "active") {
        // The launched name ends in a uuid and cannot be derived from the template, so it is
        // stored here; orchestrationObjectJson needs it to find the instance.
        for (size_t i = 0; i < plans.size(); ++i) o.objects[i].instanceName = launch(call, plans[i]).name;
        Start(o, "activating", {call.options.orchestrationEndState}, call.options.pollsPerStep);
    } else {
        // Both "inactive" and "suspend" end up here: the status is "inactive" with no further
        // state to move to, while desired_state still shows what was asked for.
        Start(o, "inactive", {}, 1);
    }
    return created(call, call.state.orchestrations, o, writeOrchestration);
}

Reply createRebootRequest(Call& call, const std::string& container) {
    rapidjson::Document body;
    Reply refused;
    static const std::vector<BodyField> fields = {Required("instance", BodyKind::Text),
                                                  Optional("hard", BodyKind::Flag)};
    if (!ReadBody(call, fields, body, refused)) return refused;
    ClassicRebootRequest r;
    const std::string instance = BodyText(body, "instance");
    const ClassicInstance* vm = named(call.state.instances, container, instance, r.instance);
    if (!vm) return BadRequest("Instance " + instance + " does not exist");
    // The reboot is followed on the request object alone; the instance itself stays "running"
    // throughout.
    if (vm->state != "running") return Conflict("Instance " + r.instance + " is not running");
    r.hard = BodyFlag(body, "hard", false);
    r.name = r.instance + "/" + call.NextUuid();
    // Two steps follow, so a client polling the request sees "queued", then "processing", then the
    // final state from the options.
    Start(r, "queued", {"processing", call.options.rebootEndState}, call.options.pollsPerStep);
    return created(call, call.state.rebootRequests, r, writeRebootRequest);
}

// ---- the table ----

const std::vector<Collection>& collections() {
    // Built once and not changed afterwards. ResolveCompute puts pointers to its rows into
    // functions that run later, so the vector must neither be rebuilt nor grow after this.
    static const std::vector<Collection> table = [] {
        std::vector<Collection> t;

        Collection instances = collection("/instance", "Instance", "Instances", &ClassicTenancyState::instances,
                                          &writer<ClassicInstance, writeInstance>);
        instances.filters = {"state", "label", "shape"};
        // The last filter is the one without a comparison: a key that is neither state nor label
        // gives the shape. The same pattern is used by the other field functions below.
        instances.field = [](const ClassicObject& x, const std::string& key) {
            const auto& vm = static_cast<const ClassicInstance&>(x);
            return key == "state" ? vm.state : key == "label" ? vm.label : vm.shape;
        };
        // Replaces the plain Read, because an instance also has its address to fill in and its
        // attachments and associations to drop. Create stays unset, as instances come from launch
        // plans and orchestrations.
        instances.read = [](Call& call, ClassicObject& x) {
            return readInstance(call, static_cast<ClassicInstance&>(x));
        };
        instances.update = updateInstance;
        instances.remove = [](Call& call, ClassicObject& x) { return deleteWithState(call, x, "stopping"); };
        t.push_back(instances);

        Collection images = collection("/machineimage", "MachineImage", "MachineImages", &ClassicTenancyState::images,
                                       &writer<ClassicImage, writeImage>);
        images.publicReadable = true;
        t.push_back(images);
        // A second view of the same vector, so reading an image list and reading a machine image
        // work on one and the same object.
        Collection imageLists = collection("/imagelist", "ImageList", "ImageLists", &ClassicTenancyState::images,
                                           &writer<ClassicImage, writeImageList>);
        imageLists.publicReadable = true;
        t.push_back(imageLists);

        Collection shapes =
            collection("/shape", "Shape", "Shapes", &ClassicTenancyState::shapes, &writer<ClassicShape, writeShape>);
        shapes.containerised = false;
        t.push_back(shapes);

        t.push_back(collection("/sshkey", "SshKey", "SshKeys", &ClassicTenancyState::sshKeys,
                               &writer<ClassicSshKey, writeSshKey>));
        t.push_back(collection("/seclist", "SecList", "SecLists", &ClassicTenancyState::secLists,
                               &writer<ClassicSecList, writeSecList>));
        t.push_back(collection("/network/v1/ipnetwork", "IpNetwork", "IpNetworks", &ClassicTenancyState::ipNetworks,
                               &writer<ClassicIpNetwork, writeIpNetwork>));

        Collection associations =
            collection("/ip/association", "IpAssociation", "IpAssociations", &ClassicTenancyState::ipAssociations,
                       &writer<ClassicIpAssociation, writeIpAssociation>);
        associations.filters = {"vcable", "parentpool", "ip"};
        associations.field = [](const ClassicObject& x, const std::string& key) {
            const auto& a = static_cast<const ClassicIpAssociation&>(x);
            return key == "vcable" ? a.vcable : key == "parentpool" ? a.parentpool : a.ip;
        };
        t.push_back(associations);

        Collection volumes = collection("/storage/volume", "StorageVolume", "StorageVolumes",
                                        &ClassicTenancyState::volumes, &writer<ClassicVolume, writeVolume>);
        volumes.filters = {"status", "imagelist", "snapshot", "name", "tags"};
        // tags is missing from this function because fits sends it to tagged instead. Without
        // tagged it would fall through to the snapshot.
        volumes.field = [](const ClassicObject& x, const std::string& key) {
            const auto& v = static_cast<const ClassicVolume&>(x);
            return key == "status" ? v.state : key == "imagelist" ? v.imagelist : key == "name" ? v.name : v.snapshot;
        };
        volumes.tagged = [](const ClassicObject& x, const std::string& tag) {
            const auto& v = static_cast<const ClassicVolume&>(x);
            return std::find(v.tags.begin(), v.tags.end(), tag) != v.tags.end();
        };
        volumes.createOperation = "CreateStorageVolume";
        volumes.create = createVolume;
        volumes.update = updateVolume;
        volumes.remove = deleteVolume;
        t.push_back(volumes);

        Collection snapshots = collection("/storage/snapshot", "StorageSnapshot", "StorageSnapshots",
                                          &ClassicTenancyState::snapshots, &writer<ClassicSnapshot, writeSnapshot>);
        snapshots.filters = {"volume", "status"};
        snapshots.field = [](const ClassicObject& x, const std::string& key) {
            const auto& s = static_cast<const ClassicSnapshot&>(x);
            return key == "volume" ? s.volume : s.state;
        };
        snapshots.createOperation = "CreateStorageSnapshot";
        snapshots.create = createSnapshot;
        snapshots.remove = [](Call& call, ClassicObject& x) { return deleteWithState(call, x, "deleting"); };
        t.push_back(snapshots);

        Collection attachments =
            collection("/storage/attachment", "StorageAttachment", "StorageAttachments",
                       &ClassicTenancyState::attachments, &writer<ClassicAttachment, writeAttachment>);
        attachments.filters = {"storage_volume_name", "instance_name", "state"};
        attachments.field = [](const ClassicObject& x, const std::string& key) {
            const auto& a = static_cast<const ClassicAttachment&>(x);
            return key == "storage_volume_name" ? a.storageVolumeName
                   : key == "instance_name"     ? a.instanceName
                                                : a.state;
        };
        attachments.createOperation = "CreateStorageAttachment";
        attachments.create = createAttachment;
        attachments.remove = deleteAttachment;
        t.push_back(attachments);

        // Neither update nor remove is set, so an orchestration cannot be changed or deleted
        // through these paths.
        Collection orchestrations = collection("/platform/v1/orchestration", "Orchestration", "Orchestrations",
                                               &ClassicTenancyState::orchestrations, writeOrchestration);
        orchestrations.filters = {"status"};
        orchestrations.field = [](const ClassicObject& x, const std::string&) { return x.state; };
        orchestrations.createOperation = "CreateOrchestration";
        orchestrations.create = createOrchestration;
        t.push_back(orchestrations);

        Collection reboots =
            collection("/rebootinstancerequest", "RebootInstanceRequest", "RebootInstanceRequests",
                       &ClassicTenancyState::rebootRequests, &writer<ClassicRebootRequest, writeRebootRequest>);
        reboots.createOperation = "CreateRebootInstanceRequest";
        reboots.create = createRebootRequest;
        t.push_back(reboots);

        Collection plans = collection("/launchplan", "LaunchPlan", "LaunchPlans", &ClassicTenancyState::instances,
                                      &writer<ClassicInstance, writeInstance>);
        // The items and writer given above are there because collection needs some; with reading
        // switched off they go unused, and createLaunchPlan writes its own reply.
        plans.readable = false;
        plans.createOperation = "CreateLaunchPlan";
        plans.create = createLaunchPlan;
        t.push_back(plans);
        return t;
    }();
    return table;
}

// ---- reads ----

// Whether a path below a root lies in what the account may see (reading)
// or change: its own domain's containers and users, and for image
// collections "/oracle/public/".
bool reachable(const Call& call, const Collection& c, const std::string& rest, bool write) {
    std::vector<std::string> segs = SplitPath(rest);
    if (segs.empty()) return !write;
    if (segs[0] == domainContainer(call)) return segs.size() == 1 ? !write : call.state.IsUser(segs[1]);
    return c.publicReadable && !write && segs[0] == "oracle" && (segs.size() == 1 || segs[1] == "public");
}

Reply getObject(Call& call, const Collection& c, const std::string& rest) {
    if (call.request.Header("Accept") != kPlainType) return NotAcceptable();
    if (!call.request.query.empty()) return BadRequest("An object takes no query arguments");
    // rest begins with a slash and is not empty, as ResolveCompute has seen to, so for a shape
    // "/oc3" becomes "oc3" and substr(1) is in range.
    const std::string name = c.containerised ? rest : rest.substr(1);
    // An object out of reach gives the same kind of answer as one that does not exist, so the
    // reply does not tell the two apart.
    if (c.containerised && !reachable(call, c, name, false)) return NotFoundReply(c.singular + " " + name);
    for (ClassicObject* x : c.items(call.state)) {
        if (x->gone || x->name != name) continue;
        // The read may be the one that ends the object, and the loop is then left for the
        // not-found reply. Other objects are not read, so their lifecycles stand still.
        if (!c.read(call, *x)) break;
        JsonOut out;
        c.write(call, out, *x);
        return computeReply(200, out.Text());
    }
    return NotFoundReply(c.singular + " " + name);
}

Reply listNames(Call& call, const Collection& c, const std::string& prefix) {
    if (!c.containerised) return NotAcceptable();
    if (!call.request.query.empty()) return BadRequest("A directory listing takes no query arguments");
    if (!reachable(call, c, prefix, false)) return NotFoundReply(c.singular + " container " + prefix);
    std::set<std::string> names;
    const std::string domain = "/" + domainContainer(call) + "/";
    // The levels above the user containers are listed from the tenancy's domain and users rather
    // than from objects, so a user without any objects still has an entry.
    if (prefix == "/") {
        names.insert(domain);
        if (c.publicReadable) names.insert("/oracle/");
    } else if (prefix == domain) {
        for (const auto& user : call.state.users) names.insert(domain + user + "/");
    } else if (prefix == "/oracle/" && c.publicReadable) {
        names.insert("/oracle/public/");
    }
    for (ClassicObject* x : c.items(call.state)) {
        if (x->gone || x->name.size() <= prefix.size() || !startsWith(x->name, prefix)) continue;
        size_t slash = x->name.find('/', prefix.size());
        // Cuts the name after the next slash below the prefix. For "/Compute-d/u/",
        // "/Compute-d/u/web1/<uuid>" gives the container "/Compute-d/u/web1/", while
        // "/Compute-d/u/vol1" has no further slash and is listed whole. The set merges objects
        // that share a container and sorts the result.
        std::string child = slash == std::string::npos ? x->name : x->name.substr(0, slash + 1);
        if (reachable(call, c, child, false)) names.insert(child);
    }
    JsonOut out;
    out.Begin().BeginArray("result");
    for (const auto& name : names) out.Element(name);
    out.EndArray().End();
    return computeReply(200, out.Text(), true);
}

// "tags" matches an object that carries the tag; every other filter
// compares one member.
bool fits(const Collection& c, const ClassicObject& x, const std::string& key, const std::string& value) {
    if (key == "tags" && c.tagged) return c.tagged(x, value);
    return c.field(x, key) == value;
}

Reply listObjects(Call& call, const Collection& c, const std::string& prefix) {
    // The root of a containerised collection can only be listed as a directory; a list of objects
    // needs a container.
    if (c.containerised && prefix == "/") return NotAcceptable();
    if (c.containerised && !reachable(call, c, prefix, false))
        return NotFoundReply(c.singular + " container " + prefix);
    std::vector<std::pair<std::string, std::string>> args;
    if (!ParseQuery(call.request.query, args)) return BadRequest("Malformed query string");
    for (auto& a : args) {
        if (!c.filters.count(a.first)) return BadRequest("Invalid query parameter " + a.first);
        // One trailing slash on a filter's value is dropped, because stored names have none:
        // "/Compute-d/u/vol/" then matches the volume "/Compute-d/u/vol".
        if (!a.second.empty() && a.second.back() == '/') a.second.pop_back();
    }
    // "<name>/" lists the object of that name and what lies below it.
    const std::string exact = prefix.substr(0, prefix.size() - 1);
    std::vector<ClassicObject*> matched;
    for (ClassicObject* x : c.items(call.state)) {
        if (x->gone) continue;
        if (c.containerised &&
            ((x->name != exact && !startsWith(x->name, prefix)) || !reachable(call, c, x->name, false)))
            continue;
        bool ok = true;
        // The filters see each object as it was before this request, and those that do not match
        // are left unread, so a filtered list uses up no polls of the others.
        for (const auto& a : args) ok = ok && fits(c, *x, a.first, a.second);
        if (ok) matched.push_back(x);
    }
    JsonOut out;
    out.Begin().BeginArray("result");
    for (ClassicObject* x : matched)
        if (c.read(call, *x)) c.write(call, out, *x);
    out.EndArray().End();
    return computeReply(200, out.Text());
}

// Does not read the object, so a PUT or DELETE uses up no poll. Objects being deleted are found
// too; it is up to the handlers how to treat them.
ClassicObject* findObject(Call& call, const Collection& c, const std::string& name) {
    for (ClassicObject* x : c.items(call.state))
        if (!x->gone && x->name == name) return x;
    return nullptr;
}

Resolved answer(Reply reply) {
    Resolved r;
    r.reply = std::move(reply);
    return r;
}

// Names the operation and holds back the work: run is to be called later with a Call, and until
// then the tenancy is unchanged. answer is the counterpart for requests settled without an
// operation.
Resolved operation(const std::string& name, std::function<Reply(Call&)> run) {
    Resolved r;
    r.operation = name;
    r.run = std::move(run);
    return r;
}

}  // namespace

// Decides from the method and path alone, plus Accept for a GET of a container, which operation is
// meant. Checks of reach, query and body belong to the function it returns, so the operation has a
// name even when running it ends in a refusal.
Resolved ResolveCompute(Call& call) {
    const std::string& path = call.request.path;
    const Collection* c = nullptr;
    for (const auto& x : collections())
        if ((path == x.root || startsWith(path, x.root + "/")) && (!c || x.root.size() > c->root.size())) c = &x;
    if (!c) return answer(ClassicError(404, "Resource " + path + " does not exist"));
    const std::string rest = path.substr(c->root.size());
    // A root without its trailing slash is not a resource. From here on rest has at least its
    // leading slash, which getObject and listObjects rely on when they cut a character off.
    if (rest.empty() || rest.find("//") != std::string::npos)
        return answer(ClassicError(404, "Resource " + path + " does not exist"));
    const bool container = rest.back() == '/';
    const std::string& method = call.request.method;

    if (method == "GET") {
        if (!c->readable) return answer(MethodNotAllowed());
        // c points into the static table and rest is copied, so the function can outlive this
        // call's local variables.
        if (!container) return operation("Get" + c->singular, [c, rest](Call& k) { return getObject(k, *c, rest); });
        if (call.request.Header("Accept") == kDirectoryType)
            return operation("List" + c->singular + "Names", [c, rest](Call& k) { return listNames(k, *c, rest); });
        return operation("List" + c->plural, [c, rest](Call& k) { return listObjects(k, *c, rest); });
    }
    if (method == "POST") {
        if (!c->create || !container) return answer(MethodNotAllowed());
        return operation(c->createOperation, [c, rest](Call& k) -> Reply {
            if (k.request.Header("Accept") != kPlainType) return NotAcceptable();
            // The root, or one of the account's user containers, where relative names are taken.
            std::vector<std::string> segs = SplitPath(rest);
            // Exactly two segments, domain and user: a POST to the domain alone, or to something
            // deeper, is not found. reachable is asked for writing, which leaves the public
            // containers out.
            if (!segs.empty() && (segs.size() != 2 || !reachable(k, *c, rest, true)))
                return NotFoundReply(c->singular + " container " + rest);
            return c->create(k, segs.empty() ? std::string() : rest);
        });
    }
    const bool put = method == "PUT";
    if (put || method == "DELETE") {
        const auto& handler = put ? c->update : c->remove;
        // Tested before an operation is named, so a method the collection lacks, or one aimed at a
        // container, gets its answer here.
        if (!handler || container) return answer(MethodNotAllowed());
        return operation((put ? "Update" : "Delete") + c->singular, [c, rest, put](Call& k) -> Reply {
            if (k.request.Header("Accept") != kPlainType) return NotAcceptable();
            if (!k.request.query.empty()) return BadRequest("An object takes no query arguments");
            // Names are matched with their leading slash, which suits the containerised
            // collections; shapes, with their bare names, have no update or remove and do not get
            // this far.
            ClassicObject* x = reachable(k, *c, rest, true) ? findObject(k, *c, rest) : nullptr;
            if (!x) return NotFoundReply(c->singular + " " + rest);
            // Looked at after the object was found, so a DELETE with a body for an unknown name
            // answers that it does not exist.
            if (!put && !k.request.body.empty()) return BadRequest("A DELETE takes no body");
            return (put ? c->update : c->remove)(k, *x);
        });
    }
    return answer(MethodNotAllowed());
}

}  // namespace classic_internal
}  // namespace fakecloud
