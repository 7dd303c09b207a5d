// The include writer's text helper: templates checked against their arguments when the
// program is compiled (TextFormat.h), numbers in the file's fixed formats, and the array
// entries written straight into the output buffer.
#pragma once

#include <initializer_list>
#include <string_view>

#include "export/Sinks.h"
#include "export/TextFormat.h"
#include "scene/SceneStore.h"

namespace trivert {

// One value for a template directive.
struct TextArg {
    using Kind = FormatKind;
    Kind kind;
    long long i = 0;
    std::string_view s;
    float f = 0.0f;

    TextArg(int value) : kind(Kind::Int), i(value) {}
    TextArg(std::string_view value) : kind(Kind::Text), s(value) {}
    TextArg(const char* value) : kind(Kind::Text), s(value) {}
    TextArg(QuotedText value) : kind(Kind::Quoted), s(value.text) {}
    TextArg(float value) : kind(Kind::Float), f(value) {}
};

class TextWriter {
public:
    explicit TextWriter(BufferedSink& out) : out_(out) {}

    // Template text with '\n' written as CR LF; each directive takes the next argument:
    // "%d" integer, "%s" text, "%f" float with six decimals, and a width such as "%3d" or
    // "%10s" right-aligns in a field of at least that many characters. The directives are
    // checked against the arguments' types at compile time (TextFormat.h).
    template <typename... Args>
    void Format(CheckedTemplate<Args...> tmpl, const Args&... args) {
        Write(tmpl.Text(), {TextArg(args)...});
    }

    // "   { x, z, y }," entries of an array of vectors, four to a line.
    void VectorEntries(const Vec3* values, int count);
    // "   { u, v }," entries, four to a line.
    void TexCoordEntries(const TexCoord* values, int count);
    // "   { c, b, a }," entries with each index right-aligned to three characters.
    void FaceEntries(const Face* faces, int count);

private:
    void Write(std::string_view tmpl, std::initializer_list<TextArg> args);
    void Pad(std::size_t length, int width);
    void Put(const TextArg& arg, int width);
    void PutEscaped(std::string_view text);

    BufferedSink& out_;
};

}  // namespace trivert
