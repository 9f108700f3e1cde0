#pragma once

// Every path the OCI queries and operations send, exactly as the services
// name them. Paths of the core, identity and database services carry the API
// version "/20160918", the search service "/20180409", object storage none.

#include <initializer_list>
#include <string>

#include "internal/RequestText.h"

namespace OracleCloudSDKWrapper {
namespace internal {

// One collection in its two spellings. Which one a request uses is the
// service's: a listing takes the bare path and its query string (though
// some take them after the "/"); a member is the prefix and its id; a create
// posts to whichever form the service expects.
struct OciCollection {
    const char* path;    // "/20160918/instances"
    const char* prefix;  // "/20160918/instances/"
};

#define OCSDK_OCI_COLLECTION(name, text) \
    constexpr OciCollection name { text, text "/" }
// Compute and network.
OCSDK_OCI_COLLECTION(kOciInstances, "/20160918/instances");
OCSDK_OCI_COLLECTION(kOciImages, "/20160918/images");
OCSDK_OCI_COLLECTION(kOciShapes, "/20160918/shapes");
OCSDK_OCI_COLLECTION(kOciVnicAttachments, "/20160918/vnicAttachments");
OCSDK_OCI_COLLECTION(kOciVnics, "/20160918/vnics");
// Block storage.
OCSDK_OCI_COLLECTION(kOciVolumes, "/20160918/volumes");
OCSDK_OCI_COLLECTION(kOciBootVolumes, "/20160918/bootVolumes");
OCSDK_OCI_COLLECTION(kOciVolumeAttachments, "/20160918/volumeAttachments");
OCSDK_OCI_COLLECTION(kOciBootVolumeAttachments, "/20160918/bootVolumeAttachments");
OCSDK_OCI_COLLECTION(kOciVolumeBackups, "/20160918/volumeBackups");
OCSDK_OCI_COLLECTION(kOciBootVolumeBackups, "/20160918/bootVolumeBackups");
// Identity.
OCSDK_OCI_COLLECTION(kOciTenancies, "/20160918/tenancies");
OCSDK_OCI_COLLECTION(kOciRegions, "/20160918/regions");
OCSDK_OCI_COLLECTION(kOciAvailabilityDomains, "/20160918/availabilityDomains");
OCSDK_OCI_COLLECTION(kOciCompartments, "/20160918/compartments");
// Database.
OCSDK_OCI_COLLECTION(kOciDbSystems, "/20160918/dbSystems");
OCSDK_OCI_COLLECTION(kOciDatabases, "/20160918/databases");
OCSDK_OCI_COLLECTION(kOciDbBackups, "/20160918/backups");
OCSDK_OCI_COLLECTION(kOciDbHomes, "/20160918/dbHomes");
OCSDK_OCI_COLLECTION(kOciDbNodes, "/20160918/dbNodes");
#undef OCSDK_OCI_COLLECTION

// What follows a member's id.
constexpr char kOciRegionSubscriptions[] = "/regionSubscriptions";
constexpr char kOciInitialCredentials[] = "/initialCredentials";
constexpr char kOciInstanceAction[] = "?action=";
constexpr char kOciPreserveBootVolume[] = "?preserveBootVolume=true";
constexpr char kOciRestoreAction[] = "/actions/restore/";
constexpr char kOciBackupDeletion[] = "/";  // a backup's deletion path ends in "/"

// The search service's one resource.
constexpr char kOciSearch[] = "/20180409/resources";

// Object storage: the tenancy's namespace, and the prefixes of a namespace,
// a bucket and an object, each followed by its name.
constexpr char kOciNamespace[] = "/n";
constexpr char kOciNamespacePrefix[] = "/n/";
constexpr char kOciBucketPrefix[] = "/b/";
constexpr char kOciObjectPrefix[] = "/o/";

// Boot or block is told by the identifier alone: a boot volume's id carries
// ".bootvolume.", a boot-volume backup's id "bootvolume" (some lookups test
// a volume id for that mark too).
constexpr char kOciBootVolumeMark[] = ".bootvolume.";
constexpr char kOciBootBackupMark[] = "bootvolume";

inline bool HasMark(const std::string& id, const char* mark) { return id.find(mark) != std::string::npos; }

inline const OciCollection& VolumesOf(const std::string& id, const char* mark) {
    return HasMark(id, mark) ? kOciBootVolumes : kOciVolumes;
}

inline const OciCollection& VolumeBackupsOf(const std::string& id, const char* mark) {
    return HasMark(id, mark) ? kOciBootVolumeBackups : kOciVolumeBackups;
}

// A listing narrowed to a compartment: path, "?compartmentId=" and the
// compartment, encoded as a query value.
inline std::string OciInCompartment(const char* path, const std::string& compartment) {
    return std::string(path) + "?compartmentId=" + QueryValue(compartment);
}

// One query argument that narrows a listing to the resources of one named
// resource (a compartment, an instance, a volume, a parent).
struct OciFilter {
    const char* key;
    const std::string& value;
};

// The values of a listing's filters, each checked as one identifier. A
// service may read an empty value as no filter at all and answer with the
// resources of every parent, so an empty one is refused as well.
inline bool CheckOciFilters(const Refusals& refusals, std::initializer_list<OciFilter> filters) {
    for (const OciFilter& f : filters) {
        if (f.value.empty())
            return refusals.Refuse(std::string("Refusing an empty ") + f.key +
                                   ": the listing would not be narrowed by it");
        if (!CheckNames(refusals, NameRule::kSegment, {f.value})) return false;
    }
    return true;
}

// The path of one resource: prefix, the id as one path segment, suffix. An
// empty or unsafe id is refused.
inline bool OciResourcePath(const Refusals& refusals, const std::string& prefix, const std::string& id,
                            std::string& path, const std::string& suffix = std::string()) {
    return BuildPath(refusals, prefix, id, NameRule::kSegment, path, suffix);
}

// The path of an object; every name, whatever it holds, stays one segment.
inline bool OciObjectPath(const Refusals& refusals, const std::string& ns, const std::string& bucket,
                          const std::string& object, std::string& path) {
    std::string nsPath, bucketPath;
    return BuildPath(refusals, kOciNamespacePrefix, ns, NameRule::kEncodedSegment, nsPath, kOciBucketPrefix) &&
           BuildPath(refusals, nsPath, bucket, NameRule::kEncodedSegment, bucketPath, kOciObjectPrefix) &&
           BuildPath(refusals, bucketPath, object, NameRule::kEncodedSegment, path);
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
