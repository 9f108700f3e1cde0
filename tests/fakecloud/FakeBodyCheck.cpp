/*
 * Checks JSON request bodies against a table of allowed fields and reads values out of them.
 * CheckJsonBody parses the text and hands the object to CheckBodyMembers, which descends into
 * nested objects and returns the first problem as text, or an empty string if there is none. The
 * Body readers all go through BodyMember, so for them a null member is the same as an absent one.
 */
#include "fakecloud/FakeBodyCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace fakecloud {

namespace {

bool numericText(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    // The text must be used up entirely: "50" passes, "50GB" stops at the G. strtod skips leading
    // blanks, so these have to be refused separately.
    return end && *end == '\0' && !std::isspace(static_cast<unsigned char>(s[0]));
}

// Used only for error messages. The kinds that also take text are named by their main type, so the
// message for NumberOrText asks for "a number".
const char* kindName(BodyKind kind) {
    switch (kind) {
    case BodyKind::Text:
        return "a string";
    case BodyKind::Number:
        return "a number";
    case BodyKind::NumberOrText:
        return "a number";
    case BodyKind::Flag:
        return "a boolean";
    case BodyKind::FlagOrText:
        return "a boolean";
    case BodyKind::Object:
    case BodyKind::AnyObject:
        return "an object";
    case BodyKind::Texts:
        return "a string or an array of strings";
    case BodyKind::TextArray:
        return "an array of strings";
    case BodyKind::Numbers:
        return "an array of numbers";
    case BodyKind::Objects:
        return "an array of objects";
    }
    return "?";
}

template <class Test>
bool allElements(const rapidjson::Value& v, Test test) {
    // An empty array passes for every element test.
    if (!v.IsArray()) return false;
    for (const auto& e : v.GetArray())
        if (!test(e)) return false;
    return true;
}

bool kindMatches(const rapidjson::Value& v, BodyKind kind) {
    switch (kind) {
    case BodyKind::Text:
        return v.IsString();
    case BodyKind::Number:
        return v.IsNumber();
    case BodyKind::NumberOrText:
        return v.IsNumber() || (v.IsString() && numericText(v.GetString()));
    case BodyKind::Flag:
        return v.IsBool();
    case BodyKind::FlagOrText:
        return v.IsBool() || (v.IsString() && IsFlagText(v.GetString()));
    case BodyKind::Object:
    case BodyKind::AnyObject:
        return v.IsObject();
    case BodyKind::Texts:
        // A single string or an array of strings; BodyTexts reads both forms into one list.
        return v.IsString() || kindMatches(v, BodyKind::TextArray);
    case BodyKind::TextArray:
        return allElements(v, [](const rapidjson::Value& e) { return e.IsString(); });
    case BodyKind::Numbers:
        return allElements(v, [](const rapidjson::Value& e) { return e.IsNumber(); });
    case BodyKind::Objects:
        return allElements(v, [](const rapidjson::Value& e) { return e.IsObject(); });
    }
    return false;
}

}  // namespace

BodyField Required(const std::string& name, BodyKind kind, std::vector<BodyField> members) {
    return BodyField{name, kind, true, std::move(members)};
}

BodyField Optional(const std::string& name, BodyKind kind, std::vector<BodyField> members) {
    return BodyField{name, kind, false, std::move(members)};
}

bool IsFlagText(const std::string& text) { return text == "true" || text == "false"; }

// Needs a JSON object, which the callers ensure before they call. "where" is the path so far,
// ending in a dot when nested. Unknown and mistyped members are reported in the order of the body,
// and missing ones only after all of those.
std::string CheckBodyMembers(const rapidjson::Value& object, const std::vector<BodyField>& fields,
                             const std::string& where) {
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const std::string name = it->name.GetString();
        auto f = std::find_if(fields.begin(), fields.end(), [&](const BodyField& x) { return x.name == name; });
        if (f == fields.end()) return "Unknown member " + where + name;
        // Null fits every kind, but a required member that is null is still reported as missing by
        // the last loop.
        if (it->value.IsNull()) continue;
        if (!kindMatches(it->value, f->kind)) return where + name + " must be " + kindName(f->kind);
        // AnyObject is left out on purpose of this descent: its members are accepted unseen.
        if (f->kind == BodyKind::Object) {
            std::string why = CheckBodyMembers(it->value, f->members, where + name + ".");
            if (!why.empty()) return why;
        }
        if (f->kind == BodyKind::Objects) {
            const auto& elements = it->value.GetArray();
            for (rapidjson::SizeType i = 0; i < elements.Size(); ++i) {
                // The index goes into the path: a bad "size" in the second element of "disks" is
                // reported as "disks[1].size".
                std::string why =
                    CheckBodyMembers(elements[i], f->members, where + name + "[" + std::to_string(i) + "].");
                if (!why.empty()) return why;
            }
        }
    }
    for (const auto& f : fields)
        if (f.required && !BodyMember(object, f.name.c_str())) return "Missing required member " + where + f.name;
    return std::string();
}

// The parsed document is left in doc for the caller to read with the functions below.
std::string CheckJsonBody(const std::string& body, const std::vector<BodyField>& fields, rapidjson::Document& doc) {
    doc.Parse(body.c_str(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) return "The request body is not a JSON object";
    return CheckBodyMembers(doc, fields);
}

// The pointer leads into the object and is valid only as long as its document is alive and
// unchanged.
const rapidjson::Value* BodyMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
}

std::string BodyText(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* v = BodyMember(object, name);
    // Built with the stored length, so a zero character inside the text does not cut it short.
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

double BodyNumber(const rapidjson::Value& object, const char* name, double fallback) {
    const rapidjson::Value* v = BodyMember(object, name);
    if (!v) return fallback;
    if (v->IsNumber()) return v->GetDouble();
    // Text "50" gives 50. The fallback is for absent, null and other kinds of value; text that is
    // no number gives 0, which a NumberOrText check beforehand rules out.
    return v->IsString() ? std::strtod(v->GetString(), nullptr) : fallback;
}

bool BodyFlag(const rapidjson::Value& object, const char* name, bool fallback) {
    const rapidjson::Value* v = BodyMember(object, name);
    if (!v) return fallback;
    if (v->IsBool()) return v->GetBool();
    // Any text other than "true" is false; the fallback does not apply to text.
    return v->IsString() ? std::string(v->GetString()) == "true" : fallback;
}

std::vector<std::string> BodyTexts(const rapidjson::Value& object, const char* name) {
    std::vector<std::string> out;
    const rapidjson::Value* v = BodyMember(object, name);
    // A single string becomes a list of one. Elements that are not strings are passed over, and an
    // absent member gives an empty list.
    if (v && v->IsString()) out.push_back(v->GetString());
    if (v && v->IsArray())
        for (const auto& e : v->GetArray())
            if (e.IsString()) out.push_back(e.GetString());
    return out;
}

}  // namespace fakecloud
