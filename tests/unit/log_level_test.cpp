#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"
#include "transport/OracleCloudClassicConnection.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

class ResponseLoggingClassic : public COracleCloudClassicConnection {
public:
    ResponseLoggingClassic() : COracleCloudClassicConnection(nullptr) {}
    using COracleCloudClassicConnection::bLogResponsesAtLevel0;
};

class ResponseLoggingOci : public COracleCloudInfrastructureConnection {
public:
    ResponseLoggingOci() : COracleCloudInfrastructureConnection(nullptr) {}
    using COracleCloudInfrastructureConnection::bLogResponsesAtLevel0;
};

}  // namespace

TEST(LogLevel, EnabledFollowsTheLevelAndClampsAsDebugLvl) {
    LogCapture log(0);
    const struct {
        int set;
        int asked;
        bool enabled;
    } cases[] = {
        {0, 0, true}, {0, 1, false}, {0, -5, true},  {2, 2, true},   {2, 3, false},
        {7, 7, true}, {7, 12, true}, {6, 12, false}, {-1, 0, false},
    };
    for (const auto& c : cases) {
        ocsdk::log::SetLevel(c.set);
        EXPECT_EQ(ocsdk::log::Enabled(c.asked), c.enabled) << c.set << " " << c.asked;
        OtEvent().DebugLvl("fn()", c.asked, "line");
        EXPECT_EQ(log.Lines().size(), c.enabled ? 1u : 0u) << c.set << " " << c.asked;
        log.Clear();
    }
}

// A response line appears, unchanged, exactly when its level is kept; a
// body naming a password never does.
template <typename Connection>
void CheckResponseLines() {
    const std::string url = "https://h/20160918/instances";
    for (int atLevel0 = 0; atLevel0 < 2; ++atLevel0) {
        for (int captured = 0; captured <= 2; ++captured) {
            SCOPED_TRACE(std::to_string(atLevel0) + " " + std::to_string(captured));
            Connection conn;
            conn.bLogResponsesAtLevel0 = atLevel0 != 0;
            const int lineLevel = atLevel0 ? 0 : 2;
            LogCapture log(captured);
            conn.LogResponse(url, R"([{"id":"a"}])");
            conn.LogResponse(url, R"({"adminPassWord":"x"})");
            if (captured < lineLevel) {
                EXPECT_TRUE(log.Lines().empty()) << log.Text();
                continue;
            }
            ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
            EXPECT_EQ(log.Lines()[0].level, lineLevel);
            EXPECT_EQ(log.Lines()[0].text, "Response from [" + url + "]:\n[{\"id\":\"a\"}] ");
        }
    }
}

TEST(LogLevel, ResponseLinesOfBothConnections) {
    CheckResponseLines<ResponseLoggingOci>();
    CheckResponseLines<ResponseLoggingClassic>();
}
