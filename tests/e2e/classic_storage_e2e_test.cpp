// The Classic storage and platform-service operations against the fake
// Classic tenancy over HTTPS: one volume's life from creation to deletion,
// a database backup and restore with their jobs polled through the job-status
// query, job status read only from the own server, a Java backup and restore
// with their jobs, and a level-7 log of every platform-service operation
// that holds no secret. Waits run on the virtual clock; the tenancy moves
// one step per read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/OracleCloudClassicOperations.h"
#include "classic/OracleCloudClassicQueries.h"
#include "e2e/ClassicTenancyFixture.h"

using namespace fakecloud;
using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

const uint64_t kGB = uint64_t(1) << 30;

// One instance with its volumes and the platform services, two reads per
// lifecycle step, and the operations and queries over a connection to
// Compute or to the platform services.
class ClassicServicesE2ETest : public ClassicTenancyFixture {
protected:
    void Start(bool platform) {
        ClassicTenancyFixture::SetUp();
        StartTenancy(GenerateClassicTenancy(cloud.account(), 1, 1));
        ChangeLifecycle([](ClassicLifecycleOptions& o) { o.pollsPerStep = 2; });
        if (platform)
            ConnectPaaS();
        else
            ConnectCompute();
        COracleCloudClassicConnection* conn = platform ? paas.get() : compute.get();
        ops.reset(new COracleCloudClassicOperations(conn, &parser));
        queries.reset(new COracleCloudClassicQueries(conn, &parser));
        instance = tenancy->Snapshot().instances[0];
        tenancy->Reset();
    }

    VirtualClock clock;
    std::unique_ptr<COracleCloudClassicOperations> ops;
    std::unique_ptr<COracleCloudClassicQueries> queries;
    ClassicInstance instance;
};

class ClassicStorageE2ETest : public ClassicServicesE2ETest {
protected:
    void SetUp() override { Start(false); }
};

TEST_F(ClassicStorageE2ETest, OneVolumeFromCreationToDeletion) {
    const std::string volume = Name("scratch");
    std::vector<std::string> sent;

    // Created, and awaited until "Online"; a part gigabyte rounds up.
    SDiskInfoLib disk;
    disk.strName = "scratch";
    disk.strDescription = "scratch space";
    disk.ullSizeInBytes = 20 * kGB - 1;
    ASSERT_TRUE(ops->CreateVolume(disk, "")) << ops->GetLastError();
    EXPECT_EQ(disk.strFullName, volume);
    EXPECT_EQ(disk.strStatus, "Online");
    EXPECT_EQ(disk.ullSizeInBytes, 20 * kGB);
    EXPECT_EQ(tenancy->ServedOf("CreateStorageVolume").at(0).json,
              Canonical("{\"size\": \"20G\", \"properties\": [\"/oracle/public/storage/default\"], \"name\": \"" +
                        volume + "\", \"description\": \"scratch space\"}"));
    sent.push_back("POST /storage/volume/");
    Append(sent, Gets("/storage/volume" + volume, 2));  // Initializing, Online
    EXPECT_TRUE(ops->DoesVolumeExist("scratch", ""));
    sent.push_back("GET /storage/volume" + volume);

    // Attached in slot 3 of the running instance, awaited until "attached".
    SDiskInfoLib slot;
    slot.strId = volume;
    slot.nIndex = 3;
    SVMInfoLib vm;
    vm.strFullName = instance.name;
    bool limit = false;
    SStorageAttachmentInfoLib attachment;
    ASSERT_TRUE(ops->CreateVolumeAttachmentToInstance(slot, vm, limit, attachment)) << ops->GetLastError();
    EXPECT_EQ(attachment.strState, "attached");
    EXPECT_EQ(attachment.strVolumeName, volume);
    EXPECT_EQ(attachment.strInstanceName, instance.name);
    EXPECT_EQ(attachment.nIndex, 3);
    EXPECT_EQ(tenancy->ServedOf("CreateStorageAttachment").at(0).json,
              Canonical("{\"index\": 3, \"storage_volume_name\": \"" + volume + "\", \"instance_name\": \"" +
                        instance.name + "\"}"));
    sent.push_back("POST /storage/attachment" + Account() + "/");
    Append(sent, Gets("/storage/attachment" + attachment.strName, 2));

    // An attached volume cannot go: the service says why, nothing is awaited.
    EXPECT_FALSE(ops->DeleteVolume(volume));
    EXPECT_EQ(ops->GetLastError(), "\"Storage volume " + volume + " is attached to instance " + instance.name + "\"");
    sent.push_back("DELETE /storage/volume" + volume);

    // A collocated snapshot; no volume is made of it before it completes.
    SSnapshotInfoLib snapshot;
    ASSERT_TRUE(ops->CreateSnapshotForVolume(volume, "before restore", "snap1", snapshot)) << ops->GetLastError();
    EXPECT_EQ(snapshot.strFullName, volume + "/snap1");
    EXPECT_EQ(snapshot.strStatus, "creating");
    EXPECT_EQ(tenancy->ServedOf("CreateStorageSnapshot").at(0).json,
              Canonical("{\"volume\": \"" + volume +
                        "\", \"description\": \"before restore\", \"property\": "
                        "\"/oracle/private/storage/snapshot/collocated\", \"name\": \"" +
                        volume + "/snap1\"}"));
    sent.push_back("POST /storage/snapshot/");
    SDiskInfoLib restored;
    restored.strName = "restored";
    EXPECT_FALSE(ops->CreateVolumeFromSnapshot(snapshot, restored));
    SSnapshotInfoLib read;
    for (int polls = 0; polls < 5 && read.strStatus != "completed"; ++polls) {
        read = SSnapshotInfoLib();
        ASSERT_TRUE(queries->GetSnapshotInfoForSnapshotName(snapshot.strFullName, read));
        sent.push_back("GET /storage/snapshot" + snapshot.strFullName);
    }
    ASSERT_EQ(read.strStatus, "completed");
    EXPECT_EQ(read.ullSize, 20 * kGB);

    // A volume of the snapshot, as large as the snapshot; no wait.
    ASSERT_TRUE(ops->CreateVolumeFromSnapshot(read, restored)) << ops->GetLastError();
    EXPECT_EQ(restored.strFullName, Name("restored"));
    EXPECT_EQ(restored.strStatus, "Initializing");
    EXPECT_EQ(tenancy->ServedOf("CreateStorageVolume").at(1).json,
              Canonical("{\"name\": \"" + Name("restored") +
                        "\", \"description\": \"volume to read data and backup "
                        "for Zerlind\", \"snapshot\": \"" +
                        snapshot.strFullName +
                        "\", \"size\": \"20G\", "
                        "\"properties\": [\"/oracle/public/storage/default\"]}"));
    sent.push_back("POST /storage/volume/");

    // The probes below expect their 404s: none of them is an Error line.
    LogCapture probes;

    // Detached without a wait; the attachment wait then sees it gone.
    ASSERT_TRUE(ops->DeleteStorageAttachment(attachment, true)) << ops->GetLastError();
    sent.push_back("DELETE /storage/attachment" + attachment.strName);
    ASSERT_TRUE(ops->AreAllAttachmentsDeleted({attachment.strName}));
    Append(sent, Gets("/storage/attachment" + attachment.strName, 3));  // detaching twice, then 404

    // Each deletion is awaited until the object answers 404.
    for (const std::string& path : {"/storage/volume" + Name("restored"), "/storage/snapshot" + snapshot.strFullName,
                                    "/storage/volume" + volume}) {
        SCOPED_TRACE(path);
        const std::string name = path.substr(path.find("/Compute-"));
        ASSERT_TRUE(path.compare(0, 16, "/storage/volume/") == 0 ? ops->DeleteVolume(name)
                                                                 : ops->DeleteVolumeSnapshot(name))
            << ops->GetLastError();
        sent.push_back("DELETE " + path);
        Append(sent, Gets(path, 3));
    }
    EXPECT_FALSE(ops->DoesVolumeExist("scratch", ""));
    EXPECT_EQ(ops->GetLastError(), "\"StorageVolume " + volume + " does not exist\"");
    sent.push_back("GET /storage/volume" + volume);
    if (!EveryFailureLogged()) {
        for (const auto& line : probes.Lines()) EXPECT_NE(line.level, 0) << line.text;
    }

    EXPECT_EQ(Sent(), sent);
    // One interval before each poll of a wait: creation 2, attachment 2, detach 3, three deletions 3 each.
    EXPECT_EQ(clock.SleepsMs(), std::vector<uint64_t>(16, 5000));
    for (const auto& s : tenancy->Served()) EXPECT_EQ(s.accept, kComputeType) << s.target;
    for (const auto& d : tenancy->Served()) {
        if (d.method == "DELETE") {
            EXPECT_EQ(d.body, "") << d.target;
        }
    }
    const ClassicTenancyState s = tenancy->Snapshot();
    for (const auto& v : s.volumes) EXPECT_TRUE(v.name != volume || v.gone);
}

// The service reports a volume that failed as "Error": the creation's wait
// stops at the first poll that shows it, not at the operation timeout.
TEST_F(ClassicStorageE2ETest, VolumeThatFailsInTheCloudEndsItsWaitAtOnce) {
    ChangeLifecycle([](ClassicLifecycleOptions& o) {
        o.pollsPerStep = 1;
        o.volumeEndState = "error";
    });
    SDiskInfoLib disk;
    disk.strName = "failing";
    disk.ullSizeInBytes = kGB;
    LogCapture log;
    EXPECT_FALSE(ops->CreateVolume(disk, ""));
    EXPECT_EQ(disk.strFullName, Name("failing"));  // still reachable
    EXPECT_EQ(tenancy->Count("GetStorageVolume"), 1);
    EXPECT_EQ(clock.SleepsMs(), std::vector<uint64_t>(1, 5000));
    EXPECT_TRUE(log.Contains("Error waiting for status to reach end state for [failing]")) << log.Text();
}

// ---- platform services ----

class ClassicPlatformJobsE2ETest : public ClassicServicesE2ETest {
protected:
    void SetUp() override { Start(true); }

    std::string Db(const std::string& rest) const { return "/paas/service/dbcs/api/v1.1/instances/" + Domain() + rest; }
    std::string Psm(const std::string& rest) const { return "/paas/api/v1.1/instancemgmt/" + Domain() + rest; }

    bool Query(const std::string& url, SOracleJobInfoLib& job) {
        return queries->QueryBackupRestoreJobStatus(url, job);
    }
    bool Query(const std::string& url, SJavaMySQLJobInfoLib& job) {
        return queries->QueryJavaMySQLBackupRestoreJobStatus(url, job);
    }
    static bool InProgress(const SOracleJobInfoLib& job) { return job.strJobStatus == "InProgress"; }
    static bool InProgress(const SJavaMySQLJobInfoLib& job) { return job.strStatus == "IN_PROGRESS"; }

    // Reads the job at location until it has left progress, as a caller
    // polls it; two reads, with two reads per lifecycle step.
    template <class Job>
    Job PollJob(const std::string& location) {
        Job job;
        int polls = 1;
        for (; polls <= 5; ++polls) {
            job = Job();
            EXPECT_TRUE(Query(location, job)) << location;
            if (!InProgress(job)) break;
        }
        EXPECT_EQ(polls, 2) << location;
        return job;
    }

    // All that reached the platform services for a backup and a restore:
    // each POST, then two reads of its job (locations as the operations
    // gave them, absolute on the service's own host).
    void ExpectBackupThenRestore(const std::string& backup, const std::string& backupJob, const std::string& restore,
                                 const std::string& restoreJob) {
        std::vector<std::string> expected = {"POST " + backup};
        for (const std::string* location : {&backupJob, &restoreJob}) {
            const std::string path = PaasPathOf(*location);
            EXPECT_FALSE(path.empty()) << *location;
            Append(expected, Gets("/" + path, 2));
            if (location == &backupJob) expected.push_back("POST " + restore);
        }
        EXPECT_EQ(PaasRequests(), expected);
    }

    // The requests that reached the platform-service host, as "METHOD target".
    std::vector<std::string> PaasRequests() const {
        std::vector<std::string> out;
        for (const auto& r : cloud.Requests()) {
            EXPECT_EQ(r.Header("Host"), FakeClassicCloud::kPaasHost) << r.target;
            out.push_back(r.method + " " + r.target);
        }
        return out;
    }
};

TEST_F(ClassicPlatformJobsE2ETest, DatabaseBackupThenRestoreWithTheirJobsPolled) {
    cloud.ClearRequests();
    SOracleDBInstanceInfoLib db;
    db.strServiceName = "db1";
    SPaaSBackupRestoreOptionsLib options;
    std::string response, location;
    ASSERT_TRUE(ops->BackupDBInstance(db, options, response, location)) << response;
    // The job is read at the location the operation gave.
    const SOracleJobInfoLib backup = PollJob<SOracleJobInfoLib>(location);
    EXPECT_EQ(backup.strJobStatus, "Succeeded");
    ASSERT_FALSE(backup.strTag.empty()) << backup.strResponse;
    EXPECT_EQ(tenancy->Snapshot().dbInstances[0].backupTags.back(), backup.strTag);

    // The tag comes before "latest"; the restore's own job is polled the same way.
    options.strTag = backup.strTag;
    options.bLatest = true;
    std::string restoreLocation;
    ASSERT_TRUE(ops->RestoreDBInstance(db, options, response, restoreLocation)) << response;
    ASSERT_NE(restoreLocation, location);
    EXPECT_EQ(PollJob<SOracleJobInfoLib>(restoreLocation).strJobStatus, "Succeeded");
    ExpectBackupThenRestore(Db("/db1/backups/"), location, Db("/db1/backups/recovery/"), restoreLocation);
    EXPECT_EQ(tenancy->ServedOf("BackupDbInstance").at(0).json, "{}");
    EXPECT_EQ(tenancy->ServedOf("RestoreDbInstance").at(0).json, Canonical("{\"tag\": \"" + backup.strTag + "\"}"));

    // A tag the service does not know is refused with its message; the
    // caller's job location is left alone.
    options.strTag = "TAG-none";
    std::string kept = "kept";
    EXPECT_FALSE(ops->RestoreDBInstance(db, options, response, kept));
    EXPECT_EQ(kept, "kept");
    EXPECT_NE(ops->GetLastError(), "");
}

// Job status is read only from the connection's own server: relative paths
// and absolute URLs of that server; any other origin is refused unsent (the
// platform credentials must not go elsewhere), even one this test routes to
// the fake cloud.
TEST_F(ClassicPlatformJobsE2ETest, JobStatusIsReadOnlyFromTheOwnServer) {
    SOracleDBInstanceInfoLib db;
    db.strServiceName = "db1";
    SPaaSBackupRestoreOptionsLib options;
    std::string response, location;
    ASSERT_TRUE(ops->BackupDBInstance(db, options, response, location)) << response;
    const std::string job = PaasPathOf(location);
    ASSERT_FALSE(job.empty()) << location;
    const std::string computeHost = FakeClassicCloud::ComputeEndpoint();
    struct Case {
        std::string url;
        bool sent;
    } cases[] = {
        {location, true},
        {job, true},
        {"https://" + std::string(FakeClassicCloud::kPaasHost) + ":443/" + job, true},
        {computeHost + "/" + job, false},
        {"http://" + std::string(FakeClassicCloud::kPaasHost) + "/" + job, false},
        {"https://" + std::string(FakeClassicCloud::kPaasHost) + ":8443/" + job, false},
        {"//" + std::string(FakeClassicCloud::kComputeHost) + "/" + job, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        cloud.ClearRequests();
        SOracleJobInfoLib status;
        EXPECT_EQ(queries->QueryBackupRestoreJobStatus(c.url, status), c.sent);
        SJavaMySQLJobInfoLib other;
        queries->QueryJavaMySQLBackupRestoreJobStatus(c.url, other);
        const std::vector<std::string> asked = PaasRequests();
        EXPECT_EQ(asked, c.sent ? Gets("/" + job, 2) : std::vector<std::string>());
    }
}

// Every form of job location the Java and MySQL operations take, from the
// "Location" header or the restore's "target_uri", is read back by the
// job-status query through the connection, on its own server once.
TEST_F(ClassicPlatformJobsE2ETest, EveryJobLocationFormIsReadBack) {
    SJavaInstanceInfoLib java;
    java.strServiceName = "jcs1";
    SMySQLInstanceInfoLib mysql;
    mysql.strServiceName = "mysql1";
    std::string response, location;
    ASSERT_TRUE(ops->BackupJavaInstance(java, SPaaSBackupRestoreOptionsLib(), response, location)) << response;
    const std::string job = PaasPathOf(location);  // without its leading "/"
    ASSERT_FALSE(job.empty()) << location;
    const std::string forms[] = {location, "/" + job, job};
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        tenancy->FailRequest("BackupMySQLInstance", tenancy->Count("BackupMySQLInstance") + 1,
                             Reply::Json(202, "{}").Header("Location", form));
        tenancy->FailRequest("RestoreJavaInstance", tenancy->Count("RestoreJavaInstance") + 1,
                             Reply::Json(202, "{\"target_uri\": \"" + form + "\"}"));
        std::string fromHeader, fromReply;
        ASSERT_TRUE(ops->BackupMySQLInstance(mysql, SPaaSBackupRestoreOptionsLib(), response, fromHeader));
        ASSERT_TRUE(ops->RestoreJavaInstance(java, SPaaSBackupRestoreOptionsLib(), response, fromReply));
        for (const std::string& given : {fromHeader, fromReply}) {
            EXPECT_EQ(given, form);
            cloud.ClearRequests();
            SJavaMySQLJobInfoLib status;
            EXPECT_TRUE(queries->QueryJavaMySQLBackupRestoreJobStatus(given, status)) << status.strFullInfo;
            EXPECT_EQ(PaasRequests(), Gets("/" + job, 1));
        }
    }
}

TEST_F(ClassicPlatformJobsE2ETest, JavaBackupAndRestoreWithTheirJobs) {
    cloud.ClearRequests();
    SJavaInstanceInfoLib java;
    java.strServiceName = "jcs1";
    SPaaSBackupRestoreOptionsLib options;
    options.strNotes = "before patch";
    options.bFull = true;
    std::string response, location;
    ASSERT_TRUE(ops->BackupJavaInstance(java, options, response, location)) << response;
    const SJavaMySQLJobInfoLib backup = PollJob<SJavaMySQLJobInfoLib>(location);
    EXPECT_EQ(backup.strStatus, "COMPLETED");
    EXPECT_TRUE(backup.bFull);
    ASSERT_FALSE(backup.strBackupId.empty());
    EXPECT_EQ(backup.strFullInfo, "Java backup " + location.substr(location.rfind('/') + 1) + " of jcs1: COMPLETED");

    // The restore names its job in the reply's "target_uri".
    SPaaSBackupRestoreOptionsLib restore;
    restore.strBackupId = backup.strBackupId;
    restore.bForceScaleIn = true;
    std::string restoreLocation;
    ASSERT_TRUE(ops->RestoreJavaInstance(java, restore, response, restoreLocation)) << response;
    EXPECT_EQ(PollJob<SJavaMySQLJobInfoLib>(restoreLocation).strStatus, "COMPLETED");
    ExpectBackupThenRestore(Psm("/services/jaas/instances/jcs1/backups/"), location,
                            Psm("/services/jaas/instances/jcs1/restoredbackups/"), restoreLocation);
    EXPECT_EQ(tenancy->ServedOf("BackupJavaInstance").at(0).json,
              Canonical("{\"notes\": \"before patch\", \"full\": \"true\"}"));
    EXPECT_EQ(tenancy->ServedOf("RestoreJavaInstance").at(0).json,
              Canonical("{\"backupId\": \"" + backup.strBackupId + "\", \"forceScaleIn\": \"true\"}"));
}

// Every platform-service operation at log level 7 over HTTPS, through the
// connection's request, response and failure lines: no password, key or
// wallet reaches the log.
TEST_F(ClassicPlatformJobsE2ETest, LevelSevenLogHoldsNoSecret) {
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
    for (const std::string& secret :
         {std::string("Adm1n-Secret#"), std::string("Stor-Secret"), cloud.account().password,
          std::string("Ibkup-Secret"), std::string("Decrypt-Secret"), std::string("Wallet-Secret")})
        EXPECT_FALSE(log.Contains(secret)) << secret << "\n" << log.Text();
}

}  // namespace
