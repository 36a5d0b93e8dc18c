/*
 * Reads a list of allowed signers, one per line as principals, optional comma-separated options,
 * key type and Base64 key, and checks an SSH signature against it. ParseAllowedSigners turns each
 * line into a TAllowedSigner through FieldReader and ReadOptions, reporting errors through
 * Malformed with the source and line number. VerifySshSignature compares namespaces first, then
 * looks for a line whose key and principal patterns match and whose namespace and time limits
 * allow signing now, and only then checks the signature itself.
 */
#include "sign/AllowedSigners.h"

#include <algorithm>
#include <cctype>

namespace velsign {

namespace {

// Greedy, going back only to the last "*": time grows with the product of the lengths, never
// exponentially.
bool MatchesPattern(std::string_view text, std::string_view pattern) {
    // star remembers the last * seen and resume the text position it has swallowed up to. For text
    // "abc" and pattern "a*c": "a" matches, * sets star 1 and resume 1, "c" fails against "b", so
    // resume becomes 2, then "c" matches and the result is true.
    std::size_t at = 0, in = 0, star = std::string_view::npos, resume = 0;
    while (at < text.size()) {
        if (in < pattern.size() && (pattern[in] == '?' || pattern[in] == text[at])) {
            ++at;
            ++in;
        } else if (in < pattern.size() && pattern[in] == '*') {
            star = in++;
            resume = at;
        } else if (star != std::string_view::npos) {
            in = star + 1;
            at = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the pattern's end match the empty rest; an empty pattern matches only empty
    // text.
    while (in < pattern.size() && pattern[in] == '*')
        ++in;
    return in == pattern.size();
}

// One line's fields: each runs to a space outside double quotes.
class FieldReader {
public:
    FieldReader(std::string_view line, const std::string& source, std::size_t number)
        : rest_(line), source_(source), number_(number) {}

    // Quotes stay in the returned field for Unquoted to strip; once the line is used up an empty
    // field is returned.
    std::string_view Next() {
        while (!rest_.empty() && (rest_[0] == ' ' || rest_[0] == '\t'))
            rest_.remove_prefix(1);
        bool quoted = false;
        std::size_t end = 0;
        for (; end < rest_.size() && (quoted || (rest_[end] != ' ' && rest_[end] != '\t')); ++end)
            if (rest_[end] == '"')
                quoted = !quoted;
        if (quoted)
            Malformed(source_, number_, "a double quote is not closed");
        const std::string_view field = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return field;
    }

private:
    std::string_view rest_;
    const std::string& source_;
    std::size_t number_;
};

std::string Unquoted(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// YYYYMMDD[Z] or YYYYMMDDHHMM[SS][Z]: local time unless Z says UTC.
std::optional<std::time_t> TimestampOf(std::string text) {
    const bool utc = text.ends_with('Z') || text.ends_with('z');
    if (utc)
        text.pop_back();
    // Only 8, 12 or 14 digits, after removing an optional Z, are accepted.
    if ((text.size() != 8 && text.size() != 12 && text.size() != 14) ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto part = [&](std::size_t at, std::size_t size) {
        // Fields past the text's end read as 0, so an 8-digit date means midnight and a 12-digit
        // one has 0 seconds.
        return at < text.size() ? std::stoi(text.substr(at, size)) : 0;
    };
    std::tm parts{};
    parts.tm_year = part(0, 4) - 1900;
    parts.tm_mon = part(4, 2) - 1;
    parts.tm_mday = part(6, 2);
    parts.tm_hour = part(8, 2);
    parts.tm_min = part(10, 2);
    parts.tm_sec = part(12, 2);
    // -1 lets mktime decide whether daylight saving time applies; timegm below reads the parts as
    // UTC instead.
    parts.tm_isdst = -1;
    if (parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
        parts.tm_min > 59 || parts.tm_sec > 59)
        return std::nullopt;
    return utc ? timegm(&parts) : std::mktime(&parts);
}

void ReadOptions(std::string_view options, TAllowedSigner& signer, const std::string& source) {
    while (!options.empty()) {
        bool quoted = false;
        std::size_t end = 0;
        // Commas inside double quotes do not end an option, so a quoted namespaces list stays
        // whole.
        for (; end < options.size() && (quoted || options[end] != ','); ++end)
            if (options[end] == '"')
                quoted = !quoted;
        const std::string_view option = options.substr(0, end);
        // end + 1 steps past the comma; the min keeps the last option, which has none, from
        // overrunning.
        options.remove_prefix(std::min(end + 1, options.size()));
        const std::size_t equals = option.find('=');
        // Names are compared in lower case; an option given twice keeps its last value.
        const std::string name = Lower(option.substr(0, equals));
        const std::string value =
            equals == std::string_view::npos ? "" : Unquoted(option.substr(equals + 1));
        if (name == "cert-authority")
            Malformed(source, signer.Line,
                      "cert-authority keys are not supported: certificates are not checked");
        // namespaces, valid-after and valid-before need a value; without "=" they fall through to
        // the unknown-option error.
        if (name == "namespaces" && equals != std::string_view::npos) {
            signer.Namespaces = value;
            continue;
        }
        if ((name == "valid-after" || name == "valid-before") && equals != std::string_view::npos) {
            const auto time = TimestampOf(value);
            if (!time)
                Malformed(source, signer.Line, "malformed " + name + " time \"" + value + "\"");
            (name == "valid-after" ? signer.ValidAfter : signer.ValidBefore) = time;
            continue;
        }
        Malformed(source, signer.Line, "unknown option \"" + std::string(option) + "\"");
    }
}

TAllowedSigner SignerOfLine(std::string_view line, std::size_t number, const std::string& source) {
    TAllowedSigner signer;
    signer.Line = number;
    FieldReader fields(line, source, number);
    signer.Principals = Unquoted(fields.Next());
    if (signer.Principals.empty())
        Malformed(source, number, "no principals");
    // The second field is read as options only when it is not a key type, so a line holds at most
    // one options field.
    std::string_view type = fields.Next();
    if (!IsKnownSshKeyType(type)) {
        ReadOptions(type, signer, source);
        type = fields.Next();
    }
    if (type.empty())
        Malformed(source, number, "no key type and key after the principals");
    if (!IsKnownSshKeyType(type))
        Malformed(source, number, "unknown key type \"" + std::string(type) + "\"");
    const auto key = DecodeBase64(fields.Next());
    if (!key)
        Malformed(source, number, "the key after \"" + std::string(type) + "\" is not Base64");
    // The type written inside the decoded key must equal the type field, so a key cannot be listed
    // under another type.
    if (SshKeyTypeOf(*key, source, number) != type)
        Malformed(source, number, "the key's type differs from the one its line names");
    signer.PublicKey = *key;
    return signer;
}

// Why the signer's line does not take this signature now; empty when it does.
std::string Refusal(const TAllowedSigner& signer, const std::string& nameSpace, std::time_t now,
                    TSignatureVerdict& verdict) {
    // Checked in this order: a namespace not allowed or a key not yet valid gives UnknownKey, a
    // key past ValidBefore gives ExpiredKey; a time equal to ValidBefore still passes.
    if (signer.Namespaces && !MatchesPatternList(nameSpace, *signer.Namespaces)) {
        verdict = TSignatureVerdict::UnknownKey;
        return "the key is not allowed to sign in the namespace \"" + nameSpace + "\"";
    }
    if (signer.ValidAfter && now < *signer.ValidAfter) {
        verdict = TSignatureVerdict::UnknownKey;
        return "the key is not valid before " + UtcTimeText(*signer.ValidAfter) + " UTC";
    }
    if (signer.ValidBefore && now > *signer.ValidBefore) {
        verdict = TSignatureVerdict::ExpiredKey;
        return "the key expired on " + UtcTimeText(*signer.ValidBefore) + " UTC";
    }
    return {};
}

} // namespace

bool MatchesPatternList(std::string_view text, std::string_view patterns) {
    bool matched = false;
    while (true) {
        const std::size_t comma = patterns.find(',');
        std::string_view pattern = patterns.substr(0, comma);
        // A matching negated pattern refuses at once, whatever matched before; otherwise one
        // matching plain pattern suffices. For "ci" and "*,!ci" the * matches, then !ci matches,
        // so the result is false.
        const bool negated = pattern.starts_with('!');
        if (negated)
            pattern.remove_prefix(1);
        if (MatchesPattern(text, pattern)) {
            if (negated)
                return false;
            matched = true;
        }
        if (comma == std::string_view::npos)
            return matched;
        patterns.remove_prefix(comma + 1);
    }
}

std::vector<TAllowedSigner> ParseAllowedSigners(const TSourceText& file) {
    std::vector<TAllowedSigner> signers;
    // Line numbers count from 1 and include blank and comment lines, so errors point at the file's
    // own lines.
    const auto lines = SplitLines(file.Text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        while (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line[0] == '#')
            continue;
        signers.push_back(SignerOfLine(line, i + 1, file.Source));
    }
    return signers;
}

TSignatureCheck VerifySshSignature(const std::vector<TAllowedSigner>& signers,
                                   const std::string& principal, const std::string& nameSpace,
                                   const TSshSignature& signature, const TMessage& messageFile,
                                   std::time_t now) {
    TSignatureCheck check;
    check.Format = "SSH";
    check.Fingerprint = SshFingerprint(signature.PublicKey);
    // A namespace mismatch returns before any signer is looked at.
    if (signature.Namespace != nameSpace) {
        check.Problem = "the signature was made in the namespace \"" + signature.Namespace +
                        "\", not \"" + nameSpace + "\"";
        return check;
    }
    // Preset so that when no line has this key and principal, this verdict and problem are
    // returned.
    check.Verdict = TSignatureVerdict::UnknownKey;
    check.Problem = "no allowed signer " + principal + " has the key " + check.Fingerprint;
    const TAllowedSigner* allowed = nullptr;
    for (const TAllowedSigner& signer : signers) {
        if (signer.PublicKey != signature.PublicKey ||
            !MatchesPatternList(principal, signer.Principals))
            continue;
        // Each matching but refusing line overwrites the problem and verdict and the search goes
        // on; if no later line allows, the last refusal is returned.
        check.Problem = Refusal(signer, nameSpace, now, check.Verdict);
        if (check.Problem.empty()) {
            allowed = &signer;
            break;
        }
    }
    if (allowed == nullptr)
        return check;
    // The signature is checked against the file only once a line has allowed the key.
    if (!SshSignatureHolds(signature, messageFile)) {
        check.Verdict = TSignatureVerdict::Bad;
        check.Problem = "the signature does not match the file";
        return check;
    }
    check.Verdict = TSignatureVerdict::Good;
    // Signer is the principal asked about, not the pattern of the line that allowed it.
    check.Signer = principal;
    return check;
}

} // namespace velsign
