#include "classic/internal/ClassicReads.h"

#include "internal/ListingBounds.h"

namespace OracleCloudSDKWrapper {
namespace internal {

namespace {

// Shared by two numberings: attachment indexes run from 0 to 9, disk slots from 1 to 10.
constexpr int kDiskSlots = 10;

thread_local std::string* tWalkReplies = nullptr;

// Scheme, host and port of a URL or of the server text, lower-cased, with
// the scheme's default port filled in, and what follows the authority.
struct Origin {
    std::string scheme;
    std::string host;
    // Stays empty when no port is given and the scheme is neither http nor https.
    std::string port;
    // Empty, or begins with "/", "?" or "#".
    std::string rest;
};

// A server given without a scheme is reached over https, as the Classic
// connection composes its URLs.
bool SplitOrigin(const std::string& text, bool schemeRequired, Origin& out) {
    size_t start = 0;
    const size_t sep = text.find("://");
    if (sep == std::string::npos || sep > text.find_first_of("/?#")) {
        if (schemeRequired) return false;
        out.scheme = "https";
    } else {
        out.scheme = text.substr(0, sep);
        start = sep + 3;
    }
    JTString::ToLower(out.scheme);
    const size_t end = std::min(text.find_first_of("/?#", start), text.size());
    const std::string authority = text.substr(start, end - start);
    // Credentials in the authority would name another origin in practice.
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    const size_t colon = authority.rfind(':');
    // A "]" after the last colon means the colon lies inside an IPv6 literal: "[::1]" has no port,
    // while "[::1]:8443" splits into "[::1]" and "8443".
    const bool hasPort = colon != std::string::npos && authority.find(']', colon) == std::string::npos;
    out.host = authority.substr(0, hasPort ? colon : std::string::npos);
    JTString::ToLower(out.host);
    out.port = hasPort ? authority.substr(colon + 1) : std::string();
    if (out.port.empty()) out.port = out.scheme == "http" ? "80" : out.scheme == "https" ? "443" : "";
    out.rest = text.substr(end);
    return !out.host.empty();
}

bool SameOrigin(const Origin& target, const std::string& server) {
    Origin own;
    return SplitOrigin(server, false, own) && target.scheme == own.scheme && target.host == own.host &&
           target.port == own.port;
}

// The cut comes before the encoding, so the logged text can be longer than 256 characters.
std::string UrlForLog(const std::string& url) {
    return JTString::PercentEncode(url.size() > 256 ? url.substr(0, 256) : url, "/:?&=@");
}

}  // namespace

// An empty link stays empty; "instance" gives "instance/".
std::string ClassicListPath(const std::string& link) {
    const size_t lastSlash = link.rfind('/');
    if (link.empty() || (lastSlash != std::string::npos && lastSlash + 1 == link.size())) return link;
    return link + "/";
}

const char* ClassicListKey(EOracleServiceType service) {
    return service == ORACLE_SERVICE_DATABASE_PAAS ? "services" : "result";
}

// ListClassicHosts takes piece 1 as the domain container, so the leading empty piece must stay
// counted.
std::vector<std::string> AccountPieces(const std::string& account) {
    std::vector<std::string> pieces;
    JTString::Split(account, "/", pieces, 0);
    return pieces;
}

// Gaps are not reused: indexes 0 and 3 give 4, and 9 gives -1.
int NextAttachmentIndex(const std::vector<SStorageAttachmentInfoLib>& attachments) {
    int32_t largest = -1;
    for (const SStorageAttachmentInfoLib& attachment : attachments) largest = std::max(largest, attachment.nIndex);
    // Computed in 64 bits: a largest index of INT_MAX must not wrap.
    const int64_t next = static_cast<int64_t>(largest) + 1;
    return next >= kDiskSlots ? -1 : static_cast<int>(next);
}

int LowestFreeDiskSlot(const std::vector<SDiskInfoLib>& disks) {
    // One element more than the slots, so that a slot number is its own index; element 0 is
    // unused. Indexes out of range are skipped, and slots 1, 2 and 4 in use give 3.
    bool used[kDiskSlots + 1] = {};
    for (const SDiskInfoLib& disk : disks)
        if (disk.nIndex >= 1 && disk.nIndex <= kDiskSlots) used[disk.nIndex] = true;
    for (int slot = 1; slot <= kDiskSlots; ++slot)
        if (!used[slot]) return slot;
    return 0;
}

bool ClassicJobPath(const Refusals& at, const std::string& server, const std::string& given, std::string& path) {
    // The legacy operations hand a location back with the line end of its
    // header; it is not part of the URL.
    std::string url = given;
    while (!url.empty() && (url.back() == '\r' || url.back() == '\n')) url.pop_back();
    if (url.empty()) return at.Refuse("Refusing an empty job status URL");
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return at.Refuse("Refusing job status URL [" + UrlForLog(url) + "]: not a URL");
    std::string rest;
    const size_t firstColon = url.find(':');
    if (url.compare(0, 2, "//") != 0 && (firstColon == std::string::npos || firstColon > url.find_first_of("/?#"))) {
        // A relative reference: the connection puts its own server in front.
        // One with a leading "/" names a path from the server's root, as the
        // path of an absolute URL on that server does.
        if (url[0] != '/') {
            path = url;
            return true;
        }
        rest = url;
    } else {
        Origin target;
        if (!SplitOrigin(url, true, target) || !SameOrigin(target, server))
            return at.Refuse("Refusing job status URL [" + UrlForLog(url) + "]: not on the connection's server");
        rest = target.rest;
    }
    // An absolute URL has matched the server's origin by now.
    Origin own;
    if (!SplitOrigin(server, false, own)) own.rest.clear();
    // The connection joins its server, path included, and ours with one "/".
    std::string base = own.rest;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!base.empty()) {
        if (rest.compare(0, base.size(), base) != 0 || (rest.size() > base.size() && rest[base.size()] != '/'))
            return at.Refuse("Refusing job status URL [" + UrlForLog(url) + "]: outside the connection's server path");
        rest.erase(0, base.size());
    }
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    if (rest.empty()) return at.Refuse("Refusing job status URL [" + UrlForLog(url) + "]: no path");
    path = rest;
    return true;
}

bool CheckServiceDomain(const Refusals& at, const std::string& domain) {
    return CheckNames(at, NameRule::kSegment, {domain}, true);
}

bool ClassicManagementPath(const Refusals& at, const std::string& domain, const char* collection, std::string& path) {
    if (!CheckServiceDomain(at, domain)) return false;
    path = JTString::Format("%s/%s/%s", classic_paths::kInstanceManagement, domain.c_str(), collection);
    return true;
}

WalkReplyBuffer::WalkReplyBuffer() : m_outermost(tWalkReplies == nullptr) {
    if (m_outermost) tWalkReplies = &m_text;
}

WalkReplyBuffer::~WalkReplyBuffer() {
    if (m_outermost) tWalkReplies = nullptr;
}

std::string* WalkReplyBuffer::Current() { return tWalkReplies; }

ClassicWalk::Step ClassicWalk::Visit(const std::string& path) {
    if (m_seen.count(path)) return Step::kSeen;
    if (m_seen.size() >= kMaxListingRequests) {
        m_at.Refuse(JTString::Format("Stopping a walk after %zu requests", kMaxListingRequests));
        return Step::kStop;
    }
    m_seen.insert(path);
    return Step::kNew;
}

// Two is the least a walk can do: one listing of containers, then one read below them.
bool ValidTraversalLevels(const Refusals& at, int levels) {
    if (levels >= 2) return true;
    at.log.Error(at.func, "[%d] is not a valid number of levels to traverse", levels);
    return false;
}

std::string TraversalBase(const std::string& root) { return !root.empty() && root.back() == '/' ? root : root + "/"; }

// base already ends with "/", so "instance/" and "/dom/" join to "instance/dom/". The walks start
// from a single empty name, for which the path is base itself.
bool TraversalPath(const Refusals& at, const std::string& base, const std::string& name, std::string& path) {
    const std::string below = !name.empty() && name[0] == '/' ? name.substr(1) : name;
    if (!CheckNames(at, NameRule::kClassicName, {below})) return false;
    path = base + below;
    return true;
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
