#pragma once

// The values a program passes to COracleCloudWrapper::Connect, read from an
// account file and from the environment. The file (the local fake cloud
// writes one, account.ini, for either generation):
//   [Account]
//   cloud=oci | classic     default oci
//   tenancy=<tenancy OCID>                                     OCI
//   server=<REST endpoint URL of Compute Classic>              Classic
//   user=<user OCID>|<key fingerprint>|<private-key file>[|<region>]   OCI
//        <identity domain>/<user name>                                 Classic
//   passwordFile=<file whose first line is the secret>
//   passPhrase=<the secret itself; empty for an OCI key without one>
//   config=<the library's settings file, for OCSDK_CONFIG; must be readable>
// The secret is the key's pass phrase on OCI and the account's password on
// Classic ("password=" is read like "passPhrase="). Each of these environment
// variables, when set, wins over the file: OCSDK_CLOUD, OCSDK_SERVER (the
// tenancy or the endpoint), OCSDK_USER and OCSDK_PASSWORD (the secret), so a
// secret need not be written down. Without a file the values come from the
// environment alone.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "records/OracleCloudConstants.h"

struct SCloudAccount {
    OracleCloudSDKWrapper::EOracleCloudType type = OracleCloudSDKWrapper::ORACLE_CLOUD_TYPE_INFRASTRUCTURE;
    std::string server;  // OCI: the tenancy; Classic: the endpoint
    std::string user;
    std::string secret;  // OCI: the key's pass phrase; Classic: the password
    std::string config;

    bool IsOci() const { return type == OracleCloudSDKWrapper::ORACLE_CLOUD_TYPE_INFRASTRUCTURE; }
    // The service Connect opens: OCI core services or Compute Classic.
    OracleCloudSDKWrapper::EOracleServiceType Service() const {
        return IsOci() ? OracleCloudSDKWrapper::ORACLE_SERVICE_IAAS
                       : OracleCloudSDKWrapper::ORACLE_SERVICE_COMPUTE_CLASSIC;
    }
};

inline std::string AccountTrim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n"), end = text.find_last_not_of(" \t\r\n");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// A note for warning when a file that holds a secret is open to others.
inline void AccountCheckPrivate(const std::string& path, std::string& warning) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)))
        warning = path + " holds a secret and others may read it (chmod 600, or use OCSDK_PASSWORD)";
}

// False with a reason when a file cannot be read, the cloud is neither oci
// nor classic, or the tenancy (server) or user is missing. An empty path
// reads the environment alone. warning gets a note when a file holding the
// secret is open to others.
inline bool ReadAccount(const std::string& path, SCloudAccount& account, std::string& error, std::string& warning) {
    account = SCloudAccount();
    std::string cloud = "oci", tenancy, server, passwordFile;
    if (!path.empty()) {
        std::ifstream in(path);
        if (!in) {
            error = "cannot open " + path;
            return false;
        }
        std::string line, section;
        while (std::getline(in, line)) {
            line = AccountTrim(line);
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            if (line.front() == '[' && line.back() == ']') {
                section = AccountTrim(line.substr(1, line.size() - 2));
                continue;
            }
            size_t eq = line.find('=');
            if (section != "Account" || eq == std::string::npos) continue;
            const std::string key = AccountTrim(line.substr(0, eq)), value = AccountTrim(line.substr(eq + 1));
            if (key == "cloud")
                cloud = value;
            else if (key == "tenancy")
                tenancy = value;
            else if (key == "server")
                server = value;
            else if (key == "user")
                account.user = value;
            else if (key == "passPhrase" || key == "password")
                account.secret = value;
            else if (key == "passwordFile")
                passwordFile = value;
            else if (key == "config")
                account.config = value;
        }
        if (!account.secret.empty()) AccountCheckPrivate(path, warning);
    }
    const auto fromEnv = [](const char* name, std::string& value) {
        const char* text = std::getenv(name);
        if (text) value = text;
        return text != nullptr;
    };
    fromEnv("OCSDK_CLOUD", cloud);
    if (cloud == "classic") {
        account.type = OracleCloudSDKWrapper::ORACLE_CLOUD_TYPE_CLASSIC;
        account.server = server;
    } else if (cloud == "oci") {
        account.server = tenancy.empty() ? server : tenancy;
    } else {
        error = "unknown cloud \"" + cloud + "\" (oci or classic)";
        return false;
    }
    fromEnv("OCSDK_SERVER", account.server);
    fromEnv("OCSDK_USER", account.user);
    if (!fromEnv("OCSDK_PASSWORD", account.secret) && !passwordFile.empty()) {
        std::ifstream secret(passwordFile);
        if (!secret || !std::getline(secret, account.secret)) {
            error = "cannot read the secret from " + passwordFile;
            return false;
        }
        if (!account.secret.empty() && account.secret.back() == '\r') account.secret.pop_back();
        AccountCheckPrivate(passwordFile, warning);
    }
    if (account.server.empty() || account.user.empty()) {
        error = std::string("no ") + (account.server.empty() ? (account.IsOci() ? "tenancy" : "server") : "user") +
                (path.empty() ? " in the environment" : " in " + path + " or the environment");
        return false;
    }
    return true;
}

// False with a reason when the settings file at path cannot be read through.
inline bool AccountCheckConfig(const std::string& path, const char* namedBy, std::string& error) {
    std::ifstream in(path);
    bool readable = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
    }
    // A folder opens, and then fails at the first read.
    if (readable && !in.bad()) return true;
    error = "cannot read the settings file " + path + " named by " + namedBy +
            "; without it the requests would go to the public service hosts";
    return false;
}

// Points the library at the account's settings file unless OCSDK_CONFIG
// already names one. Call before the first facade or connection is made: they
// read their settings when constructed. False with a reason when a settings
// file is named, by either, but cannot be read: the library would then use
// its defaults.
inline bool UseAccountConfig(const SCloudAccount& account, std::string& error) {
    if (!account.config.empty() && !AccountCheckConfig(account.config, "config= in the account file", error))
        return false;
    const char* current = std::getenv("OCSDK_CONFIG");
    if (current && *current) return AccountCheckConfig(current, "OCSDK_CONFIG", error);
    if (!account.config.empty()) setenv("OCSDK_CONFIG", account.config.c_str(), 1);
    return true;
}
