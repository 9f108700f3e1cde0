#include "host/NQPlatformInfo.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "host/JTString.h"
#include "host/OtDebug.h"

namespace {

// The newline keeps pairs from the file distinct, since getline never leaves one in a line: ("ab",
// "c") and ("a", "bc") get different keys.
std::string mapKey(const std::string& section, const std::string& key) { return section + "\n" + key; }

struct Overrides {
    std::mutex mutex;
    std::map<std::string, std::string> values;
};

// Never deleted, so the overrides stay usable while other static objects are being destroyed.
Overrides& overrides() {
    static Overrides* o = new Overrides();
    return *o;
}

void trim(std::string& s) { JTString::Trim(s, " \t\r\n"); }

}  // namespace

namespace {

// The settings of the INI file at path; false, with the reason, when it
// cannot be read (nothing is kept then).
bool readIni(const char* path, std::map<std::string, std::string>& settings, std::string& why) {
    settings.clear();
    errno = 0;
    std::ifstream in(path);
    if (!in) {
        why = errno ? strerror(errno) : "cannot be opened";
        return false;
    }
    std::string line, section;
    while (std::getline(in, line)) {
        trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            trim(section);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        trim(key);
        trim(value);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        settings[mapKey(section, key)] = value;
    }
    // A folder opens, and then fails at the first read.
    if (in.bad()) {
        settings.clear();
        why = "read error, or not a file";
        return false;
    }
    return true;
}

const char* configPath() {
    const char* path = getenv("OCSDK_CONFIG");
    return path && *path ? path : nullptr;
}

}  // namespace

NQPlatformInfo::NQPlatformInfo() {
    const char* path = configPath();
    std::string why;
    // A named file that cannot be read is a mistake, not a wish for the
    // defaults: they send the requests to the public service hosts.
    if (path && !readIni(path, m_file, why))
        OtDebug().Error(__PRETTY_FUNCTION__,
                        "Cannot read the configuration file [%s] named by OCSDK_CONFIG (%s); its settings keep their "
                        "built-in defaults",
                        path, why.c_str());
}

NQPlatformInfo::~NQPlatformInfo() = default;

bool NQPlatformInfo::lookup(const char* section, const char* key, std::string& raw) const {
    if (!section || !key) return false;
    std::string k = mapKey(section, key);
    {
        Overrides& o = overrides();
        std::lock_guard<std::mutex> lock(o.mutex);
        auto it = o.values.find(k);
        if (it != o.values.end()) {
            raw = it->second;
            return true;
        }
    }
    // Needs no lock: m_file is filled only in the constructor.
    auto it = m_file.find(k);
    if (it == m_file.end()) return false;
    raw = it->second;
    return true;
}

int NQPlatformInfo::getNumber(const char* section, const char* key, uint64_t* value) {
    std::string raw;
    if (!value || !lookup(section, key, raw)) return 0;
    trim(raw);
    // Decimal digits only: "010" is ten, not an octal eight, and a sign, a
    // hexadecimal prefix or trailing text is a mistake to report rather than
    // a number to guess at.
    uint64_t v = 0;
    bool ok = !raw.empty();
    for (char c : raw) {
        // Tests for overflow before multiplying: with v at 1844674407370955161, a next digit 5
        // gives exactly UINT64_MAX and passes, while 6 lowers the limit to 1844674407370955160 and
        // is refused.
        if (c < '0' || c > '9' || v > (UINT64_MAX - static_cast<uint64_t>(c - '0')) / 10) {
            ok = false;
            break;
        }
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!ok) {
        OtDebug().Error(__PRETTY_FUNCTION__,
                        "Ignoring configuration value [%s] of [%s] in section [%s]: not an unsigned decimal number",
                        raw.substr(0, 64).c_str(), key, section);
        return 0;
    }
    *value = v;
    return 1;
}

int NQPlatformInfo::getStringTrim(const char* section, const char* key, std::string& value) {
    std::string raw;
    value.clear();
    if (!lookup(section, key, raw)) return 0;
    trim(raw);
    value = raw;
    return 1;
}

int NQPlatformInfo::getDirectory(const char* section, const char* key, std::string& value) {
    std::string raw;
    value.clear();
    if (!lookup(section, key, raw)) return 0;
    // Blanks go first, or they would hide a trailing slash; "/data//" becomes "/data", while "/"
    // alone is kept.
    trim(raw);
    while (raw.size() > 1 && raw.back() == '/') raw.pop_back();
    value = raw;
    return 1;
}

void NQPlatformInfo::SetValue(const std::string& section, const std::string& key, const std::string& value) {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.values[mapKey(section, key)] = value;
}

void NQPlatformInfo::ClearValue(const std::string& section, const std::string& key) {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    // The value from the file, if there is one, becomes visible again.
    o.values.erase(mapKey(section, key));
}

void NQPlatformInfo::ClearAllValues() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.values.clear();
}
