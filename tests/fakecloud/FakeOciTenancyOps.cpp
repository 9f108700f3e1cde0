// The mutating routes of the fake tenancy, with the live API's paths, body
// members and lifecycle states.
#include "fakecloud/FakeOciTenancyOps.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "fakecloud/FakeBodyCheck.h"
#include "fakecloud/FakeLifecycle.h"
#include "fakecloud/FakeOciTenancyInternal.h"
#include "host/Clock.h"
#include "support/TestSecrets.h"

namespace fakecloud {

namespace {

using namespace tenancy_internal;

// The pseudo-state that closes a deletion: endLater and deleteImage put it last in the steps they
// schedule, after the state a reader is still meant to see.
const std::string kGone = OciResource::kGone;

// ---- replies ----

Reply invalid(const std::string& why) { return FakeOciTenancy::Error(400, "InvalidParameter", why); }
// Both 409 replies differ in their code alone: "Conflict" is for a relation that blocks the call,
// such as an attached volume, and "IncorrectState" for a lifecycle state that does. Callers that
// branch on the code depend on the right choice.
Reply conflict(const std::string& why) { return FakeOciTenancy::Error(409, "Conflict", why); }
Reply incorrectState(const std::string& why) { return FakeOciTenancy::Error(409, "IncorrectState", why); }
Reply notFound() { return FakeOciTenancy::NotFound(); }

// A 204 has no body, so the content type is cleared as well; the delete and detach handlers answer
// with it on success.
Reply noContent() {
    Reply r;
    r.status = 204;
    r.contentType.clear();
    return r;
}

// ---- request bodies ----

// The request body as a JSON object that satisfies the fields, else the
// service's 400 reply.
bool readBody(const OciCall& call, const std::vector<BodyField>& fields, rapidjson::Document& doc, Reply& error) {
    // An empty result from the check means the body passed. Handlers return early on false, so
    // past that point a member declared Required can be indexed directly, while an Optional one
    // may be absent and needs the Body helpers.
    const std::string why = CheckJsonBody(call.request.body, fields, doc);
    if (why.empty()) return true;
    error = invalid(why);
    return false;
}

// Compares exactly, letter case included: "full" does not match "FULL".
bool oneOf(const std::string& value, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (value == a) return true;
    return false;
}

// Adds string members to a serialized object.
std::string withStrings(const std::string& json, const std::vector<std::pair<std::string, std::string>>& values) {
    // Works by parsing the serialized text again, so the typed serializer needs no knowledge of
    // the added members. The input must be a JSON object, because members are removed from and
    // added to the root.
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    for (const auto& v : values) {
        // Passing the allocator makes rapidjson copy the text into the document; without it the
        // value would merely refer to the caller's string.
        rapidjson::Value key(v.first.c_str(), doc.GetAllocator());
        rapidjson::Value value(v.second.c_str(), doc.GetAllocator());
        // AddMember does not look for an equal name, so an existing member is dropped first;
        // otherwise the object would carry the name twice.
        doc.RemoveMember(v.first.c_str());
        doc.AddMember(key, value, doc.GetAllocator());
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// ---- state lookups ----

bool knownDomain(const OciCall& call, const std::string& name) {
    // The domain must belong to the region the call came in on, so a name that is valid in another
    // region is refused here.
    for (const auto& ad : call.state.availabilityDomains)
        if (ad.region == call.region && ad.name == name) return true;
    return false;
}

// A bucket's region is asked of the state through RegionOf and must equal the region of the call.
// A bucket elsewhere therefore counts as absent.
bool bucketHere(const OciCall& call, const std::string& name) {
    for (const auto& b : call.state.buckets)
        if (b.name == name && call.state.RegionOf(b) == call.region) return true;
    return false;
}

// Shapes are matched by name alone, without a region test. The pointer leads into the state's own
// vector and holds as long as that vector is not changed.
const OciShape* findShape(const OciCall& call, const std::string& name) {
    for (const auto& s : call.state.shapes)
        if (s.name == name) return &s;
    return nullptr;
}

// Attachments in use: neither detached nor gone.
bool inUse(const OciResource& r) { return !r.gone && r.lifecycleState != "DETACHED"; }

// An attachment in DETACHING still counts, as inUse excludes DETACHED and gone entries alone. A
// volume thus stays blocked for deletion or a second attachment until the detach has run through.
bool volumeAttached(const OciTenancyState& s, const std::string& volumeId) {
    for (const auto& a : s.volumeAttachments)
        if (inUse(a) && a.volumeId == volumeId) return true;
    return false;
}

// Same rule as volumeAttached, over the separate list that links boot volumes to instances. An
// ended instance no longer blocks its boot volume, since terminateInstance marks these attachments
// gone.
bool bootVolumeAttached(const OciTenancyState& s, const std::string& bootVolumeId) {
    for (const auto& a : s.bootVolumeAttachments)
        if (inUse(a) && a.bootVolumeId == bootVolumeId) return true;
    return false;
}

// The image a volume or backup comes from; none for block volumes.
std::string imageOf(const OciResource&) { return std::string(); }
// Overload resolution uses the static type, so callers must pass the concrete type. Through a
// reference to OciResource these overloads would be bypassed and the image id would come back
// empty.
std::string imageOf(const OciBootVolume& v) { return v.imageId; }
std::string imageOf(const OciBootVolumeBackup& b) { return b.imageId; }

// Ends a dependent resource at once, as a cascade of the service does.
void endNow(OciResource& r, const char* state) {
    // Pending steps are cleared along with the change; a step left over from creation could
    // otherwise replace the final state. Once gone is set, findLive and findHere pass the entry
    // by, although it stays in its vector.
    r.lifecycleState = state;
    r.upcomingStates.clear();
    r.gone = true;
}

// Moves r to its ending state now, and to the ended state and away on later
// reads, as the service's deletions do.
void endLater(OciResource& r, const char* ending, const char* ended, int pollsPerStep) {
    // The state is set before scheduling because Schedule hands the resource's current state on as
    // the starting point. With a volume the sequence is TERMINATING now, then TERMINATED, then
    // gone.
    r.lifecycleState = ending;
    FakeOciTenancyOps::Schedule(r, {ended, kGone}, pollsPerStep);
}

// As endLater, unless r is ending or ended already: false then, and r is left alone.
bool startEnding(OciResource& r, const char* ending, const char* ended, int pollsPerStep) {
    // A second delete must not restart the countdown, or a caller that repeats its request would
    // keep the resource alive. Callers that cascade to dependents use the result to do so once.
    if (r.lifecycleState == ending || r.lifecycleState == ended) return false;
    endLater(r, ending, ended, pollsPerStep);
    return true;
}

// Whether a new VNIC gets a public address: as asked, else as the subnet
// allows; an error reply when the subnet forbids what was asked.
bool publicAddress(const OciSubnet& subnet, const rapidjson::Value* details, bool& publicIp, Reply& error) {
    // Without details or without the flag, the subnet decides: an open subnet gives a public
    // address and a prohibiting one a private address. An explicit false is honoured on both. Just
    // one combination fails, an explicit true on a prohibiting subnet, since the default can never
    // ask for what the subnet forbids.
    publicIp =
        details ? BodyFlag(*details, "assignPublicIp", !subnet.prohibitPublicIpOnVnic) : !subnet.prohibitPublicIpOnVnic;
    if (publicIp && subnet.prohibitPublicIpOnVnic) {
        error = FakeOciTenancy::Error(400, "InvalidParameter", "The subnet prohibits public IP addresses");
        return false;
    }
    return true;
}

// Formats the project clock's time in UTC. The clock counts whole seconds, so the milliseconds are
// a fixed ".000". The text has 24 characters, well within the buffer.
std::string nowText() {
    time_t now = ocsdk::clock::Now();
    struct tm tm = {};
    gmtime_r(&now, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
    return buf;
}

// The digest is raw bytes and can contain a zero, so the string is built with an explicit size.
// For MD5 that is 16 bytes, which base64 turns into 24 characters.
std::string md5Base64(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    return base64(std::string(reinterpret_cast<const char*>(digest), size));
}

// One pass of percent-decoding, as the service applies it to a path
// segment; "+" stays "+".
bool decodePath(const std::string& in, std::string& out) { return percentDecode(in, out, false); }

// The live service's rule for a database administrator password: 9 to 30
// characters with two each of upper case, lower case, digits and "_", "#", "-".
bool strongAdminPassword(const std::string& p) {
    // The four minimums add up to 8, so a ninth character of one of these classes is still needed:
    // "AAbb11##" fails on length and "AAbb11##c" passes. A character outside the four classes,
    // such as "!" or a blank, fails at once, whatever the counts are.
    int upper = 0, lowerCase = 0, digits = 0, special = 0;
    // The loop variable is unsigned because the cctype functions are undefined for negative
    // values, which a plain char can hold for bytes above 127.
    for (unsigned char c : p) {
        if (std::isupper(c))
            ++upper;
        else if (std::islower(c))
            ++lowerCase;
        else if (std::isdigit(c))
            ++digits;
        else if (c == '_' || c == '#' || c == '-')
            ++special;
        else
            return false;
    }
    return p.size() >= 9 && p.size() <= 30 && upper >= 2 && lowerCase >= 2 && digits >= 2 && special >= 2;
}

// Letters and digits, beginning with a letter, at most maxLength long;
// hyphens too where allowed.
bool simpleName(const std::string& s, size_t maxLength, bool hyphens) {
    // The length and emptiness tests come before the look at the first character. With a limit of
    // 8 and no hyphens, "DB1" passes while "1DB", "MY-DB" and a nine-letter name fail.
    if (s.empty() || s.size() > maxLength || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && !(hyphens && c == '-')) return false;
    return true;
}

// Tag members may hold any keys, so the check asks for an object and nothing about its contents.
BodyField tags(const char* name) { return Optional(name, BodyKind::AnyObject); }

}  // namespace

// ---- FakeOciTenancyOps ----

FakeOciTenancyOps::FakeOciTenancyOps(FakeOciTenancy& tenancy, OciLifecycleOptions options)
    : m_tenancy(tenancy), m_options(std::move(options)) {
    // Registers every entry of the table with the tenancy. The lambda copies the member pointer
    // and keeps this, so the object has to outlive any request the tenancy may still dispatch to
    // these routes.
    for (const auto& r : routes()) {
        Handler handler = r.handler;
        m_tenancy.AddRoute({r.operation, r.method, r.service, r.path, r.required, r.optional, false,
                            [this, handler](OciCall& call) { return (this->*handler)(call); }});
    }
}

// Returns a copy made under the lock. A handler that needs several settings takes one copy at its
// start, so a concurrent SetOptions cannot give it a mix of old and new values. Must not be called
// with m_mutex held, as the mutex is not recursive.
OciLifecycleOptions FakeOciTenancyOps::Options() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

// Takes effect for requests that read the options afterwards. Steps already scheduled on a
// resource were built from the earlier values and are not rewritten here.
void FakeOciTenancyOps::SetOptions(const OciLifecycleOptions& options) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_options = options;
}

// Tells a missing object from one stored with no bytes, which Object alone cannot do.
bool FakeOciTenancyOps::HasObject(const std::string& bucket, const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_objects.count({bucket, name}) > 0;
}

// Gives an empty record when there is no such object. The result is a copy, so the caller can use
// it without the lock while other requests overwrite or delete the original.
OciStoredObject FakeOciTenancyOps::Object(const std::string& bucket, const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_objects.find({bucket, name});
    return it == m_objects.end() ? OciStoredObject() : it->second;
}

// The key is the pair of bucket and name, so listing a bucket means going through all stored
// objects and comparing the first half.
std::vector<std::string> FakeOciTenancyOps::ObjectNames(const std::string& bucket) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& o : m_objects)
        if (o.first.first == bucket) names.push_back(o.first.second);
    return names;
}

// Tests can call this directly and the PUT route ends here too; the bucket is not looked up, which
// is the route's task. Storing under an existing name replaces the bytes, and the etag changes
// even when the bytes are the same, because it comes from the counter.
void FakeOciTenancyOps::PutObject(const std::string& bucket, const std::string& name, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    OciStoredObject& o = m_objects[{bucket, name}];
    o.bytes = bytes;
    o.md5 = md5Base64(bytes);
    o.etag = "etag-" + std::to_string(++m_counter);
}

// Sets up later states without touching the present one: the caller assigns lifecycleState first.
// Since the steps live in the resource itself, call this before copying the resource into the
// state's vector, or the stored copy would stay in its first state.
void FakeOciTenancyOps::Schedule(OciResource& r, const std::vector<std::string>& steps, int pollsPerStep) {
    ScheduleLifecycle(r.upcomingStates, r.lifecycleState, steps, pollsPerStep);
}

// Builds the identifier from a running number: the counter at 7 gives "aaaaops000007", and beyond
// six digits the text just grows. The counter is shared with etags and CHAP secrets, so numbers
// can skip between two resources. It locks m_mutex, so callers must not hold it.
std::string FakeOciTenancyOps::nextId(const std::string& type, const OciCall& call) {
    const std::string code = regionCode(call.state, call.region);
    std::lock_guard<std::mutex> lock(m_mutex);
    char unique[32];
    std::snprintf(unique, sizeof unique, "aaaaops%06llu", static_cast<unsigned long long>(++m_counter));
    return OciId(type, unique, code);
}

// Common start of the resources made by these routes: fresh id, region of the call and the given
// first state. The time is a parameter so that resources born in one request can carry the same
// timestamp. It takes m_mutex through nextId, so the caller must not hold the lock.
template <class T>
T FakeOciTenancyOps::created(const std::string& type, const OciCall& call, const std::string& compartmentId,
                             const std::string& displayName, const std::string& lifecycleState,
                             const std::string& timeCreated) {
    T r = NewResource<T>(nextId(type, call), compartmentId, displayName, lifecycleState);
    r.timeCreated = timeCreated;
    r.region = call.region;
    return r;
}

// Creates the VNIC and its attachment as a pair; launchInstance and attachVnic share it and do the
// checking beforehand, since nothing here can refuse. The VNIC takes compartment and domain from
// the instance. The returned reference points into s.vnicAttachments and is good until that vector
// grows again.
OciVnicAttachment& FakeOciTenancyOps::addVnic(OciCall& call, const OciInstance& instance, const OciSubnet& subnet,
                                              const std::string& displayName, const std::string& hostnameLabel,
                                              bool publicIp, int nicIndex) {
    OciTenancyState& s = call.state;
    const int polls = Options().pollsPerStep;
    const size_t n = s.vnics.size();
    // An unnamed VNIC shows the name of its instance.
    const std::string name = displayName.empty() ? instance.displayName : displayName;
    OciVnic vnic = created<OciVnic>("vnic", call, instance.compartmentId, name, "PROVISIONING", nowText());
    vnic.availabilityDomain = instance.availabilityDomain;
    vnic.hostnameLabel = hostnameLabel;
    vnic.subnetId = subnet.id;
    vnic.privateIp = "10.0." + std::to_string(n / 250) + "." + std::to_string(2 + n % 250);
    if (publicIp) vnic.publicIp = "129.146." + std::to_string(n / 250) + "." + std::to_string(2 + n % 250);
    char mac[32];
    std::snprintf(mac, sizeof mac, "02:00:17:00:%02X:%02X", static_cast<unsigned>((n >> 8) & 0xFF),
                  static_cast<unsigned>(n & 0xFF));
    vnic.macAddress = mac;
    // Index 0 marks the primary VNIC, the one detachVnic refuses to remove.
    vnic.isPrimary = nicIndex == 0;
    Schedule(vnic, {"AVAILABLE"}, polls);

    OciVnicAttachment a =
        created<OciVnicAttachment>("vnicattachment", call, instance.compartmentId, "", "ATTACHING", vnic.timeCreated);
    a.availabilityDomain = instance.availabilityDomain;
    a.instanceId = instance.id;
    a.vnicId = vnic.id;
    a.subnetId = subnet.id;
    a.nicIndex = nicIndex;
    Schedule(a, {"ATTACHED"}, polls);
    // Both are complete and scheduled by now, because push_back stores copies; a change to the
    // locals after this would not reach the state.
    s.vnics.push_back(vnic);
    s.vnicAttachments.push_back(a);
    return s.vnicAttachments.back();
}

// ---- routes ----

const std::vector<FakeOciTenancyOps::RouteEntry>& FakeOciTenancyOps::routes() {
    using Ops = FakeOciTenancyOps;
    // Service names choose the endpoint a route answers on. Paths are regular expressions, and
    // their groups become call.captures, with the first group at index 1.
    const std::string core = "iaas", db = "database", os = "objectstorage";
    // Namespace and bucket are one segment each, but the last group takes the whole rest, because
    // object names may contain "/". The handlers decode the three groups themselves.
    const std::string object = "/n/" + kId + "/b/" + kId + "/o/(.+)";
    const std::vector<std::string> none;
    // Query arguments a termination may carry; listing them as optional lets the handler check
    // their values when present.
    const std::vector<std::string> preserve = {"preserveBootVolume", "preserveDataVolumesCreatedAtLaunch"};
    // Built on the first call and kept for the life of the process. Order of the columns:
    // operation, method, service, path, required arguments, optional arguments, handler. A new
    // operation needs an entry here, or its handler is not reached.
    static const std::vector<RouteEntry> table = {
        {"LaunchInstance", "POST", core, kApi + "/instances/?", none, none, &Ops::launchInstance},
        {"InstanceAction", "POST", core, kApi + "/instances/" + kId, {"action"}, none, &Ops::instanceAction},
        {"TerminateInstance", "DELETE", core, kApi + "/instances/" + kId, none, preserve, &Ops::terminateInstance},
        {"AttachVnic", "POST", core, kApi + "/vnicAttachments/?", none, none, &Ops::attachVnic},
        {"DetachVnic", "DELETE", core, kApi + "/vnicAttachments/" + kId, none, none, &Ops::detachVnic},
        {"CreateVolume", "POST", core, kApi + "/volumes/?", none, none, &Ops::createVolume},
        {"DeleteVolume", "DELETE", core, kApi + "/volumes/" + kId, none, none, &Ops::deleteVolume},
        {"CreateBootVolume", "POST", core, kApi + "/bootVolumes/?", none, none, &Ops::createBootVolume},
        {"DeleteBootVolume", "DELETE", core, kApi + "/bootVolumes/" + kId, none, none, &Ops::deleteBootVolume},
        {"AttachVolume", "POST", core, kApi + "/volumeAttachments/?", none, none, &Ops::attachVolume},
        {"GetVolumeAttachment", "GET", core, kApi + "/volumeAttachments/" + kId, none, none, &Ops::getVolumeAttachment},
        {"DetachVolume", "DELETE", core, kApi + "/volumeAttachments/" + kId, none, none, &Ops::detachVolume},
        {"CreateVolumeBackup", "POST", core, kApi + "/volumeBackups/?", none, none, &Ops::createVolumeBackup},
        {"DeleteVolumeBackup", "DELETE", core, kApi + "/volumeBackups/" + kId, none, none, &Ops::deleteVolumeBackup},
        {"CreateBootVolumeBackup", "POST", core, kApi + "/bootVolumeBackups/?", none, none,
         &Ops::createBootVolumeBackup},
        {"DeleteBootVolumeBackup", "DELETE", core, kApi + "/bootVolumeBackups/" + kId, none, none,
         &Ops::deleteBootVolumeBackup},
        // A trailing "/" is taken where the library sends one.
        {"CreateBackup", "POST", db, kApi + "/backups/?", none, none, &Ops::createBackup},
        {"DeleteBackup", "DELETE", db, kApi + "/backups/" + kId + "/?", none, none, &Ops::deleteBackup},
        {"RestoreDatabase", "POST", db, kApi + "/databases/" + kId + "/actions/restore/?", none, none,
         &Ops::restoreDatabase},
        {"LaunchDbSystem", "POST", db, kApi + "/dbSystems/?", none, none, &Ops::launchDbSystem},
        {"TerminateDbSystem", "DELETE", db, kApi + "/dbSystems/" + kId, none, none, &Ops::terminateDbSystem},
        {"CreateImage", "POST", core, kApi + "/images/?", none, none, &Ops::createImage},
        {"DeleteImage", "DELETE", core, kApi + "/images/" + kId, none, none, &Ops::deleteImage},
        {"PutObject", "PUT", os, object, none, none, &Ops::putObject},
        {"DeleteObject", "DELETE", os, object, none, none, &Ops::deleteObject},
    };
    return table;
}

// ---- compute ----

Reply FakeOciTenancyOps::launchInstance(OciCall& call) {
    // Describes the accepted body, nested objects included. Sizes and core counts may come as
    // numbers or as text, which is why they are read through BodyNumber later on.
    const std::vector<BodyField> fields = {
        Required("availabilityDomain", BodyKind::Text),
        Required("compartmentId", BodyKind::Text),
        Required("shape", BodyKind::Text),
        Required("sourceDetails", BodyKind::Object,
                 {Required("sourceType", BodyKind::Text), Optional("imageId", BodyKind::Text),
                  Optional("bootVolumeId", BodyKind::Text), Optional("bootVolumeSizeInGBs", BodyKind::NumberOrText),
                  Optional("kmsKeyId", BodyKind::Text)}),
        Optional("displayName", BodyKind::Text),
        Optional("shapeConfig", BodyKind::Object,
                 {Optional("ocpus", BodyKind::NumberOrText), Optional("memoryInGBs", BodyKind::NumberOrText)}),
        Optional("createVnicDetails", BodyKind::Object,
                 {Optional("subnetId", BodyKind::Text), Optional("assignPublicIp", BodyKind::Flag),
                  Optional("displayName", BodyKind::Text), Optional("hostnameLabel", BodyKind::Text),
                  Optional("privateIp", BodyKind::Text), Optional("skipSourceDestCheck", BodyKind::Flag),
                  Optional("nsgIds", BodyKind::Texts)}),
        Optional("subnetId", BodyKind::Text),
        Optional("metadata", BodyKind::Object,
                 {Optional("ssh_authorized_keys", BodyKind::Text), Optional("user_data", BodyKind::Text)}),
        Optional("faultDomain", BodyKind::Text),
        tags("freeformTags"),
        tags("definedTags"),
    };
    rapidjson::Document body;
    Reply error;
    if (!readBody(call, fields, body, error)) return error;
    // One snapshot of the options serves the whole request, so instance, boot volume and
    // attachment follow the same pace.
    const OciLifecycleOptions o = Options();
    OciTenancyState& s = call.state;

    // All checks come before the first change to the state. A refused launch therefore leaves no
    // stray volume, VNIC or attachment behind.
    const std::string compartment = BodyText(body, "compartmentId"), ad = BodyText(body, "availabilityDomain");
    if (!s.IsCompartment(compartment)) return notFound();
    if (!knownDomain(call, ad)) return invalid("Unknown availability domain " + ad);
    const OciShape* shape = findShape(call, BodyText(body, "shape"));
    if (!shape) return invalid("Unknown shape " + BodyText(body, "shape"));
    const rapidjson::Value* shapeConfig = BodyMember(body, "shapeConfig");
    // The two kinds of shape exclude each other's form: a flexible shape must say how many cores
    // it wants, and a fixed one must not bring a shapeConfig at all.
    if (shape->isFlexible && (!shapeConfig || !BodyMember(*shapeConfig, "ocpus")))
        return invalid("A flexible shape needs shapeConfig.ocpus");
    if (!shape->isFlexible && shapeConfig) return invalid("shapeConfig is for flexible shapes only");
    // The fallback of 1 lets an absent member pass, so just values that were given and lie below 1
    // are refused.
    if (shapeConfig && BodyNumber(*shapeConfig, "ocpus", 1) < 1) return invalid("shapeConfig.ocpus must be at least 1");
    if (shapeConfig && BodyNumber(*shapeConfig, "memoryInGBs", 1) < 1)
        return invalid("shapeConfig.memoryInGBs must be at least 1");

    const rapidjson::Value* vnicDetails = BodyMember(body, "createVnicDetails");
    // The subnet inside createVnicDetails takes precedence; the top-level member is read when that
    // one is missing or empty. When neither names a subnet the launch fails, as the primary VNIC
    // needs one.
    std::string subnetId = vnicDetails ? BodyText(*vnicDetails, "subnetId") : std::string();
    if (subnetId.empty()) subnetId = BodyText(body, "subnetId");
    if (subnetId.empty()) return invalid("Missing required member createVnicDetails.subnetId");
    OciSubnet* subnet = findHere(call, s.subnets, subnetId);
    if (!subnet) return notFound();
    // An empty domain marks a regional subnet, which fits an instance in any domain of the region.
    if (!subnet->availabilityDomain.empty() && subnet->availabilityDomain != ad)
        return invalid("The subnet is in another availability domain");
    bool publicIp = false;
    if (!publicAddress(*subnet, vnicDetails, publicIp, error)) return error;

    // Direct indexing is fine because sourceDetails is Required and readBody has passed;
    // rapidjson's operator[] must not be used for a name that may be missing.
    const rapidjson::Value& source = body["sourceDetails"];
    const std::string sourceType = BodyText(source, "sourceType");
    std::string imageId;
    int64_t bootSize = 0;
    // Stays null for a launch from an image. Below, this pointer decides whether a boot volume is
    // created or an existing one is attached.
    OciBootVolume* existingBoot = nullptr;
    if (sourceType == "image") {
        if (BodyText(source, "imageId").empty()) return invalid("Missing required member sourceDetails.imageId");
        OciImage* image = findHere(call, s.images, BodyText(source, "imageId"));
        if (!image) return notFound();
        if (image->lifecycleState != "AVAILABLE") return incorrectState("The image is not available");
        imageId = image->id;
        // Zero stands for "not given", but an explicit 0 must still be refused, so the range test
        // asks for the member itself and not for a non-zero value.
        bootSize = static_cast<int64_t>(BodyNumber(source, "bootVolumeSizeInGBs", 0));
        if (BodyMember(source, "bootVolumeSizeInGBs") && (bootSize < 50 || bootSize > 32768))
            return invalid("sourceDetails.bootVolumeSizeInGBs must be between 50 and 32768");
        // Rounds the image size up to whole gigabytes with a floor of 50: 51201 MB gives 52224 /
        // 1024 = 51, while an image of 10240 MB needs 10 and gets 50.
        if (bootSize == 0) bootSize = std::max<int64_t>(50, (image->sizeInMBs + 1023) / 1024);
    } else if (sourceType == "bootVolume") {
        if (BodyText(source, "bootVolumeId").empty())
            return invalid("Missing required member sourceDetails.bootVolumeId");
        existingBoot = findHere(call, s.bootVolumes, BodyText(source, "bootVolumeId"));
        if (!existingBoot) return notFound();
        // The state is tested before the attachment and the domain, so a volume that is still
        // provisioning or already terminating gives IncorrectState, whatever else is wrong with
        // it.
        if (existingBoot->lifecycleState != "AVAILABLE") return incorrectState("The boot volume is not available");
        if (bootVolumeAttached(s, existingBoot->id)) return conflict("The boot volume is attached");
        if (existingBoot->availabilityDomain != ad) return invalid("The boot volume is in another availability domain");
        // The instance reports the image its boot volume was made from, so the origin survives a
        // launch from a kept volume.
        imageId = existingBoot->imageId;
    } else {
        return invalid("Unknown sourceDetails.sourceType " + sourceType);
    }

    // One timestamp for the request: it names an unnamed instance and is passed on to the boot
    // volume and its attachment.
    const std::string now = nowText();
    const std::string name = BodyText(body, "displayName").empty() ? "instance" + now : BodyText(body, "displayName");
    OciInstance instance = created<OciInstance>("instance", call, compartment, name, "PROVISIONING", now);
    instance.availabilityDomain = ad;
    instance.shape = shape->name;
    // For a flexible shape a member left out of shapeConfig falls back to the shape's own figure;
    // this can apply to the memory, since ocpus is mandatory there.
    instance.ocpus = shapeConfig ? BodyNumber(*shapeConfig, "ocpus", shape->ocpus) : shape->ocpus;
    instance.memoryInGBs =
        shapeConfig ? BodyNumber(*shapeConfig, "memoryInGBs", shape->memoryInGBs) : shape->memoryInGBs;
    instance.imageId = imageId;
    // The final state comes from the options, so a test can make a launch end somewhere other than
    // RUNNING.
    Schedule(instance, {o.instanceEndState}, o.pollsPerStep);

    OciBootVolume boot;
    // The copy of an existing volume is read for its size and id and then dropped; the volume in
    // the state keeps its lifecycle and stays AVAILABLE.
    if (existingBoot) {
        boot = *existingBoot;
    } else {
        boot = created<OciBootVolume>("bootvolume", call, compartment, instance.displayName + " (Boot Volume)",
                                      "PROVISIONING", instance.timeCreated);
        boot.availabilityDomain = ad;
        boot.sizeInGBs = bootSize;
        boot.imageId = imageId;
        Schedule(boot, {"AVAILABLE"}, o.pollsPerStep);
    }
    instance.bootVolumeSizeInGBs = static_cast<int>(boot.sizeInGBs);
    // Boot-volume attachments carry instance ids.
    OciBootVolumeAttachment bootAttachment = created<OciBootVolumeAttachment>(
        "instance", call, compartment, "Remote boot attachment for instance", "ATTACHING", instance.timeCreated);
    bootAttachment.availabilityDomain = ad;
    bootAttachment.instanceId = instance.id;
    bootAttachment.bootVolumeId = boot.id;
    Schedule(bootAttachment, {"ATTACHED"}, o.pollsPerStep);

    // An existing boot volume is in the list already; pushing its copy would create two live
    // entries with the same id.
    if (!existingBoot) s.bootVolumes.push_back(boot);
    s.bootVolumeAttachments.push_back(bootAttachment);
    // A Null value replaces the missing details, so that one reference serves both cases. Whether
    // the address is public was settled earlier by publicAddress.
    const rapidjson::Value none;
    const rapidjson::Value& details = vnicDetails ? *vnicDetails : none;
    // The instance is passed as the local object, since it has not been stored yet. Index 0 makes
    // this VNIC the primary one.
    addVnic(call, instance, *subnet, BodyText(details, "displayName"), BodyText(details, "hostnameLabel"), publicIp, 0);
    s.instances.push_back(instance);
    return FakeOciTenancy::Object(ToJson(instance));
}

// Action names are taken in any letter case.
Reply FakeOciTenancyOps::instanceAction(OciCall& call) {
    // The action travels in the query, so an empty body is fine; a body that is present must still
    // be a valid object.
    if (!call.request.body.empty()) {
        rapidjson::Document body;
        Reply error;
        if (!readBody(call, {Optional("actionType", BodyKind::Text)}, body, error)) return error;
    }
    OciInstance* i = findHere(call, call.state.instances, call.captures[1]);
    if (!i) return notFound();
    // A copy is turned to upper case for the comparisons, while the error for an unknown action
    // quotes the caller's spelling.
    std::string action = call.Arg("action");
    std::transform(action.begin(), action.end(), action.begin(), [](unsigned char c) { return std::toupper(c); });
    // The state is copied since the instance's own field is overwritten once the steps are known.
    const std::string state = i->lifecycleState;
    std::vector<std::string> steps;
    // Asking for a state the instance already has is no error: STOP on a STOPPED instance leaves
    // the steps empty and returns it unchanged. From a state in between, such as STARTING, the
    // answer is 409.
    if (action == "STOP" || action == "SOFTSTOP") {
        if (state == "RUNNING")
            steps = {"STOPPING", "STOPPED"};
        else if (state != "STOPPED")
            return incorrectState("The instance is " + state);
    } else if (action == "START") {
        if (state == "STOPPED")
            steps = {"STARTING", "RUNNING"};
        else if (state != "RUNNING")
            return incorrectState("The instance is " + state);
    } else if (action == "RESET" || action == "SOFTRESET") {
        // Stricter than stop and start: a reset has no state in which it would be a no-op, so the
        // instance has to be RUNNING.
        if (state != "RUNNING") return incorrectState("The instance is " + state);
        steps = {"STOPPING", "STARTING", "RUNNING"};
    } else {
        return invalid("Unknown action " + call.Arg("action"));
    }
    // The first step applies at once and the rest is scheduled. A reset thus replies with
    // STOPPING, and later reads go through STARTING to RUNNING.
    if (!steps.empty()) {
        i->lifecycleState = steps.front();
        Schedule(*i, std::vector<std::string>(steps.begin() + 1, steps.end()), Options().pollsPerStep);
    }
    return FakeOciTenancy::Object(ToJson(*i));
}

Reply FakeOciTenancyOps::terminateInstance(OciCall& call) {
    // The flag texts are checked before the instance is looked up, so a malformed flag gives 400
    // even for an unknown id.
    for (const char* arg : {"preserveBootVolume", "preserveDataVolumesCreatedAtLaunch"})
        if (call.Has(arg) && !IsFlagText(call.Arg(arg))) return invalid(std::string(arg) + " must be true or false");
    OciTenancyState& s = call.state;
    OciInstance* i = findHere(call, s.instances, call.captures[1]);
    if (!i) return notFound();
    const int polls = Options().pollsPerStep;
    // A repeated termination is answered with success but skips the cascade, which the first
    // request has already run.
    if (!startEnding(*i, "TERMINATING", "TERMINATED", polls)) return noContent();
    // Keeping the boot volume has to be asked for; without the argument the volume ends together
    // with the instance.
    const bool preserveBoot = call.Arg("preserveBootVolume") == "true";
    // The attachment ends at once, whereas the boot volume goes through TERMINATING so that a
    // caller can watch it disappear. A preserved volume loses its attachment here and can serve
    // another launch immediately.
    for (auto& a : s.bootVolumeAttachments) {
        if (a.gone || a.instanceId != i->id) continue;
        endNow(a, "DETACHED");
        // Dependents are followed by id with findLive, without the region test that findHere
        // applies to ids from a caller. A volume already gone yields null and is skipped.
        OciBootVolume* boot = findLive(s.bootVolumes, a.bootVolumeId);
        if (boot && !preserveBoot) endLater(*boot, "TERMINATING", "TERMINATED", polls);
    }
    // Data volumes themselves are untouched; ending their attachments is what makes volumeAttached
    // report them free again.
    for (auto& a : s.volumeAttachments)
        if (!a.gone && a.instanceId == i->id) endNow(a, "DETACHED");
    // A VNIC has no life of its own apart from the instance, so it is ended together with its
    // attachment.
    for (auto& a : s.vnicAttachments) {
        if (a.gone || a.instanceId != i->id) continue;
        endNow(a, "DETACHED");
        if (OciVnic* vnic = findLive(s.vnics, a.vnicId)) endNow(*vnic, "TERMINATED");
    }
    return noContent();
}

Reply FakeOciTenancyOps::attachVnic(OciCall& call) {
    const std::vector<BodyField> fields = {
        Required("instanceId", BodyKind::Text),
        Required("createVnicDetails", BodyKind::Object,
                 {Required("subnetId", BodyKind::Text), Optional("assignPublicIp", BodyKind::Flag),
                  Optional("displayName", BodyKind::Text), Optional("hostnameLabel", BodyKind::Text),
                  Optional("privateIp", BodyKind::Text), Optional("skipSourceDestCheck", BodyKind::Flag),
                  Optional("nsgIds", BodyKind::Texts)}),
        Optional("displayName", BodyKind::Text),
        Optional("nicIndex", BodyKind::Number),
    };
    rapidjson::Document body;
    Reply error;
    if (!readBody(call, fields, body, error)) return error;
    OciTenancyState& s = call.state;
    OciInstance* i = findHere(call, s.instances, BodyText(body, "instanceId"));
    if (!i) return notFound();
    // A VNIC can be added to a running or a stopped instance, but not during a transition, where
    // the outcome of the instance is still open.
    if (i->lifecycleState != "RUNNING" && i->lifecycleState != "STOPPED")
        return incorrectState("The instance is " + i->lifecycleState);
    const rapidjson::Value& details = body["createVnicDetails"];
    OciSubnet* subnet = findHere(call, s.subnets, BodyText(details, "subnetId"));
    if (!subnet) return notFound();
    // Same rule as at launch, measured against the instance's domain: a regional subnet, with an
    // empty domain, always fits.
    if (!subnet->availabilityDomain.empty() && subnet->availabilityDomain != i->availabilityDomain)
        return invalid("The subnet is in another availability domain");
    bool publicIp = false;
    if (!publicAddress(*subnet, &details, publicIp, error)) return error;
    // The new index is the number of attachments in use on this instance. With just the primary
    // present it is 1, so the added VNIC is not taken for a primary one.
    int nicIndex = 0;
    for (const auto& a : s.vnicAttachments)
        if (inUse(a) && a.instanceId == i->id) ++nicIndex;
    OciVnicAttachment& a = addVnic(call, *i, *subnet, BodyText(details, "displayName"),
                                   BodyText(details, "hostnameLabel"), publicIp, nicIndex);
    // There are two names: the one in createVnicDetails belongs to the VNIC, the top-level one to
    // the attachment. It is set through the reference, so both the stored entry and the reply have
    // it.
    a.displayName = BodyText(body, "displayName");
    return FakeOciTenancy::Object(ToJson(a));
}

Reply FakeOciTenancyOps::detachVnic(OciCall& call) {
    OciVnicAttachment* a = findHere(call, call.state.vnicAttachments, call.captures[1]);
    if (!a) return notFound();
    // The primary VNIC leaves with its instance through terminateInstance, not by this route.
    if (a->nicIndex == 0) return conflict("The primary VNIC cannot be detached");
    // Repeating the request during a detach succeeds without starting the steps over.
    if (a->lifecycleState == "DETACHING") return noContent();
    const int polls = Options().pollsPerStep;
    endLater(*a, "DETACHING", "DETACHED", polls);
    // VNIC and attachment end side by side with the same number of polls per step, each on its own
    // schedule.
    if (OciVnic* vnic = findLive(call.state.vnics, a->vnicId)) endLater(*vnic, "TERMINATING", "TERMINATED", polls);
    return noContent();
}

// ---- block storage ----

namespace {

// Members of a new block or boot volume; a boot volume needs its source.
std::vector<BodyField> volumeFields(bool boot) {
    // Members common to both kinds; the two branches below add what differs. Block volumes alone
    // accept a size in megabytes or a backup id at the top level.
    std::vector<BodyField> fields = {
        Required("availabilityDomain", BodyKind::Text),
        Required("compartmentId", BodyKind::Text),
        Optional("displayName", BodyKind::Text),
        Optional("sizeInGBs", BodyKind::NumberOrText),
        Optional("vpusPerGB", BodyKind::NumberOrText),
        Optional("kmsKeyId", BodyKind::Text),
        Optional("backupPolicyId", BodyKind::Text),
        Optional("isAutoTuneEnabled", BodyKind::Flag),
        tags("freeformTags"),
        tags("definedTags"),
    };
    // A source is named by kind and id. Both are required once sourceDetails is present, even
    // where the object as a whole is optional.
    const std::vector<BodyField> source = {Required("type", BodyKind::Text), Required("id", BodyKind::Text)};
    if (boot) {
        fields.push_back(Required("sourceDetails", BodyKind::Object, source));
    } else {
        fields.push_back(Optional("sourceDetails", BodyKind::Object, source));
        fields.push_back(Optional("sizeInMBs", BodyKind::NumberOrText));
        fields.push_back(Optional("volumeBackupId", BodyKind::Text));
    }
    return fields;
}

}  // namespace

// The public routes for block and boot volumes differ in one flag; the shared functions below pick
// the list, the id type and the member names from it. A rule changed there changes both kinds.
Reply FakeOciTenancyOps::createVolume(OciCall& call) { return createVolumeOf(call, false); }
Reply FakeOciTenancyOps::createBootVolume(OciCall& call) { return createVolumeOf(call, true); }
Reply FakeOciTenancyOps::deleteVolume(OciCall& call) { return deleteVolumeOf(call, false); }
Reply FakeOciTenancyOps::deleteBootVolume(OciCall& call) { return deleteVolumeOf(call, true); }
Reply FakeOciTenancyOps::createVolumeBackup(OciCall& call) { return createVolumeBackupOf(call, false); }
Reply FakeOciTenancyOps::createBootVolumeBackup(OciCall& call) { return createVolumeBackupOf(call, true); }
Reply FakeOciTenancyOps::deleteVolumeBackup(OciCall& call) { return deleteVolumeBackupOf(call, false); }
Reply FakeOciTenancyOps::deleteBootVolumeBackup(OciCall& call) { return deleteVolumeBackupOf(call, true); }

// A source is a backup or a volume of the same kind.
Reply FakeOciTenancyOps::createVolumeOf(OciCall& call, bool boot) {
    // The flag shapes the accepted body too, so a boot volume without a source is refused by
    // readBody before any lookup.
    const std::vector<BodyField> fields = volumeFields(boot);
    rapidjson::Document body;
    Reply error;
    if (!readBody(call, fields, body, error)) return error;
    const OciLifecycleOptions o = Options();
    OciTenancyState& s = call.state;
    const std::string compartment = BodyText(body, "compartmentId"), ad = BodyText(body, "availabilityDomain");
    if (!s.IsCompartment(compartment)) return notFound();
    if (!knownDomain(call, ad)) return invalid("Unknown availability domain " + ad);

    // Filled by the source, if there is one. Without a source the size stays 0, which makes the
    // minimum apply and lets the "smaller than the source" test pass.
    int64_t sourceSize = 0;
    std::string imageId;
    bool restoring = false;
    if (const rapidjson::Value* src = BodyMember(body, "sourceDetails")) {
        const std::string type = BodyText(*src, "type"), id = BodyText(*src, "id");
        // The new volume takes the source's size and, for boot volumes, its image.
        auto take = [&](const auto* source) -> const OciResource* {
            // The lambda is generic because the four lists hold different types; it copies size
            // and image out and returns the common base, so that the branches of the conditional
            // agree in type. Null passes through and becomes the 404 below.
            if (source) {
                sourceSize = source->sizeInGBs;
                imageId = imageOf(*source);
            }
            return source;
        };
        const OciResource* from = nullptr;
        // The type name must match the kind being made: a boot volume cannot come from
        // "volumeBackup", nor a block volume from "bootVolume". Such a mix is reported as an
        // unknown type.
        if (type == (boot ? "bootVolumeBackup" : "volumeBackup")) {
            from = boot ? take(findHere(call, s.bootVolumeBackups, id)) : take(findHere(call, s.volumeBackups, id));
            // Marks a restore from a backup, which adds a RESTORING step later; a clone of a
            // volume does not get it.
            restoring = true;
        } else if (type == (boot ? "bootVolume" : "volume")) {
            from = boot ? take(findHere(call, s.bootVolumes, id)) : take(findHere(call, s.volumes, id));
        } else {
            return invalid("Unknown sourceDetails.type " + type);
        }
        if (!from) return notFound();
        if (from->lifecycleState != "AVAILABLE") return incorrectState("The source is " + from->lifecycleState);
    }
    // With a source of 100 GB and no sizeInGBs the volume gets 100; asking for 80 fails as smaller
    // than the source, and asking for 200 is granted. Without a source the default is 50.
    int64_t size = sourceSize > 0 ? sourceSize : 50;
    if (BodyMember(body, "sizeInGBs")) {
        size = static_cast<int64_t>(BodyNumber(body, "sizeInGBs", 0));
        if (size < 50 || size > 32768) return invalid("sizeInGBs must be between 50 and 32768");
        if (size < sourceSize) return invalid("sizeInGBs is smaller than the source");
    }

    // Both kinds are built as OciBootVolume, which extends OciVolume with the image id, and the
    // part that does not apply is dropped at the end.
    OciBootVolume v = created<OciBootVolume>(boot ? "bootvolume" : "volume", call, compartment,
                                             BodyText(body, "displayName"), "PROVISIONING", nowText());
    v.availabilityDomain = ad;
    v.sizeInGBs = size;
    v.vpusPerGB = static_cast<int>(BodyNumber(body, "vpusPerGB", 10));
    v.imageId = imageId;
    // A restore shows PROVISIONING, RESTORING and then the configured end state, whereas a new or
    // cloned volume goes straight to the end state.
    if (restoring)
        Schedule(v, {"RESTORING", o.volumeEndState}, o.pollsPerStep);
    else
        Schedule(v, {o.volumeEndState}, o.pollsPerStep);
    if (boot) {
        s.bootVolumes.push_back(v);
        return FakeOciTenancy::Object(ToJson(v));
    }
    // Storing into the block list slices off the boot-volume part. The cast in the reply likewise
    // selects the OciVolume serialization, so no boot-volume member shows up in it.
    s.volumes.push_back(v);
    return FakeOciTenancy::Object(ToJson(static_cast<const OciVolume&>(v)));
}

Reply FakeOciTenancyOps::deleteVolumeOf(OciCall& call, bool boot) {
    OciTenancyState& s = call.state;
    // The two lists give different pointer types, so one branch is cast to the common base. Both
    // kinds then share the checks and the ending below.
    OciVolume* v = boot ? static_cast<OciVolume*>(findHere(call, s.bootVolumes, call.captures[1]))
                        : findHere(call, s.volumes, call.captures[1]);
    if (!v) return notFound();
    // An attached volume cannot be deleted, and one whose attachment is still DETACHING counts as
    // attached.
    if (boot ? bootVolumeAttached(s, v->id) : volumeAttached(s, v->id)) return conflict("The volume is attached");
    // The result is ignored on purpose of the reply: deleting a volume that is already terminating
    // gives 204 as well and leaves its schedule as it is.
    startEnding(*v, "TERMINATING", "TERMINATED", Options().pollsPerStep);
    return noContent();
}

Reply FakeOciTenancyOps::attachVolume(OciCall& call) {
    const std::vector<BodyField> fields = {
        Required("type", BodyKind::Text),
        Required("instanceId", BodyKind::Text),
        Required("volumeId", BodyKind::Text),
        Optional("displayName", BodyKind::Text),
        Optional("device", BodyKind::Text),
        Optional("isReadOnly", BodyKind::Flag),
        Optional("isShareable", BodyKind::Flag),
        Optional("useChap", BodyKind::Flag),
        Optional("encryptionInTransitType", BodyKind::Text),
        Optional("isPvEncryptionInTransitEnabled", BodyKind::Flag),
        Optional("isAgentAutoIscsiLoginEnabled", BodyKind::Flag),
    };
    rapidjson::Document body;
    Reply error;
    if (!readBody(call, fields, body, error)) return error;
    const OciLifecycleOptions o = Options();
    OciTenancyState& s = call.state;
    const std::string type = BodyText(body, "type");
    if (!oneOf(type, {"iscsi", "paravirtualized", "emulated", "service_determined"}))
        return invalid("Unknown attachment type " + type);
    // CHAP belongs to the iSCSI protocol, so asking for it with another type is refused before any
    // resource is looked up.
    const bool chap = BodyFlag(body, "useChap", false);
    if (chap && type != "iscsi") return invalid("useChap is for iscsi attachments only");
    OciInstance* i = findHere(call, s.instances, BodyText(body, "instanceId"));
    OciVolume* v = findHere(call, s.volumes, BodyText(body, "volumeId"));
    // Instance and volume must both exist in the region; the reply does not say which one is
    // missing.
    if (!i || !v) return notFound();
    if (i->lifecycleState != "RUNNING" && i->lifecycleState != "STOPPED")
        return incorrectState("The instance is " + i->lifecycleState);
    if (v->lifecycleState != "AVAILABLE") return incorrectState("The volume is " + v->lifecycleState);
    if (v->availabilityDomain != i->availabilityDomain) return invalid("The volume is in another availability domain");
    // Without isShareable, a single attachment in use blocks the request, even one to the same
    // instance.
    if (!BodyFlag(body, "isShareable", false) && volumeAttached(s, v->id)) return conflict("The volume is attached");
    // Counts this instance's attachments in use, including those being detached. With a limit of
    // 2, two such attachments make the next request fail, and a slot opens when one of them
    // reaches DETACHED.
    int attached = 0;
    for (const auto& a : s.volumeAttachments)
        if (inUse(a) && a.instanceId == i->id) ++attached;
    if (attached >= o.maxVolumeAttachmentsPerInstance)
        return FakeOciTenancy::Error(400, "LimitExceeded",
                                     "The instance has reached its limit of " +
                                         std::to_string(o.maxVolumeAttachmentsPerInstance) + " volume attachments");

    OciVolumeAttachment a = created<OciVolumeAttachment>("volumeattachment", call, i->compartmentId,
                                                         BodyText(body, "displayName"), "ATTACHING", nowText());
    a.availabilityDomain = i->availabilityDomain;
    a.instanceId = i->id;
    a.volumeId = v->id;
    a.attachmentType = type;
    a.device = BodyText(body, "device");
    a.isReadOnly = BodyFlag(body, "isReadOnly", false);
    // The other types have no network target. Address and name are stored right away, but
    // attachmentJson withholds them until the attachment has left ATTACHING.
    if (type == "iscsi") {
        // The last number of the address follows the count of attachments in the state: n = 300
        // gives 2 + 50 = 52. It repeats after 250 attachments, whereas the name is built from the
        // last part of the id and so differs for each.
        const size_t n = s.volumeAttachments.size();
        a.ipv4 = "169.254.2." + std::to_string(2 + n % 250);
        a.iqn = "iqn.2015-12.com.oracleiaas:" + a.id.substr(a.id.rfind('.') + 1);
        a.port = 3260;
    }
    Schedule(a, {"ATTACHED"}, o.pollsPerStep);
    // The credentials are kept apart from the resource, keyed by attachment id, and join the JSON
    // in attachmentJson. The block limits the lock to this step, because attachmentJson takes the
    // same mutex a few lines on.
    if (chap) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_chap[a.id] = {"ocid1.volume.user." + a.id.substr(a.id.rfind('.') + 1),
                        "chap-" + std::to_string(++m_counter) + "-5ecret"};
    }
    s.volumeAttachments.push_back(a);
    return FakeOciTenancy::Object(attachmentJson(a));
}

// Replaces the tenancy's read so that the iSCSI target shows as the
// service reports it.
Reply FakeOciTenancyOps::getVolumeAttachment(OciCall& call) {
    // Reading drives the lifecycle: Advance moves the attachment along its scheduled steps. When
    // it reports false there is nothing left to show, so the poll that finds the attachment gone
    // gets the same 404 as an unknown id.
    OciVolumeAttachment* a = findHere(call, call.state.volumeAttachments, call.captures[1]);
    if (!a || !FakeOciTenancy::Advance(*a)) return notFound();
    return FakeOciTenancy::Object(attachmentJson(*a));
}

Reply FakeOciTenancyOps::detachVolume(OciCall& call) {
    OciVolumeAttachment* a = findHere(call, call.state.volumeAttachments, call.captures[1]);
    if (!a) return notFound();
    // A finished detach that is still readable gives 409, while one in progress falls through to
    // startEnding, changes nothing and gives 204.
    if (a->lifecycleState == "DETACHED") return conflict("The volume is already detached");
    startEnding(*a, "DETACHING", "DETACHED", Options().pollsPerStep);
    return noContent();
}

Reply FakeOciTenancyOps::createVolumeBackupOf(OciCall& call, bool boot) {
    // The required member's name depends on the kind, and the same string is used to check the
    // body and to read the id from it.
    const std::string volumeMember = boot ? "bootVolumeId" : "volumeId";
    const std::vector<BodyField> fields = {
        Required(volumeMember, BodyKind::Text),
        Optional("displayName", BodyKind::Text),
        Optional("type", BodyKind::Text),
        Optional("kmsKeyId", BodyKind::Text),
        tags("freeformTags"),
        tags("definedTags"),
    };
    rapidjson::Document body;
    Reply error;
    if (!readBody(call, fields, body, error)) return error;
    // A backup without a type becomes INCREMENTAL. The default is applied before the check, so an
    // empty text is treated like a missing one.
    const std::string type = BodyText(body, "type").empty() ? "INCREMENTAL" : BodyText(body, "type");
    if (!oneOf(type, {"FULL", "INCREMENTAL"})) return invalid("Unknown backup type " + type);
    const OciLifecycleOptions o = Options();
    OciTenancyState& s = call.state;
    const std::string volumeId = BodyText(body, volumeMember.c_str());
    OciVolume* v =
        boot ? static_cast<OciVolume*>(findHere(call, s.bootVolumes, volumeId)) : findHere(call, s.volumes, volumeId);
    if (!v) return notFound();
    // A backup needs a settled volume; one still provisioning or already ending is refused. Being
    // attached is no obstacle.
    if (v->lifecycleState != "AVAILABLE") return incorrectState("The volume is " + v->lifecycleState);
    // Built as a boot-volume backup first, whichever kind was asked for; a block-volume backup is
    // derived from it further down.
    OciBootVolumeBackup b =
        created<OciBootVolumeBackup>(boot ? "bootvolumebackup" : "volumebackup", call, v->compartmentId,
                                     BodyText(body, "displayName"), "CREATING", nowText());
    b.sizeInGBs = v->sizeInGBs;
    b.type = type;
    // Must come before the split below, since the block-volume backup takes over the scheduled
    // steps with the base part.
    Schedule(b, {o.backupEndState}, o.pollsPerStep);
    if (boot) {
        b.bootVolumeId = v->id;
        b.imageId = static_cast<OciBootVolume*>(v)->imageId;
        s.bootVolumeBackups.push_back(b);
        return FakeOciTenancy::Object(ToJson(b));
    }
    // The two backup types share just the OciResource base, so that part is assigned as a slice,
    // bringing id, names, state and steps. The members outside the base have to be copied one by
    // one.
    OciVolumeBackup block;
    static_cast<OciResource&>(block) = b;
    block.volumeId = v->id;
    block.sizeInGBs = b.sizeInGBs;
    block.type = b.type;
    s.volumeBackups.push_back(block);
    return FakeOciTenancy::Object(ToJson(block));
}

Reply FakeOciTenancyOps::deleteVolumeBackupOf(OciCall& call, bool boot) {
    // The handler needs nothing beyond the lifecycle, so both backup types are treated as plain
    // OciResource.
    OciResource* b = boot ? static_cast<OciResource*>(findHere(call, call.state.bootVolumeBackups, call.captures[1]))
                          : findHere(call, call.state.volumeBackups, call.captures[1]);
    if (!b) return notFound();
    // A backup in creation cannot be removed, but one that ended in a failed state can, as
    // CREATING is the sole state refused here.
    if (b->lifecycleState == "CREATING") return incorrectState("The backup is being created");
    startEnding(*b, "TERMINATING", "TERMINATED", Options().pollsPerStep);
    return noContent();
}

// The one place that decides what a caller sees of an attachment, used for the attach reply and
// for reads. It locks m_mutex, so it must be called without the lock.
std::string FakeOciTenancyOps::attachmentJson(const OciVolumeAttachment& a) const {
    if (a.attachmentType != "iscsi") return ToJson(a);
    if (a.lifecycleState == "ATTACHING") {
        // The target is blanked in a copy; the stored attachment keeps it and shows it once the
        // state has moved on.
        OciVolumeAttachment shown = a;
        shown.ipv4.clear();
        shown.iqn.clear();
        shown.port = 0;
        return ToJson(shown);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto chap = m_chap.find(a.id);
    // No entry means the attachment was made without CHAP, and the JSON goes out without
    // credentials.
    if (chap == m_chap.end()) return ToJson(a);
    return withStrings(ToJson(a), {{"chapUsername", chap->second.user}, {"chapSecret", chap->second.secret}});
}

// ---- database ----

Reply FakeOciTenancyOps::createBackup(OciCall& call) {
    rapidjson::Document body;
    Reply error;
    if (!readBody(call, {Required("databaseId", BodyKind::Text), Required("displayName", BodyKind::Text)}, body, error))
        return error;
    const OciLifecycleOptions o = Options();
    OciTenancyState& s = call.state;
    OciDatabase* d = findHere(call, s.databases, BodyText(body, "databaseId"));
    if (!d) return notFound();
    // An UPDATING database, as restoreDatabase leaves it for a while, cannot be backed up until it
    // is AVAILABLE again.
    if (d->lifecycleState != "AVAILABLE") return incorrectState("The database is " + d->lifecycleState);
    OciDbBackup b =
        created<OciDbBackup>("dbbackup", call, d->compartmentId, BodyText(body, "displayName"), "CREATING", nowText());
    // The end time is cleared because the backup has just begun, so the reply does not look like
    // that of a finished one.
    b.timeStarted = b.timeCreated;
    b.timeEnded.clear();
    b.databaseId = d->id;
    b.type = "FULL";
    // The domain is taken from the database's system. If that system is no longer live, the field
    // keeps its initial value and the backup is made all the same.
    if (OciDbSystem* system = findLive(s.dbSystems, d->dbSystemId)) b.availabilityDomain = system->availabilityDomain;
    Schedule(b, {o.dbBackupEndState}, o.pollsPerStep);
    s.dbBackups.push_back(b);
    return FakeOciTenancy::Object(ToJson(b));
}

Reply FakeOciTenancyOps::deleteBackup(OciCall& call) {
    OciDbBackup* b = findHere(call, call.state.dbBackups, call.captures[1]);
    if (!b) return notFound();
    // Deletion waits until the creation has ended, well or badly. The database itself is not
    // consulted, so backups can be removed after their system was terminated.
    if (b->lifecycleState == "CREATING") return incorrectState("The backup is being created");
    startEnding(*b, "DELETING", "DELETED", Options().pollsPerStep);
    return noContent();
}

// Exactly one restore point, as the service asks; "latest" also as the text
// "true".
Reply FakeOciTenancyOps::restoreDatabase(OciCall& call) {
    rapidjson::Document body;
    Reply error;
    if (!readBody(call,
                  {Optional("databaseSCN", BodyKind::Text), Optional("latest", BodyKind::FlagOrText),
                   Optional("timestamp", BodyKind::Text)},
                  body, error))
        return error;
    // An explicit false counts as not given, so {"latest": false} alone is refused for lack of a
    // restore point.
    const bool latest = BodyFlag(body, "latest", false);
    const std::string scn = BodyText(body, "databaseSCN"), timestamp = BodyText(body, "timestamp");
    // Each given form counts 1, so the sum must be exactly 1: none gives 0, and latest together
    // with a timestamp gives 2, and both are refused.
    if (int(latest) + int(!scn.empty()) + int(!timestamp.empty()) != 1)
        return invalid("Give one of latest, databaseSCN and timestamp");
    if (!scn.empty() && scn.find_first_not_of("0123456789") != std::string::npos)
        return invalid("databaseSCN must be a number");
    // The parsed time is not kept; strptime serves as a format test. It stops after the seconds,
    // so a fraction or a zone such as ".000Z" may follow.
    struct tm tm = {};
    if (!timestamp.empty() && !strptime(timestamp.c_str(), "%Y-%m-%dT%H:%M:%S", &tm))
        return invalid("timestamp must be an RFC 3339 date-time");
    OciDatabase* d = findHere(call, call.state.databases, call.captures[1]);
    if (!d) return notFound();
    if (d->lifecycleState != "AVAILABLE") return incorrectState("The database is " + d->lifecycleState);
    // The restore shows as UPDATING until the scheduled step brings AVAILABLE back. Meanwhile a
    // second restore gets 409 from the test above.
    d->lifecycleState = "UPDATING";
    Schedule(*d, {"AVAILABLE"}, Options().pollsPerStep);
    return FakeOciTenancy::Object(ToJson(*d));
}

Reply FakeOciTenancyOps::launchDbSystem(OciCall& call) {
    // Kept apart for readability, as the database is nested two levels deep: dbHome holds it, and
    // dbHome is a member of the request.
    const std::vector<BodyField> databaseFields = {
        Required("adminPassword", BodyKind::Text),
        Required("dbName", BodyKind::Text),
        Optional("characterSet", BodyKind::Text),
        Optional("ncharacterSet", BodyKind::Text),
        Optional("pdbName", BodyKind::Text),
        Optional("dbWorkload", BodyKind::Text),
        Optional("dbBackupConfig", BodyKind::AnyObject),
        tags("freeformTags"),
        tags("definedTags"),
    };
    const std::vector<BodyField> fields = {
        Required("availabilityDomain", BodyKind::Text),
        Required("compartmentId", BodyKind::Text),
        Required("cpuCoreCount", BodyKind::NumberOrText),
        Required("databaseEdition", BodyKind::Text),
        Required("dbHome", BodyKind::Object,
                 {Required("database", BodyKind::Object, databaseFields), Required("dbVersion", BodyKind::Text),
                  Optional("displayName", BodyKind::Text)}),
        Required("hostname", BodyKind::Text),
        Required("shape", BodyKind::Text),
        Required("sshPublicKeys", BodyKind::Texts),
        Required("subnetId", BodyKind::Text),
        Optional("displayName", BodyKind::Text),
        Optional("domain", BodyKind::Text),
        Optional("nodeCount", BodyKind::Number),
        Optional("licenseModel", BodyKind::Text),
        Optional("dataStoragePercentage", BodyKind::Number),
        Optional("initialDataStorageSizeInGB", BodyKind::Number),
        Optional("diskRedundancy", BodyKind::Text),
        Optional("backupSubnetId", BodyKind::Text),
        Optional("clusterName", BodyKind::Text),
        Optional("source", BodyKind::Text),
        Optional("timeZone", BodyKind::Text),
        tags("freeformTags"),
        tags("definedTags"),
    };
    rapidjson::Document body;
    Reply error;
    if (!readBody(call, fields, body, error)) return error;
    const OciLifecycleOptions o = Options();
    OciTenancyState& s = call.state;
    // dbHome and its database are both Required, so indexing them is valid after readBody. The
    // references point into body, which must stay alive while they are used.
    const rapidjson::Value& home = body["dbHome"];
    const rapidjson::Value& database = home["database"];
    const std::string compartment = BodyText(body, "compartmentId"), ad = BodyText(body, "availabilityDomain");
    // From here to the key check the rules concern the text of the request alone. They come first,
    // so a malformed request gives 400 even when its compartment or subnet does not exist.
    const std::string edition = BodyText(body, "databaseEdition");
    if (!oneOf(edition, {"STANDARD_EDITION", "ENTERPRISE_EDITION", "ENTERPRISE_EDITION_HIGH_PERFORMANCE",
                         "ENTERPRISE_EDITION_EXTREME_PERFORMANCE"}))
        return invalid("Unknown databaseEdition " + edition);
    const int cores = static_cast<int>(BodyNumber(body, "cpuCoreCount", 0));
    if (cores < 1) return invalid("cpuCoreCount must be at least 1");
    // The password is checked and then left out of the resources built below, so no later read can
    // return it.
    if (!strongAdminPassword(BodyText(database, "adminPassword")))
        return invalid("The admin password does not meet the password rules");
    // The limits differ: a database name has up to 8 letters and digits, while a host name may
    // have 30 characters and contain hyphens.
    if (!simpleName(BodyText(database, "dbName"), 8, false)) return invalid("dbName is not a valid database name");
    if (!simpleName(BodyText(body, "hostname"), 30, true)) return invalid("hostname is not a valid host name");
    const std::vector<std::string> keys = BodyTexts(body, "sshPublicKeys");
    // An empty list and a list with an empty entry are both refused; the type check alone would
    // let them through.
    if (keys.empty() || std::any_of(keys.begin(), keys.end(), [](const std::string& k) { return k.empty(); }))
        return invalid("sshPublicKeys must hold public keys");
    if (!s.IsCompartment(compartment)) return notFound();
    if (!knownDomain(call, ad)) return invalid("Unknown availability domain " + ad);
    OciSubnet* subnet = findHere(call, s.subnets, BodyText(body, "subnetId"));
    if (!subnet) return notFound();

    // One time for the four resources below, which all come from this request.
    const std::string now = nowText();
    const std::string name = BodyText(body, "displayName").empty() ? "dbsystem" + now : BodyText(body, "displayName");
    OciDbSystem system = created<OciDbSystem>("dbsystem", call, compartment, name, "PROVISIONING", now);
    system.availabilityDomain = ad;
    system.subnetId = subnet->id;
    system.backupSubnetId = BodyText(body, "backupSubnetId");
    system.shape = BodyText(body, "shape");
    system.cpuCoreCount = cores;
    system.databaseEdition = edition;
    system.hostname = BodyText(body, "hostname");
    system.version = BodyText(home, "dbVersion");
    system.sshPublicKeys = keys;
    system.nodeCount = static_cast<int>(BodyNumber(body, "nodeCount", 1));
    // The system's final state is configurable, for instance to play a failed launch. Home,
    // database and node go to AVAILABLE in any case.
    Schedule(system, {o.dbSystemEndState}, o.pollsPerStep);

    OciDbHome dbHome =
        created<OciDbHome>("dbhome", call, compartment, BodyText(home, "displayName"), "PROVISIONING", now);
    // Home, database and node carry the system's id; terminateDbSystem finds what to end by it.
    dbHome.dbSystemId = system.id;
    dbHome.dbVersion = system.version;
    Schedule(dbHome, {"AVAILABLE"}, o.pollsPerStep);

    OciDatabase db = created<OciDatabase>("database", call, compartment, "", "PROVISIONING", now);
    db.dbHomeId = dbHome.id;
    db.dbSystemId = system.id;
    db.dbName = BodyText(database, "dbName");
    db.dbUniqueName = db.dbName + "_" + call.region;
    // The character sets are assigned when given, so that an absent member leaves the default of
    // OciDatabase in place.
    if (!BodyText(database, "characterSet").empty()) db.characterSet = BodyText(database, "characterSet");
    if (!BodyText(database, "ncharacterSet").empty()) db.ncharacterSet = BodyText(database, "ncharacterSet");
    db.pdbName = BodyText(database, "pdbName");
    Schedule(db, {"AVAILABLE"}, o.pollsPerStep);

    OciDbNode node = created<OciDbNode>("dbnode", call, compartment, "", "PROVISIONING", now);
    node.dbSystemId = system.id;
    node.hostname = system.hostname;
    Schedule(node, {"AVAILABLE"}, o.pollsPerStep);

    // Stored at the end, when all four are linked and scheduled, since the vectors keep copies.
    // The reply describes the system; the others are found through their own reads.
    s.dbSystems.push_back(system);
    s.dbHomes.push_back(dbHome);
    s.databases.push_back(db);
    s.dbNodes.push_back(node);
    return FakeOciTenancy::Object(ToJson(system));
}

Reply FakeOciTenancyOps::terminateDbSystem(OciCall& call) {
    OciTenancyState& s = call.state;
    OciDbSystem* system = findHere(call, s.dbSystems, call.captures[1]);
    if (!system) return notFound();
    // As with instances, a repeated request succeeds but does not run the cascade again.
    if (!startEnding(*system, "TERMINATING", "TERMINATED", Options().pollsPerStep)) return noContent();
    // Home, databases and nodes end at once, without intermediate states, while the system itself
    // can be watched through TERMINATING. The list of database backups is left alone, so backups
    // outlast the system.
    for (auto& h : s.dbHomes)
        if (!h.gone && h.dbSystemId == system->id) endNow(h, "TERMINATED");
    for (auto& d : s.databases)
        if (!d.gone && d.dbSystemId == system->id) endNow(d, "TERMINATED");
    for (auto& n : s.dbNodes)
        if (!n.gone && n.dbSystemId == system->id) endNow(n, "TERMINATED");
    return noContent();
}

// ---- images ----

// Imports from an object-storage tuple: the import ends in the failed
// state when the object is not in the bucket.
Reply FakeOciTenancyOps::createImage(OciCall& call) {
    const std::vector<BodyField> fields = {
        Required("compartmentId", BodyKind::Text),
        Optional("displayName", BodyKind::Text),
        Optional("launchMode", BodyKind::Text),
        Required("imageSourceDetails", BodyKind::Object,
                 {Required("sourceType", BodyKind::Text), Optional("namespaceName", BodyKind::Text),
                  Optional("bucketName", BodyKind::Text), Optional("objectName", BodyKind::Text),
                  Optional("sourceUri", BodyKind::Text), Optional("sourceImageType", BodyKind::Text),
                  Optional("operatingSystem", BodyKind::Text), Optional("operatingSystemVersion", BodyKind::Text)}),
        tags("freeformTags"),
        tags("definedTags"),
    };
    rapidjson::Document body;
    Reply error;
    if (!readBody(call, fields, body, error)) return error;
    const OciLifecycleOptions o = Options();
    OciTenancyState& s = call.state;
    // An empty launch mode leaves the choice to the service.
    const std::string launchMode = BodyText(body, "launchMode");
    if (!launchMode.empty() && !oneOf(launchMode, {"NATIVE", "EMULATED", "PARAVIRTUALIZED", "CUSTOM"}))
        return invalid("Unknown launchMode " + launchMode);
    const rapidjson::Value& source = body["imageSourceDetails"];
    // The check on the body leaves the names optional, because they depend on the source type.
    // Once the type is known to be a tuple, all three are demanded below.
    if (BodyText(source, "sourceType") != "objectStorageTuple")
        return invalid("Only objectStorageTuple image sources are served");
    const std::string imageType = BodyText(source, "sourceImageType");
    if (!imageType.empty() && !oneOf(imageType, {"QCOW2", "VMDK"}))
        return invalid("Unknown sourceImageType " + imageType);
    const std::string ns = BodyText(source, "namespaceName"), bucket = BodyText(source, "bucketName"),
                      object = BodyText(source, "objectName");
    if (ns.empty() || bucket.empty() || object.empty())
        return invalid("namespaceName, bucketName and objectName are required");
    const std::string compartment = BodyText(body, "compartmentId");
    if (!s.IsCompartment(compartment)) return notFound();

    // A wrong namespace or an unknown bucket does not fail the request. It is treated like a
    // missing object, and the caller learns of it through the state of the image.
    bool found = ns == s.objectStorageNamespace && bucketHere(call, bucket);
    int64_t sizeInMBs = 0;
    if (found) {
        // The lock covers the lookup and the size, as an upload or a delete on another thread may
        // change the map. It must be released before created, which locks again through nextId.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_objects.find({bucket, object});
        found = it != m_objects.end();
        // Rounds the bytes up to whole megabytes: 1 byte gives 1, exactly 1048576 bytes give 1 and
        // one byte more gives 2. An empty object stays at 0.
        if (found) sizeInMBs = static_cast<int64_t>((it->second.bytes.size() + (1 << 20) - 1) >> 20);
    }

    OciImage image =
        created<OciImage>("image", call, compartment, BodyText(body, "displayName"), "IMPORTING", nowText());
    image.operatingSystem =
        BodyText(source, "operatingSystem").empty() ? "Custom" : BodyText(source, "operatingSystem");
    image.operatingSystemVersion = BodyText(source, "operatingSystemVersion");
    image.launchMode = launchMode.empty() ? "PARAVIRTUALIZED" : launchMode;
    image.sizeInMBs = sizeInMBs;
    // Both outcomes start in IMPORTING and the reply looks alike, so a caller has to poll to find
    // out. The object is looked up now, and uploading it later does not rescue the import.
    Schedule(image, {found ? o.imageEndState : o.imageFailedState}, o.pollsPerStep);
    s.images.push_back(image);
    return FakeOciTenancy::Object(ToJson(image));
}

// Platform images (no compartment) cannot be deleted.
Reply FakeOciTenancyOps::deleteImage(OciCall& call) {
    OciImage* image = findHere(call, call.state.images, call.captures[1]);
    // A platform image answers like an unknown id, so the caller cannot tell the two apart by the
    // reply.
    if (!image || image->compartmentId.empty()) return notFound();
    // There is no intermediate state: the image is DELETED at once, which also bars launches from
    // it, and the single scheduled step takes it away.
    image->lifecycleState = "DELETED";
    Schedule(*image, {kGone}, Options().pollsPerStep);
    return noContent();
}

// ---- object storage ----

namespace {

// Namespace, bucket and object name of the path, each decoded once; an
// error reply when they do not name a bucket of the region.
bool locateObject(OciCall& call, std::string& bucket, std::string& name, Reply& error) {
    std::string ns;
    // The object pattern has already split the path, so decoding comes after and an encoded slash
    // cannot shift the borders: "a%2Fb" is one object named "a/b". One pass turns "%2541" into
    // "%41" and goes no further.
    if (!decodePath(call.captures[1], ns) || !decodePath(call.captures[2], bucket) ||
        !decodePath(call.captures[3], name)) {
        error = invalid("Malformed percent-encoding in the path");
        return false;
    }
    // The limit applies to the decoded name in bytes, so a name of 400 characters sent as 1200
    // encoded ones is accepted. A zero byte can appear through "%00" and is refused.
    if (name.size() > 1024 || name.find('\0') != std::string::npos) {
        error = invalid("Invalid object name");
        return false;
    }
    // The namespace is judged before the bucket, so a wrong namespace is reported as such even if
    // the bucket is unknown too.
    if (ns != call.state.objectStorageNamespace) {
        error = FakeOciTenancy::Error(404, "NamespaceNotFound", "Namespace " + ns + " not found");
        return false;
    }
    if (bucketHere(call, bucket)) return true;
    error = FakeOciTenancy::Error(404, "BucketNotFound", "Bucket " + bucket + " not found");
    return false;
}

}  // namespace

Reply FakeOciTenancyOps::putObject(OciCall& call) {
    std::string bucket, name;
    Reply error;
    if (!locateObject(call, bucket, name, error)) return error;
    // What a caller uploads is its own: the log sweep looks for it.
    ocsdk_test::secrets::Note(call.request.body);
    // The member function takes the lock, and so does Object on the next line; this handler must
    // not hold it. The body is stored as it came, and an existing object is replaced without a
    // condition.
    PutObject(bucket, name, call.request.body);
    const OciStoredObject stored = Object(bucket, name);
    Reply reply;
    reply.status = 200;
    reply.contentType.clear();
    // The caller can compare the checksum with its own. Both values are read back from the store,
    // so the reply matches what Object returns.
    reply.Header("opc-content-md5", stored.md5).Header("etag", stored.etag);
    return reply;
}

Reply FakeOciTenancyOps::deleteObject(OciCall& call) {
    std::string bucket, name;
    Reply error;
    if (!locateObject(call, bucket, name, error)) return error;
    std::lock_guard<std::mutex> lock(m_mutex);
    // erase gives the number of entries removed, so 0 means the object was not there. Lookup and
    // removal are one step under the lock; of two simultaneous deletes one gets 204 and the other
    // 404.
    if (!m_objects.erase({bucket, name}))
        return FakeOciTenancy::Error(404, "ObjectNotFound", "The object " + name + " was not found");
    return noContent();
}

}  // namespace fakecloud
