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
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/FloorTransport.h"
#include "examples/AccountFile.h"
#include "host/JTString.h"
#include "host/NQPlatformInfo.h"
#include "oci/OracleCloudInfrastructureQueries.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;
using namespace bench;

namespace {

#ifndef OCSDK_FAKECLOUD_PATH
// The fallback is a bare name and execv does not search PATH, so it is looked for in the current
// directory unless the build or --fakecloud gives a path.
#define OCSDK_FAKECLOUD_PATH "fakecloud"
#endif

// Last part of the floor's host names, after the service and the region, as in
// "iaas.us-phoenix-1.oraclecloud.com".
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

bool parseOptions(int argc, char** argv, Options& o) {
    const struct {
        const char* name;
        long* value;
        long low;
    } numbers[] = {
        {"--compartments=", &o.compartments, 1}, {"--page-limit=", &o.pageLimit, 0}, {"--rounds=", &o.rounds, 1}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        bool known = false;
        for (const auto& n : numbers) {
            if (!OptionValue(arg, n.name, value)) continue;
            if (!ParseNumber(value, n.low, *n.value)) return false;
            known = true;
        }
        for (auto list : {std::make_pair("--instances=", &o.instances),
                          std::make_pair("--memory-instances=", &o.memoryInstances)}) {
            if (!OptionValue(arg, list.first, value)) continue;
            std::vector<std::string> pieces;
            JTString::Split(value, ",", pieces);
            list.second->clear();
            for (const auto& p : pieces) {
                long n = 0;
                if (!p.empty() && !ParseNumber(p, 0, n)) return false;
                if (!p.empty()) list.second->push_back(n);
            }
            // --memory-instances= (empty) runs none.
            known = !list.second->empty() || list.second == &o.memoryInstances;
        }
        if (OptionValue(arg, "--modes=", value)) {
            JTString::Split(value, ",", o.modes);
            for (const auto& m : o.modes)
                if (m != "live" && m != "canned" && m != "escaped") return false;
            known = !o.modes.empty();
        }
        if (OptionValue(arg, "--fakecloud=", value)) {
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

// The library's listing: every compartment's instances, as a caller gets them.
bool runLibrary(const SCloudAccount& account, PhaseResult& result) {
    // Started before the connection is built, so setting it up is part of the time, as building
    // FloorClient is on the other side.
    const PhaseClock clock;
    // The connection and the queries hold pointers to the parser, so it is declared first and
    // destroyed last.
    COracleCloudInfrastructureParser parser;
    COracleCloudInfrastructureConnection connection(&parser);
    if (!connection.connect(account.server, account.user, account.secret, ORACLE_SERVICE_IAAS)) return false;
    COracleCloudInfrastructureQueries queries(&connection, &parser);
    std::vector<SVMInfoLib> instances;
    if (!queries.GetVMInfoList(instances, 0, "")) {
        std::fprintf(stderr, "GetVMInfoList failed: %s\n", queries.GetLastError().c_str());
        return false;
    }
    // Stopped while the list and the connection still exist: freeing them is not timed.
    clock.Stop(result);
    result.records = instances.size();
    return true;
}

// OpenSSL calls this for an encrypted key and takes the returned length, so no terminator is
// written. A pass phrase longer than the buffer gives -1 and fails the key instead of being cut
// short. Having a callback also keeps OpenSSL from prompting on the terminal.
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
    FloorClient(const SCloudAccount& account, long pageLimit)
        : m_pageLimit(pageLimit), m_transport("opc-next-page:", false) {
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
    }
    ~FloorClient() { EVP_PKEY_free(m_key); }
    FloorClient(const FloorClient&) = delete;
    FloorClient& operator=(const FloorClient&) = delete;

    bool Ready() const { return m_key && m_transport.Handle(); }
    size_t Bytes() const { return m_transport.Bytes(); }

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
        m_transport.HeaderValue().clear();
        return m_transport.Perform("https://" + host + path, lines, 200);
    }

    // All pages of a listing, following "opc-next-page" as the library does.
    bool GetAllPages(const std::string& service, const std::string& path) {
        std::string token;
        do {
            std::string page = path;
            if (m_pageLimit > 0) page += "&limit=" + std::to_string(m_pageLimit);
            if (!token.empty()) {
                char* escaped = curl_easy_escape(m_transport.Handle(), token.c_str(), static_cast<int>(token.size()));
                page += std::string("&page=") + (escaped ? escaped : "");
                curl_free(escaped);
            }
            if (!Get(service, page)) return false;
            token = m_transport.HeaderValue();
        } while (!token.empty());
        return true;
    }

private:
    static std::string httpDate() {
        const time_t now = time(nullptr);
        struct tm utc;
        gmtime_r(&now, &utc);
        char text[64];
        // The day and month names follow the process's locale; the C locale in which a program
        // starts gives the English ones that HTTP requires.
        strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        return text;
    }

    // Base64 of the RSASSA-PKCS1-v1_5 SHA-256 signature of data.
    bool sign(const std::string& data, std::string& base64) {
        // The context is new for each signature, while the imported key is used again.
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // Enough for RSA keys of up to 8192 bits; a 2048-bit key gives 256 bytes. length goes in
        // as the room available and comes back as the size written.
        unsigned char signature[1024];
        size_t length = sizeof signature;
        if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, m_key) != 1 ||
            EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(data.data()),
                           data.size()) != 1)
            return false;
        // Four characters for every three bytes begun, plus the terminator that EVP_EncodeBlock
        // writes: 256 bytes need 4 x 86 + 1 = 345.
        base64.assign(4 * ((length + 2) / 3) + 1, '\0');
        const int n =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&base64[0]), signature, static_cast<int>(length));
        // Drops the terminator, leaving 344 characters in that example.
        base64.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return n > 0;
    }

    long m_pageLimit;
    std::string m_keyId, m_region;
    EVP_PKEY* m_key = nullptr;
    FloorTransport m_transport;
};

// The requests GetVMInfoList sends: the tenancy's child compartments, the
// tenancy itself, then the instances of each compartment and of the tenancy.
bool runFloor(const SCloudAccount& account, long pageLimit, const std::vector<std::string>& hostIds,
              PhaseResult& result) {
    const PhaseClock clock;
    FloorClient client(account, pageLimit);
    // Each step runs only if those before it succeeded, so an unusable key or handle stops
    // everything before the first request.
    bool ok =
        client.Ready() &&
        client.GetAllPages("identity", std::string(kApiVersion) + "/compartments?compartmentId=" + account.server) &&
        client.Get("identity", std::string(kApiVersion) + "/compartments/" + account.server);
    // One listing per id: 1000 instances at 100 a page take at least ten GETs.
    for (size_t i = 0; ok && i < hostIds.size(); ++i)
        ok = client.GetAllPages("iaas", std::string(kApiVersion) + "/instances?compartmentId=" + hostIds[i]);
    // Read before the client is destroyed, so closing the connections is left out, as on the
    // library's side.
    clock.Stop(result);
    result.bytes = client.Bytes();
    return ok;
}

// What one run (one size, one mode) hands back to the driver.
struct RunSummary : RunFigures {
    bool ok = false;
    bool canned = false;
    bool escaped = false;
    bool memoryOnly = false;  // one counted round, for the memory figure
    long instances = 0;       // in the tenancy
};

const char* modeName(const RunSummary& r) { return r.escaped ? "escaped" : r.canned ? "canned" : "live"; }

// summary comes with the mode set.
bool runOne(const Options& options, long perCompartment, RunSummary& summary) {
    const bool canned = summary.canned;
    summary.instances = options.compartments * perCompartment;
    TempFolder removeFolder;
    if (!removeFolder.Make()) return false;

    FakeCloudProcess cloud;
    std::vector<std::string> args;
    if (canned) args.push_back("--canned");
    if (summary.escaped) args.push_back("--escaped");
    args.insert(args.end(), {removeFolder.path + "/cloud", "0", std::to_string(options.compartments),
                             std::to_string(perCompartment)});
    if (!cloud.Start(options.fakecloud, args)) {
        std::fprintf(stderr, "the fake cloud (%s) did not start\n", options.fakecloud.c_str());
        return false;
    }
    SCloudAccount account;
    std::string error, warning;
    if (!ReadAccount(removeFolder.path + "/cloud/account.ini", account, error, warning)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    if (!UseAccountConfig(account, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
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

    const bool ok = RunRounds(
        cloud, options.rounds, [&](PhaseResult& r) { return runLibrary(account, r); },
        [&](PhaseResult& r) { return runFloor(account, options.pageLimit, hostIds, r); }, summary);
    cloud.Stop();
    curl_global_cleanup();
    if (!ok) {
        std::fprintf(stderr, "the benchmark did not complete\n");
        return false;
    }
    if (summary.rejected > 0) {
        std::fprintf(stderr, "the fake cloud refused %ld requests' signatures\n", summary.rejected);
        return false;
    }
    summary.ok = true;
    PrintMedians(options.rounds, summary);
    return true;
}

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
        if (!RunInChild(summary, [&](RunSummary& s) { runOne(runOptions, p.instances / options.compartments, s); })) {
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
                        Verdict(wall <= kMaxWallRatio), mode, r.instances, r.libraryWall, wall, r.floorWall,
                        kMaxWallRatio);
            std::printf("%s %s %ld: library client CPU %.3f s = %.2f x floor %.3f s (at most %.1f x)\n",
                        Verdict(cpu <= kMaxCpuRatio), mode, r.instances, r.libraryCpu, cpu, r.floorCpu, kMaxCpuRatio);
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
                    Verdict(wall <= kMaxEscapedRatio), r.instances, r.libraryWall / r.floorWall, wall,
                    kMaxEscapedRatio);
                std::printf(
                    "%s escaped %ld: library CPU / floor %.2f = %.2f x that of the pages without escapes "
                    "(at most %.1f x)\n",
                    Verdict(cpu <= kMaxEscapedRatio), r.instances, r.libraryCpu / r.floorCpu, cpu, kMaxEscapedRatio);
            }
        }
        if (r.instances >= kMemoryTargetFrom && r.instances <= kMemoryTargetTo) {
            memoryMeasured = true;
            std::printf("%s %s %ld: peak memory growth %.2f KB per listed instance, %ld listed (at most %.1f KB)\n",
                        Verdict(r.kbPerInstance <= kMaxKbPerInstance), mode, r.instances, r.kbPerInstance, r.records,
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
    std::printf("%s one TLS connection per host for every listing\n", Verdict(connections));
    return 0;
}
