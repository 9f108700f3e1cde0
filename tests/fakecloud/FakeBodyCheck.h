#pragma once

// Checks a JSON request body against the members an API takes, as the live
// services do: an unknown member, a member of the wrong type or a missing
// required member is refused. The check only gives the reason; each fake
// cloud words its own error reply from it (the OCI tenancy answers 400
// {"code": "InvalidParameter", "message": <reason>}).
//
//   const std::vector<BodyField> fields = {
//       Required("compartmentId", BodyKind::Text),
//       Optional("shapeConfig", BodyKind::Object, {Optional("ocpus", BodyKind::NumberOrText)}),
//   };
//   rapidjson::Document body;
//   std::string why = CheckJsonBody(request.body, fields, body);
//   if (!why.empty()) return myCloudsError(400, why);
//   std::string compartment = BodyText(body, "compartmentId");

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace fakecloud {

enum class BodyKind {
    Text,
    Number,
    NumberOrText,  // a JSON number, or a string holding one
    Flag,
    FlagOrText,  // a JSON boolean, or the string "true" or "false"
    Object,      // checked against its own members
    AnyObject,   // tags and the like: any members
    Texts,       // a string or an array of strings
    TextArray,   // an array of strings
    Numbers,     // an array of numbers
    Objects,     // an array of objects, each checked against the members
};

struct BodyField {
    std::string name;
    BodyKind kind;
    bool required;
    std::vector<BodyField> members;  // of an Object, or of each element of Objects
};

BodyField Required(const std::string& name, BodyKind kind, std::vector<BodyField> members = {});
BodyField Optional(const std::string& name, BodyKind kind, std::vector<BodyField> members = {});

// Parses body into doc and checks it against fields. Empty when the body is
// a JSON object that satisfies them, else the reason: "The request body is
// not a JSON object", "Unknown member dbHome.x", "shape must be a string",
// "Missing required member dbHome.dbVersion", "disks[1].index must be a
// number". A null member counts as absent.
std::string CheckJsonBody(const std::string& body, const std::vector<BodyField>& fields, rapidjson::Document& doc);
// The same check of one object; `where` is put before member names in the reason.
std::string CheckBodyMembers(const rapidjson::Value& object, const std::vector<BodyField>& fields,
                             const std::string& where = "");

// Members of a checked body. An absent or null member (or a non-object)
// gives nullptr, "", the fallback or an empty list.
const rapidjson::Value* BodyMember(const rapidjson::Value& object, const char* name);
std::string BodyText(const rapidjson::Value& object, const char* name);
double BodyNumber(const rapidjson::Value& object, const char* name, double fallback);  // NumberOrText too
bool BodyFlag(const rapidjson::Value& object, const char* name, bool fallback);        // FlagOrText too
std::vector<std::string> BodyTexts(const rapidjson::Value& object, const char* name);  // a string or an array

// "true" or "false".
bool IsFlagText(const std::string& text);

}  // namespace fakecloud
