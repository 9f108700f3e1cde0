// Lists every instance of a generated tenancy through the library and, as a
// floor, makes the same signed keep-alive GETs with libcurl and OpenSSL
// directly: one easy handle, the key imported once, each page's bytes kept in
// one reused buffer and nothing parsed but the next-page header. Both run
// against the standalone fake cloud, a child process, so that the CPU and
// memory figures are the client's.
//   list_instances_bench [--compartments=N] [--instances=N[,N...]] [--memory-instances=N[,N...]]
//                        [--page-limit=N] [--rounds=N] [--modes=live,canned,escaped] [--fakecloud=PATH]
// --instances are the tenancy's instances, spread evenly over --compartments
// (default 1: all in one); the records are those of the live API, every
// member included. The default runs 10,000 and 50,000. --memory-instances
// run the canned mode with one counted round, for the memory figure alone.
// Modes: "live" serves every page from the tenancy's state; "canned" answers
// a page that has been asked for before with a copy of its first answer at
// once (a warm-up listing of the floor asks for each page first); "escaped"
// is "canned" with names beyond ASCII written as \u escapes. Signatures
// are verified by the server in all. Each size and mode runs in a process of
// its own, with a warm-up round before the counted ones. Prints wall time,
// client CPU, server CPU, peak memory growth per listed instance and the TLS
// connections per host, then PASS or FAIL for the targets. It asserts
// nothing: the exit status says only whether it ran.
#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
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
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;

namespace {

#ifndef OCSDK_FAKECLOUD_PATH
#define OCSDK_FAKECLOUD_PATH "fakecloud"
#endif

const char kDomain[] = "oraclecloud.com";
const char kApiVersion[] = "/20160918";

// The targets, and the runs each is set for.
const double kMaxWallRatio = 1.3;
const double kMaxCpuRatio = 1.4;
const long kRatioTargetInstances[] = {10000, 50000};
// Escaped pages against the same pages without escapes, each side's ratio
// to its own floor, so that the machine's load falls out.
const double kMaxEscapedRatio = 1.1;
const double kMaxKbPerInstance = 1.3;
const long kMemoryTargetFrom = 10000, kMemoryTargetTo = 100000;

struct Options {
    long compartments = 1;
    std::vector<long> instances = {10000, 50000};  // in the tenancy, one run each
    std::vector<long> memoryInstances = {16500, 33000, 66000, 100000};
    long pageLimit = 100;
    long rounds = 7;
    std::vector<std::string> modes = {"live", "canned", "escaped"};
    std::string fakecloud = OCSDK_FAKECLOUD_PATH;
};

int usage() {
    std::fprintf(stderr,
                 "usage: list_instances_bench [--compartments=N] [--instances=N[,N...]] [--memory-instances=N[,N...]]\n"
                 "                            [--page-limit=N] [--rounds=N] [--modes=live,canned,escaped]\n"
                 "                            [--fakecloud=PATH]\n"
                 "  the instances are spread evenly: each count a multiple of --compartments\n");
    return 2;
}

bool parseNumber(const std::string& text, long low, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < low) return false;
    out = v;
    return true;
}

bool parseOptions(int argc, char** argv, Options& o) {
    const struct {
        const char* name;
        long* value;
        long low;
    } numbers[] = {
        {"--compartments=", &o.compartments, 1}, {"--page-limit=", &o.pageLimit, 0}, {"--rounds=", &o.rounds, 1}};
    auto valueOf = [](const std::string& arg, const char* name, std::string& value) {
        const size_t len = std::strlen(name);
        if (arg.compare(0, len, name) != 0) return false;
        value = arg.substr(len);
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        bool known = false;
        for (const auto& n : numbers) {
            if (!valueOf(arg, n.name, value)) continue;
            if (!parseNumber(value, n.low, *n.value)) return false;
            known = true;
        }
        for (auto list : {std::make_pair("--instances=", &o.instances),
                          std::make_pair("--memory-instances=", &o.memoryInstances)}) {
            if (!valueOf(arg, list.first, value)) continue;
            std::vector<std::string> pieces;
            JTString::Split(value, ",", pieces);
            list.second->clear();
            for (const auto& p : pieces) {
                long n = 0;
                if (!p.empty() && !parseNumber(p, 0, n)) return false;
                if (!p.empty()) list.second->push_back(n);
            }
            // --memory-instances= (empty) runs none.
            known = !list.second->empty() || list.second == &o.memoryInstances;
        }
        if (valueOf(arg, "--modes=", value)) {
            JTString::Split(value, ",", o.modes);
            for (const auto& m : o.modes)
                if (m != "live" && m != "canned" && m != "escaped") return false;
            known = !o.modes.empty();
        }
        if (valueOf(arg, "--fakecloud=", value)) {
            o.fakecloud = value;
            known = true;
        }
        if (!known) return false;
    }
    for (const auto* sizes : {&o.instances, &o.memoryInstances})
        for (long n : *sizes)
            if (n % o.compartments != 0) return false;
    return true;
}

long peakRssKb() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// User and system CPU of this process: the client, since the server is a child.
double cpuSeconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// User and system CPU of another process so far, from /proc; 0 when unknown.
double processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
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
            if (key == "tls_connections")
                out.tlsConnections = std::atol(value.c_str());
            else if (key == "requests")
                out.requests = std::atol(value.c_str());
            else if (key == "rejected")
                out.rejected = std::atol(value.c_str());
            else if (key == "hosts") {
                std::vector<std::string> hosts;
                JTString::Split(value, ",", hosts);
                for (const auto& h : hosts) {
                    size_t colon = h.rfind(':');
                    if (colon != std::string::npos)
                        out.connectionsPerHost[h.substr(0, colon)] = std::atol(h.c_str() + colon + 1);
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

    bool Start(const std::string& exe, bool canned, bool escaped, const std::string& folder, long compartments,
               long instances) {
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
            std::vector<const char*> args = {exe.c_str()};
            if (canned) args.push_back("--canned");
            if (escaped) args.push_back("--escaped");
            for (const std::string* a : {&folder, &kAnyPort, &c, &i}) args.push_back(a->c_str());
            args.push_back(nullptr);
            execv(exe.c_str(), const_cast<char* const*>(args.data()));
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

    double CpuSeconds() const { return m_pid > 0 ? processCpuSeconds(m_pid) : 0; }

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
    static const std::string kAnyPort;

    bool ReadLine(std::string& line, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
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

const std::string FakeCloudProcess::kAnyPort = "0";

struct PhaseResult {
    double seconds = 0;
    double cpu = 0;  // client
    double serverCpu = 0;
    size_t records = 0;  // library only
    size_t bytes = 0;    // floor only
    ServerStats server;
};

// Wall and CPU time of one phase.
class PhaseClock {
public:
    PhaseClock() : m_start(std::chrono::steady_clock::now()), m_cpu(cpuSeconds()) {}
    void Stop(PhaseResult& r) const {
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        r.cpu = cpuSeconds() - m_cpu;
    }

private:
    std::chrono::steady_clock::time_point m_start;
    double m_cpu;
};

// The library's listing: every compartment's instances, as a caller gets them.
bool runLibrary(const SCloudAccount& account, PhaseResult& result) {
    const PhaseClock clock;
    COracleCloudInfrastructureParser parser;
    COracleCloudInfrastructureConnection connection(&parser);
    if (!connection.connect(account.server, account.user, account.secret, ORACLE_SERVICE_IAAS)) return false;
    COracleCloudInfrastructureQueries queries(&connection, &parser);
    std::vector<SVMInfoLib> instances;
    if (!queries.GetVMInfoList(instances, 0, "")) {
        std::fprintf(stderr, "GetVMInfoList failed: %s\n", queries.GetLastError().c_str());
        return false;
    }
    clock.Stop(result);
    result.records = instances.size();
    return true;
}

int passPhraseCallback(char* buf, int size, int, void* userdata) {
    const std::string* pass = static_cast<const std::string*>(userdata);
    if (pass->size() > static_cast<size_t>(size)) return -1;
    std::memcpy(buf, pass->data(), pass->size());
    return static_cast<int>(pass->size());
}

// The floor: the same GETs over one libcurl easy handle, signed with a key
// imported once, keeping each page's bytes and the next-page token.
class FloorClient {
public:
    FloorClient(const SCloudAccount& account, long pageLimit) : m_pageLimit(pageLimit) {
        std::vector<std::string> fields;
        JTString::Split(account.user, "|", fields);
        fields.resize(4);
        m_keyId = account.server + "/" + fields[0] + "/" + fields[1];
        m_region = fields[3].empty() ? "us-phoenix-1" : fields[3];
        std::ifstream keyFile(fields[2]);
        const std::string pem((std::istreambuf_iterator<char>(keyFile)), std::istreambuf_iterator<char>());
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                      &BIO_free);
        std::string passPhrase = account.secret;
        m_key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, passPhraseCallback, &passPhrase) : nullptr;

        NQPlatformInfo config;
        std::string caFile, connectTo;
        config.getStringTrim("Hostbay", "sOracleCloudCAFile", caFile);
        config.getStringTrim("Hostbay", "sOracleCloudConnectTo", connectTo);
        std::vector<std::string> entries;
        JTString::Split(connectTo, ",", entries);
        for (const auto& e : entries)
            if (!e.empty()) m_connectTo = curl_slist_append(m_connectTo, e.c_str());

        m_body.reserve(1 << 20);
        m_curl = curl_easy_init();
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(m_curl, CURLOPT_TCP_KEEPALIVE, 1L);
        if (!caFile.empty()) curl_easy_setopt(m_curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(m_curl, CURLOPT_CONNECT_TO, m_connectTo);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &FloorClient::onBody);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &FloorClient::onHeader);
        curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    }
    ~FloorClient() {
        curl_easy_cleanup(m_curl);
        curl_slist_free_all(m_connectTo);
        EVP_PKEY_free(m_key);
    }
    FloorClient(const FloorClient&) = delete;
    FloorClient& operator=(const FloorClient&) = delete;

    bool Ready() const { return m_key && m_curl; }
    size_t Bytes() const { return m_bytes; }

    bool Get(const std::string& service, const std::string& path) {
        const std::string host = service + "." + m_region + "." + kDomain;
        const std::string date = httpDate();
        std::string signature;
        if (!sign("date: " + date + "\n(request-target): get " + path + "\nhost: " + host, signature)) {
            std::fprintf(stderr, "floor: cannot sign\n");
            return false;
        }
        const std::string lines[] = {
            "Accept: application/json",
            "Date: " + date,
            "Host: " + host,
            "Connection: Keep-Alive",
            "authorization: Signature version=\"1\",algorithm=\"rsa-sha256\",headers=\"date (request-target) host\","
            "keyId=\"" +
                m_keyId + "\",signature=\"" + signature + "\"",
        };
        curl_slist* headers = nullptr;
        for (const auto& l : lines) headers = curl_slist_append(headers, l.c_str());
        const std::string url = "https://" + host + path;
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
        m_nextPage.clear();
        m_body.clear();
        CURLcode rc = curl_easy_perform(m_curl);
        long status = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        if (rc != CURLE_OK || status != 200) {
            std::fprintf(stderr, "floor GET %s: %s, HTTP %ld\n", url.c_str(), curl_easy_strerror(rc), status);
            return false;
        }
        m_bytes += m_body.size();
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
    static std::string httpDate() {
        const time_t now = time(nullptr);
        struct tm utc;
        gmtime_r(&now, &utc);
        char text[64];
        strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        return text;
    }

    // Base64 of the RSASSA-PKCS1-v1_5 SHA-256 signature of data.
    bool sign(const std::string& data, std::string& base64) {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        unsigned char signature[1024];
        size_t length = sizeof signature;
        if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, m_key) != 1 ||
            EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(data.data()),
                           data.size()) != 1)
            return false;
        base64.assign(4 * ((length + 2) / 3) + 1, '\0');
        const int n =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&base64[0]), signature, static_cast<int>(length));
        base64.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return n > 0;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        static_cast<FloorClient*>(self)->m_body.append(data, size * count);
        return size * count;
    }
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        const size_t n = size * count;
        static const char kName[] = "opc-next-page:";
        const size_t nameLength = sizeof kName - 1;
        if (n > nameLength && strncasecmp(data, kName, nameLength) == 0) {
            std::string value(data + nameLength, n - nameLength);
            JTString::Trim(value, " \t\r\n");
            static_cast<FloorClient*>(self)->m_nextPage = value;
        }
        return n;
    }

    long m_pageLimit;
    std::string m_keyId, m_region;
    EVP_PKEY* m_key = nullptr;
    curl_slist* m_connectTo = nullptr;
    CURL* m_curl = nullptr;
    std::string m_body;
    size_t m_bytes = 0;
    std::string m_nextPage;
};

// The requests GetVMInfoList sends: the tenancy's child compartments, the
// tenancy itself, then the instances of each compartment and of the tenancy.
bool runFloor(const SCloudAccount& account, long pageLimit, const std::vector<std::string>& hostIds,
              PhaseResult& result) {
    const PhaseClock clock;
    FloorClient client(account, pageLimit);
    bool ok =
        client.Ready() &&
        client.GetAllPages("identity", std::string(kApiVersion) + "/compartments?compartmentId=" + account.server) &&
        client.Get("identity", std::string(kApiVersion) + "/compartments/" + account.server);
    for (size_t i = 0; ok && i < hostIds.size(); ++i)
        ok = client.GetAllPages("iaas", std::string(kApiVersion) + "/instances?compartmentId=" + hostIds[i]);
    clock.Stop(result);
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

void printPhase(const char* name, long round, const PhaseResult& r) {
    std::printf("  %-7s round %ld: wall %7.3f s  client CPU %7.3f s  server CPU %6.3f s  %5ld requests", name, round,
                r.seconds, r.cpu, r.serverCpu, r.server.requests);
    if (r.records) std::printf("  %7zu records", r.records);
    if (r.bytes) std::printf("  %10zu bytes", r.bytes);
    std::printf("  TLS connections %ld (%s)\n", r.server.tlsConnections, hostsText(r.server).c_str());
}

// What one run (one size, one mode) hands back to the driver.
struct RunSummary {
    bool ok = false;
    bool canned = false;
    bool escaped = false;
    bool memoryOnly = false;                 // one counted round, for the memory figure
    long instances = 0;                      // in the tenancy
    long records = 0;                        // listed
    double libraryWall = 0, libraryCpu = 0;  // median rounds
    double floorWall = 0, floorCpu = 0;
    double kbPerInstance = 0;  // peak memory growth of the first listing, per listed instance
    bool oneConnectionPerHost = false;
};

const char* modeName(const RunSummary& r) { return r.escaped ? "escaped" : r.canned ? "canned" : "live"; }

// summary comes with the mode set.
bool runOne(const Options& options, long perCompartment, RunSummary& summary) {
    const bool canned = summary.canned;
    summary.instances = options.compartments * perCompartment;
    char folderTemplate[] = "/tmp/ocsdk-bench-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return false;
    }
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removeFolder{folderTemplate};

    FakeCloudProcess cloud;
    if (!cloud.Start(options.fakecloud, canned, summary.escaped, removeFolder.path + "/cloud", options.compartments,
                     perCompartment)) {
        std::fprintf(stderr, "the fake cloud (%s) did not start\n", options.fakecloud.c_str());
        return false;
    }
    SCloudAccount account;
    std::string error, warning;
    if (!ReadAccount(removeFolder.path + "/cloud/account.ini", account, error, warning)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    UseAccountConfig(account);
    NQPlatformInfo::SetValue("Hostbay", "nOCIPageLimit", std::to_string(options.pageLimit));
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // The compartments the floor walks, read once outside the timing.
    std::vector<std::string> hostIds;
    {
        COracleCloudInfrastructureParser parser;
        COracleCloudInfrastructureConnection connection(&parser);
        COracleCloudInfrastructureQueries queries(&connection, &parser);
        std::vector<SHostInfoLib> hosts;
        if (!connection.connect(account.server, account.user, account.secret, ORACLE_SERVICE_IAAS) ||
            !queries.GetHostInfoList(hosts, "", 0, "")) {
            std::fprintf(stderr, "cannot list the compartments: %s\n", queries.GetLastError().c_str());
            return false;
        }
        for (const auto& h : hosts) hostIds.push_back(h.strId);
    }
    // Every page is asked for once, so that the canned server has them all.
    PhaseResult warmUp;
    if (canned && !runFloor(account, options.pageLimit, hostIds, warmUp)) return false;

    // The two sides take turns, so that drift in the machine's load hits both.
    // Round 0 warms both up and is not counted; its library listing, the
    // first of the process, gives the memory figure.
    ServerStats before, after;
    bool ok = cloud.Stats(before);
    std::vector<PhaseResult> library, floor;
    bool connectionsOk = true;
    const long rssBefore = peakRssKb();
    long rssAfterFirst = rssBefore;
    for (long round = 0; ok && round <= options.rounds; ++round) {
        PhaseResult lib, base;
        double serverCpu = cloud.CpuSeconds();
        ok = runLibrary(account, lib) && cloud.Stats(after);
        lib.serverCpu = cloud.CpuSeconds() - serverCpu;
        lib.server = after.Since(before);
        before = after;
        // The floor keeps nothing, so the first listing sets the peak.
        if (round == 0) rssAfterFirst = peakRssKb();
        serverCpu = cloud.CpuSeconds();
        if (ok) ok = runFloor(account, options.pageLimit, hostIds, base) && cloud.Stats(after);
        base.serverCpu = cloud.CpuSeconds() - serverCpu;
        base.server = after.Since(before);
        before = after;
        if (!ok) break;
        printPhase("library", round, lib);
        printPhase("floor", round, base);
        connectionsOk = connectionsOk && oneConnectionPerHost(lib.server) && oneConnectionPerHost(base.server);
        if (round == 0) continue;
        library.push_back(lib);
        floor.push_back(base);
    }
    cloud.Stop();
    curl_global_cleanup();
    if (!ok) {
        std::fprintf(stderr, "the benchmark did not complete\n");
        return false;
    }
    if (after.rejected > 0) {
        std::fprintf(stderr, "the fake cloud refused %ld requests' signatures\n", after.rejected);
        return false;
    }

    // The median round of each side: the load of a shared machine moves
    // single rounds, the best as much as the worst.
    auto median = [](const std::vector<PhaseResult>& results, double PhaseResult::*member) {
        std::vector<double> values;
        for (const auto& r : results) values.push_back(r.*member);
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    summary.libraryWall = median(library, &PhaseResult::seconds);
    summary.libraryCpu = median(library, &PhaseResult::cpu);
    summary.floorWall = median(floor, &PhaseResult::seconds);
    summary.floorCpu = median(floor, &PhaseResult::cpu);
    summary.records = static_cast<long>(library.front().records);
    summary.kbPerInstance = summary.records > 0 ? static_cast<double>(rssAfterFirst - rssBefore) / summary.records : 0;
    summary.oneConnectionPerHost = connectionsOk;
    summary.ok = true;

    std::printf(
        "  median of %ld: library wall %.3f s, CPU %.3f s; floor wall %.3f s, CPU %.3f s; ratios wall %.2f, CPU %.2f\n",
        options.rounds, summary.libraryWall, summary.libraryCpu, summary.floorWall, summary.floorCpu,
        summary.libraryWall / summary.floorWall, summary.libraryCpu / summary.floorCpu);
    std::printf("  peak RSS %ld KB before the first listing, %ld KB after it: %.2f KB per listed instance\n", rssBefore,
                rssAfterFirst, summary.kbPerInstance);
    return true;
}

// Runs one size and mode in a child process, so that its peak memory is its own.
bool runInChild(const Options& options, long perCompartment, RunSummary& summary) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        RunSummary s = summary;
        runOne(options, perCompartment, s);
        std::fflush(stdout);
        const bool written = write(fds[1], &s, sizeof s) == static_cast<ssize_t>(sizeof s);
        _exit(written && s.ok ? 0 : 1);
    }
    close(fds[1]);
    const bool read = ::read(fds[0], &summary, sizeof summary) == static_cast<ssize_t>(sizeof summary);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return read && summary.ok;
}

const char* verdict(bool pass) { return pass ? "PASS" : "FAIL"; }

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return usage();

    std::printf(
        "floor: libcurl keep-alive GETs with the same headers, RSA-SHA256 signatures with a key imported once,\n"
        "       each page's bytes kept in one reused buffer, only the next-page header read\n"
        "server: signatures verified for every request; canned and escaped modes answer repeated pages from copies\n");
    // The timed sizes in every mode, then the memory sizes once each.
    struct Planned {
        long instances;
        std::string mode;
        bool memoryOnly;
    };
    std::vector<Planned> plan;
    for (long n : options.instances)
        for (const std::string& mode : options.modes) plan.push_back({n, mode, false});
    for (long n : options.memoryInstances) plan.push_back({n, "canned", true});
    std::vector<RunSummary> runs;
    for (const Planned& p : plan) {
        Options runOptions = options;
        if (p.memoryOnly) runOptions.rounds = 1;
        std::printf("\n%s: %ld instances in %ld compartment%s, page limit %ld, %ld rounds%s\n", p.mode.c_str(),
                    p.instances, options.compartments, options.compartments == 1 ? "" : "s", options.pageLimit,
                    runOptions.rounds, p.memoryOnly ? " (for the memory figure)" : "");
        RunSummary summary;
        summary.canned = p.mode != "live";
        summary.escaped = p.mode == "escaped";
        summary.memoryOnly = p.memoryOnly;
        if (!runInChild(runOptions, p.instances / options.compartments, summary)) {
            std::fprintf(stderr, "the %s run at %ld instances did not complete\n", p.mode.c_str(), p.instances);
            return 1;
        }
        runs.push_back(summary);
    }

    std::printf("\ntargets:\n");
    bool ratiosMeasured = false, memoryMeasured = false, escapesMeasured = false;
    bool connections = true;
    for (const RunSummary& r : runs) {
        const char* mode = modeName(r);
        connections = connections && r.oneConnectionPerHost;
        const bool ratioTarget = std::find(std::begin(kRatioTargetInstances), std::end(kRatioTargetInstances),
                                           r.instances) != std::end(kRatioTargetInstances);
        if (!r.escaped && !r.memoryOnly && ratioTarget) {
            ratiosMeasured = true;
            const double wall = r.libraryWall / r.floorWall, cpu = r.libraryCpu / r.floorCpu;
            std::printf("%s %s %ld: library wall %.3f s = %.2f x floor %.3f s (at most %.1f x)\n",
                        verdict(wall <= kMaxWallRatio), mode, r.instances, r.libraryWall, wall, r.floorWall,
                        kMaxWallRatio);
            std::printf("%s %s %ld: library client CPU %.3f s = %.2f x floor %.3f s (at most %.1f x)\n",
                        verdict(cpu <= kMaxCpuRatio), mode, r.instances, r.libraryCpu, cpu, r.floorCpu, kMaxCpuRatio);
        }
        if (r.escaped) {
            for (const RunSummary& plain : runs) {
                if (!plain.canned || plain.escaped || plain.memoryOnly || plain.instances != r.instances) continue;
                escapesMeasured = true;
                const double wall = (r.libraryWall / r.floorWall) / (plain.libraryWall / plain.floorWall);
                const double cpu = (r.libraryCpu / r.floorCpu) / (plain.libraryCpu / plain.floorCpu);
                std::printf(
                    "%s escaped %ld: library wall / floor %.2f = %.2f x that of the pages without escapes "
                    "(at most %.1f x)\n",
                    verdict(wall <= kMaxEscapedRatio), r.instances, r.libraryWall / r.floorWall, wall,
                    kMaxEscapedRatio);
                std::printf(
                    "%s escaped %ld: library CPU / floor %.2f = %.2f x that of the pages without escapes "
                    "(at most %.1f x)\n",
                    verdict(cpu <= kMaxEscapedRatio), r.instances, r.libraryCpu / r.floorCpu, cpu, kMaxEscapedRatio);
            }
        }
        if (r.instances >= kMemoryTargetFrom && r.instances <= kMemoryTargetTo) {
            memoryMeasured = true;
            std::printf("%s %s %ld: peak memory growth %.2f KB per listed instance, %ld listed (at most %.1f KB)\n",
                        verdict(r.kbPerInstance <= kMaxKbPerInstance), mode, r.instances, r.kbPerInstance, r.records,
                        kMaxKbPerInstance);
        }
    }
    if (!ratiosMeasured)
        std::printf("---- wall and CPU ratios: set for %ld and %ld instances, not run\n", kRatioTargetInstances[0],
                    kRatioTargetInstances[1]);
    if (!escapesMeasured) std::printf("---- escaped pages: set beside the canned mode at the same size, not run\n");
    if (!memoryMeasured)
        std::printf("---- peak memory growth: set for %ld to %ld instances, not run\n", kMemoryTargetFrom,
                    kMemoryTargetTo);
    std::printf("%s one TLS connection per host for every listing\n", verdict(connections));
    return 0;
}
