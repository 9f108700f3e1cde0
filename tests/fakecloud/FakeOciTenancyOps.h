#pragma once

// The mutating routes of the fake tenancy: launches, power actions and
// terminations, volumes and their attachments and backups, VNIC
// attachments, database backups, restores and systems, image imports and
// object-storage objects. Request bodies are checked as parsed JSON against
// the members the live API requires (FakeBodyCheck.h); a refused body gets
// 400 {"code": "InvalidParameter"}. New and changed resources move through
// their lifecycle as they are read (FakeLifecycle.h): every pollsPerStep
// reads of a resource move it one state on.
//
// Scripted failures of any route go through FakeOciTenancy::FailRequest with
// the operation names used here ("LaunchInstance", "AttachVolume", ...).

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fakecloud/FakeOciTenancy.h"

namespace fakecloud {

struct OciLifecycleOptions {
    // Reads of a resource per lifecycle step (at least 1).
    int pollsPerStep = 1;
    // Where a new resource ends; another value makes the creation fail in
    // the cloud after it was accepted.
    std::string instanceEndState = "RUNNING";    // e.g. "TERMINATED"
    std::string volumeEndState = "AVAILABLE";    // e.g. "FAULTY", "TERMINATED"
    std::string backupEndState = "AVAILABLE";    // volume and boot-volume backups; e.g. "FAULTY"
    std::string dbSystemEndState = "AVAILABLE";  // e.g. "FAILED"
    std::string dbBackupEndState = "ACTIVE";     // e.g. "FAILED"
    std::string imageEndState = "AVAILABLE";     // imports of an existing object
    // Where an import ends whose object is not in the bucket.
    std::string imageFailedState = "DELETED";
    // Volume attachments one instance may hold; one more is refused with
    // 400 "LimitExceeded".
    int maxVolumeAttachmentsPerInstance = 32;
};

// One object of object storage, as stored.
struct OciStoredObject {
    std::string bytes;
    std::string md5;  // base64, as "opc-content-md5"
    std::string etag;
};

class FakeOciTenancyOps {
public:
    // Adds the routes to the tenancy, which must outlive this object.
    explicit FakeOciTenancyOps(FakeOciTenancy& tenancy, OciLifecycleOptions options = OciLifecycleOptions());
    FakeOciTenancyOps(const FakeOciTenancyOps&) = delete;
    FakeOciTenancyOps& operator=(const FakeOciTenancyOps&) = delete;

    OciLifecycleOptions Options() const;
    void SetOptions(const OciLifecycleOptions& options);

    // Objects by bucket and name (names as decoded from the request path).
    bool HasObject(const std::string& bucket, const std::string& name) const;
    OciStoredObject Object(const std::string& bucket, const std::string& name) const;
    std::vector<std::string> ObjectNames(const std::string& bucket) const;
    void PutObject(const std::string& bucket, const std::string& name, const std::string& bytes);

    // Replaces the upcoming states of r: each step is reached after
    // pollsPerStep reads. A step of OciResource::kGone removes it.
    static void Schedule(OciResource& r, const std::vector<std::string>& steps, int pollsPerStep);

private:
    using ObjectKey = std::pair<std::string, std::string>;  // bucket, name
    struct Chap {
        std::string user, secret;
    };

    using Handler = Reply (FakeOciTenancyOps::*)(OciCall&);
    // One route of the table the constructor installs, in order.
    struct RouteEntry {
        std::string operation, method, service, path;
        std::vector<std::string> required, optional;  // query arguments
        Handler handler;
    };
    static const std::vector<RouteEntry>& routes();

    // ---- route handlers: the state is locked, m_mutex is not held ----
    Reply launchInstance(OciCall& call);
    Reply instanceAction(OciCall& call);
    Reply terminateInstance(OciCall& call);
    Reply attachVnic(OciCall& call);
    Reply detachVnic(OciCall& call);
    Reply createVolume(OciCall& call);
    Reply createBootVolume(OciCall& call);
    Reply deleteVolume(OciCall& call);
    Reply deleteBootVolume(OciCall& call);
    Reply attachVolume(OciCall& call);
    Reply getVolumeAttachment(OciCall& call);
    Reply detachVolume(OciCall& call);
    Reply createVolumeBackup(OciCall& call);
    Reply createBootVolumeBackup(OciCall& call);
    Reply deleteVolumeBackup(OciCall& call);
    Reply deleteBootVolumeBackup(OciCall& call);
    Reply createBackup(OciCall& call);
    Reply deleteBackup(OciCall& call);
    Reply restoreDatabase(OciCall& call);
    Reply launchDbSystem(OciCall& call);
    Reply terminateDbSystem(OciCall& call);
    Reply createImage(OciCall& call);
    Reply deleteImage(OciCall& call);
    Reply putObject(OciCall& call);
    Reply deleteObject(OciCall& call);
    // Block and boot volumes and their backups share their rules.
    Reply createVolumeOf(OciCall& call, bool boot);
    Reply deleteVolumeOf(OciCall& call, bool boot);
    Reply createVolumeBackupOf(OciCall& call, bool boot);
    Reply deleteVolumeBackupOf(OciCall& call, bool boot);

    std::string nextId(const std::string& type, const OciCall& call);
    // A resource the call makes in its region, with a fresh id of the type.
    template <class T>
    T created(const std::string& type, const OciCall& call, const std::string& compartmentId,
              const std::string& displayName, const std::string& lifecycleState, const std::string& timeCreated);
    // A VNIC in the subnet and its attachment to the instance, both added to
    // the state. An empty name gives the VNIC the instance's.
    OciVnicAttachment& addVnic(OciCall& call, const OciInstance& instance, const OciSubnet& subnet,
                               const std::string& displayName, const std::string& hostnameLabel, bool publicIp,
                               int nicIndex);
    // The attachment as the service shows it: the iSCSI target and CHAP
    // credentials are known only once it has attached.
    std::string attachmentJson(const OciVolumeAttachment& a) const;

    FakeOciTenancy& m_tenancy;
    // Options, objects, CHAP, counter. Routes take it inside the tenancy's
    // state lock, so it is never held while taking that one.
    mutable std::mutex m_mutex;
    OciLifecycleOptions m_options;
    std::map<ObjectKey, OciStoredObject> m_objects;
    std::map<std::string, Chap> m_chap;  // by attachment id
    uint64_t m_counter = 0;
};

}  // namespace fakecloud
