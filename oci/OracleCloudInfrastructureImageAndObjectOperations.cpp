// Custom images imported from object storage, and object-storage objects.
#include <string>

#include "oci/OracleCloudInfrastructureOperations.h"
#include "oci/internal/OciOperationRequest.h"
#include "oci/internal/OciPaths.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

using json_spirit::mObject;

// ---- images ----

// The import goes on in the cloud: the caller follows the image's state.
bool COracleCloudInfrastructureOperations::CreateImage(const std::string& ns, const std::string& bucket,
                                                       const std::string& object, SImageInfoLib& image) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    mObject source;
    source["sourceType"] = "objectStorageTuple";
    source["namespaceName"] = ns;
    source["bucketName"] = bucket;
    source["objectName"] = object;
    source["sourceImageType"] = "VMDK";
    mObject body;
    // The image record is input first: its compartment, display name and launch mode go into the
    // request, and the rest of it is not read.
    body["compartmentId"] = image.strCompartmentId;
    body["displayName"] = image.strDisplayName;
    body["launchMode"] = image.strLaunchMode;
    body["imageSourceDetails"] = source;
    std::string reply;
    if (!req.PostJson(ORACLE_SERVICE_IAAS, internal::kOciImages.path, body,
                      "The Request json could not be formed for importing image", reply))
        return false;
    SImageInfoLib created;
    if (!req.Parse(*pParser, reply, created, "Could not parse HTTP response")) return false;
    // The whole record is replaced, and only after a successful parse. On any earlier return the
    // caller still holds the values it passed in, so the same record can be used for another try.
    image = created;
    return true;
}

bool COracleCloudInfrastructureOperations::DeleteImage(const std::string& imageId) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    // When Path refuses the id, the && stops before the request. The answer is that of the delete
    // request; the image's state is not followed afterwards.
    return req.Path(internal::kOciImages.prefix, imageId, path) &&
           req.Delete(ORACLE_SERVICE_IAAS, path, "Failed to sent delete image request");
}

// ---- object storage ----

// The content is the caller's data: it is sent unchanged and never logged.
bool COracleCloudInfrastructureOperations::UploadToObjectStorage(const std::string& ns, const std::string& bucket,
                                                                 const std::string& object,
                                                                 const std::string& content) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    // Namespace, bucket and object name are checked while the path is built, so a refused name
    // returns before the service is selected or any content leaves.
    if (!internal::OciObjectPath(req.Refusing(), ns, bucket, object, path)) return false;
    pConnection->setService(ORACLE_SERVICE_OBJECT_STORAGE);
    std::string reply;
    // The reply is used on failure alone, as the source of the last error; a successful upload
    // returns nothing but true.
    if (pConnection->put(path, content, reply)) return true;
    SetLastErrorFromResponse(reply);
    return false;
}

bool COracleCloudInfrastructureOperations::DeleteStorageObject(const std::string& ns, const std::string& bucket,
                                                               const std::string& object) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    // The path comes from the same builder as in UploadToObjectStorage, so the same three names
    // reach the object that was uploaded with them. A change to how names are encoded must stay
    // common to both, or uploaded objects could no longer be deleted.
    return internal::OciObjectPath(req.Refusing(), ns, bucket, object, path) &&
           req.Delete(ORACLE_SERVICE_OBJECT_STORAGE, path, "Failed to sent delete storage object request", true);
}

}  // namespace OracleCloudSDKWrapper
