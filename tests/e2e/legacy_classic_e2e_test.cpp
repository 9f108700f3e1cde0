// The legacy Classic classes end to end against a small Compute Classic
// account on the fake Classic cloud: one listing with a new login in the
// middle, and one instance's life from its launch plan to its deletion.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "e2e/ClassicStacks.h"
#include "json/json_spirit.h"

using namespace fakecloud;
using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

const char kDirectoryType[] = "application/oracle-compute-v3+directory+json";

Reply ClassicError(int status, const std::string& message) {
    return Reply::Json(status, "{\"message\": \"" + message + "\"}");
}

// Instances of one user with their lifecycle: a launched instance reads
// "starting" twice, then "running" with its IP address; a deleted one reads
// "stopping" once, then is gone. Reboot requests complete at their second
// read. Bodies are checked as the service checks them.
class ComputeAccount {
public:
    ComputeAccount(FakeClassicCloud& cloud, std::string domain, std::string user)
        : m_cloud(cloud), m_container("Compute-" + domain), m_account("/" + m_container + "/" + user) {
        Add(m_account + "/web/1", "running", "10.0.0.1");
        Add("/" + m_container + "/ops/batch/2", "stopped", "");
        cloud.RouteCompute("GET", "/instance/", [this](const RecordedRequest& r, const Captures&) { return Get(r); });
        cloud.RouteCompute("POST", "/launchplan/", [this](const RecordedRequest& r, const Captures&) { return Launch(r); });
        cloud.RouteCompute("PUT", "/instance/", [this](const RecordedRequest& r, const Captures&) { return Power(r); });
        cloud.RouteCompute("DELETE", "/instance/", [this](const RecordedRequest& r, const Captures&) { return Delete(r); });
        cloud.RouteCompute("POST", "/rebootinstancerequest/",
                           [this](const RecordedRequest& r, const Captures&) { return Reboot(r); });
        cloud.RouteCompute("GET", "/rebootinstancerequest/",
                           [this](const RecordedRequest& r, const Captures&) { return RebootState(r); });
        cloud.RouteCompute("GET", "/ip/association/", [this](const RecordedRequest& r, const Captures&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& i : m_instances)
                if (r.query == "vcable=" + i.first + "/vcable/" && !i.second.ip.empty())
                    return Reply::Json(200, R"({"result": [{"ip": "129.213.0.9", "vcable": ")" + i.first + R"("}]})");
            return Reply::Json(200, R"({"result": []})");
        });
        cloud.RouteCompute("GET", "/storage/attachment/",
                           [](const RecordedRequest&, const Captures&) { return Reply::Json(200, R"({"result": []})"); });
    }

    std::string Account() const { return m_account; }
    // When set, the next request after the identity-domain listing finds its
    // session expired.
    std::atomic<bool> expireAfterDomainListing{false};
    std::string desiredState;

private:
    struct Vm {
        std::string state, ip;
        int reads = 0;
        bool deleting = false;
    };

    void Add(const std::string& name, const std::string& state, const std::string& ip) {
        m_instances[name] = Vm{state, ip};
    }
    std::string Json(const std::string& name, const Vm& vm) const {
        return R"({"name": ")" + name + R"(", "shape": "oc3", "state": ")" + vm.state + R"(", "ip": ")" + vm.ip +
               R"(", "vcable_id": ")" + name + R"(/vcable", "label": "x"})";
    }

    Reply Get(const RecordedRequest& r) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool directory = r.Header("Accept") == kDirectoryType;
        if (directory && r.path == "/instance/") return Names({"/" + m_container + "/"});
        if (directory && r.path == "/instance/" + m_container + "/") {
            if (expireAfterDomainListing) m_cloud.ExpireSessionOnce();
            return Names({m_account + "/", "/" + m_container + "/ops/"});
        }
        if (directory) return ClassicError(404, "No such container");
        std::string name = r.path.substr(std::string("/instance").size());
        const bool list = !name.empty() && name.back() == '/';
        if (list) name.pop_back();
        std::string listed;
        for (auto& i : m_instances) {
            if (i.first != name && i.first.compare(0, name.size() + 1, name + "/") != 0) continue;
            if (i.first == name) Advance(i.second);
            if (i.second.state == "gone") continue;
            listed += (listed.empty() ? "" : ", ") + Json(i.first, i.second);
            if (!list) return Reply::Json(200, listed);
        }
        if (!list) return ClassicError(404, "No such instance");
        return Reply::Json(200, "{\"result\": [" + listed + "]}");
    }

    void Advance(Vm& vm) {
        ++vm.reads;
        if (vm.deleting) {
            vm.state = vm.reads > 1 ? "gone" : "stopping";
        } else if (vm.state == "starting" && vm.reads > 2) {
            vm.state = "running";
            vm.ip = "10.0.0.9";
        }
    }

    Reply Launch(const RecordedRequest& r) {
        json_spirit::mValue body;
        if (r.path != "/launchplan" + m_account + "/" || !json_spirit::read(r.body, body) ||
            body.type() != json_spirit::obj_type || !body.get_obj().count("instances"))
            return ClassicError(400, "Bad launch plan");
        const json_spirit::mObject& instance = body.get_obj().at("instances").get_array().at(0).get_obj();
        const std::string name = instance.at("name").get_str() + "/8c1d6f0e";
        if (name.compare(0, m_account.size() + 1, m_account + "/") != 0 || !instance.count("imagelist") ||
            !instance.count("shape"))
            return ClassicError(400, "Bad instance");
        std::lock_guard<std::mutex> lock(m_mutex);
        Add(name, "starting", "");
        return Reply::Json(201, "{\"instances\": [" + Json(name, m_instances[name]) + "]}");
    }

    Reply Power(const RecordedRequest& r) {
        json_spirit::mValue body;
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string name = r.path.substr(std::string("/instance").size());
        if (!m_instances.count(name)) return ClassicError(404, "No such instance");
        if (!json_spirit::read(r.body, body) || body.type() != json_spirit::obj_type ||
            !body.get_obj().count("desired_state"))
            return ClassicError(400, "Bad power request");
        desiredState = body.get_obj().at("desired_state").get_str();
        return Reply::Json(200, Json(name, m_instances[name]));
    }

    Reply Delete(const RecordedRequest& r) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_instances.find(r.path.substr(std::string("/instance").size()));
        if (!r.body.empty() || it == m_instances.end() || it->second.state == "gone")
            return ClassicError(404, "No such instance");
        it->second.deleting = true;
        it->second.reads = 0;
        return Reply::Json(204, "");
    }

    Reply Reboot(const RecordedRequest& r) {
        json_spirit::mValue body;
        if (!json_spirit::read(r.body, body) || body.type() != json_spirit::obj_type) return ClassicError(400, "Bad");
        const json_spirit::mObject& o = body.get_obj();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!o.count("instance") || !m_instances.count(o.at("instance").get_str()) || !o.count("hard") ||
            o.at("hard").type() != json_spirit::bool_type)
            return ClassicError(400, "Bad reboot request");
        m_reboot = o.at("instance").get_str() + "/reboot1";
        m_rebootReads = 0;
        return Reply::Json(201, R"({"name": ")" + m_reboot + R"(", "state": "queued", "hard": true})");
    }

    Reply RebootState(const RecordedRequest& r) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (r.path != "/rebootinstancerequest" + m_reboot) return ClassicError(404, "No such request");
        const std::string state = ++m_rebootReads > 1 ? "complete" : "processing";
        return Reply::Json(200, R"({"name": ")" + m_reboot + R"(", "state": ")" + state + R"("})");
    }

    static Reply Names(const std::vector<std::string>& names) {
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
        return Reply::Json(200, "{\"result\": [" + out + "]}");
    }

    FakeClassicCloud& m_cloud;
    std::string m_container, m_account;
    std::mutex m_mutex;
    std::map<std::string, Vm> m_instances;
    std::string m_reboot;
    int m_rebootReads = 0;
};

class LegacyClassicE2E : public ClassicStackTest<LegacyClassicStack> {
protected:
    ComputeAccount account{cloud, cloud.account().identityDomain, cloud.account().user};
};

TEST_F(LegacyClassicE2E, ListingWithANewLoginInTheMiddle) {
    ASSERT_TRUE(ConnectCompute());
    account.expireAfterDomainListing = true;
    std::vector<SVMInfoLib> vms;
    ASSERT_TRUE(queries->GetVMInfoList(vms, 0));
    EXPECT_EQ(Names(vms), (std::vector<std::string>{"web", "batch"}));
    EXPECT_EQ(cloud.Logins(), 2);
    account.expireAfterDomainListing = false;

    std::vector<SHostInfoLib> hosts;
    ASSERT_TRUE(queries->GetHostInfoList(hosts, 0));
    EXPECT_EQ(Names(hosts), (std::vector<std::string>{cloud.account().user, "ops"}));
}

TEST_F(LegacyClassicE2E, InstanceLifeFromLaunchPlanToDeletion) {
    ASSERT_TRUE(ConnectCompute());
    SVMInfoLib vm;
    vm.strName = "vm1";
    vm.strShape = "oc3";
    ASSERT_TRUE(ops->DeployVM(vm, "OL_7.2"));
    EXPECT_EQ(vm.strLifecycleState, "running");
    const std::string full = account.Account() + "/vm1/8c1d6f0e";
    EXPECT_EQ(vm.strFullName, "instance" + full);

    // Looked up by its full name, with its public address.
    SVMInfoLib found;
    ASSERT_TRUE(queries->GetVMInfo("", full, found, VM_PROP_ALL));
    EXPECT_EQ(found.strState, "running");
    EXPECT_EQ(found.strIpAddress, "129.213.0.9");
    EXPECT_EQ(found.nAttachedVolumeCount, 0);

    ASSERT_TRUE(ops->RebootInstance(full));
    ASSERT_TRUE(ops->PowerOffInstance(full));
    EXPECT_EQ(account.desiredState, "shutdown");
    ASSERT_TRUE(ops->DeleteVM("vm1", full, true));
    EXPECT_FALSE(queries->GetVMInfo("", full, found, 0));

    // Every wait slept on the virtual clock: three for the launch, two for
    // the reboot, two for the deletion.
    EXPECT_EQ(clock.SleepsMs().size(), 7u);
}

}  // namespace
