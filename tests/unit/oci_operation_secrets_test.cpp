// No OCI operation writes a password, a private key or uploaded content to the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/OciOperationsFixture.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Both paths are joined by plain concatenation, so the collection keeps its trailing slash:
// launches post to it, and reads of the single instance use kPath.
const std::string kInstances = "/20160918/instances/";
const std::string kPath = kInstances + "ocid1.instance.oc1..i1";
const std::string kVolumeId = "ocid1.volume.oc1..vol";

// The id equals the last segment of kPath, so a read built from this reply lands on the scripted
// path. The state is pasted in unescaped and must hold no quote or backslash.
std::string Instance(const std::string& state) {
    return R"({"id":"ocid1.instance.oc1..i1","displayName":"vm1","lifecycleState":")" + state + R"("})";
}

class OciOperationSecretsTest : public OciOperationsFixture<> {
protected:
    // Scripts one GET reply per state for path; the last keeps answering.
    void States(const std::string& path, const std::vector<std::string>& states) {
        for (const auto& s : states) conn.OnGet(path, ScriptedReply::Ok(Instance(s)));
    }
};

TEST_F(OciOperationSecretsTest, NoSecretReachesTheLog) {
    LogCapture log(7);
    SVMInfoLib vm;
    vm.strName = "vm1";
    vm.strAdministratorPassword = "Adm1nPassw0rdValue";
    vm.vecKeyPairs.resize(1);
    // The whole key text travels in the pair's name, so a log line that prints the name would
    // print the key with it.
    vm.vecKeyPairs[0].strName = PuttyKey("\r\n");

    conn.On(HTTP_REQ_POST, kInstances, ScriptedReply::Ok(Instance("PROVISIONING")));
    // The first read still answers PROVISIONING and later ones RUNNING, so a launch that waits for
    // the instance also logs its waiting steps.
    States(kPath, {"PROVISIONING", "RUNNING"});
    EXPECT_TRUE(ops->LaunchInstance(vm));
    // Replace is needed because the last scripted reply keeps answering; a reply added with On
    // would queue behind the successful one.
    conn.Replace(HTTP_REQ_POST, kInstances, ScriptedReply::Status(400, R"({"message":"bad key"})"));
    EXPECT_FALSE(ops->LaunchInstance(vm));
    // The POST still answers 400, so false is expected whatever becomes of this malformed key;
    // what matters is that its text stays out of the log.
    vm.vecKeyPairs[0].strName = "Comment: PRIVATESECRETLINE no headers";
    EXPECT_FALSE(ops->LaunchInstance(vm));

    // With nothing captured, each search below would find nothing and the test would pass without
    // proving anything.
    ASSERT_FALSE(log.Lines().empty());
    const std::string text = log.Text();
    for (const char* secret : {"PRIVATESECRETLINE", "Private-MAC", "Adm1nPassw0rdValue", "AAAAB3NzaC1yc2E"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
}

TEST_F(OciOperationSecretsTest, NoPasswordKeyOrUploadedBodyInAnyLogLine) {
    const std::string password = "Adm1n-Pa55-Secret";
    const std::string sshKey = "ssh-rsa AAAAB3NzaSecretKeyText";
    const std::string content = "UPLOADED-CONTENT-7f3a";
    const std::string passPhrase = "key-pass-phrase-9";
    config.Set("Hostbay", "OracleCloudLogAllCurlError", "1");
    LogCapture log(7);
    SOracleDBInstanceInfoLib sys;
    sys.strAdminPassword = password;
    sys.strVmPublicKeyText = sshKey;

    // Through the scripted connection, on success and on failure.
    conn.On(HTTP_REQ_POST, "/20160918/dbSystems/", ScriptedReply::Status(400, R"({"message":"bad shape"})"));
    EXPECT_FALSE(ops->CreateDBInstance(sys));
    // Replies for one path are used in the order they are added: the first upload gets the
    // success, the second the 500.
    conn.On(HTTP_REQ_PUT, "/n/ns/b/b/o/o", ScriptedReply::Ok(""));
    conn.On(HTTP_REQ_PUT, "/n/ns/b/b/o/o", ScriptedReply::Status(500, R"({"message":"down"})"));
    EXPECT_TRUE(ops->UploadToObjectStorage("ns", "b", "o", content));
    EXPECT_FALSE(ops->UploadToObjectStorage("ns", "b", "o", content));

    // Through the OCI connection, which logs its requests at level 4; the
    // missing key file stops each request before anything is sent.
    COracleCloudInfrastructureConnection oci(&parser);
    // Connecting succeeds although the key file is missing, because the file is first needed when
    // a request is made. The user string carries three parts split by bars, the key path last.
    ASSERT_TRUE(oci.connect(ScriptedConnection::kTenancy, "ocid1.user.oc1..u|aa:bb|/nonexistent/dir/key.pem",
                            passPhrase, ORACLE_SERVICE_IAAS));
    COracleCloudInfrastructureOperations real(&oci, &parser);
    EXPECT_FALSE(real.UploadToObjectStorage("ns", "b", "o", content));
    EXPECT_FALSE(real.CreateDBInstance(sys));
    EXPECT_FALSE(real.DeleteVolume(kVolumeId));

    // These two lines prove that request logging really ran, so the absence of the secrets below
    // means something.
    EXPECT_TRUE(log.Contains("Request:: type: [2]")) << log.Text();
    EXPECT_TRUE(log.Contains("Request:: type: [3]")) << log.Text();
    for (const std::string& secret : {password, sshKey, content, passPhrase})
        EXPECT_FALSE(log.Contains(secret)) << secret << "\n" << log.Text();
}

}  // namespace
