// The fake Classic tenancy through the library's Classic connection over
// HTTPS: listings under both media types, filters, the refusals a wrong
// client meets (media type, path, body, identity-domain segment), lifecycles
// advancing one poll at a time, scripted failures and what the tenancy
// records; the platform services' listings, jobs and their locations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "e2e/ClassicTenancyFixture.h"
#include "host/NQLibCurl.h"
#include "json/json_spirit.h"

using namespace fakecloud;
using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Doubles as the instance's id and as the last segment of its full name; Seeded() and VmName()
// both build on it, so the name looked up in a test matches the seeded one.
const char kInstanceId[] = "9d1e7b8a-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

// Helpers shared by the Compute tests and, by inheritance, the platform-service tests. The helpers
// check with EXPECT, so after a failed request they still return a value; callers therefore assert
// a list's size before they index it.
class ClassicTenancyE2ETest : public ClassicTenancyFixture {
protected:
    // One running instance "web1" with one attached volume "vol1", its public
    // IP, and a volume of another domain that the account must not reach.
    ClassicTenancyState Seeded() const {
        // The records below refer to one another by full name, so a name changed in one place must
        // change in its partners too. Basic() has to supply at least one image and one security
        // list, because both are indexed without a check.
        ClassicTenancyState s = Basic();
        ClassicInstance vm;
        vm.id = kInstanceId;
        vm.label = "web1";
        // The full name is the account's container, then the label, then the id. That makes
        // "web1/" a container of its own, which the directory listing of the account shows, while
        // the object is one level deeper.
        vm.name = s.Name(std::string("web1/") + kInstanceId);
        vm.state = "running";
        vm.ip = "10.16.0.5";
        // Joins the instance to its public address: the association below carries the same vcable,
        // and the "?vcable=" filter finds it by this value.
        vm.vcableId = s.Name("0f0e0d0c-vcable");
        vm.imagelist = s.images[0].name;
        vm.networking["eth0"].seclists = {s.secLists[0].name};
        vm.networking["eth0"].nat = "ippool:/oracle/public/ippool";
        s.instances.push_back(vm);
        ClassicVolume vol;
        vol.name = s.Name("vol1");
        vol.state = "Online";
        vol.description = "Data";
        s.volumes.push_back(vol);
        ClassicAttachment att;
        // The attachment is named beneath its instance and ties the two records together by full
        // name. It is also what makes a deletion of "vol1" answer 409, and it occupies index 1, so
        // tests that attach another volume use index 2.
        att.name = vm.name + "/5a4b3c2d";
        att.state = "attached";
        att.index = 1;
        att.instanceName = vm.name;
        att.storageVolumeName = vol.name;
        s.attachments.push_back(att);
        ClassicIpAssociation ip;
        ip.name = s.Name("ipassoc-1");
        ip.vcable = vm.vcableId;
        ip.ip = "129.144.1.7";
        s.ipAssociations.push_back(ip);
        // Shares the final segment "vol1" with the account's own volume. A lookup that compared
        // just the short name, or skipped the check of the container, would find it instead of
        // answering 404.
        ClassicVolume foreign;
        foreign.name = "/Compute-otherdomain/someone/vol1";
        foreign.state = "Online";
        s.volumes.push_back(foreign);
        return s;
    }

    // The order matters: the base set-up comes first because the seed and the names draw on the
    // account, and the tenancy must hold its state before the connection is made and requests
    // arrive.
    void SetUp() override {
        ClassicTenancyFixture::SetUp();
        StartTenancy(Seeded());
        ConnectCompute();
    }

    std::string VmName() const { return Name(std::string("web1/") + kInstanceId); }

    // The third argument of get asks for the directory media type, whose "result" holds plain
    // container names instead of records. The names come back in reply order, and the tests
    // compare them in that order.
    std::vector<std::string> Names(const std::string& path) {
        std::string response;
        std::vector<std::string> names;
        EXPECT_TRUE(compute->get(path, response, true)) << path << ": " << response;
        EXPECT_TRUE(parser.ParseListAsStrings(response, "result", names)) << response;
        return names;
    }

    // The records of a list reply under key ("" for a top-level array), by
    // default of a Compute "result" list.
    template <class T>
    std::vector<T> List(const std::string& path, const std::string& key = "result",
                        OracleCloudSDKWrapper::COracleCloudClassicConnection* conn = nullptr) {
        // A null conn means the Compute connection, so a platform test has to pass paas.get(). The
        // list is whatever the parser filled in, and stays empty when the request or the parse
        // fails.
        std::string response;
        std::vector<T> out;
        EXPECT_TRUE((conn ? conn : compute.get())->get(path, response)) << path << ": " << response;
        EXPECT_TRUE(key.empty() ? parser.ParseList(response, out) : parser.ParseList(response, key, out)) << response;
        return out;
    }

    // One call sends one GET, and one GET can move the object a lifecycle step. The number and
    // order of calls are thus part of a test, and some calls are made just for that step with the
    // result dropped.
    template <class T>
    T Object(OracleCloudSDKWrapper::COracleCloudClassicConnection& conn, const std::string& path) {
        std::string response;
        T out;
        EXPECT_TRUE(conn.get(path, response)) << path << ": " << response;
        EXPECT_TRUE(parser.ParseObject(response, out)) << response;
        return out;
    }

    // The failed GET's status and the "message" of its error body.
    std::pair<int64_t, std::string> Refusal(OracleCloudSDKWrapper::COracleCloudClassicConnection& conn,
                                            const std::string& path, bool directory = false) {
        // Expects the request to fail and its body to parse as an error message. The status
        // belongs to the connection's last request, so it is read before anything else is sent.
        // The parsed message keeps its JSON quotes, which is why expected texts are written as
        // "\"...\"".
        std::string response;
        EXPECT_FALSE(conn.get(path, response, directory)) << path << ": " << response;
        SMessageInfoLib message;
        EXPECT_TRUE(parser.ParseObject(response, message)) << response;
        return {conn.getLastHTTPErrorCode(), message.strMessage};
    }
};

TEST_F(ClassicTenancyE2ETest, DirectoryListingsAndListFetches) {
    const std::string domain = "/Compute-" + Domain() + "/";
    // Walks down one level per request: the root gives the domain, the domain gives the account,
    // the account gives "web1/". The images also show "/oracle/", the public container beside the
    // account's own domain.
    EXPECT_EQ(Names("instance/"), std::vector<std::string>{domain});
    EXPECT_EQ(Names("instance" + domain), std::vector<std::string>{Account() + "/"});
    EXPECT_EQ(Names("instance" + Account() + "/"), std::vector<std::string>{Account() + "/web1/"});
    EXPECT_EQ(Names("machineimage/"), (std::vector<std::string>{domain, "/oracle/"}));
    EXPECT_EQ(Names("machineimage/oracle/"), std::vector<std::string>{"/oracle/public/"});

    // Every field the Classic conversion reads comes under its live name.
    auto vms = List<SVMInfoLib>("instance" + Account() + "/");
    ASSERT_EQ(vms.size(), 1u);
    EXPECT_EQ(vms[0].strName, "web1");
    EXPECT_EQ(vms[0].strId, kInstanceId);
    EXPECT_EQ(vms[0].strFullName, VmName());
    EXPECT_EQ(vms[0].strUserAccount, cloud.account().user);
    EXPECT_EQ(vms[0].strState, "running");
    EXPECT_EQ(vms[0].strIpAddress, "10.16.0.5");
    EXPECT_EQ(vms[0].strShape, "oc3");
    EXPECT_EQ(vms[0].strOperatingSystem, "Linux");
    EXPECT_EQ(vms[0].strVcableId, Name("0f0e0d0c-vcable"));
    EXPECT_FALSE(vms[0].bIsTemplate);
    ASSERT_EQ(vms[0].vecDisks.size(), 1u);
    // A disk of an instance is named by the volume's full name, whereas the instance itself and a
    // volume read directly give the short one. Name and index come from the attachment record, not
    // from the instance's own seed.
    EXPECT_EQ(vms[0].vecDisks[0].strName, Name("vol1"));
    EXPECT_EQ(vms[0].vecDisks[0].nIndex, 1);
    ASSERT_EQ(vms[0].vecSecurityGroups.size(), 1u);
    EXPECT_EQ(vms[0].vecSecurityGroups[0].strName, "default");

    // "<object>/" lists that object; the object itself comes without the "/".
    auto byName = List<SVMInfoLib>("instance" + VmName() + "/");
    ASSERT_EQ(byName.size(), 1u);
    EXPECT_EQ(byName[0].strId, kInstanceId);
    SDiskInfoLib disk = Object<SDiskInfoLib>(*compute, "storage/volume" + Name("vol1"));
    EXPECT_EQ(disk.strName, "vol1");
    EXPECT_EQ(disk.strFullName, Name("vol1"));
    EXPECT_EQ(disk.strStatus, "Online");
    // The seed sets neither size nor storage property, so both values are the fake's defaults:
    // 10ull << 30 is 10737418240 bytes, or 10 GB. A change of those defaults shows up here.
    EXPECT_EQ(disk.ullSizeInBytes, 10ull << 30);
    EXPECT_EQ(disk.strStorageProperty, "/oracle/public/storage/default");

    auto images = List<SVMInfoLib>("machineimage/oracle/public/");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_TRUE(images[0].bIsTemplate);
    EXPECT_EQ(images[0].strName, "OL_7.2_UEKR4_x86_64");
    EXPECT_EQ(images[1].strOperatingSystem, "Windows");
    auto shapes = List<SInstanceShapeInfoLib>("shape/");
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].strName, "oc3");
    EXPECT_EQ(shapes[0].nCpus, 2);
    EXPECT_EQ(shapes[0].nRamInMB, 7680);

    // What was received: operations, media types, counts per path.
    auto served = tenancy->Served();
    // Five directory listings take places 0 to 4, the two instance listings 5 and 6, the volume 7,
    // images 8 and shapes 9, ten in all. A request added above shifts these indexes.
    ASSERT_EQ(served.size(), 10u);
    EXPECT_EQ(served[0].operation, "ListInstanceNames");
    EXPECT_EQ(served[0].accept, "application/oracle-compute-v3+directory+json");
    EXPECT_EQ(served[5].operation, "ListInstances");
    EXPECT_EQ(served[5].accept, "application/oracle-compute-v3+json");
    EXPECT_EQ(served[7].operation, "GetStorageVolume");
    EXPECT_EQ(tenancy->Count("ListMachineImageNames"), 2);
    // The account's instance path was asked for twice, once as a directory and once as a list of
    // records. CountPath goes by method and path, so the two media types add up here although they
    // are different operations.
    EXPECT_EQ(tenancy->CountPath("GET", "/instance" + Account() + "/"), 2);
    EXPECT_EQ(tenancy->Gets(), 10);
}

TEST_F(ClassicTenancyE2ETest, QueryFiltersIgnoreOneTrailingSlash) {
    // Filters are tried on the domain's container here and on the account's container further
    // down; the attachment lies beneath both, so the same record must come back from either.
    const std::string domain = "storage/attachment/Compute-" + Domain() + "/";
    auto byVolume = List<SStorageAttachmentInfoLib>(domain + "?storage_volume_name=" + Name("vol1") + "/");
    ASSERT_EQ(byVolume.size(), 1u);
    EXPECT_EQ(byVolume[0].strVolumeName, Name("vol1"));
    EXPECT_EQ(byVolume[0].strInstanceName, VmName());
    EXPECT_EQ(byVolume[0].strState, "attached");
    EXPECT_EQ(byVolume[0].nIndex, 1);
    // Percent-encoded values are decoded.
    std::string encoded;
    // Escapes just the two characters that need it in these names and copies the rest, so "/a@b"
    // would become "%2Fa%40b". The filter must then match the same single attachment as the
    // unescaped form.
    for (char ch : Name("vol1"))
        encoded += ch == '/' ? std::string("%2F") : ch == '@' ? std::string("%40") : std::string(1, ch);
    EXPECT_EQ(List<SStorageAttachmentInfoLib>(domain + "?storage_volume_name=" + encoded).size(), 1u);
    EXPECT_EQ(
        List<SStorageAttachmentInfoLib>("storage/attachment" + Account() + "/?instance_name=" + VmName() + "/").size(),
        1u);
    // A filter that matches nothing gives a successful, empty list, not a 404: the container
    // exists even though no record fits.
    EXPECT_TRUE(List<SStorageAttachmentInfoLib>(domain + "?instance_name=" + Name("web9/x") + "/").empty());
    auto ips = List<SIPAssociationLib>("ip/association" + Account() + "/?vcable=" + Name("0f0e0d0c-vcable") + "/");
    ASSERT_EQ(ips.size(), 1u);
    EXPECT_EQ(ips[0].strIp, "129.144.1.7");

    // An unknown filter is refused instead of ignored. If it were ignored, a client with a
    // misspelt filter would get the whole unfiltered list and take it for the match.
    auto refused = Refusal(*compute, domain + "?volume=" + Name("vol1"));
    EXPECT_EQ(refused.first, 400);
    EXPECT_EQ(refused.second, "\"Invalid query parameter volume\"");
}

// A client that asks for the wrong media type, or looks outside the
// account's own containers, fails.
TEST_F(ClassicTenancyE2ETest, WrongMediaTypeOrPathIsRefused) {
    // The table separates three kinds of refusal: 406 where the path is good but not under that
    // media type, 404 where the path leads nowhere for this account, and 405 where the collection
    // is known but takes no GET.
    struct Case {
        std::string path;
        bool directory;
        int64_t status;
    } cases[] = {
        {"storage/volume" + Name("vol1"), true, 406},  // an object is no directory
        {"instance/", false, 406},                     // the root holds containers only
        {"shape/", true, 406},                         // shapes have no containers
        {"instance/Compute-otherdomain/", true, 404},
        {"instance/Compute-" + Domain() + "/stranger/", false, 404},
        {"storage/volume/Compute-otherdomain/someone/vol1", false, 404},  // exists, but not the account's
        {"instance/oracle/public/", true, 404},
        {"storage/volume/x", false, 404},
        {"storage/volume" + Name("missing"), false, 404},
        {"nosuchcollection/", false, 404},
        {"storage/volume", false, 404},
        {"launchplan/", false, 405},
    };
    // The status alone is not enough: each refusal must also carry a message, since callers of the
    // library show that text as the reason for the failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto refused = Refusal(*compute, c.path, c.directory);
        EXPECT_EQ(refused.first, c.status);
        EXPECT_FALSE(refused.second.empty());
    }
    std::string response;
    EXPECT_FALSE(compute->put("storage/volume" + Account() + "/", "{}", response));
    EXPECT_EQ(compute->getLastHTTPErrorCode(), 405);
    EXPECT_FALSE(compute->del("storage/volume" + Name("missing"), "", response));
    EXPECT_EQ(compute->getLastHTTPErrorCode(), 404);
    // This compares the raw body, so the text stands without the extra quotes that a parsed
    // message keeps. It also pins the object type and full name that the service puts in its
    // message.
    EXPECT_EQ(response, "{\"message\": \"StorageVolume " + Name("missing") + " does not exist\"}");
}

// The documented forms of the live service: the volume filters "name" and
// "tags", and the snapshot member "parent_volume_bootable".
TEST_F(ClassicTenancyE2ETest, DocumentedVolumeFiltersAndSnapshotMember) {
    // The added volume gives the account two, "vol1" and "tagged", so a filter that was ignored
    // would return two records and fail the size checks below.
    std::string response;
    ASSERT_TRUE(compute->post("storage/volume/",
                              "{\"size\": \"10G\", \"properties\": [\"/oracle/public/storage/default\"], \"name\": \"" +
                                  Name("tagged") + "\", \"tags\": [\"nightly\", \"db\"]}",
                              response))
        << response;
    const std::string own = "storage/volume" + Account() + "/";
    auto byName = List<SDiskInfoLib>(own + "?name=" + Name("vol1"));
    ASSERT_EQ(byName.size(), 1u);
    EXPECT_EQ(byName[0].strFullName, Name("vol1"));
    // One matching tag is enough: the volume carries "nightly" and "db", and asking for "db" alone
    // finds it, while "vol1" without tags stays out.
    auto byTag = List<SDiskInfoLib>(own + "?tags=db");
    ASSERT_EQ(byTag.size(), 1u);
    EXPECT_EQ(byTag[0].strFullName, Name("tagged"));
    EXPECT_TRUE(List<SDiskInfoLib>(own + "?tags=weekly").empty());
    EXPECT_EQ(Refusal(*compute, own + "?colour=red").first, 400);  // still no other filter

    // The first value is a JSON string, quotes included, and the second a bare JSON boolean. Both
    // input forms are accepted, and the leading quote tells them apart so that the two snapshots
    // get different names.
    for (const char* bootable : {"\"true\"", "false"}) {
        SCOPED_TRACE(bootable);
        const std::string snapshot = Name("vol1") + (bootable[0] == '"' ? "/boot" : "/data");
        ASSERT_TRUE(compute->post("storage/snapshot/",
                                  "{\"volume\": \"" + Name("vol1") + "\", \"name\": \"" + snapshot +
                                      "\", \"parent_volume_bootable\": " + bootable + "}",
                                  response))
            << response;
        // Whatever form was sent, the reply gives the member as a string: a posted false comes
        // back as "false" in quotes. A client that expects a JSON boolean would misread it.
        EXPECT_NE(
            response.find("\"parent_volume_bootable\":\"" + std::string(bootable[0] == '"' ? "true" : "false") + "\""),
            std::string::npos)
            << response;
    }
    EXPECT_FALSE(compute->post(
        "storage/snapshot/", "{\"volume\": \"" + Name("vol1") + "\", \"parent_volume_bootable\": \"yes\"}", response));
    EXPECT_EQ(compute->getLastHTTPErrorCode(), 400);
}

TEST_F(ClassicTenancyE2ETest, BodiesAreCheckedAsParsedJson) {
    // The valid parts are shared so that a volume case departs from a good body in one respect,
    // and the message it gets can be put down to that one fault.
    const std::string name = "\"name\": \"" + Name("data1") + "\"";
    const std::string props = "\"properties\": [\"/oracle/public/storage/default\"]";
    // Messages are compared in full, so the order of the checks counts too. The attachment case
    // names "vol1", which is already attached, with index 11: the range of the index is reported,
    // not the conflict.
    struct Case {
        std::string path, body, message;
    } cases[] = {
        {"storage/volume/", "{\"size\": \"10G\", " + props + ", " + name + ", \"colour\": \"red\"}",
         "Unknown member colour"},
        {"storage/volume/", "{\"size\": 10, " + props + ", " + name + "}", "size must be a string"},
        {"storage/volume/", "{\"size\": \"10G\", " + props + "}", "Missing required member name"},
        {"storage/volume/", "{\"size\": \"0G\", " + props + ", " + name + "}",
         "Invalid size 0G: a volume takes 1G to 2048G in whole gigabytes"},
        {"storage/volume/",
         "{\"size\": \"10G\", \"properties\": [\"/oracle/public/storage/default\", "
         "\"/oracle/public/storage/latency\"], " +
             name + "}",
         "properties must name one storage property"},
        {"storage/volume/", "{\"size\": \"10G\", " + props + ", \"name\": \"data1\"}", "Invalid name data1"},
        {"storage/volume/", "not json", "The request body is not a JSON object"},
        {"storage/attachment" + Account() + "/",
         "{\"index\": 11, \"storage_volume_name\": \"vol1\", \"instance_name\": \"" + VmName() + "\"}",
         "index must be from 1 to 10"},
        {"storage/snapshot/", "{\"volume\": \"" + Name("vol1") + "\", \"name\": \"" + Name("vol1") + "/\"}",
         "Invalid snapshot name " + Name("vol1") + "/: it must be the volume's name, a slash and a name"},
        {"launchplan/",
         "{\"instances\": [{\"shape\": \"oc3\", \"name\": \"" + Name("web2") +
             "\", \"imagelist\": \"/oracle/public/OL_7.2_UEKR4_x86_64\", \"networking\": "
             "{\"eth0\": {\"seclists\": [\"default\"]}}}]}",
         "Security list default does not exist"},  // relative names need a container path
        {"launchplan/", "{\"instances\": [{\"shape\": \"oc3\", \"name\": \"" + Name("web2") + "\"}]}",
         "An instance needs an imagelist or a bootable storage volume in boot_order"},
    };
    // Taken before the refused requests and compared afterwards by size: a body that is refused
    // must leave no half-made volume, attachment, snapshot or instance behind.
    const ClassicTenancyState before = tenancy->Snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        std::string response;
        EXPECT_FALSE(compute->post(c.path, c.body, response));
        EXPECT_EQ(compute->getLastHTTPErrorCode(), 400);
        SMessageInfoLib message;
        ASSERT_TRUE(parser.ParseObject(response, message)) << response;
        // The table holds the plain text; the quotes are added here because the parsed message
        // keeps them.
        EXPECT_EQ(message.strMessage, "\"" + c.message + "\"");
    }
    const ClassicTenancyState after = tenancy->Snapshot();
    EXPECT_EQ(after.volumes.size(), before.volumes.size());
    EXPECT_EQ(after.attachments.size(), before.attachments.size());
    EXPECT_EQ(after.snapshots.size(), before.snapshots.size());
    EXPECT_EQ(after.instances.size(), before.instances.size());

    // The same body with its members in another order and other blanks is
    // the same parsed JSON.
    auto served = tenancy->ServedOf("CreateStorageVolume");
    // Refused requests are recorded too, so the first entry is the first case above, the body with
    // the unknown member. CanonicalJson brings the expected text to the recorded form, so the
    // order of members does not matter.
    ASSERT_FALSE(served.empty());
    EXPECT_EQ(served[0].json,
              FakeClassicTenancy::CanonicalJson("{\"colour\":\"red\"," + name + "," + props + ",\"size\":\"10G\"}"));
    // Both launch plans were refused with 400 and still count, because the count is of requests
    // that reached the operation, not of successes.
    EXPECT_EQ(tenancy->Count("CreateLaunchPlan"), 2);
}

// Each GET of an object moves it one step: a wait that polls too few times,
// or reads the wrong member, cannot pass.
TEST_F(ClassicTenancyE2ETest, VolumeLifecycleAdvancesPerPollAndEndsIn404) {
    // With two polls per step the first read still shows "Initializing" and the second shows
    // "Online"; the third proves that the state then holds. With two delete polls, two reads show
    // "Deleting" and the next one answers 404.
    ClassicLifecycleOptions options;
    options.pollsPerStep = 2;
    options.deletePolls = 2;
    tenancy->SetOptions(options);
    const std::string body = "{\"size\": \"20G\", \"properties\": [\"/oracle/public/storage/default\"], \"name\": \"" +
                             Name("data1") + "\", \"description\": \"\"}";
    std::string response;
    ASSERT_TRUE(compute->post("storage/volume/", body, response)) << response;
    EXPECT_EQ(compute->getLastHTTPErrorCode(), 201);
    SDiskInfoLib created;
    ASSERT_TRUE(parser.ParseObject(response, created));
    EXPECT_EQ(created.strStatus, "Initializing");
    // The size is sent as text in whole gigabytes and comes back in bytes: "20G" becomes 20ull <<
    // 30, which is 21474836480.
    EXPECT_EQ(created.ullSizeInBytes, 20ull << 30);

    const std::string path = "storage/volume" + Name("data1");
    std::vector<std::string> states;
    for (int i = 0; i < 3; ++i) states.push_back(Object<SDiskInfoLib>(*compute, path).strStatus);
    EXPECT_EQ(states, (std::vector<std::string>{"Initializing", "Online", "Online"}));

    ASSERT_TRUE(compute->del(path, "", response)) << response;
    EXPECT_EQ(compute->getLastHTTPErrorCode(), 204);
    EXPECT_EQ(Object<SDiskInfoLib>(*compute, path).strStatus, "Deleting");
    EXPECT_EQ(Object<SDiskInfoLib>(*compute, path).strStatus, "Deleting");
    EXPECT_EQ(Refusal(*compute, path).first, 404);
    EXPECT_EQ(Refusal(*compute, path).first, 404);
    // Three reads after creation, two while deleting and two that answered 404 make seven: a read
    // of a vanished object counts as well. CountPath needs the leading "/" that the relative path
    // lacks.
    EXPECT_EQ(tenancy->Count("GetStorageVolume"), 7);
    EXPECT_EQ(tenancy->CountPath("GET", "/" + path), 7);

    // A volume still attached cannot go; the service's error says why.
    EXPECT_FALSE(compute->del("storage/volume" + Name("vol1"), "", response));
    // The 409 comes from the seeded attachment of "vol1" and arrives with the reply to the DELETE
    // itself, so a client has nothing to wait for.
    EXPECT_EQ(compute->getLastHTTPErrorCode(), 409);

    // Error variant: accepted, then the volume fails in the cloud.
    options.pollsPerStep = 1;
    // The end state applies to volumes created from here on. The POST still succeeds, and with one
    // poll per step the first read already shows "Error", so success of the creation request does
    // not mean that the volume is usable.
    options.volumeEndState = "error";
    tenancy->SetOptions(options);
    ASSERT_TRUE(compute->post(
        "storage/volume/",
        "{\"size\": \"1G\", \"properties\": [\"/oracle/public/storage/default\"], \"name\": \"" + Name("data2") + "\"}",
        response));
    EXPECT_EQ(Object<SDiskInfoLib>(*compute, "storage/volume" + Name("data2")).strStatus, "Error");
}

TEST_F(ClassicTenancyE2ETest, LaunchedInstanceRunsThenGetsItsAddress) {
    // Relative names are taken in the container the plan is posted to.
    const std::string body =
        "{\"instances\": [{\"shape\": \"oc3\", \"imagelist\": \"/oracle/public/OL_7.2_UEKR4_x86_64\", \"name\": \"" +
        Name("web2") +
        "\", \"label\": \"web2\", \"networking\": {\"eth0\": {\"seclists\": [\"default\"], \"nat\": "
        "\"ippool:/oracle/public/ippool\"}}, \"attributes\": {\"userdata\": {\"enable_rdp\": true, "
        "\"administrator_password\": \"Secret1!\"}}}]}";
    std::string response;
    // Posted to the account's container, so the bare "default" resolves to the account's own list.
    // The same name posted to "launchplan/" without a container is refused in the test of bodies.
    ASSERT_TRUE(compute->post("launchplan" + Account() + "/", body, response)) << response;
    std::vector<SVMInfoLib> launched;
    ASSERT_TRUE(parser.ParseList(response, "instances", launched)) << response;
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].strState, "starting");
    EXPECT_TRUE(launched[0].strIpAddress.empty());
    EXPECT_TRUE(launched[0].bEnableRdp);
    ASSERT_EQ(launched[0].vecSecurityGroups.size(), 1u);
    EXPECT_EQ(launched[0].vecSecurityGroups[0].strFullName, Name("default"));
    const std::string path = "instance" + launched[0].strFullName;
    // The service appends the new id to the name that was posted: "web2" becomes "web2/" plus the
    // id. The path for later reads must therefore come from the reply, not from the request.
    EXPECT_EQ(launched[0].strFullName, Name("web2/" + launched[0].strId));

    // "running" comes a read earlier than the address. A wait that stopped at the state alone
    // would take an instance whose address is still empty, so both this read and the association
    // list are checked before the second read.
    SVMInfoLib first = Object<SVMInfoLib>(*compute, path);
    EXPECT_EQ(first.strState, "running");
    EXPECT_TRUE(first.strIpAddress.empty());
    const std::string associations = "ip/association" + Account() + "/?vcable=" + first.strVcableId + "/";
    EXPECT_TRUE(List<SIPAssociationLib>(associations).empty());
    SVMInfoLib second = Object<SVMInfoLib>(*compute, path);
    EXPECT_EQ(second.strState, "running");
    EXPECT_FALSE(second.strIpAddress.empty());
    auto ips = List<SIPAssociationLib>(associations);
    ASSERT_EQ(ips.size(), 1u);
    EXPECT_FALSE(ips[0].strIp.empty());

    // Power off through PUT, then delete: a few more reads, then 404.
    ASSERT_TRUE(compute->put(path, "{\"desired_state\": \"shutdown\"}", response)) << response;
    // The PUT just asks for the state; the next read shows it reached. The unknown state sent
    // after it is refused with 400, and the deletion then starts from an instance that is shut
    // down.
    EXPECT_EQ(Object<SVMInfoLib>(*compute, path).strState, "shutdown");
    EXPECT_FALSE(compute->put(path, "{\"desired_state\": \"off\"}", response));
    EXPECT_EQ(compute->getLastHTTPErrorCode(), 400);
    ASSERT_TRUE(compute->del(path, "", response)) << response;
    EXPECT_EQ(Object<SVMInfoLib>(*compute, path).strState, "stopping");
    EXPECT_EQ(Object<SVMInfoLib>(*compute, path).strState, "stopping");
    EXPECT_EQ(Refusal(*compute, path).first, 404);
    // The public address goes with its instance: the filter by the old vcable finds nothing once
    // the instance answers 404.
    EXPECT_TRUE(List<SIPAssociationLib>(associations).empty());
}

TEST_F(ClassicTenancyE2ETest, LifecyclesAdvanceOnePollAtATime) {
    const std::string snapshotBody = "{\"volume\": \"" + Name("vol1") +
                                     "\", \"description\": \"nightly\", \"property\": "
                                     "\"/oracle/private/storage/snapshot/collocated\", \"name\": \"" +
                                     Name("vol1") + "/nightly\"}";
    // The first state is taken from the reply to the POST and the others from one GET apiece, so
    // four states mean three reads. The last state is repeated to show that further reads leave it
    // alone.
    struct Case {
        std::string post, body, root;
        std::vector<std::string> states;  // as created, then after each GET
    } cases[] = {
        {"storage/snapshot/", snapshotBody, "storage/snapshot", {"creating", "completed", "completed"}},
        {"rebootinstancerequest/",
         "{\"hard\": true, \"instance\": \"" + VmName() + "\"}",
         "rebootinstancerequest",
         {"queued", "processing", "complete", "complete"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.post);
        std::string response;
        ASSERT_TRUE(compute->post(c.post, c.body, response)) << response;
        rapidjson::Document doc;
        doc.Parse(response.c_str());
        ASSERT_TRUE(doc.IsObject()) << response;
        // The two kinds of object name their state differently, so "state" is tried first and
        // "status" is the fallback. One of them must be present, since rapidjson asserts on a
        // member that is missing.
        std::vector<std::string> states{doc.HasMember("state") ? doc["state"].GetString() : doc["status"].GetString()};
        // The returned name begins with "/", so root and name join without a separator. The loop
        // starts at 1 because entry 0 was already taken from the POST.
        const std::string path = c.root + doc["name"].GetString();
        for (size_t i = 1; i < c.states.size(); ++i) {
            ASSERT_TRUE(compute->get(path, response)) << response;
            doc.Parse(response.c_str());
            states.push_back(doc.HasMember("state") ? doc["state"].GetString() : doc["status"].GetString());
        }
        EXPECT_EQ(states, c.states);
    }

    // An attachment of a free volume: "attaching", then "attached"; detached
    // it reads a few more times, then answers 404.
    std::string response;
    ASSERT_TRUE(compute->post("storage/volume/",
                              "{\"size\": \"1G\", \"properties\": [\"/oracle/public/storage/default\"], "
                              "\"name\": \"" +
                                  Name("data3") + "\"}",
                              response));
    // The result is dropped; the read is made to move the new volume on from "Initializing" before
    // it is attached. Removing it would change the state the attachment starts from.
    Object<SDiskInfoLib>(*compute, "storage/volume" + Name("data3"));
    ASSERT_TRUE(compute->post(
        "storage/attachment" + Account() + "/",
        "{\"index\": 2, \"storage_volume_name\": \"data3\", \"instance_name\": \"" + VmName() + "\"}", response))
        << response;
    SStorageAttachmentInfoLib attachment;
    ASSERT_TRUE(parser.ParseObject(response, attachment));
    EXPECT_EQ(attachment.strState, "attaching");
    // The attachment was posted with the bare "data3" to the account's container and comes back
    // with the full name, so later comparisons must use the full form.
    EXPECT_EQ(attachment.strVolumeName, Name("data3"));
    const std::string path = "storage/attachment" + attachment.strName;
    EXPECT_EQ(Object<SStorageAttachmentInfoLib>(*compute, path).strState, "attached");
    // The index is taken now, and so is the volume.
    EXPECT_FALSE(compute->post(
        "storage/attachment/",
        "{\"index\": 2, \"storage_volume_name\": \"" + Name("vol1") + "\", \"instance_name\": \"" + VmName() + "\"}",
        response));
    // Index 2 has just been taken and "vol1" is still attached at index 1, so either conflict
    // accounts for the 409.
    EXPECT_EQ(compute->getLastHTTPErrorCode(), 409);
    ASSERT_TRUE(compute->del(path, "", response));
    EXPECT_EQ(Object<SStorageAttachmentInfoLib>(*compute, path).strState, "detaching");
    EXPECT_EQ(Object<SStorageAttachmentInfoLib>(*compute, path).strState, "detaching");
    EXPECT_EQ(Refusal(*compute, path).first, 404);

    // An orchestration launches its instance and reports it in "health".
    const std::string orchestration =
        "{\"desired_state\": \"active\", \"name\": \"" + Name("web3") +
        "_master\", \"description\": \"restored\", \"objects\": [{\"label\": \"web3\", \"type\": \"Instance\", "
        "\"template\": {\"shape\": \"oc3\", \"name\": \"" +
        Name("web3") + "\", \"label\": \"web3\", \"imagelist\": \"/oracle/public/OL_7.2_UEKR4_x86_64\"}}]}";
    ASSERT_TRUE(compute->post("platform/v1/orchestration/", orchestration, response)) << response;
    SOrchestrationInfoLib created;
    ASSERT_TRUE(parser.ParseObject(response, created)) << response;
    EXPECT_EQ(created.strStatus, "activating");
    EXPECT_EQ(created.oInstance.strName, "web3");
    // The instance is launched by the POST, which already reports it. The read moves the
    // orchestration from "activating" to "active", and the equal full names below show that it did
    // not launch a second instance on the way.
    SOrchestrationInfoLib active =
        Object<SOrchestrationInfoLib>(*compute, "platform/v1/orchestration" + created.strName);
    EXPECT_EQ(active.strStatus, "active");
    EXPECT_EQ(active.oInstance.strFullName, created.oInstance.strFullName);
    EXPECT_EQ(List<std::string>("platform/v1/orchestration" + Name("web3") + "_master/").size(), 1u);
    // Orchestration names are unique: posting the same body again answers 409 and does not replace
    // or restart the existing one.
    EXPECT_FALSE(compute->post("platform/v1/orchestration/", orchestration, response));
    EXPECT_EQ(compute->getLastHTTPErrorCode(), 409);
}

TEST_F(ClassicTenancyE2ETest, ScriptedFailuresAndSessionExpiry) {
    const std::string path = "storage/volume" + Name("vol1");
    // The number picks the request of that operation to fail, counted from 1: the first read
    // works, the second gets the 503, and the third works again without any clean-up.
    tenancy->FailRequest("GetStorageVolume", 2, 503, "Service unavailable");
    std::string response;
    EXPECT_TRUE(compute->get(path, response));
    auto refused = Refusal(*compute, path);
    EXPECT_EQ(refused.first, 503);
    EXPECT_EQ(refused.second, "\"Service unavailable\"");
    EXPECT_TRUE(compute->get(path, response));
    // The scripted failure counts and is recorded like a served request, so the three reads show
    // up as three entries with the 503 in the middle.
    EXPECT_EQ(tenancy->Count("GetStorageVolume"), 3);
    auto served = tenancy->ServedOf("GetStorageVolume");
    ASSERT_EQ(served.size(), 3u);
    EXPECT_EQ(served[1].status, 503);

    // A session that ends mid-listing: the connection logs in again and the
    // tenancy sees the listing once.
    cloud.ExpireSessionOnce();
    EXPECT_EQ(List<SVMInfoLib>("instance" + Account() + "/").size(), 1u);
    // One login came from connecting and one from the renewal. The request that met the expired
    // session was turned away before the tenancy counted it, so the listing shows up once although
    // the client sent it twice.
    EXPECT_EQ(cloud.Logins(), 2);
    EXPECT_EQ(tenancy->Count("ListInstances"), 1);

    // Clears the recorded requests and their counts, so later expectations could start from zero.
    tenancy->Reset();
    EXPECT_TRUE(tenancy->Served().empty());
    EXPECT_EQ(tenancy->Count("GetStorageVolume"), 0);
}

// ---- platform services ----

class ClassicPlatformE2ETest : public ClassicTenancyE2ETest {
protected:
    // Calls the base fixture directly, passing over the parent's set-up: a generated tenancy
    // replaces Seeded(), and no Compute connection is made. The inherited helpers must therefore
    // be given the platform connection.
    void SetUp() override {
        ClassicTenancyFixture::SetUp();
        StartTenancy(GenerateClassicTenancy(cloud.account(), 1, 1));
        ConnectPaaS();
    }

    // rest is joined directly to the domain, so it has to bring its own "/". The default gives the
    // bare instances path, which is also valid.
    std::string Db(const std::string& rest = std::string()) const {
        return "paas/service/dbcs/api/v1.1/instances/" + Domain() + rest;
    }
    std::string Psm(const std::string& rest) const { return "paas/api/v1.1/instancemgmt/" + Domain() + rest; }
};

TEST_F(ClassicPlatformE2ETest, PathsNeedTheIdentityDomainSegment) {
    auto dbs = List<SOracleDBInstanceInfoLib>(Db(), "services", paas.get());
    ASSERT_EQ(dbs.size(), 1u);
    EXPECT_EQ(dbs[0].strServiceName, "db1");
    EXPECT_EQ(dbs[0].strStatus, "Running");
    EXPECT_EQ(dbs[0].strIdentityDomain, Domain());
    EXPECT_EQ(List<SOracleDBInstanceInfoLib>(Db("/"), "services", paas.get()).size(), 1u);  // one final "/" is ignored

    // Under both keys the client reads, by its connection's service type.
    for (const char* key : {"services", "result"}) {
        // The same list must be readable under both keys, because different readers look for
        // different ones; dropping either from the reply would break one of them.
        auto javas = List<SJavaInstanceInfoLib>(Psm("/services/jaas/instances/"), key, paas.get());
        ASSERT_EQ(javas.size(), 1u);
        EXPECT_EQ(javas[0].strServiceName, "jcs1");
    }
    auto mysqls = List<SMySQLInstanceInfoLib>(Psm("/services/MySQLCS/instances"), "result", paas.get());
    ASSERT_EQ(mysqls.size(), 1u);
    EXPECT_EQ(mysqls[0].strMysqlPort, "3306");
    auto keys = List<SOracleSSHKeyLib>(Psm("/services/dbaas/credentials/"), "items", paas.get());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].strComputeKeyName, "db1-key");
    auto nodes = List<SOracleDBComputeNodeLib>(Db("/db1/servers/"), "", paas.get());  // a top-level array
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].nListenerPort, 1521);

    // A missing domain is 404, a domain that is not the account's is 403. Where the segment is
    // left out, the next one is read in its place, so "services" is judged as a foreign domain.
    // One final "/" is forgiven, but two are not.
    struct Case {
        std::string path;
        int64_t status;
    } cases[] = {
        {"paas/service/dbcs/api/v1.1/instances/", 404},
        {"paas/service/dbcs/api/v1.1/instances", 404},
        {"paas/service/dbcs/api/v1.1/instances/otherdomain", 403},
        {"paas/api/v1.1/instancemgmt/services/jaas/instances/", 403},  // "services" is no domain
        {"paas/api/v1.1/instancemgmt/", 404},
        {Db("/db1/nosuchthing/"), 404},
        {Db("/nosuchdb"), 404},
        {Db("//"), 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto refused = Refusal(*paas, c.path);
        EXPECT_EQ(refused.first, c.status);
    }
    // A known path with a method it does not take.
    std::string response;
    EXPECT_FALSE(paas->put(Db("/db1/servers/"), "{}", response));
    // The path exists, so the wrong method answers 405; the unknown paths above answer 404.
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 405);
}

TEST_F(ClassicPlatformE2ETest, DatabaseBackupAndRestoreJobs) {
    ClassicLifecycleOptions options;
    // Two polls per step make the job visible while it runs: the first read finds "InProgress"
    // without a tag, the second "Succeeded" with one.
    options.pollsPerStep = 2;
    tenancy->SetOptions(options);
    std::string response;
    ASSERT_TRUE(paas->post(Db("/db1/backups/"), "{}", response)) << response;
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 202);
    // Headers belong to the latest reply, so the location is taken before the job is read.
    // PaasPathOf turns it into a path without a leading "/", the form that the connection's get
    // takes.
    const std::string location = HeaderValue(*paas, "location");
    const std::string job = PaasPathOf(location);
    ASSERT_FALSE(job.empty()) << location;

    SOracleJobInfoLib status;
    ASSERT_TRUE(paas->get(job, response)) << response;
    parser.ExtractOraStatusAndTag(response, status);
    EXPECT_EQ(status.strJobStatus, "InProgress");
    EXPECT_TRUE(status.strTag.empty());
    ASSERT_TRUE(paas->get(job, response)) << response;
    // A fresh record for the second reply, so the tag that the recoveries below rely on can come
    // from nowhere but the finished job.
    SOracleJobInfoLib done;
    parser.ExtractOraStatusAndTag(response, done);
    EXPECT_EQ(done.strJobStatus, "Succeeded");
    ASSERT_FALSE(done.strTag.empty()) << response;

    // The recovery names one of tag, latest, scn and timestamp.
    struct Case {
        std::string body;
        int64_t status;
    } cases[] = {
        {"{\"tag\": \"" + done.strTag + "\"}", 202},
        {"{\"latest\": \"\"}", 202},
        {"{\"scn\": \"1234567\"}", 202},
        {"{\"tag\": \"TAG-none\"}", 400},
        {"{\"tag\": \"" + done.strTag + "\", \"latest\": \"\"}", 400},
        {"{}", 400},
        {"{\"when\": \"now\"}", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Cases run in order against the same database, and the accepted ones start a job. Exactly
        // one known way to name the recovery point is needed: none, two at once, an unknown tag or
        // an unknown member gives 400.
        bool ok = paas->post(Db("/db1/backups/recovery/"), c.body, response);
        EXPECT_EQ(ok, c.status == 202) << response;
        EXPECT_EQ(paas->getLastHTTPErrorCode(), c.status);
        if (ok) {
            EXPECT_FALSE(PaasPathOf(HeaderValue(*paas, "location")).empty());
        }
    }
    // Seven recoveries were posted, of which three were accepted; the four refused ones count as
    // well. The jobs of the accepted ones are not read, so the job count stays at the two reads of
    // the backup.
    EXPECT_EQ(tenancy->Count("RestoreDbInstance"), 7);
    EXPECT_EQ(tenancy->Count("GetDbJob"), 2);
}

TEST_F(ClassicPlatformE2ETest, DatabaseCreateRunsScalesAndDeleteEndsIn404) {
    // The password goes through the JSON writer instead of being pasted between quotes, so a quote
    // or backslash in it is escaped and the body stays valid.
    const std::string body =
        "{\"serviceName\": \"db2\", \"description\": \"\", \"edition\": \"EE\", \"level\": \"PAAS\", \"shape\": "
        "\"oc3\", \"subscriptionType\": \"HOURLY\", \"version\": \"12.2.0.1\", \"vmPublicKeyText\": \"ssh-rsa AAAA\", "
        "\"cloudStorageContainer\": \"Storage-" +
        Domain() + "/db2\", \"cloudStorageUser\": \"" + cloud.account().paasUser +
        "\", \"cloudStoragePwd\": " + json_spirit::write(json_spirit::mValue(cloud.account().password)) +
        ", \"createStorageContainerIfMissing\": true, \"parameters\": [{\"backupDestination\": \"BOTH\", "
        "\"adminPassword\": \"Adm1n_pw#\", \"sid\": \"ORCL\", \"type\": \"db\", \"usableStorage\": 25, "
        "\"listenerPort\": 1521}]}";
    std::string response;
    ASSERT_TRUE(paas->post(Db("/"), body, response)) << response;
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 202);
    EXPECT_EQ(Object<SOracleDBInstanceInfoLib>(*paas, Db("/db2")).strStatus, "Running");
    EXPECT_FALSE(paas->post(Db("/"), body, response));
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 409);

    // Cloud-storage credentials must be the account's.
    std::string wrong = body;
    // The quotes belong to the search: the first match is the service name, and the container path
    // that ends in /db2 does not match. The new name keeps the answer from being the 409 for an
    // existing service.
    wrong.replace(wrong.find("\"db2\""), 5, "\"db3\"");
    // This relies on the account's password containing the searched text; otherwise find gives
    // npos and replace throws std::out_of_range.
    wrong.replace(wrong.find("S3cr"), 4, "Nope");
    EXPECT_FALSE(paas->post(Db("/"), wrong, response));
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 400);
    EXPECT_NE(response.find("cloud storage credentials"), std::string::npos) << response;

    // Scaling is accepted at once and finishes by the next read, where the status is "Running"
    // again; the read after that checks the new shape. An empty change is refused with 400.
    ASSERT_TRUE(paas->put(Db("/db2/"), "{\"shape\": \"oc4\"}", response)) << response;
    EXPECT_EQ(Object<SOracleDBInstanceInfoLib>(*paas, Db("/db2")).strStatus, "Running");
    EXPECT_EQ(Object<SOracleDBInstanceInfoLib>(*paas, Db("/db2")).strShape, "oc4");
    EXPECT_FALSE(paas->put(Db("/db2/"), "{}", response));
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 400);
    ASSERT_TRUE(paas->post(Db("/db2/"), "{\"lifecycleState\": \"stop\"}", response)) << response;
    EXPECT_EQ(Object<SOracleDBInstanceInfoLib>(*paas, Db("/db2")).strStatus, "Stopped");

    ASSERT_TRUE(paas->del(Db("/db2/"), "", response)) << response;
    // With the default options a deleted service shows "Terminating" for two reads before the 404,
    // just as a deleted instance shows "stopping" twice.
    EXPECT_EQ(Object<SOracleDBInstanceInfoLib>(*paas, Db("/db2")).strStatus, "Terminating");
    EXPECT_EQ(Object<SOracleDBInstanceInfoLib>(*paas, Db("/db2")).strStatus, "Terminating");
    EXPECT_EQ(Refusal(*paas, Db("/db2")).first, 404);

    auto created = tenancy->ServedOf("CreateDbInstance");
    // The accepted creation, the duplicate and the one with wrong credentials make three; the
    // first holds the body as it was accepted.
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[0].json, FakeClassicTenancy::CanonicalJson(body));
}

// The platform services' documented media types: "application/json" with
// or without "; charset=utf-8", and for a database service creation also
// the provisioning vendor type. Anything else stays refused.
TEST_F(ClassicPlatformE2ETest, DocumentedMediaTypesAreTaken) {
    // Talks through the HTTP client directly, because the test must choose both media types
    // itself. The outcome of the send is ignored on purpose: several cases expect a refusal, and
    // the status code alone decides.
    auto send = [&](HTTP_REQ_TYPE type, const std::string& path, const std::string& contentType,
                    const std::string& accept, const std::string& body) {
        NQLibCurl client;
        EXPECT_TRUE(client.NQLibCurlInit("Content-Type: " + contentType, false, true));
        EXPECT_TRUE(client.NQLibCurlAppendHeader(HTTP_HDR_LINE, "Accept: " + accept));
        // Sent with every case, as are the credentials below, so that a refusal can be put down to
        // the media types and not to a missing domain or login.
        EXPECT_TRUE(client.NQLibCurlAppendHeader(HTTP_HDR_LINE, "X-ID-TENANT-NAME: " + Domain()));
        EXPECT_TRUE(client.NQLibCurlAppendHeader(HTTP_HDR_CREDENTIALS,
                                                 cloud.account().paasUser + ":" + cloud.account().password));
        client.NQLibCurlSendHttpReqLog(type, FakeClassicCloud::PaasEndpoint() + "/" + path, body.data(), body.size(),
                                       false, false);
        return client.GetHttpErrorCode();
    };
    // Each creation gets its own service name, so an accepted one cannot turn a later one into a
    // 409. With the backup destination "NONE" the body is accepted without any cloud storage
    // members.
    auto creation = [&](const std::string& name) {
        return "{\"serviceName\": \"" + name +
               "\", \"description\": \"\", \"edition\": \"EE\", \"level\": \"PAAS\", \"shape\": \"oc3\", "
               "\"subscriptionType\": \"HOURLY\", \"version\": \"12.2.0.1\", \"vmPublicKeyText\": \"ssh-rsa AAAA\", "
               "\"parameters\": [{\"backupDestination\": \"NONE\", \"adminPassword\": \"Adm1n_pw#\", \"sid\": "
               "\"ORCL\", \"type\": \"db\", \"usableStorage\": 25}]}";
    };
    const std::string json = "application/json";
    const std::string vendor = "application/vnd.com.oracle.oracloud.provisioning.Service+json";
    // 415 answers a content type that the path does not take, 406 an Accept that it cannot serve.
    // The vendor type is good for creating a database service, but refused for a Java backup and
    // as an Accept.
    struct Case {
        HTTP_REQ_TYPE type;
        std::string path, contentType, accept, body;
        int64_t status;
    } cases[] = {
        {HTTP_REQ_POST, Db("/"), vendor, json, creation("dbv"), 202},
        {HTTP_REQ_POST, Db(), json + "; charset=utf-8", json, creation("dbc"), 202},
        {HTTP_REQ_POST, Db("/"), json + ";charset=UTF-8", json + "; charset=utf-8", creation("dbu"), 202},
        {HTTP_REQ_GET, Db(), json, json + "; charset=utf-8", "", 200},
        // Still refused: the vendor type elsewhere, other types and charsets.
        {HTTP_REQ_POST, Psm("/services/jaas/instances/jcs1/backups/"), vendor, json, "{}", 415},
        {HTTP_REQ_POST, Db("/"), json + "; charset=latin1", json, creation("dbl"), 415},
        {HTTP_REQ_POST, Db("/"), "text/plain", json, creation("dbt"), 415},
        {HTTP_REQ_GET, Db(), json, "application/xml", "", 406},
        {HTTP_REQ_GET, Db(), json, vendor, "", 406},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType + " / " + c.accept + " " + c.path);
        EXPECT_EQ(send(c.type, c.path, c.contentType, c.accept, c.body), c.status);
    }
    // Five creations were posted and three counted: a wrong media type is turned away before the
    // operation is recorded, unlike a bad body, which is counted.
    EXPECT_EQ(tenancy->Count("CreateDbInstance"), 3);
}

TEST_F(ClassicPlatformE2ETest, JavaAndMySQLJobsAndTheirLocations) {
    std::string response;
    const std::string java = Psm("/services/jaas/instances/jcs1");
    ASSERT_TRUE(paas->post(java + "/backups/", "{\"notes\": \"before patch\", \"full\": \"true\"}", response))
        << response;
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 202);
    const std::string job = PaasPathOf(HeaderValue(*paas, "location"));
    ASSERT_FALSE(job.empty());
    // With the default options the first read of the job already shows it completed. The flag sent
    // as the string "true" comes back as a boolean, and the backup id read here is what the
    // restore below needs.
    SJavaMySQLJobInfoLib backup = Object<SJavaMySQLJobInfoLib>(*paas, job);
    EXPECT_EQ(backup.strStatus, "COMPLETED");
    EXPECT_TRUE(backup.bFull);
    ASSERT_FALSE(backup.strBackupId.empty());

    // The service's member is "forceScaleIn"; the misspelling is refused.
    EXPECT_FALSE(paas->post(java + "/restoredbackups/",
                            "{\"backupId\": \"" + backup.strBackupId + "\", \"forcScaleIn\": \"true\"}", response));
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 400);
    // A restore answers its job in "target_uri" too.
    ASSERT_TRUE(paas->post(java + "/restoredbackups/",
                           "{\"backupId\": \"" + backup.strBackupId + "\", \"forceScaleIn\": \"true\"}", response))
        << response;
    // The reply is parsed by hand to compare its "target_uri" with the "location" header: both
    // must name the same job, so that a client may use either.
    rapidjson::Document reply;
    reply.Parse(response.c_str());
    ASSERT_TRUE(reply.IsObject() && reply.HasMember("target_uri")) << response;
    EXPECT_EQ(reply["target_uri"].GetString(), HeaderValue(*paas, "location"));
    EXPECT_EQ(Object<SJavaMySQLJobInfoLib>(*paas, PaasPathOf(reply["target_uri"].GetString())).strStatus, "COMPLETED");

    const std::string mysql = Psm("/services/MySQLCS/instances/mysql1");
    // The deletion distinguishes a missing backup id, 400, from an id that the service does not
    // have, 404. The accepted one relies on the generated MySQL service holding a backup "2001".
    EXPECT_FALSE(paas->post(mysql + "/deletedbackups/", "{}", response));
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 400);
    EXPECT_FALSE(paas->post(mysql + "/deletedbackups/", "{\"backupId\": \"9999\"}", response));
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 404);
    EXPECT_FALSE(paas->post(mysql + "/backups/", "{\"full\": \"true\"}", response));  // Java only
    EXPECT_EQ(paas->getLastHTTPErrorCode(), 400);
    ASSERT_TRUE(paas->post(mysql + "/deletedbackups/", "{\"backupId\": \"2001\"}", response)) << response;
    // The result is dropped; the read moves the deletion job on before the state is looked at. The
    // check below takes the MySQL service by its place, index 1, so it depends on the order in
    // which the tenancy was generated.
    Object<SJavaMySQLJobInfoLib>(*paas, PaasPathOf(HeaderValue(*paas, "location")));
    EXPECT_TRUE(tenancy->Snapshot().paasServices[1].backups.empty());
}

}  // namespace
