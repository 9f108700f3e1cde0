#pragma once

// Reads an account file such as the one the local fake cloud writes
// (account.ini):
//   [Account]
//   tenancy=<tenancy OCID>
//   user=<user OCID>|<key fingerprint>|<private-key path>|<region>
//   passPhrase=<pass phrase of the key, usually empty>
//   config=<the library's configuration file, for OCSDK_CONFIG>
// A pass phrase in OCSDK_KEY_PASSPHRASE wins over the file's, so a real key's
// pass phrase need not be written down.

#include <cstdlib>
#include <fstream>
#include <string>

struct SOciAccount {
    std::string tenancy;
    std::string user;
    std::string passPhrase;
    std::string config;
};

inline std::string OciAccountTrim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n"), end = text.find_last_not_of(" \t\r\n");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// False with a reason when the file cannot be read or lacks tenancy or user.
inline bool ReadOciAccountFile(const std::string& path, SOciAccount& account, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    account = SOciAccount();
    std::string line, section;
    while (std::getline(in, line)) {
        line = OciAccountTrim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = OciAccountTrim(line.substr(1, line.size() - 2));
            continue;
        }
        size_t eq = line.find('=');
        if (section != "Account" || eq == std::string::npos) continue;
        const std::string key = OciAccountTrim(line.substr(0, eq)), value = OciAccountTrim(line.substr(eq + 1));
        if (key == "tenancy") account.tenancy = value;
        else if (key == "user") account.user = value;
        else if (key == "passPhrase") account.passPhrase = value;
        else if (key == "config") account.config = value;
    }
    if (const char* passPhrase = std::getenv("OCSDK_KEY_PASSPHRASE")) account.passPhrase = passPhrase;
    if (account.tenancy.empty() || account.user.empty()) {
        error = path + " names no tenancy or no user in its [Account] section";
        return false;
    }
    return true;
}

// Points the library at the account's configuration unless OCSDK_CONFIG
// already names one. Call before the first connection is made.
inline void UseOciAccountConfig(const SOciAccount& account) {
    const char* current = std::getenv("OCSDK_CONFIG");
    if ((!current || !*current) && !account.config.empty()) setenv("OCSDK_CONFIG", account.config.c_str(), 1);
}
