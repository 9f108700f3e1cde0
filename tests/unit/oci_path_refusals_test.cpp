// Every OCI operation and query refuses an empty or unsafe identifier for its path or for a filter of its
// listing: nothing sent, last error set.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/NqJson.h"
#include "oci/OracleCloudInfrastructureOperations.h"
#include "oci/OracleCloudInfrastructureQueries.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

using Ops = COracleCloudInfrastructureOperations;
using Queries = COracleCloudInfrastructureQueries;

// Values that must never become one segment of a path as they stand.
const std::vector<std::string>& UnsafeSegments() {
    // Built on the first call and handed out by reference, so both tests walk the same thirteen
    // values without copying them. The last value is 8193 plain letters: nothing in its characters
    // is wrong, so it can be refused only for its length. The others are short, so each of them
    // has to be refused for what it contains, or for being empty.
    static const std::vector<std::string> values = {
        "",  // would name the whole collection
        "../x",
        "ocid1.instance.oc1.phx.abc/initialCredentials",
        "x?action=START",
        "x?limit=1",
        "id#frag",
        "x%2F..",
        "x\\y",
        "a b",
        "x\r\nHost: evil",
        ".",
        "..",
        std::string(8193, 'a'),
    };
    return values;
}

// Object-storage names are encoded, so only what no encoding keeps from
// naming something else is refused.
const std::vector<std::string>& UnsafeObjectNames() {
    // Much shorter than the list for path segments, because a slash, a question mark or a space in
    // an object name can be percent-encoded and sent. Dots are unreserved characters that
    // percent-encoding leaves alone, so "." and ".." would still act as path steps, and an empty
    // name would leave its segment empty.
    static const std::vector<std::string> values = {"", ".", "..", std::string(8193, 'a')};
    return values;
}

// A reply that names a new resource by id.
std::string ReplyWithId(const std::string& id) {
    // The id goes through the JSON serializer instead of being pasted into a string. Values with a
    // backslash or a line break are therefore escaped and come back from the parser exactly as
    // given; pasted in raw they would make the reply invalid, and the call would fail for that
    // reason instead of refusing the id.
    json_spirit::mObject reply;
    reply["id"] = id;
    reply["displayName"] = "made";
    reply["lifecycleState"] = "PROVISIONING";
    // One body serves all the creating calls in the table, from instances to volume attachments,
    // so it carries fields that only some of them have a use for.
    reply["attachmentType"] = "paravirtualized";
    return NqJson::Serialize(reply);
}

// One row of the table: a call, and what it must show for a refused value. The rows are filled by
// position, so the order of the fields matters: a row that sets objectName has to spell out
// queries, sent and answer before it, as in "false, 0, false, true". The defaults fit the
// commonest operation, which refuses before its first request and answers false.
struct Family {
    // Goes into the trace of a failure together with the value, so it also tells apart rows that
    // exercise the same call through different arguments.
    const char* name;
    // Runs the call with the value where the family puts it; the object's
    // last error is read through lastError.
    std::function<bool(Ops&, Queries&, ScriptedConnection&, const std::string&)> call;
    bool queries = false;     // the last error is the queries' rather than the operations'
    size_t sent = 0;          // requests before the value is needed (the reply that carries it)
    bool answer = false;      // what the call answers after the refusal
    bool objectName = false;  // the value is an object-storage name
};

// Sets the id and leaves the other fields at their defaults, which lets the table pass an
// attachment inside a single expression.
SStorageAttachmentInfoLib AttachmentWithId(const std::string& id) {
    SStorageAttachmentInfoLib a;
    a.strId = id;
    return a;
}

std::vector<Family> Families() {
    // The lambdas that need these options capture them by value. The rows outlive this function,
    // so a reference to the local would dangle by the time the test runs the calls.
    SPaaSBackupRestoreOptionsLib options;
    return {
        // Operations, on the caller's identifiers.
        {"PowerOffInstance", [](Ops& o, Queries&, ScriptedConnection&, auto& id) { return o.PowerOffInstance(id); }},
        {"PowerOnInstance", [](Ops& o, Queries&, ScriptedConnection&, auto& id) { return o.PowerOnInstance(id); }},
        {"RebootInstance", [](Ops& o, Queries&, ScriptedConnection&, auto& id) { return o.RebootInstance(id); }},
        {"DeleteVM", [](Ops& o, Queries&, ScriptedConnection&, auto& id) { return o.DeleteVM("", id, true, false); }},
        {"DeleteVolume", [](Ops& o, Queries&, ScriptedConnection&, auto& id) { return o.DeleteVolume(id); }},
        {"DeleteVolumeSnapshot",
         [](Ops& o, Queries&, ScriptedConnection&, auto& id) { return o.DeleteVolumeSnapshot(id); }},
        {"DeleteImage", [](Ops& o, Queries&, ScriptedConnection&, auto& id) { return o.DeleteImage(id); }},
        {"DeleteStorageAttachment", [](Ops& o, Queries&, ScriptedConnection&,
                                       auto& id) { return o.DeleteStorageAttachment(AttachmentWithId(id), true); }},
        {"GetStorageAttachmentInfo",
         [](Ops& o, Queries&, ScriptedConnection&, auto& id) {
             // The output records in these lambdas are locals that are thrown away. The test
             // judges a refusal by the answer, the request count, the last error and the log, not
             // by what a record holds afterwards.
             SStorageAttachmentInfoLib a;
             return o.GetStorageAttachmentInfo(id, a);
         }},
        {"AreAllAttachmentsDeleted, one of several",
         [](Ops& o, Queries&, ScriptedConnection&, auto& id) {
             // The bad id comes second, after a plain one, and the row expects no request at all.
             // The whole list must therefore be checked before the first attachment is asked
             // about; checking each id just before its own request would send one for "a1" and
             // fail here.
             return o.AreAllAttachmentsDeleted({"a1", id});
         }},
        {"RestoreDBInstance",
         [options](Ops& o, Queries&, ScriptedConnection&, auto& id) {
             // The database is named by the id inside the record, not by an argument of its own,
             // so the value is planted there.
             SOCIDatabaseInfoLib d;
             d.strId = id;
             std::string response;
             return o.RestoreDBInstance(d, options, response);
         }},
        {"DeleteDBBackup",
         [options](Ops& o, Queries&, ScriptedConnection&, auto& id) {
             // Here the value goes into the id of the last backup, while the database's own strId
             // stays at its default. A check of strId alone would not cover the identifier this
             // row is about.
             SOCIDatabaseInfoLib d;
             d.oLastBackup.strId = id;
             std::string response;
             return o.DeleteDBBackup(d, options, response);
         }},
        {"DeleteDBInstance",
         [](Ops& o, Queries&, ScriptedConnection&, auto& id) {
             // The value goes into strDatabaseId, the one field of the record that this row sets.
             SOracleDBInstanceInfoLib s;
             s.strDatabaseId = id;
             return o.DeleteDBInstance(s);
         }},
        {"UploadToObjectStorage, namespace",
         [](Ops& o, Queries&, ScriptedConnection&, auto& id) { return o.UploadToObjectStorage(id, "b", "o", "x"); },
         false, 0, false, true},
        {"UploadToObjectStorage, bucket",
         [](Ops& o, Queries&, ScriptedConnection&, auto& id) { return o.UploadToObjectStorage("ns", id, "o", "x"); },
         false, 0, false, true},
        {"DeleteStorageObject, object",
         [](Ops& o, Queries&, ScriptedConnection&, auto& id) { return o.DeleteStorageObject("ns", "b", id); }, false, 0,
         false, true},
        // Operations, on the identifiers their replies carry.
        {"LaunchInstance, reply",
         [](Ops& o, Queries&, ScriptedConnection& c, auto& id) {
             // The creating POST succeeds and its reply carries the bad id. The row counts one
             // request, so the id has to be checked between reading the reply and sending anything
             // that would put it in a path. An id is thus not accepted merely because the service
             // returned it.
             c.On(HTTP_REQ_POST, "/20160918/instances/", ScriptedReply::Ok(ReplyWithId(id)));
             SVMInfoLib vm;
             return o.LaunchInstance(vm);
         },
         false, 1},
        {"DeployVMFromBootDisk, reply",
         [](Ops& o, Queries&, ScriptedConnection& c, auto& id) {
             // The boot volume id passed below is well formed, which leaves the id in the reply as
             // the only thing to refuse.
             c.On(HTTP_REQ_POST, "/20160918/instances/", ScriptedReply::Ok(ReplyWithId(id)));
             SVMInfoLib vm;
             return o.DeployVMFromBootDisk(vm, "ocid1.bootvolume.oc1..bv");
         },
         false, 1},
        {"PowerOnInstance, reply",
         [](Ops& o, Queries&, ScriptedConnection& c, auto& id) {
             // The caller's id is plain and the action goes out; only the instance described in
             // the answer has a bad id. The earlier PowerOnInstance row covers the other case,
             // where the argument itself is bad and nothing is sent.
             c.On(HTTP_REQ_POST, "/20160918/instances/ocid1.i?action=START", ScriptedReply::Ok(ReplyWithId(id)));
             return o.PowerOnInstance("ocid1.i");
         },
         false, 1},
        {"AttachVnic, reply",
         [](Ops& o, Queries&, ScriptedConnection& c, auto& id) {
             // Both records passed below are default-made, yet the POST is expected to go out: its
             // path holds no identifier. The refusal concerns the id of the new attachment, which
             // the reply supplies.
             c.On(HTTP_REQ_POST, "/20160918/vnicAttachments", ScriptedReply::Ok(ReplyWithId(id)));
             return o.AttachVnic(SVMInfoLib(), SVNicInfoLib());
         },
         false, 1},
        {"CreateVolume, reply",
         [](Ops& o, Queries&, ScriptedConnection& c, auto& id) {
             // The path ends at the collection, so the request can be sent before any volume id
             // exists; the id that matters arrives with the reply.
             c.On(HTTP_REQ_POST, "/20160918/volumes/", ScriptedReply::Ok(ReplyWithId(id)));
             SDiskInfoLib disk;
             return o.CreateVolume(disk, "owner");
         },
         false, 1},
        {"CreateVolumeAttachmentToInstance, reply",
         [](Ops& o, Queries&, ScriptedConnection& c, auto& id) {
             c.On(HTTP_REQ_POST, "/20160918/volumeAttachments/", ScriptedReply::Ok(ReplyWithId(id)));
             // Only there because the call needs a variable to write to; the row does not look at
             // it afterwards.
             bool limit = false;
             SStorageAttachmentInfoLib a;
             return o.CreateVolumeAttachmentToInstance(SDiskInfoLib(), SVMInfoLib(), limit, a);
         },
         false, 1},
        {"CreateDBInstance, reply",
         [](Ops& o, Queries&, ScriptedConnection& c, auto& id) {
             // The same pattern for database systems: one POST is answered, and the id it returns
             // is refused before a second request.
             c.On(HTTP_REQ_POST, "/20160918/dbSystems/", ScriptedReply::Ok(ReplyWithId(id)));
             SOracleDBInstanceInfoLib s;
             return o.CreateDBInstance(s);
         },
         false, 1},
        // Queries, on the caller's identifiers.
        {"GetVMInfo",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             // The full mask asks for all details, and still no request is expected: a refused id
             // must end the call before the instance is read, and no detail step may run on its
             // own.
             SVMInfoLib r;
             return q.GetVMInfo("", id, r, VM_PROP_ALL, "");
         },
         true},
        {"GetInstanceConfigJson",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::string j;
             return q.GetInstanceConfigJson(id, j);
         },
         true},
        {"GetWindowsInstanceInitialCredentials",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             // User name and password are outputs. The path for this call continues after the
             // instance id, as the catalogue test shows with "/initialCredentials", so an id
             // holding a slash or a question mark would change which resource is named.
             std::string u, p;
             return q.GetWindowsInstanceInitialCredentials(id, u, p, "");
         },
         true},
        {"GetTemplateInfo",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             SVMInfoLib r;
             return q.GetTemplateInfo(id, r, "");
         },
         true},
        {"GetContainerInfo",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             SContainerInfoLib r;
             return q.GetContainerInfo("", id, r, 0, "");
         },
         true},
        {"GetTenancy",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             STenancyInfoLib r;
             return q.GetTenancy(id, r);
         },
         true},
        {"GetVNicInfolib",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             SVNicInfoLib r;
             return q.GetVNicInfolib(id, r, "");
         },
         true},
        {"GetDiskInfo",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             SDiskInfoLib r;
             return q.GetDiskInfo(id, r, 0, "");
         },
         true},
        {"GetVolumeInfo",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             // GetVolumeInfo takes the id from the same record it fills, so the value has to be
             // stored there before the call.
             SDiskInfoLib r;
             r.strId = id;
             return q.GetVolumeInfo(r, 0);
         },
         true},
        {"CheckIfDiskExists",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             // Starts as true but is not checked afterwards; the row only requires the call itself
             // to answer false.
             bool e = true;
             return q.CheckIfDiskExists(id, e, "");
         },
         true},
        {"GetSnapshotInfoForSnapshotName",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             SSnapshotInfoLib r;
             return q.GetSnapshotInfoForSnapshotName(id, r);
         },
         true},
        {"GetDatabaseInfo",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             SOCIDatabaseInfoLib r;
             return q.GetDatabaseInfo(r, id);
         },
         true},
        {"GetDbBackupInfo",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             SOCIDbBackupInfoLib r;
             return q.GetDbBackupInfo(r, id);
         },
         true},
        // The credentials are optional: the refusal still answers true.
        {"WaitForBoot",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             // With an answer of true, the return value cannot reveal a refusal. The row rests on
             // the empty request list, the last error and the log line, and the last error must be
             // set even though the call reports success.
             SVMInfoLib r;
             r.strId = id;
             return q.WaitForBoot(r, 0, false, "");
         },
         true, 0, true},
        // Queries, on the values their listings are narrowed by: an empty
        // one would read as no filter and widen the answer.
        {"GetStorageAttachmentForDiskAndInstance, volume",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             // The instance id is plain, but the row still expects nothing to be sent. The volume
             // id has to be checked before the instance is looked up, although it is not used
             // until the listing that follows that lookup.
             SStorageAttachmentInfoLib a;
             bool notAttached = false;
             return q.GetStorageAttachmentForDiskAndInstance(id, "ocid1.i", a, notAttached, "");
         },
         true},
        {"GetStorageAttachmentForDiskAndInstance, compartment of the instance",
         [](Ops&, Queries& q, ScriptedConnection& c, auto& id) {
             // The listing is narrowed by the compartment that the instance reply names, so the
             // value is planted in that reply. One request is counted, the instance lookup; the
             // listing must not follow. The instance and volume ids are both plain, so neither can
             // cause the refusal.
             json_spirit::mObject instance;
             instance["id"] = "ocid1.i";
             instance["compartmentId"] = id;
             c.On(HTTP_REQ_GET, "/20160918/instances/ocid1.i", ScriptedReply::Ok(NqJson::Serialize(instance)));
             SStorageAttachmentInfoLib a;
             bool notAttached = false;
             return q.GetStorageAttachmentForDiskAndInstance("ocid1.v", "ocid1.i", a, notAttached, "");
         },
         true, 1},
        {"GetVMInfo, instance id of the reply for its listings",
         [](Ops&, Queries& q, ScriptedConnection& c, auto& id) {
             // The instance is asked for by a plain id, but its reply claims another one. The disk
             // bit in the mask matters: with a mask of 0 the lookup would end after the instance,
             // no listing would need the id, and there would be nothing to refuse.
             json_spirit::mObject instance;
             instance["id"] = id;
             instance["compartmentId"] = "ocid1.c";
             c.On(HTTP_REQ_GET, "/20160918/instances/ocid1.i", ScriptedReply::Ok(NqJson::Serialize(instance)));
             SVMInfoLib r;
             return q.GetVMInfo("", "ocid1.i", r, VM_PROP_VM_DISK_LIST, "");
         },
         true, 1},
        {"GetBootVolumeAttachmentForInstance, instance",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             // The three rows for this call put the value into one filter at a time and keep the
             // other two plain, so each proves that its own filter is checked.
             SStorageAttachmentInfoLib a;
             return q.GetBootVolumeAttachmentForInstance(id, "AD-1", "ocid1.c", a, "");
         },
         true},
        {"GetBootVolumeAttachmentForInstance, availability domain",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             SStorageAttachmentInfoLib a;
             return q.GetBootVolumeAttachmentForInstance("ocid1.i", id, "ocid1.c", a, "");
         },
         true},
        {"GetBootVolumeAttachmentForInstance, compartment",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             SStorageAttachmentInfoLib a;
             return q.GetBootVolumeAttachmentForInstance("ocid1.i", "AD-1", id, a, "");
         },
         true},
        {"GetStorageAttachmentInfo, compartment",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SStorageAttachmentInfoLib> l;
             return q.GetStorageAttachmentInfo(id, "ocid1.i", l, 0, "");
         },
         true},
        {"GetVnicAttachmentsInfoList, compartment",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SVnicAttachmentInfoLib> l;
             return q.GetVnicAttachmentsInfoList(id, "ocid1.i", l, "");
         },
         true},
        {"GetAvailabilityDomainList, compartment",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SAvailabilityDomainInfoLib> l;
             return q.GetAvailabilityDomainList(l, 0, id, "");
         },
         true},
        {"GetContainerInfoList, tenancy as the parent",
         [](Ops&, Queries& q, ScriptedConnection& c, auto& id) {
             // Set on the connection after the query object was built, so the tenancy has to be
             // read when the call runs. The empty parent id passed below is not refused itself; it
             // selects the tenancy as the parent, and that is the value refused.
             c.tenancy = id;
             std::vector<SContainerInfoLib> l;
             return q.GetContainerInfoList(l, "", 0, "");
         },
         true},
        {"GetVMInfoListForHost, compartment",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SVMInfoLib> l;
             return q.GetVMInfoListForHost(l, id, "", 0, "");
         },
         true},
        {"GetTemplateInfoList, compartment",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SVMInfoLib> l;
             return q.GetTemplateInfoList(l, id, 0, 0, "");
         },
         true},
        {"GetInstanceShapeList, compartment",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SInstanceShapeInfoLib> l;
             return q.GetInstanceShapeList(l, id, "");
         },
         true},
        {"GetBucketListForCompartment, compartment",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SStorageBucketInfoLib> l;
             return q.GetBucketListForCompartment(l, id, 0, "");
         },
         true},
        {"GetDbSystemList, compartment",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SOCIDbSystemInfoLib> l;
             return q.GetDbSystemList(l, id);
         },
         true},
        {"GetDatabaseList, compartment",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             // The home is fixed and the compartment varies; the next row does the reverse, so a
             // check of only one of the two filters would be noticed.
             std::vector<SOCIDatabaseInfoLib> l;
             return q.GetDatabaseList(l, id, "ocid1.h");
         },
         true},
        {"GetDatabaseList, home",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SOCIDatabaseInfoLib> l;
             return q.GetDatabaseList(l, "ocid1.c", id);
         },
         true},
        {"GetDbBackupList, database",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SOCIDbBackupInfoLib> l;
             return q.GetDbBackupList(l, "ocid1.c", id);
         },
         true},
        {"GetDbHomeList, system",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SOCIDbHomeInfoLib> l;
             return q.GetDbHomeList(l, "ocid1.c", id);
         },
         true},
        {"GetDbNodeList, system",
         [](Ops&, Queries& q, ScriptedConnection&, auto& id) {
             std::vector<SOCIDbNodeInfoLib> l;
             return q.GetDbNodeList(l, "ocid1.c", id);
         },
         true},
        // Queries, on the connection's tenancy.
        {"CheckConnection, tenancy",
         [](Ops&, Queries& q, ScriptedConnection& c, auto& id) {
             // CheckConnection has no argument that could carry the value, since the tenancy in
             // its path comes from the connection.
             c.tenancy = id;
             return q.CheckConnection();
         },
         true},
        {"GetSubscribedRegionInfoList, tenancy",
         [](Ops&, Queries& q, ScriptedConnection& c, auto& id) {
             c.tenancy = id;
             std::vector<SRegionInfoLib> regions;
             return q.GetSubscribedRegionInfoList(regions, 0);
         },
         true},
    };
}

TEST(OciPathRefusalsTest, EveryFamilyRefusesWithNothingSentAndTheLastErrorSet) {
    // The temporary vector lives for the whole loop because the range-for binds it to a reference.
    // Each row is crossed with thirteen values, or with four if it takes an object-storage name.
    for (const Family& f : Families()) {
        for (const std::string& value : f.objectName ? UnsafeObjectNames() : UnsafeSegments()) {
            // Cut to 40 characters, or the trace of the 8193-letter value would bury the rest of a
            // failure message.
            SCOPED_TRACE(std::string(f.name) + " [" + value.substr(0, 40) + "]");
            COracleCloudInfrastructureParser parser;
            // Parser, connection and both objects are made anew for each pair, so the request
            // count starts at zero and no scripted reply or last error carries over from the pair
            // before.
            ScriptedConnection conn(&parser);
            Ops ops(&conn, &parser);
            Queries queries(&conn, &parser);
            // A marker that does not begin with "Refusing". If the call leaves the last error
            // untouched, the prefix check below sees "before" and fails.
            ops.SetLastError("before");
            queries.SetLastError("before");
            LogCapture log;
            EXPECT_EQ(f.answer, f.call(ops, queries, conn, value));
            EXPECT_EQ(f.sent, conn.Requests().size()) << ::testing::PrintToString(conn.Described());
            const std::string lastError = f.queries ? queries.GetLastError() : ops.GetLastError();
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test: it gives 0 for a message that begins with the word and npos otherwise.
            EXPECT_EQ(0u, lastError.rfind("Refusing", 0)) << lastError;
            bool errorLine = false;
            for (const auto& line : log.Lines()) {
                // Other lines may be logged during the call; only the one whose text equals the
                // last error counts. If several are equal, the last one decides the level.
                if (line.text != lastError) continue;
                errorLine = line.level == 0;
                // One of the values contains a carriage return and a line feed. Shown raw, it
                // would break the entry in two and let the value write a log line of its own.
                EXPECT_EQ(std::string::npos, line.text.find_first_of("\r\n")) << "shown encoded";
                // The 8193-letter value must be shortened in the message, since quoting it whole
                // would exceed this bound by far.
                EXPECT_LT(line.text.size(), 1024u);
            }
            EXPECT_TRUE(errorLine) << log.Text();
        }
    }
}

// An empty compartment id names no host: the answer is true, nothing is sent.
TEST(OciPathRefusalsTest, EmptyHostIdIsAnAnswerNotARefusal) {
    COracleCloudInfrastructureParser parser;
    ScriptedConnection conn(&parser);
    Queries queries(&conn, &parser);
    SHostInfoLib host;
    // A visible mark in the record, so that the check below can tell "left alone" from "filled
    // with empty values".
    host.strName = "kept";
    EXPECT_TRUE(queries.GetHostInfo("", "", host, 0, ""));
    EXPECT_EQ("kept", host.strName);
    EXPECT_TRUE(conn.Requests().empty());
    // The last error was not set beforehand here, so an empty string shows that the call reported
    // nothing.
    EXPECT_EQ("", queries.GetLastError());
    // Any other unsafe id is refused as by GetContainerInfo.
    for (const std::string& value : UnsafeSegments()) {
        // The empty value is the accepted case shown above, so expecting a refusal for it would be
        // wrong.
        if (value.empty()) continue;
        SCOPED_TRACE(value.substr(0, 40));
        // One query object serves the whole loop. Without the reset, the refusal of the previous
        // value would still be stored and would satisfy the last check even if this value left no
        // message.
        queries.SetLastError("before");
        EXPECT_FALSE(queries.GetHostInfo("", value, host, 0, ""));
        // The connection is shared by all the values, so this also proves that none of the earlier
        // ones sent a request.
        EXPECT_TRUE(conn.Requests().empty());
        EXPECT_EQ(0u, queries.GetLastError().rfind("Refusing identifier", 0)) << queries.GetLastError();
    }
}

}  // namespace
