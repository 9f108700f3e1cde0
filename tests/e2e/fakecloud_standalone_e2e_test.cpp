// The standalone fake cloud in its Classic mode, as the examples use it: it
// writes the account values and a private password file, and a Classic
// connection made from them logs in and lists the account's containers, and
// reaches the platform services.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fakecloud/ClientConfig.h"
#include "fakecloud/FakeClassicCloud.h"
#include "parsing/OracleCloudParser.h"
#include "support/TestSupport.h"
#include "transport/OracleCloudClassicConnection.h"

// Starts the fake cloud executable as a child process, waits for its ready line and takes the port
// from it. The files the child wrote are then checked, and their values feed two client
// connections, one for compute and one for the platform services. The order matters: the files are
// read only after the ready line, and the client is configured before it connects. POSIX leaves
// the declaration of environ to the program; it hands this process's environment to the child.
extern char** environ;

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// The fake cloud as a child process, ended with SIGTERM when done.
class StandaloneCloud {
public:
    // Failure is not thrown but left in m_pid, so a test has to ask Running() before it relies on
    // the child. If the pipe cannot be made, both members keep -1 and the destructor does nothing.
    explicit StandaloneCloud(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        // posix_spawn takes pointers to non-const characters. They point into args, which outlives
        // the call.
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end must go, or the pipe would never report its end when
        // the child exits and FirstLine would sit out its timeout.
        close(fds[1]);
        m_out = fds[0];
    }
    // Waiting after the signal reaps the child and ensures that it has ended before the destructor
    // returns.
    ~StandaloneCloud() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        if (m_out >= 0) close(m_out);
    }

    // The first line it prints, read for at most 60 seconds.
    std::string FirstLine() {
        std::string line;
        char ch;
        // Reads byte by byte, so nothing after the newline is taken from the pipe.
        while (line.find('\n') == std::string::npos) {
            struct pollfd p = {m_out, POLLIN, 0};
            // A timeout, an error or the end of the output stops the reading, and the caller gets
            // whatever had arrived, possibly an empty string.
            if (poll(&p, 1, 60000) <= 0 || read(m_out, &ch, 1) != 1) break;
            line += ch;
        }
        return line;
    }
    // Tells that the child was started, not that it is still alive.
    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

// Section names are dropped, so keys of all sections share one map and the last of equal keys
// wins. A file that cannot be opened gives an empty map.
std::map<std::string, std::string> readIni(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first equals sign, so a line a=b=c gives the key a and the value b=c.
        size_t eq = line.find('=');
        if (!line.empty() && line[0] != ';' && line[0] != '[' && eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Returns an empty string when the file is missing or empty; the test asserts against that.
std::string firstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

#ifdef OCSDK_FAKECLOUD_EXE
TEST(FakeCloudStandaloneTest, ClassicModeServesTheAccountItWrites) {
    ScopedConfig config;
    TempDir dir;
    const std::string folder = dir.File("cloud");
    // Declared after the directory, so the child is stopped before its folder goes away. The last
    // two arguments, 2 and 1, return below as the number of users and of database instances.
    StandaloneCloud cloud({OCSDK_FAKECLOUD_EXE, "--classic", folder, "0", "2", "1"});
    ASSERT_TRUE(cloud.Running());
    const std::string ready = cloud.FirstLine();
    // The first 20 characters are exactly the compared text; the whole line is printed if they
    // differ.
    ASSERT_EQ(ready.compare(0, 20, "fakecloud ready port"), 0) << ready;
    // Skips the five characters of "port="; stoi stops at the first character that is no digit,
    // such as the newline.
    const int port = std::stoi(ready.substr(ready.find("port=") + 5));

    // Looking up a missing key yields an empty string, so an absent entry fails its comparison.
    auto account = readIni(folder + "/account.ini");
    EXPECT_EQ(account["cloud"], "classic");
    EXPECT_EQ(account["server"], fakecloud::FakeClassicCloud::ComputeEndpoint());
    EXPECT_EQ(account["paasServer"], fakecloud::FakeClassicCloud::PaasEndpoint());
    EXPECT_EQ(account["config"], folder + "/ocsdk.ini");
    EXPECT_EQ(readIni(account["config"])["sOracleCloudCAFile"], folder + "/ca.pem");
    struct stat info;
    ASSERT_EQ(stat(account["passwordFile"].c_str(), &info), 0);
    // The mask removes the file type bits; what is left must be read and write for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string password = firstLineOf(account["passwordFile"]);
    ASSERT_FALSE(password.empty());
    std::stringstream whole;
    whole << std::ifstream(folder + "/account.ini").rdbuf();
    EXPECT_EQ(whole.str().find(password), std::string::npos);  // the password stays in its own file

    // Must come before the connections: it points the client at the child's CA file and port for
    // the Classic host names.
    fakecloud::ConfigureClient(folder + "/ca.pem", fakecloud::FakeClassicCloud::HostNames(), port);
    COracleCloudParser parser;
    COracleCloudClassicConnection compute(&parser);
    ASSERT_TRUE(compute.connect(account["server"], account["user"], password, ORACLE_SERVICE_COMPUTE_CLASSIC))
        << compute.GetLastError();
    std::string response;
    ASSERT_TRUE(compute.get("instance/" + compute.getIdentityDomain() + "/", response, true)) << response;
    std::vector<std::string> users;
    ASSERT_TRUE(parser.ParseListAsStrings(response, "result", users));
    EXPECT_EQ(users.size(), 2u);

    // The platform services have their own server and user but share the password.
    COracleCloudClassicConnection paas(&parser);
    ASSERT_TRUE(paas.connect(account["paasServer"], account["paasUser"], password, ORACLE_SERVICE_DATABASE_PAAS));
    ASSERT_TRUE(paas.get("paas/service/dbcs/api/v1.1/instances/" + paas.getIdentityDomain(), response)) << response;
    std::vector<SOracleDBInstanceInfoLib> dbs;
    ASSERT_TRUE(parser.ParseList(response, "services", dbs));
    EXPECT_EQ(dbs.size(), 1u);
}
#endif

}  // namespace
