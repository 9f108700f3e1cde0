/*
 * Creates, attaches, updates and deletes storage objects by turning records into a JSON body or a
 * checked path, sending it through the connection held by the Call, and parsing the answer into a
 * record of the caller. Steps are chained so that the first failure ends the operation with false.
 * Creating a volume and attaching one then poll the new object until it reaches its end state,
 * while the snapshot operations return at once. A false result can therefore come after the
 * service has accepted the request, so it does not prove that nothing changed.
 */
#pragma once

// The Compute Classic storage operations (volumes, snapshots, attachments),
// written once for both Classic stacks over the routines of
// ClassicRequests.h.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "classic/internal/ClassicInstances.h"
#include "classic/internal/ClassicPaths.h"
#include "classic/internal/ClassicRequests.h"
#include "json/json_spirit.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic {

// The extern declaration gives the constant external linkage, which a const array at namespace
// scope lacks by default; the templates below need it in other translation units.
extern const char kDefaultStorageProperty[];

// Bodies of the storage requests; user is the account path, domain the
// identity-domain container.
json_spirit::mObject VolumeBody(const std::string& user, const std::string& domain, const SDiskInfoLib& disk,
                                const std::string& owner);
json_spirit::mObject SnapshotBody(const std::string& volume, const std::string& description, const std::string& name,
                                  bool collocated);
json_spirit::mObject VolumeFromSnapshotBody(const std::string& user, const SSnapshotInfoLib& snapshot,
                                            const SDiskInfoLib& disk);
json_spirit::mObject AttachmentBody(const SDiskInfoLib& disk, const SVMInfoLib& vm);
// The settings a volume update sends: the disk's name and size with these.
json_spirit::mObject VolumeUpdateBody(const SDiskInfoLib& disk, bool bootable, const std::string& property,
                                      const std::string& description);

// disk is both input and output: its name, size, property and description form the request, then
// the answer is parsed into it. After a failed wait the volume may still exist, and disk tells the
// caller which one to clean up.
template <class C>
bool CreateVolume(const Call<C>& call, SDiskInfoLib& disk, const std::string& owner) {
    const std::string user = call.connection.getUser();
    std::string text, reply;
    if (!FormBody(call.log, call.func, VolumeBody(user, call.connection.getIdentityDomain(), disk, owner),
                  "The Request json could not be formed for creating volume", text) ||
        !Post(call, std::string(classic_paths::kStorageVolume) + "/", text, reply))
        return false;
    // The caller's record names the new volume from here on, also when the
    // wait fails.
    if (!call.parser.ParseObject(reply, disk)) return false;
    // Must follow the parse, since the path to poll is built from the full name in the record.
    std::string path;
    if (!BuildPath(call.refusals(), classic_paths::kStorageVolume, disk.strFullName, NameRule::kClassicFullName, path))
        return false;
    return WaitForEndState(call, path, disk, "Online");
}

// No wait: the snapshot is usable once its status reads "completed".
template <class C>
bool CreateSnapshot(const Call<C>& call, const std::string& volume, const std::string& description,
                    const std::string& name, SSnapshotInfoLib& snapshot) {
    // An empty volume would yield a snapshot name such as /s1, with no volume in front of it.
    if (volume.empty()) {
        call.log.Error(call.func, "Volume name is not specified for creation");
        return false;
    }
    if (description.empty()) {
        call.log.Error(call.func, "Volume description is not specified for creation");
        return false;
    }
    // snapshot.bCollocated is read for the body before the answer is parsed into the same record,
    // so the caller sets it beforehand.
    std::string text;
    return FormBody(call.log, call.func, SnapshotBody(volume, description, name, snapshot.bCollocated),
                    "The Request json could not be formed for creating snapshot", text) &&
           PostAndParse(call, std::string(classic_paths::kStorageSnapshot) + "/", text, snapshot);
}

// No wait: the volume is read later with the volume queries.
template <class C>
bool CreateVolumeFromSnapshot(const Call<C>& call, const SSnapshotInfoLib& snapshot, SDiskInfoLib& disk) {
    // Compares the status stored in the record and does not ask the service. A record kept from
    // CreateSnapshot may hold an earlier status, so refresh it before calling.
    if (snapshot.strStatus != "completed") {
        call.log.Error(call.func, "Cannot create volume from snapshot [%s] which is in [%s] state",
                       snapshot.strName.c_str(), snapshot.strStatus.c_str());
        return false;
    }
    // disk supplies the new volume's name and storage property and then receives the answer.
    std::string text;
    return FormBody(call.log, call.func, VolumeFromSnapshotBody(call.connection.getUser(), snapshot, disk),
                    "The Request json could not be formed for creating volume from snapshot", text) &&
           PostAndParse(call, std::string(classic_paths::kStorageVolume) + "/", text, disk);
}

template <class C>
bool AttachVolume(const Call<C>& call, const SDiskInfoLib& disk, const SVMInfoLib& vm,
                  SStorageAttachmentInfoLib& attachment) {
    std::string text;
    if (!FormBody(call.log, call.func, AttachmentBody(disk, vm),
                  "The Request json could not be formed for attaching volume", text) ||
        !PostAndParse(call, classic_paths::kStorageAttachment + call.connection.getUser() + "/", text, attachment))
        return false;
    // The name comes from the answer, as the request carries none for the attachment itself.
    std::string path;
    if (!BuildPath(call.refusals(), classic_paths::kStorageAttachment, attachment.strName, NameRule::kClassicFullName,
                   path))
        return false;
    return WaitForEndState(call, path, attachment, "attached");
}

// collection followed by the object's full name; del is the stack's shared
// delete of a path. With wait, polls until the object answers 404.
template <class C, class Delete>
bool DeleteStorageObject(const Call<C>& call, const char* collection, const std::string& name, bool wait,
                         Delete&& del) {
    // A refused name stops here, before del is called. The same path serves the delete and the
    // wait, so both concern the same object.
    std::string path;
    if (!BuildPath(call.refusals(), collection, name, NameRule::kClassicFullName, path) || !del(path)) return false;
    // Without wait, true means only that del succeeded; the object may still be there.
    return !wait || WaitForLinkTo404(call, path);
}

// False only when the service answers 404; any other failure is no proof
// that the volume is gone.
template <class C>
bool DoesVolumeExist(const Call<C>& call, const std::string& name, const std::string& owner) {
    const Refusals refusals = call.refusals();
    // owner becomes one segment of the path, so it is checked before being joined in. A refused
    // owner or name also returns false, without a request being sent.
    if (!CheckNames(refusals, NameRule::kSegment, {owner})) return false;
    const std::string account =
        owner.empty() ? call.connection.getUser() : "/" + call.connection.getIdentityDomain() + "/" + owner;
    std::string path, reply;
    if (!BuildPath(refusals, classic_paths::kStorageVolume + account + "/", name, NameRule::kClassicName, path))
        return false;
    // A 503, for example, gives true, as does a successful read. The code is looked at only after
    // a failed get, and before another request could replace it.
    if (call.connection.get(path, reply, false, false) || call.connection.getLastHTTPErrorCode() != 404) return true;
    // Keeps the service's own message for the caller, although here false is an answer rather than
    // a failed query.
    call.lastError.SetLastErrorFromResponse(reply);
    return false;
}

// Polls every attachment not yet seen gone until each answers 404; false
// after the operation timeout.
template <class C>
bool AreAllAttachmentsDeleted(const Call<C>& call, const std::vector<std::string>& names) {
    if (names.empty()) {
        call.log.Debug(call.func, "No attachments have been provided to check status");
        return true;
    }
    // All paths are built before the first request, so one refused name ends the call without
    // polling. links[i] belongs to names[i].
    std::vector<std::string> links(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        if (!BuildPath(call.refusals(), classic_paths::kStorageAttachment, names[i], NameRule::kClassicFullName,
                       links[i]))
            return false;
    // Outlives the single polls and is shared by the three lambdas, so an attachment once seen
    // gone is not asked for again.
    std::set<std::string> gone;
    auto progress = [&]() {
        call.log.Debug(call.func, "%d/%d attachments have been detached so far", static_cast<int>(gone.size()),
                       static_cast<int>(names.size()));
    };
    auto poll = [&]() {
        for (size_t i = 0; i < names.size(); ++i) {
            if (gone.count(names[i])) continue;
            std::string reply;
            // Only a failed read with 404 counts; after any other error the attachment stays
            // pending and is tried again in the next round.
            if (!call.connection.get(links[i], reply, false, false) && call.connection.getLastHTTPErrorCode() == 404)
                gone.insert(names[i]);
        }
        // Walks the names instead of comparing sizes because the set drops duplicates: for a, a, b
        // it ends with 2 entries against 3 names, yet every name is found.
        for (const std::string& name : names)
            if (!gone.count(name)) return PollStep::kPending;
        return PollStep::kReached;
    };
    auto timeout = [&]() {
        call.log.Error(call.func, "Timeout waiting for attachments to get deleted: %d/%d detached",
                       static_cast<int>(gone.size()), static_cast<int>(names.size()));
    };
    return PollUntil(call.timing, poll, timeout, progress);
}

// PUT of the volume's settings to its own path; true with the service's
// answer in updated when that answer names the same volume.
template <class C>
bool UpdateVolume(const Call<C>& call, const SDiskInfoLib& disk, const json_spirit::mObject& body,
                  const char* otherVolume, SDiskInfoLib& updated) {
    std::string path, text;
    if (!BuildPath(call.refusals(), classic_paths::kStorageVolume, disk.strFullName, NameRule::kClassicFullName,
                   path) ||
        !FormBody(call.log, call.func, body, "Unable to serialize volume update body", text))
        return false;
    if (!PutAndParse(call, path, text, updated)) {
        call.log.Error(call.func, "Response for update request doesn't contain a volume object");
        return false;
    }
    // An exact comparison of full names. updated is already filled when this fails, so callers
    // must not use it after false.
    if (updated.strFullName == disk.strFullName) return true;
    // Passed through %s so that a percent sign in the message is not read as a format.
    call.log.Error(call.func, "%s", otherVolume);
    return false;
}

template <class C>
bool MakeVolumeBootable(const Call<C>& call, const SDiskInfoLib& disk) {
    SDiskInfoLib updated;
    // The update carries all settings, so the present description is sent along to keep it. The
    // storage property is not kept: the default one is sent in place of the disk's own.
    if (!UpdateVolume(call, disk, VolumeUpdateBody(disk, true, kDefaultStorageProperty, disk.strDescription),
                      "the updated volume uri is inconsistent with the original uri", updated))
        return false;
    // An accepted update is not enough; the flag in the service's answer decides.
    if (updated.bBootable) return true;
    call.log.Error(call.func, "Changing the volume to bootable has failed, please check [%s] volume is bootable",
                   updated.strFullName.c_str());
    return false;
}

// The volume keeps its own bootable flag.
template <class C>
bool ClearVolumeDescription(const Call<C>& call, const SDiskInfoLib& disk) {
    // Nothing to clear, so no request is made.
    if (disk.strDescription.empty()) return true;
    SDiskInfoLib updated;
    // Flag, property and size are taken from the caller's record, so an outdated record would send
    // old values back. disk itself is not changed and still holds the old description afterwards.
    if (!UpdateVolume(call, disk, VolumeUpdateBody(disk, disk.bBootable, disk.strStorageProperty, std::string()),
                      "The updated volume uri is inconsistent with the original uri", updated))
        return false;
    if (updated.strDescription.empty()) return true;
    call.log.Error(call.func, "Changing the description has failed for volume [%s].", updated.strFullName.c_str());
    return false;
}

}  // namespace classic
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
