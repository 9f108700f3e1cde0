#pragma once

// JSON replies of the cloud into records. The parsing templates parse a text,
// find the list or object to read and hand each element to a virtual
// conversion; this class converts the Classic JSON and answers false for the
// records that only the Infrastructure generation has.

#include <cstdint>
#include <ctime>
#include <exception>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/Export.h"
#include "host/OtDebug.h"
#include "json/NqJson.h"
#include "json/json_spirit.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

class OCSDK_EXPORT COracleCloudParser : public NqJson {
public:
    COracleCloudParser();
    virtual ~COracleCloudParser();

    // Conversion slots. The order is part of the interface: the Infrastructure
    // parser overrides some of them. A derived class that overrides one of
    // them should also say `using COracleCloudParser::Convert;` and
    // `using COracleCloudParser::ConvertQueryItem;` to keep the other
    // overloads visible.
    virtual bool Convert(const json_spirit::mObject& obj, SHostInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SVMInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SContainerInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SMessageInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SKeyPairInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SSecurityGroupInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SInstanceShapeInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SNetworkInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SDiskInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SSnapshotInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SStorageAttachmentInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SIPAssociationLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, std::string& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SRebootInstanceReqInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SOrchestrationInfoLib& rec);
    virtual bool Convert(const std::string& text, SKeyPairInfoLib& rec);
    virtual bool Convert(const std::string& text, SSecurityGroupInfoLib& rec);
    virtual bool Convert(const std::string& text, std::string& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SOracleDBInstanceInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SOracleDBComputeNodeLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SOracleSSHKeyLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SImageInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SSubnetInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SRegionInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SAvailabilityDomainInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SInstanceCredentialsInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, STenancyInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SVnicAttachmentInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SVNicInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SBootVolumeAttachmentInfo& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SStorageBucketInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SAPIErrorInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SJavaInstanceInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SMySQLInstanceInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SJavaMySQLJobInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SJavaMySQLInfoBaseLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SOCIDbBackupConfigLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SOCIDbBackupInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SOCIDbHomeInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SOCIDbSystemInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SOCIDatabaseInfoLib& rec);
    virtual bool Convert(const json_spirit::mObject& obj, SOCIDbNodeInfoLib& rec);
    virtual bool ConvertQueryItem(const json_spirit::mObject& obj, SNetworkInfoLib& rec);
    virtual bool ConvertQueryItem(const json_spirit::mObject& obj, SSubnetInfoLib& rec);

    // The part after the last "/"; "" for an empty text or one without "/".
    static std::string GetRSubStrFromLastSlash(const std::string& text);

    // The string elements of the array under key; appends.
    bool ParseListAsStrings(const std::string& text, const std::string& key, std::vector<std::string>& out);

    // Classic "networking" object: "eth0" gives the security lists, every
    // other interface one VNIC named after its IP network.
    bool ExtractIPNetworksAndSecurity(const json_spirit::mObject& networking, std::vector<SVNicInfoLib>& vnics,
                                      std::vector<SSecurityGroupInfoLib>& secGroups);

    // Status, messages and backup tag of a Classic database job reply.
    bool ExtractOraStatusAndTag(const std::string& text, SOracleJobInfoLib& job);

    // Parsing templates. They catch and log every error of the JSON layer and
    // of the conversions and then answer false; list templates append to the
    // caller's vector and keep what was appended before an error.

    // One object into one record.
    template <typename T>
    bool ParseObject(const std::string& text, T& out) {
        return Guarded(__PRETTY_FUNCTION__, ParseForm::Object, std::string(), text, [&]() {
            json_spirit::mObject obj;
            if (!Unserialize(text, obj)) return false;
            return this->Convert(obj, out);
        });
    }

    // The list under key must hold exactly one record; out is untouched otherwise.
    template <typename T>
    bool ParseObject(const std::string& text, const std::string& key, T& out) {
        std::vector<T> found;
        if (!ParseList(text, key, found) || found.size() != 1) return false;
        out = found.front();
        return true;
    }

    // The array under key of the top-level object.
    template <typename T>
    bool ParseList(const std::string& text, const std::string& key, std::vector<T>& out) {
        return Guarded(__PRETTY_FUNCTION__, ParseForm::KeyedList, key, text, [&]() {
            bool handled = false;
            const bool parsed = ParseKeyedListFromDocument(text, key, &out, typeid(T), handled);
            if (handled) return parsed;
            json_spirit::mObject obj;
            if (!Unserialize(text, obj)) return false;
            const json_spirit::mArray* arr = ArrayMember(obj, key);
            return arr && ConvertList(*arr, out);
        });
    }

    // A top-level array.
    template <typename T>
    bool ParseList(const std::string& text, std::vector<T>& out) {
        return Guarded(__PRETTY_FUNCTION__, ParseForm::List, std::string(), text, [&]() {
            bool handled = false;
            const bool parsed = ParseListFromDocument(text, &out, typeid(T), handled);
            if (handled) return parsed;
            json_spirit::mArray arr;
            if (!Unserialize(text, arr)) return false;
            return ConvertList(arr, out);
        });
    }

    // The array at the end of a path of keys; each array steps into its last
    // object element before the next key is looked up.
    template <typename T>
    bool ParseList(const std::string& text, const std::vector<std::string>& path, std::vector<T>& out) {
        return Guarded(__PRETTY_FUNCTION__, ParseForm::Path, std::string(), text, [&]() {
            json_spirit::mArray arr;
            if (!FindArrayAtPath(text, path, arr)) return false;
            return ConvertList(arr, out);
        });
    }

    // The "items" of a search-service reply, through ConvertQueryItem.
    template <typename T>
    bool ParseQueryResult(const std::string& text, std::vector<T>& out) {
        return Guarded(__PRETTY_FUNCTION__, ParseForm::List, std::string(), text, [&]() {
            json_spirit::mObject obj;
            json_spirit::mArray arr;
            if (!Unserialize(text, obj) || !FindArrayValue(obj, "items", arr)) return false;
            return ConvertQueryItemsList(arr, out);
        });
    }

    // The conversion templates below do not catch: an error ends the parse
    // that called them.

    // Object elements through Convert; other elements are skipped and the
    // answers of the conversions are not used.
    template <typename T>
    bool ConvertList(const json_spirit::mArray& arr, std::vector<T>& out) {
        for (const json_spirit::mValue& v : arr) {
            if (v.type() != json_spirit::obj_type) continue;
            T rec;
            this->Convert(v.get_obj(), rec);
            out.push_back(std::move(rec));
        }
        return true;
    }

    template <typename T>
    bool ConvertQueryItemsList(const json_spirit::mArray& arr, std::vector<T>& out) {
        for (const json_spirit::mValue& v : arr) {
            if (v.type() != json_spirit::obj_type) continue;
            T rec;
            this->ConvertQueryItem(v.get_obj(), rec);
            out.push_back(std::move(rec));
        }
        return true;
    }

    // String elements through the text Convert; other elements are skipped.
    template <typename T>
    bool ConvertListString(const json_spirit::mArray& arr, std::vector<T>& out) {
        for (const json_spirit::mValue& v : arr) {
            if (v.type() != json_spirit::str_type) continue;
            T rec;
            this->Convert(v.get_str(), rec);
            out.push_back(std::move(rec));
        }
        return true;
    }

    template <typename T>
    bool ConvertNestedList(const json_spirit::mObject& obj, const std::string& key, std::vector<T>& out) {
        json_spirit::mArray arr;
        return FindArrayValue(obj, key, arr) && ConvertList(arr, out);
    }

    template <typename T>
    bool ConvertNestedListString(const json_spirit::mObject& obj, const std::string& key, std::vector<T>& out) {
        json_spirit::mArray arr;
        return FindArrayValue(obj, key, arr) && ConvertListString(arr, out);
    }

    // True when the member object exists; its conversion's answer is not used.
    template <typename T>
    bool ConvertNestedObject(const json_spirit::mObject& obj, const std::string& key, T& out) {
        json_spirit::mObject inner;
        if (!FindObjectValue(obj, key, inner)) return false;
        this->Convert(inner, out);
        return true;
    }

protected:
    // Seconds since 1970 (UTC) of a "%Y-%m-%dT%H:%M:%SZ" text; anything after
    // the seconds is ignored; 0 for a text that does not reach the seconds.
    static time_t ParseTimestamp(const std::string& text);

    OtEvent oEvent;

private:
    // Log line forms of the parsing templates.
    enum class ParseForm { Object, KeyedList, List, Path };

    // Runs one template's steps; any exception is logged as the form says and
    // answers false.
    template <typename Body>
    bool Guarded(const char* func, ParseForm form, const std::string& key, const std::string& text, Body&& body) {
        try {
            return body();
        } catch (const std::exception& e) {
            LogParseError(func, form, key, e.what(), text);
        } catch (...) {
            LogParseError(func, form, key, "unknown error", text);
        }
        return false;
    }

    // A text containing "password" in any letter case is logged as "".
    void LogParseError(const char* func, ParseForm form, const std::string& key, const char* what,
                       const std::string& text) const noexcept;

    bool FindArrayAtPath(const std::string& text, const std::vector<std::string>& path, json_spirit::mArray& arr);

    // The top-level list of the library's own Infrastructure parser, read
    // straight from the text into records of an Infrastructure conversion
    // (out is their vector), without building the value model: the same
    // records and answers for far less work. handled stays false for any
    // other parser or record, and for texts that the fast reading leaves to
    // the value model.
    bool ParseListFromDocument(const std::string& text, void* out, const std::type_info& record, bool& handled);

    // The same for the array under key of the top-level object (Classic
    // listings), for the library's own Classic parser.
    bool ParseKeyedListFromDocument(const std::string& text, const std::string& key, void* out,
                                    const std::type_info& record, bool& handled);

    // The array member itself, or null; read in place, not copied.
    static const json_spirit::mArray* ArrayMember(const json_spirit::mObject& obj, const std::string& key);
};

// Directory listings: names with their final "/" removed.
template <>
bool COracleCloudParser::ParseList<SHostInfoLib>(const std::string& text, const std::string& key,
                                                 std::vector<SHostInfoLib>& out);

// The database service lists compute nodes as a top-level array; the key is ignored.
template <>
bool COracleCloudParser::ParseList<SOracleDBComputeNodeLib>(const std::string& text, const std::string& key,
                                                            std::vector<SOracleDBComputeNodeLib>& out);

}  // namespace OracleCloudSDKWrapper
