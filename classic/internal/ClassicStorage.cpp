/*
 * Turns disk, snapshot and VM records into the JSON objects that the storage operations send. The
 * functions only copy fields into a new object: they send nothing and keep no state, so checking
 * the input belongs to the caller. Sizes leave as text through one helper, and a volume being
 * created gets a default storage property when its record has none.
 */
#include "classic/internal/ClassicStorage.h"

#include "host/JTString.h"
#include "internal/Units.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic {

using json_spirit::mArray;
using json_spirit::mObject;

const char kDefaultStorageProperty[] = "/oracle/public/storage/default";

namespace {

const char kCollocatedSnapshotProperty[] = "/oracle/private/storage/snapshot/collocated";

// Whole GB followed by "G".
std::string SizeText(uint64_t bytes) {
    // The cast matches %llu: uint64_t is unsigned long on some platforms, and a variadic call does
    // not convert it.
    return JTString::Format("%lluG", static_cast<unsigned long long>(WholeGBRoundedUp(bytes)));
}

mArray Properties(const std::string& property) { return mArray{json_spirit::mValue(property)}; }

std::string PropertyOrDefault(const std::string& property) {
    return property.empty() ? std::string(kDefaultStorageProperty) : property;
}

}  // namespace

mObject VolumeBody(const std::string& user, const std::string& domain, const SDiskInfoLib& disk,
                   const std::string& owner) {
    mObject body;
    body["size"] = SizeText(disk.ullSizeInBytes);
    body["properties"] = Properties(PropertyOrDefault(disk.strStorageProperty));
    // With domain dom, owner bob and disk d1 the name is /dom/bob/d1; without an owner the account
    // path replaces /dom/bob.
    body["name"] = owner.empty() ? user + "/" + disk.strName : "/" + domain + "/" + owner + "/" + disk.strName;
    body["description"] = disk.strDescription;
    return body;
}

mObject SnapshotBody(const std::string& volume, const std::string& description, const std::string& name,
                     bool collocated) {
    mObject body;
    body["volume"] = volume;
    body["description"] = description;
    // Left out entirely when not collocated; the value is a plain string, not an array as for
    // volumes.
    if (collocated) body["property"] = kCollocatedSnapshotProperty;
    body["name"] = volume + "/" + name;
    return body;
}

mObject VolumeFromSnapshotBody(const std::string& user, const SSnapshotInfoLib& snapshot, const SDiskInfoLib& disk) {
    mObject body;
    body["name"] = user + "/" + disk.strName;
    body["description"] = "volume to read data and backup for Zerlind";
    body["snapshot"] = snapshot.strFullName;
    // The size comes from the snapshot; disk.ullSizeInBytes is not read here.
    body["size"] = SizeText(snapshot.ullSize);
    body["properties"] = Properties(PropertyOrDefault(disk.strStorageProperty));
    return body;
}

mObject AttachmentBody(const SDiskInfoLib& disk, const SVMInfoLib& vm) {
    mObject body;
    body["index"] = disk.nIndex;
    body["storage_volume_name"] = disk.strId;
    body["instance_name"] = vm.strFullName;
    return body;
}

mObject VolumeUpdateBody(const SDiskInfoLib& disk, bool bootable, const std::string& property,
                         const std::string& description) {
    mObject body;
    body["bootable"] = bootable;
    body["name"] = disk.strFullName;
    // Sent as given, without the fallback used for new volumes.
    body["properties"] = Properties(property);
    body["size"] = SizeText(disk.ullSizeInBytes);
    body["description"] = description;
    return body;
}

}  // namespace classic
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
