// Lists every instance of a generated tenancy through the library and, as a
// baseline, makes the same signed keep-alive GETs with libcurl directly (one
// easy handle, the bytes only). Both run against the standalone fake cloud,
// started as a child process so that the memory figures are the client's.
//   list_instances_bench [--compartments=N] [--instances=N] [--page-limit=N]
//                        [--rounds=N] [--fakecloud=PATH]
// Reports time, requests and records per second, peak memory and the TLS
// connections the server accepted. Nothing is asserted about time.
#include <curl/curl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "examples/AccountFile.h"
#include "host/JTString.h"
#include "host/NQPlatformInfo.h"
#include "oci/OracleCloudInfrastructureQueries.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "transport/OCIConnectionUtils.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;

namespace {

#ifndef OCSDK_FAKECLOUD_PATH
#define OCSDK_FAKECLOUD_PATH "fakecloud"
#endif

const char kDomain[] = "oraclecloud.com";
const char kApiVersion[] = "/20160918";

struct Options {
    long compartments = 10;
    long instances = 1000;
    long pageLimit = 100;
    long rounds = 3;
    std::string fakecloud = OCSDK_FAKECLOUD_PATH;
};

int usage() {
    std::fprintf(stderr,
                 "usage: list_instances_bench [--compartments=N] [--instances=N] [--page-limit=N] [--rounds=N]\n"
                 "                            [--fakecloud=PATH]\n");
    return 2;
}

bool parseOptions(int argc, char** argv, Options& o) {
    const struct {
        const char* name;
        long* value;
        long low;
    } numbers[] = {{"--compartments=", &o.compartments, 0},
                   {"--instances=", &o.instances, 0},
                   {"--page-limit=", &o.pageLimit, 0},
                   {"--rounds=", &o.rounds, 1}};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool known = false;
        for (const auto& n : numbers) {
            size_t len = std::strlen(n.name);
            if (arg.compare(0, len, n.name) != 0) continue;
            char* end = nullptr;
            long v = std::strtol(arg.c_str() + len, &end, 10);
            if (end == arg.c_str() + len || *end != '\0' || v < n.low) return false;
            *n.value = v;
            known = true;
        }
        if (arg.compare(0, 12, "--fakecloud=") == 0) {
            o.fakecloud = arg.substr(12);
            known = true;
        }
        if (!known) return false;
    }
    return true;
}

long peakRssKb() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What the fake cloud's "fakecloud stats" line reports, cumulative.
struct ServerStats {
    long tlsConnections = 0;
    long requests = 0;
    long rejected = 0;
    std::map<std::string, long> connectionsPerHost;

    static bool Parse(const std::string& line, ServerStats& out) {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word != "fakecloud" || !(in >> word) || word != "stats") return false;
        while (in >> word) {
            size_t eq = word.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
            if (key == "tls_connections") out.tlsConnections = std::atol(value.c_str());
            else if (key == "requests") out.requests = std::atol(value.c_str());
            else if (key == "rejected") out.rejected = std::atol(value.c_str());
            else if (key == "hosts") {
                std::vector<std::string> hosts;
                JTString::Split(value, ",", hosts);
                for (const auto& h : hosts) {
                    size_t colon = h.rfind(':');
                    if (colon != std::string::npos) out.connectionsPerHost[h.substr(0, colon)] = std::atol(h.c_str() + colon + 1);
                }
            }
        }
        return true;
    }

    // What happened between before and this.
    ServerStats Since(const ServerStats& before) const {
        ServerStats d;
        d.tlsConnections = tlsConnections - before.tlsConnections;
        d.requests = requests - before.requests;
        d.rejected = rejected - before.rejected;
        for (const auto& h : connectionsPerHost) {
            auto it = before.connectionsPerHost.find(h.first);
            long n = h.second - (it == before.connectionsPerHost.end() ? 0 : it->second);
            if (n > 0) d.connectionsPerHost[h.first] = n;
        }
        return d;
    }
};

// The standalone fake cloud as a child process, talked to through its stdout
// and signals; stopped when this goes away.
class FakeCloudProcess {
public:
    ~FakeCloudProcess() { Stop(); }

    bool Start(const std::string& exe, const std::string& folder, long compartments, long instances) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::string c = std::to_string(compartments), i = std::to_string(instances);
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            // Gone with the benchmark, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl(exe.c_str(), exe.c_str(), folder.c_str(), "0", c.c_str(), i.c_str(), static_cast<char*>(nullptr));
            std::fprintf(stderr, "cannot run %s: %s\n", exe.c_str(), std::strerror(errno));
            _exit(127);
        }
        close(fds[1]);
        m_out = fds[0];
        std::string line;
        // Generating a large tenancy takes a while.
        return ReadLine(line, 120000) && line.compare(0, 16, "fakecloud ready ") == 0;
    }

    bool Stats(ServerStats& stats) {
        if (m_pid <= 0 || kill(m_pid, SIGUSR1) != 0) return false;
        std::string line;
        return ReadLine(line, 10000) && ServerStats::Parse(line, stats);
    }

    void Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_out >= 0) close(m_out);
        m_out = -1;
    }

private:
    bool ReadLine(std::string& line, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            struct pollfd p = {m_out, POLLIN, 0};
            int ready = poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            char chunk[4096];
            ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0) return false;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

struct PhaseResult {
    double seconds = 0;
    size_t records = 0;  // library only
    size_t bytes = 0;    // baseline only
    ServerStats server;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The library's listing: every compartment's instances, as a caller gets them.
bool runLibrary(const SCloudAccount& account, PhaseResult& result) {
    const auto start = std::chrono::steady_clock::now();
    COracleCloudInfrastructureParser parser;
    COracleCloudInfrastructureConnection connection(&parser);
    if (!connection.connect(account.server, account.user, account.secret, ORACLE_SERVICE_IAAS)) return false;
    COracleCloudInfrastructureQueries queries(&connection, &parser);
    std::vector<SVMInfoLib> instances;
    if (!queries.GetVMInfoList(instances, 0, "")) {
        std::fprintf(stderr, "GetVMInfoList failed: %s\n", queries.GetLastError().c_str());
        return false;
    }
    result.seconds = secondsSince(start);
    result.records = instances.size();
    return true;
}

// The same GETs over one libcurl easy handle, signed the same way, keeping
// nothing but the byte count and the next-page token.
class BaselineClient {
public:
    BaselineClient(const SCloudAccount& account, long pageLimit) : m_pageLimit(pageLimit) {
        std::vector<std::string> fields;
        JTString::Split(account.user, "|", fields);
        fields.resize(4);
        m_keyId = account.server + "/" + fields[0] + "/" + fields[1];
        m_keyFile = fields[2];
        m_region = fields[3].empty() ? "us-phoenix-1" : fields[3];
        m_passPhrase = account.secret;

        NQPlatformInfo config;
        std::string caFile, connectTo;
        config.getStringTrim("Hostbay", "sOracleCloudCAFile", caFile);
        config.getStringTrim("Hostbay", "sOracleCloudConnectTo", connectTo);
        std::vector<std::string> entries;
        JTString::Split(connectTo, ",", entries);
        for (const auto& e : entries)
            if (!e.empty()) m_connectTo = curl_slist_append(m_connectTo, e.c_str());

        m_curl = curl_easy_init();
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(m_curl, CURLOPT_TCP_KEEPALIVE, 1L);
        if (!caFile.empty()) curl_easy_setopt(m_curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(m_curl, CURLOPT_CONNECT_TO, m_connectTo);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &BaselineClient::onBody);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &BaselineClient::onHeader);
        curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    }
    ~BaselineClient() {
        curl_easy_cleanup(m_curl);
        curl_slist_free_all(m_connectTo);
    }
    BaselineClient(const BaselineClient&) = delete;
    BaselineClient& operator=(const BaselineClient&) = delete;

    size_t Bytes() const { return m_bytes; }

    bool Get(const std::string& service, const std::string& path) {
        const std::string host = service + "." + m_region + "." + kDomain;
        const std::string date = OCIConnectionUtils::GetCurrentGMTTimeString();
        const std::string signingString = "date: " + date + "\n(request-target): get " + path + "\nhost: " + host;
        std::string signature;
        bool keyError = false;
        if (!OCIConnectionUtils::SignWithRSA_SHA256(m_keyFile, signingString, m_passPhrase, keyError, signature))
            return false;
        const std::string lines[] = {
            "Accept: application/json",
            "Date: " + date,
            "Host: " + host,
            "Connection: Keep-Alive",
            "authorization: Signature version=\"1\",algorithm=\"rsa-sha256\",headers=\"date (request-target) host\","
            "keyId=\"" + m_keyId + "\",signature=\"" + OCIConnectionUtils::Base64URLEncode(signature) + "\"",
        };
        curl_slist* headers = nullptr;
        for (const auto& l : lines) headers = curl_slist_append(headers, l.c_str());
        const std::string url = "https://" + host + path;
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
        m_nextPage.clear();
        CURLcode rc = curl_easy_perform(m_curl);
        long status = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        if (rc != CURLE_OK || status != 200) {
            std::fprintf(stderr, "baseline GET %s: %s, HTTP %ld\n", url.c_str(), curl_easy_strerror(rc), status);
            return false;
        }
        return true;
    }

    // All pages of a listing, following "opc-next-page" as the library does.
    bool GetAllPages(const std::string& service, const std::string& path) {
        std::string token;
        do {
            std::string page = path;
            if (m_pageLimit > 0) page += "&limit=" + std::to_string(m_pageLimit);
            if (!token.empty()) {
                char* escaped = curl_easy_escape(m_curl, token.c_str(), static_cast<int>(token.size()));
                page += std::string("&page=") + (escaped ? escaped : "");
                curl_free(escaped);
            }
            if (!Get(service, page)) return false;
            token = m_nextPage;
        } while (!token.empty());
        return true;
    }

private:
    static size_t onBody(char*, size_t size, size_t count, void* self) {
        static_cast<BaselineClient*>(self)->m_bytes += size * count;
        return size * count;
    }
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        const size_t n = size * count;
        static const char kName[] = "opc-next-page:";
        const size_t nameLength = sizeof kName - 1;
        if (n > nameLength && strncasecmp(data, kName, nameLength) == 0) {
            std::string value(data + nameLength, n - nameLength);
            JTString::Trim(value, " \t\r\n");
            static_cast<BaselineClient*>(self)->m_nextPage = value;
        }
        return n;
    }

    long m_pageLimit;
    std::string m_keyId, m_keyFile, m_region, m_passPhrase;
    curl_slist* m_connectTo = nullptr;
    CURL* m_curl = nullptr;
    size_t m_bytes = 0;
    std::string m_nextPage;
};

// The requests GetVMInfoList sends: the tenancy's child compartments, the
// tenancy itself, then the instances of each compartment and of the tenancy.
bool runBaseline(const SCloudAccount& account, long pageLimit, const std::vector<std::string>& hostIds,
                 PhaseResult& result) {
    const auto start = std::chrono::steady_clock::now();
    BaselineClient client(account, pageLimit);
    bool ok = client.GetAllPages("identity", std::string(kApiVersion) + "/compartments?compartmentId=" + account.server) &&
              client.Get("identity", std::string(kApiVersion) + "/compartments/" + account.server);
    for (size_t i = 0; ok && i < hostIds.size(); ++i)
        ok = client.GetAllPages("iaas", std::string(kApiVersion) + "/instances?compartmentId=" + hostIds[i]);
    result.seconds = secondsSince(start);
    result.bytes = client.Bytes();
    return ok;
}

std::string hostsText(const ServerStats& s) {
    std::string text;
    for (const auto& h : s.connectionsPerHost)
        text += (text.empty() ? "" : ", ") + h.first.substr(0, h.first.find('.')) + " " + std::to_string(h.second);
    return text.empty() ? "none" : text;
}

bool oneConnectionPerHost(const ServerStats& s) {
    for (const auto& h : s.connectionsPerHost)
        if (h.second != 1) return false;
    return !s.connectionsPerHost.empty() && s.tlsConnections == static_cast<long>(s.connectionsPerHost.size());
}

void printPhase(const char* name, int round, const PhaseResult& r) {
    const double s = r.seconds > 0 ? r.seconds : 1e-9;
    std::printf("%-8s round %d: %7.3f s  %6ld requests  %9.1f req/s", name, round, r.seconds, r.server.requests,
                r.server.requests / s);
    if (r.records) std::printf("  %8zu records  %10.0f rec/s", r.records, r.records / s);
    if (r.bytes) std::printf("  %10zu bytes  %7.1f MB/s", r.bytes, r.bytes / s / 1e6);
    std::printf("  TLS connections %ld (%s)\n", r.server.tlsConnections, hostsText(r.server).c_str());
}

const PhaseResult& fastest(const std::vector<PhaseResult>& results) {
    return *std::min_element(results.begin(), results.end(),
                             [](const PhaseResult& a, const PhaseResult& b) { return a.seconds < b.seconds; });
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return usage();

    char folderTemplate[] = "/tmp/ocsdk-bench-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = folderTemplate;
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removeFolder{folder};

    std::printf("tenancy: %ld compartments x %ld instances, page limit %ld, %ld rounds\n", options.compartments,
                options.instances, options.pageLimit, options.rounds);
    std::fflush(stdout);
    FakeCloudProcess cloud;
    if (!cloud.Start(options.fakecloud, folder + "/cloud", options.compartments, options.instances)) {
        std::fprintf(stderr, "the fake cloud (%s) did not start\n", options.fakecloud.c_str());
        return 1;
    }
    SCloudAccount account;
    std::string error, warning;
    if (!ReadAccount(folder + "/cloud/account.ini", account, error, warning)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    UseAccountConfig(account);
    NQPlatformInfo::SetValue("Hostbay", "nOCIPageLimit", std::to_string(options.pageLimit));
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // The compartments the baseline walks, read once outside the timing.
    std::vector<std::string> hostIds;
    {
        COracleCloudInfrastructureParser parser;
        COracleCloudInfrastructureConnection connection(&parser);
        COracleCloudInfrastructureQueries queries(&connection, &parser);
        std::vector<SHostInfoLib> hosts;
        if (!connection.connect(account.server, account.user, account.secret, ORACLE_SERVICE_IAAS) ||
            !queries.GetHostInfoList(hosts, "", 0, "")) {
            std::fprintf(stderr, "cannot list the compartments: %s\n", queries.GetLastError().c_str());
            return 1;
        }
        for (const auto& h : hosts) hostIds.push_back(h.strId);
    }
    const long rssAfterSetup = peakRssKb();

    // The two sides take turns, so that drift in the machine's load hits both.
    ServerStats before, after;
    bool ok = cloud.Stats(before);
    std::vector<PhaseResult> library, baseline;
    long rssAfterFirstListing = 0;
    for (long round = 1; ok && round <= options.rounds; ++round) {
        PhaseResult lib, base;
        ok = runLibrary(account, lib) && cloud.Stats(after);
        lib.server = after.Since(before);
        before = after;
        if (round == 1) rssAfterFirstListing = peakRssKb();
        if (ok) ok = runBaseline(account, options.pageLimit, hostIds, base) && cloud.Stats(after);
        base.server = after.Since(before);
        before = after;
        if (!ok) break;
        printPhase("library", static_cast<int>(round), lib);
        printPhase("baseline", static_cast<int>(round), base);
        library.push_back(lib);
        baseline.push_back(base);
    }
    const long rssAtEnd = peakRssKb();
    cloud.Stop();
    curl_global_cleanup();
    if (!ok) {
        std::fprintf(stderr, "the benchmark did not complete\n");
        return 1;
    }
    if (after.rejected > 0) {
        std::fprintf(stderr, "the fake cloud refused %ld requests' signatures\n", after.rejected);
        return 1;
    }

    const PhaseResult& lib = fastest(library);
    const PhaseResult& base = fastest(baseline);
    const double ratio = base.seconds > 0 ? lib.seconds / base.seconds : 0;
    bool connectionsMet = true;
    for (const auto& r : library) connectionsMet = connectionsMet && oneConnectionPerHost(r.server);
    std::printf("\nfastest round: library %.3f s, baseline %.3f s, ratio %.2f\n", lib.seconds, base.seconds, ratio);
    // The baseline keeps nothing, so the growth over setup is the library's.
    std::printf("peak RSS: %ld KB after setup, %ld KB after the first listing, %ld KB at the end\n", rssAfterSetup,
                rssAfterFirstListing, rssAtEnd);
    std::printf("target one TLS connection per host for the whole listing: %s\n", connectionsMet ? "met" : "missed");
    std::printf("target library time within 1.5 x baseline: %s\n", ratio <= 1.5 ? "met" : "missed");
    return 0;
}
