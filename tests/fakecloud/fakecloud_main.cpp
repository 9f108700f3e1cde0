// Standalone fake cloud for local runs: fakecloud <folder> <port>
// Writes ca.pem and ocsdk.ini into the folder, prints one ready line and
// serves until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "fakecloud/ClientConfig.h"
#include "fakecloud/FakeServer.h"
#include "fakecloud/TestCA.h"

using namespace fakecloud;

namespace {

int usage() {
    std::fprintf(stderr, "usage: fakecloud <folder> <port>   (port 0 = any free port)\n");
    return 2;
}

void addRoutes(FakeServer& server) {
    server.Route("GET", std::regex("/20160918/tenancies/([^/]+)"), [](const RecordedRequest&, const Captures& m) {
        return Reply::Json(200, "{\"id\": \"" + m[1] + "\", \"name\": \"fake-tenancy\", "
                                "\"description\": \"local fake tenancy\", \"homeRegionKey\": \"PHX\"}");
    });
    server.Route("GET", std::regex("/20160918/ping"),
                 [](const RecordedRequest&, const Captures&) { return Reply::Json(200, "{\"status\": \"ok\"}"); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    std::string folder = argv[1];
    char* end = nullptr;
    long port = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || port < 0 || port > 65535) return usage();

    // Blocked before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    folder = std::filesystem::absolute(folder).string();
    const std::string caFile = folder + "/ca.pem", configFile = folder + "/ocsdk.ini";

    TestCA ca;
    if (!ca.WriteCaPem(caFile)) {
        std::fprintf(stderr, "fakecloud: cannot write %s\n", caFile.c_str());
        return 1;
    }
    FakeServer server(ca);
    addRoutes(server);
    if (!server.Start(static_cast<int>(port))) {
        std::fprintf(stderr, "fakecloud: cannot listen on port %ld\n", port);
        return 1;
    }
    {
        std::ofstream out(configFile, std::ios::trunc);
        out << ClientConfigIni(caFile, RoutedHostNames(ca.ServerNames()), server.Port());
        if (!out) {
            std::fprintf(stderr, "fakecloud: cannot write %s\n", configFile.c_str());
            return 1;
        }
    }
    std::cout << "fakecloud ready port=" << server.Port() << " config=" << configFile << std::endl;

    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.Stop();
    return 0;
}
