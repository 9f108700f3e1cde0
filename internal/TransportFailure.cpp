#include "internal/TransportFailure.h"

namespace OracleCloudSDKWrapper {
namespace internal {

namespace {

std::string& Line() {
    thread_local std::string line;
    return line;
}

}  // namespace

void SetThreadTransportFailure(const std::string& line) { Line() = line; }

const std::string& ThreadTransportFailure() { return Line(); }

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
