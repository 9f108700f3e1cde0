/*
 * Checks how COracleCloudParser turns JSON text into records: which body shapes each parse form
 * accepts, what it leaves in the caller's output and what it logs. A keyed list with the wrong
 * shape just returns false, while an exception during conversion is caught, logged together with
 * the body and turned into false, with earlier records kept. ThrowingParser provokes such
 * exceptions by overriding conversions that the base class templates call. Each test builds its
 * own parser, and a LogCapture is created before the calls whose log lines it has to collect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "parsing/OracleCloudParser.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using ocsdk_test::Ids;
using ocsdk_test::LogCapture;
using ocsdk_test::Names;

namespace {

// A parser whose conversions of one record type fail the way a faulty
// derived parser might.
class ThrowingParser : public COracleCloudParser {
public:
    using COracleCloudParser::Convert;
    using COracleCloudParser::ConvertQueryItem;

    // Declaring one Convert overload here would hide the inherited ones, hence the
    // using-declarations above. The base conversion runs first, so the record is already filled
    // when the exception leaves. The state text picks the failure: "range" throws a standard
    // exception with a message, "odd" throws an int, which a handler for std::exception would not
    // catch.
    bool Convert(const json_spirit::mObject& obj, SRebootInstanceReqInfoLib& rec) override {
        COracleCloudParser::Convert(obj, rec);
        if (rec.strState == "range") throw std::out_of_range("index out of range");
        if (rec.strState == "odd") throw 42;
        return true;
    }
    // An item without an identifier, such as {}, reads as an empty string and throws, which gives
    // the query form a failing element.
    bool ConvertQueryItem(const json_spirit::mObject& obj, SNetworkInfoLib& rec) override {
        rec.strId = NqJson::GetStringValue(obj, "identifier");
        if (rec.strId.empty()) throw std::logic_error("no identifier");
        return true;
    }
};

}  // namespace

// Elements that are not objects are skipped without failing the list, so 7, "x" and null leave
// just a and b. An empty array is a success, but a missing key, a non-array value, a top-level
// array and unparsable text all return false.
TEST(ParserCoreTest, KeyedListForms) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::string> names;
    } cases[] = {
        {R"({"result": []})", true, {}},
        {R"({"result": [{"name": "a"}, 7, "x", null, {"name": "b"}]})", true, {"a", "b"}},
        {R"({"result": 5})", false, {}},
        {R"({"other": []})", false, {}},
        {R"({})", false, {}},
        {R"([{"name": "a"}])", false, {}},
        {R"(not json)", false, {}},
        {R"()", false, {}},
    };
    COracleCloudParser parser;
    for (const auto& c : cases) {
        // A fresh capture per case keeps one case's lines from counting against the next.
        LogCapture log;
        std::vector<SRebootInstanceReqInfoLib> out;
        EXPECT_EQ(parser.ParseList(c.text, "result", out), c.ok) << c.text;
        EXPECT_EQ(Names(out), c.names) << c.text;
        // Even text that is not JSON at all must stay silent here; log lines are for exceptions.
        EXPECT_TRUE(log.Lines().empty()) << c.text << "\n" << log.Text();
    }
}

// Callers may gather several responses in one vector, so no form may clear it first. One record is
// there at the start, and the three calls add one, two and one, giving five in call order.
TEST(ParserCoreTest, ListsAppendToTheCallersVector) {
    COracleCloudParser parser;
    std::vector<SRebootInstanceReqInfoLib> out(1);
    out[0].strName = "kept";
    ASSERT_TRUE(parser.ParseList(R"({"result": [{"name": "a"}]})", "result", out));
    ASSERT_TRUE(parser.ParseList(R"([{"name": "b"}, {"name": "c"}])", out));
    // Naming the vector type selects the path form; a bare pair of literals in braces can also
    // construct a std::string from two pointers.
    ASSERT_TRUE(parser.ParseList(R"({"x": [{"y": [{"name": "d"}]}]})", std::vector<std::string>{"x", "y"}, out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"kept", "a", "b", "c", "d"}));
}

TEST(ParserCoreTest, TopLevelListNeedsAnArray) {
    COracleCloudParser parser;
    std::vector<SRebootInstanceReqInfoLib> out;
    // The same body succeeds in the keyed form; without a key the root itself has to be the array.
    EXPECT_FALSE(parser.ParseList(R"({"result": [{"name": "a"}]})", out));
    EXPECT_TRUE(parser.ParseList(R"([])", out));
    EXPECT_TRUE(out.empty());
}

TEST(ParserCoreTest, SingleObject) {
    COracleCloudParser parser;
    SRebootInstanceReqInfoLib rec;
    EXPECT_FALSE(parser.ParseObject(R"([1,2])", rec));
    EXPECT_FALSE(parser.ParseObject(R"(<html></html>)", rec));
    // Neither rejected body may have touched the record.
    EXPECT_TRUE(rec.strName.empty());
    EXPECT_TRUE(parser.ParseObject(R"({"name": "/C/u/r", "state": "queued"})", rec));
    EXPECT_EQ(rec.strName, "/C/u/r");
    EXPECT_EQ(rec.strState, "queued");
}

// One element is not enough: it must also be an object, so [7] fails like an empty array or a
// pair. On each failure the record keeps its earlier content.
TEST(ParserCoreTest, SingleObjectUnderKeyNeedsExactlyOne) {
    COracleCloudParser parser;
    struct Case {
        const char* text;
        bool ok;
        const char* name;
    } cases[] = {
        {R"({"result": [{"name": "only"}]})", true, "only"},
        {R"({"result": [{"name": "a"}, {"name": "b"}]})", false, "before"},
        {R"({"result": []})", false, "before"},
        {R"({"result": [7]})", false, "before"},
        {R"({})", false, "before"},
    };
    for (const auto& c : cases) {
        SRebootInstanceReqInfoLib rec;
        // A non-empty starting value makes an unwanted reset visible, which a default record would
        // not show.
        rec.strName = "before";
        EXPECT_EQ(parser.ParseObject(c.text, "result", rec), c.ok) << c.text;
        EXPECT_EQ(rec.strName, c.name) << c.text;
    }
    // The legacy job status reads its one object back as text.
    std::string status;
    EXPECT_TRUE(parser.ParseObject(R"({"items": [{"b": 2, "a": "x"}]})", "items", status));
    // The text is written anew rather than cut from the input: mObject is a sorted map, so "a"
    // comes before "b" and the spaces are gone.
    EXPECT_EQ(status, R"({"a":"x","b":2})");
}

TEST(ParserCoreTest, PathFormFollowsTheLastObjectOfEachArray) {
    COracleCloudParser parser;
    // The walk enters the second oplan, as it is the last object there. In its "objects" array the
    // trailing string is skipped, so the entry with c/3 and d/4 is the last object. Its
    // "instances" array is the final key and is read in full, giving two records, while a/1 and
    // b/2 are never reached.
    const char* body = R"({"oplans": [
        {"objects": [{"instances": [{"name": "/C/u/a/1"}]}]},
        {"objects": [{"instances": [{"name": "/C/u/b/2"}]},
                     {"instances": [{"name": "/C/u/c/3"}, {"name": "/C/u/d/4"}]},
                     "not an object"]}]})";
    const std::vector<std::string> path{"oplans", "objects", "instances"};
    std::vector<SVMInfoLib> vms;
    ASSERT_TRUE(parser.ParseList(body, path, vms));
    ASSERT_EQ(vms.size(), 2u);
    EXPECT_EQ(vms[0].strFullName, "/C/u/c/3");
    EXPECT_EQ(vms[1].strFullName, "/C/u/d/4");

    // An empty path, a missing key, an object where an array is expected and a root that is an
    // array all fail. In the success case "a" holds no objects, so "b" is still looked up in the
    // root and yields one record.
    struct Case {
        const char* text;
        std::vector<std::string> path;
        bool ok;
        size_t count;
    } cases[] = {
        {body, {}, false, 0},
        {body, {"oplans", "missing"}, false, 0},
        {R"({"oplans": {"objects": []}})", {"oplans", "objects"}, false, 0},
        // An array without objects keeps the current object for the next key.
        {R"({"a": [1, 2], "b": [{"name": "x"}]})", {"a", "b"}, true, 1},
        {R"([])", {"a"}, false, 0},
    };
    for (const auto& c : cases) {
        std::vector<SVMInfoLib> out;
        EXPECT_EQ(parser.ParseList(c.text, c.path, out), c.ok) << c.text;
        EXPECT_EQ(out.size(), c.count) << c.text;
    }
}

TEST(ParserCoreTest, DirectoryNamesBecomeHosts) {
    COracleCloudParser parser;
    std::vector<SHostInfoLib> hosts;
    // Each string becomes one host: the trailing slash is dropped for the id and the last segment
    // is the name, so "/Compute-acme/jdoe/" gives "/Compute-acme/jdoe" and "jdoe". Empty and "/"
    // entries are not skipped; they add hosts with an empty id, which makes four.
    ASSERT_TRUE(
        parser.ParseList(R"({"result": ["/Compute-acme/jdoe/", "/Compute-acme/ann", "", "/"]})", "result", hosts));
    ASSERT_EQ(hosts.size(), 4u);
    EXPECT_EQ(hosts[0].strName, "jdoe");
    EXPECT_EQ(hosts[0].strId, "/Compute-acme/jdoe");
    EXPECT_EQ(hosts[1].strName, "ann");
    EXPECT_EQ(hosts[1].strId, "/Compute-acme/ann");
    EXPECT_EQ(hosts[2].strId, "");
    EXPECT_EQ(hosts[3].strId, "");

    LogCapture log;
    std::vector<SHostInfoLib> partial;
    // Here a non-string element raises an exception instead of being skipped as in object lists.
    // The loop ends at 5, so /C/a/ is kept and /C/b/ is never read.
    EXPECT_FALSE(parser.ParseList(R"({"result": ["/C/a/", 5, "/C/b/"]})", "result", partial));
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(partial[0].strName, "a");
    EXPECT_TRUE(log.Contains("Exception parsing json list [result] - ")) << log.Text();
}

TEST(ParserCoreTest, ComputeNodesAreATopLevelArrayWhateverTheKey) {
    COracleCloudParser parser;
    std::vector<SOracleDBComputeNodeLib> nodes;
    EXPECT_TRUE(parser.ParseList(R"([{"hostname": "db1"}, {"hostname": "db2"}])", "ignored", nodes));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1].strHostname, "db2");
    // This record type ignores the key even when it matches, so a wrapped array is refused and the
    // two earlier nodes remain.
    EXPECT_FALSE(parser.ParseList(R"({"ignored": [{"hostname": "db3"}]})", "ignored", nodes));
    EXPECT_EQ(nodes.size(), 2u);
}

TEST(ParserCoreTest, StringLists) {
    COracleCloudParser parser;
    std::vector<std::string> names{"old"};
    EXPECT_TRUE(parser.ParseListAsStrings(R"({"result": ["/a", "/b"]})", "result", names));
    EXPECT_EQ(names, (std::vector<std::string>{"old", "/a", "/b"}));
    EXPECT_FALSE(parser.ParseListAsStrings(R"({"result": "x"})", "result", names));

    LogCapture log;
    std::vector<std::string> partial;
    const std::string body = R"({"result": ["/a", 3]})";
    // The number 3 ends the read with an exception, after "/a" was already appended.
    EXPECT_FALSE(parser.ParseListAsStrings(body, "result", partial));
    EXPECT_EQ(partial, (std::vector<std::string>{"/a"}));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, 0);
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // check.
    EXPECT_EQ(log.Lines()[0].text.rfind("Exception parsing json list [result] - ", 0), 0u) << log.Text();
    // The body follows the message on a new line of the same log entry.
    EXPECT_NE(log.Lines()[0].text.find("\n" + body), std::string::npos);
}

TEST(ParserCoreTest, QueryResultsUseTheItems) {
    COracleCloudParser classic;
    std::vector<SNetworkInfoLib> nets;
    EXPECT_FALSE(classic.ParseQueryResult(R"({"data": []})", nets));
    // The Classic parser has no query-item conversion but the items are still listed.
    EXPECT_TRUE(classic.ParseQueryResult(R"({"items": [{"identifier": "a"}, 1]})", nets));
    // The item conversion's result does not decide whether a record is appended: the object adds
    // one with an empty id, and the number 1 is skipped.
    ASSERT_EQ(nets.size(), 1u);
    EXPECT_EQ(nets[0].strId, "");

    ThrowingParser derived;
    nets.clear();
    EXPECT_TRUE(derived.ParseQueryResult(R"({"items": [{"identifier": "a"}, {"identifier": "b"}]})", nets));
    ASSERT_EQ(nets.size(), 2u);
    EXPECT_EQ(nets[1].strId, "b");
}

TEST(ParserCoreTest, OciOnlyRecordsOnTheClassicParser) {
    COracleCloudParser parser;
    SImageInfoLib image;
    image.strId = "untouched";
    // ParseObject hands the conversion's false on to the caller, and the record stays as it was.
    // The list form below ignores that answer and still counts two elements.
    EXPECT_FALSE(parser.ParseObject(R"({"id": "ocid1.image"})", image));
    EXPECT_EQ(image.strId, "untouched");
    // List templates still append what the conversion left.
    std::vector<SImageInfoLib> images;
    EXPECT_TRUE(parser.ParseList(R"([{"id": "a"}, {"id": "b"}])", images));
    EXPECT_EQ(images.size(), 2u);
}

// Each form logs its own line, names the template with its record type, and
// keeps the records appended before the error.
TEST(ParserCoreTest, ErrorsAreCaughtLoggedAndKeepPartialResults) {
    ThrowingParser parser;
    // A good record before the failing one shows what is kept; "c" after it shows that the loop
    // stops at the error.
    const std::string list = R"({"result": [{"name": "a"}, {"name": "b", "state": "range"}, {"name": "c"}]})";
    // The thrown int carries no message, so the expected prefix for this case ends at the dash.
    const std::string top = R"([{"name": "a"}, {"name": "b", "state": "odd"}])";
    const std::string path = R"({"p": [{"result": [{"name": "a"}, {"state": "range"}]}]})";
    const std::string items = R"({"items": [{"identifier": "a"}, {}]})";
    struct Case {
        const char* label;
        std::function<bool(std::vector<std::string>&)> run;
        std::string text;
        std::string prefix;
        std::vector<std::string> kept;
    };
    std::vector<Case> cases = {
        {"object",
         [&](std::vector<std::string>& kept) {
             SRebootInstanceReqInfoLib rec;
             bool ok = parser.ParseObject(R"({"name": "x", "state": "range"})", rec);
             // The record is read after the failure: its name was set before the throw and is not
             // rolled back.
             kept.push_back(rec.strName);
             return ok;
         },
         R"({"name": "x", "state": "range"})",
         "Exception parsing json object - index out of range\n",
         {"x"}},
        {"keyed",
         [&](std::vector<std::string>& kept) {
             std::vector<SRebootInstanceReqInfoLib> out;
             bool ok = parser.ParseList(list, "result", out);
             kept = Names(out);
             return ok;
         },
         list,
         "Exception parsing json list [result] - index out of range\n",
         {"a"}},
        {"top-level",
         [&](std::vector<std::string>& kept) {
             std::vector<SRebootInstanceReqInfoLib> out;
             bool ok = parser.ParseList(top, out);
             kept = Names(out);
             return ok;
         },
         top,
         "Exception parsing json list - ",
         {"a"}},
        {"path",
         [&](std::vector<std::string>& kept) {
             std::vector<SRebootInstanceReqInfoLib> out;
             bool ok = parser.ParseList(path, std::vector<std::string>{"p", "result"}, out);
             kept = Names(out);
             return ok;
         },
         path,
         "Exception parsing json - index out of range\n",
         {"a"}},
        {"query",
         [&](std::vector<std::string>& kept) {
             std::vector<SNetworkInfoLib> out;
             bool ok = parser.ParseQueryResult(items, out);
             kept = Ids(out);
             return ok;
         },
         items,
         "Exception parsing json list - no identifier\n",
         {"a"}},
    };
    for (auto& c : cases) {
        LogCapture log;
        std::vector<std::string> kept;
        EXPECT_FALSE(c.run(kept)) << c.label;
        EXPECT_EQ(kept, c.kept) << c.label;
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.label << "\n" << log.Text();
        EXPECT_EQ(lines[0].level, 0) << c.label;
        EXPECT_EQ(lines[0].text.rfind(c.prefix, 0), 0u) << c.label << ": " << lines[0].text;
        // The entry must end with the complete body, so its tail of the same length is compared.
        EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - c.text.size()), c.text) << c.label;
        // The logged function has to be a full signature, because the record type that names the
        // template instance is searched for in it below.
        EXPECT_NE(lines[0].func.find("COracleCloudParser::Parse"), std::string::npos) << lines[0].func;
        const char* type = std::string(c.label) == "query" ? "SNetworkInfoLib" : "SRebootInstanceReqInfoLib";
        EXPECT_NE(lines[0].func.find(type), std::string::npos) << lines[0].func;
    }
}

TEST(ParserCoreTest, ParseErrorLinesHideTextsMentioningPasswords) {
    COracleCloudParser parser;
    // The disk size "10G" makes the parse fail after the text was read.
    const std::string failing = R"("storage_attachments": [{"size": "10G"}])";
    // The word "password" in any letter case, in a key or in a value, withholds the whole body
    // rather than one field. "pass" and "word" as separate key and value do not match, so that
    // body is logged in full.
    struct Case {
        std::string text;
        bool hidden;
    } cases[] = {
        {R"({"shape": "oc3", "attributes": {"userdata": {"administrator_password": "s3cret"}}, )" + failing + "}",
         true},
        {R"({"shape": "oc3", "note": "PassWord", )" + failing + "}", true},
        {R"({"shape": "oc3", "PASSWORD_HINT": "s3cret", )" + failing + "}", true},
        {R"({"shape": "oc3", "pass": "word", )" + failing + "}", false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        SVMInfoLib vm;
        EXPECT_FALSE(parser.ParseObject(c.text, vm)) << c.text;
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.text;
        const std::string& line = lines[0].text;
        // The line break after the message is present even when the body is withheld, so the text
        // behind it is then empty.
        ASSERT_NE(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.substr(line.find('\n') + 1), c.hidden ? std::string() : c.text) << line;
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }
}

TEST(ParserCoreTest, NonStandardExceptionsAreCaughtToo) {
    ThrowingParser parser;
    LogCapture log;
    SRebootInstanceReqInfoLib rec;
    // The int thrown for "odd" must not escape ParseObject; it becomes false and a log line like
    // any standard exception.
    EXPECT_FALSE(parser.ParseObject(R"({"state": "odd"})", rec));
    EXPECT_TRUE(log.Contains("Exception parsing json object - ")) << log.Text();
}

TEST(ParserCoreTest, DerivedOverridesAreReachedThroughTheTemplates) {
    ThrowingParser parser;
    LogCapture log;
    std::vector<SRebootInstanceReqInfoLib> out;
    // The override's own failure shows that it, not the base, ran.
    EXPECT_FALSE(parser.ParseList(R"([{"state": "range"}])", out));
    // Inherited conversions stay reachable beside the override.
    SMessageInfoLib msg;
    EXPECT_TRUE(parser.ParseObject(R"({"message": "m"})", msg));
    // The message is stored as JSON text, so a string value keeps its quotes.
    EXPECT_EQ(msg.strMessage, "\"m\"");
}

TEST(ParserCoreTest, NestedTemplates) {
    COracleCloudParser parser;
    json_spirit::mObject obj;
    ASSERT_TRUE(NqJson::Unserialize(
        R"({"keys": ["/C/u/k1", 5, {"name": "x"}, "/C/u/k2"], "objs": [{"name": "r"}, "s"], "one": {"name": "n"}})",
        obj));

    std::vector<SKeyPairInfoLib> keys;
    // Unlike the string forms of ParseList, the nested one skips elements that are not strings: 5
    // and the object are passed over and two keys remain. The name is the part after the last
    // slash.
    EXPECT_TRUE(parser.ConvertNestedListString(obj, "keys", keys));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].strName, "k2");
    // An object where an array is expected fails just like a missing member, and neither failure
    // changes the keys already read.
    EXPECT_FALSE(parser.ConvertNestedListString(obj, "one", keys));
    EXPECT_FALSE(parser.ConvertNestedListString(obj, "missing", keys));
    EXPECT_EQ(keys.size(), 2u);

    std::vector<SRebootInstanceReqInfoLib> reqs;
    EXPECT_TRUE(parser.ConvertNestedList(obj, "objs", reqs));
    EXPECT_EQ(Names(reqs), (std::vector<std::string>{"r"}));
    EXPECT_FALSE(parser.ConvertNestedList(obj, "missing", reqs));

    // The answer says whether the member was there, not what the conversion said.
    SOCIDbBackupConfigLib config;
    EXPECT_TRUE(parser.ConvertNestedObject(obj, "one", config));
    // A member that exists but is an array does not count as a nested object.
    EXPECT_FALSE(parser.ConvertNestedObject(obj, "keys", config));
    SRebootInstanceReqInfoLib one;
    EXPECT_TRUE(parser.ConvertNestedObject(obj, "one", one));
    EXPECT_EQ(one.strName, "n");
}

// The result is what follows the last slash, so a text without a slash gives an empty string
// rather than itself, and a trailing slash leaves nothing to return.
TEST(ParserCoreTest, ShortNames) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"", ""}, {"vol1", ""}, {"/Compute-acme/jdoe/", ""}, {"/Compute-acme/jdoe/vol1", "vol1"}, {"/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(COracleCloudParser::GetRSubStrFromLastSlash(c.text), c.want) << c.text;
}
