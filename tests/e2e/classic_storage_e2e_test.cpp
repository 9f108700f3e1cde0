// The Classic storage and platform-service operations against the fake
// Classic tenancy over HTTPS: one volume's life from creation to deletion,
// and one database backup and restore with their jobs polled. Waits run on
// the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/OracleCloudClassicOperations.h"
#include "classic/OracleCloudClassicQueries.h"
#include "e2e/ClassicTenancyFixture.h"

using namespace fakecloud;
using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

const char kInstanceId[] = "3c2b1a09-8f7e-4d6c-9b5a-4e3d2c1b0a99";

class ClassicStorageE2ETest : public ClassicTenancyFixture {
protected:
    void SetUp() override {
        ClassicTenancyFixture::SetUp();
        ClassicTenancyState s = Basic();
        ClassicInstance vm;
        vm.id = kInstanceId;
        vm.label = "web1";
        vm.name = s.Name(std::string("web1/") + kInstanceId);
        vm.state = "running";
        vm.imagelist = s.images[0].name;
        s.instances.push_back(vm);
        StartTenancy(s);
        ConnectCompute();
        ops.reset(new COracleCloudClassicOperations(compute.get(), &parser));
    }

    // GETs of the snapshot until the service reports it done.
    std::string SnapshotStateAfterPolls(const SSnapshotInfoLib& snapshot, int polls) {
        SSnapshotInfoLib read;
        for (int i = 0; i < polls && read.strStatus != "completed"; ++i) {
            std::string response;
            EXPECT_TRUE(compute->get("storage/snapshot" + snapshot.strFullName, response)) << response;
            read = SSnapshotInfoLib();
            EXPECT_TRUE(parser.ParseObject(response, read)) << response;
        }
        return read.strStatus;
    }

    VirtualClock clock;
    std::unique_ptr<COracleCloudClassicOperations> ops;
};

TEST_F(ClassicStorageE2ETest, OneVolumeLife) {
    const uint64_t GB = uint64_t(1) << 30;
    SDiskInfoLib disk;
    disk.strName = "data1";
    disk.strDescription = "scratch";
    disk.ullSizeInBytes = 20 * GB - 1;  // sent as 20G
    ASSERT_TRUE(ops->CreateVolume(disk, "")) << ops->GetLastError();
    EXPECT_EQ(disk.strFullName, Name("data1"));
    EXPECT_EQ(disk.strStatus, "Online");
    EXPECT_EQ(disk.ullSizeInBytes, 20 * GB);
    EXPECT_TRUE(ops->DoesVolumeExist("data1", ""));

    // Attach to the running instance in slot 2.
    SDiskInfoLib slot = disk;
    slot.strId = disk.strFullName;
    slot.nIndex = 2;
    SVMInfoLib vm;
    vm.strFullName = Name(std::string("web1/") + kInstanceId);
    bool limit = false;
    SStorageAttachmentInfoLib attachment;
    ASSERT_TRUE(ops->CreateVolumeAttachmentToInstance(slot, vm, limit, attachment)) << ops->GetLastError();
    EXPECT_EQ(attachment.strState, "attached");
    EXPECT_EQ(attachment.strVolumeName, disk.strFullName);
    // An attached volume cannot go: the service's message is kept.
    EXPECT_FALSE(ops->DeleteVolume(disk.strFullName));
    EXPECT_NE(ops->GetLastError(), "");

    // Snapshot it, then make a volume of the snapshot once it is complete.
    SSnapshotInfoLib snapshot;
    ASSERT_TRUE(ops->CreateSnapshotForVolume(disk.strFullName, "before restore", "snap1", snapshot))
        << ops->GetLastError();
    EXPECT_EQ(snapshot.strFullName, disk.strFullName + "/snap1");
    SDiskInfoLib restored;
    restored.strName = "restored";
    if (snapshot.strStatus != "completed") {
        EXPECT_FALSE(ops->CreateVolumeFromSnapshot(snapshot, restored));
        snapshot.strStatus = SnapshotStateAfterPolls(snapshot, 10);
    }
    ASSERT_EQ(snapshot.strStatus, "completed");
    ASSERT_TRUE(ops->CreateVolumeFromSnapshot(snapshot, restored)) << ops->GetLastError();
    EXPECT_EQ(restored.strFullName, Name("restored"));

    // Detach and see the attachment gone.
    ASSERT_TRUE(ops->DeleteStorageAttachment(attachment, true)) << ops->GetLastError();
    EXPECT_TRUE(ops->AreAllAttachmentsDeleted({attachment.strName}));

    // Delete all three; each wait ends on the 404.
    EXPECT_TRUE(ops->DeleteVolume(restored.strFullName)) << ops->GetLastError();
    EXPECT_TRUE(ops->DeleteVolumeSnapshot(snapshot.strFullName)) << ops->GetLastError();
    EXPECT_TRUE(ops->DeleteVolume(disk.strFullName)) << ops->GetLastError();
    EXPECT_FALSE(ops->DoesVolumeExist("data1", ""));

    const std::string created = tenancy->ServedOf("CreateStorageVolume").front().json;
    EXPECT_EQ(created, FakeClassicTenancy::CanonicalJson(
                           R"({"description":"scratch","name":")" + Name("data1") +
                           R"(","properties":["/oracle/public/storage/default"],"size":"20G"})"));
    EXPECT_FALSE(clock.SleepsMs().empty());
}

class ClassicDatabaseJobsE2ETest : public ClassicTenancyFixture {
protected:
    void SetUp() override {
        ClassicTenancyFixture::SetUp();
        StartTenancy(GenerateClassicTenancy(cloud.account(), 1, 1));
        ClassicLifecycleOptions options;
        options.pollsPerStep = 2;
        tenancy->SetOptions(options);
        ConnectPaaS();
        ops.reset(new COracleCloudClassicOperations(paas.get(), &parser));
        queries.reset(new COracleCloudClassicQueries(paas.get(), &parser));
    }

    // Polls the job through the job-status query until it leaves progress.
    SOracleJobInfoLib PollJob(const std::string& location) {
        SOracleJobInfoLib job;
        for (int i = 0; i < 10; ++i) {
            job = SOracleJobInfoLib();
            EXPECT_TRUE(queries->QueryBackupRestoreJobStatus(location, job)) << location;
            if (job.strJobStatus != "InProgress") break;
        }
        return job;
    }

    VirtualClock clock;
    std::unique_ptr<COracleCloudClassicOperations> ops;
    std::unique_ptr<COracleCloudClassicQueries> queries;
};

TEST_F(ClassicDatabaseJobsE2ETest, BackupThenRestoreByItsTag) {
    SOracleDBInstanceInfoLib db;
    db.strServiceName = "db1";
    SPaaSBackupRestoreOptionsLib options;
    std::string response, location;
    ASSERT_TRUE(ops->BackupDBInstance(db, options, response, location)) << response;
    ASSERT_EQ(location.compare(0, FakeClassicCloud::PaasEndpoint().size(), FakeClassicCloud::PaasEndpoint()), 0)
        << location;
    const SOracleJobInfoLib backup = PollJob(location);
    EXPECT_EQ(backup.strJobStatus, "Succeeded");
    ASSERT_FALSE(backup.strTag.empty()) << backup.strResponse;

    options.strTag = backup.strTag;
    options.bLatest = true;  // the tag comes first
    std::string restoreLocation;
    ASSERT_TRUE(ops->RestoreDBInstance(db, options, response, restoreLocation)) << response;
    EXPECT_NE(restoreLocation, location);
    EXPECT_EQ(PollJob(restoreLocation).strJobStatus, "Succeeded");

    EXPECT_EQ(tenancy->ServedOf("RestoreDbInstance").front().json,
              FakeClassicTenancy::CanonicalJson("{\"tag\":\"" + backup.strTag + "\"}"));
    // A tag the service does not know is refused with its message.
    options.strTag = "TAG-none";
    std::string kept = "kept";
    EXPECT_FALSE(ops->RestoreDBInstance(db, options, response, kept));
    EXPECT_EQ(kept, "kept");
    EXPECT_NE(ops->GetLastError(), "");
}

// Every platform-service operation at log level 7 over HTTPS, through the
// connection's request, response and failure lines: no password, key or
// wallet reaches the log.
TEST_F(ClassicDatabaseJobsE2ETest, LevelSevenLogHoldsNoSecret) {
    LogCapture log(7);
    SOracleDBInstanceInfoLib db;
    db.strServiceName = "db2";
    db.strEdition = "EE";
    db.strLevel = "PAAS";
    db.strShape = "oc3";
    db.strSubscriptionType = "HOURLY";
    db.strVersion = "12.2.0.1";
    db.strVmPublicKeyText = "ssh-rsa AAAA";
    db.strBackupDestination = "BOTH";
    db.strCloudStorageContainer = "Storage-" + Domain() + "/db2";
    db.strAdminPassword = "Adm1n-Secret#";
    db.strSid = "ORCL";
    db.nUsableStorage = 25;
    db.strIbkup = "yes";
    db.strIbkupOnPremise = "yes";
    db.strIbkupDatabaseID = "1234";
    db.strIbkupCloudStorageContainer = "Storage-" + Domain() + "/onprem";
    db.strIbkupCloudStorageUser = "onprem.user";
    db.strIbkupCloudStoragePassword = "Ibkup-Secret";
    db.strIbkupDecryptionKey = "Decrypt-Secret";
    db.strIbkupWalletFileContent = "Wallet-Secret";
    // No storage user: the account's password goes as the storage password.
    EXPECT_TRUE(ops->CreateDBInstance(db)) << ops->GetLastError();
    db.strCloudStorageUser = "other.user";
    db.strCloudStoragePwd = "Stor-Secret";
    EXPECT_FALSE(ops->CreateDBInstance(db));  // exists already, or refused storage user

    db.strShape = "oc4";
    ops->ScaleDBInstance(db);
    ops->StopDBInstance(db);
    ops->StartDBInstance(db);
    SPaaSBackupRestoreOptionsLib options;
    options.bLatest = true;
    std::string response, location;
    ops->BackupDBInstance(db, options, response, location);
    ops->RestoreDBInstance(db, options, response, location);
    SJavaInstanceInfoLib java;
    java.strServiceName = "jcs1";
    SMySQLInstanceInfoLib mysql;
    mysql.strServiceName = "mysql1";
    options.strBackupId = "2001";
    ops->BackupJavaInstance(java, options, response, location);
    ops->RestoreJavaInstance(java, options, response, location);
    ops->DeleteJavaBackup(java, options, response, location);
    ops->BackupMySQLInstance(mysql, options, response, location);
    ops->RestoreMySQLInstance(mysql, options, response, location);
    ops->DeleteMySQLBackup(mysql, options, response, location);
    EXPECT_TRUE(ops->DeleteDBInstance(db)) << ops->GetLastError();

    // The lines under test are there: replies, and the failure line of the
    // refused creation.
    EXPECT_TRUE(log.Contains("Response from [")) << log.Text();
    EXPECT_TRUE(log.Contains("Error: API failed. operation [1]")) << log.Text();
    for (const std::string& secret : {std::string("Adm1n-Secret#"), std::string("Stor-Secret"), cloud.account().password,
                                      std::string("Ibkup-Secret"), std::string("Decrypt-Secret"),
                                      std::string("Wallet-Secret")})
        EXPECT_FALSE(log.Contains(secret)) << secret << "\n" << log.Text();
}

}  // namespace
