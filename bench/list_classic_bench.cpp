// Lists every instance of a generated Classic account through the library's
// directory walk (GetVMInfoList: one login, the domain and user containers
// listed, then the instances of every user) and, as a floor, makes the same
// requests with libcurl directly: one easy handle, the same login and
// session cookie, each body's bytes kept in one reused buffer and nothing
// parsed. Both run against the standalone fake cloud, a child process,
// which answers every GET it has answered before with a prepared copy at
// once (the cookie is still checked), so that the figures are the client's.
//   list_classic_bench [--users=N] [--instances=N[,N...]] [--rounds=N] [--fakecloud=PATH]
// --instances is per user; the default runs 20 users x 500 instances. Each
// size runs in a process of its own, with a warm-up round before the
// counted ones. Prints wall time, client CPU, server CPU, peak memory growth
// per listed instance and the TLS connections per host, then PASS or FAIL
// for the targets. It asserts nothing: the exit status says only whether it
// ran.
#include <curl/curl.h>
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/FloorTransport.h"
#include "classic/OracleCloudClassicQueries.h"
#include "examples/AccountFile.h"
#include "host/NQPlatformInfo.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudClassicConnection.h"

using namespace OracleCloudSDKWrapper;
using namespace bench;

namespace {

#ifndef OCSDK_FAKECLOUD_PATH
#define OCSDK_FAKECLOUD_PATH "fakecloud"
#endif

const char kPlainType[] = "application/oracle-compute-v3+json";
const char kDirectoryType[] = "application/oracle-compute-v3+directory+json";
const char kUserAgent[] = "User-Agent: curl/7.32.0";

// The targets, set for the account of 20 users x 500 instances.
const double kMaxWallRatio = 2.0;
const double kMaxCpuRatio = 2.5;
const double kMaxKbPerInstance = 1.5;
const long kTargetUsers = 20;
const long kTargetInstances = 500;

struct Options {
    long users = kTargetUsers;
    std::vector<long> instances = {kTargetInstances};  // per user, one run each
    long rounds = 7;
    std::string fakecloud = OCSDK_FAKECLOUD_PATH;
};

int usage() {
    std::fprintf(stderr,
                 "usage: list_classic_bench [--users=N] [--instances=N[,N...]] [--rounds=N] [--fakecloud=PATH]\n");
    return 2;
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (OptionValue(arg, "--users=", value)) {
            if (!ParseNumber(value, 1, o.users)) return false;
        } else if (OptionValue(arg, "--rounds=", value)) {
            if (!ParseNumber(value, 1, o.rounds)) return false;
        } else if (OptionValue(arg, "--instances=", value)) {
            if (!ParseNumbers(value, 0, o.instances)) return false;
        } else if (OptionValue(arg, "--fakecloud=", value)) {
            o.fakecloud = value;
        } else {
            return false;
        }
    }
    return true;
}

// The library's walk, as a caller makes it: a connection that logs in and
// the instances of every user container.
bool runLibrary(const SCloudAccount& account, PhaseResult& result) {
    const PhaseClock clock;
    COracleCloudParser parser;
    COracleCloudClassicConnection connection(&parser);
    if (!connection.connect(account.server, account.user, account.secret, ORACLE_SERVICE_COMPUTE_CLASSIC)) return false;
    COracleCloudClassicQueries queries(&connection, &parser);
    std::vector<SVMInfoLib> instances;
    if (!queries.GetVMInfoList(instances, 0, "")) {
        std::fprintf(stderr, "GetVMInfoList failed\n");
        return false;
    }
    clock.Stop(result);
    result.records = instances.size();
    return true;
}

// The floor: the login and the same GETs over one libcurl easy handle with
// the session cookie, keeping each body's bytes.
class FloorClient {
public:
    explicit FloorClient(const SCloudAccount& account) : m_server(account.server), m_transport("set-cookie:", true) {
        while (!m_server.empty() && m_server.back() == '/') m_server.pop_back();
        m_user = account.user.find("/Compute-") == std::string::npos ? "/Compute-" + account.user : account.user;
        m_password = account.secret;
    }

    size_t Bytes() const { return m_transport.Bytes(); }

    // The library's login body; the session cookie of the answer is kept.
    bool Login() {
        CURL* curl = m_transport.Handle();
        const std::string body = "{\"password\": " + quoted(m_password) + ", \"user\": " + quoted(m_user) + "}";
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        m_transport.HeaderValue().clear();
        const bool ok = perform("/authenticate/", kPlainType, 204);
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        if (ok && m_transport.HeaderValue().empty()) std::fprintf(stderr, "floor: the login set no cookie\n");
        return ok && !m_transport.HeaderValue().empty();
    }

    bool Get(const std::string& path, bool directory) {
        return perform(path, directory ? kDirectoryType : kPlainType, 200);
    }

private:
    // A JSON string of a text without control bytes.
    static std::string quoted(const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }

    bool perform(const std::string& path, const char* accept, long expected) {
        const std::string& cookie = m_transport.HeaderValue();
        const std::string lines[] = {
            std::string("Content-Type: ") + kPlainType,
            std::string("Accept: ") + accept,
            kUserAgent,
            cookie.empty() ? std::string() : "Cookie: " + cookie,
        };
        return m_transport.Perform(m_server + path, lines, expected);
    }

    std::string m_server, m_user, m_password;
    FloorTransport m_transport;
};

// The requests of the walk: the root and the domain container as directory
// listings, then the instances of every user container.
struct WalkPaths {
    std::vector<std::string> directories;
    std::vector<std::string> lists;
};

bool runFloor(const SCloudAccount& account, const WalkPaths& paths, PhaseResult& result) {
    const PhaseClock clock;
    FloorClient client(account);
    bool ok = client.Login();
    for (size_t i = 0; ok && i < paths.directories.size(); ++i) ok = client.Get(paths.directories[i], true);
    for (size_t i = 0; ok && i < paths.lists.size(); ++i) ok = client.Get(paths.lists[i], false);
    clock.Stop(result);
    result.bytes = client.Bytes();
    return ok;
}

// What one run (one size) hands back to the driver.
struct RunSummary : RunFigures {
    bool ok = false;
    long users = 0, perUser = 0;
};

bool runOne(const Options& options, long perUser, RunSummary& summary) {
    summary.users = options.users;
    summary.perUser = perUser;
    TempFolder folder;
    if (!folder.Make()) return false;
    FakeCloudProcess cloud;
    if (!cloud.Start(options.fakecloud, {"--classic", "--canned", folder.path + "/cloud", "0",
                                         std::to_string(options.users), std::to_string(perUser)})) {
        std::fprintf(stderr, "the fake cloud (%s) did not start\n", options.fakecloud.c_str());
        return false;
    }
    SCloudAccount account;
    std::string error, warning;
    if (!ReadAccount(folder.path + "/cloud/account.ini", account, error, warning)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    if (!UseAccountConfig(account, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // The user containers the floor lists, read once outside the timing.
    WalkPaths paths;
    {
        COracleCloudParser parser;
        COracleCloudClassicConnection connection(&parser);
        COracleCloudClassicQueries queries(&connection, &parser);
        std::vector<std::string> users;
        if (!connection.connect(account.server, account.user, account.secret, ORACLE_SERVICE_COMPUTE_CLASSIC) ||
            !queries.GetResourceNamesFromURITraversal("instance", 2, users) || users.empty()) {
            std::fprintf(stderr, "cannot list the user containers\n");
            return false;
        }
        const std::string domain = connection.getIdentityDomain();
        paths.directories = {"/instance/", "/instance/" + domain + "/"};
        for (const std::string& user : users) paths.lists.push_back("/instance" + user);
    }
    // Every body is asked for once, so that the server has them all prepared.
    PhaseResult warmUp;
    if (!runFloor(account, paths, warmUp)) return false;

    const bool ok = RunRounds(
        cloud, options.rounds, [&](PhaseResult& r) { return runLibrary(account, r); },
        [&](PhaseResult& r) { return runFloor(account, paths, r); }, summary);
    cloud.Stop();
    curl_global_cleanup();
    if (!ok) {
        std::fprintf(stderr, "the benchmark did not complete\n");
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
        "floor: the same login and libcurl keep-alive GETs with the session cookie over one easy handle,\n"
        "       each body's bytes kept in one reused buffer, nothing parsed\n"
        "server: the cookie checked for every request; every GET answered from a prepared copy\n");
    std::vector<RunSummary> runs;
    for (long perUser : options.instances) {
        std::printf("\n%ld users x %ld instances, %ld rounds\n", options.users, perUser, options.rounds);
        RunSummary summary;
        if (!RunInChild(summary, [&](RunSummary& s) { runOne(options, perUser, s); })) {
            std::fprintf(stderr, "the run at %ld instances did not complete\n", options.users * perUser);
            return 1;
        }
        runs.push_back(summary);
    }

    std::printf("\ntargets:\n");
    bool measured = false, connections = true;
    for (const RunSummary& r : runs) {
        connections = connections && r.oneConnectionPerHost;
        if (r.users != kTargetUsers || r.perUser != kTargetInstances) continue;
        measured = true;
        const double wall = r.libraryWall / r.floorWall, cpu = r.libraryCpu / r.floorCpu;
        std::printf("%s %ld x %ld: library wall %.3f s = %.2f x floor %.3f s (at most %.1f x)\n",
                    Verdict(wall <= kMaxWallRatio), r.users, r.perUser, r.libraryWall, wall, r.floorWall,
                    kMaxWallRatio);
        std::printf("%s %ld x %ld: library client CPU %.3f s = %.2f x floor %.3f s (at most %.1f x)\n",
                    Verdict(cpu <= kMaxCpuRatio), r.users, r.perUser, r.libraryCpu, cpu, r.floorCpu, kMaxCpuRatio);
        std::printf("%s %ld x %ld: peak memory growth %.2f KB per listed instance, %ld listed (at most %.1f KB)\n",
                    Verdict(r.kbPerInstance <= kMaxKbPerInstance), r.users, r.perUser, r.kbPerInstance, r.records,
                    kMaxKbPerInstance);
        std::printf("---- %ld x %ld: %ld requests per listing, the login included\n", r.users, r.perUser,
                    r.firstLibraryRequests);
    }
    if (!measured)
        std::printf("---- wall, CPU and memory: set for %ld users x %ld instances, not run\n", kTargetUsers,
                    kTargetInstances);
    std::printf("%s one TLS connection per host for every listing\n", Verdict(connections));
    return 0;
}
