// The Classic storage and platform-service operations against the fake
// Classic tenancy over HTTPS: one volume's life from creation to deletion,
// a database backup and restore with their jobs polled through the job-status
// query, and a Java backup and restore with theirs. Waits run on the
// virtual clock; the tenancy moves one step per read.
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

std::string Canonical(const std::string& json) { return FakeClassicTenancy::CanonicalJson(json); }

// "GET <target>" n times.
std::vector<std::string> Gets(const std::string& target, int n) {
    return std::vector<std::string>(static_cast<size_t>(n), "GET " + target);
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

class ClassicStorageE2ETest : public ClassicTenancyFixture {
protected:
    void SetUp() override {
        ClassicTenancyFixture::SetUp();
        StartTenancy(GenerateClassicTenancy(cloud.account(), 1, 1));
        ClassicLifecycleOptions options;
        options.pollsPerStep = 2;
        tenancy->SetOptions(options);
        ConnectCompute();
        ops.reset(new COracleCloudClassicOperations(compute.get(), &parser));
        queries.reset(new COracleCloudClassicQueries(compute.get(), &parser));
        instance = tenancy->Snapshot().instances[0];
        tenancy->Reset();
    }

    VirtualClock clock;
    std::unique_ptr<COracleCloudClassicOperations> ops;
    std::unique_ptr<COracleCloudClassicQueries> queries;
    ClassicInstance instance;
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
              Canonical("{\"volume\": \"" + volume + "\", \"description\": \"before restore\", \"property\": "
                        "\"/oracle/private/storage/snapshot/collocated\", \"name\": \"" + volume + "/snap1\"}"));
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
              Canonical("{\"name\": \"" + Name("restored") + "\", \"description\": \"volume to read data and backup "
                        "for Zerlind\", \"snapshot\": \"" + snapshot.strFullName + "\", \"size\": \"20G\", "
                        "\"properties\": [\"/oracle/public/storage/default\"]}"));
    sent.push_back("POST /storage/volume/");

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

    EXPECT_EQ(Sent(), sent);
    for (const auto& s : tenancy->Served()) EXPECT_EQ(s.accept, "application/oracle-compute-v3+json") << s.target;
    for (const auto& d : tenancy->Served()) {
        if (d.method == "DELETE") {
            EXPECT_EQ(d.body, "") << d.target;
        }
    }
    const ClassicTenancyState s = tenancy->Snapshot();
    for (const auto& v : s.volumes) EXPECT_TRUE(v.name != volume || v.gone);
}

// ---- platform services ----

class ClassicPlatformJobsE2ETest : public ClassicTenancyFixture {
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
        tenancy->Reset();
    }

    std::string Db(const std::string& rest) const { return "/paas/service/dbcs/api/v1.1/instances/" + Domain() + rest; }
    std::string Psm(const std::string& rest) const { return "/paas/api/v1.1/instancemgmt/" + Domain() + rest; }

    SOracleJobInfoLib PollDbJob(const std::string& location, int& polls) {
        SOracleJobInfoLib job;
        for (polls = 1; polls <= 5; ++polls) {
            job = SOracleJobInfoLib();
            EXPECT_TRUE(queries->QueryBackupRestoreJobStatus(location, job)) << location;
            if (job.strJobStatus != "InProgress") break;
        }
        return job;
    }

    SJavaMySQLJobInfoLib PollPaasJob(const std::string& location, int& polls) {
        SJavaMySQLJobInfoLib job;
        for (polls = 1; polls <= 5; ++polls) {
            job = SJavaMySQLJobInfoLib();
            EXPECT_TRUE(queries->QueryJavaMySQLBackupRestoreJobStatus(location, job)) << location;
            if (job.strStatus != "IN_PROGRESS") break;
        }
        return job;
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

    VirtualClock clock;
    std::unique_ptr<COracleCloudClassicOperations> ops;
    std::unique_ptr<COracleCloudClassicQueries> queries;
};

TEST_F(ClassicPlatformJobsE2ETest, DatabaseBackupThenRestoreWithTheirJobsPolled) {
    cloud.ClearRequests();
    SOracleDBInstanceInfoLib db;
    db.strServiceName = "db1";
    SPaaSBackupRestoreOptionsLib options;
    std::string response, location;
    ASSERT_TRUE(ops->BackupDBInstance(db, options, response, location)) << response;
    // The job's absolute URL on the service's own host, followed by its path.
    const std::string job = PaasPathOf(location);
    ASSERT_FALSE(job.empty()) << location;
    int polls = 0;
    const SOracleJobInfoLib backup = PollDbJob(location, polls);
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(backup.strJobStatus, "Succeeded");
    ASSERT_FALSE(backup.strTag.empty()) << backup.strResponse;
    EXPECT_EQ(tenancy->Snapshot().dbInstances[0].backupTags.back(), backup.strTag);

    // The tag comes before "latest"; the restore's own job is polled the same way.
    options.strTag = backup.strTag;
    options.bLatest = true;
    std::string restoreLocation;
    ASSERT_TRUE(ops->RestoreDBInstance(db, options, response, restoreLocation)) << response;
    ASSERT_NE(restoreLocation, location);
    const std::string restoreJob = PaasPathOf(restoreLocation);
    ASSERT_FALSE(restoreJob.empty()) << restoreLocation;
    EXPECT_EQ(PollDbJob(restoreLocation, polls).strJobStatus, "Succeeded");
    EXPECT_EQ(polls, 2);

    std::vector<std::string> expected = {"POST " + Db("/db1/backups/")};
    Append(expected, Gets("/" + job, 2));
    expected.push_back("POST " + Db("/db1/backups/recovery/"));
    Append(expected, Gets("/" + restoreJob, 2));
    EXPECT_EQ(PaasRequests(), expected);
    EXPECT_EQ(tenancy->ServedOf("BackupDbInstance").at(0).json, "{}");
    EXPECT_EQ(tenancy->ServedOf("RestoreDbInstance").at(0).json, Canonical("{\"tag\": \"" + backup.strTag + "\"}"));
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

TEST_F(ClassicPlatformJobsE2ETest, JavaBackupAndRestoreWithTheirJobs) {
    cloud.ClearRequests();
    SJavaInstanceInfoLib java;
    java.strServiceName = "jcs1";
    SPaaSBackupRestoreOptionsLib options;
    options.strNotes = "before patch";
    options.bFull = true;
    std::string response, location;
    ASSERT_TRUE(ops->BackupJavaInstance(java, options, response, location)) << response;
    const std::string job = PaasPathOf(location);
    ASSERT_FALSE(job.empty()) << location;
    int polls = 0;
    const SJavaMySQLJobInfoLib backup = PollPaasJob(location, polls);
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(backup.strStatus, "COMPLETED");
    EXPECT_TRUE(backup.bFull);
    ASSERT_FALSE(backup.strBackupId.empty());
    EXPECT_EQ(backup.strFullInfo, "Java backup " + job.substr(job.rfind('/') + 1) + " of jcs1: COMPLETED");

    // The restore names its job in the reply's "target_uri".
    SPaaSBackupRestoreOptionsLib restore;
    restore.strBackupId = backup.strBackupId;
    restore.bForceScaleIn = true;
    std::string restoreLocation;
    ASSERT_TRUE(ops->RestoreJavaInstance(java, restore, response, restoreLocation)) << response;
    const std::string restoreJob = PaasPathOf(restoreLocation);
    ASSERT_FALSE(restoreJob.empty()) << restoreLocation;
    EXPECT_EQ(PollPaasJob(restoreLocation, polls).strStatus, "COMPLETED");
    EXPECT_EQ(polls, 2);

    std::vector<std::string> expected = {"POST " + Psm("/services/jaas/instances/jcs1/backups/")};
    Append(expected, Gets("/" + job, 2));
    expected.push_back("POST " + Psm("/services/jaas/instances/jcs1/restoredbackups/"));
    Append(expected, Gets("/" + restoreJob, 2));
    EXPECT_EQ(PaasRequests(), expected);
    EXPECT_EQ(tenancy->ServedOf("BackupJavaInstance").at(0).json,
              Canonical("{\"notes\": \"before patch\", \"full\": \"true\"}"));
    EXPECT_EQ(tenancy->ServedOf("RestoreJavaInstance").at(0).json,
              Canonical("{\"backupId\": \"" + backup.strBackupId + "\", \"forcScaleIn\": \"true\"}"));
}

}  // namespace
