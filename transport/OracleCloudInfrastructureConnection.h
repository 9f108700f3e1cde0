#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Export.h"
#include "host/NQLibCurl.h"
#include "transport/OCIConnectionUtils.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

// OCI transport: every request goes over HTTPS to the host of the current
// service and region, signed with the HTTP Signature scheme, and is repeated
// with a growing pause while the service answers 429 or 500.
class OCSDK_EXPORT COracleCloudInfrastructureConnection : public COracleCloudBaseConnection {
public:
    // Longest pause between two attempts and most retries of one request,
    // whatever the configuration says.
    static constexpr uint32_t kMaxRetryPauseSeconds = 600;
    static constexpr uint32_t kMaxRetryCount = 10;

    explicit COracleCloudInfrastructureConnection(COracleCloudParser* parser);
    ~COracleCloudInfrastructureConnection() override;

    // userText: "userOCID|fingerprint|keyFile[|region]"; passPhrase unlocks
    // the key file. Prepares the client and the signer; sends nothing.
    bool connect(const std::string& tenancy, const std::string& userText, const std::string& passPhrase,
                 EOracleServiceType serviceType) override;
    std::string getIdentityDomain() const override;
    // A region holds only letters, digits and hyphens; anything else is
    // refused and the current region stays.
    void setRegion(const std::string& region) override;
    std::string getRegion() const override;

    bool sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body, std::string& response,
                 bool directoryListing, bool logErrors) override;
    bool _sendReqFull(HTTP_REQ_TYPE type, const std::string& path, const std::string& body, std::string& response,
                      bool directoryListing, bool logErrors) override;
    void LogResponse(const std::string& url, const std::string& response) override;

    // False when the path would leave the service host: a full URL of
    // another host, or a relative text that is not a "/" path.
    bool computeUrl(const std::string& path, std::string& url);
    bool isRetryableHTTPError(int64_t httpCode) const;
    // "<prefix><region>.<domain>" for the current service; empty for a
    // service without a host.
    std::string getEndPoint() const;
    // Hands the client the header lines of the request that
    // getAuthorizationToken signed, then its authorization line.
    bool setCurlHeaders(HTTP_REQ_TYPE type, const std::string& path, const std::string& body);

    std::string buildRequestTarget(const std::string& method, const std::string& path);
    // Fills the signing members and the header lines for one request; method
    // in lower case.
    bool getAuthorizationToken(const std::string& method, const std::string& path, const std::string& body);

    static bool IsValidRegion(const std::string& region);

protected:
    // One header line of the request, in the order sent. The signing string
    // and the signed-header list are made from the signed lines in the same
    // order, so that what is signed is what is sent.
    struct SHeaderLine {
        std::string strName;  // as sent; signed in lower case
        std::string strValue;
        bool bSent;  // false for "(request-target)", which is only signed
        bool bSigned;
    };

    SSignerInfoLib oSignerInfo;
    std::string strAuthorizationHeader;
    std::string strDate;
    std::string strContentSha256Header;
    std::string strRequestTarget;
    uint32_t nRetryInitialIntervalInSeconds;
    float fRetryIntervalMultiplier;
    uint32_t nMaximumRequestRetryCount;
    std::vector<SHeaderLine> vecHeaderLines;

private:
    // The tenancy, user and fingerprint go into the keyId="..." parameter of
    // the authorization line: a quote or comma there would add parameters.
    bool checkKeyIdParts(const std::string& tenancy, const std::string& user, const std::string& fingerprint);

    std::string strEndpointDomain;
    // The key file is still read for every request; its key is imported
    // again only when the file or the pass phrase has changed.
    std::unique_ptr<NqcRSAKeyCache> pSigningKeys;
};

}  // namespace OracleCloudSDKWrapper
