/*
 * Formats C source text into a BufferedSink by two routes. The entry loops reserve room for one
 * whole array entry, format it in place and commit its end, while templates are walked piece by
 * piece, each directive taking the next argument. No method returns a failure: it stays in the
 * sink's Ok(), which the entry loops test before each entry.
 */
#include "export/TextWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "export/FloatFormat.h"

namespace trivert {

namespace {

// Both are declared inline, as member functions defined in a class are: the compiler then
// inlines them whole into the entry loops, which the measured speed of the writer needs.
template <std::size_t N>
inline char* Copy(char* p, const char (&text)[N]) {
    // N counts the literal's closing zero, which must not reach the file: "f, " has N = 4 and
    // gives 3 bytes.
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

// `value` right-aligned in three characters, or in full when longer.
inline char* Int3(char* p, unsigned value) {
    if (value < 10) {
        p[0] = ' ';
        p[1] = ' ';
        p[2] = static_cast<char>('0' + value);
        return p + 3;
    }
    if (value < 100) {
        p[0] = ' ';
        p[1] = static_cast<char>('0' + value / 10);
        p[2] = static_cast<char>('0' + value % 10);
        return p + 3;
    }
    // The caller must have reserved the longer text too: 1234 takes four characters and widens the
    // entry.
    return std::to_chars(p, p + 16, value).ptr;
}

}  // namespace

void TextWriter::VectorEntries(const Vec3* values, int count) {
    for (int j = 0; j < count && out_.Ok(); ++j) {
        // Reserve may flush and move to another block, so each entry asks for a fresh pointer. The
        // 32 spare bytes cover the 17 of fixed text, line end included.
        char* p = out_.Reserve(3 * FIXED6_MAX_CHARS + 32);
        p = Copy(p, "   { ");
        p = FormatFixed6(p, values[j].x);
        p = Copy(p, "f, ");
        p = FormatFixed6(p, values[j].z);
        p = Copy(p, "f, ");
        p = FormatFixed6(p, values[j].y);
        p = Copy(p, "f },");
        // j restarts with each call, so an array split over several calls keeps four entries to a
        // line only if split at multiples of four. Six entries leave the last two without a line
        // end.
        if (j % 4 == 3) p = Copy(p, "\r\n");
        out_.Commit(p);
    }
}

void TextWriter::TexCoordEntries(const TexCoord* values, int count) {
    for (int j = 0; j < count && out_.Ok(); ++j) {
        char* p = out_.Reserve(2 * FIXED6_MAX_CHARS + 32);
        p = Copy(p, "   { ");
        p = FormatFixed6(p, values[j].u);
        p = Copy(p, "f, ");
        p = FormatFixed6(p, values[j].v);
        p = Copy(p, "f },");
        if (j % 4 == 3) p = Copy(p, "\r\n");
        out_.Commit(p);
    }
}

void TextWriter::FaceEntries(const Face* faces, int count) {
    for (int j = 0; j < count && out_.Ok(); ++j) {
        char* p = out_.Reserve(64);
        p = Copy(p, "   { ");
        p = Int3(p, faces[j].c);
        p = Copy(p, ", ");
        p = Int3(p, faces[j].b);
        p = Copy(p, ", ");
        p = Int3(p, faces[j].a);
        p = Copy(p, " },");
        if (j % 4 == 3) p = Copy(p, "\r\n");
        out_.Commit(p);
    }
}

void TextWriter::Write(std::string_view tmpl, std::initializer_list<TextArg> args) {
    // Nothing here checks for running past the arguments; the compile-time check of the template
    // ensures one for each directive.
    const TextArg* next = args.begin();
    std::size_t i = 0;
    while (i < tmpl.size()) {
        const std::size_t special = tmpl.find_first_of("%\n", i);
        if (special == std::string_view::npos) {
            out_.Write(tmpl.data() + i, tmpl.size() - i);
            break;
        }
        out_.Write(tmpl.data() + i, special - i);
        i = special + 1;
        // Only the template's own line ends are converted; a '\n' inside a text argument goes out
        // unchanged.
        if (tmpl[special] == '\n') {
            out_.Write("\r\n", 2);
            continue;
        }
        int width = 0;
        while (i < tmpl.size() && tmpl[i] >= '0' && tmpl[i] <= '9') width = width * 10 + (tmpl[i++] - '0');
        ++i;  // the directive's letter, which agrees with the argument's kind
        Put(*next++, width);
    }
}

void TextWriter::Pad(std::size_t length, int width) {
    // A text as long as the field or longer gets no spaces and is never cut.
    for (std::size_t k = length; k < static_cast<std::size_t>(std::max(width, 0)); ++k) out_.Write(" ", 1);
}

void TextWriter::Put(const TextArg& arg, int width) {
    switch (arg.kind) {
        case TextArg::Kind::Int: {
            char digits[24];
            const char* end = std::to_chars(digits, digits + sizeof digits, arg.i).ptr;
            Pad(static_cast<std::size_t>(end - digits), width);
            out_.Write(digits, static_cast<std::size_t>(end - digits));
            break;
        }
        case TextArg::Kind::Text:
            Pad(arg.s.size(), width);
            out_.Write(arg.s.data(), arg.s.size());
            break;
        // Neither the surrounding quotes nor a width is applied here, so the template itself must
        // hold the quotes.
        case TextArg::Kind::Quoted: PutEscaped(arg.s); break;
        case TextArg::Kind::Float: {
            char digits[FIXED6_MAX_CHARS];
            const char* end = FormatFixed6(digits, arg.f);
            out_.Write(digits, static_cast<std::size_t>(end - digits));
            break;
        }
    }
}

// Backslash and double quote get a backslash; control bytes, DEL and bytes from 0x80 up
// become three-digit octal escapes; everything else is written as it is.
void TextWriter::PutEscaped(std::string_view text) {
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and spoil the shifts below.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '"') {
            const char escaped[2] = {'\\', ch};
            out_.Write(escaped, 2);
        } else if (byte < 0x20 || byte >= 0x7F) {
            // Always three digits, the most C reads in an octal escape, so a digit following in
            // the text stays separate. 0xE9 gives 3, 5, 1.
            const char escaped[4] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                     static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
            out_.Write(escaped, 4);
        } else {
            out_.Write(&ch, 1);
        }
    }
}

}  // namespace trivert
