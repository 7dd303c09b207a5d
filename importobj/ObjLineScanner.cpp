/*
 * Turns raw OBJ or MTL bytes into tidy statement lines. The text is first brought to UTF-8, then
 * StatementLines cuts it into physical lines, joins and trims them, and AppendStatement writes a
 * statement back in the spacing the parser expects; PrepareMtlText runs that whole chain. The
 * views handed out point into the input, the caller's `converted` or joined_, so those must
 * outlive them, and a joined line holds only until the next call of Next.
 */
#include "importobj/ObjLineScanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace trivert {

namespace {

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";

// Bytes after the first carry six bits each under the marker 0x80: U+20AC takes the three-byte
// branch and becomes E2 82 AC.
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
    // Starts past the two-byte mark; an odd byte at the end makes no unit and is dropped.
    for (std::size_t k = 2; k + 1 < bytes.size(); k += 2) {
        char32_t c = unit(k);
        if (c >= 0xD800 && c < 0xDC00 && k + 3 < bytes.size() && unit(k + 2) >= 0xDC00 && unit(k + 2) < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2 keeps the
            // low half from being read again as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(k + 2) - 0xDC00);
            k += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(c, out);
    }
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && IsObjBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsObjBlank(line.back())) line.remove_suffix(1);
    return line;
}

// The characters a line's scan stops at: its end, where a comment starts, and a zero byte.
constexpr auto LINE_STOP = [] {
    std::array<bool, 256> stop{};
    stop['\n'] = stop['\r'] = stop['#'] = stop['\0'] = true;
    return stop;
}();

// The bytes of a 64-bit word that are zero, as their high bits; above the first one there
// may be false ones (a borrow runs on), so only the lowest counts.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
    constexpr std::uint64_t ONES = 0x0101010101010101;
    return (x - ONES) & ~x & (ONES * 0x80);
}

// The first byte from `p` on that a line's scan stops at, or `stop`: eight bytes at a time.
const char* NextStop(const char* p, const char* stop) {
    constexpr std::uint64_t ONES = 0x0101010101010101;
    // The lowest hit is the first byte in memory only on a little-endian machine; elsewhere the
    // byte loop below does all the work.
    if constexpr (std::endian::native == std::endian::little) {
        for (; stop - p >= 8; p += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, 8);
            // XOR with a repeated character turns its matches into zero bytes. False hits lie
            // above a true one of the same term, so the lowest bit of the OR is still a real stop.
            const std::uint64_t hits = ZeroBytes(word) | ZeroBytes(word ^ (ONES * '\n')) |
                                       ZeroBytes(word ^ (ONES * '\r')) | ZeroBytes(word ^ (ONES * '#'));
            // A hit sets the high bit of its byte: bit 23 gives 23 / 8 = 2, the third byte from p.
            if (hits != 0) return p + std::countr_zero(hits) / 8;
        }
    }
    while (p < stop && !LINE_STOP[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

}  // namespace

std::string_view StatementLines::NextPhysical(std::size_t& hash) {
    ++lineNumber_;
    const char* begin = next_;
    const char* hashAt = nullptr;
    const char* p = begin;
    for (;;) {
        p = NextStop(p, stop_);
        if (p == stop_ || *p == '\n' || *p == '\r') break;
        // A '#' or zero byte is noted but does not end the line, so a '\' at the end of a comment
        // is still in the returned text for Next to see.
        if (*p == '#' && hashAt == nullptr) hashAt = p;
        zeroSeen_ = zeroSeen_ || *p == '\0';
        ++p;
    }
    hash = hashAt ? static_cast<std::size_t>(hashAt - begin) : std::string_view::npos;
    next_ = p < stop_ ? p + 1 : p;
    // CRLF is passed over as one line end, or the line numbers would count it twice.
    if (p < stop_ && *p == '\r' && next_ < stop_ && *next_ == '\n') ++next_;
    return {begin, static_cast<std::size_t>(p - begin)};
}

bool StatementLines::Next(std::string_view& line, std::size_t& number, bool& spaced) {
    while (next_ < stop_) {
        // Taken before NextPhysical counts on, so a joined statement keeps the number of its first
        // line.
        number = lineNumber_ + 1;
        std::size_t hash = 0;
        line = NextPhysical(hash);
        std::string_view trimmed = Trimmed(line);
        if (trimmed.ends_with('\\')) {
            joined_.assign(trimmed.substr(0, trimmed.size() - 1));
            while (next_ < stop_) {
                trimmed = Trimmed(NextPhysical(hash));
                const bool more = trimmed.ends_with('\\');
                // The parts are trimmed and joined by a space, so "f 1 2\" and "3" give "f 1 2 3"
                // and not "f 1 23".
                joined_.append(" ").append(trimmed.substr(0, trimmed.size() - (more ? 1 : 0)));
                if (!more) break;
            }
            line = joined_;
            // The offset from NextPhysical belongs to a single physical line, so it is looked up
            // again in the joined text. A comment in the first part thus swallows the lines joined
            // to it.
            hash = line.find('#');
        }
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        // Must be read after the comment is cut and before the trim, which removes the blank it
        // looks for.
        spaced = !line.empty() && IsObjBlank(line.back());
        line = Trimmed(line);
        if (!line.empty()) return true;
    }
    return false;
}

std::string_view DecodedObjText(std::span<const std::uint8_t> bytes, std::string& converted, bool& utf16) {
    utf16 = bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
    if (utf16) {
        converted = Utf16ToUtf8(bytes, bytes[0] == 0xFE);
        return converted;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with(UTF8_MARK)) text.remove_prefix(UTF8_MARK.size());
    return text;
}

std::string_view LineKeyword(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    return line.substr(0, end);
}

void AppendStatement(std::string_view word, std::string_view line, std::string& out) {
    if (line.size() > word.size() + 1 && line[word.size()] == ' ' && !IsBlank(line[word.size() + 1])) {
        out.append(line).push_back('\n');  // written so already
        return;
    }
    // Reached for a tab or several blanks after the keyword, and for a keyword standing alone,
    // which is written without a space.
    std::size_t start = word.size();
    while (start < line.size() && IsBlank(line[start])) ++start;
    out.append(word);
    if (start < line.size()) out.append(" ").append(line.substr(start));
    out += '\n';
}

std::string PrepareMtlText(std::span<const std::uint8_t> bytes) {
    std::string converted;
    bool utf16 = false;
    StatementLines lines(DecodedObjText(bytes, converted, utf16));
    std::string out;
    out.reserve(bytes.size());
    std::string_view line;
    std::size_t number = 0;
    bool spaced = false;
    while (lines.Next(line, number, spaced)) AppendStatement(LineKeyword(line), line, out);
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
