// Request handling of the fake tenancy: routing by service host, method and
// path, query-argument checks, paging with opaque tokens, scripted failures.
#include "fakecloud/FakeOciTenancy.h"

#include <openssl/evp.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "fakecloud/FakeOciTenancyInternal.h"

namespace fakecloud {

// ---- JsonOut ----

struct JsonOut::Impl {
    // buffer must stay declared before writer: members are built in this order, and writer is
    // constructed on buffer.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};

    void key(const std::string& k) { writer.Key(k.data(), static_cast<rapidjson::SizeType>(k.size())); }
    void str(const std::string& v) { writer.String(v.data(), static_cast<rapidjson::SizeType>(v.size())); }
};

JsonOut::JsonOut() : m(new Impl) {}
JsonOut::~JsonOut() = default;

// The form without a key opens the root object or an array element. Inside an object use the keyed
// form, because RapidJSON expects a key before each member value.
JsonOut& JsonOut::Begin() {
    m->writer.StartObject();
    return *this;
}
JsonOut& JsonOut::Begin(const std::string& key) {
    m->key(key);
    return Begin();
}
JsonOut& JsonOut::End() {
    m->writer.EndObject();
    return *this;
}
JsonOut& JsonOut::BeginArray() {
    m->writer.StartArray();
    return *this;
}
JsonOut& JsonOut::BeginArray(const std::string& key) {
    m->key(key);
    return BeginArray();
}
JsonOut& JsonOut::EndArray() {
    m->writer.EndArray();
    return *this;
}
JsonOut& JsonOut::Str(const std::string& key, const std::string& value) {
    m->key(key);
    m->str(value);
    return *this;
}
// An empty value still writes the key, with null, so the member stays present instead of being
// left out.
JsonOut& JsonOut::StrOrNull(const std::string& key, const std::string& value) {
    return value.empty() ? Null(key) : Str(key, value);
}
JsonOut& JsonOut::Int(const std::string& key, int64_t value) {
    m->key(key);
    m->writer.Int64(value);
    return *this;
}
// value must be finite. RapidJSON's default writer writes no number for NaN or infinity, which
// would leave the key without a value.
JsonOut& JsonOut::Real(const std::string& key, double value) {
    m->key(key);
    m->writer.Double(value);
    return *this;
}
JsonOut& JsonOut::Bool(const std::string& key, bool value) {
    m->key(key);
    m->writer.Bool(value);
    return *this;
}
JsonOut& JsonOut::Null(const std::string& key) {
    m->key(key);
    m->writer.Null();
    return *this;
}
// An empty vector gives the key an empty array, not null.
JsonOut& JsonOut::Strings(const std::string& key, const std::vector<std::string>& values) {
    BeginArray(key);
    for (const auto& v : values) m->str(v);
    return EndArray();
}
JsonOut& JsonOut::Tags(const std::string& key, const std::map<std::string, std::string>& tags) {
    Begin(key);
    for (const auto& t : tags) Str(t.first, t.second);
    return End();
}
JsonOut& JsonOut::Element(const std::string& value) {
    m->str(value);
    return *this;
}
// The text is copied in unparsed, with the writer adding only the separating comma. json must
// therefore be exactly one complete value. Page() uses this to place items that are already
// rendered.
JsonOut& JsonOut::Raw(const std::string& json) {
    m->writer.RawValue(json.data(), json.size(), rapidjson::kObjectType);
    return *this;
}
// The result is a complete document only after each Begin and BeginArray has had its matching end
// call.
std::string JsonOut::Text() const { return std::string(m->buffer.GetString(), m->buffer.GetSize()); }

std::string EscapeNonAscii(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    auto escape = [&out](unsigned unit) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u%04x", unit);
        out += buf;
    };
    for (size_t i = 0; i < json.size();) {
        const unsigned char c = static_cast<unsigned char>(json[i]);
        // The lead byte gives the sequence length. A sequence cut off by the end of the text is
        // copied byte by byte instead of read past the end.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (len == 1 || i + len > json.size()) {
            out += json[i++];
            continue;
        }
        unsigned cp = c & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(json[i + k]) & 0x3F);
        i += len;
        if (cp > 0xFFFF) {
            escape(0xD800 + ((cp - 0x10000) >> 10));
            escape(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            escape(cp);
        }
    }
    return out;
}

// ---- state ----

std::string OciId(const std::string& type, const std::string& unique, const std::string& regionCode) {
    // For example, type "image", unique "oraclelinux8" and region code "phx" give
    // "ocid1.image.oc1.phx.oraclelinux8".
    return "ocid1." + type + ".oc1." + regionCode + "." + unique;
}

// The tenancy's own id counts as a compartment, being the root one. A compartment whose deletion
// has completed (gone) no longer does.
bool OciTenancyState::IsCompartment(const std::string& id) const {
    if (id == tenancy.id) return true;
    for (const auto& c : compartments)
        if (!c.gone && c.id == id) return true;
    return false;
}

OciTenancyState OciTenancyState::Basic() {
    OciTenancyState s;
    s.regions = {{"PHX", "us-phoenix-1"},
                 {"IAD", "us-ashburn-1"},
                 {"FRA", "eu-frankfurt-1"},
                 {"LHR", "uk-london-1"},
                 {"NRT", "ap-tokyo-1"}};
    s.subscriptions.push_back({s.tenancy.homeRegionKey, s.tenancy.homeRegion, "READY"});
    // Three domains per region, 15 in all. The first has the id
    // "ocid1.availabilitydomain.oc1.phx.ad1" and the name "Uocm:PHX-AD-1".
    for (const auto& region : s.regions) {
        const std::string code = tenancy_internal::lowerText(region.key);
        for (int ad = 1; ad <= 3; ++ad)
            s.availabilityDomains.push_back({OciId("availabilitydomain", "ad" + std::to_string(ad), code),
                                             "Uocm:" + region.key + "-AD-" + std::to_string(ad), region.name});
    }
    // These must match the names the loop above builds for PHX, because the shapes below refer to
    // domains by name.
    const std::string ad1 = "Uocm:PHX-AD-1", ad2 = "Uocm:PHX-AD-2", ad3 = "Uocm:PHX-AD-3";
    s.shapes = {
        {"VM.Standard2.1", 1, 15, false, {}, {}},         {"VM.Standard2.2", 2, 30, false, {}, {}},
        {"VM.Standard2.4", 4, 60, false, {}, {}},         {"VM.Standard.E4.Flex", 1, 16, true, {}, {}},
        {"VM.DenseIO2.8", 8, 120, false, {ad2, ad3}, {}}, {"BM.Standard2.52", 52, 768, false, {ad1}, {}},
    };
    OciImage linux;
    linux.id = OciId("image", "oraclelinux8", "phx");
    linux.displayName = "Oracle-Linux-8.7-2023.05.24-0";
    linux.operatingSystem = "Oracle Linux";
    linux.operatingSystemVersion = "8";
    linux.lifecycleState = "AVAILABLE";
    // Starts as a copy so that the AVAILABLE state carries over. The id and the descriptive fields
    // must then all be set again, or the two images would share them.
    OciImage windows = linux;
    windows.id = OciId("image", "windows2019", "phx");
    windows.displayName = "Windows-Server-2019-Standard-Edition-VM-2023.05.09-0";
    windows.operatingSystem = "Windows";
    windows.operatingSystemVersion = "Server 2019 Standard";
    s.images = {linux, windows};
    return s;
}

void FillInstanceRegions(OciTenancyState& state) {
    for (auto& i : state.instances)
        if (i.region.empty()) i.region = state.tenancy.homeRegion;
}

// ---- text ----

namespace tenancy_internal {

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 0x7F may have.
std::string lowerText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Maps a region name to its lower-case key, "us-phoenix-1" to "phx". A name that is not in
// state.regions comes back unchanged.
std::string regionCode(const OciTenancyState& state, const std::string& region) {
    for (const auto& r : state.regions)
        if (r.name == region) return lowerText(r.key);
    return region;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

// False when a "%" is not followed by two hex digits, also when the text ends too early; out then
// holds what was decoded so far. "%2B" gives 2 * 16 + 11 = 43, a "+", which is not turned into a
// blank because only literal "+" characters are.
bool percentDecode(const std::string& in, std::string& out, bool plusIsBlank) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (plusIsBlank && in[i] == '+') {
            out += ' ';
        } else if (in[i] == '%') {
            int hi = i + 1 < in.size() ? hexValue(in[i + 1]) : -1;
            int lo = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += in[i];
        }
    }
    return true;
}

std::string base64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends: 4 bytes need 8 + 1. The resize below drops the NUL again.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

}  // namespace tenancy_internal

namespace {

using tenancy_internal::base64;
using tenancy_internal::lowerText;

// Decodes a query component as the services do: "%XX" and "+" for a blank.
bool decodeComponent(const std::string& in, std::string& out) { return tenancy_internal::percentDecode(in, out, true); }

// Fills args from the query string; an error reply when it is malformed.
bool parseQuery(const std::string& query, QueryArgs& args, Reply& error) {
    // Empty pieces, as in "a=1&&b=2" or after a trailing "&", are skipped. A piece without "=" is
    // an argument with an empty value, and only the first "=" splits, so a value may itself
    // contain "=".
    size_t pos = 0;
    while (pos <= query.size() && !query.empty()) {
        size_t amp = query.find('&', pos);
        std::string piece = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            std::string key, value;
            if (!decodeComponent(piece.substr(0, eq), key) ||
                !decodeComponent(eq == std::string::npos ? std::string() : piece.substr(eq + 1), value)) {
                error = FakeOciTenancy::Error(400, "InvalidParameter", "Malformed query string");
                return false;
            }
            // Names are compared after decoding, so "limit" and "l%69mit" count as the same
            // parameter and the second one is refused.
            if (!args.emplace(key, value).second) {
                error = FakeOciTenancy::Error(400, "InvalidParameter", "Query parameter " + key + " is repeated");
                return false;
            }
        }
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return true;
}

// A client that puts a token into a URL without encoding it has its "+" characters decoded as
// blanks, and the token is then refused. This catches missing encoding on the first page change.
const char kTokenMagic[] = "\xFB\xEF\xFF";  // makes every token start with "++//"

bool unbase64(const std::string& text, std::string& bytes) {
    if (text.empty() || text.size() % 4 != 0) return false;
    std::string out(text.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so one byte is taken off per "=". For
    // 8 characters ending in "==" it returns 6, and 4 are real. The min keeps the subtraction from
    // wrapping when the text is mostly "=".
    size_t pad = text.size() - text.find_last_not_of('=') - 1;
    out.resize(static_cast<size_t>(n) - std::min(pad, static_cast<size_t>(n)));
    bytes = out;
    return true;
}

// Offset of a token issued by PageToken for this operation.
bool tokenOffset(const std::string& operation, const std::string& token, size_t& offset) {
    std::string bytes;
    const std::string magic = kTokenMagic;
    if (!unbase64(token, bytes) || bytes.compare(0, magic.size(), magic) != 0) return false;
    std::string rest = bytes.substr(magic.size());
    // The last bar is the separator, since the offset after it is digits only; an operation name
    // containing a bar would still work. A token issued for another operation is refused here.
    size_t bar = rest.rfind('|');
    if (bar == std::string::npos || rest.substr(0, bar) != operation) return false;
    std::string digits = rest.substr(bar + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    offset = std::strtoull(digits.c_str(), nullptr, 10);
    return true;
}

// A positive decimal number.
bool parseLimit(const std::string& text, size_t& limit) {
    // At most nine digits keeps the value within 32 bits. Signs, blanks and an empty text fail the
    // digit check, and zero is refused by the return below.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    limit = std::strtoul(text.c_str(), nullptr, 10);
    return limit > 0;
}

std::string requestId() {
    // One atomic counter for the whole process, so ids stay distinct across threads and across
    // several tenancies until it wraps.
    static std::atomic<unsigned> counter{0};
    char buf[48];
    std::snprintf(buf, sizeof buf, "fake/%08X/%08X", 0x0C1u, counter.fetch_add(1) + 1);
    return buf;
}

}  // namespace

// ---- FakeOciTenancy ----

std::string OciCall::Arg(const std::string& name) const {
    // An absent argument and an empty one both come back as an empty string; use Has() where the
    // difference matters.
    auto it = args.find(name);
    return it == args.end() ? std::string() : it->second;
}

// Keeps the pattern compiled once at registration. Held by shared_ptr so that dispatch can go on
// using a route after releasing m_mutex.
struct FakeOciTenancy::CompiledRoute {
    OciRoute route;
    std::regex pattern;
};

// The route installed on the cloud captures this, so the tenancy must outlive any request the
// cloud still serves.
FakeOciTenancy::FakeOciTenancy(FakeOciCloud& cloud, OciTenancyState state) : m_cloud(cloud), m_state(std::move(state)) {
    stateChanged();
    installReadRoutes();
    // One route for everything the cloud verified: the tenancy does its own routing.
    m_cloud.Route("*", "", [this](const RecordedRequest& request, const Captures&) { return dispatch(request); });
}

FakeOciTenancy::~FakeOciTenancy() = default;

// Routes added later win, because dispatch searches from the back; a test can thus override a
// built-in route by adding one with the same service, method and path.
void FakeOciTenancy::AddRoute(OciRoute route) {
    auto compiled = std::make_shared<CompiledRoute>();
    // Compile before route is moved from on the next line. A bad pattern throws here, before
    // anything is registered.
    compiled->pattern = std::regex(route.pathPattern);
    compiled->route = std::move(route);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes.push_back(std::move(compiled));
}

// Copies under the lock that dispatch holds while a handler runs, so no half-made change is seen.
// For the same reason a handler must not call this: it would wait for itself.
OciTenancyState FakeOciTenancy::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_state;
}

// nth counts from 1 and includes requests made since the last Reset() but before this call. nth 2
// with times 3 covers requests 2 to 4. Where rules overlap, the one added first answers.
void FakeOciTenancy::FailRequest(const std::string& operation, int nth, Reply reply, int times) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.push_back(FailRule{operation, nth, nth + times - 1, std::move(reply)});
}

void FakeOciTenancy::FailRequest(const std::string& operation, int nth, int status, const std::string& code,
                                 const std::string& message, int times) {
    FailRequest(operation, nth, Error(status, code, message), times);
}

// Counts each request that matched a route, including those answered by a scripted failure, a
// canned reply or a parameter error. Requests without a route are not counted.
int FakeOciTenancy::Count(const std::string& operation) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_counts.find(operation);
    return it == m_counts.end() ? 0 : it->second;
}

std::vector<OciServed> FakeOciTenancy::Served() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_served;
}

std::vector<std::string> FakeOciTenancy::Operations() const {
    std::vector<std::string> out;
    for (const auto& s : Served()) out.push_back(s.operation);
    return out;
}

// Restarts the numbering FailRequest relies on and drops its rules. The state, the routes and the
// canned replies stay as they are.
void FakeOciTenancy::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counts.clear();
    m_failures.clear();
    m_served.clear();
}

// While on, the first 200 answer to a GET is repeated for the same target without running the
// handler, so later state changes do not show and lifecycles do not advance. Calling this again,
// with either value, forgets the stored replies.
void FakeOciTenancy::SetCannedReads(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cannedReads = on;
    m_canned.clear();
}

// Must follow every change to m_state, with m_stateMutex held once requests are being served. It
// gives new instances a region and empties m_byCompartment, whose entries belong to the earlier
// state.
void FakeOciTenancy::stateChanged() {
    FillInstanceRegions(m_state);
    m_byCompartment.clear();
}

Reply FakeOciTenancy::Error(int status, const std::string& code, const std::string& message) {
    return FakeOciCloud::OciError(status, code, message);
}

Reply FakeOciTenancy::NotFound() {
    return Error(404, "NotAuthorizedOrNotFound", "Authorization failed or requested resource not found.");
}

Reply FakeOciTenancy::Object(const std::string& json) { return Reply::Json(200, json); }

// The three magic bytes encode to exactly four characters, so each token is "++//" followed by the
// encoding of operation, bar and offset.
std::string FakeOciTenancy::PageToken(const std::string& operation, size_t offset) {
    return base64(std::string(kTokenMagic) + operation + "|" + std::to_string(offset));
}

// False on the read that reaches kLifecycleGone and on each one after it; a gone resource does not
// come back.
bool FakeOciTenancy::Advance(OciResource& r) {
    if (r.gone) return false;
    if (!AdvanceLifecycle(r.lifecycleState, r.upcomingStates)) r.gone = true;
    return !r.gone;
}

// Turns limit and page into the half-open range [begin, end). With 5 items and limit 2 the pages
// are [0, 2), [2, 4) and [4, 5), and next is empty on the last. A default limit of zero or below
// means everything in one page.
bool FakeOciTenancy::pageWindow(const OciCall& call, size_t total, size_t& begin, size_t& end, std::string& next,
                                Reply& error) const {
    size_t limit = call.state.defaultPageLimit > 0 ? static_cast<size_t>(call.state.defaultPageLimit) : total;
    if (call.Has("limit") && !parseLimit(call.Arg("limit"), limit)) {
        error = Error(400, "InvalidParameter", "limit must be a positive integer");
        return false;
    }
    size_t offset = 0;
    // An offset equal to total is accepted and gives an empty last page, as can happen when items
    // vanish between two reads. A larger one is refused, which also keeps begin within the list.
    if (call.Has("page") && (!tokenOffset(call.operation, call.Arg("page"), offset) || offset > total)) {
        error = Error(400, "InvalidParameter", "Invalid page token");
        return false;
    }
    begin = offset;
    end = std::min(total, offset + std::max<size_t>(limit, 1));
    next = end < total ? PageToken(call.operation, end) : std::string();
    return true;
}

Reply FakeOciTenancy::Page(const OciCall& call, const std::vector<std::string>& items, bool searchCollection) const {
    return pageWith(call, items.size(), searchCollection, [&items](JsonOut& out, size_t i) { out.Raw(items[i]); });
}

// Tries a canned reply first, then the route, scripted failures, the query checks and last the
// handler. m_mutex guards routes, counts, rules, canned replies and the log; m_stateMutex guards
// the state. The two are taken one after the other here, never nested.
Reply FakeOciTenancy::dispatch(const RecordedRequest& request) {
    // The cloud has checked the Host: "<service>.<region>.<domain>".
    const std::string host = lowerText(request.Header("Host"));
    const std::string suffix = std::string(".") + FakeOciCloud::kDomain;
    const size_t dot = host.find('.');
    OciServed served;
    served.method = request.method;
    served.service = host.substr(0, dot);
    // For "iaas.us-phoenix-1.oraclecloud.com" the length is 33, the suffix 16 and dot 4, so 33 -
    // 16 - 4 - 1 = 12 characters remain: "us-phoenix-1". A host too short for that gives an empty
    // region.
    served.region = dot == std::string::npos || host.size() < dot + 1 + suffix.size()
                        ? std::string()
                        : host.substr(dot + 1, host.size() - suffix.size() - dot - 1);
    served.target = request.target;
    served.body = request.body;

    // Adds the request id and logs the request with its final status. It locks m_mutex, so it must
    // be called with that mutex released.
    auto finish = [&](Reply reply) {
        reply.Header("opc-request-id", requestId());
        served.status = reply.status;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_served.push_back(served);
        return reply;
    };

    const bool isGet = strcasecmp(request.method.c_str(), "GET") == 0;
    std::string cannedKey;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_cannedReads && isGet) {
            // The target is part of the key, so different arguments or pages are stored
            // separately.
            cannedKey = served.service + " " + served.region + " " + request.target;
            auto it = m_canned.find(cannedKey);
            if (it != m_canned.end()) {
                served.operation = it->second.operation;
                // A canned hit is counted and logged like any other request, but it returns before
                // the failure rules are looked at.
                ++m_counts[served.operation];
                Reply copy = it->second.reply;
                lock.unlock();
                return finish(std::move(copy));
            }
        }
    }

    std::shared_ptr<CompiledRoute> route;
    Captures captures;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_routes.rbegin(); it != m_routes.rend() && !route; ++it) {
            const OciRoute& r = (*it)->route;
            std::smatch m;
            if (r.service != served.service || strcasecmp(r.method.c_str(), request.method.c_str()) != 0 ||
                !std::regex_match(request.path, m, (*it)->pattern))
                continue;
            // Index 0 is the whole path; the pattern's own groups start at 1.
            captures.assign(m.begin(), m.end());
            route = *it;
        }
    }

    if (!route) return finish(NotFound());

    const OciRoute& r = route->route;
    served.operation = r.operation;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the rules are compared, so the first request is number 1. Counting and
        // matching under one lock gives concurrent requests distinct numbers.
        int n = ++m_counts[r.operation];
        for (const auto& f : m_failures)
            if (f.operation == r.operation && n >= f.first && n <= f.last) {
                Reply scripted = f.reply;
                // Logged here instead of through finish(), which would lock m_mutex a second time.
                // The scripted reply goes out exactly as given, without an added opc-request-id.
                served.status = scripted.status;
                m_served.push_back(served);
                return scripted;
            }
    }

    QueryArgs args;
    Reply error;
    if (!parseQuery(request.query, args, error)) return finish(error);
    for (const auto& a : args) {
        // limit and page are accepted only on paged routes; elsewhere they are refused like any
        // unknown name.
        bool known = std::find(r.required.begin(), r.required.end(), a.first) != r.required.end() ||
                     std::find(r.optional.begin(), r.optional.end(), a.first) != r.optional.end() ||
                     (r.paged && (a.first == "limit" || a.first == "page"));
        if (!known) return finish(Error(400, "InvalidParameter", "Unknown query parameter " + a.first));
    }
    for (const auto& name : r.required) {
        auto it = args.find(name);
        if (it == args.end() || it->second.empty())
            return finish(Error(400, "MissingParameter", "Missing required parameter " + name));
    }

    Reply reply;
    {
        // Held for reads too, since a GET can advance a lifecycle and so change the state.
        // Handlers therefore run one at a time and may modify call.state directly.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        OciCall call{request, captures, r.operation, served.service, served.region, std::move(args), m_state, *this};
        reply = r.handler(call);
        if (m_state.escapeNonAscii) reply.body = EscapeNonAscii(reply.body);
        if (!isGet) stateChanged();
    }
    // cannedKey is set only for a GET with canned reads on. The reply is stored before finish()
    // adds its header, so each repeat gets its own request id. Errors are not stored and are
    // worked out anew.
    if (!cannedKey.empty() && reply.status == 200) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_canned.emplace(cannedKey, CannedReply{r.operation, reply});
    }
    return finish(std::move(reply));
}

// Maps each host, in lower case, to the distinct connections its requests came over. A set of size
// 1 means the client reused a single connection for that host.
std::map<std::string, std::set<int>> ConnectionsPerHost(const std::vector<RecordedRequest>& requests) {
    std::map<std::string, std::set<int>> out;
    for (const auto& r : requests) out[lowerText(r.Header("Host"))].insert(r.connection);
    return out;
}

}  // namespace fakecloud
