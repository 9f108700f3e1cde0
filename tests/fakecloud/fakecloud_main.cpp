// Standalone fake cloud for local runs, the examples and the benchmark:
//   fakecloud [--canned] [--escaped] <folder> <port> [compartments] [instances-per-compartment]
//   fakecloud --classic [--canned] <folder> <port> [users] [instances-per-user]
// The first serves a generated OCI tenancy behind the real service host
// names, verifying every request's signature: the read routes and the
// mutating ones (launches, volumes, attachments, backups, databases, images,
// objects), whose resources move one lifecycle state per read. --canned
// answers a GET it has answered before with a copy of that answer at once
// (signatures still verified), so that a benchmark measures the client.
// --escaped gives the instances names beyond ASCII and writes every such
// character as a \u escape, as many JSON writers do.
// Writes into the folder:
//   ca.pem                      the CA the client trusts
//   oci_api_key.pem             the API signing key (private, mode 0600)
//   oci_api_key_public.pem      its public half, registered with the cloud
//   ocsdk.ini                   the library's configuration (OCSDK_CONFIG)
//   account.ini                 what a caller passes to Connect
// With --classic it serves a generated Classic account instead: Compute
// behind the login and session cookie, and the database, Java and MySQL
// platform services behind the user's credentials (--canned as above, the
// session cookie still checked). Writes ca.pem and
// ocsdk.ini as above, and:
//   classic_password            the account's password (mode 0600), new each run
//   account.ini                 "cloud=classic", the Compute and platform
//                               endpoints, the user text and the password file
// Either way it then prints "fakecloud ready port=<port> config=<path>" and
// serves until SIGINT or SIGTERM. SIGUSR1 prints one "fakecloud stats ..."
// line.
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "fakecloud/ClientConfig.h"
#include "fakecloud/FakeClassicCloud.h"
#include "fakecloud/FakeClassicTenancy.h"
#include "fakecloud/FakeOciCloud.h"
#include "fakecloud/FakeOciTenancy.h"
#include "fakecloud/FakeOciTenancyOps.h"
#include "fakecloud/OciSignatureVerifier.h"
#include "fakecloud/TestCA.h"
#include "support/TestKeys.h"

using namespace fakecloud;

namespace {

const int kDefaultCompartments = 3;
const int kDefaultInstances = 5;
const int kDefaultClassicUsers = 2;
const int kDefaultClassicInstances = 3;
const long kMaxInstances = 5000000;
// Recorded requests are folded into the counters once this many pile up.
const size_t kFoldThreshold = 10000;

int usage() {
    std::fprintf(stderr,
                 "usage: fakecloud [--canned] [--escaped] <folder> <port> [compartments] [instances-per-compartment]\n"
                 "       fakecloud --classic [--canned] <folder> <port> [users] [instances-per-user]\n"
                 "  port 0 takes any free port; defaults %d compartments x %d instances (OCI),\n"
                 "  %d users x %d instances (Classic); --canned answers repeated GETs with a\n"
                 "  copy of their first answer\n",
                 kDefaultCompartments, kDefaultInstances, kDefaultClassicUsers, kDefaultClassicInstances);
    return 2;
}

bool parseNumber(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < low || v > high) return false;
    out = v;
    return true;
}

// Written through a fresh descriptor with the mode forced, so an existing
// file with wider permissions does not keep them.
bool writeFile(const std::string& path, const std::string& text, mode_t mode) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    return close(fd) == 0 && ok;
}

// The console's fingerprint of an API key: MD5 of the DER public key, as
// colon-separated lower-case hex.
std::string keyFingerprint(const std::string& publicPem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    if (!key) return std::string();
    unsigned char* der = nullptr;
    int derLength = i2d_PUBKEY(key.get(), &der);
    if (derLength <= 0) return std::string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    bool ok = EVP_Digest(der, static_cast<size_t>(derLength), digest, &digestLength, EVP_md5(), nullptr) == 1;
    OPENSSL_free(der);
    if (!ok) return std::string();
    std::string text;
    char hex[4];
    for (unsigned int i = 0; i < digestLength; ++i) {
        std::snprintf(hex, sizeof hex, i ? ":%02x" : "%02x", digest[i]);
        text += hex;
    }
    return text;
}

// Counters that outlive the recorded requests, which are dropped now and
// then so a long-running server does not grow without bound.
struct Totals {
    size_t requests = 0;
    std::map<std::string, std::set<int>> connectionsPerHost;

    // forget: drops what the tenancy keeps of the requests.
    void fold(FakeServer& cloud, const std::function<void()>& forget) {
        std::vector<RecordedRequest> recorded = cloud.Requests();
        cloud.ClearRequests();
        forget();
        requests += recorded.size();
        for (auto& entry : ConnectionsPerHost(recorded))
            connectionsPerHost[entry.first].insert(entry.second.begin(), entry.second.end());
    }

    // extra: the cloud's own counters, " name=value" each.
    std::string line(const FakeServer& cloud, const std::string& extra) const {
        std::string hosts;
        for (const auto& entry : connectionsPerHost)
            hosts += (hosts.empty() ? "" : ",") + entry.first + ":" + std::to_string(entry.second.size());
        return "fakecloud stats tls_connections=" + std::to_string(cloud.AcceptedTlsConnections()) +
               " requests=" + std::to_string(requests) + extra + " hosts=" + hosts;
    }
};

struct OutputFile {
    std::string path;
    std::string text;
    mode_t mode;
};

bool writeFiles(const std::vector<OutputFile>& files) {
    for (const auto& f : files) {
        if (!writeFile(f.path, f.text, f.mode)) {
            std::fprintf(stderr, "fakecloud: cannot write %s: %s\n", f.path.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

// Serves until SIGINT or SIGTERM, folding the recorded requests now and then.
void serveUntilStopped(FakeServer& cloud, const sigset_t& signals, const std::function<void()>& forget,
                       const std::function<std::string()>& extra) {
    Totals totals;
    const struct timespec foldInterval = {10, 0};
    for (;;) {
        int sig = sigtimedwait(&signals, nullptr, &foldInterval);
        if (sig == SIGINT || sig == SIGTERM) break;
        if (sig == SIGUSR1) {
            totals.fold(cloud, forget);
            std::cout << totals.line(cloud, extra()) << std::endl;
        } else if (cloud.RequestCount() > kFoldThreshold) {
            totals.fold(cloud, forget);
        }
    }
}

std::string accountIni(const OciTenancyState& state, const std::string& user, const std::string& fingerprint,
                       const std::string& keyFile, const std::string& configFile) {
    return "; Values to pass to Connect for the local fake cloud.\n"
           "[Account]\n"
           "tenancy=" +
           state.tenancy.id +
           "\n"
           "user=" +
           user + "|" + fingerprint + "|" + keyFile + "|" + state.tenancy.homeRegion +
           "\n"
           "passPhrase=\n"
           "config=" +
           configFile + "\n";
}

std::string classicAccountIni(const ClassicAccount& account, const std::string& passwordFile,
                              const std::string& configFile) {
    return "; Values to pass to Connect for the local fake Classic cloud.\n"
           "[Account]\n"
           "cloud=classic\n"
           "server=" +
           FakeClassicCloud::ComputeEndpoint() +
           "\n"
           "user=" +
           account.identityDomain + "/" + account.user +
           "\n"
           "paasServer=" +
           FakeClassicCloud::PaasEndpoint() +
           "\n"
           "paasUser=" +
           account.identityDomain + "/" + account.paasUser +
           "\n"
           "passwordFile=" +
           passwordFile +
           "\n"
           "config=" +
           configFile + "\n";
}

// A new password for each run, so none is built in.
bool randomPassword(std::string& password) {
    unsigned char bytes[18];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    password = "Fk1-";
    for (unsigned char b : bytes) password += kAlphabet[b % (sizeof kAlphabet - 1)];
    return true;
}

int serveOci(const std::string& folder, long port, long compartments, long instances, bool canned, bool escaped,
             const sigset_t& signals) {
    const std::string caFile = folder + "/ca.pem", keyFile = folder + "/oci_api_key.pem",
                      publicKeyFile = folder + "/oci_api_key_public.pem", configFile = folder + "/ocsdk.ini",
                      accountFile = folder + "/account.ini";

    TestCA ca;
    FakeOciCloud cloud(ca);
    OciGenerateOptions generate;
    generate.nonAsciiNames = escaped;
    OciTenancyState state = GenerateTenancy(static_cast<int>(compartments), static_cast<int>(instances), generate);
    state.escapeNonAscii = escaped;
    const std::string user = OciId("user", "aaaaaaaafakeuser");
    const ocsdk_test::TestKey key = ocsdk_test::MakeTestKey();
    const std::string fingerprint = keyFingerprint(key.publicPem);
    if (fingerprint.empty()) {
        std::fprintf(stderr, "fakecloud: cannot compute the key's fingerprint\n");
        return 1;
    }
    cloud.RegisterKey(state.tenancy.id + "/" + user + "/" + fingerprint, key.publicPem);
    const std::string account = accountIni(state, user, fingerprint, keyFile, configFile);
    FakeOciTenancy tenancy(cloud, std::move(state));
    FakeOciTenancyOps operations(tenancy);
    tenancy.SetCannedReads(canned);

    if (!cloud.Start(static_cast<int>(port))) {
        std::fprintf(stderr, "fakecloud: cannot listen on port %ld\n", port);
        return 1;
    }
    if (!writeFiles({
            {caFile, ca.CaPem(), 0644},
            {keyFile, key.privatePem, 0600},
            {publicKeyFile, key.publicPem, 0644},
            {configFile, ClientConfigIni(caFile, cloud.HostNames(), cloud.Port()), 0644},
            {accountFile, account, 0644},
        })) {
        cloud.Stop();
        return 1;
    }
    std::cout << "fakecloud ready port=" << cloud.Port() << " config=" << configFile << std::endl;
    serveUntilStopped(
        cloud, signals, [&tenancy] { tenancy.Reset(); },
        [&cloud] {
            return " verified=" + std::to_string(cloud.VerifiedCount()) +
                   " rejected=" + std::to_string(cloud.Rejections().size());
        });
    cloud.Stop();
    return 0;
}

int serveClassic(const std::string& folder, long port, long users, long instances, bool canned,
                 const sigset_t& signals) {
    const std::string caFile = folder + "/ca.pem", configFile = folder + "/ocsdk.ini",
                      passwordFile = folder + "/classic_password", accountFile = folder + "/account.ini";

    ClassicAccount account;
    if (!randomPassword(account.password)) {
        std::fprintf(stderr, "fakecloud: cannot make a password\n");
        return 1;
    }
    TestCA ca;
    FakeClassicCloud cloud(ca, account);
    FakeClassicTenancy tenancy(cloud,
                               GenerateClassicTenancy(account, static_cast<int>(users), static_cast<int>(instances)));
    tenancy.SetCannedReads(canned);

    if (!cloud.Start(static_cast<int>(port))) {
        std::fprintf(stderr, "fakecloud: cannot listen on port %ld\n", port);
        return 1;
    }
    if (!writeFiles({
            {caFile, ca.CaPem(), 0644},
            {passwordFile, account.password + "\n", 0600},
            {configFile, ClientConfigIni(caFile, FakeClassicCloud::HostNames(), cloud.Port()), 0644},
            {accountFile, classicAccountIni(account, passwordFile, configFile), 0644},
        })) {
        cloud.Stop();
        return 1;
    }
    std::cout << "fakecloud ready port=" << cloud.Port() << " config=" << configFile << std::endl;
    serveUntilStopped(
        cloud, signals, [&tenancy] { tenancy.Reset(); },
        [&cloud] { return " logins=" + std::to_string(cloud.Logins()); });
    cloud.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool classic = false, canned = false, escaped = false;
    for (; argc > 1 && std::string(argv[1]).compare(0, 2, "--") == 0; --argc, ++argv) {
        const std::string flag = argv[1];
        if (flag != "--classic" && flag != "--canned" && flag != "--escaped") return usage();
        (flag == "--classic" ? classic : flag == "--canned" ? canned : escaped) = true;
    }
    if (classic && escaped) return usage();
    if (argc < 3 || argc > 5) return usage();
    long port = 0, groups = classic ? kDefaultClassicUsers : kDefaultCompartments,
         instances = classic ? kDefaultClassicInstances : kDefaultInstances;
    // A Classic account has its own user at least.
    if (!parseNumber(argv[2], 0, 65535, port) ||
        (argc > 3 && !parseNumber(argv[3], classic ? 1 : 0, kMaxInstances, groups)) ||
        (argc > 4 && !parseNumber(argv[4], 0, kMaxInstances, instances)))
        return usage();
    if (groups * instances > kMaxInstances) {
        std::fprintf(stderr, "fakecloud: at most %ld instances in all\n", kMaxInstances);
        return 2;
    }

    // Blocked before any thread starts, so only sigtimedwait receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::error_code ec;
    std::string folder = argv[1];
    // The folder will hold a private key or a password: a new one is for the owner alone.
    if (std::filesystem::create_directories(folder, ec))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    folder = std::filesystem::absolute(folder).string();
    return classic ? serveClassic(folder, port, groups, instances, canned, signals)
                   : serveOci(folder, port, groups, instances, canned, escaped, signals);
}
