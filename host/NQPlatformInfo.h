#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/Export.h"

// Configuration store: an INI file named by OCSDK_CONFIG, with in-memory
// overrides that take precedence (used by tests and embedding callers). A
// named file that cannot be read is an Error line at every construction,
// and its settings are then the built-in defaults.
class OCSDK_EXPORT NQPlatformInfo {
public:
    NQPlatformInfo();
    ~NQPlatformInfo();

    // Non-zero when the key exists and holds an unsigned decimal number; only
    // then is *value written. Any other text is logged as an Error.
    int getNumber(const char* section, const char* key, uint64_t* value);

    // 32-bit reader: keeps the low 32 bits of the stored number, writes only when found.
    int getNumber(const char* section, const char* key, uint32_t* value) {
        uint64_t v = 0;
        int found = getNumber(section, key, &v);
        if (found) *value = static_cast<uint32_t>(v);
        return found;
    }

    // Value with surrounding blanks removed; empty and 0 when absent.
    int getStringTrim(const char* section, const char* key, std::string& value);
    // Directory setting without a trailing "/"; empty and 0 when absent.
    int getDirectory(const char* section, const char* key, std::string& value);

    // In-memory settings, process-wide.
    static void SetValue(const std::string& section, const std::string& key, const std::string& value);
    static void ClearValue(const std::string& section, const std::string& key);
    static void ClearAllValues();

private:
    bool lookup(const char* section, const char* key, std::string& raw) const;

    std::map<std::string, std::string> m_file;  // "section\nkey" -> raw value
};
