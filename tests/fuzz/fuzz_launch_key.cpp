// The SSH key text of an OCI launch, through prepareInstanceJson (nothing is
// sent). A key text that builds a request gives one authorized-key line:
// "ssh-rsa " and the public lines and comment, without line breaks; nothing
// after the private-lines header is read, so the key text cut there gives
// the same request; a text is refused exactly when a header is missing or
// out of order; the request body writes and reads back (see below); the key
// text never reaches the log. Nothing throws.

#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "json/json_spirit.h"
#include "oci/OracleCloudInfrastructureOperations.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;
using json_spirit::mObject;

namespace {

// The log lines of the current Prepare call.
std::vector<std::string> g_lines;

std::vector<std::string> Prepare(COracleCloudInfrastructureOperations& ops, const std::string& keyText, bool& ok,
                                 mObject& body) {
    SVMInfoLib vm;
    vm.strName = "fuzz-vm";
    vm.strShape = "VM.Standard.E4.Flex";
    vm.nOcpus = 2;
    vm.ullMemoryInMB = 16384;
    vm.strImageId = "ocid1.image.oc1..fuzz";
    vm.strAvailabilityDomain = "Uocm:PHX-AD-1";
    vm.strUserAccount = "ocid1.compartment.oc1..fuzz";
    SKeyPairInfoLib key;
    key.strName = keyText;
    vm.vecKeyPairs.push_back(key);
    g_lines.clear();
    ok = ops.prepareInstanceJson(vm, body);
    return std::move(g_lines);
}

// The key text never reaches the log: what is logged for any key text is
// what is logged for a fixed one with the same answer.
void CheckLog(COracleCloudInfrastructureOperations& ops, bool ok, const std::vector<std::string>& lines) {
    static const char kReadable[] = "Comment: c\r\nPublic-Lines: 1\r\nAAAA\r\nPrivate-Lines: 1\r\nBBBB\r\n";
    bool refOk = false;
    mObject refBody;
    const std::vector<std::string> refLines = Prepare(ops, ok ? kReadable : "x", refOk, refBody);
    FUZZ_CHECK(refOk == ok);
    FUZZ_CHECK(lines == refLines);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CaptureLog([](const ocsdk::log::Line& line) { g_lines.push_back(line.text); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static COracleCloudInfrastructureParser parser;
    static COracleCloudInfrastructureConnection connection(&parser);
    static COracleCloudInfrastructureOperations ops(&connection, &parser);
    const std::string keyText = fuzz::Text(data, size);
    try {
        mObject body;
        bool ok = false;
        const std::vector<std::string> lines = Prepare(ops, keyText, ok, body);
        if (!keyText.empty()) CheckLog(ops, ok, lines);
        const size_t comment = keyText.find("Comment:");
        const size_t pub = comment == std::string::npos ? comment : keyText.find("Public-Lines:", comment);
        const size_t priv = pub == std::string::npos ? pub : keyText.find("Private-Lines:", pub);
        const size_t lineEnd = pub == std::string::npos ? pub : keyText.find('\n', pub);
        const bool headersInOrder = priv != std::string::npos && pub >= comment + 11 && lineEnd < priv;
        if (keyText.empty()) {
            FUZZ_CHECK(ok && body.find("metadata") == body.end());
            return 0;
        }
        FUZZ_CHECK(ok == headersInOrder);
        if (!ok) return 0;
        const std::string line = body.at("metadata").get_obj().at("ssh_authorized_keys").get_str();
        FUZZ_CHECK(line.compare(0, 8, "ssh-rsa ") == 0);
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(line.size() <= keyText.size() + 9);

        mObject cut;
        bool cutOk = false;
        Prepare(ops, keyText.substr(0, priv + 14) + "\nprivate", cutOk, cut);
        FUZZ_CHECK(cutOk);
        FUZZ_CHECK(json_spirit::write(cut) == json_spirit::write(body));

        // A key text that is UTF-8 gives a body that reads back as built,
        // unless the comment's fixed offsets cut a character: it starts one
        // byte past the colon (the blank of "Comment: ") and stops two bytes
        // before the public-lines header (the CR LF that ends its line), so
        // with bare line feeds it loses its last character.
        auto startsCharacter = [&](size_t at) { return (static_cast<unsigned char>(keyText[at]) & 0xC0) != 0x80; };
        json_spirit::mValue probe, back;
        if (startsCharacter(comment + 9) && startsCharacter(pub - 2) &&
            json_spirit::read(json_spirit::write(json_spirit::mValue(keyText)), probe)) {
            FUZZ_CHECK(json_spirit::read(json_spirit::write(body), back));
            FUZZ_CHECK(back == json_spirit::mValue(body));
        }
    } catch (...) {
        FUZZ_CHECK(!"prepareInstanceJson let an exception through");
    }
    return 0;
}
