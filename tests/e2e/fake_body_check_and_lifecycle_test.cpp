// The fake clouds' shared request-body check and per-read lifecycle.
#include <gtest/gtest.h>

#include "fakecloud/FakeBodyCheck.h"
#include "fakecloud/FakeLifecycle.h"

using namespace fakecloud;

namespace {

// Runs tables of request bodies through CheckJsonBody and tables of state schedules through the
// lifecycle functions. A body check returns an empty reason on acceptance and otherwise a text
// naming the member, with its path when nested. An accepted body leaves its parsed document
// behind, from which the Body readers take values or fall back to a default. The lifecycle test
// schedules states once and then reads until each expected state has been compared.
TEST(FakeBodyCheckTest, RefusesWhatTheServicesRefuse) {
    // One field of nearly each kind, so a row can break one rule while the other members stay
    // valid or absent.
    const std::vector<BodyField> fields = {
        Required("name", BodyKind::Text),
        Optional("size", BodyKind::NumberOrText),
        Optional("on", BodyKind::FlagOrText),
        Optional("keys", BodyKind::Texts),
        Optional("tags", BodyKind::AnyObject),
        Optional("home", BodyKind::Object, {Required("version", BodyKind::Text), Optional("n", BodyKind::Number)}),
    };
    // Null counts as absent: it passes for the optional size but makes the required name missing.
    // Numbers and flags may come as text only if the text reads as one, so "5O", with a letter O,
    // and "yes" are refused.
    struct Case {
        const char* body;
        const char* why;  // empty: accepted
    } cases[] = {
        {R"({"name": "a"})", ""},
        {R"({"name": "a", "size": "50", "on": "true", "keys": ["k1", "k2"], "tags": {"x": 1}})", ""},
        {R"({"name": "a", "size": 50, "on": false, "keys": "k", "home": {"version": "19", "n": 2}})", ""},
        {R"({"name": "a", "size": null})", ""},
        {R"([])", "The request body is not a JSON object"},
        {R"({"name": )", "The request body is not a JSON object"},
        {R"({})", "Missing required member name"},
        {R"({"name": null})", "Missing required member name"},
        {R"({"name": "a", "extra": 1})", "Unknown member extra"},
        {R"({"name": 1})", "name must be a string"},
        {R"({"name": "a", "size": "5O"})", "size must be a number"},
        {R"({"name": "a", "on": "yes"})", "on must be a boolean"},
        {R"({"name": "a", "keys": ["k", 1]})", "keys must be a string or an array of strings"},
        {R"({"name": "a", "home": {}})", "Missing required member home.version"},
        {R"({"name": "a", "home": {"version": "19", "x": 1}})", "Unknown member home.x"},
        {R"({"name": "a", "home": {"version": "19", "n": "2"}})", "home.n must be a number"},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc;
        EXPECT_EQ(CheckJsonBody(c.body, fields, doc), c.why) << c.body;
    }

    rapidjson::Document doc;
    // The readers below need the document that an accepted check fills, hence the fatal assertion.
    ASSERT_EQ(CheckJsonBody(R"({"name": "a", "size": "64", "on": "true", "keys": "k"})", fields, doc), "");
    EXPECT_EQ(BodyText(doc, "name"), "a");
    // The body holds the text "64", which the reader turns into a number.
    EXPECT_EQ(BodyNumber(doc, "size", 0), 64);
    EXPECT_EQ(BodyNumber(doc, "absent", 7), 7);
    // The default is false, so the true can only come from the text "true" in the body.
    EXPECT_TRUE(BodyFlag(doc, "on", false));
    // A lone text reads as a list of one.
    EXPECT_EQ(BodyTexts(doc, "keys"), std::vector<std::string>{"k"});
    // An absent object is a null pointer, which a caller has to test before looking inside.
    EXPECT_EQ(BodyMember(doc, "home"), nullptr);
}

// Arrays that must hold one kind of element; the elements of Objects are
// checked against the members, and the reason names the element.
TEST(FakeBodyCheckTest, ArraysOfOneKind) {
    // Unlike Texts in the test above, TextArray does not take a lone string, and Numbers does not
    // take numbers written as text.
    const std::vector<BodyField> fields = {
        Optional("names", BodyKind::TextArray),
        Optional("order", BodyKind::Numbers),
        Optional("disks", BodyKind::Objects, {Required("index", BodyKind::Number), Optional("volume", BodyKind::Text)}),
    };
    // Elements are counted from zero: in the row with two disks where the second lacks its index,
    // the first passes and the reason names disks[1].index.
    struct Case {
        const char* body;
        const char* why;
    } cases[] = {
        {R"({"names": [], "order": [1, 2.5], "disks": []})", ""},
        {R"({"names": ["a", "b"], "disks": [{"index": 1, "volume": "v"}, {"index": 2}]})", ""},
        {R"({"names": "a"})", "names must be an array of strings"},
        {R"({"names": ["a", 1]})", "names must be an array of strings"},
        {R"({"order": ["1"]})", "order must be an array of numbers"},
        {R"({"disks": {"index": 1}})", "disks must be an array of objects"},
        {R"({"disks": [{"index": 1}, "v"]})", "disks must be an array of objects"},
        {R"({"disks": [{"index": 1}, {"volume": "v"}]})", "Missing required member disks[1].index"},
        {R"({"disks": [{"index": 1, "size": 2}]})", "Unknown member disks[0].size"},
        {R"({"disks": [{"index": "1"}]})", "disks[0].index must be a number"},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc;
        EXPECT_EQ(CheckJsonBody(c.body, fields, doc), c.why) << c.body;
    }
}

TEST(FakeLifecycleTest, EachReadTakesOneScheduledState) {
    // With two polls per step the first read still sees PROVISIONING, the second takes STARTING,
    // the third keeps it and the fourth takes RUNNING. The last state then stays for later reads.
    // A count of 0 shows the state on the first read, as 1 does.
    struct Case {
        std::vector<std::string> steps;
        int pollsPerStep;
        std::vector<std::string> reads;  // states seen by successive reads; kLifecycleGone: gone
    } cases[] = {
        {{"RUNNING"}, 1, {"RUNNING", "RUNNING"}},
        {{"STARTING", "RUNNING"}, 2, {"PROVISIONING", "STARTING", "STARTING", "RUNNING", "RUNNING"}},
        {{"FAULTY"}, 0, {"FAULTY"}},
        {{"TERMINATED", kLifecycleGone}, 1, {"TERMINATED", kLifecycleGone}},
    };
    for (const auto& c : cases) {
        std::string state = "PROVISIONING";
        // A leftover from an earlier schedule. It appears in no expected list, so scheduling has
        // to replace the queue, not append to it.
        std::deque<std::string> upcoming = {"stale"};
        ScheduleLifecycle(upcoming, state, c.steps, c.pollsPerStep);
        std::vector<std::string> seen;
        // AdvanceLifecycle returns false once the resource is gone, and the marker is recorded in
        // place of the state.
        for (size_t i = 0; i < c.reads.size(); ++i)
            seen.push_back(AdvanceLifecycle(state, upcoming) ? state : kLifecycleGone);
        EXPECT_EQ(seen, c.reads) << c.steps.back() << " x" << c.pollsPerStep;
    }
}

}  // namespace
