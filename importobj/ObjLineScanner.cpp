#include "importobj/ObjLineScanner.h"

#include <algorithm>
#include <array>

namespace trivert {

namespace {

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";

// The kinds of line a prepared OBJ text tells apart.
enum class LineKind { Parsed, Other, Material, Junk };

// Statements tinyobjloader's callbacks read; everything else is left out of its text.
constexpr std::string_view PARSED[] = {"v", "vt", "vn", "f", "g", "o", "usemtl", "mtllib"};
// The other statements of an OBJ file: known, not read.
constexpr std::string_view OTHER[] = {
    "vp",   "fo",   "l",     "p",     "s",        "mg",       "maplib", "usemap", "cstype",     "deg",       "bmat",
    "step", "curv", "curv2", "surf",  "parm",     "trim",     "hole",   "scrv",   "sp",         "end",       "con",
    "call", "csh",  "lod",   "bevel", "c_interp", "d_interp", "ctech",  "stech",  "shadow_obj", "trace_obj", "t"};
// Statements of a material, as an OBJ file may hold them after a "newmtl" of its own.
constexpr std::string_view MATERIAL_KEYWORDS[] = {
    "Ka",   "Kd",   "Ks",    "Ke",   "Kt",   "Tf", "Ns", "Ni", "d",  "Tr",  "illum", "sharpness",
    "bump", "disp", "decal", "refl", "norm", "Pr", "Pm", "Ps", "Pc", "Pcr", "aniso", "anisor"};

template <std::size_t N>
bool Among(std::string_view word, const std::string_view (&words)[N]) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

LineKind KindOf(std::string_view word, bool inMaterial) {
    if (Among(word, PARSED)) return LineKind::Parsed;
    if (Among(word, OTHER)) return LineKind::Other;
    if (word == "newmtl") return LineKind::Material;
    if (inMaterial && (Among(word, MATERIAL_KEYWORDS) || word.starts_with("map_"))) return LineKind::Material;
    return LineKind::Junk;
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 text after its byte-order mark, as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t k) -> char32_t {
        return bigEndian ? (char32_t(bytes[k]) << 8) | bytes[k + 1] : (char32_t(bytes[k + 1]) << 8) | bytes[k];
    };
    for (std::size_t k = 2; k + 1 < bytes.size(); k += 2) {
        char32_t c = unit(k);
        if (c >= 0xD800 && c < 0xDC00 && k + 3 < bytes.size() && unit(k + 2) >= 0xDC00 && unit(k + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(k + 2) - 0xDC00);
            k += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(c, out);
    }
    return out;
}

// The file's text as UTF-8 without a byte-order mark; `converted` holds it when it had to be
// converted from UTF-16.
std::string_view DecodedText(std::span<const std::uint8_t> bytes, std::string& converted, bool& utf16) {
    utf16 = bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
    if (utf16) {
        converted = Utf16ToUtf8(bytes, bytes[0] == 0xFE);
        return converted;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with(UTF8_MARK)) text.remove_prefix(UTF8_MARK.size());
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && IsObjBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsObjBlank(line.back())) line.remove_suffix(1);
    return line;
}

// The characters a line's scan stops at: its end, and where a comment starts.
constexpr auto LINE_STOP = [] {
    std::array<bool, 256> stop{};
    stop['\n'] = stop['\r'] = stop['#'] = true;
    return stop;
}();

}  // namespace

std::string_view StatementLines::NextPhysical(std::size_t& hash) {
    ++lineNumber_;
    const char* begin = next_;
    const char* hashAt = nullptr;
    const char* p = begin;
    for (;;) {
        while (p < stop_ && !LINE_STOP[static_cast<unsigned char>(*p)]) ++p;
        if (p == stop_ || *p == '\n' || *p == '\r') break;
        if (*p == '#' && hashAt == nullptr) hashAt = p;
        ++p;
    }
    hash = hashAt ? static_cast<std::size_t>(hashAt - begin) : std::string_view::npos;
    next_ = p < stop_ ? p + 1 : p;
    if (p < stop_ && *p == '\r' && next_ < stop_ && *next_ == '\n') ++next_;
    return {begin, static_cast<std::size_t>(p - begin)};
}

bool StatementLines::Next(std::string_view& line, std::size_t& number, bool& spaced) {
    while (next_ < stop_) {
        number = lineNumber_ + 1;
        std::size_t hash = 0;
        line = NextPhysical(hash);
        std::string_view trimmed = Trimmed(line);
        if (trimmed.ends_with('\\')) {
            joined_.assign(trimmed.substr(0, trimmed.size() - 1));
            while (next_ < stop_) {
                trimmed = Trimmed(NextPhysical(hash));
                const bool more = trimmed.ends_with('\\');
                joined_.append(" ").append(trimmed.substr(0, trimmed.size() - (more ? 1 : 0)));
                if (!more) break;
            }
            line = joined_;
            hash = line.find('#');
        }
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        spaced = !line.empty() && IsObjBlank(line.back());
        line = Trimmed(line);
        if (!line.empty()) return true;
    }
    return false;
}

namespace {

std::string_view Keyword(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    return line.substr(0, end);
}

// The words after the keyword ("p 1 2 3" has three).
std::size_t WordsAfterKeyword(std::string_view line) {
    std::size_t words = 0;
    for (std::size_t c = 1; c < line.size(); ++c) words += !IsBlank(line[c]) && IsBlank(line[c - 1]);
    return words;
}

void Count(std::string_view word, std::string_view line, StatementCounts& counts) {
    counts.positions += word == "v";
    counts.texcoords += word == "vt";
    counts.faces += word == "f";
    if (word == "p") counts.points += WordsAfterKeyword(line);
    if (word == "l") {
        const std::size_t words = WordsAfterKeyword(line);
        counts.segments += words > 1 ? words - 1 : 0;
    }
}

// The line with one space between its keyword and the rest: tinyobjloader takes a name
// (usemtl, newmtl, o) as all that follows the keyword's first blank.
void AppendStatement(std::string_view word, std::string_view line, std::string& out) {
    if (line.size() > word.size() + 1 && line[word.size()] == ' ' && !IsBlank(line[word.size() + 1])) {
        out.append(line).push_back('\n');  // written so already
        return;
    }
    std::size_t start = word.size();
    while (start < line.size() && IsBlank(line[start])) ++start;
    out.append(word);
    if (start < line.size()) out.append(" ").append(line.substr(start));
    out += '\n';
}

// An mtllib line with the rest of the line as one name.
void AppendMtllib(std::string_view line, std::string& out) {
    std::size_t start = 6;
    while (start < line.size() && IsBlank(line[start])) ++start;
    out += "mtllib ";
    for (const char c : line.substr(start)) {
        if (c == ' ' || c == '\\') out += '\\';
        out += c;
    }
    out += '\n';
}

void NoteSkipped(std::string_view line, std::size_t number, SkippedLines& skipped) {
    if (skipped.count++ == 0) {
        skipped.firstLine = number;
        skipped.firstText.assign(line);
    }
}

// Adds one statement to the prepared text.
void Take(std::string_view line, std::size_t number, bool spaced, ObjTextFacts& out, std::string& text,
          bool& inMaterial) {
    const std::string_view word = Keyword(line);
    // The statements that make up nearly all of a large file, written on at once.
    const bool vertex =
        word[0] == 'v' && (word.size() == 1 || (word.size() == 2 && (word[1] == 't' || word[1] == 'n')));
    if ((vertex || (word.size() == 1 && word[0] == 'f')) && line.size() > word.size()) {
        ++out.statements;
        out.counts.positions += word.size() == 1 && word[0] == 'v';
        out.counts.texcoords += word.size() == 2 && word[1] == 't';
        out.counts.faces += word[0] == 'f';
        AppendStatement(word, line, text);
        return;
    }
    switch (KindOf(word, inMaterial)) {
        case LineKind::Parsed:
            ++out.statements;
            Count(word, line, out.counts);
            if (word == "mtllib" && line.size() > word.size()) {
                AppendMtllib(line, text);
                return;
            }
            if (spaced && line.size() == word.size()) {
                text.append(word).append(" \n");  // "g " starts a group of no name
                return;
            }
            AppendStatement(word, line, text);
            return;
        case LineKind::Other:
            ++out.statements;
            Count(word, line, out.counts);
            return;
        case LineKind::Material:
            inMaterial = true;
            AppendStatement(word, line, out.inlineMaterials);
            return;
        case LineKind::Junk: NoteSkipped(line, number, out.skipped); return;
    }
}

}  // namespace

// Blocks of about this many bytes are handed to tinyobjloader at a time.
constexpr std::size_t BLOCK_BYTES = 65536;

PreparedObjText::PreparedObjText(std::span<const std::uint8_t> bytes)
    : text_(DecodedText(bytes, converted_, utf16_)), lines_(text_) {
    block_.reserve(BLOCK_BYTES + 1024);
}

StatementCounts PreparedObjText::LookAhead(std::string& inlineMaterials) const {
    StatementCounts room;
    bool newmtl = text_.find('\n') == std::string_view::npos;  // one line, or lines ended by CR alone
    ObjLineScanner scanner(text_);
    std::string_view line;
    while (scanner.Next(line)) {
        if (line.size() < 2) continue;
        room.positions += line[0] == 'v' && IsObjBlank(line[1]);
        room.texcoords += line[0] == 'v' && line[1] == 't' && line.size() > 2 && IsObjBlank(line[2]);
        room.faces += line[0] == 'f' && IsObjBlank(line[1]);
        newmtl = newmtl || (line[0] == 'n' && line.starts_with("newmtl"));
    }
    if (!newmtl) return room;
    StatementLines lines(text_);
    ObjTextFacts facts;
    std::string discarded;
    std::size_t number = 0;
    bool spaced = false;
    bool inMaterial = false;
    while (lines.Next(line, number, spaced)) {
        Take(line, number, spaced, facts, discarded, inMaterial);
        discarded.clear();
    }
    inlineMaterials = std::move(facts.inlineMaterials);
    return room;
}

PreparedObjText::int_type PreparedObjText::underflow() {
    if (started_) block_.clear();
    started_ = true;
    std::string_view line;
    std::size_t number = 0;
    bool spaced = false;
    while (block_.size() < BLOCK_BYTES && lines_.Next(line, number, spaced))
        Take(line, number, spaced, facts_, block_, inMaterial_);
    if (block_.empty()) return traits_type::eof();
    setg(block_.data(), block_.data(), block_.data() + block_.size());
    return traits_type::to_int_type(block_[0]);
}

std::string PrepareMtlText(std::span<const std::uint8_t> bytes) {
    std::string converted;
    bool utf16 = false;
    StatementLines lines(DecodedText(bytes, converted, utf16));
    std::string out;
    out.reserve(bytes.size());
    std::string_view line;
    std::size_t number = 0;
    bool spaced = false;
    while (lines.Next(line, number, spaced)) AppendStatement(Keyword(line), line, out);
    return out;
}

void SplitMtllibNames(std::string_view rest, std::vector<std::string>& names) {
    std::string name;
    bool escaping = false;
    for (const char c : rest) {
        if (!escaping && c == '\\') {
            escaping = true;
            continue;
        }
        if (!escaping && c == ' ') {
            if (!name.empty()) names.push_back(name);
            name.clear();
            continue;
        }
        escaping = false;
        name += c;
    }
    names.push_back(name);
}

}  // namespace trivert
